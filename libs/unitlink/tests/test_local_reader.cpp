// Who of a starter's V7 relay and its unit fell silent, as the socket tables tell it: rows
// written as the kernel writes them (port 40000 is 9C40).
#include "link/LocalReader.h"

#include "support/LoopbackSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kHead6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode ref pointer drops\n";
const char* const kHead4 =
    "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
    "drops\n";

// Each row a socket of its own (its inode) unless one is given.
int g_Inode = 12345;

std::string Row6(const char* address, const char* port, const char* rx, int inode = ++g_Inode)
{
    return std::string("  123: ") + address + ":" + port +
           " 00000000000000000000000000000000:0000 07 00000000:" + rx + " 00:00000000 00000000  1000        0 " +
           std::to_string(inode) + " 2 0000000000000000 0\n";
}

std::string Row4(const char* address, const char* port, const char* rx, int inode = ++g_Inode)
{
    return std::string("  456: ") + address + ":" + port + " 00000000:0000 07 00000000:" + rx +
           " 00:00000000 00000000  1000        0 " + std::to_string(inode) + " 2 0000000000000000 0\n";
}

in6_addr Address(const char* text)
{
    in6_addr a{};
    EXPECT_EQ(::inet_pton(AF_INET6, text, &a), 1) << text;
    return a;
}

