// V7 links: queue, send window, acknowledgements and failure counting. The window's clock
// is driven by hand; the peer is a plain socket on ::1 that decodes what it receives.

#include "support/V7TestSupport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace v7test;

namespace {

class V7Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Recv.m_Ident.Set(10000005, 0);
        m_Recv.m_Key.Set(L"0102030405060708090A0B0C0D0E0F10");
        m_Recv.Start();
        m_Link.m_Ident.Set(4321, 0);
        m_Link.m_AddrLU = in6addr_loopback;
        m_Link.m_PortLU = m_Peer.m_Port;
        m_Link.Wind().m_HandTicks = true;
    }
    void TearDown() override
    {
        m_Link.StopOnly();
        m_Recv.Stop();
        m_Pool.Stop();
    }
    CPackV7 Data(int n = 3)
    {
        CPackV7 p;
        unsigned char d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        p.SetData(10, d, n);
        return p;
    }
    // Puts n tracked packets and waits until they are in flight. A link given up challenges
    // the places its unit was proven at, this peer among them: those requests, which carry
    // another payload, are passed over.
    std::vector<int> Fill(int n)
    {
        std::vector<int> idents;
        const CPackV7 mine = Data();
        for (int i = 0; i < n; ++i)
        {
            CPackV7 p = Data();
            EXPECT_TRUE(m_Link.Put(p));
            CPackV7 got = m_Peer.RecvPack(m_Recv.m_Key.Data());
            while (got.IsValid() && std::memcmp(got.Payload(), mine.Payload(), 3) != 0)
                got = m_Peer.RecvPack(m_Recv.m_Key.Data());
            EXPECT_TRUE(got.IsValid());
            idents.push_back(got.Ident());
        }
        return idents;
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            CWindV7::TimerProc(&m_Link.Wind());
    }

    tavrtest::ScopedHome m_Home;
    BasePoolThread m_Pool{"v7test"};
    TestReceiver m_Recv{&m_Pool};
    TestLink m_Link{&m_Pool, &m_Recv};
    PeerSocket m_Peer;
};

}  // namespace

TEST(V7Ident, NextIdentWraps)
{
    BasePoolThread pool("ident");
    TestReceiver recv(&pool);
    TestLink link(&pool, &recv);
    std::vector<int> got;
    for (int i = 0; i < 130; ++i)
        got.push_back(link.NextIdent());
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[126], 127);
    EXPECT_EQ(got[127], 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), 0), 0);
    pool.Stop();
}

