// The input queue, the pending calls and the in-memory journal.
#include "test_session_support.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
#include "journal/JourFile.h"
#include "session/JournalHandOver.h"
#include "session/StalePicture.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace sessiontest;

namespace {

std::string Fixture()
{
    std::ifstream f(std::string(TAVR_TEST_DATA) + "/model/struct.xml");
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct QueueFixture : ::testing::Test
{
    zandortest::TempHome home;
    std::unique_ptr<CCloud> root;
    CTeam* team = nullptr;

    void SetUp() override
    {
        LoadTables();
        root = std::make_unique<CCloud>();
        root->XMLLoadDispStructStr(Fixture());
        CCloud::s_Main = root.get();
        team = root->m_team;
        ASSERT_NE(team, nullptr);
    }
    void TearDown() override { CCloud::s_Main = nullptr; }
    CLift* Lift(int id) { return static_cast<CLift*>(team->FindLift(id)); }
};

TAVRCloud::EventA Ev(int lift, int flags, const char* name)
{
    TAVRCloud::EventA e;
    e.Clear();
    e.CodLift = lift;
    e.Flags = flags;
    e.Name = DBString(name);
    return e;
}

}  // namespace

TEST(SessionQueue, FirstInFirstOutAndEmptyRead)
{
    CInpEventQueue q;
    EventPult none;
    none.NotifKind = 42;
    EXPECT_FALSE(q.Read(none));
    EXPECT_EQ(none.NotifKind, 42);
    for (const char* n : {"A", "B", "C"})
    {
        EventPult r;
        r.Event.Name = DBString(n);
        q.Put(r);
    }
    for (const char* n : {"A", "B", "C"})
    {
        EventPult r;
        ASSERT_TRUE(q.Read(r));
        EXPECT_EQ(r.Event.Name.ToStr(), n);
    }
    EXPECT_FALSE(q.Read(none));

    // One writer thread and one reader lose and reorder nothing.
    std::thread w([&] {
        for (int i = 1; i <= 2000; ++i)
        {
            EventPult r;
            r.Event.CodLift = i;
            q.Put(r);
        }
    });
    int next = 1;
    while (next <= 2000)
    {
        EventPult r;
        if (q.Read(r))
        {
            ASSERT_EQ(r.Event.CodLift, next++);
        }
    }
    w.join();
}

// The blocks keep the order whatever the backlog does: a burst over many blocks, reads
// beside the puts that empty a block while the next fills, a queue drained at a block's
// edge; a drained queue keeps one block and a spare, whatever the burst was.
TEST(SessionQueue, OrderKeptAcrossBlocksAndADrainedQueueKeepsLittle)
{
    const int block = static_cast<int>(CInpEventQueue::s_BlockRecords);
    struct Case
    {
        const char* what;
        int records;
        int readEvery;  // one read after every this many puts (0: none until the end)
    };
    const Case cases[] = {
        {"a burst read at the end", 40 * block + 7, 0},
        {"read beside the puts, a block emptied as the next fills", 40 * block, 3},
        {"one in, one out", 5 * block, 1},
        {"exactly one block", block, 0},
        {"one past a block", block + 1, 0},
    };
    for (const Case& c : cases)
    {
        CInpEventQueue q;
        int next = 1;
        auto readOne = [&] {
            EventPult r;
            if (!q.Read(r))
                return false;
            EXPECT_EQ(r.Event.CodLift, next) << c.what;
            EXPECT_EQ(r.Event.Name.ToStr(), "lift " + std::to_string(next) + " of a name longer than its string's own room")
                << c.what;
            ++next;
            return true;
        };
        for (int i = 1; i <= c.records; ++i)
        {
            EventPult r;
            r.Event.CodLift = i;
            r.Event.Name = DBString(("lift " + std::to_string(i) + " of a name longer than its string's own room").c_str());
            ASSERT_TRUE(q.Put(r)) << c.what;
            if (c.readEvery > 0 && i % c.readEvery == 0)
            {
                ASSERT_TRUE(readOne()) << c.what;
            }
        }
        EXPECT_EQ(q.Size(), static_cast<size_t>(c.records - (next - 1))) << c.what;
        while (readOne())
        {
        }
        EXPECT_EQ(next, c.records + 1) << c.what;
        EXPECT_EQ(q.Size(), 0u) << c.what;
        EXPECT_LE(q.Blocks(), 2u) << c.what << ": the drained burst's blocks went back";
        // And it takes what comes after as before.
        EventPult r;
        r.Event.CodLift = -5;
        ASSERT_TRUE(q.Put(r));
        ASSERT_TRUE(q.Read(r));
        EXPECT_EQ(r.Event.CodLift, -5) << c.what;
    }
}

// A queue nobody reads (the administrator's console) lets go of what it holds and takes
// nothing more, whatever comes; read again, it takes what comes as before.
TEST(SessionQueue, AnUnreadQueueHoldsNothing)
{
    CInpEventQueue q;
    EventPult r;
    for (int i = 0; i < 3 * static_cast<int>(CInpEventQueue::s_TrimBacklog); ++i)
    {
        r.Event.CodLift = i;
        ASSERT_TRUE(q.Put(r));
    }
    q.SetUnread(true);
    EXPECT_EQ(q.Size(), 0u);
    EXPECT_EQ(q.Blocks(), 0u) << "no room is kept for what is dropped";
    for (int i = 0; i < 6000; ++i)
        EXPECT_FALSE(q.Put(r));
    EXPECT_EQ(q.Size(), 0u);
    EXPECT_FALSE(q.Read(r));
    q.SetUnread(false);
    r.Event.CodLift = 7;
    ASSERT_TRUE(q.Put(r));
    EventPult out;
    ASSERT_TRUE(q.Read(out));
    EXPECT_EQ(out.Event.CodLift, 7);
}

// The console's own row keeps its mark through the journal: its source is the console.
TEST(SessionQueue, TheConsolesOwnRowIsJournaledAsTheConsoles)
{
    CJourFile j;
    EventPult own;
    own.Event.Clear();
    own.Event.DataEvent = DBTime(2026, 12, 30, 10, 0, 0);
    own.Event.Name = DBString(L"The link was unreliable");
    own.Own = true;
    EventPult server;
    server.Event = own.Event;
    server.Event.Name = DBString(L"A keyless record of no lift");
    ASSERT_TRUE(j.Put(own));
    ASSERT_TRUE(j.Put(server));
    ASSERT_TRUE(j.Get(0));
    EXPECT_TRUE(j.m_Own);
    EXPECT_EQ(j.MesRec(), _S_(36850));
    EXPECT_EQ(j.Message().ToStr(), "The link was unreliable");
    ASSERT_TRUE(j.Get(1));
    EXPECT_FALSE(j.m_Own);
    EXPECT_EQ(j.MesRec(), _S_(42000));
}

// A restart hands the journal to the console that follows: every row comes back as it was
// written, with its marks and the console's own rows, and the server's events among them as
// keys; a text of anything else is not taken at all.
TEST(SessionQueue, TheJournalHandedOverComesBackAsItWasWritten)
{
    CJourFile before;
    auto ev = [](long long key, int lift, int sec, const char* name) {
        TAVRCloud::EventA e;
        e.Clear();
        e.CodEvent = key;
        e.CodLift = lift;
        e.DataEvent = DBTime(2026, 12, 30, 10, 0, sec);
        e.Flags = 0x12;
        e.Num = 0x80 | 5;
        e.Icon = 1;
        e.Extra = 1;
        e.KeySrv = 7;
        e.Tbl = 3;
        e.Sost.m_Len = 8;
        e.Sost.m_Info.m_Len = 2;
        e.Sost.setBit(CSostDev::bitCall);
        e.Sost.m_Info.m_Data[1] = 0x21;
        e.Name = DBString(name);
        return e;
    };
    EventPult own;
    own.Event = ev(0, 0, 4, "Связь с сервером была ненадёжной\twith a tab");
    own.Own = true;
    ASSERT_TRUE(before.Put(ev(9000000001LL, 1003, 1, "Вызов из кабины - Ленина, 1, 3"), CJour::awayNone));
    ASSERT_TRUE(before.Put(ev(9000000002LL, 1004, 2, "#late"), CJour::awayLate));
    ASSERT_TRUE(before.Put(ev(9000000003LL, 1005, 3, "#gone"), CJour::awayGone));
    ASSERT_TRUE(before.Put(own));
    const std::string text = before.HandOverText();

    CJourFile after;
    std::vector<CJourFile::HandedKey> keys;
    ASSERT_TRUE(after.TakeHandOver(text, keys));
    ASSERT_EQ(after.TotRecord(), 4);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].m_Key, 9000000002ULL);
    EXPECT_EQ(keys[1].m_Time, DBTime(2026, 12, 30, 10, 0, 2).GetTime());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(before.Get(i));
        const CJour was = before;
        ASSERT_TRUE(after.Get(i));
        EXPECT_EQ(after.m_Away, was.m_Away);
        EXPECT_EQ(after.m_Own, was.m_Own);
        EXPECT_EQ(after.m_Event.CodEvent, was.m_Event.CodEvent);
        EXPECT_EQ(after.m_Event.CodLift, was.m_Event.CodLift);
        EXPECT_EQ(after.m_Event.DataEvent.GetTime(), was.m_Event.DataEvent.GetTime());
        EXPECT_EQ(after.m_Event.Flags, was.m_Event.Flags);
        EXPECT_EQ(after.m_Event.Num, was.m_Event.Num);
        EXPECT_EQ(after.m_Event.Icon, was.m_Event.Icon);
        EXPECT_EQ(after.m_Event.Extra, was.m_Event.Extra);
        EXPECT_EQ(after.m_Event.KeySrv, was.m_Event.KeySrv);
        EXPECT_EQ(after.m_Event.Tbl, was.m_Event.Tbl);
        EXPECT_TRUE(after.m_Event.Sost == was.m_Event.Sost);
        EXPECT_EQ(after.Message(), was.Message());
        EXPECT_EQ(after.MesRec(), was.MesRec());
    }
    // Another console's hand-over goes to the rows held, in the server's time order.
    CJourFile held;
    ASSERT_TRUE(held.Put(ev(9000000009LL, 1006, 3, "#held"), CJour::awayNone));
    ASSERT_TRUE(held.TakeHandOver(text, keys));
    ASSERT_EQ(held.TotRecord(), 5);
    ASSERT_TRUE(held.Get(3));
    EXPECT_EQ(held.m_Event.Name.ToStr(), "#held");

    // A text it did not write is not taken, nor any row of it.
    const size_t firstRow = text.find('\n') + 1;
    const std::string row = text.substr(firstRow, text.find('\n', firstRow) - firstRow + 1);
    const std::string head = text.substr(0, firstRow);
    auto field = [&](int n, const std::string& value) {
        std::string r = row;
        size_t at = 0;
        for (int i = 0; i < n; ++i)
            at = r.find('\t', at) + 1;
        r.replace(at, r.find_first_of("\t\n", at) - at, value);
        return head + r;
    };
    const std::pair<const char*, std::string> bad[] = {
        {"no head", row},
        {"another head", "ZandorJournal 2\n" + row},
        {"a line without its end", head + row.substr(0, row.size() - 1)},
        {"a field too many", head + row.substr(0, row.size() - 1) + "\t00\n"},
        {"a field too few", head + row.substr(0, row.rfind('\t')) + "\n"},
        {"a mark unknown", field(0, "3")},
        {"own neither 0 nor 1", field(1, "2")},
        {"a number that is no number", field(3, "10x3")},
        {"a lift beyond 32 bits", field(3, "4294967296")},
        {"a time before 1970", field(5, "-5")},
        {"a name of odd hex", field(15, "abc")},
        {"a state of another size", field(14, "0800")},
        {"a state of nine bytes", field(14, "090000000000000000000000")},
        {"a name of no hex", field(15, "zz")},
        {"a line too long", head + std::string(CJourFile::s_HandOverLine, '0') + "\n"},
    };
    for (const auto& [name, t] : bad)
    {
        SCOPED_TRACE(name);
        CJourFile j;
        EXPECT_FALSE(j.TakeHandOver(t, keys));
        EXPECT_EQ(j.TotRecord(), 0);
        EXPECT_TRUE(keys.empty());
    }
    // More rows than the journal holds.
    CJourFile small;
    small.SetLimit(2);
    EXPECT_FALSE(small.TakeHandOver(text, keys));
    EXPECT_EQ(small.TotRecord(), 0);
    // A text too long for a line is cut on a letter, never the row.
    CJourFile longOne;
    std::string longName;
    for (int i = 0; i < 3000; ++i)
        longName += "ж";
    ASSERT_TRUE(longOne.Put(ev(5, 1003, 1, longName.c_str()), CJour::awayLate));
    CJourFile cut;
    ASSERT_TRUE(cut.TakeHandOver(longOne.HandOverText(), keys));
    ASSERT_TRUE(cut.Get(0));
    const std::string got = cut.m_Event.Name.ToStr();
    EXPECT_GT(got.size(), 1000u);
    EXPECT_EQ(longName.rfind(got, 0), 0u);
    EXPECT_EQ(cut.m_Away, CJour::awayLate);
}

