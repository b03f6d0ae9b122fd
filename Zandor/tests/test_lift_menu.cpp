// Lift context menus (entries per mode, rights, lift state and connection), the commands
// behind them, and the lift's dialog openers.
#include "lift/LiftLaunch.h"
#include "lift/LiftMenu.h"
#include "lift/LiftOpen.h"
#include "test_lift_menu_support.h"
#include "ui/MessageBox.h"

#include <initializer_list>

using namespace lifttest;

namespace {

// Command ids with 0 for a separator.
std::vector<int> Commands(const std::vector<CLiftMenuItem>& items)
{
    std::vector<int> v;
    for (const CLiftMenuItem& i : items)
        v.push_back(i.command);
    return v;
}

class LiftMenu : public LiftFixture
{
};

// The model's house, whose coordinate fields the console house hides behind its getters.
TAVRCloud::CHomeB* House(CLift* lift)
{
    return lift->HomeZ();
}

struct WorkCase
{
    const char* name;
    std::vector<int> rights;  // granted in the lift's group
    bool onlyCall;
    bool selected;
    int devType;              // 14: unit of the extended line
    bool serviceRequest;
    bool position;
    std::vector<int> expected;
};

TEST_F(LiftMenu, WorkMenuEntriesFollowRightsStateAndConnection)
{
    const std::vector<int> always = {30188, 30184, 30187, 30161};
    auto with = [&](std::initializer_list<int> head, std::initializer_list<int> tail) {
        std::vector<int> v(head);
        v.insert(v.end(), always.begin(), always.end());
        v.insert(v.end(), tail);
        return v;
    };
    const WorkCase cases[] = {
        {"no rights", {}, false, false, 0, false, false, with({30186}, {30013})},
        {"selected lift", {}, false, true, 0, false, false, with({30185}, {30013})},
        {"call-only has no selection entry", {}, true, true, 0, false, false, with({}, {30013})},
        {"right 21 alone: saved talks only", {21}, false, false, 14, false, false, with({30186}, {30162, 30013})},
        {"right 1: all four", {1}, false, false, 0, false, false,
         with({30186}, {30162, 30155, 30156, 30157, 30013})},
        {"right 2: all four", {2}, false, false, 0, false, false,
         with({30186}, {30162, 30155, 30156, 30157, 30013})},
        {"change right 17 gives firmware", {17}, false, false, 0, false, false, with({30186}, {30155, 30013})},
        {"change right 19 gives NVRAM", {19}, false, false, 0, false, false, with({30186}, {30156, 30013})},
        {"right 10 gives the service device", {10}, false, false, 0, false, false, with({30186}, {30157, 30013})},
        {"battery on the extended line", {14}, false, false, 14, false, false, with({30186}, {30183, 30013})},
        {"battery through change right 15", {15}, false, false, 12, false, false, with({30186}, {30183, 30013})},
        {"older line never shows battery", {1, 14}, false, false, 11, false, false,
         with({30186}, {30162, 30155, 30156, 30157, 30013})},
        {"service requests", {}, false, false, 0, true, false, with({30186}, {30013, 0, 30024})},
        {"position known", {}, false, false, 0, false, true, with({30186}, {30013, 0, 30182})},
        {"both blocks", {}, false, false, 0, true, true, with({30186}, {30013, 0, 30024, 0, 30182})},
    };
    l2->m_Lat = l2->m_Long = 0;  // lift 1001's house then has no position
    for (const WorkCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::fill(std::begin(host.rights), std::end(host.rights), 0u);
        for (int r : c.rights)
            Grant(r);
        l1->m_onlyCall = c.onlyCall;
        l1->m_isSelected = c.selected;
        l1->m_Typ = c.devType;
        l1->m_Lat = c.position ? 55.1 : 0;
        CLiftMenuEnv env;
        env.serviceRequest = c.serviceRequest;
        EXPECT_EQ(Commands(CLiftMenu::ItemsO(*l1, env)), c.expected);
    }
}

TEST_F(LiftMenu, WorkMenuLabelsDifferFromSomeCommands)
{
    Grant(1);
    l2->m_Typ = 14;
    Grant(14);
    CLiftMenuEnv env;
    env.serviceRequest = true;
    const std::vector<CLiftMenuItem> expected = {
        {30186, 30186}, {30188, 30189}, {30184, 30193}, {30187, 30195}, {30161, 30196},
        {30162, 30192}, {30155, 30191}, {30156, 30190}, {30157, 30194}, {30183, 30183},
        {30013, 30013}, {0, 0},         {30024, 30024}, {0, 0},         {30182, 30140}};
    EXPECT_EQ(CLiftMenu::ItemsO(*l2, env), expected);
}

TEST_F(LiftMenu, PositionFromLiftHouseOrAnotherLiftOfTheHouse)
{
    EXPECT_TRUE(CLiftMenu::PositionKnown(*l2));  // its own
    EXPECT_TRUE(CLiftMenu::PositionKnown(*l1));  // through lift 1002 of its house
    EXPECT_FALSE(CLiftMenu::PositionKnown(*l3));
    House(l3)->Long = 30.5;                    // the house's own longitude
    EXPECT_TRUE(CLiftMenu::PositionKnown(*l3));
    House(l3)->Long = -30.5;                   // 0 or less counts as absent
    EXPECT_FALSE(CLiftMenu::PositionKnown(*l3));
    l3->m_Long = 0.0001;
    EXPECT_TRUE(CLiftMenu::PositionKnown(*l3));
}

TEST_F(LiftMenu, AdministratorMenuByServerKind)
{
    const std::vector<int> base = {30145, 30148, 30149, 0, 30150, 30151};
    for (int kind = 0; kind <= 4; ++kind)
    {
        SCOPED_TRACE(kind);
        CLiftMenuEnv env;
        env.typServer = kind;
        std::vector<int> expected = base;
        if (kind >= 2)
            expected.insert(expected.end(), {0, 30152, 30153, 30154});
        EXPECT_EQ(Commands(CLiftMenu::ItemsM(*l3, env)), expected);
        expected.insert(expected.end(), {0, 30182});
        EXPECT_EQ(Commands(CLiftMenu::ItemsM(*l2, env)), expected);
    }
    CLiftMenuEnv env;
    EXPECT_EQ(CLiftMenu::ItemsM(*l3, env)[0], (CLiftMenuItem{30145, 30143}));
}

TEST_F(LiftMenu, SettingsMenuByRightsAndCustomSettings)
{
    struct Case
    {
        std::vector<int> rights;
        bool custom;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{}, false, {30161}},
        {{3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 20, 22}, false, {30161}},
        {{}, true, {30145, 30161}},
        {{21}, false, {30161, 30162}},
        {{1}, false, {30155, 30156, 30157, 30161, 30162}},
        {{2}, true, {30145, 30155, 30156, 30157, 30161, 30162}},
        {{16}, false, {30155, 30161}},
        {{17}, false, {30155, 30161}},
        {{18}, false, {30156, 30161}},
        {{19}, false, {30156, 30161}},
        {{10}, false, {30157, 30161}},
        {{11}, false, {30157, 30161}},
    };
    for (const Case& c : cases)
    {
        std::fill(std::begin(host.rights), std::end(host.rights), 0u);
        for (int r : c.rights)
            Grant(r);
        CLiftMenuEnv env;
        env.custom = c.custom;
        env.serviceRequest = true;  // never in this menu
        env.typServer = 4;
        EXPECT_EQ(Commands(CLiftMenu::ItemsN(*l2, env)), c.expected) << "custom " << c.custom;
    }
    Grant(1);
    CLiftMenuEnv env;
    EXPECT_EQ(CLiftMenu::ItemsN(*l2, env)[0], (CLiftMenuItem{30155, 30191}));
}

