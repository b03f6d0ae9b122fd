// The device tree's subnet item: its picture by the console slot, and what finding that slot
// does to the software flags of the console's unit.
#include "TreeRules.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"

#include <gtest/gtest.h>

namespace {

CSlot* AddSlot(CUM& unit, int number, CSlot::typSlot type, bool program)
{
    auto slot = std::make_unique<CSlot>(number, &unit, type, nullptr);
    slot->m_Program = program;
    CSlot* s = slot.get();
    unit.m_TabSlot.Insert(slot);
    return s;
}

TEST(BrannikTreeRules, FindingTheConsoleClearsTheSoftwareFlagsOfItsUnitButKind12)
{
    struct Case
    {
        int consoleSlot;  // -1: no console
        int image;
    };
    for (const Case c : {Case{3, 2}, Case{8, 0}, Case{-1, 0}})
    {
        CPult pult(4);
        auto own = std::make_unique<CUM>(1, &pult);
        auto other = std::make_unique<CUM>(2, &pult);
        CSlot* bus = AddSlot(*own, 0, CSlot::slotCLB, true);
        CSlot* eth = AddSlot(*own, 1, CSlot::slotVUVEth, true);
        CSlot* ethIn = AddSlot(*own, 2, CSlot::slotVUVEthInp, true);
        if (c.consoleSlot >= 0)
            AddSlot(*own, c.consoleSlot, CSlot::slotDisp, false);
        CSlot* elsewhere = AddSlot(*other, 0, CSlot::slotCLB, true);
        pult.m_TabUM.Insert(own);
        pult.m_TabUM.Insert(other);

        EXPECT_EQ(CBranTreeRules::Label(pult).image, c.image) << c.consoleSlot;
        const bool found = c.consoleSlot >= 0;
        EXPECT_EQ(bus->m_Program, !found) << c.consoleSlot;
        EXPECT_EQ(ethIn->m_Program, !found) << c.consoleSlot;
        EXPECT_TRUE(eth->m_Program) << "a slot of kind 12 keeps its flag";
        EXPECT_TRUE(elsewhere->m_Program) << "another unit's slots keep theirs";
        // The bus controller's item then shows a hardware controller.
        EXPECT_EQ(CBranTreeRules::Label(*bus).image, found ? 10 : 11) << c.consoleSlot;
    }
}

}  // namespace
