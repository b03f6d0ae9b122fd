#include "model/Lift.h"

#include "base/ErrorXML.h"
#include "model/Places.h"
#include "model/Root.h"
#include "model/Team.h"
#include "text/StringTable.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace TAVRCloud {

namespace {
const wchar_t* const s_EscCRLF = L"\\r\\n";

// The attributes of "LIFT" in the order of CLiftAttrs::typName, which is strcmp's order.
constexpr int s_LiftAttrCount = 43;
constexpr const char* s_LiftNames[s_LiftAttrCount] = {
    "Access", "Addr", "Comment", "DatTO", "ElDriver", "ExclStat", "FactoryNumLU", "GUID", "ID", "IDPro", "IdDB",
    "Ident", "InsContr", "JobYear", "Kanat", "Key", "Lat", "Long", "Manuf", "Mehan", "Model", "Name", "NameFloor",
    "NameLock", "Owner", "Reduct", "RegNum", "SIPAddr", "SIPLogin", "SIPPasswd", "ServBrig", "SignalMan",
    "SkafManag", "Slot", "Speed", "SubNet", "TotLvlUnder", "TotlStop", "Typ", "UM", "VideoCmd", "VideoPhone",
    "Wight"};

// The names beginning with each letter stand together in s_LiftNames: a search starts among
// them.
struct CLiftNameRanges
{
    std::array<std::int8_t, 128> lo{}, hi{};
    constexpr CLiftNameRanges()
    {
        for (auto& v : lo)
            v = 0;
        for (auto& v : hi)
            v = -1;
        for (int i = 0; i < s_LiftAttrCount; ++i)
        {
            const auto c = static_cast<unsigned char>(s_LiftNames[i][0]);
            if (hi[c] < lo[c])
                lo[c] = static_cast<std::int8_t>(i);
            hi[c] = static_cast<std::int8_t>(i);
        }
    }
};
constexpr CLiftNameRanges s_LiftRanges{};

// The attributes of one lift element, found in one walk over them: a structure of tens of
// thousands of lifts would otherwise search each element's attributes once for every one
// of the forty-odd names a lift reads. A value reads exactly as CNodeXML's loaders read it:
// in place when it is one text node, else copied out by xmlGetProp, and an absent one is
// asked of the document's own DTD when it has one.
class CLiftAttrs
{
public:
    enum typName : int
    {
        aAccess, aAddr, aComment, aDatTO, aElDriver, aExclStat, aFactoryNumLU, aGUID, aID, aIDPro, aIdDB,
        aIdent, aInsContr, aJobYear, aKanat, aKey, aLat, aLong, aManuf, aMehan, aModel, aName, aNameFloor,
        aNameLock, aOwner, aReduct, aRegNum, aSIPAddr, aSIPLogin, aSIPPasswd, aServBrig, aSignalMan, aSkafManag,
        aSlot, aSpeed, aSubNet, aTotLvlUnder, aTotlStop, aTyp, aUM, aVideoCmd, aVideoPhone, aWight,
        aCount
    };

    explicit CLiftAttrs(xmlNode* e) : m_Node(e)
    {
        for (xmlAttr* a = e->properties; a != nullptr; a = a->next)
        {
            const int i = Find(reinterpret_cast<const char*>(a->name));
            if (i >= 0 && m_Attr[i] == nullptr)
                m_Attr[i] = a;
        }
        m_Dtd = e->doc != nullptr && e->doc->intSubset != nullptr;
    }
    ~CLiftAttrs()
    {
        if (m_Owning)
            for (int i = 0; i < aCount; ++i)
                if (m_Owned[i] != nullptr)
                    xmlFree(m_Owned[i]);
    }
    CLiftAttrs(const CLiftAttrs&) = delete;
    CLiftAttrs& operator=(const CLiftAttrs&) = delete;

