// Numbered log files: names and numbers, opening, change of file and deletion, line
// forms, the repeat filter, the text helpers and Close keeping every queued line.

#include "base/BaseLog.h"
#include "base/DBTime.h"
#include "support/WriteFaults.h"
#include "support/TestHome.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>

namespace fs = std::filesystem;
using tavrtest::ReadFile;
using tavrtest::ScopedHome;

namespace {

// Error may be called while the test body is running, so the collected texts are guarded by a
// mutex and a condition variable wakes the test that waits for them.
class TestLog : public CBaseLog {
public:
    // The size argument does not move the file limit: logs built here with 1000 and with 100000
    // both change file at 1,000,000 bytes. With minutes at 5, a repeated PutErr passes again after
    // 300 seconds.
    explicit TestLog(std::string dir, unsigned long size = 1000, int minutes = 0)
        : CBaseLog(size, minutes), m_Dir(std::move(dir))
    {
    }
    // Close must run here and not be left to the base destructor: by then m_Mutex, m_Cond and
    // errors are destroyed and the overrides of Dir and Error are no longer reached.
    ~TestLog() override { Close(); }
    DBString Dir() override { return DBString(m_Dir); }
    void Error(const std::string& text) override
    {
        std::lock_guard lk(m_Mutex);
        errors.push_back(text);
        m_Cond.notify_all();
    }
    // Returns a copy made under the lock, so the caller can index it while further errors arrive.
    std::vector<std::string> Errors()
    {
        std::lock_guard lk(m_Mutex);
        return errors;
    }
    // The condition is tested before sleeping, so errors reported before the call count too. After
    // ten seconds without enough of them the result is false, and a broken log fails the test
    // instead of hanging it.
    bool WaitErrors(size_t n)
    {
        std::unique_lock lk(m_Mutex);
        return m_Cond.wait_for(lk, std::chrono::seconds(10), [&] { return errors.size() >= n; });
    }
    using CBaseLog::ClearTo;
    using CBaseLog::LastNum;

private:
    std::string m_Dir;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::vector<std::string> errors;
};

class BaseLogTest : public ::testing::Test {
protected:
    // Must stay declared before dir, whose initialiser calls home.Path(). A log declared in a test
    // body is closed before this member is destroyed.
    ScopedHome home;
    std::string dir = home.Path() + "/TAVR/logs/Test";

    // Builds the path a log opened with prefix "C" is expected to use: File(12) ends in
    // "/C0000012.log". Seven digits is a minimum width, so a larger number would lengthen the
    // name.
    std::string File(int n, const char* ext = "log")
    {
        char name[64];
        std::snprintf(name, sizeof name, "/C%07d.%s", n, ext);
        return dir + name;
    }
    // A directory that does not exist gives an empty set, where the iterator alone would throw.
    std::set<std::string> Names()
    {
        std::set<std::string> out;
        if (fs::exists(dir))
            for (auto& e : fs::directory_iterator(dir))
                out.insert(e.path().filename().string());
        return out;
    }
    // Creates missing parent folders and empties a file that already exists. The bytes argument
    // puts a file at a chosen size without writing through the log.
    void Touch(const std::string& path, size_t bytes = 0)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream f(path, std::ios::binary);
        f << std::string(bytes, 'x');
    }
};

std::time_t FixedClock()
{
    return 1709636829;  // 2024-03-05 11:07:09 UTC
}

}  // namespace

