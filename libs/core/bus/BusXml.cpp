// The bus-structure document: root "Disp", then Pult / Um / Slot and the slot's tables
// (TabLinkNet / LinkNet, TabLinkVUV / LinkVUV, TabDev / Dev). Every node keeps its own
// element so an editor can rewrite, add or drop one node without rebuilding the document.

#include <malloc.h>

#include <cstring>
#include <utility>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/NodeXML.h"
#include "base/XmlErrors.h"
#include "bus/Disp.h"

namespace {

using X = TAVRCloud::CNodeXML;

constexpr int ParseOptions = XML_PARSE_OLD10;
constexpr const char* FallbackText = "<?xml version=\"1.0\"?><Disp> </Disp>";

bool IsElement(const xmlNode* n, const char* name)
{
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST name) == 0;
}

xmlNode* NewChild(xmlNode* parent, const char* name)
{
    xmlNode* e = parent != nullptr ? xmlNewChild(parent, nullptr, BAD_CAST name, nullptr) : nullptr;
    if (e == nullptr)
        throw ErrorXML(ERRXML_APPEND, name);
    return e;
}

void Unlink(xmlNode*& e)
{
    if (e == nullptr)
        return;
    xmlUnlinkNode(e);
    xmlFreeNode(e);
    e = nullptr;
}

void LogDup(CDisp* disp, const DBString& text)
{
    if (disp != nullptr)
        disp->PutLog(text.c_str(), true);
}

// A node whose element went away with its parent's (or with the document) must not keep
// pointing into freed memory: forget the elements of the whole subtree.
void Forget(CSlot& s)
{
    s.m_pElem = nullptr;
    s.m_TabLinkNet.m_pElem = nullptr;
    for (auto& l : s.m_TabLinkNet)
        l->m_pElem = nullptr;
    s.m_TabLinkVUV.m_pElem = nullptr;
    for (auto& l : s.m_TabLinkVUV)
        l->m_pElem = nullptr;
    s.m_TabDev.m_pElem = nullptr;
    for (auto& d : s.m_TabDev)
        d->m_pElem = nullptr;
}

void Forget(CUM& u)
{
    u.m_pElem = nullptr;
    for (auto& s : u.m_TabSlot)
        Forget(*s);
}

void Forget(CPult& p)
{
    p.m_pElem = nullptr;
    for (auto& u : p.m_TabUM)
        Forget(*u);
}

CDisp* DispOf(const CSlot* s)
{
    return s != nullptr ? s->Disp() : nullptr;
}

CDisp* DispOf(const CUM* um)
{
    return um != nullptr && um->m_pPult != nullptr ? um->m_pPult->m_pDisp : nullptr;
}

// Subnet, unit, slot and device numbers each travel as one byte of a bus address: a number
// past its byte would address another node, so it is refused with a word on the driver's
// log and read as 0 (the attribute's absent value), never cut to its low byte.
int LoadByte(xmlNode* element, const char* name, const char* attribute, CDisp* disp)
{
    int v = 0;
    DBString words;
    if (!X::XMLLoadNumber(element, name, attribute, 0, 255, 0, v, &words) && disp != nullptr)
        disp->PutLog(words.c_str(), true);
    return v;
}

}  // namespace

// ---- CDisp ----

void CDisp::TakeDoc(xmlDoc* doc)
{
    // A document of another kind would load as an empty structure that cannot even be
    // saved (there is no element of the structure): it is refused here, and the
    // structure held so far stays as it was.
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || !IsElement(root, "Disp"))
    {
        xmlFreeDoc(doc);
        throw ErrorXML(ERRXML_READ, "Disp");
    }
    XMLRelease();  // a document still held is freed, not leaked
    m_pDoc = doc;
    XMLLoad();
}

void CDisp::PutXmlErrors(const CXmlErrorCapture& capture)
{
    for (const DBString& line : capture.Lines())
        PutLog(line.c_str(), false);
}

void CDisp::XMLLoadFile(const char* path)
{
    xmlDoc* doc = nullptr;
    {
        CXmlErrorCapture capture;
        doc = path != nullptr ? xmlReadFile(path, nullptr, ParseOptions) : nullptr;
        if (doc == nullptr)
            doc = xmlReadDoc(BAD_CAST FallbackText, nullptr, nullptr, ParseOptions);
        PutXmlErrors(capture);
    }
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    TakeDoc(doc);
}

