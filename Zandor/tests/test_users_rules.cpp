// The rules of the users window over a small team (tests/data/users/team.xml): the mask
// helpers and the one rights rule, heirs two levels deep and circular heirs, the packing
// of a user's flag word and the user dialog's checks, the rights grids' click rules, the
// add-right offer, the lifts a user reaches, default profiles, menus and labels.
#include "cmodel/AccessRule.h"
#include "test_model_support.h"
#include "users/UserRules.h"

#include <fstream>
#include <sstream>

using namespace modeltest;
using namespace users;
using TAVRCloud::RootA;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class UsersRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadTables();
        root = Load(ReadFile(std::string(TAVR_TEST_DATA) + "/users/team.xml"));
        team = root->m_team;
        ASSERT_NE(team, nullptr);
    }

    CUserTeam* U(const wchar_t* name) { return team->m_TabUser.Find(name); }

    RecordingHost host;
    std::unique_ptr<CCloud> root;
    CTeam* team = nullptr;
};

std::string Attr(const TAVRCloud::CNodeB& node, const char* name)
{
    xmlChar* v = xmlGetProp(node.XMLNodeG(), BAD_CAST name);
    std::string s = v ? reinterpret_cast<const char*>(v) : "<absent>";
    xmlFree(v);
    return s;
}

}  // namespace

TEST(UsersMasks, GroupBitAndTheImplicationSets)
{
    const struct
    {
        int number;
        unsigned bit;
    } bits[] = {{1, 0x1u}, {5, 0x10u}, {32, 0x80000000u}, {33, 0x1u}, {0, 0x80000000u}};
    for (const auto& b : bits)
        EXPECT_EQ(rights::GroupBit(b.number), b.bit) << b.number;

    EXPECT_EQ(rights::Implied(rights::s_Management), 0x7555F8u);
    EXPECT_EQ(rights::Implied(rights::s_Setting), 0x7FFFFAu);
    // Each change right implies its view right and nothing else.
    for (int t : {9, 11, 13, 15, 17, 19})
        EXPECT_EQ(rights::Implied(t), 1u << (t - 1)) << t;
    EXPECT_EQ(rights::Implied(0), 0u);
    EXPECT_EQ(rights::GrantedBy(23), 0u);
    EXPECT_EQ(rights::Implied(rights::s_Setting) & ~rights::Implied(rights::s_Management), 0xAAA02u);

    // Management on group 1 of a lift in groups 1 and 3: every right management implies.
    unsigned masks[23] = {};
    masks[1] = 0x1;
    EXPECT_EQ(rights::Granted(masks, 0x5), rights::Implied(1) | 0x2u);
    EXPECT_FALSE(rights::Holds(masks, 0x4, 3));  // no shared group
}

TEST(UsersMasks, ClearingARightType)
{
    // Taking access to group 3 takes every right on it; taking one right only that mask.
    RootA::typAccess access0 = RootA::AccessRead;
    TAVRCloud::UserA u;
    u.Access[0] = 7;
    u.Access[5] = 4;
    u.ClrTypAccess(access0, 3);
    EXPECT_EQ(u.Access[0], 3u);
    EXPECT_EQ(u.Access[5], 0u);

    TAVRCloud::UserA v;
    v.Access[0] = v.Access[6] = v.Access[7] = 2;
    v.ClrTypAccess(RootA::AccessOff, 2);
    EXPECT_EQ(v.Access[6], 0u);
    EXPECT_EQ(v.Access[0], 2u);
    EXPECT_EQ(v.Access[7], 2u);
}

