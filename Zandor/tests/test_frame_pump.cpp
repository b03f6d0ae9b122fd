// The event pump: live events and every notification kind applied to the fixture's lifts,
// the journal rules, the call rule, the warning list, the tick's fixed steps and the
// automatic focus.
#include "frame/EventPump.h"
#include "test_frame_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace frametest;
using namespace LiftLive;

namespace {

std::time_t g_Now = 1700000000;
std::time_t Clock()
{
    return g_Now;
}

class FramePump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadTables();
        DBTime::SetClockForTest(&Clock);
        host = std::make_unique<RecordingFrameHost>();
        a = host->Lift(1001);
        b = host->Lift(1002);
        quiet = host->Lift(1003);  // in a room that shows no new messages
        ASSERT_NE(a, nullptr);
        ASSERT_NE(quiet, nullptr);
        for (CLift* l : {a, b, quiet, host->Lift(1005)})
            l->m_TimeSost = DBTime(g_Now);
    }
    void TearDown() override
    {
        host.reset();
        DBTime::SetClockForTest(nullptr);
        zandortest::ResetStringTables();
    }

    static EventPult Notif(int lift, int kind, std::vector<unsigned char> data)
    {
        EventPult r;
        r.Event.CodLift = lift;
        r.NotifKind = kind;
        r.NotifLen = static_cast<int>(data.size());
        std::memcpy(r.NotifData, data.data(), data.size());
        return r;
    }
    static EventPult StateEvent(int lift, int icon, int flags = 0x10)
    {
        EventPult r;
        r.Event.CodLift = lift;
        r.Event.Flags = flags;
        r.Event.Num = 0x80 | 5;
        r.Event.Extra = icon;
        r.Event.KeySrv = 321;
        r.Event.Sost.setBit(static_cast<CSostDev::bitLB>(5));
        return r;
    }
    bool Apply(const EventPult& r)
    {
        bool journal = false;
        CEventPump(*host).Apply(r, journal);
        return journal;
    }
    int Journaled() { return host->journal.TotRecord(); }

    std::unique_ptr<RecordingFrameHost> host;
    CLift* a = nullptr;
    CLift* b = nullptr;
    CLift* quiet = nullptr;
};

// ---- live events ---------------------------------------------------------------------------

TEST_F(FramePump, StateEventUpdatesLiftIconKeyAndJournal)
{
    g_Now += 30;
    EventPult r = StateEvent(1001, 2, 0x10 | 0x04);
    EXPECT_TRUE(Apply(r));
    EXPECT_TRUE(a->SostEQ(r.Event.Sost));
    EXPECT_EQ(a->m_TimeSost, DBTime(g_Now));
    EXPECT_EQ(IconNum(*a), 2);
    EXPECT_TRUE(KeyInserted(*a));
    EXPECT_EQ(a->m_NumKeyServ, 321);
    EXPECT_EQ(host->calls, std::vector<std::string>{"ReSetIcon 1001"});
    EXPECT_EQ(Journaled(), 1);

    // The same without the key bit: the key is reported out.
    EXPECT_TRUE(Apply(StateEvent(1001, 2, 0x10)));
    EXPECT_FALSE(KeyInserted(*a));
}

TEST_F(FramePump, StateEventOfTypeSixKeepsTheKey)
{
    a->m_Typ = 6;
    SetKeyInserted(*a, true, 77);
    Apply(StateEvent(1001, 1, 0x10));
    EXPECT_TRUE(KeyInserted(*a));
    EXPECT_EQ(a->m_NumKeyServ, 77);
}

TEST_F(FramePump, StateEventWithIconZeroLeavesTheWarningList)
{
    IconNum(*a) = 3;
    host->warn.Insert(a);
    ASSERT_TRUE(host->warn.IsExist(a));
    Apply(StateEvent(1001, 0));
    EXPECT_FALSE(host->warn.IsExist(a));
}

