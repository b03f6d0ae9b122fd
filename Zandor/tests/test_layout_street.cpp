// Street layout of the status view: cell counts, the placement pass on a fixed grid, the
// fitting into a window, the two-column form and the hit queries.
#include "layout/StreetLayout.h"
#include "test_layout_fixture.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;
using layouttest::LiftAt;

namespace {

class StreetLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cloud.LoadFixture("streets.xml");
        names.LoadTreeOrder(layouttest::MirrorTree(), cloud.Team(0));
    }
    CStreetLayout& Attach(size_t room)
    {
        layout.Attach(cloud.Room(room), &names);
        return layout;
    }
    // One placement pass on a grid of 10 x 10 pixel cells.
    int Place(size_t room, int cols)
    {
        Attach(room);
        layout.m_sizeCell = CSize(10, 10);
        layout.m_nCols = cols;
        return layout.CalcRect(CSize());
    }
    const CStreetLayout::StreetCell& S(size_t i) const { return layout.Streets().at(i); }

    layouttest::Cloud cloud;
    CTreeOrder names;
    CStreetLayout layout;
};

}  // namespace

TEST_F(StreetLayout, CellsOfTitlesAndStreets)
{
    EXPECT_EQ(CStreetLayout::TitleCells(10), 3);  // (int)(10 / 3.3 + 0.50000001)
    EXPECT_EQ(CStreetLayout::TitleCells(0), 0);
    EXPECT_EQ(CStreetLayout::TitleCells(4), 1);
    EXPECT_EQ(CStreetLayout::TitleCells(16), 5);

    CPunctB* room = cloud.Room(0);
    bool full = true;
    // "Ленина": 2 title cells, 2 lifts and a header: the lifts fill the title.
    EXPECT_EQ(CStreetLayout::TotalPlase(static_cast<CStreetB*>(room->m_Child[0]), L"Ленина", full), 3);
    EXPECT_TRUE(full);
    EXPECT_EQ(CStreetLayout::TotalPlase(static_cast<CStreetB*>(room->m_Child[1]), L"Длинный переулок", full), 5);
    EXPECT_FALSE(full);
    full = true;
    EXPECT_EQ(CStreetLayout::TotalPlase(static_cast<CStreetB*>(room->m_Child[2]), L"Empty", full), 0);
    EXPECT_FALSE(full);

    Attach(0);
    EXPECT_EQ(S(0).shortName, L"Ленина");
    EXPECT_EQ(S(1).shortName, L"Длинный переулок");
    // need + gap: 3 + 1, 5 + 0, nothing for the empty street, 5 + 1.
    EXPECT_EQ(layout.TotalPlase(), 15);
}

TEST_F(StreetLayout, StreetsShareARowPairAndWrapToTheNext)
{
    EXPECT_EQ(Place(0, 12), 3);
    // A street whose lifts fill its title is followed by an empty column, over which its
    // title runs because another street follows on the same row pair.
    EXPECT_EQ(S(0).rectTitle, CRect(1, 4, 38, 10));
    EXPECT_EQ(S(0).homes[0].rect, CRect(1, 10, 10, 20));
    EXPECT_EQ(S(0).homes[0].lifts[0].rect, CRect(10, 10, 20, 20));
    EXPECT_EQ(S(0).homes[0].lifts[1].rect, CRect(20, 10, 30, 20));
    EXPECT_EQ(S(0).rect, CRect(0, 4, 40, 22));
    // A title longer than the lifts: no empty column; the block spans the title.
    EXPECT_EQ(S(1).rectTitle, CRect(41, 4, 88, 10));
    EXPECT_EQ(S(1).homes[0].rect, CRect(41, 10, 50, 20));
    EXPECT_EQ(S(1).homes[0].lifts[0].rect, CRect(50, 10, 60, 20));
    EXPECT_EQ(S(1).rect, CRect(40, 4, 92, 22));
    // The street without lifts takes no place.
    EXPECT_EQ(S(2).rect, CRect());
    EXPECT_EQ(S(2).rectTitle, CRect());
    // 9 + 5 cells do not fit 12 columns: a new row pair at column 0, two grid rows lower.
    EXPECT_EQ(S(3).rectTitle, CRect(1, 24, 48, 30));
    EXPECT_EQ(S(3).homes[0].rect, CRect(1, 30, 10, 40));
    EXPECT_EQ(S(3).homes[0].lifts[3].rect, CRect(40, 30, 50, 40));
    EXPECT_EQ(S(3).rect, CRect(0, 24, 52, 42));  // last street: its empty column is cut off
    EXPECT_TRUE(layout.m_bCalc);
}

