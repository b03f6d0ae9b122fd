// The control-station keypad run in-process under Xvfb, started with the command lines of
// its starters, against the stand-in relay (as the console starts it) and the stand-in V7
// unit (as the server configurator starts it).
#include "VassenApp.h"
#include "VassenFrame.h"
#include "VassenRes.h"
#include "DeviceSilence.h"

#include "LiftUnit.h"
#include "LiftUnitExt.h"
#include "ToolGuiTest.h"
#include "UtilRelay.h"

#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include "v7/SendV7.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(VassenApp);

using namespace tooltest;
using namespace mecs;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Vassen"), true);

const char* const kKey = "00112233445566778899AABBCCDDEEFF";

CUnitBusOptions Station()
{
    CUnitBusOptions o;
    o.mecsKeypad = true;
    return o;
}

class VassenGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::ResetStringTables();
        ::unsetenv("TAVR_UNIT_KEY");
        ::unsetenv("TAVR_PASSWORD");
    }
    void TearDown() override
    {
        if (VassenFrame* f = Frame())
            f->Destroy();
        Pump();
        App().OnExit();
        tavrtest::ResetStringTables();
    }

    static VassenApp& App() { return wxGetApp(); }
    static VassenFrame* Frame() { return wxGetApp().Frame(); }

    bool Start(std::vector<std::string> args)
    {
        args.insert(args.begin(), "Vassen");
        return App().Start(args);
    }

    void StartByConsole(bool english = false)
    {
        m_Relay.Start();
        std::vector<std::string> args{"-i12", "-v" + std::to_string(m_Relay.Port())};
        if (english)
            args.insert(args.begin(), "enu");
        ASSERT_TRUE(Start(args));
        ASSERT_NE(Frame(), nullptr);
    }

    // The keypad on the V7 stand-in given at `at`: at ::1, as a starter gives its V7 relay,
    // the stand-in stands for the relay too; at 127.0.0.1 it is a unit reached directly.
    void StartByConfigurator(const std::string& at = "::1")
    {
        CLiftUnitOptions uo;
        uo.node = 4711;
        uo.key.Set(DBString(kKey).c_str());
        m_Unit = std::make_unique<CLiftUnit>(uo);
        m_Unit->SetExt(std::make_shared<CUnitBusExt>(m_Model));
        m_Unit->Start();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        ASSERT_TRUE(Start({"-e" + at, "-h" + std::to_string(m_Unit->Port()), "-g4711"}));
        ASSERT_NE(Frame(), nullptr);
    }

    bool WaitLinked()
    {
        return PumpUntil([&] { return Frame() && Frame()->IsLinked() && m_Model->Subscriptions() > 0; });
    }

    std::string Line(int n) const
    {
        const CDisplayState& s = Frame()->Display()->State();
        return wxString(n == 1 ? s.m_Line1 : s.m_Line2).utf8_string();
    }

    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Vassen/bad/C0000001.log"); }

    tavrtest::ScopedHome m_Home;
    const std::string m_Keys = tavrtest::WriteTestKeys();
    TavrMessageBoxScript m_Boxes;
    std::shared_ptr<CUnitBusModel> m_Model = std::make_shared<CUnitBusModel>(Station());
    CUtilRelay m_Relay{m_Model};
    std::unique_ptr<CLiftUnit> m_Unit;
};

}  // namespace

