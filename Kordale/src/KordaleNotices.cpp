/*
 * Keeps failure messages on screen few and readable. CNoticeQueue gathers texts under its mutex
 * and tells one caller to wake the window thread; Take hands them over and arms that signal again.
 * CNoticeGate then holds back repeats and surplus windows, without a lock, so it must stay on one
 * thread. NoticeText and BoxLines only reshape text.
 */
#include "KordaleNotices.h"

#include "KordaleRes.h"

#include "text/StringTable.h"

#include <algorithm>

bool CNoticeQueue::Put(const DBString& text)
{
    std::lock_guard lock(m_Mutex);
    // A dropped text still goes on to the m_Called test below, so the answer does not depend on
    // whether it was stored.
    if (m_Texts.size() >= MaxWaiting || std::find(m_Texts.begin(), m_Texts.end(), text) != m_Texts.end())
        ++m_Dropped;
    else
        m_Texts.push_back(text);
    if (m_Called)
        return false;
    m_Called = true;
    return true;
}

std::vector<DBString> CNoticeQueue::Take()
{
    std::lock_guard lock(m_Mutex);
    // Cleared under the same lock that empties the list: a text put afterwards asks for a new call
    // and cannot be left waiting.
    m_Called = false;
    return std::exchange(m_Texts, {});
}

uint64_t CNoticeQueue::Dropped() const
{
    std::lock_guard lock(m_Mutex);
    return m_Dropped;
}

bool CNoticeGate::Offer(const DBString& text, int open, int64_t now)
{
    // A text shown at second 1000 is held back through 1299 and may show again at 1300.
    if (const auto it = m_Shown.find(text); it != m_Shown.end() && now < it->second)
        return false;
    // A text refused here is not remembered, so it can be shown as soon as a window has closed.
    if (open >= MaxOpen)
        return false;
    if (m_Shown.size() >= MaxRemembered) {
        std::erase_if(m_Shown, [now](const auto& shown) { return shown.second <= now; });
        // Texts that differ every time (a peer's bytes in them): forget the lot rather
        // than grow; the open-window limit still holds.
        if (m_Shown.size() >= MaxRemembered)
            m_Shown.clear();
    }
    m_Shown[text] = now + RepeatSeconds;
    return true;
}

DBString NoticeText(const DBString& report)
{
    if (report.find(L"sendto()") == DBString::npos && report.find(L"Send()") == DBString::npos)
        return report;
    DBString text = _S_(IDS_SEND_FAILED);
    // The system's reason ("22 - Invalid argument") ends the report.
    if (const size_t reason = report.rfind(L": "); reason != DBString::npos)
        text += L" " + report.substr(reason + 2);
    return text;
}

DBString BoxLines(const DBString& text, size_t width)
{
    DBString out;
    size_t line = 0;  // characters on the current line
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L'\n') {
            out += L'\n';
            line = 0;
            ++i;
            continue;
        }
        const size_t end = std::min(text.find_first_of(L" \n", i), text.size());
        const size_t word = end - i;
        // The 1 is the blank before the word: at width 64, a line of 60 still takes a word of 3,
        // while a word of 4 starts a new line.
        if (line > 0 && line + 1 + word > width) {
            out += L'\n';
            line = 0;
        } else if (line > 0) {
            out += L' ';
            ++line;
        }
        out += text.substr(i, word);
        line += word;
        i = end;
        // One blank between words is the one written above; more are kept.
        if (i < text.size() && text[i] == L' ')
            ++i;
        while (i < text.size() && text[i] == L' ') {
            out += L' ';
            ++line;
            ++i;
        }
    }
    return out;
}
