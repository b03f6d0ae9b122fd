// The node tool's error log writes a line that keeps coming back once per 5 minutes,
// whoever writes it (the pool's messages, the links' text lines, the error writers).
#include "BrannikLogs.h"

#include "support/LogRepeats.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BrannikBadLog, EveryWriterStandsOncePerInterval)
{
    tavrtest::ScopedHome home;
    Logger log;
    ASSERT_TRUE(log.Open("C", "log"));
    std::vector<tavrtest::LogWriter> writers = tavrtest::BaseLogWriters(log);
    writers.push_back({"own line", [&] { log.Put(DBString(L"own line"), false); }});
    writers.push_back({"own error: 9 - ", [&] { log.PutErr(L"own error", 9, false); }});
    writers.push_back({"bytes: 01 02", [&] {
                           const unsigned char b[] = {1, 2};
                           log.PutMes(L"bytes:", b, 2, false);
                       }});
    tavrtest::WriteAcrossInterval(log, writers);
    log.Close();

    const std::string text = tavrtest::FolderText(BrannikLogDir("bad"));
    for (const auto& w : writers)
        EXPECT_EQ(tavrtest::Occurrences(text, w.line), 2u) << w.line;
}
