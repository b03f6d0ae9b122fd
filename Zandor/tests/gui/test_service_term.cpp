// The terminal-device dialog end to end: a console logged in to the stand-in dispatch
// server through an entry that reaches units directly, its own V7 link to the stand-in lift
// unit on the server's address and unit port. The dialog titles the unit with its model and
// firmware and lists its devices; refusals, a silent unit and a lost link end it with their
// texts; a Disp server (no unit port) sends nothing; the list's tools start by argument
// list with the key in their environment, and only with their rights.
#include "CloudSim.h"
#include "DispServer.h"
#include "LiftUnit.h"
#include "TermDevExt.h"

#include "ZandorCore.h"
#include "base/InstallKeys.h"
#include "base/Utils.h"
#include "cmodel/CloudStrPult.h"
#include "disp/ConnectCFG.h"
#include "frame/ConsoleWindows.h"
#include "frame/ZandorFrame.h"
#include "intercom/ListIntercom.h"
#include "lift/LiftMenu.h"
#include "service/ServiceHost.h"
#include "service/TermDevices.h"
#include "session/ConsoleCore.h"
#include "support/LoopbackSocket.h"
#include "support/TestHome.h"
#include "support/V7Packets.h"
#include "support/ZandorTestSupport.h"
#include "LiveConsole.h"
#include "LiveWindows.h"
#include "test_users_gui.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

using namespace userstest;
using service::CDialListTerm;
using service::CListTerm;

namespace {

const char* const s_Key = "0123456789ABCDEF0123456789ABCDEF";
constexpr int s_Node = 4321;

class TermDevices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        ::unsetenv(CConsoleCore::s_PasswordEnv);
        CDialListTerm::s_Timing = service::CTermTiming{40, 20, 100};
        CLiftUnitOptions o;
        o.node = s_Node;
        o.key.Set(DBString(s_Key).c_str());
        unit = std::make_unique<CLiftUnit>(o);
        ext = std::make_shared<CTermDevExt>();
        CTermDevExt::Options t;
        t.devices = {{7, 1, {0, 9, 1}}, {3, 2, {1, 2, 3}}};
        ext->SetOptions(t);
        unit->SetExt(ext);
        unit->Start();
        live.server = std::make_unique<CDispServer>();
        for (const char* line : {"user login=admin password=\"Adm-1\" admin=1 prefix=\"T1\"",
                                 "user login=disp password=\"Pass-12\"", "gen teams=1 rooms=1 streets=1 houses=1 lifts=2"})
            ASSERT_EQ(live.server->Execute(line).rfind("OK", 0), 0u) << line;
        live.server->Start();
    }
    void TearDown() override
    {
        ui.Close(live);
        live.Stop();
        unit->Stop();
        CDialListTerm::s_Timing = service::CTermTiming{};
    }

    // The administrator through a server entry that reaches units directly (or a Disp one).
    void Login(bool direct = true, bool english = true)
    {
        const int port = unit->Port();
        live.WriteList([direct, port](CServerCFG& e) {
            if (!direct)
                return;
            e.TypServer = typServerServer;
            e.Team = L"T1";
            e.PortKelvar = port;
        });
        live.login = direct ? L"admin" : L"disp";
        live.password = direct ? L"Adm-1" : L"Pass-12";
        ui.Open(live, english);
        lift = static_cast<CLift*>(live.console->Model()->m_team->m_LiftList.at(0));
        lift->m_Ident.Set(s_Node, 0);
        lift->m_key.Set(DBString(s_Key).c_str());
    }

    // Opens the dialog from the lift's menu and runs the step in its modal loop.
    void Open(users::CModalScript::Step step)
    {
        users::CModalScript script({std::move(step)});
        CLiftMenu::DoCommand(*lift, CLiftMenu::cmdTermDevises, ui.Frame());
        EXPECT_EQ(script.Abandoned(), 0);
    }

    // Pumps until the dialog has ended.
    static bool Ended(wxDialog& d, int ms = 10000)
    {
        return zandorgui::Until([&] { return !d.IsModal(); }, ms);
    }

    // Every line of the console's error log so far.
    std::string BadLog() const
    {
        std::string all;
        std::error_code ec;
        for (const auto& f : std::filesystem::recursive_directory_iterator(home.Path() + "/TAVR/logs/Zandor/bad", ec))
            if (f.is_regular_file())
            {
                std::ifstream in(f.path());
                all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        return all;
    }

    static std::vector<wxString> Column(wxListCtrl* l, int c)
    {
        std::vector<wxString> v;
        for (long r = 0; r < l->GetItemCount(); ++r)
            v.push_back(l->GetItemText(r, c));
        return v;
    }

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    zandorgui::LiveWindows ui;
    std::unique_ptr<CLiftUnit> unit;
    std::shared_ptr<CTermDevExt> ext;
    CLift* lift = nullptr;
    TavrMessageBoxScript boxes;
};

}  // namespace

