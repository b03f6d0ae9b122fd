// Where a V7 link sends, and whether a given-up one is back, decided by what its peer
// sends and proves, against every kind of link the receiver keeps: a unit that moved (a
// renewed address mapping of a quiet unit, a restart on a new port), copies of every kind,
// a replayer holding every acknowledgement, a flood of senders, genuine repeats. The test
// plays the peer datagram by datagram; the window's clock is ticked by hand and the V7
// clock is moved by hand, so nothing races a timer.

#include "LiftUnit.h"
#include "support/V7TestSupport.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"
#include "support/V7Packets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace v7test;

namespace {

const wchar_t* kKey = L"00112233445566778899AABBCCDDEEFF";

struct LinkKind
{
    const char* name;
    int node;
    bool fixIP;
};

const LinkKind kKinds[] = {
    {"unit link", 1234, false},
    {"unit link with a fixed address", 1234, true},
    {"program instance", 10000042, false},
};

std::string KindName(const ::testing::TestParamInfo<LinkKind>& i)
{
    std::string n = i.param.name;
    for (char& ch : n)
        if (ch == ' ')
            ch = '_';
    return n;
}

using Datagram = std::vector<unsigned char>;

class V7LinkCases : public ::testing::TestWithParam<LinkKind>
{
protected:
    void SetUp() override
    {
        m_Recv.m_BindAddr = in6addr_any;
        m_Recv.m_Ident.Set(10000005, 0);
        m_Recv.m_Key.Set(kKey);
        m_Recv.Start();
        m_Link.m_Ident.Set(GetParam().node, 0);
        m_Link.m_FixIP = GetParam().fixIP;
        m_Link.m_AddrLU = m_Unit;
        m_Link.m_PortLU = m_UnitPort;
        m_Link.Wind().m_HandTicks = true;
        m_Recv.AddLink(&m_Link);
        m_Link.Start();
    }
    void TearDown() override
    {
        m_Link.StopOnly();
        m_Recv.Stop();
        m_Pool.Stop();
    }
    bool Fixed() const { return GetParam().fixIP; }
    // A packet of the peer to `dst` (the program when none), with its ident, its reply
    // ident and a mark in its payload: a report.
    Datagram Packet(int ident, unsigned char mark, int repl = 0, CIdentV7 dst = CIdentV7())
    {
        CPackV7 p(m_Link.m_Ident, dst.GetNode() != 0 ? dst : m_Recv.m_Ident);
        const unsigned char b[2] = {mark, 0};
        p.SetData(10, b, 2);
        p.SetIdent(ident);
        if (repl != 0)
            p.AddRepl(static_cast<unsigned char>(repl));
        return Code(p, m_Recv.m_Key);
    }
    // The peer's acknowledgement of the link's packet `ident`, alone in its packet.
    Datagram Ack(int ident)
    {
        CPackV7 p(m_Link.m_Ident, m_Recv.m_Ident);
        p.AddRepl(static_cast<unsigned char>(ident));
        return Code(p, m_Recv.m_Key);
    }
    // The unit's answers to the challenge sent to (addr, port): an empty report per
    // challenge packet, each carrying its acknowledgement, numbered from `ident` on.
    std::vector<Datagram> Answers(const in6_addr& addr, int port, int& ident)
    {
        std::vector<Datagram> out;
        for (const CPackV7& c : m_Link.ChallengesTo(addr, port))
        {
            CPackV7 p(m_Link.m_Ident, m_Recv.m_Ident);
            p.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, nullptr, 0);
            p.SetIdent(ident++);
            p.AddRepl(static_cast<unsigned char>(c.Ident()));
            out.push_back(Code(p, m_Recv.m_Key));
        }
        return out;
    }
    // The unit's answers to the last challenge sent to (addr, port) only.
    std::vector<Datagram> LastAnswers(const in6_addr& addr, int port, int& ident)
    {
        std::vector<Datagram> all = Answers(addr, port, ident);
        if (all.size() > static_cast<size_t>(CChallengeV7::s_Idents))
            all.erase(all.begin(), all.end() - CChallengeV7::s_Idents);
        return all;
    }
    // The unit at (addr, port) answers whatever challenges came there since it last looked.
    void AnswerNew(const in6_addr& addr, int port, size_t& seen, int& ident)
    {
        const size_t now = m_Link.ChallengesTo(addr, port).size();
        if (now == seen)
            return;
        seen = now;
        for (const Datagram& d : LastAnswers(addr, port, ident))
            From(d, addr, port);
    }
    // The unit, heard where the link sends, is heard from `port` (with the same datagram
    // when a neighbour relays it there) and acknowledges there what the link sent there: the
    // link moves. Its answers are numbered from `ident` on.
    void MoveByProof(int port, bool relayed, int& ident)
    {
        From(Packet(9, 0x41), m_Unit, m_UnitPort);
        m_Clock.Advance(CChallengeV7::s_Life);
        From(Packet(relayed ? 9 : 10, 0x41), m_Unit, port);
        for (const Datagram& d : LastAnswers(m_Unit, port, ident))
            From(d, m_Unit, port);
        ASSERT_TRUE(At(m_Unit, port));
    }
    void From(const Datagram& d, const in6_addr& addr, int port)
    {
        m_Recv.Feed(d.data(), static_cast<int>(d.size()), addr, port);
    }
    bool At(const in6_addr& addr, int port)
    {
        in6_addr a{};
        int p = 0;
        m_Link.GetAddrLU(a, p);
        return p == port && isEqIPv6(a, addr);
    }
    int Moves() { return m_Recv.m_ChangIP; }
    void Tick() { CWindV7::TimerProc(&m_Link.Wind()); }
    // A packet of the link's that wants an acknowledgement, once the window has it in flight.
    void Ask()
    {
        const int before = m_Link.Wind().InFlight();
        CPackV7 p;
        p.SetAsk(3, 0, 1, nullptr, 0);
        ASSERT_TRUE(m_Link.Put(p));
        ASSERT_TRUE(WaitUntil([&] { return m_Link.Wind().InFlight() == before + 1; }));
    }
    // The window gives the unit up: three packets nobody acknowledges are dropped at the
    // first tick (one send each), and the link's next send tells it and challenges the
    // unit where the link sends. One packet stays in flight.
    void LoseUnit()
    {
        // Where the link sends is asked once: by a silent link's clock, or by the send that
        // gives the unit up.
        in6_addr addr{};
        int port = 0;
        m_Link.GetAddrLU(addr, port);
        const size_t asked = m_Link.ChallengesTo(addr, port).size();
        m_Link.m_MaxSend = 1;
        for (int i = 0; i < 3; ++i)
            Ask();
        Tick();
        ASSERT_EQ(m_Link.Wind().InFlight(), 0);
        // Given up: the loss is told only once the probes below have had their time.
        const int noLink = m_Link.m_NoLink;
        Ask();
        ASSERT_TRUE(WaitUntil([&] { return m_Link.IsLost(); }));
        ASSERT_EQ(m_Link.m_NoLink, noLink);
        ASSERT_TRUE(WaitUntil([&] { return m_Link.ChallengesTo(addr, port).size() == asked + 2; }));
        m_Link.m_MaxSend = 5;
    }

    ManualV7Clock m_Clock;
    tavrtest::ScopedHome m_Home;
    EnglishTexts m_English;
    BasePoolThread m_Pool{"v7cases"};
    TestReceiver m_Recv{&m_Pool};
    TestLink m_Link{&m_Pool, &m_Recv};
    const in6_addr m_Unit = IP6FromStr("127.0.0.1");
    const in6_addr m_Other = IP6FromStr("127.0.0.2");
    const int m_UnitPort = 47001;
};

}  // namespace

