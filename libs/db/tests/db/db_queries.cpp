// The report queries against the seeded database, directly and in transit mode through the
// server half. What each must return is computed here from the generated rows, never by
// SQL: the conditions are re-stated as plain predicates over the records.
#include "dbtest/DbTestSupport.h"

#include "ask/AskBaseCloud.h"

#include "disp/MesDisp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

using namespace dbtest;
using namespace TAVRCloud;

namespace {

// Three whole days, with both ends belonging to the period: the period queries must return an
// event at exactly 00:00:00 on the 1st or 23:59:59 on the 3rd. The first-event queries look
// strictly before kBeg, so an event at kBeg itself is a period row and not a first event.
const DBTime kBeg(2024, 3, 1, 0, 0, 0);
const DBTime kEnd(2024, 3, 3, 23, 59, 59);

// The flags as a query must return them: the seeded flags plus 16 whenever bit 0x80 of the number
// is set. This isn't the same as a number of 128 or more: 133 (0x85) gets the 16, but 300 (0x12C)
// doesn't, because its 0x80 bit is clear. The predicates test this value rather than the raw
// Flags.
int Stored(const EventA& e)
{
    return e.Flags | ((e.Num & 0x80) ? 16 : 0);
}

// Stops at the first bit that is set in the state; an empty list gives false.
bool HasAny(const EventA& e, std::initializer_list<int> bits)
{
    for (int b : bits)
        if (e.Sost.tstBit(b))
            return true;
    return false;
}

// The state bits that make an event count for CPril6Err in the period test. Bits 10, 21 to 23, 25
// to 36 and 39 are left out, as are 0 and 1, so an event carrying only those adds nothing to the
// expected count.
const std::initializer_list<int> kFaults = {2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14,
                                            15, 16, 17, 18, 19, 20, 24, 37, 38, 40, 41, 42};

// Times are compared as whole seconds, so the expected values don't depend on the comparison
// operators of DBTime.
std::time_t T(const DBTime& t)
{
    return t.GetTime();
}

// The latest event of a lift before a time (within 30 days when asked) that passes.
DBTime Latest(const SeedData& d, int lift, const DBTime& beg, bool lookBack, const std::function<bool(const EventA&)>& ok)
{
    // Zero stands for "no such event". It goes into the returned DBTime, and the callers read that
    // back through IsEmpty to know that the query must find nothing.
    std::time_t best = 0;
    for (const EventA& e : d.Events) {
        const std::time_t t = T(e.DataEvent);
        // Both limits are strict. With beg at 2024-03-01 00:00:00 the look-back of 30 * 86400
        // seconds reaches to 2024-01-31 00:00:00: an event at that second is skipped, one a second
        // later counts, and one at beg itself doesn't.
        if (e.CodLift != lift || t >= T(beg) || (lookBack && t <= T(beg) - 30 * 86400) || !ok(e))
            continue;
        best = std::max(best, t);
    }
    return DBTime(best);
}

// The events of a lift within a period that pass, in time and code order.
std::vector<const EventA*> Within(const SeedData& d, int lift, const DBTime& beg, const DBTime& end,
                                  const std::function<bool(const EventA&)>& ok)
{
    // The pointers go into the seed's own Events, so the result is good only while that vector
    // stays unchanged.
    std::vector<const EventA*> r;
    for (const EventA& e : d.Events)
        if (e.CodLift == lift && T(e.DataEvent) >= T(beg) && T(e.DataEvent) <= T(end) && ok(e))
            r.push_back(&e);
    // The event code decides between events of the same second. The tests compare row by row, so
    // without it two such events could be expected in the wrong order.
    std::stable_sort(r.begin(), r.end(), [](const EventA* a, const EventA* b) {
        return T(a->DataEvent) != T(b->DataEvent) ? T(a->DataEvent) < T(b->DataEvent) : a->CodEvent < b->CodEvent;
    });
    return r;
}

// Unpack works on a copy because the event belongs to the seed shared by the tests and must keep
// its packed form. BitSost is read only after Unpack has run.
int BitOf(const EventA& e)
{
    EventA c = e;
    c.Unpack();
    return c.BitSost;
}

// Turns a state into bytes that EXPECT_EQ can compare and print. The vector takes the length
// GetData reports, so states of different lengths differ even where their common bytes agree.
std::vector<unsigned char> StateBytes(const CSostDev& s)
{
    unsigned char b[10] = {};
    const int n = s.GetData(b, 10);
    // A negative count becomes an empty vector instead of a range that ends before it begins.
    return std::vector<unsigned char>(b, b + std::max(n, 0));
}

// Fixture for all the tests here. Its bool parameter chooses transit mode, so each test body runs
// twice against the same seeded rows and the same expectations, and branches on GetParam only
// where the two modes must differ.
class QueriesTest : public ::testing::TestWithParam<bool>
{
protected:
    // Gives each test a new host on the seeded database. The CMesDisp settings are statics that
    // outlive a test, so they are put to "no shift" here before any query is made.
    void SetUp() override
    {
        m_Seed = &SeededDatabase::Get("test");
        m_Host = std::make_unique<TestHost>(m_Seed->m_Name);
        m_Host->m_Transit = GetParam();
        CMesDisp::s_ConvertToUTC = false;
        CMesDisp::s_Bias = 0;
    }
    // Resets the statics again, since one test switches the time shift on. TearDown runs even when
    // an ASSERT has left the test body early, so the shift can't reach the tests that follow.
    void TearDown() override
    {
        CMesDisp::s_ConvertToUTC = false;
        CMesDisp::s_Bias = 0;
    }
    const SeedData& D() const { return m_Seed->m_Data; }
    // Keeps the seed's order, which the test of many lifts relies on when it takes lifts by their
    // place.
    std::vector<int> Lifts() const
    {
        std::vector<int> r;
        for (const LiftA& l : D().Lifts)
            r.push_back(l.CodLift);
        return r;
    }
    // After a query's rows: none failed on the way (the end of the rows was reached).
    void ExpectNoFailure(ReDirectDB& q) { EXPECT_FALSE(q.RmtFailed()); }

