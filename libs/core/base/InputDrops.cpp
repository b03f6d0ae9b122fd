#include "base/InputDrops.h"

#include "text/DBString.h"

#include <cstdio>

CInputDrops::CInputDrops(int minutes) : m_Filter(minutes) {}

bool CInputDrops::Drop(typDrop kind, const std::string& host, std::uint64_t& since, int reason)
{
    std::uint64_t others = 0;
    return Drop(kind, host, since, others, reason);
}

bool CInputDrops::Drop(typDrop kind, const std::string& host, std::uint64_t& since, std::uint64_t& others,
                       int reason)
{
    ++m_Count[kind];
    std::lock_guard lk(m_Mutex);
    std::string key = std::to_string(static_cast<int>(kind)) + '/' + std::to_string(reason);
    // Hosts are told apart while the filter has room (it forgets a host once its interval
    // has run out); past that, a sender that keeps changing its address falls together with
    // the others under its kind alone, so the filter cannot grow without end.
    if (m_Filter.size() < s_MaxHosts) {
        key += ' ';
        key += host;
    }
    // What a line counts is what its own sender (or, past the bound, its kind alone) sent
    // since that sender's last line: another sender's datagrams are no part of it.
    std::uint64_t& pending = m_Since[key];
    ++pending;
    if (!m_Filter.IsNeedToPut(key)) {
        // A count whose sender the filter forgot (its interval ran out without another
        // datagram) waits for that sender's next line; past twice the filter's bound the
        // forgotten counts fall together under their kind and reason, told with the next
        // line of that kind and reason, whoever sends it.
        if (m_Since.size() > 2 * s_MaxHosts)
            FoldForgotten();
        return false;
    }
    since = pending;
    m_Since.erase(key);
    others = 0;
    if (const auto other = m_Others.find({kind, reason}); other != m_Others.end()) {
        others = other->second;
        m_Others.erase(other);
    }
    return true;
}

void CInputDrops::FoldForgotten()
{
    for (auto it = m_Since.begin(); it != m_Since.end();) {
        if (m_Filter.count(it->first) != 0) {
            ++it;
            continue;
        }
        // The key is "<kind>/<reason>[ <host>]".
        int kind = 0, reason = 0;
        std::sscanf(it->first.c_str(), "%d/%d", &kind, &reason);
        m_Others[{kind, reason}] += it->second;
        it = m_Since.erase(it);
    }
}

std::wstring CInputDrops::DropLine(typDrop kind, const std::string& host, const std::wstring& text, int reason)
{
    std::uint64_t since = 0, others = 0;
    if (!Drop(kind, host, since, others, reason))
        return {};
    if (since <= 1 && others == 0)
        return text;
    DBString line(text);
    if (since > 1)
        line.AppendFormat(L" (%llu datagrams of this sender dropped as %ls since its last line)",
                          static_cast<unsigned long long>(since), Name(kind));
    if (others > 0)
        line.AppendFormat(L" (%llu more dropped as %ls from senders no longer told apart)",
                          static_cast<unsigned long long>(others), Name(kind));
    return line;
}

std::uint64_t CInputDrops::Total() const
{
    std::uint64_t total = 0;
    for (int k = 0; k < reportAddress; ++k)
        total += m_Count[k].load();
    return total;
}

const wchar_t* CInputDrops::Name(typDrop kind)
{
    switch (kind) {
    case dropForeign: return L"foreign sender";
    case dropEmpty: return L"empty";
    case dropLong: return L"too long";
    case dropShort: return L"too short";
    case dropUndecodable: return L"undecodable";
    case dropRefused: return L"refused";
    case reportAddress: return L"address change";
    case dropCount: break;
    }
    return L"?";
}

bool CFaultNotice::Fault(int kind)
{
    if (m_Last.exchange(kind) == kind)
        return false;
    if (!m_Filter.IsNeedToPut(std::to_string(kind)))
        return false;
    ++m_Told;
    return true;
}
