#include "bus/SostSens.h"

#include <cstring>

#include "bus/Mes.h"

// ---- CSostSens ----

void CSostSens::Clear()
{
    std::memset(m_Data, 0, sizeof m_Data);
    m_Len = 0;
}

void CSostSens::SetData(const unsigned char* p, int n)
{
    Clear();
    if (p == nullptr || n <= 0)
        return;
    m_Len = n > MaxLen ? MaxLen : n;
    std::memcpy(m_Data, p, static_cast<size_t>(m_Len));
}

CSostSens& CSostSens::operator=(const CMes& mes)
{
    Clear();
    int n = 0;
    if (mes.m_Typ == CMes::mesSensor)
    {
        n = 8;
    }
    else
    {
        switch (mes.LvlAsk10())
        {
        case 0: n = 4; break;
        case 1: n = 12; break;
        case 2: n = 20; break;
        default: n = 0; break;
        }
    }
    // Characters the message does not hold read as 0.
    for (int i = 0; i < n; ++i)
        m_Data[i] = static_cast<unsigned char>(mes[2 + i]);
    m_Len = n;
    return *this;
}

bool CSostSens::operator==(const CSostSens& other) const
{
    return m_Len == other.m_Len && std::memcmp(m_Data, other.m_Data, static_cast<size_t>(Len())) == 0;
}

bool CSostSens::tstBit(int n) const
{
    return n >= 0 && n < 120 && ((m_Data[n / 6] >> (n % 6)) & 1);
}

void CSostSens::setBit(int n)
{
    if (n >= 0 && n < 120)
        m_Data[n / 6] |= static_cast<unsigned char>(1u << (n % 6));
}

void CSostSens::clrBit(int n)
{
    if (n >= 0 && n < 120)
        m_Data[n / 6] &= static_cast<unsigned char>(~(1u << (n % 6)));
}

bool CSostSens::existsNul() const
{
    for (int n = 0; n < 24; ++n)
        if (!tstBit(n))
            return true;
    return false;
}

bool CSostSens::existsOne() const
{
    for (int n = 0; n < 24; ++n)
        if (tstBit(n))
            return true;
    return false;
}

int CSostSens::LvlAsk10() const
{
    return m_Len < 4 ? -1 : m_Len < 12 ? 0 : m_Len < 20 ? 1 : 2;
}

int CSostSens::CurLvl() const
{
    if (m_Len < 12)
        return 0;
    int v = m_Data[6] & 63;
    return v > 32 ? 0 : v;
}

int CSostSens::Mode() const
{
    return m_Len < 12 ? 0 : m_Data[7] & 15;
}

int CSostSens::TypDev() const
{
    return m_Len < 12 ? 0 : m_Data[8] & 63;
}

int CSostSens::CodDmamge() const
{
    return m_Len < 12 ? 0 : (((m_Data[10] >> 4) & 3) | (m_Data[11] << 2)) & 0xFF;
}

bool CSostSens::TestAsk(int n) const
{
    if (m_Len < 20 || n < 1 || n > 24)
        return false;
    return (m_Data[12 + (n - 1) / 6] >> ((n - 1) % 6)) & 1;
}

bool CSostSens::TestCmd(int n) const
{
    if (m_Len < 20 || n < 1 || n > 24)
        return false;
    return (m_Data[16 + (n - 1) / 6] >> ((n - 1) % 6)) & 1;
}

std::uint32_t CSostSens::ValAsk() const
{
    if (m_Len < 20)
        return 0;
    return static_cast<std::uint32_t>(m_Data[12]) | static_cast<std::uint32_t>(m_Data[13]) << 6 |
           static_cast<std::uint32_t>(m_Data[14]) << 12 | static_cast<std::uint32_t>(m_Data[15]) << 18;
}

std::uint32_t CSostSens::ValCmd() const
{
    if (m_Len < 20)
        return 0;
    return static_cast<std::uint32_t>(m_Data[16]) | static_cast<std::uint32_t>(m_Data[17]) << 6 |
           static_cast<std::uint32_t>(m_Data[18]) << 12 | static_cast<std::uint32_t>(m_Data[19]) << 18;
}

std::uint64_t CSostSens::ValFull(int first, int further) const
{
    if (m_Len < 20)
        return 0;
    std::uint64_t v = first == 12 ? ValAsk() : ValCmd();
    if (m_Len < MaxLen)
        return v;
    for (int i = 0; i < 7; ++i)
        v |= static_cast<std::uint64_t>(m_Data[further + i]) << (24 + 6 * i);
    return v;
}

std::uint64_t CSostSens::ValAskFull() const
{
    return ValFull(12, 20);
}

std::uint64_t CSostSens::ValCmdFull() const
{
    return ValFull(16, 28);
}

bool CSostSens::Changed(const CSostSens& other, int need, bool differ) const
{
    if (m_Len < need)
        return other.m_Len >= need;
    if (other.m_Len < need)
        return false;
    return differ;
}

