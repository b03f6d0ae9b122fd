// The tools' link over loopback against the stand-ins: the relay stand-in (a starter's
// utility relay with a lift unit behind it) and the V7 lift unit.
#include "disp/UtilRelay.h"
#include "link/PellmarPult.h"
#include "link/ToolLink.h"

#include "LiftUnit.h"
#include "LiftUnitExt.h"
#include "UtilRelay.h"

#include "base/Utils.h"
#include "support/LoopbackSocket.h"
#include "support/ManualV7Clock.h"
#include "support/TestHome.h"
#include "support/V7Packets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <atomic>
#include <cstring>
#include <mutex>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

const wchar_t* const kUnitKey = L"00112233445566778899AABBCCDDEEFF";

bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return pred();
}

class Host : public CToolLinkHost
{
public:
    void PostExistsPack() override { ++exists; }
    void PostMngPack() override { ++mng; }
    void PostNoLink() override { ++noLink; }
    void PostCloseFrame() override { ++close; }
    bool FrameExists() override { return true; }
    std::atomic<int> exists{0}, mng{0}, noLink{0}, close{0};
};

class Bad : public CBadLog
{
public:
    explicit Bad(const std::string& path) : CBadLog(path, "Test", 3) {}
    std::atomic<int> boxes{0};

protected:
    void ShowBox(const DBString&) override { ++boxes; }
};

class UnitLinkNet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        m_Bad.Open("C", "log");
    }
    void TearDown() override
    {
        m_Link.reset();
        m_Unit.reset();
        m_Bad.Close();
    }

    CToolLink& MakeLink(std::vector<const char*> words)
    {
        words.insert(words.begin(), "Tool");
        const CAppArgs args(static_cast<int>(words.size()), words.data(), "nusaivqgehkp");
        m_Link = std::make_unique<CToolLink>("Test", m_Host, m_Bad, m_Home.Path() + "/logs/");
        m_Link->m_Opt.Read(args, 'v', 'p');
        return *m_Link;
    }

    // The stand-in unit 4711 with a bus of its own, and a V7 link of the tool to it.
    CLiftUnit& StartUnit()
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(kUnitKey);
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(std::make_shared<CUnitBusExt>(std::make_shared<CUnitBusModel>()));
        m_Unit->Start();
        return *m_Unit;
    }
    CToolLink& V7LinkTo(const CLiftUnit& unit, const char* address = "-e::1")
    {
        const std::string port = "-h" + std::to_string(unit.Port());
        CToolLink& link = MakeLink({"-g4711", address, port.c_str()});
        link.PrepareV7(CToolOptions::KeyHex(kUnitKey));
        return link;
    }

    std::vector<CMes> DrainBus()
    {
        std::vector<CMes> out;
        CPackMes p;
        while (m_Link->m_InpMes.Read(p)) {
            p.UnPack();
            CMes m;
            p.BegGet();
            while (p.GetMes(m))
                out.push_back(m);
        }
        return out;
    }

    tavrtest::ScopedHome m_Home;
    Host m_Host;
    Bad m_Bad{m_Home.Path() + "/logs/"};
    std::unique_ptr<CToolLink> m_Link;
    std::unique_ptr<CLiftUnit> m_Unit;
};

}  // namespace

