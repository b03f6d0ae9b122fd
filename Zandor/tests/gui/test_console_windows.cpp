// The running console's windows over a live session with the stand-in dispatch server,
// built as the application builds them (CConsoleWindows): the object model's redraws and
// frame rebuilds reach the main frame through the console that is installed as the model's
// host, the chosen entry's settings apply, the views' commands whose dialogs come later
// say so, the lift control dialog's part in the console core runs, and the unviewed-faults
// button opens its window.
#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "ZandorGtk.h"
#include "ZandorPopup.h"
#include "ZandorPaths.h"
#include "cmodel/CloudStrPult.h"
#include "connect/ConnectRules.h"
#include "frame/ConsoleDrivHost.h"
#include "drivlift/DrivLift.h"
#include "frame/ConsoleWindows.h"
#include "frame/FrameEvents.h"
#include "frame/ZandorFrame.h"
#include "layout/Group.h"
#include "lift/LiftDialogs.h"
#include "session/ConsoleCore.h"
#include "service/FindLU.h"
#include "session/ConsoleRelay.h"
#include "journal/NewErrWindow.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "users/ModalRun.h"
#include "ui/WxText.h"
#include "tree/EditGroup.h"
#include <wx/textctrl.h>
#include "tree/TreeDialogs.h"
#include "views/GrpView.h"
#include "views/StatusWnd.h"
#include "tree/TreeStruct.h"
#include "views/ViewRules.h"
#include "LiveConsole.h"
#include "ZandorGuiToolkit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "ConsoleWindowsFixture.h"

namespace {

TEST_F(ConsoleWindows, SelectingALiftAndTheWarningListRepaintItsCellAndTheBookmarks)
{
    Connect();
    Start();
    StatusWnd* view = View();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsReady());
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_NE(lift, nullptr);
    view->ReSetIcon(lift, false);
    EXPECT_EQ(view->DrawnPaint(lift).fill, views::LiftPaint::fillNone);

    // The dispatcher marks the lift: the model asks its host to redraw it.
    lift->MngSelect();
    EXPECT_EQ(view->DrawnPaint(lift).fill, views::LiftPaint::fillGreen);
    lift->MngSelect();
    EXPECT_EQ(view->DrawnPaint(lift).fill, views::LiftPaint::fillNone);

    // The warning list redraws the lift and the bookmarks through the same host.
    lift->m_numIcon = 5;
    console->LiftWarn()->Insert(lift);
    // A listed lift blinks: which of its two pictures is drawn depends on the blink phase,
    // and the blink timer may tick between the insert and the look.
    const views::LiftPaint listed = view->DrawnPaint(lift);
    EXPECT_THAT(listed.pic, ::testing::AnyOf(views::PicId(lift->IndxPic(), 5, 0), views::PicId(lift->IndxPic(), 5, 1)));
    console->LiftWarn()->Remove(lift, true);
    EXPECT_EQ(view->DrawnPaint(lift).pic, views::PicId(lift->IndxPic(), 5, 1));
    EXPECT_FALSE(console->LiftWarn()->IsExist(lift));
}

