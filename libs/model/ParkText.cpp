#include "model/ParkText.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace TAVRCloud::park {

namespace {

int AppendOut(void* ctx, const char* buffer, int len)
{
    static_cast<std::string*>(ctx)->append(buffer, static_cast<size_t>(len));
    return len;
}

int NoClose(void*)
{
    return 0;
}

// Compares what libxml2 writes with a text, as it comes.
struct CCompare
{
    const std::string* text = nullptr;
    size_t at = 0;
    bool same = true;
};

int CompareOut(void* ctx, const char* buffer, int len)
{
    auto* c = static_cast<CCompare*>(ctx);
    const auto n = static_cast<size_t>(len);
    if (c->same && (c->text->size() - c->at < n || std::memcmp(c->text->data() + c->at, buffer, n) != 0))
        c->same = false;
    if (c->same)
        c->at += n;
    return len;
}

// Writes the document through `write` exactly as xmlDocDumpMemory would (the same save
// settings: the document's own encoding, no formatting), without gathering it first.
bool WriteDoc(xmlDoc* doc, xmlOutputWriteCallback write, void* ctx)
{
    const char* encoding = reinterpret_cast<const char*>(doc->encoding);
    xmlCharEncodingHandler* handler = nullptr;
    if (encoding != nullptr && (handler = xmlFindCharEncodingHandler(encoding)) == nullptr)
        return false;
    xmlOutputBuffer* out = xmlOutputBufferCreateIO(write, NoClose, ctx, handler);
    if (out == nullptr)
    {
        if (handler != nullptr)
            xmlCharEncCloseFunc(handler);
        return false;
    }
    return xmlSaveFileTo(out, doc, encoding) >= 0;
}

size_t CountElements(const xmlNode* first)
{
    size_t n = 0;
    for (const xmlNode* e = first; e != nullptr; e = e->next)
        if (e->type == XML_ELEMENT_NODE)
            n += 1 + CountElements(e->children);
    return n;
}

bool SameValue(const xmlChar* value, bool has, const std::string& expected)
{
    return has ? value != nullptr && expected == reinterpret_cast<const char*>(value) : value == nullptr;
}

// The declaration writes "1.0" for a document without a version, and a standalone value
// only when it is yes (1) or no (0): values that write the same are the same here.
std::string WrittenVersion(const xmlChar* version)
{
    return version != nullptr ? reinterpret_cast<const char*>(version) : "1.0";
}

std::string WrittenVersion(const CTextShape& shape)
{
    return shape.hasVersion ? shape.version : "1.0";
}

int WrittenStandalone(int standalone)
{
    return standalone == 0 || standalone == 1 ? standalone : -1;
}

// One streaming pass over a text: every node the reader meets is written alone, with the
// save settings of the whole document, and each piece must be the text's next bytes. An
// element is written without its children: "<name attributes/>", which is what
// the whole document's text holds for an element left without children; one with children
// holds the same less "/>", then ">", its children and "</name>".
class CStreamCheck
{
public:
    CStreamCheck(const std::string& text, const CTextShape& shape) : m_Text(text), m_Shape(shape) {}
    ~CStreamCheck()
    {
        if (m_Save != nullptr)
            xmlSaveClose(m_Save);
        if (m_Reader != nullptr)
            xmlFreeTextReader(m_Reader);
        if (m_BackDoc != nullptr)
            xmlFreeDoc(m_BackDoc);
        if (m_Scratch != nullptr)
            xmlFreeDoc(m_Scratch);
    }
    CStreamCheck(const CStreamCheck&) = delete;
    CStreamCheck& operator=(const CStreamCheck&) = delete;

