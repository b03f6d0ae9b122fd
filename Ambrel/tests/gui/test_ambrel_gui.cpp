// The battery test tool run in-process under Xvfb, started with the command lines of its
// starters: the console (through the stand-in relay, a device unit by lift code), the node
// tool (a slot unit through the relay) and the server configurator (V7 to the stand-in
// unit).
#include "AmbrelApp.h"
#include "AmbrelFrame.h"
#include "AmbrelRes.h"

#include "LiftUnit.h"
#include "LiftUnitExt.h"
#include "ToolGuiTest.h"
#include "ToolFloodFixture.h"
#include "UtilRelay.h"

#include "support/LogRepeats.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/weakref.h>

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(AmbrelApp);

using namespace tooltest;

namespace {

[[maybe_unused]] const bool g_Toolkit = (StartToolkit("Ambrel"), true);

using Fixture = ToolFloodTest<AmbrelApp>;

class AmbrelGui : public Fixture
{
protected:
    static AmbrelFrame* Frame() { return wxGetApp().Frame(); }

    bool Start(std::vector<std::string> args) { return Fixture::Start("Ambrel", std::move(args)); }

    void StartByConsole(bool english, bool right)
    {
        std::vector<std::string> first{"-i5", "-lул. Садовая, 7, лифт 2"};
        if (right)
            first.push_back("-m");
        if (english)
            first.insert(first.begin(), "enu");
        ASSERT_TRUE(Fixture::StartByConsole("Ambrel", "-p", first));
        ASSERT_NE(Frame(), nullptr);
    }

    void StartByConfigurator()
    {
        StartUnit();
        ASSERT_TRUE(Fixture::StartByConfigurator("Ambrel"));
        ASSERT_NE(Frame(), nullptr);
    }

    bool WaitRecords(size_t n)
    {
        return PumpUntil([&] { return Frame() && Frame()->Samples().size() >= n; });
    }

    std::string State() const { return Frame()->StateField()->GetValue().utf8_string(); }
    // Stops the frame's waiting clock once its start (an event of its own after the window
    // shows) has set it going, so that from here on its ticks are the test's own.
    bool HandClock()
    {
        if (!PumpUntil([&] { return Frame() && Frame()->Timer(AmbrelFrame::s_IdClock).IsRunning(); }))
            return false;
        Frame()->Timer(AmbrelFrame::s_IdClock).Stop();
        return true;
    }
    std::string Log() { return tavrtest::ReadFile(m_Home.Path() + "/TAVR/logs/Ambrel/bad/C0000001.log"); }
};

}  // namespace

