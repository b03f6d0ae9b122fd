// The monitor when things go wrong around it, under Xvfb: a launch that names no lift it can
// reach, a unit that stops answering, units that never answer while the program ends, a
// flood of strangers' datagrams on every socket it opens, and the real program ended by a
// signal or killed (its shared block then taken over by the next launch).
#include "../KordaleAppTest.h"
#include "DrivLift.h"
#include "KordaleApp.h"
#include "KordaleFrame.h"
#include "KordaleInfoMsg.h"
#include "KordaleRes.h"
#include "LiftLink.h"

#include "LiftUnit.h"
#include "MonitorBusModel.h"
#include "MonitorExt.h"
#include "StagedV7Relay.h"
#include "ToolFlood.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"

#include "support/AddressTranslator.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"
#include "base/InstallKeys.h"
#include "base/Utils.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <wx/toplevel.h>

using namespace tooltest;

namespace {

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

// UDP sockets on the loopback address that take datagrams and never answer: units and
// relays that do not answer.
class QuietPeers
{
public:
    ~QuietPeers()
    {
        for (int fd : m_Fds)
            close(fd);
    }
    int Port()
    {
        const int fd = socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_Fds.push_back(fd);
        return ntohs(a.sin6_port);
    }
    // Whether a datagram came to the peer of the port `Port` gave last (it is left unread).
    bool Heard()
    {
        char byte = 0;
        return !m_Fds.empty() && recv(m_Fds.back(), &byte, 1, MSG_DONTWAIT | MSG_PEEK) >= 0;
    }

private:
    std::vector<int> m_Fds;
};

// The unit's lift status report (sub-message 1) with the cabin at `floor`.
std::vector<unsigned char> LiftStatus(int floor)
{
    std::vector<unsigned char> f(15, 0);
    f[2] = static_cast<unsigned char>(floor);
    f[3] = 2;  // door open
    f[4] = 4;
    f[10] = 0x19;
    return f;
}

// The relay unit's status reply (level 2): powered, at rest, floor `floor`.
std::vector<unsigned char> BusStatus(int floor)
{
    std::vector<unsigned char> c(22, 0);
    c[0] = 0x01;
    c[6] = static_cast<unsigned char>(floor);
    c[7] = 1;
    return c;
}

// CPU seconds of the whole test process (the monitor, the stand-ins and the flood).
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool BlockExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class KordaleFaults : public KordaleAppTest
{
protected:
    KordaleFaults() : KordaleAppTest("kordale_faults") {}

    void TearDown() override
    {
        KordaleAppTest::TearDown();
        if (m_Unit)
            m_Unit->Stop();
        if (m_Relay)
            m_Relay->Stop();
    }

    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Kordale/bad/C0000001.log"); }
    bool LogHas(const std::string& text)
    {
        return PumpUntil([&] { return Log().find(text) != std::string::npos; });
    }

    CLiftUnit& StartUnit(int reportMs = 200)
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        uo.reportMs = reportMs;
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(std::make_shared<CMonitorExt>(std::make_shared<CUnitBusModel>()));
        m_Unit->SetSubMessage(1, LiftStatus(5));
        m_Unit->Start();
        return *m_Unit;
    }

    // The real program on the unit of StartUnit, which never acknowledges it, once its box
    // that the unit is lost is open; null when it did not come that far.
    std::unique_ptr<Child> StartProgramWithItsBoxOpen(CLiftUnit& unit)
    {
        unit.SetNoAck(true);
        auto monitor = std::make_unique<Child>(
            Program("Kordale"), std::vector<std::string>{"enu", "-g4711", "-e::1", "-h" + std::to_string(unit.Port()),
                                                         "-lJourney", "-iLB 9"},
            ProgramEnv());
        if (!monitor->Started() || !PumpUntil([&] { return unit.GetStats().received > 0; }, std::chrono::seconds(20)))
            return nullptr;
        // Its requests, never acknowledged, are given up twice: the box.
        if (!PumpUntil([&] { return Log().find("Not lint with device LB 9 Journey") != std::string::npos; },
                       std::chrono::seconds(60)))
            return nullptr;
        return monitor;
    }
    std::vector<std::pair<std::string, std::string>> ProgramEnv() const
    {
        return {{"HOME", m_Home.Path()}, {"USER", m_User}, {"TAVR_UNIT_KEY", kKey}};
    }

    CUtilRelay& StartRelay()
    {
        CUnitBusOptions o;
        o.type = 11;
        m_Model = std::make_shared<CMonitorBusModel>(o);
        m_Model->SetLiftStatus(BusStatus(4));
        m_Model->SetFloor(8, 18);
        m_Relay = std::make_unique<CUtilRelay>(m_Model);
        m_Relay->Start();
        return *m_Relay;
    }

    // A V7 lift of node `node` at `port` on ::1, added to the running monitor.
    static CLift* AddV7Lift(int node, int port, const in6_addr& address = in6addr_loopback)
    {
        KordaleParams p = App().Params();
        p.Ident = node;
        p.AddrV7 = address;
        p.PortV7 = port;
        p.Key = DBString(kKey);
        p.NameLift = DBString("V7 " + std::to_string(node));
        App().AddLift(p);
        return App().Table().GetLift(App().Table().Count() - 1);
    }

