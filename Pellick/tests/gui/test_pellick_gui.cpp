// The lift-unit keypad run in-process under Xvfb, started with the command lines of its
// starters, against the stand-in relay (as the console starts it) and the stand-in V7
// unit (as the server configurator starts it).
#include "PellickApp.h"
#include "PellickFrame.h"
#include "PellickRes.h"

#include "LiftUnit.h"
#include "StagedV7Relay.h"
#include "LiftUnitExt.h"
#include "ToolGuiTest.h"
#include "ui/ToolWindow.h"
#include "DeviceSilence.h"
#include "ToolFloodFixture.h"
#include "UtilRelay.h"

#include "support/LogRepeats.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WxText.h"

#include "v7/SendV7.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/weakref.h>

wxIMPLEMENT_APP_NO_MAIN(PellickApp);

using namespace tooltest;
using namespace rmem;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Pellick"), true);

using Fixture = ToolFloodTest<PellickApp>;

class PellickGui : public Fixture
{
protected:
    static PellickFrame* Frame() { return wxGetApp().Frame(); }

    bool Start(std::vector<std::string> args) { return Fixture::Start("Pellick", std::move(args)); }

    // The relay stand-in and a start as the console starts the keypad for lift 15.
    void StartByConsole(bool english = false)
    {
        std::vector<std::string> first{"-i15"};
        if (english)
            first.insert(first.begin(), "enu");
        ASSERT_TRUE(Fixture::StartByConsole("Pellick", "-v", first));
        ASSERT_NE(Frame(), nullptr);
    }

    // A fresh V7 unit stand-in and a start as the server configurator starts the keypad, the
    // unit given at `at`: at ::1, where a starter's V7 relay is given, the stand-in stands for
    // the relay as well (it reads what the keypad sends); at 127.0.0.1 it is a unit on this
    // machine reached directly.
    void StartByConfigurator(bool english = false, const std::string& at = "::1")
    {
        StartUnit();
        std::vector<std::string> first;
        if (english)
            first.push_back("enu");
        ASSERT_TRUE(Fixture::StartByConfigurator("Pellick", at, first));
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

    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Pellick/bad/C0000001.log"); }
};

}  // namespace

TEST_F(PellickGui, StartedByTheConsoleItWorksTheUnitThroughTheRelay)
{
    ::setenv("TAVR_PASSWORD", "Secret7", 1);
    StartByConsole();
    EXPECT_EQ(Frame()->GetTitle(), "Z-Udoz CodLift:15");
    // What the display says as the link comes, read then: the version key linking presses
    // soon writes over it.
    std::string linked1, linked2;
    ASSERT_TRUE(PumpUntil([&] {
        if (!Frame()->IsLinked())
            return false;
        linked1 = Line(1);
        linked2 = Line(2);
        return true;
    }));
    EXPECT_EQ(linked1, "Подключено");
    EXPECT_EQ(linked2, "Протокол RMEM");
    ASSERT_TRUE(WaitLinked());
    // Linking pressed the version key.
    ASSERT_TRUE(PumpUntil([&] { return !m_Model->Keys().empty(); }));
    EXPECT_EQ(m_Model->Keys()[0], (std::array<int, 4>{45, 63, 15, 60}));

    Frame()->Press(key7);
    ASSERT_TRUE(PumpUntil([&] { return Line(1) == "V: 7 240 2"; })) << Line(1);
    EXPECT_EQ(m_Model->Keys().back(), (std::array<int, 4>{45, 31, 0, 60}));

    // The protected functions ask for the password the console handed over.
    CPasswordScript passwords;
    passwords.Answer(wxString("Secret7"));
    Frame()->Press(keyShift);
    EXPECT_TRUE(Frame()->IsShift());
    EXPECT_TRUE(Frame()->TwoFunc(key9)->Shift());
    Frame()->Press(key1);
    EXPECT_FALSE(Frame()->IsShift());
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() == 3; }));
    EXPECT_EQ(m_Model->Keys().back(), (std::array<int, 4>{45, 43, 12, 62}));

    passwords.Answer(wxString("wrong"));
    Frame()->Press(keyShift);
    Frame()->Press(key2);
    Frame()->Press(keyShift);
    Frame()->Press(key3);  // cancelled
    EXPECT_EQ(passwords.Asked(), 3);
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), _W_(IDS_WRONG_PASSWORD));
    // Shift with a key that has no second function only leaves shift.
    Frame()->Press(keyShift);
    Frame()->Press(keyAddress);
    EXPECT_FALSE(Frame()->IsShift());
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(m_Model->Keys().size(), 3u);

    // Closing sends the end message before the link stops.
    Frame()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_TRUE(m_Relay.WaitStats([](const CUtilRelay::Stats& s) { return s.closes >= 1; }));
    EXPECT_EQ(m_Model->Ends(), 1);
    for (int d : m_Relay.GetStats().destinations)
        EXPECT_EQ(d, 15);
    App().OnExit();

    const std::string log = Log();
    EXPECT_NE(log.find(" Pellick -i15 -v" + std::to_string(m_Relay.Port()) + "\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Secret7"), std::string::npos);
    EXPECT_NE(log.find("Stop"), std::string::npos);
}

