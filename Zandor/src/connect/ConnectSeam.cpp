#include "ConnectSeam.h"

#include <mutex>

namespace {
std::mutex g_ActiveLock;
IConnectObserver* g_Active = nullptr;
}  // namespace

void ActiveConnectPanel::Set(IConnectObserver* page)
{
    std::lock_guard<std::mutex> guard(g_ActiveLock);
    g_Active = page;
}

IConnectObserver* ActiveConnectPanel::Get()
{
    std::lock_guard<std::mutex> guard(g_ActiveLock);
    return g_Active;
}

bool ActiveConnectPanel::PostRefused()
{
    // Held while posting: the page clears itself under the same lock before it dies.
    std::lock_guard<std::mutex> guard(g_ActiveLock);
    if (g_Active == nullptr)
        return false;
    g_Active->PostRefused();
    return true;
}