TEST_F(TermDevices, TheUnitIsTitledWithItsFirmwareAndItsDevicesListedInOrder)
{
    Login();
    Open([&](wxDialog& window) {
        auto& d = dynamic_cast<CDialListTerm&>(window);
        ASSERT_TRUE(zandorgui::Until([&] { return d.List()->GetItemCount() == 2 && d.GetTitle().EndsWith("2.4.17"); },
                                     10000))
            << d.GetTitle().utf8_string();
        CDev model(false);
        model.m_Typ = 14;
        model.m_Vers = 5;
        EXPECT_EQ(d.GetTitle(), _W_(30239) + " 4321 " + toWxString(model.TypLB()) + " 2.4.17");
        EXPECT_EQ(Column(d.List(), 0), (std::vector<wxString>{"3", "7"}));
        EXPECT_EQ(Column(d.List(), 1)[0], toWxString(CDev::TypTerm7(static_cast<CDev::typTerm7>(2), nullptr)));
        EXPECT_EQ(Column(d.List(), 1)[1], " (1)");
        EXPECT_EQ(Column(d.List(), 2), (std::vector<wxString>{"1.2.3", "0.9.1"}));
        EXPECT_TRUE(d.Devices().Find(7));
        EXPECT_FALSE(d.Devices().Find(4));

        // A new pass after a device's firmware changed: the list is rebuilt with it.
        CTermDevExt::Options o = ext->GetOptions();
        o.devices[0].firmware[1] = 10;
        ext->SetOptions(o);
        const int asks = ext->Asks();
        EXPECT_EQ(d.List()->MenuAt(wxPoint(5, 300)), (std::vector<int>{CListTerm::s_Refresh}));
        d.List()->Command(CListTerm::s_Refresh);
        EXPECT_TRUE(zandorgui::Until([&] { return ext->Asks() == asks + 3; }, 10000));
        ASSERT_TRUE(zandorgui::Until([&] { return Column(d.List(), 2) == std::vector<wxString>{"1.2.3", "1.0.1"}; },
                                     10000));
        CloseBox(d);
    });
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText().utf8_string();
    // Closing says goodbye to the unit.
    EXPECT_TRUE(unit->WaitStats([](const CLiftUnit::Stats& s) { return s.closed >= 1; }, 5000));
    // Each packet the dialog's link sent and took is a line of the error log, with its
    // direction and the unit.
    const std::string who = std::to_string(s_Node) + ".";
    EXPECT_TRUE(zandorgui::Until(
        [&] {
            const std::string log = BadLog();
            return log.find("> " + who) != std::string::npos && log.find("< " + who) != std::string::npos;
        },
        10000))
        << BadLog();
}

