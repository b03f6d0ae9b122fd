// The main frame under Xvfb: its menus, tools, placement, colours and timers per mode, the
// vetoed close button, entering settings mode with the local password, the way back, the
// panel reset, "Exit", the password commands and the keep-alive's single loss report.
#include "session/StalePicture.h"
#include "cmodel/CloudStrPult.h"
#include "frame/EventPump.h"
#include "frame/FrameEvents.h"
#include "frame/LocalPassw.h"
#include "frame/ZandorFrame.h"
#include "journal/ListLog.h"
#include "tree/TreeStruct.h"
#include "views/GrpView.h"
#include "views/StatusWnd.h"
#include "test_frame_support.h"
#include "test_model_support.h"
#include "ZandorGuiToolkit.h"

#include "ui/MessageBox.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include <wx/artprov.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/statusbr.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <memory>

using namespace frametest;

namespace {

using zandorgui::Pump;
using zandorgui::PumpOnce;

class FrameWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadTables();
        host = std::make_unique<RecordingFrameHost>();
        store = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(home.Path() + "/.Zandor"),
                                               wxString(), wxCONFIG_USE_LOCAL_FILE);
        CLocalPassw::SetStore(store.get());
        ZandorFrame::SetQuitWait(0);
    }
    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->Destroy();
            frame = nullptr;
        }
        Pump();
        ZandorFrame::SetAskPassword(nullptr);
        ZandorFrame::SetQuitWait(1000);
        CLocalPassw::SetStore(nullptr);
        store.reset();
        host.reset();
        zandortest::ResetStringTables();
    }

    ZandorFrame* Open(int mode)
    {
        host->mode = mode;
        frame = new ZandorFrame(*host, "Zandor");
        frame->Show();
        Pump();
        return frame;
    }
    // Whether the frame asked for has been destroyed (its pointer is then forgotten).
    bool Gone()
    {
        Pump();
        if (wxTopLevelWindows.Find(frame) != nullptr)
            return false;
        frame = nullptr;
        return true;
    }
    std::vector<int> MenuIds()
    {
        std::vector<int> ids;
        wxMenuBar* bar = frame->GetMenuBar();
        if (bar->GetMenuCount() == 0)
            return ids;
        for (wxMenuItem* item : bar->GetMenu(0)->GetMenuItems())
            ids.push_back(item->IsSeparator() ? 0 : item->GetId());
        return ids;
    }
    bool Enabled(int id)
    {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        Pump();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
        const bool menu = item != nullptr && item->IsEnabled();
        wxToolBar* tools = frame->GetToolBar();
        if (tools->FindById(id) != nullptr && tools->GetToolEnabled(id) != menu && item != nullptr)
            ADD_FAILURE() << "menu and tool disagree on " << id;
        return item != nullptr ? menu : tools->GetToolEnabled(id);
    }
    void Command(int id)
    {
        wxCommandEvent ev(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(ev);
        Pump();
    }

    zandortest::TempHome home;
    std::unique_ptr<RecordingFrameHost> host;
    std::unique_ptr<wxFileConfig> store;
    ZandorFrame* frame = nullptr;
};