TEST_F(V7Window, AddressingAndCoding)
{
    m_Link.m_Ident.Set(4321, 3);
    m_Link.Start();
    auto ids = Fill(1);
    EXPECT_EQ(ids[0], 1);
    // Empty link key: coded with the receiver's key, addressed from the receiver's node.
    CPackV7 p = Data();
    p.SetID(CIdentV7(), CIdentV7(4321, 9));
    m_Link.Put(p);
    CPackV7 got = m_Peer.RecvPack(m_Recv.m_Key.Data());
    ASSERT_TRUE(got.IsValid());
    EXPECT_TRUE(got.Src().FullEQ(m_Recv.m_Ident));
    EXPECT_TRUE(got.Dst().FullEQ(CIdentV7(4321, 9)));
    CPackV7 q = Data();
    m_Link.Put(q);
    got = m_Peer.RecvPack(m_Recv.m_Key.Data());
    EXPECT_TRUE(got.Dst().FullEQ(CIdentV7(4321, 3)));

    // With a key of its own the link codes with that key.
    CKeySys own;
    own.Set(L"A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
    m_Link.SetKey(own);
    CPackV7 r = Data();
    m_Link.Put(r);
    auto raw = m_Peer.Recv();
    CPackV7 d;
    EXPECT_TRUE(d.ChanDecod(raw.data(), static_cast<int>(raw.size()), own.Data()));
    EXPECT_FALSE(d.ChanDecod(raw.data(), static_cast<int>(raw.size()), m_Recv.m_Key.Data()));
}

TEST_F(V7Window, FiveInFlightSixthWaits)
{
    m_Link.Start();
    auto ids = Fill(5);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    CPackV7 sixth = Data();
    ASSERT_TRUE(m_Link.Put(sixth));
    EXPECT_TRUE(m_Peer.Recv(300).empty());
    EXPECT_EQ(m_Link.Wind().InFlight(), 5);
    m_Link.MngReply(2);
    CPackV7 got = m_Peer.RecvPack(m_Recv.m_Key.Data());
    ASSERT_TRUE(got.IsValid());
    EXPECT_EQ(got.Ident(), 6);
    EXPECT_EQ(m_Link.Wind().IdentsInFlight(), (std::vector<int>{1, 3, 4, 5, 6}));
}

TEST_F(V7Window, OutOfOrderAckResendsOlder)
{
    m_Link.Start();
    for (int i = 0; i < 4; ++i)
        m_Link.NextIdent();
    auto ids = Fill(4);
    ASSERT_EQ(ids, (std::vector<int>{5, 6, 7, 8}));
    m_Link.MngReply(7);
    Tick();
    std::vector<int> resent;
    for (CPackV7 p = m_Peer.RecvPack(m_Recv.m_Key.Data(), 300); p.IsValid();
         p = m_Peer.RecvPack(m_Recv.m_Key.Data(), 300))
        resent.push_back(p.Ident());
    EXPECT_EQ(resent, (std::vector<int>{5, 6}));
    EXPECT_EQ(m_Link.Wind().IdentsInFlight(), (std::vector<int>{5, 6, 8}));
    // 8 keeps its own time: resent at the fourth tick after its send, 5 and 6 later.
    Tick(3);
    auto p = m_Peer.RecvPack(m_Recv.m_Key.Data(), 300);
    EXPECT_EQ(p.Ident(), 8);
}

TEST_F(V7Window, ResendDropAndNoLink)
{
    ManualV7Clock clock;
    m_Link.Start();
    Fill(1);
    int sends = 1;
    for (int tick = 0; tick < 20 && m_Link.Wind().InFlight() > 0; ++tick)
    {
        Tick();
        if (m_Peer.RecvPack(m_Recv.m_Key.Data(), 50).IsValid())
            ++sends;
    }
    EXPECT_EQ(sends, 5);
    EXPECT_EQ(m_Link.Wind().InFlight(), 0);
    EXPECT_EQ(m_Link.Wind().Failures(), 1);
    EXPECT_EQ(m_Link.m_NoLink, 0);

    // A second drop makes two failures; the next send gives the unit up, and the loss is
    // told once, when the probes of its proven places have had their time.
    m_Link.m_MaxSend = 1;
    Fill(1);
    Tick();
    EXPECT_EQ(m_Link.Wind().Failures(), 2);
    Fill(1);
    EXPECT_TRUE(WaitUntil([&] { return m_Link.IsLost(); }));
    EXPECT_TRUE(WaitUntil([&] { return m_Link.Wind().Failures() == 0; }));
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 0);
    clock.Advance(CSendV7::s_TellLossAfter);
    Tick();
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 1);

    // An answer from the peer resets the counter.
    Tick();
    EXPECT_EQ(m_Link.Wind().Failures(), 1);
    m_Link.MngReply(0);
    EXPECT_EQ(m_Link.Wind().Failures(), 0);
}

TEST_F(V7Window, DropCounterTextAfterEleven)
{
    m_Link.m_MaxSend = 1;
    m_Link.Start();
    m_Link.MngReply(0);  // the unit had answered before
    for (int i = 0; i < 10; ++i)
    {
        Fill(1);
        Tick();
    }
    EXPECT_EQ(m_Link.m_Texts.Count(L"not receiving"), 0);
    Fill(1);
    Tick();
    EXPECT_EQ(m_Link.m_Texts.Count(L"Remote unit 4321.0 not receiving data from it unit"), 1);
    EXPECT_EQ(m_Link.Wind().Drops(), 0);
    // Without an answer since, the next eleven drops stay silent.
    for (int i = 0; i < 11; ++i)
    {
        Fill(1);
        Tick();
    }
    EXPECT_EQ(m_Link.m_Texts.Count(L"not receiving"), 1);
}

