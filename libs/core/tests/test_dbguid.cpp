// DBGUID: text form, lenient parsing, raw copies and generation; CRect
// intersection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>
#include <functional>

#include "base/DBGUID.h"

namespace
{

DBGUID Sample()
{
    DBGUID::GUID g{0x1A2B3C4D, 0x5E6F, 0x4A7B, {0x81, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78}};
    DBGUID id;
    id = g;
    return id;
}

const unsigned char kSampleBytes[16] = {0x4D, 0x3C, 0x2B, 0x1A, 0x6F, 0x5E, 0x7B, 0x4A,
                                        0x81, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78};

bool SameBytes(const DBGUID& id, const unsigned char* bytes)
{
    return std::memcmp(id.Bytes(), bytes, 16) == 0;
}

} // namespace

TEST(DBGUID, NilIdentifier)
{
    DBGUID nil;
    EXPECT_TRUE(nil.IsNul());
    EXPECT_EQ(nil.ToString(), L"00000000000000000000000000000000");
    for (int i = 0; i < 16; ++i)
    {
        unsigned char bytes[16] = {};
        bytes[i] = 0x01;
        DBGUID id;
        id = bytes;
        EXPECT_FALSE(id.IsNul()) << i;
    }
}

TEST(DBGUID, TextFormAndMemoryLayout)
{
    DBGUID id = Sample();
    EXPECT_EQ(id.ToString(), L"1A2B3C4D5E6F4A7B8112233445566778");
    EXPECT_TRUE(SameBytes(id, kSampleBytes)); // groups in little-endian order

    DBGUID::GUID g{0x0000000A, 0x000B, 0x000C, {0, 1, 2, 3, 4, 5, 6, 0xFF}};
    id = g;
    EXPECT_EQ(id.ToString(), L"0000000A000B000C00010203040506FF"); // leading zeros kept
}

TEST(DBGUID, ParsingTheTextForm)
{
    const char* const texts[] = {"1A2B3C4D5E6F4A7B8112233445566778", "1a2b3c4d5e6f4a7b8112233445566778",
                                 "1A2B3C4D5E6F4A7B8112233445566778FFFF" /* the rest is not read */};
    for (const char* text : texts)
    {
        DBGUID narrow;
        narrow = text;
        EXPECT_TRUE(SameBytes(narrow, kSampleBytes)) << text;

        DBString wide(text);
        DBGUID w;
        w = wide.c_str();
        EXPECT_TRUE(SameBytes(w, kSampleBytes)) << text;
    }
    // Our own text form reads back.
    DBGUID id;
    id.Generate();
    DBGUID back;
    back = id.ToString().c_str();
    EXPECT_EQ(std::memcmp(back.Bytes(), id.Bytes(), 16), 0);
}

TEST(DBGUID, ParsingStopsAtTheFirstFieldThatDoesNotFit)
{
    struct
    {
        const char* text;
        const char* expected;
    } const rows[] = {
        {"", "00000000000000000000000000000000"},
        {"G1A2B3C4D5E6F4A7B8112233445566778", "00000000000000000000000000000000"},
        {"{1A2B3C4D-5E6F-4A7B-8112-233445566778}", "00000000000000000000000000000000"},
        {"1A2B", "00001A2B000000000000000000000000"},
        {"1A2B3C4D5E", "1A2B3C4D005E00000000000000000000"},
        {"1A2B3C4D-5E6F-4A7B", "1A2B3C4D000000000000000000000000"},
        {"1A2B3C4D5E6F4A7B81122334Z5566778", "1A2B3C4D5E6F4A7B8112233400000000"},
    };
    for (const auto& r : rows)
    {
        DBGUID id = Sample(); // parsing clears what was there
        id = r.text;
        EXPECT_EQ(id.ToString(), DBString(r.expected)) << r.text;
        DBGUID w = Sample();
        w = DBString(r.text).c_str();
        EXPECT_EQ(w.ToString(), DBString(r.expected)) << r.text;
    }
    DBGUID id = Sample();
    id = static_cast<const char*>(nullptr);
    EXPECT_TRUE(id.IsNul());
    id = Sample();
    id = static_cast<const wchar_t*>(nullptr);
    EXPECT_TRUE(id.IsNul());
}