// The memory file of the hand-over: what is given is taken once; a value that names no
// sealed memory file (a standard stream, a file of the user's, text) is not read or closed.
TEST(SessionQueue, TheHandOverTravelsInASealedMemoryFile)
{
    const std::string text = "ZandorJournal 1\n" + std::string(100000, 'x');
    const std::string fd = CJournalHandOver::Give(text);
    ASSERT_FALSE(fd.empty());
    std::string got;
    ASSERT_TRUE(CJournalHandOver::Take(fd.c_str(), got));
    EXPECT_EQ(got, text);
    EXPECT_FALSE(CJournalHandOver::Take(fd.c_str(), got)) << "taken twice";
    char name[] = "/tmp/zandor-handover-XXXXXX";
    const int plain = ::mkstemp(name);
    ASSERT_GE(plain, 0);
    ::unlink(name);
    ASSERT_EQ(::write(plain, "ZandorJournal 1\n", 16), 16);
    for (const std::string& v : {std::string("0"), std::string("2"), std::to_string(plain), std::string("12a"),
                                std::string(""), std::string("-4"), std::string("99999999")})
    {
        SCOPED_TRACE(v);
        EXPECT_FALSE(CJournalHandOver::Take(v.c_str(), got));
    }
    EXPECT_FALSE(CJournalHandOver::Take(nullptr, got));
    EXPECT_EQ(::fcntl(plain, F_GETFD), 0) << "a file of the user's was closed";
    ::close(plain);
}

