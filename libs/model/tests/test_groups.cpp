// Display groups and profiles: loading rules for icons, geometry helpers, removals.

#include "ModelTest.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;
using modeltest::Attr;

namespace {

// The icons of G1 stand in reverse GUID order so that sorting shows, and its Rect has three
// numbers, so the bottom loads as 0. Inner repeats L2 from its parent, while G2 asks for L1, which
// G1 already holds, and for a GUID that no lift of the room has.
const char* const s_Groups =
    "<TAVRCLOUD><PULT><DISP Name=\"R\" SizeLiftGrp=\"10,8\" IdDB=\"100\"><STREET Name=\"S\"><HOME Name=\"H\">"
    "<LIFT Name=\"L1\" GUID=\"00000001000000000000000000000000\" IdDB=\"1\"/>"
    "<LIFT Name=\"L2\" GUID=\"00000002000000000000000000000000\" IdDB=\"2\"/>"
    "</HOME></STREET>"
    "<GROUP Name=\"G1\" Number=\"1\" Rect=\"100,50,300\">"
    "<LIFT GUID=\"00000002000000000000000000000000\" Point=\"30,40\"/>"
    "<LIFT GUID=\"00000001000000000000000000000000\" Point=\"10,20\"/>"
    "<GROUP Name=\"Inner\" Number=\"4\" Rect=\"10,10,60,60\"><LIFT GUID=\"00000002000000000000000000000000\"/></GROUP>"
    "</GROUP>"
    "<GROUP Name=\"G2\" Number=\"2\" Color=\"511,1,2\">"
    "<LIFT GUID=\"00000001000000000000000000000000\"/>"
    "<LIFT GUID=\"000000EE000000000000000000000000\"/>"
    "</GROUP>"
    "</DISP></PULT></TAVRCLOUD>";

}  // namespace

TEST(ModelGroups, LoadResolvesDropsAndSortsIcons)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr(s_Groups);
    CPunctB* room = cloud.Team(0)->Punct(0);
    CGroupArray& top = room->m_RootGroup.SubGroups;
    ASSERT_EQ(top.size(), 2u);
    CGroupB* g1 = top[0];
    EXPECT_EQ(g1->Rect.right, 300);
    EXPECT_EQ(g1->Rect.bottom, 0);
    EXPECT_EQ(g1->Color, 0u);  // absent colour loads black
    ASSERT_EQ(g1->Icons.size(), 2u);
    EXPECT_EQ(g1->Icons[0]->Lift->m_Name, L"L1");  // GUID order
    EXPECT_EQ(g1->SubGroups[0]->Icons.size(), 1u);  // the same lift in a nested group loads
    CGroupB* g2 = top[1];
    // The first number lands in the lowest byte: 511 is 0x1FF and leaves 0xFF there, then 1 fills
    // the second byte and 2 the third, giving 0x0201FF.
    EXPECT_EQ(g2->Color, 0x0201FFu);
    EXPECT_EQ(g2->Icons.size(), 0u);
    // Two entries and no third: L2 inside Inner repeats an icon of the group around it and is
    // taken without a message.
    ASSERT_EQ(cloud.m_Log.size(), 2u);
    EXPECT_EQ(cloud.m_Log[0], L"Lift 00000001000000000000000000000000 already included in group G1");
    EXPECT_EQ(cloud.m_Log[1], L"Lift 000000EE000000000000000000000000 from group G2 not defined in structure");

    CGroupB fresh(&room->m_RootGroup, room);
    // A group made in code starts with its own colour, unlike a loaded group without a Color,
    // which gets 0. ColorText prints the bytes from the lowest up: FF, FB, F0 become 255,251,240.
    EXPECT_EQ(fresh.Color, 0x00F0FBFFu);
    EXPECT_EQ(CPunctB::ColorText(fresh.Color), L"255,251,240");
    // The highest number belongs to Inner, so the search goes into nested groups; the top level
    // alone would give 2.
    EXPECT_EQ(top.MaxNumGroup(), 4);
    EXPECT_EQ(top.FindNumber(2), g2);
    EXPECT_EQ(top.FindName(L"G1"), g1);
    DBGUID one;
    one = L"00000001000000000000000000000000";
    EXPECT_EQ(top.FindLift(one), g1->Icons[0]);
    EXPECT_EQ(room->IsExistNoGrp(), nullptr);
}