TEST_F(AmbrelGui, StartedByTheConsoleItRunsATestThroughTheRelay)
{
    m_Model->SetTestMinutes(2);
    StartByConsole(false, true);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsSupported(); }));
    // The battery is asked from here on by the test's own ticks: each ask moves the stand-in's
    // test a minute on, and an ask of the frame's 2 s clock on a loaded machine would move the
    // minutes the steps below read.
    ASSERT_TRUE(Frame()->Timer(AmbrelFrame::s_IdAskBatt).IsRunning());
    Frame()->Timer(AmbrelFrame::s_IdAskBatt).Stop();
    EXPECT_EQ(Frame()->GetTitle().utf8_string(), "ул. Садовая, 7, лифт 2 (UDPPort:" + std::to_string(m_Relay.Port()) +
                                                     " LU:5)");
    ASSERT_TRUE(WaitRecords(1));
    EXPECT_EQ(State(), "не известно");
    EXPECT_TRUE(Frame()->StartButton()->IsEnabled());
    EXPECT_EQ(Frame()->StartButton()->GetLabel().utf8_string(), "Запуск теста");
    // 200 codes at 0.017 V (a unit of type 14).
    EXPECT_NEAR(Frame()->GetResults().uzar, 190 * 0.017, 1e-9);
    EXPECT_EQ(Frame()->StatusText().utf8_string().rfind("Uzar=3.2 Ustart=3.5 Ufinish=0.0 Время выполнения", 0), 0u)
        << Frame()->StatusText();

    Frame()->StartStop();
    ASSERT_TRUE(PumpUntil([&] { return m_Model->BatteryCommands() == std::vector<int>{1}; }));
    EXPECT_TRUE(Frame()->Samples().empty() || Frame()->Samples().size() == 1);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsInProgress(); }));
    EXPECT_EQ(State(), "измерение, осталось 2 мин");
    EXPECT_EQ(Frame()->StartButton()->GetLabel().utf8_string(), "Останов теста");
    Frame()->TickAskBatt();
    ASSERT_TRUE(PumpUntil([&] { return State() == "измерение, осталось 1 мин"; }));

    // The abort asks first; No keeps the test.
    m_Boxes.Answer(wxNO);
    Frame()->StartStop();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_NE(m_Boxes.LastText().utf8_string().find("осталось 1 минут"), std::string::npos);
    PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(m_Model->BatteryCommands(), std::vector<int>{1});

    Frame()->TickAskBatt();
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->IsInProgress(); }));
    EXPECT_EQ(State(), "хорошее");
    EXPECT_EQ(Frame()->StartButton()->GetLabel().utf8_string(), "Запуск теста");

    // The curve lies where the drawing data put it.
    const wxSize size = Frame()->GetClientSize();
    wxBitmap bmp(size);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        Frame()->OnDraw(dc);
    }
    const battery::Chart c = battery::MakeChart(size.x, size.y, 0, 0, 6, 0.017, Frame()->Samples());
    ASSERT_FALSE(c.curve.empty());
    ASSERT_EQ(c.markers.size(), 1u);
    const wxImage img = bmp.ConvertToImage();
    const battery::Chart::Line& seg = c.curve[0];
    const int mx = (seg.x1 + seg.x2) / 2, my = (seg.y1 + seg.y2) / 2;
    EXPECT_EQ(img.GetBlue(mx, my), 255);
    EXPECT_EQ(img.GetRed(mx, my), 0);
    EXPECT_EQ(img.GetGreen(c.markers[0].line.x1, c.base - 60), 255);
    EXPECT_EQ(img.GetRed(c.markers[0].line.x1, c.base - 60), 0);

    Frame()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    App().OnExit();
    EXPECT_NE(tavrtest::ReadFile(m_Home.Path() + "/.Ambrel").find("width="), std::string::npos);
    const std::string log = Log();
    EXPECT_NE(log.find("Start v1.1.2"), std::string::npos);
    EXPECT_NE(log.find("Stop"), std::string::npos);
}

TEST_F(AmbrelGui, WithoutTheBatteryRightTheConsolesUserOnlyWatches)
{
    StartByConsole(true, false);
    ASSERT_TRUE(WaitRecords(1));
    EXPECT_EQ(State(), "unknown");
    EXPECT_FALSE(Frame()->StartButton()->IsEnabled());
}

TEST_F(AmbrelGui, StartedByTheServerConfiguratorItAsksTheUnitOverV7)
{
    m_Model->SetTestMinutes(3);
    StartByConfigurator();
    ASSERT_TRUE(WaitRecords(1));
    EXPECT_EQ(m_Ext->InfoAsks(), 1);
    EXPECT_NE(Frame()->GetTitle().utf8_string().find(" 2.4.17"), std::string::npos) << Frame()->GetTitle();
    EXPECT_NE(Frame()->GetTitle().utf8_string().find("(4711.0)"), std::string::npos);
    Frame()->StartStop();
    ASSERT_TRUE(PumpUntil([&] { return m_Model->BatteryCommands() == std::vector<int>{1}; }));
    Frame()->TickAskBatt();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsInProgress(); }));
    m_Boxes.Answer(wxYES);
    Frame()->StartStop();
    ASSERT_TRUE(PumpUntil([&] { return m_Model->BatteryCommands() == std::vector<int>{1, 2}; }));
    Frame()->TickAskBatt();
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->IsInProgress(); }));
    EXPECT_EQ(State(), "не известно");
    Frame()->Close();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_TRUE(m_Unit->WaitStats([](const CLiftUnit::Stats& s) { return s.closed >= 1; }));
    App().OnExit();
    EXPECT_EQ(Log().find(kKey), std::string::npos);
}