TEST_F(QueueFixture, PendingCallsWaitTheirDelay)
{
    time_t now = 1000;
    PendingCalls calls([&] { return now; });
    CLiftWarn warn;
    CLift* a = Lift(1001);
    CLift* b = Lift(1002);
    a->m_numIcon = 1;
    b->m_numIcon = 1;

    calls.AddCall(a, 0);
    calls.AddCall(a, -5);
    EXPECT_EQ(calls.Size(), 0u);

    calls.AddCall(a, 10);
    calls.AddCall(b, 10);
    now = 1005;
    calls.AddCall(a, 10);  // already pending: its delay runs from 1000
    now = 1009;
    calls.Processing(warn);
    EXPECT_EQ(calls.Size(), 2u);
    EXPECT_FALSE(warn.IsExist(a));

    b->m_numIcon = 3;  // b's call ended in time
    now = 1010;
    calls.Processing(warn);
    EXPECT_TRUE(warn.IsExist(a));
    EXPECT_FALSE(warn.IsExist(b));
    EXPECT_EQ(calls.Size(), 0u);
}

TEST_F(QueueFixture, JournalKeepsItsLimitPlusOne)
{
    CJourFile j;
    j.SetTeam(team);
    j.SetLimit(5000);
    for (int i = 1; i <= 5002; ++i)
    {
        TAVRCloud::EventA e = Ev(i % 2 ? 1001 : 0, 0, "x");
        e.CodEvent = i;
        j.Put(e);
    }
    EXPECT_EQ(j.TotRecord(), 5001);
    ASSERT_TRUE(j.Get(0));
    EXPECT_EQ(j.m_Event.CodEvent, 2);
    EXPECT_EQ(j.m_Lift, nullptr);
    ASSERT_TRUE(j.Get(5000));
    EXPECT_EQ(j.m_Event.CodEvent, 5002);
    EXPECT_FALSE(j.Get(j.TotRecord()));
    EXPECT_FALSE(j.Get(-1));
    ASSERT_TRUE(j.Get(1));
    EXPECT_EQ(j.m_Lift, Lift(1001));
    j.Clear();
    EXPECT_EQ(j.TotRecord(), 0);
}

