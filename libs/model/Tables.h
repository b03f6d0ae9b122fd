#pragma once
// The small tables under teams and lifts: additional-input definitions ("TabState" >
// "State"), output definitions ("TabOut" > "Out"), service keys ("TabKey" > "Key") and
// terminal devices ("TabDev" > "Dev"). A table owns its entries.

#include "model/Node.h"

#include <concepts>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <utility>

namespace TAVRCloud {

class CTabStateB;
class CTabOutB;
class CTabKeyB;
class CTabTermDevB;

// Entries that can stand in a table without being in use carry a definition flag.
template <class Entry>
concept DefinedEntry = requires(const Entry& e) { { e.m_Define } -> std::convertible_to<bool>; };

// What every table entry shares: its parent is its table, and its element is a child of
// the table's element, which comes with the first entry and goes with the last one.
template <class Tab>
class CTabEntryB : public CNodeTreeB
{
public:
    explicit CTabEntryB(CNodeB* table) : CNodeTreeB(table) {}

    void XMLRemoveG() override;
    void XMLAddG();
    Tab* Table() const;
};

// What every table shares. The table is also the container (Items) of its entries and owns
// them. Tab names its own element (Tab::s_Elem) and that of an entry (Tab::s_EntryElem), and
// makes an entry to be loaded (Tab::NewEntry). Removing the table element is the node's own
// XMLRemoveG: the element goes, and the table and its entries are unbound from it.
template <class Tab, class Entry, class Items>
class CTabEntriesB : public CNodeTreeB, public Items
{
public:
    explicit CTabEntriesB(CNodeB* parent) : CNodeTreeB(parent) {}
    ~CTabEntriesB() override;

    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;
    bool IsModify() override;
    void ClearModify() override;

    // No entry in use: entries with a definition flag count only when defined.
    bool IsEmpty() const;
    void XMLAddG();
    // The table element and, below it, the elements of the entries Tab::IsCreated keeps.
    void XMLCreate();
    void ClearEntries();

    // Which entries XMLCreate writes; a table may hide this with its own rule.
    static bool IsCreated(const typename Items::value_type&) { return true; }

protected:
    static Entry* EntryOf(const std::pair<const int, Entry*>& item) { return item.second; }
    static Entry* EntryOf(Entry* item) { return item; }
};

// A table of entries by number (Tab::KeyOf gives an entry's number).
template <class Tab, class Entry>
class CTabMapB : public CTabEntriesB<Tab, Entry, std::map<int, Entry*>>
{
public:
    explicit CTabMapB(CNodeB* parent) : CTabEntriesB<Tab, Entry, std::map<int, Entry*>>(parent) {}

    // Takes ownership of the entry under its number; an entry displaced from that number
    // is handed back to the caller.
    std::unique_ptr<Entry> Insert(Entry* entry)
    {
        entry->m_Parent = this;
        Entry*& slot = (*this)[Tab::KeyOf(*entry)];
        std::unique_ptr<Entry> old(slot != entry ? slot : nullptr);
        slot = entry;
        return old;
    }

    Entry* Find(int number) const
    {
        auto it = this->find(number);
        return it == this->end() ? nullptr : it->second;
    }

    bool IsExistAndDefine(int number) const
        requires DefinedEntry<Entry>
    {
        Entry* entry = Find(number);
        return entry != nullptr && entry->m_Define;
    }
};

class CStateB : public CTabEntryB<CTabStateB>
{
public:
    static constexpr const char* s_State = "State";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_ShortName = "ShortName";
    static constexpr const char* s_MesForLog = "MesForLog";
    static constexpr const char* s_InsLog = "InsLog";
    static constexpr const char* s_Pulsar = "Pulsar";
    static constexpr const char* s_GroupSost = "GroupSost";
    static constexpr const char* s_Disabl = "Disabl";

