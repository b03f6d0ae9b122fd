// The group view under Xvfb: icons in their groups, the plain and hatched forms, editing
// by mouse, keys and menus (placed, moved, resized, removed icons and groups) written into
// the structure document and read back from it, and the work mode that only chooses.
#include "test_views_gui.h"

#include "text/StringTable.h"
#include "ui/MessageBox.h"

using namespace viewtest;

namespace {

// Each test drives a live group view with synthetic mouse, key and menu events, then compares
// rectangles, icon points and recorded host calls with fixed numbers. HostNorth comes first in
// each test, because the event helpers and Render work on the view it hosts. After that
// m_vhost.mode decides whether a gesture edits or only chooses. No menu really opens: the popup
// hook stores the entry ids in m_menus, and the test sends the chosen id with Command. An icon's
// Point counts from its group's corner, and the view draws everything 20 pixels lower than stored,
// so Point (10, 40) in a group at (20, 20) appears at (30, 80).
bool Same(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Gives failure messages the four edges in the order left, top, right, bottom, as in
// "20,20,320,220".
std::string Str(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Searches depth first: a group is compared before its subgroups, and its whole subtree before the
// next sibling, so the first match in that order wins. Returns null when no group has the name.
// The pointer still belongs to the list.
TAVRCloud::CGroupB* GroupNamed(TAVRCloud::CGroupArray& list, const wchar_t* name)
{
    for (TAVRCloud::CGroupB* g : list)
    {
        if (g->m_Name == name)
            return g;
        if (TAVRCloud::CGroupB* in = GroupNamed(g->SubGroups, name))
            return in;
    }
    return nullptr;
}

class GroupView : public ViewFixture
{
protected:
    CGrpView* HostNorth()
    {
        // The room has to be made current before hosting, since the view takes its content from
        // the current control room.
        m_root->m_team->SetCurPult(m_root->m_team->Punct(1));
        return Host<CGrpView>();
    }
    CPunct* North() { return m_root->m_team->Punct(1); }
    // Looks the group up anew on every call, so the result follows changes in list order and turns
    // null once the group is deleted.
    TAVRCloud::CGroupB* Group(const wchar_t* name) { return GroupNamed(North()->m_RootGroup.SubGroups, name); }
    // Finds the icon through the lift's GUID, so the lift itself must exist in the structure. A
    // null result means only that the lift has no icon in this room.
    TAVRCloud::CLiftInGroup* Icon(int id)
    {
        return North()->m_RootGroup.SubGroups.FindLift(Lift(id)->m_GUID);
    }
    void Click(int x, int y)
    {
        Mouse(wxEVT_LEFT_DOWN, x, y);
        Mouse(wxEVT_LEFT_UP, x, y);
    }
};

TEST_F(GroupView, IconsStandInTheirGroupsBelowTheBookmarks)
{
    CGrpView* v = HostNorth();
    // The group's corner (20, 20) plus the icon's point (10, 40) plus the 20 pixels of the
    // bookmarks gives (30, 80), and the icon is 40 by 40.
    EXPECT_TRUE(Same(v->RectLift(Lift(2001)), CRect(30, 80, 70, 120))) << Str(v->RectLift(Lift(2001)));
    EXPECT_TRUE(Same(v->RectLift(Lift(2003)), CRect(380, 180, 420, 220))) << Str(v->RectLift(Lift(2003)));
    EXPECT_TRUE(Same(v->RectLift(Lift(3001)), CRect())) << "no icon";
    EXPECT_TRUE(Same(v->RectLift(Lift(1001)), CRect())) << "another control room";

    Lift(2003)->m_numIcon = 6;
    Lift(2003)->m_sostIcon = CLift::sostRed;
    wxImage img = Render();
    // The picture is saved only when the environment variable names a directory, so an ordinary
    // run leaves no file.
    if (const char* dir = std::getenv("VIEWS_SHOT_DIR"))
        img.SaveFile(wxString::FromUTF8(dir) + wxS("/groups.png"), wxBITMAP_TYPE_PNG);
    EXPECT_STREQ(views::PicName(v->DrawnPicture(Lift(2003))), "open_r");
    EXPECT_EQ(v->DrawnPicture(Lift(3001)), -1);
    EXPECT_EQ(Pixel(img, s_W - 5, s_H - 5), wxColour(240, 248, 255)) << "the room's background";

    // The group that suppresses new faults is hatched in the inverted colour, only with no grid.
    auto hatch = [&](const wxImage& im) {
        // Counts dark points among 54 columns and 17 rows inside the yard. The rows start at 62
        // and go by 4, so none is a multiple of 4 and grid dots cannot be mistaken for hatching.
        int n = 0;
        // Off the grid points of step 4 (at multiples of 4 here).
        for (int x = 582; x < 690; x += 2)
            for (int y = 62; y < 130; y += 4)
                n += Pixel(im, x, y).Green() < 160;  // darker than the light green fill
        return n;
    };
    EXPECT_GT(hatch(img), 20);
    Command(29021);
    EXPECT_EQ(v->Grid(), 4);
    // The image is a snapshot, so it has to be painted again before the missing hatch can be seen.
    img = Render();
    EXPECT_EQ(hatch(img), 0);

    // A state change reaches the icon at once.
    const unsigned char power[2] = {12, 0};
    Lift(2001)->SetIconFromServer(power, 2);
    // No Render follows, so the new picture has to be in place when this call returns.
    v->ReSetIcon(Lift(2001), true);
    EXPECT_STREQ(views::PicName(v->DrawnPicture(Lift(2001))), "power_r");
}

TEST_F(GroupView, HitTestsAndCurrentGroup)
{
    CGrpView* v = HostNorth();
    CRect r;
    EXPECT_EQ(v->FindGroup(TAVRCloud::CPoint{400, 200}, &r), Group(L"Корпус"));
    EXPECT_TRUE(Same(r, CRect(360, 140, 560, 300))) << Str(r);
    EXPECT_EQ(v->FindGroup(TAVRCloud::CPoint{600, 100}, nullptr), Group(L"Двор"));
    EXPECT_EQ(v->FindGroup(TAVRCloud::CPoint{900, 600}, nullptr), nullptr);
    EXPECT_EQ(v->FindLift(TAVRCloud::CPoint{50, 100}, nullptr), Icon(2001));
    // Zones outside work mode.
    m_vhost.mode = 1;
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{50, 100}), 0) << "no current group yet";
    v->SetCurGroup(Group(L"Подъезд 1"));
    // The current group covers (20, 40) to (320, 240) in the view. The answers are 4 over an icon,
    // 1 in the free interior, 2 near the right edge (315 against 320), 3 near the bottom edge (235
    // against 240) and 0 outside. The same icon point gave 0 while no group was current.
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{50, 100}), 4);
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{200, 100}), 1);
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{315, 100}), 2);
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{330, 100}), 0);
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{200, 235}), 3);
    m_vhost.mode = 2;
    EXPECT_EQ(v->TestPos(TAVRCloud::CPoint{50, 100}), 0) << "work mode";
    // Making the second group current brings it to the front of the list.
    v->SetCurGroup(Group(L"Двор"));
    EXPECT_EQ(North()->m_RootGroup.SubGroups.front(), Group(L"Двор"));
}

