// The input queue, the pending calls and the in-memory journal.
#include "test_session_support.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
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
// once for the span.
namespace {

enum StaleOp
{
    heard,
    givenUp,
    gap,    // since 20 s before
    tick,
    begin,  // a refresh begins
    came,   // the refresh begun last came whole
    reset,
};

// One step on the picture; what a tick decided.
CStalePicture::Action Apply(CStalePicture& p, StaleOp op, int t, unsigned long long& generation)
{
    switch (op)
    {
    case heard: p.Heard(t); break;
    case givenUp: p.GivenUp(t - CStalePicture::s_GivenUpSeconds, t); break;
    case gap: p.Doubt(t - 20, t); break;
    case tick: return p.Tick(t);
    case begin: generation = p.Generation(); break;
    case came: p.Refreshed(generation); break;
    case reset: p.Reset(t); break;
    }
    return {};
}

// What a tick decided: "M<from>" marked, "P" probe the server, "A<from>-<to>" ask again,
// "T<from>-<to>" tell the dispatcher.
std::string Said(const CStalePicture::Action& a)
{
    std::string s;
    if (a.m_Mark)
        s += "M" + std::to_string(a.m_From);
    if (a.m_Probe)
        s += "P";
    if (a.m_Ask)
        s += "A" + std::to_string(a.m_AskFrom) + "-" + std::to_string(a.m_AskTo);
    if (a.m_Tell)
        s += "T" + std::to_string(a.m_From) + "-" + std::to_string(a.m_To);
    return s;
}

}  // namespace