// Datagrams come out of order: a clear sent again after a loss comes after the call that
// followed it, and its icon notification last of all.
TEST_F(FramePump, AStateOlderThanTheOneShownIsOnlyJournaled)
{
    auto ordered = [](int lift, int icon, long long key, std::time_t time, unsigned run = 0) {
        EventPult r = StateEvent(lift, icon);
        r.Event.CodEvent = key;
        r.Event.DataEvent = DBTime(time);
        r.Run = run;
        return r;
    };
    const std::time_t t = g_Now;
    Apply(ordered(1001, 1, 10, t));
    Apply(Notif(1001, 1, {1, 0}));
    // clear (11) lost, call (12) came, then the clear and its notification.
    EXPECT_TRUE(Apply(ordered(1001, 1, 12, t + 2)));
    EXPECT_TRUE(Apply(ordered(1001, 0, 11, t + 1))) << "an old state is still journaled";
    EXPECT_EQ(IconNum(*a), 1);
    EXPECT_EQ(host->asked, 0) << "the keys and times told the order";
    host->calls.clear();
    Apply(Notif(1001, 1, {0, 1}));
    EXPECT_EQ(IconNum(*a), 1) << "a notification without a time undid the newer call";
    EXPECT_EQ(IconQual(*a), 0);
    EXPECT_TRUE(host->warn.IsExist(a));
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(host->asked, 1) << "the server is asked which it is";
    for (int kind : {12, 15})
        Apply(Notif(1001, kind, {0, 1}));
    EXPECT_EQ(IconNum(*a), 1);
    EXPECT_TRUE(host->warn.IsExist(a));
    EXPECT_EQ(host->asked, 3);
    EXPECT_EQ(Journaled(), 3);
    // The notification of the state shown (its motion picture) is taken.
    Apply(Notif(1001, 12, {1, 4}));
    EXPECT_EQ(IconQual(*a), 4);

    // A restart of the server numbers its keys anew: its first clear is newer than the run
    // before, whatever its key and the server's clock say.
    Apply(ordered(1001, 0, 3, t - 100, 1));
    EXPECT_EQ(IconNum(*a), 0);
    Apply(ordered(1001, 1, 13, t + 3, 0));
    EXPECT_EQ(IconNum(*a), 0) << "an event of the run before came late";
    Apply(ordered(1001, 1, 4, t - 99, 1));
    EXPECT_EQ(IconNum(*a), 1);
}

// The state bytes come without a time too: in the answer to the connect's refresh, to the
// five-minute poll and to the lift dialog. Sent before a newer state event, such an answer
// may come after it; bytes other than those of the ordered state change nothing and the
// server is asked. The bytes of the state shown are taken (their time is now).
TEST_F(FramePump, StateBytesWithoutATimeNeverUndoANewerState)
{
    EventPult call = StateEvent(1001, 1);
    call.Event.CodEvent = 20;
    call.Event.DataEvent = DBTime(g_Now);
    call.Event.Sost.m_Len = 8;
    call.Event.Sost.m_Info.m_Len = 2;
    call.Event.Sost.setBit(CSostDev::bitCall);
    Apply(call);
    ASSERT_EQ(a->m_Order.m_Source, CLiftOrder::srcEvent);
    unsigned char shown[16] = {};
    const int n = call.Event.Sost.GetData(shown, sizeof shown);
    ASSERT_GT(n, 0);
    std::vector<unsigned char> older(shown, shown + n);
    older[0] ^= 0x3F;
    struct Row
    {
        const char* what;
        std::vector<unsigned char> bytes;
        bool taken;
    };
    const Row rows[] = {
        {"the bytes of an older state", older, false},
        {"the bytes of the state shown", std::vector<unsigned char>(shown, shown + n), true},
        {"no bytes at all", {}, false},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        const int askedBefore = host->asked;
        g_Now += 5;
        Apply(Notif(1001, 5, r.bytes));
        EXPECT_TRUE(a->SostEQ(call.Event.Sost));
        EXPECT_EQ(a->m_TimeSost == DBTime(g_Now), r.taken);
        EXPECT_EQ(host->asked - askedBefore, r.taken ? 0 : 1);
    }
    // Nothing ordered shown yet (a lift no event or document told of): taken as it comes.
    Apply(Notif(1002, 5, older));
    EXPECT_EQ(b->m_TimeSost, DBTime(g_Now));
}

