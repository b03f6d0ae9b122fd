// Display groups: placing a house or street as a row of icons (a lift stands in at most one
// group of its control room), pictures, and carrying local groups over to a fresh structure.
#include "layout/GroupPlace.h"
#include "test_layout_fixture.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;
using layouttest::LiftAt;

namespace {

struct Icon
{
    std::wstring lift;
    int x, y;
    bool operator==(const Icon& o) const { return lift == o.lift && x == o.x && y == o.y; }
};

std::vector<Icon> Icons(const CGroupB* g)
{
    std::vector<Icon> out;
    for (const CLiftInGroup* i : g->Icons)
        out.push_back(Icon{i->Lift ? std::wstring(i->Lift->m_Name) : L"?", i->Point.x, i->Point.y});
    return out;
}

// How many icons of each lift the whole control room holds.
std::map<std::wstring, int> IconCount(const CGroupArray& groups)
{
    std::map<std::wstring, int> n;
    for (const CGroupB* g : groups)
    {
        for (const CLiftInGroup* i : g->Icons)
            ++n[i->Lift->m_Name];
        for (auto& [k, v] : IconCount(g->SubGroups))
            n[k] += v;
    }
    return n;
}

class GroupPlace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cloud.LoadFixture("groups.xml");
        room = cloud.Room(0);
        street = static_cast<CStreetB*>(room->m_Child[0]);
        target = room->m_RootGroup.SubGroups[1];
    }
    CHomeB* Home(size_t i) const { return static_cast<CHomeB*>(street->m_Child[i]); }

    layouttest::Cloud cloud;
    CPunctB* room = nullptr;
    CStreetB* street = nullptr;
    CGroupB* target = nullptr;
};

}  // namespace

TEST_F(GroupPlace, HouseRowSkipsLiftsThatAlreadyHaveAnIcon)
{
    // Lift 2 stands in group "Placed": the row of house 1 holds lifts 1 and 3 only.
    EXPECT_TRUE(CGroupPlace::HasIcon(room, LiftAt(room, 0, 0, 1)));
    EXPECT_EQ(CGroupPlace::RowWidth(Home(0), 32), 64);
    std::vector<CLiftB*> placed;
    EXPECT_EQ(CGroupPlace::PlaceHome(target, CPoint{10, 20}, 32, Home(0), &placed), 2);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->m_Name, L"1");
    EXPECT_EQ(placed[1]->m_Name, L"3");
    EXPECT_EQ(Icons(target), (std::vector<Icon>{{L"1", 10, 20}, {L"3", 42, 20}}));
    for (const CLiftInGroup* i : target->Icons)
        EXPECT_TRUE(i->m_Modify);
    // Placing the house again places nothing: every lift has its icon now.
    EXPECT_EQ(CGroupPlace::RowWidth(Home(0), 32), 0);
    EXPECT_EQ(CGroupPlace::PlaceHome(target, CPoint{10, 60}, 32, Home(0), nullptr), 0);
    EXPECT_EQ(target->Icons.size(), 2u);
}

TEST_F(GroupPlace, StreetRowSkipsPlacedLiftsAndKeepsTheHouseGap)
{
    // House 1: lifts 1 and 3 (2 placed); house 2: lift 5 (4 stands in "Inner"); house 3: 6.
    EXPECT_EQ(CGroupPlace::RowWidth(street, 32), 2 * 32 + 8 + 32 + 8 + 32);
    std::vector<CLiftB*> placed;
    EXPECT_EQ(CGroupPlace::PlaceStreet(target, CPoint{4, 4}, 32, street, &placed), 4);
    EXPECT_EQ(Icons(target), (std::vector<Icon>{{L"1", 4, 4}, {L"3", 36, 4}, {L"5", 76, 4}, {L"6", 116, 4}}));
    for (auto& [lift, n] : IconCount(room->m_RootGroup.SubGroups))
        EXPECT_EQ(n, 1) << lift;
    EXPECT_EQ(IconCount(room->m_RootGroup.SubGroups).size(), 6u);

    // The document holds each lift once: a reload reports no lift "already included".
    std::string xml;
    cloud.XMLStr(xml);
    layouttest::Cloud again;
    again.XMLLoadStr(xml.c_str());
    EXPECT_TRUE(again.m_Log.empty()) << (again.m_Log.empty() ? "" : DBString(again.m_Log[0]).ToStr());
    EXPECT_EQ(IconCount(again.Room(0)->m_RootGroup.SubGroups).size(), 6u);
    EXPECT_EQ(again.Room(0)->m_RootGroup.SubGroups[1]->Icons.size(), 4u);
}

