#include "bus/Link.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "bus/Slot.h"

DBString CIpAddr::GetString() const
{
    DBString s;
    s.Format(L"%d.%d.%d.%d", static_cast<int>(m_Value & 255), static_cast<int>((m_Value >> 8) & 255),
             static_cast<int>((m_Value >> 16) & 255), static_cast<int>((m_Value >> 24) & 255));
    return s;
}

bool CIpAddr::SetString(const char* text)
{
    m_Value = 0;
    if (text == nullptr)
        return false;
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(text, "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
        return false;
    m_Value = (static_cast<unsigned>(a) & 255u) | ((static_cast<unsigned>(b) & 255u) << 8) |
              ((static_cast<unsigned>(c) & 255u) << 16) | ((static_cast<unsigned>(d) & 255u) << 24);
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
    if (text == nullptr || std::strlen(text) != 12)
        return false;
    auto hex = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    unsigned char out[6];
    for (int i = 0; i < 6; ++i)
    {
        int h = hex(text[2 * i]), l = hex(text[2 * i + 1]);
        if (h < 0 || l < 0)
            return false;
        out[i] = static_cast<unsigned char>(h * 16 + l);
    }
    std::memcpy(m_Addr, out, 6);
    return true;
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