TEST_F(QueueFixture, JournalColumns)
{
    CJourFile j;
    j.SetTeam(team);
    j.Put(Ev(1001, 1, "operator on a known lift"));
    j.Put(Ev(1002, 0, "escalator"));
    j.Put(Ev(99999, 0, "unknown lift"));

    ASSERT_TRUE(j.Get(0));
    EXPECT_EQ(j.MesRec().ToStr(), _S_(33122).ToStr());
    EXPECT_EQ(j.MesRec().ToStr(), "Оператор");
    ASSERT_TRUE(j.Get(1));
    EXPECT_EQ(j.MesRec().ToStr(), TAVRCloud::CLiftB::nameTypDev(Lift(1002)->m_TypLift).ToStr());
    EXPECT_EQ(j.LiftID().ToStr(), Lift(1002)->RAdr().ToStr());
    team->AdrLift = 0;
    EXPECT_EQ(j.LiftID().ToStr(), "12a");
    ASSERT_TRUE(j.Get(2));
    EXPECT_EQ(j.MesRec().ToStr(), "Лифт");
    // A call from a lift the structure does not hold still says where it came from.
    EXPECT_EQ(j.LiftID().ToStr(), "код 99999");
    EXPECT_EQ(CJour(Ev(0, 0, "no lift")).LiftID().ToStr(), "");

    CJour k(Ev(1001, 0, "key"));
    k.m_Event.Sost.setBit(static_cast<CSostDev::bitLB>(0));
    for (int keySrv : {0, 1, 65279, 65280})
    {
        k.m_Event.KeySrv = keySrv;
        EXPECT_EQ(k.IsKeyServ(), keySrv != 0 && keySrv <= 65279) << keySrv;
    }
    k.m_Event.Sost.Clear();
    k.m_Event.KeySrv = 5;
    EXPECT_FALSE(k.IsKeyServ());
}

// Events overtaken on the way, or fetched from the server's journal after a stale span, take
// their place by the server's time; those of the span are marked as come while away.
TEST_F(QueueFixture, JournalListsEventsInTheServersTimeOrderAndMarksTheAwayOnes)
{
    CJourFile j;
    j.SetTeam(team);
    const DBTime base(std::time_t{1767000000});
    struct Row
    {
        int second;
        const char* name;
        bool away;
    };
    const Row put[] = {{10, "b", false}, {30, "d", false}, {20, "c", true}, {5, "a", true}, {30, "e", false}};
    for (const Row& r : put)
    {
        TAVRCloud::EventA e = Ev(1001, 0, r.name);
        e.DataEvent = base + DBTimeSpan(r.second);
        j.Put(e, r.away);
    }
    std::string order, shown;
    for (int i = 0; i < j.TotRecord(); ++i)
    {
        ASSERT_TRUE(j.Get(i));
        order += j.m_Event.Name.ToStr();
        shown += j.Message().ToStr() + "|";
    }
    EXPECT_EQ(order, "abcde");  // of equal times the one that came first stays first
    EXPECT_EQ(shown, "[пока пульт был не на связи] a|b|[пока пульт был не на связи] c|d|e|");
}

// A burst within one second lists in the server's key order whatever order it came in; a
// record without a key (the console's own) goes after the server's of its second.
TEST_F(QueueFixture, JournalOfOneSecondFollowsTheServersKeys)
{
    CJourFile j;
    j.SetTeam(team);
    const DBTime at(std::time_t{1767000000});
    struct Row
    {
        int second;
        long long key;
        const char* name;
    };
    const Row put[] = {{0, 3, "3"}, {0, 1, "1"}, {0, 7, "7"}, {0, 2, "2"}, {0, 0, "own"}, {0, 5, "5"},
                       {0, 4, "4"}, {1, 8, "8"}, {0, 6, "6"}, {-1, 9, "early"}};
    for (const Row& r : put)
    {
        TAVRCloud::EventA e = Ev(1001, 0, r.name);
        e.DataEvent = at + DBTimeSpan(r.second);
        e.CodEvent = r.key;
        j.Put(e);
    }
    std::string order;
    for (int i = 0; i < j.TotRecord(); ++i)
    {
        ASSERT_TRUE(j.Get(i));
        order += j.m_Event.Name.ToStr() + " ";
    }
    EXPECT_EQ(order, "early 1 2 3 4 5 6 7 own 8 ");
}

// The words of a row fetched afterwards say why it came late.
TEST_F(QueueFixture, JournalSaysWhyARowCameLate)
{
    struct Row
    {
        bool english;
        int away;
        const char* text;
    };
    const Row rows[] = {
        {true, CJour::awayNone, "call"},
        {true, CJour::awayGone, "[while the console was away] call"},
        {true, CJour::awayLate, "[came late: the link was unreliable] call"},
        {false, CJour::awayLate, "[пришло с опозданием: связь была ненадёжной] call"},
    };
    for (const Row& r : rows)
    {
        g_StringENU = r.english;
        EXPECT_EQ(CJour(Ev(1001, 0, "call"), r.away).Message().ToStr(), r.text);
    }
    g_StringENU = false;
}

// A copy of an event carries its first's time; the same key with another time is a server
// that numbers its journal anew, after which nothing seen of its earlier run holds.
TEST(SessionSeenEvents, ACopyIsARepeatAndAKeyWithAnotherTimeIsARestart)
{
    struct Step
    {
        unsigned long long key;
        std::time_t time;
        CSeenEvents::typSeen seen;
    };
    const Step steps[] = {
        {1, 100, CSeenEvents::seenNew},     {2, 100, CSeenEvents::seenNew},
        {1, 100, CSeenEvents::seenRepeat},  {3, 101, CSeenEvents::seenNew},
        {3, 102, CSeenEvents::seenRepeat},  // the journal's copy, its time rounded up
        {1, 500, CSeenEvents::seenRestart}, {1, 500, CSeenEvents::seenRepeat},
        {2, 501, CSeenEvents::seenNew},     // the earlier run's key 2 was forgotten
        {3, 101, CSeenEvents::seenNew},     // and so was its key 3
        {2, 900, CSeenEvents::seenRestart}, // a third run
        {0, 600, CSeenEvents::seenNew},     {0, 600, CSeenEvents::seenNew},
    };
    CSeenEvents seen;
    int i = 0;
    for (const Step& st : steps)
    {
        SCOPED_TRACE(i++);
        EXPECT_EQ(seen.Offer(st.key, st.time), st.seen);
    }
    EXPECT_EQ(seen.Size(), 1u);
}