    // Declared before the host, so it is constructed first and destroyed only after m_Host has
    // gone.
    LogApp m_App{true};
    // Borrowed from SeededDatabase::Get and not deleted by the fixture.
    const SeededDatabase* m_Seed = nullptr;
    std::unique_ptr<TestHost> m_Host;
};

}  // namespace

// Checks the six queries for the latest event before the period. The query objects are reused for
// all lifts, so a result left over from the previous lift would show up as a mismatch at the next
// one.
TEST_P(QueriesTest, AppendixFirstEventQueries)
{
    CPril1Frs p1(*m_Host);
    CPril2Frs p2(*m_Host);
    CPril3Frs p3(*m_Host);
    CPril4Frs p4(*m_Host);
    CPril5Frs p5(*m_Host);
    CPril6Frs p6(*m_Host);
    int found = 0;
    for (int lift : Lifts()) {
        SCOPED_TRACE(lift);
        for (bool flag : {true, false}) {
            // No 30-day limit here. The two modes differ at number 128 and in the flags: number
            // 133 with no seeded flags (stored as 16) passes for true but not for false, while 128
            // with flag 2 (stored as 18) passes for false but not for true.
            const DBTime e = Latest(D(), lift, kBeg, false, [&](const EventA& v) {
                const int f = Stored(v);
                return !(f & 1) && (f & 16) && (flag ? !(f & 4) && v.Num > 128 : (f & 2) && v.Num >= 128);
            });
            EXPECT_EQ(p1.Find(kBeg, lift, flag), !e.IsEmpty());
            // Compared even when nothing is expected. The expected time is then the empty one, so
            // a Find that returns false must also leave DataEvent empty.
            EXPECT_EQ(p1.DataEvent.GetTime(), e.GetTime());
            found += !e.IsEmpty();
        }
        DBTime e = Latest(D(), lift, kBeg, false, [](const EventA& v) {
            const int f = Stored(v);
            return !(f & 1) && (f & 2) && (f & 16);
        });
        EXPECT_EQ(p2.Find(kBeg, lift), !e.IsEmpty());
        EXPECT_EQ(p2.DataEvent.GetTime(), e.GetTime());
        // From here on the queries look back 30 days at most. This one wants number 128 with flags
        // 2 and 4 both set.
        e = Latest(D(), lift, kBeg, true, [](const EventA& v) {
            const int f = Stored(v);
            return !(f & 1) && (f & 2) && (f & 4) && v.Num == 128;
        });
        EXPECT_EQ(p3.Find(kBeg, lift), !e.IsEmpty());
        EXPECT_EQ(p3.DataEvent.GetTime(), e.GetTime());
        const int num = EventA::ConvNum(CSostDev::bitCall);
        // Flag 1 isn't excluded here, unlike in the neighbouring predicates: an event with flag 2
        // and this number counts whether or not flag 1 is set.
        e = Latest(D(), lift, kBeg, true, [&](const EventA& v) { return (Stored(v) & 2) && v.Num == num; });
        EXPECT_EQ(p4.Find(kBeg, lift, num), !e.IsEmpty());
        EXPECT_EQ(p4.DataEvent.GetTime(), e.GetTime());
        e = Latest(D(), lift, kBeg, true, [](const EventA& v) {
            const int f = Stored(v);
            return !(f & 1) && (f & 16) && !(f & 4) && HasAny(v, {14, 7, 9, 11});
        });
        EXPECT_EQ(p5.Find(kBeg, lift), !e.IsEmpty());
        EXPECT_EQ(p5.DataEvent.GetTime(), e.GetTime());
        // The same conditions as for p3, narrowed to one service key, so the answer for a key may
        // be an older event than the one p3 found.
        for (int key : {7, 8}) {
            e = Latest(D(), lift, kBeg, true, [&](const EventA& v) {
                const int f = Stored(v);
                return !(f & 1) && (f & 2) && (f & 4) && v.Num == 128 && v.KeySrv == key;
            });
            EXPECT_EQ(p6.Find(kBeg, lift, key), !e.IsEmpty());
            EXPECT_EQ(p6.DataEvent.GetTime(), e.GetTime());
        }
        ExpectNoFailure(p5);
    }
    // Keeps the loop from passing on emptiness: if the seed had no matching events, each
    // comparison above would agree on "nothing found".
    EXPECT_GT(found, 10);
    // The hand-placed cases of lift 1: the key inserted exactly 30 days before the start is
    // outside the look-back, and of the dangerous states only the one without a key counts.
    EXPECT_FALSE(p6.Find(kBeg, 1, 7) && p6.DataEvent.GetTime() == DBTime(2024, 1, 31, 0, 0, 0).GetTime());
    // An ASSERT, because the next line reads the time that this call leaves in p5.
    ASSERT_TRUE(p5.Find(kBeg, 1));
    EXPECT_GE(p5.DataEvent.GetTime(), DBTime(2024, 2, 25, 11, 0, 0).GetTime());
}