TEST_F(GroupView, EditingIsWrittenAndReadBack)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 1;

    // Place the lift that stands in no group, from the structure tree.
    v->SetPendingLift(Lift(3001));
    Mouse(wxEVT_MOTION, 200, 150);
    EXPECT_TRUE(v->FocusShown());
    Mouse(wxEVT_LEFT_UP, 200, 150);
    ASSERT_NE(Icon(3001), nullptr);
    EXPECT_EQ(Icon(3001)->Group(), Group(L"Подъезд 1"));
    EXPECT_EQ(Icon(3001)->Point.x, 180);
    EXPECT_EQ(Icon(3001)->Point.y, 110);
    EXPECT_TRUE(m_vhost.Called("treeicon 3001"));
    // Placing it again does nothing.
    v->SetPendingLift(Lift(3001));
    Mouse(wxEVT_LEFT_UP, 600, 80);
    EXPECT_EQ(Icon(3001)->Group(), Group(L"Подъезд 1"));

    // Drag an icon 30 pixels right and 10 down.
    Mouse(wxEVT_LEFT_DOWN, 50, 100);
    EXPECT_EQ(v->CurIcon(), Icon(2001));
    EXPECT_TRUE(v->MouseCaptured());
    Mouse(wxEVT_MOTION, 80, 110);
    Mouse(wxEVT_LEFT_UP, 80, 110);
    EXPECT_FALSE(v->MouseCaptured());
    EXPECT_EQ(Icon(2001)->Point.x, 40);
    EXPECT_EQ(Icon(2001)->Point.y, 50);

    // Widen the group by its right edge.
    Mouse(wxEVT_LEFT_DOWN, 318, 150);
    Mouse(wxEVT_MOTION, 368, 150);
    EXPECT_TRUE(v->FocusShown());
    Mouse(wxEVT_LEFT_UP, 368, 150);
    EXPECT_TRUE(Same(Group(L"Подъезд 1")->Rect, CRect(20, 20, 370, 220))) << Str(Group(L"Подъезд 1")->Rect);

    // Remove an icon through its menu.
    Mouse(wxEVT_RIGHT_DOWN, 100, 100);
    ASSERT_FALSE(m_menus.empty());
    EXPECT_EQ(m_menus.back(), (std::vector<int>{30144, 30143, 30161}));
    Command(30144);
    EXPECT_EQ(Icon(2002), nullptr);
    EXPECT_TRUE(m_vhost.Called("treeicon 2002"));

    // Let the yard announce new faults again.
    Mouse(wxEVT_RIGHT_DOWN, 650, 80);
    EXPECT_EQ(v->CurGroup(), Group(L"Двор"));
    Command(29018);
    EXPECT_EQ(Group(L"Двор")->NoNewError, 0);

    // The document now holds every change.
    std::string xml;
    m_root->XMLSaveDispStructStr(xml);
    // The frame is destroyed before the second structure is loaded. Clearing the pointer keeps
    // TearDown from destroying it twice, and Pump lets the pending deletion run.
    m_frame->Destroy();
    m_frame = nullptr;
    Pump();
    auto again = LoadText(xml);
    TAVRCloud::CGroupArray& groups = again->m_team->Punct(1)->m_RootGroup.SubGroups;
    // Pointers into the first structure mean nothing here, so the lift is found by id in the
    // reloaded one and its icon by that lift's GUID.
    auto iconOf = [&](int id) { return groups.FindLift(LiftById(*again, id)->m_GUID); };
    ASSERT_NE(iconOf(3001), nullptr);
    EXPECT_EQ(iconOf(3001)->Point.x, 180);
    EXPECT_EQ(iconOf(3001)->Point.y, 110);
    EXPECT_EQ(iconOf(2001)->Point.x, 40);
    EXPECT_EQ(iconOf(2001)->Point.y, 50);
    EXPECT_EQ(iconOf(2002), nullptr);
    EXPECT_TRUE(Same(GroupNamed(groups, L"Подъезд 1")->Rect, CRect(20, 20, 370, 220)));
    EXPECT_EQ(GroupNamed(groups, L"Двор")->NoNewError, 0);
    // The reloaded structure dies at the end of this body while m_root lives on, so the global
    // pointer is set to the fixture's own structure first.
    CCloud::s_Main = m_root.get();
}