    // Good V7 datagrams of the lift's link (the unit's report to the monitor, the monitor's
    // own to the unit), for a stranger to replay.
    static std::vector<std::vector<unsigned char>> V7Replays(CToolLink& link)
    {
        CKeySys key;
        key.Set(DBString(kKey).c_str());
        std::vector<std::vector<unsigned char>> out;
        const std::vector<unsigned char> status = LiftStatus(1);
        std::vector<unsigned char> report = {static_cast<unsigned char>(status.size() + 2), 1};
        report.insert(report.end(), status.begin(), status.end());
        for (bool fromUnit : {true, false}) {
            CPackV7 p(fromUnit ? link.UnitIdent() : link.OwnIdent(), fromUnit ? link.OwnIdent() : link.UnitIdent());
            p.SetData(CPackV7::typState, report.data(), static_cast<int>(report.size()));
            std::vector<unsigned char> d(1024);
            d.resize(static_cast<size_t>(p.ChanCod(d.data(), 1024, key.Data())));
            out.push_back(d);
        }
        return out;
    }

    std::unique_ptr<CLiftUnit> m_Unit;
    std::shared_ptr<CMonitorBusModel> m_Model;
    std::unique_ptr<CUtilRelay> m_Relay;
    QuietPeers m_Quiet;
};

}  // namespace

// Without options the monitor used to follow the made-up lift "-1:0:-1:0" through a relay on
// port 0 and fill the screen with "Send(): 22 - Invalid argument"; a unit without an address
// was drawn as followed while nothing was sent to it.
TEST_F(KordaleFaults, ALaunchNamingNoReachableLiftSaysSoAndFollowsNone)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"enu"}, "No lift given: a relay port (-v)"},
        {{"enu", "-g4711", "-h4997", "-lNo address"}, "The lift's address and port cannot be reached"},
        {{"-d17", "-v40123", "-q224.0.0.1"}, "По адресу и порту лифта связь невозможна"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        m_Boxes.Clear();
        EXPECT_FALSE(Start(c.args));
        const auto calls = m_Boxes.Calls();
        ASSERT_EQ(calls.size(), 1u) << "said once, in a box: nobody else is there to say it";
        EXPECT_TRUE(calls[0].text.StartsWith(wxString::FromUTF8(c.says))) << calls[0].text;
        EXPECT_EQ(App().Frame(), nullptr);
        EXPECT_FALSE(BlockExists(BlockPath())) << "neither the running copy nor a hand-over";
        EXPECT_TRUE(LogHas(std::string(c.says))) << Log();
        tavrtest::ResetStringTables();
    }

    // A lift handed over that cannot be reached is not added either; the running copy says
    // so in a notice and goes on with its own lift.
    ASSERT_TRUE(Start({"enu", "-d17", "-v" + std::to_string(m_Quiet.Port())}));
    m_Boxes.Clear();
    KordaleParams none = App().Params();
    none.CodLift = 18;
    none.PortDisp = 0;
    App().AddLift(none);
    EXPECT_EQ(App().Table().Count(), 1);
    EXPECT_NE(AwaitNotice("No lift given"), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// A unit that stops answering: the operator is told in a box with OK (error icon) once, within
// the cycle's subscription and its resends, and from then until the unit answers again its
// lift is drawn without link; it used to stay a green normal lift for minutes, with only a
// notice that closed itself. The cycle itself is not waited for (its subscription is asked
// for at once); its resends are, two seconds apart.
TEST_F(KordaleFaults, AUnitThatStopsAnsweringIsOneBoxAndDrawnWithoutLinkUntilItAnswers)
{
    CLiftUnit& unit = StartUnit();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-g4711", "-e127.0.0.1", "-h" + std::to_string(unit.Port()), "-lSilent", "-iLB 3"}));
    CLift* lift = App().Table().GetLift(0);
    ASSERT_TRUE(PumpUntil([&] { return lift->State.CurLvl == 5 && lift->State.SupportsSubscription(); },
                          std::chrono::seconds(20)));
    ASSERT_TRUE(PumpUntil([&] { return !unit.Subscriptions().empty(); }));
    EXPECT_TRUE(lift->State.IsGood());
    m_Boxes.Clear();

    unit.SetSilent(true);
    lift->Link->Poll(lift->State, CLiftPoll::Clock::now() + std::chrono::hours(1));
    // Two packets given up after five sends each.
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() > 0; }, std::chrono::seconds(40))) << Log();
    const TavrMessageBoxCall box = m_Boxes.Calls()[0];
    // The unit, reached directly, is named with what to check.
    EXPECT_EQ(box.text, "Not lint with device LB 3 Silent: the LU 4711 (127.0.0.1, port " + std::to_string(unit.Port()) +
                            ") did not answer: check the address, port and key");
    EXPECT_EQ(box.caption, "Kordale");
    EXPECT_EQ(box.style & (wxOK | wxYES_NO | wxCANCEL | wxICON_ERROR), wxOK | wxICON_ERROR);
    EXPECT_TRUE(lift->State.LinkLost);
    EXPECT_TRUE(lift->State.ShowsNoLink());
    EXPECT_FALSE(lift->State.IsGood());
    EXPECT_TRUE(Notices().empty()) << "a box, not a notice that closes itself";

    // The link keeps saying it (its threads, as fast as they like): still that one box.
    std::thread link([&] {
        for (int i = 0; i < 1000; ++i)
            lift->Link->PostNoLink();
    });
    link.join();
    for (int i = 0; i < 20; ++i)
        Pump();
    EXPECT_EQ(m_Boxes.Count(), 1u);

    // The unit answers again: drawn as it reports, and the log says so.
    unit.SetSilent(false);
    ASSERT_TRUE(PumpUntil([&] { return !lift->State.LinkLost && lift->State.CurLvl == 5; }, std::chrono::seconds(20)));
    EXPECT_TRUE(lift->State.IsGood());
    EXPECT_FALSE(lift->State.ShowsNoLink());
    EXPECT_TRUE(LogHas("Link back LB 3 Silent"));
    EXPECT_EQ(m_Boxes.Count(), 1u);
}