TEST(DBGUID, RawCopies)
{
    unsigned char data[20];
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<unsigned char>(0xA0 + i);

    DBGUID id = Sample();
    id.Set(data, 4);
    unsigned char expect4[16] = {0xA0, 0xA1, 0xA2, 0xA3};
    EXPECT_TRUE(SameBytes(id, expect4));

    id.Set(data, 20);
    EXPECT_TRUE(SameBytes(id, data));
    id.Set(data, 0);
    EXPECT_TRUE(id.IsNul());
    id.Set(nullptr, 8);
    EXPECT_TRUE(id.IsNul());

    DBGUID fromVoid;
    fromVoid = static_cast<const void*>(kSampleBytes);
    EXPECT_EQ(fromVoid.ToString(), L"1A2B3C4D5E6F4A7B8112233445566778");
    DBGUID fromBytes;
    fromBytes = kSampleBytes;
    EXPECT_TRUE(SameBytes(fromBytes, kSampleBytes));
    DBGUID copy;
    copy = fromBytes;
    EXPECT_TRUE(SameBytes(copy, kSampleBytes));
    EXPECT_EQ(copy.Get().Data1, 0x1A2B3C4Du);
}

TEST(DBGUID, GeneratedIdentifiersAreVersion4AndUseEveryRandomBit)
{
    std::uint8_t seenOne[16] = {};
    std::uint8_t seenZero[16] = {};
    for (int i = 0; i < 2000; ++i)
    {
        DBGUID id;
        ASSERT_TRUE(id.Generate());
        DBString text = id.ToString();
        ASSERT_EQ(text.size(), 32u);
        EXPECT_EQ(text[12], L'4') << text.ToStr();
        EXPECT_NE(std::wstring(L"89AB").find(text[16]), std::wstring::npos) << text.ToStr();
        for (int b = 0; b < 16; ++b)
        {
            seenOne[b] |= id.Bytes()[b];
            seenZero[b] |= static_cast<std::uint8_t>(~id.Bytes()[b]);
        }
    }
    // Apart from the version and variant bits, every bit takes both values.
    for (int b = 0; b < 16; ++b)
    {
        std::uint8_t fixed = b == 7 ? 0xF0 : b == 8 ? 0xC0 : 0x00;
        EXPECT_EQ(seenOne[b] | fixed, 0xFF) << b;
        EXPECT_EQ(seenZero[b] | fixed, 0xFF) << b;
    }
}

// A generator seeded with one 32-bit value makes at most 2^32 identifiers, so
// 200,000 of them would almost surely hold a duplicate (about 4.6 expected).
TEST(DBGUID, GeneratedIdentifiersDoNotRepeat)
{
    struct Hash
    {
        std::size_t operator()(const std::string& s) const { return std::hash<std::string>()(s); }
    };
    std::unordered_set<std::string, Hash> seen;
    seen.reserve(200000);
    for (int i = 0; i < 200000; ++i)
    {
        DBGUID id;
        id.Generate();
        ASSERT_TRUE(seen.emplace(reinterpret_cast<const char*>(id.Bytes()), 16).second) << i;
    }
}

TEST(CRect, IntersectRect)
{
    struct
    {
        CRect a, b;
        bool result;
        CRect expected;
    } const rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}}, // touching edges
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}}, // contained
        {{-10, -10, 0, 0}, {-5, -20, 5, -2}, true, {-5, -10, 0, -2}},
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true, {0, 0, 10, 10}},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}}, // zero width
    };
    for (const auto& r : rows)
    {
        CRect out(7, 7, 7, 7);
        EXPECT_EQ(out.IntersectRect(r.a, r.b), r.result);
        EXPECT_EQ(out.left, r.expected.left);
        EXPECT_EQ(out.top, r.expected.top);
        EXPECT_EQ(out.right, r.expected.right);
        EXPECT_EQ(out.bottom, r.expected.bottom);
    }

    // The result may be written over either operand.
    CRect a(0, 0, 10, 10);
    CRect b(5, 5, 20, 20);
    EXPECT_TRUE(a.IntersectRect(a, b));
    EXPECT_EQ(a.left, 5);
    EXPECT_EQ(a.bottom, 10);
    CRect c(0, 0, 10, 10);
    CRect d(8, 1, 30, 9);
    EXPECT_TRUE(d.IntersectRect(c, d));
    EXPECT_EQ(d.left, 8);
    EXPECT_EQ(d.top, 1);
    EXPECT_EQ(d.right, 10);
    EXPECT_EQ(d.bottom, 9);
}

