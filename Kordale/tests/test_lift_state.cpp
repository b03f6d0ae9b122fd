// How the monitor reads a V7 unit's reports into a lift, and when it polls.
#include "LiftLink.h"
#include "LiftState.h"

#include "bus/Mes.h"
#include "v7/IdentV7.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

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
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0], DBString(L"Bad CMsgV7::tmCallCommand: 05 04 01 02 03 "));

    // The same calls again change nothing; power lost shows at once.
    bad.clear();
    const CLiftState::Changes again = s.ApplyReport(Report({Sub(4, calls), Sub(3, {0x00, 0, 0, 0, 0})}), bad);
    EXPECT_FALSE(again.calls);
    EXPECT_EQ(s.PowerOff, 1);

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
        EXPECT_FALSE(s.NeedPar);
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

TEST(LiftPolling, AskUntilReportsAreOfferedThenRenewTheSubscriptionEveryMinute)
{
    using namespace std::chrono;
    CLiftPoll poll;
    const auto t0 = CLiftPoll::Clock::time_point() + hours(1);
    EXPECT_TRUE(poll.Due(t0, false));
    EXPECT_FALSE(poll.Due(t0 + seconds(14), false));
    EXPECT_TRUE(poll.Due(t0 + seconds(15), true));
    EXPECT_FALSE(poll.Due(t0 + seconds(74), true));
    EXPECT_TRUE(poll.Due(t0 + seconds(75), true));
    poll.Wake();
    EXPECT_TRUE(poll.Due(t0 + seconds(76), true));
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

TEST(LiftBusStatus, PollPlanFollowsTheReportedLevel)
{
    using R = std::vector<std::pair<int, int>>;
    CLiftState s;
    EXPECT_EQ(s.BusRequests(), (R{{10, 2}, {10, 1}, {10, -1}, {5, -1}, {0, -1}}));
    s.NeedPar = false;
    s.AskCount = 3;
    EXPECT_EQ(s.BusRequests(), (R{{10, 2}, {10, 1}, {10, -1}, {5, -1}}));
    s.AskCount = 5;
    EXPECT_EQ(s.BusRequests(), (R{{5, -1}})) << "a unit that never answered gets the floor request only";
    s.LvlExt = 0;
    EXPECT_EQ(s.BusRequests(), (R{{10, -1}, {5, -1}}));
    s.LvlExt = 2;
    EXPECT_EQ(s.BusRequests(), (R{{10, 2}}));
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

// A state message with the given state bits set.
CMes StateMes(std::initializer_list<int> bits)
{
    CMes m;
    m.m_Typ = CMes::mesState;
    m.m_Sost.m_Len = 8;
    m.m_Sost.m_Info.m_Len = 2;
    for (int b : bits)
        m.m_Sost.setBit(b);
    return m;
}

TEST(LiftBusState, MaintenanceRestartAndTheLinkComingBack)
{
    CLiftState s;
    // Maintenance mode begins: the service key is asked for, once per beginning.
    auto c = s.ApplyBus(StateMes({0}));
    EXPECT_EQ(c.asks, std::vector<int>{6});
    EXPECT_EQ(s.RetryKey, 2);
    EXPECT_TRUE(s.ApplyBus(StateMes({0})).asks.empty());
    // No key and no message: asked again at most twice.
    EXPECT_EQ(s.ApplyBus(BusReply(6, {0, 0, 0})).asks, std::vector<int>{6});
    EXPECT_EQ(s.ApplyBus(BusReply(6, {0, 0, 0})).asks, std::vector<int>{6});
    EXPECT_TRUE(s.ApplyBus(BusReply(6, {0, 0, 0})).asks.empty());
    EXPECT_EQ(s.RetryKey, 0);
    // A key number ends the retries: 5 + 64 * 2 + 4096 * 1.
    s.ApplyBus(StateMes({}));
    s.ApplyBus(StateMes({0}));
    EXPECT_TRUE(s.ApplyBus(BusReply(6, {5, 2, 1})).asks.empty());
    EXPECT_EQ(s.NumKeyServ, 5 + 128 + 4096);
    EXPECT_EQ(s.RetryKey, 0);

    // A firmware restart asks for the unit value.
    EXPECT_EQ(s.ApplyBus(StateMes({1})).asks, std::vector<int>{9});
    EXPECT_EQ(s.StatLU, 0);
    s.ApplyBus(BusReply(9, {70 % 64, 3}));
    EXPECT_EQ(s.StatLU, 6 + 64 * 3);

    // Link lost, then back: what was reported is forgotten and asked for again.
    s.Mode = 3;
    s.Door = 3;
    s.OutState = 0x82;
    s.LvlExt = 2;
    s.NeedPar = false;
    s.UnitFlags = 64;
    s.ApplyBus(StateMes({42}));
    EXPECT_TRUE(s.NeedPar);
    EXPECT_EQ(s.Mode, 3) << "nothing is reset while the link is away";
    s.NeedPar = false;
    s.ApplyBus(StateMes({}));
    EXPECT_EQ(s.Mode, 0);
    EXPECT_EQ(s.Door, 4);
    EXPECT_EQ(s.OutState, 0);
    EXPECT_EQ(s.LvlExt, -1);
    EXPECT_EQ(s.UnitFlags, 0u);
    EXPECT_TRUE(s.NeedPar);
}

} // namespace
