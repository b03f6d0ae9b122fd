#include "model/Root.h"

#include "base/ErrorXML.h"
#include "model/Lift.h"
#include "model/ParkText.h"
#include "model/Profiles.h"
#include "model/Team.h"
#include "text/StringTable.h"

#include <libxml/parser.h>
#include <malloc.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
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

xmlDoc* ReadText(const std::string& text, const char* url)
{
    if (text.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), url, nullptr, s_ParkedParse);
}

// The parked form of a document's text, or null when the text does not read back into as
// many elements and write out the same again. The check streams over the text instead of
// reading it back into a second tree, which at a large structure was the peak of the
// program's memory. Touches nothing but the text: any thread.
template <class Parked>
std::unique_ptr<Parked> Prepare(const std::string& text, const std::string* url, const park::CTextShape& shape)
{
    if (!park::ReadsBack(text, url ? url->c_str() : nullptr, shape, s_ParkedParse))
        return nullptr;
    auto parked = std::make_unique<Parked>();
    parked->size = text.size();
    if (!park::Compress(text, parked->zip))
        return nullptr;
    parked->hasUrl = url != nullptr;
    if (url != nullptr)
        parked->url = *url;
    return parked;
}

}  // namespace

// A park under way: the text written on the caller's thread, checked on the job's own.
struct CCloudB::CParkJob
{
    const xmlDoc* doc = nullptr;  // the document it was written from
    std::string text;
    std::unique_ptr<CParked> parked;  // null when refused
    std::atomic<bool> done{false};
    std::thread worker;
};

CCloudB::CCloudB() : CNodeTreeB(nullptr) {}

CCloudB::~CCloudB()
{
    if (m_ParkJob && m_ParkJob->worker.joinable())
        m_ParkJob->worker.join();
    if (m_Freeing.joinable())
        m_Freeing.join();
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

bool CCloudB::PlaceElements(std::vector<xmlNode*>& elements)
{
    // Each element holds its place for a moment in the field libxml2 leaves to its users.
    elements = Elements(m_XMLDoc);
    for (size_t i = 0; i < elements.size(); ++i)
        elements[i]->_private = reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1));
    // Every bound node must find its element again: one bound outside the document (never
    // the case when the model is consistent) keeps the document live.
    bool whole = true;
    XMLForEach([&](CNodeB& node) {
        if (node.m_XMLNodeG != nullptr && node.m_XMLNodeG->_private == nullptr)
            whole = false;
    });
    if (!whole)
    {
        for (xmlNode* e : elements)
            e->_private = nullptr;
        elements.clear();
    }
    return whole;
}

void CCloudB::ParkAs(std::unique_ptr<CParked> parked, std::vector<xmlNode*>& elements)
{
    XMLForEach([&](CNodeB& n) {
        if (n.m_XMLNodeG != nullptr)
        {
            n.m_XMLPlace = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(n.m_XMLNodeG->_private));
            n.m_XMLNodeG = nullptr;
        }
    });
    elements.clear();
    xmlDoc* doc = m_XMLDoc;
    m_XMLDoc = nullptr;
    m_Parked = std::move(parked);
    if (m_Freeing.joinable())
        m_Freeing.join();
    m_Freeing = std::thread([doc] {
        xmlFreeDoc(doc);
        malloc_trim(0);
    });
}

bool CCloudB::XMLPark()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    std::vector<xmlNode*> elements;
    if (m_XMLDoc == nullptr || m_Parked != nullptr || !PlaceElements(elements))
        return false;
    const std::string url = m_XMLDoc->URL ? reinterpret_cast<const char*>(m_XMLDoc->URL) : "";
    auto parked = Prepare<CParked>(park::DumpText(m_XMLDoc), m_XMLDoc->URL ? &url : nullptr,
                                   park::CTextShape::Of(m_XMLDoc));
    if (!parked)
    {
        for (xmlNode* e : elements)
            e->_private = nullptr;
        return false;
    }
    ParkAs(std::move(parked), elements);
    return true;
}

CCloudB::ParkStep CCloudB::XMLParkStep()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Parked != nullptr)
        return ParkStep::parked;
    if (m_ParkJob != nullptr)
    {
        if (!m_ParkJob->done.load(std::memory_order_acquire))
            return ParkStep::working;
        m_ParkJob->worker.join();
        std::unique_ptr<CParkJob> job = std::move(m_ParkJob);
        if (job->doc == m_XMLDoc && m_XMLDoc != nullptr)
        {
            if (!job->parked)
                return ParkStep::refused;
            // Parked only as the text that was checked: an edit since starts over.
            std::vector<xmlNode*> elements;
            if (park::WritesAs(m_XMLDoc, job->text))
            {
                if (!PlaceElements(elements))
                    return ParkStep::refused;
                ParkAs(std::move(job->parked), elements);
                return ParkStep::parked;
            }
        }
    }
    if (m_XMLDoc == nullptr)
        return ParkStep::none;
    auto job = std::make_unique<CParkJob>();
    job->doc = m_XMLDoc;
    job->text = park::DumpText(m_XMLDoc);
    const bool hasUrl = m_XMLDoc->URL != nullptr;
    const std::string url = hasUrl ? reinterpret_cast<const char*>(m_XMLDoc->URL) : "";
    CParkJob* j = job.get();
    job->worker = std::thread([j, url, hasUrl, shape = park::CTextShape::Of(m_XMLDoc)] {
        j->parked = Prepare<CParked>(j->text, hasUrl ? &url : nullptr, shape);
        j->done.store(true, std::memory_order_release);
    });
    m_ParkJob = std::move(job);
    return ParkStep::working;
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
    XMLWoken();
}

bool CCloudB::XMLBoundToPlace(CNodeB& n)
{
    if (n.m_XMLNodeG == nullptr)
        return true;
    const auto place = reinterpret_cast<uintptr_t>(n.m_XMLNodeG->_private);
    if (place == 0 || place > UINT32_MAX)
        return false;
    n.m_XMLPlace = static_cast<uint32_t>(place);
    n.m_XMLNodeG = nullptr;
    return true;
}

void CCloudB::XMLAdoptParked(std::vector<unsigned char> zip, size_t size)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto parked = std::make_unique<CParked>();
    parked->zip = std::move(zip);
    parked->size = size;
    m_Parked = std::move(parked);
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
    CNodeNames names(m_Child);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (c->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(c->name), CTeamB::s_Pult))
            continue;
        std::unique_ptr<CTeamB> team(CreateTeam());
        team->XMLLoadG(c);
        if (names.Has(team->m_Name.c_str()))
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
