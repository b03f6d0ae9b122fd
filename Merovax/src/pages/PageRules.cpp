#include "pages/PageRules.h"

#include "documents/Cloud.h"
#include "documents/Units.h"
#include "documents/XmlDoc.h"

#include "base/NodeXML.h"

#include "model/Root.h"
#include "model/Team.h"
#include "model/Users.h"

#include <libxml/parser.h>

#include <climits>
#include <cwctype>
#include <memory>

namespace {

bool InPort(int v) { return v >= 5000 && v <= 65534; }
bool ZeroOrPort(int v) { return v == 0 || InPort(v); }

CPageCheck Text(unsigned short id)
{
    CPageCheck c;
    c.text = id;
    return c;
}

}  // namespace

// ---- network ---------------------------------------------------------------------------------

CPageCheck CNetRules::Check(const CNetPorts& p)
{
    if (!InPort(p.lu))
        return Text(10427);
    if (!ZeroOrPort(p.voice))
        return Text(10428);
    if (!ZeroOrPort(p.sipTest))
        return Text(10429);
    if (!InPort(p.hubrikUdp))
        return Text(10430);
    if (!ZeroOrPort(p.hubrikTcp))
        return Text(10431);
    if (p.ident < 10000000 || p.ident > 16711678)
        return Text(10432);
    // The pairs in the order they are reported; a port of 0 is unset and clashes with none.
    const std::pair<int, int> pairs[] = {
        {p.hubrikUdp, p.lu}, {p.hubrikUdp, p.voice}, {p.hubrikUdp, p.sipTest}, {p.hubrikUdp, p.drv},
        {p.lu, p.voice},     {p.lu, p.drv},          {p.lu, p.sipTest},        {p.voice, p.sipTest},
        {p.voice, p.drv},    {p.drv, p.sipTest},
    };
    for (const auto& [a, b] : pairs)
        if (a != 0 && a == b)
        {
            CPageCheck c = Text(10496);
            c.port = a;
            return c;
        }
    return {};
}

// ---- notifications, OPC UA, web, debugging, SIP ----------------------------------------------

unsigned short CAlertRules::Check(bool email, const wxString& smtp, const wxString& box, int port, bool sip,
                                  int delay)
{
    if (email)
    {
        if (smtp.empty())
            return 10310;
        if (box.empty())
            return 10311;
        if (port < 1 || port > 65534)
            return 10312;
    }
    if (sip && (delay < 0 || delay > 240))
        return 10076;
    return 0;
}

unsigned short COpcRules::Check(bool enable, const wxString& url, const wxString& name, int mode,
                                const wxString& password)
{
    if (!enable)
        return 0;
    if (url.empty())
        return 10474;
    if (name.empty())
        return 10475;
    if (mode == 1 && password.empty())
        return 10476;
    return 0;
}

unsigned short CWebRules::Check(bool useHttp, int http, int https)
{
    if (!useHttp)
        return 0;
    if (http < 1 || http > 65534 || https < 1 || https > 65534)
        return 10469;
    return 0;
}

std::vector<unsigned short> CDebugRules::Notices(bool detail, int levelSQL)
{
    std::vector<unsigned short> out;
    if (detail)
        out.push_back(10326);
    if (levelSQL != 0)
        out.push_back(10327);
    return out;
}

CPageCheck CSipRules::Check(int wait, int duration)
{
    CPageCheck c;
    if (wait != 0 && (wait < 30 || wait > 120))
    {
        c.text = 10067;
        c.low = 30;
        c.high = 120;
    }
    else if (duration != 0 && (duration < 180 || duration > 360))
    {
        c.text = 10068;
        c.low = 180;
        c.high = 360;
    }
    return c;
}

// ---- unit keys -------------------------------------------------------------------------------

