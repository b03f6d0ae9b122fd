// Structure documents: loading the server's structure text and the cache file into the
// console's model, saving the team, the cache file's name, and the use of the cache at
// connection time.
#include "cmodel/CloudStrPult.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "disp/TextFeed.h"
#include "file/AtomicFile.h"
#include "model/ParkText.h"
#include "text/StringTable.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <cwchar>
#include <vector>

using namespace TAVRCloud;

namespace {

constexpr int s_ParseOptions = XML_PARSE_OLD10 | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// glibc's limit for blocks kept in fast bins when nothing changed it.
constexpr int s_DefaultMaxFast = static_cast<int>(64 * sizeof(size_t) / 4);

bool ReadWholeFile(const std::string& path, std::string& out)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    out = ss.str();
    return true;
}

// Where the text after a leading XML declaration (and a byte-order mark) starts.
size_t AfterDeclaration(const std::string& text)
{
    size_t at = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        at = 3;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (text.compare(at, 5, "<?xml") == 0)
    {
        size_t end = text.find("?>", at);
        if (end != std::string::npos)
            at = end + 2;
    }
    return at;
}

// The text after a leading XML declaration (and a byte-order mark).
std::string WithoutDeclaration(const std::string& text)
{
    return text.substr(AfterDeclaration(text));
}

