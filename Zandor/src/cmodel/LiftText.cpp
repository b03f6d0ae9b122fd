// Texts of lifts, houses, streets and the main window, and the map coordinates of a lift.
#include "cmodel/CloudStrPult.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "text/StringTable.h"

using namespace TAVRCloud;

namespace {

DBString Fmt(const wchar_t* fmt, int a)
{
    DBString s;
    s.Format(fmt, a);
    return s;
}

bool IsNetworkLift(const CLift& l)
{
    // A positive node or m_IDPro takes precedence over the bus address, so such a lift is
    // identified by ProOrIdent() in the callers below.
    return l.m_Ident.GetNode() <= 0 && l.m_IDPro <= 0 && l.m_SubNet <= 65534 && l.m_Addr != 0;
}

}  // namespace

DBString CStreet::Adr() const
{
    CPunct* room = PunctZ();
    // The comma stays even without a room, and CHome::Adr() does the same for a missing street:
    // house 12 with no street reads ",,12", so the parts keep their places.
    return (room ? room->m_Name : DBString()) + L"," + m_Name;
}

DBString CHome::Adr() const
{
    CStreet* s = StreetZ();
    return (s ? s->Adr() : DBString(L",")) + L"," + m_Name;
}

bool CLift::SlotAddress(int& subnet, int& node, int& slot) const
{
    // Cleared first, so whatever link of the slot, UM, pult chain is missing reads as 0. Only a
    // missing slot returns false: slot 5 without a UM still succeeds with 0:0:5.
    subnet = node = slot = 0;
    if (m_pSlot == nullptr)
        return false;
    slot = m_pSlot->m_Number;
    if (CUM* um = m_pSlot->m_pUM)
    {
        node = um->m_Number;
        if (um->m_pPult)
            subnet = um->m_pPult->m_Number;
    }
    return true;
}

DBString CLift::NoHouseAddr() const
{
    if (IsNetworkLift(*this))
    {
        // Without its bus slot the lift's own data-network address stands in.
        int subnet = 0, node = 0, slot = 0;
        if (!SlotAddress(subnet, node, slot))
        {
            subnet = m_SubNet;
            node = m_UM;
            slot = m_Slot;
        }
        DBString s;
        // Address 32 is left unwritten: 1:2:3 stands for it, while address 7 gives 1:2:3:7.
        if (m_Addr == 32)
            s.Format(L"%d:%d:%d", subnet, node, slot);
        else
            s.Format(L"%d:%d:%d:%d", subnet, node, slot, m_Addr);
        return s;
    }
    return Fmt(L"%d", ProOrIdent());
}

DBString CLift::RAdr() const
{
    return Home() ? CLiftB::RAdr() : NoHouseAddr();
}

DBString CLift::Adr() const
{
    return Home() ? CLiftB::Adr() : NoHouseAddr();
}

DBString CLift::AdrAndCodDB() const
{
    DBString id = Fmt(L" (%d)", m_IdDB);
    return Home() ? AdrNoID() + id : id;
}

DBString CLift::NetAddr() const
{
    // The first identifier that is set wins: node, then m_IDPro, then the bus numbers. With all of
    // them zero the text is empty, so callers can append it unconditionally.
    if (m_Ident.GetNode() > 0)
        return Fmt(L" (ID:%d)", m_Ident.GetNode());
    if (m_IDPro > 0)
        return Fmt(L" (Index:%d)", m_IDPro);
    if (m_SubNet != 0 || m_UM != 0 || m_Slot != 0 || m_Addr != 0)
    {
        DBString s;
        s.Format(L" (%d:%d:%d:%d)", m_SubNet, m_UM, m_Slot, m_Addr);
        return s;
    }
    return DBString();
}

DBString CLift::AdrTree() const
{
    return m_Name + L" - " + m_ID + NetAddr();
}

DBString CLift::AddrToolTip() const
{
    CPunct* room = PunctZ();
    DBString s = (room ? room->m_Name : DBString()) + NetAddr() + L"\r\n" + Adr();
    if (!m_Comment.empty())
        s += L"\r\n" + m_Comment;
    return s;
}

DBString CLift::NetIdentif() const
{
    if (IsNetworkLift(*this))
    {
        DBString s;
        // Uses the lift's own numbers even when it has a bus slot, unlike NoHouseAddr(), which
        // prefers the slot's.
        s.Format(L" (%d:%d:%d:%d) ", m_SubNet, m_UM, m_Slot, m_Addr);
        return s;
    }
    return Fmt(L" (%d) ", ProOrIdent());
}

DBString CLift::TypLBAndVers() const
{
    DBString s = TypLB();
    if (m_versLB != 0)
    {
        // The low byte holds the first two figures as tens and units, the high byte the third:
        // 0x0217 has low byte 23 and prints v2.3.2.
        int low = m_versLB & 0xFF;
        s.AppendFormat(L" v%d.%d.%d", low / 10, low % 10, m_versLB >> 8);
    }
    return s;
}

double CLift::Lat() const
{
    // Zero or a negative value counts as not set, and the house is asked instead.
    if (m_Lat > 0)
        return m_Lat;
    CHome* h = HomeZ();
    return h ? h->Lat() : 0.0;
}

double CLift::Long() const
{
    if (m_Long > 0)
        return m_Long;
    CHome* h = HomeZ();
    return h ? h->Long() : 0.0;
}

double CHome::Lat() const
{
    if (CHomeB::Lat > 0)
        return CHomeB::Lat;
    // Reads the lift's field, not its Lat(): that one falls back to this method, and a house
    // without coordinates would recurse without end.
    for (size_t l = 0; l < m_Child.size(); ++l)
        if (Lift(l)->m_Lat > 0)
            return Lift(l)->m_Lat;
    return 0.0;
}

double CHome::Long() const
{
    if (CHomeB::Long > 0)
        return CHomeB::Long;
    for (size_t l = 0; l < m_Child.size(); ++l)
        if (Lift(l)->m_Long > 0)
            return Lift(l)->m_Long;
    return 0.0;
}

DBString CTeam::TitleProfil() const
{
    DBString s;
    // Profiles 2 to 7 map to consecutive string numbers, so profile 4 takes 34198. A higher
    // profile shows just its name, and 1 or below gives an empty title.
    if (TypProfil >= 2 && TypProfil <= 7)
        s = _S_(static_cast<unsigned short>(34196 + TypProfil - 2));
    if (TypProfil > 1)
        s += L" " + CModelHost::Get().ProfileName();
    return s;
}

DBString CTeam::TitlePanel(const DBString& text) const
{
    CModelHost& h = CModelHost::Get();
    DBString s = h.ServerName() + L" " + h.ServerAddr() + L"/" + h.Login() + L"/" + TitleProfil() + L": " + text;
    if (m_curPunct != nullptr)
    {
        s += L" - " + m_curPunct->m_Name;
        if (m_curPunct->m_curLift != nullptr)
            s += L": " + m_curPunct->m_curLift->Adr();
    }
    return s;
}