bool CKeyRules::Strong(const wxString& key)
{
    if (key.length() < 8)
        return false;
    bool letter = false;
    bool digit = false;
    bool twice = false;  // the previous character equalled its predecessor
    for (size_t i = 0; i < key.length(); ++i)
    {
        const wchar_t c = key[i];
        if (std::iswalpha(static_cast<wint_t>(c)))
            letter = true;
        if (c >= L'0' && c <= L'9')
            digit = true;
        if (i > 0 && c == static_cast<wchar_t>(key[i - 1]))
        {
            if (twice)
                return false;
            twice = true;
        }
        else
            twice = false;
    }
    return letter && digit;
}

CPageCheck CKeyRules::Contr(const TAVRDomain::CDomainCFG& doc, TAVRDomain::CDomainKey& entry, bool edit,
                            const wxString& key, const wxString& repeat, const wxString& name, int weight,
                            bool useCloud)
{
    if (name.empty())
        return Text(10347);
    const bool keep = edit && key == s_KeyPlace && repeat == s_RepeatPlace;
    if (!keep)
    {
        if (key.empty())
            return Text(10338);
        if (key != repeat)
            return Text(10348);
        CKeySys derived;
        derived.Create(key.wc_str());
        if (TAVRDomain::CDomainKey* other = doc.FindKey(derived); other != nullptr && other != &entry)
        {
            CPageCheck c = Text(10350);
            c.suffix = " \"" + wxString(other->Note.c_str()) + "\"";
            return c;
        }
        entry.m_Key = derived;
    }
    if (TAVRDomain::CDomainKey* other = doc.FindNote(name.wc_str()); other != nullptr && other != &entry)
        return Text(10351);
    entry.Weight = weight;
    entry.Note = DBString(name.wc_str());
    entry.UseCloud = useCloud;
    return {};
}

std::wstring CKeyImport::Prefix(const std::tm& t)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"Key%02d%02d%02d%02d%02d%02d_", t.tm_year + 1900 - 2000, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string CMenuFiles::ReadText(std::FILE* f, const std::string& path)
{
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size < 0 || std::fread(bytes.data(), 1, bytes.size(), f) < bytes.size())
    {
        ErrorXML e(("Error read: " + path).c_str());
        e.m_Code = 0;
        throw e;
    }
    return std::string(bytes.c_str());
}

void CMenuFiles::LoadTeam(CCloud& cloud, const std::string& structFile, const std::string& usersFile)
{
    cloud.XMLLoadDispStructFile(structFile.c_str());
    if (usersFile.empty())
        return;
    cloud.XMLRelease();
    cloud.XMLLoadDispUserFile(usersFile.c_str());
}

std::string CMenuFiles::TeamText(CCloud& cloud, const DBString& name)
{
    TAVRCloud::CTeamB* team = cloud.Team(0);
    team->m_Name = name;
    team->Language = TAVRCloud::TeamA::langRussian;
    cloud.XMLRelease();
    cloud.XMLCreate();
    std::string text;
    cloud.XMLStr(text);
    return text;
}

bool CMenuFiles::HoldsUnits(const std::string& sent, const std::string& read)
{
    Unit7Array imported;
    imported.XMLLoadUnit(sent);
    Unit7Array server;
    server.XMLLoadUnit(read);
    for (const Unit7* u : imported)
        if (server.FindUnit(u->Ident.GetNode()) == nullptr)
            return false;
    return true;
}

std::map<CKeySys, int> CMenuFiles::NewKeys(const CCloud& cloud, const TAVRDomain::CDomainCFG& doc)
{
    std::map<CKeySys, int> keys;
    cloud.GetKeys(keys);
    for (size_t i = 0; i < doc.KeyCount() && !keys.empty(); ++i)
        keys.erase(doc.Key(i)->m_Key);
    return keys;
}

