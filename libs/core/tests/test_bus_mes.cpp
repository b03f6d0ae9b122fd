// Local-bus message: character coding, typed builders byte for byte, the decoders,
// and the bounds of builders and readers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bus/Mes.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Chars(const CMes& m)
{
    return Bytes(m.m_Mes, m.m_Mes + m.m_Len);
}

CMes Received(const Bytes& b)
{
    CMes m;
    EXPECT_TRUE(m.SetDann(static_cast<int>(b.size()), b.data()));
    return m;
}

// Every character past the length stays 0, so nothing was written beyond the message.
void ExpectTailClear(const CMes& m)
{
    for (int i = m.m_Len; i < CMes::MaxLen; ++i)
        ASSERT_EQ(m.m_Mes[i], 0) << "character " << i;
}

}  // namespace

TEST(BusMesCoding, AddressInTwoCharacters)
{
    struct Case
    {
        int unit, slot;
        unsigned char c0, c1;
    } cases[] = {
        {201, 7, 50, 23}, {0, 0, 0, 0}, {255, 15, 63, 63}, {3, 1, 0, 49}, {4, 15, 1, 15},
    };
    for (const auto& c : cases)
    {
        unsigned char p[2];
        CMes::SetAdr(p, c.unit, c.slot);
        EXPECT_EQ(p[0], c.c0) << c.unit << ":" << c.slot;
        EXPECT_EQ(p[1], c.c1) << c.unit << ":" << c.slot;
        int u = -1, s = -1;
        CMes::GetAdr(p, u, s);
        EXPECT_EQ(u, c.unit);
        EXPECT_EQ(s, c.slot);
    }
}

TEST(BusMesCoding, DeviceAndRequestWithFlag)
{
    // Device 5, request 18: 1 OR 32, then (1 << 4) OR 2.
    CMes ask(1, 2, 255, 15, 5, CMes::mesDevAsk, static_cast<CMes::askFromMain>(18));
    EXPECT_EQ(Chars(ask), (Bytes{63, 63, 0, 18, 0, 58, 33, 18}));
    EXPECT_EQ(ask.m_Dev, 5);
    EXPECT_EQ(ask.m_Ask, 18);

    CMes got = Received(Chars(ask));
    EXPECT_EQ(got.m_Typ, 58);
    EXPECT_EQ(got.m_Dev, 5);
    EXPECT_EQ(got.m_Ask, 18);
    EXPECT_EQ(got.m_OrigUM, 255);
    EXPECT_EQ(got.m_OrigSlot, 15);
    EXPECT_EQ(got.m_DestUM, 1);
    EXPECT_EQ(got.m_DestSlot, 2);

    // The flag is part of the device in other types.
    Bytes b = Chars(ask);
    b[5] = 40;
    CMes cfg = Received(b);
    EXPECT_EQ(cfg.m_Dev, 133);
    EXPECT_EQ(cfg.m_Ask, 2);
}

TEST(BusMesCoding, ThreeBytesInFourCharacters)
{
    const unsigned char data[] = {0x12, 0x34, 0x56, 0x78};
    unsigned char out[9];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_TRUE(CMes::Conv8To6(4, data, out, 8));
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{18, 16, 35, 21, 56, 1, 0, 0}));
    EXPECT_EQ(out[8], 0xEE);

    unsigned char back[6];
    EXPECT_TRUE(CMes::Conv6To8(8, out, 0, back, 6));
    EXPECT_EQ(Bytes(back, back + 4), (Bytes{0x12, 0x34, 0x56, 0x78}));

    // Too small an output: only what fits is written, and the result says so.
    unsigned char small[6];
    std::memset(small, 0xEE, sizeof small);
    EXPECT_FALSE(CMes::Conv8To6(4, data, small, 5));
    EXPECT_EQ(Bytes(small, small + 6), (Bytes{18, 16, 35, 21, 56, 0xEE}));
    unsigned char two[2];
    EXPECT_FALSE(CMes::Conv6To8(8, out, 0, two, 2));
    EXPECT_EQ(Bytes(two, two + 2), (Bytes{0x12, 0x34}));
}