void CDisp::XMLLoadStr(const char* text)
{
    xmlDoc* doc = nullptr;
    {
        CXmlErrorCapture capture;
        doc = text != nullptr ? xmlReadDoc(BAD_CAST text, nullptr, nullptr, ParseOptions) : nullptr;
        PutXmlErrors(capture);
    }
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    TakeDoc(doc);
}

void CDisp::XMLLoad()
{
    m_TabPult.Clear();
    m_pElem = nullptr;
    if (m_pDoc == nullptr)
        return;
    for (xmlNode* n = m_pDoc->children; n != nullptr; n = n->next)
        if (IsElement(n, "Disp"))
        {
            XMLLoad(n);
            return;
        }
}

void CDisp::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    m_Number = X::XMLLoadInteger(element, "Disp", "Number", 0);
    m_Name = X::XMLLoadString(element, "Disp", "Name", true);
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (!IsElement(c, "Pult"))
            continue;
        auto pult = std::make_unique<CPult>(0);
        pult->m_pDisp = this;
        pult->XMLLoad(c);
        if (!m_TabPult.Insert(pult))
        {
            DBString t;
            t.Format(L"Subnet %d already exist in structure", pult->m_Number);
            PutLog(t.c_str(), true);
        }
    }
}

void CDisp::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
    for (auto& p : m_TabPult)
        p->XMLPostLoad();
}

void CDisp::XMLAdd()
{
    if (m_pDoc == nullptr)
        m_pDoc = xmlNewDoc(BAD_CAST "1.0");
    xmlNode* e = m_pDoc != nullptr ? xmlNewDocNode(m_pDoc, nullptr, BAD_CAST "Disp", nullptr) : nullptr;
    if (e == nullptr)
        throw ErrorXML(ERRXML_APPEND, "Disp");
    if (xmlDocGetRootElement(m_pDoc) == nullptr)
        xmlDocSetRootElement(m_pDoc, e);
    m_pElem = e;
    XMLUpdate();
}

void CDisp::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_Number, "Disp", "Number", false);
    X::XMLUpdateString(m_pElem, m_Name, "Disp", "Name");
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CDisp::XMLSaveFile(const char* path, bool)
{
    if (m_pDoc == nullptr || m_pElem == nullptr || path == nullptr)
        throw ErrorXML(ERRXML_SAVE);
    if (xmlDocGetRootElement(m_pDoc) != m_pElem)
    {
        xmlNode* old = xmlDocSetRootElement(m_pDoc, m_pElem);
        if (old != nullptr && old != m_pElem)
            xmlFreeNode(old);
    }
    if (const int error = XMLSaveDocFile(m_pDoc, path))
        throw SaveError(path, error);
    ClearModify();
}

void CDisp::XMLSaveStr(std::string& text)
{
    text.clear();
    if (m_pDoc == nullptr || m_pElem == nullptr)
        throw ErrorXML(ERRXML_SAVE);
    if (xmlDocGetRootElement(m_pDoc) != m_pElem)
    {
        xmlNode* old = xmlDocSetRootElement(m_pDoc, m_pElem);
        if (old != nullptr && old != m_pElem)
            xmlFreeNode(old);
    }
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(m_pDoc, &mem, &size, "utf-8", 0);
    if (mem != nullptr)
    {
        text.assign(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
        xmlFree(mem);
    }
}

void CDisp::XMLRelease()
{
    if (m_pDoc == nullptr)
        return;
    m_pElem = nullptr;
    for (auto& p : m_TabPult)
        Forget(*p);
    xmlFreeDoc(m_pDoc);
    m_pDoc = nullptr;
    malloc_trim(0);
}

// ---- CPult ----

void CPult::XMLRemove()
{
    xmlNode* e = m_pElem;
    Forget(*this);
    Unlink(e);
}

void CPult::XMLAdd()
{
    if (m_pDisp == nullptr)
        return;
    m_pElem = NewChild(m_pDisp->m_pElem, "Pult");
    XMLUpdate();
}

void CPult::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_Number, "Pult", "Number", false);
    X::XMLUpdateString(m_pElem, m_Name, "Pult", "Name");
    X::XMLUpdateBool(m_pElem, m_Default, "Pult", "Default", false);
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CPult::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    m_Number = LoadByte(element, "Pult", "Number", m_pDisp);
    m_Name = X::XMLLoadString(element, "Pult", "Name", true);
    m_Default = X::XMLLoadInteger(element, "Pult", "Default", 0) != 0;
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (!IsElement(c, "Um"))
            continue;
        auto um = std::make_unique<CUM>(0, this);
        um->XMLLoad(c);
        if (!m_TabUM.Insert(um))
        {
            DBString t;
            t.Format(L"UM %d already exist in subnet %d", um->m_Number, m_Number);
            LogDup(m_pDisp, t);
        }
    }
}

