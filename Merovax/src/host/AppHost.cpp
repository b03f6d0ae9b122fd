#include "host/AppHost.h"

#include <atomic>
#include <cassert>

namespace {

std::atomic<CAppHost*> g_Host{nullptr};

}  // namespace

CAppHost& AppHost()
{
    CAppHost* host = g_Host;
    assert(host != nullptr);
    return *host;
}

void SetAppHost(CAppHost* host)
{
    g_Host = host;
}

void ClearAppHost(CAppHost* host)
{
    g_Host.compare_exchange_strong(host, nullptr);
}
