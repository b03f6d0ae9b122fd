#include "model/Places.h"

#include "base/ErrorXML.h"
#include "model/Lift.h"
#include "model/Team.h"
#include "text/StringTable.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <unordered_map>

namespace TAVRCloud {

DBString CPunctB::ColorText(unsigned color)
{
    DBString s;
    s.Format(L"%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return s;
}

unsigned CPunctB::ColorFromText(const DBString& text)
{
    int r = 0, g = 0, b = 0;
    std::swscanf(text.c_str(), L"%d,%d,%d", &r, &g, &b);
    return (static_cast<unsigned>(r) & 0xFF) | (static_cast<unsigned>(g) & 0xFF) << 8 |
           (static_cast<unsigned>(b) & 0xFF) << 16;
}

// ---- CPunctB ----

namespace {

struct GuidHash
{
    size_t operator()(const DBGUID& g) const
    {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, g.Bytes(), 8);
        std::memcpy(&b, g.Bytes() + 8, 8);
        return static_cast<size_t>(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

struct GuidEqual
{
    bool operator()(const DBGUID& a, const DBGUID& b) const { return EqualGUID(a, b); }
};

template <class T>
using GuidMap = std::unordered_map<DBGUID, T*, GuidHash, GuidEqual>;

// Every icon of the group and of its sub-groups, in the order CGroupB::FindLift searches
// them; a GUID already present keeps its first holder.
void IndexIcons(const CGroupB& group, GuidMap<CLiftInGroup>& icons)
{
    for (CLiftInGroup* i : group.Icons)
        icons.try_emplace(i->GUID, i);
    for (const CGroupB* g : group.SubGroups)
        IndexIcons(*g, icons);
}

}  // namespace

struct CPunctB::LoadIndex
{
    GuidMap<CLiftB> lifts;         // the first lift of each GUID in street, house, lift order
    GuidMap<CLiftInGroup> icons;   // icons of the top-level groups loaded so far
};

CPunctB::CPunctB(CTeamB* team) : CNodeTreeB(team), m_RootGroup(nullptr, this) {}

CPunctB::~CPunctB()
{
    m_Destroying = true;
    m_LiftList.clear();
    m_RootGroup.SubGroups.Clear();
    m_RootGroup.Icons.Clear();
    m_Child.Clear();
}

CTeamB* CPunctB::Team() const
{
    return static_cast<CTeamB*>(m_Parent);
}

CStreetB* CPunctB::Street(size_t i) const
{
    return static_cast<CStreetB*>(m_Child[i]);
}

CStreetB* CPunctB::CreateStreet()
{
    return new CStreetB(this);
}

CGroupB* CPunctB::CreateGroup()
{
    return new CGroupB(&m_RootGroup, this);
}

void CPunctB::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    CNodeTreeB::XMLForEach(f);
    m_RootGroup.XMLForEach(f);
}

void CPunctB::XMLLoadG(xmlNode* e)
{
    const char* D = s_Disp;
    XMLBind(e);
    m_Name = XMLLoadString(e, D, s_Name, false);
    TestMoveLift = XMLLoadInteger(e, D, s_TestMoveLift, 0);
    NameLock = XMLLoadString(e, D, s_NameLock, true);
    AskLift = XMLLoadInteger(e, D, s_AskLift, 0);
    SpeakGDP = XMLLoadInteger(e, D, s_SpeakGDP, 0);
    m_TypViewLift = static_cast<typViewLift>(XMLLoadInteger(e, D, s_TypViewLift, 0));
    {
        DBString t = XMLLoadString(e, D, s_SizeLiftGrp, false);
        int w = 0, h = 0;
        std::swscanf(t.c_str(), L"%d,%d", &w, &h);
        SizeLiftGrpX = w;
        SizeLiftGrpY = h;
    }
    FonGrp = ColorFromText(XMLLoadString(e, D, s_FonGrp, false));
    AvtoGGS = XMLLoadInteger(e, D, s_AvtoGGS, 0);
    DisGrad = XMLLoadInteger(e, D, s_DisGrad, 0);
    TwoCol = XMLLoadBool(e, D, s_2ColStreet, false);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CStreetB::s_Street))
            continue;
        std::unique_ptr<CStreetB> s(CreateStreet());
        s->XMLLoadG(c);
        if (m_Child.Find(s->m_Name.c_str()) != nullptr)
            PutRootLog(s->m_Name + _S_(42010));
        m_Child.push_back(s.release());
    }
    m_LiftList.SortByID();
    // The index lives for this load only; it is dropped however the load ends.
    m_Loading = std::make_unique<LoadIndex>();
    struct DropIndex
    {
        std::unique_ptr<LoadIndex>& index;
        ~DropIndex() { index.reset(); }
    } dropIndex{m_Loading};
    for (CNodeTreeB* s : m_Child)
        for (CNodeTreeB* h : s->m_Child)
            for (CNodeTreeB* l : h->m_Child)
                m_Loading->lifts.try_emplace(static_cast<CLiftB*>(l)->m_GUID, static_cast<CLiftB*>(l));
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CGroupB::s_Group))
            continue;
        std::unique_ptr<CGroupB> g(CreateGroup());
        g->XMLLoadG(c);
        m_RootGroup.SubGroups.push_back(g.release());
        IndexIcons(*m_RootGroup.SubGroups.back(), m_Loading->icons);
    }
    m_IdDB = XMLLoadInteger(e, D, s_IdDB, 0);
}

