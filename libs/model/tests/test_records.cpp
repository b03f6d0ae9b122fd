// Records, state codes, 6-bit packing, the message catalogue and the state bits.

#include "model/EventCodes.h"
#include "model/MessageCatalogue.h"
#include "model/Records.h"

#include <gtest/gtest.h>

using namespace TAVRCloud;

TEST(ModelRecords, ClearDefaultsAndColumns)
{
    // The four Expect values after a fresh TeamA are its defaults, so a record that was not loaded
    // must already hold them.
    TeamA t;
    EXPECT_EQ(t.DaySavCheck, 366);
    EXPECT_EQ(t.HourFirstTestMove, 8);
    EXPECT_EQ(t.HourSecondTestMove, 18);
    EXPECT_EQ(t.Language, 20);
    EXPECT_EQ(t.Flags, 48);
    TeamA other;
    other.DaySavCheck = 1;
    other.Name = L"x";
    // Copy carries the name over but leaves DaySavCheck alone: the source holds 1 and the target
    // stays at 366. It is not a plain assignment of the whole record.
    t.Copy(other);
    EXPECT_EQ(t.Name, L"x");
    EXPECT_EQ(t.DaySavCheck, 366);

    PunctA p;
    EXPECT_EQ(p.GetSizeLiftGrp(), 32 * 65536 + 32);
    // The packed size keeps Y in the high 16 bits and X in the low 16: 0x00100020 splits into Y =
    // 0x10 = 16 and X = 0x20 = 32.
    p.SetSizeLiftGrp(0x00100020);
    EXPECT_EQ(p.SizeLiftGrpX, 32);
    EXPECT_EQ(p.SizeLiftGrpY, 16);
    ProfilePunctA pp;
    EXPECT_EQ(pp.FonGrp, 0xFFFFFF);
    EXPECT_EQ(pp.Flags, 8);
    EXPECT_EQ(TermDevA().TypTerm, -1);
    EXPECT_EQ(FrameVoiceA().Direct, 95);

    GroupA g;
    g.Switch1 = 1;
    g.Switch4 = 1;
    EXPECT_EQ(g.PackFlags(), 9);
    // Switch n weighs 2^(n-1), so 6 = 2 + 4 must set switches 2 and 3 and also clear 1 and 4,
    // which are still on from the lines above.
    g.UnpackFlags(6);
    EXPECT_EQ(g.Switch1 + 2 * g.Switch2 + 4 * g.Switch3 + 8 * g.Switch4, 6);

    CheckPointA c;
    // A column longer than 255 bytes is cut, not refused. The null column of length zero then
    // empties the field.
    unsigned char big[300] = {1};
    c.SetColumn(big, 300);
    EXPECT_EQ(c.DataLen, 255);
    c.SetColumn(nullptr, 0);
    EXPECT_EQ(c.DataLen, 0);
}

TEST(ModelRecords, StateCodesBothWays)
{
    // The code is not the bit plus a constant: 5 gives 0x85 but 6 gives 0x90. The pairs sit at the
    // edges where the mapping jumps, such as 23 to 24 and 39 to 43.
    const std::pair<int, int> codes[] = {{0, 0x80},  {5, 0x85},  {6, 0x90},  {23, 0xB5}, {24, 0xE0}, {39, 0xEF},
                                         {40, 0xC0}, {41, 0xD4}, {42, 0xD5}, {43, 0xF3}, {55, 0xFF}};
    for (auto [bit, code] : codes)
    {
        EXPECT_EQ(RootA::ConvNum(static_cast<CSostDev::bitLB>(bit)), code) << bit;
        EventA e;
        e.Num = code;
        e.Unpack();
        EXPECT_EQ(e.BitSost, bit) << code;
        EXPECT_TRUE(e.Flags & 0x10);
    }
    // Every bit 0..55 comes back from its own code.
    for (int b = 0; b <= 55; ++b)
    {
        EventA e;
        e.Num = RootA::ConvNum(static_cast<CSostDev::bitLB>(b));
        e.Unpack();
        EXPECT_EQ(e.BitSost, b);
    }
    EventA e;
    // 0xC1 decodes to the same bit as 0xF3 above, so decoding may join two codes, while ConvNum
    // gives back one.
    e.Num = 0xC1;
    e.Unpack();
    EXPECT_EQ(e.BitSost, 43);
    e.Clear();
    e.Num = 0x05;
    // 0x05 carries no state. Unpack then leaves BitSost as it was and flag 0x10 is off, so the
    // flag must be looked at before BitSost is used.
    e.BitSost = 17;
    e.Unpack();
    EXPECT_EQ(e.BitSost, 17);
    EXPECT_EQ(e.Flags & 0x10, 0);
    // Each row is Flags, then the expected KeyState and Origin.
    const int flags[][3] = {{0, 2, 2}, {7, 1, 1}, {2, 0, 2}};
    for (auto& f : flags)
    {
        EventA x;
        x.Flags = f[0];
        x.Unpack();
        EXPECT_EQ(x.KeyState, f[1]);
        EXPECT_EQ(x.Origin, f[2]);
    }
}

