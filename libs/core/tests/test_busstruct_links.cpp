// Bus structure: consoles, units, slots and the link topology.

#include <gtest/gtest.h>

#include "bus/Disp.h"
#include "test_busstruct_support.h"
#include "text/StringTable.h"

using namespace busstruct;

TEST(BusStruct, LookupsAndInsertOfDuplicates)
{
    CBusLoopDisp d;
    CPult* p = AddPult(d, 3);
    AddPult(d, 1);
    AddPult(d, 2);
    CSlot* s = AddSlot(p, 4, 2, CSlot::slotCLB);
    auto dev = std::make_unique<CDev>(5, s, CDev::devV6, nullptr);
    ASSERT_TRUE(s->m_TabDev.Insert(dev));
    auto dup = std::make_unique<CDev>(5, s, CDev::devV6, nullptr);
    EXPECT_FALSE(s->m_TabDev.Insert(dup));
    EXPECT_TRUE(dup);  // refused: the caller still owns it

    EXPECT_NE(d.FindDev(3, 4, 2, 5), nullptr);
    EXPECT_EQ(d.FindDev(9, 4, 2, 5), nullptr);
    EXPECT_EQ(d.FindDev(3, 9, 2, 5), nullptr);
    EXPECT_EQ(d.FindDev(3, 4, 9, 5), nullptr);
    EXPECT_EQ(d.FindDev(3, 4, 2, 6), nullptr);

    auto again = std::make_unique<CPult>(3);
    EXPECT_FALSE(d.m_TabPult.Insert(again));
    EXPECT_EQ(d.m_TabPult.size(), 3u);
    d.m_TabPult.ReOrder();
    std::vector<int> order;
    for (auto& c : d.m_TabPult)
        order.push_back(c->m_Number);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(BusStruct, InitEmptyMakesTheConsoleSlot)
{
    TAVRLib_rc();
    TAVRLibENU_rc();
    CBusLoopDisp d;
    CPult* p = AddPult(d, 1);
    p->InitEmpty(5, 2);
    ASSERT_NE(p->m_TabUM.FindBlok(5, 2), nullptr);
    EXPECT_EQ(p->m_TabUM.FindBlok(5, 2)->m_TypSlot, CSlot::slotDisp);
    EXPECT_EQ(p->m_UM, 5);
    EXPECT_EQ(p->m_Slot, 2);
    EXPECT_EQ(p->m_Name, DBString("Диспетчерская"));

    // A console that has units only relinks.
    p->m_Name = L"x";
    p->InitEmpty(7, 3);
    EXPECT_EQ(p->m_TabUM.FindUM(7), nullptr);
    EXPECT_EQ(p->m_Name, DBString("x"));
}

TEST(BusStruct, SetLinkCreatesPartners)
{
    CBusLoopDisp d;
    CPult* p = AddPult(d, 1);
    AddSlot(p, 1, 0, CSlot::slotDisp);
    CSlot* line = AddSlot(p, 1, 2, CSlot::slotLine);
    line->m_LinkUM = 4;
    line->m_LinkSlot = 3;
    CSlot* existing = AddSlot(p, 5, 1, CSlot::slotCLB);
    CSlot* net = AddSlot(p, 1, 7, CSlot::slotNet7);
    net->m_TabLinkNet.Insert(5, 1, nullptr, nullptr);
    net->m_TabLinkNet.Insert(6, 4, nullptr, nullptr);
    AddSlot(p, 1, 3, CSlot::slotCLB)->m_Program = true;
    AddSlot(p, 1, 12, CSlot::slotVUVEth)->m_Program = true;

    EXPECT_TRUE(p->m_TabUM.SetLink());
    CSlot* partner = p->m_TabUM.FindBlok(4, 3);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->m_TypSlot, CSlot::slotLineInp);
    EXPECT_EQ(partner->m_pPartner, line);
    EXPECT_EQ(line->m_pPartner, partner);

    // Network links: an existing slot changes type, a missing one is created.
    EXPECT_EQ(existing->m_TypSlot, CSlot::slotNet8);
    EXPECT_EQ(existing->m_pPartner, net);
    EXPECT_EQ(existing->m_LinkUM, 1);
    EXPECT_EQ(existing->m_LinkSlot, 7);
    CSlot* created = p->m_TabUM.FindBlok(6, 4);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_TypSlot, CSlot::slotNet8);
    EXPECT_EQ(net->m_TabLinkNet.FindLink(6, 4)->m_pRemote, created);
    EXPECT_EQ(net->m_pPartner, nullptr);

    // The own address is taken from the console slot; programming flags cleared except type 12.
    EXPECT_EQ(p->m_UM, 1);
    EXPECT_EQ(p->m_Slot, 0);
    EXPECT_FALSE(p->m_TabUM.FindBlok(1, 3)->m_Program);
    EXPECT_TRUE(p->m_TabUM.FindBlok(1, 12)->m_Program);
    // Packets are addressed from the console slot to the slot.
    EXPECT_EQ(created->m_Pack.m_Buf[0], 0x04);
}