TEST_F(FrameWindow, WorkModeLayoutMenusToolsAndTimers)
{
    Open(2);
    EXPECT_EQ(frame->GetTitle(), "Zandor");
    EXPECT_EQ(MenuIds(), CFrameMenus::ModesMenu(2));
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 2u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "Modes");
    EXPECT_EQ(bar->GetMenu(1)->FindItem(5014)->GetItemLabelText(), "About Zandor");
    EXPECT_EQ(bar->FindItem(30029)->GetItemLabelText(), "Go to Settings mode");

    wxToolBar* tools = frame->GetToolBar();
    std::vector<int> ids;
    for (size_t i = 0; i < tools->GetToolsCount(); ++i)
        ids.push_back(tools->GetToolByPos(static_cast<int>(i))->GetId());
    ASSERT_GE(ids.size(), 7u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 6), (std::vector<int>{30029, 30031, 30034, 30033, 30032, 5014}));
    EXPECT_EQ(tools->GetToolShortHelp(30031), "List of unviewed faults");
    // The speaker and microphone checks show a speaker and a microphone, not the desktop's
    // hint bulb and question mark.
    for (const auto& [id, stock] : {std::pair{30034, wxART_TIP}, std::pair{30033, wxART_QUESTION}})
    {
        const wxImage shown = tools->FindById(id)->GetNormalBitmap().ConvertToImage();
        const wxImage desktop = wxArtProvider::GetBitmap(stock, wxART_TOOLBAR, wxSize(32, 32)).ConvertToImage();
        ASSERT_TRUE(shown.IsOk()) << id;
        EXPECT_EQ(shown.GetSize(), wxSize(32, 32)) << id;
        EXPECT_FALSE(desktop.IsOk() && desktop.GetSize() == shown.GetSize() &&
                     std::equal(shown.GetData(), shown.GetData() + 32 * 32 * 3, desktop.GetData()))
            << id;
    }

    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(frame->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_TRUE(frame->SplitMain->IsSashInvisible());
    EXPECT_TRUE(frame->SplitRight->IsSashInvisible());
    EXPECT_EQ(frame->SplitMain->GetSashPosition(), 200);
    EXPECT_TRUE(frame->BlinkTimer->IsRunning());
    EXPECT_TRUE(frame->StatusPollTimer->IsRunning());
    EXPECT_TRUE(frame->KeepAliveTimer->IsRunning());
    EXPECT_TRUE(frame->ClockTimer->IsRunning());
    EXPECT_EQ(frame->BlinkTimer->GetInterval(), 500);
    EXPECT_EQ(frame->StatusPollTimer->GetInterval(), 300000);

    // Default placement: 16 in from the usable area's corner, the area less 64 each way,
    // and the whole window (its status bar included) inside the area.
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_EQ(frame->ChosenSize(), wxSize(area.width - 64, area.height - 64));
    EXPECT_TRUE(area.Contains(frame->GetScreenRect())) << frame->GetScreenRect().GetBottom();
    const wxRect statusBar = frame->GetStatusBar()->GetScreenRect();
    EXPECT_TRUE(area.Contains(statusBar)) << statusBar.GetBottom() << " " << area.GetBottom();
    // The status view, the structure tree and the journal.
    EXPECT_NE(dynamic_cast<StatusWnd*>(frame->Status), nullptr);
    EXPECT_EQ(dynamic_cast<CGrpView*>(frame->Status), nullptr);
    EXPECT_NE(dynamic_cast<TreeStruct*>(frame->Tree), nullptr);
    EXPECT_NE(dynamic_cast<ListLog*>(frame->Journal), nullptr);

    // The status bar after idle time.
    Pump();
    EXPECT_TRUE(frame->GetStatusBar()->GetStatusText(0).StartsWith("All LU: 4, call 0, faulty 0"));
}

// The status bar's counts follow a lift's state as soon as the lift is redrawn or the pump
// applies a state, and whatever changed them at the latest with the next keep-alive; idle
// moments in between (a moving mouse) do not walk the lifts again.
TEST_F(FrameWindow, StatusBarCountsFollowTheLifts)
{
    Open(2);
    // Every tick here is the test's own: a real keep-alive on a slow run would count the
    // lifts again where the case says nothing has yet.
    for (wxTimer* t : {frame->BlinkTimer.get(), frame->ClockTimer.get(), frame->KeepAliveTimer.get()})
        t->Stop();
    Pump();
    wxStatusBar* bar = frame->GetStatusBar();
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith("All LU: 4, call 0, faulty 0")) << bar->GetStatusText(0);
    auto* lift = static_cast<CLift*>(host->Team()->m_LiftList.front());
    lift->m_numIcon = 1;
    frame->ReSetIcon(lift);
    Pump();
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith("All LU: 4, call 1, faulty 0")) << bar->GetStatusText(0);

    lift->m_numIcon = 3;  // changed without a redraw
    Pump();
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith("All LU: 4, call 1, faulty 0")) << bar->GetStatusText(0);
    wxTimerEvent second(*frame->ClockTimer);
    frame->GetEventHandler()->ProcessEvent(second);
    Pump();
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith("All LU: 4, call 1, faulty 0")) << bar->GetStatusText(0);
    wxTimerEvent keepAlive(*frame->KeepAliveTimer);
    frame->GetEventHandler()->ProcessEvent(keepAlive);
    Pump();
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith("All LU: 4, call 0, faulty 1")) << bar->GetStatusText(0);

    // A state the pump applies shows with that tick.
    EventPult rec;
    rec.Event.Clear();
    rec.Event.CodLift = lift->m_IdDB;
    rec.NotifKind = CEventPump::notifIconOnly;
    rec.NotifLen = 2;
    rec.NotifData[0] = 0;
    rec.NotifData[1] = 6;
    host->queue.Put(rec);
    wxTimerEvent blink(*frame->BlinkTimer);
    frame->GetEventHandler()->ProcessEvent(blink);
    Pump();
    EXPECT_EQ(lift->m_numIcon, 0);
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith("All LU: 4, call 0, faulty 0")) << bar->GetStatusText(0);
}