TEST_F(UnitLinkNet, RelayModeCarriesPacketsToTheLiftCodeAndBack)
{
    auto model = std::make_shared<CUnitBusModel>();
    CUtilRelay relay(model);
    relay.Start();
    const std::string port = "-v" + std::to_string(relay.Port());
    CToolLink& link = MakeLink({"-i15", port.c_str()});
    link.m_Opt.CheckRelay(CToolOptions::s_MissingV, {1, 2, 3, 4});
    link.PrepareRelay();
    CPellmarPult pult(link);
    ASSERT_TRUE(pult.Connect());

    pult.Dev()->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
    pult.Dev()->Put();
    ASSERT_TRUE(WaitFor([&] { return m_Host.exists > 0; }));
    const std::vector<CMes> got = DrainBus();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].m_Typ, CMes::mesDevReply);
    EXPECT_EQ(got[0].m_Ask, 0);
    EXPECT_EQ(got[0][2], 14);
    EXPECT_EQ(got[0].m_OrigUM, 0);
    EXPECT_EQ(got[0].m_OrigSlot, 7);
    EXPECT_EQ(got[0].m_Dev, 1);
    const CUtilRelay::Stats st = relay.GetStats();
    ASSERT_EQ(st.destinations.size(), 1u);
    EXPECT_EQ(st.destinations[0], 15);
    EXPECT_EQ(st.kinds[0], 8);

    // A Msg of another lift is not this tool's.
    relay.SendMsgFrom(16, {0x7F, 6, 1, 2, 3, 4, 5});
    relay.CloseAll();
    ASSERT_TRUE(WaitFor([&] { return m_Host.close > 0; }));
    EXPECT_TRUE(DrainBus().empty());
    pult.Disconnect();
    relay.Stop();
}

namespace {

// What a tool with an intercom was given of the relay's voice.
class VoiceSink : public CToolVoiceSink
{
public:
    void RelayVoice(int code, int count, const unsigned char* bytes) override
    {
        std::lock_guard lk(m);
        got.push_back({code, count, count > 0 ? bytes[0] : -1});
    }
    std::vector<std::array<int, 3>> Got()
    {
        std::lock_guard lk(m);
        return got;
    }
    std::mutex m;
    std::vector<std::array<int, 3>> got;  // code, count, first byte
};

}  // namespace

TEST_F(UnitLinkNet, RelayVoiceReachesTheToolsIntercomBothWays)
{
    CUtilRelay relay(std::make_shared<CUnitBusModel>());
    relay.Start();
    const std::string port = "-v" + std::to_string(relay.Port());
    CToolLink& link = MakeLink({"-i15", port.c_str()});
    link.m_Opt.CheckRelay(CToolOptions::s_MissingV, {1, 2, 3, 4});
    link.PrepareRelay();
    VoiceSink sink;
    link.SetVoiceSink(&sink);
    CPellmarPult pult(link);
    ASSERT_TRUE(pult.Connect());

    // The tool's voice reaches the relay with its fields, and the unit behind it answers.
    std::vector<unsigned char> payload(97, 0x11);
    payload[96] = 80;
    DBGUID talk;
    talk.Generate();
    CMesDisp voice;
    ASSERT_TRUE(voice.Create_VoiceExt(3, 0, 97, payload.data(), 254, talk));
    link.m_SendUtil.SendMes(voice);
    ASSERT_TRUE(relay.WaitVoices([](const auto& v) { return v.size() == 1; }));
    const CUtilRelay::Voice in = relay.Voices()[0];
    EXPECT_EQ(in.subnet, 3);
    EXPECT_EQ(in.code, 0);
    EXPECT_EQ(in.point, 254);
    EXPECT_EQ(std::memcmp(in.talk.Bytes(), talk.Bytes(), 16), 0);
    EXPECT_EQ(in.bytes, payload);
    ASSERT_TRUE(WaitFor([&] { return sink.Got().size() == 1; }));
    EXPECT_EQ(sink.Got()[0], (std::array<int, 3>{0, 97, 0x11}));

    // A block longer than one payload is no voice of the intercom; the end of the talk is.
    relay.SendVoice(3, 0, std::vector<unsigned char>(98, 0x22));
    relay.SendVoice(3, 1, std::vector<unsigned char>(97, 0));
    ASSERT_TRUE(WaitFor([&] { return sink.Got().size() >= 2; }));
    EXPECT_EQ(sink.Got()[1], (std::array<int, 3>{1, 97, 0}));
    EXPECT_EQ(sink.Got().size(), 2u);

    pult.Disconnect();
    relay.Stop();
}