TEST_F(UsersRules, HeirChainTwoLevelsDeepAndCircularHeirsRefused)
{
    CUserTeam* boss = U(L"boss");
    CUserTeam* deputy = U(L"deputy");
    CUserTeam* clerk = U(L"clerk");
    ASSERT_TRUE(boss && deputy && clerk);
    EXPECT_EQ(clerk->LevelInherit(), 2);
    unsigned chain[23];
    ChainMasks(*clerk, chain);
    EXPECT_EQ(chain[0], 7u);   // 1 | 2 | 4
    EXPECT_EQ(chain[6], 2u);
    EXPECT_EQ(chain[21], 1u);  // the top prototype's right reaches two levels down
    EXPECT_TRUE(Inherited(*clerk, 0, 3));
    EXPECT_FALSE(Inherited(*clerk, 0, 1));  // its own bit only

    // The loaded circle is cut: one of the two is independent.
    CUserTeam* a = U(L"loopA");
    CUserTeam* b = U(L"loopB");
    EXPECT_TRUE((a->m_Src == nullptr) != (b->m_Src == nullptr));
    EXPECT_FALSE(a->ExistSrc(a));
    EXPECT_FALSE(b->ExistSrc(b));

    // A prototype that would close a circle is refused and nothing changes.
    EXPECT_FALSE(CanBePrototype(*boss, *clerk));
    EXPECT_FALSE(CanBePrototype(*boss, *boss));
    EXPECT_FALSE(CanBePrototype(*deputy, *U(L"admin")));
    EXPECT_FALSE(CanBePrototype(*deputy, *U(L"fresh")));  // not stored by the server
    EXPECT_TRUE(CanBePrototype(*deputy, *U(L"locked")));
    const unsigned before = boss->Access[0];
    EXPECT_FALSE(MakeHeir(*boss, *clerk));
    EXPECT_EQ(boss->m_Src, nullptr);
    EXPECT_EQ(boss->Access[0], before);
    EXPECT_EQ(Attr(*boss, "IdDBSrc"), "<absent>");
}

TEST_F(UsersRules, MakingAnHeirAndMakingItIndependent)
{
    // A user with mask 1 on right 0 whose prototype (itself the heir of a user with mask
    // 4) has mask 2 ends with mask 7 and the prototype's database id.
    CUserTeam* locked = U(L"locked");  // mask 0 = 1
    CUserTeam* deputy = U(L"deputy");
    ASSERT_TRUE(MakeHeir(*locked, *deputy));
    EXPECT_EQ(locked->Access[0], 7u);
    EXPECT_EQ(locked->Access[21], 1u);
    EXPECT_EQ(Attr(*locked, "IdDBSrc"), "503");
    EXPECT_TRUE(locked->m_Modify);
    EXPECT_EQ(Attr(*locked, "Access"), "7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0");

    // The clerk made independent keeps every right it held through the chain; its own
    // heirs would keep it as their source.
    CUserTeam* clerk = U(L"clerk");
    MakeIndependent(*clerk);
    EXPECT_EQ(clerk->m_Src, nullptr);
    EXPECT_EQ(clerk->Access[0], 7u);
    EXPECT_EQ(clerk->Access[6], 2u);
    EXPECT_EQ(Attr(*clerk, "IdDBSrc"), "<absent>");

    // An heir of an heir with a default profile blocks making the top independent.
    EXPECT_EQ(HeirWithProfile(team->m_TabUser, *U(L"boss")), nullptr);  // the clerk left the chain
    ASSERT_TRUE(MakeHeir(*clerk, *deputy));
    EXPECT_EQ(HeirWithProfile(team->m_TabUser, *U(L"boss")), clerk);
    DBString late(L"Late");
    EXPECT_EQ(HeirWithProfile(team->m_TabUser, *deputy, &late), clerk);
    DBString other(L"Other");
    EXPECT_EQ(HeirWithProfile(team->m_TabUser, *deputy, &other), nullptr);
}

