/*
 * Finds the home folder, formats times and intervals, creates uniquely named files and turns a
 * database failure's raw cause into text for the operator. The log and cache paths start from
 * GetTAVRHomePath, which adds one folder to the home taken from the environment. For a failure,
 * DbCauseText splits the cause into lines, CauseKind sorts each by its wording or its SQLSTATE,
 * and the string table's sentences are put ahead of the raw lines.
 */
#include "QuillonUtil.h"

#include "QuillonStrings.h"

#include "QuillonLogs.h"
#include "ask/ReDirectDB.h"
#include "text/StringTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

const char* Env(const char* name)
{
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset, so the caller moves on to its next
    // choice.
    return v != nullptr && *v != 0 ? v : nullptr;
}

std::string Text(unsigned short id, long a)
{
    DBString s;
    s.Format(_S_(id).c_str(), static_cast<int>(a));
    return s.ToStr();
}

std::string Text(unsigned short id, long a, long b)
{
    DBString s;
    s.Format(_S_(id).c_str(), static_cast<int>(a), static_cast<int>(b));
    return s.ToStr();
}

}  // namespace

std::filesystem::path GetUserHomePath()
{
    if (const char* h = Env("HOME"))
        return h;
    if (const char* p = Env("USERPROFILE"))
        return p;
    const char* drive = Env("HOMEDRIVE");
    const char* path = Env("HOMEPATH");
    if (drive != nullptr && path != nullptr)
        return std::string(drive) + path;
    // The error_code form does not throw; if the current directory cannot be read the path is
    // empty, and the TAVR home becomes the relative "TAVR".
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

std::filesystem::path GetTAVRHomePath()
{
    return GetUserHomePath() / "TAVR";
}

std::string CurrentTimeToStr(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[80];
    // strftime returns 0 when the result does not fit the buffer, which gives an empty string.
    const size_t n = std::strftime(buf, sizeof buf, format, &tm);
    return std::string(buf, n);
}

// Mode 0 is for display and mode 1 is a sound file's name: 7 March 2024, 09:05:30 gives
// "07.03.2024 09:05" or "20240307_090530.wav". Any other mode gives "fault".
std::string ConvertTime(const DBTime& t, int mode)
{
    char buf[64];
    if (mode == 0)
        std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d", t.Day(), t.Mon(), t.Year(), t.Hour(), t.Min());
    else if (mode == 1)
        std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d.wav", t.Year(), t.Mon(), t.Day(), t.Hour(),
                      t.Min(), t.Sec());
    else
        return "fault";
    return buf;
}

std::string IntervStr(long minutes)
{
    const long h = minutes / 60, m = minutes % 60;
    return h != 0 ? Text(3105, h, m) : Text(3104, m);
}

std::string IntervStr(long minutes, long count, bool asTime)
{
    if (!asTime)
        return std::to_string(count);
    // Whole hours have a form of their own: 45 minutes uses text 3101 with 45, 120 uses 3102 with
    // 2, and 125 uses 3103 with 2 and 5.
    const long h = minutes / 60, m = minutes % 60;
    if (h == 0)
        return Text(3101, m);
    return m != 0 ? Text(3103, h, m) : Text(3102, h);
}

std::string IntervMin(long minutes)
{
    const long h = minutes / 60, m = minutes % 60;
    return h != 0 ? Text(3121, h, m) : Text(3120, m);
}

std::string DBTimeFormat(const DBTime& time, const std::string& pattern)
{
    const std::time_t t = time.GetTime();
    std::tm tm{};
    localtime_r(&t, &tm);
    std::ostringstream out;
    out.imbue(std::locale());
    const auto& put = std::use_facet<std::time_put<char>>(out.getloc());
    // The stream grows as needed, so the pattern's result has no length limit, and day and month
    // names follow the global C++ locale.
    put.put(std::ostreambuf_iterator<char>(out), out, ' ', &tm, pattern.data(), pattern.data() + pattern.size());
    return out.str();
}

std::optional<std::string> CreateTemporaryFile(const std::filesystem::path& directory, const std::string& extension)
{
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec || !std::filesystem::is_directory(directory, ec))
        return std::nullopt;
    const std::string stamp = CurrentTimeToStr("%Y%m%d%H%M%S");
    // The first try is the bare time stamp, the next ones add "_001" to "_999"; when all are taken
    // the caller gets no name.
    for (int n = 0; n < 1000; ++n) {
        std::string name = stamp;
        if (n != 0) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "_%03d", n);
            name += suffix;
        }
        const std::filesystem::path p = directory / (name + "." + extension);
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // a taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
            continue;
        // O_EXCL decides who owns the name: if another process creates it after the check above,
        // the open fails and the next number is tried. The file stays behind, empty and open to
        // its owner alone, to hold the name for the caller.
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        ::close(fd);
        return p.generic_string();
    }
    return std::nullopt;
}

ThreadPool::ThreadPool(ErrorLogger* log) : PoolThread("Quillon", log) {}