TEST_F(VassenGui, StartedByTheConsoleItWorksTheStationThroughTheRelay)
{
    ::setenv("TAVR_PASSWORD", "Enter42", 1);
    StartByConsole();
    EXPECT_EQ(Frame()->GetTitle(), "Сервисный прибор CodLift:12");
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsLinked(); }));
    EXPECT_EQ(Line(1), "Подключено");
    EXPECT_EQ(Line(2), "Протокол MECS");
    ASSERT_TRUE(WaitLinked());
    // Linking sent the module key (77) before the subscription.
    ASSERT_TRUE(PumpUntil([&] { return !m_Model->Keys().empty(); }));
    EXPECT_EQ(m_Model->Keys()[0], (std::array<int, 4>{13, 1, 0, 0}));
    ASSERT_TRUE(PumpUntil([&] { return Line(1) == "KEY 77          "; })) << Line(1);
    EXPECT_EQ(Line(2), "COUNT 1         ");

    Frame()->Press(keyShift);
    Frame()->Press(key6);  // no second label, still a second code
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() == 2; }));
    EXPECT_EQ(m_Model->Keys().back(), (std::array<int, 4>{18, 1, 0, 0}));
    EXPECT_TRUE(Frame()->IsShift());  // the station's shift stays until pressed again

    // Enter is behind the password; clear is not.
    CPasswordScript passwords;
    passwords.Answer(wxString("Enter42"));
    Frame()->Press(keyEnter);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() == 3; }));
    EXPECT_EQ(m_Model->Keys().back(), (std::array<int, 4>{13, 0, 0, 0}));
    passwords.Answer(wxString("nope"));
    Frame()->Press(keyEnter);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_WRONG_PASSWORD));
    Frame()->Press(keyShift);
    Frame()->Press(keyEnter);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() == 4; }));
    EXPECT_EQ(m_Model->Keys().back(), (std::array<int, 4>{63, 1, 0, 0}));
    EXPECT_EQ(passwords.Asked(), 2);

    Frame()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_TRUE(m_Relay.WaitStats([](const CUtilRelay::Stats& s) { return s.closes >= 1; }));
    EXPECT_EQ(m_Model->Ends(), 1);
    App().OnExit();
    const std::string log = Log();
    EXPECT_NE(log.find(" Vassen -i12 -v" + std::to_string(m_Relay.Port()) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Enter42"), std::string::npos);
}

// A unit that falls silent, over V7 and behind the console's relay: its last display does
// not stand as if it were alive. Past the horizon the display says the link is lost without
// a key being pressed, the line under the keys names the unit and what to check, and the
// unit's next display shows again once it answers.
TEST_F(VassenGui, AUnitThatFallsSilentIsShownLostWithoutAKeyPress)
{
    using std::chrono::milliseconds;
    // Behind the console's relay, over V7 straight to the unit, over V7 behind the starter's
    // V7 relay that reads.
    for (const char* at : {"", "127.0.0.1", "::1"}) {
        const bool v7 = *at != '\0';
        SCOPED_TRACE(v7 ? at : "relay");
        if (v7)
            StartByConfigurator(at);
        else
            StartByConsole(true);
        ASSERT_TRUE(WaitLinked());
        ASSERT_TRUE(PumpUntil([&] { return Line(1) == "KEY 77          "; })) << Line(1);
        const std::size_t keys = m_Model->Keys().size();
        const auto now = std::chrono::steady_clock::now();
        if (v7)
            m_Unit->SetSilent(true);
        else
            m_Model->SetSilent(true);
        Frame()->WatchSilence(now + milliseconds(devsilence::s_WindowGiveUpMs + 100));
        EXPECT_FALSE(Frame()->ShowsLost()) << "the unit is only asked again";
        EXPECT_EQ(Line(1), "KEY 77          ");
        // Past the horizon a V7 link asks the unit's proven places, and the loss waits for
        // those probes' time before it is shown (a relay link's loss is shown at once).
        Frame()->WatchSilence(now + milliseconds(devsilence::s_HorizonMs + 100));
        if (v7) {
            EXPECT_FALSE(Frame()->ShowsLost()) << "shown before the link's probes had their time";
        }
        Frame()->WatchSilence(now + milliseconds(devsilence::s_HorizonMs + 100) + std::chrono::seconds(CSendV7::s_TellLossAfter));
        ASSERT_TRUE(Frame()->ShowsLost());
        // The keypad's own text over the display's two lines, whole.
        EXPECT_EQ(Line(1) + " " + Line(2), _W_(IDS_NO_LINK).utf8_string());
        std::string why;
        if (!v7)
            why = "Not lint with device: the LU of lift code 12 (relay ::1, port " + std::to_string(m_Relay.Port()) +
                  ") did not answer: check that the program that started this one runs and the lift is online";
        else if (std::string(at) == "127.0.0.1")
            why = "Нет связи с устройством: ЛБ 4711 (127.0.0.1, порт " + std::to_string(m_Unit->Port()) +
                  ") не ответил: проверьте адрес, порт и ключ";
        else
            why = "Нет связи с устройством: ЛБ 4711 (ретранслятор ::1, порт " + std::to_string(m_Unit->Port()) +
                  ") не ответил: проверьте, что блок включён и запустившая программа на связи с ним";
        EXPECT_EQ(Frame()->LostLine().utf8_string(), why);
        EXPECT_EQ(m_Model->Keys().size(), keys) << "no key was pressed";
        EXPECT_EQ(m_Boxes.Count(), 0u);
        // The unit answers the watch's next ask: its display is back.
        if (v7)
            m_Unit->SetSilent(false);
        m_Model->SetSilent(false);
        Frame()->WatchSilence(now + milliseconds(2 * devsilence::s_HorizonMs + 200));
        ASSERT_TRUE(PumpUntil([&] { return !Frame()->ShowsLost(); }));
        ASSERT_TRUE(PumpUntil([&] { return Line(1) == "KEY 77          "; })) << Line(1);
        EXPECT_EQ(Frame()->LostLine(), wxString());

        Frame()->Destroy();
        Pump();
        App().OnExit();
        m_Relay.Stop();
        if (m_Unit)
            m_Unit->Stop();
        m_Unit.reset();
        tavrtest::ResetStringTables();
    }
}

TEST_F(VassenGui, StartedByTheServerConfiguratorItReachesTheStationOverV7)
{
    StartByConfigurator();
    EXPECT_EQ(Frame()->GetTitle(), "Сервисный прибор ID:4711");
    ASSERT_TRUE(WaitLinked());
    ASSERT_TRUE(PumpUntil([&] { return Line(1).rfind("KEY 77", 0) == 0; }));
    m_Model->SetMecsDisplay("STATION 1", "READY");
    ASSERT_TRUE(PumpUntil([&] { return Line(1) == "STATION 1       "; })) << Line(1);
    Frame()->Press(keyOn);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() == 2; }));
    EXPECT_EQ(m_Model->Keys().back(), (std::array<int, 4>{49, 0, 0, 0}));
    Frame()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.closed >= 1; }));
    EXPECT_EQ(m_Model->Ends(), 1);
}

