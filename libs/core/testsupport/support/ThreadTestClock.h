#pragma once
// A manual clock for the thread, pool and timer-list tests: time moves only when a test
// moves it, and the test can see when a thread is blocked in a timed wait and on which
// deadline. Schedules are then checked exactly and without real waiting.

#include "base/BaseThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tavrtest {

using namespace std::chrono_literals;

class ManualClock : public BaseThreadClock {
public:
    // Installs itself for the lifetime of the object.
    explicit ManualClock(time_t wall = 1700000000)
        : m_Now(std::chrono::steady_clock::time_point{} + std::chrono::hours(1000)), m_Wall(wall)
    {
        BaseThreadClock::Set(this);
    }
    ~ManualClock() override { BaseThreadClock::Set(nullptr); }

    time_point Now() override
    {
        std::lock_guard lk(m_Mutex);
        return m_Now;
    }
    time_t Time() override
    {
        std::lock_guard lk(m_Mutex);
        return m_Wall;
    }

    bool WaitUntil(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                   time_point deadline, const std::function<bool()>& brk) override
    {
        std::multiset<time_point>::iterator mark;
        {
            std::lock_guard g(m_Mutex);
            mark = m_Waiting.insert(deadline);
        }
        // Polls the manual time; a notification (stop, break) still ends the wait at once.
        while (!brk() && Now() < deadline)
            cv.wait_for(lk, 1ms);
        {
            std::lock_guard g(m_Mutex);
            m_Waiting.erase(mark);
        }
        return brk();
    }

    void Advance(std::chrono::milliseconds ms)
    {
        std::lock_guard lk(m_Mutex);
        m_Now += ms;
        m_Wall += std::chrono::duration_cast<std::chrono::seconds>(ms).count();
    }

    // Waits in real time (at most 10 s) until `count` threads sleep on deadlines that
    // lie in the future; false on timeout.
    bool WaitBlocked(size_t count = 1)
    {
        auto limit = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < limit) {
            {
                std::lock_guard lk(m_Mutex);
                size_t n = 0;
                for (auto d : m_Waiting)
                    if (d > m_Now)
                        ++n;
                if (n >= count)
                    return true;
            }
            std::this_thread::sleep_for(200us);
        }
        return false;
    }

    // The earliest future deadline a thread sleeps on (Now() when none).
    time_point NextDeadline()
    {
        std::lock_guard lk(m_Mutex);
        for (auto d : m_Waiting)
            if (d > m_Now)
                return d;
        return m_Now;
    }

    // Moves the time to the earliest future deadline.
    void AdvanceToNext()
    {
        auto d = NextDeadline();
        std::lock_guard lk(m_Mutex);
        m_Now = d;
    }

    // Milliseconds from `from` to the earliest future deadline.
    long long NextInMs(time_point from)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(NextDeadline() - from).count();
    }

private:
    std::mutex m_Mutex;
    time_point m_Now;
    time_t m_Wall;
    std::multiset<time_point> m_Waiting;
};

// Collects the lines a thread object writes; thread-safe.
class LineSink {
public:
    void Add(const std::string& line)
    {
        {
            std::lock_guard lk(m_Mutex);
            m_Lines.push_back(line);
        }
        m_Cond.notify_all();
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard lk(m_Mutex);
        return m_Lines;
    }
    void Clear()
    {
        std::lock_guard lk(m_Mutex);
        m_Lines.clear();
    }
    bool Has(const std::string& line)
    {
        std::lock_guard lk(m_Mutex);
        for (auto& l : m_Lines)
            if (l == line)
                return true;
        return false;
    }
    // Lines that begin with `prefix`.
    std::vector<std::string> Starting(const std::string& prefix)
    {
        std::lock_guard lk(m_Mutex);
        std::vector<std::string> out;
        for (auto& l : m_Lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    // Waits (at most 10 s) until a line beginning with `prefix` is there.
    bool WaitFor(const std::string& prefix)
    {
        std::unique_lock lk(m_Mutex);
        return m_Cond.wait_for(lk, 10s, [&] {
            for (auto& l : m_Lines)
                if (l.rfind(prefix, 0) == 0)
                    return true;
            return false;
        });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::vector<std::string> m_Lines;
};

// Counts the runs of a test procedure and records their start times.
struct RunLog {
    std::mutex mutex;
    std::condition_variable cond;
    std::vector<BaseThreadClock::time_point> starts;
    std::vector<long> tids;

    size_t Record()
    {
        std::lock_guard lk(mutex);
        starts.push_back(BaseThreadClock::Get().Now());
        tids.push_back(BaseThreadKernelId());
        cond.notify_all();
        return starts.size();
    }
    size_t Count()
    {
        std::lock_guard lk(mutex);
        return starts.size();
    }
    // Waits (at most 10 s) until `n` runs have started.
    bool WaitRuns(size_t n)
    {
        std::unique_lock lk(mutex);
        return cond.wait_for(lk, 10s, [&] { return starts.size() >= n; });
    }
    // Milliseconds between the starts of run i and run j (0-based).
    long long Gap(size_t i, size_t j)
    {
        std::lock_guard lk(mutex);
        return std::chrono::duration_cast<std::chrono::milliseconds>(starts.at(j) - starts.at(i))
            .count();
    }
};

// A one-shot gate a test procedure can wait on.
class Gate {
public:
    void Open()
    {
        {
            std::lock_guard lk(m_Mutex);
            m_Open = true;
        }
        m_Cond.notify_all();
    }
    void Wait()
    {
        std::unique_lock lk(m_Mutex);
        m_Cond.wait(lk, [&] { return m_Open; });
    }
    bool WaitFor(std::chrono::milliseconds ms)
    {
        std::unique_lock lk(m_Mutex);
        return m_Cond.wait_for(lk, ms, [&] { return m_Open; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Open = false;
};

// Restores the watchdog limit and the process-wide trace switch after a test.
struct ThreadGlobals {
    int watchdog = BaseThread::s_WatchdogMs;
    bool allLog = BaseThread::s_IsAllLog;
    ~ThreadGlobals()
    {
        BaseThread::s_WatchdogMs = watchdog;
        BaseThread::s_IsAllLog = allLog;
    }
};

}  // namespace tavrtest