// The starter's relay without a place for another tool refuses it with the long busy notice
// (it names the tool and its unit): the box names the relay, not the unit's links.
TEST_F(AmbrelGui, TheRelaysRefusalEndsTheTestNamingTheRelay)
{
    StartByConfigurator();
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->InfoAsks() >= 1; }));
    const CPackV7 notice = tooltest::BusyNotice(App().Core().Link()->OwnIdent(), 4711, true);
    m_Unit->SendPacket(notice);
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), tooltest::RelayPlaceLostText(m_Unit->Port(), false));
}

// The slot answers only after the waiting clock has ticked (a slow unit, a loaded machine):
// the clock's mark leaves the title with the answer, as on the other links.
TEST_F(AmbrelGui, StartedByTheNodeToolItTestsASlotUnit)
{
    m_Model->SetSilent(true);
    m_Relay.Start();
    ASSERT_TRUE(Start({"-n1", "-u2", "-s3", "-p" + std::to_string(m_Relay.Port()), "-q::1"}));
    ASSERT_TRUE(HandClock());
    const std::string title = " (1:2:3) UDPPort:" + std::to_string(m_Relay.Port());
    Frame()->TickClock();
    EXPECT_NE(Frame()->GetTitle().utf8_string(), title) << "the clock's mark while it waits";
    m_Model->SetSilent(false);
    Frame()->TickWaitWho();
    ASSERT_TRUE(WaitRecords(1));
    EXPECT_TRUE(Frame()->IsSupported());
    EXPECT_EQ(Frame()->GetTitle().utf8_string(), title);
    EXPECT_NEAR(Frame()->GetResults().uzar, 190 * 0.0642, 1e-9);
    for (int d : m_Relay.GetStats().destinations)
        EXPECT_EQ(d, 1);
}

TEST_F(AmbrelGui, UnitsThatCannotRunTheTestAreRefused)
{
    struct Case
    {
        int type;
        bool battery;
        const char* text;
    };
    const Case cases[] = {{13, true, "Only a lift unit of the extended line (LU7) runs the battery test"},
                          {14, false, "Unit not support battery test"}};
    for (const Case& c : cases) {
        CUnitBusOptions o;
        o.type = c.type;
        o.battery = c.battery;
        m_Model->SetOptions(o);
        m_Boxes.Clear();
        StartByConsole(true, true);
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        ASSERT_EQ(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), c.text);
        EXPECT_EQ(m_Boxes.Calls()[0].caption, "Ambrel");
        App().OnExit();
        m_Relay.Stop();
    }
    // Over V7 the capability bit decides.
    CUnitBusExt::Info info;
    info.battery = false;
    StartUnit();
    m_Ext->SetInfo(info);
    m_Boxes.Clear();
    ::setenv("TAVR_UNIT_KEY", kKey, 1);
    ASSERT_TRUE(Start({"enu", "-e::1", "-h" + std::to_string(m_Unit->Port()), "-g4711"}));
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Unit not support battery test");
}