CKeyImport::Result CKeyImport::Add(TAVRDomain::CDomainCFG& doc, std::map<CKeySys, int> keys,
                                   const std::wstring& prefix)
{
    Result r;
    if (keys.empty())
        return r;
    for (auto it = keys.begin(); it != keys.end();)
        it = doc.FindKey(it->first) ? keys.erase(it) : std::next(it);
    if (keys.empty())
    {
        r.result = resNoNew;
        return r;
    }
    r.result = resAdded;
    for (const auto& [key, uses] : keys)
    {
        auto entry = std::make_unique<TAVRDomain::CDomainKey>(&doc);
        entry->m_Key = key;
        entry->Weight = uses;
        bool named = false;
        for (int n = 1; n <= 9999 && !named; ++n)
        {
            wchar_t number[8];
            std::swprintf(number, 8, L"%03d", n);
            const std::wstring name = prefix + number;
            if (doc.FindNote(name.c_str()) == nullptr)
            {
                entry->Note = DBString(name);
                named = true;
            }
        }
        if (!named)
        {
            r.tooMany = true;
            break;
        }
        entry->XMLAdd();
        doc.m_Child.push_back(entry.release());
        ++r.count;
    }
    return r;
}

// ---- teams and users -------------------------------------------------------------------------

unsigned short CTeamRules::Check(const TAVRCloud::CCloudB& cloud, const TAVRCloud::CTeamB* team, bool edit,
                                 const wxString& name)
{
    const bool renamed = !edit || team == nullptr || name != wxString(team->m_Name.c_str());
    if (renamed && !name.empty() && cloud.m_Child.Find(name.wc_str()) != nullptr)
        return 10463;
    if (name.empty())
        return 10464;
    return 0;
}

wxString CUserRules::BadChars(const wxString& password)
{
    wxString bad;
    for (wxUniChar c : password)
        if (c.GetValue() < 33 || c.GetValue() > 126)
            bad += c;
    return bad;
}

unsigned short CUserRules::Duplicate(const TAVRCloud::CUserTeam& user, bool edit, const wxString& name)
{
    if (name.empty())
        return 0;
    if (edit && name == wxString(user.Name.c_str()))
        return 0;
    const TAVRCloud::CUserTeamTab* table = user.Table();
    return table != nullptr && table->Find(name.wc_str()) != nullptr ? 10454 : 0;
}

CPageCheck CUserRules::Contr(bool edit, const wxString& name, const wxString& password, const wxString& repeat,
                             bool& keepPassword)
{
    keepPassword = false;
    if (name.empty())
        return Text(10455);
    if (edit && password == s_PassPlace && repeat == s_RepeatPlace)
    {
        keepPassword = true;
        return {};
    }
    if (password.empty())
        return Text(10456);
    if (password != repeat)
        return Text(10457);
    const wxString bad = BadChars(password);
    if (!bad.empty())
    {
        CPageCheck c = Text(10479);
        c.suffix = bad;
        return c;
    }
    return {};
}

void CUserRules::Store(TAVRCloud::CUserTeam& user, const wxString& name, const wxString& note, bool admin,
                       bool blocked, bool keepPassword, const wxString& password)
{
    if (!keepPassword)
        user.PassWd = DBString(password.wc_str());
    user.Name = DBString(name.wc_str());
    user.m_Name = user.Name;
    user.Comment = DBString(note.wc_str());
    using U = TAVRCloud::UserA;
    user.Flags = (user.Flags & ~(U::flagAdmin | U::flagLocked)) | (admin ? U::flagAdmin : 0) |
                 (blocked ? U::flagLocked : 0);
}

// ---- allowed addresses -----------------------------------------------------------------------

CPageCheck CIPRules::Check(const TAVRDomain::CDomainCFG& doc, const TAVRDomain::CPermissibleIP* entry,
                           const in6_addr& addr, int prefix)
{
    if (TAVRDomain::CPermissibleIP::StoredPrefix(addr, prefix) < 0)
    {
        CPageCheck c = Text(10080);
        c.low = 1;
        c.high = TAVRDomain::CPermissibleIP::IsMapped(addr) ? 32 : 128;
        return c;
    }
    if (TAVRDomain::CPermissibleIP* other = doc.FindIP(addr); other != nullptr && other != entry)
        return Text(10078);
    return {};
}

