// The window-free rules of the status window and the group view: picture sizes, what a
// lift cell shows, house labels, bookmarks, tooltip placement, snapping, margins, zones,
// the order of groups and the context menus.
#include "test_views_support.h"
#include "views/ViewRules.h"

#include <gtest/gtest.h>

#include <string>

using namespace views;
using namespace viewtest;

namespace {

// GoogleTest builds a new fixture for each test, so a host changed in one test never reaches the
// next. The temporary home and the recording host are members, and so exist before SetUp loads the
// tables.
class ViewRules : public ::testing::Test
{
protected:
    void SetUp() override { modeltest::LoadTables(); }
    zandortest::TempHome m_home;
    modeltest::RecordingHost m_host;
};

// The picture takes the cell less 2 pixels on each side, but a short side below 32 makes it a
// square of that side less 4, centred along the longer side. For 40 x 20 that is 20 - 4 = 16
// pixels square with a left offset of (40 - 16) / 2 = 12; the same cell turned upright swaps the
// two offsets.
TEST_F(ViewRules, IconFitKeepsSquareSmallIconsCentred)
{
    struct Case
    {
        int w, h;
        bool ok;
        int iw, ih, ox, oy;
    };
    const Case cases[] = {
        {40, 20, true, 16, 16, 12, 2},   // short side below 32: square, centred across
        {60, 50, true, 56, 46, 2, 2},    // both sides large enough: the cell less 2 pixels each side
        {20, 40, true, 16, 16, 2, 12},
        {30, 30, true, 26, 26, 2, 2},
        {5, 40, false, 0, 0, 2, 2},      // below 6: pictures are not rebuilt
        {40, 5, false, 0, 0, 2, 2},
        {6, 6, true, 2, 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        const IconGeom g = IconFit(c.w, c.h);
        EXPECT_EQ(g.ok, c.ok) << c.w << "x" << c.h;
        // For a refused cell only the flag counts, so the sizes and offsets written in its row are
        // not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(g.w, c.iw) << c.w << "x" << c.h;
        EXPECT_EQ(g.h, c.ih) << c.w << "x" << c.h;
        EXPECT_EQ(g.ox, c.ox) << c.w << "x" << c.h;
        EXPECT_EQ(g.oy, c.oy) << c.w << "x" << c.h;
    }
}

// Anchors a few ids to their names, so that an entry added, dropped or moved in the picture list
// shows up here. In the names checked, the second argument of PicId selects the picture and the
// third its colour: 1 gives the "_r" form and 2 the "_y" form. For picture 1 the first argument
// matters too, giving "Ask_e" for 0 and "Ask_r" for 1.
TEST_F(ViewRules, PictureIdsFollowTheListOrder)
{
    EXPECT_EQ(s_TotPic, 88);
    EXPECT_STREQ(PicName(PicId(0, 1, 0)), "Ask_e");
    EXPECT_STREQ(PicName(PicId(1, 1, 0)), "Ask_r");
    EXPECT_STREQ(PicName(PicId(1, 8, 2)), "emerg_y_0");
    EXPECT_STREQ(PicName(PicId(0, 12, 1)), "power_r");
    EXPECT_STREQ(PicName(PicMotion(0)), "Grau");
    EXPECT_STREQ(PicName(PicMotion(5)), "ARW02UP_0");
    EXPECT_EQ(PicMotion(9), PicMotion(6));  // an unknown motion shows the question mark
    EXPECT_STREQ(PicName(s_PicGgsG), "ggs_g");
    EXPECT_STREQ(PicName(s_PicOtisT), "otis_t");
    // Ids run from 0 to s_TotPic - 1, so 88 is the first one past the end and must give an empty
    // name, not a read beyond the list.
    EXPECT_STREQ(PicName(88), "");
}

// Several marks can be set at once, and the rows with two of them fix which one decides. The flash
// comes before "not controlled", which comes before "listed"; a slot entry also keeps its picture
// when it is not controlled. Changing the order of the checks in DecideLift changes what these
// rows expect.
TEST_F(ViewRules, LiftCellFirstMatchWins)
{
    struct Case
    {
        const char* what;
        LiftMarks m;
        LiftPaint::typFill fill;
        std::string pic;
        bool invert;
    };
    // Builds the marks of one row from a default LiftMarks, so a row names only what differs from
    // a plain lift. The parameter is auto because every lambda has a type of its own.
    auto M = [](auto f) {
        LiftMarks m;
        f(m);
        return m;
    };
    // A listed lift blinks by changing the colour of its picture: phase 0 uses colour 0 and phase
    // 1 colour 1, whatever its own variant, so variant 2 in phase 0 still gives "fire_g_0". A
    // listed slot fault blinks differently: its picture stays "power_g" and only the inversion
    // changes, on in phase 0 and off in phase 1. A selected fault also falls back to colour 0,
    // here on green.
    const Case cases[] = {
        {"plain moving", M([](LiftMarks& m) { m.iconGood = 5; }), LiftPaint::fillNone, "ARW02UP_0", false},
        {"plain grey motion", M([](LiftMarks& m) { m.iconGood = 0; }), LiftPaint::fillNone, "Grau", false},
        {"fault in its variant", M([](LiftMarks& m) { m.icon = 4; m.variant = 2; }), LiftPaint::fillNone, "schaht_y", false},
        {"escalator idle", M([](LiftMarks& m) { m.icon = 8; m.kind = 1; m.variant = 1; }), LiftPaint::fillNone, "emerg_r_0", false},
        {"not controlled beats listed", M([](LiftMarks& m) { m.insContr = false; m.listed = true; m.icon = 2; }),
         LiftPaint::fillGrey, "", false},
        {"listed phase 0", M([](LiftMarks& m) { m.listed = true; m.phase = 0; m.icon = 2; m.variant = 2; }),
         LiftPaint::fillNone, "fire_g_0", false},
        {"listed phase 1", M([](LiftMarks& m) { m.listed = true; m.phase = 1; m.icon = 2; }), LiftPaint::fillNone,
         "fire_r_0", false},
        {"call only with maker's mark", M([](LiftMarks& m) { m.onlyCall = true; m.icon = 11; }), LiftPaint::fillBlue,
         "otis_t", false},
        {"selected, normal, motion 0", M([](LiftMarks& m) { m.selected = true; m.iconGood = 0; }),
         LiftPaint::fillGreen, "", false},
        {"selected fault in variant 0", M([](LiftMarks& m) { m.selected = true; m.icon = 7; m.variant = 1; }),
         LiftPaint::fillGreen, "off_g", false},
        {"flash beats all", M([](LiftMarks& m) { m.focusFlash = true; m.insContr = false; }), LiftPaint::fillCyan, "",
         false},
        {"slot entry without fault", M([](LiftMarks& m) { m.slotEntry = true; m.insContr = false; }),
         LiftPaint::fillNone, "ggs_g", false},
        {"slot fault listed phase 0", M([](LiftMarks& m) { m.slotEntry = true; m.icon = 12; m.listed = true; m.phase = 0; }),
         LiftPaint::fillNone, "power_g", true},
        {"slot fault listed phase 1", M([](LiftMarks& m) { m.slotEntry = true; m.icon = 12; m.listed = true; m.phase = 1; }),
         LiftPaint::fillNone, "power_g", false},
    };
    for (const Case& c : cases)
    {
        const LiftPaint p = DecideLift(c.m);
        EXPECT_EQ(p.fill, c.fill) << c.what;
        EXPECT_EQ(std::string(PicName(p.pic)), c.pic) << c.what;
        EXPECT_EQ(p.invert, c.invert) << c.what;
    }
    // The frame is checked apart from the fill and the picture. The same marks are used twice, so
    // the second check shows that selection in the group replaces the sunken frame of the current
    // lift with the dotted one.
    LiftMarks cur;
    cur.current = true;
    EXPECT_EQ(DecideLift(cur).frame, LiftPaint::frameSunken);
    cur.selInGroup = true;
    EXPECT_EQ(DecideLift(cur).frame, LiftPaint::frameDotted);
}

// Every character is 10 pixels wide in F28, 8 in F24, 6 in F20, 14 in F40.
int Measure(typFont f, const DBString& t)
{
    // The font value is the index here, so the widths must stay in the order of the typFont
    // values: F40, F28, F24, F20. A fixed width per character makes the expected breaks
    // independent of the fonts installed.
    const int w[] = {14, 10, 8, 6};
    return static_cast<int>(t.size()) * w[f];
}

TEST_F(ViewRules, HouseLabelBreaks)
{
    // Both strings are reused by the calls below, so SplitLabel has to set the second one even
    // when nothing is left over. The "7" case depends on this, since the call before it left a
    // letter there.
    DBString a, b;
    // The break falls before the first character that does not fit (45 pixels: 4 characters).
    SplitLabel(L"abcdefgh", 45, fontF28, Measure, a, b);
    EXPECT_EQ(a, DBString(L"abcd"));
    // The digit would have fitted: "abc1" takes 40 of the 45 pixels. The break still moves back by
    // one character to keep the digit with what follows it.
    EXPECT_EQ(b, DBString(L"efgh"));
    // A lone digit after a letter moves to the next line.
    SplitLabel(L"abc1xyz", 45, fontF28, Measure, a, b);
    EXPECT_EQ(a, DBString(L"abc"));
    EXPECT_EQ(b, DBString(L"1xyz"));
    // Short texts break after their second character; one character is never split.
    SplitLabel(L"12к", 5, fontF28, Measure, a, b);
    EXPECT_EQ(a, DBString(L"12"));
    EXPECT_EQ(b, DBString(L"к"));
    SplitLabel(L"7", 5, fontF28, Measure, a, b);
    EXPECT_EQ(a, DBString(L"7"));
    EXPECT_TRUE(b.empty());

    HouseLabel one = CalcHouseLabel(L"12", 40, 24, Measure);
    EXPECT_EQ(one.line1, DBString(L"12"));
    EXPECT_TRUE(one.line2.empty());

    // Eight characters need 80 pixels, more than one line of 45, but they split into two lines of
    // 40. The second line fits as it is, so wrap2 stays false and the third line stays empty.
    HouseLabel two = CalcHouseLabel(L"abcdefgh", 45, 24, Measure);
    EXPECT_EQ(two.line1, DBString(L"abcd"));
    EXPECT_EQ(two.line2, DBString(L"efgh"));
    EXPECT_FALSE(two.wrap2);
    EXPECT_TRUE(two.line3.empty());

    // Too long for two lines in F28: F24 with three lines; F24 above 20 points goes to F20.
    HouseLabel three = CalcHouseLabel(L"abcdefghijklmnop", 45, 21, Measure);
    EXPECT_TRUE(three.font20);
    EXPECT_FALSE(three.line3.empty());
}

TEST_F(ViewRules, BookMarkHitsBetweenTheSlants)
{
    // Three rooms in a 618-pixel strip: bookmarks are 200 wide.
    struct Case
    {
        int x, y, n, hit;
    };
    // The rows stand on the edges. The first bookmark answers from x = 19 to 199 and the second
    // from 219 to 399, while the columns tried between them belong to neither. Downwards, 17 still
    // hits, but 0 and 18 do not. With a single room there is nothing to choose, so the same point
    // misses.
    const Case cases[] = {
        {19, 5, 3, 0}, {199, 5, 3, 0}, {18, 5, 3, -1}, {200, 5, 3, -1}, {210, 5, 3, -1}, {219, 5, 3, 1},
        {399, 5, 3, 1}, {450, 5, 3, 2}, {100, 0, 3, -1}, {100, 18, 3, -1}, {100, 17, 3, 0}, {100, 5, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookMarkHit(c.x, c.y, 618, c.n), c.hit) << c.x << "," << c.y << " n=" << c.n;
}

TEST_F(ViewRules, BookMarkStateFromTheWarningList)
{
    auto root = LoadRooms();
    CLiftWarn warn;
    m_host.warn = &warn;
    CPunct* a = root->m_team->Punct(0);
    CPunct* b = root->m_team->Punct(1);
    EXPECT_EQ(BookMarkState(&warn, a), bookNone);
    CLift* fault = LiftById(*root, 1002);
    fault->m_numIcon = 4;
    // The state comes from the lifts in the list, matched to their room: a fault in the first room
    // must leave the second room's bookmark unmarked.
    warn.Insert(fault);
    EXPECT_EQ(BookMarkState(&warn, a), bookFault);
    EXPECT_EQ(BookMarkState(&warn, b), bookNone);
    CLift* call = LiftById(*root, 1006);
    call->m_numIcon = 1;
    warn.Insert(call);
    // The fault is still in the list at this point, so the result shows that a call outranks a
    // fault in the same room.
    EXPECT_EQ(BookMarkState(&warn, a), bookCall);
    warn.Clear();
}

TEST_F(ViewRules, TooltipStaysInsideTheView)
{
    struct Case
    {
        int x, y, tx, ty;
    };
    // 100 x 30 tooltips in a 500 x 300 view.
    const Case cases[] = {{10, 10, 10, 10}, {450, 10, 400, 10}, {450, 290, 400, 270}, {10, 290, 10, 270}};
    for (const Case& c : cases)
    {
        int x = c.x, y = c.y;
        TipPlace(x, y, 100, 30, 500, 300);
        EXPECT_EQ(x, c.tx);
        EXPECT_EQ(y, c.ty);
    }
}

TEST_F(ViewRules, SnappingAndMargins)
{
    struct Snap
    {
        int v, g, down, sym;
    };
    // Both functions round to the nearest multiple of the step and send a tie towards zero: 4 with
    // step 8 gives 0, and 14 with step 4 gives 12. They part below zero, where -5 with step 8
    // gives 0 from SnapNearestDown but -8 from SnapSymmetric. A step of 1 leaves the value as it
    // is.
    const Snap snaps[] = {
        {4, 8, 0, 0},    {5, 8, 8, 8},     {12, 4, 12, 12}, {13, 4, 12, 12}, {14, 4, 12, 12},
        {15, 4, 16, 16}, {-5, 8, 0, -8},   {-3, 4, 0, -4},  {9, 1, 9, 9},
    };
    for (const Snap& s : snaps)
    {
        EXPECT_EQ(SnapNearestDown(s.v, s.g), s.down) << s.v << "/" << s.g;
        EXPECT_EQ(SnapSymmetric(s.v, s.g), s.sym) << s.v << "/" << s.g;
    }
    // Margins: an icon of 40 x 40 in a group of 200 x 100.
    struct Margin
    {
        int x, y, mx, my;
    };
    // The allowed corner runs from 4 up to the group's size less the icon's size less 4, which is
    // 200 - 40 - 4 = 156 across and 100 - 40 - 4 = 56 down. Values outside are pulled to the
    // nearest limit, each axis on its own.
    const Margin margins[] = {{0, 0, 4, 4}, {3, 3, 4, 4}, {4, 4, 4, 4}, {157, 57, 156, 56}, {150, 50, 150, 50},
                              {500, -9, 156, 4}};
    for (const Margin& m : margins)
    {
        int x = m.x, y = m.y;
        ApplyMargins(x, y, 40, 40, 200, 100);
        EXPECT_EQ(x, m.mx) << m.x << "," << m.y;
        EXPECT_EQ(y, m.my) << m.x << "," << m.y;
    }
    // The margins come first: an icon pushed to x = 4 snaps to the group's edge with step 8.
    int x = -20, y = 30;
    ApplyMargins(x, y, 40, 40, 200, 100);
    // The margin has moved x from -20 to 4, halfway between 0 and 8, and the tie goes down. A
    // snapped icon may therefore end up inside the margin; applying the margins after the snap
    // would give 4 instead.
    EXPECT_EQ(SnapNearestDown(x, 8), 0);
}

TEST_F(ViewRules, SelectionMovesStayInsideTheGroup)
{
    const CRect ext(10, 20, 110, 60);  // selected icons, relative to a 200 x 100 group
    struct Case
    {
        int dx, dy, cx, cy;
    };
    // The limits keep the whole selection 4 pixels inside the group: left 4 - 10 = -6, up 4 - 20 =
    // -16, right 200 - 4 - 110 = 86, down 100 - 4 - 60 = 36. A move beyond a limit is shortened to
    // it, not dropped.
    const Case cases[] = {{-5, -5, -5, -5}, {-7, -17, -6, -16}, {100, 50, 86, 36}, {85, 35, 85, 35}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        int dx = c.dx, dy = c.dy;
        CorrDxDy(dx, dy, ext, 200, 100);
        EXPECT_EQ(dx, c.cx) << c.dx << "," << c.dy;
        EXPECT_EQ(dy, c.cy) << c.dx << "," << c.dy;
    }
}

TEST_F(ViewRules, AGroupFrameDragStretchesOrMovesItInsideItsParent)
{
    // A group at (50, 40)-(150, 100) in a parent of 300 x 200, its icons taking 60 x 30.
    const CRect start(50, 40, 150, 100), icons(0, 0, 60, 30);
    struct Case
    {
        int zone, dx, dy;
        CRect r;
    };
    // A drag that goes too far is refused, not shortened, and the frame keeps its old edge. The
    // right edge must stay below 300, so 149 gives 299 but 150 changes nothing. Inwards it must
    // stay above 50 + 60 + 4 = 114, so -35 gives 115 and -36 is refused. The bottom edge follows
    // the same rule with 200 and 40 + 30 + 4 = 74. A move checks each axis separately: by -60, 10
    // the frame only goes down.
    const Case cases[] = {
        // The right edge: out to the parent's edge, in while the icons fit with 4 to spare.
        {2, 20, 9, CRect(50, 40, 170, 100)},
        {2, 150, 0, CRect(50, 40, 150, 100)},
        {2, 149, 0, CRect(50, 40, 299, 100)},
        {2, -30, 0, CRect(50, 40, 120, 100)},
        {2, -36, 0, CRect(50, 40, 150, 100)},
        {2, -35, 0, CRect(50, 40, 115, 100)},
        // The bottom edge likewise.
        {3, 7, 50, CRect(50, 40, 150, 150)},
        {3, 0, 100, CRect(50, 40, 150, 100)},
        {3, 0, -20, CRect(50, 40, 150, 80)},
        {3, 0, -27, CRect(50, 40, 150, 100)},
        // Inside: the whole frame, each axis on its own.
        {1, -50, -40, CRect(0, 0, 100, 60)},
        {1, -51, -41, CRect(50, 40, 150, 100)},
        {1, 149, 99, CRect(199, 139, 299, 199)},
        {1, 150, 100, CRect(50, 40, 150, 100)},
        {1, -60, 10, CRect(50, 50, 150, 110)},
        // Nowhere a frame takes a drag.
        {0, 10, 10, CRect(50, 40, 150, 100)},
        {4, 10, 10, CRect(50, 40, 150, 100)},
    };
    for (const Case& c : cases)
    {
        // DragFrame changes the rectangle in place, so each row needs its own copy of the starting
        // frame.
        CRect r = start;
        DragFrame(r, c.zone, c.dx, c.dy, icons, 300, 200);
        EXPECT_TRUE(r.left == c.r.left && r.top == c.r.top && r.right == c.r.right && r.bottom == c.r.bottom)
            << "zone " << c.zone << " by " << c.dx << "," << c.dy << ": " << r.left << "," << r.top << ","
            << r.right << "," << r.bottom;
    }
}

TEST_F(ViewRules, ZonesOfTheCurrentGroup)
{
    const CRect r(100, 100, 300, 200);
    struct Case
    {
        int x, y;
        bool own;
        int zone;
    };
    // The right and bottom edges are bands of 10 pixels to either side: x from 290 to 309 is zone
    // 2 and y from 190 to 209 is zone 3, and in the corner where both apply the right edge wins.
    // The left and top edges have no band, so one pixel outside them is already zone 0. With the
    // own flag set, a point in the middle gives 4 instead of 1.
    const Case cases[] = {
        {150, 150, true, 4},  {150, 150, false, 1}, {290, 150, false, 2}, {309, 150, false, 2},
        {310, 150, false, 0}, {150, 190, false, 3}, {150, 209, false, 3}, {150, 210, false, 0},
        {295, 195, false, 2}, {99, 150, false, 0},  {150, 99, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoneOf(r, c.x, c.y, c.own), c.zone) << c.x << "," << c.y;
}

TEST_F(ViewRules, CurrentGroupComesToTheFront)
{
    auto root = LoadText(
        "<PULT Name=\"T\" IdDB=\"1\"><DISP Name=\"R\" IdDB=\"2\" TypViewLift=\"5\">"
        "<GROUP Name=\"a\" Number=\"1\" Rect=\"0,0,10,10\"/><GROUP Name=\"b\" Number=\"2\" Rect=\"0,0,10,10\"/>"
        "<GROUP Name=\"c\" Number=\"3\" Rect=\"0,0,10,10\"/><GROUP Name=\"d\" Number=\"4\" Rect=\"0,0,10,10\"/>"
        "</DISP></PULT>");
    // This is a reference to the group's own list, so order() reads the result of each call as it
    // stands.
    TAVRCloud::CGroupArray& list = root->m_team->Punct(0)->m_RootGroup.SubGroups;
    auto order = [&]() {
        std::string s;
        for (TAVRCloud::CGroupB* g : list)
            s += g->m_Name.ToStr();
        return s;
    };
    // The pointers are taken before the first call because the positions change with it.
    TAVRCloud::CGroupB* c = list[2];
    TAVRCloud::CGroupB* d = list[3];
    ReorderForCurrent(c, nullptr);
    // The new current group changes places with the first one and the rest stay put; moving it
    // forward past the others would give "cabd" instead.
    EXPECT_EQ(order(), "cbad");
    // d in front, the former current c kept right behind it.
    ReorderForCurrent(d, c);
    // From "cbad", exchanging d and c gives "dbac", and exchanging c with the b in second place
    // gives "dcab".
    EXPECT_EQ(order(), "dcab");
    // Index 2 is a only in the order "dcab" just reached; in the loaded order it was c.
    TAVRCloud::CGroupB* a = list[2];
    ReorderForCurrent(a, d);
    EXPECT_EQ(order(), "adcb");
}

TEST_F(ViewRules, StatusMenus)
{
    using V = std::vector<int>;
    EXPECT_EQ(MenuIds(HouseMenu(true)), (V{30140, 30142}));
    EXPECT_EQ(MenuIds(HouseMenu(false)), (V{30142}));
    EXPECT_EQ(MenuIds(PanelMenu(true)), (V{30200, 30202}));
    EXPECT_EQ(MenuIds(PanelMenu(false)), (V{30200}));
    // In these rows view 6 puts 30003 in front and view 7 leaves it out. The first switch drops
    // 30002; the second drops 30001 and comes with 29030. The third decides between 30005 and
    // 30004 at the end, which is why the blink texts below can be read with back().
    EXPECT_EQ(MenuIds(ViewMenu(6, true, false, true, false)), (V{30003, 30001, 30005}));
    EXPECT_EQ(MenuIds(ViewMenu(6, false, true, false, false)), (V{30003, 30002, 29030, 30004}));
    EXPECT_EQ(MenuIds(ViewMenu(7, false, false, true, true)), (V{30001, 30002, 30005}));
    // "-n" changes only the texts of the blink entries.
    EXPECT_EQ(ViewMenu(7, false, false, true, true).back().text, 30007);
    EXPECT_EQ(ViewMenu(7, false, false, false, true).back().text, 30006);
    EXPECT_EQ(ViewMenu(7, false, false, false, false).back().text, 30004);
}

TEST_F(ViewRules, GroupViewMenus)
{
    using V = std::vector<int>;
    EXPECT_EQ(MenuIds(GrpAdminIconMenu()), (V{30144, 30143, 30148, 30149}));
    // The predicate is asked about optional entries: when it refuses everything, 30155, 30156,
    // 30157 and 30162 disappear while the other three stay.
    EXPECT_EQ(MenuIds(GrpSettingsIconMenu([](int) { return false; })), (V{30144, 30143, 30161}));
    EXPECT_EQ(MenuIds(GrpSettingsIconMenu([](int) { return true; })),
              (V{30144, 30143, 30155, 30156, 30157, 30161, 30162}));
    // An entry's text number need not equal its command id: the third entry is command 30155 with
    // text 30191.
    EXPECT_EQ(GrpSettingsIconMenu([](int) { return true; })[2].text, 30191);
    EXPECT_EQ(MenuIds(GrpWorkGroupMenu(true)), (V{29018}));
    EXPECT_EQ(MenuIds(GrpWorkGroupMenu(false)), (V{29019}));
    // The last argument, here and in the background menu, leaves one of 29020, 29021 and 29022
    // out: 1 drops the first, 4 the second and 8 the third.
    EXPECT_EQ(MenuIds(GrpGroupMenu(false, false, 1)), (V{29008, 29012, 29026, 29011, 29021, 29022}));
    EXPECT_EQ(MenuIds(GrpGroupMenu(true, true, 4)), (V{29008, 29012, 29026, 29027, 29010, 29011, 29020, 29022}));
    EXPECT_EQ(MenuIds(GrpBackgroundMenu(false, 8)), (V{30200, 29020, 29021}));
    EXPECT_EQ(MenuIds(GrpBackgroundMenu(true, 1)), (V{30200, 29009, 29021, 29022, 29025, 29024}));
    EXPECT_EQ(MenuIds(GrpBookMarkMenu(true, true)), (V{30001, 30002, 30003, 30005}));
    EXPECT_EQ(GrpBookMarkMenu(true, true).back().text, 30007);
    const int sep = MenuEntry::s_Separator;
    // From three selected icons on, 29015 and 29016 appear together with a separator of their own;
    // with two, that separator must go as well, or two would stand side by side.
    EXPECT_EQ(MenuIds(GrpSelectionMenu(2)), (V{29017, sep, 29013, 29014, sep, 29023}));
    EXPECT_EQ(MenuIds(GrpSelectionMenu(3)), (V{29017, sep, 29013, 29014, sep, 29015, 29016, sep, 29023}));
}

// The no-fit text broken to the window's width (a character a pixel here): at spaces, a word
// longer than a line cut, and no character lost.
TEST_F(ViewRules, NoFitTextBreaksAtSpacesAndKeepsEveryCharacter)
{
    const auto measure = [](const DBString& t) { return static_cast<int>(t.size()); };
    struct Case
    {
        const wchar_t* text;
        int width;
        std::vector<DBString> rows;
    };
    // The blanks at a break belong to neither row, even when there are two of them. A word longer
    // than the width starts on a row of its own and is cut there: after the rest "ьта" there is
    // room left, yet "«Большой»" with its 9 characters begins a new row and leaves one for the
    // next. An empty text still gives one empty row.
    for (const Case& c : {
             Case{L"Calling (3):", 40, {L"Calling (3):"}},
             Case{L"Split the lifts among more rooms", 12, {L"Split the", L"lifts among", L"more rooms"}},
             Case{L"ab  cd", 3, {L"ab", L"cd"}},
             Case{L"Лифтыпульта «Большой»", 8, {L"Лифтыпул", L"ьта", L"«Большой", L"»"}},
             Case{L"", 10, {L""}},
             Case{L"x y", 0, {L"x", L"y"}},
         }) {
        const std::vector<DBString> rows = WrapText(c.text, c.width, measure);
        EXPECT_EQ(rows, c.rows) << DBString(c.text).ToStr();
        // A width of 0 counts as 1, so that each row can hold at least one character and the
        // breaking comes to an end.
        for (const DBString& r : rows)
            EXPECT_LE(static_cast<int>(r.size()), std::max(1, c.width)) << DBString(c.text).ToStr();
    }
}

// The calling list by the calls' own times, newest first: of equal times the news that came
// later first; calls known alike (the first look after a start, all stamped by the status
// document at once) in the order given.
TEST_F(ViewRules, CallingListShowsTheNewestCallFirst)
{
    // These are bare addresses with no lift behind them. KeepNewestFirst may compare and copy
    // them, but must learn about a call only through the stamp function; reading through one of
    // them would be invalid.
    const auto* a = reinterpret_cast<const CLift*>(0x10);
    const auto* b = reinterpret_cast<const CLift*>(0x20);
    const auto* c = reinterpret_cast<const CLift*>(0x30);
    const auto* d = reinterpret_cast<const CLift*>(0x40);
    using L = std::vector<const CLift*>;
    using S = std::map<const CLift*, CallStamp>;
    struct Case
    {
        const char* what;
        S stamps;
        L shown;  // `now` is by address: a, b, c, d
    };
    // A stamp is the call's time followed by the number of its news. The time decides first: in
    // the last row b has the highest news number, 2, but its time 150 keeps it below a and d at
    // 200. The news number only separates equal times, and when both are equal the given order
    // must survive, which calls for a stable sort.
    for (const Case& k : {
             Case{"by time", {{a, {100, 0}}, {b, {300, 0}}, {c, {200, 0}}, {d, {50, 0}}}, {b, c, a, d}},
             Case{"one paint's calls of one second by their news",
                  {{a, {100, 4}}, {b, {100, 2}}, {c, {100, 3}}, {d, {100, 1}}}, {a, c, b, d}},
             Case{"the first look after a start", {{a, {100, 0}}, {b, {100, 0}}, {c, {100, 0}}, {d, {100, 0}}},
                  {a, b, c, d}},
             Case{"calls since the first look above it",
                  {{a, {100, 0}}, {b, {101, 1}}, {c, {100, 0}}, {d, {101, 2}}}, {d, b, a, c}},
             Case{"an earlier call told later stays below by its time",
                  {{a, {200, 1}}, {b, {150, 2}}, {c, {100, 0}}, {d, {200, 0}}}, {a, d, b, c}},
         }) {
        // Looks the stamp up with at(), so a lift missing from a row's map throws instead of
        // silently getting an empty stamp.
        const auto stamp = [&](const CLift* l) { return k.stamps.at(l); };
        EXPECT_EQ(KeepNewestFirst(L{a, b, c, d}, stamp), k.shown) << k.what;
    }
    EXPECT_TRUE(KeepNewestFirst(L{}, [](const CLift*) { return CallStamp{}; }).empty());
}

// A list taller than its rows: the part shown from each first item, with rows counting those
// above and below, and every item shown from one first item or another.
TEST_F(ViewRules, ALongListIsShownAPageAtATimeAndEveryItemIsReached)
{
    struct Case
    {
        std::vector<int> heights;
        int room;
        size_t first;
        ListPage page;
    };
    const std::vector<int> ten(10, 1);
    // The counting rows take one row each out of the room. Ten items in 5 rows show 4 and the row
    // below at the start, 3 between two counting rows in the middle, and 4 under the row above at
    // the end. A start of 40 is pulled back to 6, the first one from which the rest fits, and a
    // list that fits whole starts at 0 whatever was asked. Items are not cut: from the second of
    // 2, 1, 2, 1 in 4 rows only one is shown, since the next would need a fifth row.
    for (const Case& k : {
             Case{{1, 1, 1}, 3, 0, {0, 3, false, false}},
             Case{{1, 1, 1}, 3, 2, {0, 3, false, false}},
             Case{ten, 5, 0, {0, 4, false, true}},
             Case{ten, 5, 3, {3, 3, true, true}},
             Case{ten, 5, 6, {6, 4, true, false}},
             Case{ten, 5, 40, {6, 4, true, false}},
             Case{{2, 1, 2, 1}, 4, 0, {0, 2, false, true}},
             Case{{2, 1, 2, 1}, 4, 1, {1, 1, true, true}},
             Case{{2, 1, 2, 1}, 4, 2, {2, 2, true, false}},
             Case{{}, 3, 5, {0, 0, false, false}},
         }) {
        const ListPage p = PageList(k.heights, k.room, k.first);
        const std::string at = std::to_string(k.heights.size()) + " items, room " + std::to_string(k.room) +
                               ", first " + std::to_string(k.first);
        EXPECT_EQ(p.first, k.page.first) << at;
        EXPECT_EQ(p.count, k.page.count) << at;
        EXPECT_EQ(p.above, k.page.above) << at;
        EXPECT_EQ(p.below, k.page.below) << at;
    }
    // Checks the rules themselves over all starts instead of single results. Room 6 is just enough
    // for the tallest item, 4 rows, with a counting row on both sides.
    for (const std::vector<int>& heights : {ten, std::vector<int>{3, 1, 1, 2, 1, 1, 4, 1}}) {
        for (const int room : {6, 9}) {
            std::vector<bool> seen(heights.size(), false);
            // Runs one step past the last item on purpose, since a start at the list's size must
            // also give a valid page.
            for (size_t first = 0; first <= heights.size(); ++first) {
                const ListPage p = PageList(heights, room, first);
                int used = (p.above ? 1 : 0) + (p.below ? 1 : 0);
                for (size_t i = p.first; i < p.first + p.count; ++i) {
                    seen[i] = true;
                    used += heights[i];
                }
                EXPECT_LE(used, room) << "room " << room << " first " << first;
                EXPECT_EQ(p.above, p.first > 0);
                EXPECT_EQ(p.below, p.first + p.count < heights.size());
            }
            // An item that no start brings into view could never be reached by the user, so none
            // may remain unseen.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "room " << room;
        }
    }
}

}  // namespace