TEST(LayoutGroup, PicturesLoadOrAreLogged)
{
    layouttest::Cloud cloud;
    cloud.LoadFixture("groups.xml");
    CPunctB* room = cloud.Room(0);
    auto* placed = dynamic_cast<CGroup*>(room->m_RootGroup.SubGroups[0]);
    auto* target = dynamic_cast<CGroup*>(room->m_RootGroup.SubGroups[1]);
    auto* inner = dynamic_cast<CGroup*>(target->SubGroups[0]);
    ASSERT_TRUE(placed && target && inner);
    placed->FileMap = L"/plans/ok.bmp";
    inner->FileMap = L"/plans/missing.bmp";
    const CGroup::LoadPicture old = CGroup::s_LoadPicture;
    CGroup::s_LoadPicture = [](const DBString& path, wxBitmap&) { return path == L"/plans/ok.bmp"; };
    CGroup::PrepareMap(room);
    CGroup::s_LoadPicture = old;
    EXPECT_TRUE(placed->m_bMap);
    EXPECT_FALSE(target->m_bMap);  // no picture file: nothing loaded, nothing logged
    EXPECT_FALSE(inner->m_bMap);
    EXPECT_EQ(cloud.m_Log, std::vector<std::wstring>{L"Error load BMP file /plans/missing.bmp"});
}

