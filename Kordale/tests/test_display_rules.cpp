// The display's and the frame's rules as tables: where a lift's parts are drawn, which
// picture shows the cabin and the mode, how names split, which floor a point is on,
// where tips go and how the frame fits the lifts to the screen.
#include "DisplayRules.h"

#include <gtest/gtest.h>

namespace {

CPictureSteps Steps(int mode)
{
    CPictureSteps s;
    s.Set(mode);
    return s;
}

} // namespace

TEST(KordaleDisplayRules, PictureStepsBySize)
{
    struct Case
    {
        int mode, sost, modeEdge, step, width, under;
    };
    const Case cases[] = {{0, 32, 48, 34, 100, 48}, {1, 24, 32, 26, 92, 32}, {2, 12, 16, 14, 80, 16}};
    for (const Case& c : cases) {
        const CPictureSteps s = Steps(c.mode);
        EXPECT_EQ((std::vector<int>{s.ModePic, s.SizeSost, s.SizeMode, s.StepLvl, s.WidthLift, s.HeightMode}),
                  (std::vector<int>{c.mode, c.sost, c.modeEdge, c.step, c.width, c.under}));
    }
    // Any other value keeps the picture edges in force and derives the steps from them.
    CPictureSteps s = Steps(1);
    s.Set(7);
    EXPECT_EQ((std::vector<int>{s.ModePic, s.SizeSost, s.SizeMode, s.StepLvl, s.WidthLift, s.HeightMode}),
              (std::vector<int>{7, 24, 32, 26, 92, 32}));
}

// One lift of ten floors in a display of 320 x 600 with large pictures.
TEST(KordaleDisplayRules, SingleRowGeometryOfOneLift)
{
    const CPictureSteps s = Steps(0);
    const CShaft at = CDisplayRules::SingleRow(s, 0, 600, 10, 0);
    EXPECT_EQ(at.box, (CBox{15, 197, 55, 350}));
    EXPECT_EQ(at.modeCorner, (CPt{18, 548}));
    EXPECT_EQ(at.cabinX, 33);
    EXPECT_EQ(CDisplayRules::IconY(s, at.base, 10, 1), 505) << "the cabin at floor 1";
    EXPECT_EQ(CDisplayRules::IconY(s, at.base, 10, 10), 197 + 2);
    EXPECT_EQ(600 - CDisplayRules::GroundHeight(s, 0), 538);
    EXPECT_EQ(CDisplayRules::GroundHeight(s, 0), 62);
    const int floor1 = CDisplayRules::CellTop(at.box, 10, 1, s.StepLvl);
    EXPECT_EQ(floor1, 503);
    EXPECT_EQ(CDisplayRules::CellTop(at.box, 10, 10, s.StepLvl), 197);
    EXPECT_EQ(floor1 + CDisplayRules::FloorTextOffset(0) + 2, 515) << "the floor name's y";
    EXPECT_EQ(CDisplayRules::CommandMark(at.box, floor1, 0), (CBox{18, 516, 10, 10}));
    using L = CDisplayRules::Line;
    EXPECT_EQ(CDisplayRules::CallMark(at.box, floor1, 34, CDisplayRules::upA), (L{69, 505, 518}));
    EXPECT_EQ(CDisplayRules::CallMark(at.box, floor1, 34, CDisplayRules::downA), (L{69, 522, 535}));
    EXPECT_EQ(CDisplayRules::CallMark(at.box, floor1, 34, CDisplayRules::upB), (L{15, 505, 518}));
    EXPECT_EQ(CDisplayRules::CallMark(at.box, floor1, 34, CDisplayRules::downB), (L{15, 522, 535}));

    // The second lift's column, and the smaller pictures' marks.
    EXPECT_EQ(CDisplayRules::SingleRow(s, 1, 600, 10, 0).box.x, 115);
    EXPECT_EQ(CDisplayRules::CommandMark(at.box, 100, 1), (CBox{18, 109, 10, 10}));
    EXPECT_EQ(CDisplayRules::CommandMark(at.box, 100, 2), (CBox{18, 104, 8, 8}));
}

