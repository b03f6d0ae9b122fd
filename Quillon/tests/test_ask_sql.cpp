// A channel's record of the server's answers, fed message by message as the receive
// procedure hands them on: which answer is whose when answers carry no request number.
#include "session/Cloud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using clock_t_ = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

CMesDisp Answer(int channel, const std::string& text, int parts = 1)
{
    CMesDisp m;
    m.Create_AcceptSQLAnsw(channel, CMesDisp::answData, parts, static_cast<int>(text.size()),
                           reinterpret_cast<const unsigned char*>(text.data()));
    return m;
}

CMesDisp Fragment(int channel, int part, const std::string& text)
{
    CMesDisp m;
    m.Create_FragSQLAnsw(channel, part, static_cast<int>(text.size()),
                         reinterpret_cast<const unsigned char*>(text.data()));
    return m;
}

std::string Data(const AskSQL& a)
{
    unsigned char buffer[4096];
    int length = 0;
    EXPECT_TRUE(a.GetData(length, buffer, sizeof buffer));
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
}

}  // namespace

TEST(AskSQL, AnAnswerOwedToNobodyIsNeverTheNextRequests)
{
    AskSQL channels[2];
    const auto now = clock_t_::now();
    AskSQL& a = channels[1];

    // A request given up before anything came: its answer is owed to nobody and is dropped
    // when it comes, the other channel untouched.
    a.SetExecute();
    a.ClearExecute();
    a.GiveUp(now);
    EXPECT_TRUE(a.Held());
    CMesDisp old = Answer(1, "old row");
    EXPECT_EQ(AskSQL::Take(channels, old, now), -1);
    EXPECT_FALSE(a.Held());
    EXPECT_FALSE(channels[0].Held());

    // The next request takes its own; a further first message before its caller has read
    // it (a repeat, or an answer not its own) leaves it as it is.
    a.SetExecute();
    CMesDisp own = Answer(1, "own row");
    CMesDisp other = Answer(1, "");
    EXPECT_EQ(AskSQL::Take(channels, own, now), -1);
    EXPECT_TRUE(a.m_Done);
    EXPECT_EQ(AskSQL::Take(channels, other, now), -1);
    EXPECT_EQ(Data(a), "own row");

    // An answer to nobody with nothing owed changes nothing.
    a.ClearExecute();
    EXPECT_EQ(AskSQL::Take(channels, other, now), -1);
    EXPECT_FALSE(a.Held());
}

TEST(AskSQL, AnAnswerGivenUpHalfWayHoldsTheChannelUntilItIsWhole)
{
    AskSQL channels[2];
    const auto now = clock_t_::now();
    AskSQL& a = channels[0];
    a.SetExecute();
    CMesDisp first = Answer(0, "a", 3);
    EXPECT_EQ(AskSQL::Take(channels, first, now), 0) << "the rest is asked for";
    CMesDisp third = Fragment(0, 3, "c");
    AskSQL::Take(channels, third, now);
    a.ClearExecute();
    a.GiveUp(now);
    EXPECT_TRUE(a.Held());
    EXPECT_EQ(a.m_Owed, 0) << "its first message came: nothing more is owed of it";
    CMesDisp second = Fragment(0, 2, "b");
    AskSQL::Take(channels, second, now);
    EXPECT_FALSE(a.Held());
}

TEST(AskSQL, AChannelIsReusedOnceNothingCanStillComeOfAnEarlierRequest)
{
    struct Case
    {
        const char* what;
        int owed;
        bool trickle;
        long long quietMs;
        AskSQL::typReuse reuse;
    };
    const Case cases[] = {
        {"nothing owed", 0, false, 0, AskSQL::reuseNow},
        {"an answer owed, the server lately heard", 1, false, 200, AskSQL::reuseHold},
        {"two owed, quiet just under the wait", 2, false, 999, AskSQL::reuseHold},
        {"an answer owed, quiet for the wait", 1, false, 1000, AskSQL::reuseWriteOff},
        {"the rest of an answer may come", 0, true, 10, AskSQL::reuseHold},
        {"the rest of an answer, quiet for the wait", 0, true, 5000, AskSQL::reuseWriteOff},
    };
    const auto word = clock_t_::now();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AskSQL::Reuse(c.owed, c.trickle, word, word + ms(c.quietMs), ms(1000)), c.reuse);
    }
}

// The answer's last fragment, the first time it comes, tells which of those before it are
// still away: they are asked for at once. Fragments in order, a repeat of the last, and an
// answer already whole ask for nothing; the other channel is not touched.
TEST(AskSQL, TheLastFragmentNamesTheOnesStillAway)
{
    struct Case
    {
        const char* what;
        std::vector<int> order;  // fragments 2..4 of a four-part answer, as they come
        std::vector<std::vector<int>> asked;  // what each one asks for
    };
    const Case cases[] = {
        {"in order", {2, 3, 4}, {{}, {}, {}}},
        {"the last first", {4, 3, 2}, {{2, 3}, {}, {}}},
        {"one lost", {2, 4, 3}, {{}, {3}, {}}},
        {"the last again after a loss", {3, 4, 4, 2}, {{}, {2}, {}, {}}},
        {"a fragment beyond the count", {5, 2, 3, 4}, {{}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AskSQL channels[2];
        const auto now = clock_t_::now();
        channels[0].SetExecute();
        channels[1].SetExecute();
        CMesDisp first = Answer(1, "a", 4);
        ASSERT_EQ(AskSQL::Take(channels, first, now), 1);
        for (size_t i = 0; i < c.order.size(); ++i) {
            CMesDisp f = Fragment(1, c.order[i], std::string(1, static_cast<char>('a' + c.order[i] - 1)));
            std::vector<int> missing;
            const int ask = AskSQL::Take(channels, f, now, &missing);
            EXPECT_EQ(missing, c.asked[i]) << i;
            EXPECT_EQ(ask, missing.empty() ? -1 : 1) << i;
        }
        EXPECT_TRUE(channels[1].m_Done);
        EXPECT_EQ(Data(channels[1]), "abcd");
        EXPECT_TRUE(channels[0].m_Answ.empty());
    }
}
