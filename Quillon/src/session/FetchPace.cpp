#include "session/FetchPace.h"

#include <algorithm>

namespace {

bool ValidChannel(int channel)
{
    return channel == 0 || channel == 1;
}

}  // namespace

void FetchPace::Begin()
{
    m_Late = ms{0};
    m_Rows = 0;
    m_Since[0] = m_Since[1] = clock::time_point{};
    m_Counted.clear();
}

void FetchPace::Sent(int channel, clock::time_point at)
{
    if (ValidChannel(channel))
        m_Since[channel] = at;
}

void FetchPace::Working(int channel, clock::time_point at)
{
    // The request reached the server: what it took so far is the link's; the rest is the
    // database's (however often the server says so) and is not counted.
    Ended(channel, at);
}

void FetchPace::Ended(int channel, clock::time_point at)
{
    if (!ValidChannel(channel) || m_Since[channel] == clock::time_point{})
        return;
    const clock::time_point from = m_Since[channel] + s_OnTime;
    m_Since[channel] = clock::time_point{};
    if (at > from) {
        // Ends come in time order: every span counted ends by `at`, and those that reach past
        // `from` merge with this one; only what they do not cover is new.
        auto overlap = clock::duration::zero();
        clock::time_point begin = from;
        auto it = m_Counted.begin();
        while (it != m_Counted.end() && it->second <= from)
            ++it;
        for (auto k = it; k != m_Counted.end(); ++k) {
            overlap += k->second - std::max(k->first, from);
            begin = std::min(begin, k->first);
        }
        m_Counted.erase(it, m_Counted.end());
        m_Counted.emplace_back(begin, at);
        m_Late += std::chrono::duration_cast<ms>(at - from - overlap);
    }
    // A span that ends before any request under way can turn late is never overlapped again.
    clock::time_point horizon = at;
    for (const clock::time_point since : m_Since)
        if (since != clock::time_point{})
            horizon = std::min(horizon, since + s_OnTime);
    while (!m_Counted.empty() && m_Counted.front().second <= horizon)
        m_Counted.erase(m_Counted.begin());
}