// While the session holds the picture stale the status line leads with it (cause and since
// when), the counts still following the lifts; once the states came again it is the counts
// alone. The mark changes on the session's threads, with nothing else to redraw.
TEST_F(FrameWindow, TheStatusLineLeadsWithAStaleMarkUntilItClears)
{
    Open(2);
    for (wxTimer* t : {frame->BlinkTimer.get(), frame->ClockTimer.get(), frame->KeepAliveTimer.get()})
        t->Stop();
    Pump();
    wxStatusBar* bar = frame->GetStatusBar();
    const std::time_t since = DBTime(2026, 3, 5, 14, 7, 9).GetTime();
    host->staleMark = CStalePicture::Text({true, CStalePicture::signSilence, {}}, since);
    Pump();
    const wxString mark = wxString::FromUTF8("The lifts' states may be stale since 05.03.2026 14:07:09: the server does "
                                             "not answer");
    const wxString room = " (Room A: all LU: 3, controlled 3)";
    EXPECT_EQ(bar->GetStatusText(0), mark + "   |   All LU: 4, call 0, faulty 0" + room);

    auto* lift = static_cast<CLift*>(host->Team()->m_LiftList.front());
    lift->m_numIcon = 1;
    frame->ReSetIcon(lift);
    Pump();
    EXPECT_EQ(bar->GetStatusText(0), mark + "   |   All LU: 4, call 1, faulty 0" + room);
    zandorgui::SaveShot(frame, "FRAME_SHOT_DIR", "frame-stale-enu");
    // Russian: the texts of the language set now.
    g_StringENU = false;
    host->staleMark = CStalePicture::Text({true, CStalePicture::signSilence, {}}, since);
    Pump();
    EXPECT_TRUE(bar->GetStatusText(0).StartsWith(wxString::FromUTF8("Состояние лифтов может быть устаревшим с 05.03.2026 "
                                                                    "14:07:09: сервер не отвечает   |   ")))
        << bar->GetStatusText(0);
    zandorgui::SaveShot(frame, "FRAME_SHOT_DIR", "frame-stale-rus");
    g_StringENU = true;

    host->staleMark = DBString();
    Pump();
    EXPECT_EQ(bar->GetStatusText(0), "All LU: 4, call 1, faulty 0" + room);
}