TEST(ModelGroups, GeometryHelpers)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr(s_Groups);
    CPunctB* room = cloud.Team(0)->Punct(0);
    CGroupB* g1 = room->m_RootGroup.SubGroups[0];
    CGroupB* inner = g1->SubGroups[0];
    // The loaded bottom is 0, so the group gets a full 200 by 200 rectangle before the position
    // and hit checks.
    g1->Rect = CRect(100, 50, 300, 250);
    // A nested Rect is relative to its parent: 100 + 10 gives left 110 and 50 + 10 gives top 60.
    EXPECT_EQ(inner->RealRect().left, 110);
    EXPECT_EQ(inner->RealRect().top, 60);
    CPoint p = inner->Icons[0]->GetPoint();
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 60);
    // The result covers the group's direct icons in the group's own coordinates. With SizeLiftGrp
    // 10 by 8, L1 at (10,20) sets left and top, and L2 at (30,40) sets right 30 + 10 and bottom 40
    // + 8. Inner starts at (10,10) and does not count, or top would be 10.
    CRect r = g1->CalcRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 48);

    CRect hit;
    // The point lies in G1 and in Inner, and the nested group wins; hit receives its rectangle in
    // room coordinates.
    EXPECT_EQ(room->m_RootGroup.SubGroups.FindGroup(CPoint{115, 65}, &hit), inner);
    EXPECT_EQ(hit.left, 110);
    EXPECT_EQ(room->m_RootGroup.SubGroups.FindGroup(CPoint{300, 60}, nullptr), nullptr);  // right edge
    // The right edge is outside, so x 299 is the last column of G1. It is past Inner, which ends
    // at 160, so the outer group is the answer.
    EXPECT_EQ(room->m_RootGroup.SubGroups.FindGroup(CPoint{299, 60}, nullptr), g1);

    // Icon L1 is at (110,70)-(120,78): a rectangle touching its edge does not select it.
    EXPECT_EQ(g1->SetGroupSel(CRect(120, 70, 130, 80)), 0);
    EXPECT_EQ(g1->SetGroupSel(CRect(119, 77, 130, 80)), 1);
    // The value is the Point.y of the selected icon within its group, not its lower edge, which
    // would be 28.
    EXPECT_EQ(g1->MaxBottomSel(), 20);
    EXPECT_TRUE(g1->ClrGroupSel());
    EXPECT_EQ(g1->MaxBottomSel(), -1);
    EXPECT_EQ(g1->MinLeftSel(), -1);
}

TEST(ModelGroups, DistributeAlignMoveAndUndo)
{
    modeltest::Chain ch;
    CGroupB* g = ch.room->CreateGroup();
    ch.room->m_RootGroup.SubGroups.push_back(g);
    const int xs[] = {0, 10, 13, 40, 42};
    for (int x : xs)
    {
        auto* i = g->CreateLiftInGroup();
        i->Point = CPoint{x, x + 1};
        i->Select = true;
        g->Icons.push_back(i);
    }
    // The outer icons stay put and the step is a whole number: (42 - 0) / 4 gives 10, so the inner
    // ones go to 10, 20 and 30. The remainder ends up in the last gap, from 30 to 42.
    g->DistrHoriz();
    std::vector<int> got;
    for (auto* i : g->Icons)
        got.push_back(i->Point.x);
    EXPECT_EQ(got, (std::vector<int>{0, 10, 20, 30, 42}));
    EXPECT_TRUE(g->Icons[2]->m_Modify);
    EXPECT_TRUE(g->UpdoPosLift());
    EXPECT_EQ(g->Icons[2]->Point.x, 13);
    g->SetBottomSel(7);
    for (auto* i : g->Icons)
        EXPECT_EQ(i->Point.y, 7);
    g->MoveSel(1, 1);
    EXPECT_EQ(g->Icons[0]->Point.x, 1);
    // Two selected: nothing moves, positions remembered, Moved cleared.
    for (size_t k = 2; k < g->Icons.size(); ++k)
        g->Icons[k]->Select = false;
    g->DistrVert();
    EXPECT_FALSE(g->Icons[0]->Moved);
    // After a call that moved nothing there is nothing to take back, so the undo reports false,
    // even though MoveSel did shift the icons earlier.
    EXPECT_FALSE(g->UpdoPosLift());
}