TEST_F(UsersRules, CommandsOverTheUsersOfAGroup)
{
    CUserTeam* boss = U(L"boss");      // own mask 0 = 4 (group 3)
    CUserTeam* deputy = U(L"deputy");  // own mask 0 = 2, group 3 only through the chain
    // Group 2: only the deputy holds it in its own mask.
    unsigned common[23];
    CommonMasks(team->m_TabUser, rights::GroupBit(2), common);
    EXPECT_EQ(common[0], 2u | 0u);  // the deputy alone
    const std::vector<int> offered = OfferedRights(rights::GroupBit(2), common);
    EXPECT_EQ(offered.size(), 22u);
    unsigned result[23] = {};
    result[3] = result[4] = rights::GroupBit(2);
    EXPECT_EQ(AddRightsToGroupUsers(team->m_TabUser, rights::GroupBit(2), result), 1);
    EXPECT_EQ(deputy->Access[3], 2u);
    EXPECT_EQ(deputy->Access[0], 2u);  // access is not touched
    EXPECT_EQ(boss->Access[3], 0u);

    // Removing access to group 3 from every user skips the heirs that reach it only
    // through their prototype.
    EXPECT_EQ(RemoveAccessOfGroupUsers(team->m_TabUser, 3), 1);
    EXPECT_EQ(boss->Access[0], 0u);
    EXPECT_FALSE(deputy->m_Modify && deputy->Access[0] != 2u);

    // Removing right 6 on group 2 for everybody touches the clerk alone.
    CUserTeam* clerk = U(L"clerk");
    EXPECT_EQ(RemoveRightOfGroupUsers(team->m_TabUser, 6, 2), 1);
    EXPECT_EQ(clerk->Access[6], 0u);
    EXPECT_EQ(clerk->Access[0], 1u);

    // A group no user holds in its own mask: every mask is all ones and nothing is offered.
    CommonMasks(team->m_TabUser, rights::GroupBit(32), common);
    EXPECT_TRUE(OfferedRights(rights::GroupBit(32), common).empty());
}

TEST(UsersGrid, AddRightOffer)
{
    unsigned m[23] = {};
    m[5] = 0x7;
    m[6] = 0x3;
    std::vector<int> v = OfferedRights(0x4, m);
    EXPECT_EQ(std::count(v.begin(), v.end(), 5), 0);
    EXPECT_EQ(std::count(v.begin(), v.end(), 6), 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), 0), 0);

    unsigned n[23] = {};
    n[3] = 0x1;
    v = OfferedRights(0x5, n);  // right 3 lacks group 3
    EXPECT_EQ(std::count(v.begin(), v.end(), 3), 1);

    unsigned z[23] = {};
    v = OfferedRights(1, z);
    ASSERT_EQ(v.size(), 22u);
    EXPECT_EQ(v.front(), 1);
    EXPECT_EQ(v.back(), 22);
    EXPECT_TRUE(OfferedRights(0, z).empty());
}

TEST(UsersGrid, ClickRulesAndShading)
{
    bool c[23] = {};
    unsigned shade = 0xDEAD;
    // An empty right gives access too.
    EXPECT_FALSE(ClickRight(c, 5, shade));
    EXPECT_TRUE(c[0] && c[5]);
    // Management shades its set; setting over it shades the larger one.
    EXPECT_TRUE(ClickRight(c, 1, shade));
    EXPECT_EQ(shade, 0x7555F8u);
    EXPECT_TRUE(ClickRight(c, 2, shade));
    EXPECT_EQ(shade, 0x7FFFFAu);
    // Setting cleared with management still ticked: only management's set stays shaded.
    EXPECT_TRUE(ClickRight(c, 2, shade));
    EXPECT_EQ(shade, 0x7555F8u);
    // Taking access empties the column and its shading.
    EXPECT_TRUE(ClickRight(c, 0, shade));
    EXPECT_EQ(shade, 0u);
    for (bool b : c)
        EXPECT_FALSE(b);
    // Access alone.
    EXPECT_FALSE(ClickRight(c, 0, shade));
    EXPECT_TRUE(c[0]);
    EXPECT_FALSE(c[1]);
    // Outside the rights nothing happens.
    EXPECT_FALSE(ClickRight(c, 23, shade));
    EXPECT_EQ(Shade(false, false), 0u);
}

