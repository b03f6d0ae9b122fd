// The monitor run in-process under Xvfb as its starters launch it: it follows a lift over
// V7 from the stand-in unit, sends its cabin to a floor, takes the lifts of later
// launches (the real program started again) and refuses a shared block it cannot trust.
#include "../KordaleAppTest.h"
#include "DrivLift.h"

#include <wx/combobox.h>
#include <wx/button.h>
#include "KordaleApp.h"
#include "KordaleEvents.h"
#include "KordaleFrame.h"
#include "KordaleInfoMsg.h"
#include "LiftImages.h"
#include "KordaleRes.h"

#include "LiftUnit.h"
#include "MonitorExt.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"

#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/imagpng.h>
#include <wx/menu.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <thread>

wxIMPLEMENT_APP_NO_MAIN(KordaleApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Kordale"), true);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

// The items of the last pop-up menu (the menu seam records them).
std::vector<wxString> s_MenuItems;
// The display's clock for the tips.
KordaleDisplay::Clock::time_point s_Clock;

std::vector<unsigned char> LiftStatus(int floor, int doorA, int motion, int mode, int load)
{
    std::vector<unsigned char> f(15, 0);
    f[2] = static_cast<unsigned char>(floor);
    f[3] = static_cast<unsigned char>(doorA);
    f[4] = 4;
    f[5] = static_cast<unsigned char>(motion);
    f[8] = static_cast<unsigned char>(mode);
    f[9] = static_cast<unsigned char>(load);
    f[10] = 0x19;
    return f;
}

// The status reply of a unit with extended status: power on and moving, door open, going
// up, floor 4, mode 2, a call on floor 3 and a command for floor 1.
std::vector<unsigned char> BusStatus()
{
    std::vector<unsigned char> c(22, 0);
    c[0] = 0x01;  // sensor bit 0: powered
    c[1] = 0x04;  // sensor bit 8: moving
    c[4] = 0x03;  // extended bits 0 (door open) and 1 (up)
    c[6] = 4;
    c[7] = 2;
    c[12] = 0x04;
    c[16] = 0x01;
    return c;
}

std::vector<unsigned char> Calls(uint64_t cmd, uint64_t upA, uint64_t downA)
{
    std::vector<unsigned char> f(40, 0);
    for (int i = 0; i < 8; ++i) {
        f[i] = static_cast<unsigned char>(cmd >> (8 * i));
        f[8 + i] = static_cast<unsigned char>(upA >> (8 * i));
        f[16 + i] = static_cast<unsigned char>(downA >> (8 * i));
    }
    return f;
}

class KordaleGui : public KordaleAppTest
{
protected:
    KordaleGui() : KordaleAppTest("kordale_gui") {}

    void TearDown() override
    {
        KordaleAppTest::TearDown();
        KordaleDisplay::s_PopupMenu = s_RealPopup;
        KordaleDisplay::s_Now = s_RealNow;
        KordaleFrame::s_ScreenArea = s_RealScreen;
        if (m_Quiet >= 0)
            close(m_Quiet);
        m_Quiet = -1;
    }

    static inline const auto s_RealPopup = KordaleDisplay::s_PopupMenu;
    static inline const auto s_RealNow = KordaleDisplay::s_Now;
    static inline const auto s_RealScreen = KordaleFrame::s_ScreenArea;

    // A relay port that takes the monitor's requests and never answers: its lifts stay
    // as the test shows them.
    std::string QuietPort()
    {
        if (m_Quiet < 0) {
            m_Quiet = socket(AF_INET6, SOCK_DGRAM, 0);
            int off = 0;
            setsockopt(m_Quiet, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_any;
            bind(m_Quiet, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        sockaddr_in6 a{};
        socklen_t len = sizeof a;
        getsockname(m_Quiet, reinterpret_cast<sockaddr*>(&a), &len);
        return "-v" + std::to_string(ntohs(a.sin6_port));
    }
    int m_Quiet = -1;

    void StartUnit()
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        uo.reportMs = 200;
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(m_Ext);
        m_Unit->SetSubMessage(1, LiftStatus(5, 2, 4, 3, 100));
        m_Unit->SetSubMessage(3, {0x01, 0, 0, 0, 0});
        m_Unit->SetSubMessage(4, Calls(1u << 1, 1u << 3, 0));
        m_Unit->Start();
    }

    std::vector<std::string> V7Args(const std::string& name)
    {
        return {"-g4711", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-l" + name, "-f-1;1;2;3;4;5", "-b1"};
    }

    // The child's exit status, pumping the running copy's events meanwhile.
    static int WaitPumping(Child& child)
    {
        std::atomic<int> status{-2};
        std::thread waiter([&] { status = child.Wait(); });
        PumpUntil([&] { return status != -2; }, std::chrono::seconds(30));
        waiter.join();
        return status;
    }

    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Kordale/bad/C0000001.log"); }

    // One more lift on a console relay that does not answer: what it shows is set by the test.
    static CLift* AddQuietLift(int code, const wchar_t* name, const wchar_t* text, const wchar_t* floors, int bottom)
    {
        KordaleParams p = App().Params();
        p.CodLift = code;
        p.Ident = 0;
        p.NameLift = name;
        p.TextLift = text;
        p.Floors = floors;
        p.Bottom = bottom;
        p.AddrDisp = in6_addr{};
        App().AddLift(p);
        return App().Table().GetLift(App().Table().Count() - 1);
    }

    struct Shown
    {
        int levels = 5, cur = 1, door = 4, move = 4, load = 0, mode = 0, powerOff = 0;
        std::vector<int> bits;
        uint64_t upA = 0, downA = 0, upB = 0, downB = 0, cmd = 0;
    };
    static void Show(CLift* lift, const Shown& s)
    {
        CLiftState& st = lift->State;
        st.Levels = s.levels;
        st.CurLvl = s.cur;
        st.Door = s.door;
        st.Move = s.move;
        st.Load = s.load;
        st.Mode = s.mode;
        st.ModeKnown = true;
        st.PowerOff = s.powerOff;
        st.Sost.m_Len = 8;
        st.Sost.m_Info.m_Len = 2;  // the unit's state and the controller's information bits
        for (int b : s.bits)
            st.Sost.setBit(b);
        st.CallComm.Set(s.upA, s.downA, s.upB, s.downB, s.cmd);
        st.Reported = true;
        App().Relayout = true;
        App().Frame()->Post(ID_RESIZE);
    }

    // The display drawn into a picture of its own size.
    static wxImage Drawn()
    {
        KordaleDisplay* d = App().Frame()->Display();
        const wxSize size = d->GetClientSize();
        wxBitmap bmp(size.x, size.y, 24);
        {
            wxMemoryDC dc(bmp);
            if (App().RowMode())
                d->OnDrawEx(dc);
            else
                d->OnDraw(dc);
        }
        return bmp.ConvertToImage();
    }

    std::shared_ptr<CMonitorExt> m_Ext = std::make_shared<CMonitorExt>(std::make_shared<CUnitBusModel>());
    std::unique_ptr<CLiftUnit> m_Unit;
};

}  // namespace

TEST_F(KordaleGui, FollowsAV7LiftAndSendsItsCabinToAFloor)
{
    StartUnit();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start(V7Args("Лифт 1")));
    EXPECT_EQ(getenv("TAVR_UNIT_KEY"), nullptr);
    ASSERT_EQ(App().Table().Count(), 1);
    CLift* lift = App().Table().GetLift(0);
    // The unit's device information shows it offers reports: the monitor subscribes.
    ASSERT_TRUE(PumpUntil([&] { return !m_Unit->Subscriptions().empty(); }));
    const auto subs = m_Unit->Subscriptions();
    EXPECT_EQ(subs[0].types, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(PumpUntil([&] { return lift->State.CurLvl == 5 && lift->State.CallComm.TestCmd(2); }));
    EXPECT_EQ(lift->State.Levels, 5);
    EXPECT_EQ(lift->State.Door, 3);
    EXPECT_EQ(lift->State.Load, 2);
    EXPECT_EQ(lift->State.Mode, 3);
    EXPECT_TRUE(lift->State.CallComm.TestAskUpA(4));

    // A change of the unit reaches the display.
    m_Unit->SetSubMessage(1, LiftStatus(2, 4, 130, 3, 0));
    ASSERT_TRUE(PumpUntil([&] { return lift->State.CurLvl == 2 && lift->State.Move == 3; }));
    EXPECT_EQ(lift->State.Door, 4);
    Shot(App().Frame(), "kordale_v7_ru");

    // A right click in floor 4's cell offers to send the cabin there (the floor named
    // "3"); the floor sent is the one under the pointer.
    KordaleDisplay* display = App().Frame()->Display();
    ASSERT_TRUE(PumpUntil([&] { return App().Geometry().IsSizeDisp; }));
    const CShaft at = display->ShaftOf(lift);
    const int cell4 = CDisplayRules::CellTop(at.box, lift->Levels(), 4, App().Geometry().StepLvl);
    KordaleDisplay::s_PopupMenu = [](wxWindow*, wxMenu& menu, const wxPoint&) {
        for (wxMenuItem* item : menu.GetMenuItems())
            s_MenuItems.push_back(item->GetItemLabelText());
        return 10016;
    };
    s_MenuItems.clear();
    display->OnRMouseDown(wxPoint(at.box.x + 20, cell4 + 5));
    EXPECT_EQ(lift->SelFloor, 4);
    ASSERT_EQ(s_MenuItems.size(), 3u);
    EXPECT_EQ(s_MenuItems[0], wxString::FromUTF8("Удалить отображение лифта"));
    EXPECT_EQ(s_MenuItems[2], wxString::FromUTF8("Переместить лифт на этаж 3"));
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->Moves() == std::vector<int>{4}; }));
    EXPECT_EQ(Log().find(kKey), std::string::npos) << "the unit key never reaches the log";
}

