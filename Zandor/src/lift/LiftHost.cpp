#include "lift/LiftHost.h"

namespace {

CLiftHost g_IdleLiftHost;
CLiftHost* g_LiftHost = nullptr;

}  // namespace

CLiftHost& CLiftHost::Get()
{
    return g_LiftHost != nullptr ? *g_LiftHost : g_IdleLiftHost;
}

void CLiftHost::Set(CLiftHost* host)
{
    g_LiftHost = host;
}