// Lifts followed through a starter's V7 relay on this machine (given at ::1), their links
// given up: a relay that leaves the monitor's datagrams unread (stopped, or hung: a socket
// bound and never read here) is the silent one, and the box and the log name it with what to
// check after the lift's words; a relay that reads them (the stand-in unit fallen silent,
// which reads its socket as a running relay does) has a silent unit behind it, named as
// behind the relay. Lifts followed straight at their units on this machine (127.0.0.1, no
// starter) name the unit, even when its socket is never read (a forwarder that stopped), and
// name it where the link had it last once it moved. The monitor named the lift alone, or the
// relay for a unit reached directly, and the address it was started with.
TEST_F(KordaleFaults, ALostLiftBehindAV7RelayThatLeavesItsDatagramsUnreadNamesTheRelay)
{
    const tooltest::StagedV7Relay frozen(false, 4712, kKey), reading(true, 4711, kKey);
    const tooltest::StagedV7Relay direct(tooltest::StagedV7Relay::Direct{}), moved(tooltest::StagedV7Relay::Direct{});
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-g4712", "-e::1", "-h" + std::to_string(frozen.Port()), "-lFrozen", "-iLB 3"}));
    CLift* behindFrozen = App().Table().GetLift(0);
    CLift* behindReading = AddV7Lift(4711, reading.Port());
    CLift* reachedDirectly = AddV7Lift(4713, direct.Port(), IP6FromStr("127.0.0.1"));
    CLift* movedAway = AddV7Lift(4714, moved.Port(), IP6FromStr("127.0.0.1"));
    ASSERT_EQ(App().Table().Count(), 4);
    // The links' first datagrams have reached their peers.
    ASSERT_TRUE(PumpUntil([&] { return frozen.Heard() && reading.Heard() && direct.Heard() && moved.Heard(); }));
    // The unit proved itself at 127.0.0.2 (what the link does when it moves), then fell silent.
    const in6_addr elsewhere = IP6FromStr("127.0.0.2");
    movedAway->Link->Link().m_SendNet.SetAddrLU(elsewhere, moved.Port() + 1);
    m_Boxes.Clear();
    App().OnLinkLost(behindFrozen);
    App().OnLinkLost(behindReading);
    App().OnLinkLost(reachedDirectly);
    App().OnLinkLost(movedAway);
    const std::string relay = "Not lint with device LB 3 Frozen: the relay (::1, port " + std::to_string(frozen.Port()) +
                              ") did not answer: check that the program that started this one runs, and the address, "
                              "port and installation keys";
    const auto calls = m_Boxes.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text.utf8_string(), relay);
    EXPECT_EQ(calls[1].text.utf8_string(),
              "Not lint with device LB 3 V7 4711: the LU 4711 (relay ::1, port " + std::to_string(reading.Port()) +
                  ") did not answer: check that the unit is on and reachable from the program that started this one");
    EXPECT_EQ(calls[2].text.utf8_string(), "Not lint with device LB 3 V7 4713: the LU 4713 (127.0.0.1, port " +
                                               std::to_string(direct.Port()) +
                                               ") did not answer: check the address, port and key");
    EXPECT_EQ(calls[3].text.utf8_string(), "Not lint with device LB 3 V7 4714: the LU 4714 (127.0.0.2, port " +
                                               std::to_string(moved.Port() + 1) +
                                               ") did not answer: check the address, port and key");
    EXPECT_TRUE(LogHas(relay)) << Log();
}

// A lift lost, back and lost again while its first box is still open: the box on screen
// says it, no second box with the same words lies over it; both losses are in the log.
// Another lift's loss meanwhile has its own box.
TEST_F(KordaleFaults, ALiftLostAgainWhileItsBoxIsOpenGetsNoSecondBoxOverIt)
{
    ASSERT_TRUE(Start({"enu", "-d17", "-v" + std::to_string(m_Quiet.Port()), "-lFirst"}));
    KordaleParams second = App().Params();
    second.CodLift = 18;
    second.NameLift = L"Second";
    App().AddLift(second);
    ASSERT_EQ(App().Table().Count(), 2);
    CLift* lift = App().Table().GetLift(0);
    CLift* other = App().Table().GetLift(1);
    m_Boxes.Clear();
    m_Boxes.WhileNextOpen([&] {
        CLiftState::Changes changes;
        lift->State.Heard(changes);
        App().OnLinkLost(lift);
        App().OnLinkLost(other);
    });
    App().OnLinkLost(lift);
    const auto calls = m_Boxes.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].text.StartsWith("Not lint with device") && calls[0].text.EndsWith("First")) << calls[0].text;
    EXPECT_TRUE(calls[1].text.StartsWith("Not lint with device") && calls[1].text.EndsWith("Second")) << calls[1].text;
    auto told = [&] {
        const std::string log = Log();
        size_t lines = 0;
        for (size_t at = log.find(calls[0].text.utf8_string()); at != std::string::npos;
             at = log.find(calls[0].text.utf8_string(), at + 1))
            ++lines;
        return lines;
    };
    EXPECT_TRUE(PumpUntil([&] { return told() == 2; })) << Log();
}

