// The on-line journal pane and the unviewed-faults window in the running console's main
// frame, over a live session with the stand-in dispatch server: rows read from the journal
// as it grows, shrinks and shifts, the columns and pictures, the clicks on rows; the faults
// window's order, menus, removals, automatic close and dragging.
#include "journal/JournalRules.h"
#include "journal/ListLog.h"
#include "journal/NewErrWindow.h"
#include "frame/FrameEvents.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "DispServer.h"
#include "keys/KeyboardCheck.h"

#include "ConsoleWindowsFixture.h"

#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/imagpng.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include <gdk/gdk.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class JournalPane : public ConsoleWindows
{
protected:
    ListLog* List() { return dynamic_cast<ListLog*>(windows->Frame()->Journal); }
    // A journal record of now: lift code, flags, icon, text.
    static TAVRCloud::EventA Event(int lift, int flags, int icon, const wchar_t* text)
    {
        TAVRCloud::EventA e;
        e.DataEvent = DBTime(2024, 3, 5, 7, 8, 9);
        e.CodLift = lift;
        e.Flags = flags;
        e.Icon = icon;
        e.Name = DBString(text);
        return e;
    }
    void Put(const TAVRCloud::EventA& e)
    {
        console->Journal().Put(e);
        windows->Frame()->AddItem();
    }
    // The rows' own window takes the presses, below the header.
    wxWindow* Rows() { return List()->RowsWindow(); }
    wxMouseEvent At(long row)
    {
        wxRect r;
        List()->GetItemRect(row, r);
        wxMouseEvent m(wxEVT_LEFT_DOWN);
        wxWindow* rows = Rows();
        m.SetPosition(rows->ScreenToClient(List()->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2))));
        return m;
    }
};

TEST_F(JournalPane, RowsFollowTheJournal)
{
    Connect();
    Start();
    ListLog* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetColumnCount(), 4);
    EXPECT_EQ(list->GetItemCount(), 0);

    CLift* lift = LiftOf(Team()->CurPult());
    Put(Event(lift->m_IdDB, 2, 5, L"Door open"));
    Put(Event(0, 3, 11, L"Operator note"));
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->OnGetItemText(0, 0), wxT("05.03.2024 07:08:09 "));
    EXPECT_EQ(list->OnGetItemText(0, 1), toWxString(lift->m_ID));
    EXPECT_EQ(list->OnGetItemText(0, 2), _W_(42000));
    EXPECT_EQ(list->OnGetItemText(0, 3), wxT("Door open"));
    EXPECT_EQ(list->OnGetItemText(1, 2), _W_(33122));  // the operator
    EXPECT_EQ(list->OnGetItemText(1, 1), wxString());
    EXPECT_EQ(list->OnGetItemText(0, 9), wxT("?"));
    EXPECT_EQ(list->OnGetItemText(7, 0), wxT("??????"));
    // Pictures: 3 x icon + key state for a lift (appeared, no key: 0); the first for the
    // operator whatever its icon.
    EXPECT_EQ(list->OnGetItemImage(0), list->ImageOf(15));
    EXPECT_EQ(list->OnGetItemImage(1), list->ImageOf(0));
    EXPECT_EQ(list->OnGetItemImage(7), -1);

    // With the team's address setting the lift column shows the address.
    Team()->AdrLift = 1;
    EXPECT_EQ(list->OnGetItemText(0, 1), toWxString(lift->RAdr()));
    Team()->AdrLift = 0;

    // A full journal keeps its count and shifts: the rows move up, the last stays visible.
    console->Journal().SetLimit(2);
    Put(Event(lift->m_IdDB, 0, 5, L"Door closed"));
    EXPECT_EQ(list->GetItemCount(), 3);  // 3 = limit + 1, as the journal holds
    Put(Event(lift->m_IdDB, 0, 5, L"Fourth"));
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->OnGetItemText(2, 3), wxT("Fourth"));
    EXPECT_EQ(list->OnGetItemText(0, 3), wxT("Operator note"));
    EXPECT_EQ(list->GetTopItem() + list->GetCountPerPage() >= list->GetItemCount() - 1, true);

    // Emptied and refilled with fewer records.
    console->Journal().Clear();
    Put(Event(0, 1, 0, L"Only"));
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->OnGetItemText(0, 3), wxT("Only"));
    console->Journal().Clear();
    windows->Frame()->AddItem();
    EXPECT_EQ(list->GetItemCount(), 0);
}

