#include "model/Users.h"

#include "base/ErrorXML.h"
#include "model/Profiles.h"
#include "model/Root.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <memory>
#include <tuple>
#include <vector>

namespace TAVRCloud {

namespace {

const char* const s_DayStart = "00:00:00";
const char* const s_DayEnd = "23:59:59";

// A time of day "h:m:s" on 1 January 2000, `def` when absent; false (and `def`) when it is
// present and no time of day, with `text` the value as written.
bool LoadTimeOfDay(xmlNode* e, const char* attr, const DBTime& def, DBTime& out, std::string& text)
{
    out = def;
    xmlChar* v = xmlGetProp(e, BAD_CAST attr);
    if (v == nullptr)
        return true;
    text = reinterpret_cast<const char*>(v);
    xmlFree(v);
    int h = 0, m = 0, s = 0;
    if (!ReadTimeOfDay(text, h, m, s))
        return false;
    out = DBTime(2000, 1, 1, h, m, s);
    return true;
}

}  // namespace

// ---- UserA ----

void UserA::Clear()
{
    CodUser = CodUserSrc = CodTeam = 0;
    Name.clear();
    PassWd.clear();
    Comment.clear();
    Profil.clear();
    Flags = 0;
    std::fill(std::begin(Access), std::end(Access), 0u);
    Token.clear();
    TypCliGCM = 0;
    BegNotify = DBTime(2000, 1, 1, 0, 0, 0);
    EndNotify = DBTime(2000, 1, 1, 23, 59, 59);
    Phone.clear();
    EMail.clear();
    SIPURL.clear();
    POSTURL.clear();
    IDTelegram = 0;
    LastConnect = DBTime::CurDateTime();
}

void UserA::Copy(const UserA& o)
{
    DBTime keep = LastConnect;
    *this = o;
    LastConnect = keep;
}

void UserA::SetTypAccess(typAccess t, int n)
{
    if (t < AccessRead || t > AccessClear || n < 1 || n > 32)
        return;
    Access[t] |= 1u << (n - 1);
}

void UserA::ClrTypAccess(typAccess t, int n)
{
    if (t < AccessRead || t > AccessClear || n < 1 || n > 32)
        return;
    uint32_t bit = 1u << (n - 1);
    if (t == AccessRead)
    {
        for (uint32_t& m : Access)
            m &= ~bit;
    }
    else
        Access[t] &= ~bit;
}

DBString UserA::TypCliGCMName(typCliGCM k)
{
    static const wchar_t* const names[] = {L"HubrikA GCM", L"HubrikI GCM", L"Hubrik",  L"HubrikW",
                                           L"HubrikA FCM", L"HubrikI FCM", L"HubrikAPlus", L"Lumiq",
                                           L"HubrikX",     L"Zandor",      L"Quillon"};
    if (k >= 0 && k <= cliQuillon)
        return DBString(names[k]);
    DBString s;
    s.Format(L"(%d)", static_cast<int>(k));
    return s;
}

// ---- CUserTeam ----

CUserTeam::CUserTeam(CUserTeamTab* table) : CNodeTreeB(table), m_TabProfil(this), m_TabAlert(this) {}

CUserTeam::~CUserTeam() = default;

CUserTeamTab* CUserTeam::Table() const
{
    return m_Parent != nullptr && m_Parent->TypNode() == nodeUserTab ? static_cast<CUserTeamTab*>(m_Parent)
                                                                     : nullptr;
}

int CUserTeam::MaxChain() const
{
    CUserTeamTab* t = Table();
    return t ? static_cast<int>(t->Count()) : 1024;
}

void CUserTeam::XMLLoadG(xmlNode* e)
{
    const char* U = s_User;
    XMLBind(e);
    CodUser = XMLLoadInteger(e, U, s_IdDB, 0);
    CodUserSrc = XMLLoadInteger(e, U, s_IdDBSrc, 0);
    Name = XMLLoadString(e, U, s_Name, true);
    PassWd = XMLLoadString(e, U, s_PassWd, true);
    Comment = XMLLoadString(e, U, s_Comment, true);
    Profil = XMLLoadString(e, U, s_Profil, true);
    Token = XMLLoadString(e, U, s_Token, true);
    TypCliGCM = XMLLoadInteger(e, U, s_TypCliGCM, 0);
    Flags = XMLLoadInteger(e, U, s_Flags, 0);

    // "Access": up to 23 numbers separated by commas. A text that is absent or does not
    // hold a number where one is due fails the load of this user with a clear message.
    DBString access = XMLLoadString(e, U, s_Access, false);
    const wchar_t* p = access.c_str();
    for (int i = 0; i < TotAccess; ++i)
    {
        wchar_t* end = nullptr;
        errno = 0;
        long long v = std::wcstoll(p, &end, 10);
        if (end == p || errno == ERANGE)
        {
            ErrorXML err(ERRXML_LOAD, U, s_Access);
            err.m_Text += L" (" + Name + L")";
            throw err;
        }
        Access[i] = static_cast<uint32_t>(static_cast<unsigned long long>(v));
        const wchar_t* comma = std::wcschr(end, L',');
        if (comma == nullptr)
            break;
        p = comma + 1;
    }

    // A value that is none of its field is told once for this user and kept in the element
    // (XMLUpdateG leaves it while the field keeps the default it got instead).
    m_Unread.clear();
    const std::string element = std::string(U) + " \"" + Name.ToStr() + "\"";
    auto unread = [&](const char* attribute, const DBString& words) {
        m_Unread.insert(attribute);
        PutRootLog(words);
    };
    for (auto [attribute, field, def] : {std::tuple{s_BegNotify, &BegNotify, DBTime(2000, 1, 1, 0, 0, 0)},
                                         std::tuple{s_EndNotify, &EndNotify, DBTime(2000, 1, 1, 23, 59, 59)}})
    {
        std::string text;
        if (!LoadTimeOfDay(e, attribute, def, *field, text))
        {
            DBString words;
            words.Format(_S_(41417).c_str(), DBString(element).c_str(), DBString(attribute).c_str(),
                         DBString(text).c_str());
            unread(attribute, words);
        }
    }
    Phone = XMLLoadString(e, U, s_Phone, true);
    EMail = XMLLoadString(e, U, s_EMail, true);
    SIPURL = XMLLoadString(e, U, s_SIPURL, true);
    POSTURL = XMLLoadString(e, U, s_POSTURL, true);
    {
        // A chat's number is signed (a group's is below 0); an empty text is none.
        long long tg = 0;
        DBString words;
        if (!XMLLoadString(e, U, s_IDTelegram, false).empty() &&
            !XMLLoadNumber(e, element.c_str(), s_IDTelegram, LLONG_MIN, LLONG_MAX, 0LL, tg, &words))
            unread(s_IDTelegram, words);
        IDTelegram = tg;
    }
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (CNodeXML::IsElem(c, CTabProfilP::s_Profiles))
            m_TabProfil.XMLLoadG(c);
        else if (CNodeXML::IsElem(c, CTabAlertMsg::s_TabAlertMsg))
            m_TabAlert.XMLLoadG(c);
    }
}