// The keys file without the given values (the whole file when `drop` is empty).
void BreakKeys(const std::string& file, const std::vector<std::string>& drop)
{
    std::string text = tavrtest::ReadFile(file);
    for (const std::string& name : drop) {
        const size_t at = text.find(" " + name + "=\"");
        ASSERT_NE(at, std::string::npos) << name;
        text.erase(at, text.find('"', text.find('"', at) + 1) + 1 - at);
    }
    tavrtest::WriteFile(file, text, 0600);
    CInstallKeys::Reset();
}

// A missing or broken installation keys file: the monitor refuses to start with the reason,
// which names the file and the value, in the program's language, in a box and in its log,
// and leaves no shared block behind. It used to end with "Unhandled unknown exception" once
// its window was up, with nothing in its log. A lift handed over later that needs a value
// the file lacks is refused alone, in a notice.
TEST_F(KordaleFaults, AMissingOrBrokenKeysFileIsRefusedWithTheFileAndTheValue)
{
    struct Case
    {
        const char* what;
        bool english;
        std::vector<std::string> args;
        std::function<void(const std::string&)> harm;
        std::vector<std::string> says;
    };
    const std::string file = m_Keys;
    const std::vector<Case> cases = {
        {"no file, Russian", false, {"-d17", "-v" + std::to_string(m_Quiet.Port())},
         [](const std::string& f) { ::unlink(f.c_str()); },
         {"Ключ установки DispMask: нет ни файла " + file + ", ни файла "}},
        {"not XML, English", true, {"enu", "-d17", "-v" + std::to_string(m_Quiet.Port())},
         [](const std::string& f) { tavrtest::WriteFile(f, "<TAVRKeys DispMask=", 0600); },
         {"Installation key DispMask: file " + file + " cannot be read or is not well-formed XML"}},
        {"no coder table for a V7 lift", true, {"enu", "-g4711", "-e::1", "-h" + std::to_string(m_Quiet.Port())},
         [](const std::string& f) { BreakKeys(f, {"V7Table"}); },
         {"Installation key V7Table: file " + file + " has no attribute V7Table"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tavrtest::WriteTestKeys(m_Home.Path());
        c.harm(file);
        CInstallKeys::Reset();
        m_Boxes.Clear();
        EXPECT_FALSE(Start(c.args));
        const auto calls = m_Boxes.Calls();
        ASSERT_EQ(calls.size(), 1u);
        // The box breaks its text into lines; the log has it in one.
        wxString shown = calls[0].text;
        shown.Replace("\n", " ");
        for (const std::string& part : c.says) {
            EXPECT_NE(shown.utf8_string().find(part), std::string::npos) << calls[0].text;
            EXPECT_TRUE(LogHas(part)) << Log();
        }
        EXPECT_EQ(calls[0].style & wxICON_ERROR, wxICON_ERROR);
        EXPECT_EQ(App().Frame(), nullptr);
        EXPECT_FALSE(BlockExists(BlockPath()));
        ::unlink((m_Home.Path() + "/TAVR/logs/Kordale/bad/C0000001.log").c_str());
        tavrtest::ResetStringTables();
    }

    // The file lacks the cloud's values only: a V7 lift is followed, a cloud lift handed over
    // after it is refused alone.
    tavrtest::WriteTestKeys(m_Home.Path());
    BreakKeys(file, {"V7Chain"});
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-g4711", "-e::1", "-h" + std::to_string(m_Quiet.Port())}));
    m_Boxes.Clear();
    KordaleParams cloud = App().Params();
    cloud.Ident = 4712;
    cloud.Cloud = true;
    cloud.CloudHost = "localhost";
    App().AddLift(cloud);
    EXPECT_EQ(App().Table().Count(), 1);
    EXPECT_NE(AwaitNotice("Installation key V7Chain: file " + file + " has no attribute V7Chain"), nullptr);
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// The network layer's report of a datagram that cannot be sent, from the link's threads as
// often as it fails: one notice in plain words, and no box.
TEST_F(KordaleFaults, ADatagramThatCannotBeSentIsOneNoticeInPlainWords)
{
    ASSERT_TRUE(Start({"enu", "-d17", "-v" + std::to_string(m_Quiet.Port())}));
    m_Boxes.Clear();
    CBadLog& bad = App().Table().GetLift(0)->Link->Link().Bad();
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([&] {
            for (int i = 0; i < 2500; ++i)
                bad.PutErr(i % 2 ? L"CSendDisp::SendSocket: Send()" : L"CReceivDisp::Send sendto() aLen=98, IP:Port= ::1|0 ",
                           EINVAL, true);
        });
    for (std::thread& t : senders)
        t.join();
    KordaleInfoMsg* notice = AwaitNotice("Data cannot be sent to the lift; check its address and the network: 22 - ");
    ASSERT_NE(notice, nullptr);
    for (int i = 0; i < 20; ++i)
        Pump();
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_TRUE(LogHas("CSendDisp::SendSocket: Send(): 22 - ")) << "the log keeps the layer's own words";
}

// The end waits for no unit: six units that never answer used to hold it a second each; now
// their last messages get a moment together, and the program's own end takes less than the
// second a log-out leaves it.
TEST_F(KordaleFaults, TheProgramEndsInTimeWhateverItsUnitsDoAndShowsNothingMore)
{
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-g4700", "-e::1", "-h" + std::to_string(m_Quiet.Port())}));
    for (int node = 4701; node < 4706; ++node)
        AddV7Lift(node, m_Quiet.Port());
    ASSERT_EQ(App().Table().Count(), 6);
    // Every lift has asked its unit something that is still waiting for an answer.
    PumpUntil([&] { return false; }, std::chrono::milliseconds(1500));
    m_Boxes.Clear();
    const auto begin = std::chrono::steady_clock::now();
    App().Frame()->Destroy();
    Pump();
    App().OnExit();
    m_Running = false;
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(took, std::chrono::seconds(1)) << std::chrono::duration<double>(took).count() << " s";
    for (int i = 0; i < 10; ++i)
        Pump();
    EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText();
    EXPECT_TRUE(LogHas("Stop PID"));
}

// 20,000 datagrams on each socket the monitor opens (one per lift: the V7 lift's and the
// relay lift's): empty, garbage, too long, too short, and good datagrams of the V7 link
// replayed, all from strangers. No box, a few notices at most, the lifts still follow
// their units, memory and logs stay bounded. The figures are printed and recorded.
TEST_F(KordaleFaults, AFloodOnEverySocketOpensNoBoxAndTheLiftsStillFollowTheirUnits)
{
    CLiftUnit& unit = StartUnit();
    CUtilRelay& relay = StartRelay();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-g4711", "-e::1", "-h" + std::to_string(unit.Port()), "-lV7 lift"}));
    KordaleParams viaRelay = App().Params();
    viaRelay.Ident = 0;
    viaRelay.CodLift = 17;
    viaRelay.PortDisp = relay.Port();
    viaRelay.NameLift = L"Relay lift";
    App().AddLift(viaRelay);
    ASSERT_EQ(App().Table().Count(), 2);
    CLift* v7 = App().Table().GetLift(0);
    CLift* bus = App().Table().GetLift(1);
    ASSERT_TRUE(PumpUntil([&] { return v7->State.CurLvl == 5 && bus->State.CurLvl == 4; }, std::chrono::seconds(20)));
    m_Boxes.Clear();
    const size_t windows = wxTopLevelWindows.GetCount();

    const std::string logs = m_Home.Path() + "/TAVR/logs";
    struct Run
    {
        const char* name;
        CLift* lift;
        std::vector<std::vector<unsigned char>> replays;
    };
    // What a stranger replays was sent first: the unit's report came from the unit (the
    // link has taken it), the monitor's own packet went to the unit.
    const std::vector<std::vector<unsigned char>> v7Replays = V7Replays(v7->Link->Link());
    const std::uint64_t taken = v7->Link->Link().m_RecvNet.Drops().Total();
    ASSERT_TRUE(unit.SendRaw(v7Replays[0]));
    PumpUntil([&] { return false; }, std::chrono::milliseconds(300));
    ASSERT_EQ(v7->Link->Link().m_RecvNet.Drops().Total(), taken) << "the unit's own report is taken";
    const std::vector<Run> runs = {
        {"Kordale V7 lift", v7, v7Replays},
        {"Kordale relay lift", bus, {}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        const FloodFigures f = FloodTool(run.name, run.lift->Link->Link().LocalPort(), run.replays, logs);
        const size_t open = wxTopLevelWindows.GetCount();
        std::printf("%s flood: %zu boxes, %zu windows (%zu before), %zu notices\n", run.name, m_Boxes.Count(), open,
                    windows, Notices().size());
        for (KordaleInfoMsg* info : Notices())
            std::printf("  notice: %s\n", NoticeText(info).utf8_string().c_str());
        RecordProperty(std::string(run.name) + " datagrams", f.sent);
        RecordProperty(std::string(run.name) + " boxes", static_cast<int>(m_Boxes.Count()));
        RecordProperty(std::string(run.name) + " windows", static_cast<int>(open));
        RecordProperty(std::string(run.name) + " CPU ms", static_cast<int>(f.cpuSeconds * 1000));
        RecordProperty(std::string(run.name) + " resident KiB", static_cast<int>(f.rssGrowthKiB));
        RecordProperty(std::string(run.name) + " log bytes", static_cast<int>(f.logGrowth));
        EXPECT_EQ(m_Boxes.Count(), 0u) << m_Boxes.LastText();
        EXPECT_LE(Notices().size(), size_t(CNoticeGate::MaxOpen));
        EXPECT_LE(open, windows + CNoticeGate::MaxOpen);
        if (tavrtest::kResidentMemoryBounds) {
            EXPECT_LT(f.rssGrowthKiB, 32 * 1024);
        }
        EXPECT_LT(f.logGrowth, 64 * 1024);
    }
    // Nothing goes on opening windows after the flood.
    const size_t after = wxTopLevelWindows.GetCount();
    const double cpu = CpuSeconds();
    PumpUntil([&] { return false; }, std::chrono::milliseconds(1000));
    std::printf("Kordale after the floods: %.2f s CPU in the next second, %zu windows\n", CpuSeconds() - cpu,
                wxTopLevelWindows.GetCount());
    RecordProperty("CPU ms in the second after the floods", static_cast<int>((CpuSeconds() - cpu) * 1000));
    EXPECT_LE(wxTopLevelWindows.GetCount(), after);
    EXPECT_EQ(m_Boxes.Count(), 0u);

    // Both lifts still follow their units: the V7 unit's next report, and the relay unit's
    // answer to the next poll.
    unit.SetSubMessage(1, LiftStatus(2));
    m_Model->SetLiftStatus(BusStatus(6));
    bus->Link->WakePoll();
    EXPECT_TRUE(PumpUntil([&] { return v7->State.CurLvl == 2 && bus->State.CurLvl == 6; }, std::chrono::seconds(20)))
        << v7->State.CurLvl << " " << bus->State.CurLvl;
    EXPECT_NE(App().Frame(), nullptr);
}

// An end asked for (by a signal) while the control dialog's modal loop runs closes the
// dialog first and the frame once the loop is over, not under it.
TEST_F(KordaleFaults, AnEndAskedWhileTheControlDialogIsOpenClosesItFirst)
{
    ASSERT_TRUE(Start({"enu", "-d17", "-v" + std::to_string(m_Quiet.Port())}));
    wxWeakRef<KordaleFrame> frame(App().Frame());
    bool asked = false;
    wxTheApp->CallAfter([&] {
        asked = App().Driv() != nullptr;
        App().AskToEnd();
    });
    App().OpenDriv(App().Table().GetLift(0));
    EXPECT_TRUE(asked) << "asked while the dialog was open";
    EXPECT_EQ(App().Driv(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return !frame; }));
    EXPECT_TRUE(LogHas("End asked"));
}

// The real program: asked to end by a signal it ends within 2 s as its frame's close ends
// it (the block removed, the log ended); killed, it leaves its block behind, and the next
// launch takes the block over at once and becomes the running copy.
TEST_F(KordaleFaults, TheProgramEndsOnASignalAndALaunchAfterAKilledOneRunsItself)
{
    const std::string relay = "-v" + std::to_string(m_Quiet.Port());
    const std::vector<std::pair<std::string, std::string>> env = {{"HOME", m_Home.Path()}, {"USER", m_User}};
    // The log lines since `mark` (the launches share one log).
    size_t mark = 0;
    auto since = [&] { return Log().substr(std::min(mark, Log().size())); };
    auto running = [&](Child& c) {
        return PumpUntil([&] { return BlockExists(BlockPath()) &&
                                      since().find("CReceivDisp::WinSockProc") != std::string::npos; },
                         std::chrono::seconds(20)) &&
               ::kill(c.Pid(), 0) == 0;
    };

    {
        Child first(Program("Kordale"), {"enu", "-d17", relay, "-lFirst"}, env);
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(running(first)) << Log();
        const auto begin = std::chrono::steady_clock::now();
        ::kill(first.Pid(), SIGTERM);
        EXPECT_EQ(first.Wait(std::chrono::seconds(2)), 0) << "ends well, in time";
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
        EXPECT_FALSE(BlockExists(BlockPath()));
        EXPECT_NE(since().find("End asked"), std::string::npos);
        EXPECT_NE(since().rfind("Stop PID"), std::string::npos);
    }

    mark = Log().size();
    {
        Child killed(Program("Kordale"), {"enu", "-d17", relay, "-lKilled"}, env);
        ASSERT_TRUE(running(killed)) << Log();
        ::kill(killed.Pid(), SIGKILL);
        EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    }
    ASSERT_TRUE(BlockExists(BlockPath())) << "a killed copy leaves its block";
    mark = Log().size();
    Child next(Program("Kordale"), {"enu", "-d18", relay, "-lNext"}, env);
    EXPECT_TRUE(running(next)) << "the next launch runs itself: " << since();
    EXPECT_EQ(since().find("Add new lift"), std::string::npos);
    EXPECT_EQ(since().find("did not take"), std::string::npos);
    ::kill(next.Pid(), SIGTERM);
    EXPECT_EQ(next.Wait(std::chrono::seconds(2)), 0);
    EXPECT_FALSE(BlockExists(BlockPath()));
}

// The real program on a machine without runtime folders: a file another user put in
// /dev/shm under the block's name, as anyone may, keeps no monitor from starting. Its block
// lies in a folder of the user's own, and the other user's file is left alone.
TEST_F(KordaleFaults, AFileAnotherUserPutUnderTheBlocksNameInTheSharedFolderKeepsNoMonitorFromStarting)
{
    const std::string squat = "/dev/shm/" + m_User + "_Kordale";
    struct Remove
    {
        std::string path;
        ~Remove() { ::unlink(path.c_str()); }
    } const removeSquat{squat};
    {
        const int fd = ::open(squat.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, CShareBlock::Size), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        }
        ::close(fd);
    }
    ASSERT_NE(BlockPath(), squat);
    const std::vector<std::pair<std::string, std::string>> env = {{"HOME", m_Home.Path()}, {"USER", m_User}};
    Child monitor(Program("Kordale"), {"enu", "-d17", "-v" + std::to_string(m_Quiet.Port()), "-lFirst"}, env);
    ASSERT_TRUE(monitor.Started());
    EXPECT_TRUE(PumpUntil([&] { return BlockExists(BlockPath()) && LogHas("CReceivDisp::WinSockProc"); },
                          std::chrono::seconds(20)))
        << Log();
    EXPECT_FALSE(LogHas("Error while working with shared memory")) << Log();
    ::kill(monitor.Pid(), SIGTERM);
    EXPECT_EQ(monitor.Wait(std::chrono::seconds(5)), 0);
    EXPECT_FALSE(BlockExists(BlockPath()));
    EXPECT_TRUE(BlockExists(squat)) << "the other user's file was removed";
}

// The real program following a unit that does not acknowledge it (its box that the unit
// is lost opens; what the unit sends meanwhile is not taken, since it proves nothing) and
// that then answers again, from another port of its address, as after a restart: the
// monitor challenges it there, the unit acknowledges, and the monitor follows it (its
// packets reach the new port, the old one hears nothing more) and subscribes; asked to end
// by a signal while the box is still open it ends within 2 s (a log-out used to hang until
// OK was clicked).
TEST_F(KordaleFaults, TheProgramFollowsAUnitToItsNewPortAndEndsWithItsBoxOpen)
{
    CLiftUnit& unit = StartUnit();
    const std::unique_ptr<Child> started = StartProgramWithItsBoxOpen(unit);
    ASSERT_NE(started, nullptr) << Log();
    Child& monitor = *started;

    const int oldPort = unit.Port();
    const int newPort = unit.ChangePort();
    ASSERT_NE(newPort, oldPort);
    const int before = unit.GetStats().received;
    unit.SetNoAck(false);
    // The unit's reports now come from the new port, and it acknowledges what reaches it
    // there: the monitor's acknowledgements of its reports and its resends go there.
    EXPECT_TRUE(PumpUntil([&] { return Log().find("Changed IP:port for device 4711.0") != std::string::npos; },
                          std::chrono::seconds(10)))
        << Log();
    EXPECT_TRUE(PumpUntil([&] { return unit.GetStats().received > before + 3; }, std::chrono::seconds(10)));
    // The unit, back, told its kind and is subscribed to.
    EXPECT_TRUE(PumpUntil([&] { return !unit.Subscriptions().empty(); }, std::chrono::seconds(20))) << Log();

    const auto begin = std::chrono::steady_clock::now();
    ::kill(monitor.Pid(), SIGTERM);
    EXPECT_EQ(monitor.Wait(std::chrono::seconds(2)), 0) << "ends well, in time, with its box open: " << Log();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
    EXPECT_NE(Log().find("End asked"), std::string::npos);
    EXPECT_FALSE(BlockExists(BlockPath()));
}

// The real program, a second run after an earlier one with the same unit: copies of what the
// unit sent the earlier run (addressed to it), and of what it sends this run, come from
// another port of the unit's address and change nothing; after 200 reports (the unit's idents
// have gone round) the unit's address mapping changes, and the monitor follows it there once
// it has acknowledged what the monitor sent there. Never a box.
TEST_F(KordaleFaults, TheMonitorFollowsItsUnitMovedAfter200ReportsAndNotCopiesOfAnEarlierRun)
{
    CLiftUnit& unit = StartUnit(10);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"HOME", m_Home.Path()}, {"USER", m_User}, {"TAVR_UNIT_KEY", kKey}};
    const std::vector<std::string> args = {"enu", "-g4711", "-e::1", "-h" + std::to_string(unit.Port()), "-iLB 9"};
    auto subscriber = [&] {
        const std::vector<CLiftUnit::Subscription> subs = unit.Subscriptions();
        return subs.empty() ? CIdentV7() : subs[0].subscriber;
    };
    CIdentV7 earlier;
    {
        std::vector<std::string> a = args;
        a.push_back("-lEarlier");
        Child first(Program("Kordale"), a, env);
        ASSERT_TRUE(first.Started());
        ASSERT_TRUE(PumpUntil([&] { return subscriber().GetNode() != 0; }, std::chrono::seconds(20))) << Log();
        earlier = subscriber();
        ::kill(first.Pid(), SIGTERM);
        ASSERT_EQ(first.Wait(std::chrono::seconds(5)), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return subscriber().GetNode() == 0; })) << "the earlier run closed its link";

    const size_t mark = Log().size();
    auto since = [&] { return Log().substr(std::min(mark, Log().size())); };
    std::vector<std::string> a = args;
    a.push_back("-lSecond");
    Child monitor(Program("Kordale"), a, env);
    ASSERT_TRUE(monitor.Started());
    ASSERT_TRUE(PumpUntil([&] { return subscriber().GetNode() != 0; }, std::chrono::seconds(20))) << Log();
    const CIdentV7 own = subscriber();
    ASSERT_NE(own.GetNode(), earlier.GetNode());
    const int reports0 = unit.GetStats().reports;
    ASSERT_TRUE(PumpUntil([&] { return unit.GetStats().reports >= reports0 + 200; }, std::chrono::seconds(60)));
    // Every report was acknowledged (but the one on its way): the monitor took them all,
    // repeating as they do.
    ASSERT_TRUE(PumpUntil([&] { return unit.Unacked() <= 1; }));

    // The copies, from a stranger on another port of the unit's address.
    CKeySys key;
    key.Set(DBString(kKey).c_str());
    std::vector<unsigned char> chain;
    for (int t : {0, 1, 2, 3, 4}) {
        const std::vector<unsigned char> sub = CLiftUnit::BuildSub(t, unit.SubMessage(t));
        chain.insert(chain.end(), sub.begin(), sub.end());
    }
    tavrtest::LoopbackSocket stranger;
    const int monitorPort = unit.ProgramPort();
    for (const CIdentV7& to : {earlier, own})
        for (int ident = 1; ident <= 127; ++ident) {
            CPackV7 p(unit.Ident(), to);
            p.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, chain.data(),
                     static_cast<int>(chain.size()));
            p.SetIdent(ident);
            std::vector<unsigned char> d(1024);
            d.resize(static_cast<size_t>(p.ChanCod(d.data(), 1024, key.Data())));
            stranger.Send(d, monitorPort);
        }
    // The monitor stays with the unit: its acknowledgements still reach the unit's port.
    const int received = unit.GetStats().received;
    EXPECT_TRUE(PumpUntil([&] { return unit.GetStats().received > received + 10; }, std::chrono::seconds(10)));
    EXPECT_EQ(since().find("Changed IP:port"), std::string::npos) << since();

    // The unit's mapping changes.
    const int oldPort = unit.Port();
    const int newPort = unit.ChangePort();
    ASSERT_NE(newPort, oldPort);
    // (A challenge the copier's copies asked for may still wait: the unit's turn comes
    // within its life.)
    EXPECT_TRUE(PumpUntil([&] { return since().find("Changed IP:port for device 4711.0") != std::string::npos; },
                          std::chrono::seconds(20)))
        << since();
    const int after = unit.GetStats().received;
    EXPECT_TRUE(PumpUntil([&] { return unit.GetStats().received > after + 10; }, std::chrono::seconds(10)));
    EXPECT_TRUE(PumpUntil([&] { return unit.Unacked() <= 1; }));
    EXPECT_EQ(since().find("Not lint with device"), std::string::npos) << "no lost-link box: " << since();

    ::kill(monitor.Pid(), SIGTERM);
    EXPECT_EQ(monitor.Wait(std::chrono::seconds(2)), 0) << since();
}