TEST_F(FramePump, JournalRulesOfEvents)
{
    struct Case
    {
        const char* name;
        bool showNewOnly;
        EventPult rec;
        bool journaled;
    };
    EventPult addr;
    addr.Event.CodLift = 1001;
    addr.Event.Num = 9;
    addr.Event.Name = L"Link lost 3:1:2";
    EventPult noAddr = addr;
    noAddr.Event.Name = L"Link lost";
    EventPult plainQuiet;
    plainQuiet.Event.CodLift = 1003;
    plainQuiet.Event.Num = 12;
    EventPult plainUnknown = plainQuiet;
    plainUnknown.Event.CodLift = 4242;
    const Case cases[] = {
        {"state of a quiet room without -n", false, StateEvent(1003, 1), true},
        {"state of a quiet room with -n", true, StateEvent(1003, 1), false},
        {"state of a showing room with -n", true, StateEvent(1001, 1), true},
        {"state of an unknown lift", true, StateEvent(4242, 1), true},
        {"message 9 with a bus address", false, addr, false},
        {"message 9 without an address", false, noAddr, true},
        {"other event of a quiet room with -n", true, plainQuiet, false},
        {"other event of a quiet room without -n", false, plainQuiet, true},
        {"other event of an unknown lift with -n", true, plainUnknown, true},
    };
    for (const Case& c : cases)
    {
        host->args.ShowNewErrTree = c.showNewOnly;
        const int before = Journaled();
        EXPECT_EQ(Apply(c.rec), c.journaled) << c.name;
        EXPECT_EQ(Journaled() - before, c.journaled ? 1 : 0) << c.name;
    }
    // A quiet room's state event still reached the lift.
    EXPECT_EQ(IconNum(*quiet), 1);
}

TEST_F(FramePump, CallRuleHoldsBackCallsThatRaiseNoNewFault)
{
    host->callsPending = 10;
    host->canNewError = false;
    Apply(StateEvent(1001, 1));
    EXPECT_TRUE(host->pending.IsPending(a));
    // A call that may raise a new fault is not held back, nor is anything but a call.
    host->canNewError = true;
    Apply(StateEvent(1002, 1));
    host->canNewError = false;
    Apply(Notif(1005, 12, {3, 0}));
    EXPECT_FALSE(host->pending.IsPending(b));
    EXPECT_FALSE(host->pending.IsPending(host->Lift(1005)));
    // Kind 12 with a call is held back.
    Apply(Notif(1005, 12, {1, 0}));
    EXPECT_TRUE(host->pending.IsPending(host->Lift(1005)));
}

// ---- icon notifications --------------------------------------------------------------------

TEST_F(FramePump, IconNotificationStoresAndEntersTheWarningList)
{
    Apply(Notif(1001, 1, {3, 1}));
    EXPECT_EQ(IconNum(*a), 3);
    EXPECT_EQ(IconQual(*a), 1);
    EXPECT_EQ(a->m_sostIcon, CLift::sostRed);
    EXPECT_TRUE(host->warn.IsExist(a));

    // Icon 0 takes a listed lift out.
    Apply(Notif(1001, 1, {0, 1}));
    EXPECT_FALSE(host->warn.IsExist(a));
}

TEST_F(FramePump, SameIconSkipsTheCallRuleButKeepsTheListEntry)
{
    IconNum(*a) = 1;
    IconQual(*a) = 1;
    host->warn.Insert(a);
    host->callsPending = 10;
    host->canNewError = false;
    Apply(Notif(1001, 1, {1, 1}));
    EXPECT_FALSE(host->pending.IsPending(a));
    EXPECT_TRUE(host->warn.IsExist(a));
    // A changed quality is a change: the call rule runs.
    Apply(Notif(1001, 1, {1, 2}));
    EXPECT_TRUE(host->pending.IsPending(a));
    EXPECT_TRUE(host->warn.IsExist(a));
}

TEST_F(FramePump, IconNotificationWithoutNewFaultOnlyRedraws)
{
    host->canNewError = false;
    Apply(Notif(1001, 1, {4, 1}));
    EXPECT_FALSE(host->warn.IsExist(a));
    EXPECT_EQ(host->calls, std::vector<std::string>{"ReSetIcon 1001"});
}

TEST_F(FramePump, IconNotificationWithTheDialogOpenListsOnlyCalls)
{
    host->openLift = a;
    Apply(Notif(1001, 1, {4, 1}));
    EXPECT_FALSE(host->warn.IsExist(a));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"UpdatePic", "ReSetIcon 1001"}));
    host->calls.clear();
    Apply(Notif(1001, 1, {1, 1}));
    EXPECT_TRUE(host->warn.IsExist(a));
    EXPECT_EQ(host->calls, std::vector<std::string>{"UpdatePic"});
}