// A unit that answers from another port is followed once it acknowledges there what the
// link sent there, though everything it sends repeats what the link took before: a quiet
// unit whose address mapping was renewed after its idents went round (the link still had
// it), and a unit restarted on a new port whose first packets are those of its previous
// start (the link had given it up). Until then the link stays where it was.
TEST_P(V7LinkCases, AUnitThatMovedIsFollowedOnceItAcknowledgesThere)
{
    struct Case
    {
        const char* what;
        bool restart;
    };
    for (const Case c : {Case{"quiet unit, renewed mapping", false}, Case{"restart, the same first packets", true}})
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + c.what);
        const int home = m_Link.PortLU();
        const int there = home + 100;
        const size_t before = m_Recv.DataCount();
        if (c.restart)
        {
            for (int i = 1; i <= 3; ++i)
                From(Packet(i, static_cast<unsigned char>(i)), m_Unit, home);
            LoseUnit();
        }
        else
        {
            for (int round = 0; round < 2; ++round)
                for (int i = 1; i <= 127; ++i)
                {
                    m_Clock.Advance(1);
                    From(Packet(i, 0x41), m_Unit, home);
                }
        }
        const size_t taken = m_Recv.DataCount();
        ASSERT_GT(taken, before);
        m_Clock.Advance(70);

        // From there, packets equal to those taken: not taken, one challenge there.
        for (int i = 1; i <= 3; ++i)
            From(Packet(i, c.restart ? static_cast<unsigned char>(i) : 0x41), m_Unit, there);
        EXPECT_EQ(m_Recv.DataCount(), taken);
        EXPECT_TRUE(At(m_Unit, home));
        EXPECT_EQ(m_Link.IsLost(), c.restart);
        ASSERT_EQ(m_Link.ChallengesTo(m_Unit, there).size(), 2u);
        EXPECT_GE(m_Recv.m_Texts.Count(L"asked to acknowledge there"), 1);

        // Its answers from yet another port prove nothing; from there they move the link.
        int ident = 4;
        const std::vector<Datagram> answers = Answers(m_Unit, there, ident);
        From(answers[0], m_Unit, there + 1);
        From(answers[1], m_Unit, there + 1);
        EXPECT_TRUE(At(m_Unit, home));
        From(answers[0], m_Unit, there);
        EXPECT_TRUE(At(m_Unit, home)) << "half the proof";
        From(answers[1], m_Unit, there);
        EXPECT_TRUE(At(m_Unit, there));
        EXPECT_FALSE(m_Link.IsLost());
        EXPECT_EQ(Moves(), c.restart ? 2 : 1);
        EXPECT_EQ(m_Recv.DataCount(), taken + 3)
            << "the report that asked for the challenge and both answers are handled";
        // Each of them is acknowledged there once, at the move: the unit sends none again.
        for (const int answered : {1, 4, 5})
        {
            const std::vector<CPackV7> sent = m_Link.SentTo(m_Unit, there);
            EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const CPackV7& p) { return p.Repl() == answered; }),
                      1)
                << answered;
        }
        // The first answer again (its acknowledgement lost): a repeat, acknowledged again.
        From(answers[0], m_Unit, there);
        EXPECT_EQ(m_Recv.DataCount(), taken + 3);

        // From its new place the unit's packets count, the same as before; its old place
        // no longer moves the link back by itself.
        From(Packet(7, 0x41), m_Unit, there);
        EXPECT_EQ(m_Recv.DataCount(), taken + 4);
        m_Clock.Advance(3);
        From(Packet(2, 0x41), m_Unit, home);
        EXPECT_TRUE(At(m_Unit, there));
        EXPECT_EQ(m_Recv.DataCount(), taken + 4);
        m_Clock.Advance(CChallengeV7::s_Keep + 60);
    }
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// Copies never move a link, never bring a given-up one back and never reach a box: copies
// of an earlier run of the program and of another program's session with the unit (each
// addressed to that program), a copy of what the unit sent this program, from another
// address, and a copy addressed to another instance sent to a given-up link from the unit's
// own address. Only the one addressed to the program asks for a challenge, there.
TEST_P(V7LinkCases, CopiesNeverMoveOrReviveTheLinkNorReachABox)
{
    const CIdentV7 earlierRun(10000004, 0), otherProgram(10000077, 0), otherInstance(12345678, 0);
    From(Packet(9, 0x41), m_Unit, m_UnitPort);
    ASSERT_EQ(m_Recv.DataCount(), 1u);
    struct Copy
    {
        const char* what;
        Datagram bytes;
        in6_addr addr;
        int port;
        bool lose;        // sent after the window gave the unit up
        bool challenged;  // asks for a challenge there
    };
    const Copy copies[] = {
        {"of an earlier run, from another port", Packet(3, 0x41, 0, earlierRun), m_Unit, m_UnitPort + 1, false, false},
        {"of an earlier run, from the unit's address and port", Packet(3, 0x41, 0, earlierRun), m_Unit, m_UnitPort,
         false, false},
        {"of another program's session, from another address", Packet(4, 0x42, 0, otherProgram), m_Other,
         m_UnitPort, false, false},
        {"of the unit's packet to this program, from another address", Packet(9, 0x41), m_Other, m_UnitPort + 2,
         false, !Fixed()},
        {"addressed to another instance, to the given-up link from the unit's address",
         Packet(5, 0x43, 0, otherInstance), m_Unit, m_UnitPort, true, false},
        {"addressed to another instance, to the given-up link from another port",
         Packet(6, 0x43, 0, otherInstance), m_Unit, m_UnitPort + 3, true, false},
    };
    for (const Copy& c : copies)
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": a copy " + c.what);
        if (c.lose && !m_Link.IsLost())
            LoseUnit();
        m_Clock.Advance(CChallengeV7::s_Life);
        const int challenges = m_Link.ChallengesSent();
        const size_t there = m_Link.ChallengesTo(c.addr, c.port).size();
        for (int i = 0; i < 3; ++i)
            From(c.bytes, c.addr, c.port);
        EXPECT_EQ(m_Recv.DataCount(), 1u);
        EXPECT_TRUE(At(m_Unit, m_UnitPort));
        EXPECT_EQ(m_Link.IsLost(), c.lose);
        EXPECT_EQ(m_Link.ChallengesSent(), challenges + (c.challenged ? 2 : 0));
        EXPECT_EQ(m_Link.ChallengesTo(c.addr, c.port).size(), there + (c.challenged ? 2u : 0u));
    }
    EXPECT_EQ(Moves(), 0);
    EXPECT_EQ(m_Recv.m_Shown, 0);
    if (Fixed())
    {
        EXPECT_GE(m_Recv.m_Texts.Count(L"device have IP"), 1);
    }
}

// Whoever holds copies of every acknowledgement the unit ever sent (one of each of the
// 127 idents) and sends them all from where a challenge went guesses once per challenge:
// the first wrong one ends it, and the link's next challenge waits twice as long. So the
// link neither moves to a copier nor takes a dead unit back, nor takes an acknowledgement
// of the packet it has in flight from anyone.
TEST_P(V7LinkCases, AReplayerHoldingEveryAcknowledgementGuessesOncePerChallenge)
{
    From(Packet(9, 0x41), m_Unit, m_UnitPort);
    struct Case
    {
        const char* what;
        bool dead;  // else copies from another port of the unit's address
    };
    for (const Case c : {Case{"copier on another port", false}, Case{"dead unit", true}})
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + c.what);
        // Each case on a link started anew, without the waits the other left.
        m_Link.StopOnly();
        m_Link.Start();
        if (c.dead)
            LoseUnit();
        const int port = c.dead ? m_UnitPort : m_UnitPort + 5;
        // A given-up link has asked the unit's place once by itself.
        const size_t asked = m_Link.ChallengesTo(m_Unit, port).size();
        const std::vector<int> flying = m_Link.Wind().IdentsInFlight();
        int wait = CChallengeV7::s_Life;
        for (int challenge = 1; challenge <= 4; ++challenge)
        {
            m_Clock.Advance(wait);
            From(Packet(9, 0x41), m_Unit, port);
            ASSERT_EQ(m_Link.ChallengesTo(m_Unit, port).size(), asked + 2u * static_cast<size_t>(challenge));
            // Every acknowledgement, from the link's next ident round to its last.
            const int next = m_Link.Challenge().CurrentIdent() % 127 + 1;
            for (int i = 0; i < 127; ++i)
                From(Ack((next - 1 + i) % 127 + 1), m_Unit, port);
            From(Packet(9, 0x41), m_Unit, port);
            EXPECT_EQ(m_Link.ChallengesTo(m_Unit, port).size(), asked + 2u * static_cast<size_t>(challenge))
                << "no new challenge before its wait";
            EXPECT_TRUE(At(m_Unit, m_UnitPort));
            EXPECT_EQ(m_Link.IsLost(), c.dead);
            EXPECT_EQ(m_Link.Wind().IdentsInFlight(), flying);
            wait *= 2;
        }
    }
    EXPECT_EQ(m_Recv.DataCount(), 1u);
    EXPECT_EQ(Moves(), 0);
    EXPECT_GE(m_Recv.m_Texts.Count(L"acknowledges what was never sent there"), 1);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A copier's acknowledgements of every ident in turn guess the challenge sent to it, and