// A UDP socket bound to `address`:`port` (IPv4 or IPv6 text) that nobody reads; -1 when the
// port is taken there.
int BoundSocket(const char* address, int port)
{
    const bool v6 = std::string(address).find(':') != std::string::npos;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int rc;
    if (v6) {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &sa.sin6_addr);
        sa.sin6_port = htons(static_cast<uint16_t>(port));
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(LocalReader, OnlyTheSocketTheToolsDatagramsReachIsLookedAt)
{
    struct Case
    {
        const char* name;
        const char* to;
        std::string udp, udp6;
        std::optional<unsigned long> want;
    };
    const char* loop6 = "00000000000000000000000001000000";
    const char* any6 = "00000000000000000000000000000000";
    const char* mapped = "0000000000000000FFFF00000100007F";
    const std::string none4 = kHead4, none6 = kHead6;
    const Case cases[] = {
        {"a relay on ::1 that reads", "::1", none4, kHead6 + Row6(loop6, "9C40", "00000000"), 0},
        {"a stopped relay on ::1", "::1", none4, kHead6 + Row6(loop6, "9C40", "00000A80"), 0xA80},
        {"a stopped relay on the IPv6 wildcard", "::1", none4, kHead6 + Row6(any6, "9C40", "00000300"), 0x300},
        {"an idle stranger on 127.0.0.1 beside a stopped relay on ::1", "::1",
         kHead4 + Row4("0100007F", "9C40", "00000000"), kHead6 + Row6(loop6, "9C40", "00000A80"), 0xA80},
        {"an idle stranger on 0.0.0.0, no relay on ::1", "::1", kHead4 + Row4("00000000", "9C40", "00000000"), none6,
         std::nullopt},
        {"a socket on ::ffff:127.0.0.1 gets nothing for ::1", "::1", none4, kHead6 + Row6(mapped, "9C40", "00000000"),
         std::nullopt},
        {"::1 itself before the wildcard", "::1", none4,
         kHead6 + Row6(any6, "9C40", "00000000") + Row6(loop6, "9C40", "00000A80"), 0xA80},
        {"two sockets sharing ::1 count together", "::1", none4,
         kHead6 + Row6(loop6, "9C40", "00000100") + Row6(loop6, "9C40", "00000200"), 0x300},
        {"a row given twice while the table was written counts once", "::1", none4,
         kHead6 + Row6(loop6, "9C40", "00000200", 777) + Row6(loop6, "9C40", "00000200", 777), 0x200},
        {"another port only", "::1", none4, kHead6 + Row6(loop6, "9C41", "00000A80"), std::nullopt},
        {"the port on another host's address", "::1", none4,
         kHead6 + Row6("B80D0120000000000000000001000000", "9C40", "00000000"), std::nullopt},
        {"a relay on 127.0.0.1", "::ffff:127.0.0.1", kHead4 + Row4("0100007F", "9C40", "00000000"), none6, 0},
        {"a stopped relay on 0.0.0.0", "::ffff:127.0.0.1", kHead4 + Row4("00000000", "9C40", "00000200"), none6,
         0x200},
        {"a stopped relay on the dual-stack wildcard", "::ffff:127.0.0.1", none4,
         kHead6 + Row6(any6, "9C40", "00000300"), 0x300},
        {"a stopped relay on ::ffff:127.0.0.1", "::ffff:127.0.0.1", none4, kHead6 + Row6(mapped, "9C40", "00000200"),
         0x200},
        {"an idle stranger on ::1 gets nothing for 127.0.0.1", "::ffff:127.0.0.1", none4,
         kHead6 + Row6(loop6, "9C40", "00000000"), std::nullopt},
        {"127.0.0.2 is another host", "::ffff:127.0.0.1", kHead4 + Row4("0200007F", "9C40", "00000000"), none6,
         std::nullopt},
        {"127.0.0.1 itself before 0.0.0.0", "::ffff:127.0.0.1",
         kHead4 + Row4("00000000", "9C40", "00000000") + Row4("0100007F", "9C40", "00000500"), none6, 0x500},
        {"127.0.0.1 before its mapped form", "::ffff:127.0.0.1", kHead4 + Row4("0100007F", "9C40", "00000500"),
         kHead6 + Row6(mapped, "9C40", "00000000"), 0x500},
        {"the IPv4 wildcard before the IPv6 one", "::ffff:127.0.0.1", kHead4 + Row4("00000000", "9C40", "00000400"),
         kHead6 + Row6(any6, "9C40", "00000000"), 0x400},
        {"the headings alone", "::1", none4, none6, std::nullopt},
        {"a row cut short", "::1", none4, std::string(kHead6) + "  123: 00000000000000000000000001000000:9C40\n",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalQueueIn(c.udp, c.udp6, Address(c.to), 40000), c.want);
    }
}

// The queue looked at in turn: a reader that drains is a reader, however full its queue.
TEST(LocalReader, AQueueThatNeverWentDownIsUnread)
{
    using Q = std::optional<unsigned long>;
    struct Case
    {
        const char* name;
        std::vector<Q> looks;
        typLocalReader want;
    };
    const Q no;
    const Case cases[] = {
        {"empty at once", {0}, typLocalReader::reads},
        {"held and stayed", {0xA80, 0xA80, 0xA80, 0xA80, 0xA80}, typLocalReader::unread},
        {"a stopped reader under a flood grows", {0x300, 0x600, 0x900, 0xC00, 0xC00}, typLocalReader::unread},
        {"a reader under a flood went down once", {0x900, 0xC00, 0x600, 0x900, 0xC00}, typLocalReader::reads},
        {"emptied at the last look", {0x900, 0x900, 0x900, 0x900, 0}, typLocalReader::reads},
        {"no socket", {no, no, no, no, no}, typLocalReader::absent},
        {"the socket went", {0x900, 0x900, no, no, no}, typLocalReader::absent},
        {"a socket came and holds what it got", {no, no, 0x300, 0x300, 0x600}, typLocalReader::unread},
        {"a new socket is not weighed against the old", {0x900, no, 0x300, 0x300, 0x300}, typLocalReader::unread},
        {"no look", {}, typLocalReader::reads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalReaderOf(c.looks), c.want);
    }
}

// This machine's own tables: a bound socket nobody reads holds a datagram sent to it; read,
// it holds none; closed, its port has no socket.
TEST(LocalReader, ThisMachinesSocketIsSeenUnreadReadAndGone)
{
    int port = 0;
    std::optional<unsigned long> queue;
    {
        tavrtest::LoopbackSocket relay, tool;
        port = relay.Port();
        ASSERT_TRUE(LocalQueue(in6addr_loopback, port, queue));
        EXPECT_EQ(queue, 0u);
        EXPECT_FALSE(LocalRelaySilent(in6addr_loopback, port));
        // Loopback delivery is done when sendto returns.
        tool.Send({1}, port);
        ASSERT_TRUE(LocalQueue(in6addr_loopback, port, queue));
        EXPECT_GT(queue.value_or(0), 0u);
        EXPECT_TRUE(LocalRelaySilent(in6addr_loopback, port));
        ASSERT_EQ(relay.Recv().size(), 1u);
        EXPECT_FALSE(LocalRelaySilent(in6addr_loopback, port));
    }
    ASSERT_TRUE(LocalQueue(in6addr_loopback, port, queue));
    EXPECT_EQ(queue, std::nullopt);
    EXPECT_TRUE(LocalRelaySilent(in6addr_loopback, port));
}

// A stopped relay on ::1 with the tool's datagrams queued, and another program's idle socket
// on 127.0.0.1 with the same port number: the relay is the silent one.
TEST(LocalReader, AnIdleStrangerOnTheIPv4PortDoesNotReadForTheRelay)
{
    std::unique_ptr<tavrtest::LoopbackSocket> relay;
    int stranger = -1;
    for (int i = 0; i < 50 && stranger < 0; ++i) {
        relay = std::make_unique<tavrtest::LoopbackSocket>();
        stranger = BoundSocket("127.0.0.1", relay->Port());
    }
    ASSERT_GE(stranger, 0);
    const tavrtest::LoopbackSocket tool;
    tool.Send({1, 2, 3}, relay->Port());
    EXPECT_TRUE(LocalRelaySilent(in6addr_loopback, relay->Port()));
    // The stranger's own view: for 127.0.0.1 it is the socket, and it reads.
    EXPECT_FALSE(LocalRelaySilent(Address("::ffff:127.0.0.1"), relay->Port()));
    ::close(stranger);
}

// A relay that reads while others flood its port from three sockets, keeping up to 16
// datagrams waiting: it reads. Then it stops and the flood fills its queue: it does not.
TEST(LocalReader, AReaderUnderAFloodReadsAndAStoppedOneUnderAFloodDoesNot)
{
    const tavrtest::LoopbackSocket relay, tool;
    const int port = relay.Port();
    std::mutex lock;
    std::condition_variable changed;
    long sent = 0, taken = 0;  // under lock
    bool stop = false;         // under lock
    std::atomic<bool> reading{true};
    std::thread flood([&] {
        const tavrtest::LoopbackSocket strangers[3];
        std::unique_lock lk(lock);
        for (long n = 0;; ++n) {
            changed.wait(lk, [&] { return stop || sent - taken < 16; });
            if (stop)
                return;
            lk.unlock();
            strangers[n % 3].Send({7, 7, 7, 7}, port);
            lk.lock();
            ++sent;
            changed.notify_all();
        }
    });
    std::thread reader([&] {
        while (reading) {
            if (relay.Recv(20).empty())
                continue;
            const std::lock_guard lk(lock);
            ++taken;
            changed.notify_all();
        }
    });
    {
        std::unique_lock lk(lock);
        changed.wait(lk, [&] { return sent >= 16; });
    }
    tool.Send({1}, port);
    EXPECT_FALSE(LocalRelaySilent(in6addr_loopback, port));
    reading = false;
    reader.join();
    {
        std::unique_lock lk(lock);
        changed.wait(lk, [&] { return sent - taken >= 16; });
    }
    EXPECT_TRUE(LocalRelaySilent(in6addr_loopback, port));
    {
        const std::lock_guard lk(lock);
        stop = true;
    }
    changed.notify_all();
    flood.join();
}

// Who a V7 tool tells as silent: the starter's relay only when the tool was started on one
// (its -e is ::1, where a starter's relay alone listens) and the relay leaves its datagrams
// unread or is gone. A unit the tool reaches directly is the silent one wherever it is, a
// unit on this machine behind a forwarder that went away included; a relay that reads has
// the unit behind it silent.
TEST(LocalReader, OnlyAToolStartedOnARelayTellsTheRelayAsSilent)
{
    enum typPeer
    {
        reading,  // the peer's socket reads
        unread,   // it holds the tool's datagrams
        gone,     // no socket on the port
    };
    struct Case
    {
        const char* name;
        const char* given;  // -e as the tool was started with it
        const char* peer;   // where the link has its peer
        typPeer state;
        bool relay;
    };
    const Case cases[] = {
        {"on a starter's relay that reads", "::1", "::1", reading, false},
        {"on a starter's relay that stopped", "::1", "::1", unread, true},
        {"on a starter's relay that ended", "::1", "::1", gone, true},
        {"a unit on 127.0.0.1 reached directly, silent", "::ffff:127.0.0.1", "::ffff:127.0.0.1", reading, false},
        {"a unit on 127.0.0.1 reached directly, its forwarder stopped", "::ffff:127.0.0.1", "::ffff:127.0.0.1", unread,
         false},
        {"a unit on 127.0.0.1 reached directly, its forwarder gone", "::ffff:127.0.0.1", "::ffff:127.0.0.1", gone,
         false},
        {"a unit given at 127.0.0.2 that moved to ::1, gone there", "::ffff:127.0.0.2", "::1", gone, false},
        {"a unit given at its remote address that moved to ::1", "fd00::5", "::1", unread, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const in6_addr peer = Address(c.peer);
        char text[INET_ADDRSTRLEN] = {};
        const bool v4 = IN6_IS_ADDR_V4MAPPED(&peer);
        if (v4)
            ::inet_ntop(AF_INET, peer.s6_addr + 12, text, sizeof text);
        // The peer's socket; one that is gone was bound a moment ago and closed again.
        std::unique_ptr<tavrtest::LoopbackSocket> six;
        std::unique_ptr<tavrtest::LoopbackSocket4> four;
        int port = 0;
        if (v4) {
            four = std::make_unique<tavrtest::LoopbackSocket4>(text);
            port = four->Port();
        } else {
            six = std::make_unique<tavrtest::LoopbackSocket>();
            port = six->Port();
        }
        ASSERT_GT(port, 0);
        if (c.state == gone) {
            six.reset();
            four.reset();
        }
        if (c.state == unread) {
            // The tool's datagram waits in the peer's queue (loopback delivery is done when
            // sendto returns).
            const int tool = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in6 to{};
            to.sin6_family = AF_INET6;
            to.sin6_addr = peer;
            to.sin6_port = htons(static_cast<uint16_t>(port));
            const unsigned char byte = 1;
            EXPECT_EQ(::sendto(tool, &byte, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1);
            ::close(tool);
        }
        CLocalRelaySilence silence;
        EXPECT_EQ(silence.Silent(Address(c.given), peer, port), c.relay);
        // Told as the relay's, the span stays so until the unit's word comes again.
        EXPECT_EQ(silence.Silent(Address(c.given), peer, port), c.relay);
    }
}
