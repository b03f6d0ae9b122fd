// The readers of values from outside: each kind over its range, at each bound and one
// past it, the wrapped forms a reader that cuts into its field would take, trailing text,
// signs and numbers of twenty digits and more.
#include "bus/Link.h"
#include "text/NumberText.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct NumberCase
{
    const char* text;
    long long lo, hi;
    bool read;
    long long value;
};

// Beyond the ranges the command line reads: up to the ends of a 64-bit number.
TEST(ValueText, NumbersAreReadWholeToTheEndsOfTheirRange)
{
    const NumberCase cases[] = {
        {"100000000000000000", 0, 100000000000000000LL, true, 100000000000000000LL},
        {"100000000000000001", 0, 100000000000000000LL, false, 0},
        {"99999999999999999999", 0, 100000000000000000LL, false, 0},     // not its first 18 digits
        {"12345678901234567890", 0, LLONG_MAX, false, 0},
        {"123456789012345678901234567890", 0, LLONG_MAX, false, 0},
        {"9223372036854775807", 0, LLONG_MAX, true, LLONG_MAX},
        {"9223372036854775808", 0, LLONG_MAX, false, 0},
        {"-9223372036854775808", LLONG_MIN, LLONG_MAX, true, LLONG_MIN},
        {"-9223372036854775809", LLONG_MIN, LLONG_MAX, false, 0},
        {"18446744073709551616", 0, LLONG_MAX, false, 0},                // 2^64 is no 0
        {"18446744073709551617", 0, 255, false, 0},                      // 2^64 + 1 is no 1
        {"4294967296", 0, 4294967296LL, true, 4294967296LL},             // past 2^31 and 2^32
        {"4294967297", 0, 4294967296LL, false, 0},
        {"00000000000000000000000000001", 0, 1, true, 1},                 // many digits, a small value
        {"-00000000000000000000000000001", -1, 1, true, -1},
        {"7", 0, 5, false, 0},
        {"99999999999999999999999", 0, 5, false, 0},
        {"-99999999999999999999999", -5, 5, false, 0},
        {"", LLONG_MIN, LLONG_MAX, false, 0},
        {"1 ", LLONG_MIN, LLONG_MAX, false, 0},
        {"1x", LLONG_MIN, LLONG_MAX, false, 0},
        {"+1", LLONG_MIN, LLONG_MAX, false, 0},
        {"1e3", LLONG_MIN, LLONG_MAX, false, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + RangeText(c.lo, c.hi));
        long long n = -77;
        EXPECT_EQ(ReadNumber(std::string_view(c.text), c.lo, c.hi, n), c.read);
        EXPECT_EQ(n, c.read ? c.value : -77);
        // The wide text of a field or an attribute reads the same.
        long long w = -77;
        const std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        EXPECT_EQ(ReadNumber(std::wstring_view(wide), c.lo, c.hi, w), c.read);
        EXPECT_EQ(w, n);
    }
    long long n = -77;
    EXPECT_FALSE(ReadNumber(std::wstring_view(L"\x0661\x0662"), 0, 255, n)) << "other scripts' digits are no digits";
    EXPECT_FALSE(ReadNumber(std::wstring_view(L"\xFF11"), 0, 255, n));
    EXPECT_EQ(n, -77);
}