TEST_F(TermDevices, RefusalsSilenceAndALostLinkEndTheDialogWithTheirTexts)
{
    Login();
    const struct
    {
        int refusal;
        bool silentUnit, silent;
        int text;
    } cases[] = {
        {1, false, false, 30240},
        {7, false, false, 30241},
        // Another reason is ignored; nothing else answers, so the wait ends it.
        {2, false, false, 30243},
        // The devices answer, the unit does not.
        {0, true, false, 30243},
        // Nothing answers and nothing is acknowledged: the link is judged lost before the
        // wait ends (its 12 ticks made longer than the link's five repeats).
        {0, false, true, 30242},
    };
    for (const auto& c : cases)
    {
        CTermDevExt::Options o = ext->GetOptions();
        o.refusal = c.refusal;
        o.silentUnit = c.silentUnit;
        ext->SetOptions(o);
        unit->SetSilent(c.silent);
        CDialListTerm::s_Timing.tickMs = c.silent ? 400 : 40;
        boxes.Clear();
        Open([&](wxDialog& window) {
            auto& d = dynamic_cast<CDialListTerm&>(window);
            EXPECT_TRUE(Ended(d)) << c.text;
            // The title gains at most 11 dots.
            int dots = 0;
            for (size_t p = d.GetTitle().find(" ."); p != wxString::npos; p = d.GetTitle().find(" .", p + 1))
                ++dots;
            EXPECT_LE(dots, 11);
            if (c.silentUnit)
            {
                EXPECT_EQ(d.Devices().Size(), 2);
            }
        });
        ASSERT_EQ(boxes.Count(), 1u) << c.text;
        EXPECT_EQ(boxes.LastText(), _W_(static_cast<unsigned short>(c.text))) << c.text;
        EXPECT_NE(boxes.Calls()[0].style & wxICON_WARNING, 0);
    }
}

// The dialog's link to the unit against copies of what the unit sent and of every
// acknowledgement: from another port of its address, from another address; each is dropped
// and leaves the link with the unit. A packet the unit has not sent before, from another
// port, does not move the link by itself either; the unit's acknowledgement from there of
// the challenge the link sent there does (a unit restarted on a new port).
TEST_F(TermDevices, CopiesNeverMoveTheLinkTheUnitsAcknowledgementFromItsNewPortDoes)
{
    Login();
    Open([&](wxDialog& window) {
        auto& d = dynamic_cast<CDialListTerm&>(window);
        ASSERT_TRUE(zandorgui::Until([&] { return d.Devices().Size() == 2; }, 10000));
        CReceivV7& recv = *d.Sender().GetReceiv();
        CKeySys key;
        key.Set(DBString(s_Key).c_str());
        auto packet = [&](unsigned char mark) {
            return tavrtest::UnitStatePacket(CIdentV7(s_Node, 0), recv.m_Ident, key, mark);
        };
        auto port = [&] { return tavrtest::LinkPort(d.Sender()); };
        const int unitPort = port();
        const auto taken = packet(1);
        ASSERT_TRUE(unit->SendRaw(taken));
        zandorgui::Until([] { return false; }, 200);
        const tavrtest::WaitUntil wait = [](const std::function<bool()>& done) { return zandorgui::Until(done, 5000); };
        tavrtest::ExpectCopiesDropped(recv, d.Sender(), taken, key, wait,
                                      [&](const std::vector<unsigned char>& b) { unit->SendRaw(b); });
        EXPECT_EQ(port(), unitPort);
        tavrtest::ExpectTheUnitFollowedOnceItAcknowledges(recv, d.Sender(), packet(2), key, wait);
        EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText().utf8_string();
        d.Close();
        EXPECT_TRUE(Ended(d));
    });
}

