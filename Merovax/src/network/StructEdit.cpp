#include "network/StructEdit.h"

#include "strings/DrvRes.h"
#include "network/TreeRules.h"

#include <algorithm>
#include <cstdio>

namespace {

// Takes the node out of its list; the caller owns it.
template <class List, class Node>
std::unique_ptr<Node> TakeOut(List& list, Node* node)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == node)
        {
            std::unique_ptr<Node> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    return nullptr;
}

}  // namespace

std::string CStructEdit::Clone::Query() const
{
    char q[200];
    std::snprintf(q, sizeof q, "net_orig=%d&um_orig=%d&slot_orig=%d&net_dest=%d&um_dest=%d&slot_dest=%d", netOrig,
                  umOrig, slotOrig, netDest, umDest, slotDest);
    return q;
}

void CStructEdit::Forget(CPult* pult, const CSlot* gone)
{
    if (pult == nullptr || gone == nullptr)
        return;
    for (auto& u : pult->m_TabUM)
        for (auto& s : u->m_TabSlot)
        {
            if (s->m_pPartner == gone)
                s->m_pPartner = nullptr;
            for (auto& l : s->m_TabLinkNet)
                if (l->m_pRemote == gone)
                    l->m_pRemote = nullptr;
        }
}

void CStructEdit::Retarget(CSlot* target, CSlot* from, int type)
{
    target->m_TypSlot = static_cast<CSlot::typSlot>(type);
    target->m_LinkUM = from->m_pUM->m_Number;
    target->m_LinkSlot = from->m_Number;
    EnsureElem(target->m_pUM);
    if (target->m_pElem == nullptr)
        target->XMLAdd();
    else
        target->XMLUpdate();
}

void CStructEdit::EnsureElem(CUM* um)
{
    // A unit that linking made has no element yet; its slots need one to hang under.
    if (um != nullptr && um->m_pElem == nullptr && um->m_pPult != nullptr && um->m_pPult->m_pElem != nullptr)
        um->XMLAdd();
}

// ---- subnets ----------------------------------------------------------------------------------

std::unique_ptr<CPult> CStructEdit::NewPult()
{
    int number = 0;
    for (const auto& p : m_Disp.m_TabPult)
        number = std::max(number, p->m_Number);
    auto p = std::make_unique<CPult>(number + 1);
    p->m_pDisp = &m_Disp;
    p->m_pParam = std::make_unique<CMParPult>(p.get());
    return p;
}

CPult* CStructEdit::AddPult(std::unique_ptr<CPult> pult, CPult* oldDefault)
{
    if (m_Disp.m_pElem == nullptr)
        m_Disp.XMLAdd();
    CPult* p = pult.get();
    m_Disp.m_TabPult.push_back(std::move(pult));
    p->XMLAdd();
    if (p->m_Default && oldDefault != nullptr && oldDefault != p)
    {
        oldDefault->m_Default = false;
        oldDefault->XMLUpdate();
    }
    return p;
}

std::vector<CStructEdit::Clone> CStructEdit::EditedPult(CPult* p, int oldNumber, CPult* oldDefault)
{
    p->XMLUpdate();
    if (p->m_Default && oldDefault != nullptr && oldDefault != p)
    {
        oldDefault->m_Default = false;
        oldDefault->XMLUpdate();
    }
    std::vector<Clone> clones;
    if (p->m_Number == oldNumber)
        return clones;
    for (auto& u : p->m_TabUM)
        for (auto& s : u->m_TabSlot)
            if (s->m_Program)
            {
                if (CMParSlot* b = CDispCfg::Par(s.get()))
                    b->m_NewSlot = true;
                clones.push_back({oldNumber, u->m_Number, s->m_Number, p->m_Number, u->m_Number, s->m_Number});
            }
    return clones;
}

void CStructEdit::DeletePult(CPult* pult)
{
    pult->XMLRemove();
    auto& tab = m_Disp.m_TabPult;
    tab.remove_if([pult](const std::unique_ptr<CPult>& p) { return p.get() == pult; });
}

// ---- units ------------------------------------------------------------------------------------

std::unique_ptr<CUM> CStructEdit::NewUM(CPult* pult)
{
    auto u = std::make_unique<CUM>(0, pult);
    u->m_pParam = std::make_unique<CMParUM>(u.get());
    return u;
}

CUM* CStructEdit::AddUM(std::unique_ptr<CUM> um, bool mono, int kind)
{
    CUM* u = um.get();
    CPult* p = u->m_pPult;
    p->m_TabUM.push_back(std::move(um));
    u->XMLAdd();
    if (mono && kind >= 0 && kind <= 2)
    {
        const CSlot::typSlot types[2] = {CSlot::slotCLB, static_cast<CSlot::typSlot>(13 + 2 * kind)};
        const int numbers[2] = {6, 7};
        for (int i = 0; i < 2; ++i)
        {
            auto s = std::make_unique<CSlot>(numbers[i], u, types[i], nullptr);
            s->m_pParam = std::make_unique<CMParSlot>(s.get(), true);
            CSlot* raw = s.get();
            u->m_TabSlot.push_back(std::move(s));
            raw->SetAddr();
            raw->XMLAdd();
        }
    }
    return u;
}

