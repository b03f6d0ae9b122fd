#include "network/TreeRules.h"

#include "strings/DrvRes.h"

#include "ui/WxText.h"

#include <cstdio>

namespace {

struct SlotRow
{
    int type;
    unsigned short kind;  // kind text of the outgoing and incoming forms; 0 for the fixed forms
    int icon;
    int iconSoft;
};

// Outgoing and incoming link slots: their kind text and icons (normal, SOFTWARE).
constexpr SlotRow s_Links[] = {
    {3, IDT_KIND_ZOD, 12, 12},   {5, IDT_KIND_CRC, 15, 15},    {6, IDT_KIND_CRC, 14, 14},
    {7, IDT_KIND_NET, 18, 18},   {8, IDT_KIND_NET, 17, 17},    {9, IDT_KIND_GSM, 20, 20},
    {10, IDT_KIND_GSM, 19, 19},  {12, IDT_KIND_ETH, 23, 24},   {13, IDT_KIND_ETH, 21, 22},
    {14, IDT_KIND_TEL, 26, 26},  {15, IDT_KIND_TEL, 25, 25},   {16, IDT_KIND_RADIO, 28, 28},
    {17, IDT_KIND_RADIO, 27, 27}, {19, IDT_KIND_IMI, 12, 12},
};

const SlotRow* LinkRow(int type)
{
    for (const SlotRow& r : s_Links)
        if (r.type == type)
            return &r;
    return nullptr;
}

// The unit at the other end of a link slot, -1 when it has no partner or the partner no unit.
int PartnerUnit(const CSlot& s)
{
    return s.m_pPartner != nullptr && s.m_pPartner->m_pUM != nullptr ? s.m_pPartner->m_pUM->m_Number : -1;
}

}  // namespace

CTreeTexts::CTreeTexts()
{
    for (unsigned short id = IDT_SLOT_OUT; id <= IDT_SLOT_OTHER; ++id)
        m_Texts.emplace_back(id, _W_(id));
}

const wxString& CTreeTexts::Get(unsigned short id) const
{
    return m_Texts[static_cast<std::size_t>(id - IDT_SLOT_OUT)].second;
}

const CUM* CTreeRules::ConsoleUnit(const CPult& pult)
{
    for (const auto& u : pult.m_TabUM)
        for (const auto& s : u->m_TabSlot)
            if (s->m_TypSlot == CSlot::slotDisp)
                return u.get();
    return nullptr;
}

CTreeLabel CTreeRules::Label(const CPult& pult)
{
    CTreeLabel l;
    l.text = toWxString(pult.m_Name) + wxString::Format(" (%d)", pult.m_Number);
    const CMParPult* b = CDispCfg::Par(&pult);
    if (b != nullptr && b->IsGDP())
        l.icon = ICON_SUBNET_GDP;
    else
        l.icon = pult.m_Default ? ICON_SUBNET_DEFAULT : ICON_SUBNET;
    return l;
}

CTreeLabel CTreeRules::Label(const CUM& um, const CUM* console, const CTreeTexts& texts)
{
    CTreeLabel l;
    l.text = wxString::Format(texts.Get(IDT_NM), um.m_Number);
    if (!um.m_Note.empty())
        l.text += " " + toWxString(um.m_Note);
    const CMParUM* b = CDispCfg::Par(&um);
    if (b != nullptr && b->Mono)
        l.icon = ICON_MONO;
    else if (console == &um)
        l.icon = ICON_UM_ROOT;
    else
        l.icon = ICON_UM;
    return l;
}

