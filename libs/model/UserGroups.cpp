/*
 * Keeps a team's user groups, reads them from XML and writes them back. The table holds the groups
 * as its children, sorted by Number after loading, and each group reaches the table through its
 * parent pointer. An element has to be bound before a group can write its attributes, so the
 * methods that add or create bind first and update afterwards.
 */
#include "model/UserGroups.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace TAVRCloud {

void GroupUserA::Clear()
{
    CodGroupUser = CodTeam = Number = 0;
    Name.clear();
    Comm.clear();
    Flags = 0;
}

CGroupTeam::CGroupTeam(CGroupTeamTab* table) : CNodeTreeB(table) {}

// The cast holds because the constructor accepts only a table as parent.
CGroupTeamTab* CGroupTeam::Table() const
{
    return static_cast<CGroupTeamTab*>(m_Parent);
}

void CGroupTeam::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    CodGroupUser = XMLLoadInteger(e, s_Group, s_IdDB, 0);
    Number = XMLLoadInteger(e, s_Group, s_Number, 0);
    Name = XMLLoadString(e, s_Group, s_Name, true);
    Comm = XMLLoadString(e, s_Group, s_Comm, true);
    Flags = XMLLoadInteger(e, s_Group, s_Flags, 0);
}

void CGroupTeam::XMLUpdateG()
{
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, CodGroupUser, s_Group, s_IdDB, false);
    XMLUpdateInteger(e, Number, s_Group, s_Number, false);
    XMLUpdateString(e, Name, s_Group, s_Name);
    XMLUpdateString(e, Comm, s_Group, s_Comm);
    XMLUpdateInteger(e, Flags, s_Group, s_Flags, false);
}

// A group without a table gets no element. The group's element hangs under the table's, so a table
// that has none yet receives one first.
void CGroupTeam::XMLAddG()
{
    CGroupTeamTab* t = Table();
    if (t == nullptr)
        return;
    if (t->m_Child.empty() || t->XMLNodeG() == nullptr)
        t->XMLAddG();
    XMLBind(NewChild(t->XMLNodeG(), s_Group));
    XMLUpdateG();
}

bool LTpNumber::operator()(const CNodeTreeB* a, const CNodeTreeB* b) const
{
    return static_cast<const CGroupTeam*>(a)->Number < static_cast<const CGroupTeam*>(b)->Number;
}

void CGroupTeamTab::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    LoadChildren<CGroupTeam>(this, e, CGroupTeam::s_Group);
    SortByNumber();
}

void CGroupTeamTab::XMLAddG()
{
    if (m_Parent == nullptr)
        return;
    XMLBind(NewChild(m_Parent->XMLNodeG(), s_TabGroupDisp));
}

// An empty table leaves no element behind in the document.
void CGroupTeamTab::XMLCreate()
{
    if (m_Child.empty())
        return;
    XMLAddG();
    for (CNodeTreeB* c : m_Child)
    {
        c->XMLBind(NewChild(XMLNodeG(), CGroupTeam::s_Group));
        c->XMLUpdateG();
    }
}

// Searches from the front without relying on the order, so it also works before SortByNumber; of
// groups with equal numbers the first is returned.
CGroupTeam* CGroupTeamTab::FindNumber(int n) const
{
    for (CNodeTreeB* c : m_Child)
        if (static_cast<CGroupTeam*>(c)->Number == n)
            return static_cast<CGroupTeam*>(c);
    return nullptr;
}

void CGroupTeamTab::SortByNumber()
{
    // std::sort is not stable, so groups with the same Number may change places.
    std::sort(m_Child.begin(), m_Child.end(), LTpNumber());
}

}  // namespace TAVRCloud
