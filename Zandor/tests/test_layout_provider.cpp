// Provider layout: which provider a lift belongs to, the order of providers and lifts,
// titles in both languages, and the placement pass.
#include "layout/ProviderLayout.h"
#include "test_layout_fixture.h"

#include "ZandorStrings.h"
#include "support/ZandorTestSupport.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;

namespace {

class ProviderLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zandortest::ResetStringTables();
        Zandor_rc();
        ZandorENU_rc();
        cloud.LoadFixture("providers.xml");
        all.Create(cloud.Room(0));
    }
    void TearDown() override { zandortest::ResetStringTables(); }

    std::vector<const Provider*> List() const
    {
        std::vector<const Provider*> out;
        for (const auto& [key, p] : all.Providers())
            out.push_back(p.get());
        return out;
    }
    static std::wstring Names(const Provider* p)
    {
        std::wstring s;
        for (const CLiftB* l : p->lifts)
            s += l->m_Name;
        return s;
    }
    int Place(int cols)
    {
        all.m_sizeCell = CSize(10, 10);
        all.m_nCols = cols;
        return all.CalcRect(CSize());
    }

    layouttest::Cloud cloud;
    AllProvider all;
};

}  // namespace

TEST_F(ProviderLayout, ProvidersAndLiftsInOrder)
{
    const auto p = List();
    ASSERT_EQ(p.size(), 4u);
    // Bus controllers by subnet, node and slot, then the service support, then direct.
    EXPECT_EQ(p[0]->kind, Provider::provCLB);
    EXPECT_EQ(p[0]->Title(), L"1:1:9");
    EXPECT_EQ(Names(p[0]), L"C");
    EXPECT_EQ(p[1]->Title(), L"1:2:3");
    EXPECT_EQ(Names(p[1]), L"BA");  // by the address on the line: 2 before 5
    EXPECT_EQ(p[2]->kind, Provider::provTAVRPro);
    EXPECT_EQ(Names(p[2]), L"ED");  // by IDPro
    EXPECT_EQ(p[3]->kind, Provider::provDirect);
    EXPECT_EQ(Names(p[3]), L"FG");  // F has an IDPro too, but its V7 node makes it direct
    EXPECT_EQ(all.FindCLB(1, 2, 3), p[1]);
    EXPECT_EQ(all.FindCLB(3, 2, 1), nullptr);
    EXPECT_EQ(all.FindOrCreateDirect(), p[3]);

    EXPECT_EQ(Provider::SortKey(Provider::provCLB, 1, 2, 3), 0x10203);
    EXPECT_EQ(Provider::SortKey(Provider::provTAVRPro, 9, 9, 9), 0x100000000LL);
    EXPECT_EQ(Provider::SortKey(Provider::provDirect, 0, 0, 0), 0x200000000LL);
}

TEST_F(ProviderLayout, TitlesAndCells)
{
    const auto p = List();
    g_StringENU = false;
    EXPECT_EQ(p[3]->Title(), L"Прямое подключение");
    EXPECT_EQ(p[2]->Title(), L"Служба поддержки Орвек");
    // max(title cells, lifts) + 1: "1:1:9" needs 2 cells, "Прямое подключение" 5.
    EXPECT_EQ(p[0]->TotalPlase(), 3);
    EXPECT_EQ(p[2]->TotalPlase(), 8);
    EXPECT_EQ(p[3]->TotalPlase(), 6);
    EXPECT_EQ(all.TotalPlase(), 3 + 3 + 8 + 6);
    g_StringENU = true;
    EXPECT_EQ(p[3]->Title(), L"Direct connection");
    EXPECT_EQ(p[2]->TotalPlase(), 7);  // "Service support Orvek"
    g_StringENU = false;

    // A room whose lifts are all direct: one provider; three lifts under a short title make
    // a block of three cells followed by one empty column.
    AllProvider direct;
    direct.Create(cloud.Room(1));
    ASSERT_EQ(direct.Providers().size(), 1u);
    const Provider& d = *direct.Providers().begin()->second;
    EXPECT_EQ(d.Title(), L"Прямое подключение");
    Provider bus(2, 0, 0);
    bus.lifts = d.lifts;
    EXPECT_EQ(bus.TotalPlase(), 4);

    AllProvider none;
    EXPECT_EQ(none.TotalPlase(), 0);
    EXPECT_TRUE(none.RePlaseTab(0, CSize(300, 200)));
    EXPECT_EQ(none.m_sizeCell, CSize(0, 0));
    EXPECT_EQ(none.CalcRect(CSize()), 1);
}

