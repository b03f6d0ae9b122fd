#include "bus/Dev.h"

#include <algorithm>
#include <utility>

#include "bus/Slot.h"

namespace {

// Lift-controller codes and their string-table rows, as ranges of consecutive rows.
struct ContrRange
{
    int from, to, row;
};
constexpr ContrRange s_ContrRows[] = {
    {0, 3, 41243},     {4, 30, 41248},    {31, 31, 41247},   {32, 44, 41275},   {45, 51, 41311},
    {52, 52, 41320},   {53, 53, 41323},   {54, 54, 41335},   {55, 55, 41338},   {56, 56, 41341},
    {57, 57, 41344},   {58, 58, 41326},   {59, 59, 41329},   {60, 60, 41347},   {61, 61, 41332},
    {62, 62, 41350},   {63, 71, 41369},   {72, 73, 41382},   {74, 74, 41386},   {75, 76, 43132},
    {77, 77, 41389},   {78, 78, 41392},   {79, 79, 43298},   {80, 85, 43323},   {86, 95, 43501},
    {97, 97, 43511},   {98, 104, 43603},  {105, 107, 43617}, {108, 108, 43850}, {109, 119, 43012},
    {120, 124, 43035}, {125, 129, 43046},
};
constexpr const char* s_ContrNames[] = {"KONEL",          "THYSSEN H300", "REKOBA (MC10 S+)", "YASKAWA (MC1001)",
                                        "MITSUBISHI MBS", "SMS",          "ALPACA"};

// Terminal kinds 2..39 of V7 units.
constexpr ContrRange s_TermRows[] = {
    {2, 3, 43006},   {4, 9, 43473},   {10, 14, 43610}, {15, 17, 43851}, {18, 21, 43008},
    {22, 23, 43023}, {24, 29, 43040}, {30, 37, 43051}, {38, 38, 43091}, {39, 39, 43097},
};

int RowOf(const ContrRange* tab, size_t n, int code)
{
    for (size_t i = 0; i < n; ++i)
        if (code >= tab[i].from && code <= tab[i].to)
            return tab[i].row + (code - tab[i].from);
    return 0;
}

DBString Number(const wchar_t* fmt, int v)
{
    DBString s;
    s.Format(fmt, v);
    return s;
}

// Boot-hardware codes of the terminal kinds 2..21.
constexpr int s_BootTerm[] = {48, 49, 52, 53, 52, 54, 55, 56, 58, 59, 59, 52, 60, 61, 62, 63, 66, 56, 67, 68};

}  // namespace

CDev::CDev(int address, CSlot* slot, typDev type, CParam* block)
    : m_Addr(address), m_Time1(DBTime::CurDateTime()), m_Time2(DBTime::CurDateTime()), m_Typ(type),
      m_pSlot(slot), m_pParam(block), m_Russian(!g_StringENU)
{
    m_NvRam.Clear();
    m_Sost.Clear();
    m_Sost2.Clear();
    m_SostDZ.Clear();
}

CDev::CDev(bool russian) : m_Russian(russian)
{
    Clear();
}

CDev::CDev(const CDev& o) : m_Russian(!g_StringENU)
{
    Clear();
    m_Addr = o.m_Addr;
    m_Typ = o.m_Typ;
    m_SubTyp = o.m_SubTyp;
    m_TermCode = o.m_TermCode;
    m_OptField = o.m_OptField;
    m_Vers = o.m_Vers;
    for (int i = 1; i < 6; ++i)
        m_Opt[i] = o.m_Opt[i];
    m_LongForm = o.m_LongForm;
    m_OptBit = o.m_OptBit;
}

void CDev::Clear()
{
    m_Addr = m_Typ = m_SubTyp = m_OptField = 0;
    m_TermCode = m_ExtCode = -1;
    m_pSlot = nullptr;
    m_Time1 = DBTime();
    m_Time2 = DBTime();
    m_NvRam.Clear();
    m_Sost.Clear();
    m_Sost2.Clear();
    m_SostDZ.Clear();
    const unsigned char opt[6] = {1, 0, 0, 0, 0, 0};
    std::copy(opt, opt + 6, m_Opt);
    m_LongForm = false;
    m_Vers = 0;
    m_bModify = false;
}

