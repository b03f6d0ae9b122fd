#include "bus/UM.h"

#include <utility>
#include <vector>

#include "bus/Disp.h"
#include "bus/Pult.h"

CUM::CUM(CUM& other) : m_Number(other.m_Number)
{
    for (const auto& s : other.m_TabSlot)
    {
        auto copy = std::make_unique<CSlot>(*s);
        copy->m_pUM = this;
        m_TabSlot.push_back(std::move(copy));
    }
}

void CUM::Clear()
{
    m_Mark = false;
    m_Number = 0;
    m_Note.clear();
    m_pPult = nullptr;
    m_bModify = false;
    m_TabSlot.clear();  // only used on a unit without slots; any there would be deleted, not leaked
}

CSlot* CUM::FindInpLink() const
{
    for (const auto& s : m_TabSlot)
        if (s->m_pPartner != nullptr && s->IsInpLink())
            return s.get();
    return nullptr;
}

bool CUM::ExistOutLink() const
{
    for (const auto& s : m_TabSlot)
    {
        if (s->IsLine() && s->m_pPartner != nullptr)
            return true;
        if (s->IsEther() && !s->m_TabLinkNet.empty())
            return true;
    }
    return false;
}

bool CUM::IsLocal() const
{
    return m_pPult != nullptr && m_Number == m_pPult->m_UM;
}

CSlot* CUM::DispSlot()
{
    CSlot* found = nullptr;
    for (auto& s : m_TabSlot)
        if (s->m_TypSlot == CSlot::slotDisp)
        {
            found = s.get();
            break;
        }
    if (found != nullptr)
        for (auto& s : m_TabSlot)
            if (s->m_TypSlot != CSlot::slotVUVEth)
                s->m_Program = false;
    return found;
}

int CUM::TotlDisp() const
{
    int n = 0;
    for (const auto& s : m_TabSlot)
        n += s->m_TypSlot == CSlot::slotDisp;
    return n;
}

int CUM::TotlVUV() const
{
    int n = 0;
    for (const auto& s : m_TabSlot)
    {
        int t = s->m_TypSlot;
        n += (t == 2 || t == 3 || (t >= 5 && t <= 10) || (t >= 12 && t <= 19));
    }
    return n;
}

void CUM::SetAddr()
{
    for (auto& s : m_TabSlot)
        s->SetAddr();
}

void CUM::SetAdmPult()
{
    for (auto& s : m_TabSlot)
        if (s->m_TypSlot != CSlot::slotDisp)
            s->SetAdmPult();
}

void CUM::SetTimeConf()
{
    for (auto& s : m_TabSlot)
        if (s->m_TypSlot != CSlot::slotDisp)
            s->SetTimeConf();
}

// Both walks keep their own list of units still to visit instead of recursing: a document
// may describe a loop or a chain thousands of units long.
void CUM::MarkLink()
{
    std::vector<CUM*> todo{this};
    while (!todo.empty())
    {
        CUM* u = todo.back();
        todo.pop_back();
        if (u == nullptr || u->m_Mark)
            continue;
        u->m_Mark = true;
        for (auto& s : u->m_TabSlot)
        {
            if (s->IsLine() && s->m_pPartner != nullptr)
                todo.push_back(s->m_pPartner->m_pUM);
            else if (s->IsEther())
                for (auto& l : s->m_TabLinkNet)
                    if (l->m_pRemote != nullptr)
                        todo.push_back(l->m_pRemote->m_pUM);
        }
    }
}

void CUM::ReLink()
{
    std::vector<CUM*> todo{this};
    while (!todo.empty())
    {
        CUM* u = todo.back();
        todo.pop_back();
        if (u == nullptr || u->m_Mark)
            continue;
        u->m_Mark = true;
        for (auto& s : u->m_TabSlot)
        {
            CSlot* partner = s->m_pPartner;
            if (!s->IsInpLink() || partner == nullptr || partner->m_pUM == nullptr || partner->m_pUM->m_Mark)
                continue;
            if (s->m_TypSlot == CSlot::slotLineInp || s->m_TypSlot == CSlot::slotIMIInp)
                s->ReLinkOne();
            else
                s->ReLinkEth();
            todo.push_back(partner->m_pUM);
        }
    }
}

CUMTab::~CUMTab()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    clear();
}

CUM* CUMTab::FindUM(int unit) const
{
    for (const auto& u : *this)
        if (u->m_Number == unit)
            return u.get();
    return nullptr;
}

CSlot* CUMTab::FindBlok(int unit, int slot) const
{
    CUM* u = FindUM(unit);
    return u != nullptr ? u->m_TabSlot.FindBlok(slot) : nullptr;
}

CDev* CUMTab::FindDev(int unit, int slot, int device) const
{
    CSlot* s = FindBlok(unit, slot);
    return s != nullptr ? s->m_TabDev.FindDev(device) : nullptr;
}

CUM* CUMTab::FindUMIns(int unit)
{
    if (CUM* u = FindUM(unit))
        return u;
    push_back(std::make_unique<CUM>(unit, m_pPult));
    return back().get();
}

CSlot* CUMTab::FindBlokIns(int unit, int slot)
{
    CUM* u = FindUMIns(unit);
    if (CSlot* s = u->m_TabSlot.FindBlok(slot))
        return s;
    if (!((slot >= 0 && slot <= 7) || (slot >= 10 && slot <= 14)))
        return nullptr;
    u->m_TabSlot.push_back(std::make_unique<CSlot>(slot, u, CSlot::slotCLB, nullptr));
    CSlot* s = u->m_TabSlot.back().get();
    s->SetAddr();
    return s;
}