constexpr const char* s_Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Writes the element and its subtree, indented and without a declaration, through `write`.
bool SaveElement(xmlNode* element, xmlOutputWriteCallback write, void* context)
{
    xmlSaveCtxtPtr save = xmlSaveToIO(write, nullptr, context, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (save == nullptr)
        return false;
    const bool saved = xmlSaveTree(save, element) >= 0;
    return xmlSaveClose(save) >= 0 && saved;
}

int AppendToString(void* context, const char* data, int length)
{
    static_cast<std::string*>(context)->append(data, static_cast<size_t>(length));
    return length;
}

// Writes all of `length` bytes to the descriptor; false on a failure.
bool WriteAll(int fd, const char* data, size_t length)
{
    size_t done = 0;
    while (done < length)
    {
        ssize_t n = ::write(fd, data + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A failed write makes libxml2 stop writing and its save fail.
int AppendToFile(void* context, const char* data, int length)
{
    return WriteAll(*static_cast<const int*>(context), data, static_cast<size_t>(length)) ? length : -1;
}

}  // namespace

// The element and its subtree as an indented UTF-8 document, the bytes a document of its
// own would give. Written straight from the live element: a copy of the whole structure
// for the dump would double the model's memory while the cache file is written.
std::string DumpElement(xmlNode* element)
{
    std::string out = s_Declaration;
    if (!SaveElement(element, &AppendToString, &out))
        throw ErrorXML(ERRXML_CREATE);
    out += '\n';
    return out;
}

namespace {

void RemoveChildren(xmlNode* parent, const char* name)
{
    for (xmlNode* c = parent->children; c != nullptr;)
    {
        xmlNode* next = c->next;
        if (CNodeXML::IsElem(c, name))
        {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        else if (c->type == XML_ELEMENT_NODE)
            RemoveChildren(c, name);
        c = next;
    }
}

// The cache file keeps the users as the console uses them, without their passwords: only
// an administrator's console, which never writes the cache, works with those.
void DropUserPasswords(xmlNode* table)
{
    for (xmlNode* u = table->children; u != nullptr; u = u->next)
        if (CNodeXML::IsElem(u, CUserTeam::s_User))
            xmlUnsetProp(u, BAD_CAST CUserTeam::s_PassWd);
}

// While the team's element is written out, each users' table in it is stood in for by a
// copy without the passwords; the live tables are back in place when this goes.
class CUsersWithoutPasswords
{
public:
    explicit CUsersWithoutPasswords(xmlNode* team)
    {
        for (xmlNode* c = team != nullptr ? team->children : nullptr; c != nullptr; c = c->next)
        {
            if (!CNodeXML::IsElem(c, CUserTeamTab::s_TabUserDisp))
                continue;
            xmlNode* copy = xmlDocCopyNode(c, c->doc, 1);
            if (copy == nullptr)
            {
                m_Failed = true;
                return;
            }
            DropUserPasswords(copy);
            xmlReplaceNode(c, copy);
            m_Swapped.emplace_back(c, copy);
            c = copy;
        }
    }
    ~CUsersWithoutPasswords()
    {
        for (auto it = m_Swapped.rbegin(); it != m_Swapped.rend(); ++it)
        {
            xmlReplaceNode(it->second, it->first);
            xmlFreeNode(it->second);
        }
    }
    CUsersWithoutPasswords(const CUsersWithoutPasswords&) = delete;
    CUsersWithoutPasswords& operator=(const CUsersWithoutPasswords&) = delete;
    bool Failed() const { return m_Failed; }

private:
    std::vector<std::pair<xmlNode*, xmlNode*>> m_Swapped;  // live table, its copy
    bool m_Failed = false;
};

void UnsetInLifts(xmlNode* parent, const char* attribute)
{
    for (xmlNode* c = parent ? parent->children : nullptr; c != nullptr; c = c->next)
    {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (CNodeXML::IsElem(c, CLiftB::s_Lift))
            xmlUnsetProp(c, BAD_CAST attribute);
        UnsetInLifts(c, attribute);
    }
}

}  // namespace

// ---- private files ---------------------------------------------------------------------

bool MakePrivateDir(const std::string& dir)
{
    if (dir.empty())
        return false;
    for (size_t at = 1; at <= dir.size(); ++at)
    {
        if (at != dir.size() && dir[at] != '/')
            continue;
        std::string part = dir.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    return ::chmod(d.c_str(), 0700) == 0;
}

bool WritePrivateFileWith(const std::string& path, const std::function<bool(int fd)>& write,
                          const std::function<void()>& written, int* error)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    if (error != nullptr)
        *error = 0;
    if (slash != std::string::npos && !MakePrivateDir(dir))
    {
        if (error != nullptr)
            *error = errno;
        return false;
    }
    // The one file writer: the old file stays until the new one is complete.
    CAtomicFile file(path, CAtomicFile::modePrivate);
    if (!file.Open())
    {
        if (error != nullptr)
            *error = file.Error();
        return false;
    }
    errno = 0;
    CFileSizeSignalHeld held;
    if (!write(file.Fd()))
        file.Fail(errno > 0 ? errno : CAtomicFile::errContent);
    if (written)
        written();
    const bool ok = file.Commit();
    if (!ok && error != nullptr)
        *error = file.Error();
    return ok;
}

bool WritePrivateFile(const std::string& path, const std::string& bytes, int* error)
{
    return WritePrivateFileWith(path, [&bytes](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); }, {}, error);
}

// ---- loading ---------------------------------------------------------------------------

void CCloud::ParseDocument(const char* text, size_t length, const std::string& path)
{
    XMLRelease();
    m_wrapped = false;
    m_teamUpdateAtWake = false;
    xmlDoc* doc = nullptr;
    std::string content;
    if (text != nullptr)
    {
        if (length <= static_cast<size_t>(INT32_MAX))
            doc = xmlReadMemory(text, static_cast<int>(length), nullptr, nullptr, s_ParseOptions);
        if (doc == nullptr)
            content.assign(text, length);
    }
    else
    {
        if (!ReadWholeFile(path, content))
            throw ErrorXML(ERRXML_LOAD);
        if (content.size() <= static_cast<size_t>(INT32_MAX))
            doc = xmlReadMemory(content.data(), static_cast<int>(content.size()), path.c_str(), nullptr,
                                s_ParseOptions);
    }
    if (doc == nullptr && !content.empty())
    {
        // The server sends one "PULT" element per team side by side, which is not a
        // well-formed document on its own: hold them under one root element.
        std::string wrapped = std::string("<") + s_Cloud + ">" + WithoutDeclaration(content) + "</" + s_Cloud + ">";
        if (wrapped.size() <= static_cast<size_t>(INT32_MAX))
            doc = xmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8", s_ParseOptions);
        m_wrapped = doc != nullptr;
    }
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    XMLSetDoc(doc);
}

void CCloud::XMLWoken()
{
    if (!m_teamUpdateAtWake)
        return;
    m_teamUpdateAtWake = false;
    for (CNodeTreeB* t : m_Child)
        if (t == m_team)
        {
            m_team->XMLUpdateG();
            break;
        }
}

xmlNode* CCloud::TopLevel() const
{
    if (XMLDoc() == nullptr)
        return nullptr;
    if (m_wrapped)
    {
        xmlNode* wrapper = xmlDocGetRootElement(XMLDoc());
        return wrapper ? wrapper->children : nullptr;
    }
    return XMLDoc()->children;
}

void CCloud::XMLLoadDispStructStr(const std::string& text)
{
    ParseDocument(text.data(), text.size(), std::string());
    XMLLoadDisp();
}

void CCloud::XMLLoadDispStructStr(std::string&& text)
{
    ParseDocument(text.data(), text.size(), std::string());
    // The text is not needed once parsed: a large structure's text is gone before the model
    // is built beside its document.
    std::string().swap(text);
    XMLLoadDisp();
}

void CCloud::XMLLoadDispStructFile(const std::string& path)
{
    ParseDocument(nullptr, 0, path);
    XMLLoadDisp();
}

void CCloud::XMLLoadDisp()
{
    size_t before = m_Child.size();
    try
    {
        for (xmlNode* e = TopLevel(); e != nullptr; e = e->next)
        {
            if (!CNodeXML::IsElem(e, CTeamB::s_Pult))
                continue;
            std::unique_ptr<CTeamB> team(CreateTeam());
            team->XMLLoadG(e);
            team->SetStruct();
            m_Child.push_back(team.release());
            m_IdDB = XMLLoadInteger(e, CTeamB::s_Pult, s_IdDB, 0);
        }
    }
    catch (...)
    {
        // A structure that cannot be loaded in full is not loaded at all.
        DropTeams(before);
        XMLRelease();
        throw;
    }
    XMLLoadDispDone(before);
}

void CCloud::DropTeams(size_t before)
{
    while (m_Child.size() > before)
    {
        CNodeTreeB* t = m_Child.back();
        m_Child.pop_back();
        delete t;
    }
    m_team = m_Child.empty() ? nullptr : Team(0);
}

void CCloud::XMLLoadDispDone(size_t before)
{
    m_team = m_Child.empty() ? nullptr : Team(0);
    for (size_t i = before; i < m_Child.size(); ++i)
    {
        CTeam* team = Team(i);
        if (team->m_Child.empty())
        {
            std::unique_ptr<CPunctB> room(team->CreatePunct());
            room->m_Name = _S_(42004);
            room->XMLAddG();
            team->m_Child.push_back(room.release());
            team->m_curPunct = team->Punct(0);
        }
        else
            team->SetCurPult();
    }
}

// ---- loading as a stream ---------------------------------------------------------------

namespace {

// The structure cache file's bytes for the working team, written while the server's text is
// read as a stream: the bytes DumpElement gives for the team's element once the document is
// back, written child by child as the element's children are read. libxml2 indents an
// element's content only when the element has no text among its children; the first child
// tells which: indented text, as the server sends it, is written as it stands; a content of
// elements alone is indented. A text met later in a content written indented (or a comment
// there) leaves the file to be saved from the document instead.
class CCacheStream
{
public:
    using typCache = CCloud::CStreamFirst::typCache;

    // `style`: a document declared as the text is, so that values are written as they are
    // from the text's own document.
    CCacheStream(int fd, xmlDoc* style) : m_Fd(fd), m_Style(style)
    {
        m_State = fd >= 0 && style != nullptr ? CCloud::CStreamFirst::cacheWritten : CCloud::CStreamFirst::cacheNone;
    }

    typCache State() const { return m_State; }
    void Later()
    {
        if (m_State == CCloud::CStreamFirst::cacheWritten)
            m_State = CCloud::CStreamFirst::cacheLater;
    }

    // The team's element without its children, with the team's values.
    void Head(xmlNode* head)
    {
        if (m_State != CCloud::CStreamFirst::cacheWritten)
            return;
        std::string tag;
        if (!Dump(head, 0, true, &AppendToString, &tag) || tag.size() < 2 || tag.compare(tag.size() - 2, 2, "/>") != 0)
        {
            Later();
            return;
        }
        m_Empty = s_Declaration + tag;
        m_Open = s_Declaration + tag.substr(0, tag.size() - 2) + ">";
        m_Close = std::string("</") + reinterpret_cast<const char*>(head->name) + ">";
    }

    // A child node of the team's element (an element read whole, or a text, comment or
    // instruction).
    void Child(xmlNode* child)
    {
        if (m_State != CCloud::CStreamFirst::cacheWritten || m_Open.empty())
            return;
        const bool text = child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
                          child->type == XML_ENTITY_REF_NODE;
        if (!m_Opened)
        {
            m_Indented = !text;
            Write(m_Indented ? m_Open + "\n" : m_Open);
            m_Opened = true;
        }
        if (m_Indented && child->type != XML_ELEMENT_NODE)
        {
            Later();
            return;
        }
        if (m_Indented)
            Write("  ");
        // The child is loaded and goes right after: its users can lose their passwords here.
        if (CNodeXML::IsElem(child, CUserTeamTab::s_TabUserDisp))
            DropUserPasswords(child);
        if (m_State == CCloud::CStreamFirst::cacheWritten && !Dump(child, 1, m_Indented, &AppendToFile, &m_Fd))
            m_State = CCloud::CStreamFirst::cacheFailed;
        if (m_Indented)
            Write("\n");
    }

    void End()
    {
        if (m_State != CCloud::CStreamFirst::cacheWritten || m_Open.empty())
            return;
        Write(m_Opened ? m_Close : m_Empty);
        Write("\n");
    }

private:
    void Write(const std::string& bytes)
    {
        if (m_State == CCloud::CStreamFirst::cacheWritten && !WriteAll(m_Fd, bytes.data(), bytes.size()))
            m_State = CCloud::CStreamFirst::cacheFailed;
    }

    bool Dump(xmlNode* node, int level, bool indented, xmlOutputWriteCallback write, void* context)
    {
        xmlOutputBuffer* out = xmlOutputBufferCreateIO(write, nullptr, context, xmlFindCharEncodingHandler("UTF-8"));
        if (out == nullptr)
            return false;
        xmlNodeDumpOutput(out, m_Style, node, level, indented ? 1 : 0, "UTF-8");
        return xmlOutputBufferClose(out) >= 0;
    }

    int m_Fd;
    xmlDoc* m_Style;
    typCache m_State;
    std::string m_Open, m_Empty, m_Close;
    bool m_Opened = false;
    bool m_Indented = true;
};

}  // namespace

// The text a stream load reads: the feed from `from` on, between `prefix` and `suffix`
// (the root element that holds teams side by side). `head`: the start of the text as it
// stands, its declaration with it.
struct CCloud::CFeedSource
{
    explicit CFeedSource(CTextFeed& f) : feed(f) {}

    CTextFeed& feed;
    std::string head;
    std::string prefix;
    size_t from = 0;
    std::string suffix;

    // One reader from the start: what has come is handed over at once, and the reader
    // waits only when it has nothing. It fails when the feed breaks or the text grows past
    // what a document may hold.
    class Reader
    {
    public:
        explicit Reader(const CFeedSource& s) : m_S(s) {}

        long Read(char* dst, size_t max)
        {
            size_t done = 0;
            while (done < max && m_Phase != phaseDone)
            {
                if (m_Phase == phaseFeed)
                {
                    if (done > 0)
                        break;
                    const long n = m_S.feed.Read(m_S.from + m_At, dst, max);
                    if (n < 0)
                        return Fail();
                    if (n == 0)
                    {
                        Next();
                        continue;
                    }
                    m_At += static_cast<size_t>(n);
                    m_Size += static_cast<size_t>(n);
                    if (m_Size > static_cast<size_t>(INT32_MAX) - 64)
                        return Fail();
                    return n;
                }
                const std::string& fixed = m_Phase == phasePrefix ? m_S.prefix : m_S.suffix;
                const size_t n = std::min(max - done, fixed.size() - m_At);
                std::memcpy(dst + done, fixed.data() + m_At, n);
                m_At += n;
                m_Size += n;
                done += n;
                if (m_At == fixed.size())
                    Next();
            }
            return static_cast<long>(done);
        }
        // For libxml2's reading.
        static int Io(void* reader, char* buffer, int len)
        {
            return len <= 0 ? 0 : static_cast<int>(static_cast<Reader*>(reader)->Read(buffer, static_cast<size_t>(len)));
        }
        bool Failed() const { return m_Failed; }
        // The bytes read: the whole source's size once read to its end.
        size_t Size() const { return m_Size; }

    private:
        enum typPhase
        {
            phasePrefix,
            phaseFeed,
            phaseSuffix,
            phaseDone,
        };
        void Next()
        {
            m_Phase = static_cast<typPhase>(m_Phase + 1);
            m_At = 0;
        }
        long Fail()
        {
            m_Failed = true;
            return -1;
        }
        const CFeedSource& m_S;
        typPhase m_Phase = phasePrefix;
        size_t m_At = 0;
        size_t m_Size = 0;
        bool m_Failed = false;
    };
};

namespace {

// The start of the text, with its whole declaration when it has one.
bool ReadHead(CTextFeed& feed, std::string& head)
{
    for (size_t n = 4096;; n *= 2)
    {
        if (!feed.Head(n, head))
            return false;
        // As AfterDeclaration reads it: a byte-order mark, spaces, then the declaration.
        size_t at = head.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at])))
            ++at;
        const bool open = at + 5 > head.size() || (head.compare(at, 5, "<?xml") == 0 && head.find("?>", at) == std::string::npos);
        if (head.size() < n || !open)
            return true;
    }
}

}  // namespace