TEST_F(BaseLogTest, OpenCreatesDirectoryAndFirstFile)
{
    TestLog log(dir);
    EXPECT_TRUE(log.Open("C", "log"));
    EXPECT_TRUE(fs::is_directory(dir));
    // Looks at the owner's bits only; the exact modes of folders and files are checked in the next
    // test.
    EXPECT_EQ((fs::status(dir).permissions() & fs::perms::owner_all), fs::perms::owner_all);
    EXPECT_EQ(Names(), std::set<std::string>{"C0000001.log"});
    EXPECT_EQ(log.NameFile(12), DBString(L"C0000012.log"));
    EXPECT_TRUE(log.Open("C", "log"));  // already open: nothing changes
    log.Close();
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BaseLogTest, FilesAreTheOwnersAloneAndNotInheritedByStartedPrograms)
{
    // A file an older build left readable, and a folder someone else made.
    Touch(File(3));
    // File 3 is the newest in dir, so Open continues it. It starts as 0644 in a 0755 folder and
    // must end as 0600 in 0700, which shows that existing modes are tightened too.
    fs::permissions(File(3), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    // Neither Fresh nor bad exists yet, so both levels are made by Open, and the mode of each is
    // checked below.
    const std::string other = home.Path() + "/TAVR/logs/Fresh/bad";
    TestLog fresh(other);
    ASSERT_TRUE(fresh.Open("C", "log"));
    TestLog log(dir);
    ASSERT_TRUE(log.Open("C", "log"));
    log.PutUtf8("line");
    fresh.PutUtf8("line");
    log.Close();
    fresh.Close();
    for (const std::string& d : {dir, other, home.Path() + "/TAVR/logs/Fresh"})
        EXPECT_EQ(tavrtest::FileMode(d), 0700) << d;
    EXPECT_EQ(tavrtest::FileMode(File(3)), 0600);
    EXPECT_EQ(tavrtest::FileMode(other + "/C0000001.log"), 0600);

    // While open, the descriptor is closed on exec.
    ASSERT_TRUE(log.Open("C", "log"));
    int found = 0;
    for (auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(e.path(), ec);
        // The links in /proc hold resolved paths, so this comparison needs a home path without
        // symbolic links. Entries that cannot be read are skipped.
        if (ec || target != fs::path(File(3)))
            continue;
        ++found;
        const int fd = std::stoi(e.path().filename().string());
        EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    // Without this count the loop could match no descriptor at all and the test would still pass.
    EXPECT_EQ(found, 1);
    log.Close();
}

TEST_F(BaseLogTest, NumbersReadFromNames)
{
    TestLog log(dir);
    ASSERT_TRUE(log.Open("C", "log"));
    // The prefix is compared with its case, while the extension only has to be present:
    // "C0000003.txt" gives 3 and "C0000003" gives -1. The number ends at the first dot, so
    // "C12.x.log" gives 12. A single digit is refused, and letters in place of digits give 0, not
    // -1.
    const std::vector<std::pair<const char*, int>> cases = {
        {"C0000012.log", 12}, {"C12.log", 12},     {"C1.log", -1},      {"C.log", -1},
        {"C0000003.txt", 3},  {"c0000003.log", -1}, {"X0000003.log", -1}, {"C0000003", -1},
        {"Cab.log", 0},       {"C12.x.log", 12},   {"C9999999.log", 9999999}, {"", -1},
    };
    for (auto& [name, n] : cases)
        EXPECT_EQ(log.NumFile(name), n) << name;
    // A longer prefix is compared character by character, Cyrillic included.
    TestLog other(dir + "2");
    ASSERT_TRUE(other.Open("Журнал", "txt"));
    EXPECT_EQ(other.NumFile("Журнал0000042.txt"), 42);
    // The sixth character here is "0" where the prefix has "л", so the name is refused although
    // the rest looks right.
    EXPECT_EQ(other.NumFile("Журна0000042.txt"), -1);
    EXPECT_EQ(other.NameFile(42), DBString("Журнал0000042.txt"));
}

TEST_F(BaseLogTest, LinesAndTheirForms)
{
    DBTime::SetClockForTest(&FixedClock);
    TestLog log(dir);
    // A line put before Open is held and becomes the first line of the file.
    log.PutDirect(std::string("queued before Open"));
    ASSERT_TRUE(log.Open("C", "log"));
    log.Put(L"Старт 1.0");
    log.Put(std::wstring(L"wide"));
    log.PutFormat(L"%ls=%d", L"n", 42);
    log.PutUtf8("utf8 текст");
    log.PutUtf8(std::string("utf8 string"));
    // PutDirect adds no time stamp and appends a line feed only where the text lacks one, so this
    // line gets no second feed and the empty string below becomes a blank line.
    log.PutDirect(std::string("own line feed\n"));
    log.PutDirect(std::string(""));
    log.PutDirect(DBString(L"direct"));
    log.Close();
    // The test clock is static state shared with other tests. It is put back only after Close,
    // when the queued lines are already in the file.
    DBTime::SetClockForTest(nullptr);

    // The expected stamp comes from DBTime itself, so the test does not depend on the time zone;
    // the pattern below checks its form separately.
    const std::string stamp = DBTime(FixedClock()).DatTimStr();
    ASSERT_TRUE(std::regex_match(stamp, std::regex("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d ")));
    EXPECT_EQ(ReadFile(File(1)), "queued before Open\n" + stamp + "Старт 1.0\n" + stamp + "wide\n" +
                                     stamp + "n=42\n" + stamp + "utf8 текст\n" + stamp +
                                     "utf8 string\nown line feed\n\ndirect\n");
}

TEST_F(BaseLogTest, PutFormatCutsAt4095Characters)
{
    TestLog log(dir);
    ASSERT_TRUE(log.Open("C", "log"));
    std::wstring big(5000, L'a');
    log.PutFormat(L"%ls", big.c_str());
    log.Close();
    std::string text = ReadFile(File(1));
    // Stops here on an empty file, because substr(20) would throw on it.
    ASSERT_FALSE(text.empty());
    // "dd.mm.yyyy hh:mm:ss " + the first 4095 characters + line feed
    EXPECT_EQ(text.size(), 20u + 4095u + 1u);
    EXPECT_EQ(text.substr(20), std::string(4095, 'a') + "\n");
}

TEST_F(BaseLogTest, ContinuesNewestExistingFile)
{
    Touch(File(7));
    Touch(File(12));
    {
        std::ofstream f(File(12));
        f << "old\n";
    }
    TestLog log(dir);
    ASSERT_TRUE(log.Open("C", "log"));
    // The highest number is continued and the gap between 7 and 12 does not matter. Opening adds
    // to file 12 and neither empties it nor begins file 13.
    EXPECT_EQ(log.LastNum(), 12);
    log.PutDirect(std::string("new"));
    log.Close();
    EXPECT_EQ(ReadFile(File(12)), "old\nnew\n");
    EXPECT_EQ(Names(), (std::set<std::string>{"C0000007.log", "C0000012.log"}));
}

TEST_F(BaseLogTest, ChangeOfFileDeletesBeyondKeepCount)
{
    // Files 1 to 150, the newest exactly at the limit; a .txt file of the same prefix
    // counts as one of the log's files.
    for (int n = 1; n < 150; ++n)
        Touch(File(n));
    Touch(File(3, "txt"));
    // One byte short of 1,000,000, so the 10-byte line still goes in whole and the file ends at
    // 1000009 bytes. Only the line after it moves to file 151.
    Touch(File(150), 999999);
    TestLog log(dir);
    ASSERT_TRUE(log.Open("C", "log"));
    log.PutDirect(std::string("123456789"));  // 10 bytes: still into file 150
    log.PutDirect(std::string("next"));       // begins file 151
    log.Close();

    EXPECT_EQ(fs::file_size(File(150)), 1000009u);
    EXPECT_EQ(ReadFile(File(151)), "next\n");
    std::set<std::string> expected;
    // The oldest number kept is the new one less 100: 151 - 100 = 51, which makes 101 files with
    // the current one. Numbers 1 to 50 go, and C0000003.txt with them.
    for (int n = 51; n <= 151; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "C%07d.log", n);
        expected.insert(name);
    }
    EXPECT_EQ(Names(), expected);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(BaseLogTest, RolloverThroughWritingKeepsNewestFiles)
{
    TestLog log(dir, 100000);
    // The count leaves out the file being written: at the change to file 4 the oldest kept is 4 -
    // 2 = 2, so three files remain.
    log.m_KeepFiles = 2;
    ASSERT_TRUE(log.Open("C", "log"));
    const int lines = 3500;
    for (int i = 0; i < lines; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "%06d", i);
        log.PutDirect(std::string(head) + std::string(993, '.'));  // 1000 bytes with the feed
    }
    log.Close();
    // 1000 lines fill a file (1,000,000 bytes); files 2 to 4 remain after the change to 4.
    EXPECT_EQ(Names(), (std::set<std::string>{"C0000002.log", "C0000003.log", "C0000004.log"}));
    EXPECT_EQ(fs::file_size(File(2)), 1000000u);
    EXPECT_EQ(fs::file_size(File(3)), 1000000u);
    EXPECT_EQ(fs::file_size(File(4)), 500000u);
    std::string last = ReadFile(File(4));
    EXPECT_EQ(last.substr(last.size() - 1000, 6), "003499");  // Close kept the last line
    EXPECT_EQ(ReadFile(File(2)).substr(0, 6), "001000");
}

TEST_F(BaseLogTest, CloseWritesEveryQueuedLineAndLogCanReopen)
{
    TestLog log(dir);
    log.Close();  // never opened: returns normally
    ASSERT_TRUE(log.Open("C", "log"));
    for (int i = 0; i < 900; ++i)
        log.PutDirect("line " + std::to_string(i));
    log.PutDirect(std::string("stop line"));
    log.Close();
    std::string text = ReadFile(File(1));
    // 900 numbered lines and the stop line, counted by their line feeds.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 901);
    EXPECT_EQ(text.substr(text.size() - 10), "stop line\n");

    // Reopening the same object continues file 1, so the new line follows directly after the stop
    // line.
    ASSERT_TRUE(log.Open("C", "log"));
    log.PutDirect(std::string("again"));
    log.Close();
    text = ReadFile(File(1));
    EXPECT_EQ(text.substr(text.size() - 16), "stop line\nagain\n");
}

TEST_F(BaseLogTest, FailuresAreReportedAndLinesRetried)
{
    // A plain file stands where the directory should be.
    Touch(home.Path() + "/blocker");
    TestLog log(home.Path() + "/blocker/logs");
    EXPECT_FALSE(log.Open("C", "log"));
    log.PutDirect(std::string("lost"));
    // The second report comes from a later attempt to open the file, after Open has already
    // returned false, so it has to be waited for. The check also guards the indexing of errors[0]
    // and errors[1].
    ASSERT_TRUE(log.WaitErrors(2));
    log.Close();
    auto errors = log.Errors();
    const std::string why = std::string(": ") + std::to_string(ENOTDIR) + " - " + std::strerror(ENOTDIR);
    EXPECT_EQ(errors[0], "CBaseLog::OpenNew 1" + why);
    EXPECT_EQ(errors[1], "CBaseLog::OpenNew 2" + why);
}

// Past the process's file size limit a write raises SIGXFSZ, which ends a program that does
// not hold it: the log stops writing at the limit, says so once, and the program goes on.
TEST_F(BaseLogTest, AtTheFileSizeLimitTheLogStopsAndSaysSoOnce)
{
    // With 0 not a single byte can be written; with 4096 some lines fit first. The thousand lines
    // below, each over 100 bytes, go far past both.
    for (const rlim_t limit : {rlim_t(0), rlim_t(4096)}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        // Both rounds use the same folder, so the second must not continue the first one's file.
        fs::remove_all(dir);
        // The signal setting and the size limit apply to a whole process, so they are changed in a
        // child and the other tests keep theirs. The child reports its result as a number,
        // explained at the final check.
        const int code = writefaults::RunChild([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            TestLog log(dir);
            if (!log.Open("C", "log"))
                return 10;
            // The limit is lowered after Open, so file 1 already exists and the failure falls on
            // writing. Both the soft and the hard value are set.
            rlimit small{limit, limit};
            if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
                return int(writefaults::childSkip);
            // Lines of both kinds: written at once, and gathered until the buffer is full.
            for (int k = 0; k < 500; ++k) {
                log.PutUtf8("line " + std::to_string(k) + " " + std::string(100, 'x'));
                log.PutDirect("whole " + std::to_string(k) + " " + std::string(100, 'y') + "\n");
            }
            log.Close();
            const std::vector<std::string> said = log.Errors();
            // A thousand lines were put, yet exactly one report is allowed. The list is read after
            // Close, when the queue has been dealt with.
            if (said.size() != 1)
                return 12;
            return said[0].find("file size limit") != std::string::npos &&
                           said[0].find("C0000001.log") != std::string::npos
                       ? 0
                       : 13;
        });
        ASSERT_NE(code, -1) << "the program died of the file size limit";
        if (code == writefaults::childSkip)
            GTEST_SKIP() << "no file size limit can be set here";
        EXPECT_EQ(code, 0) << "10: no log; 12: not one word of the limit; 13: a word that names neither limit nor file";
        EXPECT_LE(fs::file_size(File(1)), limit);
    }
}

TEST(BaseLogDelayMsgTest, RepeatsPassOncePerInterval)
{
    std::int64_t now = 1000000;
    CBaseLog::DelayMsg filter(5);
    // The filter reads now by reference, so adding to the variable moves its time on without
    // sleeping. Five minutes are 300 of its units.
    filter.SetClock([&] { return now; });
    EXPECT_TRUE(filter.IsNeedToPut("link lost"));
    EXPECT_FALSE(filter.IsNeedToPut("link lost"));
    EXPECT_TRUE(filter.IsNeedToPut("other"));
    now += 299;
    // A refused repeat does not restart the interval: "link lost" passed at 1000000, is refused at
    // 1000299 and passes at 1000300.
    EXPECT_FALSE(filter.IsNeedToPut("link lost"));
    now += 1;  // 300 s after it was written
    EXPECT_TRUE(filter.IsNeedToPut("link lost"));
    EXPECT_FALSE(filter.IsNeedToPut("link lost"));

    // Texts that have not come back for an interval are forgotten at the next purge.
    now += 301;
    EXPECT_TRUE(filter.IsNeedToPut("third"));  // purge: "other" and "link lost" are due
    EXPECT_EQ(filter.size(), 1u);
    EXPECT_EQ(filter.count("third"), 1u);
}

TEST(BaseLogDelayMsgTest, ZeroMinutesLetsEverythingThrough)
{
    CBaseLog::DelayMsg filter(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(filter.IsNeedToPut("same"));
    // With no interval nothing is remembered, so the filter does not grow.
    EXPECT_TRUE(filter.empty());
}

TEST_F(BaseLogTest, PutErrAndPutMesAreFiltered)
{
    DBTime::SetClockForTest(&FixedClock);
    std::int64_t now = 5000000;
    TestLog log(dir, 1000, 5);
    // The filter has its own clock, apart from the one behind the stamps. Moving it by 300 seconds
    // ends the interval while each stamp in the file stays the same.
    log.Filter().SetClock([&] { return now; });
    ASSERT_TRUE(log.Open("C", "log"));
    const unsigned char bytes[] = {1, 2, 3};
    const unsigned char other[] = {1, 2, 4};
    log.PutErr(L"CSendDisp::SendSocket: Send()", 0);
    log.PutErr(L"CSendDisp::SendSocket: Send()", 0);  // same text: filtered
    // The filter compares the finished text, code and message included, so the same words with
    // another code count as a new line. The packs below differ in one byte in the same way.
    log.PutErr(L"CSendDisp::SendSocket: Send()", EPIPE);  // other code: passes
    log.PutMes(L"Pack", bytes, 3);
    log.PutMes(L"Pack", bytes, 3);
    log.PutMes(L"Pack", other, 3);
    now += 300;
    log.PutErr(L"CSendDisp::SendSocket: Send()", 0);  // the interval has passed
    log.Put(L"plain");                                // Put itself is never filtered
    log.Put(L"plain");
    log.Close();
    DBTime::SetClockForTest(nullptr);
    const std::string s = DBTime(FixedClock()).DatTimStr();
    // Nine calls leave seven lines: the second PutErr and the second PutMes are held back.
    EXPECT_EQ(ReadFile(File(1)), s + "CSendDisp::SendSocket: Send()\n" + s +
                                     "CSendDisp::SendSocket: Send(): " + std::to_string(EPIPE) +
                                     " - " + std::strerror(EPIPE) + "\n" + s + "Pack 01 02 03\n" +
                                     s + "Pack 01 02 04\n" + s + "CSendDisp::SendSocket: Send()\n" +
                                     s + "plain\n" + s + "plain\n");
}

TEST(BaseLogHelpersTest, CnvErr)
{
    EXPECT_EQ(CBaseLog::CnvErr(L"Open", 0), DBString(L"Open"));
    EXPECT_EQ(CBaseLog::CnvErr(L"Open", ENOENT),
              DBString(std::string("Open: ") + std::to_string(ENOENT) + " - " + std::strerror(ENOENT)));
    // A number without a known system message gets "?" as its text, and a negative one is treated
    // alike. Code 0 adds nothing to the title.
    EXPECT_EQ(CBaseLog::CnvErr(L"Open", 99999), DBString(L"Open: 99999 - ?"));
    EXPECT_EQ(CBaseLog::CnvErr(L"Open", -3), DBString(L"Open: -3 - ?"));
}

TEST(BaseLogHelpersTest, CnvMesShowsAtMost30Bytes)
{
    // The bytes run from E0 to FE, all different and above 7F, so a wrong order or a sign carried
    // into the hex digits would show.
    std::vector<unsigned char> data(31);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(0xE0 + i);
    std::wstring pairs30;
    for (int i = 0; i < 30; ++i) {
        wchar_t b[8];
        std::swprintf(b, 8, L" %02X", 0xE0 + i);
        pairs30 += b;
    }
    EXPECT_EQ(CBaseLog::CnvMes(L"Rx", data.data(), 30), DBString(L"Rx" + pairs30));
    // The dots appear only when bytes were left out: 30 bytes are shown in full, and the 31st is
    // replaced by " ...".
    EXPECT_EQ(CBaseLog::CnvMes(L"Rx", data.data(), 31), DBString(L"Rx" + pairs30 + L" ..."));
    EXPECT_EQ(CBaseLog::CnvMes(L"Rx", data.data(), 0), DBString(L"Rx"));
    EXPECT_EQ(CBaseLog::CnvMes(L"Rx", data.data(), -1), DBString(L"Rx"));
    const unsigned char two[] = {0x0a, 0xff};
    // The space belongs in front of each pair, so an empty title leaves a leading space.
    EXPECT_EQ(CBaseLog::CnvMes(L"", two, 2), DBString(L" 0A FF"));
}

TEST(BaseLogHelpersTest, StrMes)
{
    const unsigned char data[] = {0x00, 0x0a, 0xff};
    // Here the space follows each pair, the last one included, unlike in CnvMes. A zero or
    // negative length gives an empty string.
    EXPECT_EQ(CBaseLog::StrMes(data, 3), "00 0A FF ");
    EXPECT_EQ(CBaseLog::StrMes(data, 0), "");
    EXPECT_EQ(CBaseLog::StrMes(data, -5), "");
}

TEST(BaseLogHelpersTest, AddressColumn)
{
    auto addr = [](const char* text) {
        in6_addr a{};
        // ASSERT_EQ cannot be used in a lambda that returns a value, so a bad address is only
        // reported and the zeroed one is returned.
        EXPECT_EQ(inet_pton(AF_INET6, text, &a), 1) << text;
        return a;
    };
    // The address is right-aligned in 39 columns, the length of eight full groups with seven
    // colons: "::1" takes 3, leaving 36 spaces. The port is padded to five digits.
    EXPECT_EQ(CBaseLog::ToStr(addr("::1"), 80), std::string(36, ' ') + "::1|00080 ");
    EXPECT_EQ(CBaseLog::ToStr(addr("1111:2222:3333:4444:5555:6666:7777:8888"), 65535),
              "1111:2222:3333:4444:5555:6666:7777:8888|65535 ");
    // A mapped IPv4 address is shown in dotted form: 12 characters after 27 spaces. A port number
    // of six digits is not cut and widens the column.
    EXPECT_EQ(CBaseLog::ToStr(addr("::ffff:192.168.1.10"), 123456),
              std::string(27, ' ') + "192.168.1.10|123456 ");
}
