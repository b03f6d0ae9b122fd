// Send window and client session, with the window's clock ticked by hand and the session's
// datagrams recorded instead of sent.

#include "support/DispTestSupport.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>

using namespace disptest;

namespace {

const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

CMesDisp TypLU(int lift)
{
    CMesDisp m;
    m.Create_GetTypLU(lift);
    return m;
}

// A message of exactly `len` bytes (12 bytes of header and fields, then data).
CMesDisp Sized(int len)
{
    std::vector<unsigned char> data(static_cast<size_t>(len - 12), 0x5A);
    CMesDisp m;
    m.Create_Notif(1, 2, static_cast<int>(data.size()), data.data());
    return m;
}

CPackDisp Ack(std::initializer_list<int> idents)
{
    CPackDisp p;
    for (int i : idents) {
        unsigned char b = static_cast<unsigned char>(i);
        p.AddReply(&b, 1);
    }
    return p;
}

class DispWindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Session = std::make_unique<TestSession>(&m_Pool, LocalHostIPv6(), 5555, Kind());
        m_Session->UseKey(kKey);
        m_Session->Window().m_HandTicks = true;
        m_Session->Start();
    }
    void TearDown() override
    {
        m_Session.reset();
        m_Pool.Stop();
    }
    virtual int Kind() { return 1; }

    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            CDispWind::TimerProc(&m_Session->Window());
    }
    // Sends one message and waits until its packet is in flight.
    void SendTracked(const CMesDisp& m)
    {
        int before = m_Session->Window().InFlight();
        m_Session->SendMes(m);
        ASSERT_TRUE(WaitUntil([&] { return m_Session->Window().InFlight() == before + 1; }));
    }

    // Seven packets in flight and an eighth held by the send procedure in the window, so
    // that whatever is queued next waits in the queue together.
    void FillAndBlock()
    {
        for (int i = 1; i <= 7; ++i)
            SendTracked(TypLU(i));
        m_Session->SendMes(TypLU(8));
        ASSERT_TRUE(WaitUntil([&] { return m_Session->QueueSize() == 0; }));
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(m_Session->SentCount(), 7u);
    }

    BasePoolThread m_Pool{"test"};
    std::unique_ptr<TestSession> m_Session;
};

TEST_F(DispWindTest, PacketIsRepeatedEveryTwoSecondsAndGivenUpAfterFiveSends)
{
    SendTracked(TypLU(7));
    ASSERT_EQ(m_Session->SentCount(), 1u);
    EXPECT_EQ(m_Session->Sent()[0].GetIdent(), 1);
    // Repetitions on the 4th, 8th, 12th and 16th tick (1.5-2 s after each send).
    for (int tick = 1; tick <= 16; ++tick) {
        Tick();
        EXPECT_EQ(m_Session->SentCount(), static_cast<size_t>(1 + tick / 4)) << "tick " << tick;
    }
    EXPECT_EQ(m_Session->Window().InFlight(), 1);
    EXPECT_EQ(m_Session->m_Loss, 0);
    Tick();  // 8.5 s: given up
    EXPECT_EQ(m_Session->Window().InFlight(), 0);
    EXPECT_EQ(m_Session->m_Loss, 1);
    EXPECT_EQ(m_Session->SentCount(), 5u);
    for (const CPackDisp& p : m_Session->Sent()) {
        EXPECT_EQ(p.GetIdent(), 1);
        EXPECT_EQ(Types(p), std::vector<int>{CMesDisp::mesGetTypLU});
    }
}

TEST_F(DispWindTest, SevenInFlightBlockTheEighthUntilAnAcknowledgement)
{
    for (int i = 1; i <= 7; ++i)
        SendTracked(TypLU(i));
    m_Session->SendMes(TypLU(8));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_Session->SentCount(), 7u);
    EXPECT_EQ(m_Session->Window().InFlight(), 7);

    // An ident not in flight changes nothing.
    m_Session->Receive(Ack({42}));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_Session->SentCount(), 7u);

    // The third is acknowledged: the eighth leaves, the first two go again at the next tick.
    m_Session->Receive(Ack({3}));
    ASSERT_TRUE(m_Session->WaitSent(8));
    EXPECT_EQ(m_Session->Sent()[7].GetIdent(), 8);
    Tick();
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(sent[8].GetIdent(), 1);
    EXPECT_EQ(sent[9].GetIdent(), 2);
    // The others keep their times: the next repetitions come 3 ticks later, together.
    Tick(2);
    EXPECT_EQ(m_Session->SentCount(), 10u);
    Tick();
    EXPECT_EQ(m_Session->SentCount(), 10u + 5u);  // 4, 5, 6, 7, 8

    // One acknowledgement naming two packets removes both.
    m_Session->Receive(Ack({4, 6}));
    EXPECT_EQ(m_Session->Window().InFlight(), 5);
}

