/*
 * Keeps four kinds of small table and their entries in step with XML elements, through templates
 * shared by the tables and a load/update pair written out for each entry class. Loading runs from
 * the table down: it binds the table's element, then makes, loads and inserts an entry for each
 * matching child. Adding or removing one entry runs upwards, since the first entry brings the
 * table's element into being and the last one in use takes it away. Entries live in the table's
 * own container, so walking, clearing and modify checks are extended here to reach them.
 */
#include "model/Tables.h"

#include "base/ErrorXML.h"

#include <cstring>

namespace TAVRCloud {

// ---- CTabEntryB ----

template <class Tab>
Tab* CTabEntryB<Tab>::Table() const
{
    // The downcast is unchecked: m_Parent must be null or really a Tab, which Insert keeps true by
    // setting it.
    return static_cast<Tab*>(m_Parent);
}

template <class Tab>
void CTabEntryB<Tab>::XMLAddG()
{
    Tab* t = Table();
    if (t == nullptr)
        return;
    // The table's element has to exist before the entry's can be hung below it, so the first entry
    // added creates it.
    if (t->XMLNodeG() == nullptr)
        t->XMLAddG();
    XMLBind(NewChild(t->XMLNodeG(), Tab::s_EntryElem));
    XMLUpdateG();
}

template <class Tab>
void CTabEntryB<Tab>::XMLRemoveG()
{
    Tab* t = Table();
    if (t == nullptr)
        return;
    // The entry's own element goes first, then the table is asked whether any entry still counts.
    // That test reads the container, not the document: a key must already be out of the list, and
    // a state or output must have m_Define false or be out of the map, for the table element to go
    // too. m_Parent must still point at the table during this call.
    CNodeB::XMLRemoveG();
    // The last entry in use takes the table element with it.
    if (!t->IsEmpty() || t->XMLNodeG() == nullptr)
        return;
    t->XMLRemoveG();
}

// ---- CTabEntriesB ----

template <class Tab, class Entry, class Items>
CTabEntriesB<Tab, Entry, Items>::~CTabEntriesB()
{
    ClearEntries();
}

template <class Tab, class Entry, class Items>
void CTabEntriesB<Tab, Entry, Items>::ClearEntries()
{
    Items items;
    // The entries are moved out before any is deleted, so the table already reads as empty while
    // their destructors run.
    items.swap(*this);
    for (auto& item : items)
        delete EntryOf(item);
}

template <class Tab, class Entry, class Items>
void CTabEntriesB<Tab, Entry, Items>::XMLForEach(const std::function<void(CNodeB&)>& f)
{
    CNodeTreeB::XMLForEach(f);
    // Parking and unbinding in the root reach nodes through this walk. An entry left out would
    // keep a pointer to an element of a document that is then freed.
    for (auto& item : *this)
        EntryOf(item)->XMLForEach(f);
}

template <class Tab, class Entry, class Items>
void CTabEntriesB<Tab, Entry, Items>::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    Tab* self = static_cast<Tab*>(this);
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!CNodeXML::IsElem(c, Tab::s_EntryElem))
            continue;
        // The unique_ptr frees the entry if its load throws. Loading must come before Insert
        // because the map key is read from the element: a new state or output starts with number
        // 0, so inserting first would file each one under 0.
        std::unique_ptr<Entry> entry = Tab::NewEntry(self);
        entry->XMLLoadG(c);
        // In a table by number a later element with the same number wins; the earlier entry
        // is dropped here (its element stays in the document as it was).
        self->Insert(entry.release());
    }
}

template <class Tab, class Entry, class Items>
bool CTabEntriesB<Tab, Entry, Items>::IsEmpty() const
{
    // States and outputs have m_Define, keys and terminal devices do not. A state table holding 32
    // and 33, both undefined, is therefore empty here although its size is 2.
    if constexpr (DefinedEntry<Entry>)
    {
        for (const auto& item : *this)
            if (EntryOf(item)->m_Define)
                return false;
        return true;
    }
    else
        return this->empty();
}