void CPunctB::XMLUpdateG()
{
    const char* D = s_Disp;
    xmlNode* e = XMLNodeG();
    XMLUpdateString(e, m_Name, D, s_Name);
    XMLUpdateInteger(e, TestMoveLift, D, s_TestMoveLift, false);
    XMLUpdateInteger(e, AskLift, D, s_AskLift, false);
    XMLUpdateInteger(e, m_TypViewLift, D, s_TypViewLift, false);
    DBString size;
    size.Format(L"%d,%d", SizeLiftGrpX, SizeLiftGrpY);
    XMLUpdateString(e, size, D, s_SizeLiftGrp);
    XMLUpdateInteger(e, SpeakGDP, D, s_SpeakGDP, true);
    XMLUpdateString(e, ColorText(FonGrp), D, s_FonGrp);
    XMLUpdateInteger(e, AvtoGGS, D, s_AvtoGGS, true);
    XMLUpdateBool(e, TwoCol, D, s_2ColStreet, false);
    XMLUpdateInteger(e, m_IdDB, D, s_IdDB, false);
}

bool CPunctB::IsModify()
{
    return m_RootGroup.IsModify() || CNodeTreeB::IsModify();
}

void CPunctB::ClearModify()
{
    m_RootGroup.ClearModify();
    CNodeTreeB::ClearModify();
}

CLiftB* CPunctB::FindLift(const DBGUID& guid) const
{
    if (m_Loading)
    {
        auto it = m_Loading->lifts.find(guid);
        return it == m_Loading->lifts.end() ? nullptr : it->second;
    }
    for (CNodeTreeB* s : m_Child)
        for (CNodeTreeB* h : s->m_Child)
            for (CNodeTreeB* l : h->m_Child)
                if (EqualGUID(static_cast<CLiftB*>(l)->m_GUID, guid))
                    return static_cast<CLiftB*>(l);
    return nullptr;
}

CLiftInGroup* CPunctB::FindIcon(const DBGUID& guid) const
{
    if (m_Loading)
    {
        auto it = m_Loading->icons.find(guid);
        return it == m_Loading->icons.end() ? nullptr : it->second;
    }
    for (CGroupB* top : m_RootGroup.SubGroups)
        if (CLiftInGroup* i = top->FindLift(guid))
            return i;
    return nullptr;
}