TEST_F(PellickGui, StartedByTheServerConfiguratorItReachesTheUnitOverV7)
{
    StartByConfigurator();
    EXPECT_EQ(Frame()->GetTitle(), "Z-Udoz ID:4711");
    ASSERT_TRUE(WaitLinked());

    // A bit image turns the display into the chart; digits then move its cursor.
    m_Model->SetRmemDisplay({0x81, 1, 0, 0, 0x80, 0});
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsChart(); }));
    EXPECT_EQ(Frame()->ChartWord(), 0x80000001u);
    EXPECT_EQ(Frame()->Display()->State().m_Qualifier, 1);
    const size_t sent = m_Model->Keys().size();
    Frame()->Press(key2);
    Frame()->Press(key5);
    EXPECT_EQ(Frame()->Display()->State().m_NumBit, 5);
    Frame()->Press(keyNext);
    EXPECT_EQ(Frame()->Display()->State().m_NumBit, 6);
    Frame()->TickScroll();
    EXPECT_EQ(Frame()->Display()->State().m_Bits[0], static_cast<std::int32_t>(0x80000001u));
    // The version key ignores the chart.
    Frame()->Press(keyVersion);
    ASSERT_TRUE(PumpUntil([&] { return m_Model->Keys().size() == sent + 1; }));

    Frame()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.closed >= 1; }));
    EXPECT_EQ(m_Model->Ends(), 1);
    App().OnExit();
    EXPECT_EQ(Log().find(kKey), std::string::npos);
}

TEST_F(PellickGui, StartsRefusedWithTheirTexts)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* text;
    };
    const Case cases[] = {
        {{}, "Missing -v<Hubrik port>"},
        {{"-n1", "-u2", "-s3", "-v4000"}, "Не указан ключ -a<адрес_ЛБ_на_ЛШ>"},
        {{"enu", "-n1", "-u2", "-s3", "-v4000"}, "Not defined parameter -a<number_LU_in_LB>"},
        {{"-u1", "-s3", "-a1", "-v4000"}, "Не указан ключ -n<номер_подсети>"},
        // A number past its field is refused in the same box, naming it.
        {{"enu", "-n1", "-u256", "-s3", "-a1", "-v4000"}, "Option -u: the value 256 is outside its range 0...255"},
        {{"enu", "-n-1", "-u-1", "-v4000"}, "Option -n: the value -1 is outside its range 0...65534"},
        {{"enu", "-i7", "-v12abc"}, "Option -v: the value \"12abc\" is not a number; its range is 1...65535"},
    };
    for (const Case& c : cases) {
        m_Boxes.Clear();
        EXPECT_FALSE(Start(c.args));
        EXPECT_EQ(Frame(), nullptr);
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), c.text);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Pellick");
    }
}

TEST_F(PellickGui, AUnitThatIsNotReadyOrSpeaksNoRmemEndsTheKeypad)
{
    m_Model->SetNotReady(true);
    StartByConsole(true);
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "LU not ready");
    App().OnExit();
    m_Relay.Stop();

    m_Model->SetNotReady(false);
    CUnitBusOptions o;
    o.rmem = false;
    m_Model->SetOptions(o);
    m_Boxes.Clear();
    StartByConsole(true);
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText(), "RMEM protocol not supported");
}

