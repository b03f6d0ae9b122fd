// The lost-connection dialog and the information pop-up on a display: the countdown ends in
// exactly one restart, "Turn off bell" silences the bell without stopping the count, Cancel
// ends the console; a close of the window silences it and the console still comes back;
// every ending but Cancel restarts, and a later loss opens the dialog again; pop-ups land near the frame's centre, close by
// themselves, by their button or by their handle, and move when dragged.
#include "dialogs/DialReconnect.h"
#include "ui/InfoMsg.h"
#include "dialogs/ReconnectHostCore.h"
#include "frame/FrameHostCore.h"
#include "frame/LostConnection.h"
#include "session/ConsoleCore.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "ZandorGuiToolkit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using zandorgui::PressEscape;
using zandorgui::PumpOnce;
using zandorgui::Until;

void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

struct RecordingHost : IReconnectHost
{
    int reconnect = 0;
    bool quiet = false;
    std::vector<std::string> calls;
    std::function<void()> onRestart;

    int Reconnect() const override { return reconnect; }
    bool IsQuiet() const override { return quiet; }
    void SetQuiet() override { quiet = true; }
    void PlaySoundAsync(const std::string& path, bool repeat) override
    {
        calls.push_back("play " + path + (repeat ? " loop" : " once"));
    }
    void PlaySoundStop() override { calls.push_back("stop"); }
    std::string PathEtcRoot() const override { return "/etc/TAVR/Zandor/"; }
    void Log(const DBString& text) override { calls.push_back("log " + text.ToStr()); }
    void ReStart() override
    {
        calls.push_back("restart");
        if (onRestart)
            onRestart();
    }
    void Exit() override { calls.push_back("exit"); }
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }
};

class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zandortest::ResetStringTables();
        const char* argv[] = {"/opt/Zandor", "enu"};
        zc = std::make_unique<CZandorCore>();
        zc->Start(2, argv, "C.UTF-8");
        frame = new wxFrame(nullptr, wxID_ANY, "Zandor", wxPoint(50, 50), wxSize(1000, 700));
        frame->Show();
        PumpOnce();
    }
    void TearDown() override
    {
        ReconnectSeam::ReStart = nullptr;
        ReconnectSeam::Exit = nullptr;
        ReconnectSeam::Shown = nullptr;
        if (frame != nullptr)
            frame->Destroy();
        PumpOnce();
        zc.reset();
        zandortest::ResetStringTables();
    }

    // Runs the dialog modally; `shown` runs inside the modal run. A watchdog ends a dialog
    // that would otherwise wait for ever, and says so.
    bool RunModal(CDialReconnect& dialog, const std::function<void()>& shown, int watchdogMs = 10000)
    {
        bool timedOut = false;
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            timedOut = true;
            dialog.EndModal(wxID_ABORT);
        });
        watchdog.StartOnce(watchdogMs);
        dialog.CallAfter(shown);
        dialog.ShowModal();
        watchdog.Stop();
        return !timedOut;
    }

    zandortest::TempHome home;
    std::unique_ptr<CZandorCore> zc;
    wxFrame* frame = nullptr;
};

TEST_F(Dialogs, ReconnectCountsDownToOneRestartAndTurnOffBellSilencesWithoutStoppingIt)
{
    RecordingHost host;
    host.reconnect = 2;
    CDialReconnect dialog(L"The connection is terminated - server is not responding (1)", frame, host);
    EXPECT_EQ(dialog.GetTitle(), "Reconnection");
    EXPECT_EQ(dialog.Message->GetValue(), "The connection is terminated - server is not responding (1)");
    EXPECT_EQ(dialog.DisableBellButton->GetLabel(), "Turn off bell");
    EXPECT_EQ(dialog.CancelButton->GetLabel(), "Cancel");
    EXPECT_EQ(dialog.ConnectButton->GetLabel(), "Connect 2");
    EXPECT_TRUE(dialog.Timer.IsRunning());
    EXPECT_EQ(dialog.Timer.GetInterval(), 1000);
    EXPECT_EQ(host.calls, std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop"});

    wxString atRestart;
    host.onRestart = [&] { atRestart = dialog.ConnectButton->GetLabel(); };
    bool stillOpenAfterSilence = false;
    ASSERT_TRUE(RunModal(dialog, [&] {
        Click(dialog.DisableBellButton);
        stillOpenAfterSilence = dialog.IsModal() && dialog.Timer.IsRunning();
    }));
    EXPECT_TRUE(stillOpenAfterSilence);
    EXPECT_TRUE(host.quiet);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop", "stop",
                                                    "log Retry connect", "restart"}));
    // The caption showed 1 last; the tick that would show 0 restarted.
    EXPECT_EQ(atRestart, "Connect 1");
    EXPECT_FALSE(dialog.Timer.IsRunning());
}