// The real program with its unit behind a small address translator, whose outer address
// changes twice (a mobile network, a NAT renewing its address): the monitor follows the unit
// to each new address once the unit has acknowledged there what the monitor sent there, and
// the unit's reports keep coming. Never a lost-link box.
TEST_F(KordaleFaults, TheMonitorFollowsItsUnitBehindATranslatorWhoseAddressChanges)
{
    CLiftUnit& unit = StartUnit(200);
    tavrtest::AddressTranslator nat("127.0.0.1", unit.Port(), "127.0.0.2");
    Child monitor(Program("Kordale"),
                  {"enu", "-g4711", "-e127.0.0.2", "-h" + std::to_string(nat.OuterPort()), "-iLB 9", "-lNat"},
                  ProgramEnv());
    ASSERT_TRUE(monitor.Started());
    ASSERT_TRUE(PumpUntil([&] { return !unit.Subscriptions().empty(); }, std::chrono::seconds(20))) << Log();
    auto moves = [&] {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find("Changed IP:port for device 4711.0"); at != std::string::npos;
             at = log.find("Changed IP:port for device 4711.0", at + 1))
            ++n;
        return n;
    };
    for (const char* outer : {"127.0.0.3", "127.0.0.4"}) {
        SCOPED_TRACE(outer);
        const size_t before = moves();
        nat.Rebind(outer);
        EXPECT_TRUE(PumpUntil([&] { return moves() > before; }, std::chrono::seconds(20))) << Log();
        EXPECT_NE(Log().find(std::string(outer)), std::string::npos);
        const int received = unit.GetStats().received;
        EXPECT_TRUE(PumpUntil([&] { return unit.GetStats().received > received + 5; }, std::chrono::seconds(10)))
            << "the monitor's packets reach the unit through the new address";
    }
    EXPECT_EQ(Log().find("Not lint with device"), std::string::npos) << "no lost-link box: " << Log();
    ::kill(monitor.Pid(), SIGTERM);
    EXPECT_EQ(monitor.Wait(std::chrono::seconds(5)), 0);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kPlainBuild = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kPlainBuild = false;