TEST_F(StreetLayout, LiftsWrapAndAMultiRowStreetIsFollowedByANewPair)
{
    EXPECT_EQ(Place(0, 4), 6);
    EXPECT_EQ(S(0).rect, CRect(0, 4, 32, 22));
    EXPECT_EQ(S(1).rectTitle, CRect(1, 24, 48, 30));
    EXPECT_EQ(S(1).rect, CRect(0, 24, 52, 42));
    // Four lifts after the header wrap to column 0 of the next row.
    EXPECT_EQ(S(3).homes[0].lifts[2].rect, CRect(30, 50, 40, 60));
    EXPECT_EQ(S(3).homes[0].lifts[3].rect, CRect(0, 60, 10, 70));
    EXPECT_EQ(S(3).rect, CRect(0, 44, 42, 72));

    // A house header that would fall into the last column opens the next row.
    EXPECT_EQ(Place(1, 4), 4);
    EXPECT_EQ(S(0).homes[0].lifts[1].rect, CRect(20, 10, 30, 20));
    EXPECT_EQ(S(0).homes[1].rect, CRect(1, 20, 10, 30));
    EXPECT_EQ(S(0).homes[1].lifts[0].rect, CRect(10, 20, 20, 30));
    EXPECT_EQ(S(0).rect, CRect(0, 4, 42, 32));
    // The next street starts a new pair even though columns are free.
    EXPECT_EQ(S(1).rectTitle, CRect(1, 34, 18, 40));
    EXPECT_EQ(S(1).homes[0].lifts[0].rect, CRect(10, 40, 20, 50));
    EXPECT_EQ(S(1).rect, CRect(0, 34, 22, 52));
}

TEST_F(StreetLayout, FitsTheWindowAndGrowsTheCellHeight)
{
    Attach(2);
    ASSERT_TRUE(layout.RePlaseTab(0, CSize(400, 300)));
    EXPECT_TRUE(layout.m_bPlaced);
    // 4 cells: 3 columns of at most 128 pixels; two rows to spare make the cells taller.
    EXPECT_EQ(layout.m_sizeCell, CSize(128, 128));
    EXPECT_EQ(layout.m_nCols, 3);
    EXPECT_EQ(layout.m_nRows, 2);
    EXPECT_EQ(S(0).rectTitle, CRect(1, 4, 382, 128));
    EXPECT_EQ(S(0).homes[0].rect, CRect(1, 128, 128, 256));
    EXPECT_EQ(S(0).homes[0].lifts[1].rect, CRect(256, 128, 384, 256));
    EXPECT_EQ(S(0).rect, CRect(0, 4, 386, 258));

    // With the bookmark strip every rectangle lies `top` pixels lower.
    ASSERT_TRUE(layout.RePlaseTab(30, CSize(400, 300)));
    EXPECT_EQ(S(0).rectTitle, CRect(1, 34, 382, 158));
    EXPECT_EQ(S(0).homes[0].lifts[1].rect, CRect(256, 158, 384, 286));
}

TEST_F(StreetLayout, NothingToShowAndWindowsTooSmall)
{
    Attach(3);
    layout.m_sizeCell = CSize(5, 5);
    EXPECT_TRUE(layout.RePlaseTab(0, CSize(0, 0)));
    EXPECT_TRUE(layout.m_bPlaced);
    EXPECT_EQ(layout.m_sizeCell, CSize(0, 0));

    Attach(2);
    const struct { int w, h; } small[] = {{400, 1}, {400, 0}, {20, 20}, {0, 300}, {7, 1000}};
    for (const auto& s : small)
    {
        ASSERT_TRUE(layout.RePlaseTab(0, CSize(400, 300)));
        EXPECT_FALSE(layout.RePlaseTab(0, CSize(s.w, s.h))) << s.w << "x" << s.h;
        EXPECT_FALSE(layout.m_bPlaced);
        // Hit queries answer nothing without a layout, even where the old one had a lift.
        EXPECT_EQ(layout.FindToolTipLift(CPoint{130, 130}, nullptr), nullptr);
        EXPECT_EQ(layout.FindToolTip(CPoint{130, 130}, nullptr), nullptr);
        EXPECT_EQ(layout.FindStreet(CPoint{130, 130}), nullptr);
    }
}

TEST_F(StreetLayout, ShrinksWhenTheRowsOverflow)
{
    // Seven streets of one lift in a narrow window: the plan of 4 columns and 12 rows of
    // 25 x 16 needs 14 rows (every street wraps), so the cells shrink by 12 / 14 to 21 x 13
    // (15 rows planned), the next pass takes half the way back (k = 1.0357, still 21 x 13)
    // and the one row to spare is too little to grow.
    layouttest::Cloud many;
    std::string xml = "<TAVRCLOUD><PULT><DISP>";
    for (int i = 0; i < 7; ++i)
        xml += "<STREET Name=\"\"><HOME><LIFT Name=\"l\"/></HOME></STREET>";
    xml += "</DISP></PULT></TAVRCLOUD>";
    many.XMLLoadStr(xml.c_str());
    layout.Attach(many.Room(0), nullptr);
    ASSERT_TRUE(layout.RePlaseTab(0, CSize(100, 200)));
    EXPECT_EQ(layout.m_sizeCell, CSize(21, 13));
    EXPECT_EQ(layout.m_nCols, 4);
    EXPECT_EQ(layout.m_nRows, 15);
    EXPECT_EQ(S(6).rectTitle, CRect(1, 160, 40, 169));
    EXPECT_EQ(S(6).homes[0].lifts[0].rect, CRect(21, 169, 42, 182));
    EXPECT_EQ(S(6).rect.bottom, 184);
}

