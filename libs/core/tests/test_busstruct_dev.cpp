// Devices behind slots, their parameter replies and names; link tables and address values.

#include <gtest/gtest.h>

#include <vector>

#include "bus/Disp.h"
#include "test_busstruct_support.h"
#include "text/StringTable.h"

using namespace busstruct;

namespace {

// A device-parameter reply (type 26, request 0) whose payload characters p[i] are given.
CMes Reply(std::vector<unsigned char> p, int len, int ask = 0)
{
    std::vector<unsigned char> c(static_cast<size_t>(len), 0);
    c[5] = 26;
    for (size_t i = 0; i < p.size() && 6 + i < c.size(); ++i)
        c[6 + i] = p[i];
    // Characters 6-7 are the device and request code of a reply.
    CMes::SetDevAsk(c.data() + 6, 5, ask);
    CMes m(len, c.data());
    return m;
}

struct BusDevNames : ::testing::Test
{
    static void SetUpTestSuite()
    {
        TAVRLib_rc();
        TAVRLibENU_rc();
    }
};

}  // namespace

TEST(BusDev, SetParDevShortAndLongForms)
{
    CDev d(5, nullptr, CDev::devNone, nullptr);
    // Short form: 14 characters, type p[2], subtype p[5].
    CMes s14 = Reply({0, 0, 11, 0x24, 0x3C, 7}, 14);
    ASSERT_EQ(s14.m_Ask, 0);
    EXPECT_TRUE(d.SetParDev(s14));
    EXPECT_EQ(d.m_Typ, 11);
    EXPECT_EQ(d.m_SubTyp, 7);
    EXPECT_EQ(d.m_OptField, 1);    // (0x24 >> 2) & 3
    EXPECT_EQ(d.m_Opt[1], 1);      // bit 5 of p[3]
    EXPECT_EQ(d.m_Opt[2], 1);      // bits 5, 4, 3, 2 of p[4] = 0x3C
    EXPECT_EQ(d.m_Opt[5], 1);
    EXPECT_FALSE(d.m_LongForm);
    d.m_Vers = 0x0123;
    EXPECT_FALSE(d.SetParDev(s14));  // the same type and subtype: no change, version kept
    EXPECT_EQ(d.m_Vers, 0x0123);

    // Long form: more than 29 characters and p[6] = 0.
    std::vector<unsigned char> p(30, 0);
    p[2] = 12;
    p[5] = 3;
    p[7] = 1;
    p[9] = 4;
    p[10] = 5;
    p[11] = 2;
    p[20] = 1;
    CMes l = Reply(p, 36);
    EXPECT_TRUE(d.SetParDev(l));
    EXPECT_TRUE(d.m_LongForm);
    EXPECT_EQ(d.m_SubTyp, (1 << 6) | 3);
    EXPECT_EQ(d.m_Vers, 0x022D);
    EXPECT_TRUE(d.m_OptBit);
    int a, b, c, e;
    ASSERT_TRUE(d.GetVers(a, b, c, e));
    EXPECT_EQ(std::vector<int>({a, b, c, e}), std::vector<int>({0, 4, 5, 2}));
    EXPECT_EQ(d.HardBoot(), 5);

    // Long-form data are not overwritten by a reply of another length.
    EXPECT_FALSE(d.SetParDev(Reply({0, 0, 9, 0, 0, 1}, 20)));
    EXPECT_EQ(d.m_Typ, 12);
    // Not a parameter reply.
    EXPECT_FALSE(d.SetParDev(Reply({0, 0, 9}, 14, 5)));
    EXPECT_EQ(d.m_Typ, 12);

    // The short form after a type change resets version and option bit.
    EXPECT_TRUE(d.SetParDev(Reply({0, 0, 14, 0, 0, 2}, 14)));
    EXPECT_EQ(d.m_Vers, 0);
    EXPECT_FALSE(d.m_OptBit);
    CDev v0(false);
    EXPECT_FALSE(v0.GetVers(a, b, c, e));
}

