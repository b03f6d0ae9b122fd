/*
 * Sorts link packets by their bytes and the peer's address: BusyNoticeOf checks the form, then
 * whom the notice concerns, and only then tells relay from unit.
 */
#include "link/BusyNotice.h"

#include "disp/UtilRelay.h"
#include "v7/IdentV7.h"
#include "v7/PackV7.h"

bool IsBusyNotice(const CPackV7& pack)
{
    return pack.Class() == CPackV7::classLink && pack.Type() == CPackV7::typLink5 && pack.PayloadLen() >= 1 &&
           pack.Payload()[0] == 1;
}

bool BusyNoticeApplies(const CPackV7& pack, const CIdentV7& own, int unitNode)
{
    if (pack.Len() <= 21)
        return true;
    // The two identifiers end at payload byte 8, so anything shorter is refused before they are
    // read.
    if (pack.PayloadLen() < 9)
        return false;
    CIdentV7 first, second;
    first.SetValue(pack.Payload() + 1);
    second.SetValue(pack.Payload() + 5);
    // Only the node of the second is compared, so its other parts may differ from the unit's.
    return first.FullEQ(own) && second.GetNode() == unitNode;
}

typBusy BusyNoticeOf(const CPackV7& pack, const CIdentV7& own, int unitNode, const in6_addr& peer)
{
    if (!IsBusyNotice(pack) || !BusyNoticeApplies(pack, own, unitNode))
        return typBusy::none;
    // The short form (21 bytes) names nobody: only a unit sends it.
    return pack.Len() > 21 && IsLoopbackIPv6(peer) ? typBusy::relay : typBusy::unit;
}

bool IsRelayClose(const CPackV7& pack, const in6_addr& peer)
{
    CIdentV7 who;
    return pack.IsCloseLink(who) && who.GetNode() >= CIdentV7::s_ProgBase && IsLoopbackIPv6(peer);
}
