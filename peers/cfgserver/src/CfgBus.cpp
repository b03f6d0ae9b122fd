#include "CfgBus.h"

#include "bus/PackMes.h"

#include <algorithm>

namespace {

// The 32-byte record of an Ethernet controller's node: its address, mask, gateway, hardware
// address and ports.
std::vector<unsigned char> EthRecord(int um, int slot)
{
    std::vector<unsigned char> r(32, 0xFF);
    r[0] = 0;
    r[1] = static_cast<unsigned char>(um);
    r[2] = static_cast<unsigned char>(slot);
    const unsigned char ip[4] = {10, 0, 0, static_cast<unsigned char>(um)};
    const unsigned char mask[4] = {255, 255, 255, 0};
    const unsigned char gate[4] = {10, 0, 0, 1};
    std::copy(ip, ip + 4, r.begin() + 10);
    std::copy(mask, mask + 4, r.begin() + 14);
    std::copy(gate, gate + 4, r.begin() + 18);
    const unsigned char mac[6] = {0x02, 0, 0, static_cast<unsigned char>(um), 0, static_cast<unsigned char>(slot)};
    std::copy(mac, mac + 6, r.begin() + 22);
    r[28] = 0x17, r[29] = 0x70, r[30] = 0x17, r[31] = 0x71;
    return r;
}

void Put(CBusNode::Slot& s, int address, const std::vector<unsigned char>& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        s.m_Memory[address + static_cast<int>(i)] = bytes[i];
}

// The nodes a slot is linked with over Ethernet: those its own links name, and those whose
// links name it (a link joins both ends: the far node holds the way back), each once, at most
// the sixteen records a node has.
std::vector<std::pair<int, int>> EthLinks(const CPult& pult, int um, const CSlot& slot)
{
    std::vector<std::pair<int, int>> links;
    auto add = [&links](int u, int n) {
        if (links.size() < 16 && std::find(links.begin(), links.end(), std::pair{u, n}) == links.end())
            links.emplace_back(u, n);
    };
    for (const auto& link : slot.m_TabLinkNet)
        add(link->m_UM, link->m_Slot);
    for (const auto& other : pult.m_TabUM)
        for (const auto& far : other->m_TabSlot)
            for (const auto& link : far->m_TabLinkNet)
                if (link->m_UM == um && link->m_Slot == slot.m_Number)
                    add(other->m_Number, far->m_Number);
    return links;
}

void ScriptEth(CBusNode::Slot& s, const CSlot& slot, int um, const std::vector<std::pair<int, int>>& links)
{
    s.m_TypDev = 39;
    Put(s, 128, EthRecord(um, slot.m_Number));
    int at = 160;
    for (const auto& [u, n] : links)
    {
        Put(s, at, EthRecord(u, n));
        at += 32;
    }
    Put(s, 22, {0x00, 0x50, 0x00, 0x30});
    Put(s, 38, {8, 0x39, 4, 7, 5, 9, 10, 0x45, 1, 30});
    Put(s, 676, {10, 9, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    Put(s, 704, {10, 0, 9, 2, 0xFF, 0xFF, 0xFF, 0xFF});
    Put(s, 684, {0, 0, 0, 0});
    Put(s, 832, {1});
    Put(s, 845, {'u', 's', 'e', 'r', 0});
    s.m_EthStatus = {0x02, 0, 0, 0,  0, 3,  0x03, 1, 0x17, 0x70, 0x17, 0x71, 10, 0, 0, 3, 255,
                     255,  255, 0, 10, 0, 0, 1,    32, 0,    0,    0,    0,  10, 0, 0, 53};
    s.m_LinkStat[1] = {100, 200, 300, 400};
}

}  // namespace

void CCfgBus::Load(const std::string& configDrvXml)
{
    CBusLoopDisp structure;
    structure.XMLLoadStr(configDrvXml.c_str());
    std::map<int, CBusNode> nodes;
    for (const auto& pult : structure.m_TabPult)
    {
        CBusNode& node = nodes[pult->m_Number];
        int clb = -1;
        for (const auto& um : pult->m_TabUM)
            for (const auto& slot : um->m_TabSlot)
                if (slot->m_TypSlot == 1 && clb < 0)
                    clb = (slot->m_Number << 8) | um->m_Number;
        for (const auto& um : pult->m_TabUM)
            for (const auto& slot : um->m_TabSlot)
            {
                CBusNode::Slot& s = node.AddSlot(um->m_Number, slot->m_Number);
                s.m_TypDev = slot->m_TypSlot;
                std::fill(std::begin(s.m_SostCLB), std::end(s.m_SostCLB), 0);
                switch (slot->m_TypSlot)
                {
                case 1:
                    // A service key inserted (state byte 2, bit 0: the panels show the key
                    // only then), level 2 in region 3, no key number; signal level 4, the
                    // 60 V supply on, lift units and intercom terminals on the line with
                    // quartz 1, sound mode 2 and display mode 1.
                    // A bus controller's own device code, so that its dialogs are named as
                    // the tree names the slot.
                    s.m_TypDev = 1;
                    s.m_SostCLB[2] = 1;
                    s.m_Words[1] = 0x0203;
                    s.m_Words[2] = 0xFFFF;
                    s.m_Words[8] = 0x0F00;
                    s.m_Words[13] = 0x0100;
                    s.m_Words[16] = 0x0103;
                    s.m_Words[17] = 0x0102;
                    break;
                case 22:
                    // A CEU answers with its own device code, the escalator unit controller's.
                    s.m_TypDev = 44;
                    s.m_Words[8] = static_cast<unsigned short>(clb < 0 ? 0 : clb);
                    break;
                case 12:
                case 13:
                    ScriptEth(s, *slot, um->m_Number, EthLinks(*pult, um->m_Number, *slot));
                    break;
                default:
                    break;
                }
            }
    }
    std::lock_guard lk(m_Lock);
    m_Nodes.swap(nodes);
}

std::vector<std::vector<std::uint8_t>> CCfgBus::Handle(int subnet, const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::vector<std::uint8_t>> out;
    std::lock_guard lk(m_Lock);
    auto it = m_Nodes.find(subnet);
    if (it == m_Nodes.end())
        return out;
    // The driver puts the check byte on the bus and takes it off the answers.
    CPackMes p(static_cast<int>(bytes.size()), bytes.data(), 255);
    for (auto wire : it->second.Handle(CBusNode::Wire(p)))
    {
        if (!wire.empty())
            wire.pop_back();
        out.push_back(std::move(wire));
    }
    return out;
}

std::vector<CMes> CCfgBus::Received(int subnet)
{
    std::lock_guard lk(m_Lock);
    auto it = m_Nodes.find(subnet);
    return it == m_Nodes.end() ? std::vector<CMes>() : it->second.m_Received;
}

CBusNode::Slot* CCfgBus::FindSlot(int subnet, int unit, int slot)
{
    auto it = m_Nodes.find(subnet);
    return it == m_Nodes.end() ? nullptr : it->second.FindSlot(unit, slot);
}