TEST(BusDev, FloorReply)
{
    int a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(CDev::GetFloor(Reply({0, 0, 3, 4, 5, 6, 7, 8}, 18, 5), a, b, c, d));
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({(7 << 1) | 1, 8 << 1, 5, 6}));
    EXPECT_TRUE(CDev::GetFloor(Reply({0, 0, 3, 4, 5, 6}, 14, 5), a, b, c, d));
    EXPECT_EQ(std::vector<int>({a, b, c, d}), std::vector<int>({3, 4, 5, 6}));
    EXPECT_FALSE(CDev::GetFloor(Reply({0, 0, 3, 0, 5, 6}, 14, 5), a, b, c, d));
    EXPECT_FALSE(CDev::GetFloor(Reply({0, 0, 3, 4}, 13, 5), a, b, c, d));
    EXPECT_FALSE(CDev::GetFloor(Reply({0, 0, 3, 4}, 18, 0), a, b, c, d));
}

TEST(BusDev, HardBootClearAndCopy)
{
    CDev t(1, nullptr, CDev::devTerm7, nullptr);
    const int want[] = {48, 49, 52, 53, 52, 54, 55, 56, 58, 59, 59, 52, 60, 61, 62, 63, 66, 56, 67, 68};
    for (int code = 2; code <= 21; ++code)
    {
        t.m_TermCode = code;
        EXPECT_EQ(t.HardBoot(), want[code - 2]) << code;
    }
    t.m_TermCode = 22;
    EXPECT_EQ(t.HardBoot(), 0);
    t.m_Typ = 14;
    EXPECT_EQ(t.HardBoot(), 8);
    t.m_Typ = 12;
    for (auto [vers, boot] : {std::pair{30, 3}, {45, 5}, {61, 7}, {51, 0}, {0, 0}})
    {
        t.m_Vers = static_cast<unsigned short>(vers);
        EXPECT_EQ(t.HardBoot(), boot) << vers;
    }

    CBusLoopDisp disp;
    CPult* p = AddPult(disp, 1);
    CSlot* s = AddSlot(p, 1, 2, CSlot::slotCLB);
    auto dev = std::make_unique<CDev>(7, s, CDev::devPro, nullptr);
    dev->m_SubTyp = 4;
    dev->m_Vers = 0x0210;
    dev->m_Sost.Clear();
    CDev* raw = dev.get();
    s->m_TabDev.Insert(dev);
    raw->ClearForLost();
    EXPECT_EQ(raw->m_Typ, 0);
    EXPECT_EQ(raw->m_Vers, 0);
    EXPECT_EQ(raw->m_TermCode, -1);
    EXPECT_EQ(disp.FindDev(1, 1, 2, 7), raw);  // found again when it comes back
    raw->m_Typ = 12;
    raw->m_Opt[3] = 1;
    CDev copy(*raw);
    EXPECT_EQ(copy.m_Addr, 7);
    EXPECT_EQ(copy.m_Typ, 12);
    EXPECT_EQ(copy.m_Opt[3], 1);
    EXPECT_EQ(copy.m_pSlot, nullptr);
    copy.Clear();
    EXPECT_EQ(copy.m_Addr, 0);
    EXPECT_EQ(copy.m_Opt[0], 1);
}