// A room whose lifts do not fit the status area (which says so) keeps its part of the status
// line, its counts and calls as for a room that fits: the dispatcher still reads them there.
TEST_F(FrameWindow, TheStatusLineKeepsItsRoomPartWhenTheRoomsLiftsDoNotFit)
{
    host->model = std::make_unique<CCloud>();
    host->model->XMLLoadDispStructStr(modeltest::BigRoomStructure(5000));
    CTeam* team = host->model->m_team;
    ASSERT_NE(team, nullptr);
    team->SetStruct();
    host->journal.SetTeam(team);
    host->Lift(17)->m_numIcon = 1;
    team->SetCurPult(team->Punct(0));
    Open(2);
    auto* view = dynamic_cast<StatusWnd*>(frame->Status);
    ASSERT_NE(view, nullptr);
    // A window manager gives the frame its size a moment after it maps it.
    zandorgui::Until([&] { return view->GetClientSize().y > 100; }, 10000);
    view->ReInsertDoc(true);
    ASSERT_FALSE(view->IsReady());
    ASSERT_FALSE(view->NoFitLines().empty());
    // The text in the status area as the frame leaves it room, in both languages on the small
    // screens: every row within it (the English text ran past its right edge at 1024x768).
    // A room of a longer name, as rooms are named.
    const bool wasEnglish = g_StringENU;
    const DBString shortName = team->Punct(0)->m_Name;
    team->Punct(0)->m_Name = DBString("Центральная диспетчерская Северо-Западного района");
    for (const wxSize screen : {wxSize(1024, 768), wxSize(1366, 768)})
        for (const bool english : {false, true}) {
            g_StringENU = english;
            frame->SetSize(0, 0, screen.x, screen.y);
            Pump();
            view->ReInsertDoc(true);
            const std::string name = std::to_string(screen.x) + "x" + std::to_string(screen.y) + (english ? " enu" : " rus");
            const wxSize area = view->GetClientSize();
            ASSERT_GT(area.x, 100) << name;
            wxBitmap bmp(area.x, area.y, 24);
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            view->RenderTo(dc);
            const std::vector<wxString> rows = view->NoFitRows(dc);
            ASSERT_GE(rows.size(), view->NoFitLines().size()) << name;
            for (const wxString& r : rows)
                EXPECT_LE(dc.GetTextExtent(r).GetWidth(), area.x - 2 * view->FromDIP(8)) << name << ": " << r;
            if (english && screen.x == 1024) {
                EXPECT_GT(rows.size(), view->NoFitLines().size()) << name << ": the case breaks no line";
            }
            dc.SelectObject(wxNullBitmap);
            // ZANDOR_NOFIT_SHOTS names a folder for the screen as it shows the frame, to look at.
            if (const char* shots = std::getenv("ZANDOR_NOFIT_SHOTS")) {
                view->Refresh();
                view->Update();
                Pump();
                const std::string file = std::string(shots) + "/frame-nofit-" + std::to_string(screen.x) +
                                         (english ? "-enu" : "-rus") + ".png";
                const char* const argv[] = {"import", "-window", "root", file.c_str(), nullptr};
                wxExecute(argv, wxEXEC_SYNC);
            }
        }
    g_StringENU = wasEnglish;
    team->Punct(0)->m_Name = shortName;
    view->ReInsertDoc(true);
    wxStatusBar* bar = frame->GetStatusBar();
    const wxString big = wxString::FromUTF8("All LU: 5001, call 1, faulty 0 (Большой: all LU: 5000, controlled 5000)");
    EXPECT_EQ(bar->GetStatusText(0), big);
    // A new call of that room counts in its part.
    host->Lift(2500)->m_numIcon = 1;
    frame->ReSetIcon(host->Lift(2500));
    Pump();
    EXPECT_EQ(bar->GetStatusText(0),
              wxString::FromUTF8("All LU: 5001, call 2, faulty 0 (Большой: all LU: 5000, controlled 5000)"));
    // The room that fits, and back.
    team->SetCurPult(team->Punct(1));
    frame->ReInsertDoc();
    Pump();
    EXPECT_TRUE(view->IsReady());
    EXPECT_EQ(bar->GetStatusText(0), wxString::FromUTF8("All LU: 5001, call 2, faulty 0 (Малый: all LU: 1, controlled 1)"));
    team->SetCurPult(team->Punct(0));
    frame->ReInsertDoc();
    Pump();
    EXPECT_FALSE(view->IsReady());
    EXPECT_EQ(bar->GetStatusText(0),
              wxString::FromUTF8("All LU: 5001, call 2, faulty 0 (Большой: all LU: 5000, controlled 5000)"));
}