std::vector<CStructEdit::Clone> CStructEdit::EditedUM(CUM* u, int oldNumber)
{
    u->XMLUpdate();
    std::vector<Clone> clones;
    if (u->m_Number == oldNumber)
        return clones;
    CPult* p = u->m_pPult;
    if (CTreeRules::ConsoleUnit(*p) == u)
        for (auto& s : u->m_TabSlot)
            if (s->m_Program)
            {
                if (CMParSlot* b = CDispCfg::Par(s.get()))
                    b->m_NewSlot = true;
                clones.push_back({p->m_Number, oldNumber, s->m_Number, p->m_Number, u->m_Number, s->m_Number});
            }
    if (p->m_UM == oldNumber)
        p->m_UM = u->m_Number;
    p->m_TabUM.RenameUM(oldNumber, u->m_Number);
    // The line slots that named the old number carry it as an attribute.
    for (auto& other : p->m_TabUM)
        for (auto& s : other->m_TabSlot)
            if (s->IsLine() && s->m_LinkUM == u->m_Number)
                s->XMLUpdate();
    return clones;
}

int CStructEdit::CanDeleteUM(const CUM* um)
{
    if (um->FindInpLink() != nullptr)
        return IDE_UM_HAS_IN;
    if (um->ExistOutLink())
        return IDE_UM_HAS_OUT;
    return 0;
}

std::unique_ptr<CUM> CStructEdit::DeleteUM(CUM* um)
{
    CPult* p = um->m_pPult;
    um->XMLRemove();
    std::unique_ptr<CUM> owned = TakeOut(p->m_TabUM, um);
    for (auto& s : um->m_TabSlot)
        Forget(p, s.get());
    p->m_TabUM.SetLink();
    m_Disp.AddParam(true);
    return owned;
}

// ---- slots ------------------------------------------------------------------------------------

std::unique_ptr<CSlot> CStructEdit::NewSlot(CUM* um)
{
    auto s = std::make_unique<CSlot>(0, um, CSlot::slotNone, nullptr);
    s->m_pParam = std::make_unique<CMParSlot>(s.get(), true);
    return s;
}

int CStructEdit::AddSlot(std::unique_ptr<CSlot>& slot, CSlot*& added)
{
    added = nullptr;
    CUM* u = slot->m_pUM;
    CPult* p = u->m_pPult;
    if (slot->m_TypSlot == CSlot::slotDisp && p->m_TabUM.DispSlot() != nullptr)
        return IDE_COMPUTER_EXISTS;
    CSlot* s = slot.get();
    u->m_TabSlot.push_back(std::move(slot));
    s->SetAddr();
    EnsureElem(u);
    s->XMLAdd();
    if (s->m_TypSlot == CSlot::slotIMI)
    {
        CSlot* target = p->m_TabUM.FindBlokIns(s->m_LinkUM, s->m_LinkSlot);
        if (target != nullptr)
        {
            s->m_pPartner = target;
            target->m_pPartner = s;
            Retarget(target, s, CSlot::slotIMIInp);
            m_Disp.AddParam(true);
        }
    }
    added = s;
    return 0;
}

int CStructEdit::CanDeleteSlot(const CSlot* slot)
{
    if (slot->IsInpLink() && slot->m_pPartner != nullptr)
        return IDE_SLOT_HAS_IN;
    if (slot->IsEther() && !slot->m_TabLinkNet.empty())
        return IDE_SLOT_HAS_OUT;
    return 0;
}

namespace {

// Out of its unit's table; the caller's pointer dies with it.
void Drop(CSlot* s)
{
    s->XMLRemove();
    CPult* p = s->Pult();
    std::unique_ptr<CSlot> owned = TakeOut(s->m_pUM->m_TabSlot, s);
    CStructEdit::Forget(p, s);
}

}  // namespace

void CStructEdit::DeleteSlot(CSlot* slot)
{
    if (slot->IsLine() && slot->m_pPartner != nullptr && slot->m_pPartner->m_pUM != nullptr)
        Drop(slot->m_pPartner);
    slot->m_bModify = true;
    Drop(slot);
}

// ---- external links -------------------------------------------------------------------------

std::unique_ptr<CLinkNet> CStructEdit::NewLink(CSlot* owner)
{
    return std::make_unique<CLinkNet>(&owner->m_TabLinkNet, new CMParLink());
}

CLinkNet* CStructEdit::AddLink(std::unique_ptr<CLinkNet> link)
{
    CLinkNet* l = link.get();
    CSlot* owner = l->m_pTab->m_pSlot;
    CPult* p = owner->Pult();
    owner->m_TabLinkNet.push_back(std::move(link));
    l->XMLAdd();
    const int t = owner->m_TypSlot;
    const int incoming = CSlot::IsEther(t) ? t + 1 : 0;
    CSlot* target = p->m_TabUM.FindBlokIns(l->m_UM, l->m_Slot);
    if (target != nullptr)
    {
        l->m_pRemote = target;
        target->m_pPartner = owner;
        Retarget(target, owner, incoming);
    }
    p->m_TabUM.SetLink();
    m_Disp.AddParam(true);
    return l;
}

void CStructEdit::DeleteLink(CLinkNet* link)
{
    CSlot* owner = link->m_pTab->m_pSlot;
    CPult* p = owner->Pult();
    if (CSlot* remote = link->m_pRemote; remote != nullptr && remote->m_pUM != nullptr)
        Drop(remote);
    link->XMLRemove();
    owner->m_TabLinkNet.remove_if([link](const std::unique_ptr<CLinkNet>& l) { return l.get() == link; });
    owner->m_bModify = true;
    p->m_TabUM.SetLink();
    m_Disp.AddParam(true);
}

void CStructEdit::SetSoft(CSlot* slot, bool soft)
{
    slot->m_Program = soft;
    slot->m_bModify = true;
    if (CMParSlot* b = CDispCfg::Par(slot))
        b->m_NewSlot = true;
    slot->XMLUpdate();
}
