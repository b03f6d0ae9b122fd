/*
 * Drives a log's repeat filter through a set of writers on a hand-moved clock, and reads back what
 * reached the log folder so that a test can count the lines. Each LogWriter pairs a text to look
 * for with the call that writes it.
 */
#include "support/LogRepeats.h"

#include "support/TestHome.h"

#include <ctime>
#include <filesystem>
#include <memory>

namespace tavrtest {

// The writers hold a reference to log, so they must not outlive it.
std::vector<LogWriter> BaseLogWriters(CBaseLog& log)
{
    return {
        {"utf8 line", [&log] { log.PutUtf8("utf8 line"); }},
        {"utf8 string line", [&log] { log.PutUtf8(std::string("utf8 string line")); }},
        {"wide line", [&log] { log.Put(L"wide line"); }},
        {"format line 7", [&log] { log.PutFormat(L"format line %d", 7); }},
        {"base error: 2 - ", [&log] { log.PutErr(L"base error", 2); }},
    };
}

void WriteAcrossInterval(CBaseLog& log, const std::vector<LogWriter>& writers)
{
    // The clock keeps a share of this value, so it stays valid in the filter after this function
    // returns. Time stands still during each group of rounds: five writers make 150 writes at one
    // instant, then 15 more 301 seconds later.
    auto now = std::make_shared<std::atomic<std::int64_t>>(static_cast<std::int64_t>(std::time(nullptr)));
    log.Filter().SetClock([now] { return now->load(); });
    for (int round = 0; round < 30; ++round)
        for (const auto& w : writers)
            w.write();
    *now += 301;
    for (int round = 0; round < 3; ++round)
        for (const auto& w : writers)
            w.write();
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // The search resumes one character on, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string FolderText(const std::string& folder)
{
    std::string all;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            all += ReadFile(it->path().string());
    return all;
}

}  // namespace tavrtest