CLiftB* CPunctB::IsExistNoGrp() const
{
    for (CNodeTreeB* s : m_Child)
        for (CNodeTreeB* h : s->m_Child)
            for (CNodeTreeB* l : h->m_Child)
            {
                CLiftB* lift = static_cast<CLiftB*>(l);
                if (lift->m_InsContr == 0)
                    continue;
                bool found = false;
                for (CGroupB* g : m_RootGroup.SubGroups)
                {
                    if (g->Icons.FindLift(lift->m_GUID) != nullptr || g->SubGroups.FindLift(lift->m_GUID) != nullptr)
                    {
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return lift;
            }
    return nullptr;
}

void CPunctB::XMLAddG()
{
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_Disp));
    XMLUpdateG();
}

void CPunctB::XMLCreate()
{
    XMLAddG();
    for (CNodeTreeB* s : m_Child)
        static_cast<CStreetB*>(s)->XMLCreate();
    m_RootGroup.SubGroups.XMLCreate();
}

// ---- CStreetB ----

CStreetB::~CStreetB()
{
    m_Child.Clear();
}

CHomeB* CStreetB::Home(size_t i) const
{
    return static_cast<CHomeB*>(m_Child[i]);
}

CHomeB* CStreetB::CreateHome()
{
    return new CHomeB(this);
}

void CStreetB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    m_Name = XMLLoadString(e, s_Street, s_Name, false);
    Fon = CPunctB::ColorFromText(XMLLoadString(e, s_Street, s_Fon, false));
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CHomeB::s_Home))
            continue;
        std::unique_ptr<CHomeB> h(CreateHome());
        h->XMLLoadG(c);
        if (m_Child.Find(h->m_Name.c_str()) != nullptr)
            PutRootLog(m_Name + L"," + h->m_Name + _S_(42012));
        m_Child.push_back(h.release());
    }
    m_IdDB = XMLLoadInteger(e, s_Street, s_IdDB, 0);
}

void CStreetB::XMLUpdateG()
{
    XMLUpdateString(XMLNodeG(), m_Name, s_Street, s_Name);
    XMLUpdateString(XMLNodeG(), CPunctB::ColorText(Fon), s_Street, s_Fon);
    XMLUpdateInteger(XMLNodeG(), m_IdDB, s_Street, s_IdDB, false);
}

void CStreetB::XMLAddG()
{
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_Street));
    XMLUpdateG();
}

void CStreetB::XMLCreate()
{
    XMLAddG();
    for (CNodeTreeB* h : m_Child)
        static_cast<CHomeB*>(h)->XMLCreate();
}

// ---- CHomeB ----

CHomeB::~CHomeB()
{
    m_Child.Clear();
}

CLiftB* CHomeB::Lift(size_t i) const
{
    return static_cast<CLiftB*>(m_Child[i]);
}

CLiftB* CHomeB::CreateLift()
{
    return new CLiftB(this);
}

void CHomeB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    m_Name = XMLLoadString(e, s_Home, s_Name, false);
    Lat = XMLLoadDouble(e, s_Home, s_Lat, 0.0);
    Long = XMLLoadDouble(e, s_Home, s_Long, 0.0);
    CStreetB* street = Street();
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CLiftB::s_Lift))
            continue;
        std::unique_ptr<CLiftB> l(CreateLift());
        l->XMLLoadG(c);
        if (m_Child.Find(l->m_Name.c_str()) != nullptr)
            PutRootLog((street ? street->m_Name : DBString()) + L"," + m_Name + L"," + l->m_Name + _S_(42013));
        m_Child.push_back(l.release());
    }
    m_IdDB = XMLLoadInteger(e, s_Home, s_IdDB, 0);
}

void CHomeB::XMLUpdateG()
{
    XMLUpdateString(XMLNodeG(), m_Name, s_Home, s_Name);
    XMLUpdateDouble(XMLNodeG(), Lat, s_Home, s_Lat);
    XMLUpdateDouble(XMLNodeG(), Long, s_Home, s_Long);
    XMLUpdateInteger(XMLNodeG(), m_IdDB, s_Home, s_IdDB, false);
}

void CHomeB::XMLAddG()
{
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_Home));
    XMLUpdateG();
}

void CHomeB::XMLCreate()
{
    XMLAddG();
    for (CNodeTreeB* l : m_Child)
        static_cast<CLiftB*>(l)->XMLCreate();
}

}  // namespace TAVRCloud
