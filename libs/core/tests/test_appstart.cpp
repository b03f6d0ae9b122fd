// Start-up pieces shared by the window programs: paths under HOME, directories, the
// command line and the start line, libxml2 messages.
#include "base/AppStart.h"
#include "base/ClientCFG.h"
#include "base/Utils.h"
#include "support/TestHome.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <locale>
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

// The characters and the messages never stay in the plain "C" locale, where Russian texts do not
// convert and gettext ignores LANGUAGE (the toolkit's stock labels came out in English under a
// LANG the system does not have); a locale the system has, named by LANG or left by the
// environment without one, is kept.
TEST(AppStart, LangLocaleNeverLeavesThePlainC)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* env = std::getenv("LANG");
    const std::string savedLang = env ? env : "";
    const bool russian = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    struct Case
    {
        const char* lang;
        const char* before;  // the process locale the toolkit's start left
        const char* after;   // of the characters and the messages
    } cases[] = {
        {"xx_XX.UTF-8", "C", "C.UTF-8"},
        {"xx_XX.UTF-8", "ru_RU.UTF-8", "C.UTF-8"},
        {"", "C", "C.UTF-8"},
        {"C", "C", "C.UTF-8"},
        {"POSIX", "C", "C.UTF-8"},
        {"C.UTF-8", "C", "C.UTF-8"},
        {"ru_RU.UTF-8", "C", "ru_RU.UTF-8"},
        {"", "ru_RU.UTF-8", "ru_RU.UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANG=") + c.lang + " from " + c.before);
        if (!russian && (std::string(c.before) + c.after).find("ru_RU") != std::string::npos)
            continue;
        ASSERT_NE(std::setlocale(LC_ALL, c.before), nullptr);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(CAppStart::SetLangLocale(), c.lang);
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), c.after);
        EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), c.after);
        CAppStart::SetNumericLocale();
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
    }
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
    setenv("LANG", savedLang.c_str(), 1);
}

TEST(AppArgs, OptionsAndEnglish)
{
    const char* argv[] = {"/usr/bin/Pellick", "-n1", "-U2", "-s-3", "-n7", "-x9", "enus", "ENU", "-v", "word"};
    CAppArgs args(10, argv, "nusv");
    EXPECT_EQ(args.Value('n'), "7");  // the later occurrence wins
    EXPECT_EQ(args.Value('u'), "2");  // either case
    EXPECT_EQ(args.Value('s'), "-3");
    EXPECT_TRUE(args.Has('v'));
    EXPECT_EQ(args.Value('v'), "");
    EXPECT_FALSE(args.Has('x'));  // not an option of this program
    EXPECT_EQ(args.Value('x'), "");
    EXPECT_TRUE(args.Enu());

    const char* plain[] = {"Fennor", "ENU", "-e", "en"};
    EXPECT_FALSE(CAppArgs(4, plain, "").Enu());
    const char* english[] = {"Fennor", "enu"};
    EXPECT_TRUE(CAppArgs(2, english).Enu());
}

// A number from outside is all digits, with a sign only where its field takes one, and
// lies inside the field: "12abc" is not 12, " 5" is not 5, and 10^20 is not the wrapped
// number a 32-bit reader made of it.
TEST(NumberText, OnlyWholeNumbersOfTheRangeAreRead)
{
    struct Case
    {
        const char* text;
        long long lo, hi;
        bool read;
        long long value;
    };
    const Case cases[] = {
        {"0", 0, 255, true, 0},
        {"255", 0, 255, true, 255},
        {"256", 0, 255, false, 0},
        {"-1", 0, 255, false, 0},
        {"007", 0, 255, true, 7},
        {"abc", 0, 255, false, 0},
        {"12abc", 0, 255, false, 0},
        {"", 0, 255, false, 0},
        {"-", -5, 5, false, 0},
        {" 5", 0, 255, false, 0},
        {"5 ", 0, 255, false, 0},
        {"+5", 0, 255, false, 0},
        {"+5", -5, 5, false, 0},
        {"-0", 0, 255, false, 0},   // no sign where the field has none
        {"-0", -5, 5, true, 0},
        {"-5", -5, 5, true, -5},
        {"-6", -5, 5, false, 0},
        {"--5", -5, 5, false, 0},
        {"0x10", 0, 255, false, 0},
        {"1", 1, 65535, true, 1},
        {"0", 1, 65535, false, 0},
        {"65535", 1, 65535, true, 65535},
        {"65536", 1, 65535, false, 0},
        {"16711678", 0, 16711678, true, 16711678},
        {"16711679", 0, 16711678, false, 0},
        {"4294967296", 0, 255, false, 0},          // 2^32 is no 0
        {"99999999999", 0, 2147483647, false, 0},  // no 1215752191
        {"100000000000000000000", 0, 2147483647, false, 0},
        {"-100000000000000000000", -2147483648LL, 2147483647, false, 0},
        {"2147483647", -2147483648LL, 2147483647, true, 2147483647},
        {"-2147483648", -2147483648LL, 2147483647, true, -2147483648LL},
        {"2147483648", -2147483648LL, 2147483647, false, 0},
        {"-2147483649", -2147483648LL, 2147483647, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.lo) + "..." + std::to_string(c.hi));
        long long n = -77;
        EXPECT_EQ(ReadNumber(c.text, c.lo, c.hi, n), c.read);
        EXPECT_EQ(n, c.read ? c.value : -77) << "a refused text leaves the value as it was";
    }
}

