#pragma once
// Nodes of the dispatch-network model. Every node is bound to one element of the live
// structure document owned by the root (CCloudB): loading binds a node to its element,
// edits are written back into that element in place, so the document can be saved or sent
// at any time without being rebuilt. A root may park its document while nobody reads or
// edits it (see CCloudB::XMLPark): a node then keeps only the place of its element, and
// asking for the element (XMLNodeG) brings the document back first.

#include "base/NodeXML.h"
#include "text/DBString.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <vector>

namespace TAVRCloud {

class CNodeTreeB;
class CLiftB;
class CCloudB;

class CNodeB : public CNodeXML
{
public:
    enum typNode : int
    {
        nodePunct = 1,
        nodeStreet = 2,
        nodeHome = 3,
        nodeLift = 4,
        nodeTeam = 5,
        nodeOut = 6,
        nodeTabOut = 7,
        nodeState = 8,
        nodeTabState = 9,
        nodeGroup = 10,
        nodeLiftInGroup = 11,
        nodeTabKey = 12,
        nodeKey = 13,
        nodeTabProfil = 14,
        nodeGroupP = 15,
        nodeUser = 16,
        nodeUserTab = 17,
        nodeGroupTeam = 18,
        nodeGroupTeamTab = 19,
        nodeCloud = 21,
        nodeAlertMsg = 23,
        nodeAlertLift = 24,
        nodeTabAlertMsg = 25,
        nodeTermDev = 26,
        nodeTabTermDev = 27,
    };

    static constexpr const char* s_IdDB = "IdDB";
    static constexpr const char* s_Name = "Name";

    DBString m_Name;                  // display name; for most elements the attribute "Name"
    CNodeB* m_Parent = nullptr;       // not owned

private:
    friend class CCloudB;
    xmlNode* m_XMLNodeG = nullptr;    // not owned: the document owns every element

public:
    int m_IdDB = 0;                   // row key in the server's database; 0 = none

private:
    // While the root's document is parked: the element's number in document order, from 1;
    // 0 when the node had no element.
    uint32_t m_XMLPlace = 0;

public:

    explicit CNodeB(CNodeB* parent = nullptr) : m_Parent(parent) {}
    CNodeB(const CNodeB&) = delete;
    CNodeB& operator=(const CNodeB&) = delete;
    virtual ~CNodeB() = default;

    virtual int TypNode() const = 0;
    virtual DBString NameTyp() { return DBString(); }
    virtual DBString Pref() { return DBString(); }
    virtual bool IsNotServiced() { return false; }
    virtual int AllHasSameError() { return -1; }
    virtual int NotAllHasSameError() { return -1; }
    virtual void NodeIcon(int& icon, int& partial);
    virtual void XMLRemoveG();
    virtual void XMLLoadG(xmlNode* element);
    virtual void XMLUpdateG();

    // The element of this node, or null when it has none; a parked document is brought back.
    xmlNode* XMLNodeG() const
    {
        if (m_XMLNodeG == nullptr && m_XMLPlace != 0)
            XMLWakeDocument();
        return m_XMLNodeG;
    }
    // The element this node is bound to now, never bringing a parked document back.
    xmlNode* XMLBoundElement() const { return m_XMLNodeG; }
    // Binds this node to `element` (null: to none).
    void XMLBind(xmlNode* element)
    {
        m_XMLNodeG = element;
        m_XMLPlace = 0;
    }

    // Calls f for this node and every node it holds (children, member tables, groups): every
    // node that can be bound to an element of the document.
    virtual void XMLForEach(const std::function<void(CNodeB&)>& f);
    // Forgets the element of this node and of every node it holds, so that nothing stays
    // bound to a document that is being freed.
    void XMLUnbind();

    CNodeB* Root();
    CNodeB* Punct();
    void Clear();

    // Serialise this node's element and its subtree (the root's lock is held meanwhile).
    void XMLStr(std::string& text);
    // False when the file could not be written (reported through the root's PutLog too).
    bool XMLFile(const char* path, int* error = nullptr);

    // The root of this node as a CCloudB, or null when the tree has no model root.
    CCloudB* CloudRoot();
    // Reports a text through the root's PutLog (show false); nothing without a root.
    void PutRootLog(const DBString& text);

protected:
    // A new element `name` as the last child of `parent`; ErrorXML 41076 naming it on failure.
    static xmlNode* NewChild(xmlNode* parent, const char* name);

private:
    void XMLWakeDocument() const;
};

// The owning array of child nodes.
class CNodeArrayB : public std::vector<CNodeTreeB*>
{
public:
    CNodeArrayB() = default;
    CNodeArrayB(const CNodeArrayB&) = delete;
    CNodeArrayB& operator=(const CNodeArrayB&) = delete;
    virtual ~CNodeArrayB();

