// DBString: encodings (UTF-8, CP1251, 16-bit units) with their limits,
// formatting limits, splitting, joining, searching, editing and comparison; DBRareString,
// the text that holds storage only while it is not empty.
#include "text/DBRareString.h"
#include "text/DBString.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Turns bytes into text such as "D0 9F", so a failed comparison shows which byte differs even
// where the bytes are not printable.
std::string HexBytes(const std::string& s)
{
    std::string out;
    // Room for two hex digits, the blank and the terminating NUL.
    char buf[4];
    // The bytes must be taken as unsigned: where char is signed, 0xC3 would be widened to FFFFFFC3
    // and snprintf would cut it to "FFF".
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    // Drops the blank after the last byte. The check is needed because pop_back on an empty string
    // is undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

// The counterpart of HexBytes for wide text: at least four digits for a character, more where the
// value needs them.
std::string HexChars(const std::wstring& s)
{
    std::string out;
    // The longest item is wchar_t(-1), which prints as "U+FFFFFFFF " with 11 characters, plus the
    // terminating NUL.
    char buf[12];
    for (wchar_t c : s) {
        std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

// Copies the pieces to std::wstring, whose == compares the full length. A comparison of DBString
// objects ends at the first NUL and could miss a difference behind it.
std::vector<std::wstring> Plain(const std::vector<DBString>& v) { return {v.begin(), v.end()}; }

}  // namespace

// ---------------------------------------------------------------------------
// UTF-8

TEST(DBStringUtf8, ValidTextsRoundTripByteExact)
{
    // The rows sit on the edges of the encoded lengths: U+007F/U+0080, U+07FF/U+0800 and
    // U+FFFF/U+10000, then both sides of the surrogate gap (U+D7FF, U+E000) and the highest code
    // point, U+10FFFF. For example C2 80 decodes as (0x02 << 6) | 0x00 = 0x80. Literals are split
    // where the next letter or digit would be read as part of the hex escape.
    const struct {
        const char* utf8;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\x7F", L"\x7F"},
        {"\xC2\x80", L"\x80"},
        {"\xDF\xBF", L"\x7FF"},
        {"\xE0\xA0\x80", L"\x800"},
        {"\xED\x9F\xBF", L"\xD7FF"},
        {"\xEE\x80\x80", L"\xE000"},
        {"\xEF\xBF\xBF", L"\xFFFF"},
        {"\xF0\x90\x80\x80", L"\x10000"},
        {"\xF0\x9F\x98\x80", L"\x1F600"},
        {"\xF4\x8F\xBF\xBF", L"\x10FFFF"},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", L"\x041F\x0440\x0438\x0432\x0435\x0442"},
        {"\xE2\x84\x96" "5", L"\x2116" L"5"},
    };
    for (const auto& c : cases) {
        // The pointer and the std::string constructor must decode alike; the third check encodes
        // the wide text again and expects the very same bytes.
        EXPECT_EQ(c.wide, std::wstring(DBString(c.utf8))) << HexBytes(c.utf8);
        EXPECT_EQ(c.wide, std::wstring(DBString(std::string(c.utf8)))) << HexBytes(c.utf8);
        EXPECT_EQ(HexBytes(c.utf8), HexBytes(DBString(c.wide).ToStr())) << HexChars(c.wide);
    }
}

TEST(DBStringUtf8, InvalidInputGivesMarker)
{
    // One bad sequence spoils the whole operand: "ab\xC3" gives just the marker, without the good
    // "ab" in front. The overlong rows carry values that have a shorter form, for example C0 AF is
    // (0 << 6) | 0x2F, the code of '/'.
    const char* bad[] = {
        "\xC3",                  // cut two-byte sequence
        "ab\xC3",                // cut at the end after good text
        "\x80",                  // stray continuation byte
        "a\xBF" "b",             // stray continuation in the middle
        "\xC0\xAF",              // overlong '/'
        "\xC1\xBF",              // overlong
        "\xE0\x80\xAF",          // overlong three-byte
        "\xF0\x80\x80\xAF",      // overlong four-byte
        "\xED\xA0\x80",          // surrogate U+D800
        "\xED\xBF\xBF",          // surrogate U+DFFF
        "\xF4\x90\x80\x80",      // U+110000
        "\xF5\x80\x80\x80",      // lead byte beyond the range
        "\xFF",                  //
        "\xE2\x82",              // cut three-byte sequence
        "\xF0\x9F\x98",          // cut four-byte sequence
        "\xE2" "a" "\xAC",       // continuation replaced by ASCII
    };
    for (const char* b : bad) {
        EXPECT_EQ(L"?utf-32?", std::wstring(DBString(b))) << HexBytes(b);
        EXPECT_EQ(L"?utf-32?", std::wstring(DBString(std::string(b)))) << HexBytes(b);
        // Appending and concatenating decode the narrow operand on its own, so the marker replaces
        // that operand only and the text already held stays.
        DBString s(L"x");
        s += b;
        EXPECT_EQ(L"x?utf-32?", std::wstring(s)) << HexBytes(b);
        EXPECT_EQ(L"y?utf-32?", std::wstring(DBString(L"y") + b)) << HexBytes(b);
        EXPECT_EQ(L"?utf-32?y", std::wstring(b + DBString(L"y"))) << HexBytes(b);
    }
}

TEST(DBStringUtf8, NullAndEmbeddedNul)
{
    // A null narrow pointer counts as empty text, both when constructing and when appending.
    EXPECT_TRUE(DBString(static_cast<const char*>(nullptr)).empty());
    DBString s(L"ab");
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(L"ab", std::wstring(s));

    // A std::string is decoded up to its first NUL byte, so bad bytes behind it
    // do not matter.
    const std::string withNul("ok\0\xFF", 4);
    EXPECT_EQ(L"ok", std::wstring(DBString(withNul)));
    // Appending follows the same rule as constructing: only "ok" is added, and the 0xFF byte
    // behind the NUL brings no marker.
    s += withNul;
    EXPECT_EQ(L"abok", std::wstring(s));
}

TEST(DBStringUtf8, UnencodableCharacterGivesMarker)
{
    // Values that UTF-8 has no form for: above U+10FFFF, the first and the last surrogate, and a
    // wchar_t with all bits set. As in decoding, the good characters beside them are lost too, but
    // the marker is "?utf-8?" here and "?utf-32?" there.
    const std::wstring bad[] = {
        std::wstring(L"a") + wchar_t(0x110000),
        std::wstring(1, wchar_t(0xD800)) + L"b",
        std::wstring(L"ok") + wchar_t(0xDFFF),
        std::wstring(1, wchar_t(-1)),
    };
    for (const auto& w : bad)
        EXPECT_EQ("?utf-8?", DBString(w).ToStr()) << HexChars(w);
}

// ---------------------------------------------------------------------------
// 16-bit units

TEST(DBStringU16, OneUnitPerCharacter)
{
    // The closing zero ends the text for the constructor that takes only a pointer. D83D DE00
    // would be the single character U+1F600 in UTF-16; here it stays two characters, so the text
    // has five.
    const char16_t units[] = {u'A', 0x0416, 0xD83D, 0xDE00, 0xFFFF, 0};
    const DBString s(units);
    // Surrogates are not combined: each unit is one character.
    EXPECT_EQ((std::wstring{L'A', 0x0416, 0xD83D, 0xDE00, 0xFFFF}), std::wstring(s));
    EXPECT_EQ(std::u16string(units), s.ToU16());

    // With a count no terminator is needed: just the first two units are read.
    EXPECT_EQ((std::wstring{L'A', 0x0416}), std::wstring(DBString(units, 2)));
    // A counted text may hold zero units.
    const char16_t withZero[] = {u'a', 0, u'b'};
    // The constructor without a count would end at the zero and give one character.
    EXPECT_EQ(3u, DBString(withZero, 3).size());

    EXPECT_TRUE(DBString(static_cast<const char16_t*>(nullptr)).empty());
    // Null wins over a positive count, and a count of zero or below gives empty text. A negative
    // count must not reach a size type, where it would turn into a huge length.
    EXPECT_TRUE(DBString(static_cast<const char16_t*>(nullptr), 5).empty());
    EXPECT_TRUE(DBString(units, 0).empty());
    EXPECT_TRUE(DBString(units, -1).empty());
}

TEST(DBStringU16, KeepsLowSixteenBits)
{
    // Characters above U+FFFF are not split into surrogate pairs but lose their high bits: 0x1F600
    // & 0xFFFF is 0xF600, and 0x10FFFF becomes 0xFFFF. Such text does not survive a trip through
    // ToU16.
    const DBString s(std::wstring{wchar_t(0x1F600), wchar_t(0x10FFFF), L'z'});
    EXPECT_EQ((std::u16string{0xF600, 0xFFFF, u'z'}), s.ToU16());
    EXPECT_TRUE(DBString().ToU16().empty());
}

// ---------------------------------------------------------------------------
// CP1251

namespace {

// The upper half of Windows code page 1251; 0x98 is not defined.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    // C0..FF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

TEST(DBStringCp1251, CodePageTableBothWays)
{
    // Every defined byte, in two runs that stay under the 127-character limit.
    for (int base : {0x80, 0xC0}) {
        std::string bytes;
        std::wstring wide;
        for (int b = base; b < base + 64; ++b) {
            // The zero entry marks the undefined byte 0x98. It has to be left out because
            // FromCP1251 stops there, and the rest of the run, 0x99 to 0xBF, would be missing from
            // the result. The first run therefore has 63 characters and the second 64.
            if (kCp1251High[b - 0x80] == 0)
                continue;
            bytes.push_back(static_cast<char>(b));
            wide.push_back(static_cast<wchar_t>(kCp1251High[b - 0x80]));
        }
        DBString s;
        s.FromCP1251(bytes.c_str());
        EXPECT_EQ(HexChars(wide), HexChars(s));
        EXPECT_EQ(HexBytes(bytes), HexBytes(DBString(wide).ToCP1251()));
    }
    // The lower half is ASCII.
    std::string ascii;
    // Starts at 1 because a NUL would end the text. These bytes enter through the UTF-8
    // constructor, which reads ASCII unchanged.
    for (int b = 1; b < 0x80; ++b)
        ascii.push_back(static_cast<char>(b));
    EXPECT_EQ(ascii, DBString(ascii).ToCP1251());
}

TEST(DBStringCp1251, KnownWords)
{
    // The letters А to я lie in one run from 0xC0, so П (U+041F) is 0xC0 + 0x0F = 0xCF. Ё (A8) and
    // № (B9) in the next check lie outside that run and need the table.
    EXPECT_EQ("CF F0 E8 E2 E5 F2", HexBytes(DBString(L"Привет").ToCP1251()));
    EXPECT_EQ("A8 EB EA E0 20 B9 35", HexBytes(DBString(L"Ёлка №5").ToCP1251()));
    DBString s;
    s.FromCP1251("\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(L"Привет", std::wstring(s));
    EXPECT_EQ("", DBString().ToCP1251());
}

TEST(DBStringCp1251, ToCP1251StopsAndLimits)
{
    // Unlike ToStr, which gives a marker for the whole text, ToCP1251 keeps what it converted
    // before the character that does not fit. The lengths 1022, 1023 and 1024 stand on both sides
    // of the limit, and Cyrillic is limited by the same count since each letter takes one byte.
    const struct {
        std::wstring text;
        std::string expected;
    } cases[] = {
        // Conversion stops at the first character CP1251 cannot represent.
        {L"a\x4E2D" L"b", "a"},
        {L"\x4E2D" L"ab", ""},
        {std::wstring(L"\x0416\x0416") + wchar_t(0x110000) + L"z", "\xC6\xC6"},
        // A NUL inside the string ends the bytes.
        {std::wstring(L"ab\0cd", 5), "ab"},
        // At most 1,023 bytes come out.
        {std::wstring(1022, L'a'), std::string(1022, 'a')},
        {std::wstring(1023, L'a'), std::string(1023, 'a')},
        {std::wstring(1024, L'a'), std::string(1023, 'a')},
        {std::wstring(2000, L'a'), std::string(1023, 'a')},
        {std::wstring(2000, L'\x044F'), std::string(1023, '\xFF')},
    };
    for (const auto& c : cases) {
        const std::string got = DBString(c.text).ToCP1251();
        // The size is compared on its own so that a wrong limit shows as two numbers. The message
        // holds eight characters at most, as some texts are 2,000 long.
        EXPECT_EQ(c.expected.size(), got.size()) << HexChars(c.text.substr(0, 8));
        EXPECT_EQ(c.expected, got) << HexChars(c.text.substr(0, 8));
    }
}

TEST(DBStringCp1251, FromCP1251StopsAndLimits)
{
    // The limit of this direction is 127 characters, far below the 1,023 bytes of ToCP1251, so a
    // longer text does not come back whole.
    const struct {
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"", L""},
        // 0x98 is undefined: conversion stops in front of it.
        {"ab\x98" "cd", L"ab"},
        {"\x98", L""},
        // At most 127 characters come out.
        {std::string(126, 'x'), std::wstring(126, L'x')},
        {std::string(127, 'x'), std::wstring(127, L'x')},
        {std::string(128, 'x'), std::wstring(127, L'x')},
        {std::string(300, '\xC0'), std::wstring(127, L'\x0410')},
    };
    for (const auto& c : cases) {
        // Starts from other text to show that the result replaces it, also where nothing can be
        // converted, as with "\x98" alone.
        DBString s(L"old content");
        s.FromCP1251(c.bytes.c_str());
        EXPECT_EQ(c.expected.size(), s.size()) << HexBytes(c.bytes.substr(0, 8));
        EXPECT_EQ(c.expected, std::wstring(s)) << HexBytes(c.bytes.substr(0, 8));
    }
    // 300 distinct bytes: the result is exactly the first 127 of them.
    std::string mixed;
    std::wstring first;
    for (int i = 0; i < 300; ++i) {
        // Cycling letters show which part was kept, which a run of one letter could not. The last
        // one kept is at index 126: 126 % 26 = 22, the letter 'w'.
        const char c = static_cast<char>('a' + i % 26);
        mixed.push_back(c);
        if (i < 127)
            first.push_back(static_cast<wchar_t>(c));
    }
    DBString s;
    s.FromCP1251(mixed.c_str());
    EXPECT_EQ(first, std::wstring(s));
    // Null clears the text that the call before has left.
    s.FromCP1251(nullptr);
    EXPECT_TRUE(s.empty());
}

// ---------------------------------------------------------------------------
// MD5 text

namespace {

// A reference digest made by OpenSSL straight from bytes, in the form Md5Hash must give: two
// upper-case hex digits for each of the 16 bytes, 32 characters in all. The caller chooses the
// encoding by the bytes it passes.
std::wstring OpenSslMd5Text(const std::string& bytes)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // An EXPECT check, because the fatal ASSERT macros of GoogleTest can be used only in functions
    // that return void.
    EXPECT_EQ(1, EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_md5(), nullptr));
    std::wstring out;
    wchar_t buf[4];
    for (unsigned i = 0; i < n; ++i) {
        // The size given to swprintf counts wide characters, not bytes: two digits and the
        // terminator fit in four.
        std::swprintf(buf, 4, L"%02X", d[i]);
        out += buf;
    }
    return out;
}

}  // namespace

TEST(DBStringMd5Hash, DigestTextOfCp1251Bytes)
{
    // These two digests are written out, so they check Md5Hash without relying on the helper
    // above.
    EXPECT_EQ(L"D41D8CD98F00B204E9800998ECF8427E", std::wstring(DBString().Md5Hash()));
    EXPECT_EQ(L"900150983CD24FB0D6963F7D28E17F72", std::wstring(DBString(L"abc").Md5Hash()));

    // Cyrillic text is hashed over its CP1251 bytes, not its UTF-8 form.
    const DBString privet(L"Привет");
    const std::wstring hash = privet.Md5Hash();
    EXPECT_EQ(OpenSslMd5Text("\xCF\xF0\xE8\xE2\xE5\xF2"), hash);
    // This needs text outside ASCII: for "abc" the CP1251 and UTF-8 bytes are the same, and the
    // digests could not tell the encodings apart.
    EXPECT_NE(OpenSslMd5Text(privet.ToStr()), hash);
    EXPECT_EQ(OpenSslMd5Text("\xA8\xEB\xEA\xE0"), std::wstring(DBString(L"Ёлка").Md5Hash()));

    // A character outside CP1251 ends the hashed text.
    EXPECT_EQ(DBString(L"ab").Md5Hash(), DBString(L"ab\x4E2D" L"cd").Md5Hash());

    // The length and the digits hold for any of these inputs, also for U+4E2D, which leaves no
    // CP1251 bytes to hash.
    for (const wchar_t* text : {L"", L"пароль", L"Password1", L"\x4E2D"}) {
        const DBString h = DBString(text).Md5Hash();
        ASSERT_EQ(32u, h.size());
        EXPECT_EQ(std::wstring::npos, h.find_first_not_of(L"0123456789ABCDEF")) << h.ToStr();
    }
}

// ---------------------------------------------------------------------------
// Formatting

TEST(DBStringFormat, FormatsAndAppends)
{
    DBString s(L"old");
    // The format replaces the old text. %05.1f rounds 3.14159 to "3.1" and pads it with zeros to
    // five characters, "003.1"; %ls takes a wide string.
    s.Format(L"%d-%ls-%05.1f-%c", 42, L"Жук", 3.14159, 'x');
    EXPECT_EQ(L"42-Жук-003.1-x", std::wstring(s));
    s.AppendFormat(L"[%X]", 0xBEEFu);
    EXPECT_EQ(L"42-Жук-003.1-x[BEEF]", std::wstring(s));
    EXPECT_EQ(L"", std::wstring(s.Format(L"")));
}

TEST(DBStringFormat, OwnTextAsArgument)
{
    DBString s(L"abc");
    // The argument points into the string that is being changed. The output must be complete
    // before the string is touched, or the argument would be overwritten or freed while it is
    // read.
    s.Format(L"%ls!", s.c_str());
    EXPECT_EQ(L"abc!", std::wstring(s));
    // Appending has the same hazard: growing the string may move its storage and leave the
    // argument pointing at freed memory.
    s.AppendFormat(L"<%ls>", s.c_str());
    EXPECT_EQ(L"abc!<abc!>", std::wstring(s));
}

TEST(DBStringFormat, OutputIsCutAt32767Characters)
{
    // Widths on both sides of the limit. %*ls pads "end" on the left to the given width, so at
    // 32768 there are 32,765 blanks and the cut takes just the final 'd'.
    for (int width : {32766, 32767, 32768, 40000}) {
        const std::wstring full = std::wstring(width - 3, L' ') + L"end";
        DBString s;
        s.Format(L"%*ls", width, L"end");
        EXPECT_EQ(std::min<size_t>(full.size(), 32767), s.size()) << width;
        EXPECT_EQ(full.substr(0, 32767), std::wstring(s)) << width;
    }
    // The first 32,767 characters of a longer output are kept.
    std::wstring longArg;
    // Changing letters prove that the beginning is kept and not some other stretch of the same
    // length.
    for (int i = 0; i < 40000; ++i)
        longArg.push_back(static_cast<wchar_t>(L'a' + i % 26));
    DBString s;
    s.Format(L"%ls", longArg.c_str());
    EXPECT_EQ(longArg.substr(0, 32767), std::wstring(s));

    // AppendFormat cuts only the appended text.
    DBString t(L"head:");
    t.AppendFormat(L"%ls", longArg.c_str());
    // The limit holds for one formatted output, not for the string: this one ends up with 5 +
    // 32,767 = 32,772 characters.
    EXPECT_EQ(L"head:" + longArg.substr(0, 32767), std::wstring(t));
}

// ---------------------------------------------------------------------------
// Parse and join

TEST(DBStringParse, SplitsAtSeparator)
{
    // An empty piece is kept at the start and in the middle, but the empty rest behind the last
    // separator is dropped: "a;;" gives "a" and "", and ";;" gives two empty pieces, not three.
    // The separator counts as a whole text and not as a set of characters, so "a<b>c" is not split
    // at "<>".
    const struct {
        std::wstring text;
        const wchar_t* sep;
        std::vector<std::wstring> parts;
    } cases[] = {
        {L"", L";", {}},
        {L"x", L";", {L"x"}},
        {L"a;b", L";", {L"a", L"b"}},
        {L"a;b;", L";", {L"a", L"b"}},
        {L"a;;b", L";", {L"a", L"", L"b"}},
        {L";a", L";", {L"", L"a"}},
        {L"a;;", L";", {L"a", L""}},
        {L";", L";", {L""}},
        {L";;", L";", {L"", L""}},
        {L"one<>two<>three", L"<>", {L"one", L"two", L"three"}},
        {L"a<b>c", L"<>", {L"a<b>c"}},
        {L"улица, дом, ", L", ", {L"улица", L"дом"}},
        // The text ends at its first NUL.
        {std::wstring(L"a;b\0;c", 6), L";", {L"a", L"b"}},
        {std::wstring(L"\0a;b", 4), L";", {}},
    };
    for (const auto& c : cases) {
        // The vector starts with a stale element to show that Parse discards what was there; the
        // returned number is that of the new pieces.
        std::vector<DBString> out{DBString(L"stale")};
        const int n = DBString(c.text).Parse(c.sep, out);
        EXPECT_EQ(static_cast<int>(c.parts.size()), n) << HexChars(c.text);
        EXPECT_EQ(c.parts, Plain(out)) << HexChars(c.text);
    }
}

TEST(DBStringParse, EmptySeparatorEnds)
{
    std::vector<DBString> out;
    // An empty separator matches anywhere without using up text, so a loop that split at it would
    // never move on. The whole text comes back as one piece instead.
    EXPECT_EQ(1, DBString(L"abc").Parse(L"", out));
    EXPECT_EQ(std::vector<std::wstring>{L"abc"}, Plain(out));
}

TEST(DBStringJoin, EachElementFollowedBySeparator)
{
    // The separator also follows the last element, and an empty element still adds one: "" and "x"
    // joined with ", " give ", x, ".
    EXPECT_EQ(L"a;b;", std::wstring(DBString(L";", {DBString(L"a"), DBString(L"b")})));
    EXPECT_EQ(L"", std::wstring(DBString(L";", std::vector<DBString>{})));
    EXPECT_EQ(L", x, ", std::wstring(DBString(L", ", {DBString(L""), DBString(L"x")})));
    // Elements are read up to their first NUL.
    EXPECT_EQ(L"ab|c|", std::wstring(DBString(L"|", {DBString(std::wstring(L"ab\0z", 4)),
                                                      DBString(L"c")})));

    // Joining and splitting again gives the elements back.
    const std::vector<DBString> items{DBString(L"дом 1"), DBString(L""), DBString(L"x")};
    std::vector<DBString> back;
    // The joined text is "дом 1;;x;". The empty middle item survives, and the closing separator
    // adds no fourth piece because Parse drops the empty rest.
    EXPECT_EQ(3, DBString(L";", items).Parse(L";", back));
    EXPECT_EQ(Plain(items), Plain(back));
}

// ---------------------------------------------------------------------------
// Search and pieces

TEST(DBStringSearch, FindAndReverseFind)
{
    // The search includes the start position: "bc" is found at 1 from 1, and at 4 from 2. A
    // negative start counts as 0, and a start past the end finds nothing.
    const DBString s(L"abcabc");
    const struct {
        const wchar_t* text;
        int from;
        int expected;
    } texts[] = {
        {L"bc", 0, 1},  {L"bc", 1, 1},  {L"bc", 2, 4},  {L"bc", 5, -1},
        {L"bc", -3, 1}, {L"bc", 99, -1}, {L"x", 0, -1},  {L"", 0, 0},
        {L"abcabcd", 0, -1},
    };
    for (const auto& t : texts)
        EXPECT_EQ(t.expected, s.Find(t.text, t.from)) << t.from;
    // Empty text is found at the start position even in an empty string.
    EXPECT_EQ(0, DBString().Find(L"", 0));

    EXPECT_EQ(2, s.Find(L'c', 0));
    EXPECT_EQ(5, s.Find(L'c', 3));
    // A start equal to the length, 6, is allowed and finds nothing.
    EXPECT_EQ(-1, s.Find(L'c', 6));
    EXPECT_EQ(-1, s.Find(L'z', 0));
    EXPECT_EQ(0, s.Find(L'a', -5));
    EXPECT_EQ(-1, s.Find(L'a', 1000));

    EXPECT_EQ(3, s.ReverseFind(L'a'));
    EXPECT_EQ(-1, s.ReverseFind(L'z'));
    EXPECT_EQ(-1, DBString().ReverseFind(L'a'));
}

TEST(DBStringSearch, SubStrLeftIsDigit)
{
    // A negative count means the rest of the text, and a count that is too large is cut at the
    // end. A position outside the text gives an empty result, where std::wstring::substr would
    // throw for 100.
    const DBString s(L"ab12cd");
    const struct {
        int pos, count;
        const wchar_t* expected;
    } subs[] = {
        {0, 2, L"ab"},  {2, 2, L"12"},   {2, -1, L"12cd"}, {4, 10, L"cd"},
        {-1, 3, L""},   {6, 1, L""},     {100, 1, L""},    {5, 0, L""},
        {0, -5, L"ab12cd"},
    };
    for (const auto& c : subs)
        EXPECT_EQ(c.expected, std::wstring(s.SubStr(c.pos, c.count))) << c.pos << ',' << c.count;

    EXPECT_EQ(L"ab1", std::wstring(s.Left(3)));
    EXPECT_EQ(L"", std::wstring(s.Left(0)));
    // A negative count takes the whole text, as in SubStr, while zero takes nothing.
    EXPECT_EQ(L"ab12cd", std::wstring(s.Left(-1)));
    EXPECT_EQ(L"ab12cd", std::wstring(s.Left(6)));
    EXPECT_EQ(L"ab12cd", std::wstring(s.Left(60)));

    EXPECT_TRUE(s.IsDigit(2));
    EXPECT_TRUE(s.IsDigit(3));
    EXPECT_FALSE(s.IsDigit(0));
    // A position before the start or at the length answers false, so a caller may test the next
    // character without checking the length first.
    EXPECT_FALSE(s.IsDigit(-1));
    EXPECT_FALSE(s.IsDigit(6));
    // Only ASCII digits count.
    EXPECT_FALSE(DBString(L"\x0663").IsDigit(0));  // Arabic-Indic three
    EXPECT_FALSE(DBString(L"\xFF11").IsDigit(0));  // full-width one
}

TEST(DBStringSearch, NotASCII)
{
    // The text holds both ends of the range that is left out of the result, '!' (0x21) and '~'
    // (0x7E). The blank, control characters, 0x7F and everything above are returned in their
    // order.
    const std::wstring text = std::wstring(L"ab c") + wchar_t(1) + L"Ж~!\x7F\xA0";
    EXPECT_EQ((std::wstring{L' ', wchar_t(1), L'Ж', wchar_t(0x7F), wchar_t(0xA0)}),
              std::wstring(DBString(text).NotASCII()));
    EXPECT_EQ(L"", std::wstring(DBString(L"abc").NotASCII()));
    EXPECT_EQ(L"", std::wstring(DBString().NotASCII()));
}

// ---------------------------------------------------------------------------
// Editing

TEST(DBStringEdit, Replace)
{
    // The search goes on behind the inserted text, otherwise replacing "a" by "aa" would never
    // end. Matches are taken from the left without overlap: in "aaa" the first two letters become
    // "b" and the third stays, giving "ba" and a count of 1. An empty search text changes nothing.
    const struct {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* expected;
        int count;
    } cases[] = {
        {L"aaa", L"a", L"aa", L"aaaaaa", 3},
        {L"aaaa", L"aa", L"b", L"bb", 2},
        {L"aaa", L"aa", L"b", L"ba", 1},
        {L"a.b.c", L".", L"", L"abc", 2},
        {L"abc", L"x", L"y", L"abc", 0},
        {L"путь\\к\\файлу", L"\\", L"/", L"путь/к/файлу", 2},
        {L"", L"a", L"b", L"", 0},
        {L"abc", L"", L"x", L"abc", 0},
    };
    for (const auto& c : cases) {
        DBString s(c.text);
        EXPECT_EQ(c.count, s.Replace(c.from, c.to)) << c.text;
        EXPECT_EQ(c.expected, std::wstring(s)) << c.text;
    }
    DBString s(L"abc");
    EXPECT_THROW(s.Replace(nullptr, L"x"), std::logic_error);
    EXPECT_THROW(s.Replace(L"a", nullptr), std::logic_error);
    // The failed calls must leave the text as it was.
    EXPECT_EQ(L"abc", std::wstring(s));
}

TEST(DBStringEdit, TrimAndTrimArg)
{
    // Only blanks are trimmed; a tab stays. TrimArg then takes at most one quote from each end,
    // even if the other end has none, and keeps the blanks inside the quotes. A lone quote is both
    // first and last character and must be removed just once.
    const struct {
        const wchar_t* text;
        const wchar_t* trim;
        const wchar_t* trimArg;
    } cases[] = {
        {L"  a b  ", L"a b", L"a b"},
        {L"    ", L"", L""},
        {L"", L"", L""},
        {L"\tx ", L"\tx", L"\tx"},
        {L"  \"abc\"  ", L"\"abc\"", L"abc"},
        {L"\"abc", L"\"abc", L"abc"},
        {L"abc\"", L"abc\"", L"abc"},
        {L"\"", L"\"", L""},
        {L"\"\"", L"\"\"", L""},
        {L"\"\"\"", L"\"\"\"", L"\""},
        {L" \" a \" ", L"\" a \"", L" a "},
    };
    for (const auto& c : cases) {
        DBString s(c.text);
        EXPECT_EQ(c.trim, std::wstring(s.Trim())) << c.text;
        // A fresh copy, so that TrimArg has to remove the outer blanks itself.
        DBString t(c.text);
        EXPECT_EQ(c.trimArg, std::wstring(t.TrimArg())) << c.text;
    }
}

TEST(DBStringEdit, MakeLower)
{
    DBString ascii(L"AbC-Z1");
    EXPECT_EQ(L"abc-z1", std::wstring(ascii.MakeLower()));

    // Copied to a std::string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale";
    DBString cyr(L"ПРИВЕТ Ёж");
    cyr.MakeLower();
    // The locale belongs to the whole process; it is put back before the check so that later tests
    // do not run under this one.
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(L"привет ёж", std::wstring(cyr));
}

TEST(DBStringEdit, AssignAndAppend)
{
    DBString s(L"abc");
    // Assigning one character replaces the whole text. The appends below then mix operand types,
    // and the narrow ones are decoded as UTF-8, so D0 B4 adds a single character.
    s = L'Ж';
    EXPECT_EQ(L"Ж", std::wstring(s));
    s += L'a';
    s += L"b";
    s += std::wstring(L"c");
    s += "\xD0\xB4";  // д
    s += std::string("e");
    EXPECT_EQ(L"Жabcдe", std::wstring(s));
}

TEST(DBStringDerived, ForFind)
{
    // The key drops blanks and tabs and turns Ё into Е and № into N. Small ё and the case of
    // letters stay as they are, so "Ёлка" and "ёлка" have different keys.
    const struct {
        const wchar_t* text;
        const wchar_t* key;
    } cases[] = {
        {L"Ёлка №5", L"ЕлкаN5"},
        {L"ёлка", L"ёлка"},
        {L" a\tb  C ", L"abC"},
        {L"дом\x00A0" L"1", L"дом\x00A0" L"1"},  // only blank and tab go
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.key, std::wstring(DBString(c.text).ForFind())) << c.text;
    EXPECT_EQ(L"ab", std::wstring(DBString(std::wstring(L"a b\0 c", 6)).ForFind()));
}

// ---------------------------------------------------------------------------
// Comparison and concatenation

TEST(DBStringCompare, CodePointOrderEitherSide)
{
    // The order is that of the character values, not of the alphabet: Ё (U+0401) comes before Е
    // (U+0415), hence the sign 1. The first difference decides before the length does, so "b" is
    // greater than "abc".
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    } cases[] = {
        {L"abc", L"abc", 0}, {L"ab", L"abc", -1}, {L"", L"a", -1},   {L"b", L"abc", 1},
        {L"z", L"Я", -1},    {L"Я", L"я", -1},    {L"Е", L"Ё", 1},   {L"", L"", 0},
    };
    for (const auto& c : cases) {
        const DBString a(c.a), b(c.b);
        const std::wstring wb(c.b);
        // Names the pair in each failure below, since the expressions themselves look the same for
        // all rows.
        SCOPED_TRACE(testing::Message() << HexChars(c.a) << " vs " << HexChars(c.b));
        // DBString with DBString, with a plain text on either side, with std::wstring.
        EXPECT_EQ(c.sign == 0, a == b);
        EXPECT_EQ(c.sign == 0, a == c.b);
        EXPECT_EQ(c.sign == 0, c.a == b);
        EXPECT_EQ(c.sign == 0, a == wb);
        EXPECT_EQ(c.sign != 0, a != b);
        EXPECT_EQ(c.sign != 0, a != c.b);
        EXPECT_EQ(c.sign != 0, c.a != b);
        EXPECT_EQ(c.sign < 0, a < b);
        EXPECT_EQ(c.sign < 0, a < c.b);
        EXPECT_EQ(c.sign < 0, c.a < b);
        EXPECT_EQ(c.sign < 0, a < wb);
        EXPECT_EQ(c.sign > 0, a > b);
        EXPECT_EQ(c.sign > 0, a > c.b);
        EXPECT_EQ(c.sign > 0, c.a > b);
        EXPECT_EQ(c.sign <= 0, a <= b);
        EXPECT_EQ(c.sign <= 0, a <= c.b);
        EXPECT_EQ(c.sign <= 0, c.a <= b);
        EXPECT_EQ(c.sign >= 0, a >= b);
        EXPECT_EQ(c.sign >= 0, a >= c.b);
        EXPECT_EQ(c.sign >= 0, c.a >= b);
    }
}