TEST_F(AmbrelGui, AUnitThatNeverAnswersIsGivenUpAtTheTwentySixthTick)
{
    // The relay acknowledges the asks; the unit behind it answers none.
    m_Model->SetSilent(true);
    StartByConsole(false, true);
    ASSERT_TRUE(HandClock());
    // The clock may have ticked by itself before it was stopped (a slow start): the hand
    // ticks go on from where it stands.
    ASSERT_LT(Frame()->Ticks(), 25);
    while (Frame()->Ticks() < 25)
        Frame()->TickClock();
    EXPECT_EQ(m_Boxes.Count(), 0u);
    EXPECT_TRUE(Frame()->GetTitle().EndsWith(" \\"));
    Frame()->TickClock();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    // Who did not answer, behind which relay, and what to check.
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "Устройство не отвечает: ЛБ лифта с кодом 5 (ретранслятор ::1, порт " + std::to_string(m_Relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи");
    Pump();
    EXPECT_EQ(Frame(), nullptr);
    m_Model->SetSilent(false);
}

// The unit falls silent in the middle of its battery's watch. Back before the link's
// horizon (13 s: six asks unanswered) it is watched on and its silence counted afresh; silent
// past the horizon (the eleventh ask, 22 s after its last record) it is given up with who and
// what to check, and the window goes. It used to be given up after 12 s, before the link
// itself would have given the unit up, and before that asked on for ever under the last state.
TEST_F(AmbrelGui, AUnitSilentPastTheHorizonIsGivenUpAndOneBackWithinItIsNot)
{
    StartByConsole(false, true);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsSupported(); }));
    ASSERT_TRUE(WaitRecords(1));
    Frame()->Timer(AmbrelFrame::s_IdAskBatt).Stop();
    const auto silentTicks = [&](int ticks) {
        m_Model->SetSilent(true);
        PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        for (int i = 0; i < ticks; ++i)
            Frame()->TickAskBatt();
    };
    silentTicks(6);
    EXPECT_EQ(m_Boxes.Count(), 0u);
    m_Model->SetSilent(false);
    Frame()->TickAskBatt();
    ASSERT_TRUE(WaitRecords(2)) << "the unit back within the horizon is no longer watched";
    EXPECT_EQ(m_Boxes.Count(), 0u);
    silentTicks(10);
    EXPECT_EQ(m_Boxes.Count(), 0u) << "given up before the horizon";
    ASSERT_NE(Frame(), nullptr);
    Frame()->TickAskBatt();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(),
              "Устройство не отвечает: ЛБ лифта с кодом 5 (ретранслятор ::1, порт " + std::to_string(m_Relay.Port()) +
                  ") не ответил: проверьте, что запустившая программа работает и лифт на связи");
    Pump();
    EXPECT_EQ(Frame(), nullptr);
    m_Model->SetSilent(false);
}