    bool Run(const char* url, int options)
    {
        if (m_Text.size() > static_cast<size_t>(INT32_MAX) || !Begin())
            return false;
        m_Reader = xmlReaderForMemory(m_Text.data(), static_cast<int>(m_Text.size()), url, nullptr, options);
        if (m_Reader == nullptr)
            return false;
        int r = 0;
        while ((r = xmlTextReaderRead(m_Reader)) == 1)
            if (!Node())
                return false;
        if (r != 0 || m_Pending || !m_Ends.empty())
            return false;
        // The document read back writes the same declaration and has no type declaration.
        m_BackDoc = xmlTextReaderCurrentDoc(m_Reader);
        xmlFreeTextReader(m_Reader);
        m_Reader = nullptr;
        if (m_BackDoc == nullptr || m_BackDoc->intSubset != nullptr || m_BackDoc->extSubset != nullptr ||
            WrittenVersion(m_BackDoc->version) != WrittenVersion(m_Shape) ||
            !SameValue(m_BackDoc->encoding, m_Shape.hasEncoding, m_Shape.encoding) ||
            WrittenStandalone(m_BackDoc->standalone) != WrittenStandalone(m_Shape.standalone))
            return false;
        return m_Elements == m_Shape.elements && m_At == m_Text.size();
    }

private:
    // A document of the shape, without children: it writes the declaration the text must
    // begin with.
    bool Begin()
    {
        m_Scratch = xmlNewDoc(nullptr);
        if (m_Scratch == nullptr)
            return false;
        xmlFree(const_cast<xmlChar*>(m_Scratch->version));
        m_Scratch->version = m_Shape.hasVersion ? xmlStrdup(BAD_CAST m_Shape.version.c_str()) : nullptr;
        m_Scratch->encoding = m_Shape.hasEncoding ? xmlStrdup(BAD_CAST m_Shape.encoding.c_str()) : nullptr;
        m_Scratch->standalone = m_Shape.standalone;
        std::string declaration;
        if (!WriteDoc(m_Scratch, AppendOut, &declaration) || !Match(declaration))
            return false;
        m_Save = xmlSaveToIO(AppendOut, NoClose, &m_Piece, m_Shape.hasEncoding ? m_Shape.encoding.c_str() : nullptr,
                             XML_SAVE_AS_XML);
        return m_Save != nullptr;
    }

    bool Match(std::string_view piece)
    {
        if (m_Text.size() - m_At < piece.size() || std::memcmp(m_Text.data() + m_At, piece.data(), piece.size()) != 0)
            return false;
        m_At += piece.size();
        return true;
    }

    const std::string* Write(xmlNode* node)
    {
        m_Piece.clear();
        if (xmlSaveTree(m_Save, node) < 0 || xmlSaveFlush(m_Save) < 0)
            return nullptr;
        return &m_Piece;
    }

    // An element written as it stands but without its children, under the declared
    // encoding: libxml2 writes attributes by the encoding of their document, which the
    // reader learns of some encodings only at the end of the text.
    const std::string* WriteShallow(xmlNode* node)
    {
        xmlDoc* doc = node->doc;
        if (doc == nullptr)
            return nullptr;
        xmlNode* children = node->children;
        xmlNode* last = node->last;
        const xmlChar* encoding = doc->encoding;
        node->children = node->last = nullptr;
        doc->encoding = m_Scratch->encoding;
        const std::string* piece = Write(node);
        doc->encoding = encoding;
        node->children = children;
        node->last = last;
        return piece;
    }

    // The start tag of the element opened last, now that it has a child.
    bool OpenPending()
    {
        m_Pending = false;
        return Match(std::string_view(m_Open).substr(0, m_Open.size() - 2)) && Match(">");
    }

    bool Node()
    {
        const int type = xmlTextReaderNodeType(m_Reader);
        const bool top = xmlTextReaderDepth(m_Reader) == 0;
        if (type == XML_READER_TYPE_END_ELEMENT)
        {
            if (m_Ends.empty())
                return false;
            // An element that had no child after all is written in its empty form.
            const bool ok = m_Pending ? (m_Pending = false, Match(m_Open)) : Match(m_Ends.back());
            m_Ends.pop_back();
            return ok && (!top || Match("\n"));
        }
        if (m_Pending && !OpenPending())
            return false;
        xmlNode* node = xmlTextReaderCurrentNode(m_Reader);
        if (node == nullptr)
            return false;
        switch (type)
        {
        case XML_READER_TYPE_ELEMENT:
        {
            ++m_Elements;
            const std::string* piece = WriteShallow(node);
            if (piece == nullptr || piece->size() < 4 || piece->compare(piece->size() - 2, 2, "/>") != 0)
                return false;
            if (xmlTextReaderIsEmptyElement(m_Reader) == 1)
                return Match(*piece) && (!top || Match("\n"));
            m_Open = *piece;
            m_Pending = true;
            // The name as the start tag wrote it: up to its first attribute or its end.
            const size_t end = m_Open.find_first_of(" />", 1);
            m_Ends.push_back("</" + m_Open.substr(1, end - 1) + ">");
            return true;
        }
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_COMMENT:
        case XML_READER_TYPE_PROCESSING_INSTRUCTION:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        {
            // These write the same wherever they stand: no copy needed.
            const std::string* piece = Write(node);
            return piece != nullptr && Match(*piece) && (!top || Match("\n"));
        }
        default:
            // Entity references and document types are not checked piece by piece.
            return false;
        }
    }