TEST(BusMesCoding, WordOfUnitMemory)
{
    unsigned char w[3];
    CMes::SetWordChars(w, 0xABCD);
    EXPECT_EQ(Bytes(w, w + 3), (Bytes{43, 54, 51}));

    // A type-10 reply; the two low bits of the third character are ignored.
    for (unsigned char third : {51, 48})
    {
        CMes m = Received({0, 16, 0, 0, 0, 10, 17, 43, 54, third});
        int index = -1;
        unsigned short value = 0;
        EXPECT_TRUE(m.GetNVRAM(index, value));
        EXPECT_EQ(index, 17);
        EXPECT_EQ(value, 0xABCD);
    }
    // Only type 10 carries a word: the job result and the request do not.
    for (unsigned char typ : {13, 42})
    {
        CMes m = Received({0, 16, 0, 0, 0, typ, 17, 43, 54, 51});
        int index = -1;
        unsigned short value = 1;
        EXPECT_FALSE(m.GetNVRAM(index, value));
        EXPECT_EQ(index, 0);
        EXPECT_EQ(value, 0);
    }
}

TEST(BusMesBuild, TypedBuildersByteExact)
{
    const unsigned char four[] = {0x12, 0x34, 0x56, 0x78};
    const unsigned char two[] = {1, 2};
    const unsigned char chars[] = {9, 8, 7};
    struct Case
    {
        const char* name;
        CMes mes;
        Bytes want;
        int typ;
    } cases[] = {
        {"one value", CMes(1, 2, 3, 4, CMes::mesStatePoll, 0), {0, 52, 0, 18, 0, 56, 0}, 56},
        {"characters", CMes(1, 2, 3, 4, CMes::mesNVRAMAsk, chars, 3), {0, 52, 0, 18, 0, 42, 9, 8, 7}, 42},
        {"device, data, extra",
         CMes(1, 2, 3, 4, 6, CMes::mesGgs, CMes::askFloor, chars, 3, 0x1F),
         {0, 52, 0, 18, 0, 48, 1, 37, 9, 8, 7, 7, 48},
         48},
        {"write job", CMes(1, 2, 3, 4, CMes::jobWrite, 700, 4, four),
         {0, 52, 0, 18, 0, 45, 60, 10, 4, 1, 18, 16, 35, 21, 56, 1, 0, 0},
         0},
        {"write job, no data", CMes(1, 2, 3, 4, CMes::jobWrite, 700, 0, four), {0, 52, 0, 18, 0, 45, 60, 10, 0, 1}, 0},
        {"read job", CMes(1, 2, 3, 4, CMes::jobRead, 684, 4, nullptr), {0, 52, 0, 18, 0, 45, 44, 10, 4, 0}, 0},
        {"result 0", CMes(1, 2, 3, 4, CMes::rezOK, 700, 4, four),
         {0, 52, 0, 18, 0, 13, 60, 10, 4, 0, 18, 16, 35, 21, 56, 1, 0, 0},
         0},
        {"result error", CMes(1, 2, 3, 4, static_cast<CMes::rezNVRAM>(2), 700, 4, four),
         {0, 52, 0, 18, 0, 13, 60, 10, 4, 2},
         0},
        {"service", CMes(1, 2, 3, 4, CMes::serv2, chars, 3), {0, 52, 0, 18, 0, 46, 2, 9, 8, 7}, 0},
        {"prefix", CMes(1, 2, 3, 4, static_cast<CMes::typPrefix>(3), 0x21), {0, 52, 0, 18, 0, 61, 3, 0x21}, 61},
        {"prefix with request",
         CMes(1, 2, 3, 4, static_cast<CMes::typPrefix>(3), 0x21, CMes::askExtSost, 2, chars),
         {0, 52, 0, 18, 0, 62, 3, 0x21, 10, 9, 8},
         62},
        {"service 18", CMes(1, 2, 3, 4, 5, CMes::serv18Sub11, two, 2), {0, 52, 0, 18, 0, 58, 33, 18, 11, 4, 32, 0}, 58},
        {"alert 0x41", CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(0x41), nullptr, 0), {0, 52, 0, 18, 0, 31, 1, 1, 1}, 31},
        {"alert 0", CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(0), nullptr, 0), {0, 52, 0, 18, 0, 31, 1}, 31},
        {"alert max", CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(0xFFFFFFFFu), nullptr, 0),
         {0, 52, 0, 18, 0, 31, 1, 63, 63, 63, 63, 63, 3},
         31},
        {"alert with data", CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(0x41), four + 0, 1),
         // 0x12 in a short last group of two characters.
         {0, 52, 0, 18, 0, 31, 1, 1, 1, 0, 0, 0, 0, 18, 0},
         31},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Chars(c.mes), c.want);
        EXPECT_EQ(c.mes.m_Typ, c.typ);
        EXPECT_EQ(c.mes.m_OrigUM, 3);
        EXPECT_EQ(c.mes.m_OrigSlot, 4);
        EXPECT_EQ(c.mes.m_DestUM, 1);
        EXPECT_EQ(c.mes.m_DestSlot, 2);
        EXPECT_EQ(c.mes.m_Prior, 255);
        ExpectTailClear(c.mes);
    }
}

