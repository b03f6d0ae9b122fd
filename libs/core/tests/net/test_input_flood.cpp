// Floods of outside datagrams against the V7 and Disp receivers over loopback: nothing a
// stranger sends is reported with the show flag, the report lines stay a handful whatever
// the number of datagrams, and a good packet of the peer still goes through afterwards.
// The notice of a peer's persistent fault is told once, and again only after a good
// packet or a change of fault.

#include "support/DispTestSupport.h"
#include "support/V7TestSupport.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"

#include "base/InputDrops.h"
#include "disp/PackDisp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <random>

namespace {

using v7test::Code;
using v7test::PeerSocket;
using v7test::WaitUntil;

const wchar_t* kKey = L"00112233445566778899AABBCCDDEEFF";

// Waits (at most 30 s) until the receiver's count of what it took stops growing for a
// tenth of a second: the flood has left its socket.
void WaitUntilQuiet(const std::function<unsigned long long()>& taken)
{
    unsigned long long before = taken();
    for (int i = 0; i < 300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const unsigned long long now = taken();
        if (now == before)
            return;
        before = now;
    }
}

// Counts what the receiver reports, and how many of the reports ask to be shown.
class CountingReceiver : public v7test::TestReceiver
{
public:
    explicit CountingReceiver(BasePoolThread* pool) : TestReceiver(pool) { SetSink(&m_Counts); }
    void Count(const wchar_t* text, bool show)
    {
        ++m_Lines;
        if (show)
            ++m_Shown;
        m_Texts.Add(text);
    }
    // With a second key set, datagrams coded with it decode too (as in a program that knows
    // the keys of several units): the link of a unit with another key refuses them.
    bool ChanDecod(const unsigned char* data, int n, CPackV7& pack, CKeySys& key, bool&) override
    {
        if (m_OtherKey.IsEmpty() || !pack.ChanDecod(data, n, m_OtherKey.Data()))
            return false;
        key = m_OtherKey;
        return true;
    }
    using TestReceiver::Feed;
    CKeySys m_OtherKey;
    std::atomic<int> m_Lines{0};
    std::atomic<int> m_Shown{0};
    std::atomic<int> m_ShownBytes{0};  // boxes of a datagram's bytes: a sink has none to give

private:
    // An error or a notice may be shown; a datagram's bytes, which anyone may have sent,
    // never are.
    class Counts final : public CNullLinkSink
    {
    public:
        explicit Counts(CountingReceiver& r) : m_Recv(r) {}
        void BadPut(const wchar_t* text) override { m_Recv.Count(text, false); }
        void BadPutErr(const wchar_t* text, int) override { m_Recv.Count(text, true); }
        void BadPutNotice(const wchar_t* text) override { m_Recv.Count(text, true); }
        void BadPutMes(const wchar_t* text, const unsigned char*, int) override { m_Recv.Count(text, false); }
        void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override { ++m_Recv.m_Logged; }

    private:
        CountingReceiver& m_Recv;
    };
    Counts m_Counts{*this};
};

class V7Flood : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        if (LoadStringFromResourceENU(41095).rfind(L"ENU", 0) == 0)
            TAVRLibENU_rc();
        m_Recv.m_Ident.Set(10000005, 0);
        m_Recv.m_Key.Set(kKey);
        m_Link.m_Ident.Set(77, 0);
        m_Link.m_AddrLU = in6addr_loopback;
        m_Link.m_PortLU = m_Peer.m_Port;
        m_Recv.AddLink(&m_Link);
    }
    void TearDown() override
    {
        m_Link.StopOnly();
        m_Recv.Stop();
        m_Pool.Stop();
    }
    // A data packet of the peer to the receiver, without ident (taken every time).
    std::vector<unsigned char> Good(unsigned char mark)
    {
        CPackV7 p(m_Link.m_Ident, m_Recv.m_Ident);
        const unsigned char b[2] = {mark, 0};
        p.SetData(10, b, 2);
        return Code(p, m_Recv.m_Key);
    }

    tavrtest::ScopedHome m_Home;
    BasePoolThread m_Pool{"flood"};
    CountingReceiver m_Recv{&m_Pool};
    PeerSocket m_Peer;
    v7test::TestLink m_Link{&m_Pool, &m_Recv};
};

}  // namespace

