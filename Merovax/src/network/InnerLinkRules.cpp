#include "network/InnerLinkRules.h"

#include "strings/DrvRes.h"

#include <algorithm>
#include <cstdio>

namespace {

void PutAddr(unsigned char* p, int ip)
{
    const auto u = static_cast<unsigned>(ip);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::string AddrText(unsigned ip)
{
    char t[32];
    std::snprintf(t, sizeof t, "%u.%u.%u.%u", ip & 255, ip >> 8 & 255, ip >> 16 & 255, ip >> 24 & 255);
    return t;
}

bool IsPeer(const CLinkVUV& l)
{
    return l.m_Number >= 1 && l.m_Number <= CLinkVUVTab::MaxNumber;
}

}  // namespace

int CInnerLinkRules::Check(const CInnerLinkValues& v, int mode, int ownUnit)
{
    if (v.UM == ownUnit)
        return IDE_SAME_UM;
    if (mode == modeDel)
        return 0;
    if (v.Slot == 8 || v.Slot == 9)
        return IDE_INNER_SLOT;
    if (v.IP == 0)
        return IDE_NO_IP;
    if (v.IPDop0 == 0 && v.IPDop1 != 0)
        return IDE_NO_IP1;
    if (v.IPDop0 != 0)
    {
        if (v.IP == v.IPDop0)
            return IDE_IP_SAME_01;
        if (v.IP == v.IPDop1)
            return IDE_IP_SAME_02;
        if (v.IPDop0 == v.IPDop1)
            return IDE_IP_SAME_12;
    }
    if (v.DataPort == v.VoicePort)
        return IDE_SAME_DATA_VOICE;
    return 0;
}

std::array<unsigned char, 32> CInnerLinkRules::Record(const CInnerLinkValues& v, bool erase)
{
    std::array<unsigned char, 32> r;
    r.fill(0xFF);
    if (erase)
        return r;
    r[0] = 0;
    r[1] = static_cast<unsigned char>(v.UM);
    r[2] = static_cast<unsigned char>(v.Slot);
    PutAddr(&r[10], v.IP);
    r[28] = static_cast<unsigned char>(v.DataPort >> 8);
    r[29] = static_cast<unsigned char>(v.DataPort);
    r[30] = static_cast<unsigned char>(v.VoicePort >> 8);
    r[31] = static_cast<unsigned char>(v.VoicePort);
    return r;
}

std::array<unsigned char, 8> CInnerLinkRules::AltRecord(const CInnerLinkValues& v, bool erase)
{
    std::array<unsigned char, 8> r;
    r.fill(0xFF);
    if (erase)
        return r;
    PutAddr(&r[0], v.IPDop0);
    PutAddr(&r[4], v.IPDop1);
    return r;
}

std::vector<std::pair<int, int>> CInnerLinkRules::ReadJobs()
{
    std::vector<std::pair<int, int>> jobs;
    for (int a = AltFirst; a <= AltLast; a += 32)
        jobs.emplace_back(a, 32);
    for (int n = 0; n < Records; ++n)
        jobs.emplace_back(AddrRecords + RecordLen * n, RecordLen);
    return jobs;
}

bool CInnerLinkRules::TakeAnswer(CLinkVUVTab& tab, const CMes& m, std::vector<Step>& steps)
{
    if (m.m_Typ != CMes::mesNVRAMRez)
        return false;
    int a = 0;
    int count = 0;
    unsigned char d[100];
    if (m.GetNVRAM(a, count, d, sizeof d) != CMes::rezOK)
        return false;
    if (a >= AltFirst && a <= AltLast)
    {
        const int n = std::min(count, static_cast<int>(sizeof d));
        for (int i = 0; i < n && a + i <= AltLast; ++i)
        {
            const int off = a + i - AltFirst;
            const int number = off / AltLen + 1;
            const int pos = off % AltLen;
            // One step per link: the status line shows the last one anyway.
            if (steps.empty() || steps.back().id != IDS_ST_ALT || steps.back().number != number)
                steps.push_back({IDS_ST_ALT, number});
            if (CLinkVUV* l = tab.GetItem(number))
                l->SetAltByte(pos, d[i]);
        }
        return false;
    }
    const int rec = (a - AddrRecords) / RecordLen;
    if (count >= RecordLen)
    {
        if (rec < 0 || rec >= Records)
            return false;
        steps.push_back({IDS_ST_LINK, rec});
        CLinkVUV* l = tab.GetItem(rec);
        if (l != nullptr)
            l->SetRecord(d);
    }
    if (rec == Records - 1 && tab.size() == static_cast<std::size_t>(Records))
    {
        steps.push_back({IDS_ST_ALL, Records - 1});
        return true;
    }
    return false;
}

bool CInnerLinkRules::TestIP(const CLinkVUVTab& tab, const CInnerLinkValues& v, const CLinkVUV* except,
                             std::string& detail)
{
    for (const auto& l : tab)
    {
        if (!IsPeer(*l) || l->m_UM > 253 || l.get() == except)
            continue;
        for (int mine : {v.IP, v.IPDop0, v.IPDop1})
        {
            const auto ip = static_cast<unsigned>(mine);
            if (ip == 0)
                continue;
            if (ip == l->m_IP.m_Value || ip == l->m_IPDop1.m_Value || ip == l->m_IPDop2.m_Value)
            {
                detail = " " + std::to_string(l->m_UM) + " " + AddrText(ip);
                return false;
            }
        }
    }
    return true;
}

CInnerLinkRules::Decision CInnerLinkRules::Decide(const CLinkVUVTab& tab, const CInnerLinkValues& v, int mode)
{
    Decision d;
    const CLinkVUV* found = nullptr;
    for (const auto& l : tab)
        if (IsPeer(*l) && l->m_UM == v.UM)
        {
            found = l.get();
            break;
        }
    if (found != nullptr && found->m_Sost != 255)
    {
        switch (mode)
        {
        case modeIns:
            d.id = IDS_ST_EXISTS;
            return d;
        case modeDel:
            d.write = true;
            d.number = found->m_Number;
            return d;
        default:
            if (found->m_Slot == v.Slot && found->m_IP.m_Value == static_cast<unsigned>(v.IP) &&
                found->m_DataPort == v.DataPort && static_cast<int>(found->m_VoicePort.GetValue()) == v.VoicePort &&
                found->m_IPDop1.m_Value == static_cast<unsigned>(v.IPDop0) &&
                found->m_IPDop2.m_Value == static_cast<unsigned>(v.IPDop1))
            {
                d.id = IDS_ST_SAME;
                return d;
            }
            if (!TestIP(tab, v, found, d.detail))
            {
                d.id = IDS_ST_IP_EXISTS;
                return d;
            }
            d.write = true;
            d.number = found->m_Number;
            return d;
        }
    }
    if (mode == modeUpd || mode == modeDel)
    {
        d.id = IDS_ST_NO_LINK;
        return d;
    }
    if (!TestIP(tab, v, nullptr, d.detail))
    {
        d.id = IDS_ST_IP_EXISTS;
        return d;
    }
    for (const auto& l : tab)
        if (IsPeer(*l) && l->m_UM > 254)
        {
            d.write = true;
            d.number = l->m_Number;
            return d;
        }
    d.id = IDS_ST_BUSY;
    return d;
}