TEST(KordaleDisplayRules, MainFloorsLineUpAndTallShaftsAreClamped)
{
    const CPictureSteps s = Steps(0);
    // Bottom 0 beside Bottom 2: the first stands two cells higher, both cabins at the main
    // floor at one height.
    const CShaft a = CDisplayRules::SingleRow(s, 0, 600, 5, 2);
    const CShaft b = CDisplayRules::SingleRow(s, 1, 600, 5, 0);
    EXPECT_EQ(b.box.y - a.box.y, 2 * 34);
    EXPECT_EQ(CDisplayRules::IconY(s, 600, 5, 1 + 2), CDisplayRules::IconY(s, 600, 5, 3 + 0));

    // Taller than the display: the shaft starts at 0 with its full height; the cabin
    // follows its own clamp.
    const CShaft tall = CDisplayRules::SingleRow(s, 0, 600, 20, 0);
    EXPECT_EQ(tall.box, (CBox{15, 0, 55, 690}));
    EXPECT_EQ(CDisplayRules::IconY(s, 600, 20, 1), 600);

    // Row layout: the rectangle from the table, the mode picture under the shaft.
    const CShaft row = CDisplayRules::InRow({115, 40, 55, 185}, 273);
    EXPECT_EQ(row.box, (CBox{115, 40, 55, 180}));
    EXPECT_EQ(row.modeCorner, (CPt{118, 220}));
    EXPECT_EQ(row.cabinX, 133);
    EXPECT_EQ(CDisplayRules::RowHitBox({115, -20, 55, 185}), (CBox{115, 0, 55, 180}));
    // The cabin 2 pixels below its cell's top: rect y + (levels - floor) * step + 2.
    EXPECT_EQ(CDisplayRules::IconY(s, 40 + 185 + 48, 5, 2), 40 + 3 * 34 + 2);
    EXPECT_EQ(CDisplayRules::RowGroundTop(s, 273, 1), 273 - 48 - 34 - 14);
}

TEST(KordaleDisplayRules, CabinPictureByMotionDoorsLoadAndState)
{
    struct Row
    {
        int move, door;
        int pics[4];
    };
    const Row rows[] = {
        {1, 4, {4, 20, 21, 22}},  {2, 3, {15, 23, 24, 25}}, {3, 0, {16, 26, 27, 28}}, {4, 1, {13, 35, 36, 37}},
        {4, 2, {14, 32, 33, 34}}, {0, 3, {3, 29, 30, 31}},  {4, 4, {2, 18, 17, 19}},  {4, 0, {2, 2, 2, 2}},
        {0, 7, {2, 2, 2, 2}},
    };
    for (const Row& r : rows)
        for (int load = 0; load < 4; ++load)
            EXPECT_EQ(CDisplayRules::StatePicture(r.move, r.door, load, 0, false, false), r.pics[load])
                << "move " << r.move << " door " << r.door << " load " << load;
    // A load outside 0 to 3 gives the closed doors wherever a column is taken.
    EXPECT_EQ(CDisplayRules::StatePicture(2, 4, 4, 0, false, false), 2);
    EXPECT_EQ(CDisplayRules::StatePicture(4, 3, -1, 0, false, false), 2);
    // No power, no link, no information: the later wins.
    EXPECT_EQ(CDisplayRules::StatePicture(2, 4, 1, 1, false, false), 5);
    EXPECT_EQ(CDisplayRules::StatePicture(2, 4, 1, 2, false, false), 23) << "only PowerOff 1 means no power";
    EXPECT_EQ(CDisplayRules::StatePicture(2, 4, 1, 1, true, false), 11);
    EXPECT_EQ(CDisplayRules::StatePicture(2, 4, 1, 1, true, true), 10);
    EXPECT_EQ(CDisplayRules::StatePicture(4, 4, 0, 0, false, true), 10);

    EXPECT_EQ(CDisplayRules::ModePicture(3, false), 3);
    EXPECT_EQ(CDisplayRules::ModePicture(15, false), 15);
    EXPECT_EQ(CDisplayRules::ModePicture(16, false), 0);
    EXPECT_EQ(CDisplayRules::ModePicture(-1, false), 0);
    EXPECT_EQ(CDisplayRules::ModePicture(3, true), -1) << "a dispatcher call shows the bell whatever the mode";
    EXPECT_EQ(CDisplayRules::ModePicture(0, false, false), CDisplayRules::s_ModeNone)
        << "a mode the unit never told is no mode, not normal";
    EXPECT_EQ(CDisplayRules::ModePicture(0, true, false), CDisplayRules::s_ModeBell);
}

