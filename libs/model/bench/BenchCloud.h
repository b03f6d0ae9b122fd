// The model's root as the load benchmarks use it: a root that reports nothing.
#pragma once

#include "model/Root.h"

class BenchCloud : public TAVRCloud::CCloudB
{
public:
    ~BenchCloud() override { Clear(); }
    void PutLog(const wchar_t*, bool) override {}
    void PutLogErr(const wchar_t*, int, bool) override {}
};