TEST_F(DispWindTest, ElevenPacketsGivenUpDisconnectOnceWithTheText)
{
    for (int i = 1; i <= 7; ++i)
        SendTracked(TypLU(i));
    Tick(17);
    EXPECT_EQ(m_Session->m_Loss, 7);
    EXPECT_TRUE(m_Session->Bad().empty());
    for (int i = 1; i <= 4; ++i)
        SendTracked(TypLU(i));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(CDispWind::TimerProc(&m_Session->Window()));
    // The seventeenth tick gives up the last four: the loss count passes 10.
    EXPECT_FALSE(CDispWind::TimerProc(&m_Session->Window()));
    ASSERT_EQ(m_Session->Bad().size(), 1u);
    EXPECT_EQ(m_Session->Bad()[0], L"CDispWind::TimerProc - Disconnect ::1|5555 ");
    EXPECT_EQ(m_Session->m_Disconnects, 1);
    EXPECT_EQ(m_Session->m_DiscPort, 5555);
    EXPECT_TRUE(isEqIPv6(m_Session->m_DiscAddr, LocalHostIPv6()));
    EXPECT_FALSE(m_Session->Window().IsRunning());
    EXPECT_EQ(m_Session->m_Loss, 0);
    EXPECT_EQ(m_Session->Window().InFlight(), 0);
}

TEST_F(DispWindTest, SessionNotStartedCountsLossesButNeverDisconnects)
{
    m_Session->StopSendOnly();  // the window keeps running
    for (int batch : {7, 4}) {
        for (int i = 0; i < batch; ++i) {
            CPackDisp p(TypLU(i));
            ASSERT_TRUE(m_Session->Window().Put(p));
        }
        for (int i = 0; i < 17; ++i)
            EXPECT_TRUE(CDispWind::TimerProc(&m_Session->Window()));
    }
    EXPECT_EQ(m_Session->m_Loss, 11);
    EXPECT_TRUE(m_Session->Bad().empty());
    EXPECT_EQ(m_Session->m_Disconnects, 0);

    // A stopped window sends nothing and does not block.
    m_Session->Window().Stop();
    size_t before = m_Session->SentCount();
    CPackDisp p(TypLU(1));
    EXPECT_TRUE(m_Session->Window().Put(p));
    EXPECT_EQ(m_Session->SentCount(), before);
    EXPECT_EQ(m_Session->Window().InFlight(), 0);
}

TEST_F(DispWindTest, AnyValidPacketResetsTheLossCount)
{
    for (int i = 1; i <= 7; ++i)
        SendTracked(TypLU(i));
    Tick(17);
    EXPECT_EQ(m_Session->m_Loss, 7);
    m_Session->Receive(Ack({}));
    EXPECT_EQ(m_Session->m_Loss, 0);
}

TEST_F(DispWindTest, RepeatedPacketIsHandledOnceAndAcknowledgedTwice)
{
    CMesDisp ev;
    CSostDev sost;
    ev.Create_Event(0, 77, 5, DBTime(2026, 1, 1, 10, 0, 0), 0, 0, 1, 2, 3, 4, sost, L"x");
    CPackDisp p(ev);
    p.SetIdent(7);
    m_Session->Receive(p);
    m_Session->Receive(p);
    EXPECT_EQ(m_Session->DataCount(), 1u);
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const CPackDisp& a : sent) {
        EXPECT_EQ(a.GetIdent(), 0);
        EXPECT_FALSE(a.HasMessages());
        EXPECT_EQ(Replies(a), std::vector<int>{7});
    }
    // A repeat that is not the last packet but among the last 14 is not handled again.
    p.SetIdent(8);
    m_Session->Receive(p);
    p.SetIdent(7);
    m_Session->Receive(p);
    EXPECT_EQ(m_Session->DataCount(), 2u);
    EXPECT_EQ(m_Session->SentCount(), 4u);
}

