/*
 * Loads, saves and searches a structure of streets, houses and lifts, together with the tree of
 * groups whose icons refer to lifts by GUID. Loading reads the streets first and the groups
 * second, so that the lifts are all there to be found while groups load. For that second stage a
 * temporary hash index answers FindLift and FindIcon; at other times they walk the trees. Groups
 * hang under m_RootGroup and not under m_Child, so work on the whole structure has to visit both.
 */
#include "model/Places.h"

#include "base/ErrorXML.h"
#include "model/Lift.h"
#include "model/Team.h"
#include "text/StringTable.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <vector>

namespace TAVRCloud {

DBString CPunctB::ColorText(unsigned color)
{
    DBString s;
    // Red is the lowest byte: 0x102030 gives "48,32,16". XMLLoadColor reads the same form back.
    s.Format(L"%d,%d,%d", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return s;
}

namespace {

unsigned ColorOf(const int rgb[3])
{
    // Each part is cut to its low byte, so 256 becomes 0 and cannot spill into the next colour.
    return (static_cast<unsigned>(rgb[0]) & 0xFF) | (static_cast<unsigned>(rgb[1]) & 0xFF) << 8 |
           (static_cast<unsigned>(rgb[2]) & 0xFF) << 16;
}

constexpr const char* s_ColorPattern = "%d,%d,%d";

}  // namespace

unsigned CPunctB::XMLLoadColor(xmlNode* e, const char* element, const char* attribute)
{
    // Starts at zero, so a part the load leaves unset counts as 0.
    int rgb[3] = {};
    XMLLoadNumbers(e, element, attribute, s_ColorPattern, rgb, 3);
    return ColorOf(rgb);
}

// ---- CPunctB ----

namespace {

struct GuidEqual
{
    bool operator()(const DBGUID& a, const DBGUID& b) const { return EqualGUID(a, b); }
};

// Nodes by GUID, the first of each GUID kept: open addressing, so a structure of many
// thousand lifts costs no allocation per entry and few cache misses per search.
template <class T>
class GuidMap
{
public:
    void reserve(size_t n)
    {
        // Doubles from 64 until half the slots can hold n nodes: n = 100 needs 200 and gets 256.
        // It never shrinks the table.
        size_t size = 64;
        while (size < 2 * n)
            size *= 2;
        if (size > m_Slots.size())
            Rehash(size);
    }
    // Adds the node unless one of that GUID is there already.
    void try_emplace(const DBGUID& guid, T* node)
    {
        // Growing comes before the probe because Rehash replaces the slots and would leave the
        // reference s dangling. With 64 slots, the 32nd node still fits and the 33rd doubles the
        // table.
        if (2 * (m_Used + 1) > m_Slots.size())
            Rehash(m_Slots.empty() ? 64 : 2 * m_Slots.size());
        Slot& s = Probe(guid);
        if (s.node != nullptr)
            return;
        s = Slot{guid, node};
        ++m_Used;
    }
    // The node of that GUID, or null.
    T* find(const DBGUID& guid) const
    {
        // Probe needs at least one slot, hence the test for an empty table. The const_cast is only
        // to call it; nothing is written here.
        return m_Slots.empty() ? nullptr : const_cast<GuidMap*>(this)->Probe(guid).node;
    }

private:
    struct Slot
    {
        DBGUID guid;
        T* node = nullptr;  // null: a free slot (no node is null)
    };

    // Gives the slot holding this GUID, or the free slot where it belongs. The mask works only
    // because the size is a power of two, and the loop ends because at least half the slots are
    // free.
    Slot& Probe(const DBGUID& guid)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t i = guid.Hash() & mask;
        while (m_Slots[i].node != nullptr && !GuidEqual()(m_Slots[i].guid, guid))
            i = (i + 1) & mask;
        return m_Slots[i];
    }
    void Rehash(size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_Slots);
        m_Used = 0;
        // Positions depend on the table size, so each node is probed afresh. The GUIDs are already
        // distinct, so each one lands in a free slot.
        for (const Slot& s : old)
            if (s.node != nullptr)
            {
                Probe(s.guid) = s;
                ++m_Used;
            }
    }

    std::vector<Slot> m_Slots;  // a power of two in size, at most half of it in use
    size_t m_Used = 0;
};

// Every icon of the group and of its sub-groups, in the order CGroupB::FindLift searches
// them; a GUID already present keeps its first holder.
void IndexIcons(const CGroupB& group, GuidMap<CLiftInGroup>& icons)
{
    // The group's own icons go in before those of its sub-groups, so they win when a GUID occurs
    // in both.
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
    // Set before anything is cleared. The groups and icons go before the streets, and clearing
    // m_Child here, not in the base class, lets the streets go while m_RootGroup still exists.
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
    // The new group gets m_RootGroup as its parent but is not added to it; XMLLoadG does that once
    // the group has loaded.
    return new CGroupB(&m_RootGroup, this);
}

void CPunctB::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    // The base class covers the node and its m_Child; the groups need the second call.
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
        int size[2] = {};
        XMLLoadNumbers(e, D, s_SizeLiftGrp, "%d,%d", size, 2);
        SizeLiftGrpX = size[0];
        SizeLiftGrpY = size[1];
    }
    FonGrp = XMLLoadColor(e, D, s_FonGrp);
    AvtoGGS = XMLLoadInteger(e, D, s_AvtoGGS, 0);
    DisGrad = XMLLoadInteger(e, D, s_DisGrad, 0);
    TwoCol = XMLLoadBool(e, D, s_2ColStreet, false);
    CNodeNames names(m_Child);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CStreetB::s_Street))
            continue;
        // The unique_ptr frees the street if its load throws; after that m_Child takes the pointer
        // over.
        std::unique_ptr<CStreetB> s(CreateStreet());
        s->XMLLoadG(c);
        // A repeated name is only logged; the street is still added.
        if (names.Has(s->m_Name.c_str()))
            PutRootLog(s->m_Name + _S_(42010));
        m_Child.push_back(s.release());
    }
    m_LiftList.SortByID();
    // The index lives for this load only; it is dropped however the load ends.
    m_Loading = std::make_unique<LoadIndex>();
    // Runs on return and on an exception alike. An index left behind would make FindLift miss
    // lifts added after the load.
    struct DropIndex
    {
        std::unique_ptr<LoadIndex>& index;
        ~DropIndex() { index.reset(); }
    } dropIndex{m_Loading};
    // Counting first lets the index take its final size at once: 3000 lifts get 8192 slots and no
    // rehash while they are added.
    size_t lifts = 0;
    for (CNodeTreeB* s : m_Child)
        for (CNodeTreeB* h : s->m_Child)
            lifts += h->m_Child.size();
    m_Loading->lifts.reserve(lifts);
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
        // Indexed only after the whole group has loaded, so while a group loads, FindIcon sees the
        // icons of earlier top-level groups but not its own.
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
    // Both trees are asked because a change inside a group is not seen through m_Child.
    return m_RootGroup.IsModify() || CNodeTreeB::IsModify();
}