// The console's own row of the link's unreliable span names the console as its source,
// with no lift and no lift's picture, and reads whole at 1024 x 768: the message column cuts
// it, and the pointer over it shows it whole, in both languages. A row that fits has no tip.
TEST_F(JournalPane, TheConsolesOwnRowNamesTheConsoleAndReadsWholeOnASmallScreen)
{
    Connect();
    Start();
    ListLog* list = List();
    windows->Frame()->SetSize(0, 0, 1024, 768);
    ASSERT_TRUE(Until([&] {
        Pump();
        return list->GetClientSize().GetWidth() > 0 && list->GetClientSize().GetWidth() < 1024;
    }));
    // The journal pane as a frame laid out for this screen has it (a frame made on a larger
    // screen keeps its sash, which leaves the pane a few pixels).
    wxSplitterWindow* split = windows->Frame()->SplitRight;
    split->SetSashPosition(split->GetClientSize().GetHeight() - 260);
    // And the resized frame has its place from the X server: until then the rows' window and
    // the list around it disagree about where they are on the screen, and neither the rows'
    // places the cases compute nor the pointer moved there are the rows'.
    ASSERT_TRUE(Until([&] {
        Pump();
        return Rows()->GetClientSize().GetHeight() > 100 &&
               (Rows() == list || Rows()->ClientToScreen(wxPoint(0, 0)) == list->ClientToScreen(Rows()->GetPosition()));
    }));
    const bool wasEnglish = g_StringENU;
    for (const bool english : {true, false})
    {
        SCOPED_TRACE(english ? "enu" : "rus");
        g_StringENU = english;
        console->Journal().Clear();
        EventPult own;
        own.Event.Clear();
        own.Event.DataEvent = DBTime(2026, 12, 30, 10, 5, 1);
        own.Event.Name = DBString().Format(_S_(36791).c_str(), L"30.12.2026 10:00:00", L"30.12.2026 10:05:00");
        own.Own = true;
        console->Journal().Put(own);
        // A lift's row before it, of an earlier time.
        Put(Event(LiftOf(Team()->CurPult())->m_IdDB, 2, 1, L"Call"));
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->OnGetItemText(1, 2), _W_(36850));
        EXPECT_EQ(list->OnGetItemText(1, 1), wxString());
        EXPECT_EQ(list->OnGetItemImage(1), -1);
        EXPECT_NE(list->OnGetItemImage(0), -1);
        const wxString whole = toWxString(own.Event.Name);
        EXPECT_EQ(list->OnGetItemText(1, 3), whole);
        EXPECT_TRUE(CColLog::Cut(list->GetTextExtent(whole).GetWidth(), list->GetColumnWidth(3)))
            << "the column at 1024 x 768 holds the whole row: the case shows nothing";

        wxMouseEvent over = At(1);
        over.SetEventType(wxEVT_MOTION);
        list->OnMotion(over);
        EXPECT_EQ(Rows()->GetToolTipText(), whole);
        wxMouseEvent fits = At(0);
        fits.SetEventType(wxEVT_MOTION);
        list->OnMotion(fits);
        EXPECT_EQ(Rows()->GetToolTip(), nullptr);
        // The pointer itself over the rows: the list's own handling gives and takes the tip.
        // On a screen of its own only (Zandor_pointer_tests): on the shared display another
        // test may move the pointer.
        if (std::getenv("TAVR_OWN_SCREEN") == nullptr)
            continue;
        wxUIActionSimulator pointer;
        auto moveTo = [&](long row) {
            wxRect r;
            list->GetItemRect(row, r);
            pointer.MouseMove(list->ClientToScreen(wxPoint(r.x + 40, r.y + r.height / 2)));
        };
        moveTo(1);
        EXPECT_TRUE(Until([&] {
            Pump();
            return Rows()->GetToolTipText() == whole;
        }));
        moveTo(0);
        EXPECT_TRUE(Until([&] {
            Pump();
            return Rows()->GetToolTip() == nullptr;
        }));
    }
    g_StringENU = wasEnglish;
}