// Checks the period queries row by row. Find opens the select, each GetSel brings the next row
// into the query object, and the GetSel after the last expected row must return false.
TEST_P(QueriesTest, AppendixPeriodQueries)
{
    CPril1Msg m1(*m_Host);
    CPril2Msg m2(*m_Host);
    CPril3Msg m3(*m_Host);
    CPril4Msg m4(*m_Host);
    CPril5Msg m5(*m_Host);
    CPril6Msg m6(*m_Host);
    CPril6Err err(*m_Host);
    size_t rows = 0;
    for (int lift : Lifts()) {
        SCOPED_TRACE(lift);
        for (bool flag : {true, false}) {
            // Here the flag decides only whether number 128 itself is included; flag 4 isn't
            // looked at, unlike in the first-event query.
            const auto exp = Within(D(), lift, kBeg, kEnd, [&](const EventA& v) {
                const int f = Stored(v);
                return !(f & 1) && (f & 16) && (flag ? v.Num > 128 : v.Num >= 128);
            });
            ASSERT_TRUE(m1.Find(kBeg, kEnd, lift, flag));
            for (const EventA* e : exp) {
                ASSERT_TRUE(m1.GetSel());
                EXPECT_EQ(m1.DataEvent.GetTime(), e->DataEvent.GetTime());
                EXPECT_EQ(m1.Num, e->Num);
                EXPECT_EQ(m1.Flags, Stored(*e));
                EXPECT_EQ(StateBytes(m1.Sost), StateBytes(e->Sost));
            }
            // False can mean the end of the rows or a failure on the way, so the check that
            // follows is needed to tell them apart.
            EXPECT_FALSE(m1.GetSel());
            ExpectNoFailure(m1);
            rows += exp.size();
        }
        // Callers pass the same query object twice, once for GetSel and once for RmtFailed. An
        // ASSERT inside the lambda returns from the lambda only, so a mismatch in one query
        // doesn't stop the checks of the next.
        auto checkList = [&](SDBOper& q, ReDirectDB& r, const std::vector<const EventA*>& exp, const char* what) {
            SCOPED_TRACE(what);
            for (const EventA* e : exp) {
                ASSERT_TRUE(q.GetSel());
                // A cast across to the record part of the query object; a query that isn't an
                // EventA would throw std::bad_cast here.
                auto& rec = dynamic_cast<EventA&>(q);
                EXPECT_EQ(rec.DataEvent.GetTime(), e->DataEvent.GetTime());
                // Bit 16 is masked out on both sides, so these lists say nothing about it. The m1
                // rows above are compared with the full stored flags.
                EXPECT_EQ(rec.Flags & ~16, Stored(*e) & ~16);
            }
            EXPECT_FALSE(q.GetSel());
            EXPECT_FALSE(r.RmtFailed());
        };
        // One expected list serves both m2 and m5, just as the list of number 128 events serves m3
        // and m6.
        const auto states = Within(D(), lift, kBeg, kEnd, [](const EventA& v) {
            const int f = Stored(v);
            return !(f & 1) && (f & 16);
        });
        ASSERT_TRUE(m2.Find(kBeg, kEnd, lift));
        checkList(m2, m2, states, "2");
        ASSERT_TRUE(m5.Find(kBeg, kEnd, lift));
        checkList(m5, m5, states, "5");
        const auto keys = Within(D(), lift, kBeg, kEnd, [](const EventA& v) { return !(Stored(v) & 1) && v.Num == 128; });
        ASSERT_TRUE(m3.Find(kBeg, kEnd, lift));
        checkList(m3, m3, keys, "3");
        ASSERT_TRUE(m6.Find(kBeg, kEnd, lift));
        for (const EventA* e : keys) {
            ASSERT_TRUE(m6.GetSel());
            EXPECT_EQ(m6.KeySrv, e->KeySrv);
        }
        EXPECT_FALSE(m6.GetSel());
        const int num = EventA::ConvNum(CSostDev::bitCall);
        // By event number alone, whatever the flags.
        ASSERT_TRUE(m4.Find(kBeg, kEnd, lift, num));
        checkList(m4, m4, Within(D(), lift, kBeg, kEnd, [&](const EventA& v) { return v.Num == num; }), "4");
        // The fault count on connection 1 while appendix 6 reads connection 0.
        ASSERT_TRUE(m6.Find(kBeg, kEnd, lift));
        // Needs flags 2 and 4 together with at least one bit of kFaults. An event with several of
        // those bits still counts once.
        const auto faults = Within(D(), lift, kBeg, kEnd, [](const EventA& v) {
            const int f = Stored(v);
            return !(f & 1) && (f & 2) && (f & 4) && HasAny(v, kFaults);
        });
        EXPECT_EQ(err.Find(kBeg, kEnd, lift), static_cast<long long>(faults.size()));
        // Reads all of m6's rows only after the count has run. If the count had disturbed the open
        // select, rows would be missing here or the times would differ.
        for (const EventA* e : keys) {
            ASSERT_TRUE(m6.GetSel());
            EXPECT_EQ(m6.DataEvent.GetTime(), e->DataEvent.GetTime());
        }
        EXPECT_FALSE(m6.GetSel());
    }
    EXPECT_GT(rows, 100u);
    // Both ends of the period are inside; two events of one second come in code order.
    const auto l1 = Within(D(), 1, kBeg, kEnd, [](const EventA&) { return true; });
    ASSERT_TRUE(m2.Find(kBeg, kEnd, 1));
    bool sawStart = false;
    while (m2.GetSel())
        sawStart |= m2.DataEvent.GetTime() == kBeg.GetTime();
    // Shows that the start is inclusive, through a seeded event of lift 1 at exactly kBeg.
    EXPECT_TRUE(sawStart);
    // A check on the seed rather than the query: the last event of lift 1 lies exactly on kEnd, so
    // the list comparisons above did exercise the inclusive end.
    EXPECT_EQ(T(l1.back()->DataEvent), T(kEnd));
    // A lift with a fault set with a key inserted in the period (lift 1, 10:30 on the 2nd).
    EXPECT_GE(err.Find(kBeg, kEnd, 1), 1);
}

