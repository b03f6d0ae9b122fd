/*
 * Keeps the alert rules of one user as a tree (table, rules, lift entries) and mirrors each level
 * in an XML element. Loading runs downwards, each node binding to its element before reading it.
 * Saving runs downwards too, because a child attaches its new element to the element its parent is
 * already bound to. The Remove methods take a node out of both the child list and the XML, and
 * Find picks the rule that answers an event.
 */
#include "model/Notifications.h"

#include "model/MessageCatalogue.h"
#include "model/Users.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace TAVRCloud {

void AlertMsgA::Clear()
{
    CodAlertMsg = CodUser = NumMsg = 0;
    Comment.clear();
    Filter.clear();
    Annot.clear();
    Flags = 0;
    GroupMask = 0;
    Test = DelayNext = 0;
}

// A server rule is not from a lift, whatever its number. Numbers below TotMes are looked up in the
// message table; those at or above it count as lift messages.
bool AlertMsgA::IsFromLift() const
{
    if (Flags & flagServer)
        return false;
    if (NumMsg < CTabMessageB::TotMes)
        return CTabMessageB::IsLift(static_cast<CTabMessageB::numMes>(NumMsg));
    return true;
}

// Stricter than IsFromLift: the message must also not be one that IsNoLift names. A number at or
// above TotMes skips the IsLift test and is settled by IsNoLift alone.
bool AlertMsgA::IsMustLift() const
{
    if (Flags & flagServer)
        return false;
    if (NumMsg < CTabMessageB::TotMes && !CTabMessageB::IsLift(static_cast<CTabMessageB::numMes>(NumMsg)))
        return false;
    return !CTabMessageB::IsNoLift(static_cast<CTabMessageB::numMes>(NumMsg));
}

void AlertLiftA::Clear()
{
    CodAlertLift = 0;
    Filter.clear();
    Annot.clear();
    CodAlertMsg = CodLift = 0;
}

// ---- CAlertLift ----

CAlertLift::CAlertLift(CAlertMsg* rule) : CNodeTreeB(rule) {}

void CAlertLift::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    CodAlertLift = XMLLoadInteger(e, s_AlertLift, s_CodAlertLift, 0);
    Filter = XMLLoadString(e, s_AlertLift, s_Filter, true);
    Annot = XMLLoadString(e, s_AlertLift, s_Annot, true);
    CodLift = XMLLoadInteger(e, s_AlertLift, s_CodLift, 0);
}

void CAlertLift::XMLUpdateG()
{
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, CodAlertLift, s_AlertLift, s_CodAlertLift, false);
    XMLUpdateString(e, Filter, s_AlertLift, s_Filter);
    XMLUpdateString(e, Annot, s_AlertLift, s_Annot);
    XMLUpdateInteger(e, CodLift, s_AlertLift, s_CodLift, false);
}

void CAlertLift::XMLAddG()
{
    // The bind must come before XMLUpdateG, which writes to whatever element XMLNodeG() returns.
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_AlertLift));
    XMLUpdateG();
}

// ---- CAlertMsg ----

CAlertMsg::CAlertMsg(CTabAlertMsg* table) : CNodeTreeB(table), m_Table(table)
{
    // CodUser is taken once, here; XMLLoadG does not read it. Without a table or owner it stays 0
    // from Clear.
    if (table != nullptr && table->m_Owner != nullptr)
        CodUser = table->m_Owner->CodUser;
}

void CAlertMsg::XMLLoadG(xmlNode* e)
{
    const char* E = s_AlertMsg;
    XMLBind(e);
    CodAlertMsg = XMLLoadInteger(e, E, s_CodAlertMsg, 0);
    NumMsg = XMLLoadInteger(e, E, s_NumMsg, 0);
    Comment = XMLLoadString(e, E, s_Comment, true);
    Filter = XMLLoadString(e, E, s_Filter, true);
    Annot = XMLLoadString(e, E, s_Annot, true);
    Flags = XMLLoadInteger(e, E, s_Flags, 0);
    // The mask travels through XML as a signed integer, so a mask with bit 31 set is written as a
    // negative number; the cast here restores the same bits.
    GroupMask = static_cast<uint32_t>(XMLLoadInteger(e, E, s_GroupMask, 0));
    Test = XMLLoadInteger(e, E, s_Test, 0);
    DelayNext = XMLLoadInteger(e, E, s_DelayNext, 0);
    LoadChildren<CAlertLift>(this, e, CAlertLift::s_AlertLift);
}