// the guess is right when the draw gave the two idents the sweep meets first: here the
// window gave 40 idents, so 1 and 2 are the lowest the draw may give, and the draw gives
// the lowest. The round of copies every program's tests play stays the same at this draw
// too: its copiers answer nothing they were asked, and each of its datagrams is dropped.
TEST_P(V7LinkCases, TheProgramsRoundOfCopiesHoldsAtADrawItsSweepWouldGuess)
{
    const Datagram taken = Packet(9, 0x41);
    From(taken, m_Unit, m_UnitPort);
    for (int i = 0; i < 40; ++i)
        m_Link.NextIdent();
    m_Link.Challenge().SetSource([] { return 0u; });
    const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return WaitUntil(done); };
    tavrtest::ExpectCopiesDropped(m_Recv, m_Link, taken, m_Recv.m_Key, wait);
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    EXPECT_EQ(Moves(), 0);
    // A copier was challenged (on a fixed address, the one on the link's address).
    EXPECT_GE(m_Link.ChallengesSent(), CChallengeV7::s_Idents);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A flood of copies of what the link took, from a thousand forged senders each second for
// twenty seconds, costs a bounded number of challenges: at most one a second of each kind,
// and of copies at most CChallengeV7::s_PerKind per challenge's life (on a link with a
// fixed address, none to another address). A report that is new to the link from forged
// senders (a capture of an earlier session) has its own kind, no more.
TEST_P(V7LinkCases, AFloodOfSendersCostsABoundedNumberOfChallenges)
{
    const Datagram copy = Packet(9, 0x41);
    From(copy, m_Unit, m_UnitPort);
    const Datagram earlier = Packet(90, 0x43);
    const int seconds = 4 * CChallengeV7::s_Life;
    int most = 0;
    for (int second = 0; second < seconds; ++second)
    {
        const int before = m_Link.ChallengesSent();
        for (int s = 0; s < 500; ++s)
        {
            From(copy, m_Unit, m_UnitPort + 1 + s);
            From(second % 2 ? earlier : copy, m_Other, m_UnitPort + 1 + s);
        }
        most = std::max(most, m_Link.ChallengesSent() - before);
        m_Clock.Advance(1);
    }
    const int perLife = CChallengeV7::s_Idents * CChallengeV7::s_PerKind * (seconds / CChallengeV7::s_Life);
    EXPECT_LE(most, CChallengeV7::s_Idents * 2) << "a second: one of copies, one of the earlier capture";
    EXPECT_LE(m_Link.ChallengesSent(), 2 * perLife);
    EXPECT_GE(m_Link.ChallengesSent(), perLife / 2);
    if (Fixed())
    {
        for (int s = 0; s < 500; ++s)
            EXPECT_TRUE(m_Link.ChallengesTo(m_Other, m_UnitPort + 1 + s).empty());
    }
    EXPECT_EQ(m_Recv.DataCount(), 1u);
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    EXPECT_EQ(m_Recv.m_Shown, 0);
    // The lines are a few per kind and host, not one per datagram.
    EXPECT_LT(m_Recv.m_Texts.Lines().size(), 20u);
}

// Identical genuine reports A, B, A from the unit's own address and port all count: the
// same ident within 60 s of its last arrival is a repeat (acknowledged again, not handled
// again), more than 60 s later it is new.
TEST_P(V7LinkCases, GenuineReportsThatRepeatThemselvesStillCount)
{
    const Datagram a = Packet(5, 0x41), b = Packet(6, 0x42);
    From(a, m_Unit, m_UnitPort);
    From(b, m_Unit, m_UnitPort);
    m_Clock.Advance(30);
    From(a, m_Unit, m_UnitPort);
    EXPECT_EQ(m_Recv.DataCount(), 2u) << "a repeat within the minute";
    m_Clock.Advance(61);
    From(a, m_Unit, m_UnitPort);
    From(b, m_Unit, m_UnitPort);
    EXPECT_EQ(m_Recv.DataCount(), 4u);
    int acks5 = 0;
    for (const CPackV7& p : m_Link.SentTo(m_Unit, m_UnitPort))
        acks5 += p.Repl() == 5;
    EXPECT_EQ(acks5, 3) << "each A acknowledged";
    EXPECT_EQ(m_Link.ChallengesSent(), 0);
}

// A quiet unit says the same thing every time: once the idents of its packets and of the
// link's have gone round, each packet it sends repeats one the link has taken. Given up and
// answering again, it is challenged where it is, and back once it acknowledges what was
// sent to it then; a copy of an acknowledgement of anything else, or of what the link has
// in flight, leaves it lost, and what it sends meanwhile is not handled.
TEST_P(V7LinkCases, AGivenUpUnitIsBackOnceItAcknowledgesWhatIsSentToItNow)
{
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 127; ++i)
        {
            From(Packet(i, 0x41), m_Unit, m_UnitPort);
            From(Ack(i), m_Unit, m_UnitPort);
        }
    LoseUnit();
    const std::vector<int> flying = m_Link.Wind().IdentsInFlight();
    ASSERT_EQ(flying.size(), 1u);
    // The link asked the unit by itself as it gave it up; that challenge's life is over.
    const size_t probed = m_Link.ChallengesTo(m_Unit, m_UnitPort).size();
    m_Clock.Advance(120);
    const size_t handled = m_Recv.DataCount();

    From(Packet(7, 0x41), m_Unit, m_UnitPort);
    ASSERT_EQ(m_Link.ChallengesTo(m_Unit, m_UnitPort).size(), probed + 2);
    From(Ack(flying[0]), m_Unit, m_UnitPort);
    EXPECT_TRUE(m_Link.IsLost()) << "a copy of an acknowledgement of what is in flight";
    EXPECT_TRUE(m_Link.Wind().IsInFlight(flying[0]));
    From(Ack(m_Link.Challenge().CurrentIdent() % 127 + 1), m_Unit, m_UnitPort);
    EXPECT_TRUE(m_Link.IsLost()) << "a copy of an acknowledgement of nothing sent now";
    From(Packet(8, 0x41), m_Unit, m_UnitPort);
    EXPECT_TRUE(m_Link.IsLost()) << "a copy of a state report";
    EXPECT_EQ(m_Recv.DataCount(), handled);

    // The next challenge, after its wait, is answered.
    m_Clock.Advance(2 * CChallengeV7::s_Life);
    From(Packet(8, 0x41), m_Unit, m_UnitPort);
    ASSERT_EQ(m_Link.ChallengesTo(m_Unit, m_UnitPort).size(), probed + 4);
    int ident = 10;
    std::vector<Datagram> answers = LastAnswers(m_Unit, m_UnitPort, ident);
    From(answers[0], m_Unit, m_UnitPort);
    EXPECT_TRUE(m_Link.IsLost());
    From(answers[1], m_Unit, m_UnitPort);
    EXPECT_FALSE(m_Link.IsLost());
    EXPECT_EQ(m_Recv.m_Texts.Count(L"linked again"), 1);
    From(Ack(flying[0]), m_Unit, m_UnitPort);
    EXPECT_FALSE(m_Link.Wind().IsInFlight(flying[0]));
    From(Packet(1, 0x41), m_Unit, m_UnitPort);
    EXPECT_EQ(m_Recv.DataCount(), handled + 5)
        << "the report that asked for the challenge, both answers, the acknowledgement, the report as before";
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    EXPECT_EQ(Moves(), 0);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A unit whose address changes, not only its port, and to the other family (a link made
// on 127.0.0.1 and the unit's datagrams from ::1, and back from 127.0.0.1 as the dual
// socket sees it, v4-mapped): followed once it proves at each, unless the user fixed the
// address. The report that asked for the challenge is handled with the proof, not lost.
TEST_P(V7LinkCases, AUnitMovedToAnotherAddressOfEitherFamilyIsFollowedOnceItProves)
{
    struct Place
    {
        const char* what;
        const char* addr;
    };
    const Place places[] = {
        {"another IPv4 address", "127.0.0.2"},
        {"IPv6", "::1"},
        {"back on IPv4, v4-mapped", "::ffff:127.0.0.1"},
    };
    int ident = 20;
    int moves = 0;
    for (const Place& p : places)
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + p.what);
        const in6_addr to = IP6FromStr(p.addr);
        const int port = m_UnitPort + 10 + moves;
        m_Clock.Advance(CChallengeV7::s_MaxWait);
        const size_t before = m_Recv.DataCount();
        From(Packet(ident++, 0x51), to, port);
        if (Fixed() && !isEqIPv6(to, m_Unit))
        {
            EXPECT_TRUE(m_Link.ChallengesTo(to, port).empty());
            EXPECT_EQ(m_Recv.DataCount(), before);
            continue;
        }
        ASSERT_EQ(m_Link.ChallengesTo(to, port).size(), 2u);
        EXPECT_EQ(m_Recv.DataCount(), before) << "not taken before the proof";
        for (const Datagram& d : LastAnswers(to, port, ident))
            From(d, to, port);
        ++moves;
        EXPECT_TRUE(At(to, port));
        EXPECT_EQ(m_Recv.DataCount(), before + 3) << "the report that asked, then the answers";
        EXPECT_EQ(m_Recv.Data()[before].Data()[CPackV7::s_Header], 0x51);
    }
    EXPECT_EQ(Moves(), moves);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A neighbour who relays: it sends a copy of the unit's datagram from its own port, passes