TEST_F(BusDevNames, DeviceNames)
{
    EXPECT_EQ(CDev::DesignLB(1), DBString("uPSD"));
    EXPECT_EQ(CDev::DesignLB(7), DBString("7"));
    EXPECT_EQ(CDev::TypCodec(0), DBString("-"));
    EXPECT_EQ(CDev::TypCodec(4), DBString("STM32F405"));
    EXPECT_EQ(CDev::TypCodec(9), DBString("9"));
    bool known = true;
    EXPECT_EQ(CDev::TypTerm7(static_cast<CDev::typTerm7>(40), &known), DBString(" (40)"));
    EXPECT_FALSE(known);
    EXPECT_EQ(CDev::TypTerm7(static_cast<CDev::typTerm7>(2), &known), _S_(43006));
    EXPECT_TRUE(known);
    EXPECT_EQ(CDev::TypTerm7(static_cast<CDev::typTerm7>(39), nullptr), _S_(43097));

    CDev d(true);
    d.m_Typ = 11;
    struct Case
    {
        int code;
        DBString text;
    };
    const Case contr[] = {
        {0, LoadStringFromResource(41243)},  {31, LoadStringFromResource(41247)},
        {4, LoadStringFromResource(41248)},  {63, LoadStringFromResource(41369)},
        {124, LoadStringFromResource(43039)}, {130, DBString("KONEL")},
        {136, DBString("ALPACA")},           {96, DBString(" (96)")},
        {137, DBString(" (137)")},
    };
    for (const auto& c : contr)
        EXPECT_EQ(d.NameContr(c.code), c.text) << c.code;
    d.m_SubTyp = 130;
    EXPECT_EQ(d.TypLB(), LoadStringFromResource(41008) + L" KONEL");
    d.m_Typ = 13;
    d.m_TermCode = 45;
    EXPECT_EQ(d.TypLB(), LoadStringFromResource(43310) + L" (45)");
    d.m_Typ = 99;
    d.m_SubTyp = 2;
    EXPECT_EQ(d.TypLB(), DBString("(99) (2)"));
    CDev en(false);
    en.m_Typ = 11;
    EXPECT_EQ(en.NameContr(0), LoadStringFromResourceENU(41243));

    EXPECT_EQ(CSlot::nameTypDev(-1), _S_(41127));
    EXPECT_EQ(CSlot::nameTypDev(8), _S_(41289));
    EXPECT_EQ(CSlot::nameTypDev(1002), _S_(41140));
    EXPECT_EQ(CSlot::nameTypDev(42), DBString("42"));
    EXPECT_EQ(CSlot::nameTypBus(static_cast<CSlot::typBus>(15)), _S_(41156));
    EXPECT_EQ(CSlot::nameTypBus(static_cast<CSlot::typBus>(16)), DBString("16"));
}

TEST(LinkAddr, IpAddrPortAndMac)
{
    CIpAddr ip;
    ASSERT_TRUE(ip.SetString("192.168.1.20"));
    EXPECT_EQ(ip.GetValue(), 0x1401A8C0u);
    EXPECT_EQ(ip.GetValueW(), 0xC0A80114u);
    EXPECT_EQ(ip.GetString(), DBString("192.168.1.20"));
    EXPECT_FALSE(CIpAddr::TestModifyIP(ip.GetValueW(), 0, 192));
    EXPECT_TRUE(CIpAddr::TestModifyIP(ip.GetValueW(), 3, 21));
    EXPECT_FALSE(ip.SetString("10.0.0"));
    EXPECT_EQ(ip.GetValue(), 0u);
    EXPECT_FALSE(ip.SetString("300.1.1.1 tail")) << "refused, never wrapped into 44.1.1.1";
    EXPECT_EQ(ip.GetValue(), 0u);
    ip.SetString("10.0.0.255");
    EXPECT_FALSE(ip.IsValid());
    ip.SetString("10.0.0.1");
    EXPECT_TRUE(ip.IsValid());
    ip.SetString("255.255.255.255");
    EXPECT_TRUE(ip.IsNul());

    CIpPort port, other;
    port.SetValue(0x12345);
    EXPECT_EQ(port.GetValue(), 0x2345u);
    other.SetValue(0x2345);
    EXPECT_TRUE(port == other);

    CMacAddr mac;
    EXPECT_FALSE(mac.SetString("00:1a:2b:3c:4d:5e"));
    EXPECT_FALSE(mac.SetString("001a2b3c4d5g"));
    EXPECT_FALSE(mac.SetString("001a2b3c4d5"));
    EXPECT_FALSE(mac.SetString("001a2b3c4d5e0"));
    EXPECT_FALSE(mac.SetString("-01a2b3c4d5e"));
    EXPECT_EQ(mac.GetString(), DBString("000000000000"));
    ASSERT_TRUE(mac.SetString("001a2b3c4d5e"));
    EXPECT_EQ(mac.GetString(), DBString("001A2B3C4D5E"));
    ASSERT_TRUE(mac.SetString("A0B1C2D3E4F5"));
    EXPECT_EQ(mac.GetString(), DBString("A0B1C2D3E4F5"));
}