TEST(BusMesBuild, DecodedFieldsOfBuilders)
{
    CMes dev(1, 2, 3, 4, 200, CMes::mesConfig, CMes::askPar);
    EXPECT_EQ(dev.m_Dev, 200);
    EXPECT_EQ(dev.m_Ask, 0);
    CMes pre(1, 2, 3, 4, static_cast<CMes::typPrefix>(3), 0x21, CMes::askExtSost, 0, nullptr);
    EXPECT_EQ(pre.m_Prefix, 3);
    EXPECT_EQ(pre.m_Dev, 0x21);
    EXPECT_EQ(pre.m_Ask, 10);
    CMes alert(1, 2, 3, 4, static_cast<CMes::typAlert>(0x12345678), nullptr, 0);
    EXPECT_EQ(alert.m_AlertCod, 1);
    EXPECT_EQ(alert.m_AlertVal, 0x12345678u);
    EXPECT_EQ(alert.m_Len, 7 + 5);  // 29 significant bits
}

// Builders whose result would pass 63 characters leave the message empty instead of
// writing past it.
TEST(BusMesBuild, BuildersRefuseWhatDoesNotFit)
{
    unsigned char data[80];
    for (int i = 0; i < 80; ++i)
        data[i] = static_cast<unsigned char>(i & 63);
    struct Case
    {
        const char* name;
        CMes mes;
        int len;  // 0: refused
    } cases[] = {
        {"service 18, 38 bytes", CMes(1, 2, 3, 4, 5, CMes::serv18Sub11, data, 38), 60},
        {"service 18, 39 bytes", CMes(1, 2, 3, 4, 5, CMes::serv18Sub11, data, 39), 0},
        {"service 18, 59 bytes", CMes(1, 2, 3, 4, 5, CMes::serv18Sub63, data, 59), 0},
        {"service 18, negative", CMes(1, 2, 3, 4, 5, CMes::serv18Sub63, data, -1), 0},
        {"device, 53 + extra", CMes(1, 2, 3, 4, 5, CMes::mesDevAsk, CMes::askPar, data, 53, 9), 63},
        {"device, 54 + extra", CMes(1, 2, 3, 4, 5, CMes::mesDevAsk, CMes::askPar, data, 54, 9), 0},
        {"device, 54 no extra", CMes(1, 2, 3, 4, 5, CMes::mesDevAsk, CMes::askPar, data, 54), 62},
        {"device, 55: no data", CMes(1, 2, 3, 4, 5, CMes::mesDevAsk, CMes::askPar, data, 55), 8},
        {"service 56", CMes(1, 2, 3, 4, CMes::serv1, data, 56), 63},
        {"service 57", CMes(1, 2, 3, 4, CMes::serv1, data, 57), 0},
        {"service 70", CMes(1, 2, 3, 4, CMes::serv1, data, 70), 0},
        {"prefix 54", CMes(1, 2, 3, 4, static_cast<CMes::typPrefix>(1), 0, CMes::askPar, 54, data), 63},
        {"prefix 55", CMes(1, 2, 3, 4, static_cast<CMes::typPrefix>(1), 0, CMes::askPar, 55, data), 0},
        {"type 57", CMes(1, 2, 3, 4, CMes::mesNVRAMAsk, data, 57), 63},
        {"type 58", CMes(1, 2, 3, 4, CMes::mesNVRAMAsk, data, 58), 0},
        {"alert 36 bytes", CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(1), data, 36), 61},
        {"alert 37 bytes: value only", CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(1), data, 37), 8},
        {"write job 33", CMes(1, 2, 3, 4, CMes::jobWrite, 0, 33, data), 54},
        {"write job 34: no data", CMes(1, 2, 3, 4, CMes::jobWrite, 0, 34, data), 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mes.m_Len, c.len);
        EXPECT_LE(c.mes.m_Len, CMes::MaxLen);
        ExpectTailClear(c.mes);
        if (c.len == 0)
        {
            EXPECT_EQ(c.mes.m_Typ, 0);
            EXPECT_EQ(c.mes.m_Mes[5], 0);
        }
    }
}