template <class Tab, class Entry, class Items>
bool CTabEntriesB<Tab, Entry, Items>::IsModify()
{
    for (auto& item : *this)
        if (EntryOf(item)->m_Modify)
            return true;
    return CNodeTreeB::IsModify();
}

template <class Tab, class Entry, class Items>
void CTabEntriesB<Tab, Entry, Items>::ClearModify()
{
    // Clears only the flag of the entry itself, matching IsModify, which also reads m_Modify
    // directly.
    for (auto& item : *this)
        EntryOf(item)->m_Modify = false;
    CNodeTreeB::ClearModify();
}

template <class Tab, class Entry, class Items>
void CTabEntriesB<Tab, Entry, Items>::XMLAddG()
{
    // A table without a parent has nowhere to put its element, so the call does nothing. Each
    // other call asks for a new child, so callers first check that the table has no element yet.
    if (m_Parent == nullptr)
        return;
    XMLBind(NewChild(m_Parent->XMLNodeG(), Tab::s_Elem));
    XMLUpdateG();
}

template <class Tab, class Entry, class Items>
void CTabEntriesB<Tab, Entry, Items>::XMLCreate()
{
    // This asks the container, not IsEmpty, so a table with only undefined entries still gets its
    // element.
    if (this->empty())
        return;
    XMLAddG();
    for (auto& item : *this)
    {
        // Tab's own IsCreated hides the default that accepts everything. An output table with
        // entries 1 and 5 yields one "Out" element, for 1; entry 5 stays in the model without one.
        if (!Tab::IsCreated(item))
            continue;
        Entry* entry = EntryOf(item);
        entry->XMLBind(NewChild(XMLNodeG(), Tab::s_EntryElem));
        entry->XMLUpdateG();
    }
}

// ---- CStateB ----

CStateB::CStateB(int number, CTabStateB* table) : CTabEntryB(table), m_Number(number) {}

// The copy names the source's table as its parent but is not in that table's container; it belongs
// to whoever made it until it is inserted.
CStateB::CStateB(const CStateB& other) : CTabEntryB(other.m_Parent)
{
    *this = other;
}

// Copies the definition and the parent, but leaves m_IdDB, m_Modify and the element binding as
// they were. Assigning to an entry that is already in a map changes m_Number without moving it to
// the new key.
CStateB& CStateB::operator=(const CStateB& o)
{
    m_Parent = o.m_Parent;
    m_Define = o.m_Define;
    m_Number = o.m_Number;
    m_ShortName = o.m_ShortName;
    m_MesForLog = o.m_MesForLog;
    m_InsLog = o.m_InsLog;
    m_Pulsar = o.m_Pulsar;
    m_GroupSost = o.m_GroupSost;
    m_Disabl = o.m_Disabl;
    return *this;
}

void CStateB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    m_Number = XMLLoadInteger(e, s_State, s_Number, 0);
    m_ShortName = XMLLoadString(e, s_State, s_ShortName, true);
    m_MesForLog = XMLLoadString(e, s_State, s_MesForLog, true);
    m_InsLog = XMLLoadInteger(e, s_State, s_InsLog, 0);
    m_Pulsar = XMLLoadInteger(e, s_State, s_Pulsar, 0);
    m_GroupSost = XMLLoadInteger(e, s_State, s_GroupSost, 0);
    m_Disabl = XMLLoadInteger(e, s_State, s_Disabl, 0);
    m_IdDB = XMLLoadInteger(e, s_State, s_IdDB, 0);
    // Having an element is what makes a state defined; from here on it counts in IsEmpty and
    // IsExistAndDefine.
    m_Define = true;
}

void CStateB::XMLUpdateG()
{
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, m_Number, s_State, s_Number, true);
    XMLUpdateString(e, m_ShortName, s_State, s_ShortName);
    XMLUpdateString(e, m_MesForLog, s_State, s_MesForLog);
    XMLUpdateInteger(e, m_InsLog, s_State, s_InsLog, false);
    XMLUpdateInteger(e, m_Pulsar, s_State, s_Pulsar, false);
    XMLUpdateInteger(e, m_GroupSost, s_State, s_GroupSost, false);
    XMLUpdateInteger(e, m_Disabl, s_State, s_Disabl, false);
    XMLUpdateInteger(e, m_IdDB, s_State, s_IdDB, false);
}

