#include "SorvaneNotice.h"

#include "disp/UtilRelay.h"
#include "link/BusyNotice.h"
#include "v7/PackV7.h"

sorvane::typBusy sorvane::BusyNotice(const CPackV7& pack, const CIdentV7& own, int unitNode, const in6_addr& peer)
{
    if (!IsBusyNotice(pack) || !BusyNoticeApplies(pack, own, unitNode))
        return typBusy::none;
    // The short form (21 bytes) names nobody: only a unit sends it.
    return pack.Len() > 21 && IsLoopbackIPv6(peer) ? typBusy::relay : typBusy::unit;
}