// the challenge on to the unit and the unit's acknowledgement back, and the link moves to it
// (the proof cannot tell a relay from the unit). When it goes away the link gives the unit
// up, challenges the places the unit was proven at (the one it started with among them) as
// well as the latest, and is back at the unit once the unit acknowledges there.
TEST_P(V7LinkCases, ARelayingNeighbourThatGoesAwayLeavesTheLinkBackAtTheUnit)
{
    const int neighbour = m_UnitPort + 50;
    int ident = 30;
    ASSERT_NO_FATAL_FAILURE(MoveByProof(neighbour, true, ident));

    // The neighbour stops: nothing answers the link any more.
    m_Clock.Advance(70);
    const size_t toUnit = m_Link.ChallengesTo(m_Unit, m_UnitPort).size();
    const int told = m_Link.m_NoLink;
    LoseUnit();
    // Asked by the send that gave the unit up, on the link's own thread.
    ASSERT_TRUE(WaitUntil([&] { return m_Link.ChallengesTo(m_Unit, m_UnitPort).size() == toUnit + 2; }))
        << "the unit's own place is asked";
    EXPECT_TRUE(WaitUntil([&] { return m_Link.ChallengesTo(m_Unit, neighbour).size() == 2u + 2u; }))
        << "and the latest";
    for (const Datagram& d : LastAnswers(m_Unit, m_UnitPort, ident))
        From(d, m_Unit, m_UnitPort);
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    EXPECT_FALSE(m_Link.IsLost());
    EXPECT_EQ(Moves(), 2);
    // Taken back within its probes' time: the loss is never told, nor its end.
    m_Clock.Advance(CSendV7::s_TellLossAfter);
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, told) << "a loss the link took back was told";

    // Unanswered, the asking goes on at its pace while the link stays given up.
    m_Clock.Advance(70);
    const size_t before = m_Link.ChallengesTo(m_Unit, m_UnitPort).size();
    LoseUnit();
    ASSERT_TRUE(WaitUntil([&] { return m_Link.ChallengesTo(m_Unit, m_UnitPort).size() == before + 2; }));
    // Each send of the link, once it is out, has asked what it asks.
    const auto sendOnce = [&] {
        const size_t sent = m_Link.SentTo(m_Unit, m_UnitPort).size();
        Ask();
        ASSERT_TRUE(WaitUntil([&] { return m_Link.SentTo(m_Unit, m_UnitPort).size() > sent; }));
    };
    sendOnce();
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, m_UnitPort).size(), before + 2) << "not at every send";
    m_Clock.Advance(2 * CChallengeV7::s_Life);
    sendOnce();
    EXPECT_TRUE(WaitUntil([&] { return m_Link.ChallengesTo(m_Unit, m_UnitPort).size() == before + 4; }));
    EXPECT_EQ(m_Recv.m_Shown, 0);
    // Nobody answered in its probes' time: this loss is told, once.
    Tick();
    EXPECT_TRUE(WaitUntil([&] { return m_Link.m_NoLink == told + 1; }));
}

// When a given-up link tells its loss, on a hand clock: not before its probes of the proven
// places have had a challenge's life, once per loss, never for a link not given up.
TEST(V7LossTold, OnlyOnceTheProbesHaveHadTheirTime)
{
    struct Case
    {
        const char* what;
        bool lost, told;
        time_t lostAt, now;
        bool tell;
    };
    const time_t t = CSendV7::s_TellLossAfter;
    const Case cases[] = {
        {"just given up", true, false, 100, 100, false},
        {"a second before the probes' time", true, false, 100, 100 + t - 1, false},
        {"the probes' time", true, false, 100, 100 + t, true},
        {"long after", true, false, 100, 100 + 10 * t, true},
        {"told already", true, true, 100, 100 + t, false},
        {"taken back", false, false, 100, 100 + t, false},
        {"a clock stepped back", true, false, 100, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CSendV7::TellLoss(c.lost, c.told, c.lostAt, c.now), c.tell);
    }
}