    bool m_Define = false;
    int m_Number = 0;
    DBString m_ShortName;
    DBString m_MesForLog;
    int m_InsLog = 0;
    int m_Pulsar = 1;
    int m_GroupSost = 11;
    int m_Disabl = 0;

    CStateB(int number, CTabStateB* table);
    CStateB(const CStateB& other);
    CStateB& operator=(const CStateB& other);

    int TypNode() const override { return nodeState; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
};

class CTabStateB : public CTabMapB<CTabStateB, CStateB>
{
public:
    static constexpr const char* s_TabState = "TabState";
    static constexpr const char* s_Elem = s_TabState;
    static constexpr const char* s_EntryElem = CStateB::s_State;

    explicit CTabStateB(CNodeB* parent) : CTabMapB(parent) {}

    int TypNode() const override { return nodeTabState; }

    static std::unique_ptr<CStateB> NewEntry(CTabStateB* table) { return std::make_unique<CStateB>(0, table); }
    static int KeyOf(const CStateB& entry) { return entry.m_Number; }
    // A document made anew holds the inputs 32 to 35 only.
    static bool IsCreated(const value_type& item) { return item.first >= 32 && item.first <= 35; }
};

class COutB : public CTabEntryB<CTabOutB>
{
public:
    static constexpr const char* s_Out = "Out";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_ShortOn = "ShortOn";
    static constexpr const char* s_LongOn = "LongOn";
    static constexpr const char* s_ShortOff = "ShortOff";
    static constexpr const char* s_LongOff = "LongOff";
    static constexpr const char* s_Disabl = "Disabl";
    static constexpr const char* s_InsLog = "InsLog";

    int m_Number = 0;
    bool m_Define = false;
    bool m_Flag1 = false;  // run-time flags of the console, never stored
    bool m_Flag2 = false;
    DBString m_ShortOn;
    DBString m_LongOn;
    DBString m_ShortOff;
    DBString m_LongOff;
    int m_Disabl = 0;
    int m_InsLog = 0;

    COutB(int number, CTabOutB* table);
    COutB(const COutB& other);
    COutB& operator=(const COutB& other);

    int TypNode() const override { return nodeOut; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
};

class CTabOutB : public CTabMapB<CTabOutB, COutB>
{
public:
    static constexpr const char* s_TabOut = "TabOut";
    static constexpr const char* s_Elem = s_TabOut;
    static constexpr const char* s_EntryElem = COutB::s_Out;

    explicit CTabOutB(CNodeB* parent) : CTabMapB(parent) {}

    int TypNode() const override { return nodeTabOut; }

    static std::unique_ptr<COutB> NewEntry(CTabOutB* table) { return std::make_unique<COutB>(0, table); }
    static int KeyOf(const COutB& entry) { return entry.m_Number; }
    // A document made anew holds the outputs 1 and 2 only.
    static bool IsCreated(const value_type& item) { return item.first == 1 || item.first == 2; }
};

class CKeyB : public CTabEntryB<CTabKeyB>
{
public:
    static constexpr const char* s_Key = "Key";
    static constexpr const char* s_Level = "Level";
    static constexpr const char* s_Prefix = "Prefix";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_Owner = "Owner";
    static constexpr const char* s_Comm = "Comm";

    int m_Level = 0;
    int m_Prefix = 0;
    int m_Number = 0;
    DBString m_Owner;
    DBString m_Comm;

    explicit CKeyB(CTabKeyB* table);
    CKeyB(const CKeyB& other);
    CKeyB& operator=(const CKeyB& other);

    int TypNode() const override { return nodeKey; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
};

// Keys in the order of the document; several may share a number.
class CTabKeyB : public CTabEntriesB<CTabKeyB, CKeyB, std::list<CKeyB*>>
{
public:
    static constexpr const char* s_TabKey = "TabKey";
    static constexpr const char* s_Elem = s_TabKey;
    static constexpr const char* s_EntryElem = CKeyB::s_Key;

    explicit CTabKeyB(CNodeB* parent) : CTabEntriesB(parent) {}