TEST_F(StreetLayout, TwoColumnsMoveTheLowerStreetsToTheRightHalf)
{
    Attach(4);
    ASSERT_TRUE(layout.RePlaseTab(0, CSize(200, 100)));
    EXPECT_FALSE(layout.m_bTwoColBusy);
    // The half-width pass on 100 x 195: cells 33 x 24, each street on its own row pair.
    EXPECT_EQ(layout.m_sizeCell, CSize(33, 24));
    EXPECT_EQ(S(0).rect, CRect(0, 4, 68, 50));
    EXPECT_EQ(S(1).rect, CRect(0, 52, 68, 98));
    // The third street reached below the window: it and the fourth go right, 4 pixels down.
    EXPECT_EQ(S(2).rect, CRect(100, 4, 168, 50));
    EXPECT_EQ(S(2).homes[0].lifts[0].rect, CRect(133, 24, 166, 48));
    EXPECT_EQ(S(3).rect, CRect(100, 52, 168, 98));

    // Hit queries find the moved cells.
    EXPECT_EQ(layout.FindToolTipLift(CPoint{140, 30}, nullptr), LiftAt(cloud.Room(4), 2, 0, 0));

    // Everything fitting the window height: nothing moves, the right half stays empty.
    cloud.Room(2)->TwoCol = true;
    Attach(2);
    ASSERT_TRUE(layout.RePlaseTab(0, CSize(800, 300)));
    EXPECT_EQ(layout.m_sizeCell, CSize(128, 128));
    EXPECT_EQ(S(0).rect, CRect(0, 4, 386, 258));
    EXPECT_EQ(S(0).homes[0].lifts[1].rect, CRect(256, 128, 384, 256));
}

TEST_F(StreetLayout, HitQueriesAndTheBookmarkStrip)
{
    Attach(2);
    ASSERT_TRUE(layout.RePlaseTab(30, CSize(400, 300)));
    CStreetB* street = static_cast<CStreetB*>(cloud.Room(2)->m_Child[0]);
    CRect hit;
    // A point in the bookmark strip hits nothing.
    EXPECT_EQ(layout.FindToolTip(CPoint{5, 10}, &hit), nullptr);
    EXPECT_EQ(layout.FindStreet(CPoint{5, 10}), nullptr);
    // Title strip: the street; header: the house; icon: the lift.
    EXPECT_EQ(layout.FindToolTip(CPoint{5, 40}, &hit), street);
    EXPECT_EQ(hit, CRect(1, 34, 382, 158));
    EXPECT_EQ(layout.FindToolTip(CPoint{5, 200}, &hit), street->m_Child[0]);
    EXPECT_EQ(layout.FindToolTip(CPoint{300, 200}, &hit), LiftAt(cloud.Room(2), 0, 0, 1));
    EXPECT_EQ(hit, CRect(256, 158, 384, 286));
    // The lift query passes over the header; the street query takes the whole block.
    EXPECT_EQ(layout.FindToolTipLift(CPoint{5, 200}, nullptr), nullptr);
    EXPECT_EQ(layout.FindToolTipLift(CPoint{130, 200}, &hit), LiftAt(cloud.Room(2), 0, 0, 0));
    EXPECT_EQ(layout.FindStreet(CPoint{385, 287}), street);
    EXPECT_EQ(layout.FindStreet(CPoint{386, 287}), nullptr);  // right edge excluded
    EXPECT_EQ(layout.FindCell(LiftAt(cloud.Room(2), 0, 0, 1))->rect, CRect(256, 158, 384, 286));
}

TEST_F(StreetLayout, CommonStreetColour)
{
    Attach(2);
    EXPECT_EQ(layout.StreetColor(), 0xFFFFFF);  // nothing placed yet
    ASSERT_TRUE(layout.RePlaseTab(0, CSize(400, 300)));
    EXPECT_EQ(layout.StreetColor(), 0x008000);
    // Two placed streets of different colours; the street without lifts does not count.
    Attach(0);
    ASSERT_TRUE(layout.RePlaseTab(0, CSize(800, 600)));
    EXPECT_EQ(layout.StreetColor(), 0xFFFFFF);
    static_cast<CStreetB*>(cloud.Room(0)->m_Child[3])->Fon = 0x0000FF;
    EXPECT_EQ(layout.StreetColor(), 0x0000FF);
}