// The period's events of many lifts in one select, and of a part of them (the lifts at
// every other place, as a report splits its lifts over its two connections, or a part with
// a run of codes): the rows of exactly those lifts, by lift, time and code, for runs of
// codes, codes with gaps and a single code.
TEST_P(QueriesTest, ManyLiftsInOneSelectAndAPartOfThem)
{
    const std::vector<int> all = Lifts();
    // The lists below index up to all[8] and take the first nine lifts by iterator, so fewer lifts
    // would read past the end.
    ASSERT_GE(all.size(), 9u);
    // Every third lift: if the codes run from 1 to 9, this gives 1, 4 and 7, with no two
    // neighbours.
    std::vector<int32_t> gaps;
    for (size_t k = 0; k < all.size(); k += 3)
        gaps.push_back(all[k]);
    const std::vector<int32_t> run(all.begin(), all.begin() + 9);
    // Four neighbouring places followed by two single ones, so one list holds both a run and gaps
    // if the codes are consecutive.
    const std::vector<int32_t> mixed = {all[0], all[1], all[2], all[3], all[5], all[7]};
    const std::vector<int32_t> one = {all[2]};
    // Starting from 0 and from 1 splits a list into two halves that share no lift and together
    // cover it. For mixed these are places 0, 2, 5 and places 1, 3, 7 of all.
    auto everyOther = [](const std::vector<int32_t>& lifts, size_t from) {
        std::vector<int32_t> r;
        for (size_t k = from; k < lifts.size(); k += 2)
            r.push_back(lifts[k]);
        return r;
    };
    struct Case
    {
        std::vector<int32_t> lifts, part;  // no part: all the lifts
    };
    const Case cases[] = {
        {run, {}},
        {run, everyOther(run, 0)},
        {run, everyOther(run, 1)},
        {run, {all[0], all[1], all[2], all[3], all[6], all[8]}},
        {gaps, {}},
        {gaps, everyOther(gaps, 1)},
        {mixed, everyOther(mixed, 0)},
        {mixed, everyOther(mixed, 1)},
        {one, {}},
        {one, one},
    };
    // One query object goes through all the cases, so each case also checks that nothing of the
    // previous lift list remains.
    CPril2Msg q(*m_Host);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lifts.size() << " lifts, " << c.part.size() << " of them read");
        ASSERT_TRUE(q.FindLifts(kBeg, kEnd, c.lifts, c.part));
        // The expected rows come lift after lift in list order, with time starting again at each
        // lift. This agrees with rows ordered by lift only because the lists are in ascending code
        // order, so a new case must keep that.
        for (int32_t lift : c.part.empty() ? c.lifts : c.part)
            for (const EventA* e : Within(D(), lift, kBeg, kEnd, [](const EventA& v) {
                     return !(Stored(v) & 1) && (Stored(v) & 16);
                 })) {
                ASSERT_TRUE(q.GetSel());
                EXPECT_EQ(q.CodLift, lift);
                EXPECT_EQ(T(q.DataEvent), T(e->DataEvent));
                EXPECT_EQ(q.Num, e->Num);
            }
        EXPECT_FALSE(q.GetSel());
        ExpectNoFailure(q);
        // Closes this select and returns q to single-lift use before the next case hands it
        // another list.
        q.Cancel();
        q.OneLift();
    }
}