    // The value, or null when the attribute is absent.
    const char* Value(typName i)
    {
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (m_Read & bit)
            return m_Value[i];
        m_Read |= bit;
        const xmlAttr* a = m_Attr[i];
        if (a == nullptr && !m_Dtd)
            return m_Value[i] = nullptr;
        if (a != nullptr)
        {
            const xmlNode* t = a->children;
            if (t == nullptr)
                return m_Value[i] = "";
            if (t->next == nullptr && (t->type == XML_TEXT_NODE || t->type == XML_CDATA_SECTION_NODE) &&
                t->content != nullptr)
                return m_Value[i] = reinterpret_cast<const char*>(t->content);
        }
        if (!m_Owning)
        {
            m_Owned.fill(nullptr);
            m_Owning = true;
        }
        m_Owned[i] = xmlGetProp(m_Node, BAD_CAST s_LiftNames[i]);
        return m_Value[i] = reinterpret_cast<const char*>(m_Owned[i]);
    }
    bool Has(typName i) { return Value(i) != nullptr; }
    DBString String(typName i, bool trim) { return CNodeXML::StringOf(Value(i), trim); }
    int Integer(typName i, int def) { return CNodeXML::IntegerOf(Value(i), def); }
    // A rarely given text: nothing is made for an absent attribute.
    void Rare(typName i, DBRareString& field)
    {
        if (const char* v = Value(i))
            field = CNodeXML::StringOf(v, true);
        else
            field.clear();
    }

private:
    static int Find(const char* name)
    {
        const auto first = static_cast<unsigned char>(name[0]);
        if (first >= 128)
            return -1;
        int lo = s_LiftRanges.lo[first], hi = s_LiftRanges.hi[first];
        while (lo <= hi)
        {
            const int mid = (lo + hi) / 2;
            const int c = std::strcmp(name, s_LiftNames[mid]);
            if (c == 0)
                return mid;
            if (c < 0)
                hi = mid - 1;
            else
                lo = mid + 1;
        }
        return -1;
    }

    static_assert(aCount == s_LiftAttrCount && aCount <= 64, "one name, and one read mark of 64, an attribute");

    xmlNode* m_Node;
    bool m_Dtd = false;
    bool m_Owning = false;  // m_Owned is in use (a value copied out of the document)
    std::uint64_t m_Read = 0;
    std::array<const xmlAttr*, aCount> m_Attr{};
    std::array<const char*, aCount> m_Value;
    std::array<xmlChar*, aCount> m_Owned;
};

// The lift's own tables, null for those it does not have.
std::array<CNodeTreeB*, 3> TablesOf(const CLiftB& lift)
{
    return {lift.FindTabState(), lift.FindTabOut(), lift.FindTabDev()};
}
}

DBTime CLiftB::NoStateTime()
{
    // Every lift made starts with it, and placing a local time reads the zone file each
    // time: the value is kept for as long as the zone setting stays the same.
    thread_local std::string zone;
    thread_local bool known = false;
    thread_local DBTime time;
    const char* tz = std::getenv("TZ");
    std::string now = tz ? std::string(1, '=') + tz : std::string();
    if (!known || now != zone)
    {
        time = DBTime(1990, 1, 1, 0, 0, 0);
        zone = std::move(now);
        known = true;
    }
    return time;
}

