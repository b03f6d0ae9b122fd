// Lift and unit state bits with the bus controller's information bits; sensor, relay
// and door-zone states.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bus/Mes.h"
#include "bus/SostDev.h"
#include "bus/SostSens.h"
#include "text/StringTable.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a state from its wire bytes. The check does not stop the test, so with a refused size the
// caller goes on with an empty state.
CSostDev State(const Bytes& wire)
{
    CSostDev s;
    EXPECT_TRUE(s.SetData(wire.data(), static_cast<int>(wire.size())));
    return s;
}

// The buffer is larger than the longest form of 10 bytes, and size is what GetData is told it may
// use. When the state does not fit, GetData returns 0 and the result is empty.
Bytes Wire(const CSostDev& s, int size = 16)
{
    unsigned char buf[16] = {};
    int n = s.GetData(buf, size);
    return Bytes(buf, buf + n);
}

void LoadCoreTables()
{
    // Id 41158, the text of bit 0, serves as the sign that a table is loaded, so tests can call
    // this repeatedly without loading it twice.
    if (g_StringLocale.count(41158) == 0)
        TAVRLib_rc();
    if (g_StringLocaleENU.count(41158) == 0)
        TAVRLibENU_rc();
}

// Switches the language for one test and back.
struct Language
{
    // The destructor puts back the saved flag on any way out of the scope, including a failed
    // ASSERT, so the language does not leak into later tests.
    explicit Language(bool english) : m_Old(g_StringENU) { g_StringENU = english; }
    ~Language() { g_StringENU = m_Old; }
    bool m_Old;
};

}  // namespace

TEST(BusSostDev, WireForms)
{
    // Short form: 4 state bytes and 2 information bytes.
    CSostDev s = State({1, 2, 3, 4, 0, 16});
    EXPECT_EQ(s.m_Len, 4);
    EXPECT_EQ(s.m_Info.m_Len, 2);
    EXPECT_EQ(s[3], 4);
    // Index 4 is past the four state bytes, and reading there gives 0. The information bytes are
    // not reached through this index.
    EXPECT_EQ(s[4], 0);
    EXPECT_EQ(Wire(s), (Bytes{1, 2, 3, 4, 0, 16}));
    EXPECT_EQ(s.HexStr(), L"01 02 03 04 00  10");
    // The text has eight state groups even for the short form, with the missing ones as zeros, and
    // then two information groups. A group is six bits, so 16 prints as 010000.
    EXPECT_EQ(s.BinStr(), L"000001 000010 000011 000100 000000 000000 000000 000000 000000 010000");

    // Long form.
    CSostDev l = State({1, 2, 3, 4, 5, 6, 7, 8, 1, 0});
    EXPECT_EQ(l.m_Len, 8);
    EXPECT_EQ(Wire(l), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 1, 0}));
    // The long form needs 10 bytes, so room for 9 yields nothing and not a cut state.
    EXPECT_EQ(Wire(l, 9), Bytes{});

    // Any other size, or no bytes, makes no state.
    CSostDev bad;
    const unsigned char seven[7] = {};
    EXPECT_FALSE(bad.SetData(seven, 7));
    EXPECT_EQ(bad.m_Len, 0);
    EXPECT_FALSE(bad.SetData(nullptr, 6));
    EXPECT_EQ(bad.m_Len, 0);

    // An empty state with information travels as 4 zero bytes and the information.
    CSostDev empty;
    const unsigned char info[2] = {0, 32};
    empty.m_Info.SetData(info, 2);
    // Six bytes is the size of the short form, the least that can carry the information bits. With
    // room for 5 nothing is produced.
    EXPECT_EQ(Wire(empty, 6), (Bytes{0, 0, 0, 0, 0, 32}));
    EXPECT_EQ(Wire(empty, 5), Bytes{});
    EXPECT_EQ(CSostDev().GetData(nullptr, 10), 0);
}