TEST_F(V7Window, AcknowledgementsRideOnPackets)
{
    m_Link.Start();
    m_Link.SendReply();
    EXPECT_TRUE(m_Peer.Recv(200).empty());
    EXPECT_TRUE(m_Link.MngIdentInp(9));
    EXPECT_FALSE(m_Link.MngIdentInp(9));
    m_Link.SendReply();
    CPackV7 ack = m_Peer.RecvPack(m_Recv.m_Key.Data());
    ASSERT_TRUE(ack.IsValid());
    EXPECT_EQ(ack.Len(), 13);
    EXPECT_EQ(ack.Ident(), 0);
    EXPECT_EQ(ack.Repl(), 9);
    m_Link.SendReply();
    EXPECT_TRUE(m_Peer.Recv(200).empty());

    EXPECT_TRUE(m_Link.MngIdentInp(11));
    CPackV7 p = Data();
    m_Link.Put(p);
    CPackV7 got = m_Peer.RecvPack(m_Recv.m_Key.Data());
    EXPECT_EQ(got.Repl(), 11);
}

TEST_F(V7Window, DisabledLinkSendsNothing)
{
    m_Link.m_Disable = true;
    m_Link.Start();
    CPackV7 p = Data();
    EXPECT_FALSE(m_Link.Put(p));
    EXPECT_TRUE(m_Link.SendSocket(p));
    unsigned char key[16] = {};
    EXPECT_TRUE(m_Link.SendSocketTranzit(p, key));
    EXPECT_TRUE(m_Peer.Recv(200).empty());
}

TEST(V7Reply, MemoryOfSixtySecondsAndTen)
{
    ManualV7Clock clock;
    CSendV7::CReplyForSend r;
    EXPECT_TRUE(r.Add(5));
    clock.Advance(59);
    EXPECT_FALSE(r.Add(5));  // repeat: acknowledged again, not handled
    EXPECT_TRUE(r.ExistNoSendReply());
    clock.Advance(60);
    EXPECT_FALSE(r.Add(5));  // renewed by the repeat 60 s ago
    clock.Advance(61);
    EXPECT_TRUE(r.Add(5));   // forgotten after more than 60 s
    for (int i = 1; i <= 10; ++i)
        r.Add(20 + i);
    EXPECT_EQ(r.Count(), 10);
    EXPECT_TRUE(r.Add(5));   // the oldest was pushed out
}

// The cap of 1000 holds while an intercom on/off packet stands at the head of the queue;
// on/off packets go ahead of the others in their own order, so an "off" never overtakes its
// "on".
TEST_F(V7Window, QueueCapHoldsWithIntercomAtHead)
{
    m_Link.Start();
    Fill(5);
    CPackV7 sixth = Data();
    m_Link.Put(sixth);  // taken by the send procedure, which now waits for the window
    ASSERT_TRUE(WaitUntil([&] { return m_Link.QueueCount() == 0; }));
    CPackV7 ggs;
    ggs.SetAsk(3, CPackV7::askGgsOn, 1, nullptr, 0);
    ASSERT_TRUE(m_Link.Put(ggs));
    for (int i = 0; i < 1200; ++i)
    {
        CPackV7 p = Data(1 + i % 8);
        ASSERT_TRUE(m_Link.Put(p));
    }
    EXPECT_EQ(m_Link.QueueCount(), 1000);
    EXPECT_TRUE(m_Link.front().IsOnOffGGS());
    CPackV7 off;
    off.SetAsk(3, CPackV7::askGgsOff, 1, nullptr, 0);
    m_Link.Put(off);
    EXPECT_EQ(m_Link.QueueCount(), 1000);
    auto it = m_Link.begin();
    EXPECT_EQ(it->Ask(), CPackV7::askGgsOn);
    ++it;
    EXPECT_EQ(it->Ask(), CPackV7::askGgsOff);
    ++it;
    EXPECT_FALSE(it->IsOnOffGGS());
}