namespace {

bool IsSqlState(const DBString& line)
{
    // Five state characters and a space are needed before line[5] and the loop may index the line;
    // "42501 permission denied" passes.
    if (line.size() < 6 || line[5] != L' ')
        return false;
    for (size_t i = 0; i < 5; ++i) {
        const wchar_t c = line[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')))
            return false;
    }
    return true;
}

bool Has(const DBString& line, const wchar_t* text)
{
    return line.find(text) != DBString::npos;
}

// The kind of fault one line of a cause tells, or 0 when it tells none of them (a line of
// the server's own words, shown as it is).
unsigned short CauseKind(const DBString& line)
{
    // The layer's and the transit link's own texts.
    if (Has(line, L"Error SDBConnect::Open - bad ") || Has(line, L"connection string too long"))
        return IDS_DBC_SETTINGS;
    if (Has(line, TAVRCloud::ReDirectDB::s_BadRow))
        return IDS_SQL_BAD_ROW;
    if (Has(line, TAVRCloud::ReDirectDB::s_TooLong))
        return IDS_SQL_TOO_LONG;
    if (Has(line, L"SQL refused: a text holds a character"))
        return IDS_DBC_QUERY;
    // Must follow the settings test, whose longer text begins with these same words.
    if (Has(line, L"Error SDBConnect::Open - "))
        return IDS_DBC_OTHER;
    for (unsigned short own : {IDS_SQL_NO_ANSWER, IDS_SQL_INCOMPLETE})
        if (line == _S_(own))
            return own;
    // The refusal of a fetch past its bound names the link in its sentence: known by the
    // words before the name.
    const DBString overdue = _S_(IDS_SQL_LINK_OVERDUE);
    const DBString lead = overdue.Left(static_cast<int>(overdue.find(L"%s")));
    // An empty lead would match every line, so it is ruled out first.
    if (!lead.empty() && line.Left(static_cast<int>(lead.size())) == lead)
        return IDS_SQL_LINK_OVERDUE;
    if (!IsSqlState(line))
        return 0;
    // From here the order decides: the server's wording and single states come before the
    // two-character classes that would swallow them.
    const DBString state = line.Left(5);
    // The server's refusal of a new session names its reason after the driver's state.
    if (Has(line, L"not currently accepting connections"))
        return IDS_DBC_NOT_ACCEPTING;
    if (Has(line, L"the database system is starting up") || Has(line, L"the database system is shutting down") ||
        state == L"57P03")
        return IDS_DBC_STARTING;
    if (Has(line, L"password authentication failed") || state.Left(2) == L"28")
        return IDS_DBC_LOGIN;
    if ((Has(line, L"database \"") && Has(line, L"does not exist")) || state == L"3D000")
        return IDS_DBC_NO_DATABASE;
    if (Has(line, L"too many connections") || state.Left(2) == L"53")
        return IDS_DBC_RESOURCES;
    // Tested before class 08 below, which would report a connection never made as a lost one.
    if (state == L"08001" || state == L"08004")
        return IDS_DBC_NO_SERVER;
    if (state.Left(2) == L"08" || state == L"57P01" || state == L"57P02" ||
        (state == L"HY000" && (Has(line, L"connection has been lost") || Has(line, L"no connection"))))
        return IDS_DBC_LOST;
    if (state == L"57014")
        return IDS_DBC_CANCELLED;
    // Missing rights belong to class 42 as well, so this must precede the test for a refused
    // query.
    if (state == L"42501")
        return IDS_DBC_NO_RIGHTS;
    if (state.Left(2) == L"42")
        return IDS_DBC_QUERY;
    return IDS_DBC_OTHER;
}

}  // namespace

DBString DbCauseText(const DBString& cause, unsigned short empty)
{
    if (cause.empty())
        return _S_(empty);
    std::vector<DBString> lines;
    DBString rest = cause;
    // The separator is four visible characters, backslash, r, backslash, n, not the control
    // characters; hence the step of 4.
    for (size_t p; (p = rest.find(L"\\r\\n")) != DBString::npos;) {
        lines.push_back(rest.Left(static_cast<int>(p)));
        rest = rest.SubStr(static_cast<int>(p + 4));
    }
    // What follows the last separator, or the whole cause when it has none.
    lines.push_back(rest);
    std::vector<unsigned short> kinds;
    DBString detail;
    DBString own;
    for (const DBString& l : lines) {
        if (l.empty())
            continue;
        const unsigned short k = CauseKind(l);
        if (k == IDS_SQL_LINK_OVERDUE) {
            // Its own sentence, with the link's name and the lateness in it.
            own = l;
            continue;
        }
        // Each kind is kept once, in the order first met, so three lines about a lost session give
        // one sentence.
        if (k != 0 && std::find(kinds.begin(), kinds.end(), k) == kinds.end())
            kinds.push_back(k);
        // A line of the program's own has said all it can in its sentence.
        if (k == IDS_DBC_SETTINGS || k == IDS_SQL_BAD_ROW || k == IDS_SQL_TOO_LONG || k == IDS_SQL_NO_ANSWER ||
            k == IDS_SQL_INCOMPLETE)
            continue;
        // Lines of no known kind get here too, so the server's hints stay in the detail.
        if (!detail.empty())
            detail += L"\n";
        detail += l;
    }
    // Words of the server's own that name no known fault still say the database failed.
    if (kinds.empty() && own.empty())
        kinds.push_back(IDS_DBC_OTHER);
    // The order is the overdue link's sentence, the sentences of the kinds, then the raw lines. A
    // cause of "42501 permission denied" gives the IDS_DBC_NO_RIGHTS text with that line beneath
    // it.
    DBString text = own;
    for (unsigned short k : kinds) {
        if (!text.empty())
            text += L"\n";
        text += _S_(k);
    }
    if (!detail.empty())
        text += (text.empty() ? L"" : L"\n") + detail;
    return text;
}
