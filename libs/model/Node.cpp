/*
 * Implements the common behaviour of the model tree: climbing to the root, owning and searching
 * children, merging their error codes into one icon, and tying nodes to elements of the root's
 * libxml2 document. Work on the document goes through CloudRoot; XMLStr and XMLFile hold the
 * root's recursive lock while the node's element stands in as the document's root. Parents delete
 * their children through the child array, whereas parent and element pointers own nothing. The
 * name index and the sorted lift array only refer to nodes held elsewhere, so their users must
 * keep them in step with renames, deletions and changed ids.
 */
#include "model/Node.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "model/DisplayGroups.h"
#include "model/Lift.h"
#include "model/Places.h"
#include "model/Root.h"


#include <algorithm>
#include <unistd.h>

namespace TAVRCloud {

// ---- CNodeB ----

void CNodeB::NodeIcon(int& icon, int& partial)
{
    // Both results are set first, so a node that is not serviced or has no error gives 0 and 0.
    icon = 0;
    partial = 0;
    if (IsNotServiced())
        return;
    // A positive code means that all serviced children agree on it. With children at 3, 3 and 0
    // this gives -1, the second question gives 3, and the icon is 3 with partial set.
    int all = AllHasSameError();
    if (all >= 1)
    {
        icon = all;
        return;
    }
    int some = NotAllHasSameError();
    if (some >= 1)
    {
        icon = some;
        partial = 1;
    }
}

void CNodeB::XMLRemoveG()
{
    xmlNode* e = XMLNodeG();
    if (e == nullptr)
        return;
    // The elements below go with this one: forget every binding into them.
    XMLUnbind();
    // xmlFreeNode does not detach the element itself; without the unlink its parent and siblings
    // would keep pointers to freed memory. The node object lives on without an element.
    xmlUnlinkNode(e);
    xmlFreeNode(e);
}

void CNodeB::XMLLoadG(xmlNode* element)
{
    // Bind first, so that the node has its element from here on; XMLUpdateG later writes the id
    // back into the same one.
    XMLBind(element);
    m_IdDB = XMLLoadInteger(element, "", s_IdDB, 0);
}

void CNodeB::XMLUpdateG()
{
    XMLUpdateInteger(XMLNodeG(), m_IdDB, "", s_IdDB, false);
}

void CNodeB::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    f(*this);
}

void CNodeB::XMLUnbind()
{
    // XMLForEach is virtual, so node types that hold more than children must pass those on as
    // well, or they would stay bound to freed elements.
    XMLForEach([](CNodeB& n) { n.XMLBind(nullptr); });
}

void CNodeB::XMLWakeDocument() const
{
    // The parked document is the root's; a node cut off from its root has no element.
    auto* self = const_cast<CNodeB*>(this);
    if (CCloudB* root = self->CloudRoot())
        root->XMLWake();
    // No element came back: drop the place, so that XMLNodeG does not try to wake the document at
    // each call.
    if (m_XMLNodeG == nullptr)
        self->m_XMLPlace = 0;
}

CNodeB* CNodeB::Root()
{
    CNodeB* n = this;
    while (n->m_Parent != nullptr)
        n = n->m_Parent;
    return n;
}

CNodeB* CNodeB::Punct()
{
    // The search starts at this node, so a nodePunct returns itself.
    for (CNodeB* n = this; n != nullptr; n = n->m_Parent)
        if (n->TypNode() == nodePunct)
            return n;
    return nullptr;
}

void CNodeB::Clear()
{
    // Detaches the node and resets its name and id; the binding to its element is left as it is.
    m_Name.clear();
    m_Parent = nullptr;
    m_IdDB = 0;
}

CCloudB* CNodeB::CloudRoot()
{
    // The type is checked before each cast, since Root may return a node of another kind when the
    // tree has no model root.
    CNodeB* r = Root();
    // A control room's root group has no parent: its groups reach the model through the room.
    if ((r->TypNode() == nodeGroup || r->TypNode() == nodeGroupP) && static_cast<CGroupB*>(r)->m_Punct != nullptr)
        return static_cast<CGroupB*>(r)->m_Punct->CloudRoot();
    return r->TypNode() == nodeCloud ? static_cast<CCloudB*>(r) : nullptr;
}

void CNodeB::PutRootLog(const DBString& text)
{
    if (CCloudB* root = CloudRoot())
        root->PutLog(text.c_str(), false);
}

