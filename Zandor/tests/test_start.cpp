// Command line, per-user paths, the console's logs and the start and stop lines.
#include "ZandorArgs.h"
#include "ZandorCore.h"
#include "ZandorLogs.h"
#include "ZandorPaths.h"
#include "ZandorThreads.h"
#include "support/ZandorTestSupport.h"

#include "base/BaseThread.h"
#include "base/Utils.h"
#include "disp/PackDisp.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <string>
#include <vector>

namespace {

// Checks the console's start-up pieces one by one and then together through CZandorCore:
// arguments, paths, logs, start and stop lines, and the threads of its pool. ParseArgs puts a
// program path before the given words, because Parse takes them as main receives them. Tests that
// touch files create a TempHome first, so that paths and logs lead into a throwaway folder. A log
// is closed, by Close or by the end of a scope, before its file is read. Changed globals such as
// the clock, the string tables and the all-log flag are put back.
CZandorArgs ParseArgs(std::vector<const char*> words)
{
    words.insert(words.begin(), "/usr/bin/Zandor");
    CZandorArgs args;
    args.Parse(static_cast<int>(words.size()), words.data());
    return args;
}

// The table pins down which rule takes a word when prefixes overlap: "-rc" alone is a key, while
// "-rcentre" names the connection "centre". Each row checks all five results, so a word that also
// sets off a second rule is noticed.
TEST(ZandorArgs, EachRuleAndItsOrder)
{
    struct Case {
        std::vector<const char*> words;
        const char* connection;
        bool noSetMode, autoFocus, english, testGroup;
    };
    const Case cases[] = {
        {{}, "", false, false, false, false},
        {{"-rc"}, "", false, false, false, false},             // a push-to-talk key
        {{"-rs"}, "", false, false, false, false},
        {{"-rcentre"}, "centre", false, false, false, false},  // a name that begins with "c"
        {{"-rsouth"}, "south", false, false, false, false},
        {{"-rMain"}, "Main", false, false, false, false},
        {{"-rc", "-r\"Main 2\""}, "Main 2", false, false, false, false},
        {{"-lcx"}, "", false, false, false, false},            // consumed by "-lc"
        {{"-sanything"}, "", true, false, false, false},
        {{"-af"}, "", false, true, false, false},
        {{"-a"}, "", false, false, false, false},              // shorter than "-af": no rule
        {{"enux"}, "", false, false, true, false},
        {{"en"}, "", false, false, false, false},
        {{"groups"}, "", false, false, false, true},
        {{"grou"}, "", false, false, false, false},
        {{"-rOne", "-rTwo"}, "Two", false, false, false, false},  // the later one holds
    };
    for (const auto& c : cases) {
        const CZandorArgs a = ParseArgs(c.words);
        std::string words;
        for (const char* w : c.words)
            words += std::string(w) + " ";
        EXPECT_EQ(a.Connection.ToStr(), c.connection) << words;
        EXPECT_EQ(a.NoSetMode, c.noSetMode) << words;
        EXPECT_EQ(a.AutoFocusWarn, c.autoFocus) << words;
        EXPECT_EQ(a.English, c.english) << words;
        EXPECT_EQ(a.TestGroup, c.testGroup) << words;
    }
}

TEST(ZandorArgs, ValuesFlagsAndQuotes)
{
    // Quotes around a value are dropped and a space inside them is kept, so -w"pa ss" gives a
    // password of five characters.
    const CZandorArgs a = ParseArgs({"-w\"pa ss\"", "-uИван", "-f\"Night\"", "-chost.example",
                                     "-p", "-g", "-n", "-e", "-q", "-i", "-m", "-d", "log", "junk"});
    EXPECT_TRUE(a.PasswordGiven);
    EXPECT_EQ(a.Password.ToStr(), "pa ss");
    EXPECT_EQ(a.User.ToStr(), "Иван");
    EXPECT_EQ(a.Profile.ToStr(), "Night");
    EXPECT_EQ(a.CloudHost, "host.example");
    // The flags are joined in one expression, so a failure here does not tell which of them is
    // false.
    EXPECT_TRUE(a.EnableProfileEdit && a.DirectGgs && a.ShowNewErrTree && a.MultiLineMonitor &&
                a.IsQuiet && a.AllLog);
    EXPECT_FALSE(a.NoSetMode || a.AutoFocusWarn || a.English || a.TestGroup);

    const CZandorArgs none = ParseArgs({});
    // This flag tells a command line without -w from one that has it, which the password text
    // alone would not show if it were empty.
    EXPECT_FALSE(none.PasswordGiven);
    EXPECT_EQ(none.CloudHost, ZANDOR_CLOUD_HOST);
    EXPECT_TRUE(none.User.empty() && none.Password.empty());
}

TEST(ZandorArgs, StartTextHidesThePassword)
{
    const char* argv[] = {"/usr/bin/Zandor", "-wsecret", "-uuser", "enu"};
    // The password word is cut down to "-w" and stays in its place, so the line still shows that a
    // password was passed.
    EXPECT_EQ(CZandorArgs::StartText("ru_RU.UTF-8", 4, argv),
              " ru_RU.UTF-8 /usr/bin/Zandor -w -uuser enu");
}

TEST(ZandorPaths, RootedInHomeAndStructureNames)
{
    zandortest::TempHome home;
    const std::string etc = home.Path() + "/TAVR/etc/Zandor/";
    EXPECT_EQ(ZandorPaths::PathEtc(), etc);
    EXPECT_EQ(ZandorPaths::PathLogs(), home.Path() + "/TAVR/logs/Zandor/");
    // The installed data: the folder of the build's install prefix, or a build tree's.
    ::unsetenv(ZandorPaths::s_DataEnv);
    EXPECT_EQ(ZandorPaths::PathEtcRoot(), ZANDOR_DATA_DIR);
    const std::string installed = ZANDOR_DATA_DIR;
    // The text "/TAVR/Zandor/" has 13 characters, so a last match at size minus 13 means the path
    // ends with it.
    EXPECT_EQ(installed.rfind("/TAVR/Zandor/"), installed.size() - 13) << installed;
    ::setenv(ZandorPaths::s_DataEnv, "/opt/build/data", 1);
    // The variable names the data folder, and "Zandor/" is added to it. It is removed again
    // afterwards so that later tests see the built-in path.
    EXPECT_EQ(ZandorPaths::PathEtcRoot(), "/opt/build/data/Zandor/");
    ::unsetenv(ZandorPaths::s_DataEnv);
    EXPECT_EQ(ZandorPaths::NameFileListConnects(), etc + "ConnectionList.xml");

    EXPECT_EQ(ZandorPaths::NameFileStruct(true, DBString("Центр"), DBString("ivan"), DBString()),
              etc + "Центр_ivan.xml");
    // With false the first name is left out. Slash and colon become underscores, so the name
    // cannot lead into another folder, and the last part is joined on only when it is not empty.
    EXPECT_EQ(ZandorPaths::NameFileStruct(false, DBString("ignored"), DBString("a/b:c"),
                                          DBString("night")),
              etc + "a_b_c_night.xml");
    // Eight characters after the z are replaced one for one, and the underscore that joins the
    // user's name makes nine. The « counts as one character, not as its two UTF-8 bytes.
    EXPECT_EQ(ZandorPaths::NameFileStruct(true, DBString("x.y*z?\u00ab<>|\"'\\"), DBString("u"),
                                          DBString()),
              etc + "x_y_z" + std::string(9, '_') + "u.xml");
}

// Open("C", "log") in a fresh home creates C0000001.log in the folder of that log kind: bad, disp
// or cnv.
std::string LogFile(const std::string& home, const char* sub)
{
    return home + "/TAVR/logs/Zandor/" + sub + "/C0000001.log";
}

TEST(ZandorLogs, ErrorLogFilterAndPacketLines)
{
    zandortest::TempHome home;
    {
        // The inner scope closes the log before its file is read below.
        CBadLog bad;
        ASSERT_TRUE(bad.Open("C", "log"));
        bad.Put(DBString("lost server"), false);
        bad.Put(DBString("lost server"), false);
        bad.Put(DBString("other"), false);
    }
    const std::string text = zandortest::ReadFile(LogFile(home.Path(), "bad"));
    EXPECT_EQ(text.find("lost server"), text.rfind("lost server")) << text;
    EXPECT_NE(text.find("other"), std::string::npos);

    // A box goes through the message-box seam with the console's caption.
    {
        TavrMessageBoxScript script;
        CBadLog bad;
        bad.PutErr(L"cannot open", 2, true);
        ASSERT_EQ(script.Count(), 1u);
        EXPECT_EQ(script.Calls()[0].caption, "Zandor");
        EXPECT_TRUE(script.LastText().StartsWith("cannot open"));
        EXPECT_EQ(script.Calls()[0].style, 516);
    }

    CPackDisp pack;
    const in6_addr peer = ToIPv6(0x0100007F);
    const std::string sent = CUserLog::Line(typRecSend, peer, 48000, pack);
    EXPECT_EQ(sent, ">" + CBaseLog::ToStr(peer, 48000) + " " +
                        CBaseLog::StrMes(pack.Data(), pack.Len() + 2));
    // Each byte prints as two hex digits and a space. An empty packet gives 18 characters, so six
    // bytes: Len() is 4 here and leaves out two of them.
    EXPECT_EQ(CBaseLog::StrMes(pack.Data(), pack.Len() + 2).size(), 3u * 6);
    // The mark's place shows the direction: ">" stands before the peer for a sent packet, while a
    // received one starts with a space and has "<" after the peer.
    const std::string got = CUserLog::Line(typRecReceive, peer, 48000, pack);
    EXPECT_EQ(got.substr(0, 1), " ");
    EXPECT_EQ(got.substr(1 + CBaseLog::ToStr(peer, 48000).size(), 1), "<");

    const unsigned char bytes[] = {0xFF, 0x00, 0x02};
    EXPECT_EQ(CPortLog::Line(typRecSend, peer, 7, bytes, 3),
              "0>" + CBaseLog::ToStr(peer, 7) + " FF 00 02 ");
    {
        CPortLog port;
        ASSERT_TRUE(port.Open("C", "log"));
        // A length of 0 writes no line, not even the peer; the file exists but stays empty.
        port.Put(typRecSend, peer, 7, bytes, 0);
    }
    EXPECT_EQ(zandortest::ReadFile(LogFile(home.Path(), "cnv")), "");
}

namespace {
// The clock hook takes a plain function pointer, which cannot carry a value of its own, so the
// time it returns is kept in a global.
std::time_t g_LogClock = 0;
std::time_t LogClock() { return g_LogClock; }
}  // namespace

// The packet log takes a packet with the time it came and makes its line on its own
// thread: after Close every packet stands in the log, in order, with the time it was
// taken (not the time it was written) and the bytes it had then.
TEST(ZandorLogs, PacketLinesKeepOrderAndTheTimeTheyCame)
{
    zandortest::TempHome home;
    const in6_addr peer = ToIPv6(0x0100007F);
    std::vector<std::string> expected;
    {
        CUserLog log;
        ASSERT_TRUE(log.Open("C", "log"));
        g_LogClock = DBTime(2026, 3, 5, 14, 7, 9).GetTime();
        DBTime::SetClockForTest(&LogClock);
        for (int i = 1; i <= 300; ++i)
        {
            CPackDisp pack;
            // Gives identifiers from 1 to 255 and never 0: i = 254 gives 255, i = 255 starts again
            // at 1. The port, 48000 + i, differs in every packet, so swapped lines are noticed
            // even where identifiers repeat.
            pack.SetIdent(i % 255 + 1);
            log.Put(i % 2 ? typRecSend : typRecReceive, peer, 48000 + i, pack);
            // Built from the same packet before its identifier changes below; a log that kept only
            // a reference would write the changed bytes and fail the comparison.
            expected.push_back(DBTime(2026, 3, 5, 14, 7, 9).DatTimForLog() +
                               CUserLog::Line(i % 2 ? typRecSend : typRecReceive, peer, 48000 + i, pack));
            pack.SetIdent(1);  // changed after it was taken
        }
        // Moved on while packets may still be waiting, so a line stamped when it is written would
        // carry the year 2027.
        g_LogClock = DBTime(2027, 1, 1, 0, 0, 0).GetTime();
        // Close must come before the real clock returns and before the file is read, because it is
        // what guarantees that all 300 lines are written.
        log.Close();
        DBTime::SetClockForTest(nullptr);
    }
    const std::string text = zandortest::ReadFile(LogFile(home.Path(), "disp"));
    std::vector<std::string> lines;
    // Splits at line ends, and a last piece without one is dropped. An unfinished line would
    // therefore make the count below come out short.
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    ASSERT_EQ(lines.size(), expected.size());
    // Only the beginning of the line has to match; the log may add text after it.
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find(expected[i]), 0u) << i << ": " << lines[i];
}