TEST(BusMesRead, SetDannBounds)
{
    unsigned char b[64] = {};
    CMes m;
    EXPECT_FALSE(m.SetDann(64, b));
    EXPECT_EQ(m.m_Len, 0);
    EXPECT_FALSE(m.SetDann(-1, b));
    EXPECT_FALSE(m.SetDann(5, nullptr));
    EXPECT_TRUE(m.SetDann(63, b));
    EXPECT_EQ(m.m_Len, 63);
    CMes big(64, b);
    EXPECT_EQ(big.m_Len, 0);
}

TEST(BusMesRead, PayloadAccess)
{
    CMes m = Received({0, 0, 0, 0, 0, 40, 7, 8});
    EXPECT_EQ(m[0], 7);
    EXPECT_EQ(m[1], 8);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[-1], 0);
    EXPECT_TRUE(m.SetByte(1, 9));
    EXPECT_EQ(m[1], 9);
    EXPECT_FALSE(m.SetByte(2, 9));
    EXPECT_EQ(m.m_Mes[8], 0);
    EXPECT_EQ(m.Str(L"m:"), L"m: 00  00  00  00  00  28  07  09 ");
    EXPECT_EQ(m.Str(nullptr), L" 00  00  00  00  00  28  07  09 ");
}

TEST(BusMesRead, HeaderSetters)
{
    CMes m = Received({0, 0, 0, 0, 0, 58, 32, 18});
    EXPECT_EQ(m.m_Ask, 18);
    m.SetOrig(201, 7);
    m.SetDest(4, 15);
    m.SetDev(5);
    m.IncHopCount();
    m.IncHopCount();
    EXPECT_EQ(Chars(m), (Bytes{50, 23, 1, 15, 2, 58, 33, 18}));
    m.SetTypMes(CMes::mesConfig);
    EXPECT_EQ(m.m_Mes[5], 40);
    EXPECT_EQ(m.m_Typ, 40);
}