TEST(SessionSeenEvents, EachKeyIsTakenOnceAndTheOldestAreForgotten)
{
    CSeenEvents seen;
    EXPECT_TRUE(seen.First(7));
    EXPECT_FALSE(seen.First(7));
    EXPECT_TRUE(seen.First(0));
    EXPECT_TRUE(seen.First(0));  // no key: never a repeat
    for (unsigned long long k = 100; k < 100 + CSeenEvents::s_Keep; ++k)
        ASSERT_TRUE(seen.First(k));
    EXPECT_EQ(seen.Size(), CSeenEvents::s_Keep);
    EXPECT_TRUE(seen.First(7));    // the oldest went
    EXPECT_FALSE(seen.First(150));
}

// When the console's picture may be stale, what it does, and that the dispatcher is told
// once for the span, with what came. The picture runs on the monotonic clock's seconds; the
// tables count them from an arbitrary start.
namespace {

using Moment = CStalePicture::Moment;
Moment M(int t)
{
    return Moment(std::chrono::seconds(t));
}
long long S(Moment m)
{
    return m.time_since_epoch().count();
}

enum StaleOp
{
    heard,
    givenUp,
    gap,     // since 20 s before
    late,    // an event raised 15 s before came now
    tick,
    begin,   // a refresh begins
    came,    // the refresh begun last came whole, nothing missed found
    found,   // two missed calls fetched, and the refresh begun last came whole
    lost,    // two missed calls fetched, and the refresh begun last failed
    failed,  // the refresh begun last failed
    reset,
    doubt,   // a sign of the step's kind: lost since the step's moment
    state,   // a lift's state could not be ordered
    fetch,   // a fetch of the states begins
    loaded,  // what the fetch begun last fetched is loaded
};

// A new session at `t`, whose connect's refresh came whole at once.
void Connected(CStalePicture& p, int t, unsigned long long& token)
{
    p.Reset(M(t));
    token = p.Begin();
    p.Came(token);
}

// One step on the picture; what a tick decided.
struct Tokens
{
    unsigned long long refresh = 0;
    unsigned long long states = 0;
};

CStalePicture::Action Apply(CStalePicture& p, StaleOp op, int t, Tokens& tokens, int since = 0,
                            CStalePicture::typSign sign = CStalePicture::signNone)
{
    unsigned long long& token = tokens.refresh;
    switch (op)
    {
    case state: p.DoubtState(M(t)); break;
    case fetch: tokens.states = p.BeginState(); break;
    case loaded: p.StateCame(tokens.states); break;
    case doubt: p.Doubt(M(since), M(t), sign); break;
    case heard: p.Heard(M(t)); break;
    case givenUp: p.GivenUp(M(t) - CStalePicture::s_GivenUp, M(t)); break;
    case gap: p.Doubt(M(t - 20), M(t)); break;
    case late:
        p.Doubt(M(t - 15), M(t), CStalePicture::signLate);
        p.Missed(1);
        break;
    case tick: return p.Tick(M(t));
    case begin: token = p.Begin(); break;
    case came: p.Came(token); break;
    case found:
        p.Missed(2);
        p.Came(token);
        break;
    case lost:
        p.Missed(2);
        p.Failed(token, M(t));
        break;
    case failed: p.Failed(token, M(t)); break;
    case reset: p.Reset(M(t)); break;
    }
    return {};
}

// What a tick decided: "M<from>" marked, "P" probe the server, "A<from>-<to>" ask again,
// "R" begin a refresh, and the span's end: "T<from>-<to>" no call missed, "S<from>-<to>"
// missed calls shown marked, "F<from>-<to>" the refresh failed, "W<from>-<to>" it is still
// under way.
std::string Said(const CStalePicture::Action& a)
{
    std::string s;
    if (a.m_Mark)
        s += "M" + std::to_string(S(a.m_From));
    if (a.m_Probe)
        s += "P";
    if (a.m_Ask)
        s += "A" + std::to_string(S(a.m_AskFrom)) + "-" + std::to_string(S(a.m_AskTo));
    if (a.m_Refresh)
        s += "R";
    static const char tells[] = "-TSFW";
    if (a.m_Tell != CStalePicture::tellNone)
        s += tells[a.m_Tell] + std::to_string(S(a.m_From)) + "-" + std::to_string(S(a.m_To));
    return s;
}

struct StaleStep
{
    int t;
    StaleOp op;
    // What the step is looked at for: for a tick what it decided (see Said), or the mark.
    const char* expect;
    int since = 0;  // for a doubt
    CStalePicture::typSign sign = CStalePicture::signNone;
};
struct StaleCase
{
    const char* name;
    std::vector<StaleStep> steps;
};

// The mark after a step: "-" off, else "<sign>@<since>".
std::string Mark(CStalePicture& p, const CStalePicture::Action&)
{
    const CStalePicture::Shown s = p.GetShown();
    return s.m_On ? std::to_string(s.m_Sign) + "@" + std::to_string(S(s.m_Since)) : std::string("-");
}
std::string Decided(CStalePicture&, const CStalePicture::Action& a)
{
    return Said(a);
}

// Each case on a picture of its own, connected at its first step's moment.
void RunStaleCases(const std::vector<StaleCase>& cases,
                   std::string (*look)(CStalePicture&, const CStalePicture::Action&) = Decided)
{
    for (const StaleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStalePicture p;
        Tokens tokens;
        Connected(p, c.steps.front().t, tokens.refresh);
        for (const StaleStep& st : c.steps)
        {
            SCOPED_TRACE(st.t);
            const CStalePicture::Action a = Apply(p, st.op, st.t, tokens, st.since, st.sign);
            EXPECT_EQ(look(p, a), st.expect);
        }
    }
}

}  // namespace