CLiftB::CLiftB(CHomeB* house)
    : CNodeTreeB(house), CDev(!g_StringENU)
{
    m_InsContr = 1;
    m_TimeErr = DBTime::CurDateTime();
    DBTime t1990 = NoStateTime();
    m_TimeSost = t1990;
    m_TimeA = m_TimeB = m_TimeC = t1990;
    m_RunTime1 = m_RunTime2 = m_RunTime3 = t1990;
    const unsigned char ff[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    m_SostDZ = ff;
    m_SostSens.setBit(11);
}

CLiftB::CLiftB(const CLiftB& o)
    : CNodeTreeB(o.m_Parent), CDev(o)
{
    m_IdDB = o.m_IdDB;
    m_Name = o.m_Name;
    m_ID = o.m_ID;
    m_GUID = o.m_GUID;
    m_Key = o.m_Key;
    m_InsContr = o.m_InsContr;
    m_NameLock = o.m_NameLock;
    m_Owner = o.m_Owner;
    m_ServBrig = o.m_ServBrig;
    m_Mehan = o.m_Mehan;
    m_RegNum = o.m_RegNum;
    m_Model = o.m_Model;
    m_Wight = o.m_Wight;
    m_Speed = o.m_Speed;
    m_TotlStop = o.m_TotlStop;
    m_JobYear = o.m_JobYear;
    m_DatTO = o.m_DatTO;
    m_Manuf = o.m_Manuf;
    m_Reduct = o.m_Reduct;
    m_ElDriver = o.m_ElDriver;
    m_Kanat = o.m_Kanat;
    m_SkafManag = o.m_SkafManag;
    m_SignalMan = o.m_SignalMan;
    m_FactoryNumLU = o.m_FactoryNumLU;
    m_TypLift = o.m_TypLift;
    m_TotLvlUnder = o.m_TotLvlUnder;
    m_NameFloor = o.m_NameFloor;
    m_Access = o.m_Access;
    m_Comment = o.m_Comment;
    m_VideoCmd = o.m_VideoCmd;
    m_VideoPhone = o.m_VideoPhone;
    m_SIPAddr = o.m_SIPAddr;
    m_SIPLogin = o.m_SIPLogin;
    m_SIPPasswd = o.m_SIPPasswd;
    m_Ident = o.m_Ident;
    m_IDPro = o.m_IDPro;
    m_SubNet = o.m_SubNet;
    m_UM = o.m_UM;
    m_Slot = o.m_Slot;
    m_Lat = o.m_Lat;
    m_Long = o.m_Long;
    m_ExclStat = o.m_ExclStat;
    // The state as last received.
    m_Sost.Clear();
    m_Sost = o.m_Sost;
    m_SostDZ.SetData(o.m_SostDZ.m_Data, 4);
    m_SostSens = o.m_SostSens;
    m_TimeSost = o.m_TimeSost;
    m_Reset = o.m_Reset;
    m_SostChanged1 = o.m_SostChanged1;
    m_SostChanged2 = o.m_SostChanged2;
    m_NumKeyServ = o.m_NumKeyServ;
    // Fault time and the programs' time stamps start empty. The copy has a table only where
    // the original's holds entries.
    auto copyWithKey = [](const auto& entry, auto* table) {
        auto e = std::make_unique<std::remove_cvref_t<decltype(entry)>>(entry);
        e->m_Parent = table;
        e->m_IdDB = entry.m_IdDB;
        return e;
    };
    m_TabState.CopyEntries(o.TabState(), this, copyWithKey);
    m_TabOut.CopyEntries(o.TabOut(), this, copyWithKey);
    m_TabDev.CopyEntries(o.TabDev(), this, [](const CTermDevB& entry, CTabTermDevB* table) {
        return std::make_unique<CTermDevB>(table, entry);
    });
}

CLiftB::~CLiftB()
{
    CHomeB* house = Home();
    if (house == nullptr)
        return;
    CNodeB* root = this;
    while (root->m_Parent != nullptr)
        root = root->m_Parent;
    if (root->TypNode() == nodeCloud && static_cast<CCloudB*>(root)->m_Clearing)
        return;
    CStreetB* street = house->Street();
    CPunctB* punct = street ? street->PunctB() : nullptr;
    if (punct == nullptr)
        return;
    CTeamB* team = punct->Team();
    if (team != nullptr && !team->m_Destroying)
        team->m_LiftList.Remove(this);
    if (!punct->m_Destroying)
    {
        punct->m_LiftList.Remove(this);
        punct->m_RootGroup.SubGroups.Remove(this);
    }
}

CHomeB* CLiftB::Home() const
{
    return static_cast<CHomeB*>(m_Parent);
}

CStreetB* CLiftB::Street() const
{
    CHomeB* h = Home();
    return h ? h->Street() : nullptr;
}

CPunctB* CLiftB::Punct() const
{
    CStreetB* s = Street();
    return s ? s->PunctB() : nullptr;
}

CTeamB* CLiftB::Team() const
{
    CPunctB* p = Punct();
    return p ? p->Team() : nullptr;
}

CStateB* CLiftB::CreateState(int number)
{
    return new CStateB(number, &EditTabState());
}

COutB* CLiftB::CreateOut(int number)
{
    return new COutB(number, &EditTabOut());
}

void CLiftB::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    CNodeTreeB::XMLForEach(f);
    for (CNodeTreeB* t : TablesOf(*this))
        if (t != nullptr)
            t->XMLForEach(f);
}