// A unit that only pushes, its link moved to a relaying neighbour that then stops: the link
// sends nothing, so its window never gives the unit up; silent for the window's horizon, it
// asks where it sends, and once that stays silent past the horizon though asked, the
// places the unit was proven at; it is back at the unit once the unit acknowledges there.
// Nothing of this is shown as a lost link. A link that never moved asks nothing however
// long it is silent.
TEST_P(V7LinkCases, ASilentLinkAsksWhereItsUnitWasProvenAndComesBack)
{
    const int neighbour = m_UnitPort + 60;
    m_Clock.Advance(3 * CChallengeV7::s_Life);
    Tick();
    EXPECT_EQ(m_Link.ChallengesSent(), 0) << "a link that never moved";

    int ident = 30;
    ASSERT_NO_FATAL_FAILURE(MoveByProof(neighbour, false, ident));
    const int noLink = m_Link.m_NoLink;

    // The neighbour stops; within the horizon nothing is asked.
    const int horizon = m_Link.m_MaxSend * m_Link.m_TimeRepeat / 1000;
    m_Clock.Advance(horizon);
    Tick();
    EXPECT_TRUE(m_Link.ChallengesTo(m_Unit, m_UnitPort).empty());
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, neighbour).size(), 2u);
    m_Clock.Advance(1);
    Tick();
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, neighbour).size(), 4u) << "where the link sends is asked first";
    m_Clock.Advance(horizon);
    Tick();
    EXPECT_TRUE(m_Link.ChallengesTo(m_Unit, m_UnitPort).empty()) << "not the place it left, while asked there";
    m_Clock.Advance(1);
    Tick();
    ASSERT_EQ(m_Link.ChallengesTo(m_Unit, m_UnitPort).size(), 2u) << "silent there though asked: the proven place";
    Tick();
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, m_UnitPort).size(), 2u) << "once per its pace";
    for (const Datagram& d : LastAnswers(m_Unit, m_UnitPort, ident))
        From(d, m_Unit, m_UnitPort);
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    EXPECT_EQ(Moves(), 2);
    EXPECT_EQ(m_Link.m_NoLink, noLink);
    EXPECT_FALSE(m_Link.IsLost());
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A unit that only pushes, followed to a new port by its proof, then idle for minutes: the
// link asks it where it is whenever it was silent for the horizon, and the unit answers
// there; the port it left is never asked (a place it left by a proven move is no longer
// its own), the link stays with it and nothing is lost.
TEST_P(V7LinkCases, AnIdleUnitFollowedByItsProofIsAskedWhereItIsNotWhereItWas)
{
    const int moved = m_UnitPort + 70;
    int ident = 30;
    ASSERT_NO_FATAL_FAILURE(MoveByProof(moved, false, ident));
    const int noLink = m_Link.m_NoLink;
    size_t seen = m_Link.ChallengesTo(m_Unit, moved).size();
    const size_t first = seen;
    for (int second = 0; second < 300; ++second)
    {
        m_Clock.Advance(1);
        Tick();
        AnswerNew(m_Unit, moved, seen, ident);
    }
    EXPECT_TRUE(m_Link.ChallengesTo(m_Unit, m_UnitPort).empty()) << "the port it left";
    EXPECT_GT(seen, first) << "asked where it is";
    EXPECT_LE(seen, first + 2 * 300 / 10) << "once per silence of the horizon at most";
    EXPECT_TRUE(At(m_Unit, moved));
    EXPECT_FALSE(m_Link.IsLost());
    EXPECT_EQ(m_Link.m_NoLink, noLink);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// Wrong acknowledgements forged from the unit's new address, each time a challenge waits
// there, hold the move out while they go on (without a nonce nothing tells them from the
// unit's); once they stop the unit is followed within the longest wait, at a place the unit
// was proven at as anywhere (a guess there is a guess at the link too).
TEST_P(V7LinkCases, SpoofedWrongAcknowledgementsDelayTheUnitOnlyBoundedlyAfterTheyStop)
{
    struct Case
    {
        const char* what;
        bool proven;
        int bound;
    };
    int ident = 10;
    for (const Case c : {Case{"a new address", false, CChallengeV7::s_MaxWait},
                         Case{"a proven place", true, CChallengeV7::s_MaxWait}})
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + c.what);
        const int home = m_Link.PortLU();
        const int there = home + 300;
        if (c.proven)
        {
            // The unit was proven there, and the link has moved on since.
            m_Clock.Advance(CChallengeV7::s_MaxWait);
            From(Packet(ident++ % 127 + 1, 0x44), m_Unit, there);
            for (const Datagram& d : LastAnswers(m_Unit, there, ident))
                From(d, m_Unit, there);
            ASSERT_TRUE(At(m_Unit, there));
            m_Clock.Advance(CChallengeV7::s_MaxWait);
            From(Packet(ident++ % 127 + 1, 0x44), m_Unit, home);
            for (const Datagram& d : LastAnswers(m_Unit, home, ident))
                From(d, m_Unit, home);
            ASSERT_TRUE(At(m_Unit, home));
        }
        m_Clock.Advance(CChallengeV7::s_MaxWait);
        // For a minute the unit reports from there each second, and each of its challenges
        // gets a wrong acknowledgement first.
        for (int second = 0; second < 60; ++second)
        {
            const size_t asked = m_Link.ChallengesTo(m_Unit, there).size();
            From(Packet(ident++ % 127 + 1, 0x45), m_Unit, there);
            if (m_Link.ChallengesTo(m_Unit, there).size() > asked)
                From(Ack(m_Link.Challenge().CurrentIdent() % 127 + 1), m_Unit, there);
            m_Clock.Advance(1);
        }
        EXPECT_TRUE(At(m_Unit, home));
        // They stop: the unit, answering what comes, is followed within the bound.
        size_t seen = m_Link.ChallengesTo(m_Unit, there).size();
        int waited = 0;
        for (; waited <= c.bound + CChallengeV7::s_Life && !At(m_Unit, there); ++waited)
        {
            From(Packet(ident++ % 127 + 1, 0x46), m_Unit, there);
            AnswerNew(m_Unit, there, seen, ident);
            m_Clock.Advance(1);
        }
        EXPECT_TRUE(At(m_Unit, there));
        EXPECT_LE(waited, c.bound + 1);
        m_Clock.Advance(CChallengeV7::s_MaxWait);
        m_Link.StopOnly();
        m_Link.SetAddrLU(m_Unit, home);
        m_Link.Start();
    }
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// Copies of the unit's datagrams from many ports, each a second, from before the unit moves
// on: of what the link took, and of whatever the unit sends from its new port (after the
// unit, as a copier must), while the unit moves to a new port and sends a report a second
// from there. With or without the copiers' wrong acknowledgements (each replays every
// acknowledgement the unit gave, so that every challenge it gets fails and its kind waits
// the longest), the unit is followed within a few seconds of its first report there,
// however many copiers are challenged meanwhile. The copiers' schedule is given: every
// second each sends its copies, and a copier that was challenged replays every ident's
// acknowledgement at once, before the unit could answer; between challenges its replays
// would meet none and decide nothing, so they are not sent (the link's seconds are the
// hand clock's, and the run takes seconds, not minutes).
TEST_P(V7LinkCases, ManySendersOfCopiesHoldNoMoveOut)
{
    struct Case
    {
        int senders;
        bool wrongAcks;
    };
    int ident = 40;
    int base = m_UnitPort;
    for (const Case c : {Case{1, false}, Case{16, false}, Case{17, false}, Case{40, false}, Case{100, false},
                         Case{1, true}, Case{16, true}, Case{17, true}, Case{40, true}, Case{100, true}})
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + std::to_string(c.senders) + " senders" +
                     (c.wrongAcks ? ", wrong acknowledgements" : ""));
        m_Link.StopOnly();
        m_Link.SetAddrLU(m_Unit, base);
        m_Link.Start();
        const int moved = base + 1000;
        // A datagram the link took from the unit: what the copiers send.
        const Datagram copy = Packet(9, 0x41);
        From(copy, m_Unit, base);
        std::vector<Datagram> said;  // the unit's from its new port
        std::vector<size_t> challenged(static_cast<size_t>(c.senders), 0);  // each copier's, replayed
        auto copiersSend = [&] {
            for (int s = 0; s < c.senders; ++s)
            {
                const int port = base + 100 + s;
                From(copy, m_Unit, port);
                for (const Datagram& d : said)
                    From(d, m_Unit, port);
                if (!c.wrongAcks)
                    continue;
                const size_t asked = m_Link.ChallengesTo(m_Unit, port).size();
                if (asked == challenged[static_cast<size_t>(s)])
                    continue;
                challenged[static_cast<size_t>(s)] = asked;
                for (int i = 1; i <= 127; ++i)
                    From(Ack(i), m_Unit, port);
            }
        };
        const int before = m_Link.ChallengesSent();
        for (int second = 0; second < 4 * CChallengeV7::s_Life; ++second)
        {
            copiersSend();
            m_Clock.Advance(1);
        }
        if (c.wrongAcks)
        {
            EXPECT_GT(m_Link.ChallengesSent(), before) << "the copiers were challenged";
            EXPECT_GT(m_Link.Challenge().KindUntil(CChallengeV7::kindCopy), m_Clock.Time()) << "and failed";
        }
        size_t seen = 0;
        int second = 0;
        for (; second < 3 * CChallengeV7::s_Life && !At(m_Unit, moved); ++second)
        {
            said.push_back(Packet(ident++ % 127 + 1, 0x42));
            From(said.back(), m_Unit, moved);
            copiersSend();
            // The unit answers what came to it; the copiers copy that too.
            if (m_Link.ChallengesTo(m_Unit, moved).size() != seen)
            {
                seen = m_Link.ChallengesTo(m_Unit, moved).size();
                for (const Datagram& d : LastAnswers(m_Unit, moved, ident))
                {
                    From(d, m_Unit, moved);
                    said.push_back(d);
                }
            }
            m_Clock.Advance(1);
        }
        EXPECT_TRUE(At(m_Unit, moved));
        EXPECT_LE(second, 2);
        base += 2000;
        m_Clock.Advance(CChallengeV7::s_MaxWait);
    }
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A bystander sends its own packets from a new port every second and fails each challenge
// it gets with a wrong acknowledgement, so that its kind waits the longest; the unit moves
// to yet another address, or to the bystander's own (both behind one translator), and
// reports every two seconds. The bystander gets no challenge while the unit waits, and the
// unit is followed within one kind's wait (and its resend) of its first report there,
// whatever the bystander did from that address. A fixed address takes neither.
TEST_P(V7LinkCases, ABystanderFailingItsChallengesHoldsAMovedUnitOneWaitAtMost)
{
    const in6_addr bystander = IP6FromStr("127.0.0.11");
    struct Case
    {
        const char* what;
        in6_addr moved;
    };
    int ident = 20;
    int port = 40000;
    for (const Case& c : {Case{"another address", IP6FromStr("127.0.0.13")}, Case{"the bystander's address", bystander}})
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": the unit moves to " + c.what);
        m_Link.StopOnly();
        m_Link.SetAddrLU(m_Unit, m_UnitPort);
        m_Link.Start();
        From(Packet(ident++ % 127 + 1, 0x41), m_Unit, m_UnitPort);
        int chances = 0;  // the bystander's
        // One second of the bystander: its packet, and a wrong acknowledgement of what came.
        // Its packets are its own, never sent before (what an earlier port of it sent first
        // would be a copy, of another kind than the unit's).
        int said = 0;
        auto bystanderSends = [&] {
            ++port;
            const size_t asked = m_Link.ChallengesTo(bystander, port).size();
            From(Packet(said % 127 + 1, static_cast<unsigned char>(0x50 + said / 127)), bystander, port);
            ++said;
            if (m_Link.ChallengesTo(bystander, port).size() > asked)
            {
                ++chances;
                From(Ack(m_Link.Challenge().CurrentIdent() % 127 + 1), bystander, port);
            }
        };
        for (int second = 0; second < 4 * CChallengeV7::s_MaxWait; ++second)
        {
            bystanderSends();
            m_Clock.Advance(1);
        }
        if (Fixed())
            ASSERT_EQ(chances, 0);
        else
            ASSERT_GT(m_Link.Challenge().KindUntil(CChallengeV7::kindFresh) - m_Clock.Time(),
                      CChallengeV7::s_MaxWait / 2)
                << "its kind waits the longest";
        const int before = chances;
        size_t seen = 0;
        int second = 0;
        const int bound = CChallengeV7::s_Life + CChallengeV7::s_MaxWait + 2;
        for (; second <= bound + 2 && !At(c.moved, m_UnitPort); ++second)
        {
            bystanderSends();
            if (second % 2 == 0)
                From(Packet(ident++ % 127 + 1, 0x42), c.moved, m_UnitPort);
            AnswerNew(c.moved, m_UnitPort, seen, ident);
            m_Clock.Advance(1);
        }
        if (Fixed())
        {
            EXPECT_TRUE(At(m_Unit, m_UnitPort));
            continue;
        }
        EXPECT_TRUE(At(c.moved, m_UnitPort));
        EXPECT_LE(second, bound);
        EXPECT_EQ(chances, before) << "no challenge for the bystander while the unit waits";
        m_Clock.Advance(CChallengeV7::s_Forget);
    }
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A quiet unit says the same thing every time: once its idents went round, or after a
// silence, its next report is byte for byte one the link took. Moved, it is the unit's own,
// not a copy of it: while copiers that fail every challenge hold the copy kind at its
// longest wait, the unit is followed within a challenge's life of its first report there.
// A copy of what the unit gave before its latest, from any port, still gets no challenge.
TEST_P(V7LinkCases, AQuietUnitThatMovedIsNotTakenForItsOwnCopy)
{
    struct Case
    {
        const char* what;
        int rounds;   // of the unit's idents, all taken
        int silence;  // seconds before it moves
    };
    int base = m_UnitPort;
    for (const Case c : {Case{"its idents went round twice", 2, 1}, Case{"an hour's silence", 1, 3600}})
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + c.what);
        m_Link.StopOnly();
        m_Link.SetAddrLU(m_Unit, base);
        m_Link.Start();
        const size_t before = m_Recv.DataCount();
        for (int round = 0; round < c.rounds; ++round)
            for (int i = 1; i <= 127; ++i)
            {
                m_Clock.Advance(1);
                From(Packet(i, 0x41), m_Unit, base);
            }
        ASSERT_EQ(m_Recv.DataCount(), before + 127u * static_cast<size_t>(c.rounds));
        m_Clock.Advance(c.silence);
        // Copiers on ports of their own send what the unit sent and fail each challenge.
        int copier = base + 500;
        for (int n = 0; n < 8; ++n)
        {
            m_Clock.m_Now = std::max(m_Clock.Time(), m_Link.Challenge().KindUntil(CChallengeV7::kindCopy));
            ++copier;
            From(Packet(100, 0x41), m_Unit, copier);
            ASSERT_EQ(m_Link.ChallengesTo(m_Unit, copier).size(), 2u) << n;
            From(Ack(m_Link.Challenge().CurrentIdent() % 127 + 1), m_Unit, copier);
        }
        ASSERT_GT(m_Link.Challenge().KindUntil(CChallengeV7::kindCopy) - m_Clock.Time(), CChallengeV7::s_MaxWait / 2)
            << "the copy kind waits the longest";
        const size_t handled = m_Recv.DataCount();

        // The unit goes on from a new port with its next idents, the same reports as ever.
        const int moved = base + 1000;
        size_t seen = 0;
        int ident = 1;
        int second = 0;
        for (; second <= CChallengeV7::s_Life + 1 && !At(m_Unit, moved); ++second)
        {
            From(Packet(ident, 0x41), m_Unit, moved);
            ++ident;
            // A copy of an earlier report, from a port of its own: no challenge in its kind now.
            From(Packet(100 - second, 0x41), m_Unit, copier + 1 + second);
            EXPECT_TRUE(m_Link.ChallengesTo(m_Unit, copier + 1 + second).empty());
            AnswerNew(m_Unit, moved, seen, ident);
            m_Clock.Advance(1);
        }
        EXPECT_TRUE(At(m_Unit, moved));
        EXPECT_LE(second, CChallengeV7::s_Life + 1);
        EXPECT_GT(m_Recv.DataCount(), handled) << "its report that asked for the challenge is handled";
        base += 2000;
        m_Clock.Advance(CChallengeV7::s_MaxWait);
    }
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// A quiet unit moved to a new port and held there: a spoofer forges a wrong acknowledgement
// from its new place to each of its challenges for longer than its idents take to pass the
// link's latest by s_PeerAhead, and copiers on ports of their own copy each of its reports
// and replay every acknowledgement it gave, failing every challenge they get. The unit goes
// on from its own latest and stays in its own kind and line all along; once the spoofer
// stops, while the copiers go on, it is followed within its kind's longest wait.
TEST_P(V7LinkCases, AHeldQuietUnitKeepsItsKindAcrossItsIdentsAndIsFollowedOnceTheSpoofStops)
{
    const int base = m_UnitPort;
    for (int i = 1; i <= 127; ++i)
    {
        m_Clock.Advance(1);
        From(Packet(i, 0x41), m_Unit, base);
    }
    const int moved = base + 1000;
    const int copiers = 4;
    int ident = 1;  // the unit's next
    Datagram latest;
    auto next = [&] {
        const int i = ident;
        ident = ident % 127 + 1;
        return i;
    };
    // One second: the unit's report (the same as ever), the forged acknowledgement, the
    // copiers; the unit answers what came to it unless it is spoofed.
    auto second = [&](bool spoof) {
        const size_t asked = m_Link.ChallengesTo(m_Unit, moved).size();
        const int reported = next();
        latest = Packet(reported, 0x41);
        From(latest, m_Unit, moved);
        CPackV7 came;
        ASSERT_TRUE(came.ChanDecod(latest.data(), static_cast<int>(latest.size()), m_Recv.m_Key.Data()));
        ASSERT_EQ(m_Link.Challenge().KindOf(came, m_Unit, moved, false), CChallengeV7::kindFresh)
            << "ident " << reported;
        const size_t now = m_Link.ChallengesTo(m_Unit, moved).size();
        if (now > asked && spoof)
            From(Ack(m_Link.Challenge().CurrentIdent() % 127 + 1), m_Unit, moved);
        for (int s = 0; s < copiers; ++s)
        {
            const int port = base + 100 + s;
            From(latest, m_Unit, port);
            for (int i = 1; i <= 127; ++i)
                From(Ack(i), m_Unit, port);
        }
        if (now > asked && !spoof)
        {
            const std::vector<CPackV7> asks = m_Link.ChallengesTo(m_Unit, moved);
            for (size_t k = asks.size() - CChallengeV7::s_Idents; k < asks.size(); ++k)
            {
                CPackV7 a(m_Link.m_Ident, m_Recv.m_Ident);
                a.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, nullptr, 0);
                a.SetIdent(next());
                a.AddRepl(static_cast<unsigned char>(asks[k].Ident()));
                From(Code(a, m_Recv.m_Key), m_Unit, moved);
            }
        }
        m_Clock.Advance(1);
    };
    for (int s = 0; s < 2 * CChallengeV7::s_PeerAhead; ++s)
        second(true);
    ASSERT_TRUE(At(m_Unit, base));
    EXPECT_GT(m_Link.Challenge().KindUntil(CChallengeV7::kindCopy), m_Clock.Time()) << "the copiers failed their kind";
    const int bound = CChallengeV7::s_MaxWait + CChallengeV7::s_Life + 2;
    int waited = 0;
    for (; waited <= bound && !At(m_Unit, moved); ++waited)
        second(false);
    EXPECT_TRUE(At(m_Unit, moved));
    EXPECT_LE(waited, bound);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// Copies addressed to another node carrying every ident 1..127 from a challenged sender