TEST(KordaleDisplayRules, NamesSplitWhereTheColumnEnds)
{
    const auto measure = [](const std::wstring& t) { return static_cast<int>(t.size()) * 10; };
    struct Case
    {
        const wchar_t* name;
        int width;
        CDisplayRules::NameLines lines;
    };
    const Case cases[] = {
        {L"Lift 1", 100, {L"", L"Lift 1"}},
        {L"Lift 12345", 100, {L"", L"Lift 12345"}},
        {L"ABC", 20, {L"AB", L"C"}},  // three characters or fewer: after the second
        {L"Elevator number 12", 100, {L"Elevator n", L"umber 12"}},
        {L"Block 7 lift 12", 60, {L"Block", L"7 lift 12"}},  // both lines trimmed
        {L"ABCDE", 45, {L"ABCD", L"E"}},                     // the search ends one before the end
        {L"WWWW", 25, {L"WW", L"WW"}},                       // even three are too wide
        {L"Very long name", 10, {L"Ve", L"ry long name"}},   // still too wide: drawn as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDisplayRules::SplitName(c.name, c.width, measure), c.lines) << std::string(c.name, c.name + 3);
}

TEST(KordaleDisplayRules, FloorUnderThePointAndTipPlace)
{
    const CBox shaft{15, 197, 55, 350};
    struct Case
    {
        int py, floor;
    };
    const Case cases[] = {{300, 7}, {198, 10}, {536, 1}, {299, 0}, {197, 0}, {537, 0}, {545, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CDisplayRules::FloorAt(shaft, 10, 34, c.py), c.floor) << c.py;

    struct Tip
    {
        CPt at, place;
    };
    const Tip tips[] = {
        {{10, 10}, {10, 10}},   {{300, 10}, {220, 10}}, {{300, 590}, {220, 560}},
        {{10, 590}, {10, 560}}, {{-5, -5}, {-5, -5}},
    };
    for (const Tip& t : tips)
        EXPECT_EQ(CDisplayRules::TipPlace(t.at, 100, 40, 320, 600), t.place) << t.at.x << "," << t.at.y;
}

// The frame's fitting on a screen; the frame's client area is its size less 25 pixels of
// menu bar.
TEST(KordaleFrameFit, GrowsMovesAndShrinksPicturesButNeverGetsLower)
{
    struct Case
    {
        const char* what;
        int lifts, maxHigh, widthDisp, heightDisp, sw, sh, x, y, w, h, mode;
        CFrameFit::Out out;
    };
    const Case cases[] = {
        {"one lift fits the first frame", 1, 10, 200, 575, 1920, 1080, 1720, 0, 200, 600, 0,
         {0, false, 1720, 0, 200, 600}},
        {"a second lift: no room on the right, the frame moves left", 2, 10, 200, 575, 1920, 1080, 1720, 0, 200, 600, 0,
         {0, true, 1700, 0, 200, 600}},
        {"then the room on the right lets it grow", 2, 10, 200, 575, 1920, 1080, 1700, 0, 200, 600, 0,
         {0, true, 1700, 0, 220, 600}},
        {"ten lifts on a 1000 wide screen: medium pictures", 10, 10, 200, 575, 1000, 1080, 800, 0, 200, 600, 0,
         {1, true, 60, 0, 200, 600}},
        {"and the next fitting grows it to 940", 10, 10, 200, 575, 1000, 1080, 60, 0, 200, 600, 1,
         {1, true, 60, 0, 940, 600}},
        {"wider than the left edge allows: to x 0", 5, 10, 200, 575, 600, 1080, 100, 0, 200, 600, 0,
         {0, true, 0, 0, 200, 600}},
        {"too wide even with small pictures", 30, 10, 200, 575, 1920, 1080, 1720, 0, 200, 600, 0,
         {2, true, 1720, 0, 200, 600}},
        {"too wide and small already", 30, 10, 200, 575, 1920, 1080, 1720, 0, 200, 600, 2,
         {2, false, 1720, 0, 200, 600}},
        {"fewer lifts: narrower, the right edge kept", 1, 10, 220, 575, 1920, 1080, 1700, 0, 220, 600, 0,
         {0, true, 1720, 0, 200, 600}},
        {"never lower", 1, 5, 200, 700, 1920, 1080, 1720, 0, 200, 725, 0, {0, false, 1720, 0, 200, 725}},
        {"taller: room below, the frame grows by the difference", 1, 16, 200, 575, 1920, 1000, 1720, 0, 200, 600, 0,
         {0, true, 1720, 0, 200, 657}},
        {"taller: no room below, it moves up", 1, 16, 200, 575, 1920, 800, 1720, 200, 200, 600, 0,
         {0, true, 1720, 143, 200, 600}},
        {"30 floors on a 700 high screen: small pictures", 1, 30, 200, 575, 1920, 700, 1720, 0, 200, 600, 0,
         {2, true, 1720, 0, 200, 600}},
        {"18 floors on a 700 high screen: medium, moved to the top", 1, 18, 200, 575, 1920, 700, 1720, 100, 200, 600,
         0, {1, true, 1720, 0, 200, 600}},
        {"too high at the top with the pictures small: nothing", 1, 60, 200, 575, 1920, 700, 1720, 0, 200, 600, 2,
         {2, false, 1720, 0, 200, 600}},
    };
    for (const Case& c : cases) {
        CFrameFit::In in;
        in.lifts = c.lifts;
        in.maxHigh = c.maxHigh;
        in.widthDisp = c.widthDisp;
        in.heightDisp = c.heightDisp;
        in.screenW = c.sw;
        in.screenH = c.sh;
        in.x = c.x;
        in.y = c.y;
        in.width = c.w;
        in.height = c.h;
        in.modePic = c.mode;
        const CFrameFit::Out out = CFrameFit::Fit(in);
        EXPECT_EQ((std::vector<int>{out.modePic, out.apply, out.x, out.y, out.width, out.height}),
                  (std::vector<int>{c.out.modePic, c.out.apply, c.out.x, c.out.y, c.out.width, c.out.height}))
            << c.what;
    }
}

// Lifts handed over one by one to the frame that opened at the right edge of the screen:
// after each fitting every lift is inside the frame and the frame inside the screen. A
// fitting that had only moved the frame used to leave it as wide as before, so that with
// three lifts on a 1024 wide screen the third was not drawn.
TEST(KordaleFrameFit, EveryLiftHandedOverIsInsideTheFrameAndTheFrameOnTheScreen)
{
    for (const int screenW : {1024, 1366}) {
        for (const int screenH : {768}) {
            SCOPED_TRACE(std::to_string(screenW) + "x" + std::to_string(screenH));
            CFrameFit::In in;
            in.screenW = screenW;
            in.screenH = screenH;
            in.x = screenW - 200;
            in.width = 200;
            in.height = 600;
            in.widthDisp = 200;
            in.heightDisp = 575;
            in.maxHigh = 10;
            // Up to the most that small pictures let a row take, then one by one away again.
            const int most = (screenW - 21) / 80;
            std::vector<int> counts;
            for (int n = 1; n <= most; ++n)
                counts.push_back(n);
            for (int n = most - 1; n >= 1; --n)
                counts.push_back(n);
            for (const int n : counts) {
                SCOPED_TRACE(std::to_string(n) + " lifts");
                in.lifts = n;
                in.Follow(CFrameFit::Settle(in));
                CPictureSteps s;
                s.Set(in.modePic);
                EXPECT_GE(in.widthDisp, n * s.WidthLift + 20 - 1) << "the last lift's shaft is in the frame";
                EXPECT_GE(in.x, 0);
                EXPECT_LE(in.x + in.width, screenW);
                EXPECT_GE(in.y, 0);
                EXPECT_LE(in.y + in.height, screenH);
            }
        }
    }

    // A frame moved off the screen's edge or grown to fit its lifts: each one ends inside the screen.
    struct Case
    {
        const char* what;
        int lifts, widthDisp, sw, x, w, mode;
        CFrameFit::Out out;
    };
    const Case cases[] = {
        {"three lifts on 1024: moved left and grown", 3, 200, 1024, 824, 200, 0, {0, true, 704, 0, 320, 600}},
        {"twelve lifts on 1024: small pictures, the whole row", 12, 200, 1024, 824, 200, 0,
         {2, true, 44, 0, 980, 600}},
        {"wider than the left edge allows: to x 0, then grown", 5, 200, 600, 100, 200, 0, {0, true, 0, 0, 520, 600}},
        {"one lift fewer: narrower at the same right edge", 2, 320, 1024, 704, 320, 0, {0, true, 804, 0, 220, 600}},
        {"nothing to do", 1, 200, 1024, 824, 200, 0, {0, false, 824, 0, 200, 600}},
    };
    for (const Case& c : cases) {
        CFrameFit::In in;
        in.lifts = c.lifts;
        in.maxHigh = 10;
        in.widthDisp = c.widthDisp;
        in.heightDisp = 575;
        in.screenW = c.sw;
        in.screenH = 768;
        in.x = c.x;
        in.width = c.w;
        in.height = 600;
        in.modePic = c.mode;
        const CFrameFit::Out out = CFrameFit::Settle(in);
        EXPECT_EQ((std::vector<int>{out.modePic, out.apply, out.x, out.y, out.width, out.height}),
                  (std::vector<int>{c.out.modePic, c.out.apply, c.out.x, c.out.y, c.out.width, c.out.height}))
            << c.what;
    }
}