// 20,000 datagrams from two strangers and the peer: empty, garbage, too long, too short,
// replays of the receiver's own packets, of the peer's packets for another node and of an
// unknown unit's packets; the peer repeats its good packet. No stranger's datagram is
// reported with the show flag, the lines stay a few per kind and stranger, and the peer's
// next packet is handled.
TEST_F(V7Flood, StrangersNeverReachAShownReport)
{
    m_Recv.Start();
    m_Link.Start();
    m_Peer.SendTo(Good(1), m_Recv.BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.DataCount() == 1; }));

    PeerSocket a, b;
    std::mt19937 rnd(42);
    auto garbage = [&](size_t n) { return tavrtest::RandomBytes(rnd, n); };
    CPackV7 own(m_Recv.m_Ident, m_Recv.m_Ident);
    own.SetData(10, reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
    CPackV7 other(m_Link.m_Ident, CIdentV7(10000099, 0));
    other.SetData(10, reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
    CPackV7 unknown(CIdentV7(555, 1), m_Recv.m_Ident);
    unknown.SetData(10, reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
    const std::vector<std::vector<unsigned char>> replays = {Code(own, m_Recv.m_Key), Code(other, m_Recv.m_Key),
                                                             Code(unknown, m_Recv.m_Key)};
    const std::vector<unsigned char> repeat = Good(2);

    const long rss0 = tavrtest::ResidentMemoryKiB();
    const double cpu0 = tavrtest::CpuSecondsUsed();
    const int total = 20000;
    int sent = 0;
    for (int i = 0; i < total; ++i) {
        PeerSocket& from = i % 2 ? a : b;
        switch (i % 8) {
        case 0: from.SendTo({}, m_Recv.BoundPort()); break;
        case 1: from.SendTo(garbage(15 + rnd() % 200), m_Recv.BoundPort()); break;
        case 2: from.SendTo(garbage(1500), m_Recv.BoundPort()); break;
        case 3: from.SendTo(garbage(7), m_Recv.BoundPort()); break;
        case 4: from.SendTo(replays[0], m_Recv.BoundPort()); break;
        case 5: from.SendTo(replays[1], m_Recv.BoundPort()); break;
        case 6: from.SendTo(replays[2], m_Recv.BoundPort()); break;
        case 7: m_Peer.SendTo(repeat, m_Recv.BoundPort()); break;
        }
        ++sent;
        // Let the receiver keep up now and then: a datagram lost by the socket's buffer
        // proves nothing.
        if (i % 64 == 63)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The receiver takes what the flood left in its socket before the peer speaks again: a
    // packet that a full socket buffer loses (a slow, instrumented build) proves nothing.
    WaitUntilQuiet([&] {
        return const_cast<CInputDrops&>(m_Recv.Drops()).Total() + static_cast<unsigned long long>(m_Recv.DataCount());
    });
    // The peer's own packet still comes through, behind everything sent before it.
    m_Peer.SendTo(Good(3), m_Recv.BoundPort());
    ASSERT_TRUE(WaitUntil([&] {
        auto d = m_Recv.Data();
        return !d.empty() && d.back().Payload()[0] == 3;
    }, std::chrono::seconds(30)));

    const CInputDrops& drops = m_Recv.Drops();
    std::printf("V7 flood: %d datagrams sent, %llu dropped, %d report lines, %d shown, %.2f s CPU, %+ld kB RSS\n",
                sent, static_cast<unsigned long long>(const_cast<CInputDrops&>(drops).Total()), m_Recv.m_Lines.load(),
                m_Recv.m_Shown.load(), tavrtest::CpuSecondsUsed() - cpu0, tavrtest::ResidentMemoryKiB() - rss0);
    // The packets for another node (forged here with the key) from strangers never move the
    // link, and nothing is shown.
    EXPECT_EQ(m_Recv.m_Shown, 0);
    EXPECT_EQ(m_Recv.Notice().Told(), 0u);
    EXPECT_EQ(m_Recv.m_ShownBytes, 0);
    EXPECT_EQ(m_Link.PortLU(), m_Peer.m_Port);
    // One line per kind (and reason) and stranger at most within the interval.
    EXPECT_LE(m_Recv.m_Lines, 2 * 8);
    EXPECT_GT(m_Recv.Drops().Count(CInputDrops::dropEmpty), 0u);
    EXPECT_GT(m_Recv.Drops().Count(CInputDrops::dropLong), 0u);
    EXPECT_GT(m_Recv.Drops().Count(CInputDrops::dropUndecodable), 0u);
    EXPECT_GT(m_Recv.Drops().Count(CInputDrops::dropRefused), 0u);
    if (tavrtest::kResidentMemoryBounds) {
        EXPECT_LT(tavrtest::ResidentMemoryKiB() - rss0, 16 * 1024);
    }

}

// The peer's numbered packet replayed with the peer's address at a flood's rate, and its
// packets for a node it has no business with: the replays are acknowledged, not handled
// again, and the packet log takes a line of each kind per interval; the error log then says
// how many replays it left out. The peer's next packet goes through.
TEST_F(V7Flood, ReplaysFromThePeerCostABoundedNumberOfLogLines)
{
    std::atomic<std::int64_t> now{1700000000};  // the receiving thread reads it
    m_Recv.LoggedRefusals().Filter().SetClock([&] { return now.load(); });
    m_Recv.Drops().Filter().SetClock([&] { return now.load(); });
    m_Recv.Notice().Filter().SetClock([&] { return now.load(); });
    m_Recv.Start();
    m_Link.Start();
    auto numbered = [&](unsigned char mark, int ident) {
        CPackV7 p(m_Link.m_Ident, m_Recv.m_Ident);
        const unsigned char b[2] = {mark, 0};
        p.SetData(10, b, 2);
        p.SetIdent(ident);
        return Code(p, m_Recv.m_Key);
    };
    const std::vector<unsigned char> replay = numbered(1, 7);
    m_Peer.SendTo(replay, m_Recv.BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.DataCount() == 1; }));
    ASSERT_EQ(m_Recv.m_Logged, 1);

    CPackV7 other(m_Link.m_Ident, CIdentV7(10000099, 0));
    other.SetData(10, reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
    const std::vector<unsigned char> misrouted = Code(other, m_Recv.m_Key);
    for (int i = 0; i < 15000; ++i) {
        m_Peer.SendTo(i % 3 == 2 ? misrouted : replay, m_Recv.BoundPort());
        if (i % 64 == 63)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    WaitUntilQuiet([&] {
        return m_Recv.LoggedRefusals().Total() + m_Recv.Drops().Total() +
               static_cast<unsigned long long>(m_Recv.m_Logged);
    });
    // Quiet is not done: the acknowledgements of the flood's last replays, and their lines,
    // may still be on their way. A packet of the peer's own behind the flood settles it:
    // its acknowledgement's line is written after every one before it. (Sent again should a
    // full socket have lost it; a copy is a replay past the interval's line.)
    const std::vector<unsigned char> marker = numbered(2, 8);
    auto markerAcked = [&] {
        for (const CPackV7& p : m_Link.SentTo(in6addr_loopback, m_Peer.m_Port))
            if (p.Repl() == 8)
                return true;
        return false;
    };
    bool settled = false;
    for (int i = 0; i < 6 && !settled; ++i) {
        m_Peer.SendTo(marker, m_Recv.BoundPort());
        settled = WaitUntil(markerAcked, std::chrono::seconds(5));
    }
    ASSERT_TRUE(settled);
    EXPECT_EQ(m_Recv.DataCount(), 2u);
    // The first packet, the first replay, the first misrouted packet, the marker.
    EXPECT_EQ(m_Recv.m_Logged, 4);
    EXPECT_EQ(m_Recv.m_Texts.Count(L"not written to the packet log"), 0);
    // Every replay is acknowledged again, but the acknowledgements reach the packet log as
    // the replays do: the one of the packet, the one of its first replay, the marker's.
    EXPECT_EQ(m_Link.m_Sent, 3);

    now += 301;
    m_Peer.SendTo(replay, m_Recv.BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.m_Logged == 5; }));
    // The count's line is written just after the packet's: waited for, not read at once.
    EXPECT_TRUE(m_Recv.m_Texts.WaitFor(L"repeated packets of"));
    EXPECT_EQ(m_Recv.m_Texts.Count(L"repeated packets of"), 1);
    EXPECT_TRUE(WaitUntil([&] { return m_Link.m_Sent == 4; }));

    m_Peer.SendTo(numbered(3, 9), m_Recv.BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.DataCount() == 3; }));
    EXPECT_EQ(m_Recv.m_Logged, 6);
}

