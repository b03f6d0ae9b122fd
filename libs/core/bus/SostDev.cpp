#include "bus/SostDev.h"

#include "text/StringTable.h"

#include <cstring>

// ---- CInfoCLB ----

void CInfoCLB::Clear()
{
    m_Len = 0;
    m_Data[0] = m_Data[1] = 0;
}

bool CInfoCLB::IsEmpty() const
{
    if (m_Len <= 0)
        return true;
    for (int i = 0; i < m_Len && i < 2; ++i)
        if (m_Data[i] != 0)
            return false;
    return true;
}

bool CInfoCLB::tstBit(int b) const
{
    if (b < 0 || b / 6 >= m_Len || b / 6 >= 2)
        return false;
    return (m_Data[b / 6] >> (b % 6)) & 1;
}

void CInfoCLB::setBit(int b)
{
    if (b >= 0 && b <= 11)
        m_Data[b / 6] |= static_cast<unsigned char>(1u << (b % 6));
}

void CInfoCLB::clrBit(int b)
{
    if (b >= 0 && b <= 11)
        m_Data[b / 6] &= static_cast<unsigned char>(~(1u << (b % 6)));
}

int CInfoCLB::operator[](int i) const
{
    return (i == 0 || i == 1) ? m_Data[i] : 0;
}

void CInfoCLB::SetMove()
{
    m_Len = 2;
    m_Data[0] = 1;
    m_Data[1] = 0;
}

bool CInfoCLB::SetData(const unsigned char* p, int n)
{
    Clear();
    if (p == nullptr || (n != 1 && n != 2))
        return false;
    std::memcpy(m_Data, p, static_cast<size_t>(n));
    m_Len = n;
    return true;
}

int CInfoCLB::GetData(unsigned char* buf, int size) const
{
    int len = m_Len < 0 ? 0 : (m_Len > 2 ? 2 : m_Len);
    if (size < len || (len > 0 && buf == nullptr))
        return 0;
    if (len > 0)
        std::memcpy(buf, m_Data, static_cast<size_t>(len));
    return len;
}

static DBString TrimBlanks(DBString s)
{
    s.Trim();
    return s;
}

DBString CInfoCLB::BinStr() const
{
    DBString s;
    for (int i = 0; i < m_Len && i < 2; ++i)
    {
        for (int b = 5; b >= 0; --b)
            s += ((m_Data[i] >> b) & 1) ? L'1' : L'0';
        s += L' ';
    }
    return TrimBlanks(s);
}

DBString CInfoCLB::HexStr() const
{
    DBString s;
    for (int i = 0; i < m_Len && i < 2; ++i)
        s.AppendFormat(L" %02X ", m_Data[i]);
    return TrimBlanks(s);
}

bool CInfoCLB::NewError(const CInfoCLB& other) const
{
    return (other.tstBit(bitNoInfo) && !tstBit(bitNoInfo)) || (other.tstBit(bitNoLink) && !tstBit(bitNoLink));
}

bool CInfoCLB::EQ(const CInfoCLB& other) const
{
    return tstBit(bitNoInfo) == other.tstBit(bitNoInfo) && tstBit(bitNoLink) == other.tstBit(bitNoLink);
}

bool CInfoCLB::operator==(const CInfoCLB& other) const
{
    if (m_Len != other.m_Len)
        return false;
    for (int i = 0; i < m_Len && i < 2; ++i)
        if (m_Data[i] != other.m_Data[i])
            return false;
    return true;
}

// ---- CSostDev ----

namespace {

// Text ids of the named state bits 0..42.
const unsigned short s_NaimId[43] = {
    41158, 41216, 41163, 41164, 41165, 41166, 41168, 41169, 41170, 41171, 41172, 41175, 41176, 41177, 41178,
    41181, 41182, 41185, 41186, 41187, 41190, 41191, 41196, 41197, 41198, 41199, 41200, 41201, 41202, 41203,
    41204, 41205, 41206, 41207, 41208, 41209, 41210, 41211, 41215, 41229, 41212, 41213, 41214,
};

bool InFaultSet(int n)
{
    return (n >= 2 && n <= 9) || (n >= 11 && n <= 20) || n == 24 || n == 37 || n == 38;
}

}  // namespace

void CSostDev::Clear()
{
    m_Len = 0;
    std::memset(m_Data, 0, sizeof m_Data);
    m_Info.Clear();
}

bool CSostDev::IsEmpty() const
{
    if (m_Len <= 0)
        return true;
    for (int i = 0; i < m_Len && i < 8; ++i)
        if (m_Data[i] != 0)
            return false;
    return true;
}

bool CSostDev::tstBitDirect(int n) const
{
    if (n < 0 || n > 47)
        return false;
    return (m_Data[n / 6] >> (n % 6)) & 1;
}

bool CSostDev::tstBit(int n) const
{
    switch (n)
    {
    case bitIdle: return m_Info.tstBit(CInfoCLB::bitIdle);
    case bitNoInfo: return m_Info.tstBit(CInfoCLB::bitNoInfo);
    case bitNoLink: return m_Info.tstBit(CInfoCLB::bitNoLink);
    default: return tstBitDirect(n);
    }
}