bool CCloud::XMLLoadDispStream(std::string& text, CStreamFirst& first)
{
    CTextFeed feed(std::move(text));
    const bool loaded = XMLLoadDispStream(feed, first);
    text = feed.Take();
    return loaded;
}

bool CCloud::XMLLoadDispStream(CTextFeed& feed, CStreamFirst& first)
{
    first.cache = CStreamFirst::cacheNone;
    if (!m_Child.empty())
        return false;
    CFeedSource plain(feed);
    if (!ReadHead(feed, plain.head) || plain.head.empty())
        return false;
    switch (XMLLoadStreamOnce(plain, first))
    {
    case typStream::loaded:
        return true;
    case typStream::refused:
        return false;
    case typStream::notXml:
        break;
    }
    if (!feed.WaitEnd())
        return false;
    // Teams side by side, as the server sends them: held under one root element, declared
    // as UTF-8 as the text is (a document read with that encoding given says the same).
    CFeedSource wrapped(feed);
    wrapped.prefix.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?><").append(s_Cloud).append(">");
    wrapped.head = wrapped.prefix;
    wrapped.from = AfterDeclaration(plain.head);
    wrapped.suffix.append("</").append(s_Cloud).append(">");
    if (first.cacheFd >= 0 && (::ftruncate(first.cacheFd, 0) != 0 || ::lseek(first.cacheFd, 0, SEEK_SET) != 0))
        first.cacheFd = -1;
    return XMLLoadStreamOnce(wrapped, first) == typStream::loaded;
}

