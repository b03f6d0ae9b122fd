#pragma once
// The bus behind the stand-in's driver port: a scripted node for every slot of the bus
// structure the server serves (its "ConfigDrv" document), so that the configurator's node
// panels read and write real records. Each slot answers its configuration (its device
// code and firmware 1.7) and state polls; on top of that
//  - a bus controller (slot type 1, device code 1) reports a service key inserted (state
//    byte 2, bit 0) and keeps its parameter words: service key level 2 in region 3 (word 1),
//    no key number (2), signal level 4 (8), the 60 V supply on
//    (13), lift units and intercom terminals on its line with quartz 1 (16), sound mode 2 and
//    display mode 1 (17);
//  - a lift-unit controller (a CEU, slot type 22, device code 44) has word 8 pointing at the
//    first bus controller of its subnet (unit in the low byte, slot in the high);
//  - an Ethernet controller (types 12 and 13) keeps its memory: its own record at 128 and
//    one record from 160 on per node it is linked with, whichever end draws the link
//    (address 10.0.0.<unit>, mask 255.255.255.0,
//    gateway 10.0.0.1, ports 6000 and 6001), sound levels, the link timing, static
//    addressing and a login; its status (PPPoE offered) and the counters of link 1.
// What the nodes take in is kept per subnet; a subnet the structure lacks answers nothing.

#include "BusNode.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CCfgBus
{
public:
    // Replaces the nodes by those of the structure document; throws ErrorXML when it does
    // not load.
    void Load(const std::string& configDrvXml);

    // One management packet of a subnet as the driver channel carries it (without the
    // check byte) and the nodes' answers in the same form.
    std::vector<std::vector<std::uint8_t>> Handle(int subnet, const std::vector<std::uint8_t>& bytes);

    // The messages the nodes of a subnet took in, in order.
    std::vector<CMes> Received(int subnet);
    // The script of unit:slot of a subnet (for tests that change it); null when none.
    CBusNode::Slot* FindSlot(int subnet, int unit, int slot);
    std::mutex& Lock() { return m_Lock; }

private:
    std::mutex m_Lock;
    std::map<int, CBusNode> m_Nodes;
};
