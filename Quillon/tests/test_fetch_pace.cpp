// The lateness of a fetch over the server session, on a hand clock: what counts as late,
// what the server's own working time leaves out, and where the whole passes its bound.
#include "session/FetchPace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ms = FetchPace::ms;
using tp = FetchPace::clock::time_point;

tp At(long long msFromStart)
{
    return tp{} + std::chrono::hours(1) + ms(msFromStart);
}

// One step of a fetch: a request of a channel sent, a working notice, or its end.
struct Step
{
    enum Kind
    {
        sent,
        working,
        ended
    } kind;
    int channel;
    long long at;
};

}  // namespace

TEST(FetchPace, LatenessIsWhatEachRequestTookBeyondASecond)
{
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        long long late;
    };
    const Case cases[] = {
        {"answered on time", {{Step::sent, 0, 0}, {Step::ended, 0, 999}}, 0},
        {"exactly a second", {{Step::sent, 0, 0}, {Step::ended, 0, 1000}}, 0},
        {"waited for one repeat", {{Step::sent, 0, 0}, {Step::ended, 0, 2300}}, 1300},
        {"no answer in its whole wait", {{Step::sent, 0, 0}, {Step::ended, 0, 16000}}, 15000},
        {"two requests one after the other",
         {{Step::sent, 0, 0}, {Step::ended, 0, 3000}, {Step::sent, 0, 3000}, {Step::ended, 0, 5500}},
         3500},
        {"the server works long on the query: its time is not the link's",
         {{Step::sent, 0, 0}, {Step::working, 0, 300}, {Step::working, 0, 5000}, {Step::ended, 0, 9000}}, 0},
        {"the notice itself came late", {{Step::sent, 0, 0}, {Step::working, 0, 2500}, {Step::ended, 0, 9000}}, 1500},
        {"both channels late at once: the span they share is late once",
         {{Step::sent, 0, 0}, {Step::sent, 1, 100}, {Step::ended, 1, 2100}, {Step::ended, 0, 3000}}, 2000},
        {"one channel's span within the other's",
         {{Step::sent, 0, 0}, {Step::sent, 1, 500}, {Step::ended, 1, 2500}, {Step::ended, 0, 6000}}, 5000},
        {"both channels late one after the other: each its own",
         {{Step::sent, 0, 0}, {Step::ended, 0, 2000}, {Step::sent, 1, 2000}, {Step::ended, 1, 4500}}, 2500},
        {"spans chained across the channels, each overlapping the last",
         {{Step::sent, 0, 0},
          {Step::sent, 1, 1500},
          {Step::ended, 0, 3000},
          {Step::sent, 0, 3000},
          {Step::ended, 1, 5000},
          {Step::ended, 0, 7000},
          {Step::sent, 1, 7000},
          {Step::ended, 1, 7500}},
         6000},
        {"an end without a request, or of another channel, counts nothing",
         {{Step::ended, 0, 5000}, {Step::sent, 1, 5000}, {Step::ended, 0, 9000}, {Step::working, 0, 9000}}, 0},
        {"a channel that does not exist", {{Step::sent, 2, 0}, {Step::ended, 2, 9000}, {Step::sent, -1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FetchPace p;
        for (const Step& s : c.steps) {
            if (s.kind == Step::sent)
                p.Sent(s.channel, At(s.at));
            else if (s.kind == Step::working)
                p.Working(s.channel, At(s.at));
            else
                p.Ended(s.channel, At(s.at));
        }
        EXPECT_EQ(p.Late().count(), c.late);
    }
}

// The whole passes its bound only once its lateness is beyond it, whatever the number of
// requests on time before; a new whole starts from nothing.
TEST(FetchPace, TheWholeIsOverdueOnceItsLatenessPassesTheBound)
{
    FetchPace p(ms(5000));
    long long t = 0;
    // Ten thousand requests on time: a clean link is never overdue, however long the fetch.
    for (int i = 0; i < 10000; ++i, t += 2) {
        p.Sent(0, At(t));
        p.Ended(0, At(t + 1));
        p.Row();
    }
    EXPECT_FALSE(p.Overdue());
    EXPECT_EQ(p.Rows(), 10000);
    // Then each request waits 3 s for a repeat: 2 s late each.
    for (int i = 0; i < 2; ++i, t += 3000) {
        p.Sent(0, At(t));
        p.Ended(0, At(t + 3000));
    }
    EXPECT_EQ(p.Late().count(), 4000);
    EXPECT_FALSE(p.Overdue());
    p.Sent(0, At(t));
    p.Ended(0, At(t + 2000));
    EXPECT_EQ(p.Late().count(), 5000);
    EXPECT_FALSE(p.Overdue()) << "at the bound, not past it";
    p.Sent(0, At(t));
    p.Ended(0, At(t + 1001));
    EXPECT_TRUE(p.Overdue());
    p.Begin();
    EXPECT_FALSE(p.Overdue());
    EXPECT_EQ(p.Late().count(), 0);
    EXPECT_EQ(p.Rows(), 0);
    // A request under way when the new whole began is not carried into it.
    p.Sent(1, At(t));
    p.Begin();
    p.Ended(1, At(t + 60000));
    EXPECT_EQ(p.Late().count(), 0);
}