TEST_F(TermDevices, ADispServerNamesNoUnitPortAndNothingIsSent)
{
    Login(false);
    const int received = unit->GetStats().received;
    Open([&](wxDialog& window) { EXPECT_TRUE(Ended(dynamic_cast<CDialListTerm&>(window))); });
    EXPECT_EQ(boxes.LastText(), _W_(30249));
    EXPECT_NE(boxes.Calls().at(0).style & wxICON_ERROR, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(unit->GetStats().received, received);
}

TEST_F(TermDevices, ToolsStartByArgumentListWithTheKeyInTheirEnvironmentAndOnlyWithTheirRights)
{
    // Stand-ins of the two tools record their arguments and the key they were given.
    const std::string bin = home.Path() + "/bin";
    ::mkdir(bin.c_str(), 0700);
    for (const char* tool : {"Idrellan", "Ambrel"})
    {
        const std::string path = bin + "/" + tool;
        std::ofstream f(path);
        f << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << path << ".args\"\necho \"$TAVR_UNIT_KEY\" > \""
          << path << ".key\"\n";
        f.close();
        ::chmod(path.c_str(), 0700);
    }
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + path).c_str(), 1);
    auto read = [](const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    };

    Login();
    Open([&](wxDialog& window) {
        auto& d = dynamic_cast<CDialListTerm&>(window);
        ASSERT_TRUE(zandorgui::Until([&] { return d.List()->GetItemCount() == 2; }, 10000));
        EXPECT_EQ(d.List()->MenuForRow(1),
                  (std::vector<int>{CListTerm::s_Refresh, CListTerm::s_LoadIdrex, CListTerm::s_LoadBattery}));
        EXPECT_EQ(d.List()->Chosen(), 7);
        d.List()->Command(CListTerm::s_LoadIdrex);
        d.List()->Command(CListTerm::s_LoadBattery);
        ASSERT_TRUE(zandorgui::Until([&] { return read(bin + "/Ambrel.key").size() == 1 && read(bin + "/Idrellan.key").size() == 1; },
                                     10000));
        // A lift outside every group of the user: no tool is offered or started.
        const int access = lift->m_Access;
        lift->m_Access = 0;
        EXPECT_EQ(d.List()->MenuForRow(1), (std::vector<int>{CListTerm::s_Refresh}));
        ::unlink((bin + "/Ambrel.key").c_str());
        d.List()->Command(CListTerm::s_LoadBattery);
        EXPECT_NE(boxes.LastText().Find(toWxString(TAVRCloud::RootA::nameTypAccess(TAVRCloud::RootA::typAccess(15)))),
                  wxNOT_FOUND)
            << boxes.LastText().utf8_string();
        lift->m_Access = access;
        CloseBox(d);
    });
    ::setenv("PATH", path.c_str(), 1);
    const std::string addr = IPv6ToStr(live.console->SessionObj().m_Addr);
    const std::string port = std::to_string(unit->Port());
    EXPECT_EQ(read(bin + "/Idrellan.args"),
              (std::vector<std::string>{"enu", "-l" + addr, "-h" + port, "-i4321", "-d7"}));
    EXPECT_EQ(read(bin + "/Idrellan.key"), (std::vector<std::string>{s_Key}));
    EXPECT_EQ(read(bin + "/Ambrel.args"), (std::vector<std::string>{"enu", "-e" + addr, "-h" + port, "-g4321", "-t7"}));
    // The key never on a command line; the refused start did not run.
    EXPECT_FALSE(std::ifstream(bin + "/Ambrel.key").good());
}

// The intercom editor's check: the terminal-device dialog runs over its own link, and once
// it has closed the entries whose devices did not answer are marked absent.
TEST_F(TermDevices, TheIntercomCheckMarksTheEntriesWhoseDevicesDidNotAnswer)
{
    Login();
    for (int address : {3, 5})
    {
        auto* dev = new TAVRCloud::CTermDevB(&lift->EditTabDev());
        dev->m_Address = address;
        lift->EditTabDev().Insert(dev);
    }
    CDialListIntercom editor(&lift->EditTabDev(), ui.Frame());
    users::CModalScript script({[&](wxDialog& window) {
        auto& d = dynamic_cast<CDialListTerm&>(window);
        ASSERT_TRUE(zandorgui::Until([&] { return d.List()->GetItemCount() == 2; }, 10000));
        CloseBox(d);
    }});
    wxCommandEvent click(wxEVT_BUTTON);
    editor.OnBnClickedTestIntercom(click);
    EXPECT_EQ(script.Abandoned(), 0);
    EXPECT_EQ(editor.List()->Absent(), std::set<int>{5});
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText().utf8_string();
}