void CUserTeam::XMLUpdateG()
{
    const char* U = s_User;
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, CodUser, U, s_IdDB, false);
    XMLUpdateInteger(e, CodUserSrc, U, s_IdDBSrc, false);
    XMLUpdateString(e, Name, U, s_Name);
    XMLUpdateString(e, PassWd, U, s_PassWd);
    XMLUpdateString(e, Comment, U, s_Comment);
    XMLUpdateString(e, Profil, U, s_Profil);
    XMLUpdateString(e, Token, U, s_Token);
    XMLUpdateInteger(e, TypCliGCM, U, s_TypCliGCM, false);
    XMLUpdateInteger(e, Flags, U, s_Flags, false);
    DBString access;
    for (int i = 0; i < TotAccess; ++i)
        access.AppendFormat(i ? L",%d" : L"%d", static_cast<int>(Access[i]));
    XMLUpdateString(e, access, U, s_Access);
    DBString beg = BegNotify.TimShortString();
    if (beg != DBString(s_DayStart) || m_Unread.count(s_BegNotify) == 0)
        XMLUpdateString(e, beg == DBString(s_DayStart) ? DBString() : beg, U, s_BegNotify);
    DBString end = EndNotify.TimShortString();
    if (end != DBString(s_DayEnd) || m_Unread.count(s_EndNotify) == 0)
        XMLUpdateString(e, end == DBString(s_DayEnd) ? DBString() : end, U, s_EndNotify);
    XMLUpdateString(e, Phone, U, s_Phone);
    XMLUpdateString(e, EMail, U, s_EMail);
    XMLUpdateString(e, SIPURL, U, s_SIPURL);
    XMLUpdateString(e, POSTURL, U, s_POSTURL);
    DBString tg;
    if (IDTelegram != 0)
        tg.Format(L"%lld", static_cast<long long>(IDTelegram));
    if (IDTelegram != 0 || m_Unread.count(s_IDTelegram) == 0)
        XMLUpdateString(e, tg, U, s_IDTelegram);
}

bool CUserTeam::IsModify()
{
    return m_TabProfil.IsModify() || m_TabAlert.IsModify() || CNodeTreeB::IsModify();
}

void CUserTeam::ClearModify()
{
    m_TabProfil.ClearModify();
    m_TabAlert.ClearModify();
    CNodeTreeB::ClearModify();
}