TEST_F(UnitLinkNet, RelayTakesOnlyItsPeer)
{
    auto model = std::make_shared<CUnitBusModel>();
    CUtilRelay relay(model);
    relay.Start();
    const std::string port = "-v" + std::to_string(relay.Port());
    CToolLink& link = MakeLink({"-i15", port.c_str()});
    link.PrepareRelay();
    link.Start();
    ASSERT_EQ(link.m_RecvUtil.m_BindAddr.s6_addr[15], 1);  // ::1

    // Another local program sends the tool a CloseLink enciphered with the relay key.
    class Intruder : public CSendDisp
    {
    public:
        Intruder(BasePoolThread* pool, int port, int to) : CSendDisp(pool, in6addr_loopback, to, 1, nullptr)
        {
            SetSink(&m_Quiet);
            unsigned char key[16];
            MakeUtilRelayKey(key);
            KeyContext(key);
            m_Socket = ::socket(AF_INET6, SOCK_DGRAM, 0);
            sockaddr_in6 sa{};
            sa.sin6_family = AF_INET6;
            sa.sin6_addr = in6addr_loopback;
            ::bind(m_Socket, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
            (void)port;
        }
        ~Intruder() override
        {
            Stop();
            ::close(m_Socket);
        }
        void LogSend(const in6_addr&, int, const CPackDisp&) override {}
        void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
        int Send(const u8* data, int length, const in6_addr& address, int port) override
        {
            sockaddr_in6 sa{};
            sa.sin6_family = AF_INET6;
            sa.sin6_addr = address;
            sa.sin6_port = htons(static_cast<uint16_t>(port));
            return static_cast<int>(::sendto(m_Socket, data, static_cast<size_t>(length), 0,
                                             reinterpret_cast<sockaddr*>(&sa), sizeof sa));
        }
        void Disconnect(const in6_addr&, int) override {}
        void HandlingData(CPackDisp&) override {}
        int m_Socket;
        CNullLinkSink m_Quiet;
    };
    BasePoolThread pool("Intruder");
    {
        Intruder intruder(&pool, 0, link.LocalPort());
        intruder.Start();
        CMesDisp close;
        close.Create_CloseLink();
        intruder.SendMes(close);
        std::this_thread::sleep_for(300ms);
    }
    pool.Stop();
    EXPECT_EQ(m_Host.close, 0);
    link.Stop();
    m_Bad.Close();
    EXPECT_NE(tavrtest::ReadFile(m_Home.Path() + "/logs/bad/C0000001.log").find("from a peer without a link dropped"), std::string::npos);
    relay.Stop();
}

// The four links of a tool report into its error log alike: every report a line; an error
// and a report with bytes shown once per run of failures, on one latch the four share; the
// V7 receiver's notices are shown as they come (its own latch found them news), its bytes
// never. The V7 links' packets go to the packet log, the relay
// links' raw datagrams nowhere (they log their packets whole in the Disp log).
TEST_F(UnitLinkNet, EachLinkReportsToTheErrorLogAndShowsARunOfFailuresOnce)
{
    const unsigned char bytes[] = {0x0A, 0xFF};
    const in6_addr peer = in6addr_loopback;
    // A line, the same error twice, a good packet, a report with bytes.
    const auto failures = [&](CToolLink& l, auto& link, const std::wstring& name) {
        link.Sink().BadPut((name + L" line").c_str());
        link.Sink().BadPutErr((name + L" error").c_str(), EPIPE);
        link.Sink().BadPutErr((name + L" error").c_str(), EPIPE);
        l.Notice().Good();
        link.Sink().BadPutMes((name + L" bytes").c_str(), bytes, 2);
    };
    struct Row
    {
        const char* name;
        std::function<void(CToolLink&)> report;
        int boxes;
        int packets;
    };
    const std::vector<Row> rows = {
        {"relay sender", [&](CToolLink& l) { failures(l, l.m_SendUtil, L"relay sender"); }, 2, 0},
        {"relay receiver",
         [&](CToolLink& l) {
             failures(l, l.m_RecvUtil, L"relay receiver");
             l.m_RecvUtil.Sink().LogPut(ILinkSink::recReceived, peer, 4000, bytes, 2);
         },
         2, 0},
        {"V7 sender",
         [&](CToolLink& l) {
             failures(l, l.m_SendNet, L"V7 sender");
             l.m_SendNet.Sink().LogPutOf(ILinkSink::recSent, &l.m_SendNet.m_Ident, peer, 4001, bytes, 2);
         },
         2, 1},
        {"V7 receiver",
         [&](CToolLink& l) {
             CReceivV7& r = l.m_RecvNet;
             r.Sink().BadPut(L"V7 receiver line");
             r.Sink().BadPutNotice(L"V7 receiver flagged");
             r.Sink().BadPutErr(L"V7 receiver error", EPIPE);
             r.Sink().BadPutErr(L"V7 receiver error", EPIPE);
             l.Notice().Good();
             r.Sink().BadPutMes(L"V7 receiver bytes", bytes, 2);
             r.Sink().LogPutOf(ILinkSink::recReceived, nullptr, peer, 4002, bytes, 2);
         },
         2, 1},
        {"one run over the four",
         [&](CToolLink& l) {
             l.m_SendUtil.Sink().BadPutErr(L"run", EPIPE);
             l.m_RecvUtil.Sink().BadPutErr(L"run", EPIPE);
             l.m_SendNet.Sink().BadPutErr(L"run", EPIPE);
             l.m_RecvNet.Sink().BadPutErr(L"run", EPIPE);
             l.m_SendNet.Sink().BadPutMes(L"run bytes", bytes, 2);
             l.m_RecvUtil.Sink().BadPutMes(L"run bytes", bytes, 2);
         },
         2, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CToolLink& link = MakeLink({});
        ASSERT_TRUE(link.m_ProLog.Open("C", "log"));
        const int before = m_Bad.boxes;
        row.report(link);
        link.m_ProLog.Close();
        EXPECT_EQ(m_Bad.boxes - before, row.boxes);
        const std::string packets = tavrtest::ReadFile(link.m_ProLog.Dir().ToStr() + "/" + "C0000001.log");
        EXPECT_EQ(std::count(packets.begin(), packets.end(), '\n'), row.packets) << packets;
        if (row.packets > 0) {
            EXPECT_NE(packets.find("0A FF"), std::string::npos) << packets;
        }
        m_Link.reset();
        std::filesystem::remove_all(m_Home.Path() + "/logs/pro");
    }
    m_Bad.Close();
    const std::string lines = tavrtest::ReadFile(m_Home.Path() + "/logs/bad/C0000001.log");
    for (const char* line : {"relay sender line", "relay sender error", "relay sender bytes 0A FF",
                             "relay receiver line", "relay receiver error", "relay receiver bytes 0A FF",
                             "V7 sender line", "V7 sender error", "V7 sender bytes 0A FF", "V7 receiver line",
                             "V7 receiver flagged", "V7 receiver error", "V7 receiver bytes 0A FF"})
        EXPECT_NE(lines.find(line), std::string::npos) << line;
}

TEST_F(UnitLinkNet, V7ModeCarriesOneMessagePerPacketAndClosesWithTwoPackets)
{
    CLiftUnit& unit = StartUnit();
    CToolLink& link = V7LinkTo(unit);
    CPellmarPult pult(link);
    ASSERT_TRUE(pult.Connect());
    EXPECT_GE(link.OwnIdent().GetNode(), 10000000);

    pult.Dev()->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
    pult.Dev()->AddMes(8, CMes::mesDevAsk, static_cast<CMes::askFromMain>(15), nullptr, 0, -1);
    pult.Dev()->Put();
    ASSERT_TRUE(WaitFor([&] { return link.m_InpV7.Count() >= 2; }));
    CPackV7 p;
    std::vector<int> asks;
    while (link.m_InpV7.Read(p)) {
        CMes m;
        ASSERT_TRUE(p.GetMes(m));
        asks.push_back(m.m_Ask);
    }
    EXPECT_EQ(asks, (std::vector<int>{0, 15}));

    pult.Disconnect();
    ASSERT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.closed == 1 && s.misaddressed == 1; }));
    unit.Stop();
}