// The starter's relay itself falls silent: it acknowledges nothing, and its send window gives
// the asks up. Whether the unit never answered the start, fell silent in the middle of the
// watch, or the window dropped the relay altogether, the one box names the relay and what to
// check, not a unit that was never reached; the window used to vanish without a word when the
// relay was dropped.
TEST_F(AmbrelGui, ASilentRelayIsNamedNotTheUnit)
{
    enum typWhen { atStart, midWatch, dropped };
    struct Case
    {
        const char* name;
        typWhen when;
        bool english;
    };
    const Case cases[] = {
        {"silent from the start", atStart, false},
        {"silent in the middle of the watch", midWatch, true},
        {"dropped by the send window", dropped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Boxes.Clear();
        if (c.when == atStart)
            m_Relay.SetSilent(true);
        StartByConsole(c.english, true);
        CToolLink& link = *App().Core().Link();
        switch (c.when) {
        case atStart:
            ASSERT_TRUE(HandClock());
            ASSERT_LT(Frame()->Ticks(), 25);
            ASSERT_TRUE(PumpUntil([&] { return link.RelaySilent(); }, std::chrono::seconds(20)));
            while (Frame() != nullptr && Frame()->Ticks() <= 25 && m_Boxes.Count() == 0)
                Frame()->TickClock();
            break;
        case midWatch:
            ASSERT_TRUE(PumpUntil([&] { return Frame()->IsSupported(); }));
            ASSERT_TRUE(WaitRecords(1));
            Frame()->Timer(AmbrelFrame::s_IdAskBatt).Stop();
            m_Relay.SetSilent(true);
            Frame()->TickAskBatt();
            ASSERT_TRUE(PumpUntil([&] { return link.RelaySilent(); }, std::chrono::seconds(20)));
            for (int i = 0; i < 20 && Frame() != nullptr && m_Boxes.Count() == 0; ++i)
                Frame()->TickAskBatt();
            break;
        case dropped:
            ASSERT_TRUE(PumpUntil([&] { return Frame()->IsSupported(); }));
            m_Relay.SetSilent(true);
            // What the window's procedure does when its losses pass what it bears.
            link.m_SendUtil.Disconnect(in6addr_loopback, m_Relay.Port());
            ASSERT_TRUE(PumpUntil([&] { return m_Boxes.Count() >= 1; }));
            break;
        }
        ASSERT_EQ(m_Boxes.Count(), 1u);
        const std::string port = std::to_string(m_Relay.Port());
        const std::string relay =
            c.english ? "the relay (::1, port " + port +
                            ") did not answer: check that the program that started this one runs, and the address, "
                            "port and installation keys"
                      : "ретранслятор (::1, порт " + port +
                            ") не ответил: проверьте, что запустившая программа работает, и адрес, порт и ключи "
                            "установки";
        const std::string head = (c.when == dropped ? _W_(IDS_NO_LINK) : _W_(IDS_NO_REPLY)).utf8_string();
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), head + ": " + relay);
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        EXPECT_EQ(m_Boxes.Count(), 1u);
        App().OnExit();
        m_Relay.SetSilent(false);
        m_Relay.Stop();
    }
}

// The relay closes the link while the test watches the battery: one box says that the relay
// closed the link to the lift code's unit, the error log has the same line (it had only
// "Stop"), and the window goes.
TEST_F(AmbrelGui, TheRelayClosingTheLinkEndsTheTestSayingWhy)
{
    StartByConsole(true, true);
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsSupported(); }));
    m_Relay.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    const std::string told = _W_(IDS_NO_LINK).utf8_string() + ": the relay (::1, port " +
                             std::to_string(m_Relay.Port()) + ") closed the link to the LU of lift code 5";
    ASSERT_EQ(m_Boxes.Count(), 1u) << Log();
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
    App().OnExit();
    m_Relay.Stop();
}