CTreeLabel CTreeRules::Label(const CSlot& s, const CTreeTexts& texts)
{
    CTreeLabel l;
    const int n = s.m_Number;
    const int t = s.m_TypSlot;
    const int partner = PartnerUnit(s);
    switch (t)
    {
    case CSlot::slotCLB:
        l.text = wxString::Format(texts.Get(IDT_SLOT_CLB), n);
        l.icon = s.m_Program ? ICON_CLB_SOFT : ICON_CLB;
        return l;
    case CSlot::slotLine:
    case CSlot::slotIMI: {
        const bool line = t == CSlot::slotLine;
        l.text = partner >= 0 ? wxString::Format(texts.Get(line ? IDT_SLOT_ZOD : IDT_SLOT_IMI), n, partner)
                              : wxString::Format(texts.Get(line ? IDT_SLOT_ZOD_NONE : IDT_SLOT_IMI_NONE), n);
        l.icon = 13;
        return l;
    }
    case CSlot::slotDisp:
        l.text = wxString::Format(texts.Get(IDT_SLOT_PULT), n);
        l.icon = ICON_DISP;
        return l;
    case CSlot::slotCEU:
        l.text = wxString::Format(texts.Get(IDT_SLOT_EBU), n);
        l.icon = ICON_CEU;
        return l;
    default:
        break;
    }
    if (const SlotRow* r = LinkRow(t))
    {
        const wxString kind = texts.Get(t == CSlot::slotIMIInp ? static_cast<unsigned short>(IDT_KIND_IMI) : r->kind);
        if (CSlot::IsEther(t))
            l.text = wxString::Format(texts.Get(IDT_SLOT_OUT), n, kind);
        else if (partner >= 0)
            l.text = wxString::Format(texts.Get(IDT_SLOT_IN), n, kind, partner);
        else
            l.text = wxString::Format(texts.Get(IDT_SLOT_IN_NONE), n, kind);
        l.icon = s.m_Program ? r->iconSoft : r->icon;
        return l;
    }
    l.text = wxString::Format(texts.Get(IDT_SLOT_OTHER), n);
    l.icon = ICON_OTHER;
    return l;
}

CTreeLabel CTreeRules::Label(const CLinkNet& link, const CTreeTexts& texts)
{
    CTreeLabel l;
    const CSlot* target = link.m_pRemote;
    if (target != nullptr && target->m_pUM != nullptr)
        l.text = wxString::Format(texts.Get(IDT_TO_NM), target->m_pUM->m_Number);
    else
        l.text = texts.Get(IDT_TO_NM_NONE);
    l.icon = ICON_LINK_NET;
    return l;
}

wxString CTreeRules::Path(int kind, const void* node)
{
    if (node == nullptr)
        return wxString();
    switch (kind)
    {
    case CDispCfg::nodePult:
        return wxString::Format("%d", static_cast<const CPult*>(node)->m_Number);
    case CDispCfg::nodeUM: {
        const auto* u = static_cast<const CUM*>(node);
        return u->m_pPult ? wxString::Format("%d,%d", u->m_pPult->m_Number, u->m_Number) : wxString();
    }
    case CDispCfg::nodeSlot: {
        const auto* s = static_cast<const CSlot*>(node);
        const CPult* p = s->Pult();
        return p ? wxString::Format("%d,%d,%d", p->m_Number, s->m_pUM->m_Number, s->m_Number) : wxString();
    }
    case CDispCfg::nodeLink: {
        const auto* l = static_cast<const CLinkNet*>(node);
        const CSlot* s = l->m_pTab ? l->m_pTab->m_pSlot : nullptr;
        const CPult* p = s ? s->Pult() : nullptr;
        return p ? wxString::Format("%d,%d,%d,%d,%d", p->m_Number, s->m_pUM->m_Number, s->m_Number, l->m_UM,
                                    l->m_Slot)
                 : wxString();
    }
    default:
        return wxString();
    }
}