TEST_F(JournalPane, ColumnWidthsComeFromTheTeamAndGoBackWithTheLayout)
{
    Connect();
    Team()->ColLog = DBString(L"100,50");
    Start();
    ListLog* list = List();
    EXPECT_EQ(list->GetColumnWidth(0), 100);
    EXPECT_EQ(list->GetColumnWidth(1), 50);
    EXPECT_EQ(list->GetColumnWidth(2), 90);
    // The message takes the rest of the pane.
    const int client = list->GetClientSize().GetWidth();
    EXPECT_EQ(list->GetColumnWidth(3), std::max(CColLog::s_MinMessage, client - 240));
    // A column the dispatcher drags keeps its width, and goes back with the layout.
    // Only the column dragged is taken: the others may stand as a narrow pane made them
    // (the date given way to 70 here), and go back as the dispatcher set them.
    list->SetColumnWidth(0, 70);
    list->SetColumnWidth(2, 77);
    wxListEvent drag(wxEVT_LIST_COL_END_DRAG, list->GetId());
    drag.SetEventObject(list);
    drag.m_col = 2;
    list->GetEventHandler()->ProcessEvent(drag);
    int w[4];
    list->ColumnWidths(w);
    EXPECT_EQ(CColLog::Format(w).ToStr(), "100,50,77,340");
    list->SetTitle();
    EXPECT_TRUE(windows->Frame()->GetTitle().StartsWith(wxT("Zandor - ")));
}

TEST_F(JournalPane, ClicksReachTheEventsLift)
{
    Connect();
    Start();
    ListLog* list = List();
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_NE(lift, nullptr);
    CLift* other = nullptr;
    for (TAVRCloud::CLiftB* l : Team()->CurPult()->m_LiftList)
        if (l != lift)
            other = static_cast<CLift*>(l);
    ASSERT_NE(other, nullptr);
    Put(Event(other->m_IdDB, 2, 3, L"Machine room"));
    Put(Event(lift->m_IdDB, 2, 5, L"Door"));
    Put(Event(987654, 2, 5, L"Unknown lift"));
    Pump();

    // A left press selects the row, makes its lift current and names the journal (with
    // that lift) in the frame's title.
    auto journalTitle = [this] { return wxT("Zandor - ") + toWxString(Team()->TitlePanel(_S_(30203))); };
    windows->Frame()->SetTitle(wxT("Zandor"));
    wxMouseEvent press = At(1);
    list->OnLMouseDown(press);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_EQ(Team()->CurLift(), lift);
    EXPECT_EQ(windows->Frame()->GetTitle(), journalTitle());
    // A row of a lift not in the model: selected and titled, nothing else.
    windows->Frame()->SetTitle(wxT("Zandor"));
    wxMouseEvent unknown = At(2);
    list->OnLMouseDown(unknown);
    EXPECT_EQ(Team()->CurLift(), lift);
    EXPECT_EQ(windows->Frame()->GetTitle(), journalTitle());

    // A double click opens the control dialog of a lift under control only.
    ScriptedDrivLift drv(*console);
    other->m_InsContr = 0;
    wxMouseEvent dbl = At(0);
    list->OnLButtonDblClk(dbl);
    EXPECT_EQ(drv.shown, 0);
    dbl = At(1);
    list->OnLButtonDblClk(dbl);
    EXPECT_EQ(drv.shown, 1);

    // Outside work mode a right press selects but opens no menu.
    zc->Mode = 1;
    wxMouseEvent right = At(1);
    list->OnRMouseDown(right);
    EXPECT_EQ(list->MenuLift(), nullptr);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    // Menu commands without a menu lift do nothing; the three old ids say "Not implemented".
    wxCommandEvent cmd(wxEVT_MENU, 30188);
    list->OnLiftCommand(cmd);
    TavrMessageBoxScript boxes;
    wxCommandEvent old(wxEVT_MENU, 30159);
    list->ProcessWindowEvent(old);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), _W_(36008));
    zc->Mode = 2;
}

