/*
 * Reads a team from its XML element, answers searches over its rooms, streets, homes and lifts,
 * and writes the team back. Attributes come in through XMLLoadHeadG and go out through XMLUpdateG,
 * so a field added to one belongs in the other; m_Unread remembers between the two which values
 * were refused. Child elements become rooms in m_Child or entries of the member tables. The lists
 * of lifts hold plain pointers into that tree and are filled by SetStruct, which has to run after
 * a load or a change of the lifts before the search by number can be relied on.
 */
#include "model/Team.h"

#include "base/ErrorXML.h"
#include "model/Lift.h"
#include "model/Profiles.h"
#include "model/Root.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <cstring>
#include <cwchar>
#include <memory>

namespace TAVRCloud {

namespace {

// The date is the same for each time built here, so two of them compare equal exactly when hour,
// minute and second do. XMLUpdateG relies on this when it compares Timer with 0:00:00.
DBTime TimerOfDay(int h, int m, int s)
{
    return DBTime(1990, 1, 1, h, m, s);
}

}  // namespace

CTeamB::CTeamB(CNodeB* parent)
    : CNodeTreeB(parent), Timer(TimerOfDay(0, 0, 0)), m_TabState(this), m_TabOut(this), m_TabKey(this),
      m_TabUser(this), m_TabGroup(this), m_TabProfil(this)
{
    // A new team has an identity of its own at once; loading replaces it with the one in the
    // element.
    GUID.Generate();
}

// Empties the containers while the whole team still exists. Left to the base class, the rooms in
// m_Child would go only after the tables and lists declared in this class were already destroyed.
CTeamB::~CTeamB()
{
    m_Destroying = true;
    // The list only borrows its lifts from the tree, so it is emptied before the rooms that hold
    // them.
    m_LiftList.clear();
    m_TabProfil.m_Child.Clear();
    m_TabUser.m_Child.Clear();
    m_TabGroup.m_Child.Clear();
    m_TabKey.ClearEntries();
    m_TabOut.ClearEntries();
    m_TabState.ClearEntries();
    m_Child.Clear();
}

// Virtual, so a derived team can supply its own kind of room. The result must still be a CPunctB,
// because the searches cast the members of m_Child to it without a check. The caller holds the new
// room until it is put into m_Child.
CPunctB* CTeamB::CreatePunct()
{
    return new CPunctB(this);
}

// The parent handed over is the table, not the team, since the table is where the entry lives; the
// same goes for outputs and keys below.
CStateB* CTeamB::CreateState(int number)
{
    return new CStateB(number, &m_TabState);
}

COutB* CTeamB::CreateOut(int number)
{
    return new COutB(number, &m_TabOut);
}

CKeyB* CTeamB::CreateKey()
{
    return new CKeyB(&m_TabKey);
}

// Language 20 selects one set of strings, and every other value falls back to the ENU set. The id
// is cut to 16 bits: 42009 passes unchanged, while 65537 would become 1.
DBString CTeamB::StringResource(unsigned id) const
{
    unsigned short sid = static_cast<unsigned short>(id);
    return Language == 20 ? LoadStringFromResource(sid) : LoadStringFromResourceENU(sid);
}

// Extends the walk of the base class by the tables, which are members of the team and not nodes in
// m_Child.
void CTeamB::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    CNodeTreeB::XMLForEach(f);
    XMLForEachTable(f);
}

// Rooms are added to whatever m_Child already holds, so a team loaded a second time has to be
// emptied with ClearTable first. The lists of lifts are not built here.
void CTeamB::XMLLoadG(xmlNode* e)
{
    XMLLoadHeadG(e);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
        XMLLoadChildG(c);
    XMLLoadTailG(e);
}

// The team's name is part of the text that goes to the log, so m_Name has to be read before the
// first call. With the range 0 to 6 and the fallback 0, an attribute of 7 is logged and gives 0.
int CTeamB::LoadRanged(xmlNode* e, const char* attribute, int lo, int hi, int def)
{
    return m_Unread.Number(e, (DBString(s_Pult) + L" \"" + m_Name + L"\"").ToStr().c_str(), attribute, lo, hi, def,
                           [this](const DBString& words) { PutRootLog(words); });
}