TEST_F(GroupView, LostCaptureEndsTheDrag)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 1;
    Mouse(wxEVT_LEFT_DOWN, 50, 100);
    ASSERT_TRUE(v->MouseCaptured());
    // Sends the toolkit's loss notice in the middle of a drag. The view has to forget the drag as
    // well as the capture, otherwise the next motion would still move the icon.
    wxMouseCaptureLostEvent lost(v->GetId());
    v->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(v->MouseCaptured());
    Mouse(wxEVT_MOTION, 150, 150);
    EXPECT_EQ(Icon(2001)->Point.x, 10);
    EXPECT_EQ(Icon(2001)->Point.y, 40);
}

TEST_F(GroupView, RubberBandSelectsAndAligns)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 1;
    // Puts the two icons at different heights, 40 and 70, so that aligning them has a visible
    // effect.
    Icon(2002)->Point.y = 70;
    Click(200, 200);  // inside the group: it becomes current, a release in place writes nothing
    ASSERT_EQ(v->CurGroup(), Group(L"Подъезд 1"));
    EXPECT_FALSE(Group(L"Подъезд 1")->m_Modify);
    Key(wxEVT_KEY_DOWN, WXK_CONTROL);
    // The band runs from (25, 70) to (125, 125). Lift 2002 reaches down to 150 in the view, so an
    // icon is selected when the band merely overlaps it.
    Mouse(wxEVT_LEFT_DOWN, 25, 70, true);
    Mouse(wxEVT_MOTION, 125, 125, true);
    Mouse(wxEVT_LEFT_UP, 125, 125, true);
    ASSERT_EQ(m_menus.size(), 1u);
    const int sep = views::MenuEntry::s_Separator;
    EXPECT_EQ(m_menus.back(), (std::vector<int>{29017, sep, 29013, 29014, sep, 29023}));
    EXPECT_EQ(Group(L"Подъезд 1")->TotGroupSel(), 2);
    Command(29013);
    EXPECT_EQ(Icon(2002)->Point.y, 40) << "aligned with the left lift";
    EXPECT_EQ(Group(L"Подъезд 1")->TotGroupSel(), 0);

    // A band over one icon clears the selection and offers nothing.
    Key(wxEVT_KEY_DOWN, WXK_CONTROL);
    // This band stops at 60, short of lift 2002 at 80, so it catches only lift 2001. One icon is
    // too few for a selection.
    Mouse(wxEVT_LEFT_DOWN, 25, 70, true);
    Mouse(wxEVT_MOTION, 60, 125, true);
    Mouse(wxEVT_LEFT_UP, 60, 125, true);
    EXPECT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(Group(L"Подъезд 1")->TotGroupSel(), 0);

    // Undo with Ctrl + Backspace restores the remembered positions.
    Key(wxEVT_KEY_DOWN, WXK_CONTROL);
    // The key helper sets no Ctrl flag on its events, so the view must remember the earlier press
    // of Ctrl to see this as a combination.
    Key(wxEVT_KEY_DOWN, WXK_BACK);
    EXPECT_EQ(Icon(2002)->Point.y, 70);
    // Releasing Ctrl makes the view forget the key, so the next band depends on the flag carried
    // by the mouse event alone.
    Key(wxEVT_KEY_UP, WXK_CONTROL);

    // Ctrl pressed while the focus was in the structure tree reaches the view with the press
    // alone: the drag is a rubber band all the same.
    Mouse(wxEVT_LEFT_DOWN, 25, 70, true);
    Mouse(wxEVT_MOTION, 125, 125, true);
    Mouse(wxEVT_LEFT_UP, 125, 125, true);
    ASSERT_EQ(m_menus.size(), 2u);
    EXPECT_EQ(Group(L"Подъезд 1")->TotGroupSel(), 2);
}

