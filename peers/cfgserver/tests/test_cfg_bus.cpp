// The Ethernet controllers behind the stand-in's driver port hold their links as the bus
// structure draws them: a link joins both ends, so the far node holds the way back too, and
// each link once.
#include "CfgBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The server's own Ethernet slot 0:5 links to the controllers 2:7 and 3:7, which draw no
// links of their own; 3:7 also names 0:5 itself, a link already drawn the other way.
const char* const kStructure =
    "<Disp Number=\"1\" Name=\"Zevr\"><Pult Number=\"1\" Name=\"North\">"
    "<Um Number=\"0\"><Slot Number=\"5\" TypSlot=\"12\"><TabLinkNet><LinkNet UM=\"2\" Slot=\"7\"/>"
    "<LinkNet UM=\"3\" Slot=\"7\"/></TabLinkNet></Slot></Um>"
    "<Um Number=\"2\"><Slot Number=\"7\" TypSlot=\"13\"/></Um>"
    "<Um Number=\"3\"><Slot Number=\"7\" TypSlot=\"13\"><TabLinkNet><LinkNet UM=\"0\" Slot=\"5\"/></TabLinkNet>"
    "</Slot></Um></Pult></Disp>";

// A 32-byte link record from the layout: in use, unit, slot, seven 0xFF, address 10.0.0.<unit>,
// mask 255.255.255.0, gateway 10.0.0.1, hardware address 02 00 00 <unit> 00 <slot>, ports
// 6000 and 6001 big-endian.
std::vector<unsigned char> Record(unsigned char um, unsigned char slot)
{
    return {0x00, um,   slot, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 10,   0,    0,    um,   255,  255,
            255,  0,    10,   0,    0,    1,    0x02, 0x00, 0x00, um,   0x00, slot, 0x17, 0x70, 0x17, 0x71};
}

std::vector<unsigned char> At(CBusNode::Slot& s, int address, int count)
{
    std::vector<unsigned char> out;
    for (int a = address; a < address + count; ++a)
    {
        auto it = s.m_Memory.find(a);
        out.push_back(it == s.m_Memory.end() ? 0xFF : it->second);
    }
    return out;
}

TEST(CfgBus, EveryEthernetControllerHoldsTheLinksThatJoinIt)
{
    CCfgBus bus;
    bus.Load(kStructure);
    struct Case
    {
        int um, slot;
        std::vector<std::vector<unsigned char>> links;
    };
    const Case cases[] = {
        {0, 5, {Record(2, 7), Record(3, 7)}},
        {2, 7, {Record(0, 5)}},
        {3, 7, {Record(0, 5)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.um) + ":" + std::to_string(c.slot));
        CBusNode::Slot* s = bus.FindSlot(1, c.um, c.slot);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(At(*s, 128, 32), Record(static_cast<unsigned char>(c.um), static_cast<unsigned char>(c.slot)));
        for (std::size_t i = 0; i < c.links.size(); ++i)
            EXPECT_EQ(At(*s, 160 + 32 * static_cast<int>(i), 32), c.links[i]) << "link " << i + 1;
        // The next record is empty.
        EXPECT_EQ(At(*s, 160 + 32 * static_cast<int>(c.links.size()), 32), std::vector<unsigned char>(32, 0xFF));
    }
}

}  // namespace