// The ports and nodes every source reads: in range, at each bound, one past each, wrapped
// forms (what & 0xFFFF or a 32-bit cut would make of them), signs and trailing text.
TEST(ValueText, PortsAndNodesAreReadWithinTheirFields)
{
    struct Case
    {
        const char* text;
        bool port;   // read as a port
        int portValue;
        bool node;   // read as a node
        int nodeValue;
    };
    const Case cases[] = {
        {"0", false, 0, true, 0},
        {"1", true, 1, true, 1},
        {"12700", true, 12700, true, 12700},
        {"65535", true, 65535, true, 65535},
        {"65536", false, 0, true, 65536},                  // no port 0
        {"70000", false, 0, true, 70000},                  // no port 4464
        {"78236", false, 0, true, 78236},                  // no port 12700
        {"16711678", false, 0, true, 16711678},
        {"16711679", false, 0, false, 0},
        {"16777216", false, 0, false, 0},                  // no node 0
        {"2000000000", false, 0, false, 0},
        {"99999999999", false, 0, false, 0},               // no node 1215752191
        {"99999999999999999999", false, 0, false, 0},
        {"-1", false, 0, false, 0},
        {"-0", false, 0, false, 0},
        {"+80", false, 0, false, 0},
        {" 80", false, 0, false, 0},
        {"80 ", false, 0, false, 0},
        {"80abc", false, 0, false, 0},
        {"abc\xff\xfe", false, 0, false, 0},
        {"0x50", false, 0, false, 0},
        {"", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        int port = -7, node = -7;
        EXPECT_EQ(ReadPort(std::string_view(c.text), port), c.port);
        EXPECT_EQ(port, c.port ? c.portValue : -7);
        EXPECT_EQ(ReadNode(std::string_view(c.text), node), c.node);
        EXPECT_EQ(node, c.node ? c.nodeValue : -7);
    }
}

struct AddressCase
{
    const char* text;
    bool v4;          // a dotted IPv4 address
    const char* v6;   // what ReadIPAddress holds, as text; nullptr: refused
};

const AddressCase s_Addresses[] = {
    {"0.0.0.0", true, "::ffff:0.0.0.0"},
    {"192.168.1.10", true, "::ffff:192.168.1.10"},
    {"255.255.255.255", true, "::ffff:255.255.255.255"},
    {"300.1.2.3", false, nullptr},        // no 44.1.2.3
    {"1.2.3.256", false, nullptr},        // no 1.2.3.0
    {"256.0.0.1", false, nullptr},
    {"-1.2.3.4", false, nullptr},         // no 255.2.3.4
    {"1.-2.3.4", false, nullptr},
    {"+1.2.3.4", false, nullptr},
    {"1.2.3.4junk", false, nullptr},      // no 1.2.3.4
    {"1.2.3.4 ", false, nullptr},
    {" 1.2.3.4", false, nullptr},
    {"1.2.3.4.5", false, nullptr},
    {"1.2.3", false, nullptr},
    {"1.2..3", false, nullptr},
    {"127.1", false, nullptr},            // the old short form
    {"010.0.0.1", false, nullptr},        // the old octal form
    {"0x7f.0.0.1", false, nullptr},
    {"4294967297.1.1.1", false, nullptr},
    {"1.2.3.00004", false, nullptr},
    {"", false, nullptr},
    {"::1", false, "::1"},
    {"fe80::1", false, "fe80::1"},
    {"::ffff:10.0.0.1", false, "::ffff:10.0.0.1"},
    {"::ffff:300.0.0.1", false, nullptr},
    {"::ffff:10.0.0.1x", false, nullptr},
    {"fe80::1%eth0", false, nullptr},
    {"[::1]", false, nullptr},
    {"::1 ", false, nullptr},
    {"12345::1", false, nullptr},
    {"localhost", false, nullptr},
};

TEST(ValueText, AddressesAreReadWholeOrRefused)
{
    for (const AddressCase& c : s_Addresses) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        std::uint32_t v4 = 0xDEADBEEFu;
        EXPECT_EQ(ReadIPv4(std::string_view(c.text), v4), c.v4);
        if (c.v4) {
            in_addr expect{};
            ASSERT_EQ(inet_pton(AF_INET, c.text, &expect), 1);
            EXPECT_EQ(v4, expect.s_addr) << "the first part in the lowest byte";
        } else {
            EXPECT_EQ(v4, 0xDEADBEEFu);
        }
        in6_addr a{};
        a.s6_addr[0] = 0x42;
        const bool read = ReadIPAddress(std::string_view(c.text), a);
        EXPECT_EQ(read, c.v6 != nullptr);
        if (c.v6 != nullptr) {
            char buf[INET6_ADDRSTRLEN] = {};
            ASSERT_NE(inet_ntop(AF_INET6, &a, buf, sizeof buf), nullptr);
            EXPECT_STREQ(buf, c.v6);
        } else {
            EXPECT_EQ(a.s6_addr[0], 0x42);
        }
        // The bus structure's own address reads the same texts and wraps none of them.
        CIpAddr ip;
        EXPECT_EQ(ip.SetString(c.text), c.v4);
        EXPECT_EQ(ip.m_Value, c.v4 ? v4 : 0u);
    }
}

