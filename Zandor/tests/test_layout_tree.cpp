// Structure tree order applied to the model, and the short names of streets and houses.
#include "layout/StreetLayout.h"
#include "test_layout_fixture.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;
using layouttest::Child;

TEST(LayoutTreeOrder, ShortNames)
{
    const struct { const wchar_t* name; const wchar_t* street; const wchar_t* home; } cases[] = {
        {L"ул. Ленина", L"Ленина", L"ул. Ленина"},
        {L"Ул.Мира", L"Мира", L"Ул.Мира"},
        {L"Пер.Тихий", L"Тихий", L"Пер.Тихий"},
        {L"пер.  Глухой ", L"Глухой", L"пер.  Глухой"},
        {L"УЛ. Кривая", L"УЛ. Кривая", L"УЛ. Кривая"},
        {L" ул. Сдвиг", L"ул. Сдвиг", L"ул. Сдвиг"},
        {L"проспект Мира", L"проспект Мира", L"проспект Мира"},
        {L"д. 5", L"д. 5", L"5"},
        {L"Д.7а", L"Д.7а", L"7а"},
        {L"дом 5", L"дом 5", L"дом 5"},
        {L"ул.", L"", L"ул."},
        {L"", L"", L""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CTreeOrder::StreetShort(c.name), c.street) << DBString(c.name).ToStr();
        EXPECT_EQ(CTreeOrder::HomeShort(c.name), c.home) << DBString(c.name).ToStr();
    }
}

TEST(LayoutTreeOrder, TheTreeOrdersTheModel)
{
    layouttest::Cloud cloud;
    cloud.LoadFixture("streets.xml");
    CTeamB* team = cloud.Team(0);
    CPunctB* gaps = cloud.Room(0);
    CPunctB* wrap = cloud.Room(1);
    CNodeTreeB* two = Child(wrap, 0);
    CNodeTreeB* zed = Child(wrap, 1);
    CNodeTreeB* h1 = Child(two, 0);
    CNodeTreeB* h2 = Child(two, 1);
    CNodeTreeB* l1 = Child(h1, 0);
    CNodeTreeB* l2 = Child(h1, 1);

    layouttest::ScriptTree tree;
    // The tree shows the rooms, streets, houses and lifts of "Wrap" in reverse, with an item
    // that has no model node and one of another type in between.
    std::vector<CNodeB*> rooms(team->m_Child.rbegin(), team->m_Child.rend());
    tree.m_script[team] = rooms;
    tree.m_script[wrap] = {zed, nullptr, l1, two};
    tree.m_script[two] = {h2, h1};
    tree.m_script[h1] = {l2, l1};
    CTreeOrder order;
    order.LoadTreeOrder(tree, team);

    EXPECT_EQ(team->m_Child.front()->m_Name, L"TwoCol");
    EXPECT_EQ(order.Order(wrap), 3);
    EXPECT_EQ(Child(wrap, 0), zed);
    EXPECT_EQ(order.Order(two), 1);
    EXPECT_EQ(Child(two, 0), h2);
    EXPECT_EQ(Child(h1, 0), l2);
    EXPECT_EQ(order.Order(l1), 1);
    EXPECT_EQ(order.ShortName(two), L"Two");
    EXPECT_EQ(order.ShortName(h1), L"1");
    EXPECT_EQ(order.ShortName(h2), L"2");
    // Houses of the room "Gaps" were mirrored: their short names lose the prefix.
    EXPECT_EQ(order.ShortName(Child(gaps, 0)), L"Ленина");

    // The status view takes the lifts in the tree's order.
    CStreetLayout layout;
    layout.Attach(wrap, &order);
    EXPECT_EQ(layout.Streets()[1].homes[0].home, h2);
    EXPECT_EQ(layout.Streets()[1].homes[1].lifts[0].lift, l2);

    // A street without houses in the tree keeps its short name and its house order.
    tree.m_script[two] = {};
    std::swap(two->m_Child[0], two->m_Child[1]);
    order.LoadTreeOrder(tree, static_cast<CStreetB*>(two));
    EXPECT_EQ(Child(two, 0), h1);
    EXPECT_EQ(order.ShortName(two), L"Two");
    // A street never walked has no short name, so its title takes no cells.
    order.Clear();
    EXPECT_EQ(order.ShortName(two), L"");
}