void CTeamB::XMLLoadHeadG(xmlNode* e)
{
    const char* P = s_Pult;
    XMLBind(e);
    // Refusals of an earlier load must not linger, or XMLUpdateG would hold back values that this
    // element gave properly.
    m_Unread.Clear();
    m_RoomNames.Reset();
    m_Name = XMLLoadString(e, P, s_Name, true);
    TimeAsk = XMLLoadInteger(e, P, s_TimeAsk, 0);
    TimeDriv = XMLLoadInteger(e, P, s_TimeDriv, 0);
    TimeGGS = XMLLoadInteger(e, P, s_TimeGGS, 0);
    OnLift = XMLLoadInteger(e, P, s_OnLift, 0);
    LockOut = XMLLoadInteger(e, P, s_LockOut, 0);
    OnTimer = XMLLoadInteger(e, P, s_OnTimer, 0);
    {
        // "h", "h:m" or "h:m:s", the parts missing at the end 0, each read whole within
        // its part of a day; anything else is no time (0:00:00), never one the parts wrap
        // into.
        DBString t = XMLLoadString(e, P, s_Timer, true);
        int v[3] = {0, 0, 0};
        size_t fields = 0;
        // One upper limit of 59 serves all three parts, so an hour from 24 to 59 gets through here
        // and is caught by the separate test of v[0] below. "7:30" gives 7:30:00, while "24:00" is
        // refused.
        const int n = ReadNumbers(t.ToStr(), ':', 0, 59, v, 3, &fields);
        if (t.empty() || n != static_cast<int>(fields) || v[0] > 23) {
            // Some parts may have been filled before the text proved wrong, so all three go back
            // to 0.
            v[0] = v[1] = v[2] = 0;
            // A time written that is none is told, with the element that holds it.
            if (!t.empty()) {
                // This mark is what makes XMLUpdateG keep the text as written. An empty attribute
                // is not marked, so the next update writes 0:00:00 over it.
                m_Unread.Refused(s_Timer);
                DBString words;
                words.Format(_S_(41417).c_str(), (DBString(P) + L" \"" + m_Name + L"\"").c_str(),
                             DBString(s_Timer).c_str(), t.c_str());
                PutRootLog(words);
            }
        }
        Timer = TimerOfDay(v[0], v[1], v[2]);
    }
    MaxVisibleRec = XMLLoadInteger(e, P, s_MaxVisibleRec, 0);
    GUID = XMLLoadGUID(e, P, s_GUID);
    // Hours between statistics queries (0 none, up to a day), parts of an hour, the hours
    // of day of the checks for lifts that have not moved, the kind of SIP connection.
    IntervSTAT = LoadRanged(e, s_IntervSTAT, 0, 24, 0);
    DivIntSTAT = LoadRanged(e, s_DivIntSTAT, 0, 6, 0);
    NameLock = XMLLoadString(e, P, s_NameLock, true);
    AvtoOpenNewErr = XMLLoadInteger(e, P, s_AvtoOpenNewErr, 0);
    AvtoCloseNewErr = XMLLoadInteger(e, P, s_AvtoCloseNewErr, 0);
    AdrLift = XMLLoadInteger(e, P, s_AdrLift, 0);
    DisGrad = XMLLoadInteger(e, P, s_DisGrad, 0);
    DisServKey = XMLLoadInteger(e, P, s_DisServKey, 0);
    EnableGCM = XMLLoadBool(e, P, s_EnableGCM, false);
    EnablePushNotify = XMLLoadBool(e, P, s_EnablePushNotify, false);
    EnableEmailNotify = XMLLoadBool(e, P, s_EnableEmailNotify, false);
    EnablePOSTNotify = XMLLoadBool(e, P, s_EnablePOSTNotify, false);
    EnableTelegrNotify = XMLLoadBool(e, P, s_EnableTelegrNotify, false);
    LogPos = XMLLoadString(e, P, s_LogPos, true);
    TabPos = XMLLoadString(e, P, s_TabPos, true);
    TreePos = XMLLoadString(e, P, s_TreePos, true);
    ColLog = XMLLoadString(e, P, s_ColLog, true);
    WindowPos = XMLLoadString(e, P, s_WindowPos, true);
    AlarmAdmin = XMLLoadInteger(e, P, s_AlarmAdmin, 0);
    {
        // A 64-bit decimal cut to its low 32 bits: the checksum is unsigned on the server.
        DBString crc = XMLLoadString(e, P, s_CRC, true);
        // The upper half of the range turns negative in the int: 3000000000 is kept as
        // -1294967296. XMLUpdateG hands on that signed value, and reading -1294967296 back gives
        // the same 32 bits, so a round trip keeps the checksum. Text without a leading number
        // gives 0.
        long long v = std::wcstoll(crc.c_str(), nullptr, 10);
        CRC = static_cast<int>(static_cast<unsigned long long>(v) & 0xFFFFFFFFull);
    }
    TypProfil = XMLLoadInteger(e, P, s_TypProfil, 0);
    Language = XMLLoadInteger(e, P, s_Language, 0);
    DaySavCheck = XMLLoadInteger(e, P, s_DaySavCheck, 0);
    DaySavEvents = XMLLoadInteger(e, P, s_DaySavEvents, 0);
    DaySavVoice = XMLLoadInteger(e, P, s_DaySavVoice, 0);
    DaySavStat = XMLLoadInteger(e, P, s_DaySavStat, 0);
    Providers = XMLLoadInteger(e, P, s_Providers, 0);
    // The attribute holds just the hour and the half hour is fixed: 8 becomes 8:30. XMLUpdateG
    // writes back only the hour, so other minutes set in memory do not survive saving and loading.
    FirstTestMove = DBTimeSpan(0, LoadRanged(e, s_FirstTestMove, 0, 23, 8), 30, 0);
    SecondTestMove = DBTimeSpan(0, LoadRanged(e, s_SecondTestMove, 0, 23, 18), 30, 0);
    TypConnSIP = LoadRanged(e, s_TypConnSIP, 0, 2, 0);
    OnAfterConfSIP = XMLLoadBool(e, P, s_OnAfterConfSIP, false);
    CodDTMF_SIP = XMLLoadInteger(e, P, s_CodDTMF_SIP, 0);
    DialUpSecSIP = XMLLoadInteger(e, P, s_DialUpSecSIP, 0);
    CallDurSecSIP = XMLLoadInteger(e, P, s_CallDurSecSIP, 0);
    DTMFProlongSIP = XMLLoadInteger(e, P, s_DTMFProlongSIP, 0);
    DomainSIP = XMLLoadString(e, P, s_DomainSIP, true);
    LoginSIP = XMLLoadString(e, P, s_LoginSIP, true);
    PassWDSIP = XMLLoadString(e, P, s_PassWDSIP, true);
    DelaySIP = XMLLoadInteger(e, P, s_DelaySIP, 0);
    TimeAsk = 1;
    m_IdDB = XMLLoadInteger(e, P, s_IdDB, 0);
}