// ---- COutB ----

COutB::COutB(int number, CTabOutB* table) : CTabEntryB(table), m_Number(number) {}

COutB::COutB(const COutB& other) : CTabEntryB(other.m_Parent)
{
    *this = other;
}

COutB& COutB::operator=(const COutB& o)
{
    m_Parent = o.m_Parent;
    m_Number = o.m_Number;
    m_Define = o.m_Define;
    // The run-time flags travel with a copy even though XMLLoadG and XMLUpdateG leave them out.
    // m_IdDB is not carried over.
    m_Flag1 = o.m_Flag1;
    m_Flag2 = o.m_Flag2;
    m_ShortOn = o.m_ShortOn;
    m_LongOn = o.m_LongOn;
    m_ShortOff = o.m_ShortOff;
    m_LongOff = o.m_LongOff;
    m_Disabl = o.m_Disabl;
    m_InsLog = o.m_InsLog;
    return *this;
}

void COutB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    m_Number = XMLLoadInteger(e, s_Out, s_Number, 0);
    m_ShortOn = XMLLoadString(e, s_Out, s_ShortOn, true);
    m_ShortOff = XMLLoadString(e, s_Out, s_ShortOff, true);
    m_LongOn = XMLLoadString(e, s_Out, s_LongOn, true);
    m_LongOff = XMLLoadString(e, s_Out, s_LongOff, true);
    m_Disabl = XMLLoadInteger(e, s_Out, s_Disabl, 0);
    m_InsLog = XMLLoadInteger(e, s_Out, s_InsLog, 0);
    m_IdDB = XMLLoadInteger(e, s_Out, s_IdDB, 0);
    // Set last, so an output whose load throws part way is never marked as defined.
    m_Define = true;
}

void COutB::XMLUpdateG()
{
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, m_Number, s_Out, s_Number, true);
    XMLUpdateString(e, m_ShortOn, s_Out, s_ShortOn);
    XMLUpdateString(e, m_LongOn, s_Out, s_LongOn);
    XMLUpdateString(e, m_ShortOff, s_Out, s_ShortOff);
    XMLUpdateString(e, m_LongOff, s_Out, s_LongOff);
    XMLUpdateInteger(e, m_Disabl, s_Out, s_Disabl, false);
    XMLUpdateInteger(e, m_InsLog, s_Out, s_InsLog, false);
    XMLUpdateInteger(e, m_IdDB, s_Out, s_IdDB, false);
}

// ---- CKeyB ----

CKeyB::CKeyB(CTabKeyB* table) : CTabEntryB(table) {}

CKeyB::CKeyB(const CKeyB& other) : CTabEntryB(other.m_Parent)
{
    *this = other;
}

CKeyB& CKeyB::operator=(const CKeyB& o)
{
    // Assignment also moves the key's parent pointer to the other table, without touching either
    // list.
    m_Parent = o.m_Parent;
    m_Level = o.m_Level;
    m_Prefix = o.m_Prefix;
    m_Number = o.m_Number;
    m_Owner = o.m_Owner;
    m_Comm = o.m_Comm;
    return *this;
}

void CKeyB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    m_Level = XMLLoadInteger(e, s_Key, s_Level, 0);
    m_Prefix = XMLLoadInteger(e, s_Key, s_Prefix, 0);
    m_Number = XMLLoadInteger(e, s_Key, s_Number, 0);
    m_Owner = XMLLoadString(e, s_Key, s_Owner, true);
    m_Comm = XMLLoadString(e, s_Key, s_Comm, true);
    m_IdDB = XMLLoadInteger(e, s_Key, s_IdDB, 0);
}

void CKeyB::XMLUpdateG()
{
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, m_Level, s_Key, s_Level, false);
    XMLUpdateInteger(e, m_Prefix, s_Key, s_Prefix, false);
    XMLUpdateInteger(e, m_Number, s_Key, s_Number, false);
    XMLUpdateString(e, m_Owner, s_Key, s_Owner);
    XMLUpdateString(e, m_Comm, s_Key, s_Comm);
    XMLUpdateInteger(e, m_IdDB, s_Key, s_IdDB, false);
}

