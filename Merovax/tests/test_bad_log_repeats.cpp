// The configurator's error log writes a line that keeps coming back once per 5 minutes,
// whoever writes it (the pool's messages, the plain text writers, the error writers), not
// only through its own Put.
#include "shell/MerovaxLogs.h"

#include "support/LogRepeats.h"
#include "support/MerovaxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace merovaxtest;

TEST(MerovaxBadLog, EveryWriterStandsOncePerInterval)
{
    Env env;
    CBadLog& log = env.Log();
    std::vector<tavrtest::LogWriter> writers = tavrtest::BaseLogWriters(log);
    writers.push_back({"own line", [&] { log.Put(L"own line", false); }});
    writers.push_back({"own error: 9 - ", [&] { log.PutErr(L"own error", 9, false); }});
    tavrtest::WriteAcrossInterval(log, writers);
    for (const auto& w : writers)
        EXPECT_EQ(env.LogWith(w.line).size(), 2u) << w.line;
}