TEST(LayoutGroup, LocalGroupsAndPointsAreCarriedOver)
{
    auto G = [](int n) {
        char b[40];
        std::snprintf(b, sizeof b, "%08X000000000000000000000000", n);
        return std::string(b);
    };
    auto lift = [&](int n) {
        return "<LIFT Name=\"" + std::to_string(n) + "\" GUID=\"" + G(n) + "\" IdDB=\"" + std::to_string(400 + n) + "\"/>";
    };
    auto icon = [&](int n, const char* pt) { return "<LIFT GUID=\"" + G(n) + "\" Point=\"" + pt + "\"/>"; };
    std::string lifts;
    for (int n = 1; n <= 6; ++n)
        lifts += lift(n);
    const std::string fresh = "<TAVRCLOUD><PULT><DISP Name=\"R\" IdDB=\"100\"><STREET Name=\"S\"><HOME Name=\"H\">" +
                              lifts + "</HOME></STREET>" +
                              "<GROUP Name=\"Server\" Number=\"1\" Rect=\"0,0,10,10\" IdDB=\"500\">" + icon(3, "0,0") +
                              "</GROUP>" + "<GROUP Name=\"Other\" Number=\"2\" IdDB=\"501\">" + icon(4, "1,1") +
                              "</GROUP></DISP></PULT></TAVRCLOUD>";
    const std::string cached =
        "<TAVRCLOUD><PULT><DISP Name=\"R\" IdDB=\"100\" SizeLiftGrp=\"40,40\" TypViewLift=\"5\" SpeakGDP=\"0\">"
        "<STREET Name=\"S\"><HOME Name=\"H\">" + lifts + lift(9) + "</HOME></STREET>" +
        "<GROUP Name=\"Moved\" Number=\"1\" Rect=\"5,6,300,200\" Color=\"1,2,3\" IdDB=\"500\">" + icon(3, "50,60") +
        icon(4, "70,80") + icon(1, "90,90") + "</GROUP>" +
        "<GROUP Name=\"Local\" Number=\"8\" Rect=\"300,0,500,200\">" + icon(2, "10,10") + icon(5, "20,20") +
        icon(9, "30,30") + "<GROUP Name=\"LocalSub\" Number=\"9\" Rect=\"1,1,50,50\">" + icon(6, "7,7") +
        "</GROUP></GROUP></DISP></PULT></TAVRCLOUD>";
    layouttest::Cloud now;
    now.XMLLoadStr(fresh.c_str());
    layouttest::Cloud old;
    old.XMLLoadStr(cached.c_str());
    CPunctB* room = now.Room(0);
    CGroup::MoveSettings(room, old.Room(0));

    EXPECT_EQ(room->SizeLiftGrpX, 40);
    EXPECT_EQ(room->GetTypViewLift(), CPunctB::viewGroups);
    EXPECT_EQ(room->SpeakGDP, 0);
    CGroupArray& top = room->m_RootGroup.SubGroups;
    ASSERT_EQ(top.size(), 3u);
    // The server's group takes the cached name, frame and colour, the cached point of its
    // icon, and the cached icon of lift 1, which stands in no group; lift 4 stands in "Other".
    EXPECT_EQ(top[0]->m_Name, L"Moved");
    EXPECT_EQ(top[0]->Rect, CRect(5, 6, 300, 200));
    EXPECT_EQ(top[0]->Color, 0x030201u);
    EXPECT_EQ(Icons(top[0]), (std::vector<Icon>{{L"1", 90, 90}, {L"3", 50, 60}}));  // GUID order
    EXPECT_EQ(Icons(top[1]), (std::vector<Icon>{{L"4", 1, 1}}));
    // The group made locally comes back without the icon of the lift that no longer exists.
    EXPECT_EQ(top[2]->m_Name, L"Local");
    EXPECT_EQ(top[2]->Number, 8);
    EXPECT_EQ(Icons(top[2]), (std::vector<Icon>{{L"2", 10, 10}, {L"5", 20, 20}}));
    ASSERT_EQ(top[2]->SubGroups.size(), 1u);
    EXPECT_EQ(Icons(top[2]->SubGroups[0]), (std::vector<Icon>{{L"6", 7, 7}}));
    EXPECT_NE(dynamic_cast<CGroup*>(top[2]->SubGroups[0]), nullptr);

    // Everything travels with the document and loads back with each lift once.
    std::string xml;
    now.XMLStr(xml);
    layouttest::Cloud again;
    again.XMLLoadStr(xml.c_str());
    EXPECT_TRUE(again.m_Log.empty());
    EXPECT_EQ(Icons(again.Room(0)->m_RootGroup.SubGroups[2]->SubGroups[0]), (std::vector<Icon>{{L"6", 7, 7}}));
}

TEST(LayoutGroup, CopyDropsLiftsThatStandInAnotherGroup)
{
    layouttest::Cloud cloud;
    cloud.LoadFixture("groups.xml");
    CPunctB* room = cloud.Room(0);
    // A copy of "Placed" (lift 2) and "Target" (its sub-group holds lift 4) into a new group:
    // both lifts stand in a group already, so only the sub-group's frame is copied.
    std::unique_ptr<CGroupB> g(room->CreateGroup());
    CGroupB* copy = g.get();
    room->m_RootGroup.SubGroups.push_back(g.release());
    copy->XMLAddG();
    CGroup::Copy(copy, room->m_RootGroup.SubGroups[0]);
    CGroup::Copy(copy, room->m_RootGroup.SubGroups[1]);
    EXPECT_TRUE(copy->Icons.empty());
    ASSERT_EQ(copy->SubGroups.size(), 1u);
    EXPECT_EQ(copy->SubGroups[0]->m_Name, L"Inner");
    EXPECT_EQ(copy->SubGroups[0]->Number, 3);
    EXPECT_TRUE(copy->SubGroups[0]->Icons.empty());
}
