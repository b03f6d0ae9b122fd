// Automatic grouping: the occupancy grid, house and street blocks, and the groups built for
// a control room.
#include "layout/AutoGroup.h"
#include "test_layout_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace TAVRCloud;

// The successive checks share one grid and one pair of out-parameters, so each step builds on the
// marks and values left by the step before it.
TEST(LayoutMackBusy, GridOperations)
{
    CMackBusy m;
    int c = 7, r = 7;
    // A default-constructed grid has no columns to scan, so the failed search sets c to 0 and
    // leaves r at the 7 passed in.
    EXPECT_FALSE(m.FindFreeLeftTop(c, r, 1, 1));  // no columns
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 7);

    ASSERT_TRUE(m.SetSize(3, 3));
    // A refused size must leave the grid as it was, hence the 3 columns afterwards. 400 x 200 =
    // 80000 cells is still accepted.
    EXPECT_FALSE(m.SetSize(400, 201));  // 80400 cells
    EXPECT_EQ(m.Cols(), 3);
    EXPECT_TRUE(m.SetSize(400, 200));
    ASSERT_TRUE(m.SetSize(3, 3));

    // A block must lie wholly inside the 3 x 3 grid and have no negative side. One with a zero
    // side covers no cell and counts as free, even at the far corner (3, 3).
    const struct { int c, r, w, h; bool free; } bounds[] = {
        {-1, 0, 1, 1, false}, {0, -1, 1, 1, false}, {2, 0, 2, 1, false}, {0, 2, 1, 2, false},
        {0, 0, 3, 3, true}, {3, 3, 0, 0, true}, {1, 1, -1, 5, false}, {1, 1, 0, 1, true},
    };
    for (const auto& b : bounds)
        EXPECT_EQ(m.IsFree(b.c, b.r, b.w, b.h), b.free) << b.c << "," << b.r << " " << b.w << "x" << b.h;

    // The leftmost column wins over the topmost row.
    m.SetBusy(0, 0, 1, 2);
    m.SetBusy(1, 0, 1, 1);
    // Cells (0,0), (0,1) and (1,0) are busy now. The search goes down column 0 and stops at (0,2),
    // although (2,0) is free in a higher row.
    EXPECT_TRUE(m.FindFreeLeftTop(c, r, 1, 1));
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 2);
    // In column 0 both possible 2 x 2 blocks contain the busy cell (0,1). In column 1 row 0 is
    // busy, so the block starts at (1,1).
    EXPECT_TRUE(m.FindFreeLeftTop(c, r, 2, 2));
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    // A block three wide can start only in column 0, and both starting rows cover (0,1). After the
    // failure c and r hold the grid size, not a usable position.
    EXPECT_FALSE(m.FindFreeLeftTop(c, r, 3, 2));
    EXPECT_EQ(c, 3);
    EXPECT_EQ(r, 3);
    m.SetBusy(2, 2, 2, 1);  // sticks out: nothing marked
    // The last column and last row are found separately: column 1 comes from cell (1,0) and row 1
    // from cell (0,1), while cell (1,1) itself is free.
    m.LastBusyColRow(c, r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    m.SetBusy(2, 2, 1, 1);
    m.LastBusyColRow(c, r);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(r, 2);
    // Setting the size again clears the marks even when the size does not change.
    ASSERT_TRUE(m.SetSize(3, 3));
    m.LastBusyColRow(c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
}

namespace {

class AutoGroup : public ::testing::Test
{
protected:
    // The fixture is loaded anew for each test because RePlace reorders the model and replaces its
    // groups.
    void SetUp() override { cloud.LoadFixture("autogroup.xml"); }

    static std::vector<std::wstring> Names(const CNodeTreeB* n)
    {
        std::vector<std::wstring> out;
        for (const CNodeTreeB* c : n->m_Child)
            out.push_back(c->m_Name);
        return out;
    }

    layouttest::Cloud cloud;
    CAutoGroup ag;
};

}  // namespace

TEST_F(AutoGroup, HouseBlocks)
{
    auto* home = static_cast<CHomeB*>(layouttest::Child(layouttest::Child(cloud.Room(0), 0), 0));
    // Five lifts at ratio 1.0 stand in two columns and three rows, filled row by row. The grid
    // size is one cell more each way, giving 3 x 4.
    ag.RePlace(home, 1.0, false);
    EXPECT_EQ(ag.SizeGrid(home), (CGridCell{3, 4}));
    const CGridCell at[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ag.PosInHome(static_cast<CLiftB*>(home->m_Child[i])), at[i]) << i;
    // With the flag set the same five lifts form a single row: 5 + 1 columns by 1 + 1 rows, with
    // the fifth lift in column 4.
    ag.RePlace(home, 1.0, true);
    EXPECT_EQ(ag.SizeGrid(home), (CGridCell{6, 2}));
    EXPECT_EQ(ag.PosInHome(static_cast<CLiftB*>(home->m_Child[4])), (CGridCell{4, 0}));

    auto* empty = static_cast<CHomeB*>(layouttest::Child(layouttest::Child(cloud.Room(1), 0), 1));
    ASSERT_TRUE(empty->m_Child.empty());
    ag.RePlace(empty, 1.0, false);
    // A house without lifts still takes the space of one cell plus the margin, in either mode.
    EXPECT_EQ(ag.SizeGrid(empty), (CGridCell{2, 2}));
    ag.RePlace(empty, 1.0, true);
    EXPECT_EQ(ag.SizeGrid(empty), (CGridCell{2, 2}));
}

TEST_F(AutoGroup, OneHouseFillsTheAreaWithIconsOfAtMost64)
{
    CPunctB* room = cloud.Room(0);
    ASSERT_TRUE(ag.RePlace(room, 800, 800, false));
    // House 3 x 4 in a street of 4 x 5; E = min(800 / 4, 800 / 5) = 160, capped to 64.
    EXPECT_EQ(ag.m_nCols, 4);
    EXPECT_EQ(ag.m_nRows, 5);
    EXPECT_EQ(room->SizeLiftGrpX, 64);
    EXPECT_EQ(room->SizeLiftGrpY, 64);
    CGroupArray& top = room->m_RootGroup.SubGroups;
    ASSERT_EQ(top.size(), 1u);  // the old groups are gone
    CGroupB* s = top[0];
    EXPECT_EQ(s->m_Name, L"S");
    EXPECT_EQ(s->Number, 1);
    // The street frame is its grid times the icon size: 4 * 64 = 256 by 5 * 64 = 320.
    EXPECT_EQ(s->Rect, CRect(0, 0, 256, 320));
    EXPECT_EQ(s->Color, CAutoGroup::s_StreetColor);
    EXPECT_TRUE(s->m_Modify);
    ASSERT_EQ(s->SubGroups.size(), 1u);
    CGroupB* h = s->SubGroups[0];
    EXPECT_EQ(h->Number, 2);
    // The house starts half a cell in and three quarters of a cell down (32, 48), and spans 3 * 64
    // = 192 by 4 * 64 = 256.
    EXPECT_EQ(h->Rect, CRect(32, 48, 224, 304));
    EXPECT_EQ(h->Color, CAutoGroup::s_HomeColor);
    // Lifts in name order a..e, icons in GUID order (the fixture gives a..e GUIDs 1..5).
    EXPECT_EQ(Names(layouttest::Child(layouttest::Child(room, 0), 0)),
              (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
    // Icon points use the same offset inside the house group plus 64 per cell, so the fifth lift,
    // in column 0 and row 2, stands at 48 + 2 * 64 = 176.
    const int pts[][2] = {{32, 48}, {96, 48}, {32, 112}, {96, 112}, {32, 176}};
    ASSERT_EQ(h->Icons.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(h->Icons[i]->Lift->m_Name, std::wstring(1, L'a' + static_cast<wchar_t>(i)));
        EXPECT_EQ(h->Icons[i]->Point.x, pts[i][0]) << i;
        EXPECT_EQ(h->Icons[i]->Point.y, pts[i][1]) << i;
    }
    // The document holds the new groups and the icon size.
    std::string xml;
    cloud.XMLStr(xml);
    EXPECT_EQ(xml.find("Name=\"Old\""), std::string::npos);
    EXPECT_NE(xml.find("SizeLiftGrp=\"64,64\""), std::string::npos);
    layouttest::Cloud again;
    again.XMLLoadStr(xml.c_str());
    EXPECT_TRUE(again.m_Log.empty());
    EXPECT_EQ(again.Room(0)->m_RootGroup.SubGroups[0]->SubGroups[0]->Icons.size(), 5u);
}

TEST_F(AutoGroup, EveryLiftOnceInNameOrder)
{
    CPunctB* room = cloud.Room(1);
    ASSERT_TRUE(ag.RePlace(room, 1000, 500, false));
    EXPECT_EQ(Names(room), (std::vector<std::wstring>{L"Акациевая", L"Берёзовая"}));
    // Names are compared as text, not as numbers, so "10" comes before "9".
    EXPECT_EQ(Names(room->m_Child[0]), (std::vector<std::wstring>{L"10", L"9"}));
    CGroupArray& top = room->m_RootGroup.SubGroups;
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->m_Name, L"Акациевая");
    std::set<int> numbers;
    // A multiset keeps repeated entries, so a lift given two icons would show up as a count of 2.
    std::multiset<const CLiftB*> lifts;
    for (CGroupB* s : top)
    {
        numbers.insert(s->Number);
        for (CGroupB* h : s->SubGroups)
        {
            numbers.insert(h->Number);
            for (CLiftInGroup* i : h->Icons)
                lifts.insert(i->Lift);
            // Every house group lies inside its street group.
            EXPECT_LE(h->Rect.right, s->Rect.right - s->Rect.left + room->SizeLiftGrpX / 2);
        }
    }
    EXPECT_EQ(numbers.size(), 6u);  // 2 streets, 4 houses, each its own number
    EXPECT_EQ(lifts.size(), 6u);
    for (const CLiftB* l : lifts)
        EXPECT_EQ(lifts.count(l), 1u);
    // Street blocks do not overlap.
    CRect both;
    EXPECT_FALSE(both.IntersectRect(top[0]->Rect, top[1]->Rect));
}

TEST_F(AutoGroup, FailureLeavesTheGroupsAndEmptyRoomSucceeds)
{
    CPunctB* room = cloud.Room(0);
    // The size is kept from before the call, since a failed placement must not change it.
    const int size = room->SizeLiftGrpX;
    EXPECT_FALSE(ag.RePlace(room, 30, 30, false));  // cells of 7 pixels
    ASSERT_EQ(room->m_RootGroup.SubGroups.size(), 1u);
    EXPECT_EQ(room->m_RootGroup.SubGroups[0]->m_Name, L"Old");
    EXPECT_EQ(room->SizeLiftGrpX, size);
    // The model stands in name order all the same.
    EXPECT_EQ(layouttest::Child(layouttest::Child(room, 0), 0)->m_Child[0]->m_Name, L"a");
    EXPECT_FALSE(ag.RePlace(room, 800, 0, false));

    CPunctB* empty = cloud.Room(2);
    ASSERT_TRUE(ag.RePlace(empty, 100, 100, false));
    EXPECT_TRUE(empty->m_RootGroup.SubGroups.empty());
    // With no streets the grid is 1 x 1, and the cell of 100 pixels is capped to 64.
    EXPECT_EQ(ag.m_nCols, 1);
    EXPECT_EQ(ag.m_nRows, 1);
    EXPECT_EQ(empty->SizeLiftGrpX, 64);
}