TEST_F(UsersRules, LiftsAUserReaches)
{
    bool none[23] = {};
    bool access0[23] = {};
    access0[0] = true;
    bool accessAnd21[23] = {};
    accessAnd21[0] = accessAnd21[21] = true;
    unsigned m[23] = {};
    m[1] = 0x2;  // management on group 2, no access
    const struct
    {
        int mode;
        unsigned lift;
        const bool* rights;
        bool passes;
    } cases[] = {
        {reachNone, 0x2, none, false},      // management counts like access here
        {reachNone, 0x1, none, true},
        {reachAll, 0x2, access0, false},    // no access right
        {reachAll, 0x2, none, true},        // nothing chosen: every lift
        {reachAny, 0x2, none, false},       // nothing chosen: no lift
        {reachAny, 0x2, accessAnd21, true}, // management implies listening to saved talks
        {9, 0x0, none, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reaches(c.mode, c.lift, m, c.rights), c.passes) << c.mode << " " << c.lift;

    // An heir reaches the lifts of the groups its prototypes hold access to.
    unsigned chain[23];
    ChainMasks(*U(L"clerk"), chain);
    EXPECT_TRUE(Reaches(reachAll, 0x4, chain, access0));
    EXPECT_TRUE(Reaches(reachAll, 0x1, chain, accessAnd21));  // right 21 of the top prototype
    EXPECT_FALSE(Reaches(reachAll, 0x4, chain, accessAnd21));
    EXPECT_FALSE(Reaches(reachAll, 0x10, chain, access0));
}

TEST(UsersDialog, FlagsPacking)
{
    const struct
    {
        int32_t stored;
        const char* what;
    } words[] = {{0, "new user"},
                 {0x3, "blocked administrator"},
                 {static_cast<int32_t>(0xFF7F0004u), "every switch"},
                 {0x00010008, "Monday off, bit 3 kept"},
                 {static_cast<int32_t>(0x40000000u), "MAX without the chat bot"},
                 {static_cast<int32_t>(0xE0000000u), "informer with the chat bot"}};
    for (const auto& w : words)
    {
        const CUserFlags f = CUserFlags::Unpack(w.stored);
        EXPECT_EQ(f.Pack(w.stored), w.stored) << w.what;
    }
    CUserFlags f = CUserFlags::Unpack(0);
    for (bool d : f.day)
        EXPECT_TRUE(d);
    EXPECT_EQ(f.messenger, 0);
    // Bit 31 alone reads as the informer, and is written back with bit 30.
    EXPECT_EQ(CUserFlags::Unpack(static_cast<int32_t>(0x80000000u)).messenger, 2);
    EXPECT_EQ(static_cast<uint32_t>(CUserFlags::Unpack(static_cast<int32_t>(0x80000000u)).Pack(0)), 0xC0000000u);

    // The chat bot switched off stays off whatever the messenger (bit 29 from the switch).
    f.messenger = 1;
    f.chat = false;
    EXPECT_EQ(static_cast<uint32_t>(f.Pack(0)), 0x40000000u);
    f.chat = true;
    EXPECT_EQ(static_cast<uint32_t>(f.Pack(0)), 0x60000000u);
    f.messenger = 0;
    EXPECT_EQ(static_cast<uint32_t>(f.Pack(static_cast<int32_t>(0xC0000000u))), 0x20000000u);

    // Sunday off is bit 22; the switches keep the administrator and blocked bits.
    CUserFlags g = CUserFlags::Unpack(0x3);
    g.day[6] = false;
    g.refs = true;
    g.sms = true;
    EXPECT_EQ(static_cast<uint32_t>(g.Pack(0x3)), 0x3u | 0x4u | (1u << 22) | (1u << 24));
}

TEST(UsersDialog, ChecksOfASave)
{
    LoadTables();
    auto base = [] {
        CUserEdit e;
        e.name = L"op";
        e.password = e.repeat = L"Pass-12";
        e.begin = DBTime(2000, 1, 1, 0, 0, 0).GetTime();
        e.end = DBTime(2000, 1, 1, 23, 59, 59).GetTime();
        return e;
    };
    struct Case
    {
        const char* what;
        std::function<void(CUserEdit&)> change;
        bool existing;
        bool smsShown;
        int text;
    };
    const Case cases[] = {
        {"valid", [](CUserEdit&) {}, false, true, 0},
        {"sms without phone", [](CUserEdit& e) { e.flags.sms = true; }, false, true, 30580},
        {"sms row absent", [](CUserEdit& e) { e.flags.sms = true; }, false, false, 0},
        {"email", [](CUserEdit& e) { e.flags.email = true; }, false, true, 30581},
        {"sip", [](CUserEdit& e) { e.flags.sip = true; }, false, true, 30582},
        {"post", [](CUserEdit& e) { e.flags.post = true; }, false, true, 30583},
        {"chat empty", [](CUserEdit& e) { e.flags.chat = true; }, false, true, 30584},
        {"chat letters", [](CUserEdit& e) { e.chatId = L"12ab"; }, false, true, 38000},
        {"window", [](CUserEdit& e) { e.end = e.begin; }, false, true, 30585},
        {"new user with placeholders",
         [](CUserEdit& e) {
             e.password = s_PasswordShown;
             e.repeat = s_RepeatShown;
         },
         false, true, 30587},
        {"existing user untouched",
         [](CUserEdit& e) {
             e.password = s_PasswordShown;
             e.repeat = s_RepeatShown;
         },
         true, true, 0},
        {"only password changed",
         [](CUserEdit& e) {
             e.password = L"new";
             e.repeat = s_RepeatShown;
         },
         true, true, 30587},
        {"empty password", [](CUserEdit& e) { e.password = e.repeat = L""; }, false, true, 30586},
        {"blank in password", [](CUserEdit& e) { e.password = e.repeat = L"a bЖ"; }, false, true, 35014},
        {"post scheme",
         [](CUserEdit& e) {
             e.flags.post = true;
             e.postUrl = L"ftp://h/p";
         },
         false, true, 30588},
        {"post too long",
         [](CUserEdit& e) {
             e.flags.post = true;
             e.postUrl = L"http://" + DBString(300, L'h') + L"/p";
         },
         false, true, 30589},
        {"post fine",
         [](CUserEdit& e) {
             e.flags.post = true;
             e.postUrl = L"https://hook.example/in";
         },
         false, true, 0},
    };
    for (const Case& c : cases)
    {
        CUserEdit e = base();
        c.change(e);
        const CUserCheck r = CheckUser(e, c.existing, c.smsShown, false);
        EXPECT_EQ(r.text, c.text) << c.what;
    }
    // The refused characters come first, in their order.
    CUserEdit e = base();
    e.password = e.repeat = L"a bЖ";
    EXPECT_EQ(CheckUser(e, false, true, false).message, DBString(L" Ж - ") + _S_(35014));
    // An administrator has no notification rows: stored switches are not checked.
    e = base();
    e.flags.sms = e.flags.email = true;
    EXPECT_EQ(CheckUser(e, false, true, true).text, 0);
}

TEST_F(UsersRules, ApplyingTheUserDialog)
{
    CUserTeam* boss = U(L"boss");
    CUserEdit e;
    e.name = L"boss2";
    e.password = s_PasswordShown;
    e.repeat = s_RepeatShown;
    e.chatId = L"";
    e.begin = DBTime(2000, 1, 1, 8, 0, 0).GetTime();
    e.end = DBTime(2000, 1, 1, 20, 0, 0).GetTime();
    e.flags = CUserFlags::Unpack(boss->Flags);
    boss->IDTelegram = 77;
    ApplyUser(e, true, false, *boss);
    EXPECT_EQ(boss->PassWd, DBString(L"b-1"));  // untouched placeholders keep the password
    EXPECT_EQ(boss->Name, DBString(L"boss2"));
    EXPECT_EQ(boss->IDTelegram, 0);  // emptied: no chat identifier
    e.chatId = L"-42";
    e.password = e.repeat = L"New-1";
    ApplyUser(e, true, false, *boss);
    EXPECT_EQ(boss->IDTelegram, -42);
    EXPECT_EQ(boss->PassWd, DBString(L"New-1"));
    boss->XMLUpdateG();
    EXPECT_EQ(Attr(*boss, "BegNotify"), "08:00:00");
}

TEST_F(UsersRules, DefaultProfileChoices)
{
    // Independent: the team's profiles, then its own without the same name in another case.
    EXPECT_EQ(DefaultProfileChoices(*U(L"fresh"), *team), (std::vector<DBString>{L"Day", L"Night"}));
    // Heir: its own and its prototypes' personal profiles, first spelling wins.
    EXPECT_EQ(DefaultProfileChoices(*U(L"deputy"), *team), (std::vector<DBString>{L"evening", L"Late"}));
    EXPECT_EQ(DefaultProfileChoices(*U(L"clerk"), *team), (std::vector<DBString>{L"evening", L"Late"}));
    EXPECT_TRUE(DefaultProfileChoices(*U(L"locked"), *team) ==
                (std::vector<DBString>{L"Day", L"Night"}));
}

TEST_F(UsersRules, MenusOfTheTreeItems)
{
    CMenuContext c;
    c.kind = nodeUser;
    c.user = U(L"locked");
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30449}));
    c.user = U(L"admin");
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30445, 30446, 30447, 30450}));
    c.user = U(L"fresh");  // not stored yet, has rules: no administrator entry
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30456, 30470, 0, 30445, 30446, 30450, 30466, 0, 30468, 30473, 0, 30475, 0,
                                            30462, 30463, 30464, 30465}));
    c.user = U(L"clerk");
    const std::vector<int> clerk = MenuIds(c);
    EXPECT_EQ(std::count(clerk.begin(), clerk.end(), 30467), 1);
    EXPECT_EQ(std::count(clerk.begin(), clerk.end(), 30448), 0);
    EXPECT_EQ(std::count(clerk.begin(), clerk.end(), 30474), 1);
    c.user = U(L"loopB");  // nothing at all: may become an administrator
    const std::vector<int> plain = MenuIds(c);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 30448), 1);

    // Inherited access and rights offer no removal.
    c.user = U(L"clerk");
    c.group = team->m_TabGroup.FindNumber(2);
    c.kind = nodeUserGroup;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30457}));
    c.group = team->m_TabGroup.FindNumber(1);
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30457, 30454}));
    c.kind = nodeGroupUserRight;
    c.right = 6;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30451, 30453}));
    c.kind = nodeGroups;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30483}));
    c.sortMode = 1;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30484}));
    c.kind = nodeGroup;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30461, 0, 30442, 30469, 0, 30443, 30444}));
    c.groupHasUsers = true;
    EXPECT_EQ(MenuIds(c).size(), 9u);

    // Rules: an inherited rule is only viewed; an operator message opens lift sources.
    c.user = U(L"fresh");
    c.kind = nodeRule;
    c.rule = c.user->m_TabAlert.Rule(1);
    c.ruleInherited = true;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30477}));
    c.ruleInherited = false;
    EXPECT_EQ(MenuIds(c), (std::vector<int>{30476, 30478, 0, 30479}));
    c.rule = nullptr;
    EXPECT_TRUE(MenuIds(c).empty());
}

