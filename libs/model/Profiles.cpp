/*
 * Loads a table of profiles from XML, writes it back, and drops lifts or rooms from the profiles
 * in it. Factory overrides keep the loaded tree in the profile classes: a profile makes CPunctP
 * rooms, and rooms and groups make CGroupP groups. Removal runs from the table through each
 * profile, which finds its room by IdPunct and does nothing when it has none.
 */
#include "model/Profiles.h"

#include "model/Root.h"

#include <cstring>
#include <memory>

namespace TAVRCloud {

// ---- CTabProfilP ----

CProfilP* CTabProfilP::Profil(size_t i) const
{
    return static_cast<CProfilP*>(m_Child[i]);
}

void CTabProfilP::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    CCloudB* root = CloudRoot();
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (c->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(c->name), CTeamB::s_Pult))
            continue;
        // Held by unique_ptr while loading, so an exception in XMLLoadG frees the half-built
        // profile; without a cloud root a plain CProfilP is made.
        std::unique_ptr<CProfilP> p(root ? root->CreateProfil(this) : new CProfilP(this));
        p->XMLLoadG(c);
        m_Child.push_back(p.release());
    }
    m_IdDB = XMLLoadInteger(e, s_Profiles, s_IdDB, 0);
}

void CTabProfilP::XMLUpdateG()
{
    XMLUpdateInteger(XMLNodeG(), m_IdDB, s_Profiles, s_IdDB, false);
}

void CTabProfilP::XMLAddG()
{
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_Profiles));
    XMLUpdateG();
}

void CTabProfilP::XMLCreate()
{
    // An empty table adds no element at all.
    if (m_Child.empty())
        return;
    XMLAddG();
    for (CNodeTreeB* c : m_Child)
        static_cast<CProfilP*>(c)->XMLCreate();
}

void CTabProfilP::RemoveLift(int idPunct, const DBGUID& guid)
{
    for (CNodeTreeB* c : m_Child)
        static_cast<CProfilP*>(c)->RemoveLift(idPunct, guid);
}

void CTabProfilP::RemovePunct(int idPunct)
{
    for (CNodeTreeB* c : m_Child)
        static_cast<CProfilP*>(c)->RemovePunct(idPunct);
}

// ---- CProfilP ----

CPunctB* CProfilP::CreatePunct()
{
    return new CPunctP(this);
}

// The first match wins. A room that was never loaded has IdPunct 0, so a search for 0 finds it.
CPunctP* CProfilP::FindPunct(int idPunct) const
{
    for (CNodeTreeB* c : m_Child)
    {
        auto* room = dynamic_cast<CPunctP*>(c);
        if (room != nullptr && room->IdPunct == idPunct)
            return room;
    }
    return nullptr;
}

void CProfilP::RemoveLift(int idPunct, const DBGUID& guid)
{
    if (CPunctP* room = FindPunct(idPunct))
        room->m_RootGroup.SubGroups.RemoveLift(guid);
}

void CProfilP::RemovePunct(int idPunct)
{
    CPunctP* room = FindPunct(idPunct);
    if (room == nullptr)
        return;
    // The element is removed while the room is still alive; the delete has to stay last because
    // both calls before it use the pointer.
    room->XMLRemoveG();
    m_Child.Remove(room);
    m_Modify = true;
    // No longer reachable from the profile: nothing else would free it.
    delete room;
}

// ---- CPunctP ----

void CPunctP::XMLLoadG(xmlNode* e)
{
    IdPunct = XMLLoadInteger(e, s_Disp, s_IdPunct, 0);
    CPunctB::XMLLoadG(e);
}

void CPunctP::XMLUpdateG()
{
    XMLUpdateInteger(XMLNodeG(), IdPunct, s_Disp, s_IdPunct, false);
    CPunctB::XMLUpdateG();
}

CGroupB* CPunctP::CreateGroup()
{
    return new CGroupP(&m_RootGroup, this);
}

// ---- CGroupP ----

CGroupB* CGroupP::CreateGroup()
{
    return new CGroupP(this, m_Punct);
}

CLiftInGroup* CGroupP::CreateLiftInGroup()
{
    return new CLiftInGroupP(this);
}

}  // namespace TAVRCloud