TEST_F(FrameWindow, GroupViewForAGroupRoomWithGroupsOn)
{
    host->Team()->CurPult()->SetTypViewLift(TAVRCloud::CPunctB::viewGroups);
    Open(2);
    EXPECT_EQ(dynamic_cast<CGrpView*>(frame->Status), nullptr) << "groups are off";
    frame->Destroy();
    frame = nullptr;
    Pump();
    host->args.TestGroup = true;
    Open(2);
    EXPECT_NE(dynamic_cast<CGrpView*>(frame->Status), nullptr);
}

TEST_F(FrameWindow, SavedPlacementIsApplied)
{
    host->Team()->WindowPos = L"0,1,0,0,-1,-1,10,20,810,620";
    host->Team()->TreePos = L"500,260,90,20";
    host->Team()->TabPos = L"300,800,90,280";
    Open(1);
    EXPECT_EQ(frame->ChosenSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->SplitMain->GetSashPosition(), 260);
    EXPECT_EQ(frame->SplitRight->GetSashPosition(), 300);
}

TEST_F(FrameWindow, ColoursAndSashesOfTheModes)
{
    Open(1);
    EXPECT_TRUE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(frame->Tree->GetBackgroundColour(), wxColour(192, 192, 0));
    EXPECT_EQ(frame->Journal->GetBackgroundColour(), wxColour(192, 192, 0));
    EXPECT_FALSE(frame->SplitMain->IsSashInvisible());
    EXPECT_FALSE(frame->BlinkTimer->IsRunning());
    EXPECT_FALSE(frame->StatusPollTimer->IsRunning());
    EXPECT_TRUE(frame->KeepAliveTimer->IsRunning());
    EXPECT_EQ(MenuIds(), CFrameMenus::ModesMenu(1));
    frame->Destroy();
    frame = nullptr;
    Pump();

    Open(3);
    EXPECT_EQ(frame->Tree->GetBackgroundColour(), wxColour(128, 128, 128));
    EXPECT_EQ(MenuIds(), CFrameMenus::ModesMenu(3));
}

// A window manager may size the work-mode frame, which cannot be resized, down to a few
// pixels for a moment while it maps it (openbox does): afterwards the tree and the status
// view have their room again.
TEST_F(FrameWindow, SashesComeBackAfterAPassingTinySize)
{
    Open(2);
    const int tree = frame->SplitMain->GetSashPosition();
    const int tab = frame->SplitRight->GetSashPosition();
    ASSERT_GT(tree, 20);
    ASSERT_GT(tab, 20);
    const wxSize size = frame->GetSize();
    // Each size comes back from the X server, and each splitter takes its own in the pass
    // after its parent's: on a loaded machine that is more than a few passes.
    frame->SetSize(wxSize(4, 26));
    EXPECT_TRUE(zandorgui::Until([&] { return frame->SplitMain->GetSashPosition() < tree; }, 10000))
        << "squeezed for the moment";
    frame->SetSize(size);
    zandorgui::Until(
        [&] { return frame->SplitMain->GetSashPosition() == tree && frame->SplitRight->GetSashPosition() == tab; },
        10000);
    EXPECT_EQ(frame->SplitMain->GetSashPosition(), tree);
    EXPECT_EQ(frame->SplitRight->GetSashPosition(), tab);
}