TEST(ModelGroups, RemovalsMarkTheRightNodes)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr(s_Groups);
    CTeamB* team = cloud.Team(0);
    CPunctB* room = team->Punct(0);
    CGroupB* g1 = room->m_RootGroup.SubGroups[0];
    CGroupB* inner = g1->SubGroups[0];
    CLiftB* l2 = room->Street(0)->Home(0)->Lift(1);
    // L2 has an icon in G1 and another in Inner. The one call goes through the nested groups,
    // drops both and marks both groups.
    room->m_RootGroup.SubGroups.Remove(l2);
    EXPECT_EQ(g1->Icons.size(), 1u);
    EXPECT_TRUE(g1->m_Modify);
    EXPECT_TRUE(inner->m_Modify);
    cloud.ClearModify();
    // The top array finds the group although it is nested in G1. The mark goes to the room, not to
    // G1, the parent that lost it.
    EXPECT_TRUE(room->m_RootGroup.SubGroups.Remove(inner));
    EXPECT_TRUE(room->m_Modify);
    EXPECT_FALSE(g1->m_Modify);
    std::string s;
    cloud.XMLStr(s);
    EXPECT_EQ(s.find("Inner"), std::string::npos);
    // Deleting a lift removes its icons.
    team->SetStruct();
    CLiftB* l1 = room->Street(0)->Home(0)->Lift(0);
    // Remove takes the lift out of the house's list but leaves the object alive, so the caller
    // deletes it afterwards.
    room->Street(0)->Home(0)->m_Child.Remove(l1);
    delete l1;
    EXPECT_TRUE(g1->Icons.empty());
    EXPECT_EQ(team->FindLift(1), nullptr);
}

TEST(ModelGroups, ProfilesKeepIconsAndRemoveRooms)
{
    modeltest::TestCloud cloud;
    cloud.XMLLoadStr("<TAVRCLOUD><PULT Name=\"T\"><PROFILES><x/>"
                     "<PULT Name=\"P\"><DISP IdPunct=\"7\" Name=\"A\"><GROUP Name=\"g\">"
                     "<LIFT GUID=\"000000AA000000000000000000000000\"/></GROUP></DISP>"
                     "<DISP IdPunct=\"7\" Name=\"A\"/><DISP Name=\"B\"/></PULT></PROFILES></PULT></TAVRCLOUD>");
    // No lift has the GUID in this profile, yet nothing is logged and the icon stays: the
    // profile's group is not checked against the structure as a room's groups are.
    EXPECT_TRUE(cloud.m_Log.empty());
    CTeamB* team = cloud.Team(0);
    ASSERT_EQ(team->m_TabProfil.Count(), 1u);
    CProfilP* p = team->m_TabProfil.Profil(0);
    ASSERT_EQ(p->m_Child.size(), 3u);
    CPunctP* first = p->FindPunct(7);
    EXPECT_EQ(first, p->m_Child[0]);
    ASSERT_EQ(first->m_RootGroup.SubGroups[0]->Icons.size(), 1u);
    EXPECT_EQ(first->m_RootGroup.SubGroups[0]->TypNode(), CNodeB::nodeGroupP);
    // An absent IdPunct loads as 0, and writing 0 back adds no attribute, so the element stays
    // without one.
    EXPECT_EQ(static_cast<CPunctP*>(p->m_Child[2])->IdPunct, 0);
    static_cast<CPunctP*>(p->m_Child[2])->XMLUpdateG();
    EXPECT_EQ(Attr(p->m_Child[2]->XMLNodeG(), "IdPunct"), "<absent>");
    // Only the first entry with the number goes: the second 7 and B remain, and the profile is
    // marked modified.
    team->RemovePunct(7);
    EXPECT_EQ(p->m_Child.size(), 2u);
    EXPECT_EQ(static_cast<CPunctP*>(p->m_Child[0])->IdPunct, 7);
    EXPECT_TRUE(p->m_Modify);
}

