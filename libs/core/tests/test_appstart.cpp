// Start-up pieces shared by the window programs: paths under HOME, directories, the
// command line and the start line, libxml2 messages.
#include "base/AppStart.h"
#include "base/ClientCFG.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <string>
#include <vector>

#include <libxml/parser.h>

namespace {

bool IsDir(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

DBString Message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    return text;
}

}  // namespace

TEST(AppStart, PathsAreRootedInHome)
{
    tavrtest::ScopedHome home;
    EXPECT_EQ(CAppStart::PathEtc(), home.Path() + "/TAVR/etc/");
    EXPECT_EQ(CAppStart::PathEtc("Quenby"), home.Path() + "/TAVR/etc/Quenby/");
    EXPECT_EQ(CAppStart::PathLogs("Fennor"), home.Path() + "/TAVR/logs/Fennor/");

    CAppStart::MakeDirs(CAppStart::PathEtc("Quenby"));
    EXPECT_TRUE(IsDir(home.Path() + "/TAVR/etc/Quenby"));
    struct stat st{};
    ASSERT_EQ(::stat((home.Path() + "/TAVR").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0775u & ~0022u);
    // Again, over what exists: nothing to report.
    CAppStart::MakeDirs(CAppStart::PathEtc("Quenby"));
    EXPECT_TRUE(IsDir(home.Path() + "/TAVR/etc/Quenby"));
}

TEST(AppStart, HomeFromTheAccountWhenUnset)
{
    tavrtest::ScopedHome home;
    ::unsetenv("HOME");
    const std::string found = CAppStart::Home();
    ASSERT_FALSE(found.empty());
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_EQ(found, std::getenv("HOME"));
    EXPECT_EQ(CAppStart::PathEtc(), found + "/TAVR/etc/");
}

TEST(AppArgs, OptionsAndEnglish)
{
    const char* argv[] = {"/usr/bin/Pellick", "-n1", "-U2", "-s-3", "-n7", "-x9", "enus", "ENU", "-v", "word"};
    CAppArgs args(10, argv, "nusv");
    EXPECT_EQ(args.Int('n'), 7);  // the later occurrence wins
    EXPECT_EQ(args.Int('u'), 2);  // either case
    EXPECT_EQ(args.Int('s'), -3);
    EXPECT_TRUE(args.Has('v'));
    EXPECT_EQ(args.Value('v'), "");
    EXPECT_EQ(args.Int('v', 5), 0);
    EXPECT_FALSE(args.Has('x'));  // not an option of this program
    EXPECT_EQ(args.Int('x', -1), -1);
    EXPECT_TRUE(args.Enu());

    const char* plain[] = {"Fennor", "ENU", "-e", "en"};
    EXPECT_FALSE(CAppArgs(4, plain, "").Enu());
    const char* english[] = {"Fennor", "enu"};
    EXPECT_TRUE(CAppArgs(2, english).Enu());
}

TEST(AppArgs, DecimalValues)
{
    struct Case
    {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"", 0},       {"42", 42},   {"-17", -17},  {"+8", 8},   {"12ab", 12},  {"ab", 0},
        {"-", 0},      {" 5", 0},    {"0x10", 0},   {"2147483647", 2147483647},
        {"99999999999999999999", 2147483647},      {"-99999999999999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAppArgs::ToInt(c.text), c.value) << c.text;
}

// A number outside its option's range is refused, naming the option: never wrapped (the
// 32-bit wrap made -i99999999999 the lift 1215752191) nor cut to the range's end.
TEST(AppArgs, NumbersOutsideTheirRangeAreRefusedNamingTheOption)
{
    if (g_StringLocaleENU.count(41401) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    struct Case
    {
        const char* value;
        CArgRange range;
        bool within;
        int read;
    };
    const Case cases[] = {
        {"65535", CArgRange::Port('p'), true, 65535},
        {"0", CArgRange::Port('p'), true, 0},
        {"", CArgRange::Port('p'), true, 0},
        {"4996x", CArgRange::Port('p'), true, 4996},
        {"65536", CArgRange::Port('p'), false, 0},
        {"99999999", CArgRange::Port('p'), false, 0},
        {"-1", CArgRange::Port('p'), false, 0},
        {"2147483647", CArgRange::Int32('i'), true, 2147483647},
        {"-2147483648", CArgRange::Int32('i'), true, -2147483647 - 1},
        {"2147483648", CArgRange::Int32('i'), false, 0},
        {"99999999999", CArgRange::Int32('i'), false, 0},
        {"-99999999999999999999999", CArgRange::Int32('i'), false, 0},
        {"255", {'a', 0, 255}, true, 255},
        {"256", {'a', 0, 255}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        int n = -5;
        EXPECT_EQ(CAppArgs::ToIntIn(c.value, c.range.lo, c.range.hi, n), c.within);
        EXPECT_EQ(n, c.within ? c.read : -5) << "a refused value is left unused";
        const std::string option{'-', c.range.letter};
        EXPECT_EQ(CAppArgs::RangeRefusal(option, c.value, c.range).empty(), c.within);
    }
    EXPECT_EQ(CAppArgs::RangeRefusal("-P", "99999999", CArgRange::Port('p')).ToStr(),
              "Option -P: the value 99999999 is outside its range 0...65535");
    // Over a command line: the first option out of range, as typed; none when all fit.
    const char* argv[] = {"prog", "-h4996", "-I99999999999", "-p70000", "enu"};
    const CAppArgs args(5, argv, "hip");
    EXPECT_EQ(args.RangeRefusal({CArgRange::Port('h'), CArgRange::Int32('i'), CArgRange::Port('p')}).ToStr(),
              "Option -i: the value 99999999999 is outside its range -2147483648...2147483647");
    EXPECT_TRUE(args.RangeRefusal({CArgRange::Port('h')}).empty());
    g_StringENU = false;
    if (g_StringLocale.count(41401) == 0)
        TAVRLib_rc();
    EXPECT_EQ(CAppArgs::RangeRefusal("-p", "99999999", CArgRange::Port('p')).ToStr(),
              "Параметр -p: значение 99999999 вне допустимого диапазона 0...65535");
    g_StringENU = english;
}

TEST(AppArgs, StartLineLeavesSecretsOut)
{
    const char* argv[] = {"./Pellick", "-p", "-v4000", "-pSecret", "-PSecret", "-kABCDEF", "-KKey", "enu"};
    CAppArgs args(8, argv, "vpk");
    EXPECT_EQ(args.Value('p'), "Secret");
    EXPECT_EQ(args.StartText("ru_RU.UTF-8"), " ru_RU.UTF-8 ./Pellick -p -v4000 -p -P -k -K enu");
    const char* none[] = {"Fennor"};
    EXPECT_EQ(CAppArgs(1, none).StartText(""), "  Fennor");
}

TEST(AppStart, XmlMessageIsCutTo511Bytes)
{
    const std::string longText(600, 'x');
    EXPECT_EQ(Message("%s", longText.c_str()).ToStr(), std::string(511, 'x'));
    EXPECT_EQ(Message("line %d: %s\n", 3, "bad").ToStr(), "line 3: bad\n");

    // A cut through a two-byte character drops that character, not the whole line.
    const std::string cyr = std::string(510, 'a') + "Яz";
    EXPECT_EQ(Message("%s", cyr.c_str()).ToStr(), std::string(510, 'a'));
    const std::string fits = std::string(509, 'a') + "Я";
    EXPECT_EQ(Message("%s", fits.c_str()).ToStr(), fits);
}

namespace {

std::vector<std::string> g_XmlLines;

void CollectXml(void*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    g_XmlLines.push_back(CAppStart::XmlMessage(format, args).ToStr());
    va_end(args);
}

}  // namespace

// The parser's messages come in pieces ("I/O ", "warning : ", the text, line ends): the
// program's handler sees whole lines, none of them blank; a missing client settings file
// (a first run) is the default settings without a message.
TEST(AppStart, ParserMessagesReachTheHandlerAsWholeLines)
{
    CAppStart::InitXml(CollectXml);
    g_XmlLines.clear();
    const std::string broken = "<?xml version=\"1.0\"?>\n<root><a></root>\n";
    xmlDoc* doc = xmlReadMemory(broken.data(), static_cast<int>(broken.size()), "broken.xml", nullptr, 0);
    EXPECT_EQ(doc, nullptr);
    ASSERT_FALSE(g_XmlLines.empty());
    bool named = false;
    for (const std::string& line : g_XmlLines) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_NE(line.find_first_not_of(" ^"), std::string::npos) << line;
        named = named || (line.find("broken.xml:") == 0 && line.find("error") != std::string::npos);
    }
    EXPECT_TRUE(named) << g_XmlLines.front();

    tavrtest::ScopedHome home;
    g_XmlLines.clear();
    CClientCFG cfg;
    EXPECT_NO_THROW(cfg.XMLLoadFile());
    EXPECT_EQ(cfg.m_TypLanguage, 0);
    EXPECT_FALSE(CClientCFG::IsEnglishFile());
    EXPECT_TRUE(g_XmlLines.empty()) << g_XmlLines.front();
}