// A frame laid out on a larger screen (its sashes saved there) and then made as small as a
// 1024x768 screen keeps every pane in view: the tree's sash stood past the new width and the
// status view and the journal were gone.
TEST_F(FrameWindow, AFrameMadeSmallerKeepsEveryPaneInView)
{
    host->Team()->WindowPos = L"0,1,0,0,-1,-1,0,0,1500,950";
    host->Team()->TreePos = L"500,1100,90,20";
    host->Team()->TabPos = L"600,200,90,280";
    Open(1);
    ASSERT_TRUE(zandorgui::Until([&] { return frame->GetSize() == wxSize(1500, 950); }, 10000)) << frame->GetSize().x;
    ASSERT_TRUE(zandorgui::Until(
        [&] { return frame->SplitMain->GetSashPosition() == 1100 && frame->SplitRight->GetSashPosition() == 600; }, 10000))
        << frame->SplitMain->GetSashPosition() << " " << frame->SplitRight->GetSashPosition();

    frame->SetSize(wxSize(1024, 768));
    // Each pane keeps at least a fifth of its splitter.
    const auto inView = [&](wxSplitterWindow* s) {
        const bool vertical = s->GetSplitMode() == wxSPLIT_VERTICAL;
        const int room = vertical ? s->GetClientSize().x : s->GetClientSize().y;
        const wxSize far = s->GetWindow2()->GetSize(), near = s->GetWindow1()->GetSize();
        return room > 0 && (vertical ? far.x : far.y) >= room / 5 && (vertical ? near.x : near.y) >= room / 5;
    };
    EXPECT_TRUE(zandorgui::Until(
        [&] { return frame->GetSize() == wxSize(1024, 768) && inView(frame->SplitMain) && inView(frame->SplitRight); },
        10000))
        << "tree " << frame->Tree->GetSize().x << ", status " << frame->Status->GetSize().x << "x"
        << frame->Status->GetSize().y << ", journal " << frame->Journal->GetSize().y;
}

TEST_F(FrameWindow, EnablingFollowsTheRules)
{
    host->args.NoSetMode = true;
    host->Team()->LockOut = 1;
    Open(2);
    EXPECT_FALSE(Enabled(30029));
    EXPECT_FALSE(Enabled(30205));
    frame->Destroy();
    frame = nullptr;
    Pump();

    Open(3);
    EXPECT_TRUE(Enabled(30205)) << "an administrator may always leave";
    EXPECT_FALSE(Enabled(30222));
    host->Team()->m_Modify = true;
    EXPECT_TRUE(Enabled(30222));
    EXPECT_FALSE(Enabled(30224));
    host->serviceRequests = true;
    EXPECT_TRUE(Enabled(30224));

    // Saving follows every edit mark, deep in the structure and in the users' table, both
    // ways, though the frame walks the model only after a mark changed.
    host->Team()->ClearModify();
    EXPECT_FALSE(Enabled(30222));
    ASSERT_FALSE(host->Team()->m_LiftList.empty());
    TAVRCloud::CLiftB* lift = host->Team()->m_LiftList.front();
    lift->m_Modify = true;
    EXPECT_TRUE(Enabled(30222));
    lift->m_Modify = false;
    EXPECT_FALSE(Enabled(30222));
    host->Team()->m_TabUser.m_Modify = true;
    EXPECT_TRUE(Enabled(30222));
    host->Team()->m_TabUser.ClearModify();
    EXPECT_FALSE(Enabled(30222));
}

TEST_F(FrameWindow, CloseButtonIsVetoed)
{
    Open(2);
    EXPECT_FALSE(frame->Close(false));
    EXPECT_FALSE(Gone());
    EXPECT_TRUE(host->logMes.empty());
    // A close that cannot be refused writes the stop record and ends the frame.
    EXPECT_TRUE(frame->Close(true));
    EXPECT_TRUE(Gone());
    ASSERT_EQ(host->logMes.size(), 1u);
    EXPECT_EQ(host->logMes[0].substr(0, 8), "1,0,0,2,");
    EXPECT_NE(host->logMes[0].find(" - op"), std::string::npos);
}