TEST_F(UsersRules, ComposedLabels)
{
    CMenuContext c;
    c.user = U(L"clerk");
    c.group = team->m_TabGroup.FindNumber(2);
    c.right = 6;
    EXPECT_EQ(MenuLabel(30451, c), _S_(30502) + L" \"clerk\" " + _S_(30527) + L" \"" +
                                       RootA::nameTypAccess(RootA::AccessOff) + L"\" " + _S_(30530) + L" \"South\"");
    EXPECT_EQ(MenuLabel(30459, c), _S_(30489) + L" \"South\", " + _S_(30526));
    EXPECT_EQ(MenuLabel(30461, c), _S_(30504) + L" \"South\"...");
    EXPECT_EQ(MenuLabel(30467, c), _S_(30516) + L" \"boss\\deputy\\clerk\" " + _S_(30515) +
                                       L" \"boss\\deputy\")");
    EXPECT_EQ(MenuLabel(30445, c), _S_(30445));
    EXPECT_EQ(MenuPicture(30445), menuPicAdd);
    EXPECT_EQ(MenuPicture(30482), menuPicDel);
    EXPECT_EQ(MenuPicture(30477), menuPicInfo);
    EXPECT_EQ(MenuPicture(30470), menuPicEdit);
    EXPECT_EQ(MenuPicture(30483), menuPicNone);
}