TEST_F(KordaleGui, FollowsARelayLiftByItsConsoleCode)
{
    auto model = std::make_shared<CUnitBusModel>();
    model->SetLiftStatus(BusStatus());
    CUtilRelay relay(model);
    relay.Start();
    ASSERT_TRUE(Start({"enu", "-d17", "-v" + std::to_string(relay.Port()), "-lRelay lift", "-iLB 7"}));
    CLift* lift = App().Table().GetLift(0);
    ASSERT_TRUE(PumpUntil([&] { return lift->State.CurLvl == 4; }));
    EXPECT_EQ(lift->State.LvlExt, 2);
    EXPECT_EQ(lift->State.Levels, 4);
    EXPECT_EQ(lift->State.Move, 2);
    EXPECT_EQ(lift->State.Door, 3);
    EXPECT_EQ(lift->State.Mode, 2);
    EXPECT_TRUE(lift->State.CallComm.TestAsk(3));
    EXPECT_TRUE(lift->State.CallComm.TestCmd(1));
    const CUtilRelay::Stats st = relay.GetStats();
    ASSERT_FALSE(st.destinations.empty());
    EXPECT_EQ(st.destinations[0], 17) << "the console's relay is addressed by lift code";
    Shot(App().Frame(), "kordale_relay_en");

    // The relay closing the link removes the lift, and with the last lift the program ends.
    relay.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return App().Table().Count() == 0; }));
    m_Running = false;
    App().OnExit();
}