TEST_F(DispWindTest, PendingAcknowledgementRidesOnTheNextDatagram)
{
    CPackDisp p(TypLU(1));
    p.SetIdent(9);
    // Acknowledgements of received packets are kept while no datagram leaves...
    ASSERT_TRUE(m_Session->MngIdentInp(9));
    SendTracked(TypLU(2));
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Replies(sent[0]), std::vector<int>{9});
    EXPECT_FALSE(m_Session->Replies().ExistNoSendReply());
}

TEST_F(DispWindTest, OpenLinkExWithIdentOneStartsTheNumberingAnew)
{
    CMesDisp ev;
    ev.Create_Refresh();
    for (int id : {5, 6}) {
        CPackDisp p(ev);
        p.SetIdent(id);
        m_Session->Receive(p);
    }
    EXPECT_EQ(m_Session->Replies().Count(), 2);
    CMesDisp open;
    unsigned values[3] = {0, 1, 2};
    ASSERT_TRUE(open.Create_OpenLinkEx(3, values, 1, 2));
    CPackDisp p(open);
    p.SetIdent(1);
    m_Session->Receive(p);
    EXPECT_EQ(m_Session->Replies().Count(), 1);
    // Ident 5 is new again.
    CPackDisp again(ev);
    again.SetIdent(5);
    m_Session->Receive(again);
    EXPECT_EQ(m_Session->DataCount(), 4u);
}

// A repeat is known for as long as the peer may send it again, however many idents passed
// meanwhile; an ident that wrapped round with other messages is a new packet.
TEST(DispReplyList, RemembersIdentsOverTheResendHorizon)
{
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    CSendDisp::CReplyForSend list;
    list.SetClock([&] { return now; });
    struct Step
    {
        int advanceMs;
        int ident;
        std::uint64_t digest;
        bool isNew;
        const char* why;
    };
    const Step steps[] = {
        {0, 7, 70, true, "first copy"},
        {500, 7, 70, false, "its repeat half a second later"},
        {0, 8, 80, true, "the next packet"},
        {0, 7, 71, true, "ident 7 again with other messages: the idents wrapped"},
        {2000, 7, 71, false, "and that one's repeat"},
        {0, 7, 70, true, "the first 7 is no longer remembered once replaced"},
        {11900, 8, 80, false, "8 was last seen 14.4 s ago but its ack is still owed"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.why);
        now += std::chrono::milliseconds(st.advanceMs);
        EXPECT_EQ(list.Add(st.ident, st.digest), st.isNew);
    }
    // A burst: far more than fourteen idents between a packet and its repeat.
    for (int i = 20; i < 120; ++i)
        ASSERT_TRUE(list.Add(i, 1000u + static_cast<unsigned>(i)));
    now += std::chrono::milliseconds(1500);
    EXPECT_FALSE(list.Add(25, 1025));
    EXPECT_FALSE(list.Add(119, 1119));
    // A poll of the same words under an ident the busy link has wrapped round to: new.
    for (int i = 120; i < 250; ++i)
        ASSERT_TRUE(list.Add(i, 1000u + static_cast<unsigned>(i)));
    EXPECT_TRUE(list.Add(25, 1025));
    EXPECT_FALSE(list.Add(25, 1025)) << "and that one's repeat";
    // Acknowledged and quiet past the horizon: forgotten.
    while (list.ExistNoSendReply()) {
        CPackDisp p;
        list.AddReplyToPack(p);
        ASSERT_GT(p.GetReplyCount(), 0);
    }
    now += std::chrono::milliseconds(CSendDisp::CReplyForSend::s_HorizonMs + 1);
    EXPECT_TRUE(list.Add(25, 1025));
    EXPECT_EQ(list.Count(), 1);

    // Only idents whose acknowledgement is pending are appended; a repeat is pending again.
    CPackDisp q;
    list.AddReplyToPack(q);
    EXPECT_EQ(Replies(q), std::vector<int>{25});
    EXPECT_FALSE(list.ExistNoSendReply());
    EXPECT_FALSE(list.Add(25, 1025));
    CPackDisp r;
    list.AddReplyToPack(r);
    EXPECT_EQ(Replies(r), std::vector<int>{25});
}