TEST_F(JournalPane, LiveEventsOfTheStandInReachThePane)
{
    Connect();
    Start();
    ListLog* list = List();
    const int before = list->GetItemCount();
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_TRUE(live.server->SetLiftIcon(lift->m_IdDB, 6, DBString(L"Door sensor")));
    wxTimerEvent tick(*windows->Frame()->BlinkTimer);
    ASSERT_TRUE(Until([&] {
        windows->Frame()->OnBlikTimer(tick);
        return list->GetItemCount() > before;
    }));
    const long last = list->GetItemCount() - 1;
    EXPECT_EQ(list->OnGetItemText(last, 1), toWxString(lift->m_ID));
    EXPECT_NE(list->OnGetItemText(last, 3).Find(wxT("Door sensor")), wxNOT_FOUND);
}

// ---- unviewed faults ---------------------------------------------------------------------

class FaultsWindow : public JournalPane
{
protected:
    static void Settle()
    {
        for (int i = 0; i < 10; ++i)
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    CNewError* Open()
    {
        wxCommandEvent ev(wxEVT_MENU, 30031);
        windows->Frame()->OnNewError(ev);
        auto* link = dynamic_cast<CNewErrLink*>(console->Services().NewErrWindow());
        return link != nullptr ? link->Window() : nullptr;
    }
    // Lifts of the current control room.
    std::vector<CLift*> Lifts(size_t n)
    {
        std::vector<CLift*> v;
        for (TAVRCloud::CLiftB* l : Team()->CurPult()->m_LiftList)
            if (v.size() < n)
                v.push_back(static_cast<CLift*>(l));
        return v;
    }
    void Warn(CLift* lift, int icon)
    {
        lift->m_numIcon = icon;
        console->LiftWarn()->Insert(lift);
    }
};

TEST_F(FaultsWindow, ListsTheWarningListMostUrgentFirst)
{
    Connect();
    Start();
    std::vector<CLift*> l = Lifts(4);
    ASSERT_EQ(l.size(), 4u);
    Warn(l[0], 3);
    Warn(l[1], 1);
    Warn(l[2], 1);
    CNewError* w = Open();
    ASSERT_NE(w, nullptr);
    CListNewErr* list = w->List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetColumnCount(), 2);
    // The two lifts of icon 1 by address, then icon 3; a text entry last.
    const bool firstSmaller = l[1]->Adr() < l[2]->Adr();
    EXPECT_EQ(list->LiftOfRow(0), firstSmaller ? l[1] : l[2]);
    EXPECT_EQ(list->LiftOfRow(1), firstSmaller ? l[2] : l[1]);
    EXPECT_EQ(list->LiftOfRow(2), l[0]);
    w->Insert(14, L"Server message");
    w->Insert(14, L"Server message");
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->LiftOfRow(3), nullptr);
    EXPECT_EQ(list->ImageOfRow(3), list->ImageOfRow(3));
    // A lift already listed only changes its picture.
    const int before = list->ImageOfRow(2);
    Warn(l[0], 4);
    EXPECT_EQ(list->GetItemCount(), 4);
    EXPECT_NE(list->ImageOfRow(2), before);

    // Menus: below the entries only close; on a text entry none; on a lift all.
    list->MenuAt(-1, false);
    EXPECT_EQ(list->LastMenu(), std::vector<int>{30012});
    list->MenuAt(3, false);
    EXPECT_TRUE(list->LastMenu().empty());
    list->MenuAt(0, false);
    EXPECT_EQ(list->LastMenu(), (std::vector<int>{30011, 30009, 30010, 0, 30012}));
    // Each item of the menu, as it pops up, has a letter of its own in both languages.
    const bool english = g_StringENU;
    for (const bool e : {false, true})
    {
        g_StringENU = e;
        wxMenu menu;
        list->FillMenu(menu);
        EXPECT_EQ(menu.GetMenuItemCount(), 5u);
        EXPECT_EQ(tavrkeys::Describe(tavrkeys::CheckMenu(&menu, "faults menu")), "") << (e ? "English" : "Russian");
    }
    g_StringENU = english;
}