    CNodeTreeB* Find(const wchar_t* name) const;
    void Remove(const CNodeB* node);
    void Clear();
};

// The names of an array's children for the repeated-name check of a loader, which asks for
// each child it appends whether a sibling loaded before it has the same name. The answer
// is the array's Find's (names equal up to their first NUL); a few siblings are compared
// one by one, more through a hash index of their names, so a node of many thousand
// children loads in time that grows with their number, not with its square. The index
// takes up the children appended since the last question, and starts again when the array
// has shrunk; it views the children's own names, so it lives only while their loader
// runs, while nothing renames, replaces or deletes them.
class CNodeNames
{
public:
    explicit CNodeNames(const CNodeArrayB& children) : m_Children(children) {}
    CNodeNames(const CNodeNames&) = delete;
    CNodeNames& operator=(const CNodeNames&) = delete;

    // True when a child of the array is named `name`.
    bool Has(const wchar_t* name);
    // Forgets the index (the next question builds it again from the array).
    void Reset();

private:
    // Up to this many children are compared one by one: cheaper than hashing.
    static constexpr size_t s_Linear = 24;

    // One name of the index: open addressing, so a name costs no allocation of its own.
    struct Slot
    {
        size_t hash = 0;
        const wchar_t* name = nullptr;  // null: a free slot
        size_t length = 0;
    };

    bool Find(std::wstring_view name, size_t hash) const;
    void Insert(std::wstring_view name, size_t hash);

    const CNodeArrayB& m_Children;
    std::vector<Slot> m_Slots;   // a power of two in size, at most half of it in use
    size_t m_Used = 0;
    size_t m_Indexed = 0;  // children of the array taken into the index
};

// A node's edit mark, read and written like a bool. Every change of any mark in the
// process (set, cleared, or gone with its node) moves one counter, so a caller that asks
// often whether a tree holds edits (the main frame's tool states, at every idle moment)
// walks the tree again only when some mark has changed since its last walk.
class CModifyMark
{
public:
    CModifyMark() = default;
    CModifyMark(const CModifyMark&) = delete;
    CModifyMark& operator=(const CModifyMark&) = delete;
    ~CModifyMark()
    {
        if (m_On)
            Moved();
    }
    CModifyMark& operator=(bool on)
    {
        if (on != m_On)
        {
            m_On = on;
            Moved();
        }
        return *this;
    }
    operator bool() const { return m_On; }

    // Changes of any mark so far; also moved when a node leaves its parent's array.
    static uint64_t Generation() { return s_Generation.load(std::memory_order_acquire); }
    static void Moved() { s_Generation.fetch_add(1, std::memory_order_acq_rel); }

private:
    bool m_On = false;
    static inline std::atomic<uint64_t> s_Generation{0};
};

class CNodeTreeB : public CNodeB
{
public:
    CModifyMark m_Modify;
    CNodeArrayB m_Child;

    explicit CNodeTreeB(CNodeB* parent = nullptr) : CNodeB(parent) {}
    ~CNodeTreeB() override;

    bool IsNotServiced() override;
    int AllHasSameError() override;
    int NotAllHasSameError() override;
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;

    virtual bool IsModify();
    virtual void ClearModify();
    virtual void Save(std::string&) {}

    // Loads every child element of `e` named `name` as a new T(owner), appended to the
    // children; `owner` is this node as the type T's constructor takes.
    template <class T, class Owner>
    static void LoadChildren(Owner* owner, xmlNode* e, const char* name)
    {
        for (xmlNode* c = e->children; c != nullptr; c = c->next)
        {
            if (!IsElem(c, name))
                continue;
            auto n = std::make_unique<T>(owner);
            n->XMLLoadG(c);
            owner->m_Child.push_back(n.release());
        }
    }

    void Clear();
    CNodeB* FindIDTyp(int id, typNode t);
    void SortByName();
};

// Ordering of two nodes by name (code-point order, case-sensitive).
struct LTpNode
{
    bool operator()(const CNodeTreeB* a, const CNodeTreeB* b) const;
};

// Lifts in ascending IdDB order, for binary search; does not own the lifts.
class CSortIDArray : public std::vector<CLiftB*>
{
public:
    CLiftB* FindLift(int id) const;
    int FindIndex(const CLiftB* lift) const;
    bool Remove(const CLiftB* lift);
    void SortByID();
};

}  // namespace TAVRCloud
