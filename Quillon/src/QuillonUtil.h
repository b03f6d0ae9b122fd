// Small helpers the report program's windows, reports and session share: where the
// program family keeps its files, the texts of times and durations, uniquely named report
// files, and the program's thread pool.
#pragma once

#include "base/DBTime.h"
#include "base/PoolProc.h"
#include "base/PoolThread.h"

#include <filesystem>
#include <optional>
#include <string>

// HOME, else USERPROFILE, else HOMEDRIVE followed by HOMEPATH (each when set and not
// empty), else the working directory.
std::filesystem::path GetUserHomePath();
// GetUserHomePath() / "TAVR".
std::filesystem::path GetTAVRHomePath();

// The current local time through strftime (at most 79 characters; a longer result is empty).
std::string CurrentTimeToStr(const char* format);
// Mode 0 "dd.mm.yyyy hh:mm", mode 1 "yyyymmdd_hhmmss.wav", any other "fault".
std::string ConvertTime(const DBTime& time, int mode);
// A duration of whole minutes: "N hour M min." or "M min." (texts 3105, 3104).
std::string IntervStr(long minutes);
// The short form ("1h1m", "1h", "59m") when asTime is set, else the count.
std::string IntervStr(long minutes, long count, bool asTime);
// Blank-padded hours and minutes (texts 3121, 3120).
std::string IntervMin(long minutes);
// The local time written with strftime conversions in the program's global locale.
std::string DBTimeFormat(const DBTime& time, const std::string& pattern);
// A new, empty file named after the current second (then _001 .. _999) with the extension
// in the directory, created exclusively; nothing when the directory cannot be made or every
// name is taken. The caller removes it.
std::optional<std::string> CreateTemporaryFile(const std::filesystem::path& directory, const std::string& extension);

class ErrorLogger;

// The program's one pool, named "Quillon"; its messages go to the error log.
class ThreadPool : public PoolThread
{
public:
    explicit ThreadPool(ErrorLogger* log);
};

// The cause of a database failure as the operator reads it: a sentence in the program's
// language for each kind of fault the cause names (the connection lost, refused, the login
// refused, ...), then the driver's or the server's own lines as they came. The layer joins
// its diagnostics records with a written "\r\n"; each goes on a line of its own. An empty
// cause gives `empty`'s text.
DBString DbCauseText(const DBString& cause, unsigned short empty);
