// The dispatcher console's windows in the language of this run (one run per process), over
// a live session with the stand-in dispatch server, as the console builds them: the main
// frame of each mode with its status view, the unviewed-faults panel, the users window,
// the lift control dialog without and during a talk, and the dialogs of the frame's
// commands, the connect sheet, the reconnect dialog, a server notice, the drive statistics
// and the saved conversations of a lift. Each fits the screen and shows every text whole, and
// the status view paints all of itself: on the demo's structure, every pixel outside its
// streets is its background, alone and under a dialog.
#include "ConsoleWindowsFixture.h"
#include "DispServer.h"

#include "ZandorPaths.h"
#include "connect/ConnectEnv.h"
#include "connect/ConnectSheet.h"
#include "dialogs/DialReconnect.h"
#include "dialogs/ReconnectHostCore.h"
#include "drivlift/AudioPlayer.h"
#include "frame/ConsoleDrivHost.h"
#include "drivlift/DrivLift.h"
#include "journal/StatWindow.h"
#include "disp/SendDisp.h"
#include "ui/InfoMsg.h"
#include "frame/LocalPassw.h"
#include "frame/ZandorFrame.h"
#include "journal/NewErrWindow.h"
#include "layout/LayoutCheck.h"
#include "ui/MessageBox.h"
#include "ui/AppStartUI.h"
#include "ui/PasswordEntry.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"
#include "users/TreeUsers.h"
#include "users/UsersHost.h"