TEST(BusSostDev, InformationBitsTakeBits40To42)
{
    CSostDev s;
    s.setBit(CSostDev::bitNoInfo);
    EXPECT_FALSE(s.tstBit(CSostDev::bitNoInfo));  // the information has no length yet

    s = State({0, 0, 0, 0, 0, 0});
    // A byte holds six bits, so bit 40 is bit 4 of byte 6, value 16. tstBit looks for bits 40..42
    // in the information bytes and does not see it, while tstBitDirect reads the state bytes.
    s.m_Data[6] = 16;  // raw bit 40 in the state bytes
    EXPECT_FALSE(s.tstBit(CSostDev::bitIdle));
    EXPECT_TRUE(s.tstBitDirect(40));
    s.setBit(CSostDev::bitIdle);
    // Bits 40, 41 and 42 map to information bits 0, 10 and 11. Bit 11 is bit 5 of the second byte,
    // hence the 32 below.
    s.setBit(CSostDev::bitNoLink);
    EXPECT_TRUE(s.tstBit(CSostDev::bitIdle));
    EXPECT_TRUE(s.m_Info.tstBit(0));
    EXPECT_TRUE(s.m_Info.tstBit(11));
    EXPECT_EQ(s.m_Info[1], 32);
    s.clrBit(CSostDev::bitNoLink);
    EXPECT_EQ(s.m_Info[1], 0);

    // Bits 43..47 are plain state bits; others are ignored.
    s.setBit(47);
    EXPECT_TRUE(s.tstBit(47));
    // Bit 47 is 7 * 6 + 5, so it is value 32 in byte 7, the last state byte. Bit 48 would fall
    // outside the state bytes.
    EXPECT_EQ(s.m_Data[7], 32);
    s.setBit(48);
    s.setBit(-1);
    EXPECT_FALSE(s.tstBit(48));
    EXPECT_FALSE(s.tstBitDirect(-1));
}

TEST(BusSostDev, EqualityAsTheModelSeesIt)
{
    CSostDev a = State({1, 2, 3, 4, 0, 0});
    // Bits 21 and 22 are bits 3 and 4 of byte 3, values 8 and 16. EQ leaves them out of the
    // comparison, while the exact operator counts them.
    CSostDev b = State({1, 2, 3, 4 | 8 | 16, 0, 0});  // bits 21 and 22 set
    EXPECT_TRUE(a.EQ(b));
    EXPECT_FALSE(a == b);

    // Bit 40 (idle) never makes states unequal for EQ.
    CSostDev c = a;
    c.setBit(CSostDev::bitIdle);
    EXPECT_TRUE(a.EQ(c));
    EXPECT_FALSE(a == c);

    // Both without link: equal whatever their state bytes.
    CSostDev x = State({1, 1, 1, 1, 0, 32});
    CSostDev y = State({2, 2, 2, 2, 5, 32});
    // The idle bit and bit 2 of the information byte differ here as well, yet the shared no-link
    // bit decides the result.
    EXPECT_TRUE(x.EQ(y));
    CSostDev z = State({2, 2, 2, 2, 0, 16});  // no information instead
    EXPECT_FALSE(x.EQ(z));
    EXPECT_FALSE(x.EQ(a));

    // Different lengths are different.
    CSostDev l = State({1, 2, 3, 4, 0, 0, 0, 0, 0, 0});
    // The first four bytes agree and the rest are zero, so it is the length, 8 against 4, that
    // sets these apart.
    EXPECT_FALSE(a.EQ(l));
    EXPECT_FALSE(a == l);
    EXPECT_TRUE(a == State({1, 2, 3, 4, 0, 0}));
}

TEST(BusSostDev, AssignmentKeepsTheLongerForm)
{
    CSostDev l = State({1, 2, 3, 4, 5, 6, 7, 8, 0, 0});
    // A short state replaces the first four bytes and the information but keeps bytes 5 to 8 and
    // the length of 8. The result is a mix of both states, not a copy of the source.
    l = State({9, 9, 9, 9, 0, 32});
    EXPECT_EQ(l.m_Len, 8);
    EXPECT_EQ(Wire(l), (Bytes{9, 9, 9, 9, 5, 6, 7, 8, 0, 32}));

    CSostDev broken;
    // Length 9 is neither form, so the assignment is ignored as a whole and the target keeps its
    // own bytes and information.
    broken.m_Len = 9;
    broken.m_Info.m_Len = 2;
    CSostDev kept = State({1, 1, 1, 1, 1, 1});
    kept = broken;
    EXPECT_EQ(Wire(kept), (Bytes{1, 1, 1, 1, 1, 1}));
}

