#include "documents/XmlDoc.h"

#include "base/FileSave.h"
#include "base/NodeXML.h"

#include <libxml/parser.h>

#include <cstring>

namespace MerovaxXml {

xmlDoc* Parse(const char* text, std::size_t length)
{
    if (text == nullptr)
        return nullptr;
    return xmlReadMemory(text, static_cast<int>(length), nullptr, nullptr, XML_PARSE_OLD10);
}

xmlDoc* ParseFileOr(const char* path, const char* fallback)
{
    xmlDoc* doc = path ? xmlReadFile(path, nullptr, XML_PARSE_OLD10) : nullptr;
    if (doc == nullptr)
        doc = Parse(fallback, std::strlen(fallback));
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    return doc;
}

xmlNode* TopElement(xmlDoc* doc, const char* name)
{
    for (xmlNode* n = doc ? doc->children : nullptr; n != nullptr; n = n->next)
        if (TAVRCloud::CNodeXML::IsElem(n, name))
            return n;
    return nullptr;
}

xmlNode* NewRoot(xmlDoc* doc, const char* name)
{
    if (doc == nullptr)
        throw ErrorXML("!m_XMLDOM");
    xmlNode* root = xmlNewDocNode(doc, nullptr, BAD_CAST name, nullptr);
    if (root == nullptr)
        throw ErrorXML(ERRXML_APPEND, name);
    if (xmlNode* old = xmlDocSetRootElement(doc, root))
        xmlFreeNode(old);
    return root;
}

void ToString(xmlDoc* doc, xmlNode* root, std::string& text)
{
    text.clear();
    if (doc == nullptr || root == nullptr)
        throw ErrorXML(ERRXML_APPEND, "");
    if (xmlDocGetRootElement(doc) != root)
        xmlDocSetRootElement(doc, root);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 0);
    if (mem != nullptr)
        text.assign(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
    xmlFree(mem);
}

void ToFile(xmlDoc* doc, xmlNode* root, const char* path)
{
    if (doc == nullptr || root == nullptr || path == nullptr)
        throw ErrorXML(ERRXML_SAVE);
    if (xmlDocGetRootElement(doc) != root)
        xmlDocSetRootElement(doc, root);
    int error = 0;
    if (!XMLSaveOwnerOnly(doc, path, &error))
        throw SaveError(path, error);
}

}  // namespace MerovaxXml