// A server "heard" in these steps is heard at least every keep-alive; a longer pause between
// two packets is a silence of its own.
TEST(SessionStalePicture, EachSignMarksTheSpanAsksAgainOnceHeardAndTellsOnce)
{
    RunStaleCases({
        {"a clean link: nothing", {{1, heard, ""}, {5, tick, ""}, {9, heard, ""}, {20, tick, ""}, {21, heard, ""},
                                   {30, tick, ""}}},
        {"a packet given up while the server is heard",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101R"}, {101, begin, ""},
          {102, came, ""}, {110, heard, ""}, {110, tick, ""}, {121, heard, ""}, {121, tick, "T91-101"},
          {130, heard, ""}, {140, heard, ""}, {140, tick, ""}}},
        {"a silence longer than the keep-alive, then back",
         {{1000, heard, ""}, {1012, tick, ""}, {1013, tick, "M1000P"}, {1014, tick, ""}, {1020, tick, "P"},
          {1030, heard, ""}, {1030, tick, "A990-1030R"}, {1030, begin, ""}, {1031, came, ""}, {1040, heard, ""},
          {1045, heard, ""}, {1050, tick, "T1000-1030"}, {1051, heard, ""}, {1056, tick, ""}}},
        {"a silence that goes on is marked once",
         {{1000, heard, ""}, {1013, tick, "M1000P"}, {1026, tick, "P"}, {1040, tick, "P"}}},
        // The link declared lost within the span: the new session's connect asks for what was
        // missed, and the span ends, told once, when its refresh came and it stayed clean.
        {"a span the link was lost in is told by the next session",
         {{1000, heard, ""}, {1013, tick, "M1000P"}, {1026, tick, "P"}, {1040, reset, ""}, {1040, begin, ""},
          {1041, heard, ""}, {1041, tick, ""}, {1042, came, ""}, {1050, heard, ""}, {1055, heard, ""},
          {1060, tick, "T1000-1040"}, {1065, heard, ""}, {1070, heard, ""}, {1075, tick, ""}}},
        {"a new session outside a span starts clean",
         {{1000, heard, ""}, {1005, reset, ""}, {1005, begin, ""}, {1005, came, ""}, {1006, heard, ""},
          {1010, tick, ""}, {1016, heard, ""}, {1021, tick, ""}}},
        // The gap's own moment lies before the span's first sign: the span told is widened to
        // it, as the mark is.
        {"signs within one span are told once, from the earliest moment to the last recovery",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101R"}, {101, begin, ""},
          {102, came, ""}, {110, gap, ""}, {110, tick, "P"}, {111, heard, ""}, {111, tick, "A80-111R"},
          {111, begin, ""}, {112, came, ""}, {120, heard, ""}, {125, heard, ""}, {125, tick, ""}, {131, heard, ""},
          {131, tick, "T90-111"}}},
    });
}

// The span's summary says what came, and only once it is known: "no call was missed" only
// after the refresh begun after the last sign came whole and found none; calls that came
// late or were fetched make it say they are shown marked; a refresh still under way or
// failed when the span would end is told as such, and the summary follows once it came.
TEST(SessionStalePicture, TheSummaryWaitsForTheRefreshAfterTheLastSignAndSaysWhatCame)
{
    RunStaleCases({
        {"a refresh still under way when the link is clean: told as pending, then the summary",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101R"}, {101, begin, ""},
          {110, heard, ""}, {110, tick, ""}, {121, heard, ""}, {121, tick, "W91-101"}, {122, tick, ""},
          {125, came, ""}, {125, heard, ""}, {125, tick, "T91-101"}, {130, tick, ""}}},
        {"a failed refresh: begun again after a while, told as failed, then the summary",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101R"}, {101, begin, ""},
          {102, failed, ""}, {103, tick, ""}, {107, heard, ""}, {107, tick, "R"}, {107, begin, ""},
          {108, failed, ""}, {110, heard, ""}, {112, tick, ""}, {113, tick, "R"}, {113, begin, ""},
          {114, failed, ""}, {121, heard, ""}, {121, tick, "RF91-101"}, {121, begin, ""}, {122, found, ""},
          {123, heard, ""}, {123, tick, "S91-101"}}},
        {"the refresh after the last sign found missed calls",
         {{1000, heard, ""}, {1013, tick, "M1000P"}, {1030, heard, ""}, {1030, tick, "A990-1030R"},
          {1030, begin, ""}, {1031, found, ""}, {1040, heard, ""}, {1050, tick, "S1000-1030"}}},
        {"calls that came late",
         {{100, heard, ""}, {110, heard, ""}, {120, late, ""}, {120, tick, "M100P"}, {121, heard, ""},
          {121, tick, "A90-121R"}, {121, begin, ""}, {122, came, ""}, {130, heard, ""}, {140, heard, ""},
          {141, tick, "S100-121"}}},
        // The sign came while the refresh ran, which took its ask along: that refresh settles
        // nothing, and another one follows.
        {"a sign during a refresh: another refresh follows it, and the summary after that",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101R"}, {101, begin, ""},
          {102, gap, ""}, {102, heard, ""}, {102, tick, "A72-102"}, {103, came, ""}, {103, tick, "R"},
          {103, begin, ""}, {104, came, ""}, {110, heard, ""}, {115, heard, ""}, {122, heard, ""},
          {122, tick, "T82-102"}}},
        {"calls fetched by a refresh that failed are shown all the same",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101R"}, {101, begin, ""},
          {102, lost, ""}, {107, heard, ""}, {107, tick, "R"}, {107, begin, ""}, {108, came, ""}, {110, heard, ""},
          {121, heard, ""}, {121, tick, "S91-101"}}},
        {"a found call outside any span is no span's",
         {{100, heard, ""}, {100, begin, ""}, {100, found, ""}, {101, tick, ""}, {102, givenUp, ""},
          {102, tick, "M93P"}, {103, heard, ""}, {103, tick, "A83-103R"}, {103, begin, ""}, {104, came, ""},
          {110, heard, ""}, {120, heard, ""}, {123, tick, "T93-103"}}},
    });
}