TEST_F(KordaleGui, ALaterLaunchHandsItsLiftToTheRunningCopy)
{
    StartUnit();
    ASSERT_TRUE(Start({"enu", "-d1002", "-v40123", "-lFirst"}));
    ASSERT_EQ(App().Table().Count(), 1);
    Child second(Program("Kordale"), {"-g4711", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-lSecond", "-m"},
                 {{"HOME", m_Home.Path()}, {"USER", m_User}, {"TAVR_UNIT_KEY", kKey}});
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(WaitPumping(second), 0) << "a launch that handed its lift over ends well";
    ASSERT_TRUE(PumpUntil([&] { return App().Table().Count() == 2; }));
    CLift* lift = App().Table().GetLift(1);
    EXPECT_EQ(lift->P.NameLift, DBString(L"Second"));
    EXPECT_EQ(lift->P.Key, DBString(kKey)) << "the key travels through the block";
    EXPECT_FALSE(App().RowMode()) << "the row mode stays that of the running copy";
    ASSERT_TRUE(PumpUntil([&] { return lift->State.CurLvl == 5; }));
    EXPECT_TRUE(PumpUntil([&] { return Log().find("Add new lift") != std::string::npos; }));

    // The same lift again adds nothing and says why.
    Child third(Program("Kordale"), {"-d1002", "-v40123"}, {{"HOME", m_Home.Path()}, {"USER", m_User}});
    EXPECT_EQ(WaitPumping(third), 0);
    ASSERT_TRUE(PumpUntil([&] { return Log().find("CodLift already in use 1002") != std::string::npos; }));
    EXPECT_EQ(App().Table().Count(), 2);
    Shot(App().Frame(), "kordale_two_lifts_en");

    // The control dialog, modal: two terminal devices in the chooser, outputs by the mask;
    // a dispatcher call keeps the chooser disabled; Escape twice ends the loop once.
    lift->Terminals = {{7, L"Hall"}, {123, L"Roof"}};
    lift->Outs[3] = CLiftOut{false, L"Fan on", L"Fan off", L"Switch the fan on", L"Switch the fan off"};
    lift->Outs[5] = CLiftOut{};
    lift->State.Sost.setBit(10);
    int escapes = 0;
    wxTheApp->CallAfter([&] {
        DrivLift* driv = App().Driv();
        ASSERT_NE(driv, nullptr);
        EXPECT_TRUE(driv->IsModal());
        EXPECT_TRUE(driv->TalkButton(0)->IsEnabled());
        EXPECT_TRUE(driv->TalkButton(1)->IsEnabled());
        ASSERT_NE(driv->Chooser(), nullptr);
        EXPECT_EQ(driv->Chooser()->GetCount(), 2u);
        EXPECT_EQ(driv->Chooser()->GetString(1), "123 Roof");
        EXPECT_FALSE(driv->Chooser()->IsEnabled()) << "a dispatcher call holds the intercom";
        driv->OnUpdateDate();
        EXPECT_FALSE(driv->Chooser()->IsEnabled());
        ASSERT_NE(driv->OutButton(2), nullptr);
        ASSERT_NE(driv->OutButton(4), nullptr);
        EXPECT_EQ(driv->OutButton(3), nullptr);
        EXPECT_EQ(driv->OutButton(2)->GetLabel(), "Fan on");
        EXPECT_EQ(driv->OutButton(4)->GetLabel(), "On user output3");
        Shot(driv, "kordale_driv_en");
        for (int i = 0; i < 2; ++i) {
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = WXK_ESCAPE;
            key.SetEventObject(driv);
            driv->GetEventHandler()->ProcessEvent(key);
            ++escapes;
        }
    });
    EXPECT_EQ(App().OpenDriv(lift), CDrivRules::Result);
    EXPECT_EQ(escapes, 2);
    EXPECT_EQ(App().Driv(), nullptr);
}

TEST_F(KordaleGui, ABlockOthersCanReadIsRefusedWithALoggedError)
{
    const std::string path = BlockPath();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 2736), 0);
    ASSERT_EQ(fchmod(fd, 0644), 0);
    close(fd);
    EXPECT_FALSE(Start({"enu", "-d7", "-v5000"}));
    const auto calls = m_Boxes.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.StartsWith("Error while working with shared memory 6")) << calls[0].text;
    // It names the file in the way, for whoever may remove it.
    EXPECT_TRUE(calls[0].text.Contains("Remove the file (its owner or the administrator can):\n" + path))
        << calls[0].text;
    EXPECT_TRUE(PumpUntil([&] { return Log().find("is open to other users") != std::string::npos; })) << Log();
}

TEST_F(KordaleGui, RowModeKeepsTheFramesPlaceBetweenRuns)
{
    ASSERT_TRUE(Start({"enu", "-d5", "-v7000", "-m"}));
    KordaleFrame* f = App().Frame();
    f->SetSize(310, 420);
    f->Move(40, 30);
    Pump();
    f->Destroy();
    Pump();
    App().OnExit();
    m_Running = false;
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath("/Param");
    EXPECT_EQ(config->ReadLong("width", 0), 310);
    EXPECT_EQ(config->ReadLong("height", 0), 420);

    unlink(BlockPath().c_str());
    ASSERT_TRUE(Start({"enu", "-d5", "-v7000", "-m"}));
    EXPECT_EQ(App().Frame()->GetSize(), wxSize(310, 420));
}