// Checks the search for the latest event before the period under five option sets, then the
// period's rows and the question whether a closed fault soon came back.
TEST_P(QueriesTest, DownTimeQueries)
{
    struct Opt
    {
        const char* what;
        IdleOptions o;
    };
    std::vector<Opt> opts(5);
    opts[0].what = "nothing chosen";
    opts[1].what = "faults 3, 7, 12, 40";
    for (int b : {3, 7, 12, 40})
        opts[1].o.SelError[b] = 1;
    // Sets 2 to 4 are copies of set 1 with one switch added, so any difference in the result comes
    // from that switch alone. Set 1 must be filled before it is copied.
    opts[2] = opts[1];
    opts[2].what = "without key events";
    opts[2].o.IgnoreSK = true;
    opts[3] = opts[1];
    opts[3].what = "without calls";
    opts[3].o.IgnoreASK = true;
    opts[4] = opts[1];
    opts[4].what = "without STOP";
    opts[4].o.IgnoreSTOP = true;
    for (const Opt& o : opts) {
        SCOPED_TRACE(o.what);
        // The options go in at construction, so each set needs its own query object.
        CIdleFrs q(*m_Host, o.o);
        for (int lift : Lifts()) {
            const DBTime e = Latest(D(), lift, kBeg, false, [&](const EventA& v) {
                const int f = Stored(v);
                if ((f & 1) || !(f & 16))
                    return false;
                if (o.o.IgnoreSK && (f & 4))
                    return false;
                if (o.o.IgnoreASK && v.Sost.tstBit(10))
                    return false;
                if (o.o.IgnoreSTOP && v.Sost.tstBit(5))
                    return false;
                // With no bit selected every remaining event passes; otherwise one selected bit is
                // enough. With 3, 7, 12 and 40 chosen, an event with bits 5 and 7 passes and one
                // with only 5 doesn't. Under IgnoreSTOP the first is dropped too, because the test
                // of bit 5 comes earlier.
                bool chosen = false, any = false;
                for (int b = 0; b < 43; ++b)
                    if (o.o.SelError[b]) {
                        chosen = true;
                        any |= v.Sost.tstBit(b);
                    }
                return !chosen || any;
            });
            EXPECT_EQ(q.Find(kBeg, lift), !e.IsEmpty()) << lift;
            EXPECT_EQ(q.DataEvent.GetTime(), e.GetTime()) << lift;
        }
    }
    CIdleMsg msg(*m_Host);
    CIdlePulse pulse(*m_Host);
    for (int lift : {1, 2, 5, 9}) {
        const auto exp = Within(D(), lift, kBeg, kEnd, [](const EventA& v) {
            const int f = Stored(v);
            return !(f & 1) && (f & 16);
        });
        ASSERT_TRUE(msg.Find(kBeg, kEnd, lift));
        for (const EventA* e : exp) {
            ASSERT_TRUE(msg.GetSel());
            EXPECT_EQ(msg.CodEvent, e->CodEvent);
            // For an event that ends a fault: does a later event of the lift within a minute
            // repeat the bit? (asked on connection 1 while this select stays open)
            if (!(Stored(*e) & 2) && e->Num >= 128 && BitOf(*e) < 43) {
                const int bit = BitOf(*e);
                // The limit itself is included: a repeat exactly 60 seconds after the event still
                // counts.
                const DBTime limit(T(e->DataEvent) + 60);
                bool expected = false;
                // "Later" is decided by the event code and not by the time, so a repeat within the
                // same second is found as long as its code is higher.
                for (const EventA& v : D().Events)
                    expected |= v.CodEvent > e->CodEvent && v.CodLift == lift && T(v.DataEvent) <= T(limit) &&
                                !(Stored(v) & 1) && (Stored(v) & 16) && v.Sost.tstBit(bit);
                EXPECT_EQ(pulse.Find(e->CodEvent, limit, lift, static_cast<CSostDev::bitLB>(bit)), expected);
            }
        }
        EXPECT_FALSE(msg.GetSel());
    }
    // The planted repeat of bit 12 on lift 1, 30 seconds after it closed.
    EventA closing;
    for (const EventA& v : D().Events)
        if (v.CodLift == 1 && T(v.DataEvent) == T(DBTime(2024, 3, 2, 14, 5, 0)))
            closing = v;
    // Still zero if the loop met no event of lift 1 at that second; the checks below would then
    // ask about the wrong event.
    ASSERT_NE(closing.CodEvent, 0);
    // The repeat is at 14:05:30, so a limit of 14:06:00 includes it and the limit of 14:05:20 in
    // the next check excludes it.
    EXPECT_TRUE(pulse.Find(closing.CodEvent, DBTime(2024, 3, 2, 14, 6, 0), 1, CSostDev::bitMainDrive));
    EXPECT_FALSE(pulse.Find(closing.CodEvent, DBTime(2024, 3, 2, 14, 5, 20), 1, CSostDev::bitMainDrive));
    // An event code above 2^31 goes in unchanged and finds nothing later.
    EXPECT_FALSE(pulse.Find(3000000000LL, DBTime(2024, 3, 2, 14, 6, 0), 1, CSostDev::bitMainDrive));
}

// One pass over the seed works out both answers: the latest record before the period, and the
// records within it.
TEST_P(QueriesTest, DriveStatisticsQueries)
{
    StatDrivFrs frs(*m_Host);
    StatDrivSelect sel(*m_Host);
    for (int lift : Lifts()) {
        std::time_t best = 0;
        std::vector<const StatDrivA*> exp;
        for (const StatDrivA& s : D().Stats) {
            if (s.CodLift != lift)
                continue;
            const std::time_t t = T(s.DataRec);
            // Open at both ends, while the period below is closed. A record at exactly kBeg
            // therefore belongs to the list and not to the "latest before" answer.
            if (t > T(kBeg) - 30 * 86400 && t < T(kBeg))
                best = std::max(best, t);
            if (t >= T(kBeg) && t <= T(kEnd))
                exp.push_back(&s);
        }
        std::stable_sort(exp.begin(), exp.end(), [](const StatDrivA* a, const StatDrivA* b) {
            return T(a->DataRec) != T(b->DataRec) ? T(a->DataRec) < T(b->DataRec) : a->CodRec < b->CodRec;
        });
        EXPECT_EQ(frs.Find(kBeg, lift), best != 0);
        EXPECT_EQ(frs.DataRec.GetTime(), best);
        // This Find takes the lift first and then the period, unlike the event queries.
        ASSERT_TRUE(sel.Find(lift, kBeg, kEnd));
        for (const StatDrivA* s : exp) {
            ASSERT_TRUE(sel.GetSel());
            EXPECT_EQ(sel.DataRec.GetTime(), s->DataRec.GetTime());
            EXPECT_EQ(sel.NumOnMain, s->NumOnMain);
            EXPECT_EQ(sel.TimOnMain, s->TimOnMain);
            EXPECT_EQ(sel.NumOnDoor, s->NumOnDoor);
            EXPECT_EQ(sel.TimOnDoor, s->TimOnDoor);
        }
        EXPECT_FALSE(sel.GetSel());
    }
}

