#pragma once
// Benchmarks that print a verdict time their work against its reference in interleaved
// pairs: each pair runs both (the order turned about from one pair to the next), so that
// a change in the machine's speed falls on both alike. The verdict is said of the median of
// the pairs' ratios, printed with its spread and the machine's load, never of one run: one
// noisy run cannot turn it either way.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace benchpairs {

// Fewest pairs a verdict is said of; ZANDOR_BENCH_RUNS (or TAVR_BENCH_PAIRS) may ask for
// more, never fewer.
inline constexpr int s_MinPairs = 7;

inline int PairsWanted()
{
    int n = s_MinPairs;
    for (const char* name : {"TAVR_BENCH_PAIRS", "ZANDOR_BENCH_RUNS"})
        if (const char* v = std::getenv(name))
            n = std::max(n, std::atoi(v));
    return n;
}

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "median [lowest-highest]" of a series.
inline std::string Spread(const std::vector<double>& v, const char* format = "%.2f")
{
    if (v.empty())
        return "none";
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const std::string f = std::string(format) + " [" + format + "-" + format + "]";
    char buf[96];
    std::snprintf(buf, sizeof buf, f.c_str(), Median(v), *lo, *hi);
    return buf;
}

// The machine's load as the verdict's reader needs it: the load averages and the cores.
inline std::string Load()
{
    std::ifstream f("/proc/loadavg");
    double a = 0, b = 0, c = 0;
    f >> a >> b >> c;
    char buf[96];
    std::snprintf(buf, sizeof buf, "load average %.2f %.2f %.2f on %ld cores", a, b, c, sysconf(_SC_NPROCESSORS_ONLN));
    return buf;
}

// The verdict of a series of figures taken in turn (ratios, or values with a target of
// their own): "median [lowest-highest] over n (target <= T): ok", or ABOVE TARGET.
inline std::string VerdictOf(const std::vector<double>& v, double target, const char* format = "%.2f")
{
    std::vector<double> good;
    for (double x : v)
        if (x >= 0)
            good.push_back(x);
    const double m = Median(good);
    const std::string f = std::string("%s over %zu (target <= ") + format + "): %s";
    char buf[192];
    std::snprintf(buf, sizeof buf, f.c_str(), Spread(good, format).c_str(), good.size(), target,
                  !good.empty() && m <= target ? "ok" : "ABOVE TARGET");
    return buf;
}

struct Pairs
{
    std::vector<double> reference, measured, ratio;

    // A figure below zero is a run that failed: it is left out, and its pair with it.
    void Add(double ref, double value)
    {
        if (ref >= 0)
            reference.push_back(ref);
        if (value >= 0)
            measured.push_back(value);
        if (ref > 0 && value >= 0)
            ratio.push_back(value / ref);
    }
    int Count() const { return static_cast<int>(ratio.size()); }
    double ReferenceMedian() const { return Median(reference); }
    double MeasuredMedian() const { return Median(measured); }
    double RatioMedian() const { return Median(ratio); }
    std::string Reference(const char* format = "%.1f") const { return Spread(reference, format); }
    std::string Measured(const char* format = "%.1f") const { return Spread(measured, format); }
    // "ratio M [lo-hi] over N pairs (target <= T): ok" or "...: ABOVE TARGET".
    std::string Verdict(double target) const
    {
        const double m = RatioMedian();
        char buf[160];
        std::snprintf(buf, sizeof buf, "ratio %s over %d pairs (target <= %.2f): %s", Spread(ratio).c_str(), Count(),
                      target, m > 0 && m <= target ? "ok" : "ABOVE TARGET");
        return buf;
    }
};

// n pairs of the reference and the measured work, each a callable giving its figure; the
// first of a pair alternates.
template <class Ref, class Work>
Pairs Interleave(int n, Ref&& ref, Work&& work)
{
    Pairs p;
    for (int i = 0; i < n; ++i) {
        double r = 0, w = 0;
        if (i % 2 == 0) {
            r = ref();
            w = work();
        } else {
            w = work();
            r = ref();
        }
        p.Add(r, w);
    }
    return p;
}

}  // namespace benchpairs