// Each field's range, its bounds and one past each; what an option reads is what was
// checked, and a refused value is never used: the member keeps what it had and the
// refusal names the option, its value and its range.
TEST(AppArgs, NumberOptionsAreReadWithinTheirFields)
{
    struct Case
    {
        CArgRange range;
        long long lo, hi;
    };
    const Case cases[] = {
        {CArgRange::Port('p'), 1, 65535},        {CArgRange::Node('g'), 0, 16711678},
        {CArgRange::Device('t'), 0, 255},        {CArgRange::Subnet('n'), 0, 65534},
        {CArgRange::Unit('u'), 0, 255},          {CArgRange::Slot('s'), 0, 15},
        {CArgRange::Address('a'), 0, 255},       {CArgRange::LiftCode('i'), 0, 2147483647},
        {CArgRange::Int32('x'), -2147483648LL, 2147483647},
    };
    for (const Case& c : cases) {
        for (const long long v : {c.lo, c.hi, c.lo - 1, c.hi + 1}) {
            const std::string value = std::to_string(v);
            const std::string word = std::string{'-', c.range.letter} + value;
            SCOPED_TRACE(word);
            const char* argv[] = {"prog", word.c_str()};
            const CAppArgs args(2, argv, "pgtnusaix");
            CArgRefusal refusal;
            const bool inside = v >= c.lo && v <= c.hi;
            EXPECT_EQ(args.Number(c.range, -9, refusal), inside ? v : -9);
            EXPECT_EQ(refusal.empty(), inside);
            if (!inside) {
                EXPECT_EQ(refusal.option, word.substr(0, 2));
                EXPECT_EQ(refusal.value, value);
                EXPECT_EQ(refusal.range.lo, c.lo);
                EXPECT_EQ(refusal.range.hi, c.hi);
            }
        }
    }
    // The first refusal of a command line is the one told; an option not given keeps
    // its default without a word.
    const char* argv[] = {"prog", "-u256", "-a999", "-g5", "enu"};
    const CAppArgs args(5, argv, "uagh");
    CArgRefusal refusal;
    EXPECT_EQ(args.Number(CArgRange::Unit('u'), 0, refusal), 0);
    EXPECT_EQ(args.Number(CArgRange::Address('a'), 1, refusal), 1);
    EXPECT_EQ(args.Number(CArgRange::Node('g'), 0, refusal), 5);
    EXPECT_EQ(args.Number(CArgRange::Port('h'), 0, refusal), 0);
    EXPECT_EQ(refusal.option, "-u");
    EXPECT_EQ(refusal.value, "256");

    // An option given twice: a value out of its range is refused wherever it stands, and
    // named as typed; of two good ones the later is used.
    const struct
    {
        const char* first;
        const char* second;
        int used;
        const char* option;
        const char* value;
    } twice[] = {
        {"-u256", "-u5", -9, "-u", "256"},
        {"-u5", "-U256", -9, "-U", "256"},
        {"-Uabc", "-u5", -9, "-U", "abc"},
        {"-u5", "-u7", 7, "", ""},
    };
    for (const auto& t : twice) {
        const char* line[] = {"prog", t.first, t.second};
        const CAppArgs two(3, line, "u");
        CArgRefusal told;
        EXPECT_EQ(two.Number(CArgRange::Unit('u'), -9, told), t.used) << t.first << " " << t.second;
        EXPECT_EQ(told.option, t.option) << t.first << " " << t.second;
        EXPECT_EQ(told.value, t.value) << t.first << " " << t.second;
    }
}