// Sorts one child element to its room or table. Text and comments between elements are skipped,
// and so are elements with a name not listed here.
void CTeamB::XMLLoadChildG(xmlNode* c)
{
    if (c->type != XML_ELEMENT_NODE)
        return;
    if (CNodeXML::IsElem(c, CPunctB::s_Disp))
    {
        const bool inRoot = m_Parent != nullptr && m_Parent->TypNode() == nodeCloud;
        // Held by the smart pointer until it joins m_Child, so a room whose loading throws is
        // freed.
        std::unique_ptr<CPunctB> room(CreatePunct());
        room->XMLLoadG(c);
        // Tested before the room is added, so it is not compared with itself. A repeated name is
        // only logged, and the room is kept all the same. Teams that do not hang directly under
        // the root skip the test.
        if (inRoot && m_RoomNames.Has(room->m_Name.c_str()))
            PutRootLog(room->m_Name + _S_(42009));
        m_Child.push_back(room.release());
    }
    else if (CNodeXML::IsElem(c, CTabStateB::s_TabState))
        m_TabState.XMLLoadG(c);
    else if (CNodeXML::IsElem(c, CTabOutB::s_TabOut))
        m_TabOut.XMLLoadG(c);
    else if (CNodeXML::IsElem(c, CTabKeyB::s_TabKey))
        m_TabKey.XMLLoadG(c);
    else if (CNodeXML::IsElem(c, CUserTeamTab::s_TabUserDisp))
        m_TabUser.XMLLoadG(c);
    else if (CNodeXML::IsElem(c, CGroupTeamTab::s_TabGroupDisp))
        m_TabGroup.XMLLoadG(c);
    else if (CNodeXML::IsElem(c, CTabProfilP::s_Profiles))
        m_TabProfil.XMLLoadG(c);
}