bool CUMTab::Insert(std::unique_ptr<CUM>& unit)
{
    if (!unit || FindUM(unit->m_Number) != nullptr)
        return false;
    push_back(std::move(unit));
    return true;
}

void CUMTab::Clear()
{
    clear();
}

void CUMTab::ReOrder()
{
    sort([](const auto& a, const auto& b) { return a->m_Number < b->m_Number; });
    for (auto& u : *this)
        u->m_TabSlot.ReOrder();
}

CSlot* CUMTab::DispSlot()
{
    for (auto& u : *this)
        if (u->TotlDisp() > 0)
            return u->DispSlot();
    return nullptr;
}

int CUMTab::TotlDisp() const
{
    int n = 0;
    for (const auto& u : *this)
        n += u->TotlDisp();
    return n;
}

void CUMTab::GetSost()
{
    for (auto& u : *this)
        u->m_TabSlot.GetSost();
}

void CUMTab::SetAddr()
{
    for (auto& u : *this)
        u->SetAddr();
}

void CUMTab::SetAdmPult()
{
    for (auto& u : *this)
        u->SetAdmPult();
}

bool CUMTab::Ggs(CMes::askFromMain ask, int unit, int slot, int device, unsigned a, unsigned b, int c, int d, int e,
                 int f)
{
    CSlot* s = FindBlok(unit, slot);
    return s != nullptr && s->Ggs(ask, device, a, b, c, d, e, f);
}

CSlot* CUMTab::RootSlot(int unit) const
{
    CUM* u = FindUM(unit);
    const int own = m_pPult != nullptr ? m_pPult->m_UM : 0;
    if (u == nullptr || u->m_Number == own)
        return nullptr;
    for (int hop = 1; hop <= CSlot::MaxHops; ++hop)
    {
        CSlot* in = u->FindInpLink();
        if (in == nullptr)
            return nullptr;
        CSlot* partner = in->m_pPartner;
        u = partner->m_pUM;
        if (u == nullptr)
            return nullptr;
        if (u->m_Number == own)
            return hop == CSlot::MaxHops ? nullptr : partner;
    }
    return nullptr;
}

int CUMTab::FindLostUM()
{
    if (empty())
        return -1;
    for (auto& u : *this)
        u->m_Mark = false;
    if (CUM* own = FindUM(m_pPult != nullptr ? m_pPult->m_UM : 0))
        own->MarkLink();
    for (auto& u : *this)
        if (!u->m_Mark)
            return u->m_Number;
    return -1;
}

bool CUMTab::SetLink()
{
    // Partner slots may be appended to units (and units to this table) while walking, so
    // walk by index over a snapshot of the units taken first, and over each unit's slots
    // as they stand when the unit is reached.
    std::vector<CUM*> units;
    for (auto& u : *this)
        units.push_back(u.get());
    for (CUM* u : units)
    {
        std::vector<CSlot*> slots;
        for (auto& s : u->m_TabSlot)
            slots.push_back(s.get());
        for (CSlot* s : slots)
        {
            int t = s->m_TypSlot;
            if (t == CSlot::slotLine)
                SetOne(s, CSlot::slotLineInp);
            else if (t == CSlot::slotIMI)
                SetOne(s, CSlot::slotIMIInp);
            else if (CSlot::IsEther(t))
                SetLink(s, static_cast<CSlot::typSlot>(t + 1));
        }
    }
    CSlot* disp = nullptr;
    for (auto& u : *this)
    {
        for (auto& s : u->m_TabSlot)
            if (s->m_TypSlot == CSlot::slotDisp)
            {
                disp = s.get();
                break;
            }
        if (disp != nullptr)
            break;
    }
    if (disp == nullptr)
        return true;
    disp->m_pUM->DispSlot();
    if (m_pPult != nullptr)
    {
        m_pPult->m_UM = disp->m_pUM->m_Number;
        m_pPult->m_Slot = disp->m_Number;
    }
    SetAddr();
    return true;
}

void CUMTab::SetOne(CSlot* slot, CSlot::typSlot type)
{
    CUM* u = FindUMIns(slot->m_LinkUM);
    CSlot* remote = u->m_TabSlot.FindBlok(slot->m_LinkSlot);
    if (remote != nullptr)
        remote->m_TypSlot = type;
    else
    {
        u->m_TabSlot.push_back(std::make_unique<CSlot>(slot->m_LinkSlot, u, type, nullptr));
        remote = u->m_TabSlot.back().get();
    }
    slot->m_pPartner = remote;
    remote->m_pPartner = slot;
}

void CUMTab::SetLink(CSlot* slot, CSlot::typSlot type)
{
    for (auto& link : slot->m_TabLinkNet)
    {
        CUM* u = FindUMIns(link->m_UM);
        CSlot* remote = u->m_TabSlot.FindBlok(link->m_Slot);
        if (remote != nullptr)
            remote->m_TypSlot = type;
        else
        {
            u->m_TabSlot.push_back(std::make_unique<CSlot>(link->m_Slot, u, type, nullptr));
            remote = u->m_TabSlot.back().get();
        }
        remote->m_pPartner = slot;
        remote->m_LinkUM = slot->m_pUM != nullptr ? slot->m_pUM->m_Number : 0;
        remote->m_LinkSlot = slot->m_Number;
        link->m_pRemote = remote;
    }
}

void CUMTab::RenameUM(int from, int to)
{
    for (auto& u : *this)
        for (auto& s : u->m_TabSlot)
        {
            if (s->m_LinkUM == from)
                s->m_LinkUM = to;
            if (s->IsEther())
                for (auto& l : s->m_TabLinkNet)
                    if (l->m_UM == from)
                    {
                        l->m_UM = to;
                        l->XMLUpdate();
                    }
        }
}