// The relay closes the link while the box that gives the silent unit up is open: the close is
// a line of the log at once, the window stays under the box until it is answered (it went
// from under the box, and the box's return crashed the tool), and no second box follows.
TEST_F(AmbrelGui, TheRelayClosingTheLinkUnderTheRefusalsBoxEndsTheTestOnceItIsAnswered)
{
    m_Model->SetSilent(true);
    StartByConsole(true, true);
    ASSERT_TRUE(HandClock());
    while (Frame()->Ticks() < 25)
        Frame()->TickClock();
    const std::string closed = "the relay (::1, port " + std::to_string(m_Relay.Port()) +
                               ") closed the link to the LU of lift code 5";
    wxWeakRef<AmbrelFrame> frame(Frame());
    bool loggedWhileOpen = false;
    bool frameWhileOpen = false;
    m_Boxes.WhileNextOpen([&] {
        m_Relay.CloseAll();
        loggedWhileOpen = PumpUntil([&] { return Log().find(closed) != std::string::npos; });
        // The close request has been handled, and more events after it.
        Pump();
        frameWhileOpen = frame && !frame->IsBeingDeleted();
    });
    Frame()->TickClock();
    EXPECT_TRUE(loggedWhileOpen) << Log();
    EXPECT_TRUE(frameWhileOpen) << "the window went from under its box";
    ASSERT_TRUE(PumpUntil([&] { return !frame; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_TRUE(m_Boxes.LastText().StartsWith("Unit not reply: ")) << m_Boxes.LastText();
    EXPECT_EQ(tavrtest::Occurrences(Log(), closed), 1u) << Log();
    m_Model->SetSilent(false);
}

// The starter's V7 relay (the configurator's) closes the link while the test watches: one box
// names the relay and the unit it reached, the same line in the log, and the window goes.
TEST_F(AmbrelGui, TheV7RelayClosingTheLinkEndsTheTestSayingWhy)
{
    StartByConfigurator();
    ASSERT_TRUE(PumpUntil([&] { return m_Ext->InfoAsks() >= 1; }));
    ASSERT_TRUE(m_Unit->SendPacket(tooltest::RelayClose()));
    ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
    const int port = m_Unit->Port();
    const std::string told = tooltest::RelayClosedText(_W_(IDS_NO_LINK).utf8_string(), port, 4711, false);
    ASSERT_EQ(m_Boxes.Count(), 1u) << Log();
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), told);
    EXPECT_TRUE(PumpUntil([&] { return Log().find(told) != std::string::npos; })) << Log();
    EXPECT_EQ(Log().find("ЛБ 4711 (::1, порт " + std::to_string(port) + ") закрыл связь"), std::string::npos) << Log();
}

// The V7 relay closes the link while the box that gives the silent unit up is open, the link
// having given it up too: the close is a line of the log at once (it was challenged as the
// given-up unit's packet, and nobody answered), the window stays under the box, and it goes
// once the box is answered; one box.
TEST_F(AmbrelGui, TheV7RelayClosingTheLinkUnderTheSilenceBoxEndsTheTestOnceItIsAnswered)
{
    StartByConfigurator();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->IsSupported(); }));
    // The unit falls silent once it knows the tool (the relay's close goes where the unit writes).
    m_Unit->SetSilent(true);
    const std::string told = tooltest::RelayClosedText(_W_(IDS_NO_LINK).utf8_string(), m_Unit->Port(), 4711, false);
    wxWeakRef<AmbrelFrame> frame(Frame());
    bool loggedWhileOpen = false;
    bool frameWhileOpen = false;
    m_Boxes.WhileNextOpen([&] {
        App().Core().Link()->m_SendNet.SetLost(true);
        // It acknowledges nothing from here on, as a relay that has ended answers no challenge.
        m_Unit->SetNoAck(true);
        m_Unit->SetSilent(false);
        EXPECT_TRUE(m_Unit->SendPacket(tooltest::RelayClose()));
        loggedWhileOpen = PumpUntil([&] { return Log().find(told) != std::string::npos; });
        Pump();
        frameWhileOpen = frame && !frame->IsBeingDeleted();
    });
    for (int i = 0; i < 40 && m_Boxes.Count() == 0; ++i)
        Frame()->TickAskBatt();
    EXPECT_TRUE(loggedWhileOpen) << Log();
    EXPECT_TRUE(frameWhileOpen) << "the window went from under its box";
    ASSERT_TRUE(PumpUntil([&] { return !frame; }));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_TRUE(m_Boxes.LastText().StartsWith("Устройство не отвечает: ")) << m_Boxes.LastText();
    EXPECT_EQ(tavrtest::Occurrences(Log(), told), 1u) << Log();
}

