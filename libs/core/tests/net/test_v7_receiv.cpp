// The V7 receiver and links against the stand-in lift unit over loopback.

#include "LiftUnit.h"
#include "support/V7TestSupport.h"
#include "support/TestHome.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>

#include <cstring>

using namespace v7test;

namespace {

const wchar_t* kUnitKey = L"00112233445566778899AABBCCDDEEFF";

class V7Net : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Recv.m_Ident.Set(10000005, 0);
        m_Recv.m_Key.Set(kUnitKey);
        m_Recv.Start();
    }
    void TearDown() override
    {
        for (auto& l : m_Links)
            l->StopOnly();
        for (auto& u : m_Units)
            u->Stop();
        m_Recv.Stop();
        m_Pool.Stop();
    }
    CLiftUnit& Unit(CLiftUnitOptions opt = {})
    {
        if (opt.key.IsEmpty())
            opt.key.Set(kUnitKey);
        // No repeats of the unit's own packets: the tests count the texts each one causes,
        // and a slow machine must not see a repeat among them.
        opt.resendMs = 600000;
        m_Units.push_back(std::make_unique<CLiftUnit>(opt));
        m_Units.back()->Start();
        m_Units.back()->SetProgram(in6addr_loopback, m_Recv.BoundPort(), m_Recv.m_Ident);
        return *m_Units.back();
    }
    TestLink& Link(CLiftUnit& unit, bool start = true)
    {
        m_Links.push_back(std::make_unique<TestLink>(&m_Pool, &m_Recv));
        TestLink& l = *m_Links.back();
        l.m_Ident = unit.Ident();
        l.m_AddrLU = in6addr_loopback;
        l.m_PortLU = unit.Port();
        m_Recv.AddLink(&l);
        if (start)
            l.Start();
        return l;
    }
    // Received packets of class 4 type t.
    std::vector<CPackV7> Of(int cls, int type)
    {
        std::vector<CPackV7> out;
        for (auto& p : m_Recv.Data())
            if (p.Class() == cls && p.Type() == type)
                out.push_back(p);
        return out;
    }
    bool WaitOf(int cls, int type, size_t n = 1)
    {
        return WaitUntil([&] { return Of(cls, type).size() >= n; });
    }
    std::wstring Text(int id) { return LoadStringFromResourceENU(static_cast<unsigned short>(id)); }
    // The part of a message text before its first format.
    std::wstring Head(int id)
    {
        std::wstring t = Text(id);
        return t.substr(0, t.find(L'%'));
    }

    tavrtest::ScopedHome m_Home;
    EnglishTexts m_English;
    BasePoolThread m_Pool{"v7net"};
    TestReceiver m_Recv{&m_Pool};
    std::vector<std::unique_ptr<CLiftUnit>> m_Units;
    std::vector<std::unique_ptr<TestLink>> m_Links;
};

}  // namespace

TEST_F(V7Net, StateRequestAnswered)
{
    CLiftUnit& unit = Unit();
    unit.SetSubMessage(6, {100, 0, 0, 0, 5, 9});
    TestLink& link = Link(unit);
    const CMsgV7::typMsgv7 t[8] = {CMsgV7::tmStatusLU, CMsgV7::tmStatusLift, CMsgV7::tmStatusClassic,
                                   CMsgV7::tmPointClassic, CMsgV7::tmCallCommand, CMsgV7::tmWorkStatistic,
                                   CMsgV7::tmTimeStamp, CMsgV7::tmLogDisp};
    CPackV7 ask(8, t);
    ASSERT_TRUE(link.Put(ask));
    ASSERT_TRUE(WaitOf(4, 10));
    CPackV7 rep = Of(4, 10)[0];
    EXPECT_EQ(rep.Dir(), 0);
    EXPECT_EQ(rep.Repl(), 1);  // the answer carries the acknowledgement of our request
    std::vector<int> types, lens;
    CMsgV7 m;
    rep.BegGet();
    while (rep.GetMes(m))
    {
        types.push_back(m.TypMes());
        lens.push_back(m.Len());
        if (m.TypMes() == 6)
        {
            long long ms = 0;
            int b7 = 0;
            EXPECT_TRUE(m.GetTimeStamp(ms, b7));
            EXPECT_EQ(ms, 100050);
        }
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 11}));
    EXPECT_EQ(lens, (std::vector<int>{16, 17, 7, 7, 42, 18, 8, 26}));
    // Both sides acknowledged: nothing stays in flight.
    EXPECT_TRUE(WaitUntil([&] { return link.Wind().InFlight() == 0 && unit.Unacked() == 0; }));
    EXPECT_EQ(unit.GetStats().stateAsks, 1);
}

