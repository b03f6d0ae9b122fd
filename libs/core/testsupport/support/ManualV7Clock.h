#pragma once
// The calendar time of the V7 links, moved by the test: while it lives, every link's 60 s
// memory of received idents, its damping of address changes and its challenges follow it.
// It starts at the real time, so that links already running see no step back.

#include "v7/ClockV7.h"

#include <atomic>
#include <ctime>

namespace tavrtest {

class ManualV7Clock
{
public:
    ManualV7Clock() : m_Now(Installed().m_Now)
    {
        m_Now = std::time(nullptr);
        CV7Clock::Set(&Installed());
    }
    ~ManualV7Clock() { CV7Clock::Set(nullptr); }
    ManualV7Clock(const ManualV7Clock&) = delete;
    ManualV7Clock& operator=(const ManualV7Clock&) = delete;
    time_t Time() const { return m_Now; }
    void Advance(int s) { m_Now += s; }
    std::atomic<time_t>& m_Now;

private:
    // The clock the links read lives as long as the program: a link's window thread that
    // took it just before a test's clock went still reads a time that is there (the test's
    // clock is often a local of a step that ends with the link still running).
    struct Cell : CV7Clock
    {
        time_t Time() override { return m_Now; }
        std::atomic<time_t> m_Now{0};
    };
    static Cell& Installed()
    {
        static Cell cell;
        return cell;
    }
};

}  // namespace tavrtest
