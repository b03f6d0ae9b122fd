#include "session/StalePicture.h"
#include "base/DBTime.h"
#include "text/StringTable.h"

#include <algorithm>

DBString CStalePicture::Text(const Shown& shown)
{
    if (!shown.m_On)
        return DBString();
    int cause = 36795;
    if (shown.m_Sign == signSilence)
        cause = 36796;
    else if (shown.m_Sign == signGap)
        cause = 36797;
    else if (shown.m_Sign == signRestart)
        cause = 36799;
    DBString since = DBTime(shown.m_Since).DatTimString();
    since.Trim();
    return DBString().Format(_S_(36794).c_str(), since.c_str(), _S_(cause).c_str());
}

std::time_t CStalePicture::Reset(std::time_t now)
{
    std::lock_guard lk(m_Mutex);
    const std::time_t before = m_LastHeard;
    HeardLocked(now);
    m_LastHeard = now;
    m_SilenceDoubted = 0;
    m_Doubted = false;
    m_ProbedAt = 0;
    ++m_Generation;
    if (m_InSpan)
    {
        // The connect asks for the states and the events the console missed: the span is
        // asked about and ends once the new session has been clean for a while.
        m_HeardSince = true;
        m_LastDoubt = m_AskedAt = now;
        return before;
    }
    m_HeardSince = false;
    m_DoubtFrom = m_LastDoubt = 0;
    m_SpanFrom = 0;
    m_AskedAt = 0;
    m_Shown = Shown();
    return before;
}

std::time_t CStalePicture::LastHeard()
{
    std::lock_guard lk(m_Mutex);
    return m_LastHeard;
}

std::time_t CStalePicture::DoubtedFrom()
{
    std::lock_guard lk(m_Mutex);
    std::time_t from = m_InSpan ? m_SpanFrom : 0;
    if (m_Doubted && (from == 0 || m_DoubtFrom < from))
        from = m_DoubtFrom;
    return from;
}

void CStalePicture::Heard(std::time_t now)
{
    std::lock_guard lk(m_Mutex);
    // A staleness check starved through the whole silence never saw it: the packet that
    // ends it tells it.
    SilenceLocked(now);
    HeardLocked(now);
    m_HeardSince = true;
}

void CStalePicture::HeardLocked(std::time_t now)
{
    m_LastHeard = std::max(m_LastHeard, now);
    if (m_HeardAt.empty() || m_HeardAt.back() < now)
        m_HeardAt.push_back(now);
    while (m_HeardAt.front() < m_LastHeard - s_HeardKeepSeconds)
        m_HeardAt.pop_front();
}

std::time_t CStalePicture::HeardAtOrBefore(std::time_t t) const
{
    const auto after = std::upper_bound(m_HeardAt.begin(), m_HeardAt.end(), t);
    return after == m_HeardAt.begin() ? t : *std::prev(after);
}

void CStalePicture::SilenceLocked(std::time_t now)
{
    if (m_LastHeard != 0 && now - m_LastHeard > s_SilenceSeconds && m_SilenceDoubted != m_LastHeard)
    {
        m_SilenceDoubted = m_LastHeard;
        DoubtLocked(m_LastHeard, now, signSilence);
    }
}

void CStalePicture::Doubt(std::time_t since, std::time_t now, typSign sign)
{
    std::lock_guard lk(m_Mutex);
    DoubtLocked(since, now, sign);
}

void CStalePicture::DoubtLocked(std::time_t since, std::time_t now, typSign sign)
{
    // Every sign is met late on a loaded machine, and a packet lost in a quiet stretch was
    // sent anywhere in it: the span goes back to the last packet heard before the sign's
    // moment, whichever sign it is.
    since = HeardAtOrBefore(since);
    if (!m_Shown.m_On)
        m_Shown = Shown{true, sign, since};
    else
        m_Shown.m_Since = std::min(m_Shown.m_Since, since);
    ++m_Generation;
    m_DoubtFrom = m_Doubted ? std::min(m_DoubtFrom, since) : since;
    m_Doubted = true;
    m_HeardSince = false;
    m_LastDoubt = now;
}

CStalePicture::Shown CStalePicture::GetShown()
{
    std::lock_guard lk(m_Mutex);
    return m_Shown;
}

unsigned long long CStalePicture::Generation()
{
    std::lock_guard lk(m_Mutex);
    return m_Generation;
}

void CStalePicture::Refreshed(unsigned long long generation)
{
    std::lock_guard lk(m_Mutex);
    // A sign not asked about yet is not answered by this refresh.
    if (generation == m_Generation && !m_Doubted)
        m_Shown = Shown();
}

CStalePicture::Action CStalePicture::Tick(std::time_t now)
{
    std::lock_guard lk(m_Mutex);
    Action a;
    SilenceLocked(now);
    if (m_Doubted && !m_InSpan) {
        m_InSpan = true;
        m_SpanFrom = m_DoubtFrom;
        a.m_Mark = true;
        a.m_From = m_SpanFrom;
    }
    if (m_Doubted && !m_HeardSince && now - m_ProbedAt >= s_ProbeSeconds) {
        a.m_Probe = true;
        m_ProbedAt = now;
    }
    if (m_Doubted && m_HeardSince) {
        a.m_Ask = true;
        a.m_AskFrom = m_DoubtFrom - s_AskMarginSeconds;
        a.m_AskTo = now;
        m_Doubted = false;
        m_AskedAt = now;
    }
    if (m_InSpan && !m_Doubted && m_HeardSince && now - m_LastDoubt >= s_CleanSeconds &&
        now - m_LastHeard <= s_SilenceSeconds) {
        a.m_Tell = true;
        a.m_From = m_SpanFrom;
        a.m_To = m_AskedAt;
        m_InSpan = false;
    }
    return a;
}