// A server "heard" in these steps is heard at least every keep-alive; a longer pause between
// two packets is a silence of its own.
TEST(SessionStalePicture, EachSignMarksTheSpanAsksAgainOnceHeardAndTellsOnce)
{
    using Op = StaleOp;
    struct Step
    {
        int t;
        Op op;
        // For a tick: "M<from>" marked, "P" probe the server, "A<from>-<to>" ask again,
        // "T<from>-<to>" tell the dispatcher.
        const char* expect;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a clean link: nothing", {{1, heard, ""}, {5, tick, ""}, {9, heard, ""}, {20, tick, ""}, {21, heard, ""},
                                   {30, tick, ""}}},
        {"a packet given up while the server is heard",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101"}, {110, heard, ""},
          {110, tick, ""}, {121, heard, ""}, {121, tick, "T91-101"}, {130, heard, ""}, {140, heard, ""}, {140, tick, ""}}},
        {"a silence longer than the keep-alive, then back",
         {{1000, heard, ""}, {1012, tick, ""}, {1013, tick, "M1000P"}, {1014, tick, ""}, {1020, tick, "P"}, {1030, heard, ""},
          {1030, tick, "A990-1030"}, {1040, heard, ""}, {1045, heard, ""}, {1050, tick, "T1000-1030"},
          {1051, heard, ""}, {1056, tick, ""}}},
        {"a silence that goes on is marked once",
         {{1000, heard, ""}, {1013, tick, "M1000P"}, {1026, tick, "P"}, {1040, tick, "P"}}},
        // The link declared lost within the span: the new session's connect asks for what was
        // missed, and the span ends, told once, when the new session has stayed clean.
        {"a span the link was lost in is told by the next session",
         {{1000, heard, ""}, {1013, tick, "M1000P"}, {1026, tick, "P"}, {1040, reset, ""}, {1041, heard, ""},
          {1041, tick, ""}, {1050, heard, ""}, {1055, heard, ""}, {1060, tick, "T1000-1040"}, {1065, heard, ""},
          {1070, heard, ""}, {1075, tick, ""}}},
        {"a new session outside a span starts clean",
         {{1000, heard, ""}, {1005, reset, ""}, {1006, heard, ""}, {1010, tick, ""}, {1016, heard, ""}, {1021, tick, ""}}},
        {"signs within one span are told once, from the first to the last recovery",
         {{100, givenUp, ""}, {100, tick, "M91P"}, {101, heard, ""}, {101, tick, "A81-101"}, {110, gap, ""},
          {110, tick, "P"}, {111, heard, ""}, {111, tick, "A80-111"}, {120, heard, ""}, {125, heard, ""}, {125, tick, ""},
          {131, heard, ""}, {131, tick, "T91-111"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStalePicture p;
        p.Reset(c.steps.front().t);
        unsigned long long generation = 0;
        for (const Step& st : c.steps)
        {
            SCOPED_TRACE(st.t);
            EXPECT_EQ(Said(Apply(p, st.op, st.t, generation)), st.expect);
        }
    }
}

// On a loaded machine a sign is met late: the staleness check runs seconds behind, a gap is
// found only a resend horizon after the packet that revealed it, a given-up packet only after
// its last repetition. What may be lost begins where the console last heard the server before
// the sign, whenever the sign is noticed: the span asked starts there, less the margin, never a
// fixed horizon back from the notice.
TEST(SessionStalePicture, TheSpanStartsWhereTheServerWasLastHeardHoweverLateTheSignIsMet)
{
    struct Step
    {
        int t;
        char op;    // 'h' heard, 't' tick, 'd' a sign: lost since `since`
        int since;
        CStalePicture::typSign sign;
        const char* expect;  // for a tick, as above: "M<from>", "P", "A<from>-<to>"
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    using S = CStalePicture;
    const std::vector<Case> cases = {
        // The check starved through the whole silence: the server's return tells it.
        {"a silence the check first looks at once the server is back",
         {{1000, 'h', 0, S::signNone, ""}, {1016, 'h', 0, S::signNone, ""}, {1017, 't', 0, S::signNone, "M1000A990-1017"},
          {1018, 'h', 0, S::signNone, ""}, {1019, 't', 0, S::signNone, ""}}},
        // Packets skipped during a pause shorter than the silence, the skip revealed at 1011
        // and found overdue late, at 1040.
        {"a gap met late after a pause",
         {{1000, 'h', 0, S::signNone, ""}, {1011, 'h', 0, S::signNone, ""}, {1011, 't', 0, S::signNone, ""},
          {1025, 'h', 0, S::signNone, ""}, {1033, 'h', 0, S::signNone, ""}, {1040, 'd', 1010, S::signGap, ""},
          {1040, 'h', 0, S::signNone, ""},
          {1041, 't', 0, S::signNone, "M1000A990-1041"}}},
        // The console's packet first sent at 1005 to a server quiet since 1000, given up at 1011.
        {"a packet given up to a quiet server",
         {{1000, 'h', 0, S::signNone, ""}, {1011, 'd', 1005, S::signGivenUp, ""}, {1011, 't', 0, S::signNone, "M1000P"},
          {1012, 'h', 0, S::signNone, ""}, {1012, 't', 0, S::signNone, "A990-1012"}}},
        // A server heard all along: the span is the sign's own, not stretched back.
        {"a gap on a link heard every second",
         {{1000, 'h', 0, S::signNone, ""}, {1001, 'h', 0, S::signNone, ""}, {1002, 'h', 0, S::signNone, ""},
          {1003, 'h', 0, S::signNone, ""}, {1004, 'h', 0, S::signNone, ""}, {1005, 'h', 0, S::signNone, ""},
          {1006, 'd', 1004, S::signGap, ""}, {1006, 'h', 0, S::signNone, ""},
          {1006, 't', 0, S::signNone, "M1004A994-1006"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStalePicture p;
        p.Reset(c.steps.front().t);
        for (const Step& st : c.steps)
        {
            SCOPED_TRACE(st.t);
            CStalePicture::Action a;
            if (st.op == 'h')
                p.Heard(st.t);
            else if (st.op == 'd')
                p.Doubt(st.since, st.t, st.sign);
            else
                a = p.Tick(st.t);
            EXPECT_EQ(Said(a), st.expect);
        }
    }
}

// The mark on the status line: on from the first sign, with that sign and since when; off
// only once a refresh begun after the last sign was asked about has come. A refresh begun
// before a sign, or before its ask, leaves the mark on; so does one that failed (never
// reported as come).
TEST(SessionStalePicture, TheMarkStaysUntilARefreshAfterTheLastSignCame)
{
    using Op = StaleOp;
    struct Step
    {
        int t;
        Op op;
        const char* mark;  // after the step: "-" off, else "<sign>@<since>"
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a packet given up, then asked again",
         {{100, givenUp, "1@91"}, {100, tick, "1@91"}, {101, heard, "1@91"}, {101, begin, "1@91"}, {101, came, "1@91"},
          {101, tick, "1@91"}, {101, begin, "1@91"}, {103, came, "-"}}},
        {"a silence; a gap while the refresh runs keeps the mark, its own refresh clears it",
         {{1000, heard, "-"}, {1012, tick, "-"}, {1013, tick, "2@1000"}, {1020, heard, "2@1000"},
          {1020, tick, "2@1000"}, {1020, begin, "2@1000"}, {1021, gap, "2@1000"}, {1022, came, "2@1000"},
          {1022, heard, "2@1000"}, {1022, tick, "2@1000"}, {1022, begin, "2@1000"}, {1024, came, "-"}}},
        {"a gap marks from its own start, an earlier sign of the span widens it",
         {{500, gap, "3@480"}, {501, givenUp, "3@480"}, {502, heard, "3@480"}, {502, tick, "3@480"},
          {502, begin, "3@480"}, {503, came, "-"}, {600, givenUp, "1@502"}}},  // last heard at 502
        {"a new session starts clean", {{50, givenUp, "1@41"}, {51, reset, "-"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStalePicture p;
        p.Reset(c.steps.front().t);
        unsigned long long generation = 0;
        for (const Step& st : c.steps)
        {
            SCOPED_TRACE(st.t);
            Apply(p, st.op, st.t, generation);
            const CStalePicture::Shown s = p.GetShown();
            const std::string got =
                s.m_On ? std::to_string(s.m_Sign) + "@" + std::to_string(s.m_Since) : std::string("-");
            EXPECT_EQ(got, st.mark);
        }
    }
}

TEST(SessionStalePicture, TheMarkSaysItsCauseAndSinceWhen)
{
    LoadTables();
    const std::time_t since = DBTime(2026, 3, 5, 14, 7, 9).GetTime();
    EXPECT_EQ(CStalePicture::Text(CStalePicture::Shown()).ToStr(), "");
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
        {false, CStalePicture::signSilence,
         "Состояние лифтов может быть устаревшим с 05.03.2026 14:07:09: сервер не отвечает"},
    };
    for (const Row& r : rows)
    {
        g_StringENU = r.english;
        EXPECT_EQ(CStalePicture::Text({true, r.sign, since}).ToStr(), r.text);
    }
    g_StringENU = false;
}