TEST(AppArgs, RefusalsNameTheOptionItsValueAndItsRange)
{
    if (g_StringLocaleENU.count(41402) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    CArgRefusal refusal;
    CArgRange::Port('h').Read("-H", "99999999", 0, refusal);
    EXPECT_EQ(refusal.Text().ToStr(), "Option -H: the value 99999999 is outside its range 1...65535");
    refusal = {};
    CArgRange::Unit('u').Read("-u", "-1", 0, refusal);
    EXPECT_EQ(refusal.Text().ToStr(), "Option -u: the value -1 is outside its range 0...255");
    for (const char* word : {"12abc", "", " 5", "+5"}) {
        refusal = {};
        CArgRange::Unit('u').Read("-u", word, 0, refusal);
        EXPECT_EQ(refusal.Text().ToStr(),
                  std::string("Option -u: the value \"") + word + "\" is not a number; its range is 0...255");
    }
    // "-0" is no number of a field that takes no sign; a line break in a value cannot start
    // a line of its own in the log or the box.
    refusal = {};
    CArgRange::Unit('u').Read("-u", "-0", 0, refusal);
    EXPECT_EQ(refusal.Text().ToStr(), "Option -u: the value \"-0\" is not a number; its range is 0...255");
    refusal = {};
    CArgRange::Unit('u').Read("-u", "5\n29.12.2026 13:00:00 Stop", 0, refusal);
    EXPECT_EQ(refusal.Text().ToStr(),
              "Option -u: the value \"5\\x0A29.12.2026 13:00:00 Stop\" is not a number; its range is 0...255");
    const char* forged[] = {"prog", "-u5\nStop", "enu"};
    EXPECT_EQ(CAppArgs(3, forged, "u").StartText("C"), " C prog -u5\\x0AStop enu");
    EXPECT_TRUE(CArgRefusal().Text().empty());
    g_StringENU = false;
    if (g_StringLocale.count(41402) == 0)
        TAVRLib_rc();
    refusal = {};
    CArgRange::Port('p').Read("-p", "99999999", 0, refusal);
    EXPECT_EQ(refusal.Text().ToStr(), "Параметр -p: значение 99999999 вне допустимого диапазона 1...65535");
    refusal = {};
    CArgRange::Port('p').Read("-p", "x", 0, refusal);
    EXPECT_EQ(refusal.Text().ToStr(), "Параметр -p: значение \"x\" не является числом; допустимый диапазон 1...65535");
    g_StringENU = english;
}

// An argument that is not UTF-8 text is refused as the first thing the start knows,
// named as typed when it is an option (its letter is ASCII even where its value is not
// text), by its place otherwise; its bytes are never shown (they may be a key's).
TEST(AppArgs, AnArgumentThatIsNotTextIsRefusedByItsNameOrPlace)
{
    if (g_StringLocaleENU.count(41412) == 0)
        TAVRLibENU_rc();
    if (g_StringLocale.count(41412) == 0)
        TAVRLib_rc();
    const struct
    {
        std::vector<const char*> line;
        bool refused;
        int position;
        const char* option;
        const char* english;
        const char* russian;
    } cases[] = {
        {{"prog", "-u5", "enu"}, false, 0, "", "", ""},
        {{"prog", "-u\xd0\x9f\xd1\x80", "\xd0\x9f"}, false, 0, "", "", ""},  // Russian text is text
        {{"prog", "-u\xff"}, true, 1, "-u", "Option -u: the value is not UTF-8 text",
         "Параметр -u: значение не является текстом в кодировке UTF-8"},
        {{"prog", "enu", "-K\xc0\xaf"}, true, 2, "-K", "Option -K: the value is not UTF-8 text",
         "Параметр -K: значение не является текстом в кодировке UTF-8"},
        {{"prog", "-e::1", "\xfe"}, true, 2, "", "Command line argument 2 is not UTF-8 text",
         "Параметр командной строки 2 не является текстом в кодировке UTF-8"},
        {{"prog", "-\xff" "5"}, true, 1, "", "Command line argument 1 is not UTF-8 text",
         "Параметр командной строки 1 не является текстом в кодировке UTF-8"},
        // Surrogates and cut sequences are no text either; the first such argument is told.
        {{"prog", "-a\xed\xa0\x80", "-b\xff"}, true, 1, "-a", "Option -a: the value is not UTF-8 text",
         "Параметр -a: значение не является текстом в кодировке UTF-8"},
        {{"prog", "-s1", "-h\xd0"}, true, 2, "-h", "Option -h: the value is not UTF-8 text",
         "Параметр -h: значение не является текстом в кодировке UTF-8"},
    };
    const bool english = g_StringENU;
    for (const auto& c : cases) {
        const CArgRefusal refusal = CAppArgs::TextRefusal(static_cast<int>(c.line.size()), c.line.data());
        const std::string shown = c.line.back();
        EXPECT_EQ(!refusal.empty(), c.refused) << shown;
        EXPECT_EQ(refusal.position, c.position) << shown;
        EXPECT_EQ(refusal.option, c.option) << shown;
        g_StringENU = true;
        EXPECT_EQ(refusal.Text().ToStr(), c.english) << shown;
        g_StringENU = false;
        EXPECT_EQ(refusal.Text().ToStr(), c.russian) << shown;
    }
    g_StringENU = english;
    // The process's own arguments, as the start kept them.
    const char* line[] = {"prog", "-g\xff"};
    CAppArgs::KeepTextRefusal(2, line);
    EXPECT_EQ(CAppArgs::ProcessRefusal().option, "-g");
    CAppArgs::KeepTextRefusal(0, nullptr);
    EXPECT_TRUE(CAppArgs::ProcessRefusal().empty());
}

// An address from outside: IPv6 and dotted IPv4 text as they are written (IPv4 held
// mapped), a host name resolved once; everything else is no address and leaves what
// was there, never ::.
TEST(AppArgs, AddressesAreIPv6IPv4OrNamesThatResolve)
{
    const auto mapped = [](const char* v4) {
        in_addr a{};
        EXPECT_EQ(::inet_pton(AF_INET, v4, &a), 1);
        in6_addr m{};
        m.s6_addr[10] = m.s6_addr[11] = 0xFF;
        std::memcpy(&m.s6_addr[12], &a, 4);
        return m;
    };
    const auto v6 = [](const char* text) {
        in6_addr a{};
        EXPECT_EQ(::inet_pton(AF_INET6, text, &a), 1);
        return a;
    };
    in6_addr before{};
    before.s6_addr[0] = 0xFD;
    before.s6_addr[15] = 0x77;
    const struct
    {
        const char* text;
        bool read;
        in6_addr want;
    } cases[] = {
        {"::1", true, v6("::1")},
        {"2001:db8::7", true, v6("2001:db8::7")},
        {"fe80::1", true, v6("fe80::1")},
        {"::", true, in6_addr{}},
        {"127.0.0.1", true, mapped("127.0.0.1")},
        {"192.168.1.10", true, mapped("192.168.1.10")},
        {"::ffff:10.0.0.5", true, mapped("10.0.0.5")},
        {"", false, before},
        {" ", false, before},
        {"garbage text", false, before},
        {"no-such-host.invalid", false, before},
        {"127.0.0.1:14101", false, before},
        {"[::1]", false, before},
        {"[::1]:14101", false, before},
        {"::1%lo", false, before},
        {"127.1", false, before},
        {"1234", false, before},
        {"0x7f000001", false, before},
        {"256.1.1.1", false, before},
        {"-host", false, before},
        {"local\nhost", false, before},
        {"localhost;id", false, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        in6_addr got = before;
        EXPECT_EQ(ReadAddress(c.text, got), c.read);
        EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0) << IPv6ToStr(got);
    }
    const std::string embedded("::1\0x", 5);
    in6_addr got = before;
    EXPECT_FALSE(ReadAddress(embedded, got));

    // A name: the resolver's first address, a loopback one for "localhost" whichever
    // family the system lists first; IPv4 held mapped.
    for (const char* name : {"localhost", "LocalHost"}) {
        in6_addr local{};
        ASSERT_TRUE(ReadAddress(name, local)) << name;
        const bool loop4 = IN6_IS_ADDR_V4MAPPED(&local) && local.s6_addr[12] == 127;
        EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&local) || loop4) << IPv6ToStr(local);
    }

    // The option: the later occurrence, named as typed; absent keeps the default without
    // a word; a refused one keeps the default and is told.
    const char* argv[] = {"prog", "-e::1", "-Elocalhost", "-qno-such-host.invalid", "-l"};
    const CAppArgs args(5, argv, "eqlh");
    CArgRefusal refusal;
    in6_addr e = args.Address('e', before, refusal);
    EXPECT_TRUE(refusal.empty());
    EXPECT_FALSE(std::memcmp(&e, &before, sizeof e) == 0);
    in6_addr h = args.Address('h', before, refusal);
    EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0);
    EXPECT_TRUE(refusal.empty());
    in6_addr q = args.Address('q', before, refusal);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(refusal.option, "-q");
    EXPECT_EQ(refusal.value, "no-such-host.invalid");
    EXPECT_TRUE(refusal.address);
    in6_addr l = args.Address('l', before, refusal);
    EXPECT_EQ(std::memcmp(&l, &before, sizeof l), 0);
    EXPECT_EQ(refusal.option, "-q");  // the first refusal is the one told

    // Given twice, bad then good or good then bad, an address option is refused as a
    // number option is, in every program: never started on the good one as though the bad
    // one had not been typed.
    for (const std::vector<const char*>& words :
         {std::vector<const char*>{"prog", "-e300.1.2.3", "-e::1"}, std::vector<const char*>{"prog", "-e::1", "-e1.2.3.4junk"}}) {
        const CAppArgs twice(static_cast<int>(words.size()), words.data(), "e");
        CArgRefusal told;
        const in6_addr got = twice.Address('e', before, told);
        EXPECT_EQ(std::memcmp(&got, &before, sizeof got), 0) << words[1] << " " << words[2];
        EXPECT_EQ(told.option, "-e");
        EXPECT_TRUE(told.value == "300.1.2.3" || told.value == "1.2.3.4junk") << told.value;
    }
    {
        const char* good[] = {"prog", "-e::1", "-e127.0.0.1"};
        const CAppArgs twice(3, good, "e");
        CArgRefusal told;
        const in6_addr got = twice.Address('e', before, told);
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&got)) << "of two good ones the later";
    }

    // Told in the program's language, what was typed shown as the log shows it.
    if (g_StringLocaleENU.count(41403) == 0)
        TAVRLibENU_rc();
    if (g_StringLocale.count(41403) == 0)
        TAVRLib_rc();
    const bool english = g_StringENU;
    refusal = {};
    ReadArgAddress("-E", "myhost\n", before, refusal);
    g_StringENU = true;
    EXPECT_EQ(refusal.Text().ToStr(),
              "Option -E: the value \"myhost\\x0A\" is neither an IPv4 or IPv6 address nor a host name that resolves");
    g_StringENU = false;
    EXPECT_EQ(refusal.Text().ToStr(),
              "Параметр -E: значение \"myhost\\x0A\" не является ни адресом IPv4 или IPv6, ни известным именем узла");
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