xmlNode* CNodeB::NewChild(xmlNode* parent, const char* name)
{
    // A null parent ends in the same exception as a failed allocation, so callers never get null
    // back.
    xmlNode* e = parent ? xmlNewChild(parent, nullptr, BAD_CAST name, nullptr) : nullptr;
    if (e == nullptr)
        throw ErrorXML(ERRXML_APPEND, name);
    return e;
}

namespace {

// Makes `node` the document's root element for a moment and puts it back afterwards.
class CReRoot
{
public:
    CReRoot(xmlDoc* doc, xmlNode* node) : m_Doc(doc), m_Node(node)
    {
        m_OldRoot = xmlDocGetRootElement(doc);
        // The node already is the root: m_Moved stays false and the destructor has nothing to
        // undo.
        if (m_OldRoot == node)
            return;
        // The neighbours must be noted before the move, because xmlDocSetRootElement unlinks the
        // node and wipes these links.
        m_Prev = node->prev;
        m_Next = node->next;
        m_Parent = node->parent;
        xmlDocSetRootElement(doc, node);
        m_Moved = true;
    }
    ~CReRoot()
    {
        if (!m_Moved)
            return;
        // Putting the old root back replaces the node at the top of the document; only then can
        // the node return to its place below.
        if (m_OldRoot != nullptr)
            xmlDocSetRootElement(m_Doc, m_OldRoot);
        else
            xmlUnlinkNode(m_Node);
        xmlUnlinkNode(m_Node);
        // One surviving neighbour is enough to find the old position. The parent is used only when
        // the node was its sole child, as adding it there appends it at the end.
        if (m_Prev != nullptr)
            xmlAddNextSibling(m_Prev, m_Node);
        else if (m_Next != nullptr)
            xmlAddPrevSibling(m_Next, m_Node);
        else if (m_Parent != nullptr)
            xmlAddChild(m_Parent, m_Node);
    }
    // A copy would put the same node back twice.
    CReRoot(const CReRoot&) = delete;
    CReRoot& operator=(const CReRoot&) = delete;

private:
    xmlDoc* m_Doc;
    xmlNode* m_Node;
    xmlNode* m_OldRoot = nullptr;
    xmlNode* m_Prev = nullptr;
    xmlNode* m_Next = nullptr;
    xmlNode* m_Parent = nullptr;
    bool m_Moved = false;
};

}  // namespace

void CNodeB::XMLStr(std::string& text)
{
    CCloudB* root = CloudRoot();
    // Left empty when there is no root, as there is then no lock to take. It is declared before
    // the CReRoot, so the tree is restored before the lock is released.
    std::unique_lock<std::recursive_mutex> lock;
    if (root != nullptr)
        lock = std::unique_lock<std::recursive_mutex>(root->m_Lock);
    xmlDoc* doc = root ? root->XMLDoc() : nullptr;
    // Without a document or an element the caller gets a diagnostic line instead of XML, with no
    // other sign of failure.
    if (doc == nullptr || XMLNodeG() == nullptr)
    {
        DBString d;
        d.Format(L"CNodeB::XMLStr TypNode=%d Name=", TypNode());
        text = d.ToStr() + m_Name.ToStr();
        text += " IdentDB=" + std::to_string(m_IdDB);
        text += doc == nullptr ? " Root()->XMLDoc() == 0" : " XMLNodeG() == 0";
        return;
    }
    CReRoot reroot(doc, XMLNodeG());
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "utf-8", 0);
    // If the dump fails, mem stays null and the text becomes empty.
    text.assign(mem ? reinterpret_cast<const char*>(mem) : "", mem ? static_cast<size_t>(size) : 0);
    xmlFree(mem);
}