void CAlertMsg::XMLUpdateG()
{
    const char* E = s_AlertMsg;
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, CodAlertMsg, E, s_CodAlertMsg, false);
    XMLUpdateInteger(e, NumMsg, E, s_NumMsg, false);
    XMLUpdateString(e, Comment, E, s_Comment);
    XMLUpdateString(e, Filter, E, s_Filter);
    XMLUpdateString(e, Annot, E, s_Annot);
    XMLUpdateInteger(e, Flags, E, s_Flags, false);
    XMLUpdateInteger(e, static_cast<int>(GroupMask), E, s_GroupMask, false);
    XMLUpdateInteger(e, Test, E, s_Test, false);
    XMLUpdateInteger(e, DelayNext, E, s_DelayNext, false);
}

// A message that must name lifts needs at least one target: all lifts, a group bit or a child
// entry. Other messages must have none. With Flags 0x21 and no children, the rule is valid for the
// first kind and invalid for the second.
bool CAlertMsg::IsValid() const
{
    if (NumMsg == CTabMessageB::mesOperMsg)
        return true;
    bool all = (Flags & flagAllLifts) != 0;
    if (IsMustLift())
        return all || GroupMask != 0 || !m_Child.empty();
    return !all && GroupMask == 0 && m_Child.empty();
}

void CAlertMsg::XMLAddG()
{
    if (m_Table == nullptr)
        return;
    // The table may have no element yet, since its XMLCreate writes nothing while it has no rules.
    if (m_Table->XMLNodeG() == nullptr)
        m_Table->XMLAddG();
    XMLBind(NewChild(m_Table->XMLNodeG(), s_AlertMsg));
    XMLUpdateG();
}

void CAlertMsg::XMLCreate()
{
    if (m_Table == nullptr)
        return;
    XMLAddG();
    for (CNodeTreeB* c : m_Child)
        static_cast<CAlertLift*>(c)->XMLAddG();
}

void CAlertMsg::Remove(CAlertLift* entry)
{
    // The cast matters: CNodeTreeB is the second base, so its address can differ from that of the
    // entry. An entry not in this list changes nothing.
    auto it = std::find(m_Child.begin(), m_Child.end(), static_cast<CNodeTreeB*>(entry));
    if (it == m_Child.end())
        return;
    m_Child.erase(it);
    entry->XMLRemoveG();
    m_Modify = true;
}

// ---- CTabAlertMsg ----

CTabAlertMsg::CTabAlertMsg(CUserTeam* owner) : CNodeTreeB(owner), m_Owner(owner) {}

void CTabAlertMsg::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    LoadChildren<CAlertMsg>(this, e, CAlertMsg::s_AlertMsg);
}

void CTabAlertMsg::XMLAddG()
{
    if (m_Owner == nullptr)
        return;
    XMLBind(NewChild(m_Owner->XMLNodeG(), s_TabAlertMsg));
}

void CTabAlertMsg::XMLCreate()
{
    if (m_Owner == nullptr || m_Child.empty())
        return;
    // Binding the table first lets the rules below find its element instead of adding another.
    XMLAddG();
    for (CNodeTreeB* c : m_Child)
    {
        CAlertMsg* r = static_cast<CAlertMsg*>(c);
        if (r->m_Table != nullptr)
            r->XMLCreate();
    }
}

// The first match in list order wins, and an empty Filter matches any text. With rules (5, "ab")
// and (5, ""), text "cab" gives the first and "xyz" the second; in the reverse order the
// second-listed rule would not be reached.
CAlertMsg* CTabAlertMsg::Find(int numMsg, const DBString& text) const
{
    for (CNodeTreeB* c : m_Child)
    {
        CAlertMsg* r = static_cast<CAlertMsg*>(c);
        if (r->NumMsg == numMsg && (r->Filter.empty() || text.find(r->Filter) != std::wstring::npos))
            return r;
    }
    return nullptr;
}

void CTabAlertMsg::Remove(CAlertMsg* rule)
{
    auto it = std::find(m_Child.begin(), m_Child.end(), static_cast<CNodeTreeB*>(rule));
    if (it == m_Child.end())
        return;
    m_Child.erase(it);
    rule->XMLRemoveG();
    // The change is marked on the owner, not on the table.
    if (m_Owner != nullptr)
        m_Owner->m_Modify = true;
    // The last rule takes the table's element with it; CAlertMsg::XMLAddG makes it again when
    // needed.
    if (m_Child.empty())
        CNodeB::XMLRemoveG();
}

}  // namespace TAVRCloud