    int TypNode() const override { return nodeTabKey; }

    static std::unique_ptr<CKeyB> NewEntry(CTabKeyB* table) { return std::make_unique<CKeyB>(table); }

    void Insert(CKeyB* entry);
    // The first key with the number.
    CKeyB* Find(int number) const;
    DBString GetOwner(int number) const;
};

class CTermDevB : public CTabEntryB<CTabTermDevB>
{
public:
    static constexpr const char* s_Dev = "Dev";
    static constexpr const char* s_Full = "Full";
    static constexpr const char* s_Short = "Short";
    static constexpr const char* s_Address = "Address";
    static constexpr const char* s_Typ = "Typ";
    static constexpr const char* s_Vers = "Vers";

    // The full name is the node's name.
    DBString m_Short;
    int m_Address = 0;
    int m_Typ = -1;
    int m_Vers = 0;

    explicit CTermDevB(CTabTermDevB* table);
    CTermDevB(CTabTermDevB* table, const CTermDevB& other);
    CTermDevB& operator=(const CTermDevB& other);

    int TypNode() const override { return nodeTermDev; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
};

// Terminal devices by address.
class CTabTermDevB : public CTabMapB<CTabTermDevB, CTermDevB>
{
public:
    static constexpr const char* s_TabDev = "TabDev";
    static constexpr const char* s_Elem = s_TabDev;
    static constexpr const char* s_EntryElem = CTermDevB::s_Dev;

    explicit CTabTermDevB(CNodeB* parent) : CTabMapB(parent) {}

    int TypNode() const override { return nodeTabTermDev; }

    static std::unique_ptr<CTermDevB> NewEntry(CTabTermDevB* table) { return std::make_unique<CTermDevB>(table); }
    static int KeyOf(const CTermDevB& entry) { return entry.m_Address; }
};

// A member table that its owner has only once it is loaded, made or given an entry. While
// absent it reads as one shared empty table, handed out const only, so nothing can add an
// entry to it or bind an element to it.
template <class Tab>
class CLazyTab
{
public:
    const Tab& Get() const { return m_Tab ? *m_Tab : Empty(); }
    // Null while absent.
    Tab* Find() const { return m_Tab.get(); }
    // The table, made empty under `owner` on first use.
    Tab& Make(CNodeB* owner)
    {
        if (!m_Tab)
            m_Tab = std::make_unique<Tab>(owner);
        return *m_Tab;
    }

    // Gives the table, made under `owner`, a copy of every entry of `from` (nothing is made
    // for an empty one); copy(entry, table) makes the copy of one entry for the table.
    template <class Copy>
    void CopyEntries(const Tab& from, CNodeB* owner, Copy copy)
    {
        if (from.empty())
            return;
        Tab& to = Make(owner);
        for (const auto& [key, entry] : from)
            to[key] = copy(*entry, &to).release();
    }

    // Made in static storage (no allocation) and never destroyed, so that a read during the
    // process's exit is still safe.
    static const Tab& Empty()
    {
        alignas(Tab) static unsigned char s_Storage[sizeof(Tab)];
        static const Tab* const s_Empty = ::new (s_Storage) Tab(nullptr);
        return *s_Empty;
    }

private:
    std::unique_ptr<Tab> m_Tab;
};

// The table code is compiled once, with the tables.
extern template class CTabEntryB<CTabStateB>;
extern template class CTabEntryB<CTabOutB>;
extern template class CTabEntryB<CTabKeyB>;
extern template class CTabEntryB<CTabTermDevB>;
extern template class CTabEntriesB<CTabStateB, CStateB, std::map<int, CStateB*>>;
extern template class CTabEntriesB<CTabOutB, COutB, std::map<int, COutB*>>;
extern template class CTabEntriesB<CTabKeyB, CKeyB, std::list<CKeyB*>>;
extern template class CTabEntriesB<CTabTermDevB, CTermDevB, std::map<int, CTermDevB*>>;

}  // namespace TAVRCloud