TEST(BusSostDev, FaultsAndFields)
{
    CSostDev s = State({0, 0, 0, 0, 0, 0});
    s.setBit(CSostDev::bitCall);
    EXPECT_FALSE(s.IsError());
    s.setBit(2);
    EXPECT_TRUE(s.IsError());
    CSostDev idle = State({0, 0, 0, 0, 1, 0});
    EXPECT_TRUE(idle.IsError());
    // The value 48 is 16 + 32, no information and no link together. The whole state then reports
    // no error, although the per-bit test below counts bits 41 and 42 as faults.
    CSostDev off = State({0, 0, 0, 0, 0, 48});
    EXPECT_FALSE(off.IsError());

    std::vector<int> faults;
    // The range starts at -1 and runs past the last named bit, 42, so numbers outside the named
    // bits are shown not to count as faults.
    for (int n = -1; n <= 47; ++n)
        if (CSostDev::IsError(static_cast<CSostDev::bitLB>(n)))
            faults.push_back(n);
    EXPECT_EQ(faults, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 37, 38, 40,
                                        41, 42}));
    EXPECT_TRUE(CSostDev::IsNoValBit(CSostDev::bitCallFromMR));
    EXPECT_TRUE(CSostDev::IsNoValBit(CSostDev::bitStatHigh));
    EXPECT_FALSE(CSostDev::IsNoValBit(CSostDev::bitPassenger));

    // Byte 4 with value 16 is bit 4 * 6 + 4 = 28. It gives 2, so this bit is the second lowest of
    // the field.
    CSostDev stat = State({0, 0, 0, 0, 16, 0, 0, 0, 0, 0});  // bit 28
    EXPECT_EQ(stat.GetStatDriv(), 2);
    // 0x3C in byte 1 sets bits 8..11 and the 1 in byte 2 sets bit 12, five ones that make 31. The
    // extra 1 in byte 1 is bit 6, outside the field, and must not change the result.
    CSostDev code = State({0, 0x3C | 1, 1, 0, 0, 0});  // bits 8..12 all set
    EXPECT_EQ(code.GetCodErrHF(), 31);

    CSostDev norm = State({1, 2, 3, 4, 0, 16});
    // With the no-information bit set, Normaliz drops the state bytes but keeps the information,
    // so the reason for the empty state can still be read.
    norm.Normaliz();
    EXPECT_EQ(norm.m_Len, 0);
    EXPECT_TRUE(norm.IsEmpty());
    EXPECT_TRUE(norm.tstBit(CSostDev::bitNoInfo));
}

TEST(BusSostDev, InformationBits)
{
    CInfoCLB a, b;
    const unsigned char noInfo[2] = {0, 16};
    const unsigned char noLink[2] = {1, 32};
    a.SetData(noInfo, 2);
    // NewError asks whether the argument brings an error that the object lacks. Going from empty
    // to no information does, and so does going from no information to no link, while comparing a
    // state with itself does not.
    EXPECT_TRUE(CInfoCLB().NewError(a));
    EXPECT_FALSE(a.NewError(a));
    b.SetData(noLink, 2);
    EXPECT_TRUE(a.NewError(b));
    EXPECT_FALSE(a.EQ(b));
    CInfoCLB c;
    const unsigned char idle[2] = {1, 16};
    c.SetData(idle, 2);
    // The two differ in bit 0, the idle bit, which EQ passes over and the exact comparison does
    // not.
    EXPECT_TRUE(a.EQ(c));
    EXPECT_FALSE(a == c);
    EXPECT_EQ(c.BinStr(), L"000001 010000");
    EXPECT_EQ(c.HexStr(), L"01  10");
    // A refused size also discards what was held before, so the length falls from 2 to 0.
    EXPECT_FALSE(c.SetData(idle, 3));
    EXPECT_EQ(c.m_Len, 0);
    // Works on an empty object: it gives it the length of 2 along with bit 0. A plain setBit on a
    // state without information is lost, as the test of bits 40 to 42 shows.
    c.SetMove();
    EXPECT_TRUE(c.tstBit(0));
    EXPECT_EQ(c.m_Len, 2);
    unsigned char out[2] = {};
    EXPECT_EQ(c.GetData(out, 1), 0);
    EXPECT_EQ(c.GetData(out, 2), 2);
    EXPECT_EQ(c[5], 0);
}