void CPult::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
    for (auto& u : m_TabUM)
        u->XMLPostLoad();
}

// ---- CUM ----

void CUM::XMLRemove()
{
    xmlNode* e = m_pElem;
    Forget(*this);
    Unlink(e);
}

void CUM::XMLAdd()
{
    if (m_pPult == nullptr)
        return;
    m_pElem = NewChild(m_pPult->m_pElem, "Um");
    XMLUpdate();
}

void CUM::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_Number, "Um", "Number", false);
    X::XMLUpdateString(m_pElem, m_Note, "Um", "Note");
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CUM::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    m_Number = LoadByte(element, "Um", "Number", m_pPult != nullptr ? m_pPult->m_pDisp : nullptr);
    m_Note = X::XMLLoadString(element, "Um", "Note", true);
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (!IsElement(c, "Slot"))
            continue;
        auto slot = std::make_unique<CSlot>(0, this, CSlot::slotNone, nullptr);
        slot->Clear();
        slot->m_pUM = this;
        slot->XMLLoad(c);
        if (!m_TabSlot.Insert(slot))
        {
            DBString t;
            t.Format(L"Slot %d already exist in UM %d:%d", slot->m_Number, m_pPult != nullptr ? m_pPult->m_Number : 0,
                     m_Number);
            LogDup(m_pPult != nullptr ? m_pPult->m_pDisp : nullptr, t);
        }
    }
}

void CUM::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
    for (auto& s : m_TabSlot)
        s->XMLPostLoad();
}

// ---- CSlot ----

void CSlot::XMLRemove()
{
    xmlNode* e = m_pElem;
    Forget(*this);
    Unlink(e);
}

void CSlot::XMLAdd()
{
    if (m_pUM == nullptr)
        return;
    m_pElem = NewChild(m_pUM->m_pElem, "Slot");
    if (IsEther())
    {
        if (m_TabLinkNet.m_pElem == nullptr)
            m_TabLinkNet.XMLAdd();
        m_TabLinkVUV.XMLAdd();
    }
    XMLUpdate();
}

void CSlot::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_Number, "Slot", "Number", false);
    X::XMLUpdateInteger(m_pElem, m_TypSlot, "Slot", "TypSlot", false);
    X::XMLUpdateBool(m_pElem, m_Program, "Slot", "Program", false);
    if (IsLine())
    {
        X::XMLUpdateInteger(m_pElem, m_LinkUM, "Slot", "LinkUM", false);
        X::XMLUpdateInteger(m_pElem, m_LinkSlot, "Slot", "LinkSlot", false);
    }
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CSlot::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    CDisp* disp = DispOf(m_pUM);
    m_Number = LoadByte(element, "Slot", "Number", disp);
    m_TypSlot = static_cast<typSlot>(X::XMLLoadInteger(element, "Slot", "TypSlot", 0));
    m_Program = X::XMLLoadInteger(element, "Slot", "Program", 0) != 0;
    m_LinkUM = LoadByte(element, "Slot", "LinkUM", disp);
    m_LinkSlot = LoadByte(element, "Slot", "LinkSlot", disp);
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (IsElement(c, "TabLinkNet"))
            m_TabLinkNet.XMLLoad(c);
        else if (IsElement(c, "TabLinkVUV"))
            m_TabLinkVUV.XMLLoad(c);
        else if (IsElement(c, "TabDev"))
            m_TabDev.XMLLoad(c);
    }
}

void CSlot::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
    m_TabLinkVUV.XMLPostLoad();
    for (auto& d : m_TabDev)
        d->XMLPostLoad();
}

// ---- external links ----

void CLinkNetTab::XMLRemove()
{
    xmlNode* e = m_pElem;
    m_pElem = nullptr;
    for (auto& l : *this)
        l->m_pElem = nullptr;
    Unlink(e);
}

void CLinkNetTab::XMLAdd()
{
    if (m_pSlot == nullptr)
        return;
    m_pElem = NewChild(m_pSlot->m_pElem, "TabLinkNet");
}