// Checks the list of saved conversations under each mix of user and minimum length, then the
// frames of one conversation. User 0 means any user.
TEST_P(QueriesTest, SavedConversationQueries)
{
    CSavedVoiceHdr hdr(*m_Host);
    CSavedVoiceFrame frames(*m_Host);
    // Code 0 maps to an empty name, which is what a conversation without a user must bring in
    // m_UserB.
    std::map<int, DBString> names{{0, L""}};
    for (const UserA& u : D().Users)
        names[u.CodUser] = u.Name;
    const int someUser = D().Users.front().CodUser;
    for (int lift : Lifts()) {
        for (int user : {0, someUser}) {
            for (int seconds : {0, 10, 12}) {
                // Integer division rounds down: 0 seconds gives 0 frames, 10 gives 83 (from 83.3)
                // and 12 gives exactly 100. A conversation of 83 frames therefore passes for 10
                // seconds but not for 12.
                const int minFrames = seconds * 1000 / 120;
                std::vector<const HdrVoiceA*> exp;
                for (const HdrVoiceA& h : D().Conversations)
                    if (h.CodLift == lift && T(h.DatBeg) >= T(kBeg) - 40 * 86400 && T(h.DatBeg) <= T(kEnd) &&
                        h.TotFrame >= minFrames && (user == 0 || h.CodUser == user))
                        exp.push_back(&h);
                std::stable_sort(exp.begin(), exp.end(), [](const HdrVoiceA* a, const HdrVoiceA* b) {
                    return T(a->DatBeg) != T(b->DatBeg) ? T(a->DatBeg) < T(b->DatBeg) : a->CodHdrVoice < b->CodHdrVoice;
                });
                ASSERT_TRUE(hdr.Find(DBTime(T(kBeg) - 40 * 86400), kEnd, lift, user, seconds));
                EXPECT_EQ(hdr.m_MinFrames, minFrames);
                for (const HdrVoiceA* h : exp) {
                    ASSERT_TRUE(hdr.GetSel());
                    EXPECT_EQ(hdr.CodHdrVoice, h->CodHdrVoice);
                    EXPECT_EQ(hdr.TotFrame, h->TotFrame);
                    EXPECT_EQ(hdr.m_UserB.Name, names[h->CodUser]);
                }
                EXPECT_FALSE(hdr.GetSel());
            }
        }
    }
    // The frames of a conversation, in order.
    const HdrVoiceA& h = D().Conversations.front();
    ASSERT_TRUE(frames.Find(h.CodHdrVoice));
    // The seed's frames aren't sorted here, so they must already be stored in the order in which
    // the query returns them.
    for (const FrameVoiceA& f : D().Frames) {
        if (f.CodHdrVoice != h.CodHdrVoice)
            continue;
        ASSERT_TRUE(frames.GetSel());
        EXPECT_EQ(std::memcmp(frames.Frame, f.Frame, 96), 0);
    }
    EXPECT_FALSE(frames.GetSel());
    EXPECT_EQ(83, 10 * 1000 / 120);
}

TEST_P(QueriesTest, UsersAndServiceKeys)
{
    UserSelect users(*m_Host);
    // Sets, because the order of the users isn't part of what is checked.
    std::set<std::pair<int, std::wstring>> exp, got;
    for (const UserA& u : D().Users)
        if (u.CodTeam == m_Host->m_Team)
            exp.insert({u.CodUser, u.Name});
    ASSERT_TRUE(users.InitSelRmt());
    while (users.GetSelRmt())
        got.insert({users.CodUser, users.Name});
    EXPECT_EQ(got, exp);
    FindSrvKeyByNum key(*m_Host);
    // The id stays 0 when the team has no key of that number, and Find must then return 0 as well.
    // The order of the numbers matters: Owner is read after the loop, so a number put after 7
    // could change it.
    for (int n : {8, 10, 11, 0, 7}) {
        long long id = 0;
        for (const SrvKeyA& k : D().SrvKeys)
            if (k.Number == n && k.CodTeam == m_Host->m_Team)
                id = k.CodKey;
        EXPECT_EQ(key.Find(n), id) << n;
    }
    EXPECT_EQ(key.Owner, L"Иванов") << "the last found key's owner";
}

namespace {

// One set of journal filters: a name for the failure trace and a function that fills a new
// EventSelect, called after the period has been set.
struct JournalCase
{
    const char* what;
    std::function<void(EventSelect&)> set;
};

}  // namespace