// A unit named by a host name: the name is resolved once, at start, and the unit at that
// address answers; whatever family the resolver gives first, the stand-in listens on both.
TEST_F(UnitLinkNet, AUnitGivenByNameIsReached)
{
    CLiftUnit& unit = StartUnit();
    CToolLink& link = V7LinkTo(unit, "-elocalhost");
    CPellmarPult pult(link);
    ASSERT_TRUE(pult.Connect());
    pult.Dev()->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
    pult.Dev()->Put();
    ASSERT_TRUE(WaitFor([&] { return link.m_InpV7.Count() >= 1; }));
    EXPECT_TRUE(unit.WaitStats([](const CLiftUnit::Stats& s) { return s.handled >= 1; }));
    pult.Disconnect();
    unit.Stop();
}

// What reaches the person from the V7 link when datagrams go wrong: nothing, whoever sends
// them. Undecipherable data, even with the unit's own address and port (anyone may send such
// bytes with it), is a line of the log through the repeat filter; that the unit is lost
// is told by the link, once its window gives the unit up.
TEST_F(UnitLinkNet, NoDatagramReachesABoxTheUnitsGarbageIsALineOfTheLog)
{
    const tavrtest::LoopbackSocket unit, stranger;
    const std::string port = "-h" + std::to_string(unit.Port());
    CToolLink& link = MakeLink({"-g4711", "-e::1", port.c_str()});
    const CKeySys key = CToolOptions::KeyHex(L"00112233445566778899AABBCCDDEEFF");
    link.PrepareV7(key);
    std::int64_t now = 1700000000;
    link.m_RecvNet.Notice().Filter().SetClock([&] { return now; });
    link.Start();
    const int to = link.LocalPort();

    CPackV7 p(link.UnitIdent(), link.OwnIdent());
    const unsigned char b[2] = {1, 2};
    p.SetData(10, b, 2);
    std::vector<unsigned char> good(1024);
    good.resize(static_cast<size_t>(p.ChanCod(good.data(), 1024, key.Data())));
    const std::vector<unsigned char> garbage(40, 0xA5), empty;

    struct Step
    {
        const char* what;
        const tavrtest::LoopbackSocket* from;
        const std::vector<unsigned char>* bytes;
        int advance;  // seconds the clock moves first
        int boxes;    // boxes after the step
    };
    const Step steps[] = {
        {"a stranger's garbage", &stranger, &garbage, 0, 0},
        {"a stranger's empty datagram", &stranger, &empty, 0, 0},
        {"a good packet of the unit", &unit, &good, 0, 0},
        {"a stranger replays the unit's packet", &stranger, &good, 0, 0},
        {"the unit's empty datagram", &unit, &empty, 0, 0},
        {"the unit's garbage", &unit, &garbage, 0, 0},
        {"the unit's garbage again", &unit, &garbage, 0, 0},
        {"a good packet of the unit", &unit, &good, 0, 0},
        {"a good packet after the interval", &unit, &good, 301, 0},
        {"the unit's garbage after it", &unit, &garbage, 0, 0},
    };
    for (const Step& s : steps) {
        now += s.advance;
        const std::uint64_t dropped = link.m_RecvNet.Drops().Total();
        const int taken = m_Host.mng;
        const std::uint64_t told = link.m_RecvNet.Notice().Told();
        s.from->Send(*s.bytes, to);
        ASSERT_TRUE(WaitFor([&] {
            return link.m_RecvNet.Drops().Total() > dropped || m_Host.mng > taken ||
                   link.m_RecvNet.Notice().Told() > told;
        })) << s.what;
        EXPECT_EQ(m_Bad.boxes, s.boxes) << s.what;
    }
    EXPECT_EQ(m_Host.mng, 3);
    EXPECT_GE(link.m_RecvNet.Drops().Count(CInputDrops::dropUndecodable), 4u);
    link.Stop();
}