// The state of one reading of a structure text as a stream. The parser builds the document
// as usual; as each child of a team's element ends, it is loaded, its elements exchanged
// for their numbers and freed, so that the document never holds more than one such child.
struct CCloud::CStreamRead
{
    CCloud& root;
    CStreamFirst& first;
    CCacheStream& cache;
    xmlDoc* style;
    int top;  // the teams' depth: 0, or 1 under the root element that holds teams side by side
    xmlParserCtxt* ctxt = nullptr;
    startElementNsSAX2Func start = nullptr;
    endElementNsSAX2Func end = nullptr;
    uint32_t place = 0;
    std::unique_ptr<CTeamB> team;
    xmlNode* teamElement = nullptr;
    bool firstTeam = true;
    bool placed = true;
    typStream failed = typStream::loaded;

    CStreamRead(CCloud& r, CStreamFirst& f, CCacheStream& c, xmlDoc* st, int t)
        : root(r), first(f), cache(c), style(st), top(t)
    {
    }

    static thread_local CStreamRead* s_Current;

    void Fail(typStream why)
    {
        if (failed == typStream::loaded)
            failed = why;
        xmlStopParser(ctxt);
    }

    void ToPlace(CNodeB& n)
    {
        if (!XMLBoundToPlace(n))
            placed = false;
    }

    // A team's element has begun: the team takes its attributes.
    void Head(xmlNode* e)
    {
        team.reset(root.CreateTeam());
        team->XMLLoadHeadG(e);
        teamElement = e;
        if (!firstTeam || !first.fix)
            return;
        // The team's values go into its start tag in the cache now and into the element
        // itself when the document is next used.
        std::unique_ptr<xmlNode, void (*)(xmlNode*)> head(xmlDocCopyNode(e, style, 2), xmlFreeNode);
        if (!head)
            return Fail(typStream::refused);
        team->XMLBind(head.get());
        first.fix(static_cast<CTeam&>(*team));
        team->XMLUpdateG();
        cache.Head(head.get());
        team->XMLBind(e);
        root.m_teamUpdateAtWake = true;
    }

