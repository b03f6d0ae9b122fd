// The structure tree's rules over a fixture structure: the labels, pictures and order of the
// items, the menus of every node kind in every mode with their conditions, the coordinates
// from the clipboard, the conversions, and the checks, texts and walks of the editing and
// bulk commands.
#include "test_model_support.h"
#include "tree/TreeConv.h"
#include "tree/TreeRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace TAVRCloud;

namespace {

std::string ReadFixture(const char* name)
{
    std::ifstream f(std::string(TAVR_TEST_DATA) + "/tree/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class TreeRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::LoadTables();
        g_StringENU = true;
        root = modeltest::Load(ReadFixture("struct.xml"));
        team = root->m_team;
        team->SetStruct();
        bRoom = team->Punct(0);
        aRoom = team->Punct(1);
        team->SetCurPult(aRoom);
    }
    void TearDown() override
    {
        CCloud::s_Main = nullptr;
        g_StringENU = false;
    }
    CStreet* StreetOf(CPunct* room, size_t i) { return room->Street(i); }
    CLift* LiftNamed(const wchar_t* id)
    {
        for (CLiftB* l : team->m_LiftList)
            if (l->m_ID == id)
                return static_cast<CLift*>(l);
        return nullptr;
    }

    modeltest::RecordingHost host;
    std::unique_ptr<CCloud> root;
    CTeam* team = nullptr;
    CPunct* aRoom = nullptr;
    CPunct* bRoom = nullptr;
};

std::vector<std::string> Labels(const CTreeItemSpec& item)
{
    std::vector<std::string> v;
    for (const CTreeItemSpec& c : item.children)
        v.push_back(c.label.ToStr());
    return v;
}

}  // namespace