TEST_F(ConsoleWindows, TheEntrysGroupSettingChoosesTheGroupViewAndRoomsOfTheOtherKindRebuildTheFrame)
{
    Connect([](CServerCFG& e) { e.TestGroup = true; });
    EXPECT_TRUE(zc->Args.TestGroup == false);
    CPunct* groups = Team()->Punct(0);
    CPunct* streets = Team()->Punct(1);
    groups->SetTypViewLift(TAVRCloud::CPunctB::viewGroups);
    streets->SetTypViewLift(TAVRCloud::CPunctB::viewStreets);
    Start();
    EXPECT_TRUE(zc->Args.TestGroup);
    ZandorFrame* first = windows->Frame();
    EXPECT_NE(dynamic_cast<CGrpView*>(first->Status), nullptr);

    // The dispatcher has moved the frame away from the team's saved place.
    first->SetSize(wxRect(140, 90, 900, 600));
    Pump();
    const wxRect was = first->GetRect();

    // The other kind of view: the title is renewed and the frame built again, where the
    // frame before stood and with its title (the server, the login, the room): the title is
    // what tells a dispatcher's console from the administrator's.
    const wxString before = first->GetTitle();
    Team()->SetCurPult(streets);
    EXPECT_NE(first->GetTitle(), before);
    EXPECT_NE(first->GetTitle().Find(wxString(streets->m_Name.c_str())), wxNOT_FOUND) << first->GetTitle();
    const wxString renewed = first->GetTitle();
    ASSERT_TRUE(Until([&] { return windows->Frame() != nullptr && windows->Frame() != first; }));
    ZandorFrame* second = windows->Frame();
    EXPECT_EQ(dynamic_cast<CGrpView*>(second->Status), nullptr);
    ASSERT_NE(dynamic_cast<StatusWnd*>(second->Status), nullptr);
    Pump();
    EXPECT_EQ(wxTopLevelWindows.Find(first), nullptr);
    EXPECT_EQ(second->GetTitle(), renewed);
    EXPECT_EQ(second->GetRect(), was);

    // Between two rooms of one kind nothing is rebuilt; back to the group room it is.
    CPunct* third = streets;
    Team()->SetCurPult(third);
    Pump();
    EXPECT_EQ(windows->Frame(), second);
    Team()->SetCurPult(groups);
    ASSERT_TRUE(Until([&] { return windows->Frame() != nullptr && windows->Frame() != second; }));
    EXPECT_NE(dynamic_cast<CGrpView*>(windows->Frame()->Status), nullptr);
    Pump();
    EXPECT_TRUE(windows->Frame()->GetTitle().StartsWith(wxT("Zandor - "))) << windows->Frame()->GetTitle();
    EXPECT_NE(windows->Frame()->GetTitle().Find(wxString(groups->m_Name.c_str())), wxNOT_FOUND);
    EXPECT_EQ(windows->Frame()->GetRect(), was);
}

// Closes the open context menu with Escape, as the dispatcher does, once `ready` holds; a
// menu that stays open is closed the toolkit's way after two seconds (and noted).
class MenuCloser : public wxTimer
{
public:
    explicit MenuCloser(std::function<void()> whileOpen) : m_WhileOpen(std::move(whileOpen)) { Start(50); }
    ~MenuCloser() override { Stop(); }
    void Notify() override
    {
        if (!CZandorPopup::IsOpen())
            return;
        if (++m_Ticks == 6)
        {
            if (m_WhileOpen)
                m_WhileOpen();
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
        else if (m_Ticks == 46 && CZandorPopup::Current() != nullptr)
        {
            escapeFailed = true;
            gtk_menu_popdown(GTK_MENU(CZandorPopup::Current()->m_menu));
        }
    }
    bool escapeFailed = false;

private:
    std::function<void()> m_WhileOpen;
    int m_Ticks = 0;
};

// A right click on a control room of the other view kind in the structure tree asks for the
// main frame to be built again while its menu is open: the frame the menu belongs to stays
// until the menu is dismissed, then the new one is built. A window that goes anyway while
// its menu is open closes the menu, so the window thread leaves it.
TEST_F(ConsoleWindows, AMenuOutlivesNoWindowAndTheFrameIsRebuiltAfterItCloses)
{
    // Run on a screen of its own (Zandor_menu_tests): an open menu holds the pointer and the
    // keyboard, and on the shared display another test's grab turned it away at once.
    if (std::getenv("TAVR_OWN_SCREEN") == nullptr)
        GTEST_SKIP() << "runs on a screen of its own (Zandor_menu_tests)";
    Connect([](CServerCFG& e) { e.TestGroup = true; });
    CPunct* groups = Team()->Punct(0);
    CPunct* streets = Team()->Punct(1);
    groups->SetTypViewLift(TAVRCloud::CPunctB::viewGroups);
    streets->SetTypViewLift(TAVRCloud::CPunctB::viewStreets);
    Start();
    ZandorFrame* first = windows->Frame();
    TreeStruct* tree = first->TreeView();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(streets->m_treeItem, nullptr);
    bool frameKept = false;
    {
        MenuCloser closer([&] {
            // The rebuild was asked for by the click; the menu's frame is still the frame.
            frameKept = windows->Frame() == first && !first->IsBeingDeleted() && Team()->CurPult() == streets;
        });
        tree->RightClick(wxTreeItemId(streets->m_treeItem));
        EXPECT_FALSE(closer.escapeFailed) << "Escape did not reach the menu";
    }
    EXPECT_FALSE(CZandorPopup::IsOpen());
    EXPECT_TRUE(frameKept);
    ASSERT_TRUE(Until([&] { return windows->Frame() != nullptr && windows->Frame() != first; }));
    EXPECT_EQ(dynamic_cast<CGrpView*>(windows->Frame()->Status), nullptr);

    // The menu's window destroyed while the menu is open.
    auto* owner = new wxWindow(windows->Frame(), wxID_ANY, wxPoint(10, 10), wxSize(50, 50));
    windows->Frame()->Layout();
    Pump();
    wxMenu menu;
    menu.Append(30092, "x");
    {
        MenuCloser closer(nullptr);
        wxTimer destroy;
        destroy.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (CZandorPopup::IsOpen() && owner != nullptr)
            {
                owner->Destroy();
                owner = nullptr;
            }
        });
        destroy.Start(100);
        EXPECT_FALSE(CZandorPopup::Popup(owner, menu));
        destroy.Stop();
    }
    EXPECT_EQ(owner, nullptr);
    EXPECT_FALSE(CZandorPopup::IsOpen());
}