    // The team element's children read so far, up to `last` (null: all), are loaded and go.
    void Children(xmlNode* last)
    {
        while (xmlNode* c = teamElement->children)
        {
            if (c->type == XML_ELEMENT_NODE)
            {
                const size_t rooms = team->m_Child.size();
                team->XMLLoadChildG(c);
                auto toPlace = [this](CNodeB& n) { ToPlace(n); };
                if (team->m_Child.size() > rooms)
                    team->m_Child.back()->XMLForEach(toPlace);
                else
                    team->XMLForEachTable(toPlace);
                if (!placed)
                    return Fail(typStream::refused);
            }
            if (firstTeam)
                cache.Child(c);
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            if (c == last)
                break;
        }
    }

    void TeamEnd()
    {
        Children(nullptr);
        if (failed != typStream::loaded)
            return;
        team->XMLLoadTailG(teamElement);
        team->SetStruct();
        root.m_IdDB = XMLLoadInteger(teamElement, CTeamB::s_Pult, s_IdDB, 0);
        // The team's own element is the last one still bound.
        team->XMLForEach([this](CNodeB& n) {
            if (n.XMLBoundElement() == teamElement)
                ToPlace(n);
            else if (n.XMLBoundElement() != nullptr)
                placed = false;
        });
        if (!placed)
            return Fail(typStream::refused);
        if (firstTeam)
            cache.End();
        root.m_Child.push_back(team.release());
        firstTeam = false;
        teamElement = nullptr;
    }

    static void OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                        int namespaces, const xmlChar** nsList, int attributes, int defaulted, const xmlChar** attrList)
    {
        CStreamRead& s = *s_Current;
        s.start(ctx, localname, prefix, uri, namespaces, nsList, attributes, defaulted, attrList);
        xmlNode* e = s.ctxt->node;
        if (s.failed != typStream::loaded || e == nullptr || e->type != XML_ELEMENT_NODE || e->_private != nullptr)
            return;
        e->_private = reinterpret_cast<void*>(static_cast<uintptr_t>(++s.place));
        if (s.ctxt->nodeNr != s.top + 1 || s.team || !CNodeXML::IsElem(e, CTeamB::s_Pult))
            return;
        try
        {
            s.Head(e);
        }
        catch (...)
        {
            s.Fail(typStream::refused);
        }
    }

    static void OnEnd(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
    {
        CStreamRead& s = *s_Current;
        xmlNode* e = s.ctxt->node;
        const int depth = s.ctxt->nodeNr;
        s.end(ctx, localname, prefix, uri);
        if (s.failed != typStream::loaded || !s.team || e == nullptr)
            return;
        try
        {
            if (depth == s.top + 2)
                s.Children(e);
            else if (depth == s.top + 1 && e == s.teamElement)
                s.TeamEnd();
        }
        catch (...)
        {
            s.Fail(typStream::refused);
        }
    }

    // A document type declaration: such a document is loaded whole.
    static void OnSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        s_Current->Fail(typStream::refused);
    }
};

thread_local CCloud::CStreamRead* CCloud::CStreamRead::s_Current = nullptr;

CCloud::typStream CCloud::XMLLoadStreamOnce(const CFeedSource& source, CStreamFirst& first)
{
    const bool wrapped = !source.prefix.empty();
    XMLRelease();
    m_wrapped = false;
    m_teamUpdateAtWake = false;
    first.cache = CStreamFirst::cacheNone;

    // Packed beside the reading, as it comes: the text becomes the parked document.
    std::vector<unsigned char> zip;
    bool zipped = false;
    CFeedSource::Reader packed(source);
    std::thread packer([&] {
        zipped = park::Compress([&packed](char* dst, size_t max) { return packed.Read(dst, max); },
                                source.feed.Size(), zip);
    });
    struct Join
    {
        std::thread& t;
        ~Join()
        {
            if (t.joinable())
                t.join();
        }
    } join{packer};

    const std::string& head = wrapped ? source.prefix : source.head;
    const std::string probe = head.substr(0, AfterDeclaration(head)) + "<x/>";
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> style(
        xmlReadMemory(probe.data(), static_cast<int>(probe.size()), nullptr, nullptr, s_ParseOptions), xmlFreeDoc);
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxt*)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!style || !ctxt || ctxt->sax == nullptr)
        return typStream::notXml;
    CCacheStream cache(first.fix ? first.cacheFd : -1, style.get());
    CStreamRead s(*this, first, cache, style.get(), wrapped ? 1 : 0);
    s.ctxt = ctxt.get();
    s.start = ctxt->sax->startElementNs;
    s.end = ctxt->sax->endElementNs;
    ctxt->sax->startElementNs = &CStreamRead::OnStart;
    ctxt->sax->endElementNs = &CStreamRead::OnEnd;
    ctxt->sax->internalSubset = &CStreamRead::OnSubset;

    std::vector<CHeldLine> held;
    m_heldLog = &held;
    auto giveUp = [&](typStream why) {
        m_heldLog = nullptr;
        s.team.reset();
        DropTeams(0);
        m_IdDB = 0;
        m_teamUpdateAtWake = false;
        return why;
    };
    CStreamRead::s_Current = &s;
    CFeedSource::Reader read(source);
    xmlDoc* doc = nullptr;
    {
        // Each part of the document is freed once loaded, and the next part is built in the
        // memory it leaves. glibc's fast bins keep such small blocks unmerged until a larger
        // request merges them all at once, which happened again and again as parts came and
        // went and doubled the load's time; without them the blocks merge as they are freed.
        struct FastBinsOff
        {
            FastBinsOff() { mallopt(M_MXFAST, 0); }
            ~FastBinsOff() { mallopt(M_MXFAST, s_DefaultMaxFast); }
        } fastBinsOff;
        // The parts are only read and written out, never edited: short texts may live in
        // their nodes.
        doc = xmlCtxtReadIO(ctxt.get(), &CFeedSource::Reader::Io, nullptr, &read, nullptr, nullptr,
                            s_ParseOptions | XML_PARSE_COMPACT);
    }
    if (read.Failed())
    {
        // The text broke off, or grew past a document: nothing of it stands.
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    CStreamRead::s_Current = nullptr;
    // What is left of the document: the elements around the teams and outside them.
    xmlFreeDoc(doc);
    if (s.failed != typStream::loaded)
        return giveUp(s.failed);
    if (doc == nullptr || s.team)
        return giveUp(typStream::notXml);
    packer.join();
    if (!zipped)
        return giveUp(typStream::refused);
    m_heldLog = nullptr;
    for (const CHeldLine& line : held)
    {
        if (line.err)
            PutLogErr(line.text.c_str(), line.code, line.show);
        else
            PutLog(line.text.c_str(), line.show);
    }
    m_wrapped = wrapped;
    XMLAdoptParked(std::move(zip), packed.Size());
    if (!m_Child.empty() && Team(0)->m_Child.empty())
        cache.Later();  // the control room made for it below is not in the bytes written
    first.cache = cache.State();
    XMLLoadDispDone(0);
    return typStream::loaded;
}