TEST(ZandorCore, StartLineFoldersAndStopLine)
{
    zandortest::TempHome home;
    zandortest::ResetStringTables();
    // Start may change this static flag, so its value is kept and put back at the end for the
    // tests that follow.
    const bool allLog = BaseThread::s_IsAllLog;
    {
        CZandorCore core;
        const char* argv[] = {"/usr/bin/Zandor", "-wsecret", "enu", "-uivan"};
        core.Start(4, argv, "C.UTF-8");
        EXPECT_TRUE(g_StringENU);
        EXPECT_EQ(core.Args.User.ToStr(), "ivan");
        EXPECT_EQ(core.Mode, 2);
        EXPECT_EQ(g_StringLocaleENU.at(30026), "&About Zandor");
        EXPECT_EQ(core.Connects->ServerCount(), 0);
        EXPECT_TRUE(zandortest::FileExists(home.Path() + "/TAVR/etc/Zandor"));
        core.StopNoConnection();
    }
    for (const char* sub : {"bad", "disp", "cnv"})
        EXPECT_TRUE(zandortest::FileExists(LogFile(home.Path(), sub))) << sub;
    const std::string text = zandortest::ReadFile(LogFile(home.Path(), "bad"));
    const std::string start = "Start v1.0.18 C.UTF-8 /usr/bin/Zandor -w enu -uivan PID: " +
                              std::to_string(::getpid()) + "\n";
    EXPECT_NE(text.find(start), std::string::npos) << text;
    EXPECT_NE(text.find("DurationLoadRes="), std::string::npos);
    // Searches the whole error log and not just the start line, so the password may not appear in
    // any other message either.
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // "Stop no connection" and its line end make 19 characters. In a shorter text the subtraction
    // below would wrap round, so the test stops here first.
    ASSERT_GE(text.size(), 19u);
    EXPECT_EQ(text.substr(text.size() - 19), "Stop no connection\n");
    BaseThread::s_IsAllLog = allLog;
    zandortest::ResetStringTables();
}

