#pragma once
// The repeat filter of a program's error log, as its tests drive it: writers that each
// write one fixed line (the base's own writers, and the program's), written many times
// within one interval and again after it, on the filter's own clock.

#include "base/BaseLog.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrtest {

struct LogWriter
{
    const char* line;  // what the written line holds
    std::function<void()> write;
};

// The base's writers of the log, called through the base as any part of a program may:
// PutUtf8 (both forms), Put (wide), PutFormat and PutErr.
std::vector<LogWriter> BaseLogWriters(CBaseLog& log);

// Puts the log's filter on a clock of its own; writes every writer 30 times, then, once
// the 5 minutes have passed, 3 times more.
void WriteAcrossInterval(CBaseLog& log, const std::vector<LogWriter>& writers);

// How often the part stands in the text.
std::size_t Occurrences(const std::string& text, const std::string& part);
// Every file below the folder, one after another.
std::string FolderText(const std::string& folder);

}  // namespace tavrtest