// A fault of the peer (its key is not the link's) is told once; the same fault again only
// after a good packet, another fault at once, and the same kind never twice within the
// interval. A stranger's faults are lines only; and nobody's undecodable datagram, nor a
// packet of the peer for another node, is ever more than a line: anyone may send those
// with the peer's address.
TEST_F(V7Flood, PeerFaultToldOnceUntilItChanges)
{
    std::atomic<std::int64_t> now{1700000000};  // the receiving thread reads it
    m_Recv.Notice().Filter().SetClock([&] { return now.load(); });
    m_Recv.Drops().Filter().SetClock([&] { return now.load(); });
    m_Recv.m_OtherKey.Set(L"FFEEDDCCBBAA99887766554433221100");
    m_Link.Start();
    CPackV7 report(m_Link.m_Ident, m_Recv.m_Ident);
    const unsigned char mark[2] = {9, 0};
    report.SetData(10, mark, 2);
    const std::vector<unsigned char> otherKey = Code(report, m_Recv.m_OtherKey);
    const std::vector<unsigned char> garbage(40, 0x5A);
    CPackV7 other(m_Link.m_Ident, CIdentV7(10000099, 0));
    other.SetData(10, mark, 2);
    const std::vector<unsigned char> misrouted = Code(other, m_Recv.m_Key);
    const int peer = m_Peer.m_Port;
    const int stranger = peer + 1;

    // Never a good packet from anyone yet: nobody is a peer.
    m_Recv.Feed(otherKey.data(), static_cast<int>(otherKey.size()), in6addr_loopback, peer);
    EXPECT_EQ(m_Recv.m_Shown, 0);

    auto good = Good(1);
    m_Recv.Feed(good.data(), static_cast<int>(good.size()), in6addr_loopback, peer);
    ASSERT_EQ(m_Recv.DataCount(), 1u);

    struct Step
    {
        const char* what;
        bool good;                               // a good packet of the peer first
        const std::vector<unsigned char>* bytes;  // then this datagram
        int port;                                // from this port of the peer's address
        int advance;                             // seconds the clock moves first
        int shown;                               // shown reports after the step
    };
    const Step steps[] = {
        {"first fault of the peer", false, &otherKey, peer, 0, 1},
        {"the same again", false, &otherKey, peer, 0, 1},
        {"a stranger's packet with another key", false, &otherKey, stranger, 0, 1},
        {"after a good packet, within the interval", true, &otherKey, peer, 0, 1},
        {"after a good packet, past the interval", true, &otherKey, peer, 301, 2},
        {"the same again", false, &otherKey, peer, 0, 2},
        {"the peer's undecodable datagram", true, &garbage, peer, 301, 2},
        {"the peer's packet for another node", true, &misrouted, peer, 301, 2},
    };
    for (const Step& s : steps) {
        now += s.advance;
        if (s.good)
            m_Recv.Feed(good.data(), static_cast<int>(good.size()), in6addr_loopback, peer);
        m_Recv.Feed(s.bytes->data(), static_cast<int>(s.bytes->size()), in6addr_loopback, s.port);
        EXPECT_EQ(m_Recv.m_Shown, s.shown) << s.what;
    }

    // Another kind of fault of the peer is told at once: its key is not the one the link
    // now has of its own.
    CKeySys linkKey;
    linkKey.Set(L"0F0E0D0C0B0A09080706050403020100");
    m_Link.SetKey(linkKey);
    m_Recv.Feed(otherKey.data(), static_cast<int>(otherKey.size()), in6addr_loopback, peer);
    EXPECT_EQ(m_Recv.m_Shown, 3);
    m_Recv.Feed(otherKey.data(), static_cast<int>(otherKey.size()), in6addr_loopback, peer);
    EXPECT_EQ(m_Recv.m_Shown, 3);
    // What is told is the text: no datagram's bytes were ever shown.
    EXPECT_EQ(m_Recv.m_ShownBytes, 0);
    EXPECT_GE(m_Recv.Drops().Count(CInputDrops::dropUndecodable), 1u);
}