TEST_F(Dialogs, ReconnectWithoutCountdownWaitsForAButton)
{
    RecordingHost host;
    host.quiet = true;  // started with "-q": no bell
    CDialReconnect dialog(L"lost", frame, host);
    EXPECT_EQ(dialog.ConnectButton->GetLabel(), "Connect");
    EXPECT_FALSE(dialog.Timer.IsRunning());
    ASSERT_TRUE(RunModal(dialog, [&] {
        // A while of nothing: no count, no restart.
        Until([] { return false; }, 1300);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_EQ(dialog.ConnectButton->GetLabel(), "Connect");
        Click(dialog.ConnectButton);
    }));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"log Retry connect", "restart"}));
}

TEST_F(Dialogs, ReconnectCancelEndsTheConsoleAndAClosedDialogStaysQuietAndCounting)
{
    {
        RecordingHost host;
        host.reconnect = 30;
        CDialReconnect dialog(L"lost", frame, host);
        ASSERT_TRUE(RunModal(dialog, [&] { Click(dialog.CancelButton); }));
        EXPECT_EQ(host.calls,
                  (std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop", "stop", "exit"}));
        EXPECT_FALSE(dialog.Timer.IsRunning());
    }
    // Closed by its close box or by Escape: quiet, still shown, counting on to the restart.
    struct Case
    {
        const char* how;
        std::function<void(CDialReconnect&)> close;
    };
    const Case cases[] = {
        {"close box", [](CDialReconnect& d) { d.Close(); }},
        {"Escape", [](CDialReconnect& d) { PressEscape(d.ConnectButton); }},
    };
    for (const Case& c : cases)
    {
        RecordingHost host;
        host.reconnect = 2;
        CDialReconnect dialog(L"lost", frame, host);
        bool shownAfter = false, countingAfter = false;
        std::vector<std::string> afterClose;
        ASSERT_TRUE(RunModal(dialog, [&] {
            c.close(dialog);
            PumpOnce();
            shownAfter = dialog.IsModal() && dialog.IsShown();
            countingAfter = dialog.Timer.IsRunning();
            afterClose = host.calls;
        })) << c.how;
        EXPECT_TRUE(shownAfter) << c.how;
        EXPECT_TRUE(countingAfter) << c.how;
        EXPECT_EQ(afterClose, (std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop", "stop"})) << c.how;
        EXPECT_TRUE(host.quiet) << c.how << ": the restart goes quiet";
        EXPECT_EQ(host.calls, (std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop", "stop",
                                                        "log Retry connect", "restart"}))
            << c.how;
    }
    // Without a countdown a close restarts at once: nothing else would bring the console back.
    {
        RecordingHost host;
        CDialReconnect dialog(L"lost", frame, host);
        ASSERT_TRUE(RunModal(dialog, [&] { PressEscape(&dialog); }, 3000));
        EXPECT_EQ(host.calls, (std::vector<std::string>{"play /etc/TAVR/Zandor/ringin.wav loop", "stop",
                                                        "log Retry connect", "restart"}));
    }
}

// The way the application shows a loss, through the core's first-loss guard, its text, the
// connection list's countdown and the console's restart behind the seam: every ending but
// Cancel restarts the console, and the loss after the restart opens the dialog again.
TEST_F(Dialogs, EveryEndingButCancelRestartsAndTheNextLossOpensTheDialogAgain)
{
    tavrtest::WriteTestKeys();
    struct Case
    {
        const char* ending;
        int reconnect;
        std::function<void(CDialReconnect&)> end;
        bool quietRestart;
    };
    const Case cases[] = {
        {"Escape", 1, [](CDialReconnect& d) { PressEscape(d.ConnectButton); }, true},
        {"the close box (or Alt+F4)", 1, [](CDialReconnect& d) { d.Close(); }, true},
        {"Escape without a countdown", 0, [](CDialReconnect& d) { PressEscape(&d); }, true},
        {"the countdown", 1, [](CDialReconnect&) {}, false},
        {"Connect", 30, [](CDialReconnect& d) { Click(d.ConnectButton); }, false},
    };
    for (const Case& c : cases)
    {
        CConsoleCore console(*zc, nullptr);
        zc->Connects->Reconnect = c.reconnect;
        zc->Args.IsQuiet = false;
        int restarts = 0;
        bool quietAtRestart = false;
        ReconnectSeam::ReStart = [&] {
            ++restarts;
            quietAtRestart = zc->Args.IsQuiet;
        };
        ReconnectSeam::Exit = [] { ADD_FAILURE() << "the console was ended"; };
        int shown = 0;
        bool sameLossAdded = true;
        wxString text;
        // A dialog left waiting for ever is ended, and the row fails.
        wxTimer watchdog;
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<CDialReconnect*>(w); d != nullptr && d->IsModal())
                {
                    ADD_FAILURE() << c.ending << ": the dialog stayed";
                    d->EndModal(wxID_ABORT);
                }
        });
        watchdog.Start(10000);
        ReconnectSeam::Shown = [&](CDialReconnect& d) {
            ++shown;
            text = d.Message->GetValue();
            if (shown == 1)
            {
                // The other reasons of the same loss add nothing while it is shown.
                sameLossAdded = ShowLostConnection(console, 3, frame) || ShowLostConnection(console, 1, frame);
                c.end(d);
            }
            else
                Click(d.ConnectButton);
        };
        EXPECT_TRUE(ShowLostConnection(console, 2, frame)) << c.ending;
        EXPECT_EQ(shown, 1) << c.ending;
        EXPECT_FALSE(sameLossAdded) << c.ending;
        EXPECT_EQ(restarts, 1) << c.ending;
        EXPECT_EQ(quietAtRestart, c.quietRestart) << c.ending;
        EXPECT_EQ(text, "The connection is terminated - server is not responding (2)") << c.ending;
        // The next loss, after the restart.
        EXPECT_TRUE(ShowLostConnection(console, 3, frame)) << c.ending;
        EXPECT_EQ(shown, 2) << c.ending;
        EXPECT_EQ(restarts, 2) << c.ending;
        EXPECT_EQ(text, "The connection is terminated - disconnected by server (3)") << c.ending;
        watchdog.Stop();
        console.Exit();
    }
}