void CCloud::XMLLoadFile(const std::string& path)
{
    ParseDocument(nullptr, 0, path);
    if (m_wrapped)
    {
        // Several top-level elements: not a model document.
        XMLRelease();
        throw ErrorXML(ERRXML_LOAD);
    }
    size_t before = m_Child.size();
    for (xmlNode* e = XMLDoc()->children; e != nullptr; e = e->next)
    {
        if (!CNodeXML::IsElem(e, s_Cloud))
            continue;
        try
        {
            XMLLoadG(e);
        }
        catch (...)
        {
            DropTeams(before);
            XMLRelease();
            throw;
        }
        break;
    }
    for (size_t i = before; i < m_Child.size(); ++i)
        Team(i)->SetStruct();
    m_team = m_Child.empty() ? nullptr : Team(0);
}

bool CTeam::XMLLoad(const std::string& path)
{
    CCloud* root = dynamic_cast<CCloud*>(CloudRoot());
    if (root == nullptr)
        return false;
    try
    {
        root->XMLLoadFile(path);
        return true;
    }
    catch (const ErrorXML& e)
    {
        CModelHost::Get().PutErr(e.m_Text + L" " + DBString(path), e.m_Code, false);
        return false;
    }
}

void CCloud::XMLLoadDispUserFile(const std::string& path)
{
    if (m_Child.size() != 1 || m_team == nullptr)
        throw ErrorXML("Invalid files structure");
    std::string content;
    if (!ReadWholeFile(path, content) || content.size() > static_cast<size_t>(INT32_MAX))
        throw ErrorXML(ERRXML_LOAD);
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> users(
        xmlReadMemory(content.data(), static_cast<int>(content.size()), path.c_str(), nullptr, s_ParseOptions),
        xmlFreeDoc);
    if (!users)
        throw ErrorXML(ERRXML_LOAD);
    if (XMLDoc() == nullptr || m_team->XMLNodeG() == nullptr)
        throw ErrorXML("Invalid files structure");
    // The tables join the live document under the team's element, so that they are saved
    // and edited like the rest of the structure.
    for (xmlNode* p = users->children; p != nullptr; p = p->next)
    {
        if (!CNodeXML::IsElem(p, "Protect"))
            continue;
        for (xmlNode* c = p->children; c != nullptr; c = c->next)
        {
            CNodeTreeB* table = nullptr;
            if (CNodeXML::IsElem(c, CUserTeamTab::s_TabUserDisp))
                table = &m_team->m_TabUser;
            else if (CNodeXML::IsElem(c, CGroupTeamTab::s_TabGroupDisp))
                table = &m_team->m_TabGroup;
            else if (CNodeXML::IsElem(c, CTabProfilP::s_Profiles))
                table = &m_team->m_TabProfil;
            if (table == nullptr)
                continue;
            xmlNode* copy = xmlDocCopyNode(c, XMLDoc(), 1);
            if (copy == nullptr || xmlAddChild(m_team->XMLNodeG(), copy) == nullptr)
            {
                xmlFreeNode(copy);
                throw ErrorXML(ERRXML_APPEND, reinterpret_cast<const char*>(c->name));
            }
            try
            {
                table->XMLLoadG(copy);
            }
            catch (...)
            {
                // A table that cannot be read in full is not kept half-read.
                table->XMLRemoveG();
                table->m_Child.Clear();
                throw;
            }
        }
    }
}

// ---- saving ----------------------------------------------------------------------------

void CCloud::XMLSaveDispStructStr(std::string& out)
{
    if (m_team != nullptr)
        m_team->XMLStr(out);
}

bool CCloud::XMLSaveDispStructFile(const std::string& path)
{
    return m_team != nullptr && m_team->XMLSaveFile(path);
}