// The Disp receiver: strangers' datagrams of every size are dropped and counted, the
// report lines stay a handful, and the peer's session still gets its packet afterwards.
TEST(DispFlood, StrangersAreCountedNotReported)
{
    using namespace disptest;
    tavrtest::ScopedHome home;
    BasePoolThread pool("dispflood");
    PeerSocket peer, a, b;
    // Only the peer has a session.
    class Receiver : public TestReceiver
    {
    public:
        using TestReceiver::TestReceiver;
        CSendDisp* GetSendRemote(const in6_addr&, int port) override { return port == m_PeerPort ? m_Session : nullptr; }
        int m_PeerPort = 0;
    } receiver(&pool);
    receiver.m_PeerPort = peer.m_Port;
    TestSession session(&pool, LocalHostIPv6(), peer.m_Port);
    const unsigned char key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    session.UseKey(key);
    receiver.m_Session = &session;
    receiver.Start();
    auto packet = [&](int mark) {
        CMesDisp m;
        CSostDev sost;
        m.Create_Event(0, static_cast<unsigned long long>(mark), 5, DBTime(2026, 1, 1, 10, 0, 0), 0, 0, 1, 2, 3, 4,
                       sost, L"x");
        return session.Datagram(CPackDisp(m));
    };

    std::mt19937 rnd(7);
    auto garbage = [&](size_t n) { return tavrtest::RandomBytes(rnd, n); };
    const auto replay = packet(1);
    const double cpu0 = tavrtest::CpuSecondsUsed();
    const int total = 20000;
    for (int i = 0; i < total; ++i) {
        PeerSocket& s = i % 2 ? a : b;
        switch (i % 5) {
        case 0: s.SendTo({}, receiver.BoundPort()); break;
        case 1: s.SendTo(garbage(3), receiver.BoundPort()); break;
        case 2: s.SendTo(garbage(8 + rnd() % 500), receiver.BoundPort()); break;
        case 3: s.SendTo(garbage(900), receiver.BoundPort()); break;
        case 4: s.SendTo(replay, receiver.BoundPort()); break;
        }
        if (i % 64 == 63)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The receiver takes what the flood left in its socket before the peer speaks: a packet
    // that a full socket buffer loses (a loaded machine) proves nothing.
    WaitUntilQuiet([&] { return receiver.Drops().Total(); });
    peer.SendTo(packet(2), receiver.BoundPort());
    ASSERT_TRUE(v7test::WaitUntil([&] { return session.Events() == std::vector<unsigned long long>{2}; }, 30s));
    std::printf("Disp flood: %d datagrams sent, %llu dropped, %zu report lines, %d errors, %.2f s CPU\n", total,
                static_cast<unsigned long long>(receiver.Drops().Total()), receiver.Bad().size(), receiver.m_Errors.load(),
                tavrtest::CpuSecondsUsed() - cpu0);
    EXPECT_EQ(receiver.m_Errors, 0);
    EXPECT_LE(receiver.Bad().size(), 2u * 2u);
    EXPECT_TRUE(session.Bad().empty());
    EXPECT_GT(receiver.Drops().Count(CInputDrops::dropEmpty), 0u);
    EXPECT_GT(receiver.Drops().Count(CInputDrops::dropLong), 0u);
    EXPECT_GT(receiver.Drops().Count(CInputDrops::dropForeign), 0u);
    receiver.Stop();
    session.Stop();
    pool.Stop();
}

// Replays of the peer's own packet, from the peer's address, at a flood's rate, and garbage
// from that address: each replay is acknowledged again but none handled again, and the
// packet log takes one line of them per interval, the error log then one line with how many
// it left out; the peer's next packet goes through.
TEST(DispFlood, ReplaysFromThePeerCostABoundedNumberOfLines)
{
    using namespace disptest;
    tavrtest::ScopedHome home;
    BasePoolThread pool("dispreplay");
    PeerSocket peer;
    TestReceiver receiver(&pool);
    TestSession session(&pool, LocalHostIPv6(), peer.m_Port);
    const unsigned char key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 2, 3, 4, 5, 6, 7, 8};
    session.UseKey(key);
    std::atomic<std::int64_t> now{1700000000};  // the receiving thread reads it
    session.Repeats().Filter().SetClock([&] { return now.load(); });
    receiver.m_Session = &session;
    session.m_Receiver = &receiver;
    receiver.Start();
    session.Start();
    auto packet = [&](int mark, int ident) {
        CMesDisp m;
        CSostDev sost;
        m.Create_Event(0, static_cast<unsigned long long>(mark), 5, DBTime(2026, 1, 1, 10, 0, 0), 0, 0, 1, 2, 3, 4,
                       sost, L"x");
        CPackDisp p(m);
        p.SetIdent(ident);
        return session.Datagram(p);
    };
    auto logLines = [&] {
        std::lock_guard lk(session.m_Mutex);
        return session.m_LogReceive.size();
    };
    auto acksOf = [&](int ident) {
        int n = 0;
        for (const CPackDisp& p : session.Sent())
            for (int r : Replies(p))
                n += r == ident;
        return n;
    };
    const auto replay = packet(1, 5);
    peer.SendTo(replay, receiver.BoundPort());
    ASSERT_TRUE(v7test::WaitUntil([&] { return session.Events().size() == 1; }));
    ASSERT_EQ(logLines(), 1u);
    // The receiver waits a moment for more of a burst before it answers: the packet's own
    // acknowledgement goes before the replays start.
    ASSERT_TRUE(v7test::WaitUntil([&] { return acksOf(5) == 1; }));

    std::mt19937 rnd(3);
    const int total = 20000;
    for (int i = 0; i < total; ++i) {
        if (i % 4 == 3)
            peer.SendTo(tavrtest::RandomBytes(rnd, 8 + rnd() % 500), receiver.BoundPort());
        else
            peer.SendTo(replay, receiver.BoundPort());
        if (i % 64 == 63)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    WaitUntilQuiet([&] { return static_cast<unsigned long long>(receiver.Lengths().size()); });
    // The receiver going quiet says nothing of what it still owes: the acknowledgements of
    // the flood's last burst, and their packet-log lines, follow it. A packet of its own
    // behind the flood settles that: the socket and the receiving thread keep their order,
    // and its acknowledgement is logged before it is sent, so once it is sent every line
    // the flood cost is written. (It is sent again should a full socket have lost it; a
    // copy is a repeat past the interval's one line and costs none.)
    const auto marker = packet(2, 6);
    bool settled = false;
    for (int i = 0; i < 6 && !settled; ++i) {
        peer.SendTo(marker, receiver.BoundPort());
        settled = v7test::WaitUntil([&] { return acksOf(6) > 0; }, std::chrono::seconds(5));
    }
    ASSERT_TRUE(settled);
    EXPECT_EQ(session.Events(), (std::vector<unsigned long long>{1, 2}));
    EXPECT_EQ(logLines(), 3u);
    EXPECT_GT(acksOf(5), 1);
    // Each replay was acknowledged again, but the acknowledgements reach the packet log as
    // the replays do: the packet's, its first replay's, and then the marker's.
    EXPECT_EQ(session.m_LogSent, 3);
    EXPECT_TRUE(session.Bad().empty());

    // Past the interval the next replay is a line again, and the error log says how many
    // were left out.
    now += 301;
    peer.SendTo(replay, receiver.BoundPort());
    ASSERT_TRUE(v7test::WaitUntil([&] { return logLines() == 4u; }));
    ASSERT_TRUE(v7test::WaitUntil([&] { return session.Bad().size() == 1u; }));
    EXPECT_NE(session.Bad()[0].find(L"repeated packets of"), std::wstring::npos) << session.Bad()[0];
    EXPECT_NE(session.Bad()[0].find(L"not written to the packet log"), std::wstring::npos);

    peer.SendTo(packet(3, 7), receiver.BoundPort());
    ASSERT_TRUE(v7test::WaitUntil([&] { return session.Events().size() == 3; }));
    EXPECT_EQ(session.Events(), (std::vector<unsigned long long>{1, 2, 3}));
    EXPECT_EQ(logLines(), 5u);
    receiver.Stop();
    session.Stop();
    pool.Stop();
}