// Numbers joined by a separator, as settings keep a placement or column widths: the leading
// ones read whole, the first that is none ends the reading, and the parts are counted.
TEST(ValueText, ListsOfNumbersAreReadWholeUpToTheFirstThatIsNone)
{
    struct Case
    {
        const char* text;
        int read;
        size_t fields;
    };
    const Case cases[] = {
        {"1,2,3,4", 4, 4},           {"1,2,3", 3, 3},         {"1,2,x,4", 2, 4},
        {"1,2,3,4,5", 4, 5},         {"", 0, 1},              {"1,,3", 1, 3},
        {"1,4294967297,3", 1, 3},    {"1, 2", 1, 2},          {"-1,2", 0, 2},
        {"32767,0", 2, 2},           {"32768,0", 0, 2},       {"99999999999999999999,1", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int out[4] = {-7, -7, -7, -7};
        size_t fields = 0;
        EXPECT_EQ(ReadNumbers(c.text, ',', 0, 32767, out, 4, &fields), c.read);
        EXPECT_EQ(fields, c.fields);
        for (int i = c.read; i < 4; ++i)
            EXPECT_EQ(out[i], -7) << "the rest left as it was";
    }
}

TEST(ValueText, TimesOfDayAreReadWithinTheirParts)
{
    struct Case
    {
        const char* text;
        bool read;
    };
    const Case cases[] = {{"00:00:00", true},  {"23:59:59", true},  {"7:5:3", true},     {"24:00:00", false},
                          {"12:60:00", false}, {"12:00:60", false}, {"-1:00:00", false}, {"12:00", false},
                          {"12:00:00:00", false}, {"12:00:00x", false}, {"4294967308:00:00", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int h = -1, m = -1, s = -1;
        EXPECT_EQ(ReadTimeOfDay(c.text, h, m, s), c.read);
        if (!c.read) {
            EXPECT_EQ(h + m + s, -3) << "the parts as they were";
        }
    }
}

TEST(ValueText, BoundedTextsAreValidShortAndPlain)
{
    struct Case
    {
        std::string text;
        size_t max;
        bool read;
    };
    const Case cases[] = {
        {"", 0, true},
        {"abc", 3, true},
        {"abcd", 3, false},
        {"\xd0\xb0\xd0\xb1\xd0\xb2", 3, true},   // three Cyrillic letters are three characters
        {"\xd0\xb0\xd0\xb1\xd0\xb2", 2, false},
        {"abc\xff\xfe", 100, false},
        {"\xd0", 100, false},                    // cut inside a character
        {"\xc0\xaf", 100, false},                // overlong
        {"\xed\xa0\x80", 100, false},            // a surrogate
        {"\xf4\x90\x80\x80", 100, false},        // past the last code point
        {"a\nb", 100, false},
        {"a\tb", 100, false},
        {std::string("a\0b", 3), 100, false},
        {"a\x7f", 100, false},
        {"\xc2\x85", 100, false},                // a control character of the second range
        {"\xf0\x9f\x98\x80", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " in " + std::to_string(c.max));
        std::string out = "kept";
        EXPECT_EQ(ReadBoundedText(c.text, c.max, out), c.read);
        EXPECT_EQ(out, c.read ? c.text : std::string("kept"));
    }
}

}  // namespace

// A key's text is its bytes' digits, whole: a pair is never read as its leading digit ("1g"
// as 1) or as a sign and a digit ("-1" as 0xFF).
TEST(ValueText, HexBytesAreReadWholeOrRefused)
{
    const struct
    {
        const char* text;
        bool read;
        unsigned char bytes[3];
    } rows[] = {
        {"00FF7a", true, {0x00, 0xFF, 0x7A}}, {"abcdef", true, {0xAB, 0xCD, 0xEF}}, {"00FF7", false, {}},
        {"00FF7a0", false, {}},               {"-1FF7a", false, {}},                {"1gFF7a", false, {}},
        {" 0FF7a", false, {}},                {"0x0102", false, {}},                {"", false, {}},
    };
    for (const auto& r : rows) {
        unsigned char out[3] = {9, 9, 9};
        EXPECT_EQ(ReadHexBytes(r.text, out, 3), r.read) << r.text;
        const unsigned char* want = r.read ? r.bytes : reinterpret_cast<const unsigned char*>("\x09\x09\x09");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), std::string(reinterpret_cast<const char*>(want), 3))
            << r.text;
    }
}
