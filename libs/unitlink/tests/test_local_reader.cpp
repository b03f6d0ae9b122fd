// Who of a starter's V7 relay and its unit fell silent, as the socket tables tell it: rows
// written as the kernel writes them (port 40000 is 9C40).
#include "link/LocalReader.h"

#include "support/LoopbackSocket.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const char* const kHead6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode ref pointer drops\n";
const char* const kHead4 =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n";

std::string Row6(const char* address, const char* port, const char* rx)
{
    return std::string("  123: ") + address + ":" + port +
           " 00000000000000000000000000000000:0000 07 00000000:" + rx +
           " 00:00000000 00000000  1000        0 12345 2 0000000000000000 0\n";
}

std::string Row4(const char* address, const char* port, const char* rx)
{
    return std::string("  456: ") + address + ":" + port + " 00000000:0000 07 00000000:" + rx +
           " 00:00000000 00000000  1000        0 23456 2 0000000000000000 0\n";
}

}  // namespace

TEST(LocalReader, TheSocketTablesTellAReadingPeerFromOneThatLeavesItsDatagramsUnread)
{
    struct Case
    {
        const char* name;
        std::string table;
        std::optional<typLocalReader> want;
    };
    const char* loop6 = "00000000000000000000000001000000";
    const char* any6 = "00000000000000000000000000000000";
    const Case cases[] = {
        {"a relay on ::1 that reads", kHead6 + Row6(loop6, "9C40", "00000000"), typLocalReader::reads},
        {"a stopped relay on ::1", kHead6 + Row6(loop6, "9C40", "00000A80"), typLocalReader::unread},
        {"a stopped relay on the dual-stack wildcard", kHead6 + Row6(any6, "9C40", "00000300"),
         typLocalReader::unread},
        {"a relay on 127.0.0.1", kHead4 + Row4("0100007F", "9C40", "00000000"), typLocalReader::reads},
        {"a stopped relay on ::ffff:127.0.0.1", kHead6 + Row6("0000000000000000FFFF00000100007F", "9C40", "00000200"),
         typLocalReader::unread},
        {"another port only", kHead6 + Row6(loop6, "9C41", "00000A80"), std::nullopt},
        {"the port on another host's address", kHead4 + Row4("0501A8C0", "9C40", "00000000"), std::nullopt},
        {"one of two sockets on the port reads", kHead6 + Row6(loop6, "9C40", "00000A80") + Row6(any6, "9C40", "00000000"),
         typLocalReader::reads},
        {"the heading alone", kHead6, std::nullopt},
        {"a row cut short", std::string(kHead6) + "  123: 00000000000000000000000001000000:9C40\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalReaderIn(c.table, 40000), c.want);
    }
}

// This machine's own tables: a bound socket nobody reads holds a datagram sent to it; read,
// it holds none; closed, its port is absent.
TEST(LocalReader, ThisMachinesSocketIsSeenUnreadReadAndGone)
{
    int port = 0;
    {
        tavrtest::LoopbackSocket relay, tool;
        port = relay.Port();
        EXPECT_EQ(LocalReader(port), typLocalReader::reads);
        // Loopback delivery is done when sendto returns.
        tool.Send({1}, port);
        EXPECT_EQ(LocalReader(port), typLocalReader::unread);
        ASSERT_EQ(relay.Recv().size(), 1u);
        EXPECT_EQ(LocalReader(port), typLocalReader::reads);
    }
    EXPECT_EQ(LocalReader(port), typLocalReader::absent);
}