namespace {

// The console's structure cache: one team whose first room holds a lift with a V7
// identifier at the bus address 1:2:3:4 (so the address finds the other lift) and the
// console's lift 1002 with two terminal devices and outputs 1 and 4 (4 switched off).
const char* const kConsoleStructure = R"(<?xml version="1.0" encoding="UTF-8"?>
<PULT Name="Team" IdDB="10">
  <DISP Name="Room" IdDB="100">
    <STREET Name="Main" IdDB="200">
      <HOME Name="5" IdDB="300">
        <LIFT Name="V7" Ident="4711" SubNet="1" UM="2" Slot="3" Addr="4" IdDB="900">
          <TabDev><Dev Address="9" Short="Wrong" Full="Not this lift"/></TabDev>
        </LIFT>
        <LIFT Name="A" SubNet="1" UM="2" Slot="3" Addr="4" IdDB="1002">
          <TabOut><Out Number="1" ShortOn="Свет вкл" ShortOff="Свет выкл" LongOn="Включить свет" LongOff="Выключить свет"/><Out Number="4" ShortOn="Fan" Disabl="1"/></TabOut>
          <TabDev><Dev Address="123" Short="Крыша" Full="Roof"/><Dev Address="7" Short="Холл" Full="Hall"/></TabDev>
        </LIFT>
      </HOME>
    </STREET>
  </DISP>
</PULT>
)";

}  // namespace

// The structure file of -w gives the launched lift its terminal chooser and output rows,
// found by console code, by V7 node or by bus address; a file that cannot be read or a
// lift it does not hold leaves the lift without them and says why.
TEST_F(KordaleGui, TheConsolesStructureFileDescribesTheLift)
{
    const std::string file = m_Home.Path() + "/struct.xml";
    tavrtest::WriteFile(file, kConsoleStructure);
    tavrtest::WriteFile(m_Home.Path() + "/broken.xml", "<PULT><DISP>");
    struct Case
    {
        std::vector<std::string> args;
        std::string structFile;
        size_t terminals;
        const char* logged;  // a line of the error log, or null
        bool box;
    };
    const Case cases[] = {
        {{"-d1002", "-v40123"}, file, 2, nullptr, false},
        {{"-s3", "-n1", "-u2", "-a4", "-v40123"}, file, 2, nullptr, false},
        {{"-d55", "-v40123"}, file, 0, "Lift not found in ", false},
        {{"-d1002", "-v40123"}, m_Home.Path() + "/missing.xml", 0, "missing.xml", true},
        {{"-d1002", "-v40123"}, m_Home.Path() + "/broken.xml", 0, "broken.xml", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.structFile);
        m_Boxes.Clear();
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "enu");
        args.push_back("-w" + c.structFile);
        ASSERT_TRUE(Start(args));
        ASSERT_EQ(App().Table().Count(), 1);
        const CLift* lift = App().Table().GetLift(0);
        EXPECT_EQ(lift->Terminals.size(), c.terminals);
        EXPECT_EQ(m_Boxes.Calls().size(), c.box ? 1u : 0u);
        if (c.logged) {
            // The log's own thread writes the line.
            EXPECT_TRUE(PumpUntil([&] { return Log().find(c.logged) != std::string::npos; })) << Log();
        }
        if (c.terminals) {
            EXPECT_EQ(lift->Terminals[0], (std::pair<int, DBString>{7, L"Холл"})) << "ascending addresses";
            ASSERT_EQ(lift->Outs.size(), 2u);
            EXPECT_EQ(lift->Outs.at(1).LongOff, DBString(L"Выключить свет"));
            EXPECT_TRUE(lift->Outs.at(4).Disabled);
        } else {
            EXPECT_TRUE(lift->Outs.empty());
        }
        TearDown();
        m_Running = false;
        SetUp();
    }
}

// The control dialog of a lift described by the console's file, in both languages.
TEST_F(KordaleGui, AWorkersMessageShowsInASelfClosingWindow)
{
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        std::vector<std::string> args = {"-d1002", "-v40123", "-lLift A"};
        if (std::string(lang) == "en")
            args.insert(args.begin(), "enu");
        ASSERT_TRUE(Start(args));
        m_Boxes.Clear();
        // A message from another thread: no modal box, a window over the frame instead.
        const DBString text = _S_(IDS_LINKS_BUSY) + L" 4711";
        std::thread worker([&] { App().BadLog()->Put(text, true); });
        worker.join();
        KordaleInfoMsg* info = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            for (wxWindow* w : App().Frame()->GetChildren())
                if ((info = dynamic_cast<KordaleInfoMsg*>(w)) != nullptr)
                    return true;
            return false;
        }));
        EXPECT_EQ(m_Boxes.Count(), 0u);
        EXPECT_EQ(info->GetTitle(), "Kordale");
        wxString shown = info->Text()->GetLabel();
        EXPECT_GT(shown.Replace("\n", " "), 0) << "wrapped to the window";
        EXPECT_EQ(shown, toWxString(text));
        EXPECT_EQ(info->Text()->GetBackgroundColour(), wxColour(255, 128, 0));
        EXPECT_TRUE(info->Text()->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
        EXPECT_EQ(info->Timer().GetInterval(), 5000);
        EXPECT_TRUE(info->Timer().IsRunning());
        EXPECT_EQ(KordaleInfoMsg::PeriodMs(0), 600000) << "no time given: ten minutes";
        Shot(info, std::string("kordale_info_") + lang);
        EXPECT_TRUE(PumpUntil([&] { return Log().find(toWxString(text).utf8_string()) != std::string::npos; }));
        // Its timer closes it.
        wxWeakRef<wxWindow> alive(info);
        wxTimerEvent tick(const_cast<wxTimer&>(info->Timer()));
        info->GetEventHandler()->ProcessEvent(tick);
        ASSERT_TRUE(PumpUntil([&] { return !alive; }));
        TearDown();
        m_Running = false;
        SetUp();
    }
}

