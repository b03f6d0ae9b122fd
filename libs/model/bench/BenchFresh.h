// Timing one run of a piece of work in a child process of its own, whose heap holds nothing
// freed by an earlier run (as a program's first load finds it), and the median of several
// such runs taken in turn with a reference, so that a busy spell of the machine falls on
// both alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/BenchPairs.h"

#include <sys/wait.h>
#include <unistd.h>

namespace benchfresh {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The time f reports, measured in a forked child; negative when the child failed.
inline double InFreshProcess(const std::function<double()>& f)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        const double t = f();
        const ssize_t n = write(fds[1], &t, sizeof t);
        _exit(n == sizeof t ? 0 : 1);
    }
    close(fds[1]);
    double t = -1;
    if (pid < 0 || read(fds[0], &t, sizeof t) != sizeof t)
        t = -1;
    close(fds[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return t;
}

using benchpairs::Median;

struct Pair
{
    double a = -1, b = -1;  // medians
    double ratio = -1;      // median of the ratios a / b of the runs taken side by side
    benchpairs::Pairs pairs;
    double Ratio() const { return ratio; }
    // The ratio with its spread and the number of pairs, and ok or ABOVE TARGET.
    std::string Verdict(double target) const { return pairs.Verdict(target); }
};

// `runs` runs of a and of b (at least benchpairs::s_MinPairs), each in a fresh process, a
// and b in turn, which goes first turned about from pair to pair; their medians, and the
// median of the ratio of each pair, which a change in the machine's load between pairs does
// not move.
inline Pair Interleaved(int runs, const std::function<double()>& a, const std::function<double()>& b)
{
    Pair p;
    p.pairs = benchpairs::Interleave(std::max(runs, benchpairs::PairsWanted()), [&] { return InFreshProcess(b); },
                                     [&] { return InFreshProcess(a); });
    p.a = p.pairs.MeasuredMedian();
    p.b = p.pairs.ReferenceMedian();
    p.ratio = p.pairs.RatioMedian();
    return p;
}

}  // namespace benchfresh