TEST(BusStruct, RootSlotOverHopsAndItsCap)
{
    CBusLoopDisp d;
    CPult* p = TwoHops(d);
    CSlot* out = p->m_TabUM.FindBlok(1, 5);
    EXPECT_EQ(p->m_TabUM.RootSlot(3), out);
    EXPECT_EQ(p->m_TabUM.RootSlot(2), out);
    EXPECT_EQ(p->m_TabUM.RootSlot(1), nullptr);
    EXPECT_EQ(p->m_TabUM.RootSlot(42), nullptr);
    EXPECT_EQ(d.RootSlot(p, 3), out);
}

TEST(BusStruct, RootSlotCapAtOneHundredHops)
{
    // A chain 1 -> 2 -> ... -> n: unit n is n-1 hops away.
    auto chain = [](CDisp& d, int n) {
        CPult* p = AddPult(d, 1);
        AddSlot(p, 1, 0, CSlot::slotDisp);
        for (int u = 1; u < n; ++u)
            AddSlot(p, u, 5, CSlot::slotNet5)->m_TabLinkNet.Insert(u + 1, 6, nullptr, nullptr);
        p->m_TabUM.SetLink();
        return p;
    };
    CBusLoopDisp d1, d2;
    CPult* p99 = chain(d1, 100);
    EXPECT_EQ(p99->m_TabUM.RootSlot(100), p99->m_TabUM.FindBlok(1, 5));  // 99 hops
    CPult* p100 = chain(d2, 101);
    EXPECT_EQ(p100->m_TabUM.RootSlot(101), nullptr);  // the 100th hop does not count
}

TEST(BusStruct, WalksOverLoopsAndDeepChainsEnd)
{
    // A loop that never reaches the console: 2 -> 3 -> 2.
    CBusLoopDisp d;
    CPult* p = AddPult(d, 1);
    AddSlot(p, 1, 0, CSlot::slotDisp);
    AddSlot(p, 2, 5, CSlot::slotNet5)->m_TabLinkNet.Insert(3, 6, nullptr, nullptr);
    AddSlot(p, 3, 5, CSlot::slotNet5)->m_TabLinkNet.Insert(2, 6, nullptr, nullptr);
    p->m_TabUM.SetLink();
    EXPECT_EQ(p->m_TabUM.RootSlot(3), nullptr);
    EXPECT_EQ(p->m_TabUM.FindLostUM(), 2);
    p->ReLink();
    // The slot's own packet stays empty and nothing leaves: no carrier.
    EXPECT_FALSE(p->m_TabUM.FindBlok(3, 5)->AddMes(1, CMes::mesStatePoll, 0));
    EXPECT_TRUE(d.m_Sent.empty());

    // A chain of 20000 units: marking and turning links do not recurse.
    CBusLoopDisp deep;
    CPult* q = AddPult(deep, 1);
    AddSlot(q, 0, 0, CSlot::slotDisp);
    for (int u = 0; u < 20000; ++u)
    {
        CSlot* s = AddSlot(q, u, 2, CSlot::slotLine);
        s->m_LinkUM = u + 1;
        s->m_LinkSlot = 3;
    }
    q->m_TabUM.SetLink();
    EXPECT_EQ(q->m_TabUM.FindLostUM(), -1);
    // Turn the chain round: now every link points towards unit 0 and must be turned back.
    for (auto& u : q->m_TabUM)
        for (auto& s : u->m_TabSlot)
            s->m_TypSlot = s->m_TypSlot == CSlot::slotLine ? CSlot::slotLineInp : CSlot::slotLine;
    q->ReLink();
    EXPECT_EQ(q->m_TabUM.FindBlok(0, 2)->m_TypSlot, CSlot::slotLine);
    EXPECT_EQ(q->m_TabUM.FindBlok(19999, 2)->m_TypSlot, CSlot::slotLine);
    EXPECT_EQ(q->m_TabUM.FindBlok(20000, 3)->m_TypSlot, CSlot::slotLineInp);
}

TEST(BusStruct, ReLinkTurnsLinksAwayFromTheConsole)
{
    CBusLoopDisp d;
    CPult* p = AddPult(d, 1);
    AddSlot(p, 1, 0, CSlot::slotDisp);
    // Line link set from unit 2 towards the own unit, network link from unit 3 towards unit 2.
    CSlot* line = AddSlot(p, 2, 2, CSlot::slotLine);
    line->m_LinkUM = 1;
    line->m_LinkSlot = 3;
    CSlot* net = AddSlot(p, 3, 5, CSlot::slotNet5);
    net->m_TabLinkNet.Insert(2, 6, nullptr, nullptr);
    p->m_TabUM.SetLink();
    EXPECT_EQ(p->m_TabUM.FindLostUM(), 2);

    p->ReLink();
    CSlot* own3 = p->m_TabUM.FindBlok(1, 3);
    EXPECT_EQ(own3->m_TypSlot, CSlot::slotLine);
    EXPECT_EQ(line->m_TypSlot, CSlot::slotLineInp);
    CSlot* in2 = p->m_TabUM.FindBlok(2, 6);
    EXPECT_EQ(in2->m_TypSlot, CSlot::slotNet5);
    EXPECT_EQ(net->m_TypSlot, CSlot::slotNet6);
    EXPECT_TRUE(net->m_TabLinkNet.empty());
    ASSERT_EQ(in2->m_TabLinkNet.size(), 1u);
    EXPECT_EQ(in2->m_TabLinkNet.front()->m_pRemote, net);
    EXPECT_EQ(net->m_pPartner, in2);
    EXPECT_EQ(p->m_TabUM.FindLostUM(), -1);
    EXPECT_EQ(p->m_TabUM.RootSlot(3), own3);
}