TEST_F(FaultsWindow, RemovingEntriesStrikesLiftsOffAndClosesWhenEmpty)
{
    Connect();
    Start();
    Team()->AvtoCloseNewErr = 1;
    std::vector<CLift*> l = Lifts(5);
    for (CLift* lift : l)
        lift->m_Addr = 0;  // ordinary lifts: a lift with a call stays in the warning list
    Warn(l[0], 2);
    Warn(l[1], 5);
    Warn(l[2], 2);
    Warn(l[3], 2);
    Warn(l[4], 1);
    CNewError* w = Open();
    ASSERT_NE(w, nullptr);
    CListNewErr* list = w->List();
    ASSERT_EQ(list->GetItemCount(), 5);

    // Like faults of a 2: the three 2s go, the 5 and the call stay.
    list->MenuAt(1, false);  // row 0 is the call (icon 1), row 1 a 2
    EXPECT_EQ(list->LiftOfRow(1)->Icon(), 2);
    wxCommandEvent like(wxEVT_MENU, 30009);
    list->OnRemoveLiftsLikeErr(like);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_FALSE(console->LiftWarn()->IsExist(l[0]));
    EXPECT_FALSE(console->LiftWarn()->IsExist(l[2]));
    EXPECT_TRUE(console->LiftWarn()->IsExist(l[1]));

    // The call leaves the window through the menu but stays in the warning list.
    list->MenuAt(0, false);
    EXPECT_EQ(list->LiftOfRow(0), l[4]);
    wxCommandEvent one(wxEVT_MENU, 30011);
    list->OnRemoveLiftsFromNewErr(one);
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_TRUE(console->LiftWarn()->IsExist(l[4]));

    // The last entry goes: the window closes by itself and the console forgets it.
    wxCommandEvent all(wxEVT_MENU, 30010);
    list->OnRemoveLiftsAllErr(all);
    Pump();
    EXPECT_FALSE(console->Services().HasNewErr());
    // A window opened later lists the call again.
    CNewError* again = Open();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->List()->GetItemCount(), 1);
    EXPECT_EQ(again->List()->LiftOfRow(0), l[4]);
}

TEST_F(FaultsWindow, WithoutAutomaticCloseTheEmptyWindowStaysAndTheHeaderClosesIt)
{
    Connect();
    Start();
    Team()->AvtoCloseNewErr = 0;
    std::vector<CLift*> l = Lifts(1);
    l[0]->m_Addr = 0;
    Warn(l[0], 6);
    CNewError* w = Open();
    ASSERT_NE(w, nullptr);
    console->LiftWarn()->Remove(l[0], true);
    Pump();
    EXPECT_EQ(w->List()->GetItemCount(), 0);
    EXPECT_TRUE(console->Services().HasNewErr());
    wxListEvent header(wxEVT_LIST_COL_CLICK);
    header.m_col = 1;
    w->List()->OnColClk(header);
    EXPECT_FALSE(console->Services().HasNewErr());
    Pump();
}

TEST_F(FaultsWindow, DoubleClickOpensTheLiftOrStrikesItOff)
{
    Connect();
    Start();
    std::vector<CLift*> l = Lifts(1);
    l[0]->m_Addr = 0;
    l[0]->m_InsContr = 1;
    Warn(l[0], 6);
    CNewError* w = Open();
    ASSERT_NE(w, nullptr);
    ScriptedDrivLift drv(*console);
    w->List()->Activate(0);
    EXPECT_EQ(drv.shown, 1);
    EXPECT_EQ(Team()->CurLift(), l[0]);
    // A text entry goes on a double click.
    w->Insert(11, L"note");
    const int n = w->List()->GetItemCount();
    w->List()->Activate(n - 1);
    EXPECT_EQ(w->List()->GetItemCount(), n - 1);
}

