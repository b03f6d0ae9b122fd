// How the monitor reads a V7 unit's reports into a lift, and when it polls.
#include "DisplayRules.h"
#include "KordaleRes.h"
#include "LiftLink.h"
#include "LiftState.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include "bus/Mes.h"
#include "v7/IdentV7.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

namespace {

using Events = std::vector<int>;

TEST(LiftDecoding, DoorMotionAndLoadCodes)
{
    struct Door
    {
        int a, b, before, after;
    };
    const Door doors[] = {
        {1, 9, 4, 1}, {2, 1, 4, 3}, {3, 1, 4, 2}, {5, 1, 4, 3},
        {4, 2, 1, 3},   // A closed: B decides
        {4, 9, 1, 4},   // A closed, B unknown: closed
        {66, 1, 4, 3},  // bit 6 ignored; A decides without B
        {9, 3, 4, 2},   // A unknown: B decides
        {9, 9, 1, 1},   // neither: unchanged
        {0, 0x41, 3, 1},
    };
    for (const Door& d : doors)
        EXPECT_EQ(CLiftState::DoorFromCodes(d.a, d.b, d.before), d.after) << d.a << "/" << d.b;

    const int moves[][3] = {{1, 4, 1}, {4, 1, 4}, {128, 2, 4}, {131, 2, 4}, {129, 4, 2}, {135, 4, 2},
                            {130, 4, 3}, {136, 4, 3}, {5, 2, 2}, {127, 3, 3}, {0, 2, 2}};
    for (const auto& m : moves)
        EXPECT_EQ(CLiftState::MoveFromCode(m[0], m[1]), m[2]) << m[0];

    const int loads[][2] = {{255, 0}, {0, 0}, {1, 0}, {2, 1}, {89, 1}, {90, 2}, {100, 2}, {109, 2}, {110, 3}, {254, 3}};
    for (const auto& l : loads)
        EXPECT_EQ(CLiftState::LoadFromValue(l[0]), l[1]) << l[0];
}

TEST(LiftDecoding, FloorsRaiseTheShaftUpToTheHighestKnownFloor)
{
    CLiftState s;
    s.Levels = 12;
    CLiftState::Changes c;
    s.ApplyLiftStatus(0, 4, 4, 4, 0, 0, 0, 0, 0, 0, c);
    EXPECT_EQ(s.CurLvl, 1) << "floor 0 leaves the cabin";
    s.ApplyLiftStatus(-3, 4, 4, 4, 0, 0, 0, 0, 0, 0, c);
    EXPECT_EQ(s.CurLvl, 1);
    EXPECT_FALSE(c.relayout);
    s.ApplyLiftStatus(70, 4, 4, 4, 0, 0, 0, 0, 0, 0, c);
    EXPECT_EQ(s.Levels, 12) << "a floor above the highest one possible does not raise the shaft";
    EXPECT_EQ(s.CurLvl, 12);
    EXPECT_FALSE(c.relayout);
    EXPECT_TRUE(c.cabin);
    c = {};
    s.ApplyLiftStatus(16, 4, 4, 4, 7, 0, 0x0119, 3, 0xAB, 0xCD, c);
    EXPECT_EQ(s.Levels, 16);
    EXPECT_EQ(s.CurLvl, 16);
    EXPECT_TRUE(c.relayout);
    EXPECT_TRUE(c.mode);
    EXPECT_EQ(s.VersDev, 0x0119);
    EXPECT_EQ(s.MsgNum, 3);
    EXPECT_EQ(s.MsgCode2, 0xCD);
}

// A report packet as the unit sends it: sub-messages after the request byte.
CPackV7 Report(const std::vector<std::vector<unsigned char>>& subs)
{
    std::vector<unsigned char> chain;
    for (const auto& s : subs)
        chain.insert(chain.end(), s.begin(), s.end());
    CPackV7 p(CIdentV7(4711, 0), CIdentV7(99, 0));
    p.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, chain.data(), static_cast<int>(chain.size()));
    return CPackV7(p.Len(), p.Data());
}

std::vector<unsigned char> Sub(int type, std::vector<unsigned char> fields)
{
    fields.insert(fields.begin(), {static_cast<unsigned char>(fields.size() + 2), static_cast<unsigned char>(type)});
    return fields;
}

