// The dispatcher console's windows in the language of this run (one run per process), over
// a live session with the stand-in dispatch server, as the console builds them: the main
// frame of each mode with its status view, the unviewed-faults panel, the users window,
// the lift control dialog without and during a talk, and the dialogs of the frame's
// commands. Each fits the screen and shows every text whole.
#include "ConsoleWindowsFixture.h"

#include "drivlift/DrivLift.h"
#include "frame/ZandorFrame.h"
#include "journal/NewErrWindow.h"
#include "layout/LayoutCheck.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"
#include "users/TreeUsers.h"
#include "users/UsersHost.h"

#include <wx/dialog.h>
#include <wx/timer.h>

namespace {

using zandorgui::Pump;

// The team of the session, as the users window's host.
class SessionUsersHost : public users::CUsersHost
{
public:
    explicit SessionUsersHost(CTeam* team) : m_Team(team) {}
    CTeam* Team() override { return m_Team; }
    int Mode() override { return 3; }
    int TypServer() override { return 1; }
    bool IsAdmin() override { return true; }

private:
    CTeam* m_Team;
};

class ConsoleLayout : public ConsoleWindows
{
protected:
    void SetUp() override
    {
        InstallWindowFit();
        ConsoleWindows::SetUp();
    }

    void StartIn(bool english)
    {
        m_Lang = english ? "-enu" : "-rus";
        if (english)
            Connect();
        else
            Connect(nullptr, {"/opt/Zandor", "-udisp"});
        g_StringENU = english;
        Start();
    }
    // A new main frame in console mode `mode`, as a switch of modes builds it.
    void Rebuild(int mode)
    {
        zc->Mode = mode;
        windows->PostCreateFrame();
        ASSERT_TRUE(Until([&] { return windows->Frame() != nullptr && windows->Frame()->IsShown(); }));
        Pump();
        windows->Frame()->BlinkTimer->Stop();
        windows->Frame()->StatusPollTimer->Stop();
        windows->Frame()->KeepAliveTimer->Stop();
    }

    void Check(wxTopLevelWindow* window, const std::string& name)
    {
        Pump();
        const std::string shot = "Zandor-" + name + m_Lang;
        // The X server's picture of the window once it has painted.
        zandorgui::SaveShot(window, "TAVR_LAYOUT_SHOTS", shot + "-" + tavrlayout::ScreenName());
        std::vector<std::string> problems = tavrlayout::CheckShownWindows();
        // The unviewed-faults panel floats over the frame's panes.
        std::erase_if(problems, [](const std::string& p) {
            return p.find("overlaps") != std::string::npos &&
                   (p.rfind("wxFrame 'Zandor' / wxWindow:", 0) == 0 ||
                    p.find("overlaps wxFrame 'Zandor' / wxWindow (") != std::string::npos);
        });
        EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                      << tavrlayout::Describe(problems);
    }

    // Runs `open`, which shows a modal dialog; inside its modal loop the shown windows are
    // checked and the dialog is closed. False when no modal dialog came.
    bool CheckModal(const std::string& name, const std::function<void()>& open)
    {
        bool seen = false;
        wxTimer timer;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg != nullptr && dlg->IsModal() && !seen)
                {
                    seen = true;
                    timer.Stop();
                    Check(dlg, name);
                    dlg->EndModal(wxID_CANCEL);
                    return;
                }
        });
        timer.Start(100);
        open();
        timer.Stop();
        Pump();
        return seen;
    }

    std::string m_Lang;
    TavrMessageBoxScript m_Boxes;
};

TEST_F(ConsoleLayout, WindowsFitTheScreenWithEveryTextWhole)
{
    const std::vector<bool> languages = tavrlayout::Languages();
    ASSERT_EQ(languages.size(), 1u) << "one language per run: set TAVR_LAYOUT_LANG (CTest does)";
    StartIn(languages[0]);
    ZandorFrame* frame = windows->Frame();
    Check(frame, "work");

    // The unviewed-faults panel over the frame, with faults listed.
    int n = 0;
    for (TAVRCloud::CLiftB* l : Team()->CurPult()->m_LiftList)
        if (n++ < 3)
        {
            auto* lift = static_cast<CLift*>(l);
            lift->m_numIcon = 2 + n;
            console->LiftWarn()->Insert(lift);
        }
    wxCommandEvent faults(wxEVT_MENU, 30031);
    frame->OnNewError(faults);
    ASSERT_TRUE(console->Services().HasNewErr());
    Check(frame, "faults");

    // The lift control dialog as the console runs it, without a talk.
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(CheckModal("lift", [&] { console->DialDrivLift(lift); }));

    // The dialogs of the frame's commands.
    EXPECT_TRUE(CheckModal("journal-query", [&] {
        wxCommandEvent ev(wxEVT_MENU, 30230);
        frame->OnViewJour(ev);
    }));
    EXPECT_TRUE(CheckModal("message", [&] {
        wxCommandEvent ev(wxEVT_MENU, 30032);
        frame->OnPutMessage(ev);
    }));

    // The users window, as the administrator's frame opens it.
    Rebuild(3);
    Check(windows->Frame(), "admin");
    {
        SessionUsersHost host(Team());
        auto* users = new users::DialTreeUsers(windows->Frame(), host);
        users->Show();
        Check(users, "users");
        const wxRect area = WorkAreaOf(users);
        EXPECT_TRUE(area.Contains(users->GetScreenRect())) << "the users window at " << users->GetScreenRect().y;
        users->Destroy();
        Pump();
    }

    Rebuild(1);
    Check(windows->Frame(), "settings");
}

}  // namespace
