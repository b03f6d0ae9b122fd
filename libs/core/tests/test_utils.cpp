// Address, path, URL and text helpers, and the string-table reader of 16-bit resources.
#include "base/Utils.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A failed parse marks the test failed and names the text, but the helper still returns an
// address, because gtest's fatal ASSERT macros can't be used in a function that returns a value.
in6_addr V6(const char* text)
{
    in6_addr a{};
    EXPECT_EQ(inet_pton(AF_INET6, text, &a), 1) << text;
    return a;
}

int V4(const char* text)
{
    in_addr a{};
    EXPECT_EQ(inet_pton(AF_INET, text, &a), 1) << text;
    int raw;
    std::memcpy(&raw, &a.s_addr, 4);
    return raw;
}

} // namespace

// ---- addresses ----

TEST(Utils, AddressConstruction)
{
    EXPECT_TRUE(isEqIPv6(ToIPv6(V4("10.0.0.5")), V6("::ffff:10.0.0.5")));
    EXPECT_TRUE(isEqIPv6(LocalHostIPv6(), V6("::1")));
    EXPECT_TRUE(isEqIPv6(NulIPv6(), V6("::")));
    in6_addr a = V6("fe80::1");
    ClearIPv6(a);
    EXPECT_TRUE(isEqIPv6(a, V6("::")));
    // The two differ in their last byte only, so a comparison that stopped early would call them
    // equal.
    EXPECT_FALSE(isEqIPv6(V6("fe80::1"), V6("fe80::2")));
}

TEST(Utils, IsNulIPv6)
{
    EXPECT_TRUE(isNulIPv6(V6("::")));
    EXPECT_TRUE(isNulIPv6(V6("::ffff:0.0.0.0")));
    EXPECT_FALSE(isNulIPv6(V6("::1")));
    EXPECT_FALSE(isNulIPv6(V6("::ffff:0.0.0.1")));
    EXPECT_FALSE(isNulIPv6(V6("0:0:0:0:0:fffe::")));
}

TEST(Utils, AddressTextForms)
{
    // The log form keeps the mapped prefix; the form a person reads gives IPv4 as IPv4.
    struct Case {
        const char* in;
        const char* addr; // IPv6ToStr of IP6FromStr(in)
        const char* user; // IPv6ToUserStr of it
    } cases[] = {
        {"192.168.1.10", "::ffff:192.168.1.10", "192.168.1.10"},
        {"127.0.0.1", "::ffff:127.0.0.1", "127.0.0.1"},
        {"fe80::1", "fe80::1", "fe80::1"},
        {"::ffff:10.0.0.5", "::ffff:10.0.0.5", "10.0.0.5"},
        {"::ffff:0.0.0.0", "::ffff:0.0.0.0", "0.0.0.0"},
        {"::1", "::1", "::1"},
        {"::7f00:1", "::127.0.0.1", "::127.0.0.1"},  // IPv4-compatible, not mapped
        {"FD00:0:0::5", "fd00::5", "fd00::5"},
        {"lift-server.local", "::", "::"},
        {"", "::", "::"},
        {"10.0.0", "::", "::"},
        {"10.0.0.256", "::", "::"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IPv6ToStr(IP6FromStr(c.in)), c.addr) << c.in;
        EXPECT_EQ(IPv6ToUserStr(IP6FromStr(c.in)), c.user) << c.in;
        // Starts as an address no row uses, so that a failed parse that wrote to its output would
        // show.
        in6_addr kept = V6("fd00::77");
        // A row whose addr is "::" stands for text that does not parse. This holds only while no
        // row has a valid "::" as its input; such a row would need a separate flag.
        EXPECT_EQ(IP6FromStr(c.in, kept), std::string(c.addr) != "::") << c.in;
        if (std::string(c.addr) == "::") {
            EXPECT_EQ(IPv6ToStr(kept), "fd00::77") << c.in;
        }
    }

    // The bar parts address and port because an IPv6 address is itself full of colons; the spaces
    // at both ends belong to the text.
    EXPECT_EQ(IPv6PortToStr(V6("::1"), 80), " ::1|80 ");
    EXPECT_EQ(IPv6PortToStr(ToIPv6(V4("10.0.0.5")), 4996), " ::ffff:10.0.0.5|4996 ");
    EXPECT_EQ(IPv6ToStrW(V6("fe80::1")), L"fe80::1");
    EXPECT_EQ(IPv6PortToStrW(V6("::"), 0), L" ::|0 ");
    // Lines about a sender name it as a person reads the address.
    EXPECT_EQ(IPv6PortToUserStrW(ToIPv6(V4("10.0.0.5")), 4996), L" 10.0.0.5|4996 ");
    EXPECT_EQ(IPv6PortToUserStrW(V6("::1"), 80), L" ::1|80 ");
    EXPECT_EQ(IPv6ToUserStrW(ToIPv6(V4("127.0.0.2"))), L"127.0.0.2");
}