// A unit that never answers over V7: the clock gives it up with "not responding" while the
// V7 sender gives it up too ("no link"). One failure, one box: the second report used to
// open its own box over the first. The box names the unit as the tool reaches it: straight
// (a unit on this machine at 127.0.0.1), or behind the starter's V7 relay at ::1 that reads,
// never with the relay's address as if it were the unit's.
TEST_F(AmbrelGui, ASilentUnitIsOneBoxThoughTheLinkGivesItUpToo)
{
    for (const std::string at : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(at);
        m_Boxes.Clear();
        StartUnit();
        const int port = m_Unit->Port();
        // Silent, its socket still read (a loopback port nobody reads is the starter's relay
        // fallen silent, and named so).
        m_Unit->SetSilent(true);
        ::setenv("TAVR_UNIT_KEY", kKey, 1);
        ASSERT_TRUE(Start({"-e" + at, "-h" + std::to_string(port), "-g4711"}));
        ASSERT_TRUE(HandClock());
        ASSERT_LT(Frame()->Ticks(), 25);
        while (Frame()->Ticks() < 25)
            Frame()->TickClock();
        bool askingWhileOpen = true;
        m_Boxes.WhileNextOpen([&] {
            askingWhileOpen = Frame()->Timer(AmbrelFrame::s_IdWaitWho).IsRunning();
            Frame()->NoLink();
        });
        Frame()->TickClock();
        ASSERT_EQ(m_Boxes.Count(), 1u);
        const std::string who =
            at == "::1" ? "ЛБ 4711 (ретранслятор ::1, порт " + std::to_string(port) +
                              ") не ответил: проверьте, что блок включён и запустившая программа на связи с ним"
                        : "ЛБ 4711 (127.0.0.1, порт " + std::to_string(port) + ") не ответил: проверьте адрес, порт и ключ";
        EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Устройство не отвечает: " + who);
        EXPECT_FALSE(askingWhileOpen);
        ASSERT_TRUE(PumpUntil([&] { return Frame() == nullptr; }));
        EXPECT_EQ(m_Boxes.Count(), 1u);
        App().OnExit();
    }
}

TEST_F(AmbrelGui, StartsRefusedWithTheirTexts)
{
    EXPECT_FALSE(Start({}));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Не указан ключ -n<номер_подсети>");
    m_Boxes.Clear();
    EXPECT_FALSE(Start({"-i5"}));
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.LastText().utf8_string(), "Missing -p<Hubrik port>");
    EXPECT_NE(Log().find("Start v1.1.2"), std::string::npos);
}

TEST_F(AmbrelGui, TheStartLineKeepsTheRelayPortAndLeavesOutTheKey)
{
    // -p is the relay port: the start line keeps its value; -k, a unit key, loses it.
    EXPECT_FALSE(Start({"-p40123", "-k00112233445566778899AABBCCDDEEFF", "-n-3"}));
    const std::string log = Log();
    EXPECT_NE(log.find("Ambrel -p40123 -k -n-3"), std::string::npos) << log;
    EXPECT_EQ(log.find("0011223344"), std::string::npos) << log;
}

TEST_F(AmbrelGui, ScreenshotsInBothLanguages)
{
    if (std::getenv("TOOL_SHOT_DIR") == nullptr)
        GTEST_SKIP() << "set TOOL_SHOT_DIR to write the pictures";
    m_Model->SetTestMinutes(6);
    for (bool english : {false, true}) {
        StartByConsole(english, true);
        ASSERT_TRUE(WaitRecords(1));
        Frame()->StartStop();
        ASSERT_TRUE(PumpUntil([&] { return !m_Model->BatteryCommands().empty(); }));
        for (int i = 0; i < 8; ++i) {
            const size_t n = Frame()->Samples().size();
            Frame()->TickAskBatt();
            ASSERT_TRUE(WaitRecords(n + 1));
        }
        Shot(Frame(), std::string("ambrel-") + (english ? "en" : "ru"));
        Frame()->Destroy();
        Pump();
        App().OnExit();
        m_Relay.Stop();
    }
}

TEST_F(AmbrelGui, TheProgramStartedAsTheServerConfiguratorStartsItEndsWhenTheUnitCloses)
{
    StartUnit();
    Child child(Program("Ambrel"), {"-e::1", "-h" + std::to_string(m_Unit->Port()), "-g4711"},
                {{"HOME", m_Home.Path()}, {"TAVR_UNIT_KEY", kKey}});
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(m_Unit->WaitStats([&](const CLiftUnit::Stats&) { return m_Ext->InfoAsks() > 0; }, 20000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_Unit->SendCloseLink();
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_NE(Log().find("Stop"), std::string::npos);
}