TEST(BusMesRead, UnPackByType)
{
    // Service message: device and request from characters 11-12.
    CMes serv = Received({0, 0, 0, 0, 0, 14, 2, 0, 0, 0, 0, 33, 18});
    EXPECT_EQ(serv.m_Dev, 5);
    EXPECT_EQ(serv.m_Ask, 18);
    // Prefix message.
    CMes pre = Received({0, 0, 0, 0, 0, 30, 4, 44, 63});
    EXPECT_EQ(pre.m_Prefix, 4);
    EXPECT_EQ(pre.m_Dev, 44);
    EXPECT_EQ(pre.m_Ask, 31);
    // Alert value: only the characters within the length count.
    CMes alert = Received({0, 0, 0, 0, 0, 31, 1, 2, 1});
    EXPECT_EQ(alert.m_AlertCod, 1);
    EXPECT_EQ(alert.m_AlertVal, 2u + 64u);
    CMes other = Received({0, 0, 0, 0, 0, 31, 2, 2, 1});
    EXPECT_EQ(other.m_AlertCod, 2);
    EXPECT_EQ(other.m_AlertVal, 0u);
    // Short messages decode only what they hold.
    CMes shortMes = Received({50, 23, 1});
    EXPECT_EQ(shortMes.m_OrigUM, 201);
    EXPECT_EQ(shortMes.m_DestUM, 0);
    EXPECT_EQ(shortMes.m_Typ, 0);
}

TEST(BusMesRead, StateReplies)
{
    // Type 25 with a 6-character state whose info has "no link": normalised away.
    CMes noLink = Received({0, 0, 0, 0, 0, 25, 0, 16, 1, 2, 3, 4, 0, 32});
    EXPECT_EQ(noLink.m_Sost.m_Len, 0);
    EXPECT_TRUE(noLink.m_Sost.tstBit(CSostDev::bitNoLink));
    // Type 25 with a normal state, long form.
    CMes longForm = Received({0, 0, 0, 0, 0, 25, 0, 16, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
    EXPECT_EQ(longForm.m_Sost.m_Len, 8);
    EXPECT_EQ(longForm.m_Sost[7], 8);
    // Type 26 keeps the state as it came.
    CMes dev = Received({0, 0, 0, 0, 0, 26, 0, 16, 1, 2, 3, 4, 0, 32});
    EXPECT_EQ(dev.m_Sost.m_Len, 4);
    // Any other count of characters makes no state.
    CMes odd = Received({0, 0, 0, 0, 0, 25, 0, 16, 1, 2, 3, 4, 0});
    EXPECT_EQ(odd.m_Sost.m_Len, 0);
}

TEST(BusMesRead, IsGood)
{
    EXPECT_FALSE(Received({0, 0, 0, 0, 0, 26, 0, 16, 33}).IsGood());
    EXPECT_TRUE(Received({0, 0, 0, 0, 0, 26, 0, 16, 31}).IsGood());
    EXPECT_FALSE(Received({0, 0, 0, 0, 0, 30, 0, 16, 32}).IsGood());
    EXPECT_TRUE(Received({0, 0, 0, 0, 0, 58, 0, 16, 33}).IsGood());
    EXPECT_TRUE(CMes().IsGood());
}

TEST(BusMesRead, UnitMemoryJob)
{
    const unsigned char four[] = {0x12, 0x34, 0x56, 0x78};
    unsigned char buf[8];
    int index = -1, count = -1;
    CMes job = Received(Chars(CMes(1, 2, 3, 4, CMes::jobWrite, 700, 4, four)));
    EXPECT_EQ(job.GetNVRAM(index, count, buf, 8), 1);
    EXPECT_EQ(index, 700);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Bytes(buf, buf + 8), (Bytes{0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}));

    // At most size bytes are written.
    unsigned char small[3] = {0, 0, 0xEE};
    EXPECT_EQ(job.GetNVRAM(index, count, small, 2), 1);
    EXPECT_EQ(small[0], 0x12);
    EXPECT_EQ(small[2], 0xEE);

    CMes ok = Received(Chars(CMes(1, 2, 3, 4, CMes::rezOK, 5, 2, four)));
    EXPECT_EQ(ok.GetNVRAM(index, count, buf, 8), 0);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(buf[0], 0x12);
    EXPECT_EQ(buf[1], 0x34);

    CMes err = Received(Chars(CMes(1, 2, 3, 4, static_cast<CMes::rezNVRAM>(7), 5, 2, four)));
    EXPECT_EQ(err.GetNVRAM(index, count, buf, 8), 7);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 0);

    CMes other = Received({0, 0, 0, 0, 0, 10, 1, 2, 3, 4});
    EXPECT_EQ(other.GetNVRAM(index, count, buf, 8), 128);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 0);
}