// The acknowledgements owed leave together, in the order they fell due, as many as one
// packet carries (fifteen); what does not fit waits for the next datagram.
TEST(DispReplyList, OwedIdentsLeaveTogetherAsTheWireCarriesThem)
{
    auto bytes = [](const CPackDisp& p) {
        std::string s;
        char b[4];
        for (int i = 0; i < p.Len() + 2; ++i) {
            std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p.Data()[i]);
            s += b;
        }
        return s;
    };
    struct Case
    {
        const char* why;
        std::vector<int> received;
        std::vector<std::string> packets;
    };
    const Case cases[] = {
        {"a burst of five", {1, 2, 3, 4, 5}, {"09 00 00 15 01 02 03 04 05 51 19"}},
        {"seventeen: fifteen in one packet, two in the next",
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         {"13 00 00 1F 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 D5 93", "06 00 00 12 12 13 A1 E7"}},
        {"a repeat owes its ident once", {18, 19, 18, 19, 18}, {"06 00 00 12 12 13 A1 E7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CSendDisp::CReplyForSend list;
        for (size_t i = 0; i < c.received.size(); ++i)
            list.Add(c.received[i], 100u + static_cast<unsigned>(c.received[i]));
        std::vector<std::string> sent;
        while (list.ExistNoSendReply()) {
            CPackDisp p;
            list.AddReplyToPack(p);
            ASSERT_GT(p.GetReplyCount(), 0);
            sent.push_back(bytes(p));
        }
        EXPECT_EQ(sent, c.packets);
        EXPECT_EQ(list.Owed(), 0);
    }
    // A packet that holds messages takes what still fits below the limit less the room kept.
    CSendDisp::CReplyForSend list;
    for (int id = 1; id <= 4; ++id)
        list.Add(id);
    CPackDisp p;
    list.AddReplyToPack(p, CPackDisp::MaxLen - CPackDisp::HeadLen - 3);
    EXPECT_EQ(Replies(p), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Owed(), 1);
}

// The console's fault: in a burst of more than fourteen packets a repeat whose
// acknowledgement was lost came back as new, and its event was handled twice.
TEST_F(DispWindTest, RepeatAfterABurstIsHandledOnceAndAWrappedIdentIsNew)
{
    auto event = [](unsigned long long cod) {
        CMesDisp ev;
        CSostDev sost;
        ev.Create_Event(0, cod, 5, DBTime(2026, 1, 1, 10, 0, 0), 0, 0, 1, 2, 3, 4, sost, L"x");
        CPackDisp p(ev);
        return p;
    };
    for (int id = 1; id <= 40; ++id) {
        CPackDisp p = event(100u + static_cast<unsigned>(id));
        p.SetIdent(id + 1);
        m_Session->Receive(p);
    }
    CPackDisp again = event(103);
    again.SetIdent(4);
    m_Session->Receive(again);
    EXPECT_EQ(m_Session->DataCount(), 40u);
    // The same ident with another event: the peer's idents came round.
    CPackDisp other = event(999);
    other.SetIdent(4);
    m_Session->Receive(other);
    EXPECT_EQ(m_Session->DataCount(), 41u);
    // A repeat carries a fresh time stamp and other acknowledgements: still the same packet.
    CPackDisp stamped = event(999);
    CMesDisp stamp;
    DBGUID g;
    g.Generate();
    stamp.Create_TimeAndGUID(12345, g);
    stamped.AddMes(stamp);
    unsigned char ack = 9;
    stamped.AddReply(&ack, 1);
    stamped.SetIdent(4);
    m_Session->Receive(stamped);
    EXPECT_EQ(m_Session->DataCount(), 41u);
}

// Idents the peer skipped and never sent within the resend horizon are packets it gave up.
TEST(DispIdentGaps, SkippedIdentsAreAGapOnlyWhenTheyDoNotComeInTime)
{
    using namespace std::chrono;
    const auto t0 = steady_clock::time_point{} + hours(1);
    const auto late = t0 + milliseconds(CIdentGaps::s_HorizonMs + 1);
    struct Case
    {
        const char* name;
        std::vector<int> idents;  // received at t0
        int missing;              // still missing then
        int overdue;              // a gap after the horizon
    };
    const Case cases[] = {
        {"in order", {1, 2, 3, 4}, 0, 0},
        {"one overtaken, then come", {1, 2, 4, 3, 5}, 0, 0},
        {"repeats and late copies", {5, 6, 5, 7, 6, 7}, 0, 0},
        {"one never came", {1, 2, 4, 5}, 1, 1},
        {"two never came across the wrap", {253, 255, 3, 1}, 2, 2},
        {"a jump far ahead is a gap at once, not idents to wait for", {10, 11, 100}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIdentGaps gaps;
        for (int id : c.idents)
            gaps.Received(id, t0);
        EXPECT_EQ(gaps.Missing(), c.missing);
        EXPECT_EQ(gaps.Overdue(t0 + milliseconds(CIdentGaps::s_HorizonMs - 1)), 0);
        EXPECT_EQ(gaps.Overdue(late), c.overdue);
        EXPECT_EQ(gaps.Overdue(late), 0);  // told once
    }
    CIdentGaps gaps;
    gaps.Received(10, t0);
    EXPECT_TRUE(gaps.Received(10 + CIdentGaps::s_MaxAhead + 1, t0));

    // Looked at long after the horizon (a starved thread), the gap still says when it was
    // found: the earliest skip of those overdue.
    CIdentGaps late2;
    late2.Received(1, t0);
    late2.Received(3, t0 + seconds(2));
    late2.Received(6, t0 + seconds(5));
    auto found = t0;
    EXPECT_EQ(late2.Overdue(t0 + seconds(40), &found), 3);
    EXPECT_EQ(found, t0 + seconds(2));
}

TEST_F(DispWindTest, AGapInThePeersIdentsIsToldToTheSession)
{
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    m_Session->SetSteadyClock([&] { return now; });
    CMesDisp ev;
    ev.Create_Refresh();
    for (int id : {1, 2, 4}) {
        CPackDisp p(ev);
        p.SetIdent(id);
        m_Session->Receive(p);
    }
    EXPECT_EQ(m_Session->m_Gaps, 0);
    now += std::chrono::milliseconds(CIdentGaps::s_HorizonMs + 500);
    CPackDisp p(ev);
    p.SetIdent(5);
    m_Session->Receive(p);
    EXPECT_EQ(m_Session->m_Gaps, 1);
    EXPECT_EQ(m_Session->m_GapAgo.load(), std::chrono::milliseconds(CIdentGaps::s_HorizonMs + 500));
    // A peer that fell quiet after the skip: the session looks for itself.
    p.SetIdent(7);
    m_Session->Receive(p);
    m_Session->CheckGaps();
    EXPECT_EQ(m_Session->m_Gaps, 1);
    now += std::chrono::milliseconds(CIdentGaps::s_HorizonMs + 20000);  // looked at late
    m_Session->CheckGaps();
    EXPECT_EQ(m_Session->m_Gaps, 2);
    EXPECT_EQ(m_Session->m_GapAgo.load(), std::chrono::milliseconds(CIdentGaps::s_HorizonMs + 20000));
}

// A datagram that could not leave (a full socket buffer) is kept and repeated like one the
// network lost; before, it was gone without a word and nobody looked at the result.
TEST_F(DispWindTest, FailedFirstSendIsKeptAndRepeated)
{
    m_Session->m_FailSends = 1;
    m_Session->SendMes(TypLU(1));
    ASSERT_TRUE(WaitUntil([&] { return m_Session->Window().InFlight() == 1; }));
    EXPECT_EQ(m_Session->SentCount(), 0u);
    ASSERT_EQ(m_Session->Bad().size(), 1u);
    EXPECT_EQ(m_Session->Bad()[0], L"CSendDisp::SendSocket: Send() " + std::to_wstring(ENOBUFS));
    Tick(4);
    ASSERT_EQ(m_Session->SentCount(), 1u);
    EXPECT_EQ(m_Session->Sent()[0].GetIdent(), 1);
    EXPECT_EQ(Types(m_Session->Sent()[0]), std::vector<int>{CMesDisp::mesGetTypLU});
    m_Session->Receive(Ack({1}));
    EXPECT_EQ(m_Session->Window().InFlight(), 0);
}

// What the window gives up is told to its session, so that whoever relies on the peer's
// picture knows it may be stale.
TEST_F(DispWindTest, APacketGivenUpIsToldToTheSession)
{
    const auto sent = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    auto now = sent;
    m_Session->SetSteadyClock([&] { return now; });
    SendTracked(TypLU(1));
    SendTracked(TypLU(2));
    Tick(2);
    m_Session->Receive(Ack({2}));  // 1 goes out again at once, and is given up sooner
    Tick(13);
    EXPECT_TRUE(m_Session->m_GivenUp.empty());
    // However late the procedure gets round to it, the packet says when it first went.
    now += std::chrono::seconds(40);
    Tick();
    EXPECT_EQ(m_Session->m_GivenUp, std::vector<int>{1});
    EXPECT_EQ(m_Session->m_GivenUpSent, std::vector<std::chrono::steady_clock::time_point>{sent});
    m_Session->SetSteadyClock(nullptr);
}

// A packet put into the window directly (a request thread, a worker answering rows) leaves
// behind what the session queued and what the full window holds: it used to overtake them.
TEST_F(DispWindTest, APacketPutDirectlyLeavesBehindWhatWasQueuedAndHeld)
{
    FillAndBlock();
    m_Session->SendMes(TypLU(9));
    auto direct = std::async(std::launch::async, [this] {
        CPackDisp p(TypLU(20));
        m_Session->PutNow(p);
    });
    EXPECT_EQ(direct.wait_for(50ms), std::future_status::timeout);  // the window is full
    m_Session->Receive(Ack({1, 2, 3, 4, 5, 6, 7}));
    direct.get();
    ASSERT_TRUE(m_Session->WaitSent(10));
    auto sent = m_Session->Sent();
    std::vector<int> lifts;
    for (size_t i = 7; i < sent.size(); ++i) {
        CPackDisp p(sent[i]);
        CMesDisp m;
        p.BegGet();
        while (p.GetMes(m)) {
            int lift = 0;
            ASSERT_TRUE(m.Parse_GetTypLU(lift));
            lifts.push_back(lift);
        }
    }
    EXPECT_EQ(lifts, (std::vector<int>{8, 9, 20}));
}

TEST_F(DispWindTest, VoiceLeavesAloneAtOnceWithIdentZero)
{
    for (int i = 1; i <= 7; ++i)
        SendTracked(TypLU(i));
    unsigned char block[97] = {};
    CMesDisp voice;
    DBGUID conv;
    conv.Generate();
    ASSERT_TRUE(voice.Create_VoiceExt(12, 0, 97, block, 0, conv));
    m_Session->SendMes(voice);  // the window is full: voice does not wait
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[7].GetIdent(), 0);
    EXPECT_EQ(Types(sent[7]), std::vector<int>{CMesDisp::mesVoice});
    EXPECT_EQ(m_Session->Window().InFlight(), 7);
    m_Session->Receive(Ack({1, 2, 3, 4, 5, 6, 7}));
    Tick(20);
    sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 8u);  // never repeated
    for (size_t i = 0; i < 7; ++i)
        EXPECT_FALSE(HasType(sent[i], CMesDisp::mesVoice));
}