namespace {

// Two control rooms. Room A holds two lifts of the same GUID (01: L1 and L3); its groups
// hold a lift twice (01 in G1's inner group and in G2, 04 in G2 and G3) and an icon of a
// lift that has moved to room B (05); room B's group holds an icon of a lift of room A (02).
const char* const s_TwoRooms =
    "<TAVRCLOUD><PULT>"
    "<DISP Name=\"A\" SizeLiftGrp=\"10,8\">"
    "<STREET Name=\"S1\"><HOME Name=\"H1\">"
    "<LIFT Name=\"L1\" GUID=\"00000001000000000000000000000000\" IdDB=\"1\"/>"
    "<LIFT Name=\"L2\" GUID=\"00000002000000000000000000000000\" IdDB=\"2\"/>"
    "</HOME></STREET>"
    "<STREET Name=\"S2\"><HOME Name=\"H2\">"
    "<LIFT Name=\"L3\" GUID=\"00000001000000000000000000000000\" IdDB=\"3\"/>"
    "<LIFT Name=\"L4\" GUID=\"00000004000000000000000000000000\" IdDB=\"4\"/>"
    "</HOME></STREET>"
    "<GROUP Name=\"G1\" Number=\"1\"><LIFT GUID=\"00000002000000000000000000000000\"/>"
    "<GROUP Name=\"Inner\" Number=\"4\"><LIFT GUID=\"00000001000000000000000000000000\"/></GROUP></GROUP>"
    "<GROUP Name=\"G2\" Number=\"2\"><LIFT GUID=\"00000001000000000000000000000000\"/>"
    "<LIFT GUID=\"00000005000000000000000000000000\"/><LIFT GUID=\"00000004000000000000000000000000\"/></GROUP>"
    "<GROUP Name=\"G3\" Number=\"3\"><LIFT GUID=\"00000004000000000000000000000000\"/></GROUP>"
    "</DISP>"
    "<DISP Name=\"B\" SizeLiftGrp=\"10,8\"><STREET Name=\"S9\"><HOME Name=\"H9\">"
    "<LIFT Name=\"L5\" GUID=\"00000005000000000000000000000000\" IdDB=\"5\"/>"
    "</HOME></STREET>"
    "<GROUP Name=\"GB\" Number=\"1\"><LIFT GUID=\"00000005000000000000000000000000\"/>"
    "<LIFT GUID=\"00000002000000000000000000000000\"/></GROUP>"
    "</DISP></PULT></TAVRCLOUD>";

DBGUID Guid(const wchar_t* text)
{
    DBGUID g;
    g = text;
    return g;
}

// Each group's name followed by the names of its icons' lifts, nested groups in brackets.
std::wstring Describe(const CGroupB& g)
{
    std::wstring s = g.m_Name.c_str();
    // An icon with a null Lift shows as a question mark, so one that slipped through the load
    // alters the text instead of crashing the test.
    for (const CLiftInGroup* i : g.Icons)
        s += L" " + std::wstring(i->Lift ? i->Lift->m_Name.c_str() : L"?");
    for (const CGroupB* sub : g.SubGroups)
        s += L" [" + Describe(*sub) + L"]";
    return s;
}

}  // namespace

// Icons find their lifts and earlier holders by GUID within their own room only: the first
// lift of a GUID in street, house and lift order, the first group in order holding it (its
// own icons before its nested groups'). A second connect loads the same, and lookups after
// the load see what was added since.
TEST(ModelGroups, IconLookupsByGuidKeepTheirRulesAcrossRoomsAndReloads)
{
    modeltest::TestCloud cloud;
    for (int connect = 0; connect < 2; ++connect)
    {
        SCOPED_TRACE(connect);
        // Both passes use one cloud, so anything the lookups kept from the first load would show
        // in the second. The pointers below are fetched anew in each pass because the tree is
        // loaded again.
        cloud.Clear();
        cloud.m_Log.clear();
        cloud.XMLLoadStr(s_TwoRooms);
        CTeamB* team = cloud.Team(0);
        CPunctB* a = team->Punct(0);
        CPunctB* b = team->Punct(1);
        std::vector<std::wstring> groups;
        for (CPunctB* room : {a, b})
            for (const CGroupB* g : room->m_RootGroup.SubGroups)
                groups.push_back(Describe(*g));
        EXPECT_EQ(groups, (std::vector<std::wstring>{L"G1 L2 [Inner L1]", L"G2 L4", L"G3", L"GB L5"}));
        EXPECT_EQ(cloud.m_Log, (std::vector<std::wstring>{
                                   L"Lift 00000001000000000000000000000000 already included in group Inner",
                                   L"Lift 00000005000000000000000000000000 from group G2 not defined in structure",
                                   L"Lift 00000004000000000000000000000000 already included in group G2",
                                   L"Lift 00000002000000000000000000000000 from group GB not defined in structure",
                               }));

        // After the load the lookups search the room as it is now.
        EXPECT_EQ(a->FindLift(Guid(L"00000001000000000000000000000000"))->m_Name, L"L1");
        EXPECT_EQ(a->FindLift(Guid(L"00000005000000000000000000000000")), nullptr);
        EXPECT_EQ(b->FindIcon(Guid(L"00000002000000000000000000000000")), nullptr);
        EXPECT_EQ(a->FindIcon(Guid(L"00000001000000000000000000000000")), a->m_RootGroup.SubGroups[0]->SubGroups[0]->Icons[0]);
        CHomeB* home = b->Street(0)->Home(0);
        CLiftB* moved = home->CreateLift();
        moved->m_Name = L"L6";
        moved->m_GUID = Guid(L"00000006000000000000000000000000");
        home->m_Child.push_back(moved);
        EXPECT_EQ(b->FindLift(moved->m_GUID), moved);
        CGroupB* gb = b->m_RootGroup.SubGroups[0];
        CLiftInGroup* icon = gb->CreateLiftInGroup();
        icon->GUID = moved->m_GUID;
        icon->Lift = moved;
        gb->Icons.push_back(icon);
        // push_back puts the icon at the end whatever its GUID, so Sort follows to keep the GUID
        // order that the load set up.
        gb->Icons.Sort();
        EXPECT_EQ(b->FindIcon(moved->m_GUID), icon);
    }
}