TEST(ModelRecords, ScanAddressAndMasks)
{
    EventA e;
    e.Sost.m_Len = 8;
    e.Sost.m_Info.m_Len = 2;
    e.Sost.setBit(3);
    e.Sost.setBit(40);
    // Bit 42 is set as well, yet the scan ends after 3 and 40: NextSost passes over some set bits.
    e.Sost.setBit(42);
    e.OpenScan();
    DBString name;
    CSostDev::bitLB b;
    ASSERT_TRUE(e.NextSost(name, b));
    EXPECT_EQ(b, 3);
    EXPECT_EQ(name, L"Machine room penetration");
    ASSERT_TRUE(e.NextSost(name, b));
    EXPECT_EQ(b, 40);
    EXPECT_FALSE(e.NextSost(name, b));

    int net = 0, node = 0, slot = 0;
    e.Name = L"Lost link with LBC in slot 2:5:7";
    EXPECT_TRUE(e.GetNetAddr(net, node, slot));
    EXPECT_EQ(net * 100 + node * 10 + slot, 257);
    e.Name = L"no colon here";
    EXPECT_FALSE(e.GetNetAddr(net, node, slot));
    // Two colons as in a good address, but no number before the first one, so it is refused.
    e.Name = L"slot:1:2";
    EXPECT_FALSE(e.GetNetAddr(net, node, slot));
    // Each part read whole within its field: nothing wraps into another node.
    for (const wchar_t* wrapped : {L"Lost link with LBC in slot 2:261:7", L"Lost link with LBC in slot 2:5:23",
                                   L"Lost link with LBC in slot 4294967298:5:7", L"Lost link with LBC in slot 2:5:7x",
                                   L"Lost link with LBC in slot -2:5:7"}) {
        // Cut to narrower fields, these would name real places: 261 = 256 + 5 becomes node 5, 23 =
        // 16 + 7 becomes slot 7, and 4294967298 = 2^32 + 2 becomes net 2.
        e.Name = wrapped;
        EXPECT_FALSE(e.GetNetAddr(net, node, slot)) << DBString(wrapped).ToStr();
    }
    // Text after a space is allowed, unlike the "7x" above, where it touches the number.
    e.Name = L"Lost link with LBC in slot 2:5:7 again";
    EXPECT_TRUE(e.GetNetAddr(net, node, slot));

    // The masks start at 1 so that the zeros below prove that a null list clears them.
    unsigned m1 = 1, m2 = 1, m3 = 1;
    EventA::CalcMaskSost(nullptr, 0, m1, m2, m3);
    EXPECT_EQ(m1 | m2 | m3, 0u);
    const unsigned char bits[] = {0, 7, 40};
    EventA::CalcMaskSost(bits, 3, m1, m2, m3);
    // Six states go to a byte, counted from the top: bit 0 gives 0x01000000, and bit 7 = 6 + 1
    // gives 0x02 in the second byte.
    EXPECT_EQ(m1, 0x01020000u);
    EXPECT_EQ(m2, 0u);
    EXPECT_EQ(m3, 0x0100u);
    EventA::CalcMaskErr(m1, m2, m3);
    EXPECT_NE(m1, 0u);
    EXPECT_EQ(m3, 0x0130u);  // idle hour, no information, no link
}