TEST_F(DispWindTest, StopSendsOneCloseLinkAndEndsWaitingRequests)
{
    auto request = std::async(std::launch::async, [&] {
        DBString type;
        try {
            m_Session->TypLU(3, type);
        } catch (const ErrorXML& e) {
            return e.m_Text;
        }
        return DBString(L"answered");
    });
    ASSERT_TRUE(m_Session->WaitSent(1));
    m_Session->Stop();
    ASSERT_EQ(request.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(request.get(), L"Not receive TypLU");
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].GetIdent(), 0);
    EXPECT_EQ(Types(sent[1]), std::vector<int>{CMesDisp::mesCloseLink});
    m_Session->Stop();
    EXPECT_EQ(m_Session->SentCount(), 2u);
}

TEST_F(DispWindTest, StopSendOnlySendsNoCloseLink)
{
    m_Session->StopSendOnly();
    EXPECT_EQ(m_Session->SentCount(), 0u);
    EXPECT_TRUE(m_Session->Window().IsRunning());
    m_Session->Window().Stop();  // the owner's business; the test ends it quietly
}

TEST(DispWindLife, SessionStoppedSendOnlyLeavesNoProcedureWhenDestroyed)
{
    BasePoolThread pool("TestApp");
    auto session = std::make_unique<TestSession>(&pool, LocalHostIPv6(), 5555, 1);
    session->UseKey(kKey);
    session->Start();  // the window ticks in the pool
    void* window = &session->Window();
    std::string name;
    ASSERT_NE(pool.IsStartProc(&CDispWind::TimerProc, window, name, false), nullptr);
    session->StopSendOnly();
    EXPECT_NE(pool.IsStartProc(&CDispWind::TimerProc, window, name, false), nullptr);
    session.reset();
    // A procedure left behind would tick on freed memory.
    EXPECT_EQ(pool.IsStartProc(&CDispWind::TimerProc, window, name, false), nullptr);
    pool.Stop();
}