TEST_F(V7Net, SubscriptionReportsPeriodicAndOnChange)
{
    CLiftUnitOptions opt;
    opt.reportMs = 300;
    CLiftUnit& unit = Unit(opt);
    TestLink& link = Link(unit);
    const CMsgV7::typMsgv7 t[5] = {CMsgV7::tmStatusLU, CMsgV7::tmStatusLift, CMsgV7::tmStatusClassic,
                                   CMsgV7::tmPointClassic, CMsgV7::tmCallCommand};
    CPackV7 sub(unit.Ident(), 6, 3, 5, t);
    ASSERT_EQ(sub.Len(), 43);
    ASSERT_TRUE(link.Put(sub));
    ASSERT_TRUE(WaitUntil([&] { return unit.Subscriptions().size() == 1; }));
    auto s = unit.Subscriptions()[0];
    EXPECT_EQ(s.types, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(s.p1, 2);
    EXPECT_EQ(s.p2, 6);
    EXPECT_EQ(s.p3, 3);
    ASSERT_TRUE(WaitOf(4, 10, 2));  // periodic

    unit.SetSubMessage(2, {0x11, 0x22, 0x33, 0x44, 0x55});
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& p : Of(4, 10))
        {
            CMsgV7 m;
            p.BegGet();
            while (p.GetMes(m))
                if (m.TypMes() == 2 && m.Data()[2] == 0x11)
                    return true;
        }
        return false;
    }));
}

TEST_F(V7Net, RestartSilenceThenNewPort)
{
    CLiftUnitOptions opt;
    opt.restartMs = 400;
    opt.newPortOnRestart = true;
    CLiftUnit& unit = Unit(opt);
    TestLink& link = Link(unit);
    const int oldPort = unit.Port();
    CPackV7 rs;
    rs.SetAsk(3, CPackV7::askRestart, 1, nullptr, 0);
    ASSERT_TRUE(link.Put(rs));
    ASSERT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.restarts == 1; }));
    ASSERT_TRUE(m_Recv.m_Texts.WaitFor(Head(43304)));
    EXPECT_NE(unit.Port(), oldPort);
    // The unit's first packet from its new port moves the link there.
    EXPECT_TRUE(WaitUntil([&] { return link.PortLU() == unit.Port() && m_Recv.m_ChangIP == 1; }));
    EXPECT_EQ(link.PortLU(), unit.Port());
    EXPECT_EQ(m_Recv.m_ChangIP, 1);
    ASSERT_TRUE(WaitOf(4, 10));  // the report it came back with
}

// The unit answers from a new port: the link sends a challenge there, the unit
// acknowledges it from there and the link follows (its answer is handled); a second port
// within the damping interval is not even challenged, after it the unit is followed again.
TEST_F(V7Net, PortChangeFollowedOnceProvenThenDamped)
{
    ManualV7Clock clock;
    CLiftUnit& unit = Unit();
    TestLink& link = Link(unit);
    const int p0 = unit.Port();
    int p1 = unit.ChangePort();
    unit.SendReport({2});
    ASSERT_TRUE(WaitUntil([&] { return link.PortLU() == p1; }));
    ASSERT_TRUE(WaitOf(4, 10, 1));  // the unit's answer to the challenge
    EXPECT_EQ(link.ChallengesTo(in6addr_loopback, p1).size(), 2u);
    DBString applied;
    applied.Format(Text(43304).c_str(), L"1234.0", IPv6PortToStrW(in6addr_loopback, p1).c_str(), L"::1",
                   static_cast<unsigned>(p0));
    EXPECT_EQ(m_Recv.m_Texts.Count(applied), 1);

    int p2 = unit.ChangePort();
    unit.SendReport({2});
    DBString damped;
    damped.Format(Text(43303).c_str(), L"1234.0", IPv6PortToStrW(in6addr_loopback, p2).c_str(), L"::1",
                  static_cast<unsigned>(p1));
    ASSERT_TRUE(m_Recv.m_Texts.WaitFor(damped));
    EXPECT_EQ(link.PortLU(), p1);
    EXPECT_TRUE(link.ChallengesTo(in6addr_loopback, p2).empty());

    clock.Advance(3);
    unit.SendReport({2});
    // The link's place changes first, the move is told after it.
    ASSERT_TRUE(WaitUntil([&] { return link.PortLU() == p2 && m_Recv.m_ChangIP >= 2; }));
    EXPECT_EQ(m_Recv.m_Texts.Count(Head(43304)), 2);
    EXPECT_EQ(m_Recv.m_ChangIP, 2);
    EXPECT_EQ(m_Recv.m_Shown, 0);
}