TEST_F(UsersRules, TreeTexts)
{
    // Twelve blanks two levels down; the default profile follows.
    EXPECT_EQ(UserLabel(*U(L"clerk")), DBString(12, L' ') + L"clerk" + _S_(30495) + L"Late");
    EXPECT_EQ(UserLabel(*U(L"boss")), DBString(L"Chief - boss"));
    EXPECT_EQ(UserIcon(0x3), picLocked);
    EXPECT_EQ(UserIcon(0x2), picAdmin);
    EXPECT_EQ(UserIcon(0x4), picCustom);
    EXPECT_EQ(GroupUserIcon(*U(L"clerk"), 3), picUserGrey);
    EXPECT_EQ(GroupUserIcon(*U(L"clerk"), 1), picUser);
    EXPECT_EQ(GroupLabel(*team->m_TabGroup.FindNumber(2)), DBString(L"South "));

    const CAlertMsg* call = U(L"boss")->m_TabAlert.Rule(0);
    EXPECT_EQ(RuleLabel(*call), DBString(L"148 - Dispatcher call//"));
    EXPECT_EQ(RuleIcon(*call, true), picRule);
    EXPECT_EQ(RuleIcon(*call, false), picRuleInherited);
    // Message 8 must name lifts and names none: incomplete.
    const CAlertMsg* grad = U(L"fresh")->m_TabAlert.Rule(0);
    EXPECT_EQ(RuleLabel(*grad), DBString(L"  8 - Fire// - ") + _S_(30511));
    EXPECT_EQ(RuleIcon(*grad, true), picRuleBad);
}

