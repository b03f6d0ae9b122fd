#include "bus/Link.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "bus/Slot.h"
#include "text/NumberText.h"

DBString CIpAddr::GetString() const
{
    DBString s;
    s.Format(L"%d.%d.%d.%d", static_cast<int>(m_Value & 255), static_cast<int>((m_Value >> 8) & 255),
             static_cast<int>((m_Value >> 16) & 255), static_cast<int>((m_Value >> 24) & 255));
    return s;
}

bool CIpAddr::SetString(const char* text)
{
    // A part past 255, a sign or anything after the fourth part is no address: it is
    // refused whole rather than wrapped into another one ("300.1.2.3" is not 44.1.2.3).
    m_Value = 0;
    std::uint32_t v = 0;
    if (text == nullptr || !ReadIPv4(std::string_view(text), v))
        return false;
    m_Value = v;
    return true;
}

unsigned CIpAddr::GetValueW() const
{
    return ((m_Value & 255u) << 24) | ((m_Value & 0xFF00u) << 8) | ((m_Value >> 8) & 0xFF00u) | (m_Value >> 24);
}

bool CIpAddr::IsValid() const
{
    unsigned a = m_Value & 255u, d = m_Value >> 24;
    return a >= 1 && a <= 254 && d >= 1 && d <= 254;
}

bool CIpAddr::TestModifyIP(unsigned value, int index, int octet)
{
    if (index < 0 || index > 3)
        return false;
    return static_cast<int>((value >> (8 * (3 - index))) & 255u) != octet;
}

DBString CMacAddr::GetString() const
{
    DBString s;
    s.Format(L"%02X%02X%02X%02X%02X%02X", m_Addr[0], m_Addr[1], m_Addr[2], m_Addr[3], m_Addr[4], m_Addr[5]);
    return s;
}

bool CMacAddr::SetString(const char* text)
{
    return text != nullptr && ReadHexBytes(text, m_Addr, sizeof m_Addr);
}

void CLinkNet::Clear()
{
    m_UM = m_Slot = 0;
    m_pRemote = nullptr;
    m_bModify = false;
}

bool CLinkNetTab::Insert(int unit, int slot, CSlot* remote, CParam* block)
{
    std::unique_ptr<CParam> owned(block);
    if (FindLink(unit, slot) != nullptr || (remote != nullptr && FindLink(remote) != nullptr))
    {
        owned.release();  // refused: the caller keeps its block
        return false;
    }
    auto link = std::make_unique<CLinkNet>(this, owned.release());
    link->m_UM = unit;
    link->m_Slot = slot;
    link->m_pRemote = remote;
    push_back(std::move(link));
    return true;
}

CLinkNet* CLinkNetTab::FindLink(int unit, int slot) const
{
    for (const auto& l : *this)
        if (l->m_UM == unit && l->m_Slot == slot)
            return l.get();
    return nullptr;
}

CLinkNet* CLinkNetTab::FindLink(const CSlot* remote) const
{
    for (const auto& l : *this)
        if (l->m_pRemote == remote)
            return l.get();
    return nullptr;
}

void CLinkNetTab::ReOrder()
{
    sort([](const auto& a, const auto& b) { return a->m_UM < b->m_UM; });
}

CLinkVUV* CLinkVUVTab::Find(int number) const
{
    for (const auto& l : *this)
        if (l->m_Number == number)
            return l.get();
    return nullptr;
}

CLinkVUV* CLinkVUVTab::Find(int unit, int slot) const
{
    for (const auto& l : *this)
        if (l->m_UM == unit && l->m_Slot == slot)
            return l.get();
    return nullptr;
}

CLinkVUV* CLinkVUVTab::FindUM(int unit) const
{
    for (const auto& l : *this)
        if (l->m_UM == unit)
            return l.get();
    return nullptr;
}