TEST(Utils, CloseSocket)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Keep clear of descriptor 0, which CloseSocket leaves alone (stdin may be closed).
    const int fds[2] = {fcntl(pair[0], F_DUPFD, 3), fcntl(pair[1], F_DUPFD, 3)};
    // The duplicates refer to the same sockets, so the originals must go: with pair[0] still open,
    // the read below would wait for data instead of seeing the end.
    close(pair[0]);
    close(pair[1]);
    ASSERT_GE(fds[0], 3);
    ASSERT_GE(fds[1], 3);
    // CloseSocket changes the variable it is given, so it gets a copy; fds[0] keeps the number for
    // the check that the descriptor is really closed.
    int s = fds[0];
    CloseSocket(s);
    EXPECT_EQ(s, -1);
    // Cleared first so that EBADF can only come from the fcntl below.
    errno = 0;
    EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    char c;
    EXPECT_EQ(read(fds[1], &c, 1), 0); // the peer sees the end
    CloseSocket(s);                    // a second call does nothing
    EXPECT_EQ(s, -1);
    close(fds[1]);

    // The test may be run with stdin closed, so its state is noted and compared afterwards rather
    // than taken to be open.
    const bool stdinOpen = fcntl(0, F_GETFD) != -1;
    int zero = 0, neg = -1;
    CloseSocket(zero);
    CloseSocket(neg);
    // A closed socket's variable becomes -1; this one stays 0, which shows that the call passed it
    // over.
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(neg, -1);
    EXPECT_EQ(fcntl(0, F_GETFD) != -1, stdinOpen); // descriptor 0 is left as it was
}

// ---- paths and URLs ----

