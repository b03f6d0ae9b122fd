#include "network/DialRules.h"

#include "strings/DrvRes.h"

namespace {

struct Kind
{
    unsigned short text;
    int code;
};

constexpr Kind s_Kinds[CDialRules::Kinds] = {
    {10199, 1}, {10200, 18}, {10201, 4}, {10202, 5}, {10203, 12}, {10204, 14}, {10205, 16}, {10206, 22},
};

}  // namespace

unsigned short CDialRules::KindText(int index)
{
    return index >= 0 && index < Kinds ? s_Kinds[index].text : 0;
}

int CDialRules::KindCode(int index)
{
    return index >= 0 && index < Kinds ? s_Kinds[index].code : 0;
}

std::vector<int> CDialRules::SlotNumbers(CUM& um, int code, bool soft, int& refusal)
{
    refusal = 0;
    std::vector<int> out;
    if (code == CSlot::slotDisp)
    {
        if (um.m_pPult != nullptr && um.m_pPult->m_TabUM.DispSlot() != nullptr)
        {
            refusal = IDE_COMPUTER_IN_SUBNET;
            return out;
        }
        return {8, 9};
    }
    for (int n = 0; n <= 7; ++n)
        if (um.m_TabSlot.FindBlok(n) == nullptr)
            out.push_back(n);
    if (soft)
        for (int n = 10; n <= 14; ++n)
            if (um.m_TabSlot.FindBlok(n) == nullptr)
                out.push_back(n);
    if (out.empty())
        refusal = IDE_NO_FREE_SLOTS;
    return out;
}

std::vector<int> CDialRules::FreeUnits(const CUM& own)
{
    std::vector<int> out;
    if (own.m_pPult == nullptr)
        return out;
    for (const auto& u : own.m_pPult->m_TabUM)
    {
        if (u->m_Number == own.m_Number)
            continue;
        bool console = false;
        for (const auto& s : u->m_TabSlot)
            console = console || s->m_TypSlot == CSlot::slotDisp;
        if (!console && u->FindInpLink() == nullptr)
            out.push_back(u->m_Number);
    }
    return out;
}

std::vector<int> CDialRules::LineEnds(const CUM& far)
{
    std::vector<int> out;
    for (int n = 0; n <= 7; ++n)
    {
        const CSlot* s = far.m_TabSlot.FindBlok(n);
        if (s == nullptr ||
            ((s->m_TypSlot == CSlot::slotIMI || s->m_TypSlot == CSlot::slotIMIInp) && s->m_pPartner == nullptr))
            out.push_back(n);
    }
    return out;
}

std::vector<int> CDialRules::LinkEnds(const CSlot& owner, const CUM& far)
{
    std::vector<int> out;
    const CMParUM* b = CDispCfg::Par(&far);
    const bool mono = b != nullptr && b->Mono;
    const int t = owner.m_TypSlot;
    for (int n = 0; n <= 14; ++n)
    {
        if (n == 8 || n == 9 || (mono && n != 7))
            continue;
        const CSlot* s = far.m_TabSlot.FindBlok(n);
        if (s == nullptr)
        {
            out.push_back(n);
            continue;
        }
        if (s->m_pPartner != nullptr || !s->m_TabLinkNet.empty())
            continue;
        const int c = s->m_TypSlot;
        const bool fits = (t == 5 && (c == 5 || c == 6)) || (t == 12 && (c == 12 || c == 13)) ||
                          (t == 14 && (c == 14 || c == 15)) || (t == 16 && (c == 16 || c == 17));
        if (fits)
            out.push_back(n);
    }
    return out;
}