TEST_F(FrameWindow, SettingsModeWithThePassword)
{
    std::vector<wxString> asked;
    wxString answer = "1234";
    ZandorFrame::SetAskPassword([&](wxWindow*, const wxString& message, const wxString& caption, int,
                                    wxString& value) {
        asked.push_back(message + "|" + caption);
        value = answer;
        return true;
    });
    Open(2);
    {
        TavrMessageBoxScript boxes;
        Command(30029);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), "The access password is not correct, You can't do this");
        EXPECT_EQ(boxes.Calls()[0].caption, "Zandor");
    }
    EXPECT_EQ(asked.at(0), "Enter the password to access changes|Go to Settings mode");
    EXPECT_EQ(host->mode, 2);
    EXPECT_FALSE(Gone());
    EXPECT_EQ(host->createFrame, 0);

    // The default password opens it: one journal record, a new frame asked, this one gone.
    answer = "731905";
    host->liftsChanged = true;
    Command(30029);
    EXPECT_EQ(host->mode, 1);
    EXPECT_FALSE(host->liftsChanged);
    EXPECT_EQ(host->createFrame, 1);
    ASSERT_EQ(host->logMes.size(), 1u);
    EXPECT_EQ(host->logMes[0].substr(0, 8), "3,0,0,4,");
    EXPECT_TRUE(Gone());

    // A new password replaces the default.
    Open(1);
    answer = "new-one";
    Command(29003);
    frame->Destroy();
    frame = nullptr;
    Pump();
    EXPECT_FALSE(VerifyLocalPassword("PasswAdmin", "731905"));
    EXPECT_TRUE(VerifyLocalPassword("PasswAdmin", "new-one"));
    Open(2);
    answer = "731905";
    {
        TavrMessageBoxScript boxes;
        Command(30029);
        EXPECT_EQ(boxes.Count(), 1u);
    }
    EXPECT_EQ(host->mode, 2);
}

TEST_F(FrameWindow, BackToWorkModeAsksTwoQuestionsAndSavesThePlacement)
{
    host->nameFileStruct = home.Path() + "/struct-cache.xml";
    host->liftsChanged = true;
    Open(1);
    TavrMessageBoxScript boxes({wxNO, wxYES});
    Command(30028);
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[0].text, "Save changes to lifts parameters on the server");
    EXPECT_EQ(boxes.Calls()[1].text,
              "Save the settings made for use the next time you start the program ?");
    EXPECT_EQ(host->mode, 2);
    EXPECT_EQ(host->createFrame, 1);
    EXPECT_EQ(host->logMes.at(0).substr(0, 8), "3,0,0,3,");
    EXPECT_TRUE(host->Team()->WindowPos.ToStr().rfind("0,1,0,0,-1,-1,", 0) == 0);
    EXPECT_FALSE(host->Team()->TreePos.empty());
    EXPECT_TRUE(zandortest::FileExists(host->nameFileStruct));
    EXPECT_TRUE(Gone());
}

TEST_F(FrameWindow, PanelReset)
{
    host->Team()->WindowPos = L"0,1,0,0,-1,-1,10,20,810,620";
    Open(2);
    Command(30030);
    EXPECT_EQ(host->createFrame, 0) << "nothing in work mode";
    EXPECT_FALSE(Gone());
    frame->Destroy();
    frame = nullptr;
    Pump();
    Open(1);
    Command(30030);
    EXPECT_EQ(host->createFrame, 1);
    EXPECT_TRUE(host->Team()->WindowPos.empty());
    EXPECT_TRUE(Gone());
}

TEST_F(FrameWindow, ExitAfterTheServerClosedWritesNoRecord)
{
    host->serverClosed = true;
    Open(2);
    Command(30205);
    EXPECT_TRUE(host->logMes.empty());
    EXPECT_EQ(host->log, std::vector<std::string>{"Quit (from server)"});
    EXPECT_TRUE(host->closing);
    EXPECT_TRUE(Gone());
}

TEST_F(FrameWindow, ExitWritesTheStopRecord)
{
    Open(2);
    Command(5001);
    ASSERT_EQ(host->logMes.size(), 1u);
    EXPECT_EQ(host->logMes[0].substr(0, 8), "1,0,0,2,");
    EXPECT_EQ(host->log, std::vector<std::string>{"Quit"});
    EXPECT_TRUE(Gone());
}

TEST_F(FrameWindow, ExitInSettingsModeMayBeCancelled)
{
    host->liftsChanged = true;
    Open(1);
    TavrMessageBoxScript boxes({wxCANCEL});
    Command(30205);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_FALSE(Gone());
    EXPECT_TRUE(host->logMes.empty());
}