TEST(LiftDecoding, AReportWalksItsSubMessagesAndNamesTheUnreadableOnes)
{
    std::vector<unsigned char> status(15, 0);
    status[2] = 3;     // floor
    status[3] = 2;     // door A open
    status[5] = 129;   // moving up
    status[8] = 6;     // mode
    status[9] = 120;   // full
    std::vector<unsigned char> calls(40, 0);
    calls[0] = 0x01;        // command floor 1
    calls[8 + 7] = 0x80;    // up call A floor 64
    calls[16] = 0x04;       // down call A floor 3
    CLiftState s;
    std::vector<DBString> bad;
    const CLiftState::Changes c =
        s.ApplyReport(Report({Sub(1, status), Sub(4, {1, 2, 3}), Sub(4, calls), Sub(3, {0x01, 0, 0, 0, 0x22})}), bad);
    EXPECT_EQ(s.CurLvl, 3);
    EXPECT_EQ(s.Levels, 3);
    EXPECT_EQ(s.Door, 3);
    EXPECT_EQ(s.Move, 2);
    EXPECT_EQ(s.Load, 3);
    EXPECT_EQ(s.Mode, 6);
    EXPECT_TRUE(s.CallComm.TestCmd(1));
    EXPECT_TRUE(s.CallComm.TestAskUpA(64));
    EXPECT_TRUE(s.CallComm.TestAsk(64));
    EXPECT_TRUE(s.CallComm.TestAskDownA(3));
    EXPECT_FALSE(s.CallComm.TestAsk(0));
    EXPECT_FALSE(s.CallComm.TestAsk(65));
    EXPECT_EQ(s.OutState, 0x22);
    EXPECT_EQ(s.PowerOff, 0);
    EXPECT_TRUE(c.relayout && c.calls && c.mode);
    EXPECT_EQ(c.events, std::vector<int>{ID_RESIZE}) << "a relayout is the only redraw";
    EXPECT_TRUE(c.update) << "the sensor state goes to the control dialog";
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], DBString(L"Bad CMsgV7::tmCallCommand: 05 04 01 02 03 "));

    // The same calls again change nothing; the sensor state only updates the dialog.
    bad.clear();
    const CLiftState::Changes again = s.ApplyReport(Report({Sub(4, calls), Sub(3, {0x00, 0, 0, 0, 0})}), bad);
    EXPECT_FALSE(again.calls);
    EXPECT_TRUE(again.events.empty());
    EXPECT_FALSE(s.Sens.tstBit(0));

    // A request (direction bit set) carries no report.
    CPackV7 ask(CIdentV7(4711, 0), CIdentV7(99, 0));
    const auto chain = Sub(1, status);
    ask.SetAsk(CPackV7::typState, CPackV7::askState, 1, chain.data(), static_cast<int>(chain.size()));
    CLiftState fresh;
    fresh.ApplyReport(ask, bad);
    EXPECT_FALSE(fresh.Reported);
}

TEST(LiftDecoding, DeviceInformationFlagsByPacketLength)
{
    struct Case
    {
        int payload;  // bytes after the request byte
        uint32_t flags;
    };
    const Case cases[] = {{15, 0}, {16, 0x40}, {17, 0x0140}};
    for (const Case& k : cases) {
        std::vector<unsigned char> data(k.payload, 0);
        data[0] = 14;
        data[1] = 5;
        if (k.payload > 15)
            data[15] = 0x40;
        if (k.payload > 16)
            data[16] = 0x01;
        CPackV7 p(CIdentV7(4711, 0), CIdentV7(99, 0));
        p.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirFromLU, data.data(), k.payload);
        CLiftState s;
        s.ApplyDeviceInfo(p);
        EXPECT_EQ(s.TypDev, 14);
        EXPECT_EQ(s.UnitFlags, k.flags) << "packet of " << p.Len() << " bytes";
        EXPECT_EQ(s.SupportsSubscription(), (k.flags & 64) != 0);
        EXPECT_TRUE(s.NeedPar) << "only a state message ends the parameter requests";
    }
}

TEST(LiftDecoding, FloorNames)
{
    const DBString floors = L"B; 1 ;2";
    EXPECT_EQ(NameFloor(floors, 1, 1), DBString(L"B"));
    EXPECT_EQ(NameFloor(floors, 1, 2), DBString(L"1"));
    EXPECT_EQ(NameFloor(floors, 1, 3), DBString(L"2"));
    EXPECT_EQ(NameFloor(floors, 1, 4), DBString(L"3"));
    EXPECT_EQ(NameFloor(L"", 1, 1), DBString(L"-1"));
    EXPECT_EQ(NameFloor(L"", 1, 2), DBString(L"1"));
    EXPECT_EQ(NameFloor(L"a;;c", 0, 2), DBString(L"2")) << "an empty entry falls back to the number";
}

TEST(LiftCloud, TheServiceHostsAddressInIPv6)
{
    std::vector<DBString> log;
    auto put = [&log](const DBString& line) { log.push_back(line); };
    const in6_addr v4 = CLiftLink::ResolveCloud("127.0.0.1", 4997, put);
    EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&v4));
    EXPECT_EQ(v4.s6_addr[12], 127);
    EXPECT_EQ(v4.s6_addr[15], 1);
    const in6_addr v6 = CLiftLink::ResolveCloud("::1", 4997, put);
    EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&v6));
    EXPECT_TRUE(log.empty());
    try {
        CLiftLink::ResolveCloud("no-such-host.invalid", 4997, put);
        ADD_FAILURE() << "an unknown host resolved";
    } catch (const ErrorXML& e) {
        EXPECT_EQ(e.m_Text.find(L"no-such-host.invalid - "), 0u) << e.m_Text.ToStr();
        EXPECT_EQ(e.m_Code, 0);
    }
}