TEST_F(FramePump, IconNotificationOfAQuietRoomIsKindTwelve)
{
    Apply(Notif(1003, 1, {4, 1}));
    EXPECT_EQ(IconNum(*quiet), 4);
    EXPECT_FALSE(host->warn.IsExist(quiet));
    EXPECT_EQ(host->calls, std::vector<std::string>{"ReSetIcon 1003"});
    // Unchanged: nothing at all; too short: nothing.
    host->calls.clear();
    Apply(Notif(1003, 12, {4, 1}));
    Apply(Notif(1003, 12, {5}));
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(IconNum(*quiet), 4);
}

TEST_F(FramePump, SeenIconNotificationForcesTheLiftOut)
{
    IconNum(*a) = 1;  // a call stays in the list without force
    host->warn.Insert(a);
    host->openLift = a;
    Apply(Notif(1001, 15, {1, 2}));
    EXPECT_EQ(IconQual(*a), 2);
    EXPECT_EQ(host->calls, std::vector<std::string>{"UpdatePic"});
    EXPECT_FALSE(host->warn.IsExist(a));
}

// ---- configuration check -------------------------------------------------------------------

TEST_F(FramePump, ConfigurationCheck)
{
    auto rec = [](int count, int crc, const unsigned* masks) {
        std::vector<unsigned char> d = {static_cast<unsigned char>(count & 0xFF), static_cast<unsigned char>(count >> 8)};
        if (masks != nullptr)
            for (int i = 0; i < 23; ++i)
                for (int k = 0; k < 4; ++k)
                    d.push_back(static_cast<unsigned char>(masks[i] >> (8 * k)));
        EventPult r = Notif(crc, 3, d);
        return r;
    };
    unsigned same[23] = {};
    unsigned changed[23] = {};
    changed[22] = 0x01020304;
    struct Case
    {
        const char* name;
        EventPult rec;
        std::vector<std::string> log;
        std::vector<std::string> popups;
    };
    const Case cases[] = {
        {"all equal", rec(4, 4660, same), {}, {}},
        {"count differs", rec(5, 4660, same), {"Changed the number of available elevators, for display correctly entered into the database changes, you must restart the Hubrik"}, {"Changed the number of available elevators, for display correctly entered into the database changes, you must restart the Hubrik|plain|0"}},
        {"checksum differs", rec(4, 4661, changed), {"Changed checksum configuration"}, {"Changed some configuration options|plain|0"}},
        {"masks changed back", rec(4, 4660, same), {"Changed access rights"}, {"Changed access rights|plain|0"}},
        {"no masks", rec(4, 4660, nullptr), {}, {}},
    };
    for (const Case& c : cases)
    {
        host->log.clear();
        host->popups.clear();
        Apply(c.rec);
        EXPECT_EQ(host->log, c.log) << c.name;
        EXPECT_EQ(host->popups, c.popups) << c.name;
    }
    // The masks of the checksum case were taken over, then the zero masks again.
    EXPECT_EQ(host->rights[22], 0u);
    Apply(rec(4, 4660, changed));
    EXPECT_EQ(host->rights[22], 0x01020304u);

    // One byte of count: the low byte only.
    host->log.clear();
    Apply(Notif(4660, 3, {4}));
    EXPECT_TRUE(host->log.empty());
}

// ---- unit data -----------------------------------------------------------------------------

TEST_F(FramePump, UnitParameters)
{
    host->openLift = a;
    Apply(Notif(1001, 4, {11, 3, 0x2D, 0x34, 0x12}));
    EXPECT_EQ(a->m_Typ, 11);
    EXPECT_EQ(a->m_SubTyp, 3);
    EXPECT_EQ(a->m_OptField, 1);
    EXPECT_EQ(a->m_Opt[1], 1);
    EXPECT_EQ(a->m_Opt[2], 1);
    EXPECT_EQ(a->m_Opt[3], 0);
    EXPECT_TRUE(OptFlag4(*a));
    EXPECT_EQ(UnitWord(*a), 0x1234);
    EXPECT_EQ(host->calls, std::vector<std::string>{"SetSostLift"});

    // The extended line has every option whatever the byte says; 4 bytes leave the word.
    Apply(Notif(1001, 4, {14, 1, 0, 9}));
    EXPECT_EQ(a->m_OptField, 3);
    EXPECT_EQ(a->m_Opt[1] + a->m_Opt[2] + a->m_Opt[3], 3);
    EXPECT_TRUE(OptFlag4(*a));
    EXPECT_EQ(UnitWord(*a), 0x1234);

    // Fewer than 3 bytes: nothing.
    Apply(Notif(1001, 4, {6, 2}));
    EXPECT_EQ(a->m_Typ, 14);
}

