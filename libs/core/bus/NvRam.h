#pragma once
// The program's copy of the 64 parameter words of a unit's non-volatile memory,
// with a read mark per word and the order in which a reader asks for the words
// (0, 8, 16, then the rest ascending). Words 32..47 hold the presence bits of the
// 256 bus addresses behind the unit: address a is bit a % 16 of word 32 + a / 16.

#include <cstdint>

class CNvRam
{
public:
    static constexpr int NumWords = 64;
    static const unsigned char s_Tab[NumWords];

    int m_Index = 0;                       // position in s_Tab of the next word to ask for
    unsigned short m_Words[NumWords] = {};
    std::uint32_t m_Mask[2] = {};          // read marks, bit i % 32 of m_Mask[i / 32]

    CNvRam() = default;
    CNvRam(const CNvRam&) = default;
    void Clear();
    int NextIndex();
    void SetMask(int i);
    void ClrMask(int i);
    bool GetMask(int i) const;
    bool GetWord(int i, unsigned short& w) const;
    bool SetWord(int i, unsigned short w);
    bool GetLowByte(int i, unsigned char& b) const;
    bool GetHigByte(int i, unsigned char& b) const;
    static int NumWordLB(int a) { return a / 16 + 32; }
    bool ExistDev(int a, int& present) const;
    // 128 raw bytes, word i at bytes 2i (low) and 2i + 1 (high); the marks stay.
    CNvRam& operator=(const unsigned char* p);
    CNvRam& operator=(const CNvRam&) = default;
    bool operator==(const CNvRam& other) const;
};