TEST_F(PellickGui, AUnitThatNeverAnswersIsGivenUpAtTheFourteenthTick)
{
    // The unit behind the relay says nothing; the relay itself acknowledges, so that a slow
    // start (the send window's give-up runs on the real clock) never makes it the silent one.
    m_Model->SetSilent(true);
    StartByConsole();
    // The clock starts with the frame's own start event: stopped once it runs, its ticks are
    // the test's own, from wherever a slow start left it.
    ASSERT_TRUE(PumpUntil([&] { return Frame() && Frame()->Timer(CKeypadFrame::s_IdClock).IsRunning(); }));
    Frame()->Timer(CKeypadFrame::s_IdClock).Stop();
    ASSERT_LT(Frame()->Ticks(), 13);
    while (Frame()->Ticks() < 13) {
        Frame()->TickClock();
        EXPECT_EQ(Line(1), "ПОДКЛЮЧЕНИЕ");
        EXPECT_EQ(Line(2), std::string(static_cast<size_t>(Frame()->Ticks()), '.'));
    }
    EXPECT_EQ(m_Boxes.Count(), 0u);
    Frame()->TickClock();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    // Who was asked, through which relay, and what to check.
    const std::string why = "Устройство не отвечает: ЛБ лифта с кодом 15 (ретранслятор ::1, порт " +
                            std::to_string(m_Relay.Port()) +
                            ") не ответил: проверьте, что запустившая программа работает и лифт на связи";
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), why);
    Pump();
    EXPECT_EQ(Frame(), nullptr);
    App().OnExit();
    EXPECT_NE(Log().find(why), std::string::npos);
}