// ------------------------------------------------------------------ information pop-up

std::vector<InfoMsg*> PopUps(wxWindow* parent)
{
    std::vector<InfoMsg*> found;
    for (wxWindow* child : parent->GetChildren())
        if (auto* p = dynamic_cast<InfoMsg*>(child); p != nullptr)
            found.push_back(p);
    return found;
}

TEST_F(Dialogs, PopUpLandsNearTheCentreAndClosesByItself)
{
    CInfoMsgHost host([this] { return frame; });
    const wxSize area = frame->GetClientSize();
    const wxPoint centre((area.x - 256) / 2, (area.y - 192) / 2);
    std::vector<wxPoint> places;
    for (int i = 0; i < 6; ++i)
        host.Show(DBString(L"Saving ") + DBString(std::to_wstring(i)), false, 0);
    const int shortLived = host.Show(DBString(L"Gone soon"), true, 1);
    (void)shortLived;
    PumpOnce();
    std::vector<InfoMsg*> open = PopUps(frame);
    ASSERT_EQ(open.size(), 7u);
    for (InfoMsg* p : open)
    {
        EXPECT_TRUE(p->IsShown());
        EXPECT_EQ(p->GetSize(), wxSize(256, 192));
        EXPECT_LE(std::abs(p->GetPosition().x - centre.x), 100);
        EXPECT_LE(std::abs(p->GetPosition().y - centre.y), 100);
        EXPECT_EQ(p->GetBackgroundColour(), *wxWHITE);
        EXPECT_EQ(p->CloseButton->GetLabelText(), "Close");
        EXPECT_EQ(p->Text->GetFont().GetPointSize(), 12);
        EXPECT_EQ(p->Text->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
        EXPECT_EQ(p->Timer.GetInterval(), p->Seconds() == 0 ? 600000 : 1000);
        if (p->IsRed())
            EXPECT_EQ(p->Text->GetBackgroundColour(), wxColour(255, 0, 0));
        else
            EXPECT_NE(p->Text->GetBackgroundColour(), wxColour(255, 0, 0));
        places.push_back(p->GetPosition());
    }
    // Each lands on its own.
    std::sort(places.begin(), places.end(), [](wxPoint a, wxPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_NE(std::unique(places.begin(), places.end()), places.begin() + 1);

    // The one second pop-up goes on its first tick; the others stay.
    ASSERT_TRUE(Until([&] { return PopUps(frame).size() == 6; }, 5000));
    for (InfoMsg* p : PopUps(frame))
        EXPECT_EQ(p->Seconds(), 0);
    EXPECT_EQ(host.Open().size(), 6u);
}

// A notice the server repeats (a configuration check with a changed number of lifts, each
// datagram of it) stands once on screen and lives from the last repeat.
TEST_F(Dialogs, ARepeatedNoticeReplacesTheOneShown)
{
    CInfoMsgHost host([this] { return frame; });
    const DBString notice(L"The number of lifts has changed");
    auto shown = [this] {
        std::vector<InfoMsg*> on;
        for (InfoMsg* p : PopUps(frame))
            if (p->IsShown())
                on.push_back(p);
        return on;
    };
    host.Show(notice, false, 0);
    ASSERT_EQ(shown().size(), 1u);
    InfoMsg* firstShown = shown()[0];
    host.Show(notice, false, 0);
    const int last = host.Show(notice, false, 0);
    PumpOnce();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0], firstShown);
    EXPECT_EQ(host.Open().size(), 1u);
    // Another text, or the same one as a failure, stands beside it.
    host.Show(DBString(L"Another notice"), false, 0);
    host.Show(notice, true, 0);
    EXPECT_EQ(shown().size(), 3u);
    // The handle of the last repeat closes the notice.
    host.Close(last);
    PumpOnce();
    EXPECT_EQ(shown().size(), 2u);
}

TEST_F(Dialogs, PopUpClosesByItsButtonOrItsHandleFromAnyThread)
{
    CInfoMsgHost host([this] { return frame; });
    int handle = 0;
    std::thread worker([&] { handle = host.Show(DBString(L"From a worker"), false, 0); });
    worker.join();
    ASSERT_TRUE(Until([&] { return PopUps(frame).size() == 1; }, 3000));
    EXPECT_EQ(PopUps(frame)[0]->Text->GetValue(), "From a worker");
    std::thread closer([&] { host.Close(handle); });
    closer.join();
    ASSERT_TRUE(Until([&] { return PopUps(frame).empty(); }, 3000));

    host.Show(DBString(L"Press Close"), false, 0);
    ASSERT_EQ(PopUps(frame).size(), 1u);
    Click(PopUps(frame)[0]->CloseButton);
    ASSERT_TRUE(Until([&] { return PopUps(frame).empty(); }, 3000));
    EXPECT_TRUE(host.Open().empty());

    // No frame, no pop-up; a close of a handle that is long gone does nothing.
    CInfoMsgHost none([] { return nullptr; });
    none.Close(none.Show(DBString(L"nowhere"), false, 0));
    host.Close(handle);
    PumpOnce();
}

TEST_F(Dialogs, DraggingTheTextWithTheRightButtonMovesThePopUp)
{
    CInfoMsgHost host([this] { return frame; });
    host.Show(DBString(L"Drag me"), false, 0);
    ASSERT_EQ(PopUps(frame).size(), 1u);
    InfoMsg* p = PopUps(frame)[0];
    const wxPoint before = p->GetPosition();
    auto send = [p](wxEventType type, wxPoint at, bool right) {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.m_rightDown = right;
        e.SetEventObject(p->Text);
        p->Text->ProcessWindowEvent(e);
    };
    send(wxEVT_RIGHT_DOWN, {20, 20}, true);
    send(wxEVT_MOTION, {35, 12}, true);
    EXPECT_EQ(p->GetPosition(), before + wxPoint(15, -8));
}

// The texts the event pump and the structure send hand to the console's pop-up reach the
// screen through the frame host and the application's events.
TEST_F(Dialogs, PopUpShowsTheTextsTheConsoleIsGiven)
{
    struct Events : IConsoleEvents
    {
        CInfoMsgHost* info = nullptr;
        void PostClrConnect(int) override {}
        void PostRedraw() override {}
        void PostProgress(void*, long long) override {}
        int PostInfoMsg(const DBString& t, bool red, int s) override { return info->Show(t, red, s); }
        void PostCloseInfoMsg(int h) override { info->Close(h); }
    } events;
    CInfoMsgHost info([this] { return frame; });
    events.info = &info;
    tavrtest::WriteTestKeys();
    CConsoleCore console(*zc, &events);
    CFrameHostCore frameHost(*zc, console, nullptr, [](int) {});
    frameHost.InfoMsg(_S_(34091), false, 0);
    CModelHost& model = console;
    const int saving = model.InfoMsg(_S_(30232), false, 2);
    PumpOnce();
    std::vector<wxString> texts;
    for (InfoMsg* p : PopUps(frame))
        texts.push_back(p->Text->GetValue());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], wxString(_S_(34091).c_str()));
    EXPECT_EQ(texts[1], wxString(_S_(30232).c_str()));
    model.CloseInfoMsg(saving);
    ASSERT_TRUE(Until([&] { return PopUps(frame).size() == 1; }, 3000));
    console.Exit();
}

}  // namespace
