/*
 * Makes the log copy of a packet: messages and bus jobs are parsed from a second copy, and the
 * data of matching write jobs is zeroed in the returned bytes, leaving the packet itself
 * unchanged.
 */
#include "network/DriverChannel.h"

#include "bus/PackMes.h"

#include <algorithm>

std::vector<std::uint8_t> DrvLogBytes(const CPackDisp& pack)
{
    std::vector<std::uint8_t> bytes(pack.Data(), pack.Data() + pack.Len() + 2);
    CPackDisp copy(pack);
    copy.BegGet();
    CMesDisp m;
    while (copy.GetMes(m))
    {
        int subnet = 0, count = 0;
        std::uint8_t kind = 0;
        std::uint8_t data[CPackMes::MaxLen + 1];
        if (!m.Parse_SendMsg(subnet, kind, count, data, sizeof data) || count < 2)
            continue;
        CPackMes bus(count, data, 255);
        bus.UnPack();
        bus.BegGet();
        CMes job;
        while (bus.GetMes(job))
        {
            if (job.m_Typ != CMes::mesNVRAMJob || job[3] != CMes::jobWrite)
                continue;
            // The start address is split into six low bits and a high part: 44 and 10 give 44 +
            // 640 = 684, and a count of 4 makes last 687. Any overlap with a range is enough.
            const int first = job[0] | job[1] << 6, last = first + (job[2] & 63) - 1;
            const bool secret = (first <= 687 && last >= 684) || (first <= 908 && last >= 845);
            if (!secret || job.m_Len <= 10)
                continue;
            // The job's characters as they stand in the packet: its data from the tenth on.
            const auto at = std::search(bytes.begin(), bytes.end(), job.m_Mes, job.m_Mes + job.m_Len);
            if (at != bytes.end())
                std::fill(at + 10, at + job.m_Len, 0);
        }
    }
    return bytes;
}
