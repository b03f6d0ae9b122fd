#include "base/ClientCFG.h"

#include "base/BaseLog.h"
#include "base/DBTime.h"
#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/NodeXML.h"
#include "file/AtomicFile.h"
#include "file/ReadFile.h"
#include "text/StringTable.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// XML 1.0 as of its fourth edition, as the settings files have always been read. The
// parser's own messages go to whatever handler the program installed at start-up (its
// error log), so a broken settings file leaves a trace; the file still reads as empty.
constexpr int kParseOptions = XML_PARSE_OLD10;

constexpr const char* kFallback = "<?xml version=\"1.0\"?><TAVRClient> </TAVRClient>";
constexpr const char* kFileTail = "/TAVR/etc/TAVRClient.xml";

}  // namespace

// ---- CNodeClientCFG ----

CNodeClientCFG* CNodeClientCFG::FindRoot()
{
    CNodeClientCFG* n = this;
    while (n->m_Parent != nullptr)
        n = n->m_Parent;
    return n;
}

void CNodeClientCFG::BadPut(const wchar_t* text)
{
    CNodeClientCFG* root = FindRoot();
    if (root != this)
        root->BadPut(text);
    else  // a root that reports nothing itself: keep the text visible anyway
        std::fprintf(stderr, "%s\n", DBString(text ? text : L"").ToStr().c_str());
}

void CNodeClientCFG::BadPutErr(const wchar_t* text, int code)
{
    CNodeClientCFG* root = FindRoot();
    if (root != this)
        root->BadPutErr(text, code);
    else
        BadPut(CBaseLog::CnvErr(text ? text : L"", code).c_str());
}

void CNodeClientCFG::XMLRemove()
{
    if (m_Node != nullptr)
    {
        xmlUnlinkNode(m_Node);
        xmlFreeNode(m_Node);
        m_Node = nullptr;
    }
}

void CNodeClientCFG::XMLRelease()
{
    if (m_Node != nullptr)
    {
        xmlFreeNode(m_Node);
        m_Node = nullptr;
    }
}

// ---- CNodeClientCFGArray / Tree ----

void CNodeClientCFGArray::Clear()
{
    // Take the nodes out first, so a node's destructor never sees itself in the array.
    std::vector<CNodeClientCFG*> nodes;
    nodes.swap(*this);
    for (CNodeClientCFG* n : nodes)
        delete n;
}

void CNodeClientCFGArray::Remove(const CNodeClientCFG* node)
{
    auto it = std::find(begin(), end(), node);
    if (it != end())
        erase(it);
}

void CNodeClientCFGTree::Clear()
{
    m_Child.Clear();
    m_Parent = nullptr;
}

// ---- CClientCFG ----

CClientCFG::~CClientCFG()
{
    Clear();
    XMLRelease();
}

namespace {

// How the start-up's reading found the file, worded when the program's tables and language
// are known (StartProblem).
struct StartRead
{
    int state = CFileRead::stateMissing;
    int error = 0;
    bool unparsed = false;
};
StartRead& LastStartRead()
{
    static StartRead s_Read;
    return s_Read;
}

}  // namespace

void CClientCFG::SetDefLanguage()
{
    CClientCFG cfg;
    cfg.XMLLoadFile();
    LastStartRead() = {cfg.m_FileState, cfg.m_FileError, cfg.m_Unparsed};
    if (cfg.m_TypLanguage == 1)
        g_StringENU = true;
}

DBString CClientCFG::StartProblem()
{
    CClientCFG cfg;
    const StartRead& r = LastStartRead();
    cfg.m_FileState = r.state;
    cfg.m_FileError = r.error;
    cfg.m_Unparsed = r.unparsed;
    return cfg.ReadProblem();
}

std::string CClientCFG::FileName() const
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        return {};
    return std::string(home) + kFileTail;
}

bool CClientCFG::IsEnglishFile()
{
    const std::string name = CClientCFG().FileName();
    // Read before the program's log exists, through the one opener (a pipe in the file's
    // place never holds the start): the parser keeps its messages to itself, and the
    // program's own reading reports them.
    const CFileRead r = name.empty() ? CFileRead() : ReadSettingsFile(name);
    if (!r.Read() || r.text.empty() || r.text.size() > INT32_MAX)
        return false;
    xmlDoc* doc = xmlReadMemory(r.text.data(), static_cast<int>(r.text.size()), nullptr, nullptr,
                                kParseOptions | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
        return false;
    CClientCFG cfg;
    cfg.TakeDocument(doc);
    return cfg.m_TypLanguage == 1;
}

void CClientCFG::XMLLoadFile()
{
    std::string name = FileName();
    // No file yet is the first run of a new installation: the default settings, without
    // a word from the parser. Anything else that could not be read (something that is no
    // file of ours, a file that is no settings document) reads as the default settings
    // too, and is kept: ReadProblem tells it, and a save does not go over it unkept.
    const CFileRead r = name.empty() ? CFileRead() : ReadSettingsFile(name);
    m_FileState = r.state;
    m_FileError = r.error;
    m_Unparsed = false;
    m_UnreadText.clear();
    xmlDoc* doc = nullptr;
    if (r.Read() && !r.text.empty() && r.text.size() <= INT32_MAX)
        doc = xmlReadMemory(r.text.data(), static_cast<int>(r.text.size()), nullptr, nullptr, kParseOptions);
    if (r.Read() && doc == nullptr)
    {
        m_Unparsed = true;
        m_UnreadText = r.text;
    }
    if (doc == nullptr)
        doc = xmlReadMemory(kFallback, static_cast<int>(std::strlen(kFallback)), nullptr, nullptr, kParseOptions);
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    TakeDocument(doc);
}

bool CClientCFG::FileUnread() const
{
    return m_Unparsed || m_FileState == CFileRead::stateRefused || m_FileState == CFileRead::stateFailed;
}

DBString CClientCFG::ReadProblem() const
{
    if (!FileUnread())
        return DBString();
    const DBString why = m_Unparsed ? _S_(41410) : DBString(FileReadReason(m_FileError, g_StringENU));
    DBString text;
    text.Format(_S_(41406).c_str(), DBString(FileName()).c_str(), why.c_str());
    return text;
}

void CClientCFG::XMLLoadStr(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT32_MAX)), nullptr,
                                nullptr, kParseOptions);
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    TakeDocument(doc);
}