void CUserTeam::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    CNodeTreeB::XMLForEach(f);
    m_TabProfil.XMLForEach(f);
    m_TabAlert.XMLForEach(f);
}

void CUserTeam::XMLAddG()
{
    CUserTeamTab* t = Table();
    if (t == nullptr)
        return;
    if (t->XMLNodeG() == nullptr || t->m_Child.empty())
        t->XMLAddG();
    XMLBind(NewChild(t->XMLNodeG(), s_User));
    XMLUpdateG();
}

void CUserTeam::XMLCreate()
{
    XMLAddG();
    m_TabProfil.XMLCreate();
    m_TabAlert.XMLCreate();
}

void CUserTeam::Clear()
{
    m_TabProfil.m_Child.Clear();
    m_TabAlert.CNodeTreeB::Clear();
    CNodeTreeB::Clear();
}

int CUserTeam::LevelInherit() const
{
    int n = 0, max = MaxChain();
    for (const CUserTeam* s = m_Src; s != nullptr && n < max; s = s->m_Src)
        ++n;
    return n;
}

bool CUserTeam::ExistSrc(const CUserTeam* u) const
{
    int n = 0, max = MaxChain();
    for (const CUserTeam* s = m_Src; s != nullptr && n < max; s = s->m_Src, ++n)
        if (s == u)
            return true;
    return false;
}

namespace {

// This user and its sources, nearest first, each at most once.
std::vector<const CUserTeam*> Chain(const CUserTeam* u)
{
    std::vector<const CUserTeam*> chain;
    int max = u->MaxChain();
    for (const CUserTeam* s = u; s != nullptr && static_cast<int>(chain.size()) <= max; s = s->m_Src)
    {
        if (std::find(chain.begin(), chain.end(), s) != chain.end())
            break;
        chain.push_back(s);
    }
    return chain;
}

}  // namespace

DBString CUserTeam::PathName() const
{
    auto chain = Chain(this);
    DBString r;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (!r.empty() || it != chain.rbegin())
            r += L'\\';
        r += (*it)->Name;
    }
    return r;
}

DBString CUserTeam::FullName() const
{
    DBString r = PathName();
    if (!Comment.empty())
        r += L" (" + Comment + L")";
    return r;
}

DBString CUserTeam::SortName() const
{
    auto chain = Chain(this);
    DBString r;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        if (it != chain.rbegin())
            r += L' ';
        r += (*it)->Comment.empty() ? (*it)->Name : (*it)->Comment;
    }
    return r;
}

void CUserTeam::OrAccess(int masks[TotAccess]) const
{
    for (const CUserTeam* u : Chain(this))
        for (int i = 0; i < TotAccess; ++i)
            masks[i] |= static_cast<int>(u->Access[i]);
}

void CUserTeam::CopyAccessFromSrc()
{
    if (m_Src != nullptr)
    {
        CodUserSrc = m_Src->CodUser;
        int masks[TotAccess] = {};
        OrAccess(masks);
        for (int i = 0; i < TotAccess; ++i)
            Access[i] = static_cast<uint32_t>(masks[i]);
    }
    else if (CodUserSrc != 0)
        CodUserSrc = 0;
    else
        return;
    if (XMLNodeG() != nullptr)
        XMLUpdateG();
}

bool CUserTeam::ExistAccess(typAccess t, int n) const
{
    if (t < AccessRead || t > AccessClear || n < 1 || n > 32)
        return false;
    uint32_t bit = 1u << (n - 1);
    for (const CUserTeam* u : Chain(this))
        if (u->Access[t] & bit)
            return true;
    return false;
}

bool CUserTeam::NoAccess() const
{
    for (uint32_t m : Access)
        if (m != 0)
            return false;
    return true;
}

bool CUserTeam::NoHeir() const
{
    for (CNodeTreeB* c : m_Child)
    {
        auto* u = dynamic_cast<CUserTeam*>(c);
        if (u != nullptr && u->m_Src == this)
            return false;
    }
    return true;
}

bool CUserTeam::IsExistAlert() const
{
    for (const CUserTeam* u : Chain(this))
        if (!u->m_TabAlert.m_Child.empty())
            return true;
    return false;
}

CProfilP* CUserTeam::FindProfil(const wchar_t* name) const
{
    auto chain = Chain(this);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        CNodeTreeB* p = (*it)->m_TabProfil.m_Child.Find(name);
        if (p != nullptr)
            return static_cast<CProfilP*>(p);
    }
    return nullptr;
}