void CLinkNetTab::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (!IsElement(c, "LinkNet"))
            continue;
        auto link = std::make_unique<CLinkNet>(this, nullptr);
        link->XMLLoad(c);
        if (FindLink(link->m_UM, link->m_Slot) != nullptr)
        {
            CDisp* disp = DispOf(m_pSlot);
            if (disp != nullptr)
            {
                DBString t;
                t.Format(L"External link (%d:%d)->(%d:%d) already exist in structure", m_pSlot->m_pUM->m_Number,
                         m_pSlot->m_Number, link->m_Slot, link->m_UM);
                disp->PutLog(t.c_str(), true);
            }
            continue;
        }
        push_back(std::move(link));
    }
}

void CLinkNet::XMLRemove()
{
    Unlink(m_pElem);
}

void CLinkNet::XMLAdd()
{
    if (m_pTab == nullptr)
        return;
    if (m_pTab->m_pElem == nullptr)
        m_pTab->XMLAdd();
    m_pElem = NewChild(m_pTab->m_pElem, "LinkNet");
    XMLUpdate();
}

void CLinkNet::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_UM, "LinkNet", "UM", false);
    X::XMLUpdateInteger(m_pElem, m_Slot, "LinkNet", "Slot", false);
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CLinkNet::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    CDisp* disp = m_pTab != nullptr ? DispOf(m_pTab->m_pSlot) : nullptr;
    m_UM = LoadByte(element, "LinkNet", "UM", disp);
    m_Slot = LoadByte(element, "LinkNet", "Slot", disp);
}

void CLinkNet::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
}

// ---- internal links ----

void CLinkVUVTab::XMLRemove()
{
    xmlNode* e = m_pElem;
    m_pElem = nullptr;
    for (auto& l : *this)
        l->m_pElem = nullptr;
    Unlink(e);
}

void CLinkVUVTab::XMLAdd()
{
    if (m_pSlot == nullptr)
        return;
    m_pElem = NewChild(m_pSlot->m_pElem, "TabLinkVUV");
    XMLUpdate();
}

void CLinkVUVTab::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_VolRec, "TabLinkVUV", "VolRec", false);
    X::XMLUpdateInteger(m_pElem, m_VolPlay, "TabLinkVUV", "VolPlay", false);
}

void CLinkVUVTab::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    m_VolRec = X::XMLLoadInteger(element, "TabLinkVUV", "VolRec", 0);
    m_VolPlay = X::XMLLoadInteger(element, "TabLinkVUV", "VolPlay", 0);
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (!IsElement(c, "LinkVUV"))
            continue;
        auto link = std::make_unique<CLinkVUV>(0, this);
        link->XMLLoad(c);
        if (link->m_Number >= 0 && Find(link->m_Number) != nullptr)
        {
            CDisp* disp = DispOf(m_pSlot);
            if (disp != nullptr)
            {
                DBString t;
                t.Format(L"Internal link %d (%d:%d)->(%d:%d) already exist in structure", link->m_Number,
                         m_pSlot->m_pUM->m_Number, m_pSlot->m_Number, link->m_Slot, link->m_UM);
                disp->PutLog(t.c_str(), true);
            }
        }
        push_back(std::move(link));  // kept even when its number is taken
    }
}

void CLinkVUVTab::XMLPostLoad()
{
    for (auto& l : *this)
        l->XMLPostLoad();
}

void CLinkVUV::XMLRemove()
{
    Unlink(m_pElem);
}

void CLinkVUV::XMLAdd()
{
    if (m_pTab == nullptr)
        return;
    if (m_pTab->m_pElem == nullptr)
        m_pTab->XMLAdd();
    m_pElem = NewChild(m_pTab->m_pElem, "LinkVUV");
    XMLUpdate();
}