bool CTeam::XMLSaveFile(const std::string& path)
{
    CCloudB* root = CloudRoot();
    std::unique_lock<std::recursive_mutex> lock;
    if (root != nullptr)
        lock = std::unique_lock<std::recursive_mutex>(root->m_Lock);
    if (XMLNodeG() == nullptr)
    {
        PutLog((DBString(L"Error save to ") + DBString(path)).c_str(), false);
        return false;
    }
    // Written from the live element straight into the file, the bytes DumpElement gives
    // (less the users' passwords): a large structure's text is not held in memory beside its
    // document. The file holds the units' keys: only its owner may read it. The model is let
    // go before the file is flushed to the disk.
    auto write = [this](int fd) {
        const CUsersWithoutPasswords users(XMLNodeG());
        return !users.Failed() && WriteAll(fd, s_Declaration, std::strlen(s_Declaration)) &&
               SaveElement(XMLNodeG(), &AppendToFile, &fd) && WriteAll(fd, "\n", 1);
    };
    int error = 0;
    if (!WritePrivateFileWith(
            path, write,
            [&lock] {
                if (lock.owns_lock())
                    lock.unlock();
            },
            &error))
    {
        PutLog(ErrorSaveToText(path, error).c_str(), false);
        return false;
    }
    return true;
}

bool CTeam::XMLSave()
{
    try
    {
        if (!XMLSaveFile(NameFileStruct()))
        {
            CModelHost::Get().Put(_S_(33469), true);
            return false;
        }
        ClearModify();
        return true;
    }
    catch (const ErrorXML& e)
    {
        CModelHost::Get().PutErr(e.m_Text, e.m_Code, true);
        return false;
    }
}

void CTeam::XMLUpdateAll()
{
    if (XMLNodeG() == nullptr)
        return;
    XMLUpdateG();
    for (size_t p = 0; p < m_Child.size(); ++p)
    {
        CPunct* room = Punct(p);
        room->XMLUpdateG();
        for (size_t s = 0; s < room->m_Child.size(); ++s)
        {
            CStreet* street = room->Street(s);
            street->XMLUpdateG();
            for (size_t h = 0; h < street->m_Child.size(); ++h)
            {
                CHome* home = street->Home(h);
                home->XMLUpdateG();
                for (size_t l = 0; l < home->m_Child.size(); ++l)
                    home->Lift(l)->XMLUpdateG();
            }
        }
    }
    UnsetInLifts(XMLNodeG(), CLiftB::s_Key);
}

long CCloud::XMLSaveFileNoUsers(const std::string& path)
{
    std::string bytes;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (XMLDoc() == nullptr)
        {
            PutLog((DBString(L"Error save to ") + DBString(path)).c_str(), false);
            return 0;
        }
        // A copy of the document under the root's element, without users and user groups.
        xmlDoc* d = xmlNewDoc(BAD_CAST "1.0");
        xmlNode* top = d ? xmlNewDocNode(d, nullptr, BAD_CAST s_Cloud, nullptr) : nullptr;
        if (top == nullptr)
        {
            xmlFreeDoc(d);
            throw ErrorXML(ERRXML_CREATE);
        }
        xmlDocSetRootElement(d, top);
        if (m_IdDB != 0)
            xmlSetProp(top, BAD_CAST s_IdDB, BAD_CAST std::to_string(m_IdDB).c_str());
        for (size_t i = 0; i < m_Child.size(); ++i)
            if (xmlNode* e = Team(i)->XMLNodeG())
                xmlAddChild(top, xmlDocCopyNode(e, d, 1));
        RemoveChildren(top, CUserTeamTab::s_TabUserDisp);
        RemoveChildren(top, CGroupTeamTab::s_TabGroupDisp);
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(d, &mem, &size, "UTF-8", 1);
        if (mem != nullptr)
            bytes.assign(reinterpret_cast<const char*>(mem), static_cast<size_t>(size));
        xmlFree(mem);
        xmlFreeDoc(d);
    }
    int error = 0;
    if (!WritePrivateFile(path, bytes, &error))
    {
        PutLog(ErrorSaveToText(path, error).c_str(), false);
        return 0;
    }
    return static_cast<long>(bytes.size());
}

// ---- making structures -----------------------------------------------------------------

void CCloud::InitEmpty()
{
    if (!m_Child.empty())
        return;
    XMLRelease();
    m_wrapped = false;
    m_teamUpdateAtWake = false;
    auto* team = static_cast<CTeam*>(CreateTeam());
    m_Child.push_back(team);
    m_team = team;
    std::unique_ptr<CPunctB> room(team->CreatePunct());
    room->m_Name = _S_(41126);
    team->m_Child.push_back(room.release());
    team->SetCurPult();
    XMLCreate();
}

void CCloud::GetKeys(std::map<CKeySys, int>& keys) const
{
    CCloudB::GetKeys(keys);
}

void CTeam::MoveSettings(const CTeam& cached)
{
    TreePos = cached.TreePos;
    TabPos = cached.TabPos;
    LogPos = cached.LogPos;
    ColLog = cached.ColLog;
    WindowPos = cached.WindowPos;
    TimeDriv = cached.TimeDriv;
    TimeGGS = cached.TimeGGS;
    m_Name = cached.m_Name;
    OnLift = cached.OnLift;
    LockOut = cached.LockOut;
    OnTimer = cached.OnTimer;
    Timer = cached.Timer;
    MaxVisibleRec = cached.MaxVisibleRec;
    AvtoOpenNewErr = cached.AvtoOpenNewErr;
    AvtoCloseNewErr = cached.AvtoCloseNewErr;
    AdrLift = cached.AdrLift;
    DisGrad = cached.DisGrad;
    DisServKey = cached.DisServKey;
    if (XMLNodeG() != nullptr)
        XMLUpdateG();
}

