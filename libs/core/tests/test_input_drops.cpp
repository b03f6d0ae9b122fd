// The counting and filtering of refused datagrams, and the error log's one open box.

#include "base/InputDrops.h"
#include "base/ToolLogs.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A line per kind and host, then one per interval with how many came meanwhile; a sender
// changing its address for every datagram cannot grow the filter past its bound.
TEST(InputDropsTest, LinesPerKindAndHostAndTheFilterStaysBounded)
{
    CInputDrops drops(5);
    std::int64_t now = 1700000000;
    drops.Filter().SetClock([&] { return now; });

    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"), L"empty");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"), L"");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropLong, "::1", L"long"), L"long");        // another kind
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty", 7), L"empty");  // another reason
    now += 301;
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::1", L"empty"),
              L"empty (3 datagrams dropped as empty since the last line)");
    EXPECT_EQ(drops.DropLine(CInputDrops::dropEmpty, "::2", L"empty"), L"empty");  // another host
    EXPECT_EQ(drops.Count(CInputDrops::dropEmpty), 6u);
    EXPECT_EQ(drops.Total(), 7u);

    int lines = 0;
    for (int i = 0; i < 100000; ++i)
        if (!drops.DropLine(CInputDrops::dropUndecodable, "10.0." + std::to_string(i), L"garbage").empty())
            ++lines;
    EXPECT_LE(drops.Filter().size(), CInputDrops::s_MaxHosts + 1);
    EXPECT_LE(lines, static_cast<int>(CInputDrops::s_MaxHosts) + 1);
    EXPECT_EQ(drops.Total(), 100007u);
}

namespace {

// A log whose boxes stay open until the test closes them.
class GatedLog : public CToolErrorLog
{
public:
    explicit GatedLog(const std::string& dir) : CToolErrorLog(dir, 3) {}
    std::vector<std::string> shown;
    std::function<void()> close;

protected:
    void ShowBox(const DBString& text) override
    {
        std::function<void()> closed = TakeBox();
        if (!closed)
            return;
        shown.push_back(text.ToStr());
        close = closed;
    }
};

}  // namespace

// While one box is open, further failures are written, counted and not shown; once it
// closes, the next failure is shown again.
TEST(InputDropsTest, TheErrorLogStacksNoBoxOnAnOpenOne)
{
    tavrtest::ScopedHome home;
    GatedLog log(home.Path() + "/bad");
    log.Put(DBString(L"first"), true);
    log.Put(DBString(L"second"), true);
    log.PutErr(L"third", 5, true);
    EXPECT_EQ(log.shown, std::vector<std::string>{"first"});
    EXPECT_EQ(log.BoxesHeld(), 2u);
    log.close();
    log.Put(DBString(L"fourth"), true);
    EXPECT_EQ(log.shown, (std::vector<std::string>{"first", "fourth"}));
}