TEST_F(ConsoleWindows, WithoutTheGroupSettingEveryRoomShowsInTheStatusWindow)
{
    Connect();
    Team()->Punct(0)->SetTypViewLift(TAVRCloud::CPunctB::viewGroups);
    Start();
    EXPECT_FALSE(zc->Args.TestGroup);
    EXPECT_EQ(dynamic_cast<CGrpView*>(windows->Frame()->Status), nullptr);
}

TEST_F(ConsoleWindows, OptionNChoosesTheRoomThatShowsNewFaults)
{
    Connect(nullptr, {"/opt/Zandor", "enu", "-udisp", "-n"});
    EXPECT_TRUE(CModelHost::Get().OptionN());
    Team()->Punct(0)->SpeakGDP = 0;
    Team()->Punct(1)->SpeakGDP = 1;
    Team()->m_curPunct = nullptr;
    Team()->SetCurPult();
    EXPECT_EQ(Team()->CurPult(), Team()->Punct(1));
}

TEST_F(ConsoleWindows, StartUpLogsTheRelayPortLoadsGroupPicturesAndMakesTheTlsContext)
{
    Connect([](CServerCFG& e) { e.EnableServiceRequest = true; });
    // A display group with a stored background picture.
    const std::string bmp = home.Path() + "/map.bmp";
    {
        wxImage img(40, 30);
        img.SetRGB(wxRect(0, 0, 40, 30), 200, 220, 240);
        ASSERT_TRUE(img.SaveFile(wxString::FromUTF8(bmp.c_str()), wxBITMAP_TYPE_BMP));
    }
    CPunct* room = Team()->Punct(0);
    auto* group = static_cast<CGroup*>(room->CreateGroup());
    group->m_Name = L"Карта";
    group->Rect = CRect(10, 10, 200, 150);
    group->FileMap = DBString(bmp.c_str());
    room->m_RootGroup.SubGroups.push_back(group);
    EXPECT_FALSE(group->m_bMap);

    Start();
    EXPECT_TRUE(group->m_bMap);
    EXPECT_NE(console->SslContext(), nullptr);
    EXPECT_GT(relay->Port(), 0);
    const std::string line = "UtilPort=" + std::to_string(relay->Port());
    EXPECT_TRUE(Until([&] { return ErrorLog().find(line) != std::string::npos; })) << ErrorLog();
    // The group menu offers to drop the loaded picture.
    const views::MenuSpec menu = views::GrpGroupMenu(group->m_bMap, true, 1);
    bool dropOffered = false;
    for (const views::MenuEntry& e : menu)
        dropOffered = dropOffered || e.id == 29027;
    EXPECT_TRUE(dropOffered);
}