// ---- file names ------------------------------------------------------------------------

std::string CTeam::PathEtc()
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/TAVR/etc/" + "Zandor" + "/";
}

DBString CTeam::SafeKey(const DBString& server, const DBString& login, const DBString& profile)
{
    DBString key = server + L"_" + login;
    if (!profile.empty())
        key += L"_" + profile;
    for (wchar_t& c : key)
        if (std::wcschr(L"\\/.*:?\u00AB<>|\"'", c) != nullptr && c != 0)
            c = L'_';
    return key;
}

std::string CTeam::NameFileStruct() const
{
    CModelHost& h = CModelHost::Get();
    return PathEtc() + SafeKey(h.ServerName(), h.Login(), h.ProfileName()).ToStr() + ".xml";
}

std::string CTeam::NameFileStatus() const
{
    CModelHost& h = CModelHost::Get();
    return PathEtc() + SafeKey(h.ServerName(), h.Login(), h.ProfileName()).ToStr() + "_Status.xml";
}

// ---- the cache at connection time ------------------------------------------------------

CStructCache::typCache CStructCache::Compare(const std::string& path, int lifts, unsigned crc, CCloud& cached)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0)
        return cacheAbsent;
    try
    {
        // Read as a stream like the server's text: a large cache's whole document is not
        // needed to compare it or to work from it.
        std::string text;
        CCloud::CStreamFirst none;
        if (!ReadWholeFile(path, text) || !cached.XMLLoadDispStream(text, none))
            cached.XMLLoadDispStructFile(path);
    }
    catch (const ErrorXML& e)
    {
        // A damaged cache is no reason to stop: the structure is fetched instead.
        CModelHost::Get().PutErr(e.m_Text + L" " + DBString(path), e.m_Code, false);
        return cacheAbsent;
    }
    if (cached.m_team == nullptr)
    {
        CModelHost::Get().Put(DBString(L"Invalid files structure ") + DBString(path), false);
        return cacheAbsent;
    }
    if (!SameLiftCount(cached.m_team->TotalLift(nullptr, nullptr, nullptr), lifts))
        return cacheCountDiffers;
    if (static_cast<unsigned>(cached.m_team->CRC) != crc)
        return cacheCrcDiffers;
    return cacheEqual;
}

bool CStructCache::SameLiftCount(int cachedLifts, int told)
{
    if (cachedLifts == told)
        return true;
    return cachedLifts > 0xFFFF && ((cachedLifts & 0xFFFF) == told || told == 0xFFFF);
}

void CStructCache::LoadFetched(CCloud& root, std::string text, unsigned crc, const CCloud* cached, bool admin,
                               const std::string& path)
{
    CTextFeed feed(std::move(text));
    LoadFetched(root, feed, crc, cached, admin, path);
}

bool CStructCache::LoadFetched(CCloud& root, CTextFeed& text, unsigned crc, const CCloud* cached, bool admin,
                               const std::string& path)
{
    // Read as a stream, the structure's whole document is never in memory beside the model;
    // the cache file is written as the text is read.
    CCloud::CStreamFirst first;
    if (!admin)
        first.fix = [&](CTeam& team) {
            team.CRC = static_cast<int>(crc);
            if (cached != nullptr && cached->m_team != nullptr && team.TypProfil <= 1)
                team.MoveSettings(*cached->m_team);
        };
    bool streamed = false;
    bool saveFailed = false;
    if (!admin && !path.empty())
    {
        bool ran = false;
        const bool kept = WritePrivateFileWith(path, [&](int fd) {
            ran = true;
            first.cacheFd = fd;
            streamed = root.XMLLoadDispStream(text, first);
            return streamed && first.cache == CCloud::CStreamFirst::cacheWritten;
        });
        first.cacheFd = -1;
        if (!ran)
        {
            // No temporary file: the load goes on without writing the cache.
            streamed = root.XMLLoadDispStream(text, first);
            saveFailed = true;
        }
        else if (first.cache == CCloud::CStreamFirst::cacheFailed ||
                 (first.cache == CCloud::CStreamFirst::cacheWritten && !kept))
            saveFailed = true;
    }
    else
        streamed = root.XMLLoadDispStream(text, first);
    if (streamed)
    {
        text.Take();
        if (root.m_team == nullptr)
            return true;
        if (admin)
        {
            root.m_team->CRC = static_cast<int>(crc);
            return true;
        }
        if (saveFailed)
            root.m_team->PutLog((DBString(L"Error save to ") + DBString(path)).c_str(), false);
        else if (first.cache != CCloud::CStreamFirst::cacheWritten)
        {
            root.m_team->XMLUpdateG();
            root.XMLSaveDispStructFile(path);
        }
        return true;
    }
    // Not loaded as a stream: loaded whole, once it is all there (a text that broke off is
    // not loaded at all).
    if (!text.WaitEnd())
        return false;
    root.XMLLoadDispStructStr(text.Take());
    if (root.m_team == nullptr)
        return true;
    root.m_team->CRC = static_cast<int>(crc);
    if (admin)
        return true;
    if (cached != nullptr && cached->m_team != nullptr && root.m_team->TypProfil <= 1)
        root.m_team->MoveSettings(*cached->m_team);
    root.m_team->XMLUpdateG();
    root.XMLSaveDispStructFile(path);
    return true;
}
