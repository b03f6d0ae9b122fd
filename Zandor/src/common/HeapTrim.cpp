#include "common/HeapTrim.h"

#include <malloc.h>

#include <atomic>

namespace {

std::atomic<bool> g_Requested{false};

}  // namespace

void CHeapTrim::FixMapThreshold()
{
    ::mallopt(M_MMAP_THRESHOLD, s_MapThreshold);
}

void CHeapTrim::Now()
{
    ::malloc_trim(0);
}

void CHeapTrim::Request()
{
    g_Requested.store(true, std::memory_order_release);
}

void CHeapTrim::RunIfRequested()
{
    if (g_Requested.exchange(false, std::memory_order_acq_rel))
        Now();
}