// Ends the use of the names begun in XMLLoadHeadG; a loader that streams the children calls it
// after the last of them.
void CTeamB::XMLLoadTailG(xmlNode*)
{
    m_RoomNames.Reset();
}

void CTeamB::XMLForEachTable(const std::function<void(CNodeB&)>& f)
{
    m_TabState.XMLForEach(f);
    m_TabOut.XMLForEach(f);
    m_TabKey.XMLForEach(f);
    m_TabUser.XMLForEach(f);
    m_TabGroup.XMLForEach(f);
    m_TabProfil.XMLForEach(f);
}

// Writes only the team's own attributes into the element already bound to it, so XMLBind must come
// first. Rooms and tables write themselves.
void CTeamB::XMLUpdateG()
{
    const char* P = s_Pult;
    xmlNode* e = XMLNodeG();
    XMLUpdateString(e, m_Name, P, s_Name);
    XMLUpdateInteger(e, TimeAsk, P, s_TimeAsk, false);
    XMLUpdateInteger(e, TimeDriv, P, s_TimeDriv, true);
    XMLUpdateInteger(e, TimeGGS, P, s_TimeGGS, true);
    XMLUpdateInteger(e, OnLift, P, s_OnLift, false);
    XMLUpdateInteger(e, LockOut, P, s_LockOut, false);
    XMLUpdateInteger(e, OnTimer, P, s_OnTimer, false);
    // A time refused on reading stays as written until the team is given one.
    if (!(m_Unread.Has(s_Timer) && Timer == TimerOfDay(0, 0, 0)))
        XMLUpdateString(e, Timer.TimShortString(), P, s_Timer);
    XMLUpdateInteger(e, MaxVisibleRec, P, s_MaxVisibleRec, false);
    XMLUpdateString(e, GUID.ToString(), P, s_GUID);
    // For the attributes read by LoadRanged, the number after the value repeats the fallback used
    // there (0, 8 or 18). Change both together, or a refused attribute can no longer be told from
    // one that was given a new value.
    m_Unread.UpdateInteger(e, IntervSTAT, 0, P, s_IntervSTAT, true);
    m_Unread.UpdateInteger(e, DivIntSTAT, 0, P, s_DivIntSTAT, false);
    XMLUpdateString(e, NameLock, P, s_NameLock);
    XMLUpdateInteger(e, AvtoOpenNewErr, P, s_AvtoOpenNewErr, false);
    XMLUpdateInteger(e, AvtoCloseNewErr, P, s_AvtoCloseNewErr, true);
    XMLUpdateInteger(e, AdrLift, P, s_AdrLift, true);
    XMLUpdateInteger(e, DisGrad, P, s_DisGrad, false);
    XMLUpdateInteger(e, DisServKey, P, s_DisServKey, false);
    XMLUpdateBool(e, EnableGCM, P, s_EnableGCM, false);
    XMLUpdateBool(e, EnablePushNotify, P, s_EnablePushNotify, false);
    XMLUpdateBool(e, EnableEmailNotify, P, s_EnableEmailNotify, false);
    XMLUpdateBool(e, EnablePOSTNotify, P, s_EnablePOSTNotify, false);
    XMLUpdateBool(e, EnableTelegrNotify, P, s_EnableTelegrNotify, false);
    XMLUpdateString(e, TreePos, P, s_TreePos);
    XMLUpdateString(e, TabPos, P, s_TabPos);
    XMLUpdateString(e, LogPos, P, s_LogPos);
    XMLUpdateString(e, ColLog, P, s_ColLog);
    XMLUpdateString(e, WindowPos, P, s_WindowPos);
    XMLUpdateInteger(e, AlarmAdmin, P, s_AlarmAdmin, false);
    XMLUpdateInteger(e, CRC, P, s_CRC, false);
    XMLUpdateInteger(e, TypProfil, P, s_TypProfil, false);
    XMLUpdateInteger(e, Language, P, s_Language, false);
    XMLUpdateInteger(e, DaySavCheck, P, s_DaySavCheck, true);
    XMLUpdateInteger(e, DaySavEvents, P, s_DaySavEvents, true);
    XMLUpdateInteger(e, DaySavVoice, P, s_DaySavVoice, true);
    XMLUpdateInteger(e, DaySavStat, P, s_DaySavStat, true);
    XMLUpdateInteger(e, Providers, P, s_Providers, false);
    m_Unread.UpdateInteger(e, FirstTestMove.GetHours(), 8, P, s_FirstTestMove, false);
    m_Unread.UpdateInteger(e, SecondTestMove.GetHours(), 18, P, s_SecondTestMove, false);
    m_Unread.UpdateInteger(e, TypConnSIP, 0, P, s_TypConnSIP, false);
    XMLUpdateBool(e, OnAfterConfSIP, P, s_OnAfterConfSIP, false);
    XMLUpdateInteger(e, CodDTMF_SIP, P, s_CodDTMF_SIP, false);
    XMLUpdateInteger(e, DialUpSecSIP, P, s_DialUpSecSIP, false);
    XMLUpdateInteger(e, CallDurSecSIP, P, s_CallDurSecSIP, false);
    XMLUpdateInteger(e, DTMFProlongSIP, P, s_DTMFProlongSIP, false);
    XMLUpdateString(e, DomainSIP, P, s_DomainSIP);
    XMLUpdateString(e, LoginSIP, P, s_LoginSIP);
    XMLUpdateString(e, PassWDSIP, P, s_PassWDSIP);
    XMLUpdateInteger(e, DelaySIP, P, s_DelaySIP, false);
    XMLUpdateInteger(e, m_IdDB, P, s_IdDB, false);
}