// ---- CTabKeyB ----

void CTabKeyB::Insert(CKeyB* entry)
{
    // The list takes ownership. Unlike the map tables, nothing is displaced by an equal number,
    // and appending keeps document order during a load.
    entry->m_Parent = this;
    push_back(entry);
}

CKeyB* CTabKeyB::Find(int number) const
{
    // A linear search where the earliest entry wins: with numbers 5, 7, 5 in the list, looking for
    // 5 returns the first and the third is never reached.
    for (CKeyB* k : *this)
        if (k->m_Number == number)
            return k;
    return nullptr;
}

DBString CTabKeyB::GetOwner(int number) const
{
    CKeyB* k = Find(number);
    // An unknown number gives a default DBString instead of an error; use Find to tell a missing
    // key from one without an owner.
    return k ? k->m_Owner : DBString();
}

// ---- CTermDevB ----

CTermDevB::CTermDevB(CTabTermDevB* table) : CTabEntryB(table) {}

// Unlike the copy constructors of the other entries, this one takes the target table, so the copy
// never points back at the source's table. It also carries m_IdDB. The caller still has to put it
// in the map, as CopyEntries does.
CTermDevB::CTermDevB(CTabTermDevB* table, const CTermDevB& o) : CTabEntryB(table)
{
    m_Name = o.m_Name;
    m_Short = o.m_Short;
    m_Address = o.m_Address;
    m_Typ = o.m_Typ;
    m_Vers = o.m_Vers;
    m_IdDB = o.m_IdDB;
}

CTermDevB& CTermDevB::operator=(const CTermDevB& o)
{
    // The parent is taken from the source as well, so this suits copies within one table; the map
    // key does not follow a changed m_Address.
    m_Parent = o.m_Parent;
    m_Name = o.m_Name;
    m_Short = o.m_Short;
    m_Address = o.m_Address;
    m_Typ = o.m_Typ;
    m_Vers = o.m_Vers;
    m_IdDB = o.m_IdDB;
    return *this;
}

void CTermDevB::XMLLoadG(xmlNode* e)
{
    XMLBind(e);
    // The address is the key under which Insert files the device, so two elements with the same
    // address leave only the later device in the table.
    m_Address = XMLLoadInteger(e, s_Dev, s_Address, 0);
    m_Short = XMLLoadString(e, s_Dev, s_Short, true);
    m_Name = XMLLoadString(e, s_Dev, s_Full, true);
    m_Typ = XMLLoadInteger(e, s_Dev, s_Typ, 0);
    m_Vers = XMLLoadInteger(e, s_Dev, s_Vers, 0);
    m_IdDB = XMLLoadInteger(e, s_Dev, s_IdDB, 0);
}

void CTermDevB::XMLUpdateG()
{
    xmlNode* e = XMLNodeG();
    XMLUpdateInteger(e, m_Address, s_Dev, s_Address, false);
    XMLUpdateString(e, m_Short, s_Dev, s_Short);
    XMLUpdateString(e, m_Name, s_Dev, s_Full);
    XMLUpdateInteger(e, m_Typ, s_Dev, s_Typ, false);
    XMLUpdateInteger(e, m_Vers, s_Dev, s_Vers, false);
    XMLUpdateInteger(e, m_IdDB, s_Dev, s_IdDB, false);
}

// The shared table code, compiled here once for the four tables.
template class CTabEntryB<CTabStateB>;
template class CTabEntryB<CTabOutB>;
template class CTabEntryB<CTabKeyB>;
template class CTabEntryB<CTabTermDevB>;
// The member bodies are visible only in this source file and the header declares these
// instantiations extern, so a further table type needs a line both here and there or it will not
// link.
template class CTabEntriesB<CTabStateB, CStateB, std::map<int, CStateB*>>;
template class CTabEntriesB<CTabOutB, COutB, std::map<int, COutB*>>;
template class CTabEntriesB<CTabKeyB, CKeyB, std::list<CKeyB*>>;
template class CTabEntriesB<CTabTermDevB, CTermDevB, std::map<int, CTermDevB*>>;

}  // namespace TAVRCloud