// A unit that falls silent, over V7 and behind the console's relay, and a relay that falls
// silent itself: without a key press the display stops showing the unit's last picture as
// if it were live, a line under the keys names who is silent and what to check, no box
// comes and the keypad stays; once the peer answers again the unit's display is back.
TEST_F(PellickGui, ASilentUnitOrRelayIsShownLostWithoutAKeyPressAndComesBack)
{
    using std::chrono::milliseconds;
    enum typSilent { unitV7, unitV7Relay, unitBehindRelay, relayItself };
    struct Case
    {
        const char* name;
        typSilent silent;
        bool english;
    };
    const Case cases[] = {
        {"V7 unit reached directly", unitV7, false},
        {"V7 unit reached directly, English", unitV7, true},
        {"V7 unit behind the starter's V7 relay", unitV7Relay, false},
        {"unit behind the relay", unitBehindRelay, false},
        {"the relay itself", relayItself, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.silent == unitV7)
            StartByConfigurator(c.english, "127.0.0.1");
        else if (c.silent == unitV7Relay)
            StartByConfigurator(c.english);
        else
            StartByConsole(c.english);
        ASSERT_TRUE(WaitLinked());
        // The version query the linking sent is answered on the display.
        ASSERT_TRUE(PumpUntil([&] { return Line(1).rfind("V: ", 0) == 0; })) << Line(1);
        const std::string shown = Line(1);
        const std::size_t keys = m_Model->Keys().size();
        const auto now = std::chrono::steady_clock::now();
        switch (c.silent) {
        case unitV7:
        case unitV7Relay: m_Unit->SetSilent(true); break;
        case unitBehindRelay: m_Model->SetSilent(true); break;
        case relayItself: m_Relay.SetSilent(true); break;
        }
        // Shorter than the send window's give-up is no silence; past it the unit is asked
        // for its display again, and past the horizon it is lost.
        Frame()->WatchSilence(now + milliseconds(devsilence::s_WindowGiveUpMs - 1000));
        EXPECT_FALSE(Frame()->ShowsLost());
        Frame()->WatchSilence(now + milliseconds(devsilence::s_WindowGiveUpMs + 100));
        EXPECT_FALSE(Frame()->ShowsLost());
        EXPECT_EQ(Line(1), shown);
        if (c.silent == relayItself) {
            // The relay acknowledges nothing: the window gives the ask up.
            ASSERT_TRUE(PumpUntil([&] { return Link().RelaySilent(); }, std::chrono::seconds(20)));
        }
        // Past the horizon a V7 link asks the unit's proven places, and the loss waits for
        // those probes' time before it is shown (a relay link's loss is shown at once).
        Frame()->WatchSilence(now + milliseconds(devsilence::s_HorizonMs + 100));
        if (c.silent == unitV7 || c.silent == unitV7Relay) {
            EXPECT_FALSE(Frame()->ShowsLost()) << "shown before the link's probes had their time";
        }
        Frame()->WatchSilence(now + milliseconds(devsilence::s_HorizonMs + 100) + std::chrono::seconds(CSendV7::s_TellLossAfter));
        ASSERT_TRUE(Frame()->ShowsLost());
        // The keypad's own text over the display's two lines, whole.
        EXPECT_EQ(Line(1) + " " + Line(2), _W_(IDS_NO_LINK).utf8_string());
        std::string why;
        const std::string relayPort = std::to_string(m_Relay.Port());
        switch (c.silent) {
        case unitV7:
            why = c.english ? "Not lint with device: the LU 4711 (127.0.0.1, port " + std::to_string(m_Unit->Port()) +
                                  ") did not answer: check the address, port and key"
                            : tooltest::UnitSilenceTold("127.0.0.1", m_Unit->Port());
            break;
        case unitV7Relay: why = tooltest::SilenceTold(m_Unit->Port(), true); break;
        case unitBehindRelay:
            why = "Нет связи с устройством: ЛБ лифта с кодом 15 (ретранслятор ::1, порт " + relayPort +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи";
            break;
        case relayItself:
            why = "Not lint with device: the relay (::1, port " + relayPort +
                  ") did not answer: check that the program that started this one runs, and the address, port and "
                  "installation keys";
            break;
        }
        EXPECT_EQ(Frame()->LostLine().utf8_string(), why);
        // The error log's lines are written by its own thread.
        EXPECT_TRUE(PumpUntil([&] { return Log().find(why) != std::string::npos; }));
        EXPECT_EQ(m_Boxes.Count(), 0u);
        EXPECT_EQ(m_Model->Keys().size(), keys) << "no key was pressed";

        // The peer answers again: the watch's next ask brings the unit's display back.
        if (m_Unit)
            m_Unit->SetSilent(false);
        m_Model->SetSilent(false);
        m_Relay.SetSilent(false);
        Frame()->WatchSilence(now + milliseconds(2 * devsilence::s_HorizonMs + 200));
        ASSERT_TRUE(PumpUntil([&] { return !Frame()->ShowsLost(); }, std::chrono::seconds(20)));
        ASSERT_TRUE(PumpUntil([&] { return Line(1) == shown; })) << Line(1);
        EXPECT_EQ(Frame()->LostLine(), wxString());
        EXPECT_EQ(m_Boxes.Count(), 0u);
        EXPECT_NE(Frame(), nullptr);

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

// Keys pressed into a relay that acknowledges nothing: once the send window has given more
// of them up than it bears, it drops the relay, and the keypad cannot ask on. It ends with
// one box that names the relay and what to check (it used to vanish without a word).
TEST_F(PellickGui, ARelayTheSendWindowDropsEndsTheKeypadNamingIt)
{
    StartByConsole(true);
    ASSERT_TRUE(WaitLinked());
    m_Relay.SetSilent(true);
    // What the window's procedure does when its losses pass what it bears.
    Link().m_SendUtil.Disconnect(in6addr_loopback, m_Relay.Port());
    ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() > 0 || Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "Not lint with device: the relay (::1, port " + std::to_string(m_Relay.Port()) +
                  ") did not answer: check that the program that started this one runs, and the address, port and "
                  "installation keys");
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    m_Relay.SetSilent(false);
}

// The V7 link giving the unit's packets up once the keypad is linked is the same loss: the
// keypad stays and says who is silent; before the unit answered it is the end.
TEST_F(PellickGui, ALostV7LinkNamesTheUnitAndWhatToCheck)
{
    StartByConfigurator(false, "127.0.0.1");
    ASSERT_TRUE(WaitLinked());
    Frame()->NoLink();
    EXPECT_TRUE(Frame()->ShowsLost());
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_EQ(Frame()->LostLine().utf8_string(), tooltest::UnitSilenceTold("127.0.0.1", m_Unit->Port()));
    EXPECT_EQ(Line(1), "Нет связи с");
    EXPECT_EQ(Line(2), "устройством");
    // The unit's next word brings it back.
    Frame()->SendSubscription();
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->ShowsLost(); }));
    EXPECT_EQ(Frame()->LostLine(), wxString());
}

