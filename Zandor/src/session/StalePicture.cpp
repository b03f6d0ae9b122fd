#include "session/StalePicture.h"
#include "base/DBTime.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cstdlib>

DBString CStalePicture::Text(const Shown& shown, std::time_t sinceDate)
{
    if (!shown.m_On)
        return DBString();
    int cause = 36795;
    switch (shown.m_Sign)
    {
    case signSilence: cause = 36796; break;
    case signGap: cause = 36797; break;
    case signRestart: cause = 36799; break;
    case signLate: cause = 36830; break;
    case signBacklog: cause = 36831; break;
    case signState: cause = 36832; break;
    default: break;
    }
    DBString since = DBTime(sinceDate).DatTimString();
    since.Trim();
    return DBString().Format(_S_(36794).c_str(), since.c_str(), _S_(cause).c_str());
}

CStalePicture::Moment CStalePicture::Reset(Moment now)
{
    std::lock_guard lk(m_Mutex);
    const Moment before = m_LastHeard;
    HeardLocked(now);
    m_LastHeard = now;
    m_SilenceDoubted = Moment{};
    m_Doubted = false;
    m_ProbedAt = Moment{};
    ++m_Generation;
    m_Settled = false;
    m_LastFailed = false;
    if (m_InSpan)
    {
        // The connect asks for the states and the events the console missed: the span is
        // asked about and ends once the new session's refresh came and it stayed clean.
        m_HeardSince = true;
        m_LastDoubt = m_AskedAt = now;
        return before;
    }
    m_HeardSince = false;
    m_DoubtFrom = m_LastDoubt = Moment{};
    m_SpanFrom = Moment{};
    m_AskedAt = Moment{};
    m_SpanMissed = 0;
    // A lift's state still in doubt keeps the mark until its document comes.
    m_Shown = StateOpenLocked() ? Shown{true, signState, now} : Shown();
    return before;
}

CStalePicture::Moment CStalePicture::LastHeard()
{
    std::lock_guard lk(m_Mutex);
    return m_LastHeard;
}

CStalePicture::Moment CStalePicture::DoubtedFrom()
{
    std::lock_guard lk(m_Mutex);
    Moment from = m_InSpan ? m_SpanFrom : Moment{};
    if (m_Doubted && (from == Moment{} || m_DoubtFrom < from))
        from = m_DoubtFrom;
    return from;
}

void CStalePicture::Heard(Moment now)
{
    std::lock_guard lk(m_Mutex);
    // A staleness check starved through the whole silence never saw it: the packet that
    // ends it tells it.
    SilenceLocked(now);
    HeardLocked(now);
    m_HeardSince = true;
}

void CStalePicture::HeardLocked(Moment now)
{
    m_LastHeard = std::max(m_LastHeard, now);
    if (m_HeardAt.empty() || m_HeardAt.back() < now)
        m_HeardAt.push_back(now);
    while (m_HeardAt.front() < m_LastHeard - s_HeardKeep)
        m_HeardAt.pop_front();
}

CStalePicture::Moment CStalePicture::HeardAtOrBefore(Moment t) const
{
    const auto after = std::upper_bound(m_HeardAt.begin(), m_HeardAt.end(), t);
    return after == m_HeardAt.begin() ? t : *std::prev(after);
}

void CStalePicture::SilenceLocked(Moment now)
{
    if (m_LastHeard != Moment{} && now - m_LastHeard > s_Silence && m_SilenceDoubted != m_LastHeard)
    {
        m_SilenceDoubted = m_LastHeard;
        DoubtLocked(m_LastHeard, now, signSilence);
    }
}

void CStalePicture::Doubt(Moment since, Moment now, typSign sign)
{
    std::lock_guard lk(m_Mutex);
    DoubtLocked(since, now, sign);
}

void CStalePicture::DoubtLocked(Moment since, Moment now, typSign sign)
{
    // Every sign is met late on a loaded machine, and a packet lost in a quiet stretch was
    // sent anywhere in it: the span goes back to the last packet heard before the sign's
    // moment, whichever sign it is.
    since = HeardAtOrBefore(since);
    // One span, one since: a sign that carries an earlier moment widens the span told as
    // well as the mark, and a sign in a span whose mark went off is still of that span.
    if (m_InSpan)
        m_SpanFrom = std::min(m_SpanFrom, since);
    const Moment markFrom = m_InSpan ? m_SpanFrom : since;
    if (!m_Shown.m_On)
        m_Shown = Shown{true, sign, markFrom};
    else
        m_Shown.m_Since = std::min(m_Shown.m_Since, markFrom);
    ++m_Generation;
    m_Settled = false;
    m_DoubtFrom = m_Doubted ? std::min(m_DoubtFrom, since) : since;
    m_Doubted = true;
    m_HeardSince = false;
    m_LastDoubt = now;
}

