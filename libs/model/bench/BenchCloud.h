// The model's root as the load benchmarks use it: a root that reports nothing; and the two
// timings the load targets are stated in, the model's load of a text and libxml2's parse of
// the same text alone. Both are the processor time of the calling thread (its page faults
// included), which a busy machine disturbs far less than the time on the clock.
#pragma once

#include "model/Root.h"
#include "model/Team.h"

#include <libxml/parser.h>

#include <string>
#include <time.h>

class BenchCloud : public TAVRCloud::CCloudB
{
public:
    ~BenchCloud() override { Clear(); }
    void PutLog(const wchar_t*, bool) override {}
    void PutLogErr(const wchar_t*, int, bool) override {}
};

namespace benchcloud {

inline double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Seconds libxml2 takes to parse the text into a document (freeing it not counted).
inline double ParseSeconds(const std::string& s)
{
    const double t0 = ThreadSeconds();
    xmlDoc* d = xmlReadMemory(s.data(), static_cast<int>(s.size()), nullptr, nullptr, XML_PARSE_OLD10);
    const double t = ThreadSeconds() - t0;
    xmlFreeDoc(d);
    return t;
}

// Seconds the model takes to load the text and build its lift lists (freeing not counted).
inline double LoadSeconds(const std::string& s)
{
    BenchCloud cloud;
    const double t0 = ThreadSeconds();
    cloud.XMLLoadStr(s.c_str());
    for (size_t i = 0; i < cloud.TeamCount(); ++i)
        cloud.Team(i)->SetStruct();
    return ThreadSeconds() - t0;
}

}  // namespace benchcloud