namespace {

// The console's service host as a cloud connection would give it: server kind 2, the
// cloud service's address and unit port; everything else the running console's.
class CloudServiceHost : public IServiceHost
{
public:
    CloudServiceHost(IServiceHost& real, int port) : m_Real(real), m_Port(port) {}
    BasePoolThread* Pool() override { return m_Real.Pool(); }
    CBadLog* BadLog() override { return m_Real.BadLog(); }
    CTeam* Team() override { return m_Real.Team(); }
    wxWindow* MainFrame() override { return m_Real.MainFrame(); }
    int TypServer() override { return 2; }
    in6_addr ServerAddr() override { return in6addr_loopback; }
    int UnitPort() override { return m_Port; }
    std::string CloudHost() override { return "cloud.example"; }
    bool ServiceRequests() override { return m_Real.ServiceRequests(); }
    bool IsAdmin() override { return m_Real.IsAdmin(); }
    std::string ServiceUrl() override { return m_Real.ServiceUrl(); }
    SSL_CTX* Tls() override { return m_Real.Tls(); }
    CRequestPort& Port() override { return m_Real.Port(); }
    std::vector<DBString> Reasons() override { return m_Real.Reasons(); }
    DBString UserName() override { return m_Real.UserName(); }
    bool PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text) override
    {
        return m_Real.PutLogMes(flags, icon, lift, numMes, text);
    }
    void PutErrSSL(const DBString& text) override { m_Real.PutErrSSL(text); }

private:
    IServiceHost& m_Real;
    int m_Port;
};

}  // namespace

// Through the cloud service the dialog speaks the cloud channel that carries the lift's key;
// the service passes the packets to the unit and its answers back.
TEST_F(TermDevices, ThroughTheCloudTheUnitAndItsDevicesAnswerInTheCloudChannel)
{
    Login();
    CCloudSimOptions o;
    o.unitNode = s_Node;
    o.unitPort = unit->Port();
    o.unitKey.Set(DBString(s_Key).c_str());
    CCloudSim cloud(o);
    cloud.Start();
    ASSERT_NE(IServiceHost::Get(), nullptr);
    CloudServiceHost host(*IServiceHost::Get(), cloud.PortKey());
    CDialListTerm dialog(*lift, ui.Frame(), host);
    users::CModalScript script({[&](wxDialog& window) {
        auto& d = dynamic_cast<CDialListTerm&>(window);
        EXPECT_TRUE(zandorgui::Until([&] { return d.List()->GetItemCount() == 2 && d.GetTitle().EndsWith("2.4.17"); },
                                     10000))
            << d.GetTitle().utf8_string();
        CloseBox(d);
    }});
    users::RunModal(dialog);
    EXPECT_EQ(script.Abandoned(), 0);
    EXPECT_GT(cloud.Carried(), 0);
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText().utf8_string();
    cloud.Stop();
}

namespace {

class TermShots : public TermDevices, public ::testing::WithParamInterface<bool>
{
};

}  // namespace

// The dialog with the unit titled and its devices listed, in Russian and English (a picture
// into USERS_SHOT_DIR when it is set).
TEST_P(TermShots, TheUnitAndItsDevices)
{
    Login(true, GetParam());
    ASSERT_EQ(g_StringENU, GetParam());
    Open([&](wxDialog& window) {
        auto& d = dynamic_cast<CDialListTerm&>(window);
        ASSERT_TRUE(zandorgui::Until([&] { return d.List()->GetItemCount() == 2 && d.GetTitle().EndsWith("2.4.17"); },
                                     10000));
        std::vector<wxString> texts{d.GetTitle()};
        Texts(&d, texts);
        for (const wxString& t : texts)
            EXPECT_TRUE(g_StringENU || !SpeaksEnglish(t, {})) << t.utf8_string();
        Shoot(&d, "service-terminals");
        CloseBox(d);
    });
    EXPECT_TRUE(boxes.Calls().empty()) << boxes.LastText().utf8_string();
}

INSTANTIATE_TEST_SUITE_P(Languages, TermShots, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Russian"; });