bool CNodeB::XMLFile(const char* path, int* error)
{
    CCloudB* root = CloudRoot();
    // Preset, so that the early return without a root also reports an error; that case writes no
    // log entry.
    if (error != nullptr)
        *error = CAtomicFile::errContent;
    if (root == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(root->m_Lock);
    xmlDoc* doc = root->XMLDoc();
    bool ok = false;
    int e = CAtomicFile::errContent;
    if (doc != nullptr && XMLNodeG() != nullptr && path != nullptr)
    {
        // The inner block ends the swap before anything is logged, so PutLog meets the document in
        // its normal shape.
        CReRoot reroot(doc, XMLNodeG());
        // The structure carries user and SIP passwords: only the owner may read the file.
        ok = XMLSaveOwnerOnly(doc, path, &e);
    }
    if (error != nullptr)
        *error = e;
    if (!ok)
        root->PutLog(ErrorSaveToText(path ? path : "", e).c_str(), false);
    return ok;
}

// ---- CNodeArrayB ----

CNodeArrayB::~CNodeArrayB()
{
    Clear();
}

CNodeTreeB* CNodeArrayB::Find(const wchar_t* name) const
{
    // Gives the first match in array order; null entries are skipped.
    for (CNodeTreeB* n : *this)
        if (n != nullptr && n->m_Name == name)
            return n;
    return nullptr;
}

// Takes the node out without deleting it: ownership passes to the caller. A node that is not in
// the array changes nothing.
void CNodeArrayB::Remove(const CNodeB* node)
{
    auto it = std::find(begin(), end(), node);
    if (it != end())
    {
        erase(it);
        // Whether the tree holds edits may change with the node gone.
        CModifyMark::Moved();
    }
}

void CNodeArrayB::Clear()
{
    // Take the elements out first: a destructor below may look at this array.
    std::vector<CNodeTreeB*> items;
    items.swap(*this);
    for (CNodeTreeB* n : items)
        delete n;
}

// ---- CNodeNames ----

bool CNodeNames::Has(const wchar_t* name)
{
    const size_t n = m_Children.size();
    // Once an index exists it stays in use, even if the array is small again.
    if (n <= s_Linear && m_Indexed == 0)
    {
        // As Find compares, the first characters asked first: most siblings differ there.
        for (const CNodeTreeB* c : m_Children)
            if (c != nullptr && c->m_Name.c_str()[0] == name[0] && c->m_Name == name)
                return true;
        return false;
    }
    // The array has shrunk, so the index may view names of children that are gone. It is rebuilt
    // from the first child.
    if (n < m_Indexed)
        Reset();
    // Only children appended since the last question are added; null entries are passed over but
    // counted.
    for (; m_Indexed < n; ++m_Indexed)
        if (const CNodeTreeB* c = m_Children[m_Indexed])
        {
            // Up to the first NUL, as Find compares.
            const std::wstring_view v(c->m_Name.c_str());
            const size_t h = std::hash<std::wstring_view>()(v);
            // A repeated name takes no second slot.
            if (!Find(v, h))
                Insert(v, h);
        }
    const std::wstring_view v(name);
    return Find(v, std::hash<std::wstring_view>()(v));
}

bool CNodeNames::Find(std::wstring_view name, size_t hash) const
{
    // An empty table has no mask: size 0 minus 1 would wrap round and the loop would read outside
    // the vector.
    if (m_Slots.empty())
        return false;
    const size_t mask = m_Slots.size() - 1;
    // Linear probing from the hash's slot. It ends because Insert keeps at least half of the slots
    // free.
    for (size_t i = hash & mask;; i = (i + 1) & mask)
    {
        const Slot& s = m_Slots[i];
        if (s.name == nullptr)
            return false;
        if (s.hash == hash && std::wstring_view(s.name, s.length) == name)
            return true;
    }
}

void CNodeNames::Insert(std::wstring_view name, size_t hash)
{
    // Grows before the table is more than half full: 64 slots hold 32 names, and the 33rd (2 * 33
    // = 66) doubles them to 128. Sizes stay powers of two, which the mask relies on.
    if (2 * (m_Used + 1) > m_Slots.size())
    {
        std::vector<Slot> old;
        old.swap(m_Slots);
        m_Slots.resize(old.empty() ? 64 : 2 * old.size());
        m_Used = 0;
        // The mask has changed, so each name needs a new slot; the stored hash saves computing it
        // again.
        for (const Slot& s : old)
            if (s.name != nullptr)
                Insert(std::wstring_view(s.name, s.length), s.hash);
    }
    const size_t mask = m_Slots.size() - 1;
    size_t i = hash & mask;
    // Does not look for an equal name: the caller must have asked Find first.
    while (m_Slots[i].name != nullptr)
        i = (i + 1) & mask;
    m_Slots[i] = Slot{hash, name.data(), name.size()};
    ++m_Used;
}

void CNodeNames::Reset()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<Slot>().swap(m_Slots);
    m_Used = 0;
    m_Indexed = 0;
}

// ---- CNodeTreeB ----

CNodeTreeB::~CNodeTreeB()
{
    // Deletes the children while this node's members still exist, so a child's destructor can
    // still reach its parent.
    m_Child.Clear();
}

bool CNodeTreeB::IsNotServiced()
{
    // A node without children counts as not serviced, so it shows no icon and its parent leaves it
    // out.
    for (CNodeTreeB* c : m_Child)
        if (!c->IsNotServiced())
            return false;
    return true;
}