// A connection list the console cannot read is told in a box in the operator's language,
// naming the file and the line; the file stays as it was and the list starts empty.
TEST(ZandorCore, ADamagedConnectionListIsToldAndKept)
{
    const std::string damaged = zandortest::ReadFile(TAVR_TEST_DATA "/ConnectionList.malformed.xml");
    for (const bool english : {false, true})
    {
        SCOPED_TRACE(english ? "English" : "Russian");
        zandortest::TempHome home;
        zandortest::ResetStringTables();
        // The path follows the home folder, so it is asked for only after this round's TempHome
        // exists.
        const std::string file = ZandorPaths::NameFileListConnects();
        ::mkdir((home.Path() + "/TAVR").c_str(), 0700);
        ::mkdir((home.Path() + "/TAVR/etc").c_str(), 0700);
        ::mkdir((home.Path() + "/TAVR/etc/Zandor").c_str(), 0700);
        // The folders above are made one level at a time, since mkdir creates no parents. The
        // damaged file has to be in place before Start, which reads the list.
        zandortest::WriteFile(file, damaged);
        // Created before Start so that it catches the box, and outside the inner scope so that its
        // record can be read after the core is gone.
        TavrMessageBoxScript boxes;
        {
            CZandorCore core;
            std::vector<const char*> argv = {"/usr/bin/Zandor", "-uivan"};
            if (english)
                argv.push_back("enu");
            core.Start(static_cast<int>(argv.size()), argv.data(), "C.UTF-8");
            EXPECT_EQ(core.Connects->ServerCount(), 0);
            // The count of 0 alone would also fit an empty or absent list; this flag marks the one
            // that could not be read.
            EXPECT_TRUE(core.Connects->Damaged());
            core.StopNoConnection();
        }
        ASSERT_EQ(boxes.Count(), 1u);
        const std::string text = boxes.LastText().utf8_string();
        EXPECT_NE(text.find(file), std::string::npos) << text;
        EXPECT_EQ(text.rfind(english ? "The connection list cannot be read: the file is damaged (line 4).\n"
                                     : "Список подключений не прочитан: файл повреждён (строка 4).\n",
                             0),
                  0u)
            << text;
        // Neither the start nor the stop may write the empty list over the operator's file.
        EXPECT_EQ(zandortest::ReadFile(file), damaged);
        // The log keeps the parser's own words.
        EXPECT_NE(zandortest::ReadFile(LogFile(home.Path(), "bad")).find("line 4"), std::string::npos);
    }
    zandortest::ResetStringTables();
}