TEST_F(KordaleGui, TheControlDialogShowsTheConsolesTerminalsAndOutputs)
{
    const std::string file = m_Home.Path() + "/struct.xml";
    tavrtest::WriteFile(file, kConsoleStructure);
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        std::vector<std::string> args = {"-d1002", "-v40123", "-lЛифт А", "-w" + file};
        if (std::string(lang) == "en")
            args.insert(args.begin(), "enu");
        ASSERT_TRUE(Start(args));
        CLift* lift = App().Table().GetLift(0);
        wxTheApp->CallAfter([&] {
            DrivLift* driv = App().Driv();
            ASSERT_NE(driv, nullptr);
            ASSERT_NE(driv->Chooser(), nullptr);
            ASSERT_EQ(driv->Chooser()->GetCount(), 2u);
            EXPECT_EQ(driv->Chooser()->GetString(0), wxString::FromUTF8("7 Холл"));
            EXPECT_EQ(driv->Chooser()->GetString(1), wxString::FromUTF8("123 Крыша"));
            ASSERT_NE(driv->OutButton(0), nullptr);
            EXPECT_EQ(driv->OutButton(0)->GetLabel(), wxString::FromUTF8("Свет вкл"));
            Shot(driv, std::string("kordale_driv_struct_") + lang);
            for (int i = 0; i < 2; ++i) {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(driv);
                driv->GetEventHandler()->ProcessEvent(key);
            }
        });
        App().OpenDriv(lift);
        TearDown();
        m_Running = false;
        SetUp();
    }
}

namespace {

wxColour At(const wxImage& img, int x, int y) { return {img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)}; }

// Close to the colour (scaled pictures blend their edges).
bool Near(const wxColour& a, const wxColour& b, int tolerance = 40)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

std::string Rgb(const wxColour& c)
{
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," + std::to_string(c.Blue());
}

bool AnyIn(const wxImage& img, const wxRect& r, const wxColour& c, int tolerance = 10)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (Near(At(img, x, y), c, tolerance))
                return true;
    return false;
}

} // namespace

// The pictures come in three sizes with the steps that follow from them; the list
// positions are the picture numbers, the bell after the 16 mode pictures.
TEST_F(KordaleGui, LiftPicturesInThreeSizes)
{
    ASSERT_TRUE(Start({"enu", "-d5", QuietPort()}));
    struct Case
    {
        int mode, sost, edge, step, width, under;
    };
    for (const Case& c : {Case{0, 32, 48, 34, 100, 48}, Case{1, 24, 32, 26, 92, 32}, Case{2, 12, 16, 14, 80, 16},
                          Case{2, 12, 16, 14, 80, 16}}) {
        App().CreateImage(c.mode);
        const CLayoutGeometry& g = App().Geometry();
        EXPECT_EQ((std::vector<int>{g.ModePic, g.SizeSost, g.SizeMode, g.StepLvl, g.WidthLift, g.HeightMode}),
                  (std::vector<int>{c.mode, c.sost, c.edge, c.step, c.width, c.under}));
        const CLiftImages& img = App().Images();
        ASSERT_EQ(img.ImgSost()->GetImageCount(), 38);
        ASSERT_EQ(img.ImgMode()->GetImageCount(), 17);
        EXPECT_EQ(img.ImgSost()->GetSize(), wxSize(c.sost, c.sost));
        EXPECT_EQ(img.ImgMode()->GetSize(), wxSize(c.edge, c.edge));
        for (int n = 0; n < 38; ++n)
            EXPECT_EQ(img.IndxSost[n], n);
        for (int n = 0; n < 16; ++n)
            EXPECT_EQ(img.IndxMode[n], n);
        EXPECT_EQ(img.IndxAsk, 16);
    }

    // The drawings at their source size: the colours and sizes the pictures are made of.
    const wxImage closed = CLiftImages::StateSource(2), open = CLiftImages::StateSource(3);
    EXPECT_EQ(closed.GetSize(), wxSize(64, 64));
    EXPECT_EQ(CLiftImages::StateSource(6).GetSize(), wxSize(32, 32));
    EXPECT_EQ(CLiftImages::StateSource(12).GetSize(), wxSize(32, 32));
    EXPECT_EQ(CLiftImages::ModeSource(4).GetSize(), wxSize(48, 48));
    EXPECT_EQ(CLiftImages::BellSource().GetSize(), wxSize(32, 32));
    struct Pixel
    {
        wxImage img;
        int x, y;
        wxColour colour;
        const char* what;
    };
    const Pixel pixels[] = {
        {closed, 0, 0, {0, 149, 72}, "frame"},
        {closed, 10, 40, {152, 253, 0}, "left leaf"},
        {closed, 31, 40, {0, 149, 72}, "seam"},
        {open, 3, 40, {152, 253, 0}, "jamb"},
        {open, 5, 40, {0, 149, 72}, "jamb edge"},
        {open, 12, 5, {162, 217, 247}, "opening"},
        {CLiftImages::StateSource(1), 10, 40, {253, 1, 0}, "red leaves"},
        {CLiftImages::StateSource(5), 2, 2, {255, 0, 0}, "no power"},
        {CLiftImages::StateSource(10), 2, 2, {255, 237, 0}, "no information"},
        {CLiftImages::StateSource(11), 2, 2, {255, 0, 0}, "no link"},
        {CLiftImages::StateSource(19), 17, 35, {255, 0, 0}, "red figure"},
        {CLiftImages::StateSource(17), 17, 35, {43, 42, 41}, "large figure"},
        {CLiftImages::StateSource(15), 48, 32, {255, 237, 0}, "up arrow"},
        {CLiftImages::ModeSource(0), 1, 1, {192, 192, 192}, "tile"},
        {CLiftImages::ModeSource(2), 1, 1, {255, 0, 0}, "fire"},
        {CLiftImages::ModeSource(14), 1, 1, {255, 0, 0}, "seismic danger"},
        {CLiftImages::ModeSource(15), 1, 1, {134, 134, 134}, "mode 15 frame"},
        {CLiftImages::BellSource(), 1, 1, {255, 0, 0}, "bell"},
    };
    for (const Pixel& p : pixels)
        EXPECT_TRUE(Near(At(p.img, p.x, p.y), p.colour, 12)) << p.what << ": " << Rgb(At(p.img, p.x, p.y));

    // Every picture on one sheet for a person to look at: the state pictures in rows of
    // ten, then the mode pictures and the bell.
    if (const char* dir = std::getenv("TOOL_SHOT_DIR")) {
        wxImage sheet(10 * 68, 6 * 68 + 2 * 52);
        sheet.SetRGB(wxRect(0, 0, sheet.GetWidth(), sheet.GetHeight()), 255, 255, 255);
        for (int n = 0; n < 38; ++n)
            sheet.Paste(CLiftImages::StateSource(n), (n % 10) * 68, (n / 10) * 68);
        for (int n = 0; n <= 16; ++n)
            sheet.Paste(n < 16 ? CLiftImages::ModeSource(n) : CLiftImages::BellSource(), (n % 10) * 52, 4 * 68 + (n / 10) * 52);
        // The small size the frame shrinks to.
        App().CreateImage(2);
        for (int n = 0; n < 38; ++n)
            sheet.Paste(App().Images().ImgSost()->GetBitmap(n).ConvertToImage(), n * 16, 6 * 68 + 2 * 52 - 40);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        sheet.SaveFile(std::string(dir) + "/kordale_pictures.png", wxBITMAP_TYPE_PNG);
    }
}