TEST_F(V7Net, FixedAddressRefusesAnotherAddress)
{
    CLiftUnit& unit = Unit();
    TestLink& link = Link(unit);
    link.m_FixIP = true;
    link.SetAddrLU(IP6FromStr("127.0.0.2"), unit.Port());
    m_Recv.AddLink(&link);  // published again: the receive thread reads the flag after it
    unit.SendReport({2});
    ASSERT_TRUE(m_Recv.m_Texts.WaitFor(Head(43302)));
    auto lines = m_Recv.m_Texts.Lines();
    DBString want;
    want.Format(Text(43302).c_str(), L"1234.0", L"::1");
    want += L"127.0.0.2";
    EXPECT_EQ(m_Recv.m_Texts.Count(want), 1);
    EXPECT_EQ(m_Recv.DataCount(), 0u);

    // Same address, another port: the link follows the port once the unit acknowledges
    // there what the link sent there (its answers would otherwise go to the port the unit
    // left).
    link.SetAddrLU(in6addr_loopback, 1);
    unit.SendReport({2});
    ASSERT_TRUE(WaitOf(4, 10));
    EXPECT_EQ(m_Recv.m_Texts.Count(Head(43302)), 1);
    EXPECT_EQ(m_Recv.m_Texts.Count(Head(43304)), 1);
    EXPECT_EQ(link.PortLU(), unit.Port());
}

namespace {

// A receiver that also tries the keys of other units it knows, as programs do that talk
// to many units.
class MultiKeyReceiver : public TestReceiver
{
public:
    using TestReceiver::TestReceiver;
    bool ChanDecod(const unsigned char* data, int n, CPackV7& pack, CKeySys& key, bool&) override
    {
        for (auto& k : m_Extra)
            if (pack.ChanDecod(data, n, k.Data()))
            {
                key = k;
                return true;
            }
        return false;
    }
    std::vector<CKeySys> m_Extra;
};

}  // namespace

TEST_F(V7Net, WrongKeyTexts)
{
    CLiftUnit& unit = Unit();
    Link(unit);
    unit.SetWrongKey(true);
    unit.SendReport({2});
    DBString undec;
    undec.Format(Text(43308).c_str(), IPv6PortToStrW(in6addr_loopback, unit.Port()).c_str());
    ASSERT_TRUE(m_Recv.m_Texts.WaitFor(undec));

    // A second receiver that knows the unit's other key: the link's key decides the text.
    MultiKeyReceiver recv(&m_Pool);
    recv.m_Ident = m_Recv.m_Ident;
    recv.m_Key = m_Recv.m_Key;
    unit.SetWrongKey(true);
    CKeySys wrong;
    {
        CKeySys k;
        k.Set(kUnitKey);
        unsigned char b[16];
        std::memcpy(b, k.Data(), 16);
        for (auto& x : b)
            x ^= 0xA5;
        wrong.Set(b);
    }
    recv.m_Extra.push_back(wrong);
    recv.Start();
    TestLink link(&m_Pool, &recv);
    link.m_Ident = unit.Ident();
    link.m_AddrLU = in6addr_loopback;
    link.m_PortLU = unit.Port();
    recv.AddLink(&link);
    link.Start();
    unit.SetProgram(in6addr_loopback, recv.BoundPort(), recv.m_Ident);
    unit.SendReport({2});
    DBString def;
    def.Format(Text(43471).c_str(), L"1234.0");
    ASSERT_TRUE(recv.m_Texts.WaitFor(def));
    CKeySys ownKey;
    ownKey.Set(L"FFEEDDCCBBAA99887766554433221100");
    link.SetKey(ownKey);
    unit.SendReport({2});
    DBString own;
    own.Format(Text(43472).c_str(), L"1234.0");
    ASSERT_TRUE(recv.m_Texts.WaitFor(own));
    EXPECT_EQ(recv.DataCount(), 0u);
    // With the unit's key in the link, its datagrams are accepted.
    link.SetKey(wrong);
    unit.SendReport({2});
    EXPECT_TRUE(WaitUntil([&] { return recv.DataCount() == 1; }));
    link.StopOnly();
    recv.Stop();
}