void CDev::ClearForLost()
{
    m_Typ = m_SubTyp = m_OptField = 0;
    m_TermCode = m_ExtCode = -1;
    m_NvRam.Clear();
    m_Sost2.Clear();
    m_SostDZ.Clear();
    const unsigned char opt[6] = {1, 0, 0, 0, 0, 0};
    std::copy(opt, opt + 6, m_Opt);
    m_LongForm = false;
    m_Vers = 0;
}

bool CDev::AddMes(int priority, CMes::typMes t, CMes::askFromMain ask, const unsigned char* chars, int n, int extra)
{
    return m_pSlot != nullptr && m_pSlot->AddMes(priority, t, ask, m_Addr, chars, n, extra);
}

bool CDev::AddMes(int priority, CMes::typService s, int seconds, CMes::askFromMain ask, const unsigned char* data,
                  int n)
{
    return m_pSlot != nullptr && m_pSlot->AddMes(priority, s, seconds, m_Addr, ask, data, n);
}

bool CDev::AddMes(int priority, CMes::typPrefix p)
{
    return m_pSlot != nullptr && m_pSlot->AddMes(priority, p, static_cast<unsigned char>(m_Addr));
}

bool CDev::AddMes(int priority, CMes::typPrefix p, CMes::askFromMain ask, int n, const unsigned char* chars)
{
    return m_pSlot != nullptr && m_pSlot->AddMes(priority, p, static_cast<unsigned char>(m_Addr), ask, n, chars);
}

bool CDev::AddMes(int priority, CMes::subServ18 s, const unsigned char* data, int n)
{
    return m_pSlot != nullptr && m_pSlot->AddMes(priority, m_Addr, s, data, n);
}

void CDev::Put()
{
    if (m_pSlot != nullptr)
        m_pSlot->Put();
}

bool CDev::SetParDev(const CMes& reply)
{
    if (reply.m_Ask != 0)
        return false;
    auto p = [&reply](int i) { return reply[i]; };
    int s;
    if (reply.m_Len > 29 && p(6) == 0)
    {
        m_LongForm = true;
        s = (p(7) << 6) | p(5);
        m_Vers = static_cast<unsigned short>((p(9) * 10 + p(10)) | (p(11) << 8));
        m_OptBit = (p(20) & 1) != 0;
    }
    else if (reply.m_Len == 14)
    {
        m_LongForm = false;
        s = p(5);
        if (p(2) != m_Typ || s != m_SubTyp)
        {
            m_OptBit = false;
            m_Vers = 0;
        }
    }
    else
    {
        if (m_LongForm)
            return false;
        s = m_SubTyp;
    }
    bool changed = p(2) != m_Typ || s != m_SubTyp;
    m_SubTyp = s;
    m_Typ = p(2);
    m_OptField = (p(3) >> 2) & 3;
    m_Opt[1] = static_cast<unsigned char>((p(3) >> 5) & 1);
    m_Opt[2] = static_cast<unsigned char>((p(4) >> 5) & 1);
    m_Opt[3] = static_cast<unsigned char>((p(4) >> 4) & 1);
    m_Opt[4] = static_cast<unsigned char>((p(4) >> 3) & 1);
    m_Opt[5] = static_cast<unsigned char>((p(4) >> 2) & 1);
    return changed;
}

bool CDev::GetFloor(const CMes& reply, int& a, int& b, int& c, int& d)
{
    if (reply.m_Ask != CMes::askFloor)
        return false;
    if (reply.m_Len > 17)
    {
        a = (reply[6] << 1) | (reply[2] & 1);
        b = reply[7] << 1;
    }
    else if (reply.m_Len >= 14)
    {
        if (reply[3] == 0)
            return false;
        a = reply[2];
        b = reply[3];
    }
    else
        return false;
    c = reply[4];
    d = reply[5];
    return true;
}