TEST(DBStringCompare, TextEndsAtFirstNul)
{
    const DBString withNul(std::wstring(L"abc\0x", 5));
    EXPECT_TRUE(withNul == L"abc");
    EXPECT_TRUE(L"abc" == withNul);
    EXPECT_TRUE(withNul == DBString(L"abc"));
    // Neither text is less than the other, which agrees with their being equal; sorted containers
    // rely on that.
    EXPECT_FALSE(withNul < DBString(L"abc"));
    EXPECT_FALSE(DBString(L"abc") < withNul);
}

TEST(DBStringConcat, AllOperandPairs)
{
    const DBString s(L"ab");
    EXPECT_EQ(L"abcd", std::wstring(s + L"cd"));
    EXPECT_EQ(L"cdab", std::wstring(L"cd" + s));
    EXPECT_EQ(L"abЖ", std::wstring(s + L'Ж'));
    EXPECT_EQ(L"Жab", std::wstring(L'Ж' + s));
    EXPECT_EQ(L"abab", std::wstring(s + s));
    EXPECT_EQ(L"abд", std::wstring(s + "\xD0\xB4"));
    EXPECT_EQ(L"дab", std::wstring("\xD0\xB4" + s));
    EXPECT_EQ(L"ab", std::wstring(s + static_cast<const char*>(nullptr)));

    // A DBString operand is read up to its first NUL.
    const DBString withNul(std::wstring(L"x\0y", 3));
    // The 'y' behind the NUL must not appear, nor may the NUL itself stay in the middle of the
    // result.
    EXPECT_EQ(L"xab", std::wstring(withNul + s));
    EXPECT_EQ(L"abx", std::wstring(s + withNul));
    EXPECT_EQ(L"x!", std::wstring(withNul + L"!"));
}