TEST(ZandorThreads, IntervalZeroRunsOnceAndStopWaits)
{
    zandortest::TempHome home;
    CBadLog log;
    PoolThread pool("ZandorApp", &log);
    std::atomic<int> runs{0};
    Thread once(&pool, "Test::Once", [](void* arg) {
        ++*static_cast<std::atomic<int>*>(arg);
        return true;  // would repeat, but an interval of 0 runs it once
    }, &runs);
    once.Start(0, 0);
    for (int i = 0; i < 200 && runs == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above waits up to one second for the first run; this further pause gives a second
    // run the time to happen, which must not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(runs, 1);
    once.Stop();

    std::atomic<int> ticks{0};
    Thread repeat(&pool, "Test::Repeat", [](void* arg) {
        ++*static_cast<std::atomic<int>*>(arg);
        return true;
    }, &ticks);
    repeat.Start(0, 10);
    // Waits up to two seconds for three runs, which at an interval of 10 leaves room for a slow
    // machine.
    for (int i = 0; i < 400 && ticks < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(repeat.IsStart(false));
    // Stop returns only after a callback under way has ended, so the count read next is final. It
    // must also come before ticks goes out of scope, because the callback holds a pointer to it.
    repeat.Stop();
    EXPECT_FALSE(repeat.IsStart(false));
    const int after = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ticks, after);
    EXPECT_GE(after, 3);
}

}  // namespace