TEST_F(GroupView, MoveSelectionByTwoClicks)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 1;
    Click(200, 200);
    Key(wxEVT_KEY_DOWN, WXK_CONTROL);
    Mouse(wxEVT_LEFT_DOWN, 25, 70, true);
    Mouse(wxEVT_MOTION, 125, 125, true);
    Mouse(wxEVT_LEFT_UP, 125, 125, true);
    Command(29017);
    EXPECT_TRUE(v->MoveSelOn());
    // The first motion after the command only sets the origin. The click at (150, 130) then shifts
    // both icons by (50, 30): lift 2001 goes from (10, 40) to (60, 70), and lift 2002 from 60 to
    // 110 across.
    Mouse(wxEVT_MOTION, 100, 100);   // the origin
    Mouse(wxEVT_MOTION, 150, 130);
    EXPECT_EQ(Icon(2001)->Point.x, 10) << "nothing moves before the confirming click";
    Mouse(wxEVT_LEFT_DOWN, 150, 130);
    EXPECT_FALSE(v->MoveSelOn());
    EXPECT_EQ(Icon(2001)->Point.x, 60);
    EXPECT_EQ(Icon(2001)->Point.y, 70);
    EXPECT_EQ(Icon(2002)->Point.x, 110);
    // A far move is clamped to the group (300 x 200, icons 40 wide).
    Key(wxEVT_KEY_DOWN, WXK_CONTROL);
    Mouse(wxEVT_LEFT_DOWN, 25, 70, true);
    Mouse(wxEVT_MOTION, 290, 200, true);
    Mouse(wxEVT_LEFT_UP, 290, 200, true);
    Command(29017);
    Mouse(wxEVT_MOTION, 100, 100);
    // The asked shift is 800 pixels and the click lies outside the group, yet it still confirms
    // the move. The limit across is 300 - 40 - 4 = 256, which leaves a 4 pixel margin at the
    // right.
    Mouse(wxEVT_LEFT_DOWN, 900, 100);
    EXPECT_EQ(Icon(2002)->Point.x, 300 - 40 - 4);
    // Esc ends a move without moving.
    Key(wxEVT_KEY_DOWN, WXK_CONTROL);
    Mouse(wxEVT_LEFT_DOWN, 25, 70, true);
    Mouse(wxEVT_MOTION, 290, 200, true);
    Mouse(wxEVT_LEFT_UP, 290, 200, true);
    Command(29017);
    Key(wxEVT_KEY_DOWN, WXK_ESCAPE);
    EXPECT_FALSE(v->MoveSelOn());
    EXPECT_EQ(Group(L"Подъезд 1")->TotGroupSel(), 0);
}