// On a loaded machine a sign is met late: the staleness check runs seconds behind, a gap is
// found only a resend horizon after the packet that revealed it, a given-up packet only after
// its last repetition. What may be lost begins where the console last heard the server before
// the sign, whenever the sign is noticed: the span asked starts there, less the margin, never a
// fixed horizon back from the notice.
TEST(SessionStalePicture, TheSpanStartsWhereTheServerWasLastHeardHoweverLateTheSignIsMet)
{
    using S = CStalePicture;
    RunStaleCases({
        // The check starved through the whole silence: the server's return tells it.
        {"a silence the check first looks at once the server is back",
         {{1000, heard, ""}, {1016, heard, ""}, {1017, tick, "M1000A990-1017R"}, {1018, heard, ""},
          {1019, tick, "R"}}},  // due until one begins
        // Packets skipped during a pause shorter than the silence, the skip revealed at 1011
        // and found overdue late, at 1040.
        {"a gap met late after a pause",
         {{1000, heard, ""}, {1011, heard, ""}, {1011, tick, ""}, {1025, heard, ""}, {1033, heard, ""},
          {1040, doubt, "", 1010, S::signGap}, {1040, heard, ""}, {1041, tick, "M1000A990-1041R"}}},
        // The console's packet first sent at 1005 to a server quiet since 1000, given up at 1011.
        {"a packet given up to a quiet server",
         {{1000, heard, ""}, {1011, doubt, "", 1005, S::signGivenUp}, {1011, tick, "M1000P"}, {1012, heard, ""},
          {1012, tick, "A990-1012R"}}},
        // A server heard all along: the span is the sign's own, not stretched back.
        {"a gap on a link heard every second",
         {{1000, heard, ""}, {1001, heard, ""}, {1002, heard, ""}, {1003, heard, ""}, {1004, heard, ""},
          {1005, heard, ""}, {1006, doubt, "", 1004, S::signGap}, {1006, heard, ""},
          {1006, tick, "M1004A994-1006R"}}},
    });
}

// The mark on the status line: on from the first sign, with that sign and since when; off
// only once a refresh begun after the last sign was asked about has come whole. A refresh
// begun before a sign, or before its ask, leaves the mark on; so does one that failed. The
// mark's since is the span's: a later sign that carries an earlier moment moves both.
TEST(SessionStalePicture, TheMarkStaysUntilARefreshAfterTheLastSignCame)
{
    RunStaleCases(
        {
            {"a packet given up, then asked again",
             {{100, givenUp, "1@91"}, {100, tick, "1@91"}, {101, heard, "1@91"}, {101, begin, "1@91"}, {101, came, "1@91"},
              {101, tick, "1@91"}, {101, begin, "1@91"}, {103, came, "-"}}},
            {"a silence; a gap while the refresh runs keeps the mark, its own refresh clears it",
             {{1000, heard, "-"}, {1012, tick, "-"}, {1013, tick, "2@1000"}, {1020, heard, "2@1000"},
              {1020, tick, "2@1000"}, {1020, begin, "2@1000"}, {1021, gap, "2@1000"}, {1022, came, "2@1000"},
              {1022, heard, "2@1000"}, {1022, tick, "2@1000"}, {1022, begin, "2@1000"}, {1024, came, "-"}}},
            {"a failed refresh keeps the mark",
             {{100, givenUp, "1@91"}, {100, tick, "1@91"}, {101, heard, "1@91"}, {101, tick, "1@91"},
              {101, begin, "1@91"}, {102, failed, "1@91"}, {107, tick, "1@91"}, {107, begin, "1@91"}, {108, came, "-"}}},
            // The span is not told yet when the next sign comes: one span, one since.
            {"a gap marks from its own start, an earlier sign of the span widens it",
             {{500, gap, "3@480"}, {501, givenUp, "3@480"}, {502, heard, "3@480"}, {502, tick, "3@480"},
              {502, begin, "3@480"}, {503, came, "-"}, {600, givenUp, "1@480"}}},
            {"a later sign with an earlier moment moves the since of an open mark",
             {{100, heard, "-"}, {110, heard, "-"}, {115, givenUp, "1@100"}, {115, tick, "1@100"},
              {116, gap, "1@96"}}},
            {"a late event marks from where the server was last heard before it was raised",
             {{100, heard, "-"}, {110, heard, "-"}, {130, late, "5@110"}}},
            {"a new session starts clean", {{50, givenUp, "1@41"}, {51, reset, "-"}}},
        },
        Mark);
}

// A lift whose order of states cannot be told marks the picture until a status document
// asked for after the doubt is loaded. One answer settles it: it opens no span, asks for no
// events and is never told as an unreliable link (a console asks this on any reordering; a
// row for each would tell the dispatcher of spans that never were). Within a span it keeps
// the mark past the span's own refresh, and the span still ends as the span's signs say.
TEST(SessionStalePicture, ADoubtAboutALiftsStateMarksUntilItsDocumentIsLoadedAndIsNoSpan)
{
    const auto both = [](CStalePicture& p, const CStalePicture::Action& a) { return Mark(p, a) + " " + Said(a); };
    RunStaleCases(
        {
            {"settled by the document asked after it, never told",
             {{100, heard, "- "}, {101, state, "7@100 "}, {101, tick, "7@100 "}, {101, fetch, "7@100 "},
              {102, tick, "7@100 "}, {102, heard, "7@100 "}, {102, loaded, "- "}, {103, heard, "- "},
              {112, heard, "- "}, {122, heard, "- "}, {130, tick, "- "}}},
            {"a fetch begun before the doubt settles nothing",
             {{100, heard, "- "}, {100, fetch, "- "}, {101, state, "7@100 "}, {102, loaded, "7@100 "},
              {102, fetch, "7@100 "}, {103, state, "7@100 "}, {104, loaded, "7@100 "}, {104, fetch, "7@100 "},
              {105, loaded, "- "}}},
            {"a refresh's document settles it too, and a refresh's end leaves a doubt after it",
             {{100, heard, "- "}, {101, state, "7@100 "}, {101, begin, "7@100 "}, {101, fetch, "7@100 "},
              {102, loaded, "- "}, {102, came, "- "}, {103, state, "7@100 "}, {103, begin, "7@100 "},
              {104, came, "7@100 "}}},
            {"within a span: marked from the span, kept past its refresh, the span told as its signs say",
             {{100, heard, "- "}, {101, givenUp, "1@92 "}, {101, tick, "1@92 M92P"}, {102, heard, "1@92 "},
              {102, tick, "1@92 A82-102R"}, {102, begin, "1@92 "}, {103, state, "1@92 "}, {103, came, "1@92 "},
              {104, fetch, "1@92 "}, {105, loaded, "- "}, {110, heard, "- "}, {120, heard, "- "},
              {122, tick, "- T92-102"}}},
            {"a state in doubt keeps the mark through a new session",
             {{100, heard, "- "}, {101, state, "7@100 "}, {110, reset, "7@110 "}, {110, fetch, "7@110 "},
              {111, loaded, "- "}}},
        },
        both);
}