bool CLiftB::IsModify()
{
    for (CNodeTreeB* t : TablesOf(*this))
        if (t != nullptr && t->IsModify())
            return true;
    return CNodeTreeB::IsModify();
}

void CLiftB::ClearModify()
{
    for (CNodeTreeB* t : TablesOf(*this))
        if (t != nullptr)
            t->ClearModify();
    CNodeTreeB::ClearModify();
}

bool CLiftB::HasRareData() const
{
    for (const DBRareString* text :
         {&m_NameLock, &m_Owner, &m_ServBrig, &m_Mehan, &m_RegNum, &m_Model, &m_Wight, &m_Speed, &m_TotlStop,
          &m_JobYear, &m_DatTO, &m_Manuf, &m_Reduct, &m_ElDriver, &m_Kanat, &m_SkafManag, &m_SignalMan,
          &m_FactoryNumLU, &m_NameFloor, &m_Comment, &m_VideoCmd, &m_VideoPhone, &m_SIPAddr, &m_SIPLogin,
          &m_SIPPasswd})
        if (text->IsAllocated())
            return true;
    for (CNodeTreeB* t : TablesOf(*this))
        if (t != nullptr)
            return true;
    return false;
}

void CLiftB::XMLLoadG(xmlNode* e)
{
    const char* L = s_Lift;
    using A = CLiftAttrs;
    XMLBind(e);
    A a(e);
    m_Name = a.String(A::aName, false);
    m_ID = a.String(A::aID, true);
    m_GUID = CNodeXML::GUIDOf(a.Value(A::aGUID));
    DBString key = a.String(A::aKey, true);
    if (key.empty())
        m_Key.Clear();
    else
        m_Key.Set(key.c_str());
    m_InsContr = a.Integer(A::aInsContr, 0);
    a.Rare(A::aNameLock, m_NameLock);
    a.Rare(A::aOwner, m_Owner);
    a.Rare(A::aServBrig, m_ServBrig);
    a.Rare(A::aMehan, m_Mehan);
    a.Rare(A::aRegNum, m_RegNum);
    a.Rare(A::aModel, m_Model);
    a.Rare(A::aWight, m_Wight);
    a.Rare(A::aSpeed, m_Speed);
    a.Rare(A::aTotlStop, m_TotlStop);
    a.Rare(A::aJobYear, m_JobYear);
    a.Rare(A::aDatTO, m_DatTO);
    a.Rare(A::aManuf, m_Manuf);
    a.Rare(A::aReduct, m_Reduct);
    a.Rare(A::aElDriver, m_ElDriver);
    a.Rare(A::aKanat, m_Kanat);
    a.Rare(A::aSkafManag, m_SkafManag);
    a.Rare(A::aSignalMan, m_SignalMan);
    a.Rare(A::aFactoryNumLU, m_FactoryNumLU);
    m_TypLift = static_cast<typLift>(a.Integer(A::aTyp, 0));
    m_TotLvlUnder = a.Integer(A::aTotLvlUnder, 0);
    a.Rare(A::aNameFloor, m_NameFloor);
    m_Access = a.Integer(A::aAccess, 0);
    DBString comment = a.String(A::aComment, true);
    if (!comment.empty())
        comment.Replace(s_EscCRLF, L"\r\n");
    m_Comment = std::move(comment);
    a.Rare(A::aVideoCmd, m_VideoCmd);
    a.Rare(A::aVideoPhone, m_VideoPhone);
    a.Rare(A::aSIPAddr, m_SIPAddr);
    a.Rare(A::aSIPLogin, m_SIPLogin);
    a.Rare(A::aSIPPasswd, m_SIPPasswd);
    m_Ident.Set(a.Integer(A::aIdent, 0), 0);
    m_IDPro = a.Integer(A::aIDPro, 0);
    m_SubNet = a.Integer(A::aSubNet, 0);
    m_UM = a.Integer(A::aUM, 0);
    m_Slot = a.Integer(A::aSlot, 0);
    m_Addr = a.Integer(A::aAddr, 0);
    // Rare in a lift: read by the shared loaders, which own the locale-free number rules.
    m_Lat = a.Has(A::aLat) ? XMLLoadDouble(e, L, s_Lat, 0.0) : 0.0;
    m_Long = a.Has(A::aLong) ? XMLLoadDouble(e, L, s_Long, 0.0) : 0.0;
    m_ExclStat = a.Has(A::aExclStat) ? XMLLoadBool(e, L, s_ExclStat, false) : false;
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        const char* n = reinterpret_cast<const char*>(c->name);
        if (std::strcmp(n, CTabStateB::s_TabState) == 0)
            EditTabState().XMLLoadG(c);
        else if (std::strcmp(n, CTabOutB::s_TabOut) == 0)
            EditTabOut().XMLLoadG(c);
        else if (std::strcmp(n, CTabTermDevB::s_TabDev) == 0)
            EditTabDev().XMLLoadG(c);
    }
    m_IdDB = a.Integer(A::aIdDB, 0);
}