void* CTreeRules::Find(const CDisp& disp, const wxString& path, int* kind)
{
    int v[5] = {};
    const std::string text = path.ToStdString();
    const int n = std::sscanf(text.c_str(), "%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4]);
    if (kind != nullptr)
        *kind = CDispCfg::nodeNone;
    void* node = nullptr;
    int k = CDispCfg::nodeNone;
    switch (n)
    {
    case 1:
        node = disp.FindPult(v[0]);
        k = CDispCfg::nodePult;
        break;
    case 2:
        node = disp.FindUM(v[0], v[1]);
        k = CDispCfg::nodeUM;
        break;
    case 3:
        node = disp.FindBlok(v[0], v[1], v[2]);
        k = CDispCfg::nodeSlot;
        break;
    case 4:
        node = disp.FindDev(v[0], v[1], v[2], v[3]);
        break;
    case 5:
        if (CSlot* s = disp.FindBlok(v[0], v[1], v[2]))
            node = s->m_TabLinkNet.FindLink(v[3], v[4]);
        k = CDispCfg::nodeLink;
        break;
    default:
        break;
    }
    if (kind != nullptr && node != nullptr)
        *kind = k;
    return node;
}

CTreeRules::SlotFacts CTreeRules::Facts(const CSlot& slot, bool direct)
{
    SlotFacts f;
    f.type = slot.m_TypSlot;
    f.number = slot.m_Number;
    const CMParUM* b = CDispCfg::Par(slot.m_pUM);
    f.mono = b != nullptr && b->Mono;
    f.soft = slot.m_Program;
    f.local = slot.IsLocal();
    f.direct = direct;
    return f;
}

std::vector<int> CTreeRules::MenuEmpty(bool modified)
{
    std::vector<int> m = {IDM_INSERT_PULT};
    if (modified)
        m.insert(m.end(), {0, IDM_APPLY});
    return m;
}

std::vector<int> CTreeRules::MenuPult(bool modified)
{
    std::vector<int> m = {IDM_INSERT_PULT, IDM_EDIT_PULT, IDM_DELETE_PULT, 0, IDM_INSERT_UM};
    if (modified)
        m.insert(m.end(), {0, IDM_APPLY});
    return m;
}

std::vector<int> CTreeRules::MenuUM(bool mono)
{
    std::vector<int> m = {IDM_INSERT_UM, IDM_EDIT_UM, IDM_DELETE_UM};
    if (!mono)
        m.insert(m.end(), {0, IDM_INSERT_SLOT});
    return m;
}

std::vector<int> CTreeRules::MenuLink()
{
    return {IDM_INSERT_LINK, IDM_DELETE_LINK};
}

std::vector<int> CTreeRules::MenuSlot(const SlotFacts& f)
{
    std::vector<int> m;
    const int t = f.type;
    auto add = [&m](std::initializer_list<int> items) { m.insert(m.end(), items); };
    if (!f.mono)
        add({IDM_INSERT_SLOT, IDM_DELETE_SLOT});
    if (!f.mono && CSlot::IsEther(t))
        add({0, IDM_INSERT_LINK});
    if (t == 12 || t == 13)
    {
        if (!f.mono)
            add({0});
        if (!(f.soft && f.local))
            add({IDM_LINK_ADR_ETH});
        if (!f.mono && f.soft && f.local)
        {
            add({IDM_LINK_SOFT_ETH});
            if (f.direct)
                add({0, IDM_INS_INNERS, IDM_UPD_INNERS, IDM_INSUPD_INNERS, IDM_DEL_INNERS, 0});
        }
        if (f.direct && !f.soft)
            add({0, IDM_INS_INNER, IDM_UPD_INNER, IDM_INSUPD_INNER, IDM_DEL_INNER, 0});
    }
    if (t == 1)
    {
        if (!f.mono)
            add({0});
        if (!f.soft)
            add({IDM_PARAM_CLB, IDM_PANEL_CLB});
    }
    if (t == 22)
        add({IDM_PARAM_CEU});
    if (t == 16 || t == 17)
    {
        if (!f.mono)
            add({0});
        add({IDM_PAR_MOD});
    }
    if (t == 14 || t == 15)
    {
        if (!f.mono)
            add({0});
        add({IDM_LINK_GSM});
    }
    if (t != 4)
    {
        add({IDM_PAR_SLOT});
        if (!f.soft)
            add({IDM_LOAD_PROG_IAP, IDM_TEST_BATTERY});
        if (t >= 12 && t <= 17)
            add({IDM_LOAD_NVRAM});
    }
    if ((t == 1 || t == 12 || t == 13) && !f.mono)
    {
        if (!f.soft)
            add({0, IDM_SET_SOFT});
        else if (f.number <= 7)
            add({0, IDM_CLR_SOFT});
    }
    // Two separators never stand side by side, nor at either end.
    std::vector<int> out;
    for (int id : m)
    {
        if (id == 0 && (out.empty() || out.back() == 0))
            continue;
        out.push_back(id);
    }
    while (!out.empty() && out.back() == 0)
        out.pop_back();
    return out;
}

int CTreeRules::DoubleClick(const SlotFacts& f)
{
    switch (f.type)
    {
    case 12:
    case 13:
        return f.soft && f.local ? IDM_LINK_SOFT_ETH : IDM_LINK_ADR_ETH;
    case 1:
        return IDM_PARAM_CLB;
    case 14:
    case 15:
    case 16:
    case 17:
        return IDM_PAR_MOD;
    case 22:
        return IDM_PARAM_CEU;
    default:
        return 0;
    }
}

CToolCmd CTreeRules::Tool(const char* program, int subnet, int unit, int slot, int port, const std::string& address,
                          bool english)
{
    return CToolStart::NodeTool(program, subnet, unit, slot, port, address, english);
}
