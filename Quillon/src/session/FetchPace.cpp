#include "session/FetchPace.h"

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
    const auto took = std::chrono::duration_cast<ms>(at - m_Since[channel]);
    if (took > s_OnTime)
        m_Late += took - s_OnTime;
    m_Since[channel] = clock::time_point{};
}
