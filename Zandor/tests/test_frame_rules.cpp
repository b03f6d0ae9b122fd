// The main frame's rules: saved placement, menus and tools per mode, enabling, the
// status-bar and clock texts, the keep-alive, the status poll's choice and the document of
// changed lifts.
#include "frame/EventPump.h"
#include "frame/FrameRules.h"
#include "session/SaveRules.h"
#include "test_frame_support.h"

#include <gtest/gtest.h>

using namespace frametest;

namespace {

// Feeds the frame's static rule functions with hand-made values and compares the rectangles, id
// lists, decisions and texts they return. The plain tests need no model. Those on FrameRulesModel
// take lifts and the team from a RecordingFrameHost, set the fields a rule reads and then call it.
// The last one follows changed lifts from their mark through the built document to a refused send.
TEST(FrameRules, WindowPosition)
{
    CFramePlace::Rect r;
    // The last four numbers are left, top, right and bottom, so the width is 810 - 10 = 800 and
    // the height 620 - 20 = 600. In the bad list below, 4294968106 is 2^32 + 810 and would pass as
    // 810 if cut to 32 bits.
    ASSERT_TRUE(CFramePlace::ParseWindowPos(DBString(L"0,1,0,0,-1,-1,10,20,810,620"), r));
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
    // Ten numbers read whole: a coordinate past what a screen holds, a wrapped form or text
    // after the tenth is no placement.
    for (const wchar_t* bad : {L"", L"0,1,0,0,-1,-1,10,20,810", L"a,b", L"0,1,0,0,-1,-1,10,20,810,x",
                               L"0,1,0,0,-1,-1,10,20,4294968106,620", L"0,1,0,0,-1,-1,10,20,99999999999,620",
                               L"0,1,0,0,-1,-1,10,20,810,620,5", L"0,1,0,0,-1,-1,10,20,810,620x",
                               L"-1,1,0,0,-1,-1,10,20,810,620", L"0,1,0,0,-1,-1, 10,20,810,620"})
        EXPECT_FALSE(CFramePlace::ParseWindowPos(DBString(bad), r)) << DBString(bad).ToStr();

    // The default: 16 in from the usable area's corner, the area less 64 each way, for the
    // whole window (a panel at the top or left moves the area).
    struct Case
    {
        CFramePlace::Rect area, expected;
    };
    // The third row has its area start at y 32: the top becomes 32 + 16 = 48, the width 1366 - 64
    // = 1302 and the height 736 - 64 = 672.
    for (const Case& c : {Case{{0, 0, 1600, 1000}, {16, 16, 1536, 936}},
                          Case{{0, 0, 1920, 1080}, {16, 16, 1856, 1016}},
                          Case{{0, 32, 1366, 736}, {16, 48, 1302, 672}},
                          Case{{70, 0, 1296, 768}, {86, 16, 1232, 704}}})
    {
        const CFramePlace::Rect d = CFramePlace::DefaultRect(c.area);
        EXPECT_EQ(d.x, c.expected.x);
        EXPECT_EQ(d.y, c.expected.y);
        EXPECT_EQ(d.width, c.expected.width);
        EXPECT_EQ(d.height, c.expected.height);
    }
    // A saved place from a larger screen is brought inside the area whole.
    struct Fit
    {
        CFramePlace::Rect wanted, area, expected;
    };
    // A place that fits is unchanged. One larger than the area is cut to its size and moved to its
    // corner. One that sticks out is moved with its size kept: left 0 + 1366 - 800 = 566, top 32 +
    // 736 - 600 = 168. One that starts before the area moves to the area's corner.
    for (const Fit& f : {Fit{{10, 20, 800, 600}, {0, 0, 1366, 768}, {10, 20, 800, 600}},
                         Fit{{16, 16, 1856, 1016}, {0, 0, 1366, 768}, {0, 0, 1366, 768}},
                         Fit{{1000, 500, 800, 600}, {0, 32, 1366, 736}, {566, 168, 800, 600}},
                         Fit{{-50, -10, 400, 300}, {0, 32, 1366, 736}, {0, 32, 400, 300}}})
    {
        const CFramePlace::Rect r = CFramePlace::FitInside(f.wanted, f.area);
        EXPECT_EQ(r.x, f.expected.x);
        EXPECT_EQ(r.y, f.expected.y);
        EXPECT_EQ(r.width, f.expected.width);
        EXPECT_EQ(r.height, f.expected.height);
    }

    // The inverse of ParseWindowPos: right and bottom are written as 10 + 800 and 20 + 600, not as
    // width and height.
    EXPECT_EQ(CFramePlace::FormatWindowPos(10, 20, 800, 600).ToStr(), "0,1,0,0,-1,-1,10,20,810,620");
    EXPECT_EQ(CFramePlace::FormatFour(1, -2, 3, 4).ToStr(), "1,-2,3,4");
    const int cols[4] = {100, 80, 120, 300};
    EXPECT_EQ(CFramePlace::FormatColLog(cols).ToStr(), "100,80,120,300");

    int four[4] = {9, 9, 9, 9};
    EXPECT_TRUE(CFramePlace::ParseFour(DBString(L"500,1200,90,210"), four));
    EXPECT_EQ(four[0], 500);
    EXPECT_EQ(four[1], 1200);
    EXPECT_FALSE(CFramePlace::ParseFour(DBString(L"500,1200,90"), four));
    EXPECT_EQ(four[0], 500);
}

TEST(FrameRules, MenusAndToolsOfEachMode)
{
    using V = std::vector<int>;
    // Whole vectors are compared, so the order of the ids and the place of each zero count as much
    // as the ids themselves.
    EXPECT_EQ(CFrameMenus::ModesMenu(2), (V{0, 30029, 30221, 30205, 0, 30217, 30230}));
    EXPECT_EQ(CFrameMenus::ModesMenu(1), (V{0, 30028, 30030, 30226, 30213, 30223, 30205, 0, 30217, 30230}));
    EXPECT_EQ(CFrameMenus::ModesMenu(3), (V{0, 30218, 30030, 30226, 30208, 30207, 30213, 30217, 0, 30228, 0, 30224,
                                            0, 30222, 0, 30205}));
    // Modes on either side of 1 to 3 give an empty list.
    EXPECT_TRUE(CFrameMenus::ModesMenu(0).empty());
    EXPECT_TRUE(CFrameMenus::ModesMenu(4).empty());
    EXPECT_EQ(CFrameMenus::Tools(2), (V{30029, 30031, 30034, 30033, 30032}));
    EXPECT_EQ(CFrameMenus::Tools(1), (V{30028, 30030, 30032}));
    EXPECT_EQ(CFrameMenus::Tools(3), (V{30030}));
}

TEST(FrameRules, Enabling)
{
    struct Case
    {
        const char* name;
        int id;
        FrameState state;
        bool enabled;
    };
    // Sets the mode alone and leaves the other fields at their defaults, so each state below
    // differs from it by a single flag.
    auto st = [](int mode) {
        FrameState s;
        s.mode = mode;
        return s;
    };
    FrameState noSet = st(2);
    noSet.noSetMode = true;
    FrameState locked = st(2);
    locked.lockOut = 1;
    FrameState lockedAdmin = st(3);
    lockedAdmin.lockOut = 1;
    FrameState disKeyWork = st(2);
    disKeyWork.disServKey = 1;
    FrameState disKeyAdmin = st(3);
    disKeyAdmin.disServKey = 1;
    FrameState modified = st(3);
    modified.modified = true;
    FrameState changed = st(1);
    changed.liftsChanged = true;
    FrameState service = st(3);
    service.serviceRequests = true;
    // The mode decides whether a lock counts: lockOut bars 30205 in mode 2 but not in mode 3, and
    // disServKey does the same to 30218. An id that no flag concerns, such as 30230, stays enabled
    // even with noSetMode.
    const Case cases[] = {
        {"mode switch", 30029, st(2), true},
        {"mode switch with -s", 30029, noSet, false},
        {"back switch with -s", 30028, noSet, false},
        {"exit", 30205, st(2), true},
        {"exit locked", 30205, locked, false},
        {"exit locked, administrator", 30205, lockedAdmin, true},
        {"keys in work mode, disabled", 30218, disKeyWork, false},
        {"keys in administrator mode, disabled", 30218, disKeyAdmin, true},
        {"save without changes", 30222, st(3), false},
        {"save with changes", 30222, modified, true},
        {"send lifts without changes", 30223, st(1), false},
        {"send lifts with changes", 30223, changed, true},
        {"service department not allowed", 30224, st(3), false},
        {"service department allowed", 30224, service, true},
        {"anything else", 30230, noSet, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFrameEnable::Enabled(c.id, c.state), c.enabled) << c.name;
}

TEST(FrameRules, KeepAlive)
{
    const std::time_t now = 1700000000;
    struct Case
    {
        int unanswered;
        std::time_t last;
        CKeepAlive::typAction action;
    };
    // Unanswered requests weigh more than time. With none, 7 seconds of quiet do nothing and 8
    // send. With one or two, the next goes out even if the last time is now. From three on the
    // connection counts as lost, however long the quiet.
    const Case cases[] = {
        {0, now - 7, CKeepAlive::actNone},  {0, now, CKeepAlive::actNone},
        {0, now - 8, CKeepAlive::actSend},  {1, now, CKeepAlive::actSend},
        {2, now, CKeepAlive::actSend},      {3, now, CKeepAlive::actLost},
        {9, now - 100, CKeepAlive::actLost},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKeepAlive::Decide(c.unanswered, c.last, now), c.action)
            << c.unanswered << " unanswered, " << now - c.last << " s quiet";
}

// GoogleTest builds a new fixture for each test, so marks and counters set on the host's lifts do
// not reach the next one.
class FrameRulesModel : public ::testing::Test
{
protected:
    void SetUp() override { LoadTables(); }
    void TearDown() override { zandortest::ResetStringTables(); }
    RecordingFrameHost host;
};

TEST_F(FrameRulesModel, StatusBarAndClock)
{
    CTeam* team = host.Team();
    // Without a current room the text holds the team's totals only; the part in brackets appears
    // once SetCurPult has chosen one.
    team->m_curPunct = nullptr;
    EXPECT_EQ(CFrameTexts::Status(team).ToStr(), "All LU: 4, call 0, faulty 0");
    team->SetCurPult(team->Punct(1));
    // The lift still counts in the room's total of 1 but not among the controlled ones.
    host.Lift(1003)->m_InsContr = 0;
    EXPECT_EQ(CFrameTexts::Status(team).ToStr(),
              "All LU: 4, call 0, faulty 0 (Room B: all LU: 1, controlled 0)");
    EXPECT_EQ(CFrameTexts::Status(nullptr).ToStr(), "");

    struct tm t = {};
    // The year counts from 1900 and the month from 0, so 124 and 2 come out as 03.24.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    // Lets mktime work out summer time itself, so the hour stays 14 in the local zone of the
    // machine.
    t.tm_isdst = -1;
    EXPECT_EQ(CFrameTexts::Clock(DBTime(mktime(&t))).ToStr(), "05.03.24 14:07:09");
}

TEST_F(FrameRulesModel, StatusPollChoosesSilentLiftsTwiceAtMost)
{
    CLift* l = host.Lift(1001);
    // Icon 0 with quality 6 qualifies while the refresh count is below 2. Each later check spoils
    // one of these three values.
    LiftLive::IconNum(*l) = 0;
    LiftLive::IconQual(*l) = 6;
    EXPECT_TRUE(CStatusPoll::Qualifies(*l));
    LiftLive::RefreshCount(*l) = 2;
    EXPECT_FALSE(CStatusPoll::Qualifies(*l));
    // Put back below the limit, so the next refusal comes from quality 5 and not from the count.
    LiftLive::RefreshCount(*l) = 1;
    LiftLive::IconQual(*l) = 5;
    EXPECT_FALSE(CStatusPoll::Qualifies(*l));
    // Quality is restored first, so icon 1 alone causes the last refusal.
    LiftLive::IconQual(*l) = 6;
    LiftLive::IconNum(*l) = 1;
    EXPECT_FALSE(CStatusPoll::Qualifies(*l));
}

TEST_F(FrameRulesModel, ChangedLiftsDocument)
{
    CCloud& model = *host.model;
    std::vector<CLift*> taken;

    // Nothing modified: a team element without control rooms.
    std::string doc = CChangedLifts::BuildCopy(model, taken);
    EXPECT_TRUE(taken.empty());
    // The team element is written even when there is nothing to send.
    EXPECT_NE(doc.find("<PULT"), std::string::npos);
    EXPECT_EQ(doc.find("<DISP"), std::string::npos);

    // One modified lift: its room, street and house stay, the rest goes.
    CLift* l = host.Lift(1002);
    l->m_Modify = true;
    doc = CChangedLifts::BuildCopy(model, taken);
    ASSERT_EQ(taken.size(), 1u);
    // The list holds pointers to the live lifts, not to their copies, so a mark can be given back
    // to the right lift.
    EXPECT_EQ(taken[0], l);
    EXPECT_NE(doc.find("IdDB=\"1002\""), std::string::npos);
    EXPECT_EQ(doc.find("IdDB=\"1001\""), std::string::npos);
    EXPECT_EQ(doc.find("IdDB=\"1005\""), std::string::npos);
    EXPECT_EQ(doc.find("Mira"), std::string::npos);
    EXPECT_EQ(doc.find("Room B"), std::string::npos);
    EXPECT_NE(doc.find("Room A"), std::string::npos);
    // The live lift's mark is taken while the send is under way (a refused send gives it
    // back); the live document is untouched.
    EXPECT_FALSE(l->IsModify());
    bool changed = true;
    // BuildCopy above has cleared the mark; without setting it again Send would find no changed
    // lift.
    l->m_Modify = true;
    // The callback's false stands for a refused send: the lift gets its mark back and changed
    // stays true, so the change can be sent again.
    EXPECT_FALSE(CChangedLifts::Send(model, changed, [](const std::string&) { return false; }));
    EXPECT_TRUE(l->IsModify());
    EXPECT_TRUE(changed);
    std::string live;
    // Saving the live model still gives Room B, which shows that the pruning worked on a copy.
    model.XMLSaveDispStructStr(live);
    EXPECT_NE(live.find("Room B"), std::string::npos);
}

}  // namespace