    const std::string& m_Text;
    const CTextShape& m_Shape;
    size_t m_At = 0;
    size_t m_Elements = 0;
    xmlDoc* m_Scratch = nullptr;
    xmlDoc* m_BackDoc = nullptr;
    xmlSaveCtxt* m_Save = nullptr;
    xmlTextReader* m_Reader = nullptr;
    std::string m_Piece;
    std::string m_Open;               // the empty form of the element opened last
    bool m_Pending = false;           // ... not yet known to have a child
    std::vector<std::string> m_Ends;  // end tags of the elements open
};

}  // namespace

CTextShape CTextShape::Of(const xmlDoc* doc)
{
    CTextShape s;
    if (doc == nullptr)
        return s;
    s.hasVersion = doc->version != nullptr;
    if (s.hasVersion)
        s.version = reinterpret_cast<const char*>(doc->version);
    s.hasEncoding = doc->encoding != nullptr;
    if (s.hasEncoding)
        s.encoding = reinterpret_cast<const char*>(doc->encoding);
    s.standalone = doc->standalone;
    s.elements = CountElements(doc->children);
    return s;
}

std::string DumpText(xmlDoc* doc)
{
    std::string text;
    if (doc == nullptr || !WriteDoc(doc, AppendOut, &text))
        return std::string();
    return text;
}

bool WritesAs(xmlDoc* doc, const std::string& text)
{
    CCompare c;
    c.text = &text;
    return doc != nullptr && WriteDoc(doc, CompareOut, &c) && c.same && c.at == text.size();
}

bool ReadsBack(const std::string& text, const char* url, const CTextShape& shape, int options)
{
    CStreamCheck check(text, shape);
    return check.Run(url, options);
}

bool Compress(const std::string& text, std::vector<unsigned char>& zip)
{
    size_t at = 0;
    auto read = [&](char* dst, size_t max) {
        const size_t n = std::min(max, text.size() - at);
        std::memcpy(dst, text.data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
    return Compress(read, text.size(), zip);
}

bool Compress(const std::function<long(char* dst, size_t max)>& read, size_t hint, std::vector<unsigned char>& zip)
{
    zip.clear();
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK)
        return false;
    // A structure's text packs to a tenth or less; grown by half when that is short.
    zip.resize(std::max<size_t>(hint / 8, 64 * 1024));
    std::vector<char> in(256 * 1024);
    bool ended = false;
    int rc = Z_OK;
    while (rc == Z_OK)
    {
        if (z.avail_in == 0 && !ended)
        {
            const long n = read(in.data(), in.size());
            if (n < 0)
            {
                deflateEnd(&z);
                return false;
            }
            ended = n == 0;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = static_cast<uInt>(n);
        }
        if (z.total_out == zip.size())
            zip.resize(zip.size() + zip.size() / 2);
        z.next_out = zip.data() + z.total_out;
        z.avail_out = static_cast<uInt>(std::min<size_t>(zip.size() - z.total_out, UINT32_MAX));
        rc = deflate(&z, ended ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR)
            rc = Z_OK;  // no room was left (grown above), or no input yet
    }
    const size_t total = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return false;
    zip.resize(total);
    zip.shrink_to_fit();
    return true;
}

}  // namespace TAVRCloud::park