TEST(LiftPolling, PacketsTheLiftSends)
{
    const CPackV7 sub = CLiftLink::SubscriptionPacket(CIdentV7(99, 0));
    EXPECT_EQ(sub.Class(), CPackV7::classData);
    EXPECT_EQ(sub.Type(), CPackV7::typSubscr);
    const CPackV7 move = CLiftLink::MoveToFloorPacket(7);
    EXPECT_EQ(move.Type(), 10);
    ASSERT_GE(move.Len(), 16);
    EXPECT_EQ(move.Data()[13], 0x82);
    EXPECT_EQ(move.Data()[14], 1);
    EXPECT_EQ(move.Data()[15], 7);
    const CPackV7 info = CLiftLink::DeviceInfoPacket();
    EXPECT_EQ(info.Type(), 3);
    EXPECT_EQ(info.Data()[13], 0x80);

    // Opening and closing an intercom point: from the monitor's identifier to the point
    // as device of the unit's node; request 65 (data 1, c, c) and 66, direction bit set.
    const CIdentV7 own(10000001, 0);
    const CPackV7 on = CLiftLink::GgsPacket(own, 4711, 254, true);
    const std::vector<unsigned char> onHead = {4, 0x00, 0x81, 0x96, 0x98, 254, 0x67, 0x12, 0x00};
    ASSERT_EQ(on.Len(), 17);
    EXPECT_EQ(on.Data()[0], onHead[0]);
    EXPECT_EQ(std::vector<unsigned char>(on.Data() + 3, on.Data() + 11),
              std::vector<unsigned char>(onHead.begin() + 1, onHead.end()));
    EXPECT_EQ(on.Data()[12], 3);
    EXPECT_EQ(std::vector<unsigned char>(on.Data() + 13, on.Data() + 17), (std::vector<unsigned char>{0xC1, 1, 4, 4}))
        << "the cabin (254) is not a negative point";
    const CPackV7 negative = CLiftLink::GgsPacket(own, 4711, -1, true);
    EXPECT_EQ(negative.Data()[15], 8);
    const CPackV7 off = CLiftLink::GgsPacket(own, 4711, 254, false);
    ASSERT_EQ(off.Len(), 14);
    EXPECT_EQ(off.Data()[7], 254);
    EXPECT_EQ(off.Data()[13], 0xC2);
}

} // namespace

namespace {

// A status reply (type 26, request 10) with the given data characters after the request.
CMes BusReply(int ask, const std::vector<unsigned char>& data)
{
    unsigned char chars[CMes::MaxLen] = {};
    CMes::SetAdr(chars, 0, 7);
    CMes::SetAdr(chars + 2, 255, 15);
    chars[5] = CMes::mesDevReply;
    CMes::SetDevAsk(chars + 6, 1, ask);
    int n = 8;
    for (unsigned char c : data)
        chars[n++] = c & 63;
    return CMes(n, chars);
}

TEST(LiftBusStatus, ShortExtendedAndPowerlessStatuses)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> data;
        int lvlExt, move, door, load, curLvl, powerOff;
        bool calls;
    };
    std::vector<unsigned char> level2(22, 0);
    level2[0] = 0x01;  // powered
    level2[1] = 0x04;  // moving
    level2[4] = 0x3C;  // extended bits 2 (down), 3, 4, 5 (full)
    level2[6] = 9;     // floor 9
    level2[12] = 0x04; // call floor 3
    std::vector<unsigned char> level1(level2.begin(), level2.begin() + 14);
    std::vector<unsigned char> shortOpen = {0x01 | 0x08, 0, 0};  // powered, door sensor: open
    std::vector<unsigned char> shortClosing = {0x01 | 0x08 | 0x10, 0x01 | 0x02, 0};  // bits 6, 7 win
    std::vector<unsigned char> dark = {0x00, 0x04, 0, 0, 0x3F, 0, 12};
    const Case cases[] = {
        {"short, door open", shortOpen, 0, 4, 3, 0, 1, 0, false},
        {"short, closing wins over opening", shortClosing, 0, 4, 2, 0, 1, 0, false},
        {"extended with calls", level2, 2, 3, 4, 3, 9, 0, true},
        {"extended without calls", level1, 1, 3, 4, 3, 9, 0, false},
        {"no power: nothing else taken", dark, 0, 4, 4, 0, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiftState s;
        s.CallComm.Ask = 1;  // a call a short status leaves alone and a level-1 status clears
        s.ApplyBus(BusReply(10, c.data));
        EXPECT_EQ(s.LvlExt, c.lvlExt);
        EXPECT_EQ(s.Move, c.move);
        EXPECT_EQ(s.Door, c.door);
        EXPECT_EQ(s.Load, c.load);
        EXPECT_EQ(s.CurLvl, c.curLvl);
        EXPECT_EQ(s.PowerOff, c.powerOff);
        EXPECT_EQ(s.CallComm.TestAsk(3), c.calls);
    }
}