TEST_F(TreeRules, TheTreeIsSortedByLabelAtEveryLevel)
{
    const CTreeItemSpec tree = CStructTree::Build(*team);
    EXPECT_EQ(tree.node, team);
    EXPECT_EQ(tree.image, treeimg::none);
    // Character codes: upper-case Latin before lower-case, Cyrillic after Latin.
    EXPECT_EQ(Labels(tree), (std::vector<std::string>{"Room A", "b room"}));
    const CTreeItemSpec& a = tree.children[0];
    EXPECT_EQ(a.image, treeimg::punct);
    EXPECT_EQ(Labels(a), (std::vector<std::string>{"Lenina", "Мира"}));
    EXPECT_EQ(a.children[0].image, treeimg::street);
    EXPECT_EQ(Labels(a.children[0]), (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(a.children[0].children[0].image, treeimg::home);
    // Lifts are labelled with name, " - ", ID and the network address.
    const CTreeItemSpec& five = a.children[0].children[1];
    ASSERT_EQ(five.children.size(), 2u);
    EXPECT_EQ(five.children[0].node->m_Name, L"1");
    EXPECT_EQ(five.children[0].label, static_cast<CLift*>(five.children[0].node)->AdrTree());
    EXPECT_EQ(five.children[0].label.Left(5), L"1 - 7");
    EXPECT_EQ(five.children[1].label.Left(7), L"2 - 12a");
}

TEST_F(TreeRules, LiftPicturesFollowKindAndGroupPlacement)
{
    // Room B shows display groups; only lift A has an icon there.
    EXPECT_EQ(CStructTree::IconLift(*LiftNamed(L"20")), treeimg::travelatorMap);
    EXPECT_EQ(CStructTree::IconLift(*LiftNamed(L"21")), treeimg::lift);  // kind 7 is drawn as a lift
    EXPECT_EQ(CStructTree::IconLift(*LiftNamed(L"12a")), treeimg::escalator);
    EXPECT_EQ(CStructTree::IconLift(*LiftNamed(L"3")), treeimg::hoist);
    EXPECT_EQ(CStructTree::IconLift(*LiftNamed(L"7")), treeimg::lift);
    // The same icon in a room laid out by streets does not count.
    bRoom->SetTypViewLift(CPunctB::viewStreets);
    EXPECT_EQ(CStructTree::IconLift(*LiftNamed(L"20")), treeimg::travelator);
}

TEST(TreeMenu, ViewSubmenuOffersTheOtherKinds)
{
    const struct
    {
        int typ;
        bool twoCol, groups;
        int mode;
        std::vector<int> items;
    } cases[] = {
        {7, false, false, 2, {30001, 30002}},
        {7, false, true, 3, {30001, 30002, 29030}},
        {6, false, false, 1, {30003, 30002}},
        {6, true, false, 1, {30003, 30001}},
        {6, true, true, 3, {30003, 30001, 29030}},
        {5, false, true, 2, {30001, 30002, 30003}},
        {2, false, true, 3, {30001, 30002, 30003}},
        {2, false, true, 2, {30001, 30002, 30003, 29030}},
        {2, false, false, 2, {30001, 30002, 30003}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTreeMenu::ViewItems(c.typ, c.twoCol, c.groups, c.mode), c.items)
            << c.typ << " " << c.twoCol << " " << c.groups << " " << c.mode;
}

namespace {

constexpr int V = CTreeMenuEntry::s_ViewMenu;
constexpr int S = CTreeMenuEntry::s_Separator;

std::vector<int> Ids(const std::vector<CTreeMenuEntry>& m)
{
    std::vector<int> v;
    for (const CTreeMenuEntry& e : m)
        v.push_back(e.id);
    return v;
}

}  // namespace

TEST(TreeMenu, EveryKindModeAndCondition)
{
    // mode: 1 settings, 2 work, 3 administrator; kind: 0 empty space, 1 room, 2 street,
    // 3 house, 4 lift (work mode: the lift's own work menu, none of the tree's).
    using Cond = std::function<void(CTreeMenuCond&)>;
    const Cond none = [](CTreeMenuCond&) {};
    const struct
    {
        const char* name;
        int kind, mode;
        Cond cond;
        std::vector<int> ids;
    } cases[] = {
        {"space admin", 0, 3, none, {30093}},
        {"space settings", 0, 1, none, {}},
        {"space work", 0, 2, none, {}},
        {"room admin one room", 1, 3, none, {V, 30091, 30092, 30093, S, 30095, 30096}},
        {"room admin two rooms", 1, 3, [](CTreeMenuCond& c) { c.rooms = 2; },
         {V, 30091, 30092, 30093, 30094, S, 30095, 30096}},
        {"room settings", 1, 1, none, {V, 30092}},
        {"room work", 1, 2, none, {V, 30117, S, 30092}},
        {"room work DisGrad", 1, 2, [](CTreeMenuCond& c) { c.disGrad = true; }, {V, 30092}},
        {"street admin streets", 2, 3, none, {30129, 30130, 30131, S, 30095, 30096, S, 30127, 30128, S, 30132}},
        {"street admin groups", 2, 3, [](CTreeMenuCond& c) { c.typView = 5; },
         {30129, 30130, 30131, S, 30095, 30096, S, 30127, 30128, S, 30132, 29033}},
        {"street admin groups placed", 2, 3, [](CTreeMenuCond& c) { c.typView = 5; c.inGroup = true; },
         {30129, 30130, 30131, S, 30095, 30096, S, 30127, 30128, S, 30132}},
        {"street settings streets", 2, 1, none, {}},
        {"street settings groups", 2, 1, [](CTreeMenuCond& c) { c.typView = 5; }, {29033}},
        {"street settings placed", 2, 1, [](CTreeMenuCond& c) { c.typView = 5; c.inGroup = true; }, {}},
        {"street work", 2, 2, none, {30119}},
        {"street work DisGrad", 2, 2, [](CTreeMenuCond& c) { c.disGrad = true; }, {}},
        {"house admin bare", 3, 3, none, {30135, 30136, 30137, S, 30095, 30096, S, 30127, 30128, S, 30138, S, 30139}},
        {"house admin everything", 3, 3,
         [](CTreeMenuCond& c) {
             c.homeLiftAccess = 1;
             c.lastInsertedAccess = true;
             c.typView = 5;
             c.coordSet = true;
             c.netZevr = true;
         },
         {30133, 30134, 30135, 30136, 30137, S, 30095, 30096, S, 30127, 30128, S, 30138, 29032, S, 30139, 30140}},
        {"house settings streets", 3, 1, none, {}},
        {"house settings groups", 3, 1, [](CTreeMenuCond& c) { c.typView = 5; }, {29032}},
        {"house settings placed", 3, 1, [](CTreeMenuCond& c) { c.typView = 5; c.inGroup = true; }, {}},
        {"house work", 3, 2, none, {30142, S, 30118}},
        {"house work coordinates DisGrad", 3, 2, [](CTreeMenuCond& c) { c.coordSet = true; c.disGrad = true; },
         {30140, 30142}},
        {"lift admin streets", 4, 3, none, {30143, 30147, 30144, 30148, 30149, S, 30150, 30151, S, 30139}},
        {"lift admin groups placed direct coords", 4, 3,
         [](CTreeMenuCond& c) {
             c.typView = 5;
             c.inGroup = true;
             c.direct = true;
             c.coordSet = true;
         },
         {30143, 30146, 30147, 30144, 30148, 30149, S, 30150, 30151, S, 30152, 30153, 30154, S, 30139, 30140}},
        {"lift admin groups not placed", 4, 3, [](CTreeMenuCond& c) { c.typView = 5; },
         {30143, 30147, 30144, 29031, 30148, 30149, S, 30150, 30151, S, 30139}},
        {"lift settings no rights", 4, 1, none, {30161}},
        {"lift settings rights custom coords", 4, 1,
         [](CTreeMenuCond& c) {
             c.isCustom = true;
             c.right10 = c.right16 = c.right18 = c.right21 = true;
             c.coordSet = true;
         },
         {30145, 30155, 30156, 30157, 30161, 30162, S, 30140}},
        {"lift settings groups not placed", 4, 1, [](CTreeMenuCond& c) { c.typView = 5; }, {29031, 30161}},
        {"lift settings groups placed", 4, 1, [](CTreeMenuCond& c) { c.typView = 5; c.inGroup = true; },
         {30146, S, 30161}},
        {"lift work", 4, 2, none, {}},
    };
    for (const auto& c : cases)
    {
        CTreeMenuCond cond;
        cond.typView = 6;
        c.cond(cond);
        EXPECT_EQ(Ids(CTreeMenu::Items(c.kind, c.mode, cond)), c.ids) << c.name;
    }
}

TEST(TreeMenu, LabelsAndCommands)
{
    modeltest::LoadTables();
    g_StringENU = true;
    EXPECT_EQ(CTreeMenu::Label(30127), L"Include all lifts in dispatch control...");
    EXPECT_EQ(CTreeMenu::Label(30128), L"Exclude all lifts from dispatch control...");
    EXPECT_EQ(CTreeMenu::Label(30093), L"Insert control room");
    g_StringENU = false;
    CTreeMenuCond c;
    c.typView = 7;
    c.groupsPermitted = true;
    EXPECT_EQ(CTreeMenu::Commands(CTreeMenu::Items(1, 1, c)), (std::vector<int>{30001, 30002, 29030, 30092}));
}

TEST_F(TreeRules, ConditionsAreReadFromTheModel)
{
    CLift* a = LiftNamed(L"20");
    CLift* b = LiftNamed(L"21");
    team->SetCurPult(bRoom);
    CTreeMenuCond c = CTreeMenu::Conditions(a, *team, nullptr, true, false);
    EXPECT_EQ(c.rooms, 2);
    EXPECT_EQ(c.typView, 5);
    EXPECT_TRUE(c.inGroup);
    EXPECT_TRUE(c.groupsPermitted);
    EXPECT_FALSE(c.coordSet);
    c = CTreeMenu::Conditions(b, *team, nullptr, true, false);
    EXPECT_FALSE(c.inGroup);
    // Rights are those of the user on the lift's groups: right 16 on group 3 (bit 4).
    host.rights[16] = 4;
    c = CTreeMenu::Conditions(b, *team, nullptr, false, true);
    EXPECT_TRUE(c.right16);
    EXPECT_FALSE(c.right18);
    EXPECT_TRUE(c.isCustom);
    CHome* arbat1 = bRoom->Street(0)->Home(0);
    EXPECT_TRUE(CTreeMenu::Conditions(arbat1, *team, nullptr, false, false).inGroup);
    EXPECT_TRUE(CTreeMenu::Conditions(bRoom->Street(0), *team, nullptr, false, false).inGroup);

    team->SetCurPult(aRoom);
    CHome* five = aRoom->Street(1)->Home(0);
    CHome* three = aRoom->Street(1)->Home(1);
    c = CTreeMenu::Conditions(five, *team, nullptr, false, false);
    EXPECT_TRUE(c.coordSet);
    EXPECT_EQ(c.homeLiftAccess, 2u);  // the first non-empty mask of the house
    EXPECT_FALSE(c.netZevr);
    EXPECT_FALSE(c.lastInsertedAccess);
    c = CTreeMenu::Conditions(three, *team, LiftNamed(L"7"), false, false);
    EXPECT_EQ(c.homeLiftAccess, 2u);  // none in the house: the street's first
    EXPECT_TRUE(c.netZevr);
    EXPECT_TRUE(c.lastInsertedAccess);
    EXPECT_FALSE(CTreeMenu::Conditions(three, *team, LiftNamed(L"3"), false, false).lastInsertedAccess);
    // A lift without coordinates of its own takes its house's.
    EXPECT_TRUE(CTreeMenu::Conditions(LiftNamed(L"7"), *team, nullptr, false, false).coordSet);
    EXPECT_FALSE(CTreeMenu::Conditions(LiftNamed(L"3"), *team, nullptr, false, false).coordSet);
    team->DisGrad = 1;
    EXPECT_TRUE(CTreeMenu::Conditions(aRoom, *team, nullptr, false, false).disGrad);
}

TEST(TreeCoord, ClipboardTexts)
{
    const struct
    {
        std::string text;
        bool ok;
        double lat, lon;
    } cases[] = {
        {"55.7558, 37.6173", true, 55.7558, 37.6173},
        {"  55.7558  ,  37.6173  ", true, 55.7558, 37.6173},
        {"-33.5,-70.25", true, -33.5, -70.25},
        {"55.7558 37.6173", false, 0, 0},
        {",55.7558, 37.6173", false, 0, 0},
        {"90, 37", false, 0, 0},
        {"-90, 37", false, 0, 0},
        {"55, 180", false, 0, 0},
        {"55, -180", false, 0, 0},
        {"55a, 37", false, 0, 0},
        {"55, 37x", false, 0, 0},
        {"55,", false, 0, 0},
        {"nan, 37", false, 0, 0},
        {"55, 37, 12", false, 0, 0},
        {std::string(81, '1'), false, 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto r = CTreeCoord::Parse(c.text);
        ASSERT_EQ(r.has_value(), c.ok) << c.text;
        if (r)
        {
            EXPECT_DOUBLE_EQ(r->first, c.lat);
            EXPECT_DOUBLE_EQ(r->second, c.lon);
        }
    }
}

TEST(TreeConv, TextsRectanglesPointsColours)
{
    const DBString cyr(L"АБВГДЕЖЗИК");
    EXPECT_EQ(ToWxString(cyr).length(), 10u);
    EXPECT_EQ(ToDBString(ToWxString(cyr)), cyr);
    EXPECT_TRUE(ToWxString(DBString()).empty());
    const wxRect r = ToWxRect(CRect(10, 20, 110, 70));
    EXPECT_EQ(r, wxRect(10, 20, 100, 50));
    // A rectangle taken from a window and given back keeps its size (it used to lose a
    // pixel of width and height every round).
    CRect c = ToCRect(wxRect(10, 20, 100, 50));
    for (int i = 0; i < 5; ++i)
        c = ToCRect(ToWxRect(c));
    EXPECT_EQ(c.left, 10);
    EXPECT_EQ(c.top, 20);
    EXPECT_EQ(c.right, 110);
    EXPECT_EQ(c.bottom, 70);
    const TAVRCloud::CPoint p = ToCPoint(wxPoint(-3, 7));
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 7);
    EXPECT_EQ(ToWxColour(0x0000FFu), wxColour(255, 0, 0));
    EXPECT_EQ(ToWxColour(0xFF0000u), wxColour(0, 0, 255));
    EXPECT_EQ(ToWxColour(0xFFFFFFFFu), wxColour(255, 255, 255, 255));
}

TEST_F(TreeRules, DeleteRefusalsAndQuestions)
{
    CStreet* lenina = aRoom->Street(1);
    CStreet* mira = aRoom->Street(0);
    CHome* nine = mira->Home(0);
    EXPECT_EQ(CTreeEdit::DeleteRefusal(aRoom), 30106);
    EXPECT_EQ(CTreeEdit::DeleteRefusal(lenina), 30107);
    EXPECT_EQ(CTreeEdit::DeleteRefusal(lenina->Home(0)), 30108);
    EXPECT_EQ(CTreeEdit::DeleteRefusal(nine), 0);
    EXPECT_EQ(CTreeEdit::DeleteRefusal(LiftNamed(L"7")), 0);
    EXPECT_EQ(CTreeEdit::DeleteQuestion(nine), L"Delete 9 ?");
    // The last control room of a team stays, without a message.
    auto empty = modeltest::Load("<PULT Name=\"T\" IdDB=\"1\"><DISP Name=\"Only\" IdDB=\"2\"/></PULT>");
    EXPECT_EQ(CTreeEdit::DeleteRefusal(empty->m_team->Punct(0)), -1);
    CCloud::s_Main = root.get();
}

TEST_F(TreeRules, DropsClashesAndQuestions)
{
    CStreet* lenina = aRoom->Street(1);
    CStreet* arbat = bRoom->Street(0);
    CHome* five = lenina->Home(0);
    CHome* three = lenina->Home(1);
    CLift* seven = LiftNamed(L"7");
    // A target takes the armed node of the level below it, not its own parent.
    EXPECT_EQ(CTreeEdit::Dropped(three, seven, nullptr, nullptr), three);
    EXPECT_EQ(CTreeEdit::Dropped(five, seven, nullptr, nullptr), nullptr);
    EXPECT_EQ(CTreeEdit::Dropped(arbat, seven, five, nullptr), arbat);
    EXPECT_EQ(CTreeEdit::Dropped(bRoom, nullptr, five, lenina), bRoom);
    EXPECT_EQ(CTreeEdit::Dropped(aRoom, nullptr, nullptr, lenina), nullptr);
    EXPECT_EQ(CTreeEdit::Dropped(seven, seven, five, lenina), nullptr);
    // House "3" holds a lift named "1" already.
    EXPECT_EQ(CTreeEdit::DropClash(seven, three), L"1 - repeated definition lift");
    EXPECT_EQ(CTreeEdit::DropClash(LiftNamed(L"12a"), three), L"");
    EXPECT_EQ(CTreeEdit::DropClash(five, lenina), L"5 - repeated definition home in street");
    EXPECT_EQ(CTreeEdit::DropClash(lenina, aRoom), L"Lenina - repeated definition street");
    EXPECT_EQ(CTreeEdit::MoveQuestion(five, arbat), L"Move house " + five->Adr() + L" to " + arbat->Adr() + L" ?");
    EXPECT_EQ(CTreeEdit::MoveQuestion(lenina, bRoom), L"Move street " + lenina->Adr() + L" to b room ?");
    EXPECT_EQ(CTreeEdit::MoveQuestion(seven, three), L"Move the Lift " + seven->Adr() + L" to " + three->Adr() + L" ?");
}

TEST_F(TreeRules, NewLiftNumbersMasksColoursAndJournalTexts)
{
    // "ID" texts 7, 12a, 3, 20, 21: the largest leading number plus one.
    EXPECT_EQ(CTreeEdit::NextLiftID(*team), L"22");
    auto bare = modeltest::Load("<PULT Name=\"T\" IdDB=\"1\"><DISP Name=\"R\" IdDB=\"2\"/></PULT>");
    EXPECT_EQ(CTreeEdit::NextLiftID(*bare->m_team), L"1");
    // The largest ID an int holds is followed by the next number, not by a negative one.
    auto top = modeltest::Load("<PULT Name=\"T\" IdDB=\"1\"><DISP Name=\"R\" IdDB=\"2\"><STREET Name=\"S\" IdDB=\"3\">"
                               "<HOME Name=\"H\" IdDB=\"4\"><LIFT Name=\"1\" ID=\"2147483647\" IdDB=\"5\" "
                               "GUID=\"11111111111111111111111111111111\" Access=\"1\"/></HOME></STREET></DISP></PULT>");
    EXPECT_EQ(CTreeEdit::NextLiftID(*top->m_team), L"2147483648");
    CCloud::s_Main = root.get();

    CStreet* lenina = aRoom->Street(1);
    CHome* five = lenina->Home(0);
    // Masks of Lenina's lifts: 2, 3, 0.
    EXPECT_EQ(CTreeEdit::IncludeLeaveOut(lenina), 0u);
    EXPECT_EQ(CTreeEdit::ExcludeLeaveOut(lenina), ~3u);
    EXPECT_EQ(CTreeEdit::IncludeLeaveOut(five), 2u);
    EXPECT_EQ(CTreeEdit::ExcludeLeaveOut(five), ~3u);
    CHome* nine = aRoom->Street(0)->Home(0);
    EXPECT_EQ(CTreeEdit::IncludeLeaveOut(nine), ~0u);
    EXPECT_EQ(CTreeEdit::ExcludeLeaveOut(nine), ~0u);
    EXPECT_EQ(CTreeEdit::LiftsBelow(aRoom).size(), 3u);
    EXPECT_EQ(CTreeEdit::LiftsBelow(team).size(), 0u);

    EXPECT_EQ(CTreeEdit::StreetColor(*aRoom), 200u | 220u << 8 | 240u << 16);
    static_cast<CStreet*>(aRoom->Street(0))->Fon = 0x123456;  // Мира has no lifts: not laid out
    EXPECT_EQ(CTreeEdit::StreetColor(*aRoom), 200u | 220u << 8 | 240u << 16);
    EXPECT_EQ(CTreeEdit::StreetColor(*bRoom), 0u);  // Arbat has no colour of its own

    EXPECT_EQ(CTreeEdit::GradOffText(aRoom), L"Gradual shutdowns Room A");
    EXPECT_EQ(CTreeEdit::GradOffText(lenina), L"Gradual shutdowns Lenina,Room A");
    EXPECT_EQ(CTreeEdit::GradOffText(five), L"Gradual shutdowns 5,Lenina,Room A");
}