// acknowledge nothing of its challenge; so the one true guess after them, addressed to the
// program, is half a proof, not a move, and a wrong one makes that sender wait longer.
TEST_P(V7LinkCases, CopiesToAnotherNodeCarryingEveryIdentAcknowledgeNothing)
{
    const CIdentV7 otherNode(12345678, 0);
    const int copier = m_UnitPort + 7;
    From(Packet(9, 0x41), m_Unit, m_UnitPort);
    m_Clock.Advance(CChallengeV7::s_Life);
    From(Packet(9, 0x41), m_Unit, copier);
    const std::vector<CPackV7> sent = m_Link.ChallengesTo(m_Unit, copier);
    ASSERT_EQ(sent.size(), 2u);
    for (int i = 1; i <= 127; ++i)
        From(Packet(0, 0x41, i, otherNode), m_Unit, copier);
    From(Ack(sent[0].Ident()), m_Unit, copier);
    EXPECT_TRUE(At(m_Unit, m_UnitPort)) << "half a proof";
    const int wrong = m_Link.Challenge().CurrentIdent() % 127 + 1;
    From(Ack(wrong), m_Unit, copier);
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    From(Ack(sent[1].Ident()), m_Unit, copier);
    EXPECT_TRUE(At(m_Unit, m_UnitPort)) << "the challenge ended with the wrong one";
    m_Clock.Advance(CChallengeV7::s_Life);
    From(Packet(9, 0x41), m_Unit, copier);
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, copier).size(), 2u) << "its wait grew";
    m_Clock.Advance(CChallengeV7::s_Life);
    From(Packet(9, 0x41), m_Unit, copier);
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, copier).size(), 4u);
    EXPECT_EQ(Moves(), 0);
    EXPECT_EQ(m_Recv.DataCount(), 1u);
}