// A live event came late when the server raised it longer ago than the bound, by the
// server's clock as the least delayed events showed it; without that clock nothing is told.
TEST(SessionStalePicture, ALiveEventIsLateWhenRaisedLongerAgoThanTheBoundByTheLearntClock)
{
    struct Row
    {
        std::optional<std::time_t> offset;  // the server's clock less the monotonic one
        std::time_t raised;                 // the event's time, the server's clock
        bool late;
    };
    const int bound = static_cast<int>(CStalePicture::s_Late.count());
    const Moment now = M(5000);  // the server's clock reads 5000 + offset now
    const Row rows[] = {
        {std::nullopt, 100, false},                // the clock not learnt yet
        {1000000, 1005000, false},                 // as it is raised
        {1000000, 1005000 - bound, false},         // the bound itself is still in time
        {1000000, 1005000 - bound - 1, true},
        {1000000, 1004000, true},                  // held back a quarter of an hour
        {-3000, 2000 - bound - 1, true},           // the server's clock behind the console's
        {-3000, 1995, false},
        {1000000, 0, false},                       // an event without a time
        {1000000, 1005030, false},                 // raised "later" than now: not late
    };
    for (const Row& r : rows)
        EXPECT_EQ(CStalePicture::CameLate(r.offset, r.raised, now), r.late)
            << (r.offset ? *r.offset : -1) << " " << r.raised;
}

// The console's own packets unanswered: a sign from the bound on, nothing while none is in
// flight.
TEST(SessionStalePicture, APacketOfTheConsoleLongUnansweredIsASign)
{
    const int bound = static_cast<int>(CStalePicture::s_Backlog.count());
    EXPECT_FALSE(CStalePicture::Backlogged(Moment{}, M(1000)));
    EXPECT_FALSE(CStalePicture::Backlogged(M(1000 - bound + 1), M(1000)));
    EXPECT_TRUE(CStalePicture::Backlogged(M(1000 - bound), M(1000)));
}

// Moments of the monotonic clock dated by the wall clock: alike while the two run together
// (whichever second of the wall clock they are read in), dated anew once the wall clock was
// stepped, back or forward.
TEST(SessionStalePicture, MomentsAreDatedAlikeUntilTheWallClockIsStepped)
{
    CWallDating d;
    const std::time_t diff = 1'700'000'000;
    EXPECT_EQ(d.WallLessMono(diff), diff);
    EXPECT_EQ(d.WallLessMono(diff + 1), diff);  // read a moment apart
    EXPECT_EQ(d.WallLessMono(diff - 1), diff);
    EXPECT_EQ(d.WallLessMono(diff - 300), diff - 300);  // stepped back
    EXPECT_EQ(d.WallLessMono(diff - 299), diff - 300);
    EXPECT_EQ(d.WallLessMono(diff), diff);  // and forward
    // The real clocks read alike by every reader.
    EXPECT_LE(std::abs(CWallDating::ReadReal() - (::time(nullptr) - static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(std::chrono::steady_clock::now()).time_since_epoch().count()))), 1);
}

TEST(SessionStalePicture, TheMarkSaysItsCauseAndSinceWhen)
{
    LoadTables();
    const std::time_t since = DBTime(2026, 3, 5, 14, 7, 9).GetTime();
    EXPECT_EQ(CStalePicture::Text(CStalePicture::Shown(), since).ToStr(), "");
    struct Row
    {
        bool english;
        CStalePicture::typSign sign;
        const char* text;
    };
    const Row rows[] = {
        {true, CStalePicture::signGivenUp,
         "The lifts' states may be stale since 05.03.2026 14:07:09: a packet of the console did not reach the server"},
        {true, CStalePicture::signSilence,
         "The lifts' states may be stale since 05.03.2026 14:07:09: the server does not answer"},
        {true, CStalePicture::signGap,
         "The lifts' states may be stale since 05.03.2026 14:07:09: packets of the server were lost"},
        {true, CStalePicture::signRestart,
         "The lifts' states may be stale since 05.03.2026 14:07:09: the server was restarted"},
        {true, CStalePicture::signLate, "The lifts' states may be stale since 05.03.2026 14:07:09: events come late"},
        {true, CStalePicture::signBacklog,
         "The lifts' states may be stale since 05.03.2026 14:07:09: packets of the console stay unanswered"},
        {true, CStalePicture::signState,
         "The lifts' states may be stale since 05.03.2026 14:07:09: the order of a lift's states is not known"},
        {false, CStalePicture::signSilence,
         "Состояние лифтов может быть устаревшим с 05.03.2026 14:07:09: сервер не отвечает"},
        {false, CStalePicture::signLate,
         "Состояние лифтов может быть устаревшим с 05.03.2026 14:07:09: события приходят с опозданием"},
    };
    for (const Row& r : rows)
    {
        g_StringENU = r.english;
        EXPECT_EQ(CStalePicture::Text({true, r.sign, M(7)}, since).ToStr(), r.text);
    }
    g_StringENU = false;
}