void CSostDev::setBit(int n)
{
    switch (n)
    {
    case bitIdle: m_Info.setBit(CInfoCLB::bitIdle); break;
    case bitNoInfo: m_Info.setBit(CInfoCLB::bitNoInfo); break;
    case bitNoLink: m_Info.setBit(CInfoCLB::bitNoLink); break;
    default:
        if (n >= 0 && n <= 47)
            m_Data[n / 6] |= static_cast<unsigned char>(1u << (n % 6));
    }
}

void CSostDev::clrBit(int n)
{
    switch (n)
    {
    case bitIdle: m_Info.clrBit(CInfoCLB::bitIdle); break;
    case bitNoInfo: m_Info.clrBit(CInfoCLB::bitNoInfo); break;
    case bitNoLink: m_Info.clrBit(CInfoCLB::bitNoLink); break;
    default:
        if (n >= 0 && n <= 47)
            m_Data[n / 6] &= static_cast<unsigned char>(~(1u << (n % 6)));
    }
}

CSostDev& CSostDev::operator=(const CSostDev& src)
{
    if (this == &src || src.m_Len > 8)
        return *this;
    if (src.m_Len > m_Len)
        m_Len = src.m_Len;
    if (src.m_Len > 0)
        std::memcpy(m_Data, src.m_Data, static_cast<size_t>(src.m_Len));
    m_Info = src.m_Info;
    return *this;
}

int CSostDev::operator[](int i) const
{
    return (i >= 0 && i < m_Len && i < 8) ? m_Data[i] : 0;
}

bool CSostDev::operator==(const CSostDev& other) const
{
    if (m_Len != other.m_Len)
        return false;
    for (int i = 0; i < m_Len && i < 8; ++i)
        if (m_Data[i] != other.m_Data[i])
            return false;
    return m_Info == other.m_Info;
}

bool CSostDev::IsOff() const
{
    return m_Info.tstBit(CInfoCLB::bitNoInfo) || m_Info.tstBit(CInfoCLB::bitNoLink);
}

bool CSostDev::EQ(const CSostDev& other) const
{
    bool off1 = IsOff(), off2 = other.IsOff();
    if (off1 && off2)
        return m_Info.EQ(other.m_Info);
    if (off1 != off2)
        return false;
    if (m_Len != other.m_Len)
        return false;
    CSostDev a, b;
    a = *this;
    b = other;
    a.m_Data[3] &= 0xE7;
    b.m_Data[3] &= 0xE7;
    for (int i = 0; i < m_Len && i < 8; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

DBString CSostDev::BinStr() const
{
    DBString s;
    for (int i = 0; i < 8; ++i)
    {
        for (int b = 5; b >= 0; --b)
            s += ((m_Data[i] >> b) & 1) ? L'1' : L'0';
        s += L' ';
    }
    return s + m_Info.BinStr();
}

DBString CSostDev::HexStr() const
{
    DBString s;
    for (int i = 0; i < m_Len && i < 8; ++i)
        s.AppendFormat(L"%02X ", m_Data[i]);
    return s + m_Info.HexStr();
}

void CSostDev::Normaliz()
{
    if (IsOff())
    {
        m_Len = 0;
        std::memset(m_Data, 0, sizeof m_Data);
    }
}

int CSostDev::GetCodErrHF() const
{
    return ((m_Data[1] >> 2) & 15) | ((m_Data[2] & 1) << 4);
}

bool CSostDev::SetData(const unsigned char* p, int n)
{
    Clear();
    if (p == nullptr)
        return false;
    if (n == 6)
    {
        m_Len = 4;
        std::memcpy(m_Data, p, 4);
        m_Info.SetData(p + 4, 2);
        return true;
    }
    if (n == 10)
    {
        m_Len = 8;
        std::memcpy(m_Data, p, 8);
        m_Info.SetData(p + 8, 2);
        return true;
    }
    return false;
}

int CSostDev::GetData(unsigned char* buf, int size) const
{
    int len = m_Len > 8 ? 8 : m_Len;
    int ilen = m_Info.m_Len < 0 ? 0 : (m_Info.m_Len > 2 ? 2 : m_Info.m_Len);
    if (buf == nullptr)
        return 0;
    if (len > 0)
    {
        if (len + ilen > size)
            return 0;
        std::memcpy(buf, m_Data, static_cast<size_t>(len));
        m_Info.GetData(buf + len, ilen);
        return len + ilen;
    }
    if (ilen >= 1 && size > ilen + 3)
    {
        std::memset(buf, 0, 4);
        m_Info.GetData(buf + 4, ilen);
        return 4 + ilen;
    }
    return 0;
}

bool CSostDev::IsError() const
{
    for (int n = 0; n < 40; ++n)
        if (InFaultSet(n) && tstBitDirect(n))
            return true;
    return m_Info.tstBit(CInfoCLB::bitIdle);
}

bool CSostDev::IsError(bitLB n)
{
    return InFaultSet(n) || n == bitIdle || n == bitNoInfo || n == bitNoLink;
}

bool CSostDev::IsNoValBit(bitLB n)
{
    return n == bitCallFromMR || n == bitStatLow || n == bitStatHigh;
}

int CSostDev::GetStatDriv() const
{
    return (tstBitDirect(bitStatLow) ? 1 : 0) + (tstBitDirect(bitStatHigh) ? 2 : 0);
}

unsigned short CSostDev::naimSostRes(bitLB n)
{
    unsigned u = static_cast<unsigned>(n);
    return u <= 42 ? s_NaimId[u] : 0;
}

DBString CSostDev::naimSost(bitLB n)
{
    return _S_(naimSostRes(n));
}
