#pragma once
// The calendar time of the V7 links, moved by the test: while it lives, every link's 60 s
// memory of received idents, its damping of address changes and its challenges follow it.
// It starts at the real time, so that links already running see no step back.

#include "v7/ClockV7.h"

#include <atomic>
#include <ctime>

namespace tavrtest {

class ManualV7Clock : public CV7Clock
{
public:
    ManualV7Clock() { CV7Clock::Set(this); }
    ~ManualV7Clock() override { CV7Clock::Set(nullptr); }
    ManualV7Clock(const ManualV7Clock&) = delete;
    ManualV7Clock& operator=(const ManualV7Clock&) = delete;
    time_t Time() override { return m_Now; }
    void Advance(int s) { m_Now += s; }
    std::atomic<time_t> m_Now{std::time(nullptr)};
};

}  // namespace tavrtest