// Started on a starter's V7 relay, the keypad's link gives its packets up. A relay that
// reads what the keypad sends has a silent unit behind it, and the unit is named as behind
// the relay; a relay that leaves the keypad's datagrams unread (stopped, or hung: a socket
// bound and never read here) is the silent one, and the box names the relay and what to
// check, never the unit (the keypad named the unit at the relay's address). Started straight
// at a unit on this machine (no starter: a forwarder at 127.0.0.1 that stopped), the unit is
// named, never a relay. Before the unit answered it is the end.
TEST_F(PellickGui, AGivenUpV7LinkNamesTheRelayThatLeavesItsDatagramsUnreadElseTheUnit)
{
    for (int staging = 0; staging < 3; ++staging) {
        SCOPED_TRACE(staging == 0 ? "the relay reads" : staging == 1 ? "the relay leaves them unread" : "no relay");
        m_Boxes.Clear();
        const tooltest::StagedV7Relay relay = staging == 2 ? tooltest::StagedV7Relay(tooltest::StagedV7Relay::Direct{})
                                                           : tooltest::StagedV7Relay(staging == 0, 4711, kKey);
        const int port = relay.Port();
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        ASSERT_TRUE(Start({relay.Given(), "-h" + std::to_string(port), "-g4711"}));
        ASSERT_NE(Frame(), nullptr);
        // The keypad's first datagram has reached the peer.
        ASSERT_TRUE(PumpUntil([&] { return relay.Heard(); }));
        // What the send window does when it gives the peer up.
        Link().m_SendNet.SetLost(true);
        Link().m_SendNet.IsNoLink();
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        const std::string told = tooltest::SilenceTold(relay);
        ASSERT_EQ(m_Boxes.Count(), 1u) << Log();
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
        EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
        App().OnExit();
    }
}

// The relay's close ends the keypad with one box that says who ended the link and which
// unit it reached, and the error log has the same line (it had only "Stop").
TEST_F(PellickGui, TheRelayClosingTheLinkEndsTheKeypadSayingWhy)
{
    StartByConsole();
    ASSERT_TRUE(WaitLinked());
    m_Relay.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    const std::string told = "Нет связи с устройством: ретранслятор (::1, порт " + std::to_string(m_Relay.Port()) +
                             ") закрыл связь с ЛБ лифта с кодом 15";
    ASSERT_EQ(m_Boxes.Count(), 1u) << Log();
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
}

// The starter's V7 relay (the configurator's) closes the link: one box names the relay and the
// unit it reached, and the log has the same line (the keypad logged the relay's close as an
// unknown device's packet, then the unit as the one that closed, and went with no box).
TEST_F(PellickGui, TheV7RelayClosingTheLinkEndsTheKeypadSayingWhy)
{
    StartByConfigurator();
    ASSERT_TRUE(WaitLinked());
    ASSERT_TRUE(m_Unit->SendPacket(tooltest::RelayClose()));
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    const int port = m_Unit->Port();
    const std::string told = tooltest::RelayClosedText("Нет связи с устройством", port, 4711, false);
    ASSERT_EQ(m_Boxes.Count(), 1u) << Log();
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
    EXPECT_EQ(Log().find("ЛБ 4711 (::1, порт " + std::to_string(port) + ") закрыл связь"), std::string::npos) << Log();
}

// The relay closes the link while a modal window stands over the keypad (its password
// question, say): the window is ended and returns to its caller with the keypad still there,
// and the keypad goes after it (it was destroyed inside the loop, and the program aborted
// freeing the window that lived on its caller's stack).
TEST_F(PellickGui, TheRelayClosingTheLinkUnderAModalWindowEndsTheKeypadOnceItReturns)
{
    TavrModalWindows::Install();
    StartByConsole();
    ASSERT_TRUE(WaitLinked());
    wxWeakRef<PellickFrame> frame(Frame());
    bool returned = false;
    bool frameOnReturn = false;
    int answer = 0;
    wxTheApp->CallAfter([&] {
        wxDialog question(frame.get(), wxID_ANY, "Пароль", wxDefaultPosition, wxSize(300, 160));
        question.CallAfter([this] { m_Relay.CloseAll(); });
        answer = question.ShowModal();
        frameOnReturn = frame;
        returned = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return returned && !frame; }));
    EXPECT_EQ(answer, wxID_CANCEL);
    EXPECT_TRUE(frameOnReturn) << "the keypad went from under its question";
}