TEST_F(ConsoleWindows, MenuPicturesAreSwitchedOn)
{
    EnableMenuImages();
    EXPECT_TRUE(MenuImagesEnabled());
}

TEST_F(ConsoleWindows, DoubleClickRunsTheLiftControlDialogsPartInTheConsole)
{
    Connect();
    Start();
    ASSERT_EQ(zc->Mode, 2);
    CLift* lift = LiftOf(Team()->CurPult());
    ASSERT_NE(lift, nullptr);
    wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
    dbl.SetPosition(CentreOf(lift));

    // The console's own dialog host is installed: the real dialog opens for the lift, the
    // console knows it open while it runs, and closed it is open no more.
    ASSERT_EQ(&CLiftDialogs::Get(), &windows->DrivHost());
    {
        ClosingDrivLift closer(*console);
        View()->OnLMouseDblClk(dbl);
        EXPECT_EQ(closer.shown, 1);
        EXPECT_EQ(closer.lift, lift);
        EXPECT_TRUE(closer.openDuring);
        EXPECT_FALSE(console->Services().TestOpenLift(lift));
    }

    // The dispatcher defers the lift: it leaves the warning list by force and is drawn
    // yellow.
    ScriptedDrivLift dialog(*console);
    lift->m_numIcon = 1;  // a call leaves the list only by force
    console->LiftWarn()->Insert(lift);
    dialog.result = CConsoleCore::s_DialDeferred;
    View()->OnLMouseDblClk(dbl);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(dialog.openDuring);
    EXPECT_TRUE(dialog.listedDuring);  // a call stays listed while the dialog is open
    EXPECT_FALSE(console->LiftWarn()->IsExist(lift));
    EXPECT_EQ(lift->m_sostIcon, CLift::sostDeferred);
    EXPECT_FALSE(console->Services().TestOpenLift(lift));

    // Closed without deferring: a listed fault leaves, nothing turns yellow.
    lift->m_numIcon = 5;
    lift->m_sostIcon = CLift::sostRed;
    console->LiftWarn()->Insert(lift);
    dialog.result = 5101;
    View()->OnLMouseDblClk(dbl);
    EXPECT_FALSE(dialog.listedDuring);
    EXPECT_FALSE(console->LiftWarn()->IsExist(lift));
    EXPECT_EQ(lift->m_sostIcon, CLift::sostRed);
}

