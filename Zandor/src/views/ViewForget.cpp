// What the views let go of when the structure tree deletes a node: the current lift, the
// lift or house a menu was opened on, the tooltip's node, the cached paint of its lifts, and
// in the group view the selected icon and the placement slots.
#include "cmodel/CloudStrPult.h"
#include "tree/TreeRules.h"
#include "views/GrpView.h"
#include "views/StatusWnd.h"

#include <algorithm>
#include <unordered_set>

using namespace TAVRCloud;

namespace {

bool Below(const CNodeB* node, const CNodeB* ancestor)
{
    for (const CNodeB* n = node; n != nullptr; n = n->m_Parent)
        if (n == ancestor)
            return true;
    return false;
}

}  // namespace

void StatusWnd::ForgetNode(const CNodeB* node)
{
    if (node == nullptr)
        return;
    if (m_curLift != nullptr && Below(m_curLift, node))
        m_curLift = nullptr;
    if (m_rHome != nullptr && Below(m_rHome, node))
        m_rHome = nullptr;
    if (m_rStreet != nullptr && Below(m_rStreet, node))
        m_rStreet = nullptr;
    if (m_lastTipItem != nullptr && Below(m_lastTipItem, node))
        m_lastTipItem = nullptr;
    if (m_callRoom != nullptr && Below(m_callRoom, node))
        m_callRoom = nullptr;
    std::unordered_set<const CLift*> gone;
    for (CLift* lift : CTreeEdit::LiftsBelow(const_cast<CNodeB*>(node)))
    {
        m_drawn.erase(lift);
        m_cellOf.erase(lift);
        m_callSeen.erase(lift);
        gone.insert(lift);
    }
    if (!gone.empty())
    {
        for (CellSlot& c : m_cells)
            if (gone.count(c.lift) != 0)
                c.lift = nullptr;
        ++m_layoutGen;
    }
    if (node->TypNode() == CNodeB::nodeHome)
        m_labels.erase(static_cast<const CHome*>(node));
}

void CGrpView::ForgetNode(const CNodeB* node)
{
    StatusWnd::ForgetNode(node);
    if (node == nullptr)
        return;
    // A control room takes its display groups with it.
    if (m_curGroup != nullptr && m_curGroup->m_Punct == node)
    {
        m_curGroup = nullptr;
        m_curIcon = nullptr;
    }
    if (m_curIcon != nullptr && m_curIcon->Lift != nullptr && Below(m_curIcon->Lift, node))
        m_curIcon = nullptr;
    if (m_pendLift != nullptr && Below(m_pendLift, node))
        m_pendLift = nullptr;
    if (m_pendHome != nullptr && Below(m_pendHome, node))
        m_pendHome = nullptr;
    if (m_pendStreet != nullptr && Below(m_pendStreet, node))
        m_pendStreet = nullptr;
}