// The starter's relay without a place for another tool refuses it with the long busy notice
// (it names the tool and its unit): the box names the relay, not the unit's links.
TEST_F(VassenGui, TheRelaysRefusalEndsTheKeypadNamingTheRelay)
{
    StartByConfigurator();
    ASSERT_TRUE(WaitLinked());
    const CPackV7 notice = tooltest::BusyNotice(Frame()->Link().OwnIdent(), 4711, true);
    m_Unit->SendPacket(notice);
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    const std::string told = tooltest::RelayPlaceLostText(m_Unit->Port(), false);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    // The box is a line of the error log as well (it was a box alone).
    EXPECT_TRUE(tavrtest::FileComesToHold(m_Home.Path() + "/TAVR/logs/Vassen/bad/C0000001.log", told));
}

TEST_F(VassenGui, StartsRefusedWithTheirTexts)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* text;
    };
    const Case cases[] = {
        {{"-n0", "-u0", "-s0", "-v40123"}, "Не указан ключ -a<адрес_ЛБ_на_ЛШ>"},
        {{"-n0", "-u0", "-a3", "-v40123"}, "Не указан ключ -s<номер_слота_ЛБ>"},
        {{"enu", "-n0", "-u0", "-a3"}, "Missing -v<Hubrik port>"},
    };
    for (const Case& c : cases) {
        m_Boxes.Clear();
        EXPECT_FALSE(Start(c.args));
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), c.text);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Vassen");
    }
    // The routing node keeps its initial 0.
    ASSERT_TRUE(Start({"-n0", "-s0", "-a3", "-v40123"}));
    EXPECT_EQ(Frame()->GetTitle(), "Сервисный прибор 0:0:0:3");
}

TEST_F(VassenGui, AStationWithoutMecsEndsTheKeypad)
{
    CUnitBusOptions o = Station();
    o.mecs = false;
    m_Model->SetOptions(o);
    StartByConsole(true);
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "MECS protocol not supported");
    EXPECT_EQ(m_Model->Ends(), 0);
}

TEST_F(VassenGui, ScreenshotsInBothLanguages)
{
    if (std::getenv("TOOL_SHOT_DIR") == nullptr)
        GTEST_SKIP() << "set TOOL_SHOT_DIR to write the pictures";
    for (bool english : {false, true}) {
        const std::string lang = english ? "en" : "ru";
        StartByConsole(english);
        ASSERT_TRUE(WaitLinked());
        ASSERT_TRUE(PumpUntil([&] { return Line(1).rfind("KEY 77", 0) == 0; }));
        m_Model->SetMecsDisplay("LIFT 1   FLOOR 5", "DOORS CLOSED");
        ASSERT_TRUE(PumpUntil([&] { return Line(1) == "LIFT 1   FLOOR 5"; }));
        Shot(Frame(), "vassen-" + lang);
        Frame()->Press(keyShift);
        Shot(Frame(), "vassen-" + lang + "-shift");
        Frame()->Destroy();
        Pump();
        App().OnExit();
        m_Relay.Stop();
    }
}

TEST_F(VassenGui, TheProgramStartedAsTheServerConfiguratorStartsItEndsWhenTheUnitCloses)
{
    CLiftUnitOptions uo;
    uo.node = 4711;
    uo.key.Set(DBString(kKey).c_str());
    CLiftUnit unit(uo);
    unit.SetExt(std::make_shared<CUnitBusExt>(m_Model));
    unit.Start();
    Child child(Program("Vassen"), {"-e::1", "-h" + std::to_string(unit.Port()), "-g4711"},
                {{"HOME", m_Home.Path()}, {"TAVR_UNIT_KEY", kKey}});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(unit.WaitStats([&](const CLiftUnit::Stats&) { return m_Model->Subscriptions() > 0; }, 20000));
    unit.SendCloseLink();
    EXPECT_EQ(child.Wait(), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("Start v1.0.2"), std::string::npos);
    EXPECT_NE(log.find(" -e::1 -h"), std::string::npos);
    EXPECT_EQ(log.find(kKey), std::string::npos);
    EXPECT_NE(log.find("Stop"), std::string::npos);
}