bool CUserTeam::IsMsgNoDelay(const wchar_t* key, int minutes)
{
    if (minutes <= 0)
        return true;
    std::time_t now = DBTime::CurDateTime().GetTime();
    std::time_t next = now + 60 * static_cast<std::time_t>(minutes);
    DBString k(key);
    for (auto it = m_Repeat.begin(); it != m_Repeat.end();)
    {
        if (it->first == k)
        {
            if (now < it->second)
                return false;
            it->second = next;
            return true;
        }
        if (it->second <= now)
            it = m_Repeat.erase(it);
        else
            ++it;
    }
    m_Repeat.emplace(k, next);
    return true;
}

// ---- CUserTeamTab ----

void CUserTeamTab::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    LoadChildren<CUserTeam>(this, e, CUserTeam::s_User);
    SetSrc();
    std::vector<std::pair<int, CNodeTreeB*>> byLevel;
    for (CNodeTreeB* c : m_Child)
        byLevel.emplace_back(static_cast<CUserTeam*>(c)->LevelInherit(), c);
    std::stable_sort(byLevel.begin(), byLevel.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < byLevel.size(); ++i)
        m_Child[i] = byLevel[i].second;
}

void CUserTeamTab::SetSrc()
{
    for (CNodeTreeB* c : m_Child)
    {
        CUserTeam* u = static_cast<CUserTeam*>(c);
        u->m_Src = nullptr;
        if (u->CodUserSrc == 0 || u->CodUserSrc == u->CodUser)
            continue;
        CUserTeam* src = Find(u->CodUserSrc);
        if (src == nullptr)
            continue;
        // A source whose own chain leads back to this user would close a circle.
        if (src == u || src->ExistSrc(u))
        {
            PutRootLog(DBString(L"User ") + u->Name + L": source user " + src->Name +
                       L" would close a circle of heirs; the link is cut");
            continue;
        }
        u->m_Src = src;
    }
}

void CUserTeamTab::XMLAddG()
{
    if (m_Parent == nullptr)
        return;
    XMLBind(NewChild(m_Parent->XMLNodeG(), s_TabUserDisp));
}

void CUserTeamTab::XMLCreate()
{
    if (m_Child.empty())
        return;
    XMLAddG();
    for (CNodeTreeB* c : m_Child)
        static_cast<CUserTeam*>(c)->XMLCreate();
}

CUserTeam* CUserTeamTab::Find(const wchar_t* name) const
{
    for (CNodeTreeB* c : m_Child)
        if (static_cast<CUserTeam*>(c)->Name == name)
            return static_cast<CUserTeam*>(c);
    return nullptr;
}

CUserTeam* CUserTeamTab::Find(int cod) const
{
    for (CNodeTreeB* c : m_Child)
        if (static_cast<CUserTeam*>(c)->CodUser == cod)
            return static_cast<CUserTeam*>(c);
    return nullptr;
}

bool CUserTeamTab::Delete(const wchar_t* name)
{
    CUserTeam* u = Find(name);
    if (u == nullptr)
        return false;
    m_Child.Remove(u);
    return true;
}

DBTime CUserTeamTab::LastConnect() const
{
    DBTime last(1990, 1, 1, 0, 0, 0);
    for (CNodeTreeB* c : m_Child)
    {
        const DBTime& t = static_cast<CUserTeam*>(c)->LastConnect;
        if (t.GetTime() > last.GetTime())
            last = t;
    }
    return last;
}

void CUserTeamTab::CopyAccessFromSrc()
{
    for (CNodeTreeB* c : m_Child)
        static_cast<CUserTeam*>(c)->CopyAccessFromSrc();
}

void CUserTeamTab::RemovePunct(int idPunct)
{
    for (CNodeTreeB* c : m_Child)
    {
        CUserTeam* u = static_cast<CUserTeam*>(c);
        for (size_t i = 0; i < u->m_TabProfil.Count(); ++i)
        {
            CProfilP* p = u->m_TabProfil.Profil(i);
            if (CPunctP* room = p->FindPunct(idPunct))
            {
                room->XMLRemoveG();
                p->m_Child.Remove(room);
                p->m_Modify = true;
                // No longer reachable from the profile: nothing else would free it.
                delete room;
            }
        }
    }
}

CNodeB* CUserTeamTab::FindIDTyp(int id, typNode t)
{
    for (CNodeTreeB* c : m_Child)
    {
        CUserTeam* u = static_cast<CUserTeam*>(c);
        if (u->m_IdDB == id && t == nodeUser)
            return u;
        for (CNodeTreeB* k : u->m_Child)
            if (CNodeB* r = k->FindIDTyp(id, t))
                return r;
        if (u->m_TabProfil.m_IdDB == id && t == nodeTabProfil)
            return &u->m_TabProfil;
        for (CNodeTreeB* p : u->m_TabProfil.m_Child)
            if (CNodeB* r = p->FindIDTyp(id, t))
                return r;
    }
    return nullptr;
}

}  // namespace TAVRCloud