// ---- connections -----------------------------------------------------------------------------

std::vector<CConnRow> CConnRules::Parse(const std::string& text, std::vector<DBString>* refused)
{
    static const char* const names[CConnRow::s_Columns] = {"Team", "Name", "Profil", "Typ", "Begin", "NetAddr", "ID"};
    MerovaxXml::DocHolder doc;
    doc.d = xmlReadDoc(reinterpret_cast<const xmlChar*>(text.c_str()), nullptr, nullptr, XML_PARSE_OLD10);
    if (doc.d == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    auto attr = [](xmlNode* e, const char* name) {
        wxString value;
        if (xmlChar* v = xmlGetProp(e, reinterpret_cast<const xmlChar*>(name)))
        {
            value = wxString::FromUTF8(reinterpret_cast<const char*>(v));
            xmlFree(v);
        }
        return value.Trim(true).Trim(false);
    };
    auto is = [](xmlNode* n, const char* name) {
        return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
    };
    std::vector<CConnRow> rows;
    for (xmlNode* top = doc.d->children; top != nullptr; top = top->next)
    {
        if (!is(top, "Clients"))
            continue;
        for (xmlNode* c = top->children; c != nullptr; c = c->next)
        {
            if (!is(c, "Cli"))
                continue;
            CConnRow row;
            for (int i = 0; i < CConnRow::s_Columns; ++i)
                row.col[i] = attr(c, names[i]);
            // A code that is no number is told and the row cannot be dropped: a reader of
            // its leading digits would drop another connection.
            DBString words;
            xmlChar* code = xmlGetProp(c, reinterpret_cast<const xmlChar*>("CodConn"));
            if (!TAVRCloud::CNodeXML::NumberOf(reinterpret_cast<const char*>(code), "Cli", "CodConn", 0LL, LLONG_MAX,
                                               0LL, row.code, &words) &&
                refused != nullptr)
                refused->push_back(words);
            xmlFree(code);
            rows.push_back(row);
        }
    }
    return rows;
}

std::string CConnRules::DelBody(long long code)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DelConnection Cod=\"" + std::to_string(code) + "\"/>";
}

// ---- SIP test call ---------------------------------------------------------------------------

unsigned short CTestSIPRules::Check(bool modified, int udpTestSip, int way, const wxString& dst,
                                    const wxString& src, const wxString& account, const wxString& password)
{
    if (modified)
        return 10435;
    if (udpTestSip == 0)
        return 10436;
    if (dst.empty())
        return 10437;
    if (way == 1)
    {
        if (src.empty())
            return 10438;
        if (account.empty())
            return 10439;
        if (password.empty())
            return 10440;
    }
    if (way == 2 && src.empty())
        return 10438;
    return 0;
}

std::string CTestSIPRules::Request(const wxString& dst, const wxString& src, const wxString& login,
                                   const wxString& password)
{
    MerovaxXml::DocHolder doc;
    doc.d = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (doc.d == nullptr)
        throw ErrorXML(ERRXML_CREATE);
    xmlNode* root = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("TestSIP"));
    if (root == nullptr)
        throw ErrorXML(ERRXML_APPEND, "TestSIP");
    xmlDocSetRootElement(doc.d, root);
    const std::pair<const char*, const wxString*> attrs[] = {
        {"Dst", &dst}, {"Src", &src}, {"Login", &login}, {"Passwd", &password}};
    for (const auto& [name, value] : attrs)
        if (!value->empty() && xmlNewProp(root, reinterpret_cast<const xmlChar*>(name),
                                          reinterpret_cast<const xmlChar*>(value->utf8_str().data())) == nullptr)
            throw ErrorXML(ERRXML_APPEND, "TestSIP", name);
    std::string text;
    MerovaxXml::ToString(doc.d, root, text);
    return text;
}
