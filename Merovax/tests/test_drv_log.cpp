// The driver channel's packet log keeps no secret: the memory-job writes of a node's network
// key and PPPoE login and password show zeros for their data, everything else as sent.
#include "network/DriverChannel.h"

#include "bus/PackMes.h"
#include "disp/MesDisp.h"
#include "disp/PackDisp.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::vector<std::uint8_t> Chars(const CMes& m)
{
    return std::vector<std::uint8_t>(m.m_Mes, m.m_Mes + m.m_Len);
}

// Looks for the part as one unbroken run, so a single changed byte inside it makes the search
// fail.
bool Contains(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& part)
{
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

TEST(DriverLog, SecretWritesAreBlankedAndTheRestStays)
{
    const unsigned char password[7] = {'s', 'e', 'c', 'r', 'e', 't', 0};
    const unsigned char record[4] = {0, 3, 7, 0xFF};
    // The byte range written decides: 676 with 4 bytes ends at 679 and stays readable, while 680
    // with 5 bytes covers 680 to 684 and is blanked.
    struct Case
    {
        int address, count;
        bool secret;
    } cases[] = {{877, 7, true}, {845, 5, true}, {684, 4, true}, {680, 5, true}, {909, 4, false},
                 {128, 4, false}, {676, 4, false}};
    for (const Case& c : cases)
    {
        const CMes job(3, 7, 0, 8, CMes::jobWrite, c.address, c.count, c.count == 4 ? record : password);
        // Reads from an address whose writes are blanked; a read job brings no data, so it must be
        // logged unchanged even beside a secret write.
        const CMes read(3, 7, 0, 8, CMes::jobRead, 877, 32, nullptr);
        CPackMes bus(7, 8, 0);
        ASSERT_TRUE(bus.AddMes(job));
        ASSERT_TRUE(bus.AddMes(read));
        bus.CalcCrc();
        CMesDisp m;
        ASSERT_TRUE(m.Create_SendMsg(1, 8, bus.m_Len, bus.m_Buf));
        const CPackDisp pack(m);
        const std::vector<std::uint8_t> logged = DrvLogBytes(pack);
        // Blanking must keep the length: the log holds two bytes more than Len() reports, secret
        // or not.
        ASSERT_EQ(logged.size(), static_cast<std::size_t>(pack.Len() + 2));
        EXPECT_EQ(Contains(logged, Chars(job)), !c.secret) << c.address;
        EXPECT_TRUE(Contains(logged, Chars(read))) << "a read carries nothing secret";
        // The first ten bytes of the job come before its data, so zeroing has to start after them.
        std::vector<std::uint8_t> head(job.m_Mes, job.m_Mes + 10);
        EXPECT_TRUE(Contains(logged, head)) << "the job's address and length stay readable";
        if (!c.secret)
        {
            EXPECT_TRUE(std::equal(logged.begin(), logged.end(), pack.Data())) << c.address;
        }
    }
}

}  // namespace