void CLiftB::XMLUpdateG()
{
    const char* L = s_Lift;
    xmlNode* e = XMLNodeG();
    XMLUpdateString(e, m_Name, L, s_Name);
    XMLUpdateString(e, m_ID, L, s_ID);
    XMLUpdateString(e, m_GUID.ToString(), L, s_GUID);
    XMLUpdateInteger(e, m_Ident.GetNode(), L, s_Ident, false);
    XMLUpdateInteger(e, m_IDPro, L, s_IDPro, false);
    if (m_Ident.GetNode() != 0 || m_IDPro != 0)
    {
        for (const char* a : {s_SubNet, s_UM, s_Slot, s_Addr})
            xmlUnsetProp(e, BAD_CAST a);
    }
    else
    {
        XMLUpdateInteger(e, m_SubNet, L, s_SubNet, true);
        XMLUpdateInteger(e, m_UM, L, s_UM, true);
        XMLUpdateInteger(e, m_Slot, L, s_Slot, true);
        XMLUpdateInteger(e, m_Addr, L, s_Addr, true);
    }
    XMLUpdateInteger(e, m_InsContr, L, s_InsContr, true);
    DBString key = m_Key.GetString();
    if (key == L"00000000000000000000000000000000")
        key.clear();
    XMLUpdateString(e, key, L, s_Key);
    XMLUpdateString(e, m_NameLock, L, s_NameLock);
    XMLUpdateString(e, m_Owner, L, s_Owner);
    XMLUpdateString(e, m_ServBrig, L, s_ServBrig);
    XMLUpdateString(e, m_Mehan, L, s_Mehan);
    XMLUpdateString(e, m_RegNum, L, s_RegNum);
    XMLUpdateString(e, m_Model, L, s_Model);
    XMLUpdateString(e, m_Wight, L, s_Wight);
    XMLUpdateString(e, m_Speed, L, s_Speed);
    XMLUpdateString(e, m_TotlStop, L, s_TotlStop);
    XMLUpdateString(e, m_JobYear, L, s_JobYear);
    XMLUpdateString(e, m_DatTO, L, s_DatTO);
    XMLUpdateString(e, m_Manuf, L, s_Manuf);
    XMLUpdateString(e, m_Reduct, L, s_Reduct);
    XMLUpdateString(e, m_ElDriver, L, s_ElDriver);
    XMLUpdateString(e, m_Kanat, L, s_Kanat);
    XMLUpdateString(e, m_SkafManag, L, s_SkafManag);
    XMLUpdateString(e, m_SignalMan, L, s_SignalMan);
    XMLUpdateString(e, m_FactoryNumLU, L, s_FactoryNumLU);
    XMLUpdateString(e, m_SIPAddr, L, s_SIPAddr);
    XMLUpdateString(e, m_SIPLogin, L, s_SIPLogin);
    XMLUpdateString(e, m_SIPPasswd, L, s_SIPPasswd);
    XMLUpdateInteger(e, m_TypLift, L, s_Typ, false);
    XMLUpdateInteger(e, m_TotLvlUnder, L, s_TotLvlUnder, false);
    XMLUpdateString(e, m_NameFloor, L, s_NameFloor);
    XMLUpdateInteger(e, m_Access, L, s_Access, false);
    DBString comment = m_Comment;
    comment.Replace(L"\r\n", s_EscCRLF);
    XMLUpdateString(e, comment, L, s_Comment);
    XMLUpdateString(e, m_VideoCmd, L, s_VideoCmd);
    XMLUpdateString(e, m_VideoPhone, L, s_VideoPhone);
    XMLUpdateDouble(e, m_Lat, L, s_Lat);
    XMLUpdateDouble(e, m_Long, L, s_Long);
    XMLUpdateBool(e, m_ExclStat, L, s_ExclStat, false);
    XMLUpdateInteger(e, m_IdDB, L, s_IdDB, false);
}