TEST_F(ConsoleWindows, GroupViewOpensTheGroupEditors)
{
    Connect([](CServerCFG& e) { e.TestGroup = true; });
    zc->Mode = 1;
    Team()->Punct(0)->SetTypViewLift(TAVRCloud::CPunctB::viewGroups);
    Start();
    auto* view = dynamic_cast<CGrpView*>(windows->Frame()->Status);
    ASSERT_NE(view, nullptr);
    CPunct* room = Team()->Punct(0);
    auto* group = static_cast<CGroup*>(room->CreateGroup());
    group->Rect = CRect(10, 10, 200, 150);
    room->m_RootGroup.SubGroups.push_back(group);
    view->SetCurGroup(group);
    const size_t groupsBefore = room->m_RootGroup.SubGroups.size();
    // The editors are filled and closed as a person would, answering "Save ?" with Yes.
    int editors = 0;
    SetDialogRunner([&editors](wxDialog& d) {
        if (auto* g = dynamic_cast<CEditGroup*>(&d))
            g->NameEntry()->SetValue(wxString::Format("Group %d", ++editors));
        if (auto* s = dynamic_cast<CSizeLift*>(&d))
            s->WidthEntry()->SetValue("48");
        d.Close();
        return d.GetReturnCode();
    });
    TavrMessageBoxScript boxes({wxYES, wxYES, wxYES});
    for (int id : {29009, 29012, 30143})
    {
        wxCommandEvent ev(wxEVT_MENU, id);
        view->OnGrpMenu(ev);
    }
    SetDialogRunner(nullptr);
    ASSERT_EQ(boxes.Count(), 3u);
    for (const TavrMessageBoxCall& c : boxes.Calls())
        EXPECT_EQ(c.text, _W_(30099));
    // A new group joined the room and its document; then, selected, it was renamed; the
    // lift pictures of the room took the new width.
    ASSERT_EQ(room->m_RootGroup.SubGroups.size(), groupsBefore + 1);
    TAVRCloud::CGroupB* made = room->m_RootGroup.SubGroups.FindName(L"Group 2");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->XMLNodeG(), nullptr);
    EXPECT_EQ(made->Number, room->m_RootGroup.SubGroups.MaxNumGroup());
    EXPECT_EQ(room->SizeLiftGrpX, 48);
}

TEST_F(ConsoleWindows, TheSearchOpensItsDialogAndAFoundLiftIsShown)
{
    Connect();
    Start();
    ZandorFrame* frame = windows->Frame();
    {
        // The search dialog of the console's team; closed, nothing else happens.
        TavrMessageBoxScript boxes;
        users::CModalScript script({[](wxDialog& d) {
            EXPECT_NE(dynamic_cast<service::FindLU*>(&d), nullptr);
            d.EndModal(5101);
        }});
        wxCommandEvent ev(wxEVT_MENU, 30217);
        frame->OnFindLift(ev);
        EXPECT_EQ(script.Titles(), std::vector<wxString>{_W_(30348)});
        EXPECT_EQ(boxes.Count(), 0u);
    }
    // A lift of the other control room, found: the view switches to its room and makes it
    // current; in work mode its control dialog opens.
    CLift* other = LiftOf(Team()->Punct(1));
    ASSERT_NE(other, nullptr);
    ClosingDrivLift closer(*console);
    frame->ShowFoundLift(other);
    EXPECT_EQ(Team()->CurPult(), Team()->Punct(1));
    EXPECT_EQ(Team()->CurLift(), other);
    EXPECT_EQ(View()->GetCurLift(), other);
    EXPECT_EQ(closer.shown, 1);
    EXPECT_EQ(closer.lift, other);
}

TEST_F(ConsoleWindows, TheUnviewedFaultsButtonOpensItsWindowOverTheFrame)
{
    Connect();
    Start();
    ZandorFrame* frame = windows->Frame();
    wxCommandEvent ev(wxEVT_MENU, 30031);
    frame->OnNewError(ev);
    Pump();
    auto* link = dynamic_cast<CNewErrLink*>(console->Services().NewErrWindow());
    ASSERT_NE(link, nullptr);
    CNewError* window = link->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetParent(), frame);
    EXPECT_EQ(window->GetPosition(), wxPoint(100, StatusWnd::HighBookMark()));

    CLift* lift = LiftOf(Team()->CurPult());
    lift->m_numIcon = 5;
    console->LiftWarn()->Insert(lift);
    ASSERT_EQ(window->List()->GetItemCount(), 1);
    EXPECT_EQ(window->List()->GetItemText(0), toWxString(lift->Adr()));
    console->LiftWarn()->Remove(lift, true);
    EXPECT_EQ(window->List()->GetItemCount(), 0);

    // Closed by the operator (Escape): the console forgets it, and the button opens a new one.
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    window->OnKeyDown(esc);
    EXPECT_FALSE(console->Services().HasNewErr());
    Pump();
    frame->OnNewError(ev);
    EXPECT_TRUE(console->Services().HasNewErr());
}

}  // namespace