TEST_F(FramePump, StateDoorZoneServicesAndIntercomLevels)
{
    g_Now += 5;
    host->openLift = a;
    DZMark(*a) = true;
    Apply(Notif(1001, 5, {0x3F, 0x01, 0, 0, 0, 0}));
    EXPECT_TRUE(DataReceived(*a));
    EXPECT_EQ(a->m_TimeSost, DBTime(g_Now));
    EXPECT_NE(a->m_Sost.m_Len, 0);

    Apply(Notif(1001, 8, {0x01}));
    EXPECT_TRUE(a->m_SostDZ.tstBit(0));
    EXPECT_TRUE(DZChanged(*a));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"SetSostLift", "SetSostLift"}));

    // Services: a unit of the extended line gets services 5 and 8 as well.
    b->m_Typ = 12;
    Apply(Notif(1002, 9, {0x04}));
    EXPECT_TRUE(b->m_suppSrv.tstBit(0));
    EXPECT_TRUE(b->m_suppSrv.tstBit(5));
    EXPECT_TRUE(b->m_suppSrv.tstBit(8));

    host->calls.clear();
    Apply(Notif(1002, 10, {7, 8}));
    EXPECT_FALSE(GgsLevelsValid(*b));
    Apply(Notif(1002, 10, {7, 8, 9}));
    EXPECT_TRUE(GgsLevelsValid(*b));
    EXPECT_EQ(GgsLevel1(*b) * 100 + GgsLevel2(*b) * 10 + GgsLevel3(*b), 789);
    EXPECT_EQ(host->calls, std::vector<std::string>{"ReDrawLevelGGS 1002"});
}

TEST_F(FramePump, Floors)
{
    struct Case
    {
        const char* name;
        int sensBytes;  // 0: polling level -1; 4: level 0; 12: level 1
        std::vector<unsigned char> data;
        int maxBefore, curBefore;
        int maxAfter, curAfter;
        bool updateLvl;
    };
    const Case cases[] = {
        {"level 0, byte 0 zero", 4, {0, 20, 0, 0}, 5, 2, 5, 2, false},
        {"level 0, byte 0 ten, no top", 4, {10, 0, 0, 0}, 3, 1, 3, 3, true},
        {"level 0, top given", 4, {6, 20, 0, 0}, 3, 1, 10, 3, true},
        {"level 1 takes the top only", 12, {6, 20, 0, 0}, 3, 1, 10, 1, true},
        {"level 1 without a top", 12, {6, 0, 0, 0}, 3, 1, 3, 1, true},
        {"short notification", 4, {8}, 2, 1, 2, 2, true},
    };
    host->openLift = a;
    for (const Case& c : cases)
    {
        std::vector<unsigned char> sens(static_cast<size_t>(c.sensBytes), 0);
        a->m_SostSens.SetData(sens.data(), c.sensBytes);
        FloorMax(*a) = c.maxBefore;
        FloorCur(*a) = c.curBefore;
        host->calls.clear();
        Apply(Notif(1001, 6, c.data));
        EXPECT_EQ(FloorMax(*a), c.maxAfter) << c.name;
        EXPECT_EQ(FloorCur(*a), c.curAfter) << c.name;
        std::vector<std::string> want = {"SetSostLift"};
        if (c.updateLvl)
            want.push_back("UpdateLvl");
        EXPECT_EQ(host->calls, want) << c.name;
    }
    Apply(Notif(1001, 6, {10, 4, 7, 9}));
    EXPECT_EQ(LevelA(*a), 10);
    EXPECT_EQ(LevelB(*a), 7);
    EXPECT_EQ(LevelC(*a), 9);
}