bool CDev::GetVers(int& major, int& minor, int& sub, int& build) const
{
    if (m_Vers == 0)
        return false;
    int low = m_Vers & 255;
    major = 0;
    minor = low / 10;
    sub = low % 10;
    build = m_Vers >> 8;
    return true;
}

int CDev::HardBoot() const
{
    switch (m_Typ)
    {
    case devTerm7:
        return (m_TermCode >= 2 && m_TermCode <= 21) ? s_BootTerm[m_TermCode - 2] : 0;
    case devV7:
        return 8;
    case devPro:
        switch ((m_Vers & 255) / 10)
        {
        case 3:
            return 3;
        case 4:
            return 5;
        case 6:
            return 7;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

DBString CDev::S(unsigned id) const
{
    return m_Russian ? LoadStringFromResource(static_cast<unsigned short>(id))
                     : LoadStringFromResourceENU(static_cast<unsigned short>(id));
}

DBString CDev::DesignLB(int code)
{
    static const wchar_t* const names[] = {L"AT89S8252", L"uPSD", L"CM3"};
    if (code >= 0 && code < 3)
        return names[code];
    return Number(L"%d", code);
}

DBString CDev::TypCodec(int code)
{
    static const wchar_t* const names[] = {L"-", L"CMX", L"CT8022", L"STM32F103", L"STM32F405"};
    if (code >= 0 && code < 5)
        return names[code];
    return Number(L"%d", code);
}

DBString CDev::TypTerm7(typTerm7 code, bool* known)
{
    int row = RowOf(s_TermRows, std::size(s_TermRows), code);
    if (known != nullptr)
        *known = row != 0;
    if (row == 0)
        return Number(L" (%d)", code);
    return _S_(static_cast<unsigned short>(row));
}

DBString CDev::NameContr(int code) const
{
    int row = RowOf(s_ContrRows, std::size(s_ContrRows), code);
    if (row != 0)
        return S(static_cast<unsigned>(row));
    if (code >= 130 && code <= 136)
        return s_ContrNames[code - 130];
    return Number(L" (%d)", code);
}

DBString CDev::TypLB() const
{
    // Unit models by type; types 8 and 10 name a different model for subtype 0.
    int row = 0;
    switch (m_Typ)
    {
    case 4: row = 41000; break;
    case 6: row = 41001; break;
    case 7: row = 41002; break;
    case 8: row = m_SubTyp == 0 ? 41003 : 41004; break;
    case 9: row = 41005; break;
    case 10: row = m_SubTyp == 0 ? 41006 : 41007; break;
    case 16: row = 41071; break;
    case 18: row = 41073; break;
    case 19: row = 41242; break;
    case 11:
    case 12:
    case 14: {
        int gen = m_Typ == 11 ? 41008 : (m_Typ == 12 ? 41009 : 41040);
        return S(static_cast<unsigned>(gen)) + L" " + NameContr(m_SubTyp);
    }
    case 13: {
        bool known = false;
        DBString t = TypTerm7(static_cast<typTerm7>(m_TermCode), &known);
        if (known)
            return t;
        return S(43310) + Number(L" (%d)", m_TermCode);
    }
    default: {
        DBString s;
        s.Format(L"(%d) (%d)", m_Typ, m_SubTyp);
        return s;
    }
    }
    return S(static_cast<unsigned>(row));
}

CDev* CDevTab::FindDev(int address) const
{
    for (const auto& d : *this)
        if (d->m_Addr == address)
            return d.get();
    return nullptr;
}

bool CDevTab::Insert(std::unique_ptr<CDev>& dev)
{
    if (!dev || FindDev(dev->m_Addr) != nullptr)
        return false;
    push_back(std::move(dev));
    return true;
}

void CDevTab::ReOrder()
{
    sort([](const auto& a, const auto& b) { return a->m_Addr < b->m_Addr; });
}