TEST(BusSostDev, BitTextsInBothLanguages)
{
    LoadCoreTables();
    struct Case
    {
        int bit;
        unsigned short id;
        const char* rus;
        const char* enu;
    } cases[] = {
        {0, 41158, "Вставлен сервисный ключ", "Maintenance mode"},
        {1, 41216, "Рестарт блока", "Firmware restart"},
        {5, 41166, "Зажата кнопка СТОП в кабине лифта", "‘STOP’ button clamped"},
        {11, 41175, "Несанкционированое движение кабины", "Unauthorized cabin movement"},
        {23, 41197, "Перемычка пускателя", "Voltage at safety chain begin checkpoint"},
        {38, 41215, "Пожарная опасность", "Fire hazard"},
        {39, 41229, "Неисправна батарея питания", "Backup battery fault"},
        {40, 41212, "Простой лифта 1 час", "Idle lift 1 hour"},
        {41, 41213, "Нет информации", "Not information"},
        {42, 41214, "Нет связи", "Not link"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bit);
        auto n = static_cast<CSostDev::bitLB>(c.bit);
        EXPECT_EQ(CSostDev::naimSostRes(n), c.id);
        {
            Language rus(false);
            EXPECT_EQ(CSostDev::naimSost(n), DBString(c.rus));
        }
        {
            Language enu(true);
            EXPECT_EQ(CSostDev::naimSost(n), DBString(c.enu));
        }
    }
    // Every named bit has a text of its own.
    std::vector<unsigned short> ids;
    for (int n = 0; n <= 42; ++n)
    {
        unsigned short id = CSostDev::naimSostRes(static_cast<CSostDev::bitLB>(n));
        EXPECT_EQ(g_StringLocale.count(id), 1u) << n;
        EXPECT_EQ(g_StringLocaleENU.count(id), 1u) << n;
        ids.push_back(id);
    }
    // std::unique removes equal neighbours, so the ids must be sorted first. Returning the end
    // means that no two of the 43 bits share a text.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());

    // Bits without a name yield id 0, and the lookup of that id then gives the language prefix and
    // the number, not an empty string.
    EXPECT_EQ(CSostDev::naimSostRes(static_cast<CSostDev::bitLB>(43)), 0);
    EXPECT_EQ(CSostDev::naimSostRes(static_cast<CSostDev::bitLB>(-1)), 0);
    Language rus(false);
    EXPECT_EQ(CSostDev::naimSost(static_cast<CSostDev::bitLB>(43)), L"RUS0");
    // The flag is switched directly here, and the Language object above still restores the value
    // from before the test.
    g_StringENU = true;
    EXPECT_EQ(CSostDev::naimSost(static_cast<CSostDev::bitLB>(43)), L"ENU0");
}

