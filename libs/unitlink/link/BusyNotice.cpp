#include "link/BusyNotice.h"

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
    if (pack.PayloadLen() < 9)
        return false;
    CIdentV7 first, second;
    first.SetValue(pack.Payload() + 1);
    second.SetValue(pack.Payload() + 5);
    return first.FullEQ(own) && second.GetNode() == unitNode;
}
