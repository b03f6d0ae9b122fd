// The start and end of a device tool's run as its logs and a script see them: one start
// line and one stop line however often the end is reached, and an unattended run that ends
// once, with its own line and no stop line, whoever asks for the end again.
#include "ToolRun.h"

#include "base/PoolProc.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of every file in `dir`, oldest file first, without their times.
std::vector<std::string> LogLines(const std::string& dir)
{
    std::vector<std::string> files;
    if (std::filesystem::is_directory(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir))
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const auto& f : files) {
        std::istringstream in(tavrtest::ReadFile(f));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() > 20 ? line.substr(20) : line);  // "dd.mm.yyyy hh:mm:ss "
    }
    return lines;
}

struct ToolRun : ::testing::Test
{
    tavrtest::ScopedHome home;
    std::string badDir = home.Path() + "/bad";
    std::string datDir = home.Path() + "/dat";
    CToolBadLog bad{badDir, "Tool"};
    CToolPacketLog dat{datDir, CToolPacketLog::lineV7, 5};
    PoolThread pool{"ToolRun", &bad};
    CToolRun run{bad, {&dat}};
};

}  // namespace

TEST_F(ToolRun, StartAndStopLinesAreWrittenOnceAndTheLogsOpenAndCloseTogether)
{
    // An end before the start (a refusal before the logs were opened) writes nothing.
    run.Stop(&pool);
    EXPECT_FALSE(std::filesystem::exists(badDir));

    run.Start("v9.9.9", " C.UTF-8 /bin/Tool -s1");
    EXPECT_TRUE(std::filesystem::exists(datDir)) << "the packet log opens with the error log";
    run.Stop(&pool);
    // OnExit after a refused start, or a second close: the run has ended already.
    run.Stop(&pool);
    run.Stop();
    EXPECT_EQ(LogLines(badDir), (std::vector<std::string>{"Start v9.9.9 C.UTF-8 /bin/Tool -s1", "Stop"}));

    // The application object started again (the window tests do) is a run of its own.
    run.Start("v9.9.9", "");
    run.Stop(&pool);
    EXPECT_EQ(LogLines(badDir),
              (std::vector<std::string>{"Start v9.9.9 C.UTF-8 /bin/Tool -s1", "Stop", "Start v9.9.9", "Stop"}));
}

TEST_F(ToolRun, AnUnattendedRunEndsOnceWithItsLineAndNoStopLine)
{
    CBatchEnd end;
    int linkStops = 0;
    run.Start("v1", "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run.EndBatch("Page 1 loaded", end, "Tool 5.0", DBString(L"loaded"), DBString(), [&] { ++linkStops; }));
    // A page worker and the window both reaching the end: the second changes nothing.
    EXPECT_FALSE(run.EndBatch("Page 2 failed", end, "Tool 5.0", DBString(L"failed"), DBString(L"no link"),
                              [&] { ++linkStops; }));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "Tool 5.0: loaded\n");
    EXPECT_EQ(linkStops, 1);
    // The window's close after the end adds no stop line to the closed log.
    run.Stop(&pool);
    EXPECT_EQ(LogLines(badDir), (std::vector<std::string>{"Start v1", "Page 1 loaded"}));

    // A new start may end again.
    CBatchEnd again;
    run.Start("v1", "");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run.EndBatch("Page 3 loaded", again, "Tool 5.0", DBString(L"loaded"), DBString()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tool 5.0: loaded\n");
}