TEST_F(FramePump, SensorBlock)
{
    host->openLift = a;
    // Bit 0 clear twice: the picture changes only the first time.
    Apply(Notif(1001, 7, {0, 0, 0, 0}));
    EXPECT_EQ(SensMissing(*a), 1);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"SetSostLift", "UpdatePic"}));
    host->calls.clear();
    Apply(Notif(1001, 7, {0, 0, 0, 0}));
    EXPECT_EQ(host->calls, std::vector<std::string>{"SetSostLift"});

    // Level 0: bit 0, bit 3 and bit 8 (byte 1 bit 2).
    host->calls.clear();
    Apply(Notif(1001, 7, {0x09, 0x04, 0, 0}));
    EXPECT_EQ(SensMissing(*a), 0);
    EXPECT_EQ(SensPic1(*a), 1);
    EXPECT_EQ(SensPic2(*a), 3);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"SetSostLift", "UpdatePic"}));

    // Level 1 (12 bytes): picture states from the extended bits, the floor from the block.
    std::vector<unsigned char> s(12, 0);
    auto set = [&s](int bit) { s[static_cast<size_t>(bit / 6)] |= static_cast<unsigned char>(1 << (bit % 6)); };
    set(0);
    set(8);
    set(25);
    set(28);
    set(24);
    a->m_SostSens.SetData(s.data(), 12);
    const int floor = a->m_SostSens.CurLvl();
    FloorMax(*a) = 1;
    FloorCur(*a) = 1;
    host->calls.clear();
    Apply(Notif(1001, 7, s));
    EXPECT_EQ(SensPic1(*a), 2);
    EXPECT_EQ(SensPic3(*a), 2);
    EXPECT_EQ(SensPic2(*a), 3);
    EXPECT_EQ(DamageCode(*a), a->m_SostSens.CodDmamge());
    std::vector<std::string> want = {"SetSostLift"};
    if (floor > 1)
        want.push_back("UpdateLvl");
    want.push_back("UpdatePic");
    EXPECT_EQ(host->calls, want);
}

TEST_F(FramePump, NotificationOfAnUnknownLiftIsDropped)
{
    for (int kind : {1, 4, 5, 6, 7, 8, 9, 10, 12, 15})
        Apply(Notif(4242, kind, {1, 2, 3, 4, 5}));
    EXPECT_TRUE(host->calls.empty());
    EXPECT_EQ(Journaled(), 0);
}

// ---- the tick ------------------------------------------------------------------------------

TEST_F(FramePump, EmptyQueueStillBlinksAndSounds)
{
    IconNum(*a) = 3;
    host->warn.Insert(a);
    const int phase = host->warn.m_Phase;
    CEventPump(*host).Tick();
    EXPECT_NE(host->warn.m_Phase, phase);
    ASSERT_EQ(host->sound.size(), 1u);
    EXPECT_EQ(host->sound[0].first, 3);
    EXPECT_EQ(host->addItem, 0);
}

TEST_F(FramePump, TickDrainsTheQueueInOrderAndShowsTheJournal)
{
    host->queue.Put(StateEvent(1001, 3));
    host->queue.Put(Notif(1001, 12, {0, 6}));
    CEventPump(*host).Tick();
    EXPECT_EQ(host->queue.Size(), 0u);
    EXPECT_EQ(host->addItem, 1);
    EXPECT_EQ(IconNum(*a), 0);  // the notification came after the event
}

TEST_F(FramePump, PendingCallEntersTheListAfterItsDelay)
{
    host->callsPending = 10;
    host->canNewError = false;
    Apply(StateEvent(1001, 1));
    ASSERT_TRUE(host->pending.IsPending(a));
    // PendingCalls reads the wall clock; its delay has not run out on this tick.
    CEventPump(*host).Tick();
    EXPECT_FALSE(host->warn.IsExist(a));
}

TEST_F(FramePump, AutomaticFocus)
{
    host->args.AutoFocusWarn = true;
    CLift* c = host->Lift(1005);  // same room as a
    IconNum(*quiet) = 3;
    IconNum(*c) = 3;
    host->warn.Insert(quiet);
    host->warn.Insert(c);

    // The current lift listed: left alone.
    IconNum(*b) = 3;
    host->warn.Insert(b);
    host->curLift = b;
    CEventPump(*host).Tick();
    EXPECT_EQ(host->curLift, b);

    // Not listed: the first listed lift of its room.
    host->warn.Remove(b, true);
    CEventPump(*host).Tick();
    EXPECT_EQ(host->curLift, c);

    // No current lift: the first entry.
    host->curLift = nullptr;
    CEventPump(*host).Tick();
    EXPECT_EQ(host->curLift, host->warn.begin()->second);

    // Without the option nothing moves.
    host->args.AutoFocusWarn = false;
    host->curLift = nullptr;
    CEventPump(*host).Tick();
    EXPECT_EQ(host->curLift, nullptr);
}

}  // namespace