TEST(ModelRecords, SixBitPacking)
{
    // Values are packed from the low end: 1 | 2<<6 = 0x81, 2>>2 | 3<<4 = 0x30, 3>>4 | 4<<2 = 0x10.
    const unsigned char vals[4] = {1, 2, 3, 4};
    unsigned char packed[3];
    EXPECT_TRUE(RootA::Conv6To8(4, vals, 0, packed, 3));
    EXPECT_EQ(packed[0], 0x81);
    EXPECT_EQ(packed[1], 0x30);
    EXPECT_EQ(packed[2], 0x10);
    unsigned char back[4];
    EXPECT_TRUE(RootA::Conv8To6(3, packed, back, 4));
    EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{1, 2, 3, 4}));
    // Four 6-bit values need 24 bits, so two bytes are too few. Packing nothing succeeds, a
    // negative count fails.
    unsigned char small[2];
    EXPECT_FALSE(RootA::Conv6To8(4, vals, 0, small, 2));
    EXPECT_TRUE(RootA::Conv6To8(0, vals, 0, small, 2));
    EXPECT_FALSE(RootA::Conv6To8(-1, vals, 0, small, 2));
}

TEST(ModelRecords, MessageCatalogue)
{
    CTabMessageB cat;
    EXPECT_STREQ(cat.Message(CTabMessageB::mesStart), L"");
    cat.Load();
    EXPECT_STREQ(cat.Message(CTabMessageB::mesStart), L"Start");
    EXPECT_STREQ(cat.Message(static_cast<CTabMessageB::numMes>(7)), L"- - -");
    for (int n : {47, 1000, -1})
        EXPECT_STREQ(cat.Message(static_cast<CTabMessageB::numMes>(n)), L"") << n;
    using M = CTabMessageB::numMes;
    EXPECT_FALSE(CTabMessageB::IsValid(M(5), false));
    EXPECT_TRUE(CTabMessageB::IsValid(M(5), true));
    EXPECT_TRUE(CTabMessageB::IsValid(M(1), false));
    EXPECT_FALSE(CTabMessageB::IsValid(M(20), true));
    // Lift and no-lift are not opposites: 36 is both and 41 is neither.
    EXPECT_TRUE(CTabMessageB::IsLift(M(36)) && CTabMessageB::IsNoLift(M(36)));
    EXPECT_FALSE(CTabMessageB::IsLift(M(41)) || CTabMessageB::IsNoLift(M(41)));
    EXPECT_FALSE(CTabMessageB::IsLift(M(46)));
    EXPECT_FALSE(CTabMessageB::IsOper(M(45)));
    EXPECT_FALSE(CTabMessageB::IsNoLift(M(47)));
}

TEST(ModelRecords, StateBitsOfTheLift)
{
    CSostDev s;
    unsigned char six[6] = {0, 0, 0, 0, 0, 0x10};
    EXPECT_TRUE(s.SetData(six, 6));
    EXPECT_EQ(s.m_Len, 4);
    // A refused length also drops the data taken before: m_Len goes from 4 to 0.
    EXPECT_FALSE(s.SetData(six, 7));
    EXPECT_EQ(s.m_Len, 0);
    s.Clear();
    s.setBit(41);
    EXPECT_FALSE(s.tstBit(41));
    s.Clear();
    s.m_Len = 8;
    // Bit 40 = 6 * 6 + 4 lives in byte 6 under mask 0x10. tstBitDirect reads it there, while
    // tstBit asks for more than the raw bit.
    s.m_Data[6] = 0x10;
    EXPECT_FALSE(s.tstBit(40));
    EXPECT_TRUE(s.tstBitDirect(40));
    CSostDev a, b;
    a.m_Len = b.m_Len = 4;
    a.setBit(21);
    b.setBit(22);
    // EQ is looser than ==: states that differ in bits 21 and 22 alone count as equal for it.
    EXPECT_TRUE(a.EQ(b));
    EXPECT_FALSE(a == b);
    CSostDev call;
    call.m_Len = 4;
    call.setBit(10);
    EXPECT_FALSE(call.IsError());
    call.setBit(2);
    EXPECT_TRUE(call.IsError());
    CSostDev empty;
    unsigned char info[2] = {0, 0x10};
    // The information bytes alone are enough for a full six-byte result; a buffer of five gets
    // nothing and the return value is 0.
    empty.m_Info.SetData(info, 2);
    unsigned char buf[6];
    EXPECT_EQ(empty.GetData(buf, 6), 6);
    EXPECT_EQ(empty.GetData(buf, 5), 0);
    CSostDev h;
    const unsigned char hx[6] = {1, 2, 3, 4, 0, 0x10};
    h.SetData(hx, 6);
    EXPECT_EQ(h.HexStr(), L"01 02 03 04 00  10");
}