// A link that carries the peer's packets to a tool (a relay's unit link) follows a unit that
// moved while it writes to the tool alone: the unit's packet to the tool from its new port
// asks for the challenge there, and the unit's acknowledgement of it moves the link; the
// datagram that asked is carried then. Copies of the unit's packets to the tool from a
// stranger's port, and packets to the tool acknowledging every ident, neither prove nor
// fail a challenge: what a tool's packet acknowledges is the tool's.
TEST_P(V7LinkCases, AUnitThatMovedWritingOnlyToACarriedToolIsFollowedOnceItAcknowledges)
{
    const CIdentV7 tool(12345678, 0);
    m_Link.m_CarriedNode = tool.GetNode();
    const int stranger = m_UnitPort + 7;
    const int moved = m_UnitPort + 8;
    From(Packet(9, 0x41, 0, tool), m_Unit, m_UnitPort);
    ASSERT_EQ(m_Link.Carried().size(), 1u);
    m_Clock.Advance(CChallengeV7::s_Life);

    // The stranger's copies: challenged, never answered there, nothing carried or moved.
    From(Packet(9, 0x41, 0, tool), m_Unit, stranger);
    ASSERT_EQ(m_Link.ChallengesTo(m_Unit, stranger).size(), 2u);
    for (int i = 1; i <= 127; ++i)
        From(Packet(0, 0x41, i, tool), m_Unit, stranger);
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
    EXPECT_EQ(m_Link.Carried().size(), 1u);

    // The unit from its new port: its next packet to the tool, then its packets to the tool
    // acknowledging every ident (the tool's); the challenge stands all along.
    From(Packet(10, 0x42, 0, tool), m_Unit, moved);
    const std::vector<CPackV7> sent = m_Link.ChallengesTo(m_Unit, moved);
    ASSERT_EQ(sent.size(), 2u);
    for (int i = 1; i <= 127; ++i)
        From(Packet(0, 0x43, i, tool), m_Unit, moved);
    EXPECT_TRUE(At(m_Unit, m_UnitPort)) << "a tool's acknowledgement is no proof";
    EXPECT_EQ(m_Link.Carried().size(), 1u);
    EXPECT_EQ(m_Link.ChallengesTo(m_Unit, moved).size(), 2u);
    From(Ack(sent[0].Ident()), m_Unit, moved);
    EXPECT_TRUE(At(m_Unit, m_UnitPort)) << "half a proof";
    From(Ack(sent[1].Ident()), m_Unit, moved);
    EXPECT_TRUE(At(m_Unit, moved)) << "the challenge failed on a tool's acknowledgement";
    EXPECT_EQ(Moves(), 1);
    const std::vector<CPackV7> carried = m_Link.Carried();
    ASSERT_EQ(carried.size(), 2u);
    EXPECT_EQ(carried[1].Ident(), 10);
    EXPECT_EQ(carried[1].Dst(), tool);

    // From there on the unit's packets to the tool are carried as they come; the
    // stranger's still move nothing.
    From(Packet(11, 0x44, 0, tool), m_Unit, moved);
    EXPECT_EQ(m_Link.Carried().size(), 3u);
    m_Clock.Advance(CChallengeV7::s_MaxWait);
    From(Packet(11, 0x44, 0, tool), m_Unit, stranger);
    EXPECT_TRUE(At(m_Unit, moved));
    EXPECT_EQ(m_Link.Carried().size(), 3u);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

// The link carries a tool's packets outside its window: when the unit takes none of them
// up (nothing of the unit's is taken for the window's give-up horizon) the link counts the
// unit as lost, once, as the window would. A unit that answers in time keeps it up; the
// unit's packet to the tool from where the link sends then asks for the challenge, and the
// unit's acknowledgement brings the link back.
TEST_P(V7LinkCases, ACarriedPacketTheUnitNeverTakesUpLosesTheLink)
{
    const CIdentV7 tool(12345678, 0);
    m_Link.m_CarriedNode = tool.GetNode();
    auto toolsAsk = [&](int ident) {
        CPackV7 p(tool, m_Link.m_Ident);
        p.SetAsk(3, 1, 1, nullptr, 0);
        p.SetIdent(ident);
        ASSERT_TRUE(m_Link.SendCarried(p));
    };
    const time_t horizon = static_cast<time_t>(m_Link.m_MaxSend) * m_Link.m_TimeRepeat / 1000;

    // Answered in time: nothing lost, however long after.
    toolsAsk(3);
    m_Clock.Advance(horizon);
    From(Packet(20, 0x41, 3, tool), m_Unit, m_UnitPort);
    m_Clock.Advance(horizon + 1);
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 0);
    EXPECT_FALSE(m_Link.IsLost());

    // An acknowledgement alone carries nothing: the watch does not start.
    CPackV7 ack(tool, m_Link.m_Ident);
    ack.AddRepl(20);
    ASSERT_TRUE(m_Link.SendCarried(ack));
    m_Clock.Advance(horizon + 1);
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 0);

    // Never taken up: lost once, at the window's clock past the horizon.
    toolsAsk(4);
    toolsAsk(5);
    m_Clock.Advance(horizon);
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 0);
    m_Clock.Advance(1);
    Tick();
    Tick();
    EXPECT_TRUE(m_Link.IsLost());
    // Told once the probes of the proven places have had their time, and once only.
    EXPECT_EQ(m_Link.m_NoLink, 0);
    m_Clock.Advance(CSendV7::s_TellLossAfter - 1);
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 0);
    m_Clock.Advance(1);
    Tick();
    Tick();
    EXPECT_EQ(m_Link.m_NoLink, 1);
    EXPECT_TRUE(m_Link.IsLost());

    // The unit, back where the link sends, answers the tool: challenged there, and back once
    // it acknowledges; the tool gets the answer then.
    m_Clock.Advance(CChallengeV7::s_MaxWait);
    const size_t before = m_Link.ChallengesTo(m_Unit, m_UnitPort).size();
    From(Packet(21, 0x42, 5, tool), m_Unit, m_UnitPort);
    const std::vector<CPackV7> sent = m_Link.ChallengesTo(m_Unit, m_UnitPort);
    ASSERT_GE(sent.size(), before + 2);
    EXPECT_EQ(m_Link.Carried().size(), 1u);
    From(Ack(sent[sent.size() - 2].Ident()), m_Unit, m_UnitPort);
    From(Ack(sent.back().Ident()), m_Unit, m_UnitPort);
    EXPECT_FALSE(m_Link.IsLost());
    ASSERT_EQ(m_Link.Carried().size(), 2u);
    EXPECT_EQ(m_Link.Carried()[1].Ident(), 21);
    EXPECT_EQ(Moves(), 0);
}