void CPunctB::ClearModify()
{
    m_RootGroup.ClearModify();
    CNodeTreeB::ClearModify();
}

CLiftB* CPunctB::FindLift(const DBGUID& guid) const
{
    // The index gives the same answer as the walk below, since it was filled in the same order and
    // keeps the first lift of each GUID.
    if (m_Loading)
        return m_Loading->lifts.find(guid);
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
        return m_Loading->icons.find(guid);
    for (CGroupB* top : m_RootGroup.SubGroups)
        if (CLiftInGroup* i = top->FindLift(guid))
            return i;
    return nullptr;
}

// Gives the first lift, in street, house and lift order, that has a non-zero m_InsContr and no
// icon in any group; null when there is none.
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
                    // Looks at the icons directly in the top-level group first, then in its
                    // sub-groups.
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
    // The parent's element has to exist by now, as the new one is attached to it.
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_Disp));
    XMLUpdateG();
}

void CPunctB::XMLCreate()
{
    XMLAddG();
    for (CNodeTreeB* s : m_Child)
        static_cast<CStreetB*>(s)->XMLCreate();
    // Only the sub-groups are written: m_RootGroup has no element of its own, and XMLLoadG expects
    // the top-level groups directly under this one.
    m_RootGroup.SubGroups.XMLCreate();
}

// ---- CStreetB ----

CStreetB::~CStreetB()
{
    // Clears the houses while this is still a whole CStreetB; the base class destructor would run
    // after that part is gone.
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
    Fon = CPunctB::XMLLoadColor(e, s_Street, s_Fon);
    CNodeNames names(m_Child);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CHomeB::s_Home))
            continue;
        std::unique_ptr<CHomeB> h(CreateHome());
        h->XMLLoadG(c);
        // Names are compared within this street only, so two streets may each have a house "1"
        // without a log entry.
        if (names.Has(h->m_Name.c_str()))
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
    // The street's element must be bound before the houses look for it to attach theirs.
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
    CNodeNames names(m_Child);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, CLiftB::s_Lift))
            continue;
        std::unique_ptr<CLiftB> l(CreateLift());
        l->XMLLoadG(c);
        // A house may have no street; the log line then starts with an empty street name. The
        // repeated lift is kept.
        if (names.Has(l->m_Name.c_str()))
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
    // Last step of the walk down from CPunctB::XMLCreate: the house's element first, then its
    // lifts below it.
    XMLAddG();
    for (CNodeTreeB* l : m_Child)
        static_cast<CLiftB*>(l)->XMLCreate();
}

}  // namespace TAVRCloud