TEST_F(ProviderLayout, PlacementOnOneRowPairAndWrapped)
{
    g_StringENU = false;
    const auto p = List();
    EXPECT_EQ(Place(20), 1);
    EXPECT_EQ(p[0]->m_rectTitle, CRect(1, 4, 28, 10));
    EXPECT_EQ(p[0]->m_rectLifts[0], CRect(0, 10, 10, 20));
    EXPECT_EQ(p[0]->m_rect, CRect(0, 4, 20, 22));  // the empty column lies outside
    EXPECT_EQ(p[1]->m_rectTitle, CRect(31, 4, 58, 10));
    EXPECT_EQ(p[1]->m_rectLifts[1], CRect(40, 10, 50, 20));
    EXPECT_EQ(p[1]->m_rect, CRect(30, 4, 50, 22));
    EXPECT_EQ(p[2]->m_rect, CRect(60, 4, 130, 22));
    EXPECT_EQ(p[3]->m_rectTitle, CRect(141, 4, 198, 10));
    EXPECT_EQ(p[3]->m_rect, CRect(140, 4, 192, 22));  // the last gets 2 more

    EXPECT_EQ(Place(10), 5);
    EXPECT_EQ(p[1]->m_rect, CRect(30, 4, 52, 22));
    EXPECT_EQ(p[2]->m_rectTitle, CRect(1, 24, 78, 30));
    EXPECT_EQ(p[2]->m_rectLifts[1], CRect(10, 30, 20, 40));
    EXPECT_EQ(p[2]->m_rect, CRect(0, 24, 72, 42));
    EXPECT_EQ(p[3]->m_rectTitle, CRect(1, 44, 58, 50));

    // One column: the lifts of 1:2:3 wrap, and the next provider starts a new pair.
    EXPECT_EQ(Place(1), 10);
    EXPECT_EQ(p[1]->m_rectLifts[1], CRect(0, 40, 10, 50));
    EXPECT_EQ(p[1]->m_rect, CRect(0, 24, 12, 52));
    EXPECT_EQ(p[2]->m_rectTitle, CRect(1, 54, 78, 60));
}

TEST_F(ProviderLayout, FitAndHitQueries)
{
    const auto p = List();
    ASSERT_TRUE(all.RePlaseTab(20, CSize(800, 300)));
    EXPECT_TRUE(all.m_bPlaced);
    const CSize c = all.m_sizeCell;
    ASSERT_GE(c.cx, 8);
    // Everything lies below the bookmark strip; the lift hit matches the cell of the lift.
    EXPECT_EQ(p[0]->m_rectTitle.top, 20 + 4);
    const CRect* cell = all.LiftRect(p[1]->lifts[0]);
    ASSERT_NE(cell, nullptr);
    CRect hit;
    EXPECT_EQ(all.FindToolTipLift(CPoint{cell->left, cell->top}, &hit), p[1]->lifts[0]);
    EXPECT_EQ(hit, *cell);
    EXPECT_EQ(all.FindToolTipProviders(CPoint{cell->left, cell->top}, &hit), p[1]);
    EXPECT_EQ(hit, p[1]->m_rect);
    EXPECT_EQ(all.FindToolTipProviders(CPoint{1, 10}, nullptr), nullptr);

    EXPECT_FALSE(all.RePlaseTab(0, CSize(30, 30)));
    EXPECT_EQ(all.FindToolTipLift(CPoint{cell->left, cell->top}, nullptr), nullptr);
    EXPECT_EQ(all.FindToolTipProviders(CPoint{cell->left, cell->top}, nullptr), nullptr);
}