// Regression: while the keypad's link ended, its receiver was still acknowledging the
// relay's datagrams into the socket being shut down; the failed sends came up as a link
// fault with an error box, which also kept a started program from ending. The relay keeps
// sending throughout here, so a datagram is nearly always being answered at the end.
TEST_F(PellickGui, EndingWhileTheRelayKeepsSendingReportsNoFault)
{
    for (bool byRelay : {true, false}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(byRelay ? "closed by the relay" : "closed by the user") + ", round " +
                         std::to_string(round));
            m_Boxes.Clear();
            const size_t logged = Log().size();
            StartByConsole();
            ASSERT_TRUE(WaitLinked());
            std::atomic<bool> sending{true};
            std::thread relay([&] {
                while (sending)
                    m_Relay.SendMsgFrom(15, {0x7F, 6, 1, 2, 3, 4, 5});
            });
            if (byRelay)
                m_Relay.CloseAll();
            else
                Frame()->Close();
            const bool ended = PumpUntil([&] { return Frame() == nullptr; });
            App().OnExit();
            sending = false;
            relay.join();
            m_Relay.Stop();
            ASSERT_TRUE(ended);
            Pump();
            // The relay's close is told in its one box; no fault of the link comes with it.
            EXPECT_EQ(m_Boxes.Count(), byRelay ? 1u : 0u) << m_Boxes.LastText().utf8_string();
            const std::string log = Log().substr(logged);
            EXPECT_EQ(log.find("sendto"), std::string::npos) << log;
            EXPECT_EQ(log.find("Send()"), std::string::npos) << log;
        }
    }
}

TEST_F(PellickGui, AStarterEndingTheLinkBeforeTheWindowRegistersEndsItWhenItDoes)
{
    // The starter's close can arrive between a tool's loading and its main window.
    CToolFrameHost host;
    host.PostCloseFrame();
    Pump();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Pellick");
    wxWeakRef<wxFrame> alive(frame);
    host.SetFrame(frame);
    ASSERT_TRUE(PumpUntil([&] { return !alive; }));
    host.Reset();
    auto* next = new wxFrame(nullptr, wxID_ANY, "Pellick");
    wxWeakRef<wxFrame> stays(next);
    host.SetFrame(next);
    Pump();
    EXPECT_TRUE(stays);
    host.ClearFrame();
    next->Destroy();
    Pump();
}

// A busy notice ends the keypad: the unit's own (the short form) says that the unit's links
// are busy; the starter's relay without a place for another tool refuses it in the long form
// that names the tool and its unit, and the box names the relay (it used to blame the unit).
TEST_F(PellickGui, ABusyNoticeEndsTheKeypadNamingTheUnitOrTheRelay)
{
    struct Case
    {
        const char* name;
        bool relay;
        bool english;
    };
    const Case cases[] = {
        {"the unit's links are busy", false, false},
        {"the relay has no place", true, false},
        {"the relay has no place, English", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartByConfigurator(c.english);
        ASSERT_TRUE(WaitLinked());
        const CPackV7 notice = tooltest::BusyNotice(Link().OwnIdent(), 4711, c.relay);
        const size_t boxes = m_Boxes.Count();
        m_Unit->SendPacket(notice);
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        ASSERT_EQ(m_Boxes.Count(), boxes + 1);
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), c.relay ? tooltest::RelayPlaceLostText(m_Unit->Port(), c.english)
                                                             : "В ЛБ заняты все связи, подключение невозможно");
        App().OnExit();
        m_Unit->Stop();
        m_Unit.reset();
        tavrtest::ResetStringTables();
    }
}