TEST(BusStruct, FindLostRenameAndFindBlokIns)
{
    CBusLoopDisp d;
    CPult* p = TwoHops(d);
    EXPECT_EQ(p->m_TabUM.FindLostUM(), -1);
    AddSlot(p, 9, 1, CSlot::slotCLB);
    EXPECT_EQ(p->m_TabUM.FindLostUM(), 9);
    CUMTab empty;
    EXPECT_EQ(empty.FindLostUM(), -1);

    CSlot* line = AddSlot(p, 1, 2, CSlot::slotLine);
    line->m_LinkUM = 3;
    p->m_TabUM.RenameUM(3, 8);
    EXPECT_EQ(line->m_LinkUM, 8);
    EXPECT_NE(p->m_TabUM.FindBlok(2, 5)->m_TabLinkNet.FindLink(8, 6), nullptr);
    EXPECT_NE(p->m_TabUM.FindUM(3), nullptr);  // the unit itself keeps its number

    CUMTab t;
    EXPECT_EQ(t.FindBlokIns(7, 9), nullptr);
    ASSERT_NE(t.FindUM(7), nullptr);
    CSlot* s = t.FindBlokIns(7, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_TypSlot, CSlot::slotCLB);
    EXPECT_EQ(t.FindBlokIns(7, 3), s);
    for (int n : {8, 9, 15, 16, -1})
        EXPECT_EQ(t.FindBlokIns(7, n), nullptr) << n;
    for (int n : {0, 7, 10, 14})
        EXPECT_NE(t.FindBlokIns(7, n), nullptr) << n;
}

TEST(BusStruct, SlotVersionsIdentsAndCopies)
{
    CSlot s(3, nullptr, CSlot::slotCLB, nullptr);
    EXPECT_EQ(s.m_TypDev, -1);
    EXPECT_EQ(s.m_LinkUM, 0);
    struct Case
    {
        int dev, major, minor;
        bool low;
        int min;
    };
    const Case cases[] = {
        {1, 0, 7, true, 8},   {1, 0, 8, false, 8},  {1, 1, 0, false, 0}, {1, 2, 1, true, 2},
        {0, 1, 10, true, 11}, {0, 2, 1, true, 2},   {0, 3, 0, false, 0}, {2, 0, 3, true, 4},
        {2, 1, 0, false, 0},  {32, 0, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        s.m_TypDev = c.dev;
        s.m_VersMajor = c.major;
        s.m_VersMinor = c.minor;
        int min = -1;
        EXPECT_EQ(s.MinVers(min), c.min != 0) << c.dev << " " << c.major << "." << c.minor;
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(s.IsLowVers(), c.low) << c.dev << " " << c.major << "." << c.minor;
    }
    s.m_TypSlot = CSlot::slotDisp;
    s.m_TypDev = 1;
    s.m_VersMajor = 0;
    int min = 0;
    EXPECT_FALSE(s.MinVers(min));

    s.m_Ident = 62;
    EXPECT_EQ(s.NextIdent(), 63);
    EXPECT_EQ(s.NextIdent(), 1);

    s.m_VersMajor = 10;
    EXPECT_TRUE(s.IsProgram());

    CSlot src(4, nullptr, CSlot::slotNet5, nullptr);
    src.m_TabLinkNet.Insert(2, 6, &s, nullptr);
    src.m_TabLinkVUV.GetItem(1);
    auto dev = std::make_unique<CDev>(9, &src, CDev::devPro, nullptr);
    src.m_TabDev.Insert(dev);
    CSlot copy(src);
    EXPECT_EQ(copy.m_Number, 4);
    ASSERT_EQ(copy.m_TabDev.size(), 1u);
    EXPECT_EQ(copy.m_TabDev.front()->m_Addr, 9);
    EXPECT_EQ(copy.m_TabDev.front()->m_pSlot, &copy);
    ASSERT_EQ(copy.m_TabLinkNet.size(), 1u);
    EXPECT_EQ(copy.m_TabLinkNet.front()->m_pRemote, nullptr);
    EXPECT_TRUE(copy.m_TabLinkVUV.empty());
    copy.Clear();
    EXPECT_EQ(copy.m_LinkUM, -1);
    EXPECT_EQ(copy.m_LinkSlot, -1);
}

TEST(BusStruct, ModifiedFlags)
{
    CBusLoopDisp d;
    CPult* p = TwoHops(d);
    EXPECT_FALSE(d.IsModify());
    p->m_TabUM.FindBlok(3, 2)->m_bModify = true;
    EXPECT_TRUE(d.IsModify());
    d.ClearModify();
    EXPECT_FALSE(d.IsModify());
}