TEST(Utils, SplitPath)
{
    // The directory runs through the last slash, and the extension starts at the last dot after
    // it, dot included. So "b.tar.gz" gives "b.tar" and ".gz", the dot in "/a.b/c" does not count,
    // and ".hidden" is all extension. In each row the three parts joined give the path again.
    struct Case {
        const char *path, *dir, *name, *ext;
    } cases[] = {
        {"/etc/a/b.xml", "/etc/a/", "b", ".xml"},
        {"b.tar.gz", "", "b.tar", ".gz"},
        {"dir/.hidden", "dir/", "", ".hidden"},
        {"./file", "./", "file", ""},
        {"/a.b/c", "/a.b/", "c", ""},
        {"dir/", "dir/", "", ""},
        {"", "", "", ""},
        {"plain", "", "plain", ""},
        {"/", "/", "", ""},
        {"name.", "", "name", "."},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so a part that should be empty has to be written and not just left
        // alone.
        std::string dir = "x", name = "x", ext = "x";
        splitpath(c.path, dir, name, ext);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(Utils, SplitURLParts)
{
    // The result tells the scheme: 1 for "http", 2 for "https", 0 for another or none, with case
    // counting ("HTTP" gives 0). Brackets are taken off an IPv6 host even when the closing one is
    // missing, a query stays in the path, and the port is plain text that nobody checks for
    // digits.
    struct Case {
        const char* url;
        int result;
        const char *scheme, *host, *port, *path;
    } cases[] = {
        {"https://[fd00::5]:8443/a/b", 2, "https", "fd00::5", "8443", "/a/b"},
        {"10.0.0.1:80", 0, "", "10.0.0.1", "80", ""},
        {"http://server/cfg?x=1", 1, "http", "server", "", "/cfg?x=1"},
        {"http://server", 1, "http", "server", "", ""},
        {"ftp://h:21/f", 0, "ftp", "h", "21", "/f"},
        {"HTTP://h", 0, "HTTP", "h", "", ""},
        {"", 0, "", "", "", ""},
        {"https://[::1]/", 2, "https", "::1", "", "/"},
        {"https://h:/", 2, "https", "h", "", "/"},
        {"http://h:port", 1, "http", "h", "port", ""},
        {"https://[fd00::5", 2, "https", "fd00::5", "", ""},
    };
    for (const auto& c : cases) {
        char scheme[16] = "?", host[64] = "?", port[8] = "?", path[32] = "?";
        EXPECT_EQ(splitURL(c.url, scheme, sizeof scheme, host, sizeof host, port, sizeof port, path, sizeof path),
                  c.result)
            << c.url;
        EXPECT_STREQ(scheme, c.scheme) << c.url;
        EXPECT_STREQ(host, c.host) << c.url;
        EXPECT_STREQ(port, c.port) << c.url;
        EXPECT_STREQ(path, c.path) << c.url;
    }
}

TEST(Utils, SplitURLBufferLimitsAndNullBuffers)
{
    char path[4] = "?", host[8] = "?";
    // A four-character path needs five bytes.
    EXPECT_EQ(splitURL("http://h/abc", nullptr, 0, host, sizeof host, nullptr, 0, path, sizeof path), -1);
    // The part that did not fit is left as an empty text, not cut short to "/ab".
    EXPECT_STREQ(path, "");
    char path5[5];
    EXPECT_EQ(splitURL("http://h/abc", nullptr, 0, host, sizeof host, nullptr, 0, path5, sizeof path5), 1);
    EXPECT_STREQ(path5, "/abc");
    EXPECT_STREQ(host, "h");

    // Five bytes hold "http" and its zero; "https" needs six.
    char scheme[5];
    EXPECT_EQ(splitURL("https://h", scheme, sizeof scheme, nullptr, 0, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(splitURL("http://h", scheme, sizeof scheme, nullptr, 0, nullptr, 0, nullptr, 0), 1);
    EXPECT_STREQ(scheme, "http");

    // Parts copied before the failing one stay.
    char port[3];
    // Three bytes cannot hold "8080" and its zero, so the port is the part that fails here, while
    // path2 has room to spare.
    char path2[8];
    EXPECT_EQ(splitURL("http://host:8080/p", nullptr, 0, host, sizeof host, port, sizeof port, path2,
                       sizeof path2),
              -1);
    EXPECT_STREQ(path2, "/p");
    // The host held "h" from the call above, so the empty text shows that a failing call clears
    // it.
    EXPECT_STREQ(host, "");
    EXPECT_EQ(splitURL("http://averylonghost/p", nullptr, 0, host, sizeof host, nullptr, 0, nullptr, 0), -1);
    // A bracketed host is held to the same limit: 13 characters and a zero do not fit in 8 bytes.
    EXPECT_EQ(splitURL("http://[averylonghost]/p", nullptr, 0, host, sizeof host, nullptr, 0, nullptr, 0), -1);

    // Nothing wanted: only the scheme is reported; a null URL is an empty one.
    EXPECT_EQ(splitURL("https://[::1]:1/x", nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), 2);
    EXPECT_EQ(splitURL(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), 0);
    // A buffer given with size 0 cannot hold anything, not even the empty text.
    char none[1] = {'z'};
    // A null buffer means the part is not wanted; a real one of size 0 is wanted but too small, so
    // the call fails and must not touch the byte.
    EXPECT_EQ(splitURL("http://h", none, 0, nullptr, 0, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(none[0], 'z');
}

// ---- text ----

TEST(Utils, Trim)
{
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
    // Only spaces are trimmed. Tabs and line ends stay, and they also stop the trimming, as in the
    // next line.
    EXPECT_EQ(Trim("\tx \n"), "\tx \n");
    EXPECT_EQ(Trim(" \tx\t "), "\tx\t");
}

TEST(Utils, ParseString)
{
    // The delimiter is matched as a whole, so ", " does not split "a,b". Each delimiter found adds
    // a part, even an empty one: ";" gives two. An empty text gives no parts at all, and an empty
    // delimiter gives the text whole.
    struct Case {
        const char *text, *delim;
        std::vector<std::string> parts;
    } cases[] = {
        {"a;b;;c", ";", {"a", "b", "", "c"}},
        {"a, b", ", ", {"a", "b"}},
        {"a;", ";", {"a", ""}},
        {";", ";", {"", ""}},
        {"abc", ";", {"abc"}},
        {"", ";", {}},
        {"a,b, c", ", ", {"a,b", "c"}},
        {"x::y:z", "::", {"x", "y:z"}},
        {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) {
        // An old entry that must be gone afterwards: the parts replace the vector's contents and
        // are not added to them.
        std::vector<std::string> parts{"stale"};
        EXPECT_EQ(ParseString(c.text, c.delim, parts), c.parts.size()) << c.text;
        EXPECT_EQ(parts, c.parts) << c.text;
    }
}

// ---- string tables of 16-bit resources ----

namespace {

using Bytes = std::vector<unsigned char>;

// Appends one record: a 12-byte head, then the data. Byte 0 marks a numeric type, held in bytes
// 1-2; byte 3 marks a numeric name, held in bytes 4-5; bytes 8-11 give the data size, low byte
// first, so 20 bytes of data are written as 14 00 00 00. The tests of broken records patch bytes
// 0, 8 and 9, so they depend on this layout.
void AddRecord(Bytes& out, unsigned type, unsigned name, const Bytes& data)
{
    const Bytes head = {0xFF,
                        static_cast<unsigned char>(type),
                        static_cast<unsigned char>(type >> 8),
                        0xFF,
                        static_cast<unsigned char>(name),
                        static_cast<unsigned char>(name >> 8),
                        0x30,
                        0x10,
                        static_cast<unsigned char>(data.size()),
                        static_cast<unsigned char>(data.size() >> 8),
                        static_cast<unsigned char>(data.size() >> 16),
                        static_cast<unsigned char>(data.size() >> 24)};
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), data.begin(), data.end());
}

// Each string is one length byte and its characters, with no zero after it. The length is cut to a
// byte, so a string must stay under 256 characters. An id is found by counting: string i of block
// n has id (n - 1) * 16 + i, so id 17 is string 1 of block 2.
Bytes Block(const std::vector<std::string>& strings)
{
    Bytes d;
    for (const auto& s : strings) {
        d.push_back(static_cast<unsigned char>(s.size()));
        d.insert(d.end(), s.begin(), s.end());
    }
    return d;
}

// A resource file image: an icon-like record, block 1 (ids 0..15), a dialog record,
// block 2 (ids 16..31) with an empty entry, and a short block 3.
Bytes Fixture()
{
    Bytes r;
    AddRecord(r, 3, 1, Bytes(20, 0x55));
    std::vector<std::string> b1(16);
    for (int i = 0; i < 16; ++i)
        b1[i] = "s" + std::to_string(i);
    AddRecord(r, 6, 1, Block(b1));
    // Has the name of block 2 but another type, and comes before it: a reader that matched names
    // alone would look for ids 16 to 31 here.
    AddRecord(r, 5, 2, Block({"not a string table"}));
    // Four strings only, so ids 20 to 31 belong to this block but lie past its end. The last one
    // has bytes above 0x7F, which must come through unchanged.
    AddRecord(r, 6, 2, Block({"sixteen", "seventeen!", "", "\xCF\xF3\xF1\xEA"}));
    AddRecord(r, 6, 3, Block({"thirty-two"}));
    return r;
}

std::string Load(Bytes& res, unsigned short id, unsigned long size = 64)
{
    // One byte more than LoadString is told of, as a guard behind the buffer.
    std::vector<char> buf(size + 1, '#');
    const unsigned long n = LoadString(buf.data(), size, res.data(), res.data() + res.size(), id);
    EXPECT_LE(n, size);
    EXPECT_EQ(buf[size], '#'); // nothing written past the given size
    // Built from the returned count, as no zero ends the copied text.
    return std::string(buf.data(), n);
}

} // namespace

TEST(Utils, LoadStringFindsIdsInTheirBlocks)
{
    // Ids that give an empty text do so for different reasons: 18 is an empty entry, 20 and 33 lie
    // past the last string of their blocks, and 500 would be in block 32, which the image does not
    // have.
    Bytes res = Fixture();
    struct Case {
        unsigned short id;
        const char* text;
    } cases[] = {
        {0, "s0"},         {15, "s15"},         {16, "sixteen"}, {17, "seventeen!"},
        {18, ""},          {19, "\xCF\xF3\xF1\xEA"}, {20, ""},        {32, "thirty-two"},
        {33, ""},          {500, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Load(res, c.id), c.text) << c.id;

    // Copies min(length, size) bytes without a terminating zero.
    EXPECT_EQ(Load(res, 17, 3), "sev");
    // Ten bytes are just the length of the text: no room is needed for a zero.
    EXPECT_EQ(Load(res, 17, 10), "seventeen!");
    char one = '#';
    EXPECT_EQ(LoadString(&one, 0, res.data(), res.data() + res.size(), 17), 0u);
    EXPECT_EQ(one, '#');
}

TEST(Utils, LoadStringStopsAtForeignOrBrokenRecords)
{
    // A record without the numeric-type marker ends the walk.
    Bytes res;
    AddRecord(res, 6, 1, Block({"first"}));
    Bytes bad;
    AddRecord(bad, 6, 2, Block({"behind"}));
    // Type, name and data stay valid, so only the marker can be why id 16 is not found.
    bad[0] = 0x00;
    res.insert(res.end(), bad.begin(), bad.end());
    EXPECT_EQ(Load(res, 0), "first");
    EXPECT_EQ(Load(res, 16), "");

    // A record claiming more data than there is ends the walk without reading past the end.
    Bytes big;
    AddRecord(big, 6, 1, Block({"abc"}));
    // The two low bytes of the size: the record now claims 65535 bytes of data where 4 follow.
    big[8] = 0xFF;
    big[9] = 0xFF;
    EXPECT_EQ(Load(big, 0), "");

    // A string whose length runs past its block is not copied.
    Bytes cut;
    // The second string claims 40 characters with one left. The first, whole one must still be
    // found.
    AddRecord(cut, 6, 1, Bytes{2, 'o', 'k', 40, 'x'});
    EXPECT_EQ(Load(cut, 0), "ok");
    EXPECT_EQ(Load(cut, 1), "");
}

TEST(Utils, LoadStringNeverReadsOutsideItsInput)
{
    // Every prefix of a valid image, and random mutations of it, in a buffer of exactly
    // that size (the sanitizer build catches any stray read).
    const Bytes good = Fixture();
    for (size_t n = 0; n <= good.size(); ++n) {
        Bytes part(good.begin(), good.begin() + n);
        // One id from each of the three string blocks, so the cut falls before, inside and after
        // the block looked for.
        for (unsigned short id : {0, 17, 32})
            (void)Load(part, id);
    }
    // A fixed seed gives the same mutations every run, so a failure can be repeated.
    std::mt19937 rng(1);
    for (int round = 0; round < 2000; ++round) {
        Bytes m = good;
        for (int k = 0; k < 4; ++k)
            m[rng() % m.size()] = static_cast<unsigned char>(rng());
        // The added 1 lets the length be anything from 0 to the full size, so some images are
        // mutated but not cut.
        m.resize(rng() % (m.size() + 1));
        (void)Load(m, static_cast<unsigned short>(rng() % 64));
    }
}