TEST(LiftBusHold, AfterAStatusOfAnUnsubscribedLiftTheNextMessageWaits)
{
    using namespace std::chrono_literals;
    const CMesHold::Clock::time_point t0{1h};
    const CMes status = BusReply(10, {0x01, 0, 0});
    CLiftState s;
    CMesHold hold;
    hold.Put(status);
    hold.Put(BusReply(9, {6, 3}));  // unit value 6 + 64 * 3
    hold.Put(status);
    hold.Put(BusReply(9, {7, 0}));

    CLiftState::Changes c = hold.Take(s, t0);
    EXPECT_TRUE(c.hold);
    EXPECT_EQ(s.LvlExt, 0) << "the status is handled";
    EXPECT_EQ(hold.Size(), 3u) << "the message after it waits";
    EXPECT_FALSE(hold.Due(t0 + 1999ms));
    hold.Take(s, t0 + 1999ms);
    EXPECT_EQ(s.StatLU, 0);

    // Two seconds on: the unit value, then the next status, which makes the rest wait.
    hold.Take(s, t0 + 2s);
    EXPECT_EQ(s.StatLU, 6 + 64 * 3);
    EXPECT_EQ(hold.Size(), 1u);
    // A wake (the lift paused, or its poll woken) ends the wait at once.
    hold.Wake();
    hold.Take(s, t0 + 2s);
    EXPECT_EQ(s.StatLU, 7);
    EXPECT_EQ(hold.Size(), 0u);

    // A subscribed lift takes its unit's messages as they come.
    s.Subscribed = true;
    hold.Put(status);
    hold.Put(BusReply(9, {8, 0}));
    c = hold.Take(s, t0 + 3s);
    EXPECT_FALSE(c.hold);
    EXPECT_EQ(s.StatLU, 8);
    EXPECT_EQ(hold.Size(), 0u);

    // Other messages never make the next one wait.
    s.Subscribed = false;
    hold.Put(BusReply(9, {9, 0}));
    hold.Put(BusReply(5, {}));
    hold.Put(BusReply(9, {10, 0}));
    EXPECT_FALSE(hold.Take(s, t0 + 4s).hold);
    EXPECT_EQ(s.StatLU, 10);
}