TEST_F(GroupView, ArrowKeysMoveAndGrowTheCurrentGroup)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 1;
    Key(wxEVT_KEY_DOWN, WXK_LEFT);
    EXPECT_TRUE(Same(Group(L"Подъезд 1")->Rect, CRect(20, 20, 320, 220))) << "no current group";
    Click(200, 200);
    // A plain arrow shifts the whole rectangle by one pixel, so left and right both drop by 1.
    // With Shift only the far edge moves, and the bottom goes from 220 to 221.
    Key(wxEVT_KEY_DOWN, WXK_LEFT);
    EXPECT_TRUE(Same(Group(L"Подъезд 1")->Rect, CRect(19, 20, 319, 220)));
    Key(wxEVT_KEY_DOWN, WXK_SHIFT);
    Key(wxEVT_KEY_DOWN, WXK_DOWN, true);
    EXPECT_TRUE(Same(Group(L"Подъезд 1")->Rect, CRect(19, 20, 319, 221)));
    Key(wxEVT_KEY_UP, WXK_SHIFT);
    // Reads the room's own XML to show that key edits reach the document too, without any mouse
    // release.
    std::string xml;
    North()->XMLStr(xml);
    EXPECT_NE(xml.find("Rect=\"19,20,319,221\""), std::string::npos);
    m_vhost.mode = 2;
    Key(wxEVT_KEY_DOWN, WXK_RIGHT);
    EXPECT_TRUE(Same(Group(L"Подъезд 1")->Rect, CRect(19, 20, 319, 221))) << "work mode";
    (void)v;
}

TEST_F(GroupView, WorkModeChoosesButDoesNotEdit)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 2;
    Mouse(wxEVT_LEFT_DOWN, 50, 100);
    EXPECT_EQ(v->CurIcon(), Icon(2001));
    EXPECT_EQ(v->GetCurLift(), Lift(2001));
    EXPECT_FALSE(v->MouseCaptured());
    Mouse(wxEVT_MOTION, 90, 100);
    Mouse(wxEVT_LEFT_UP, 90, 100);
    EXPECT_EQ(Icon(2001)->Point.x, 10);
    // A lift's menu is handed to the host and shows up in its calls, while a group's menu goes
    // through the popup hook. That is why m_menus holds just one entry at the end.
    Mouse(wxEVT_RIGHT_DOWN, 50, 100);
    EXPECT_EQ(m_vhost.calls.back(), "liftmenu 2 2001");
    Mouse(wxEVT_RIGHT_DOWN, 200, 200);
    EXPECT_EQ(m_menus.back(), (std::vector<int>{29019}));
    Mouse(wxEVT_LEFT_DCLICK, 50, 100);
    EXPECT_EQ(m_vhost.calls.back(), "drive 2001");
    Lift(2001)->m_InsContr = 0;
    // The earlier calls are cleared so that an empty list proves Enter did nothing.
    m_vhost.calls.clear();
    Key(wxEVT_KEY_DOWN, WXK_RETURN);
    EXPECT_TRUE(m_vhost.calls.empty()) << "Enter opens only a controlled lift";
    Mouse(wxEVT_RIGHT_DOWN, 900, 600);
    EXPECT_EQ(m_menus.size(), 1u) << "no background menu in work mode";
}