// A packet too long for the coder's output, or a cloud coding of 0 bytes, is a failed
// send: nothing on the wire, the failure counted.
TEST_F(V7Window, UncodablePacketIsFailedSend)
{
    m_Link.Start();
    CPackV7 big;
    std::vector<unsigned char> pay(1009, 7);
    big.SetLink(1, pay.data(), 1009);
    big.SetID(m_Recv.m_Ident, m_Link.m_Ident);
    EXPECT_FALSE(m_Link.SendSocket(big));
    EXPECT_EQ(m_Link.CodFailures(), 1);
    ASSERT_TRUE(m_Link.Put(big));
    ASSERT_TRUE(WaitUntil([&] { return m_Link.CodFailures() == 2; }));
    EXPECT_TRUE(WaitUntil([&] { return m_Link.Wind().Failures() == 1; }));
    EXPECT_TRUE(m_Peer.Recv(200).empty());

    m_Link.m_Cloud = true;
    m_Link.m_AddrCloud = in6addr_loopback;
    m_Link.m_PortCloud = m_Peer.m_Port;
    CPackV7 cl;
    std::vector<unsigned char> pay2(1000, 7);
    cl.SetData(10, pay2.data(), 1000);  // 1013 bytes: more than 128 blocks
    cl.SetID(m_Recv.m_Ident, m_Link.m_Ident);
    EXPECT_FALSE(m_Link.SendSocket(cl));
    EXPECT_EQ(m_Link.CodFailures(), 3);
    EXPECT_TRUE(m_Peer.Recv(200).empty());
    unsigned char key[16] = {1};
    EXPECT_FALSE(m_Link.SendSocketTranzit(cl, key));
    EXPECT_TRUE(m_Peer.Recv(200).empty());
    EXPECT_EQ(m_Link.m_Texts.Count(L"cannot be coded"), 4);

    // A packet that fits goes out on the cloud channel with the link's key inside.
    CPackV7 ok = Data();
    ok.SetID(m_Recv.m_Ident, m_Link.m_Ident);
    ok.SetIdent(3);
    EXPECT_TRUE(m_Link.SendSocketTranzit(ok, key));
    auto raw = m_Peer.Recv();
    CPackV7 d;
    unsigned char inside[16];
    ASSERT_TRUE(d.ChanCloudProDecod(raw.data(), static_cast<int>(raw.size()), inside));
    EXPECT_EQ(inside[0], 1);
}

TEST_F(V7Window, StopSendsCloseLink)
{
    m_Link.Start();
    m_Link.Stop();
    CPackV7 got = m_Peer.RecvPack(m_Recv.m_Key.Data());
    ASSERT_TRUE(got.IsValid());
    CIdentV7 who;
    ASSERT_TRUE(got.IsCloseLink(who));
    EXPECT_EQ(who, m_Recv.m_Ident);
    EXPECT_EQ(got.Len(), 17);
    EXPECT_FALSE(m_Link.IsRunning());
}

// A window and a job that ends on its own thread may stop one link at once: both return
// with the link, its window and its socket stopped, and neither frees what the other still
// stops.
TEST_F(V7Window, TwoThreadsStoppingTheLinkAtOnceBothReturnItStopped)
{
    m_Link.Wind().m_HandTicks = false;  // the window's own procedure runs as well
    m_Link.Start();
    auto stop = [this] {
        m_Link.Stop();
        m_Recv.Stop();
    };
    std::thread other(stop);
    stop();
    other.join();
    EXPECT_FALSE(m_Link.IsRunning());
    EXPECT_FALSE(m_Recv.IsRunning());
}

// Two packets given up in a silence of the unit count toward the link's loss; the unit heard
// again after the silence starts the count anew (its next send does not end the link that
// just came back), while the unit heard in the middle of the give-ups (a path that works one
// way only) leaves the count as it is.
TEST_F(V7Window, AUnitHeardAgainAfterASilenceCountsTheLossAnew)
{
    tavrtest::ManualV7Clock clock;
    m_Link.Start();
    m_Link.Heard();
    m_Link.m_MaxSend = 1;
    for (int i = 0; i < 2; ++i) {
        Fill(1);
        Tick();
    }
    EXPECT_EQ(m_Link.Wind().Failures(), 2);
    m_Link.Heard();
    EXPECT_EQ(m_Link.Wind().Failures(), 2) << "heard without a silence: the one-way path still counts";
    clock.Advance(60);
    m_Link.Heard();
    EXPECT_EQ(m_Link.Wind().Failures(), 0);
    m_Link.m_MaxSend = 5;
    Fill(1);
    EXPECT_EQ(m_Link.m_NoLink, 0) << "the first send after the unit came back ended the link";
}