void CLiftB::XMLAddG()
{
    CHomeB* h = Home();
    XMLBind(NewChild(h ? h->XMLNodeG() : nullptr, s_Lift));
    XMLUpdateG();
}

void CLiftB::XMLCreate()
{
    XMLAddG();
    if (CTabStateB* t = FindTabState())
        t->XMLCreate();
    if (CTabOutB* t = FindTabOut())
        t->XMLCreate();
    if (CTabTermDevB* t = FindTabDev())
        t->XMLCreate();
}

DBString CLiftB::FullAdr() const
{
    CPunctB* p = Punct();
    CStreetB* s = Street();
    if (Home() == nullptr)
        return DBString();
    DBString r;
    if (p)
        r = p->m_Name + L",";
    if (s)
        r += s->m_Name + L",";
    return r + Home()->m_Name + L"," + m_Name;
}

DBString CLiftB::AdrNoID() const
{
    if (Home() == nullptr)
        return DBString();
    CStreetB* s = Street();
    DBString r;
    if (s)
        r = s->m_Name + L",";
    return r + Home()->m_Name + L"," + m_Name;
}

DBString CLiftB::RAdr() const
{
    if (Home() == nullptr)
        return DBString();
    DBString r = m_Name + L"," + Home()->m_Name;
    if (CStreetB* s = Street())
        r += L"," + s->m_Name;
    return r;
}

DBString CLiftB::Adr() const
{
    if (Home() == nullptr)
        return DBString();
    return AdrNoID() + L" (" + m_ID + L")";
}

DBString CLiftB::nameTypDev(typLift t)
{
    if (t < typLiftLift || t > typHoist)
        return DBString(L"?");
    return _S_(static_cast<unsigned short>(42000 + t));
}

int CLiftB::RealLevel(int level) const
{
    int r = level - m_TotLvlUnder;
    return r <= 0 ? r - 1 : r;
}

DBString CLiftB::NameFloor(int level) const
{
    const DBString& floors = m_NameFloor;
    int pos = 0;
    bool missing = false;
    for (int skip = level - 1; skip > 0; --skip)
    {
        int p = floors.Find(L';', pos);
        if (p < 0)
        {
            missing = true;
            break;
        }
        pos = p + 1;
    }
    DBString entry;
    if (!missing)
    {
        int end = floors.Find(L';', pos);
        entry = floors.SubStr(pos, end < 0 ? -1 : end - pos);
        entry.Trim();
    }
    if (entry.empty())
        entry.Format(L"%d", RealLevel(level));
    return entry;
}

DBString CLiftB::StringResource(unsigned id) const
{
    if (CTeamB* t = Team())
        return t->StringResource(id);
    return _S_(static_cast<unsigned short>(id));
}

}  // namespace TAVRCloud