TEST_F(GroupView, GroupCommandsOfTheAdministrator)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 3;
    Mouse(wxEVT_RIGHT_DOWN, 900, 500);
    EXPECT_EQ(m_menus.back(), (std::vector<int>{30200, 29009, 29021, 29022, 29025, 29024}));
    Command(29009);
    TAVRCloud::CGroupB* made = v->CurGroup();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Number, 4);
    EXPECT_TRUE(Same(made->Rect, CRect(900, 500, 1000, 600)));
    EXPECT_EQ(North()->m_RootGroup.SubGroups.front(), made);

    // Delete "Подъезд 1" after the question; its lifts can be placed again.
    Click(200, 200);
    // The answer must be queued before the command, because the question is asked while the
    // command runs.
    TavrMessageBoxScript boxes({wxYES});
    Command(29011);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.LastText(), wxString::FromUTF8("Удалить группу Подъезд 1 ?"));
    EXPECT_EQ(Group(L"Подъезд 1"), nullptr);
    EXPECT_EQ(v->CurGroup(), nullptr);
    EXPECT_EQ(Icon(2001), nullptr);
    EXPECT_TRUE(m_vhost.Called("treeicon 2001"));
    EXPECT_TRUE(m_vhost.Called("treeicon 2002"));

    // Place a whole house into the yard.
    v->SetPendingHome(static_cast<CHome*>(Lift(2001)->HomeZ()));
    Mouse(wxEVT_MOTION, 400, 60);
    Mouse(wxEVT_LEFT_UP, 400, 60);
    ASSERT_NE(Icon(2001), nullptr);
    EXPECT_EQ(Icon(2001)->Group(), Group(L"Двор"));
    // The icons of one house are set side by side, one icon width of 40 apart.
    EXPECT_EQ(Icon(2002)->Point.x, Icon(2001)->Point.x + 40);
    EXPECT_EQ(Icon(2003)->Group(), Group(L"Корпус")) << "a lift keeps its one icon";

    // The icon size of the room.
    m_vhost.sizeResult = 5100;
    m_vhost.sizeW = 48;
    m_vhost.sizeH = 36;
    Command(30143);
    EXPECT_EQ(North()->SizeLiftGrpX, 48);
    // The stored size includes 4 pixels that the icon does not fill, so a stored width of 48 gives
    // an icon 44 wide.
    EXPECT_EQ(v->IconSize().cx, 48 - 4);
}

TEST_F(GroupView, AutomaticGroupsAfterTheQuestion)
{
    CGrpView* v = HostNorth();
    m_vhost.mode = 3;
    TavrMessageBoxScript boxes({wxNO});
    Command(29025);
    EXPECT_NE(Group(L"Подъезд 1"), nullptr) << "No keeps the groups";
    // Queues the next answer on the same script, so the second run of the command is confirmed.
    boxes.Answer(wxYES);
    Command(29025);
    EXPECT_EQ(Group(L"Подъезд 1"), nullptr);
    // Lift 3001 had no icon before, so the new groups cover unplaced lifts as well as those that
    // lost their old group.
    for (int id : {2001, 2002, 2003, 3001})
        EXPECT_NE(Icon(id), nullptr) << id;
    // A lift without an icon yields an empty rectangle, so a positive right edge shows that the
    // view itself has taken in the new icon.
    EXPECT_GT(v->RectLift(Lift(3001)).right, 0);
}

}  // namespace