// The lift of ten floors in a 320 x 600 display: shaft, floors, cabin, marks and mode
// picture where the rules put them, in the colours of the lift's state.
TEST_F(KordaleGui, TheDisplayDrawsTheLiftWhereItsRulesSay)
{
    ASSERT_TRUE(Start({"enu", "-d5", QuietPort()}));
    CLift* lift = App().Table().GetLift(0);
    Show(lift, {10, 1, 4, 4, 0, 0, 0, {}, 1, 0, 0, 0, 0});
    Pump();
    App().Frame()->Display()->SetSize(320, 600);
    wxImage img = Drawn();
    EXPECT_EQ(Rgb(At(img, 5, 5)), "208,208,208");
    EXPECT_EQ(Rgb(At(img, 40, 300)), "0,128,128") << "the shaft of a good lift";
    EXPECT_EQ(Rgb(At(img, 15, 300)), "0,0,0") << "the shaft's wall";
    EXPECT_TRUE(Near(At(img, 33 + 8, 505 + 16), {152, 253, 0})) << "closed doors at floor 1";
    EXPECT_TRUE(Near(At(img, 33 + 8, 505 - 20), {0, 128, 128})) << "nothing at floor 2";
    EXPECT_TRUE(Near(At(img, 23, 521), {192, 192, 192}, 10)) << "no command for floor 1";
    EXPECT_TRUE(Near(At(img, 69, 510), {255, 128, 0}, 10)) << "an up call on side A";
    EXPECT_EQ(Rgb(At(img, 69, 528)), "0,0,0") << "no down call: the wall";
    EXPECT_TRUE(Near(At(img, 19, 549), {192, 192, 192}, 10)) << "mode picture 0";
    EXPECT_TRUE(AnyIn(img, wxRect(72, 515, 10, 12), {255, 0, 0})) << "a floor with a call has its name on red";
    {
        // A unit that has not told its mode has no mode picture ("normal" would be a guess).
        lift->State.ModeKnown = false;
        const wxImage unknown = Drawn();
        EXPECT_FALSE(Near(At(unknown, 19, 549), {192, 192, 192}, 10)) << "no mode picture";
        if (const char* dir = std::getenv("TOOL_SHOT_DIR"))
            unknown.SaveFile(std::string(dir) + "/kordale_drawn_no_mode.bmp", wxBITMAP_TYPE_BMP);
        lift->State.ModeKnown = true;
        img = Drawn();
    }
    if (const char* dir = std::getenv("TOOL_SHOT_DIR"))
        img.SaveFile(std::string(dir) + "/kordale_drawn.png", wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(AnyIn(img, wxRect(90, 560, 40, 30), {0, 0, 0}, 100)) << "the hatched ground";
    EXPECT_TRUE(AnyIn(img, wxRect(20, 231, 70, 1), {0, 0, 0})) << "a floor line";
    EXPECT_TRUE(AnyIn(img, wxRect(20, 231, 70, 1), {0, 128, 128})) << "dotted";
    EXPECT_EQ(lift->State.DrawnCurLvl, 1);
    EXPECT_TRUE(lift->State.DrawnGood);

    // No power, a command for floor 1, a dispatcher call: orange shaft, picture 5, red
    // mark, bell.
    Show(lift, {10, 1, 4, 4, 0, 0, 1, {10}, 0, 0, 0, 0, 1});
    img = Drawn();
    EXPECT_EQ(Rgb(At(img, 40, 300)), "255,128,0");
    EXPECT_TRUE(Near(At(img, 33 + 2, 505 + 2), {255, 0, 0})) << "the no-power picture";
    EXPECT_TRUE(Near(At(img, 23, 521), {255, 0, 0}, 10)) << "a command for floor 1";
    EXPECT_TRUE(Near(At(img, 19, 549), {255, 0, 0}, 10)) << "the bell";
    EXPECT_FALSE(lift->State.DrawnGood);
}

// Tips after a rest of more than a second, the lift's menu, and a lift removed while a
// menu, a question or its control dialog is open: nothing resumes on it.
TEST_F(KordaleGui, TipsMenusAndLiftsRemovedUnderOpenLoops)
{
    ASSERT_TRUE(Start({"enu", "-d5", QuietPort(), "-q::1", "-lFirst"}));
    CLift* first = App().Table().GetLift(0);
    CLift* second = AddQuietLift(6, L"Second", L"B", L"", 0);
    Show(first, {});
    Show(second, {});
    ASSERT_TRUE(PumpUntil([&] { return App().Geometry().IsSizeDisp; }));
    KordaleDisplay* display = App().Frame()->Display();
    const CShaft at = display->ShaftOf(second);
    const wxPoint inSecond(at.box.x + 10, at.box.y + 20);

    // Tips: the pointer has to rest for more than 1.001 s.
    KordaleDisplay::s_Now = [] { return s_Clock; };
    s_Clock = KordaleDisplay::Clock::now();
    display->PosMouse = inSecond;
    display->TimeMouse = s_Clock;
    s_Clock += std::chrono::nanoseconds(1000999999);
    display->OnToolTip();
    EXPECT_EQ(display->TipWnd, nullptr);
    s_Clock += std::chrono::nanoseconds(1);
    display->OnToolTip();
    ASSERT_NE(display->TipWnd, nullptr);
    EXPECT_EQ(display->TipWnd->Text(), "Second\nB");
    Shot(App().Frame(), "kordale_tip_en");
    CToolTip* shown = display->TipWnd;
    display->OnToolTip();
    EXPECT_EQ(display->TipWnd, shown) << "every second tick rebuilds the tip";
    display->OnToolTip();
    EXPECT_NE(display->TipWnd, nullptr);
    display->PosMouse = wxPoint(0, inSecond.y);
    display->OnToolTip();
    display->ClearToolTip();
    EXPECT_EQ(display->TipWnd, nullptr);

    // While a menu is open no tip covers it, however long the pointer rests under it.
    display->PosMouse = inSecond;
    display->TimeMouse = s_Clock;
    s_Clock += std::chrono::seconds(3);
    wxMenu menu;
    wxMenuEvent opened(wxEVT_MENU_OPEN, -1, &menu), closed(wxEVT_MENU_CLOSE, -1, &menu);
    display->GetEventHandler()->ProcessEvent(opened);
    display->OnToolTip();
    EXPECT_EQ(display->TipWnd, nullptr) << "a tip over the open menu";
    display->GetEventHandler()->ProcessEvent(closed);
    display->OnToolTip();
    EXPECT_NE(display->TipWnd, nullptr);
    display->ClearToolTip();

    // A relay lift offers no move; the lift goes while its menu is open: nothing happens.
    KordaleDisplay::s_PopupMenu = [](wxWindow*, wxMenu& menu, const wxPoint&) {
        s_MenuItems.clear();
        for (wxMenuItem* item : menu.GetMenuItems())
            s_MenuItems.push_back(item->GetItemLabelText());
        CLift* lift = wxGetApp().Table().GetLift(1);
        wxGetApp().Frame()->Post(TAVR_LIFT_DEL, 0, static_cast<long>(lift->Serial));
        wxTheApp->ProcessPendingEvents();
        return 10015;
    };
    display->OnRMouseDown(inSecond);
    EXPECT_EQ(s_MenuItems, std::vector<wxString>{"Delete lift display"});
    EXPECT_EQ(App().Table().Count(), 1);
    EXPECT_EQ(m_Boxes.Count(), 0u) << "no question for a lift that is gone";

    // Stale events: an index or a serial that is no longer in the table.
    App().Frame()->Post(ID_DRAW_LIFT, 5);
    App().Frame()->Post(TAVR_LIFT_DEL, 0, 9999);
    Pump();
    EXPECT_EQ(App().Table().Count(), 1);

    // The control dialog ends when its lift is removed; the double click opens it.
    second = AddQuietLift(7, L"Third", L"C", L"", 0);
    Show(second, {});
    ASSERT_TRUE(PumpUntil([&] { return App().Table().Count() == 2; }));
    Pump();
    const CShaft at3 = display->ShaftOf(second);
    const unsigned serial = second->Serial;
    // A lift without the relay's address has no dialog.
    display->OnLButtonDblClk(wxPoint(at3.box.x + 10, at3.box.y + 20));
    EXPECT_EQ(App().Driv(), nullptr);
    second->P.AddrDisp = first->P.AddrDisp;
    bool seen = false;
    wxTheApp->CallAfter([&] {
        seen = App().Driv() != nullptr;
        App().Frame()->Post(TAVR_LIFT_DEL, 0, static_cast<long>(serial));
    });
    display->OnLButtonDblClk(wxPoint(at3.box.x + 10, at3.box.y + 20));
    EXPECT_TRUE(seen);
    EXPECT_EQ(App().Driv(), nullptr);
    EXPECT_EQ(App().FindLift(serial), nullptr);

    // Delete through the menu: asked with the lift's label, removed on Yes.
    CLift* fourth = AddQuietLift(8, L"Fourth", L"D", L"", 0);
    Pump();
    auto inFourth = [&] {
        const CBox box = display->ShaftOf(fourth).box;
        return wxPoint(box.x + 10, box.y + 5);
    };
    KordaleDisplay::s_PopupMenu = [](wxWindow*, wxMenu&, const wxPoint&) { return 10015; };
    m_Boxes.Answer(wxNO);
    display->OnRMouseDown(inFourth());
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "Delete lift display Fourth\nD ?");
    EXPECT_EQ(m_Boxes.Calls()[0].caption, "Kordale");
    EXPECT_EQ(App().Table().Count(), 2);
    m_Boxes.Answer(wxYES);
    display->OnRMouseDown(inFourth());
    EXPECT_EQ(App().Table().Count(), 1);
    EXPECT_EQ(App().Table().GetLift(0), first);
}

