#include "v7/ClockV7.h"

#include <mutex>
#include <shared_mutex>

namespace {

std::shared_mutex g_V7ClockLock;
CV7Clock* g_V7Clock = nullptr;  // under g_V7ClockLock

// What Get() hands out: every reading goes through the lock to the clock installed now, so a
// test's clock that is taken away (its scope ends) is never read by a link's thread that
// fetched the clock before: Set waits for a reading in progress.
class CInstalledV7Clock : public CV7Clock
{
public:
    time_t Time() override
    {
        std::shared_lock lk(g_V7ClockLock);
        return g_V7Clock ? g_V7Clock->Time() : std::time(nullptr);
    }
};

CInstalledV7Clock g_InstalledV7Clock;

}  // namespace

time_t CV7Clock::Time()
{
    return std::time(nullptr);
}

CV7Clock& CV7Clock::Get()
{
    return g_InstalledV7Clock;
}

void CV7Clock::Set(CV7Clock* clock)
{
    std::unique_lock lk(g_V7ClockLock);
    g_V7Clock = clock;
}