TEST_F(DispWindTest, QueuedMessagesLeaveMergedAfterTheWindowFrees)
{
    FillAndBlock();
    for (int i = 0; i < 3; ++i)
        m_Session->SendMes(Sized(245));  // two fit in one datagram of 494 bytes
    EXPECT_EQ(m_Session->QueueSize(), 3);
    m_Session->Receive(Ack({1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(m_Session->WaitSent(10));
    std::this_thread::sleep_for(20ms);
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 10u);
    EXPECT_EQ(Types(sent[7]), std::vector<int>{CMesDisp::mesGetTypLU});  // it waited in the window
    EXPECT_EQ(Types(sent[8]).size(), 2u);
    EXPECT_EQ(sent[8].Len(), 4 + 245 + 245);
    EXPECT_EQ(Types(sent[9]).size(), 1u);
}

// A full window holds the packet the send procedure took when the seventh went; whoever
// frees a place sends it, and what queued behind it, at once on its own thread: nothing
// waits for the send procedure to wake, and nothing is sent out of its turn.
TEST_F(DispWindTest, APlaceFreedSendsWhatWaitsAtOnceOnTheThreadThatFreedIt)
{
    struct Case
    {
        const char* name;
        std::function<void()> free;
        std::vector<std::vector<int>> leave;  // the lifts of each packet that leaves, in order
        int inFlight;
    };
    const std::vector<Case> cases = {
        {"an acknowledgement of one", [this] { m_Session->Receive(Ack({3})); }, {{8}}, 7},
        {"an acknowledgement of all", [this] { m_Session->Receive(Ack({1, 2, 3, 4, 5, 6, 7})); },
         {{8}, {9, 10}}, 2},
        // Sixteen ticks repeat them; the seventeenth gives them up.
        {"the seven given up", [this] { Tick(); }, {{8}, {9, 10}}, 2},
        {"the window cleared", [this] { m_Session->Window().Clear(); }, {{8}, {9, 10}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Session.reset();
        SetUp();
        FillAndBlock();
        ASSERT_TRUE(m_Session->Window().Holding());
        m_Session->SendMes(TypLU(9));
        m_Session->SendMes(TypLU(10));
        EXPECT_EQ(m_Session->QueueSize(), 2);
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(m_Session->SentCount(), 7u);  // the send procedure leaves them be

        if (std::string(c.name) == "the seven given up")
            Tick(16);
        const size_t before = m_Session->SentCount();
        c.free();
        // Sent before the call returned, by this thread.
        std::vector<CPackDisp> sent;
        std::vector<std::thread::id> by;
        {
            std::lock_guard lk(m_Session->m_Mutex);
            sent.assign(m_Session->m_Sent.begin() + static_cast<long>(before), m_Session->m_Sent.end());
            by.assign(m_Session->m_SentBy.begin() + static_cast<long>(before), m_Session->m_SentBy.end());
        }
        ASSERT_EQ(sent.size(), c.leave.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(by[i], std::this_thread::get_id());
            EXPECT_EQ(sent[i].GetIdent(), static_cast<int>(8 + i));
            std::vector<int> lifts;
            CPackDisp p(sent[i]);
            CMesDisp m;
            p.BegGet();
            while (p.GetMes(m)) {
                int lift = 0;
                ASSERT_TRUE(m.Parse_GetTypLU(lift));
                lifts.push_back(lift);
            }
            EXPECT_EQ(lifts, c.leave[i]);
        }
        EXPECT_EQ(m_Session->QueueSize(), 0);
        EXPECT_EQ(m_Session->Window().InFlight(), c.inFlight);
        EXPECT_EQ(m_Session->Window().Holding(), c.inFlight == 7);
    }
}

// A long transfer as the stand-in server makes it: everything queued at once, each packet
// acknowledged by the peer as soon as it leaves. The window's clock stands still, so no
// repetition can make up for a wake-up that went astray: the stream would stop.
TEST_F(DispWindTest, AStreamAcknowledgedPacketByPacketLosesNothingAndKeepsItsOrder)
{
    constexpr int kPackets = 3000;
    std::vector<unsigned char> data(250, 0x5A);  // no two messages fit one packet: none merge
    std::atomic<bool> stop{false};
    std::atomic<int> most{0};
    std::thread peer([&] {
        size_t seen = 0;
        while (!stop) {
            std::vector<int> idents;
            {
                std::lock_guard lk(m_Session->m_Mutex);
                for (; seen < m_Session->m_Sent.size(); ++seen)
                    idents.push_back(m_Session->m_Sent[seen].GetIdent());
            }
            most = std::max(most.load(), m_Session->Window().InFlight());
            for (int id : idents)
                m_Session->Receive(Ack({id}));
            if (idents.empty())
                std::this_thread::yield();
        }
    });
    for (int i = 1; i <= kPackets; ++i) {
        CMesDisp m;
        m.Create_Notif(1, i, static_cast<int>(data.size()), data.data());
        m_Session->SendMes(m);
    }
    const bool all = m_Session->WaitSent(kPackets, 60s);
    // The last ones acknowledged too: nothing is left in flight.
    const bool answered = all && WaitUntil([&] { return m_Session->Window().InFlight() == 0; });
    stop = true;
    peer.join();
    ASSERT_TRUE(all) << m_Session->SentCount() << " of " << kPackets << " left";
    EXPECT_TRUE(answered);
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), static_cast<size_t>(kPackets));
    for (int i = 0; i < kPackets; ++i) {
        CPackDisp p(sent[static_cast<size_t>(i)]);
        EXPECT_EQ(p.GetIdent(), i % 255 + 1);
        CMesDisp m;
        p.BegGet();
        ASSERT_TRUE(p.GetMes(m));
        int kind = 0, lift = 0, len = 0;
        unsigned char back[400];
        ASSERT_TRUE(m.Parse_Notif(kind, lift, len, back, sizeof back));
        ASSERT_EQ(lift, i + 1) << "out of order";
    }
    EXPECT_LE(most.load(), CDispWind::s_MaxInFlight);
}

TEST(DispSession, IdentsRunFromOneTo255AndWrap)
{
    BasePoolThread pool("test");
    TestSession s(&pool, LocalHostIPv6(), 1);
    for (int i = 1; i <= 255; ++i)
        ASSERT_EQ(s.NextIdent(), i);
    EXPECT_EQ(s.NextIdent(), 1);
}

TEST(DispSession, Crc32OfTexts)
{
    EXPECT_EQ(CSendDisp::CRC32(DBString(L"abc")), 0xAD957AB0u);
    EXPECT_EQ(CSendDisp::CRC32(DBString()), 0u);
}

// Sessions with a dispatch server stamp every datagram with TimeAndGUID.
class DispStampTest : public DispWindTest
{
protected:
    int Kind() override { return 2; }
};

TEST_F(DispStampTest, EveryDatagramCarriesTheStampEvenWhenMerged)
{
    FillAndBlock();
    for (int i = 0; i < 3; ++i)
        m_Session->SendMes(Sized(245));
    EXPECT_EQ(m_Session->QueueSize(), 3);
    m_Session->Receive(Ack({1, 2, 3, 4, 5, 6, 7}));
    // Without the room kept for the stamp two would merge into 494 bytes and the stamp
    // would not fit; so each leaves in a datagram of its own.
    ASSERT_TRUE(m_Session->WaitSent(11));
    CMesDisp ev;
    ev.Create_Refresh();
    CPackDisp in(ev);
    in.SetIdent(9);
    m_Session->Receive(in);  // the acknowledgement packet is stamped too
    auto sent = m_Session->Sent();
    ASSERT_EQ(sent.size(), 12u);
    for (size_t i = 8; i < 11; ++i)
        EXPECT_EQ(Types(sent[i]), (std::vector<int>{CMesDisp::mesNotif, CMesDisp::mesTimeAndGUID}));
    for (const CPackDisp& p : sent) {
        long time = 0;
        DBGUID guid;
        EXPECT_TRUE(p.GetTimeAndGUID(time, guid)) << p.ToString(L"").ToStr();
        EXPECT_LE(p.Len(), CPackDisp::MaxLen);
    }
    EXPECT_EQ(Replies(sent[11]), std::vector<int>{9});
}

}  // namespace

namespace {

// One schedule on the real clock: the window procedure in the pool, every 500 ms.
TEST(DispWindRealTime, UnansweredPacketIsGivenUpAboutEightSecondsAfterItsFirstSend)
{
    BasePoolThread pool("test");
    TestSession s(&pool, LocalHostIPv6(), 5555);
    s.UseKey(kKey);
    s.Start();
    auto start = std::chrono::steady_clock::now();
    s.SendMes(TypLU(1));
    ASSERT_TRUE(s.WaitSent(1));
    ASSERT_TRUE(WaitUntil([&] { return s.m_Loss == 1; }, 30s));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 7900ms);
    EXPECT_LT(took, 20s);  // 8.0-8.5 s on an idle machine
    EXPECT_EQ(s.SentCount(), 5u);
    s.Stop();
    pool.Stop();
}

}  // namespace
