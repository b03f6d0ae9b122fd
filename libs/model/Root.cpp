#include "model/Root.h"

#include "base/ErrorXML.h"
#include "model/Lift.h"
#include "model/Profiles.h"
#include "model/Team.h"
#include "text/StringTable.h"

#include <libxml/parser.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace TAVRCloud {

// A parked document: its text (as libxml2 writes it, without formatting), compressed.
struct CCloudB::CParked
{
    std::vector<unsigned char> zip;
    size_t size = 0;  // of the text
    std::string url;  // the document's own name, if it had one
    bool hasUrl = false;
};

namespace {

// What reading back a parked document allows: our own text, so no network, no limits.
constexpr int s_ParkedParse = XML_PARSE_OLD10 | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Calls f for every element below `first` and its siblings, in document order.
template <class F>
void ForElements(xmlNode* first, F& f)
{
    for (xmlNode* n = first; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
        {
            f(n);
            ForElements(n->children, f);
        }
}

std::vector<xmlNode*> Elements(xmlDoc* doc)
{
    std::vector<xmlNode*> all;
    auto add = [&all](xmlNode* e) { all.push_back(e); };
    ForElements(doc->children, add);
    return all;
}

std::string DumpText(xmlDoc* doc)
{
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &mem, &size);
    std::string text(mem ? reinterpret_cast<const char*>(mem) : "", mem && size > 0 ? static_cast<size_t>(size) : 0);
    xmlFree(mem);
    return text;
}

xmlDoc* ReadText(const std::string& text, const char* url)
{
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), url, nullptr, s_ParkedParse);
}

}  // namespace

CCloudB::CCloudB() : CNodeTreeB(nullptr) {}

CCloudB::~CCloudB()
{
    FreeDocument();
    // Delete the teams while the root is still whole: lifts look at it when they go.
    m_Child.Clear();
}

CTeamB* CCloudB::Team(size_t i) const
{
    return static_cast<CTeamB*>(m_Child[i]);
}

CLiftB* CCloudB::ForLifts(const std::function<bool(CLiftB*)>& f) const
{
    for (CNodeTreeB* team : m_Child)
        for (CNodeTreeB* room : team->m_Child)
            for (CNodeTreeB* street : room->m_Child)
                for (CNodeTreeB* house : street->m_Child)
                    for (CNodeTreeB* node : house->m_Child)
                        if (auto* lift = static_cast<CLiftB*>(node); f(lift))
                            return lift;
    return nullptr;
}

void CCloudB::GetKeys(std::map<CKeySys, int>& keys) const
{
    keys.clear();
    ForLifts([&](CLiftB* lift) {
        if (!lift->m_Key.IsEmpty())
            ++keys[lift->m_Key];
        return false;
    });
}

CLiftB* CCloudB::FindIdentLU(int node) const
{
    return ForLifts([node](CLiftB* lift) { return lift->m_Ident.GetNode() == node; });
}

CTeamB* CCloudB::CreateTeam()
{
    return new CTeamB(this);
}

CProfilP* CCloudB::CreateProfil(CTabProfilP* table)
{
    return new CProfilP(table);
}

void CCloudB::Clear()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CNodeTreeB::Clear();
}

void CCloudB::FreeDocument()
{
    // Nothing may stay bound to elements of the document that goes.
    XMLUnbind();
    m_Parked.reset();
    if (m_XMLDoc != nullptr)
    {
        xmlFreeDoc(m_XMLDoc);
        m_XMLDoc = nullptr;
        malloc_trim(0);
    }
}

void CCloudB::XMLRelease()
{
    FreeDocument();
}

bool CCloudB::XMLPark()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_XMLDoc == nullptr || m_Parked != nullptr)
        return false;
    std::unordered_map<const xmlNode*, uint32_t> place;
    {
        uint32_t n = 0;
        auto number = [&](xmlNode* e) { place.emplace(e, ++n); };
        ForElements(m_XMLDoc->children, number);
    }
    // Every bound node must find its element again: one bound outside the document (never
    // the case when the model is consistent) keeps the document live.
    bool whole = true;
    XMLForEach([&](CNodeB& n) {
        if (n.m_XMLNodeG != nullptr && place.find(n.m_XMLNodeG) == place.end())
            whole = false;
    });
    if (!whole)
        return false;
    const std::string text = DumpText(m_XMLDoc);
    const char* url = m_XMLDoc->URL ? reinterpret_cast<const char*>(m_XMLDoc->URL) : nullptr;
    // The text must read back into the same elements and write out the same again, or
    // the document stays as it is.
    {
        std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> back(ReadText(text, url), xmlFreeDoc);
        if (!back || Elements(back.get()).size() != place.size() || DumpText(back.get()) != text)
            return false;
    }
    auto parked = std::make_unique<CParked>();
    parked->size = text.size();
    uLongf zipped = compressBound(static_cast<uLong>(text.size()));
    parked->zip.resize(zipped);
    if (compress2(parked->zip.data(), &zipped, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_SPEED) != Z_OK)
        return false;
    parked->zip.resize(zipped);
    parked->zip.shrink_to_fit();
    parked->hasUrl = url != nullptr;
    if (url != nullptr)
        parked->url = url;
    XMLForEach([&](CNodeB& n) {
        if (n.m_XMLNodeG != nullptr)
        {
            n.m_XMLPlace = place[n.m_XMLNodeG];
            n.m_XMLNodeG = nullptr;
        }
    });
    xmlFreeDoc(m_XMLDoc);
    m_XMLDoc = nullptr;
    m_Parked = std::move(parked);
    malloc_trim(0);
    return true;
}