// The unit's close, or the starter's V7 relay's to a link that has given the unit up, comes as
// the box that gives the unit up opens: the close is a line of the log at once, and the keypad
// stays under the box until it is answered (the close ended the box unanswered and took the
// keypad away), then goes; one box.
TEST_F(PellickGui, ACloseUnderTheFailuresBoxEndsTheKeypadOnceItIsAnswered)
{
    for (bool byRelay : {false, true}) {
        SCOPED_TRACE(byRelay ? "the V7 relay's close" : "the unit's close");
        m_Boxes.Clear();
        m_Model->SetSilent(true);
        StartByConfigurator();
        const int port = m_Unit->Port();
        const std::string closed = byRelay
                                       ? tooltest::RelayClosedText("Нет связи с устройством", port, 4711, false)
                                       : "ЛБ 4711 (::1, порт " + std::to_string(port) + ") закрыл связь";
        wxWeakRef<PellickFrame> frame(Frame());
        bool loggedWhileOpen = false;
        bool frameWhileOpen = false;
        m_Boxes.WhileNextOpen([&] {
            loggedWhileOpen = PumpUntil([&] { return Log().find(closed) != std::string::npos; });
            Pump();
            frameWhileOpen = frame && !frame->IsBeingDeleted();
        });
        // The close reaches the link just before the failure stops it: the box's loop handles it.
        Pump();
        if (byRelay) {
            // The link has given the unit up, which acknowledges nothing from here on, as a
            // relay that has ended answers no challenge.
            Link().m_SendNet.SetLost(true);
            m_Unit->SetNoAck(true);
            ASSERT_TRUE(m_Unit->SendPacket(tooltest::RelayClose()));
        } else {
            ASSERT_TRUE(m_Unit->SendCloseLink());
        }
        ASSERT_TRUE(WaitPosted());
        Frame()->NoLink();
        EXPECT_TRUE(loggedWhileOpen) << Log();
        EXPECT_TRUE(frameWhileOpen) << "the keypad went from under its box";
        ASSERT_TRUE(PumpUntil([&] { return !frame; }));
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_TRUE(m_Boxes.LastText().StartsWith("Нет связи с устройством: ЛБ 4711")) << m_Boxes.LastText();
        EXPECT_EQ(tavrtest::Occurrences(Log(), closed), 1u) << Log();
        m_Model->SetSilent(false);
        App().OnExit();
        m_Unit->Stop();
        m_Unit.reset();
        tavrtest::ResetStringTables();
    }
}

TEST_F(PellickGui, KindSixteenRelabelsFiveKeys)
{
    CUnitBusOptions o;
    o.type = 16;
    m_Model->SetOptions(o);
    StartByConsole(true);
    ASSERT_TRUE(WaitLinked());
    EXPECT_EQ(Frame()->UnitKind(), 16);
    EXPECT_EQ(Frame()->TwoFunc(key8)->Title(3), "Outputs");
    EXPECT_EQ(Frame()->TwoFunc(key9)->Title(4), "ET");
    EXPECT_EQ(Frame()->TwoFunc(key5)->Title(4), "DZ");
    EXPECT_EQ(Frame()->TwoFunc(key1)->Title(4), "output");
    EXPECT_EQ(Frame()->TwoFunc(key0)->Title(1), "0");
}

TEST_F(PellickGui, ScreenshotsInBothLanguages)
{
    if (std::getenv("TOOL_SHOT_DIR") == nullptr)
        GTEST_SKIP() << "set TOOL_SHOT_DIR to write the pictures";
    for (bool english : {false, true}) {
        const std::string lang = english ? "en" : "ru";
        StartByConsole(english);
        ASSERT_TRUE(WaitLinked());
        ASSERT_TRUE(PumpUntil([&] { return Line(1).rfind("V:", 0) == 0; }));
        Shot(Frame(), "pellick-" + lang + "-text");
        Frame()->Press(keyShift);
        Shot(Frame(), "pellick-" + lang + "-shift");
        Frame()->Press(keyShift);
        m_Model->SetRmemDisplay({0xC1, 0x35, 0x12, 0x80, 0x07, 0});
        ASSERT_TRUE(PumpUntil([&] { return Frame()->IsChart(); }));
        for (int i = 0; i < 6; ++i)
            Frame()->TickScroll();
        Shot(Frame(), "pellick-" + lang + "-chart");
        Frame()->Destroy();
        Pump();
        App().OnExit();
        m_Relay.Stop();
    }
}

// The program started as the console starts it: the relay's close is a line of its log before
// its box (the box pressed with the pointer and the end are the process test's).
TEST_F(PellickGui, TheProgramStartedAsTheConsoleStartsItTellsWhenTheRelayCloses)
{
    m_Relay.Start();
    Child child(Program("Pellick"), {"enu", "-i15", "-v" + std::to_string(m_Relay.Port())},
                {{"HOME", m_Home.Path()}, {"TAVR_PASSWORD", "Secret7"}});
    ASSERT_TRUE(child.Started());
    // (The program's start and first ask: on a busy machine.)
    ASSERT_TRUE(m_Relay.WaitStats([&](const CUtilRelay::Stats&) { return m_Model->Subscriptions() > 0; }, 60000));
    m_Relay.CloseAll();
    const std::string told =
        "Not lint with device: the relay (::1, port " + std::to_string(m_Relay.Port()) + ") closed the link to the LU of lift code 15";
    EXPECT_TRUE(tavrtest::FileComesToHold(m_Home.Path() + "/TAVR/logs/Pellick/bad/C0000001.log", told)) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find("Start v1.0.2"), std::string::npos) << log;
    EXPECT_EQ(log.find("Secret7"), std::string::npos);
}

