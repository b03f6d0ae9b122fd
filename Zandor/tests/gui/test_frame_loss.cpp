// The main frame on a live session with the stand-in dispatch server: the event pump takes
// the server's events into the model, the warning list and the journal; when the server
// falls silent the keep-alive reports the loss, and however many loss reasons follow, the
// operator sees one reconnect dialog; the loss after its restart opens it again.
#include "DispServer.h"

#include "dialogs/DialReconnect.h"
#include "dialogs/ReconnectHostCore.h"
#include "ZandorPaths.h"
#include "connect/ConnectRules.h"
#include "disp/ConnectCFG.h"
#include "frame/FrameHostCore.h"
#include "frame/LostConnection.h"
#include "frame/ZandorFrame.h"
#include "session/ConsoleCore.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "LiveConsole.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using zandorgui::PressEscape;
using zandorgui::PumpOnce;
using zandorgui::Until;

// Loss reasons the session's threads report, handed to the window thread's test loop.
struct Events : IConsoleEvents
{
    std::mutex lock;
    std::vector<int> clr;
    void PostClrConnect(int reason) override
    {
        std::lock_guard lk(lock);
        clr.push_back(reason);
    }
    void PostRedraw() override {}
    void PostProgress(void*, long long) override {}
    std::vector<int> Take()
    {
        std::lock_guard lk(lock);
        std::vector<int> r;
        r.swap(clr);
        return r;
    }
};

class FrameLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(live.StartServer("gen teams=1 rooms=2 streets=3 houses=5 lifts=12", error)) << error;
        live.WriteList();
        ASSERT_TRUE(live.Connect(&events, {"/opt/Zandor", "enu", "-udisp"}));
        server = live.server.get();
        zc = live.zc.get();
        console = live.console.get();

        console->SetFrameLink([this] { return frame; }, [] {});
        host = std::make_unique<CFrameHostCore>(*zc, *console, nullptr, [this](int reason) {
            if (ShowLostConnection(*console, reason, frame))
                ++shown;
        });
        frame = new ZandorFrame(*host, "Zandor");
        frame->Show();
        // The test drives the pump and the keep-alive itself.
        frame->BlinkTimer->Stop();
        frame->KeepAliveTimer->Stop();
        frame->StatusPollTimer->Stop();
        PumpOnce();
    }
    void TearDown() override
    {
        ReconnectSeam::ReStart = nullptr;
        ReconnectSeam::Shown = nullptr;
        if (frame != nullptr)
            frame->Destroy();
        PumpOnce();
        frame = nullptr;
        host.reset();
        live.Stop();
    }

    // The loss reasons the session's threads posted go the way the application sends them.
    void Deliver()
    {
        for (int reason : events.Take())
            host->PostClrConnect(reason);
    }

    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    CDispServer* server = nullptr;
    CZandorCore* zc = nullptr;
    Events events;
    CConsoleCore* console = nullptr;
    std::unique_ptr<CFrameHostCore> host;
    ZandorFrame* frame = nullptr;
    wxTimerEvent* keepAliveTick = nullptr;
    int shown = 0;
};

TEST_F(FrameLoss, PumpTakesTheServersEventsAndTheLossOpensOneReconnectDialog)
{
    TavrMessageBoxScript boxes;
    // The dispatcher answers the dialog with "Connect"; the restart is recorded, not done.
    int restarts = 0;
    zc->Connects->Reconnect = 30;
    wxString dialogText;
    ReconnectSeam::ReStart = [&] { ++restarts; };
    std::vector<bool> quietWhenShown;
    ReconnectSeam::Shown = [&](CDialReconnect& d) {
        dialogText = d.Message->GetValue();
        quietWhenShown.push_back(zc->Args.IsQuiet);
        // Whatever follows while it is shown (the window giving up, the server's close, more
        // keep-alive ticks) adds no dialog.
        host->PostClrConnect(2);
        host->PostClrConnect(3);
        host->PostClrConnect(1);
        frame->OnKeepAlive(*keepAliveTick);
        Deliver();
        // The dispatcher silences the bell, then connects.
        PressEscape(&d);
        wxCommandEvent click(wxEVT_BUTTON, d.ConnectButton->GetId());
        click.SetEventObject(d.ConnectButton);
        d.ConnectButton->ProcessWindowEvent(click);
    };
    CTeam* team = console->Model()->m_team;
    ASSERT_NE(team, nullptr);
    // A lift that nobody sees calling yet.
    CLift* lift = nullptr;
    for (TAVRCloud::CLiftB* l : team->m_LiftList)
        if (l->m_InsContr != 0)
        {
            lift = static_cast<CLift*>(l);
            break;
        }
    ASSERT_NE(lift, nullptr);
    wxTimerEvent blink(*frame->BlinkTimer);
    ASSERT_EQ(server->Execute("call lift=" + std::to_string(lift->m_IdDB)), "OK");
    ASSERT_TRUE(Until(
        [&] {
            frame->OnBlikTimer(blink);
            return console->LiftWarn()->IsExist(lift);
        },
        20000));
    EXPECT_EQ(lift->Icon(), 1);
    EXPECT_GT(console->Journal().TotRecord(), 0);

    // The server falls silent: the keep-alive asks on every tick and then reports the loss.
    ASSERT_EQ(server->Execute("fault mute=1"), "OK");
    wxTimerEvent tick(*frame->KeepAliveTimer);
    keepAliveTick = &tick;
    ASSERT_TRUE(Until(
        [&] {
            frame->OnKeepAlive(tick);
            Deliver();
            return shown > 0;
        },
        120000));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(dialogText.StartsWith("The connection is terminated - server is not responding (")) << dialogText;
    EXPECT_TRUE(zc->Args.IsQuiet) << "the restart carries the silenced bell";

    // The console after the restart loses its server again: the dialog opens again and the
    // bell rings anew.
    host->PostClrConnect(3);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(quietWhenShown, (std::vector<bool>{false, false}));
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace

namespace {

// A connect with the password given at start that the server never answers opens the
// reconnect dialog (reason 1) with the connect's cause under the loss; the next connect,
// failing again, opens it again.
TEST(ConnectLoss, EachFailedConnectOpensTheDialogWithItsCause)
{
    zandortest::TempHome home;
    zandorgui::LiveConsole live;
    Events events;
    std::string error;
    ASSERT_TRUE(live.StartServer("gen teams=1 rooms=1 streets=1 houses=1 lifts=2", error)) << error;
    live.WriteList([](CServerCFG& e) { static_cast<CConnectCFG*>(e.m_Parent)->Reconnect = 5; });
    ASSERT_EQ(live.server->Execute("fault mute=1"), "OK");
    ASSERT_FALSE(live.Connect(&events, {"/opt/Zandor", "enu", "-udisp", "-wPass-12"}));
    EXPECT_EQ(events.Take(), std::vector<int>{1});
    DBString text;
    ASSERT_TRUE(live.console->OnClrConnect(1, text));
    EXPECT_EQ(text.ToStr(), "The connection is terminated - server is not responding (1)\n"
                            "Unidentified user, or unavailable server by addresses: ::1");
    EXPECT_FALSE(live.console->OnClrConnect(1, text)) << "one dialog per failed connect";

    ASSERT_FALSE(live.console->Connect(nullptr));
    EXPECT_EQ(events.Take(), std::vector<int>{1});
    EXPECT_TRUE(live.console->OnClrConnect(1, text));
    live.Stop();
}

}  // namespace