TEST_F(V7Net, UnknownUnitOfferedOrReported)
{
    CLiftUnitOptions opt;
    opt.node = 777;
    CLiftUnit& unit = Unit(opt);
    unit.SendReport({2});
    ASSERT_TRUE(m_Recv.m_Texts.WaitFor(Head(41095)));
    EXPECT_EQ(m_Recv.m_NewSender, 1);
    auto lines = m_Recv.m_Texts.Lines();
    DBString want;
    want.Format(Text(41095).c_str(), L"777.0", L"::1");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(want + L" 04 01 00 00 09 03 00", 0), 0u) << lines.back();

    // Addressed to another node: refused without being offered; the same report again
    // within the repeat filter's interval is counted, not written.
    unit.SetDestination(CIdentV7(10000099, 0));
    unit.SendReport({2});
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.Drops().Count(CInputDrops::dropRefused) == 2; }));
    EXPECT_EQ(m_Recv.m_NewSender, 1);
    EXPECT_EQ(m_Recv.m_Texts.Count(Head(41095)), 1);

    // Offered and taken: the new link handles the datagram at hand.
    unit.SetDestination(CIdentV7());
    TestLink fresh(&m_Pool, &m_Recv);
    fresh.m_Ident = unit.Ident();
    fresh.m_AddrLU = in6addr_loopback;
    fresh.m_PortLU = unit.Port();
    fresh.Start();
    m_Recv.m_OnNew = [&](const CIdentV7&, const in6_addr&, int, const CKeySys&) { return &fresh; };
    unit.SendReport({2});
    ASSERT_TRUE(WaitOf(4, 10));
    EXPECT_EQ(m_Recv.m_NewSender, 2);
    fresh.StopOnly();
}

TEST_F(V7Net, ShortCloudAndRepeatedDatagrams)
{
    PeerSocket peer;
    std::vector<unsigned char> fourteen(14, 0x33), fifteen(15, 0x33);
    peer.SendTo(fourteen, m_Recv.BoundPort());
    peer.SendTo(fifteen, m_Recv.BoundPort());
    DBString undec;
    undec.Format(Text(43308).c_str(), IPv6PortToStrW(in6addr_loopback, peer.m_Port).c_str());
    ASSERT_TRUE(m_Recv.m_Texts.WaitFor(undec));
    // The short one is a line too, with its size and sender.
    ASSERT_EQ(m_Recv.m_Texts.Lines().size(), 2u);
    EXPECT_EQ(m_Recv.m_Texts.Lines()[0], L"CReceivV7: datagram of 14 bytes from" +
                                            IPv6PortToStrW(in6addr_loopback, peer.m_Port) +
                                            L"too short for a packet, dropped");

    // The cloud node without a link only leaves its time.
    CPackV7 c(CIdentV7(9999997, 0), m_Recv.m_Ident);
    c.SetData(10, fifteen.data(), 2);
    peer.SendTo(Code(c, m_Recv.m_Key), m_Recv.BoundPort());
    ASSERT_TRUE(WaitUntil([&] { return m_Recv.LastCloudTime() != 0; }));
    EXPECT_EQ(m_Recv.m_Texts.Lines().size(), 2u);

    // A repeated packet is acknowledged twice and handled once.
    TestLink link(&m_Pool, &m_Recv);
    link.m_Ident.Set(555, 0);
    link.m_AddrLU = in6addr_loopback;
    link.m_PortLU = peer.m_Port;
    m_Recv.AddLink(&link);
    link.Start();
    CPackV7 d(CIdentV7(555, 0), m_Recv.m_Ident);
    d.SetAsk(10, 0, 0, fifteen.data(), 0);
    d.SetIdent(42);
    for (int i = 0; i < 2; ++i)
    {
        peer.SendTo(Code(d, m_Recv.m_Key), m_Recv.BoundPort());
        CPackV7 ack = peer.RecvPack(m_Recv.m_Key.Data());
        ASSERT_TRUE(ack.IsValid()) << i;
        EXPECT_EQ(ack.Repl(), 42);
    }
    EXPECT_EQ(Of(4, 10).size(), 1u);
    link.StopOnly();
}