bool CSostSens::chngBitLvl0(bitSensLvl0 n, const CSostSens& other) const
{
    if (m_Len < 4)
        return other.m_Len >= 4;
    if (other.m_Len < 4 || n > 119)
        return false;
    return tstBit(n) != other.tstBit(n);
}

bool CSostSens::chngBitLvl1(bitSensLvl1 n, const CSostSens& other) const
{
    if (m_Len < 12)
        return other.m_Len >= 12;
    if (other.m_Len < 12 || n > 119)
        return false;
    return tstBit(n) != other.tstBit(n);
}

bool CSostSens::chngCurLvl(const CSostSens& other) const
{
    return Changed(other, 12, CurLvl() != other.CurLvl());
}

bool CSostSens::chngMode(const CSostSens& other) const
{
    return Changed(other, 12, Mode() != other.Mode());
}

bool CSostSens::chngTypDev(const CSostSens& other) const
{
    return Changed(other, 12, TypDev() != other.TypDev());
}

bool CSostSens::chngCodDmamge(const CSostSens& other) const
{
    return Changed(other, 12, CodDmamge() != other.CodDmamge());
}

bool CSostSens::chngValAsk(const CSostSens& other) const
{
    return Changed(other, 20, ValAsk() != other.ValAsk());
}

bool CSostSens::chngValCmd(const CSostSens& other) const
{
    return Changed(other, 20, ValCmd() != other.ValCmd());
}

bool CSostSens::chngValAskFull(const CSostSens& other) const
{
    return Changed(other, 20, ValAskFull() != other.ValAskFull());
}

bool CSostSens::chngValCmdFull(const CSostSens& other) const
{
    return Changed(other, 20, ValCmdFull() != other.ValCmdFull());
}

// ---- CSostDZ ----

CSostDZ::CSostDZ(const CSostDZ& o)
    : m_Mode(o.m_Mode), m_Code(o.m_Code), m_FlagA(o.m_FlagA), m_FlagB(o.m_FlagB), m_FlagC(o.m_FlagC),
      m_FlagD(o.m_FlagD)
{
    std::memcpy(m_Data, o.m_Data, sizeof m_Data);
}

void CSostDZ::Clear()
{
    std::memset(m_Data, 0, sizeof m_Data);
    m_Mode = m_Code = 0;
    m_FlagA = true;
    m_FlagB = m_FlagC = m_FlagD = false;
}

void CSostDZ::SetData(const unsigned char* p, int n)
{
    Clear();
    if (p != nullptr && n > 0)
        std::memcpy(m_Data, p, static_cast<size_t>(n > 4 ? 4 : n));
}

void CSostDZ::SetMode(const unsigned char* m)
{
    if (m == nullptr)
        return;
    m_Mode = m[0] & 31;
    m_Code = ((m[1] >> 2) & 15) | ((m[2] & 1) << 4);
    m_FlagA = (m[1] >> 1) & 1;
    m_FlagB = m[1] & 1;
    m_FlagC = (m[2] >> 1) & 1;
    m_FlagD = (m[2] >> 2) & 1;
}

CSostDZ& CSostDZ::operator=(const CSostDZ& o)
{
    std::memcpy(m_Data, o.m_Data, sizeof m_Data);
    return *this;
}

CSostDZ& CSostDZ::operator=(const unsigned char* p)
{
    if (p != nullptr)
        std::memcpy(m_Data, p, sizeof m_Data);
    return *this;
}

CSostDZ& CSostDZ::operator=(const CMes& m)
{
    for (int i = 0; i < 4; ++i)
        m_Data[i] = static_cast<unsigned char>(m[2 + i]);
    return *this;
}

bool CSostDZ::operator==(const CSostDZ& o) const
{
    return std::memcmp(m_Data, o.m_Data, sizeof m_Data) == 0;
}

bool CSostDZ::operator==(const unsigned char* p) const
{
    return p != nullptr && std::memcmp(m_Data, p, sizeof m_Data) == 0;
}

bool CSostDZ::tstBit(int n) const
{
    return n >= 0 && n < 24 && ((m_Data[n / 6] >> (n % 6)) & 1);
}

bool CSostDZ::NextSost(int& n)
{
    if (m_Pos < 0)
        m_Pos = 0;
    for (; m_Pos < 24; ++m_Pos)
    {
        if (tstBit(m_Pos))
        {
            n = m_Pos++;
            return true;
        }
    }
    m_Pos = 24;
    return false;
}

bool CSostDZ::existsOne() const
{
    for (int n = 0; n < 24; ++n)
        if (tstBit(n))
            return true;
    return false;
}

bool CSostDZ::existsNul() const
{
    for (int n = 0; n < 24; ++n)
        if (!tstBit(n))
            return true;
    return false;
}