CLinkVUV* CLinkVUVTab::FindIP(unsigned value) const
{
    if (value == 0 || value == 0xFFFFFFFFu)
        return nullptr;
    for (const auto& l : *this)
        if (l->m_IP.m_Value == value || l->m_IPDop1.m_Value == value || l->m_IPDop2.m_Value == value)
            return l.get();
    return nullptr;
}

namespace {

void PutOctets(unsigned char* p, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

unsigned GetOctets(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
}

}  // namespace

void CLinkVUV::SetRecord(const unsigned char* r)
{
    m_Received = true;
    m_Sost = r[0];
    m_UM = r[1];
    m_Slot = r[2];
    m_IP.m_Value = GetOctets(r + 10);
    m_Mask.m_Value = GetOctets(r + 14);
    m_GTW.m_Value = GetOctets(r + 18);
    std::memcpy(m_MAC.m_Addr, r + 22, 6);
    m_DataPort = static_cast<std::uint16_t>(r[28] << 8 | r[29]);
    m_VoicePort.SetValue(static_cast<unsigned>(r[30] << 8 | r[31]));
}

void CLinkVUV::GetRecord(unsigned char* r, bool inUse) const
{
    std::memset(r, 0xFF, RecordLen);
    if (!inUse)
        return;
    r[0] = 0;
    r[1] = static_cast<unsigned char>(m_UM);
    r[2] = static_cast<unsigned char>(m_Slot);
    PutOctets(r + 10, m_IP.m_Value);
    PutOctets(r + 14, m_Mask.m_Value);
    PutOctets(r + 18, m_GTW.m_Value);
    std::memcpy(r + 22, m_MAC.m_Addr, 6);
    r[28] = static_cast<unsigned char>(m_DataPort >> 8);
    r[29] = static_cast<unsigned char>(m_DataPort);
    r[30] = static_cast<unsigned char>(m_VoicePort.GetValue() >> 8);
    r[31] = static_cast<unsigned char>(m_VoicePort.GetValue());
}

void CLinkVUV::SetAltByte(int k, unsigned char value)
{
    if (k < 0 || k >= AltLen)
        return;
    CIpAddr& ip = k < 4 ? m_IPDop1 : m_IPDop2;
    const unsigned shift = 8u * static_cast<unsigned>(k % 4);
    ip.m_Value = (ip.m_Value & ~(255u << shift)) | (static_cast<unsigned>(value) << shift);
}

void CLinkVUV::GetAltRecord(unsigned char* r, bool inUse) const
{
    std::memset(r, 0xFF, AltLen);
    if (!inUse)
        return;
    PutOctets(r, m_IPDop1.m_Value);
    PutOctets(r + 4, m_IPDop2.m_Value);
}

void CLinkVUV::ResetRecord()
{
    m_Sost = 255;
    m_UM = m_Slot = 0;
    m_IP.m_Value = m_Mask.m_Value = m_GTW.m_Value = 0;
    std::memset(m_MAC.m_Addr, 0, sizeof m_MAC.m_Addr);
    m_DataPort = 0;
    m_VoicePort.SetValue(0);
    m_Received = false;
}

CLinkVUV* CLinkVUVTab::GetItem(int number)
{
    if (number < 0 || number > MaxNumber)
        return nullptr;
    if (CLinkVUV* l = Find(number))
        return l;
    push_back(std::make_unique<CLinkVUV>(number, this));
    return back().get();
}

bool CLinkVUVTab::Delete(int number)
{
    for (auto it = begin(); it != end(); ++it)
        if ((*it)->m_Number == number)
        {
            erase(it);
            return true;
        }
    return false;
}

bool CLinkVUVTab::Delete(CLinkVUV* link)
{
    for (auto it = begin(); it != end(); ++it)
        if (it->get() == link)
        {
            erase(it);
            return true;
        }
    return false;
}

void CLinkVUVTab::ReNumber()
{
    int counter = 1;
    for (auto& l : *this)
    {
        if (l->m_Number <= 0)
            continue;
        if (l->m_Number != counter)
        {
            l->m_Number = counter;
            l->XMLUpdate();
            l->m_bModify = true;
        }
        ++counter;
    }
}