namespace {

// The same kinds of link against the stand-in unit over loopback, the receiver listening on
// every address so that another host (127.0.0.2) can reach it.
class V7StandInUnit : public ::testing::TestWithParam<LinkKind>
{
protected:
    void SetUp() override
    {
        m_Key.Set(kKey);
        m_Recv.m_BindAddr = in6addr_any;
        m_Recv.m_Ident.Set(10000005, 0);
        m_Recv.m_Key = m_Key;
        m_Recv.Start();
        CLiftUnitOptions opt;
        opt.node = GetParam().node;
        opt.key = m_Key;
        opt.resendMs = 600000;  // every report once: the counts are the reports sent
        m_Unit = std::make_unique<CLiftUnit>(opt);
        m_Unit->Start();
        m_Unit->SetProgram(in6addr_loopback, m_Recv.BoundPort(), m_Recv.m_Ident);
        m_Link.m_Ident = m_Unit->Ident();
        m_Link.m_AddrLU = in6addr_loopback;
        m_Link.m_PortLU = m_Unit->Port();
        m_Link.m_FixIP = GetParam().fixIP;
        m_Link.Wind().m_HandTicks = true;
        m_Recv.AddLink(&m_Link);
        m_Link.Start();
    }
    void TearDown() override
    {
        m_Link.StopOnly();
        m_Unit->Stop();
        m_Recv.Stop();
        m_Pool.Stop();
    }
    // What the unit sends as its report, numbered `ident`: a copy of it.
    Datagram Report(int ident)
    {
        const std::vector<unsigned char> sub = CLiftUnit::BuildSub(2, m_Unit->SubMessage(2));
        CPackV7 p(m_Unit->Ident(), m_Recv.m_Ident);
        p.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, sub.data(), static_cast<int>(sub.size()));
        p.SetIdent(ident);
        return Code(p, m_Key);
    }
    Datagram Ack(int ident)
    {
        CPackV7 p(m_Unit->Ident(), m_Recv.m_Ident);
        p.AddRepl(static_cast<unsigned char>(ident));
        return Code(p, m_Key);
    }
    // Waits until the receiver has taken or dropped `n` more datagrams.
    bool Seen(std::uint64_t before, std::uint64_t n)
    {
        return WaitUntil([&] { return m_Recv.Drops().Total() + m_Recv.DataCount() >= before + n; });
    }
    std::uint64_t Total() { return m_Recv.Drops().Total() + m_Recv.DataCount(); }

    ManualV7Clock m_Clock;
    tavrtest::ScopedHome m_Home;
    EnglishTexts m_English;
    CKeySys m_Key;
    BasePoolThread m_Pool{"v7standin"};
    TestReceiver m_Recv{&m_Pool};
    TestLink m_Link{&m_Pool, &m_Recv};
    std::unique_ptr<CLiftUnit> m_Unit;
};

}  // namespace

// 200 reports of a quiet unit, the same every time (its idents went round): all taken.
// Copies of them, and of every acknowledgement, from another port and from another host
// move nothing and are not taken; the copier on another address receives the challenge and
// cannot answer it. Then the unit's address mapping changes: its next report from the new
// port is challenged, the unit acknowledges and the link follows it there.
TEST_P(V7StandInUnit, AUnitMovedAfter200ReportsIsFollowedItsCopiesAreNot)
{
    // One at a time: a burst the socket's buffer cannot hold proves nothing.
    for (size_t i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(m_Unit->SendReport({2}));
        ASSERT_TRUE(WaitUntil([&] { return m_Recv.DataCount() == i + 1; }));
    }
    const int home = m_Unit->Port();
    EXPECT_EQ(m_Link.PortLU(), home);

    tavrtest::LoopbackSocket otherPort;
    tavrtest::LoopbackSocket4 otherHost("127.0.0.2");
    const std::function<void(const Datagram&)> copiers[] = {
        [&](const Datagram& d) { otherPort.Send(d, m_Recv.BoundPort()); },
        [&](const Datagram& d) {
            // To 127.0.0.1: the receiver's socket takes IPv4 too.
            otherHost.Send(d, m_Recv.BoundPort());
        },
    };
    for (const auto& copy : copiers)
    {
        m_Clock.Advance(CChallengeV7::s_MaxWait);
        std::vector<Datagram> copies = {Report(73), Report(74), Report(5)};
        for (int ident = 1; ident <= 127; ++ident)
            copies.push_back(Ack(ident));
        for (const Datagram& d : copies)
        {
            const std::uint64_t before = Total();
            copy(d);
            ASSERT_TRUE(Seen(before, 1));
        }
        EXPECT_EQ(m_Recv.DataCount(), 200u);
        EXPECT_EQ(m_Link.PortLU(), home);
    }
    // The copier on the other host was sent the challenge (unless the link refuses that
    // host outright), and could not decode, let alone answer it.
    const in6_addr otherHost6 = IP6FromStr("127.0.0.2");
    EXPECT_EQ(m_Link.ChallengesTo(otherHost6, otherHost.Port()).size(), GetParam().fixIP ? 0u : 2u);

    m_Clock.Advance(CChallengeV7::s_MaxWait);
    const int moved = m_Unit->ChangePort();
    ASSERT_TRUE(m_Unit->SendReport({2}));
    // The link's place changes first, the move is told after it.
    ASSERT_TRUE(WaitUntil([&] { return m_Link.PortLU() == moved && m_Recv.m_ChangIP >= 1; }));
    EXPECT_EQ(m_Recv.m_ChangIP, 1);
    // Of what the unit sent from there, the report that asked for the challenge and both
    // answers are taken, at once, and acknowledged: this unit sends a report once, and has
    // nothing left to send again.
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.DataCount() == 203; }));
    EXPECT_TRUE(WaitUntil([&] { return m_Unit->Unacked() == 0; }));
    ASSERT_TRUE(m_Unit->SendReport({2}));
    EXPECT_TRUE(WaitUntil([&] { return m_Recv.DataCount() == 204; }));
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, V7StandInUnit, ::testing::ValuesIn(kKinds),
                         KindName);

INSTANTIATE_TEST_SUITE_P(Kinds, V7LinkCases, ::testing::ValuesIn(kKinds),
                         KindName);