#else
constexpr bool kPlainBuild = true;
#endif
#else
constexpr bool kPlainBuild = true;
#endif

// A log-out gives a program about two seconds: asked to end by a signal with its box open
// (a unit that gives no answer, lost) and a lift handed over a moment before to a unit that
// never answers (its requests and cancelled subscriptions never acknowledged) the real
// program is gone within one second. Its own waits on that path are bounded (the box ended
// at once, the frame gone as soon as the box's loop has returned, the lifts' last messages
// 300 ms together), so the second holds on a loaded machine.
TEST_F(KordaleFaults, TheProgramEndsWithinASecondOfASignalWithItsBoxOpen)
{
    CLiftUnit& unit = StartUnit();
    const std::unique_ptr<Child> started = StartProgramWithItsBoxOpen(unit);
    ASSERT_NE(started, nullptr) << Log();
    Child& monitor = *started;
    const size_t mark = Log().size();
    Child second(Program("Kordale"), {"enu", "-g4712", "-e::1", "-h" + std::to_string(m_Quiet.Port()), "-lQuiet"},
                 ProgramEnv());
    ASSERT_EQ(second.Wait(std::chrono::seconds(20)), 0) << "hands its lift over";
    ASSERT_TRUE(PumpUntil([&] { return m_Quiet.Heard(); }, std::chrono::seconds(20)))
        << "the running copy took the lift over: " << Log().substr(mark);
    const auto begin = std::chrono::steady_clock::now();
    ::kill(monitor.Pid(), SIGTERM);
    EXPECT_EQ(monitor.Wait(std::chrono::seconds(10)), 0) << "ends well, with its box open: " << Log();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    RecordProperty("seconds_to_end", std::to_string(took));
    // A sanitizer's build runs the program many times slower, its start and end included: the
    // bound is the plain program's.
    if (kPlainBuild) {
        EXPECT_LT(took, 1.0) << "from the signal to the end";
    }
    EXPECT_NE(Log().find("End asked"), std::string::npos);
    EXPECT_NE(Log().rfind("Stop PID"), std::string::npos);
    EXPECT_FALSE(BlockExists(BlockPath()));
}