// A rare text holds storage exactly while it is not empty, whichever way it got its value,
// and reads like the DBString it holds.
TEST(DBRareString, HoldsStorageOnlyWhileNotEmpty)
{
    DBRareString t;
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(t.IsAllocated());
    // Without storage, Get refers to one shared empty text. Comparing addresses proves that no
    // object was created for it.
    EXPECT_EQ(&t.Get(), &DBRareString::Empty());
    EXPECT_STREQ(t.c_str(), L"");

    t = DBString(L"Owner Ltd");
    EXPECT_TRUE(t.IsAllocated());
    EXPECT_EQ(t, L"Owner Ltd");
    EXPECT_EQ(t.size(), 9u);
    EXPECT_EQ(t.ToStr(), "Owner Ltd");
    EXPECT_EQ(L"<" + t + L">", L"<Owner Ltd>");
    // Compiles only while a rare text converts to std::wstring without a cast.
    const std::wstring& plain = t;
    EXPECT_EQ(plain, L"Owner Ltd");
    // Had the assignment to t gone into the shared object, each rare text without storage would
    // now read "Owner Ltd".
    EXPECT_TRUE(DBRareString::Empty().empty()) << "the shared empty text is never written";

    // Every way of giving an empty value frees the text.
    struct Clear
    {
        const char* how;
        void (*apply)(DBRareString&);
    };
    // One row for each kind of source, as each may reach a different assignment operator. The
    // lambdas capture nothing, which lets them convert to the plain function pointer in Clear.
    const Clear clears[] = {
        {"empty DBString", [](DBRareString& r) { r = DBString(); }},
        {"empty literal", [](DBRareString& r) { r = L""; }},
        {"null text", [](DBRareString& r) { r = static_cast<const wchar_t*>(nullptr); }},
        {"empty wstring", [](DBRareString& r) { r = std::wstring(); }},
        {"empty rare text", [](DBRareString& r) { r = DBRareString(); }},
        {"clear", [](DBRareString& r) { r.clear(); }},
    };
    for (const Clear& c : clears)
    {
        DBRareString r;
        r = L"x";
        // Without storage at this point, the check after the call would pass although nothing was
        // freed.
        ASSERT_TRUE(r.IsAllocated()) << c.how;
        c.apply(r);
        EXPECT_FALSE(r.IsAllocated()) << c.how;
        EXPECT_EQ(r, L"") << c.how;
    }

    // Copies own their text; a move leaves the source empty; self-assignment keeps it.
    DBRareString copy(t);
    // Changing the source after the copy shows that the two do not share storage.
    t = L"changed";
    EXPECT_EQ(copy, L"Owner Ltd");
    DBRareString moved(std::move(copy));
    EXPECT_EQ(moved, L"Owner Ltd");
    EXPECT_FALSE(copy.IsAllocated());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
    DBRareString& same = moved;
    // Both sides are the same object. An assignment that freed its own text before reading the
    // source would lose it here.
    moved = same;
    EXPECT_EQ(moved, L"Owner Ltd");
    // The source is the moved-from text; copying an empty text must not allocate either.
    DBRareString emptyCopy(copy);
    EXPECT_FALSE(emptyCopy.IsAllocated());
}