TEST_F(LiftMenu, RightsInAnotherGroupGiveNothing)
{
    for (int r = 0; r < 23; ++r)
        host.rights[r] = 2u;  // group 2 only; lift 1001 is in group 1
    CLiftMenuEnv env;
    EXPECT_EQ(Commands(CLiftMenu::ItemsN(*l1, env)), std::vector<int>({30161}));
    l1->m_Typ = 14;
    EXPECT_EQ(Commands(CLiftMenu::ItemsO(*l1, env)),
              std::vector<int>({30186, 30188, 30184, 30187, 30161, 30013, 0, 30182}));
}

TEST_F(LiftMenu, MenuOfTheConsoleMode)
{
    CLiftMenuEnv env;
    EXPECT_EQ(CLiftMenu::Items(1, *l3, env), CLiftMenu::ItemsN(*l3, env));
    EXPECT_EQ(CLiftMenu::Items(2, *l3, env), CLiftMenu::ItemsO(*l3, env));
    EXPECT_EQ(CLiftMenu::Items(3, *l3, env), CLiftMenu::ItemsM(*l3, env));
}

TEST_F(LiftMenu, EveryOfferedCommandIsHandled)
{
    for (int r = 0; r < 23; ++r)
        Grant(r);
    l2->m_Typ = 14;
    CLiftMenuEnv env;
    env.serviceRequest = true;
    env.typServer = 2;
    env.custom = true;
    for (int mode = 1; mode <= 3; ++mode)
        for (const CLiftMenuItem& i : CLiftMenu::Items(mode, *l2, env))
        {
            if (!i.IsSeparator())
            {
                EXPECT_TRUE(CLiftMenu::IsLiftCommand(i.command)) << i.command;
            }
        }
    EXPECT_FALSE(CLiftMenu::IsLiftCommand(30158));
    EXPECT_FALSE(CLiftMenu::DoCommand(*l2, 30158, nullptr));
}

