// Feeds a V7 packet to the tools' V7 handler, as the V7 receiver hands it on after its
// decoding: taken only from the unit (or any device of its node) to the tool, then drained
// as the tool's window does, as a local-bus message, the unit's close, a busy notice that
// concerns this tool, or anything else.
#include <cstdint>
#include <cstdlib>

#include "ToolLinkFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CToolLink& link = unitlinkfuzz::Link();
    const CPackV7 pack(static_cast<int>(std::min<size_t>(size, CPackV7::s_MaxPack)), data);
    for (bool anyDevice : {false, true})
    {
        link.m_UnitAnyDevice = anyDevice;
        link.m_RecvNet.HandlingData(pack, nullptr);
        link.DrainV7([&](CToolLink::typV7 kind, const CPackV7& p, const CMes& m) {
            if (!p.Dst().FullEQ(unitlinkfuzz::s_Own))
                std::abort();
            if (kind == CToolLink::v7Mes && (m.m_Len < 0 || m.m_Len > CMes::MaxLen))
                std::abort();
            if ((kind == CToolLink::v7Busy || kind == CToolLink::v7RelayFull) && !IsBusyNotice(p))
                std::abort();
            return true;
        });
    }
    link.m_UnitAnyDevice = false;
    return 0;
}
