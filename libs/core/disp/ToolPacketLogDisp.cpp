// The packet log's lines of Disp packets. They live with the packets, so that the log's own
// floor knows nothing of the protocols whose packets it writes.
#include "base/ToolLogs.h"
#include "disp/PackDisp.h"

int CToolPacketLog::PackLength(const CPackDisp& pack)
{
    const int n = pack.Len() + 2;
    return n < CPackDisp::ImageSize ? n : CPackDisp::ImageSize;
}

void CToolPacketLog::Put(int rec, const in6_addr& address, int port, const CPackDisp& pack)
{
    Put(rec, address, port, pack.Data(), PackLength(pack));
}
