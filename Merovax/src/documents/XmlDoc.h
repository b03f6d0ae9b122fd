#pragma once
// What the configurator's documents share: parsing (libxml2 with XML_PARSE_OLD10), the
// element base of documents edited in place, and writing (unindented UTF-8 text for the
// server, indented files with mode 0600 since they hold passwords and keys).

#include "base/ErrorXML.h"

#include <libxml/tree.h>

#include <string>

namespace MerovaxXml {

// Null when the text does not parse.
xmlDoc* Parse(const char* text, std::size_t length);
// The file, or else the fallback text; ErrorXML 41083 when neither parses.
xmlDoc* ParseFileOr(const char* path, const char* fallback);
// The first top-level element of that name, or null.
xmlNode* TopElement(xmlDoc* doc, const char* name);
// A new root element of the document (the old one is freed); ErrorXML "!m_XMLDOM" without a
// document, 41076 naming the element when it cannot be made.
xmlNode* NewRoot(xmlDoc* doc, const char* name);
// The document with `root` as its root element.
void ToString(xmlDoc* doc, xmlNode* root, std::string& text);
void ToFile(xmlDoc* doc, xmlNode* root, const char* path);

// Owns a parsed document for one scope.
struct DocHolder
{
    xmlDoc* d = nullptr;
    ~DocHolder()
    {
        if (d)
            xmlFreeDoc(d);
    }
};

}  // namespace MerovaxXml

// The element base of a document the configurator edits in place: each node knows its
// owner and its element (owned by the document); reports go up to the root node.
template <class Node>
class CDocNode
{
public:
    Node* m_Owner = nullptr;  // parent node; none at the root
    xmlNode* m_Elem = nullptr;

    explicit CDocNode(Node* owner = nullptr) : m_Owner(owner) {}
    CDocNode(const CDocNode&) = delete;
    CDocNode& operator=(const CDocNode&) = delete;
    virtual ~CDocNode() = default;

    virtual void XMLUpdate() = 0;
    virtual int TypNode() const = 0;
    virtual void BadPut(const wchar_t* text)
    {
        if (Node* root = FindRoot(); root != Self())
            root->BadPut(text);
    }
    virtual void BadPutErr(const wchar_t* text, int code)
    {
        if (Node* root = FindRoot(); root != Self())
            root->BadPutErr(text, code);
    }

    Node* FindRoot()
    {
        Node* n = Self();
        while (n->m_Owner != nullptr)
            n = n->m_Owner;
        return n;
    }
    // Unlinks the element from the document, frees it and forgets it.
    void XMLRemove()
    {
        if (m_Elem != nullptr)
        {
            xmlUnlinkNode(m_Elem);
            xmlFreeNode(m_Elem);
        }
        m_Elem = nullptr;
    }
    // Frees the element without unlinking it and forgets it.
    void XMLRelease()
    {
        if (m_Elem != nullptr)
            xmlFreeNode(m_Elem);
        m_Elem = nullptr;
    }

private:
    Node* Self() { return static_cast<Node*>(this); }
};