// The tools' link (the monitor's lifts) follows its unit to another port, and to another
// address, once the unit acknowledges from there the challenge the link sent there; no
// packet moves it by itself, new or a copy, from another port or another address, and none
// from elsewhere is handled before the proof. The report that asked for the challenge is
// handled with it.
TEST_F(UnitLinkNet, V7LinkFollowsTheUnitOnlyOnceItAcknowledgesFromItsNewPlace)
{
    const tavrtest::LoopbackSocket4 unit("127.0.0.1"), restarted("127.0.0.1"), other("127.0.0.2");
    const std::string port = "-h" + std::to_string(unit.Port());
    CToolLink& link = MakeLink({"-g4711", "-e127.0.0.1", port.c_str()});
    const CKeySys key = CToolOptions::KeyHex(L"00112233445566778899AABBCCDDEEFF");
    link.PrepareV7(key);
    link.Start();
    const int to = link.LocalPort();
    auto packet = [&](int ident, unsigned char mark) {
        CPackV7 p(link.UnitIdent(), link.OwnIdent());
        const unsigned char b[2] = {mark, 0};
        p.SetData(10, b, 2);
        p.SetIdent(ident);
        return tavrtest::CodeV7(p, key);
    };
    auto at = [&] { return tavrtest::LinkPort(link.m_SendNet); };
    const auto first = packet(1, 1);
    struct Step
    {
        const char* what;
        const tavrtest::LoopbackSocket4* from;
        std::vector<unsigned char> bytes;
        int taken;   // packets handed to the tool after the step
        int port;    // where the link sends after the step
    };
    const Step steps[] = {
        {"the unit's packet", &unit, first, 1, unit.Port()},
        {"its copy from another port", &restarted, first, 1, unit.Port()},
        {"its copy from another address", &other, first, 1, unit.Port()},
        {"a new packet from another address", &other, packet(2, 2), 1, unit.Port()},
        {"a new packet from another port", &restarted, packet(3, 3), 1, unit.Port()},
    };
    for (const Step& s : steps) {
        const std::uint64_t dropped = link.m_RecvNet.Drops().Total();
        const int taken = m_Host.mng;
        s.from->Send(s.bytes, to);
        ASSERT_TRUE(WaitFor([&] { return link.m_RecvNet.Drops().Total() > dropped || m_Host.mng > taken; }))
            << s.what;
        EXPECT_EQ(m_Host.mng, s.taken) << s.what;
        EXPECT_EQ(at(), s.port) << s.what;
    }
    // The challenges went where the copies came from; those never came back (lost on the
    // way), and their time is over. Then the unit is at the other port, later at the other
    // address: it acknowledges each challenge from there, and its report that asked for it
    // and its answer are handled.
    tavrtest::ManualV7Clock clock;
    struct Move
    {
        const char* what;
        const tavrtest::LoopbackSocket4* to;
        int ident;
    };
    int answered = 0;
    int taken = m_Host.mng;
    for (const Move mv : {Move{"another port", &restarted, 3}, Move{"another address", &other, 20}}) {
        SCOPED_TRACE(mv.what);
        while (!mv.to->Recv(0).empty()) {
        }
        clock.Advance(CChallengeV7::s_MaxWait);
        const std::uint64_t dropped = link.m_RecvNet.Drops().Total();
        mv.to->Send(packet(mv.ident, static_cast<unsigned char>(mv.ident)), to);
        ASSERT_TRUE(WaitFor([&] { return link.m_RecvNet.Drops().Total() > dropped; }));
        const int before = answered;
        ASSERT_TRUE(WaitFor([&] {
            const std::vector<unsigned char> answer = tavrtest::ChallengeAnswer(mv.to->Recv(0), key, 10 + answered);
            if (!answer.empty()) {
                mv.to->Send(answer, to);
                ++answered;
            }
            return at() == mv.to->Port();
        }));
        EXPECT_EQ(answered - before, CChallengeV7::s_Idents);
        // The unit's answers are reports of its own: those that came before the proof was
        // whole are kept with the challenge and handled with it, none twice.
        EXPECT_TRUE(WaitFor([&] { return m_Host.mng == taken + 1 + CChallengeV7::s_Idents; }))
            << "the report that asked for the challenge and each answer, got " << m_Host.mng - taken;
        taken = m_Host.mng;
    }
    in6_addr addr{};
    int linkPort = 0;
    link.m_SendNet.GetAddrLU(addr, linkPort);
    EXPECT_TRUE(isEqIPv6(addr, IP6FromStr("127.0.0.2")));
    // The old copy from the old place does not take it back.
    const std::uint64_t before = link.m_RecvNet.Drops().Total();
    restarted.Send(first, to);
    ASSERT_TRUE(WaitFor([&] { return link.m_RecvNet.Drops().Total() > before; }));
    EXPECT_EQ(at(), other.Port());
    EXPECT_EQ(m_Bad.boxes, 0);
    link.Stop();
}