bool CTeamB::IsModify()
{
    return m_TabState.IsModify() || m_TabOut.IsModify() || m_TabKey.IsModify() || m_TabUser.IsModify() ||
           m_TabGroup.IsModify() || m_TabProfil.IsModify() || CNodeTreeB::IsModify();
}

// Has to cover the same parts as IsModify; a table left out here would keep the team reported as
// changed after every save.
void CTeamB::ClearModify()
{
    m_TabState.ClearModify();
    m_TabOut.ClearModify();
    m_TabKey.ClearModify();
    m_TabUser.ClearModify();
    m_TabGroup.ClearModify();
    m_TabProfil.ClearModify();
    CNodeTreeB::ClearModify();
}

void CTeamB::XMLAddG()
{
    XMLBind(NewChild(m_Parent ? m_Parent->XMLNodeG() : nullptr, s_Pult));
    XMLUpdateG();
}

// Builds the element in the root's document without linking it into the tree, as xmlNewDocNode
// attaches it to no parent. It is therefore not freed with the document unless it is linked later.
// With no root, no document or no memory it throws and leaves the binding as it was.
void CTeamB::XMLAddOneG()
{
    CCloudB* root = CloudRoot();
    xmlNode* e = root && root->XMLDoc() ? xmlNewDocNode(root->XMLDoc(), nullptr, BAD_CAST s_Pult, nullptr)
                                         : nullptr;
    if (e == nullptr)
        throw ErrorXML(ERRXML_APPEND, s_Pult);
    XMLBind(e);
    XMLUpdateG();
}

// The team's own element comes first because rooms and tables hang theirs under it. The calls also
// fix the order in the document: rooms, then tables.
void CTeamB::XMLCreate()
{
    XMLAddG();
    for (CNodeTreeB* c : m_Child)
        static_cast<CPunctB*>(c)->XMLCreate();
    m_TabState.XMLCreate();
    m_TabOut.XMLCreate();
    m_TabKey.XMLCreate();
    m_TabUser.XMLCreate();
    m_TabGroup.XMLCreate();
    m_TabProfil.XMLCreate();
}

