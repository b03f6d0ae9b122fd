#pragma once
// The memory side of the stand-in lift unit of the extended line: its 2048-byte
// non-volatile image and the asks (packet type 3) with which the lift-unit configurator and
// the memory tools identify the unit, read and write its image and ask for its states.
//
// Asks it answers (request: ask byte = kind | 0x80; answer: the same kind, bit 7 clear):
//   0  identification: model, variant, kind, version, two feature bytes; or, when a link
//      refusal is set, a link packet of type 5 carrying the refusal code instead
//   1  read  [offset lo, hi, count, 0]        -> [offset lo, hi, count, result, bytes]
//      write [offset lo, hi, count, 1, bytes] -> [offset lo, hi, count, result, echo]
//   4  Ethernet status, 5 link state of one record, 7 statistics (1 clears them),
//   8  time status, 9 Wi-Fi status, 28 MQTT state (0x80: reconnect), 36 mobile module
//      (0x80: restart)
// and it takes the sound check (type 8, ask byte 0x81) and the periodic link packet
// (class 3, type 0) without an answer. Every request is recorded for the tests.
//
// The save-and-restart ask (kind 2) is the unit's restart command, handled by CLiftUnit.

#include "v7/PackV7.h"

#include <mutex>
#include <vector>

class CUnitMemory
{
public:
    static constexpr int s_Size = 2048;

    struct Identity
    {
        int model = 14;     // 14: the extended line (V7); 12 with kind 2: CM3
        int variant = 1;
        int kind = 1;
        int version[3] = {7, 2, 15};
        int features1 = 0x03;  // bit 0 domain names, bit 1 time zone
        int features2 = 0x21;  // bit 0 MQTT, bit 5 mobile module
    };

    // One write ask as the unit received it.
    struct Write
    {
        int offset = 0;
        int count = 0;
        std::vector<unsigned char> bytes;
    };

    CUnitMemory();

    // Handles a request of this part; the answers to send are appended to `out`. False when
    // the packet is none of this part's.
    bool Handle(const CPackV7& request, std::vector<CPackV7>& out);

    // The image (a fresh unit holds 0xFF everywhere).
    std::vector<unsigned char> Image();
    void SetImage(const std::vector<unsigned char>& image);
    // The image of a unit ready to be set up, as the program starts with it: a fresh one
    // (0xFF) with a time zone chosen (28, UTC+03:00 Moscow, at 1053) and links not limited to
    // the static ones (0 at 1051), there being none; so a configurator can save its pages.
    // The program puts its system key at 1035 as well.
    static std::vector<unsigned char> ReadyImage();
    void SetBytes(int offset, const std::vector<unsigned char>& bytes);

    void SetIdentity(const Identity& id);
    Identity GetIdentity();
    // The data bytes (after the ask byte) answered to an ask of this kind (4, 7, 8, 9, 28, 36).
    void SetStatus(int kind, const std::vector<unsigned char>& data);

    // A link refusal (1 all links busy, 7 invalid identifier; 0 none) answered to the
    // identification ask.
    void SetRefusal(int code);
    // The result code of write answers (0 accepts).
    void SetWriteResult(int code);
    // Write asks are taken but not answered.
    void SetWriteSilent(bool on);
    // Write asks are done but their answers lost on the way back.
    void SetWriteAnswerLost(bool on);

    std::vector<Write> Writes();
    // Asks received: kind and first data byte (-1 without data), in order.
    std::vector<std::pair<int, int>> Asks();
    void ClearRecords();

    // Default status records of a unit that works: Ethernet up with a static address,
    // three links, counters, the unit's time, Wi-Fi joined, MQTT connected, 4G registered.
    static std::vector<unsigned char> DefaultEthernet();
    static std::vector<std::vector<unsigned char>> DefaultLinkStates();
    static std::vector<unsigned char> DefaultStatistics();
    static std::vector<unsigned char> DefaultTime();
    static std::vector<unsigned char> DefaultWiFi();
    static std::vector<unsigned char> DefaultMqtt();
    static std::vector<unsigned char> DefaultG4();

private:
    CPackV7 Answer(int kind, const std::vector<unsigned char>& data) const;
    // Who the unit is (or its refusal of the link), as its identity says (locked).
    void AnswerWhoLocked(int kind, std::vector<CPackV7>& out);
    // A read or write of `n` bytes of the ask at `d` in the unit's memory image (locked).
    void AnswerMemoryLocked(int kind, const unsigned char* d, int n, std::vector<CPackV7>& out);

    std::mutex m_Mutex;
    std::vector<unsigned char> m_Image;
    Identity m_Id;
    std::vector<unsigned char> m_Status[64];
    std::vector<std::vector<unsigned char>> m_LinkStates;
    int m_Refusal = 0;
    int m_WriteResult = 0;
    bool m_WriteSilent = false;
    bool m_WriteAnswerLost = false;
    std::vector<Write> m_Writes;
    std::vector<std::pair<int, int>> m_Asks;
};