TEST_F(FrameWindow, KeepAliveReportsTheLossOnce)
{
    Open(2);
    // The ticks are the test's own; a slow start (a sanitizer's) may have had a real one.
    frame->KeepAliveTimer->Stop();
    const int sent = host->sentEmpty;
    wxTimerEvent tick(*frame->KeepAliveTimer);
    host->lastSend = std::time(nullptr);
    frame->OnKeepAlive(tick);
    EXPECT_EQ(host->sentEmpty, sent);
    host->unanswered = 1;
    frame->OnKeepAlive(tick);
    EXPECT_EQ(host->sentEmpty, sent + 1);
    host->unanswered = 3;
    frame->KeepAliveTimer->Start(5000);  // the loss stops it
    frame->OnKeepAlive(tick);
    EXPECT_EQ(host->clrConnect, std::vector<int>{1});
    EXPECT_FALSE(frame->KeepAliveTimer->IsRunning());
    EXPECT_EQ(host->log, std::vector<std::string>{"TAVR_CLR_CONNECT 1"});
}

TEST_F(FrameWindow, SendingTheStructureToTheServiceDepartmentOnlyWhenTheEntryAllowsIt)
{
    Open(3);
    TavrMessageBoxScript boxes;
    Command(30224);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(FrameWindow, ChangedLiftsGoToTheServerAndKeepTheirMarksWhenRefused)
{
    modeltest::RecordingHost server;  // the model's session: takes or refuses the profile
    CLift* changed = host->Lift(1002);
    changed->m_Modify = true;
    host->liftsChanged = true;
    Open(1);

    server.failRequest = "SaveProfile";
    Command(30223);
    EXPECT_TRUE(changed->IsModify()) << "a refused send keeps the lift for the next one";
    EXPECT_TRUE(host->liftsChanged);

    server.failRequest.clear();
    server.documents.clear();
    Command(30223);
    ASSERT_EQ(server.documents.size(), 1u);
    EXPECT_NE(server.documents[0].find("IdDB=\"1002\""), std::string::npos);
    EXPECT_EQ(server.documents[0].find("IdDB=\"1001\""), std::string::npos);
    EXPECT_FALSE(changed->IsModify());
    EXPECT_FALSE(host->liftsChanged);
    // Reported through the model's host (in the console, the same log and pop-up).
    EXPECT_NE(std::find(server.log.begin(), server.log.end(), "Change structure started"), server.log.end());
    ASSERT_FALSE(server.popups.empty());
    EXPECT_EQ(server.popups.back(), "Change structure started|plain|2");
}

TEST_F(FrameWindow, AdministratorExitWithARefusedSaveStaysOpen)
{
    modeltest::RecordingHost server;
    server.failRequest = "SaveStruct";
    host->Team()->m_Modify = true;
    Open(3);
    {
        TavrMessageBoxScript boxes({wxYES});
        Command(30205);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.LastText(), "Save changes ?");
    }
    EXPECT_FALSE(Gone()) << "the edits are not lost to a refused save";
    EXPECT_TRUE(host->Team()->IsModify());

    // "No" leaves without saving.
    TavrMessageBoxScript boxes({wxNO});
    Command(30205);
    EXPECT_TRUE(Gone());
    EXPECT_EQ(host->logMes.size(), 1u);
}

TEST_F(FrameWindow, Screenshot)
{
    Open(2);
    wxTimerEvent tick(*frame->ClockTimer);
    frame->OnCurDateTimer(tick);
    frame->Update();
    Pump();
    // The whole window with its menu bar and toolbar, as the screen shows it.
    const wxRect rect = frame->GetScreenRect();
    wxScreenDC dc;
    wxBitmap shot(rect.GetSize());
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, rect.width, rect.height, &dc, rect.x, rect.y);
    mem.SelectObject(wxNullBitmap);
    wxImage::AddHandler(new wxPNGHandler);
    std::filesystem::create_directories(TAVR_BINARY_DIR "/screenshots/Zandor");
    EXPECT_TRUE(shot.SaveFile(TAVR_BINARY_DIR "/screenshots/Zandor/frame-work.png", wxBITMAP_TYPE_PNG));
}

}  // namespace