TEST(UsersNotify, EventListAndEntries)
{
    LoadTables();
    const std::vector<DBString> direct = NotifyEntries(false);
    const std::vector<DBString> bus = NotifyEntries(true);
    auto has = [](const std::vector<DBString>& v, const wchar_t* prefix) {
        for (const DBString& s : v)
            if (s.compare(0, std::wcslen(prefix), prefix) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has(direct, L"  1 "));
    EXPECT_FALSE(has(direct, L"  5 "));
    EXPECT_TRUE(has(bus, L"  5 "));
    EXPECT_FALSE(has(bus, L"  7 "));
    EXPECT_TRUE(has(direct, L"148 "));
    EXPECT_TRUE(has(direct, L"213 "));
    EXPECT_EQ(bus.size() - direct.size(), 19u);

    DBString number, name;
    int n = 0;
    ParseNotifyEntry(L"148 Dispatcher call", number, name, n);
    EXPECT_EQ(number, DBString(L"148"));
    EXPECT_EQ(name, DBString(L"Dispatcher call"));
    EXPECT_EQ(n, 148);
    ParseNotifyEntry(L"  8 Text", number, name, n);
    EXPECT_EQ(n, 8);

    EXPECT_TRUE(ConcernsLifts(false, 148));
    EXPECT_FALSE(ConcernsLifts(true, 148));
    EXPECT_TRUE(ConcernsLifts(false, 8));
    EXPECT_FALSE(ConcernsLifts(false, 1));
}

TEST_F(UsersRules, AnItemsWayUpTellsWhatItStandsFor)
{
    // A node's item carries the largest int as its code; a right's, its number (3 as the
    // profiles' folder does: the place tells them apart).
    constexpr int N = 2147483647;
    CUserTeam* boss = U(L"boss");
    CUserTeam* fresh = U(L"fresh");
    CGroupTeam* north = team->m_TabGroup.FindNumber(1);
    ASSERT_TRUE(boss && fresh && north);
    ASSERT_FALSE(boss->m_TabProfil.m_Child.empty());
    ASSERT_FALSE(team->m_TabProfil.m_Child.empty());
    ASSERT_EQ(boss->m_TabAlert.Count(), 1u);
    ASSERT_EQ(fresh->m_TabAlert.Count(), 2u);
    ASSERT_EQ(fresh->m_TabAlert.Rule(1)->Count(), 1u);
    CNodeTreeB* own = boss->m_TabProfil.m_Child[0];
    CNodeTreeB* common = team->m_TabProfil.m_Child[0];
    CAlertMsg* rule = boss->m_TabAlert.Rule(0);
    CAlertMsg* operatorRule = fresh->m_TabAlert.Rule(1);
    CAlertLift* entry = operatorRule->Lift(0);
    const CItemStep users{s_CodeUsers, nullptr}, groups{s_CodeGroups, nullptr}, folder{s_CodeFolder, nullptr};
    const CItemStep bossStep{N, boss}, northStep{N, north}, notify{N, &boss->m_TabAlert};

    struct Row
    {
        std::vector<CItemStep> path;
        int kind;
        CItemHit hit;
    };
    const Row rows[] = {
        {{users}, nodeUsers, {}},
        {{bossStep, users}, nodeUser, {boss}},
        {{northStep, users}, nodeNone, {}},
        {{folder, bossStep, users}, nodeUserProfiles, {boss}},
        {{northStep, bossStep, users}, nodeUserGroup, {boss, north}},
        {{notify, bossStep, users}, nodeNotify, {boss}},
        {{{N, own}, folder, bossStep, users}, nodeUserProfile, {boss, nullptr, 0, own}},
        {{{3, nullptr}, northStep, bossStep, users}, nodeUserGroupRight, {boss, north, 3}},
        {{{N, rule}, notify, bossStep, users}, nodeRule, {boss, nullptr, 0, nullptr, rule}},
        {{{N, entry}, {N, operatorRule}, {N, &fresh->m_TabAlert}, {N, fresh}, users},
         nodeRuleLift,
         {fresh, nullptr, 0, nullptr, operatorRule, entry}},
        {{northStep, {N, rule}, notify, bossStep, users}, nodeRuleGroup, {boss, north, 0, nullptr, rule}},
        // A prototype's rule source carries no node: the rule is found, the item is nothing.
        {{{N, nullptr}, {N, rule}, notify, bossStep, users}, nodeNone, {boss, nullptr, 0, nullptr, rule}},
        {{northStep, {N, rule}, folder, bossStep, users}, nodeNone, {boss}},
        {{northStep, northStep, {N, rule}, notify, bossStep, users}, nodeNone, {}},
        {{groups}, nodeGroups, {}},
        {{northStep, groups}, nodeGroup, {nullptr, north}},
        {{bossStep, groups}, nodeNone, {}},
        {{bossStep, northStep, groups}, nodeGroupUser, {boss, north}},
        {{northStep, bossStep, groups}, nodeNone, {}},
        {{{5, nullptr}, bossStep, northStep, groups}, nodeGroupUserRight, {boss, north, 5}},
        {{folder}, nodeCommonProfiles, {}},
        {{{N, common}, folder}, nodeCommonProfile, {nullptr, nullptr, 0, common}},
        {{{N, nullptr}, folder}, nodeNone, {}},
        {{bossStep}, nodeNone, {}},
        {{}, nodeNone, {}},
    };
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& r = rows[i];
        CItemHit hit;
        hit.right = 99;  // nothing of an earlier item stays
        EXPECT_EQ(ItemKind(r.path, hit), r.kind) << "row " << i;
        EXPECT_EQ(hit.user, r.hit.user) << "row " << i;
        EXPECT_EQ(hit.group, r.hit.group) << "row " << i;
        EXPECT_EQ(hit.right, r.hit.right) << "row " << i;
        EXPECT_EQ(hit.profile, r.hit.profile) << "row " << i;
        EXPECT_EQ(hit.rule, r.hit.rule) << "row " << i;
        EXPECT_EQ(hit.entry, r.hit.entry) << "row " << i;
    }
}