TEST(BusMesRead, UnitMemoryReplyOfLiftUnit)
{
    // Byte form: B0 = 0x80 | (1000 & 127), B1 = 1000 >> 7, B2 = 0x5A.
    CMes byteForm = Received({0, 0, 0, 0, 0, 26, 0, 15, 40, 31, 32, 22});
    int addr = -1;
    unsigned short value = 0, value2 = 9;
    bool word = true, second = true;
    EXPECT_TRUE(byteForm.GetLbNVRAM(addr, value, word));
    EXPECT_EQ(addr, 1000);
    EXPECT_EQ(value, 0x5A);
    EXPECT_FALSE(word);

    // Word form with a second word: bytes 05 34 12, then 78 56.
    unsigned char packed[8];
    const unsigned char bytes[] = {0x05, 0x34, 0x12, 0x78, 0x56};
    CMes::Conv8To6(5, bytes, packed, 8);
    Bytes b = {0, 0, 0, 0, 0, 26, 0, 15};
    b.insert(b.end(), packed, packed + 8);
    CMes wordForm = Received(b);
    EXPECT_TRUE(wordForm.GetLbNVRAM(addr, value, word, value2, second));
    EXPECT_EQ(addr, 5);
    EXPECT_EQ(value, 0x1234);
    EXPECT_TRUE(word);
    EXPECT_TRUE(second);
    EXPECT_EQ(value2, 0x5678);

    b.resize(15);  // 15 characters: no second word
    EXPECT_TRUE(Received(b).GetLbNVRAM(addr, value, word, value2, second));
    EXPECT_FALSE(second);
    EXPECT_EQ(value2, 0);

    b.resize(11);
    EXPECT_FALSE(Received(b).GetLbNVRAM(addr, value, word));
    EXPECT_EQ(addr, 0);
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(word);
}

