#pragma once
// The sensor and relay state of a lift unit (CSostSens: up to 36 bytes of 6-bit groups
// in three levels of detail) and the 24-bit door and zone state of a device (CSostDZ).
//
// CSostSens byte map: 0..3 level-0 bits 0..23; from 12 bytes: 4..5 extended bits,
// 6 floor, 7 mode (low 4 bits), 8 device type, 10..11 fault code; from 20 bytes:
// 12..15 request value and bits 1..24, 16..19 command value and bits 1..24; from
// 36 bytes: 20..26 and 28..34 the further characters of the full request and command
// values. The chng* operations tell which parts changed between two reports.

#include <cstdint>
#include <cstring>  // kept: users of these states rely on it

class CMes;

class CSostSens
{
public:
    static constexpr int MaxLen = 36;

    // Bit numbers 0..23 (level 0) and 24..119 (need level 1); bit n lives in byte n / 6.
    enum bitSensLvl0 : int
    {
        sensLvl0First = 0,
        sensLvl0Last = 23,
    };
    enum bitSensLvl1 : int
    {
        sensExt0 = 24,  // the unit's extended bit 0; 24 + n is extended bit n
        sensExt7 = 31,
        sensLast = 119,
    };

    unsigned char m_Data[MaxLen] = {};
    int m_Len = 0;

    void Clear();
    // Copies min(n, 36) bytes (n below 0 counts as 0).
    void SetData(const unsigned char* p, int n);
    CSostSens() = default;
    CSostSens(const CSostSens& other) = default;
    CSostSens& operator=(const CSostSens& other) = default;
    // Type 28: 8 bytes from character 8; extended state reply: 4, 12 or 20 bytes by its
    // level; any other message leaves the state empty.
    CSostSens& operator=(const CMes& mes);
    bool operator==(const CSostSens& other) const;

    bool tstBit(int n) const;
    void setBit(int n);
    void clrBit(int n);
    bool existsNul() const;
    bool existsOne() const;
    // -1 below 4 bytes, 0 for 4..11, 1 for 12..19, 2 from 20.
    int LvlAsk10() const;
    int CurLvl() const;
    int Mode() const;
    int TypDev() const;
    int CodDmamge() const;
    bool TestAsk(int n) const;
    bool TestCmd(int n) const;
    std::uint32_t ValAsk() const;
    std::uint32_t ValCmd() const;
    std::uint64_t ValAskFull() const;
    std::uint64_t ValCmdFull() const;

    bool chngBitLvl0(bitSensLvl0 n, const CSostSens& other) const;
    bool chngBitLvl1(bitSensLvl1 n, const CSostSens& other) const;
    bool chngCurLvl(const CSostSens& other) const;
    bool chngMode(const CSostSens& other) const;
    bool chngTypDev(const CSostSens& other) const;
    bool chngCodDmamge(const CSostSens& other) const;
    bool chngValAsk(const CSostSens& other) const;
    bool chngValCmd(const CSostSens& other) const;
    bool chngValAskFull(const CSostSens& other) const;
    bool chngValCmdFull(const CSostSens& other) const;

private:
    int Len() const { return m_Len < 0 ? 0 : (m_Len > MaxLen ? MaxLen : m_Len); }
    // Shared rule of the chng* operations: a side below `need` bytes has no such field.
    bool Changed(const CSostSens& other, int need, bool differ) const;
    std::uint64_t ValFull(int first, int further) const;
};

// Door and zone bits 0..23 (bit n in byte n / 6 at position n % 6) with an iterator over
// the set bits and a few mode fields.
class CSostDZ
{
public:
    int m_Pos = 0;                 // next bit for NextSost, 0..24
    unsigned char m_Data[4] = {};
    int m_Mode = 0;                // low 5 bits of mode byte 0
    int m_Code = 0;                // (mode byte 1 >> 2) AND 15, bit 0 of mode byte 2 as bit 4
    bool m_FlagA = true;           // bit 1 of mode byte 1
    bool m_FlagB = false;          // bit 0 of mode byte 1
    bool m_FlagC = false;          // bit 1 of mode byte 2
    bool m_FlagD = false;          // bit 2 of mode byte 2

    CSostDZ() = default;
    // Copies bytes, mode, code and flags; the copy's position is 0.
    CSostDZ(const CSostDZ& o);
    void Clear();
    void SetData(const unsigned char* p, int n);
    void SetMode(const unsigned char* m);
    // The assignments copy the 4 bytes only.
    CSostDZ& operator=(const CSostDZ& o);
    CSostDZ& operator=(const unsigned char* p);
    CSostDZ& operator=(const CMes& m);
    bool operator==(const CSostDZ& o) const;
    bool operator!=(const CSostDZ& o) const { return !(*this == o); }
    bool operator==(const unsigned char* p) const;
    bool operator!=(const unsigned char* p) const { return !(*this == p); }
    bool tstBit(int n) const;
    bool NextSost(int& n);
    bool ExistSost() const { return existsOne(); }
    bool existsOne() const;
    bool existsNul() const;
};