void CStalePicture::Missed(int count)
{
    std::lock_guard lk(m_Mutex);
    // What comes marked outside any span (calls raised while the console was away, fetched
    // at the connect) is no span's.
    if (m_InSpan || m_Doubted)
        m_SpanMissed += count;
}

CStalePicture::Shown CStalePicture::GetShown()
{
    std::lock_guard lk(m_Mutex);
    return m_Shown;
}

unsigned long long CStalePicture::Begin()
{
    std::lock_guard lk(m_Mutex);
    m_Refreshing = true;
    m_Begun = m_Generation;
    return m_Begun;
}

void CStalePicture::Came(unsigned long long token)
{
    std::lock_guard lk(m_Mutex);
    if (token == m_Begun)
        m_Refreshing = false;
    // A sign or an ask since it began is not answered by this refresh: another is due.
    if (token != m_Generation || m_Doubted)
        return;
    m_Settled = true;
    m_LastFailed = false;
    if (!StateOpenLocked())
        m_Shown = Shown();
}

void CStalePicture::DoubtState(Moment now)
{
    std::lock_guard lk(m_Mutex);
    ++m_StateAsked;
    if (!m_Shown.m_On)
        m_Shown = Shown{true, signState, m_InSpan ? m_SpanFrom : HeardAtOrBefore(now)};
}

unsigned long long CStalePicture::BeginState()
{
    std::lock_guard lk(m_Mutex);
    return m_StateAsked;
}

void CStalePicture::StateCame(unsigned long long token)
{
    std::lock_guard lk(m_Mutex);
    m_StateSettled = std::max(m_StateSettled, token);
    if (!StateOpenLocked() && !SpanOpenLocked())
        m_Shown = Shown();
}

bool CStalePicture::StateInDoubt()
{
    std::lock_guard lk(m_Mutex);
    return StateOpenLocked();
}

void CStalePicture::Failed(unsigned long long token, Moment now)
{
    std::lock_guard lk(m_Mutex);
    if (token == m_Begun)
        m_Refreshing = false;
    m_LastFailed = true;
    m_FailedAt = now;
    // Begun again after a while, whatever happened meanwhile.
    m_Begun = 0;
}

CStalePicture::Action CStalePicture::Tick(Moment now)
{
    std::lock_guard lk(m_Mutex);
    Action a;
    SilenceLocked(now);
    if (m_Doubted && !m_InSpan)
    {
        m_InSpan = true;
        m_SpanFrom = m_DoubtFrom;
        m_Shown.m_Since = std::min(m_Shown.m_Since, m_SpanFrom);
        m_ToldInterim = false;
        a.m_Mark = true;
        a.m_From = m_SpanFrom;
    }
    if (m_Doubted && !m_HeardSince && now - m_ProbedAt >= s_Probe)
    {
        a.m_Probe = true;
        m_ProbedAt = now;
    }
    if (m_Doubted && m_HeardSince)
    {
        a.m_Ask = true;
        a.m_AskFrom = m_DoubtFrom - s_AskMargin;
        a.m_AskTo = now;
        m_Doubted = false;
        m_AskedAt = now;
        ++m_Generation;
    }
    // A refresh is due when nothing since the last one began has been answered, the server
    // is heard and none runs; one that failed waits a while.
    if (!m_Doubted && m_HeardSince && !m_Refreshing && m_Begun != m_Generation &&
        (!m_LastFailed || now - m_FailedAt >= s_Retry))
        a.m_Refresh = true;
    const bool clean = m_InSpan && !m_Doubted && m_HeardSince && now - m_LastDoubt >= s_Clean &&
                       now - m_LastHeard <= s_Silence;
    if (clean && m_Settled)
    {
        a.m_Tell = m_SpanMissed > 0 ? tellShown : tellNoneMissed;
        a.m_From = m_SpanFrom;
        a.m_To = m_AskedAt;
        m_InSpan = false;
        m_SpanMissed = 0;
    }
    else if (clean && !m_ToldInterim)
    {
        // The summary waits for what it says; meanwhile the dispatcher is told why.
        a.m_Tell = m_LastFailed ? tellFailed : tellPending;
        a.m_From = m_SpanFrom;
        a.m_To = m_AskedAt;
        m_ToldInterim = true;
    }
    return a;
}

std::time_t CWallDating::ReadReal()
{
    using namespace std::chrono;
    const auto diff = system_clock::now().time_since_epoch() - steady_clock::now().time_since_epoch();
    return static_cast<std::time_t>(round<seconds>(diff).count());
}

std::time_t CWallDating::WallLessMono(std::time_t diff)
{
    std::lock_guard lk(m_Mutex);
    // Read a moment apart, the two clocks' seconds differ by one either way; more is a step.
    if (!m_Known || std::abs(diff - m_Diff) > 1)
    {
        m_Known = true;
        m_Diff = diff;
    }
    return m_Diff;
}