namespace
{

// GUIDs as servers and databases hand them out: random ones, and ones numbered at the
// head, at the tail (in hexadecimal and in decimal digits), after a long common prefix,
// in the middle group, and at both ends at once.
struct GuidPattern
{
    const char* name;
    const char* format; // printf form of the 32 digits, given the number; null: random
};

const GuidPattern kGuidPatterns[] = {
    {"random", nullptr},
    {"numbered at the head", "%08X000000000000000000000000"},
    {"numbered at the tail", "000000000000000000000000%08X"},
    {"decimal at the tail", "0000000000000000%016u"},
    {"long common prefix", "6F9619FF8B86D011B42D00C04F%06X"},
    {"numbered in the middle", "6F9619FF%08X00C04FC964FF0000"},
    {"numbered at both ends", "%08X00000000000000000000%04X"},
};

std::vector<DBGUID> GuidsOf(const GuidPattern& p, unsigned n)
{
    std::vector<DBGUID> out(n);
    for (unsigned i = 0; i < n; ++i)
    {
        if (p.format == nullptr)
        {
            out[i].Generate();
            continue;
        }
        char text[40];
        std::snprintf(text, sizeof text, p.format, i + 1, (i + 1) & 0xFFFF);
        out[i] = text;
    }
    return out;
}

} // namespace

// Every GUID table takes its slot from DBGUID::Hash: by its low bits (a power-of-two
// table), its high bits, or the remainder by a prime (the standard containers). Whatever
// the pattern, the keys spread as random keys do: the slots filled are those of a random
// spread within a few per cent, and no slot holds more than a handful.
TEST(DBGUID, HashSpreadsEveryPatternOverTheSlots)
{
    constexpr unsigned kKeys = 65536;
    for (const GuidPattern& p : kGuidPatterns)
    {
        const std::vector<DBGUID> ids = GuidsOf(p, kKeys);
        std::set<std::string> distinct;
        for (const DBGUID& id : ids)
            distinct.emplace(reinterpret_cast<const char*>(id.Bytes()), 16);
        ASSERT_EQ(distinct.size(), kKeys) << p.name;

        struct Way
        {
            const char* name;
            std::size_t slots;
            std::function<std::size_t(std::size_t)> slot;
        };
        const Way ways[] = {
            {"low 10 bits", 1024, [](std::size_t h) { return h & 1023; }},
            {"low 17 bits", 131072, [](std::size_t h) { return h & 131071; }},
            {"high 16 bits", 65536, [](std::size_t h) { return h >> 48; }},
            {"remainder by 65537", 65537, [](std::size_t h) { return h % 65537; }},
            {"remainder by 1031", 1031, [](std::size_t h) { return h % 1031; }},
        };
        for (const Way& w : ways)
        {
            std::vector<unsigned> load(w.slots);
            for (const DBGUID& id : ids)
                ++load[w.slot(id.Hash())];
            unsigned used = 0, most = 0;
            for (unsigned l : load)
            {
                used += l != 0;
                most = std::max(most, l);
            }
            // A random spread of n keys over m slots fills m (1 - e^(-n/m)) of them.
            const double m = static_cast<double>(w.slots);
            const double expected = m * (1 - std::exp(-static_cast<double>(kKeys) / m));
            EXPECT_NEAR(used / expected, 1.0, 0.02) << p.name << ", " << w.name;
            // Random keys put at most about 12 in one of 65,536 slots, about 100 in one of
            // 1,024 (a mean of 64).
            const double mean = kKeys / m;
            EXPECT_LE(most, mean + 6 * std::sqrt(mean) + 8) << p.name << ", " << w.name;
        }
    }
}

// A standard unordered set keyed by GUIDs finds each of them, and one bucket never takes
// more than a handful whatever the pattern.
TEST(DBGUID, StandardContainersTakeTheHash)
{
    for (const GuidPattern& p : kGuidPatterns)
    {
        const std::vector<DBGUID> ids = GuidsOf(p, 20000);
        std::unordered_set<DBGUID> set(ids.begin(), ids.end());
        ASSERT_EQ(set.size(), ids.size()) << p.name;
        std::size_t most = 0;
        for (std::size_t b = 0; b < set.bucket_count(); ++b)
            most = std::max(most, set.bucket_size(b));
        EXPECT_LE(most, 12u) << p.name;
        for (const DBGUID& id : ids)
            EXPECT_EQ(set.count(id), 1u) << p.name;
        DBGUID other = ids.front();
        EXPECT_TRUE(other == ids.front());
        unsigned char bytes[16];
        std::memcpy(bytes, other.Bytes(), 16);
        bytes[15] ^= 0x80;
        other = bytes;
        EXPECT_FALSE(other == ids.front()) << p.name;
    }
}