void CTeamB::SetStruct()
{
    // Threads that look lifts up by number (a tool's relay, say) do so under the root's
    // lock: the lists are rebuilt under it too.
    std::unique_lock<std::recursive_mutex> lock;
    // The mutex is recursive, so a thread that already holds the root's lock can call this. A team
    // without a root has no such lock and is rebuilt without one.
    if (CCloudB* root = CloudRoot())
        lock = std::unique_lock<std::recursive_mutex>(root->m_Lock);
    m_LiftList.clear();
    for (CNodeTreeB* c : m_Child)
    {
        CPunctB* room = static_cast<CPunctB*>(c);
        room->m_LiftList.clear();
        for (CNodeTreeB* s : room->m_Child)
            for (CNodeTreeB* h : s->m_Child)
                for (CNodeTreeB* l : h->m_Child)
                {
                    // The cast is unchecked and rests on the fixed depth of the tree: room,
                    // street, home, lift.
                    CLiftB* lift = static_cast<CLiftB*>(l);
                    room->m_LiftList.push_back(lift);
                    m_LiftList.push_back(lift);
                }
    }
    // Sorted once after all lifts are in, since they arrive in tree order: numbers 7, 3, 5 become
    // 3, 5, 7.
    m_LiftList.SortByID();
    for (CNodeTreeB* c : m_Child)
        static_cast<CPunctB*>(c)->m_LiftList.SortByID();
}

// Asks the rooms one after another, as the order of m_LiftList by number is no help in finding a
// GUID. The first match wins, and null means that no room has the lift.
CLiftB* CTeamB::FindLift(const DBGUID& guid) const
{
    for (CNodeTreeB* c : m_Child)
        if (CLiftB* l = static_cast<CPunctB*>(c)->FindLift(guid))
            return l;
    return nullptr;
}

CPunctB* CTeamB::FindPunct(int id) const
{
    for (CNodeTreeB* c : m_Child)
        if (c->m_IdDB == id)
            return static_cast<CPunctB*>(c);
    return nullptr;
}

// Numbers are compared on the street level alone, so a room or home with the same IdDB is not
// mistaken for a street.
CStreetB* CTeamB::FindStreet(int id) const
{
    for (CNodeTreeB* c : m_Child)
        for (CNodeTreeB* s : c->m_Child)
            if (s->m_IdDB == id)
                return static_cast<CStreetB*>(s);
    return nullptr;
}

CHomeB* CTeamB::FindHome(int id) const
{
    for (CNodeTreeB* c : m_Child)
        for (CNodeTreeB* s : c->m_Child)
            for (CNodeTreeB* h : s->m_Child)
                if (h->m_IdDB == id)
                    return static_cast<CHomeB*>(h);
    return nullptr;
}

// True as soon as one room has its own setting of this name at a value other than 0; a team
// without rooms gives false.
bool CTeamB::TestMoveLift() const
{
    for (CNodeTreeB* c : m_Child)
        if (static_cast<CPunctB*>(c)->TestMoveLift != 0)
            return true;
    return false;
}

bool CTeamB::AskLift() const
{
    for (CNodeTreeB* c : m_Child)
        if (static_cast<CPunctB*>(c)->AskLift != 0)
            return true;
    return false;
}

// Counts in the tree and not in m_LiftList, so the result holds even before SetStruct has run.
// Homes with 3 and 4 lifts give 7.
int CTeamB::TotalLift() const
{
    int n = 0;
    for (CNodeTreeB* c : m_Child)
        for (CNodeTreeB* s : c->m_Child)
            for (CNodeTreeB* h : s->m_Child)
                n += static_cast<int>(h->m_Child.size());
    return n;
}

// Despite the name, the result is a lift and not a flag: the first one reported by a room, or
// null.
CLiftB* CTeamB::IsExistNoGrp() const
{
    for (CNodeTreeB* c : m_Child)
        if (CLiftB* l = static_cast<CPunctB*>(c)->IsExistNoGrp())
            return l;
    return nullptr;
}

// Tells only the profiles and users to drop the room's number. The room is not taken out of
// m_Child here, nor are its lifts taken out of the lists.
void CTeamB::RemovePunct(int id)
{
    m_TabProfil.RemovePunct(id);
    m_TabUser.RemovePunct(id);
}

// Goes further than its name: the rooms are removed as well as the tables. The attributes read by
// XMLLoadHeadG keep their values. m_LiftList is emptied before m_Child so that it never points at
// lifts already gone.
void CTeamB::ClearTable()
{
    m_TabState.ClearEntries();
    m_TabOut.ClearEntries();
    m_TabKey.ClearEntries();
    m_TabUser.m_Child.Clear();
    m_TabGroup.m_Child.Clear();
    m_TabProfil.m_Child.Clear();
    m_LiftList.clear();
    m_RoomNames.Reset();
    m_Child.Clear();
}

void CTeamB::Clear()
{
    ClearTable();
    CNodeTreeB::Clear();
}

}  // namespace TAVRCloud