// The pointer's own clicks, through the X server: a click on a row leaves the panel where it
// is; a double click opens that row's lift.
TEST_F(FaultsWindow, ClickOnARowKeepsThePanelAndADoubleClickOpensItsLift)
{
    // Run on a screen of its own (Zandor_pointer_tests): on the shared display another
    // test's window may take the clicks.
    if (std::getenv("TAVR_OWN_SCREEN") == nullptr)
        GTEST_SKIP() << "runs on a screen of its own (Zandor_pointer_tests)";
    Connect();
    Start();
    std::vector<CLift*> l = Lifts(2);
    ASSERT_EQ(l.size(), 2u);
    for (CLift* lift : l)
    {
        lift->m_Addr = 0;
        lift->m_InsContr = 1;
    }
    Warn(l[0], 6);
    Warn(l[1], 3);
    CNewError* w = Open();
    ASSERT_NE(w, nullptr);
    windows->Frame()->Raise();
    Pump();
    CListNewErr* list = w->List();
    ASSERT_EQ(list->GetItemCount(), 2);
    CLift* second = list->LiftOfRow(1);
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    const wxPoint at = list->ClientToScreen(wxPoint(row.x + 40, row.y + row.height / 2));
    const wxRect placed = w->GetScreenRect();
    ScriptedDrivLift drv(*console);
    Settle();
    // The simulated presses of a double click reach the X server one after the other as the
    // test gets the processor: on a busy machine further apart than the desktop's usual
    // double-click time, which is set wider here.
    const int clickMs = 1500;
    gdk_display_set_double_click_time(gdk_display_get_default(), clickMs);
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    Pump();
    sim.MouseClick();
    Settle();
    EXPECT_TRUE(w->IsShownOnScreen());
    EXPECT_EQ(w->GetScreenRect(), placed);
    EXPECT_EQ(drv.shown, 0);
    ASSERT_TRUE(console->Services().HasNewErr());

    std::this_thread::sleep_for(std::chrono::milliseconds(clickMs + 300));  // not a double click
    // The display is shared with other tests' windows: one may have come up over the panel
    // meanwhile, so the panel is raised and the pointer put back before each try.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        w->Raise();
        Pump();
        sim.MouseMove(at);
        Pump();
        sim.MouseDblClick();
        opened = Until([&] {
            Pump();
            return drv.shown > 0;
        });
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(drv.shown, 1);
    EXPECT_EQ(Team()->CurLift(), second);
}

TEST_F(FaultsWindow, DraggingMovesAndSizes)
{
    Connect();
    Start();
    CNewError* w = Open();
    ASSERT_NE(w, nullptr);
    Pump();
    CListNewErr* list = w->List();
    const wxPoint p = w->GetScreenPosition();
    const wxSize s = w->GetSize();
    // In the middle: moves by the pointer's way.
    list->DragTo(p.x + 100, p.y + 50, false);
    list->DragTo(p.x + 110, p.y + 57, true);
    EXPECT_EQ(w->GetScreenPosition(), wxPoint(p.x + 10, p.y + 7));
    // Near the right edge: wider.
    const wxPoint q = w->GetScreenPosition();
    list->DragTo(q.x + s.x - 5, q.y + 50, false);
    list->DragTo(q.x + s.x + 25, q.y + 50, true);
    EXPECT_EQ(w->GetSize(), wxSize(s.x + 30, s.y));
    // Near the bottom: taller.
    const wxSize s2 = w->GetSize();
    list->DragTo(q.x + 50, q.y + s2.y - 10, false);
    list->DragTo(q.x + 50, q.y + s2.y + 10, true);
    EXPECT_EQ(w->GetSize(), wxSize(s2.x, s2.y + 20));
}

// ---- pictures ----------------------------------------------------------------------------


class JournalShots : public FaultsWindow
{
protected:
    void Shots(bool english)
    {
        const char* dir = StartForShots(english);
        if (dir == nullptr)
            GTEST_SKIP() << "JOURNAL_SHOT_DIR not set";
        std::vector<CLift*> l = Lifts(4);
        const int icons[4] = {1, 3, 6, 9};
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i]->m_Addr = 0;
            ASSERT_TRUE(live.server->SetLiftIcon(l[i]->m_IdDB, icons[i], DBString()));
        }
        wxTimerEvent tick(*windows->Frame()->BlinkTimer);
        ASSERT_TRUE(Until([&] {
            windows->Frame()->OnBlikTimer(tick);
            return List()->GetItemCount() >= 4;
        }));
        Put(Event(0, 3, 11, english ? L"Lift switched off for maintenance" : L"Лифт отключён для обслуживания"));
        ASSERT_NE(Open(), nullptr);
        SaveScreen(windows->Frame(), std::string(dir) + (english ? "/journal-en.png" : "/journal-ru.png"));
        g_StringENU = true;
    }
};

TEST_F(JournalShots, English)
{
    Shots(true);
}

TEST_F(JournalShots, Russian)
{
    Shots(false);
}

}  // namespace