void CLinkVUV::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    const char* E = "LinkVUV";
    // What the document held and could not be read stays as it was written until the
    // field is given a value of its own.
    auto number = [&](int value, const char* attribute) {
        if (!m_Unread.Keeps(attribute, value == 0))
            X::XMLUpdateInteger(m_pElem, value, E, attribute, false);
    };
    auto address = [&](const CIpAddr& ip, const char* attribute) {
        if (!m_Unread.Keeps(attribute, ip.m_Value == 0))
            X::XMLUpdateString(m_pElem, ip.GetString(), E, attribute);
    };
    number(m_Number, "Number");
    number(m_UM, "UM");
    number(m_Slot, "Slot");
    address(m_IP, "IP");
    address(m_IPDop1, "IPDop1");
    address(m_IPDop2, "IPDop2");
    address(m_Mask, "Mask");
    address(m_GTW, "GTW");
    number(m_DataPort, "DataPort");
    number(static_cast<int>(m_VoicePort.GetValue()), "VoicePort");
    X::XMLUpdateString(m_pElem, m_Note, E, "Note");
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CLinkVUV::XMLLoad(xmlNode* element)
{
    const char* E = "LinkVUV";
    m_pElem = element;
    m_Unread.Clear();
    // Links are numbered 0..16 within their slot; the number names the link in what is told.
    m_Number = m_Unread.Number(element, E, "Number", 0, 16, 0, [this](const DBString& words) { Tell(words); });
    m_UM = LoadNumber(element, "UM", 0, 255);
    m_Slot = LoadNumber(element, "Slot", 0, 255);
    m_IP = LoadAddress(element, "IP");
    m_IPDop1 = LoadAddress(element, "IPDop1");
    m_IPDop2 = LoadAddress(element, "IPDop2");
    m_Mask = LoadAddress(element, "Mask");
    m_GTW = LoadAddress(element, "GTW");
    m_DataPort = static_cast<std::uint16_t>(LoadNumber(element, "DataPort", 1, 65535));
    m_VoicePort.SetValue(static_cast<unsigned>(LoadNumber(element, "VoicePort", 1, 65535)));
    m_Note = X::XMLLoadString(element, E, "Note", true);
}

// A value outside its field is refused with a word naming the link, and its text stays in
// the document (XMLUpdate leaves it while the field holds nothing of its own): it is never
// wrapped into another address or port, nor saved back as one.
void CLinkVUV::Tell(const DBString& words) const
{
    if (CDisp* disp = m_pTab != nullptr ? DispOf(m_pTab->m_pSlot) : nullptr)
        disp->PutLog(words.c_str(), true);
}

std::string CLinkVUV::ElementName() const
{
    return "LinkVUV " + std::to_string(m_Number);
}

int CLinkVUV::LoadNumber(xmlNode* element, const char* attribute, int lo, int hi)
{
    return m_Unread.Number(element, ElementName().c_str(), attribute, lo, hi, 0,
                           [this](const DBString& words) { Tell(words); });
}

CIpAddr CLinkVUV::LoadAddress(xmlNode* element, const char* attribute)
{
    CIpAddr ip;
    ip.m_Value = static_cast<std::uint32_t>(
        m_Unread.Address(element, ElementName().c_str(), attribute, 0, [this](const DBString& words) { Tell(words); }));
    return ip;
}

void CLinkVUV::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
}

// ---- devices ----

void CDevTab::XMLRemove()
{
    xmlNode* e = m_pElem;
    m_pElem = nullptr;
    for (auto& d : *this)
        d->m_pElem = nullptr;
    Unlink(e);
}

void CDevTab::XMLAdd()
{
    if (m_pSlot == nullptr)
        return;
    m_pElem = NewChild(m_pSlot->m_pElem, "TabDev");
}

void CDevTab::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    for (xmlNode* c = element->children; c != nullptr; c = c->next)
    {
        if (!IsElement(c, "Dev"))
            continue;
        auto dev = std::make_unique<CDev>(!g_StringENU);
        dev->m_pSlot = m_pSlot;
        dev->XMLLoad(c);
        if (!Insert(dev))
        {
            CDisp* disp = DispOf(m_pSlot);
            if (disp != nullptr)
            {
                DBString t;
                t.Format(L"Device %d  already exist in slot %d:%d:%d", dev->m_Addr, m_pSlot->Pult()->m_Number,
                         m_pSlot->m_pUM->m_Number, m_pSlot->m_Number);
                disp->PutLog(t.c_str(), true);
            }
        }
    }
}

void CDev::XMLRemove()
{
    Unlink(m_pElem);
}

void CDev::XMLAdd()
{
    if (m_pSlot == nullptr)
        return;
    if (m_pSlot->m_TabDev.m_pElem == nullptr)
        m_pSlot->m_TabDev.XMLAdd();
    m_pElem = NewChild(m_pSlot->m_TabDev.m_pElem, "Dev");
    XMLUpdate();
}

void CDev::XMLUpdate()
{
    if (m_pElem == nullptr)
        return;
    X::XMLUpdateInteger(m_pElem, m_Addr, "Dev", "Addr", false);
    if (m_pParam)
        m_pParam->XMLUpdate();
}

void CDev::XMLLoad(xmlNode* element)
{
    m_pElem = element;
    m_Addr = LoadByte(element, "Dev", "Addr", DispOf(m_pSlot));
}

void CDev::XMLPostLoad()
{
    if (m_pParam)
        m_pParam->XMLLoad();
}