#include <wx/bookctrl.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gdk/gdk.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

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
    // The demo's structure (its streets of unequal length leave room beside the short ones).
    std::string Structure() const override
    {
        std::string gen;
        std::istringstream scenario(zandortest::ReadFile(TAVR_SOURCE_DIR "/peers/dispserver/scenarios/demo.scn"));
        for (std::string line; std::getline(scenario, line);)
            if (line.rfind("gen ", 0) == 0)
                gen = line;
        EXPECT_FALSE(gen.empty()) << "the demo's scenario generates no structure";
        return gen.empty() ? ConsoleWindows::Structure() : gen;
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
        Settle(windows->Frame());
    }
    // A window manager maps a frame in steps (a passing size of a few pixels first): the
    // frame is checked once it has the size it asked for.
    void Settle(ZandorFrame* frame)
    {
        EXPECT_TRUE(Until([frame] { return frame->GetSize().x > 400 && frame->GetSize().y > 300; }))
            << frame->GetSize().x << "x" << frame->GetSize().y;
        Pump();
    }
    // A new main frame in console mode `mode`, as a switch of modes builds it.
    void Rebuild(int mode)
    {
        zc->Mode = mode;
        windows->PostCreateFrame();
        ASSERT_TRUE(Until([&] { return windows->Frame() != nullptr && windows->Frame()->IsShown(); }));
        Settle(windows->Frame());
        windows->Frame()->BlinkTimer->Stop();
        windows->Frame()->StatusPollTimer->Stop();
        windows->Frame()->KeepAliveTimer->Stop();
    }

    void Check(wxTopLevelWindow* window, const std::string& name)
    {
        // The pointer off every window: resting on a lift's cell it would have the status
        // view show that lift's tooltip by chance, in the middle of a look. (The layout check
        // takes the tooltip's two lines, sized to its label, for one that wraps; the tooltip
        // shows both whole.)
        if (GdkDisplay* display = gdk_display_get_default())
            if (GdkSeat* seat = gdk_display_get_default_seat(display))
                if (GdkDevice* pointer = gdk_seat_get_pointer(seat))
                    gdk_device_warp(pointer, gdk_display_get_default_screen(display), 0,
                                    wxGetDisplaySize().GetHeight() - 1);
        if (auto* view = dynamic_cast<StatusWnd*>(windows->Frame() != nullptr ? windows->Frame()->Status : nullptr);
            view != nullptr)
            view->ClearToolTip();
        Pump();
        const std::string shot = "Zandor-" + name + m_Lang;
        // The X server's picture of the window once it has painted.
        zandorgui::SaveShot(window, "TAVR_LAYOUT_SHOTS", shot + "-" + tavrlayout::ScreenName());
        auto look = [] {
            std::vector<std::string> problems = tavrlayout::CheckShownWindows();
            // The unviewed-faults panel floats over the frame's panes (the frame titled
            // "Zandor", or "Zandor - " with its server, login and room).
            static const std::regex panel(R"(^wxFrame 'Zandor[^']*' / wxWindow:)");
            static const std::regex under(R"(overlaps wxFrame 'Zandor[^']*' / wxWindow \()");
            std::erase_if(problems, [](const std::string& p) {
                return p.find("overlaps") != std::string::npos &&
                       (std::regex_search(p, panel) || std::regex_search(p, under));
            });
            return problems;
        };
        std::vector<std::string> problems = look();
        // A layout still on its way (a label the live console's news changed a moment ago,
        // laid out on a later turn of the loop on a loaded machine) is given time; a fault of
        // the layout stays.
        for (int i = 0; i < 40 && !problems.empty(); ++i)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            problems = look();
        }
        EXPECT_TRUE(problems.empty()) << shot << " on " << tavrlayout::ScreenName() << ":\n"
                                      << tavrlayout::Describe(problems);
    }

    // The dialog's title whole in the window manager's bar: openbox (the tests' window manager,
    // with its own configuration's title font, sans bold 8 points) draws the window's icon, the
    // title and three buttons in a bar as wide as the dialog. The same width holds it without a
    // window manager, which draws no bar.
    void CheckTitleWhole(wxDialog* dialog)
    {
        wxFont font(wxFontInfo(8).FaceName("Sans").Bold());
        int text = 0, height = 0;
        dialog->GetTextExtent(dialog->GetTitle(), &text, &height, nullptr, nullptr, &font);
        // Openbox's bar: 4 pictures of about 16 pixels, the spacing between its 5 parts and
        // the bar's ends.
        const int bar = text + 4 * 16 + 6 * 4;
        EXPECT_GE(dialog->GetClientSize().x, bar) << "the title \"" << dialog->GetTitle().utf8_string() << "\" is cut on "
                                                   << tavrlayout::ScreenName();
    }

    // Runs `open`, which shows a modal dialog; inside its modal loop the shown windows are
    // checked and the dialog is closed. False when no modal dialog came.
    bool CheckModal(const std::string& name, const std::function<void()>& open,
                    const std::function<void(wxDialog*)>& alsoCheck = nullptr)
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
                    if (alsoCheck)
                        alsoCheck(dlg);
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

    // The status view as the X server shows it: laid out over the room it was given, and
    // painted in every pixel. A part the view leaves unpainted reads back black, which it
    // never draws over a whole square (its black is thin lines and letters).
    void CheckStatusPainted(ZandorFrame* frame)
    {
        wxWindow* view = frame->Status;
        frame->Raise();
        view->Refresh();
        for (int i = 0; i < 20; ++i)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        const wxRect rect(view->GetScreenPosition(), view->GetClientSize());
        EXPECT_GE(rect.width, 300) << "the status view is squeezed on " << tavrlayout::ScreenName();
        EXPECT_GE(rect.height, 200) << "the status view is squeezed on " << tavrlayout::ScreenName();
        if (rect.width < 16 || rect.height < 16)
            return;
        std::optional<wxPoint> black = Unpainted(rect);
        // A paint still on its way (a loaded machine) is given time; a part never painted stays.
        for (int i = 0; i < 40 && black; ++i)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            black = Unpainted(rect);
        }
        if (black)
            zandorgui::SaveShot(frame, "TAVR_LAYOUT_SHOTS", "Zandor-unpainted" + m_Lang + "-" + tavrlayout::ScreenName());
        EXPECT_FALSE(black) << "the status view is unpainted at " << (black ? black->x : 0) << ","
                            << (black ? black->y : 0) << " of its " << rect.width << "x" << rect.height << " on "
                            << tavrlayout::ScreenName() << m_Lang;
    }

    // Every pixel of the status view below its bookmarks and outside its streets (their
    // outlines included) shows the view's background, except under `over` (a window over
    // the frame, in screen coordinates).
    void CheckStatusBackground(ZandorFrame* frame, const std::string& when, const wxRect& over = wxRect())
    {
        auto* view = dynamic_cast<StatusWnd*>(frame->Status);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->IsReady()) << when;
        view->ClearToolTip();
        const wxPoint origin = view->ClientToScreen(wxPoint(0, 0));
        const wxSize size = view->GetClientSize();
        std::vector<wxRect> streets;
        for (const auto& st : view->Streets().Streets())
            if (st.lifts != 0)
                streets.push_back(views::RectOf(st.rect).Inflate(3));
        ASSERT_FALSE(streets.empty()) << when;
        const wxColour bg = view->GetBackgroundColour();
        const int top = StatusWnd::HighBookMark();
        auto wrong = [&](wxPoint& first) {
            wxScreenDC dc;
            wxBitmap shot(size);
            {
                wxMemoryDC mem(shot);
                mem.Blit(0, 0, size.x, size.y, &dc, origin.x, origin.y);
            }
            const wxImage image = shot.ConvertToImage();
            const unsigned char* px = image.GetData();
            int n = 0;
            for (int y = top; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                {
                    const wxPoint p(x, y);
                    if (over.Contains(p + origin) ||
                        std::any_of(streets.begin(), streets.end(), [&](const wxRect& r) { return r.Contains(p); }))
                        continue;
                    const unsigned char* c = px + (static_cast<size_t>(y) * size.x + x) * 3;
                    if (c[0] != bg.Red() || c[1] != bg.Green() || c[2] != bg.Blue())
                    {
                        if (n++ == 0)
                            first = p;
                    }
                }
            return n;
        };
        wxPoint first;
        int n = wrong(first);
        // A paint still on its way (a loaded machine) is given time.
        for (int i = 0; i < 40 && n != 0; ++i)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            n = wrong(first);
        }
        if (n != 0)
            zandorgui::SaveShot(frame, "TAVR_LAYOUT_SHOTS", "Zandor-background" + m_Lang + "-" + tavrlayout::ScreenName());
        EXPECT_EQ(n, 0) << n << " pixels outside the streets are not the background, the first at " << first.x << ","
                        << first.y << " of the status view's " << size.x << "x" << size.y << " " << when << " on "
                        << tavrlayout::ScreenName() << m_Lang;
    }

    // The top left corner of a wholly black square of the screen's rectangle, if any.
    static std::optional<wxPoint> Unpainted(const wxRect& rect)
    {
        wxScreenDC dc;
        wxBitmap shot(rect.GetSize());
        {
            wxMemoryDC mem(shot);
            mem.Blit(0, 0, rect.width, rect.height, &dc, rect.x, rect.y);
        }
        const wxImage image = shot.ConvertToImage();
        const unsigned char* px = image.GetData();
        constexpr int s_Square = 16;
        // The length of the black run ending at each pixel of a row, then squares of them.
        std::vector<int> run(static_cast<size_t>(rect.width) * rect.height, 0);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x)
            {
                const size_t at = static_cast<size_t>(y) * rect.width + x;
                const unsigned char* p = px + at * 3;
                run[at] = p[0] == 0 && p[1] == 0 && p[2] == 0 ? (x > 0 ? run[at - 1] : 0) + 1 : 0;
                if (run[at] < s_Square || y + 1 < s_Square)
                    continue;
                int rows = 0;
                while (rows < s_Square && run[at - static_cast<size_t>(rows) * rect.width] >= s_Square)
                    ++rows;
                if (rows == s_Square)
                    return wxPoint(x - s_Square + 1, y - s_Square + 1);
            }
        return std::nullopt;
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
    CheckStatusPainted(frame);
    CheckStatusBackground(frame, "alone");

    // A server notice over the frame: one, however often the server repeats it.
    {
        CInfoMsgHost notices([frame] { return frame; });
        for (int i = 0; i < 3; ++i)
            notices.Show(_S_(34091), false, 0);
        Pump();
        EXPECT_EQ(notices.Open().size(), 1u);
        Check(frame, "notice");
        for (InfoMsg* n : notices.Open())
            n->Dismiss();
        Pump();
    }

    // A save refused for its size: the headline and the protocol's limit under it, whole.
    {
        CInfoMsgHost notices([frame] { return frame; });
        DBString text = _S_(30233);
        text += L"\n";
        text += CSendDisp::OverLimitText(false);
        notices.Show(text, true, 600);
        Pump();
        ASSERT_EQ(notices.Open().size(), 1u);
        Check(frame, "limit notice");
        for (InfoMsg* n : notices.Open())
            n->Dismiss();
        Pump();
    }

    // The reconnect dialog of a connect that failed, with its cause under the loss.
    {
        ReconnectSeam::ReStart = [] {};
        ReconnectSeam::Exit = [] {};
        CReconnectHostCore host(*zc, *console, nullptr);
        DBString text = _S_(34187);
        text += _S_(34188);
        text += L" (1)\n";
        text += _S_(34123);
        text += _S_(34126);
        text += L"::1, 192.168.100.200";
        EXPECT_TRUE(CheckModal("reconnect", [&] {
            CDialReconnect dialog(text.c_str(), frame, host);
            dialog.ShowModal();
        }));
        ReconnectSeam::ReStart = nullptr;
        ReconnectSeam::Exit = nullptr;
    }

    // The connect sheet, each of its pages.
    {
        CConnectEnv env;
        env.List = zc->Connects.get();
        env.Args = &zc->Args;
        env.Pool = zc->Pool.get();
        env.Connector = console;
        env.ListFile = ZandorPaths::NameFileListConnects();
        auto* sheet = new ConnectSheet(env);
        sheet->Show();
        wxBookCtrlBase* book = sheet->GetBookCtrl();
        for (size_t i = 0; i < book->GetPageCount(); ++i)
        {
            book->SetSelection(i);
            Check(sheet, "connect-" + std::to_string(i));
        }
        book->SetSelection(0);
        sheet->Destroy();
        Pump();
    }

    // The drive statistics of a lift and their period, with its date fields.
    {
        CLift* lift = LiftOf(Team()->CurPult());
        ASSERT_NE(lift, nullptr);
        ASSERT_EQ(live.server->Execute("stat lift=" + std::to_string(lift->m_IdDB) + " period=900 days=2").rfind("OK", 0),
                  0u);
        auto graph = std::make_unique<CGrafStatictic>(lift, frame);
        graph->m_Timer.Stop();
        graph->Show();
        wxTimerEvent tick(graph->m_Timer);
        graph->OnBeginTimer(tick);
        Check(graph.get(), "statistics");
        CParamGraf period(graph.get());
        period.TransferDataToWindow();
        period.Show();
        Check(&period, "statistics-period");
        period.Hide();
        graph->Hide();
    }

    // The saved conversations of a lift.
    {
        auto* talks = new CAudioPlayer(LiftOf(Team()->CurPult()), frame, windows->DrivHost());
        talks->Show();
        Check(talks, "conversations");
        talks->Destroy();
        Pump();
    }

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
    }, [&](wxDialog* dialog) { CheckStatusBackground(frame, "under the journal message dialog", dialog->GetScreenRect()); }));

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

    // The password dialogs: the settings frame's command as the console runs it, then every
    // title the console asks a password under. Each is as wide as its title in the window
    // manager's bar. The toolkit speaks the console's language, as the console sets it.
    CAppStartUI::SetLanguage(languages[0]);
    EXPECT_TRUE(CheckModal("set-password", [&] {
        wxCommandEvent ev(wxEVT_MENU, 29003);
        windows->Frame()->OnSetpasswAdmin(ev);
    }, [&](wxDialog* dialog) { CheckTitleWhole(dialog); }));
    // Worked with the pointer and the keys: a password typed into the entry, OK clicked where
    // the dialog shows it; the console keeps the password.
    {
        bool worked = false;
        std::thread pointer;
        wxTimer timer, limit;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg != nullptr && dlg->IsModal() && !worked)
                {
                    timer.Stop();
                    worked = true;
                    EXPECT_TRUE(tavrlayout::AwaitPlaced(dlg));
                    wxWindow* ok = dlg->FindWindow(wxID_OK);
                    wxWindow* entry = nullptr;
                    for (wxWindow* c : dlg->GetChildren())
                        if (dynamic_cast<wxTextCtrl*>(c) != nullptr)
                            entry = c;
                    ASSERT_NE(ok, nullptr);
                    ASSERT_NE(entry, nullptr);
                    const wxPoint e = entry->GetScreenRect().GetPosition() + entry->GetSize() / 2;
                    const wxPoint o = ok->GetScreenRect().GetPosition() + ok->GetSize() / 2;
                    // One command a step, at a person's pace.
                    const std::string keys = "xdotool mousemove " + std::to_string(e.x) + " " + std::to_string(e.y) +
                                             " click 1; sleep 0.3; xdotool type --delay 50 pointer-7; sleep 0.3; "
                                             "xdotool mousemove " + std::to_string(o.x) + " " + std::to_string(o.y) +
                                             " click 1";
                    pointer = std::thread([keys] { EXPECT_EQ(std::system(keys.c_str()), 0); });
                    return;
                }
        });
        // A click that misses leaves the dialog open: it is given up after half a minute.
        limit.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* dlg = dynamic_cast<wxDialog*>(w); dlg != nullptr && dlg->IsModal())
                    dlg->EndModal(wxID_CANCEL);
        });
        timer.Start(100);
        limit.StartOnce(30000);
        wxCommandEvent ev(wxEVT_MENU, 29003);
        windows->Frame()->OnSetpasswAdmin(ev);
        timer.Stop();
        limit.Stop();
        if (pointer.joinable())
            pointer.join();
        EXPECT_TRUE(worked);
        EXPECT_TRUE(VerifyLocalPassword(CLocalPassw::s_KeyAdmin, "pointer-7")) << "OK did not keep the typed password";
        Pump();
    }
    struct Asked
    {
        const char* name;
        unsigned short message;  // 0: none
        wxString caption;
    };
    const Asked asked[] = {
        {"password-settings-mode", 30038, wxStripMenuCodes(_W_(30029))},
        {"password-for-settings-mode", 0, _W_(29003)},
        {"password-for-switching-on", 0, _W_(29004)},
        {"password-switch-on", 0, _W_(30090)},
    };
    for (const Asked& a : asked)
        EXPECT_TRUE(CheckModal(a.name, [&] {
            wxString value;
            AskPasswordEntry(windows->Frame(), a.message ? _W_(a.message) : wxString(), a.caption, 16, value);
        }, [&](wxDialog* dialog) { CheckTitleWhole(dialog); })) << a.name;
}

}  // namespace
