#pragma once
// The sensor and relay state of a lift unit (CSostSens, up to 36 bytes of 6-bit groups)
// and the 24-bit door and zone state of a device (CSostDZ).
// Only what the network model and the console's event pump use is here so far.

#include <cstring>

class CSostSens
{
public:
    unsigned char m_Data[36] = {};
    int m_Len = 0;

    void Clear()
    {
        std::memset(m_Data, 0, sizeof m_Data);
        m_Len = 0;
    }
    void SetData(const unsigned char* p, int n)
    {
        Clear();
        if (p == nullptr || n <= 0)
            return;
        m_Len = n > 36 ? 36 : n;
        std::memcpy(m_Data, p, static_cast<size_t>(m_Len));
    }
    bool tstBit(int n) const { return n >= 0 && n < 120 && ((m_Data[n / 6] >> (n % 6)) & 1); }
    void setBit(int n)
    {
        if (n >= 0 && n < 120)
            m_Data[n / 6] |= static_cast<unsigned char>(1u << (n % 6));
    }
    void clrBit(int n)
    {
        if (n >= 0 && n < 120)
            m_Data[n / 6] &= static_cast<unsigned char>(~(1u << (n % 6)));
    }
    // -1 below 4 bytes, 0 for 4..11, 1 for 12..19, 2 from 20.
    int LvlAsk10() const { return m_Len < 4 ? -1 : m_Len < 12 ? 0 : m_Len < 20 ? 1 : 2; }
    int CurLvl() const
    {
        if (m_Len < 12)
            return 0;
        int v = m_Data[6] & 63;
        return v > 32 ? 0 : v;
    }
    int CodDmamge() const { return m_Len < 12 ? 0 : (((m_Data[10] >> 4) & 3) | (m_Data[11] << 2)) & 0xFF; }
    bool operator==(const CSostSens& o) const
    {
        return m_Len == o.m_Len && std::memcmp(m_Data, o.m_Data, static_cast<size_t>(m_Len)) == 0;
    }
};

class CSostDZ
{
public:
    int m_Pos = 0;
    unsigned char m_Data[4] = {};
    int m_Mode = 0;
    int m_Code = 0;
    bool m_FlagA = true;
    bool m_FlagB = false;
    bool m_FlagC = false;
    bool m_FlagD = false;

    CSostDZ() = default;
    CSostDZ(const CSostDZ& o)
        : m_Mode(o.m_Mode), m_Code(o.m_Code), m_FlagA(o.m_FlagA), m_FlagB(o.m_FlagB), m_FlagC(o.m_FlagC),
          m_FlagD(o.m_FlagD)
    {
        std::memcpy(m_Data, o.m_Data, sizeof m_Data);
    }
    void Clear()
    {
        std::memset(m_Data, 0, sizeof m_Data);
        m_Mode = m_Code = 0;
        m_FlagA = true;
        m_FlagB = m_FlagC = m_FlagD = false;
    }
    void SetData(const unsigned char* p, int n)
    {
        Clear();
        if (p != nullptr && n > 0)
            std::memcpy(m_Data, p, static_cast<size_t>(n > 4 ? 4 : n));
    }
    CSostDZ& operator=(const CSostDZ& o)
    {
        std::memcpy(m_Data, o.m_Data, sizeof m_Data);
        return *this;
    }
    CSostDZ& operator=(const unsigned char* p)
    {
        std::memcpy(m_Data, p, sizeof m_Data);
        return *this;
    }
    bool tstBit(int n) const { return n >= 0 && n < 24 && ((m_Data[n / 6] >> (n % 6)) & 1); }
};