// The keypad as its own process, started as the console starts it (its relay) and as the
// server configurator starts it (V7 to the unit): the unit falls silent and no key is
// pressed. Within the horizon and a margin for a busy machine the keypad has said who is
// silent and what to check, once; it keeps running, and once the unit answers it is heard
// again: the keypad asks for its display at once (a lost unit is otherwise asked only once
// per horizon). It ends cleanly when its starter closes the link.
TEST_F(PellickGui, TheProgramTellsASilentUnitAndTakesItBack)
{
    const auto waitFor = [](const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    };
    const auto horizon = std::chrono::milliseconds(devsilence::s_HorizonMs);
    for (bool v7 : {false, true}) {
        SCOPED_TRACE(v7 ? "V7" : "relay");
        tavrtest::ScopedHome home;
        tavrtest::WriteTestKeys();
        const std::string log = home.Path() + "/TAVR/logs/Pellick/bad/C0000001.log";
        auto model = std::make_shared<CUnitBusModel>();
        CUtilRelay relay(model);
        std::unique_ptr<CLiftUnit> unit;
        std::vector<std::string> args;
        std::string why;
        if (v7) {
            CLiftUnitOptions uo;
            uo.node = 4711;
            uo.key.Set(DBString(kKey).c_str());
            unit = std::make_unique<CLiftUnit>(uo);
            unit->SetExt(std::make_shared<CUnitBusExt>(model));
            unit->Start();
            args = {"-e127.0.0.1", "-h" + std::to_string(unit->Port()), "-g4711"};
            why = tooltest::UnitSilenceTold("127.0.0.1", unit->Port());
        } else {
            relay.Start();
            args = {"-i15", "-v" + std::to_string(relay.Port())};
            why = "Нет связи с устройством: ЛБ лифта с кодом 15 (ретранслятор ::1, порт " +
                  std::to_string(relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи";
        }
        Child child(Program("Pellick"), args, {{"HOME", home.Path()}, {"TAVR_UNIT_KEY", kKey}});
        ASSERT_TRUE(child.Started());
        // (The program's start and first ask: under the thread sanitizer on a busy machine.)
        ASSERT_TRUE(waitFor([&] { return model->Subscriptions() > 0 && !model->Keys().empty(); },
                            std::chrono::seconds(60)));
        const std::size_t keys = model->Keys().size();
        if (v7)
            unit->SetSilent(true);
        else
            model->SetSilent(true);
        EXPECT_TRUE(waitFor([&] { return tavrtest::ReadFile(log).find(why) != std::string::npos; },
                            horizon + std::chrono::seconds(10)))
            << tavrtest::ReadFile(log);
        const int asked = model->Subscriptions();
        if (v7)
            unit->SetSilent(false);
        else
            model->SetSilent(false);
        // The watch's next ask, its answer, and the keypad's ask for the display at once.
        EXPECT_TRUE(waitFor([&] { return model->Subscriptions() >= asked + 2; }, horizon + std::chrono::seconds(10)));
        EXPECT_EQ(model->Keys().size(), keys) << "no key was pressed";
        const std::string text = tavrtest::ReadFile(log);
        EXPECT_EQ(text.find(why), text.rfind(why)) << "told once for the span: " << text;
        // The unit's close ends it at once; the relay's is told in a box first (the process
        // test presses it), and its line is in the log before.
        if (v7) {
            unit->SendCloseLink();
            EXPECT_EQ(child.Wait(), 0);
            EXPECT_NE(tavrtest::ReadFile(log).find("Stop"), std::string::npos);
        } else {
            relay.CloseAll();
            EXPECT_TRUE(tavrtest::FileComesToHold(log, "закрыл связь с ЛБ лифта с кодом 15")) << tavrtest::ReadFile(log);
        }
        relay.Stop();
        if (unit)
            unit->Stop();
    }
}