// The start's own surroundings: a home that is missing is told, never made (nor anything
// above it); an unwritable one is told; a settings file in a pipe's place is told with the
// home's words in one text; a home and a file both fine say nothing.
TEST(AppStart, AMissingOrUnwritableHomeAndAnUnreadableSettingsFileAreTold)
{
    tavrtest::ScopedHome home;
    if (g_StringLocaleENU.count(41411) == 0)
        TAVRLibENU_rc();
    const bool english = g_StringENU;
    g_StringENU = true;
    CClientCFG::SetDefLanguage();
    EXPECT_TRUE(CAppStart::SettingsProblem().empty());

    const std::string missing = home.Path() + "/gone/away";
    ::setenv("HOME", missing.c_str(), 1);
    CAppStart::MakeDirs(CAppStart::PathLogs("Prog"));
    struct stat st{};
    EXPECT_NE(::stat((home.Path() + "/gone").c_str(), &st), 0) << "nothing made in place of a home";
    CClientCFG::SetDefLanguage();
    EXPECT_EQ(CAppStart::SettingsProblem().ToStr().rfind("The home folder " + missing + " cannot be used: ", 0), 0u)
        << CAppStart::SettingsProblem().ToStr();

    ::setenv("HOME", home.Path().c_str(), 1);
    CAppStart::MakeDirs(CAppStart::PathEtc());
    const std::string file = CAppStart::PathEtc() + "TAVRClient.xml";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    CClientCFG::SetDefLanguage();  // never held by the pipe
    const std::string told = CAppStart::SettingsProblem().ToStr();
    EXPECT_NE(told.find("The file " + file + " could not be read: "), std::string::npos) << told;
    ::unlink(file.c_str());
    CClientCFG::SetDefLanguage();
    EXPECT_TRUE(CAppStart::SettingsProblem().empty());
    g_StringENU = english;
}