TEST(LiftGoodState, SeverityAndGoodStateByUnitKind)
{
    struct Case
    {
        const char* what;
        int lvlExt;
        std::vector<int> bits;
        int powerOff;
        bool damage;
        int lvlErr;
        bool good;
    };
    const Case cases[] = {
        {"quiet", 0, {}, 0, false, 0, true},
        {"safety chain open and shaft penetration", 0, {7, 14}, 0, false, 10, false},
        {"bits outside 4 to 35 carry no severity", 0, {3, 36, 41}, 0, false, 0, true},
        {"USER4", 0, {35}, 0, false, 1, false},
        {"no power", 0, {}, 1, false, 0, false},
        {"extended: severity does not count", 2, {9}, 0, false, 9, true},
        {"extended: no link", 1, {42}, 0, false, 0, false},
        {"extended: fault flag", 2, {}, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiftState s;
        s.LvlExt = c.lvlExt;
        for (int b : c.bits)
            s.Sost.setBit(b);
        if (std::find(c.bits.begin(), c.bits.end(), 42) != c.bits.end()) {
            // The link bits travel in the relay's information bytes.
            const unsigned char info[2] = {0, 1 << 5};
            s.Sost.m_Info.SetData(info, 2);
        }
        s.PowerOff = c.powerOff;
        s.IsDamage = c.damage;
        EXPECT_EQ(s.LvlErr(), c.lvlErr);
        EXPECT_EQ(s.IsGood(), c.good);
    }
}

// The cabin picture of a unit as the monitor knows it: one that has never answered shows no
// information, one that stopped answering shows no link (and the alarm colour) until it
// answers again; it used to stay a normal cabin at its last floor, or at floor 1.
TEST(LiftLostState, NeverAnsweredAndLostUnitsAreNoNormalCabins)
{
    auto picture = [](const CLiftState& s) {
        return CDisplayRules::StatePicture(s.Move, s.Door, s.Load, s.PowerOff, s.ShowsNoLink(), s.ShowsNoInfo());
    };
    CLiftState s;
    EXPECT_EQ(picture(s), 10) << "never answered: no information";
    EXPECT_TRUE(s.IsGood());

    std::vector<DBString> bad;
    std::vector<unsigned char> status(15, 0);
    status[2] = 3;  // floor 3
    status[3] = 2;  // door open
    s.ApplyReport(Report({Sub(1, status)}), bad);
    s.UnitFlags = 64;
    s.DrawnGood = s.IsGood();
    EXPECT_EQ(picture(s), 3) << "doors open";

    CLiftState::Changes lost;
    ASSERT_TRUE(s.LoseLink(lost));
    EXPECT_EQ(picture(s), 11);
    EXPECT_FALSE(s.IsGood()) << "drawn in the alarm colour";
    EXPECT_EQ(lost.events, Events{ID_INVALIDATE});
    EXPECT_TRUE(lost.update);
    CLiftState::Changes again;
    EXPECT_FALSE(s.LoseLink(again)) << "lost once until it answers";
    EXPECT_TRUE(again.events.empty());

    // It answers: what it said before the loss is forgotten, as when a relay says the link
    // is back, and its report is taken afresh.
    CLiftState::Changes back;
    s.Heard(back);
    EXPECT_TRUE(back.back);
    EXPECT_EQ(back.events, Events{ID_INVALIDATE});
    EXPECT_FALSE(s.LinkLost);
    EXPECT_TRUE(s.IsGood());
    EXPECT_EQ(s.UnitFlags, 0u);
    EXPECT_TRUE(s.NeedPar);
    EXPECT_EQ(s.Door, 4);
    s.ApplyReport(Report({Sub(1, status)}), bad);
    EXPECT_EQ(picture(s), 3);
    CLiftState::Changes quiet;
    s.Heard(quiet);
    EXPECT_FALSE(quiet.back) << "a unit that was not lost is not back";

    // A unit lost before it ever answered: no link, not no information.
    CLiftState never;
    CLiftState::Changes c;
    never.LoseLink(c);
    EXPECT_EQ(picture(never), 11);
}



using Asks = std::vector<CLiftState::Ask>;

// The English texts of the library and the monitor, for the time of a test.
struct EnglishTexts
{
    EnglishTexts()
    {
        tavrtest::ResetStringTables();
        CAppStart::FillLibTables();
        Kordale_rc();
        KordaleENU_rc();
        g_StringENU = true;
    }
    ~EnglishTexts()
    {
        g_StringENU = false;
        tavrtest::ResetStringTables();
    }
    tavrtest::ScopedHome home;
};
// A state message with the given state bits (41 and 42 in the relay's information bytes).
CMes StateMesInfo(const std::vector<int>& bits)
{
    CMes m;
    m.m_Typ = CMes::mesState;
    m.m_Sost.m_Len = 8;
    m.m_Sost.m_Info.m_Len = 2;
    for (int b : bits)
        if (b < 41)
            m.m_Sost.setBit(b);
    unsigned char info[2] = {0, 0};
    for (int b : bits)
        if (b >= 41)
            info[1] |= static_cast<unsigned char>(1 << (b - 41 + 4));
    m.m_Sost.m_Info.SetData(info, 2);
    return m;
}

TEST(LiftBusState, StateMessagesAskForTheKeyAndValueAndForgetALostUnit)
{
    struct Case
    {
        const char* what;
        std::vector<int> before, now;
        Asks asks;
        Events events;
        bool back;
    };
    const Case cases[] = {
        {"quiet", {}, {}, {}, {}, false},
        {"maintenance begins: the service key", {}, {0}, {{6, 32}}, {}, false},
        {"maintenance goes on: nothing", {0}, {0}, {}, {}, false},
        {"firmware restart: the unit value", {}, {1}, {{9, 32}}, {}, false},
        {"both at once", {}, {0, 1}, {{6, 32}, {9, 32}}, {}, false},
        {"dispatcher call: the mode picture", {}, {10}, {}, {ID_DRAW_MODE}, false},
        {"a fault makes the lift bad", {}, {7}, {}, {ID_INVALIDATE}, false},
        {"no link: repainted", {}, {42}, {}, {ID_INVALIDATE}, false},
        {"link back: forgotten and repainted", {41}, {}, {}, {ID_INVALIDATE}, true},
        {"call ends while the link is back", {42, 10}, {}, {}, {ID_DRAW_MODE, ID_INVALIDATE}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiftState s;
        s.ApplyBus(StateMesInfo(c.before));
        s.DrawnGood = s.IsGood();
        s.Mode = 3;
        s.Door = 3;
        s.OutState = 0x82;
        s.LvlExt = 0;
        s.AskCount = 7;
        s.UnitFlags = 64;
        s.TypDev = 14;
        const CLiftState::Changes ch = s.ApplyBus(StateMesInfo(c.now));
        EXPECT_EQ(ch.asks, c.asks);
        EXPECT_EQ(ch.events, c.events);
        EXPECT_EQ(ch.back, c.back);
        EXPECT_TRUE(ch.update);
        if (c.back) {
            EXPECT_EQ(s.Mode, 0);
            EXPECT_EQ(s.Door, 4);
            EXPECT_EQ(s.OutState, 0);
            EXPECT_EQ(s.LvlExt, -1);
            EXPECT_EQ(s.AskCount, 0);
            EXPECT_EQ(s.UnitFlags, 0u);
            EXPECT_EQ(s.TypDev, 0);
            EXPECT_TRUE(s.NeedPar);
        } else {
            EXPECT_EQ(s.Mode, 3);
            EXPECT_EQ(s.AskCount, 7);
            EXPECT_FALSE(s.NeedPar) << "a state of a unit whose capability is known ends the parameter requests";
        }
        EXPECT_NE(s.TimeSost, 0);
    }
}

TEST(LiftBusState, RepliesToStateRequestsAreStates)
{
    // Requests 1 to 4, 7 and 8 answer with the state bytes; other codes change nothing.
    for (int ask : {1, 2, 3, 4, 7, 8, 11, 12}) {
        SCOPED_TRACE(ask);
        CLiftState s;
        std::vector<unsigned char> data(10, 0);
        data[0] = 1;  // bit 0: maintenance
        data[8] = 0;  // information: it is overwritten by the move form
        data[9] = 1 << 5;
        const CLiftState::Changes c = s.ApplyBus(BusReply(ask, data));
        const bool state = ask <= 8;
        EXPECT_EQ(s.Sost.tstBit(0), state);
        EXPECT_FALSE(s.Sost.tstBit(42)) << "a reply carries no link bits";
        EXPECT_EQ(c.asks, (state ? Asks{{6, 32}} : Asks{}));
    }
    // A short state of four bytes (six characters) is taken as well; a reply of another
    // length carries no state bits and changes none.
    CLiftState s;
    s.ApplyBus(BusReply(7, {0, 0, 4, 0, 0, 0}));
    EXPECT_TRUE(s.Sost.tstBit(14));
    s.ApplyBus(BusReply(8, {0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(s.Sost.tstBit(14));
}

TEST(LiftBusState, ServiceKeyRetriesAndUnitValue)
{
    EnglishTexts texts;
    CLiftState s;
    s.ApplyBus(StateMesInfo({0}));
    EXPECT_EQ(s.RetryKey, 2);
    // No key and no message: asked again (priority 8) at most twice.
    EXPECT_EQ(s.ApplyBus(BusReply(6, {0, 0, 0})).asks, (Asks{{6, 8}}));
    EXPECT_EQ(s.ApplyBus(BusReply(6, {0, 0, 0})).asks, (Asks{{6, 8}}));
    EXPECT_TRUE(s.ApplyBus(BusReply(6, {0, 0, 0})).asks.empty());
    EXPECT_EQ(s.RetryKey, 0);
    EXPECT_EQ(s.naimSost(0), DBString(L"Wait number SK or data from lift"));

    // A key number ends the retries: 5 + 64 * 2 + 4096 * 1.
    s.ApplyBus(StateMesInfo({}));
    s.ApplyBus(StateMesInfo({0}));
    EXPECT_TRUE(s.ApplyBus(BusReply(6, {5, 2, 1})).asks.empty());
    EXPECT_EQ(s.NumKeyServ, 5 + 128 + 4096);
    EXPECT_EQ(s.RetryKey, 0);
    EXPECT_EQ(s.naimSost(0), DBString(L"Inserted SK N 4229"));
    s.ApplyBus(BusReply(6, {63, 63, 15}));
    EXPECT_EQ(s.naimSost(0), DBString(L"Inserted SK N 65535")) << "a 16-bit number, never negative";
    s.ApplyBus(BusReply(6, {0x53 % 64, 0x5453 / 64 % 64, 0x5453 / 4096}));
    EXPECT_EQ(s.naimSost(0), DBString(L"DOVRIN - Insert Service Tool"));

    // The control station's message ends them too: three bytes from body character 6 on.
    s.ApplyBus(StateMesInfo({}));
    s.ApplyBus(StateMesInfo({0}));
    unsigned char msg[4] = {};
    const unsigned char bytes[3] = {12, 0xAB, 0x05};
    CMes::Conv8To6(3, bytes, msg, 4);
    s.VersDev = 25;
    EXPECT_TRUE(s.ApplyBus(BusReply(6, {0, 0, 0, 0, msg[0], msg[1], msg[2], msg[3]})).asks.empty());
    EXPECT_EQ(s.MsgNum, 12);
    EXPECT_EQ(s.MsgCode1, 0xAB);
    EXPECT_EQ(s.naimSost(0), DBString(L"Message 12:AB05 MCS (25 12 171 5)"));

    // A firmware restart clears the unit value until its reply.
    s.StatLU = 9;
    EXPECT_EQ(s.ApplyBus(StateMesInfo({0, 1})).asks, (Asks{{9, 32}}));
    EXPECT_EQ(s.StatLU, 0);
    s.ApplyBus(BusReply(9, {70 % 64, 7}));
    EXPECT_EQ(s.StatLU, 6 + 64 * 3);
    EXPECT_NE(s.TimeStat, 0);
}

TEST(LiftBusState, SlotReplyAndDeviceParameters)
{
    struct Case
    {
        std::vector<unsigned char> body;
        bool canSubscribe;
    };
    const Case cases[] = {{{0, 0, 2}, false}, {{0, 0, 0, 2}, true}, {{0, 0, 0, 1}, false}};
    for (const Case& c : cases) {
        CLiftState s;
        const CMes reply(0, 7, 255, 15, CMes::mesStateCLB, c.body.data(), static_cast<int>(c.body.size()));
        s.ApplyBus(reply);
        EXPECT_TRUE(s.SlotAnswered);
        EXPECT_EQ(s.CanSubscribe, c.canSubscribe) << reply.m_Len << " characters";
    }
    // Device parameters (short form): type in character 2, controller code in 5.
    CLiftState s;
    s.ApplyBus(BusReply(0, {11, 0, 0, 3, 0, 0}));
    EXPECT_EQ(s.TypDev, 11);
    EXPECT_EQ(s.SubTyp, 3);
    EXPECT_TRUE(s.NeedPar) << "the parameters alone do not end the requests";
}

TEST(LiftBusStatus, RedrawEventsOfAStatus)
{
    std::vector<unsigned char> ext(22, 0);
    ext[0] = 0x01;  // powered
    ext[6] = 4;     // floor 4
    auto with = [&](int k, unsigned char v) {
        auto e = ext;
        e[k] = v;
        return e;
    };
    struct Case
    {
        const char* what;
        int levels, curLvl, powerOff;
        bool drawnGood;
        std::vector<unsigned char> data;
        Events events;
    };
    const Case cases[] = {
        {"nothing changed", 9, 4, 0, true, ext, {}},
        {"cabin moved", 9, 3, 0, true, ext, {ID_DRAW_LIFT}},
        {"a floor above the shaft", 3, 3, 0, true, ext, {ID_RESIZE}},
        {"mode", 9, 4, 0, true, with(7, 5), {ID_DRAW_MODE}},
        {"cabin and mode", 9, 1, 0, true, with(7, 5), {ID_DRAW_LIFT, ID_DRAW_MODE}},
        {"fault flag: the good state changes", 9, 1, 0, true, with(5, 1), {ID_RESIZE}},
        {"power back", 9, 4, 1, true, ext, {ID_RESIZE}},
        {"power lost while drawn good", 9, 4, 0, true, {0, 0, 0}, {ID_RESIZE}},
        {"power lost, drawn bad", 9, 4, 0, false, {0, 0, 0}, {ID_DRAW_LIFT}},
        {"still no power, drawn bad", 9, 4, 1, false, {0, 0, 0}, {}},
        {"still no power, drawn good", 9, 4, 1, true, {0, 0, 0}, {ID_RESIZE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiftState s;
        s.Reported = true;
        s.ModeKnown = true;  // the unit has told its mode before
        s.Levels = c.levels;
        s.CurLvl = c.curLvl;
        s.PowerOff = c.powerOff;
        s.DrawnGood = c.drawnGood;
        const CLiftState::Changes ch = s.ApplyBus(BusReply(10, c.data));
        EXPECT_EQ(ch.events, c.events);
        EXPECT_TRUE(ch.update) << "the control dialog follows every status";
        // The unit's first report redraws the cabin even when it changes nothing else: the
        // picture of a unit that has not answered goes (it used to stay).
        CLiftState first;
        first.Levels = c.levels;
        first.CurLvl = c.curLvl;
        first.PowerOff = c.powerOff;
        first.DrawnGood = c.drawnGood;
        EXPECT_FALSE(first.ApplyBus(BusReply(10, c.data)).events.empty());
    }

    // The lost-link bits of the state ask for the parameters again at each status.
    CLiftState s;
    s.ApplyBus(StateMesInfo({41}));
    s.NeedPar = false;
    s.ApplyBus(BusReply(10, ext));
    EXPECT_TRUE(s.NeedPar);
}

TEST(LiftBusStatus, CallsAndCommandsOfALongStatus)
{
    // Ask: characters 14 to 17, then 22 to 28; Cmd: 18 to 21, then 30 to 36.
    std::vector<unsigned char> data(37 - 2 + 2, 0);  // body characters 2 to 36
    auto body = [&data](int k) -> unsigned char& { return data[k - 2]; };
    body(2) = 1;
    body(14) = 0x01;   // call floor 1
    body(17) = 0x20;   // call floor 24
    body(22) = 0x01;   // call floor 25
    body(28) = 0x08;   // call floor 64 (the last character gives four bits)
    body(18) = 0x02;   // command floor 2
    body(36) = 0x08;   // command floor 64
    body(29) = 0x3F;   // between the groups: not a floor
    CCallComm calls;
    calls.AskUpB = 5;
    const CMes m = BusReply(10, data);
    ASSERT_EQ(m.LvlAsk10(), 2);
    EXPECT_TRUE(calls.Set(m));
    for (int f : {1, 24, 25, 64})
        EXPECT_TRUE(calls.TestAsk(f)) << f;
    EXPECT_FALSE(calls.TestAsk(26));
    EXPECT_FALSE(calls.TestAsk(63));
    EXPECT_TRUE(calls.TestCmd(2));
    EXPECT_TRUE(calls.TestCmd(64));
    EXPECT_FALSE(calls.TestCmd(1));
    EXPECT_EQ(calls.AskUpB, 5u) << "the door masks stay";
    EXPECT_FALSE(calls.Set(m));
    body(29) = 0;
    body(28) = 0x18;   // bit 4 of the last character is no floor
    EXPECT_FALSE(calls.Set(BusReply(10, data)));

    // A status of level 1 clears the masks.
    CLiftState s;
    s.CallComm.Ask = 1;
    std::vector<unsigned char> level1(14, 0);
    level1[0] = 1;
    EXPECT_TRUE(s.ApplyBus(BusReply(10, level1)).calls);
    EXPECT_EQ(s.CallComm.Ask, 0u);
}

TEST(LiftBusFloor, FloorRepliesByStatusLevel)
{
    struct Case
    {
        const char* what;
        int lvlExt, levels, curLvl;
        int pos, count;  // half floors
        int newLevels, newCur;
        Events events;
    };
    const Case cases[] = {
        {"extended: the count only", 1, 5, 2, 14, 16, 8, 2, {ID_RESIZE}},
        {"extended without a count", 2, 5, 2, 14, 0, 5, 2, {ID_RESIZE}},
        {"short: count and position", 0, 8, 2, 10, 16, 8, 5, {ID_DRAW_LIFT}},
        {"short: the count changes the shaft", 0, 5, 2, 10, 16, 8, 5, {ID_RESIZE}},
        {"short: above the count", 0, 8, 2, 30, 16, 8, 8, {ID_DRAW_LIFT}},
        {"short without a count", -1, 6, 2, 20, 0, 6, 6, {ID_DRAW_LIFT}},
        {"position 0 is no floor", 0, 6, 2, 1, 16, 6, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiftState s;
        s.Reported = true;
        s.LvlExt = c.lvlExt;
        s.Levels = c.levels;
        s.CurLvl = c.curLvl;
        // The long form: position in character 8 (doubled, plus bit 0 of character 4),
        // count in character 9 (doubled).
        std::vector<unsigned char> data(12, 0);
        data[0] = static_cast<unsigned char>(c.pos & 1);
        data[4] = static_cast<unsigned char>(c.pos / 2);
        data[5] = static_cast<unsigned char>(c.count / 2);
        const CLiftState::Changes ch = s.ApplyBus(BusReply(5, data));
        EXPECT_EQ(s.Levels, c.newLevels);
        EXPECT_EQ(s.CurLvl, c.newCur);
        EXPECT_EQ(ch.events, c.events);
    }
    CLiftState s;
    EXPECT_TRUE(s.ApplyBus(BusReply(5, {1, 0, 0})).events.empty()) << "an unreadable floor reply";
    std::vector<unsigned char> none(12, 0);
    none[5] = 8;
    EXPECT_EQ(s.ApplyBus(BusReply(5, none)).events, Events{ID_DRAW_LIFT}) << "a first reply without a floor redraws";
}

TEST(LiftPolling, PollPlanByLevelSubscriptionAndCount)
{
    using K = CPollItem;
    const K s10a2{K::request, 10, 2}, s10a1{K::request, 10, 1}, s10{K::request, 10}, s5{K::request, 5};
    const K par{K::request, 0}, dev57{K::devState, 1}, slot{K::slotRequest, 56}, info{K::v7Info, 0};
    struct Case
    {
        const char* what;
        int typDev, lvlExt, askCount;
        bool canSubscribe, slotAnswered, needPar, v7;
        std::vector<K> plan;
        bool subscribed;
    };
    const Case cases[] = {
        {"first poll of an unknown unit", 0, -1, 0, false, false, true, false, {s10a2, s10a1, s10, s5, par, dev57, slot}, false},
        {"second poll, over V7", 0, -1, 1, false, true, true, true, {s10a2, s10a1, s10, s5, par, dev57, info}, false},
        {"extended line, level 2: subscribed for 240 s", 14, 2, 2, false, false, false, false,
         {{K::subscribe, 10, 2, 240}}, true},
        {"slot takes subscriptions, level 1: 60 s", 11, 1, 3, true, true, false, false, {{K::subscribe, 10, 1, 60}}, true},
        {"type 6 never subscribes", 6, 1, 3, true, true, false, false, {{K::request, 10, 1}}, false},
        {"level 1 without subscriptions", 11, 1, 3, false, true, false, false, {{K::request, 10, 1}}, false},
        {"level 0 subscribed", 12, 0, 3, false, false, false, false,
         {{K::subscribe, 10, -1, 240}, {K::subscribe, 5, -1, 240}}, true},
        {"level 0 polled", 11, 0, 3, false, true, false, false, {s10, s5}, false},
        {"not answered yet", 11, -1, 4, false, true, false, false, {s10a2, s10a1, s10, s5}, false},
        {"never answered: the floor only", 11, -1, 5, false, true, false, false, {s5}, false},
        {"the slot asked until it answers", 11, 0, 3, false, false, false, false, {s10, s5, slot}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiftState s;
        s.TypDev = c.typDev;
        s.LvlExt = c.lvlExt;
        s.AskCount = c.askCount;
        s.CanSubscribe = c.canSubscribe;
        s.SlotAnswered = c.slotAnswered;
        s.NeedPar = c.needPar;
        EXPECT_EQ(s.BusCycle(c.v7), c.plan);
        EXPECT_EQ(s.AskCount, c.askCount + 1);
        EXPECT_EQ(s.Subscribed, c.subscribed);
    }
}

TEST(LiftPolling, CycleTimesAndCancelledSubscriptions)
{
    using std::chrono::seconds;
    using K = CPollItem;
    CLiftState s;
    EXPECT_EQ(s.CycleTime(true), seconds(60)) << "V7 subscriptions are renewed every minute";
    EXPECT_EQ(s.CycleTime(false), seconds(15));
    s.Subscribed = true;
    EXPECT_EQ(s.CycleTime(false), seconds(30));
    s.TypDev = 14;
    EXPECT_EQ(s.CycleTime(false), seconds(120));

    // Stopping cancels what the level subscribed to, with duration 0.
    s.LvlExt = 2;
    EXPECT_EQ(s.CancelPlan(false), (std::vector<K>{{K::subscribe, 10, 2, 0}}));
    EXPECT_TRUE(s.CancelPlan(true).empty()) << "a V7 subscription is not a bus subscription";
    s.LvlExt = 0;
    EXPECT_EQ(s.CancelPlan(false), (std::vector<K>{{K::subscribe, 10, -1, 0}, {K::subscribe, 5, -1, 0}}));
    s.LvlExt = -1;
    EXPECT_TRUE(s.CancelPlan(false).empty());
    s.TypDev = 11;
    s.LvlExt = 1;
    EXPECT_TRUE(s.CancelPlan(false).empty()) << "nothing was allowed, nothing to cancel";
}

TEST(LiftTexts, FaultAndUnitTexts)
{
    EnglishTexts texts;
    CLiftState s;
    EXPECT_TRUE(s.Damamge().empty());
    s.IsDamage = true;
    s.CodDamage = 77;
    EXPECT_EQ(s.Damamge(), DBString(L"Message N 77 MCS"));
    s.TypDev = 14;
    s.VersSoft = 25 | (3 << 8);
    EXPECT_NE(s.TypLBAndVers().find(L" v2.5.3"), DBString::npos);
    s.VersSoft = 0;
    EXPECT_EQ(s.TypLBAndVers().find(L" v"), DBString::npos);
    EXPECT_EQ(s.naimSost(7), CSostDev::naimSost(CSostDev::bitSafetyChain));
}

} // namespace