// Replaces the held document (a reload must not leak the previous one) and reads it.
void CClientCFG::TakeDocument(xmlDoc* doc)
{
    Clear();
    XMLRelease();
    m_XMLDOM = doc;
    XMLLoad();
}

void CClientCFG::XMLLoad()
{
    Clear();
    if (m_XMLDOM == nullptr)
        return;
    for (xmlNode* n = m_XMLDOM->children; n != nullptr; n = n->next)
    {
        if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), s_Root) == 0)
        {
            XMLLoad(n);
            return;
        }
    }
}

void CClientCFG::XMLLoad(xmlNode* element)
{
    m_Node = element;
    m_Language = TAVRCloud::CNodeXML::XMLLoadString(element, s_Root, s_Language, true);
    m_TypLanguage = (m_Language.empty() || m_Language == L"rus") ? 0 : 1;
}

void CClientCFG::XMLCreate()
{
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (doc == nullptr)
        throw ErrorXML(ERRXML_CREATE);
    XMLRelease();
    m_XMLDOM = doc;
    XMLAdd();
}

void CClientCFG::XMLAdd()
{
    if (m_XMLDOM == nullptr)
        throw ErrorXML("!m_XMLDOM", nullptr);
    xmlNode* node = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>(s_Root));
    if (node == nullptr)
        throw ErrorXML(ERRXML_APPEND, s_Root);
    // The element becomes the root when the document is saved; until then it is ours.
    if (m_Node != nullptr && m_Node->parent == nullptr)
        xmlFreeNode(m_Node);
    m_Node = node;
    XMLUpdate();
}

void CClientCFG::XMLUpdate()
{
    if (m_TypLanguage == 0)
        m_Language = s_Rus;
    else if (m_TypLanguage == 1)
        m_Language = s_Enu;
    else
        m_Language.clear();
    TAVRCloud::CNodeXML::XMLUpdateString(m_Node, m_Language, s_Root, s_Language);
}

void CClientCFG::BindAsRoot()
{
    if (m_XMLDOM == nullptr)
        throw ErrorXML("!m_XMLDOM", nullptr);
    if (m_Node == nullptr || xmlDocGetRootElement(m_XMLDOM) == m_Node)
        return;
    xmlNode* old = xmlDocSetRootElement(m_XMLDOM, m_Node);
    if (old != nullptr)
        xmlFreeNode(old);
}

void CClientCFG::XMLSaveFile()
{
    if (m_XMLDOM == nullptr)
        throw ErrorXML(ERRXML_SAVE);
    BindAsRoot();
    std::string name = FileName();
    if (name.empty())
        throw ErrorXML(ERRXML_SAVE);
    m_KeptBeside.clear();
    // What stands in the file's place and was not read is never written over by the part
    // that was: something that is no file of ours stays where it is (the save is refused),
    // and a file that was read but is no settings document is kept beside the new one.
    if (!m_Unparsed && (m_FileState == CFileRead::stateRefused || m_FileState == CFileRead::stateFailed))
        throw SaveError(name, m_FileError);
    if (m_Unparsed && !m_UnreadText.empty())
    {
        const std::string beside = name + ".unread";
        CAtomicFile old(beside, CAtomicFile::modePrivate);
        if (!(old.Open() && old.Write(m_UnreadText) && old.Commit()))
            throw SaveError(beside, old.Error());
        m_KeptBeside = beside;
    }
    // The old settings stay when the new ones cannot be written whole.
    if (const int error = XMLSaveDocFile(m_XMLDOM, name))
        throw SaveError(name, error);
    m_FileState = CFileRead::stateRead;
    m_Unparsed = false;
    m_UnreadText.clear();
}

void CClientCFG::XMLSaveStr(std::string& text)
{
    BindAsRoot();
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(m_XMLDOM, &mem, &size, "UTF-8");
    text.assign(mem ? reinterpret_cast<const char*>(mem) : "", mem ? static_cast<size_t>(size) : 0);
    if (mem)
        xmlFree(mem);
}

void CClientCFG::XMLRelease()
{
    // An element made by XMLCreate/XMLAdd and never saved is not in the document yet.
    if (m_Node != nullptr && m_Node->parent == nullptr)
        xmlFreeNode(m_Node);
    m_Node = nullptr;
    if (m_XMLDOM != nullptr)
    {
        xmlFreeDoc(m_XMLDOM);
        m_XMLDOM = nullptr;
        malloc_trim(0);
    }
}

void CClientCFG::Clear()
{
    m_Child.Clear();
    m_Parent = nullptr;
    m_Language.clear();
}

void CClientCFG::BadPut(const wchar_t* text)
{
    DBString line = DBTime::CurDateTime().DatTimString();
    line += text ? text : L"";
    std::fputs(line.ToStr().c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void CClientCFG::BadPutErr(const wchar_t* text, int code)
{
    BadPut(CBaseLog::CnvErr(text ? text : L"", code).c_str());
}