// Merges the children's codes: the common code if all serviced children agree, 0 if none is
// serviced, -1 as soon as two differ or a child is itself mixed.
int CNodeTreeB::AllHasSameError()
{
    bool seen = false;
    int result = 0;
    for (CNodeTreeB* c : m_Child)
    {
        if (c->IsNotServiced())
            continue;
        int v = c->AllHasSameError();
        if (v < 0)
            return -1;
        // The flag is needed because 0 is a real answer: for 0 then 3, the first 0 must count as a
        // value so that 3 gives -1.
        if (!seen)
        {
            seen = true;
            result = v;
        }
        else if (v != result)
            return -1;
    }
    return result;
}

// Like AllHasSameError, but children without an error are passed over: 0, 3, 3 gives 3, while 3, 5
// gives -1.
int CNodeTreeB::NotAllHasSameError()
{
    int result = 0;
    for (CNodeTreeB* c : m_Child)
    {
        if (c->IsNotServiced())
            continue;
        int v = c->NotAllHasSameError();
        if (v == 0)
            continue;
        if (v < 0)
            return -1;
        if (result == 0)
            result = v;
        else if (v != result)
            return -1;
    }
    return result;
}

void CNodeTreeB::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    // This node comes first, then its children in array order, each with its whole subtree.
    CNodeB::XMLForEach(f);
    for (CNodeTreeB* c : m_Child)
        c->XMLForEach(f);
}

bool CNodeTreeB::IsModify()
{
    if (m_Modify)
        return true;
    for (CNodeTreeB* c : m_Child)
        if (c->IsModify())
            return true;
    return false;
}

void CNodeTreeB::ClearModify()
{
    // Goes through the mark's own assignment, so the shared counter moves only for marks that were
    // set.
    m_Modify = false;
    for (CNodeTreeB* c : m_Child)
        c->ClearModify();
}

void CNodeTreeB::Clear()
{
    // The children are deleted before this node loses its name and parent.
    m_Child.Clear();
    CNodeB::Clear();
}

CNodeB* CNodeTreeB::FindIDTyp(int id, typNode t)
{
    // Id and type must both match, as nodes of different types may carry the same id. The node
    // itself is tried before its children, depth first.
    if (m_IdDB == id && TypNode() == t)
        return this;
    for (CNodeTreeB* c : m_Child)
        if (CNodeB* r = c->FindIDTyp(id, t))
            return r;
    return nullptr;
}

void CNodeTreeB::SortByName()
{
    // Reorders only the child arrays; the elements in the document keep their order.
    std::sort(m_Child.begin(), m_Child.end(), LTpNode());
    for (CNodeTreeB* c : m_Child)
        c->SortByName();
}

bool LTpNode::operator()(const CNodeTreeB* a, const CNodeTreeB* b) const
{
    return a->m_Name < b->m_Name;
}

// ---- CSortIDArray ----

CLiftB* CSortIDArray::FindLift(int id) const
{
    // 0 stands for no id, so it is never looked up, even if lifts without an id are in the array.
    if (id == 0 || empty())
        return nullptr;
    // Needs ascending ids: call SortByID after adding lifts or changing an id, or lifts may be
    // missed. For ids 2, 5, 9 and a search for 9, mid is 1 (5 is too small), then 2, which
    // matches.
    int lo = 0, hi = static_cast<int>(size()) - 1;
    while (lo <= hi)
    {
        int mid = (lo + hi) / 2;
        int v = (*this)[static_cast<size_t>(mid)]->m_IdDB;
        if (v == id)
            return (*this)[static_cast<size_t>(mid)];
        if (v < id)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

int CSortIDArray::FindIndex(const CLiftB* lift) const
{
    // Compares pointers one by one, so it works in unsorted arrays too.
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] == lift)
            return static_cast<int>(i);
    return -1;
}

bool CSortIDArray::Remove(const CLiftB* lift)
{
    int i = FindIndex(lift);
    if (i < 0)
        return false;
    // Erasing keeps the others in order, so no new sort is needed. The lift itself is not deleted.
    erase(begin() + i);
    return true;
}

void CSortIDArray::SortByID()
{
    // Lifts with equal ids end up in no fixed order, and FindLift may return any of them.
    std::sort(begin(), end(), [](const CLiftB* a, const CLiftB* b) { return a->m_IdDB < b->m_IdDB; });
}

}  // namespace TAVRCloud