// ---- commands ---------------------------------------------------------------------------

class LiftMenuCommand : public LiftFixture
{
protected:
    RecordingDialogs dialogs;
};

TEST_F(LiftMenuCommand, DialogCommandsOpenTheirDialogForTheLift)
{
    struct Case
    {
        int command;
        std::string call;
    };
    const Case cases[] = {
        {30188, "EditLift1 1002"},
        {30145, "EditLift1 1002"},
        {30184, "SelEvent 1002"},
        {30161, "GrafStatictic 1002"},
        {30162, "AudioPlayer 1002"},
        {30013, "OperMsg 1002"},
        {30024, "ServiceRequest 1002"},
        {30148, "ListCustomSost " + l2->RAdr().ToStr() + " 0"},
        {30149, "DialOut " + l2->RAdr().ToStr() + " 0"},
        {30151, "DialListIntercom 0"},
        {30152, "DialListTerm 1002"},
        {30150, "DialMemberGroup 1"},
    };
    for (const Case& c : cases)
    {
        dialogs.calls.clear();
        EXPECT_TRUE(CLiftMenu::DoCommand(*l2, c.command, nullptr));
        EXPECT_EQ(dialogs.calls, std::vector<std::string>({c.call})) << c.command;
    }
}

TEST_F(LiftMenuCommand, EditorResultIsHandedBack)
{
    int result = -1;
    dialogs.editResult = CLiftDialogs::s_IdCancel;
    EXPECT_TRUE(CLiftMenu::DoCommand(*l1, 30188, nullptr, &result));
    EXPECT_EQ(result, 5101);
    dialogs.editResult = CLiftDialogs::s_IdOk;
    EXPECT_TRUE(CLiftMenu::DoCommand(*l1, 30145, nullptr, &result));
    EXPECT_EQ(result, 5100);
    EXPECT_TRUE(CLiftMenu::DoCommand(*l1, 30184, nullptr, &result));
    EXPECT_EQ(result, 0);
}

TEST_F(LiftMenuCommand, SelectAndDeselectToggleTheMark)
{
    EXPECT_FALSE(l1->m_isSelected);
    CLiftMenu::DoCommand(*l1, 30186, nullptr);
    EXPECT_TRUE(l1->m_isSelected);
    CLiftMenu::DoCommand(*l1, 30185, nullptr);
    EXPECT_FALSE(l1->m_isSelected);
    EXPECT_EQ(host.calls, std::vector<std::string>({"icon 1001", "icon 1001"}));
}

TEST_F(LiftMenuCommand, MapCommandShowsTheLiftsPoint)
{
    CLiftMenu::DoCommand(*l2, 30182, nullptr);
    EXPECT_EQ(liftHost.maps, std::vector<std::string>({"55.7500000,37.6100000"}));
}

// ---- openers ----------------------------------------------------------------------------

class LiftOpener : public LiftFixture
{
protected:
    RecordingDialogs dialogs;
};