// Runs each filter case and compares the event codes returned with those that pass the same
// filters restated in the ok predicate. The predicate reads the filters from q itself, so a new
// case needs no expectation of its own.
TEST_P(QueriesTest, EventJournalFilters)
{
    // The maps give access by code to records that stay in the seed. Lookups through at() throw on
    // an unknown code, so a broken link in the seed ends the test instead of quietly dropping
    // events.
    std::map<int, const LiftA*> lifts;
    for (const LiftA& l : D().Lifts)
        lifts[l.CodLift] = &l;
    std::map<int, const HouseA*> houses;
    for (const HouseA& h : D().Houses)
        houses[h.CodHouse] = &h;
    std::map<int, const StreetA*> streets;
    for (const StreetA& s : D().Streets)
        streets[s.CodStreet] = &s;
    std::map<int, const PunctA*> puncts;
    for (const PunctA& p : D().Puncts)
        puncts[p.CodPunct] = &p;
    std::map<int, const UserA*> users;
    for (const UserA& u : D().Users)
        users[u.CodUser] = &u;
    const LiftA* l1 = lifts.at(1);

    const std::vector<JournalCase> cases = {
        {"one lift", [](EventSelect& q) { q.m_Lift = 1; }},
        {"all lifts of the team, access 3", [](EventSelect& q) { q.m_Lift = 0, q.m_AccessMask = 3; }},
        {"events without a lift", [](EventSelect& q) { q.m_Lift = -1; }},
        {"numbers", [](EventSelect& q) {
             // Only the first m_NumCount entries of m_Nums are compared; a count of zero means no
             // filter by number.
             q.m_Lift = 1;
             q.m_NumCount = 3;
             q.m_Nums[0] = 128;
             q.m_Nums[1] = EventA::ConvNum(CSostDev::bitCall);
             q.m_Nums[2] = 5;
         }},
        {"text with a quote", [](EventSelect& q) { q.m_Lift = 1, q.m_NameText = L"'дверь'"; }},
        {"text with percent and underscore", [](EventSelect& q) { q.m_Lift = 1, q.m_NameText = L"100%_"; }},
        {"text with a backslash", [](EventSelect& q) { q.m_Lift = 1, q.m_NameText = L"\\ \U00010027"; }},
        {"percent alone", [](EventSelect& q) { q.m_Lift = 0, q.m_AccessMask = 7, q.m_NameText = L"%"; }},
        {"operator records", [](EventSelect& q) {
             q.m_Lift = 1, q.m_Options = EventSelect::optKind, q.m_Negations = EventSelect::optKind;
         }},
        {"lift records", [](EventSelect& q) { q.m_Lift = 1, q.m_Options = EventSelect::optKind; }},
        {"one operator", [&](EventSelect& q) { q.m_Lift = 1, q.m_Operator = D().Users[1].CodUser; }},
        {"one operator's records", [&](EventSelect& q) {
             q.m_Lift = 1, q.m_Operator = D().Users[1].CodUser, q.m_Options = EventSelect::optKind,
             q.m_Negations = EventSelect::optKind;
         }},
        {"states set with a key", [](EventSelect& q) {
             q.m_Lift = 1, q.m_Options = EventSelect::optState | EventSelect::optKey,
             q.m_Negations = EventSelect::optState;
         }},
        {"states reset", [](EventSelect& q) { q.m_Lift = 1, q.m_Options = EventSelect::optState; }},
        {"key alone without state", [](EventSelect& q) { q.m_Lift = 1, q.m_Options = EventSelect::optKey; }},
        {"table events", [](EventSelect& q) { q.m_Lift = 4, q.m_Options = EventSelect::optTbl; }},
        {"table events of table 3, key 8", [](EventSelect& q) {
             q.m_Lift = 4, q.m_Options = EventSelect::optTbl, q.m_TblValue = 3, q.m_KeyNum = 8;
         }},
        {"service key 7", [](EventSelect& q) { q.m_Lift = 1, q.m_KeyNum = 7; }},
        {"owner", [&](EventSelect& q) { q.m_Lift = 1, q.m_Owner = l1->OwnerLift; }},
        {"owner in other letter case", [&](EventSelect& q) {
             q.m_Lift = 1;
             q.m_Owner = l1->OwnerLift;
             q.m_Owner.MakeLower();
         }},
        {"mechanic and service", [&](EventSelect& q) { q.m_Lift = 1, q.m_Mehan = l1->Mehan, q.m_Service = l1->ServBrig; }},
        {"wrong mechanic", [](EventSelect& q) { q.m_Lift = 1, q.m_Mehan = L"x' or '1'='1"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventSelect q(*m_Host);
        q.m_From = kBeg;
        q.m_To = kEnd;
        c.set(q);
        // The conditions re-stated.
        auto ok = [&](const EventA& e) {
            const int f = Stored(e);
            // An event whose user code is unknown is dropped whatever the filters, while code 0 is
            // kept. This also makes the users.at calls below sure to find their record.
            if (!users.count(e.CodUser) && e.CodUser != 0)
                return false;
            // The lift field has three meanings: -1 asks for events without a lift, 0 for all
            // lifts of the team, and any other value for that one lift with no check of team or
            // access. The first is limited by the user's team, compared with m_UserTeam, and the
            // second by the town's team, compared with m_Team.
            if (q.m_Lift == -1) {
                if (e.CodLift != 0 || e.CodUser == 0 || users.at(e.CodUser)->CodTeam != m_Host->m_UserTeam)
                    return false;
            } else if (q.m_Lift == 0) {
                if (!lifts.count(e.CodLift))
                    return false;
                const LiftA* l = lifts.at(e.CodLift);
                const PunctA* p = puncts.at(streets.at(houses.at(l->CodHouse)->CodStreet)->CodPunct);
                // 1073741824 is bit 30 of the lift's flags and must be set. One shared access bit
                // is enough: with mask 3, access 2 passes and access 4 doesn't.
                if (!(l->Flags & 1073741824) || p->CodTeam != m_Host->m_Team ||
                    (static_cast<uint32_t>(l->Access) & q.m_AccessMask) == 0)
                    return false;
            } else if (e.CodLift != q.m_Lift) {
                return false;
            }
            if (T(e.DataEvent) < T(q.m_From) || T(e.DataEvent) > T(q.m_To))
                return false;
            if (q.m_NumCount > 0 &&
                std::find(q.m_Nums.begin(), q.m_Nums.begin() + q.m_NumCount, e.Num) == q.m_Nums.begin() + q.m_NumCount)
                return false;
            // A plain substring search, so quotes, backslashes, percent signs and underscores
            // stand for themselves. If the query treated a lone percent sign as a wildcard, it
            // would return every event that passes the other filters instead of just those with
            // the sign in their text.
            if (!q.m_NameText.empty() && e.Name.find(q.m_NameText) == std::wstring::npos)
                return false;
            if (q.m_Operator != 0) {
                // With the kind option, a chosen operator matters only when it is negated: then
                // just that operator's records with flag 1 pass. Not negated, only records without
                // flag 1 pass, whoever the user is. Without the option, records without flag 1
                // pass together with the operator's own.
                if (q.m_Options & 1) {
                    if ((q.m_Negations & 1) ? !((f & 1) && e.CodUser == q.m_Operator) : (f & 1))
                        return false;
                } else if ((f & 1) && e.CodUser != q.m_Operator) {
                    return false;
                }
            } else if (q.m_Options & 1) {
                if (((f & 1) != 0) != ((q.m_Negations & 1) != 0))
                    return false;
            }
            // Flag 4 is looked at only together with the state option, so the key option alone
            // filters nothing.
            if (q.m_Options & 2) {
                if (((f & 2) != 0) != ((q.m_Negations & 2) != 0))
                    return false;
                if ((q.m_Options & 4) && !(f & 4))
                    return false;
            }
            if (q.m_Options & 8) {
                if (!(f & 8))
                    return false;
                // If either value is given, both are compared: table 3 with key number 0 would
                // accept only events whose KeySrv is 0.
                if ((q.m_TblValue || q.m_KeyNum) && (e.Tbl != q.m_TblValue || e.KeySrv != q.m_KeyNum))
                    return false;
            } else if (q.m_KeyNum && e.KeySrv != q.m_KeyNum) {
                return false;
            }
            // Null for an event without a known lift; any filter by owner, mechanic or service
            // then rejects it.
            const LiftA* l = lifts.count(e.CodLift) ? lifts.at(e.CodLift) : nullptr;
            if (!q.m_Owner.empty() && (!l || l->OwnerLift != q.m_Owner))
                return false;
            if (!q.m_Mehan.empty() && (!l || l->Mehan != q.m_Mehan))
                return false;
            if (!q.m_Service.empty() && (!l || l->ServBrig != q.m_Service))
                return false;
            return true;
        };
        // Event codes are collected in sets, so this test checks which rows come back but not
        // their order.
        std::set<int64_t> exp, got;
        for (const EventA& e : D().Events)
            if (ok(e))
                exp.insert(e.CodEvent);
        ASSERT_TRUE(q.InitSelRmt());
        while (q.GetSelRmt()) {
            got.insert(q.CodEvent);
            const DBString expectName = q.CodUser == 0 ? DBString() : users.at(q.CodUser)->Name;
            EXPECT_EQ(q.m_UserB.Name, expectName);
        }
        EXPECT_FALSE(q.RmtFailed());
        EXPECT_EQ(got, exp);
        // The case is recognised by the word "text" in its name, so a renamed or new text case
        // needs that word to get this check.
        if (std::string(c.what).find("text") != std::string::npos) {
            EXPECT_FALSE(exp.empty()) << "a text case must find something";
        }
    }
}

TEST_P(QueriesTest, AThousandEventNumbers)
{
    EventSelect q(*m_Host);
    q.m_Lift = 1;
    q.m_From = kBeg;
    q.m_To = kEnd;
    q.m_NumCount = EventSelect::s_MaxNums;
    for (int i = 0; i < EventSelect::s_MaxNums; ++i)
        q.m_Nums[static_cast<size_t>(i)] = i;  // every plain number and the state codes up to 999
    if (GetParam()) {
        // Too long for a select request of 4096 bytes: nothing is sent, and the query says
        // it failed rather than that there were no rows.
        const int before = m_Host->m_RemoteRequests;
        // The refusal must come before anything is sent, which the unchanged request counter
        // proves.
        EXPECT_FALSE(q.InitSelRmt());
        EXPECT_TRUE(q.RmtFailed());
        EXPECT_EQ(m_Host->m_RemoteRequests, before);
        return;
    }
    ASSERT_TRUE(q.InitSelRmt());
    int got = 0;
    while (q.GetSelRmt())
        ++got;
    // All numbers from 0 to 999 are listed, so the filter amounts to a number below 1000, with no
    // condition on the flags.
    EXPECT_EQ(got, static_cast<int>(Within(D(), 1, kBeg, kEnd, [](const EventA& e) { return e.Num < 1000; }).size()));
}

// Checks the shift in both directions: on the period passed to Find and on the times in the rows
// that come back.
TEST_P(QueriesTest, TimesShiftBetweenLocalAndServerTime)
{
    CMesDisp::s_ConvertToUTC = true;
    // In minutes. The period starting at 00:00:00 on the 1st is looked up from 03:00:00, and its
    // end moves to 02:59:59 on the 4th. In transit an event stored at 03:00:00 comes back as
    // 00:00:00; read directly it stays 03:00:00.
    CMesDisp::s_Bias = -180;
    CPril2Msg m(*m_Host);
    ASSERT_TRUE(m.Find(kBeg, kEnd, 1));
    // The period is asked 3 hours later; in transit mode the times come back 3 hours earlier.
    const auto exp = Within(D(), 1, DBTime(T(kBeg) + 3 * 3600), DBTime(T(kEnd) + 3 * 3600), [](const EventA& v) {
        const int f = Stored(v);
        return !(f & 1) && (f & 16);
    });
    for (const EventA* e : exp) {
        ASSERT_TRUE(m.GetSel());
        EXPECT_EQ(m.DataEvent.GetTime(), T(e->DataEvent) - (GetParam() ? 3 * 3600 : 0));
    }
    EXPECT_FALSE(m.GetSel());
    // An aggregate over no rows stays empty after the shift.
    CPril2Frs none(*m_Host);
    EXPECT_FALSE(none.Find(DBTime(2020, 1, 1, 0, 0, 0), 1));
    // Shifted like any other time, an empty value of zero would become -10800 seconds and no
    // longer count as empty.
    EXPECT_TRUE(none.DataEvent.IsEmpty());
}

// Supplies the two parameter values and names the runs, so that a test's full name ends in /Direct
// or /Transit and one mode can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(DirectAndTransit, QueriesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Transit" : "Direct"; });