// Refused datagrams of every kind from an IPv4 sender and an IPv6 one: each line names its
// sender as a person reads the address, never as an IPv4-mapped one, and what each run
// dropped after its first lines is told when the receiver stops, one line per sender.
TEST_F(V7Net, DropLinesNameTheirSenderAndTheRestIsToldAtStop)
{
    const auto& rows = tavrtest::kSenderFamilies;
    // A receiver of both families (the fixture's takes ::1 alone).
    TestReceiver recv{&m_Pool};
    recv.m_Ident = m_Recv.m_Ident;
    recv.m_Key = m_Recv.m_Key;
    recv.m_BindAddr = in6addr_any;
    recv.Start();
    struct StopAtEnd
    {
        TestReceiver& r;
        ~StopAtEnd() { r.Stop(); }
    } stopAtEnd{recv};
    const std::vector<unsigned char> garbage(40, 0x33), shortOne(5, 0x01), longOne(1100, 0x44);
    std::vector<int> ports;
    std::uint64_t sent = 0;
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        const tavrtest::FamilySocket s(r, recv.BoundPort());
        ASSERT_GT(s.Port(), 0) << std::strerror(errno);
        ports.push_back(s.Port());
        for (const auto* bytes : {&garbage, &garbage, &garbage, &shortOne, &shortOne, &longOne})
        {
            ASSERT_TRUE(s.Send(*bytes));
            ++sent;
        }
    }
    ASSERT_TRUE(WaitUntil([&] { return recv.Drops().Total() >= sent; }));
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const std::wstring who = L" " + std::wstring(rows[i].shown) + L"|" + std::to_wstring(ports[i]) + L" ";
        DBString undec;
        undec.Format(Text(43308).c_str(), who.c_str());
        EXPECT_EQ(recv.m_Texts.Count(undec), 1);
        EXPECT_EQ(recv.m_Texts.Count(L"CReceivV7: datagram of 5 bytes from" + who + L"too short for a packet, dropped"),
                  1);
        EXPECT_EQ(recv.m_Texts.Count(L"CReceivV7::WinSockProc: datagram of 1100 bytes from" + who +
                                       L"longer than 1024 bytes, dropped"),
                  1);
    }
    EXPECT_EQ(recv.m_Texts.Count(L"::ffff:"), 0);
    EXPECT_EQ(recv.m_Texts.Count(L" more datagrams dropped from "), 0);  // the runs go on, for all it knows

    recv.Stop();
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        int n = 0;
        for (const std::wstring& line : recv.m_Texts.Lines())
            if (line.rfind(L"3 more datagrams dropped from " + std::wstring(r.shown) + L" since ", 0) == 0 &&
                line.ends_with(L" (too short: 1, undecodable: 2)"))
                ++n;
        EXPECT_EQ(n, 1);
    }
    EXPECT_EQ(recv.m_Texts.Count(L" more datagrams dropped from "), 2);
}

TEST_F(V7Net, IntercomVoiceBusAndCloseLink)
{
    CLiftUnit& unit = Unit();
    TestLink& link = Link(unit);
    CMes ask(1, 0, 0, 0, CMes::mesConfig, 1);
    CMes answer(0, 0, 1, 0, CMes::mesConfigReply, 2);
    unit.SetBusAnswer(ask, answer);

    CPackV7 on;
    on.SetAsk(3, CPackV7::askGgsOn, 1, nullptr, 0);
    link.Put(on);
    ASSERT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.ggsOn == 1; }));
    EXPECT_TRUE(unit.IsGgs());
    CPackV7 off;
    off.SetAsk(3, CPackV7::askGgsOff, 1, nullptr, 0);
    link.Put(off);
    ASSERT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.ggsOff == 1; }));
    EXPECT_FALSE(unit.IsGgs());

    ASSERT_TRUE(link.SendMes(ask));
    ASSERT_TRUE(WaitOf(4, 1));
    CMes got;
    ASSERT_TRUE(Of(4, 1)[0].GetMes(got));
    EXPECT_EQ(got.m_Len, answer.m_Len);
    EXPECT_EQ(0, std::memcmp(got.m_Mes, answer.m_Mes, static_cast<size_t>(answer.m_Len)));

    unsigned char voice[96];
    std::memset(voice, 0x21, sizeof voice);
    CPackV7 v;
    v.SetVoiceToLU(voice);
    link.Put(v);
    ASSERT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.voiceIn == 1; }));
    unit.SendVoice(voice);
    ASSERT_TRUE(WaitOf(7, 1));
    EXPECT_EQ(Of(7, 1)[0].Len(), 13 + 96);

    unit.SendCloseLink();
    ASSERT_TRUE(WaitOf(3, 4));
    CIdentV7 who;
    EXPECT_TRUE(Of(3, 4)[0].IsCloseLink(who));
    EXPECT_EQ(who, unit.Ident());

    link.Stop();
    EXPECT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.closed == 1; }));
}