TEST_F(LiftOpener, FourOpenersReturnOne)
{
    EXPECT_EQ(CLiftOpen::LoadStatGraf(*l1), 1);
    EXPECT_EQ(CLiftOpen::WavPlay(*l1), 1);
    EXPECT_EQ(CLiftOpen::OperMsg(*l1), 1);
    EXPECT_EQ(CLiftOpen::ServiceRequest(*l1), 1);
    EXPECT_EQ(dialogs.calls,
              std::vector<std::string>({"GrafStatictic 1001", "AudioPlayer 1001", "OperMsg 1001", "ServiceRequest 1001"}));
}

TEST_F(LiftOpener, MapPointFallsBackPerCoordinate)
{
    double lat = -1, lon = -1;
    CLiftOpen::MapPoint(*l1, lat, lon);  // no coordinates; the other lift of the house has both
    EXPECT_DOUBLE_EQ(lat, 55.75);
    EXPECT_DOUBLE_EQ(lon, 37.61);

    House(l3)->Long = 30.25;           // only a longitude is known
    CLiftOpen::MapPoint(*l3, lat, lon);
    EXPECT_DOUBLE_EQ(lat, 0);
    EXPECT_DOUBLE_EQ(lon, 30.25);

    l1->m_Lat = 60.5;                    // its own latitude first, the house's longitude after
    CLiftOpen::MapPoint(*l1, lat, lon);
    EXPECT_DOUBLE_EQ(lat, 60.5);
    EXPECT_DOUBLE_EQ(lon, 37.61);

    CLiftOpen::GoogleMaps(*l3);
    EXPECT_EQ(liftHost.maps, std::vector<std::string>({"0.0000000,30.2500000"}));
}

TEST_F(LiftOpener, AccessLiftStoresAChangedMaskOnly)
{
    auto elementText = [&] {
        std::string s;
        l1->XMLStr(s);
        return s;
    };
    l1->ClearModify();

    dialogs.memberResult = CLiftDialogs::s_IdCancel;
    dialogs.memberMask = 6;
    EXPECT_FALSE(CLiftOpen::AccessLift(*l1));
    EXPECT_EQ(dialogs.memberGiven, 1u);
    EXPECT_EQ(l1->m_Access, 1);
    EXPECT_FALSE(l1->m_Modify);

    dialogs.memberResult = CLiftDialogs::s_IdOk;
    dialogs.memberMask = 1;  // OK without a change
    EXPECT_FALSE(CLiftOpen::AccessLift(*l1));
    EXPECT_FALSE(l1->m_Modify);

    dialogs.memberMask = 6;
    EXPECT_TRUE(CLiftOpen::AccessLift(*l1));
    EXPECT_EQ(l1->m_Access, 6);
    EXPECT_TRUE(l1->m_Modify);
    EXPECT_NE(elementText().find("Access=\"6\""), std::string::npos) << elementText();
}

TEST_F(LiftOpener, AccessLiftLeavesAnEarlierModifiedMark)
{
    l1->m_Modify = true;
    dialogs.memberResult = CLiftDialogs::s_IdCancel;
    CLiftOpen::AccessLift(*l1);
    EXPECT_TRUE(l1->m_Modify);
}

// Without a console session the session's dialogs end at once and say nothing.
TEST(LiftOpenerWithoutSession, TheSessionsDialogsOpenNothing)
{
    modeltest::LoadTables();
    auto root = modeltest::Load(s_Structure);
    CLift* lift = root->FindLift(1001);
    TavrMessageBoxScript script;
    EXPECT_EQ(CLiftOpen::LoadStatGraf(*lift), 1);
    EXPECT_EQ(CLiftOpen::WavPlay(*lift), 1);
    EXPECT_EQ(CLiftOpen::OperMsg(*lift), 1);
    CLiftDialogs& dialogs = CLiftDialogs::Get();
    EXPECT_EQ(dialogs.DrivLift(nullptr, *lift), CLiftDialogs::s_IdCancel);
    EXPECT_EQ(dialogs.SelEvent(*lift, nullptr), CLiftDialogs::s_IdCancel);
    EXPECT_EQ(script.Count(), 0u);
    root.reset();
    CCloud::s_Main = nullptr;
    zandortest::ResetStringTables();
}

}  // namespace