// The frame opens at the screen's right edge, stays on top, and fits the lifts to the
// screen: too many floors for the screen's height make the pictures small, too many
// lifts for its width medium.
TEST_F(KordaleGui, TheFrameFitsTheLiftsToTheScreen)
{
    for (const char* lang : {"ru", "en"}) {
        SCOPED_TRACE(lang);
        // As wide as the display the test runs on (its right edge is where the frame goes),
        // lower than any.
        const int width = wxGetDisplaySize().x;
        KordaleFrame::s_ScreenArea = [](const wxWindow*) { return wxRect(0, 0, wxGetDisplaySize().x, 520); };
        std::vector<std::string> args = {"-d5", QuietPort(), "-lЛифт 1", "-f-1;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18",
                                         "-b1"};
        if (std::string(lang) == "en")
            args.insert(args.begin(), "enu");
        ASSERT_TRUE(Start(args));
        KordaleFrame* frame = App().Frame();
        EXPECT_TRUE(frame->HasFlag(wxSTAY_ON_TOP));
        EXPECT_EQ(frame->GetPosition(), wxPoint(width - 200, 0));
        EXPECT_EQ(frame->GetSize(), wxSize(200, 520)) << "600 high, but not taller than the screen";
        CLift* lift = App().Table().GetLift(0);
        Show(lift, {19, 4, 3, 4, 1, 1, 0, {}, 1 << 5, 1 << 9, 0, 0, (1 << 12) | (1 << 2)});
        AddQuietLift(6, L"Лифт 2", L"Подъезд 2 груз.", L"", 0);
        Show(App().Table().GetLift(1), {9, 7, 4, 2, 2, 9, 0, {}, 0, 1 << 3, 0, 0, 1 << 8});
        ASSERT_TRUE(PumpUntil([&] { return App().Geometry().ModePic == 2; }));
        EXPECT_EQ(App().Geometry().StepLvl, 14);
        Shot(frame, std::string("kordale_fit_small_") + lang);
        TearDown();
        m_Running = false;
        SetUp();
    }

    // Ten lifts on a screen 1000 pixels wide: medium pictures, 10 x 92 + 20 = 940.
    KordaleFrame::s_ScreenArea = [](const wxWindow*) { return wxRect(0, 0, 1000, 1000); };
    ASSERT_TRUE(Start({"enu", "-d5", QuietPort()}));
    for (int i = 1; i < 10; ++i)
        AddQuietLift(10 + i, L"L", L"", L"", 0);
    // The fittings of the lifts' own additions place and grow the frame: no further one is
    // needed for the last lift to be drawn.
    ASSERT_TRUE(PumpUntil([&] { return App().Frame()->GetSize().x == 940; }));
    EXPECT_EQ(App().Geometry().ModePic, 1);
    EXPECT_EQ(App().Frame()->GetPosition().x, 60) << "the right edge at the screen's";
}