// The stand-in unit answers the same question with the same bytes once the idents on both
// sides have gone round. It falls silent; the tool asks it a whole round of idents more, so
// that its answers, once it is back, repeat earlier ones byte for byte. Given up by the
// window (ticked by hand), the unit is challenged when it is heard again, is back once it
// acknowledges the challenge, and the tool has its answer.
TEST_F(UnitLinkNet, AQuietUnitIsBackAfterASilenceThoughEachAnswerRepeatsAnEarlierOne)
{
    tavrtest::ManualV7Clock clock;
    CLiftUnit& unit = StartUnit();
    CToolLink& link = V7LinkTo(unit);
    CWindV7& window = link.m_SendNet.Wind();
    window.m_HandTicks = true;
    CPellmarPult pult(link);
    ASSERT_TRUE(pult.Connect());
    size_t answers = 0;
    // The unit's answers to the tool (a bus message in each).
    auto answered = [&] {
        CPackV7 p;
        CMes m;
        while (link.m_InpV7.Read(p))
            answers += p.GetMes(m);
        return answers;
    };
    auto ask = [&](std::chrono::milliseconds limit) {
        pult.Dev()->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
        pult.Dev()->Put();
        const size_t before = answers;
        return WaitFor([&] { return answered() > before; }, limit);
    };
    for (int i = 0; i < 260; ++i)
        ASSERT_TRUE(ask(5s)) << i;

    unit.SetSilent(true);
    link.m_SendNet.m_MaxSend = 1;
    for (int i = 0; i < 127; ++i)
        ASSERT_FALSE(ask(1ms));
    // Each tick drops the packets in flight, each sent once, and lets the next in.
    ASSERT_TRUE(WaitFor(
        [&] {
            CWindV7::TimerProc(&window);
            return link.m_SendNet.IsLost() && window.InFlight() == 0 && link.m_SendNet.QueueCount() == 0;
        },
        60s));
    link.m_SendNet.m_MaxSend = 5;
    clock.Advance(120);
    unit.SetSilent(false);
    EXPECT_TRUE(ask(10s)) << "the unit answers the tool again";
    EXPECT_FALSE(link.m_SendNet.IsLost());
    pult.Disconnect();
    unit.Stop();
}