TEST(BusSostSens, FromMessages)
{
    Bytes b(30, 0);
    b[5] = 26;
    CMes::SetDevAsk(&b[6], 3, 10);
    // Data bytes hold their own index, so a copy from the wrong offset shows at once. The data
    // start at index 8.
    for (int i = 8; i < 30; ++i)
        b[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    struct Case
    {
        int len, want;
    } cases[] = {{10, 4}, {21, 4}, {25, 12}, {30, 20}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.len);
        CMes m(c.len, b.data());
        CSostSens s;
        s = m;
        EXPECT_EQ(s.m_Len, c.want);
        EXPECT_EQ(s.m_Data[0], 8);
        // The last byte is its own index if the message reaches that far, otherwise 0. Length 10
        // ends before index 11 and gives 0, and length 21 gives 11.
        EXPECT_EQ(s.m_Data[c.want - 1], c.len > 8 + c.want - 1 ? 8 + c.want - 1 : 0);
        EXPECT_EQ(s.m_Data[c.want], 0);
    }
    Bytes sensor = {0, 0, 0, 0, 0, 28, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    CSostSens s;
    s = CMes(16, sensor.data());
    EXPECT_EQ(s.m_Len, 8);
    EXPECT_EQ(Bytes(s.m_Data, s.m_Data + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // Short: what the message lacks reads as 0.
    s = CMes(10, sensor.data());
    EXPECT_EQ(s.m_Len, 8);
    EXPECT_EQ(Bytes(s.m_Data, s.m_Data + 8), (Bytes{1, 2, 0, 0, 0, 0, 0, 0}));
    sensor[5] = 40;
    s = CMes(16, sensor.data());
    // A message of another type, here 40, empties the state instead of leaving the previous bytes
    // in place.
    EXPECT_EQ(s.m_Len, 0);
}

TEST(BusSostSens, Fields)
{
    unsigned char d[36] = {};
    d[6] = 40;
    d[7] = 0x1F;
    d[8] = 0x7F;
    d[10] = 0x30;
    d[11] = 0x3F;
    CSostSens s;
    s.SetData(d, 12);
    EXPECT_EQ(s.LvlAsk10(), 1);
    EXPECT_EQ(s.CurLvl(), 0);  // above 32
    d[6] = 12;
    s.SetData(d, 12);
    EXPECT_EQ(s.CurLvl(), 12);
    // Byte 7 holds 0x1F, and the mode takes its lower four bits, so the 0x10 is dropped and 15
    // remains.
    EXPECT_EQ(s.Mode(), 15);
    EXPECT_EQ(s.TypDev(), 63);
    EXPECT_EQ(s.CodDmamge(), 0xFF);
    EXPECT_EQ(s.ValAsk(), 0u);
    EXPECT_FALSE(s.TestAsk(1));

    d[12] = 1;
    // Requests are numbered from 1, six to a byte, starting at byte 12. Byte 15 with value 32 is
    // bit 3 * 6 + 5 = 23, which is request 24.
    d[15] = 32;  // request 24
    d[16] = 2;   // command 2
    s.SetData(d, 20);
    EXPECT_TRUE(s.TestAsk(1));
    EXPECT_TRUE(s.TestAsk(24));
    EXPECT_FALSE(s.TestAsk(25));
    EXPECT_TRUE(s.TestCmd(2));
    EXPECT_EQ(s.ValAsk(), 1u | (32u << 18));
    EXPECT_EQ(s.ValCmd(), 2u);
    EXPECT_EQ(s.ValAskFull(), s.ValAsk());

    d[20] = 1;
    d[26] = 15;
    d[28] = 3;
    s.SetData(d, 36);
    // The extension goes on at bit 24 with byte 20. Byte 26 begins at bit 24 + 6 * 6 = 60, so its
    // lower four bits fill the 64-bit value.
    EXPECT_EQ(s.ValAskFull(), s.ValAsk() + (1ull << 24) + (15ull << 60));
    EXPECT_EQ(s.ValCmdFull(), s.ValCmd() + (3ull << 24));
    // The extension counts when all 36 bytes are there. With 35 the value falls back to the first
    // 24 bits.
    s.SetData(d, 35);
    EXPECT_EQ(s.ValAskFull(), s.ValAsk());

    std::vector<unsigned char> big(40, 1);
    s.SetData(big.data(), 40);
    EXPECT_EQ(s.m_Len, 36);
    s.SetData(big.data(), -3);
    EXPECT_EQ(s.m_Len, 0);
    EXPECT_EQ(s.LvlAsk10(), -1);
}

TEST(BusSostSens, BitsAndChanges)
{
    CSostSens s;
    EXPECT_TRUE(s.existsNul());
    EXPECT_FALSE(s.existsOne());
    // Bit 119 is the last one of 20 bytes of six bits. Setting bit 120 is ignored, and reading it
    // gives false.
    s.setBit(119);
    EXPECT_TRUE(s.tstBit(119));
    s.setBit(120);
    EXPECT_FALSE(s.tstBit(120));
    for (int n = 0; n < 24; ++n)
        s.setBit(n);
    // existsNul looks at the first 24 bits: filling those is enough for false, although most
    // higher bits are still zero.
    EXPECT_FALSE(s.existsNul());
    EXPECT_TRUE(s.existsOne());
    s.clrBit(3);
    EXPECT_TRUE(s.existsNul());

    unsigned char d[20] = {};
    CSostSens four, twelve, twelve2, twenty;
    four.SetData(d, 4);
    twelve.SetData(d, 12);
    d[7] = 3;
    twelve2.SetData(d, 12);
    d[12] = 9;
    twenty.SetData(d, 20);
    // Gaining a field counts as a change and losing it does not, so the result depends on the
    // direction. The 4-byte form has no mode, the 12-byte form has one.
    EXPECT_TRUE(four.chngMode(twelve));
    EXPECT_FALSE(twelve.chngMode(four));
    EXPECT_TRUE(twelve.chngMode(twelve2));
    EXPECT_FALSE(twelve.chngCurLvl(twelve2));
    EXPECT_FALSE(twelve2.chngTypDev(twelve));
    EXPECT_TRUE(twelve.chngValAsk(twenty));
    EXPECT_FALSE(twenty.chngValAsk(twelve));
    EXPECT_FALSE(twenty.chngValAskFull(CSostSens()));
    EXPECT_FALSE(twenty.chngValCmd(twenty));

    CSostSens none;
    // Every bit of the new state is zero, yet going from no data to data is reported as a change.
    // The reverse direction is not.
    EXPECT_TRUE(none.chngBitLvl0(CSostSens::sensLvl0First, four));
    EXPECT_FALSE(four.chngBitLvl0(CSostSens::sensLvl0First, none));
    CSostSens bit = four;
    bit.setBit(5);
    EXPECT_TRUE(four.chngBitLvl0(static_cast<CSostSens::bitSensLvl0>(5), bit));
    EXPECT_FALSE(four.chngBitLvl0(static_cast<CSostSens::bitSensLvl0>(120), bit));
    EXPECT_TRUE(four.chngBitLvl1(CSostSens::sensExt0, twelve));
    EXPECT_FALSE(twelve.chngBitLvl1(CSostSens::sensExt0, twelve2));
    EXPECT_FALSE(four == twelve);
    EXPECT_TRUE(twelve == twelve);
}

TEST(BusSostDZ, BitsIteratorAndModes)
{
    CSostDZ z;
    const unsigned char raw[4] = {1, 0, 0, 32};  // bits 0 and 23
    z.SetData(raw, 4);
    // NextSost stores the number of the next set bit in n and goes on from m_Pos, not from n. Byte
    // 3 with value 32 is bit 3 * 6 + 5 = 23.
    int n = -1;
    EXPECT_TRUE(z.NextSost(n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(z.NextSost(n));
    EXPECT_EQ(n, 23);
    EXPECT_FALSE(z.NextSost(n));
    EXPECT_EQ(z.m_Pos, 24);
    EXPECT_TRUE(z.ExistSost());
    EXPECT_TRUE(z.existsNul());
    EXPECT_TRUE(z == raw);
    EXPECT_FALSE(z != raw);

    const unsigned char mode[3] = {0xFF, 0x3F, 0x07};
    z.SetMode(mode);
    EXPECT_EQ(z.m_Mode, 31);
    EXPECT_EQ(z.m_Code, 31);
    EXPECT_TRUE(z.m_FlagA && z.m_FlagB && z.m_FlagC && z.m_FlagD);
    // The 4 in the second byte gives code 1, so the code begins at bit 2 there. Four bits remain
    // in a six-bit byte, and the code of 31 above needs five.
    const unsigned char mode2[3] = {2, 0x04, 0x00};
    z.SetMode(mode2);
    EXPECT_EQ(z.m_Mode, 2);
    EXPECT_EQ(z.m_Code, 1);
    EXPECT_FALSE(z.m_FlagA || z.m_FlagB || z.m_FlagC || z.m_FlagD);

    z.Clear();
    // Clear sets this flag to true. It was false after the mode bytes just before, so the value
    // comes from Clear itself.
    EXPECT_TRUE(z.m_FlagA);
    EXPECT_EQ(z.m_Pos, 24);  // the position is not touched
    EXPECT_FALSE(z.existsOne());

    CSostDZ copySrc;
    copySrc.SetData(raw, 4);
    copySrc.SetMode(mode);
    copySrc.m_Pos = 7;
    CSostDZ copy(copySrc);
    // The copy constructor takes the mode fields but starts the search position at 0, whereas the
    // assignment below takes the bytes and leaves the code alone.
    EXPECT_EQ(copy.m_Pos, 0);
    EXPECT_EQ(copy.m_Code, 31);
    CSostDZ assigned;
    assigned = copySrc;
    EXPECT_TRUE(assigned == copySrc);
    EXPECT_EQ(assigned.m_Code, 0);  // bytes only

    Bytes m = {0, 0, 0, 0, 0, 26, 0, 0, 63, 63, 63};
    CSostDZ fromMes;
    fromMes = CMes(11, m.data());
    const unsigned char want[4] = {63, 63, 63, 0};
    // The message has three data characters after the header of eight, so the fourth byte is
    // filled with 0.
    EXPECT_TRUE(fromMes == want);
    EXPECT_FALSE(fromMes.tstBit(24));
    EXPECT_TRUE(fromMes.tstBit(17));
}
