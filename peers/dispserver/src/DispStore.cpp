// The places and lifts of a structure a console saved: new control rooms, streets, houses
// and lifts get database ids as a database would give them, and the lifts' live state
// follows (new lifts standing still, removed ones gone).
#include "DispServer.h"

#include "disp/SendDisp.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct DocFree
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

bool Is(const xmlNode* n, const char* name)
{
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

int IdOf(xmlNode* n)
{
    xmlChar* v = xmlGetProp(n, BAD_CAST "IdDB");
    const int id = v != nullptr ? std::atoi(reinterpret_cast<const char*>(v)) : 0;
    xmlFree(v);
    return id;
}

// The structure's places and lifts (display groups and their icons are not rows of their own).
void Places(xmlNode* parent, std::vector<xmlNode*>& out)
{
    for (xmlNode* c = parent->children; c != nullptr; c = c->next)
    {
        if (Is(c, "DISP") || Is(c, "STREET") || Is(c, "HOME") || Is(c, "LIFT"))
        {
            out.push_back(c);
            if (!Is(c, "LIFT"))
                Places(c, out);
        }
    }
}

// The top-level "PULT" elements of a served document as [begin, end) text ranges.
std::vector<std::pair<size_t, size_t>> Teams(const std::string& text)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t p = text.find("<PULT"); p != std::string::npos; p = text.find("<PULT", p))
    {
        const size_t close = text.find("</PULT>", p);
        if (close == std::string::npos)
            break;
        out.emplace_back(p, close + 7);
        p = close + 7;
    }
    return out;
}

std::string Serialise(xmlNode* n)
{
    xmlBuffer* buf = xmlBufferCreate();
    xmlNodeDump(buf, n->doc, n, 0, 0);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return s;
}

}  // namespace

DBString CDispServer::KeepPlaces(const DBString& text)
{
    const std::string utf8 = text.ToStr();
    Doc doc(xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8", XML_PARSE_NONET));
    xmlNode* team = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (team == nullptr || !Is(team, "PULT"))
        return text;
    std::vector<xmlNode*> places;
    Places(team, places);
    int next = 0;
    for (xmlNode* n : places)
        next = std::max(next, IdOf(n));
    for (const auto& [id, lift] : m_Lifts)
        next = std::max(next, id);
    std::set<int> lifts;
    for (xmlNode* n : places)
    {
        int id = IdOf(n);
        if (id == 0)
        {
            id = ++next;
            xmlSetProp(n, BAD_CAST "IdDB", BAD_CAST std::to_string(id).c_str());
        }
        if (!Is(n, "LIFT"))
            continue;
        lifts.insert(id);
        // The lift groups that hold it decide which users the server tells of it.
        xmlChar* access = xmlGetProp(n, BAD_CAST "Access");
        const unsigned groups = access != nullptr ? static_cast<unsigned>(std::strtoul(reinterpret_cast<const char*>(access), nullptr, 10)) : ~0u;
        xmlFree(access);
        if (m_Lifts.count(id) != 0)
        {
            m_Lifts[id].m_Access = groups;
            continue;
        }
        CDispLift d;
        d.m_IdDB = id;
        xmlChar* name = xmlGetProp(n, BAD_CAST "Name");
        d.m_Address = DBString(name != nullptr ? reinterpret_cast<const char*>(name) : "");
        xmlFree(name);
        d.m_Sost.m_Len = 8;
        d.m_Sost.m_Info.m_Len = 2;
        d.m_Access = groups;
        m_Lifts[id] = d;
        m_LiftOrder.push_back(id);
    }
    // The team's lifts that are no longer in its structure leave the live state.
    const std::string served = m_Scenario.m_Config.ToStr();
    const std::vector<std::pair<size_t, size_t>> teams = Teams(served);
    for (const auto& [begin, end] : teams)
    {
        Doc old(xmlReadMemory(served.data() + begin, static_cast<int>(end - begin), nullptr, "UTF-8",
                              XML_PARSE_NONET));
        xmlNode* root = old ? xmlDocGetRootElement(old.get()) : nullptr;
        if (root == nullptr || IdOf(root) != IdOf(team))
            continue;
        std::vector<xmlNode*> before;
        Places(root, before);
        for (xmlNode* n : before)
            if (Is(n, "LIFT") && lifts.count(IdOf(n)) == 0)
            {
                m_Lifts.erase(IdOf(n));
                std::erase(m_LiftOrder, IdOf(n));
            }
    }
    return DBString(Serialise(team));
}

void CDispServer::KeepChangedLifts(const DBString& text)
{
    const std::string sent = text.ToStr();
    Doc changes(xmlReadMemory(sent.data(), static_cast<int>(sent.size()), nullptr, "UTF-8", XML_PARSE_NONET));
    xmlNode* root = changes ? xmlDocGetRootElement(changes.get()) : nullptr;
    if (root == nullptr) {
        Log("changed lifts not kept: the document does not read");
        return;
    }
    // The sent lifts by database id; their own tables stay out of the document.
    std::vector<xmlNode*> places;
    Places(root, places);
    std::vector<std::pair<int, xmlNode*>> changed;
    for (xmlNode* n : places)
        if (Is(n, "LIFT") && IdOf(n) != 0)
            changed.emplace_back(IdOf(n), n);
    std::string served = m_Scenario.m_Config.ToStr();
    const std::vector<std::pair<size_t, size_t>> teams = Teams(served);
    int kept = 0;
    // From the last team to the first, so that the ranges before stay where they are.
    for (auto t = teams.rbegin(); t != teams.rend(); ++t) {
        const auto [begin, end] = *t;
        Doc team(xmlReadMemory(served.data() + begin, static_cast<int>(end - begin), nullptr, "UTF-8", XML_PARSE_NONET));
        xmlNode* teamRoot = team ? xmlDocGetRootElement(team.get()) : nullptr;
        if (teamRoot == nullptr)
            continue;
        std::vector<xmlNode*> lifts;
        Places(teamRoot, lifts);
        int here = 0;
        for (xmlNode* lift : lifts) {
            if (!Is(lift, "LIFT"))
                continue;
            const int id = IdOf(lift);
            const auto c = std::find_if(changed.begin(), changed.end(), [id](const auto& e) { return e.first == id; });
            if (c == changed.end())
                continue;
            // The sent attributes replace the served ones; the served lift keeps its tables.
            while (lift->properties != nullptr)
                xmlRemoveProp(lift->properties);
            for (xmlAttr* a = c->second->properties; a != nullptr; a = a->next) {
                xmlChar* v = xmlNodeListGetString(changes.get(), a->children, 1);
                xmlSetProp(lift, a->name, v != nullptr ? v : BAD_CAST "");
                xmlFree(v);
            }
            ++here;
        }
        if (here == 0)
            continue;
        served.replace(begin, end - begin, Serialise(teamRoot));
        kept += here;
    }
    if (kept == 0) {
        Log("changed lifts: none of the " + std::to_string(changed.size()) + " sent is served");
        return;
    }
    m_Scenario.m_Config = DBString(served);
    m_Scenario.m_Crc = CSendDisp::CRC32(m_Scenario.m_Config);
    Log("changed lifts kept: " + std::to_string(kept) + " of " + std::to_string(changed.size()));
}
