#pragma once
// Scripted bus nodes for tests and tools.
//
// CBusNode stands in for the units and slots of one subnet. It takes link packets exactly
// as they travel (address byte, optional ident, messages, check byte), checks them, keeps
// every message it received, and answers the way a slot does:
//   type 40 configuration request -> type 8: payload 0-1 the console's address, 2 device
//                                    code, 3 firmware major, 4 firmware minor;
//   type 56 state poll            -> type 24 with the slot's five bus-controller bytes; a
//                                    new slot reports its restart (bit 0 of byte 0) until a
//                                    poll with the value 7 takes note of it;
//   type 42 memory word (1 char)  -> type 10: index, then the word in three characters;
//   type 42 memory word (4 chars) -> stores the word, answers as above;
//   type 45 memory job            -> stores written bytes; answers type 13 with result 0
//                                    (the bytes read, for a read job), or 2 without data for
//                                    more than 33 bytes;
//   type 46 service code 4 (n)    -> a slot with the battery test (its state reports it in
//                                    bit 3 of byte 3): command n (1 start, 2 stop, 0 ask),
//                                    answered type 14: 4, 0, then the 33-byte battery record
//                                    (Ucur, Uzar, Ustart, Ufinish, minutes left, state, period)
//                                    packed into 44 characters; a running test counts one
//                                    minute down per ask and ends good;
//   type 46 service code 5        -> type 14: 5, then the 33 Ethernet status bytes packed into
//                                    44 six-bit characters (not answered while m_EthStatus is empty);
//   type 46 service code 3 (1|2, n) -> type 14: 3, the sub-code, 0, device code, 0, 0, n, then 24
//                                    bytes (link n's four counters, little-endian) packed; code 2
//                                    clears them first; links without counters are not answered;
//   type 39 restart               -> kept (m_Received), not answered;
//   anything else                 -> kept, not answered.
// Every answer packet goes back with the address nibbles swapped and, when the packet
// carried an ident, the reply byte 0x40|ident. A packet that fails its check or does not
// parse is logged and dropped. Slots marked silent, and unknown slots, answer nothing.
//
// CBusLoopDisp is a driver (CDisp) that keeps copies of every packet the structure sends,
// hands them to the node of the subnet and queues the answers for Get.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bus/Disp.h"

class CBusNode
{
public:
    struct Slot
    {
        int m_TypDev = 1;
        int m_VersMajor = 1;
        int m_VersMinor = 7;
        unsigned char m_SostCLB[5] = {1, 2, 3, 4, 5};
        unsigned short m_Words[64] = {};
        std::map<int, unsigned char> m_Memory;  // bytes of memory jobs by index
        std::vector<unsigned char> m_EthStatus;  // 33 bytes, or empty
        std::map<int, std::array<std::uint32_t, 4>> m_LinkStat;  // by link 1..16
        bool m_Silent = false;
        bool m_HasBattery = false;  // the slot has a battery test
        struct Battery
        {
            int ucur = 200, uzar = 190, ustart = 205, ufinish = 0, minutes = 0, state = 0, period = 3;
        } m_Battery;
        std::vector<int> m_BatteryCommands;  // every battery command taken, asks (0) too
    };

    // Adds or replaces the script of unit:slot.
    Slot& AddSlot(int unit, int slot);
    Slot* FindSlot(int unit, int slot);

    // One packet as it travels: the packet bytes followed by the check byte.
    std::vector<std::vector<std::uint8_t>> Handle(const std::vector<std::uint8_t>& wire);
    static std::vector<std::uint8_t> Wire(const CPackMes& packet);

    std::vector<CMes> m_Received;          // every message taken in, in order
    std::vector<std::string> m_Log;        // packets refused
    int m_Packets = 0;                     // packets taken in

private:
    std::map<std::pair<int, int>, Slot> m_Slots;
    bool Answer(const CMes& in, Slot& s, std::vector<CMes>& out);
};

class CBusLoopDisp : public CDisp
{
public:
    struct Sent
    {
        int m_Subnet = 0;
        bool m_Ident = true;  // Put (true) or PutNoIdent (false)
        std::vector<std::uint8_t> m_Wire;
    };
    struct Alert
    {
        int m_Subnet, m_Unit, m_Slot, m_Kind;
    };

    std::map<int, CBusNode*> m_Nodes;  // by subnet number; not owned
    std::vector<Sent> m_Sent;
    std::vector<Alert> m_Alerts;
    std::vector<std::pair<std::wstring, bool>> m_Logs;
    std::deque<std::pair<int, CPackMes>> m_Inbox;

    void Put(CPult* pult, CPackMes& packet) override;
    void PutNoIdent(CPult* pult, CPackMes& packet) override;
    void PutDirect(CPult* pult, CPackMes& packet) override { Put(pult, packet); }
    void PutDirectNoIdent(CPult* pult, CPackMes& packet) override { PutNoIdent(pult, packet); }
    bool Get(CPult* pult, CPackMes& packet) override;
    void SendAlert(CPult* pult, int unit, int slot, CMes::typAlert kind, const unsigned char* data,
                   int length) override;
    void PutLog(const wchar_t* text, bool flag) override;

    // The messages of every packet sent so far, in order.
    std::vector<CMes> SentMessages() const;

private:
    void Deliver(CPult* pult, CPackMes& packet, bool ident);
};
