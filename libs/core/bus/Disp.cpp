#include "bus/Disp.h"

CDisp::~CDisp()
{
    m_pParam.reset();
    m_TabPult.Clear();
    XMLRelease();
}

void CDisp::PutNoIdent(CPult*, CPackMes&) {}
void CDisp::PutDirect(CPult*, CPackMes&) {}
void CDisp::PutDirectNoIdent(CPult*, CPackMes&) {}
bool CDisp::Get(CPult*, CPackMes&)
{
    return false;
}
bool CDisp::Mng(CPult*, CPackMes&)
{
    return true;
}
void CDisp::SendAlert(CPult*, int, int, CMes::typAlert, const unsigned char*, int) {}

CSlot* CDisp::RootSlot(CPult* pult, int unit)
{
    return pult != nullptr ? pult->m_TabUM.RootSlot(unit) : nullptr;
}

void CDisp::PutLog(const wchar_t*, bool) {}

CPult* CDisp::FindPult(int subnet) const
{
    return m_TabPult.FindPult(subnet);
}

CUM* CDisp::FindUM(int subnet, int unit) const
{
    CPult* p = FindPult(subnet);
    return p != nullptr ? p->m_TabUM.FindUM(unit) : nullptr;
}

CSlot* CDisp::FindBlok(int subnet, int unit, int slot) const
{
    CPult* p = FindPult(subnet);
    return p != nullptr ? p->m_TabUM.FindBlok(unit, slot) : nullptr;
}

CDev* CDisp::FindDev(int subnet, int unit, int slot, int device) const
{
    CPult* p = FindPult(subnet);
    return p != nullptr ? p->m_TabUM.FindDev(unit, slot, device) : nullptr;
}

void CDisp::Clear()
{
    m_Name.clear();
    m_Number = 0;
    m_pParam.reset();
    m_TabPult.Clear();
}

bool CDisp::SetLink()
{
    for (auto& p : m_TabPult)
        p->m_TabUM.SetLink();
    return true;
}

bool CDisp::IsModify() const
{
    if (m_bModify)
        return true;
    for (const auto& p : m_TabPult)
        if (p->IsModify())
            return true;
    return false;
}

void CDisp::ClearModify()
{
    m_bModify = false;
    for (auto& p : m_TabPult)
        p->ClearModify();
}