TEST_F(V7Net, SilentUnitMakesNoLink)
{
    CLiftUnit& unit = Unit();
    TestLink& link = Link(unit, false);
    link.m_MaxSend = 1;
    link.m_TimeRepeat = 500;
    link.Start();
    unit.SetSilent(true);
    auto ask = [&] {
        CPackV7 p;
        unsigned char d[1] = {0};
        p.SetAsk(10, 0, 1, d, 1);
        link.Put(p);
    };
    ask();
    ask();
    ASSERT_TRUE(WaitUntil([&] { return link.Wind().Failures() >= 2; }));
    EXPECT_EQ(link.m_NoLink, 0);
    ask();  // the next send tells the link
    EXPECT_TRUE(WaitUntil([&] { return link.m_NoLink == 1; }));
}

namespace {
std::atomic<int> g_Signals{0};
void OnSignal(int)
{
    ++g_Signals;
}
}  // namespace

// A signal that interrupts the wait does not end the receive procedure, and a datagram
// longer than the buffer is dropped with a line.
TEST_F(V7Net, SignalAndTruncatedDatagram)
{
    CLiftUnit& unit = Unit();
    Link(unit);
    // The receive thread is the one that calls HandlingData.
    unit.SendReport({2});
    ASSERT_TRUE(WaitOf(4, 10));
    pthread_t receiving;
    {
        std::lock_guard lk(m_Recv.m_Mutex);
        receiving = m_Recv.m_Thread;
    }

    struct sigaction sa{};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the receive returns EINTR
    struct sigaction old{};
    sigaction(SIGUSR1, &sa, &old);
    std::this_thread::sleep_for(50ms);  // let it wait in the receive again
    ::pthread_kill(receiving, SIGUSR1);
    ASSERT_TRUE(WaitUntil([] { return g_Signals > 0; }));
    unit.SendReport({2});
    EXPECT_TRUE(WaitOf(4, 10, 2));

    PeerSocket peer;
    peer.SendTo(std::vector<unsigned char>(1500, 0x44), m_Recv.BoundPort());
    EXPECT_TRUE(m_Recv.m_Texts.WaitFor(L"longer than 1024 bytes, dropped"));
    unit.SendReport({2});
    EXPECT_TRUE(WaitOf(4, 10, 3));
    EXPECT_TRUE(m_Recv.IsRunning());
    sigaction(SIGUSR1, &old, nullptr);
}

// The serial form: frames of 0xFF, a big-endian length and the coded packet.
TEST_F(V7Net, LiftUnitOverPseudoTerminal)
{
    CLiftUnitOptions opt;
    opt.pty = true;
    opt.key.SetDefault();
    CLiftUnit& unit = Unit(opt);
    int fd = ::open(unit.PtyName().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);

    const CMsgV7::typMsgv7 t[1] = {CMsgV7::tmStatusClassic};
    CPackV7 ask(1, t);
    ask.SetID(m_Recv.m_Ident, unit.Ident());
    CKeySys def;
    def.SetDefault();
    auto coded = Code(ask, def);
    std::vector<unsigned char> frame = {0x00, 0x17, 0xFF, 0, static_cast<unsigned char>(coded.size())};
    frame.insert(frame.end(), coded.begin(), coded.end());
    ASSERT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));

    std::vector<unsigned char> in;
    auto end = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < end)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0)
        {
            unsigned char b[512];
            ssize_t n = ::read(fd, b, sizeof b);
            if (n > 0)
                in.insert(in.end(), b, b + n);
        }
        if (in.size() >= 3 && in.size() >= 3u + ((in[1] << 8) | in[2]))
            break;
    }
    ::close(fd);
    ASSERT_GE(in.size(), 3u);
    EXPECT_EQ(in[0], 0xFF);
    int len = (in[1] << 8) | in[2];
    ASSERT_EQ(in.size(), 3u + static_cast<size_t>(len));
    CPackV7 rep;
    ASSERT_TRUE(rep.ChanDecod(in.data() + 3, len, def.Data()));
    EXPECT_EQ(rep.Type(), 10);
    EXPECT_EQ(rep.Ident(), 0);  // nothing is numbered on the serial line
    CMsgV7 m;
    rep.BegGet();
    ASSERT_TRUE(rep.GetMes(m));
    EXPECT_EQ(m.TypMes(), 2);
}
