// Who a service tool's silent unit is, from the tool's command line (the tools on a starter's
// relay or a V7 link: the battery test, the parameter editor). Header only: the tools that
// use it link the unit-link library that holds the options.
#pragma once

#include "DeviceSilence.h"

#include "link/ToolOptions.h"

namespace devsilence {

inline DBString Peer(const CToolOptions& o)
{
    ToolPeer p;
    p.node = o.m_Ident;
    p.address = o.m_IpAddr;
    p.port = o.m_IpPort;
    p.liftCode = o.m_CodLift;
    p.subnet = o.m_SubNet;
    p.unit = o.m_UM;
    p.slot = o.m_Slot;
    p.device = o.m_Addr;
    p.relay = o.m_AddrUtil;
    p.relayPort = o.m_PortUtil;
    return Peer(p);
}

}  // namespace devsilence