void CCloudB::XMLWake()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_XMLDoc != nullptr || m_Parked == nullptr)
        return;
    std::unique_ptr<CParked> parked = std::move(m_Parked);
    std::string text(parked->size, '\0');
    uLongf size = static_cast<uLongf>(parked->size);
    xmlDoc* doc = nullptr;
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &size, parked->zip.data(),
                   static_cast<uLong>(parked->zip.size())) == Z_OK &&
        size == parked->size)
        doc = ReadText(text, parked->hasUrl ? parked->url.c_str() : nullptr);
    parked.reset();
    text = std::string();
    if (doc == nullptr)
    {
        // Never the case for a text that was read back before it was parked.
        XMLUnbind();
        PutLog(L"Error XML: the parked structure document could not be read back", false);
        return;
    }
    const std::vector<xmlNode*> elements = Elements(doc);
    m_XMLDoc = doc;
    XMLForEach([&](CNodeB& n) {
        if (n.m_XMLPlace != 0)
        {
            n.m_XMLNodeG = n.m_XMLPlace <= elements.size() ? elements[n.m_XMLPlace - 1] : nullptr;
            n.m_XMLPlace = 0;
        }
    });
}

size_t CCloudB::XMLParkedSize() const
{
    return m_Parked ? m_Parked->zip.size() : 0;
}

void CCloudB::XMLLoadStr(const char* text)
{
    FreeDocument();
    if (text != nullptr)
        m_XMLDoc = xmlReadMemory(text, static_cast<int>(std::strlen(text)), nullptr, nullptr, XML_PARSE_OLD10);
    if (m_XMLDoc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    for (xmlNode* n = m_XMLDoc->children; n != nullptr; n = n->next)
    {
        if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), s_Cloud) == 0)
        {
            size_t before = m_Child.size();
            try
            {
                XMLLoadG(n);
            }
            catch (...)
            {
                // A node that cannot be loaded fails the whole load: drop what it added.
                while (m_Child.size() > before)
                {
                    CNodeTreeB* t = m_Child.back();
                    m_Child.pop_back();
                    delete t;
                }
                FreeDocument();
                throw;
            }
            break;
        }
    }
}

void CCloudB::XMLAddG()
{
    xmlNode* e = nullptr;
    if (m_Parent != nullptr)
        e = m_Parent->XMLNodeG() ? xmlNewChild(m_Parent->XMLNodeG(), nullptr, BAD_CAST s_Cloud, nullptr) : nullptr;
    else if (m_XMLDoc != nullptr)
        e = xmlNewDocNode(m_XMLDoc, nullptr, BAD_CAST s_Cloud, nullptr);
    if (e == nullptr)
        throw ErrorXML(ERRXML_APPEND, s_Cloud);
    XMLBind(e);
    XMLUpdateG();
}

void CCloudB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (c->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(c->name), CTeamB::s_Pult))
            continue;
        std::unique_ptr<CTeamB> team(CreateTeam());
        team->XMLLoadG(c);
        if (m_Child.Find(team->m_Name.c_str()) != nullptr)
            PutLog((team->m_Name + _S_(42072)).c_str(), false);
        m_Child.push_back(team.release());
    }
    m_IdDB = XMLLoadInteger(e, s_Cloud, s_IdDB, 0);
}

void CCloudB::XMLUpdateG()
{
    XMLUpdateInteger(XMLNodeG(), m_IdDB, s_Cloud, s_IdDB, false);
}

void CCloudB::XMLCreate()
{
    FreeDocument();
    m_XMLDoc = xmlNewDoc(BAD_CAST "1.0");
    if (m_XMLDoc == nullptr)
        throw ErrorXML(ERRXML_CREATE);
    XMLAddG();
    try
    {
        for (CNodeTreeB* t : m_Child)
            static_cast<CTeamB*>(t)->XMLCreate();
    }
    catch (...)
    {
        // The document keeps what was added before the failure.
        xmlDocSetRootElement(m_XMLDoc, XMLNodeG());
        throw;
    }
    xmlDocSetRootElement(m_XMLDoc, XMLNodeG());
}

}  // namespace TAVRCloud