// Several lifts in different states, in one row and in rows, in both languages.
TEST_F(KordaleGui, SeveralLiftsInBothLanguagesAndLayouts)
{
    for (const char* lang : {"ru", "en"})
        for (bool rows : {false, true}) {
            SCOPED_TRACE(std::string(lang) + (rows ? " rows" : " single row"));
            std::vector<std::string> args = {"-d5", QuietPort(), "-lЛифт 1", "-iПодъезд 1", "-f-2;-1;1;2;3;4;5;6",
                                             "-b2"};
            if (std::string(lang) == "en")
                args.insert(args.begin(), "enu");
            if (rows)
                args.push_back("-m");
            ASSERT_TRUE(Start(args));
            if (rows) {
                // The operator sizes the frame: four lifts to a row.
                App().Frame()->SetSize(1000, 0, 440, 900);
                Pump();
            }
            // At rest, doors closed, calls on two floors, a command.
            Show(App().Table().GetLift(0), {8, 3, 4, 4, 0, 0, 0, {}, 1 << 4, 1 << 6, 1 << 1, 0, 1 << 7});
            // Moving up with a large load, commands on the way.
            AddQuietLift(6, L"Лифт 2", L"2", L"", 0);
            Show(App().Table().GetLift(1), {9, 4, 4, 2, 2, 9, 0, {}, 0, 0, 0, 1 << 2, (1 << 6) | (1 << 8)});
            // Doors open with an overload, fire mode.
            AddQuietLift(7, L"Лифт 3", L"Грузовой", L"", 0);
            Show(App().Table().GetLift(2), {6, 1, 3, 4, 3, 2, 0, {}, 0, 0, 0, 0, 0});
            // No power and a dispatcher call.
            AddQuietLift(8, L"Лифт 4", L"4", L"", 1);
            Show(App().Table().GetLift(3), {7, 2, 4, 4, 0, 3, 1, {10}, 0, 0, 0, 0, 0});
            // No link.
            AddQuietLift(9, L"Лифт 5", L"5", L"", 0);
            Show(App().Table().GetLift(4), {5, 5, 4, 4, 0, 11, 0, {42}, 0, 0, 0, 0, 0});
            ASSERT_TRUE(PumpUntil([&] { return App().Table().Count() == 5; }));
            ASSERT_TRUE(PumpUntil([&] {
                Pump();
                return App().Geometry().IsSizeDisp && (!rows || App().Table().Row(1).Lifts.size() == 1);
            }));
            const std::string name = std::string("kordale_lifts_") + (rows ? "rows_" : "") + lang;
            Shot(App().Frame(), name);
            const wxImage img = Drawn();
            // The no-link lift shows its picture: a red square in its shaft.
            CLift* noLink = App().Table().GetLift(4);
            const CShaft at = App().Frame()->Display()->ShaftOf(noLink);
            const int addBottom = rows ? App().Table().Row(noLink->Row).MaxBottomValue : App().Table().s_MaxBottom;
            const int y = CDisplayRules::IconY(App().Geometry(), at.base, 5, 5 + addBottom);
            EXPECT_TRUE(Near(At(img, at.cabinX + 2, y + 2), {255, 0, 0})) << Rgb(At(img, at.cabinX + 2, y + 2));
            TearDown();
            m_Running = false;
            SetUp();
        }
}