// The alert data count only the bytes the characters really carry, never more than
// the buffer.
TEST(BusMesRead, AlertDataCount)
{
    const unsigned char data[] = {0xAA, 0xBB, 0xCC, 0xDD};
    struct Case
    {
        int bytes, size, want;
    } cases[] = {
        {1, 8, 1}, {2, 8, 2}, {3, 8, 3}, {4, 8, 4}, {4, 2, 2}, {0, 8, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        CMes m(1, 2, 3, 4, static_cast<CMes::typAlert>(5), c.bytes ? data : nullptr, c.bytes);
        unsigned char buf[8];
        std::memset(buf, 0xEE, sizeof buf);
        EXPECT_EQ(m.GetAlert(buf, c.size), c.want);
        for (int i = 0; i < c.want; ++i)
            EXPECT_EQ(buf[i], data[i]);
        for (int i = c.size; i < 8; ++i)
            EXPECT_EQ(buf[i], 0xEE);
    }
    // A lone leftover character carries no byte.
    CMes lone = Received({0, 0, 0, 0, 0, 31, 1, 0, 0, 0, 0, 0, 0, 5});
    unsigned char buf[4];
    EXPECT_EQ(lone.GetAlert(buf, 4), 0);
    CMes five = Received({0, 0, 0, 0, 0, 31, 1, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5});
    EXPECT_EQ(five.GetAlert(buf, 4), 3);
}

TEST(BusMesRead, ProgrammingReplyAndStatistics)
{
    const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
    unsigned char packed[8];
    CMes::Conv8To6(6, bytes, packed, 8);
    Bytes b = {0, 0, 0, 0, 0, 26, 0, 17, 0, 0, 0, 0};
    b.insert(b.end(), packed, packed + 8);
    unsigned char out[10];
    EXPECT_EQ(Received(b).GetIAP(out, 10), 6);
    EXPECT_EQ(Bytes(out, out + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Received(b).GetIAP(out, 4), 4);

    unsigned char stat[18] = {};
    for (int i = 0; i < 16; ++i)
        stat[i] = static_cast<unsigned char>(i + 1);
    unsigned char st[24];
    CMes::Conv8To6(18, stat, st, 24);
    Bytes s(16, 0);
    s[5] = 24;
    s.insert(s.end(), st, st + 24);
    int a = 0, bb = 0, c = 0, d = 0;
    EXPECT_TRUE(Received(s).GetSTAT(a, bb, c, d));
    EXPECT_EQ(static_cast<unsigned>(a), 0x04030201u);
    EXPECT_EQ(static_cast<unsigned>(bb), 0x08070605u);
    EXPECT_EQ(static_cast<unsigned>(c), 0x0C0B0A09u);
    EXPECT_EQ(static_cast<unsigned>(d), 0x100F0E0Du);

    int untouched = 77;
    EXPECT_FALSE(Received(Bytes(14, 0)).GetSTAT(untouched, bb, c, d));
    EXPECT_EQ(untouched, 77);
}

TEST(BusMesRead, ExtendedStateReply)
{
    Bytes b(30, 0);
    b[5] = 26;
    CMes::SetDevAsk(&b[6], 3, 10);
    b[12] = 1;     // extended bit 0
    b[13] = 2;     // extended bit 7
    b[14] = 12;    // floor
    b[15] = 0x1F;  // mode, low 4 bits
    b[18] = 0x30;  // fault code bits 0-1
    b[19] = 0x3F;  // fault code bits 2-7
    b[20] = 1;     // request 1
    b[23] = 32;    // request 24
    b[25] = 1;     // command 7
    CMes m = Received(b);
    EXPECT_EQ(m.LvlAsk10(), 2);
    EXPECT_TRUE(m.TestBit(CMes::bitExt0));
    EXPECT_TRUE(m.TestBit(CMes::bitExt7));
    EXPECT_FALSE(m.TestBit(static_cast<CMes::bitExtended>(1)));
    EXPECT_EQ(m.CurLvl(), 12);
    EXPECT_EQ(m.Mode(), 15);
    EXPECT_EQ(m.CodDmamge(), 0xFF);
    EXPECT_TRUE(m.TestAsk(1));
    EXPECT_TRUE(m.TestAsk(24));
    EXPECT_FALSE(m.TestAsk(2));
    EXPECT_FALSE(m.TestAsk(0));
    EXPECT_FALSE(m.TestAsk(25));
    EXPECT_TRUE(m.TestCmd(7));
    EXPECT_FALSE(m.TestCmd(1));

    struct Level
    {
        int len, lvl, floor;
        bool ask;
    } levels[] = {{21, 0, 0, false}, {22, 1, 12, false}, {29, 1, 12, false}, {30, 2, 12, true}};
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.len);
        CMes part = Received(Bytes(b.begin(), b.begin() + l.len));
        EXPECT_EQ(part.LvlAsk10(), l.lvl);
        EXPECT_EQ(part.CurLvl(), l.floor);
        EXPECT_EQ(part.TestAsk(1), l.ask);
    }
    // Another type or request is no extended state reply.
    b[5] = 58;
    EXPECT_EQ(Received(b).LvlAsk10(), -1);
    EXPECT_EQ(Received(b).CurLvl(), 0);
    EXPECT_EQ(CMes::nameMode(static_cast<CMes::modeLift>(3)), L"CMes::nameMode(modeLift aMode)");
}

TEST(BusMesRead, ConversionsNeverReadOutsideTheMessage)
{
    CMes m = Received({0, 0, 0, 0, 0, 26, 63, 63});
    unsigned char out[300];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_TRUE(m.Conv6To8(400, 0, 0, out, 300));
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[1], 0x0F);
    for (int i = 2; i < 300; ++i)
        ASSERT_EQ(out[i], 0);
    EXPECT_FALSE(m.Conv6To8(8, 0, 0, out, 5));
    EXPECT_TRUE(m.Conv6To8(8, -100, 0, out, 6));
    EXPECT_TRUE(m.Conv6To8(0, 0, 0, nullptr, 0));
}