TEST(LinkAddr, LinkTables)
{
    CSlot owner(1, nullptr, CSlot::slotNet5, nullptr);
    CLinkVUVTab& t = owner.m_TabLinkVUV;
    EXPECT_EQ(t.GetItem(17), nullptr);
    EXPECT_EQ(t.GetItem(-1), nullptr);
    CLinkVUV* l16 = t.GetItem(16);
    ASSERT_NE(l16, nullptr);
    EXPECT_EQ(l16->m_UM, 255);
    EXPECT_EQ(t.GetItem(16), l16);
    t.clear();
    for (int n : {0, 3, 7})
        t.GetItem(n);
    t.ReNumber();
    std::vector<int> numbers;
    for (auto& l : t)
        numbers.push_back(l->m_Number);
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(t.Find(1)->m_bModify);
    EXPECT_FALSE(t.Find(0)->m_bModify);

    EXPECT_EQ(t.FindIP(0), nullptr);  // even though every link holds 0.0.0.0
    t.Find(2)->m_IPDop2.SetString("10.1.1.1");
    t.Find(2)->m_UM = 4;
    t.Find(2)->m_Slot = 6;
    EXPECT_EQ(t.FindIP(t.Find(2)->m_IPDop2.GetValue()), t.Find(2));
    EXPECT_EQ(t.FindIP(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(t.Find(4, 6), t.Find(2));
    EXPECT_EQ(t.FindUM(4), t.Find(2));
    EXPECT_TRUE(t.Delete(1));
    EXPECT_FALSE(t.Delete(1));
    CLinkVUV stranger(5, nullptr);
    EXPECT_FALSE(t.Delete(&stranger));
    EXPECT_TRUE(t.Delete(t.Find(2)));

    CSlot a(6, nullptr, CSlot::slotNet6, nullptr), b(6, nullptr, CSlot::slotNet6, nullptr);
    CLinkNetTab& n = owner.m_TabLinkNet;
    EXPECT_TRUE(n.Insert(4, 3, &a, nullptr));
    EXPECT_FALSE(n.Insert(4, 3, nullptr, nullptr));
    EXPECT_FALSE(n.Insert(4, 2, &a, nullptr));
    EXPECT_TRUE(n.Insert(2, 2, &b, nullptr));
    EXPECT_EQ(n.FindLink(&b)->m_UM, 2);
    EXPECT_EQ(n.FindLink(4, 3)->m_pRemote, &a);
    n.ReOrder();
    EXPECT_EQ(n.front()->m_UM, 2);
}

TEST(BusStruct, ReOrderSortsEveryLevel)
{
    CBusLoopDisp d;
    CPult* p = AddPult(d, 1);
    AddSlot(p, 5, 3, CSlot::slotCLB);
    CSlot* s = AddSlot(p, 5, 1, CSlot::slotNet5);
    AddSlot(p, 2, 1, CSlot::slotCLB);
    for (int a : {9, 4})
    {
        auto dev = std::make_unique<CDev>(a, s, CDev::devV6, nullptr);
        s->m_TabDev.Insert(dev);
    }
    s->m_TabLinkVUV.GetItem(3);
    s->m_TabLinkVUV.GetItem(1);
    s->m_TabLinkNet.Insert(7, 1, nullptr, nullptr);
    s->m_TabLinkNet.Insert(3, 1, nullptr, nullptr);
    d.m_TabPult.ReOrder();
    EXPECT_EQ(p->m_TabUM.front()->m_Number, 2);
    EXPECT_EQ(p->m_TabUM.FindUM(5)->m_TabSlot.front()->m_Number, 1);
    EXPECT_EQ(s->m_TabDev.front()->m_Addr, 4);
    EXPECT_EQ(s->m_TabLinkVUV.front()->m_Number, 1);
    EXPECT_EQ(s->m_TabLinkNet.front()->m_UM, 3);
}
