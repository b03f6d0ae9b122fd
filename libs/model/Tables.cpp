#include "model/Tables.h"

#include "base/ErrorXML.h"

#include <cstring>

namespace TAVRCloud {

namespace {

bool IsElem(const xmlNode* n, const char* name)
{
    return n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Unlinks and frees the element of a node and forgets it.
void FreeElement(CNodeB& node)
{
    if (node.m_XMLNodeG == nullptr)
        return;
    xmlNode* e = node.m_XMLNodeG;
    node.XMLUnbind();
    xmlUnlinkNode(e);
    xmlFreeNode(e);
}

template <class Map>
void DeleteMapEntries(Map& m)
{
    Map items;
    items.swap(m);
    for (auto& kv : items)
        delete kv.second;
}

template <class Map>
bool AnyDefined(const Map& m)
{
    for (const auto& kv : m)
        if (kv.second->m_Define)
            return true;
    return false;
}

}  // namespace

// ---- CStateB ----

CStateB::CStateB(int number, CTabStateB* table) : CNodeTreeB(table), m_Number(number) {}

CStateB::CStateB(const CStateB& other) : CNodeTreeB(other.m_Parent)
{
    *this = other;
}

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

CTabStateB* CStateB::Table() const
{
    return static_cast<CTabStateB*>(m_Parent);
}

void CStateB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    m_Number = XMLLoadInteger(e, s_State, s_Number, 0);
    m_ShortName = XMLLoadString(e, s_State, s_ShortName, true);
    m_MesForLog = XMLLoadString(e, s_State, s_MesForLog, true);
    m_InsLog = XMLLoadInteger(e, s_State, s_InsLog, 0);
    m_Pulsar = XMLLoadInteger(e, s_State, s_Pulsar, 0);
    m_GroupSost = XMLLoadInteger(e, s_State, s_GroupSost, 0);
    m_Disabl = XMLLoadInteger(e, s_State, s_Disabl, 0);
    m_IdDB = XMLLoadInteger(e, s_State, s_IdDB, 0);
    m_Define = true;
}

void CStateB::XMLUpdateG()
{
    xmlNode* e = m_XMLNodeG;
    XMLUpdateInteger(e, m_Number, s_State, s_Number, true);
    XMLUpdateString(e, m_ShortName, s_State, s_ShortName);
    XMLUpdateString(e, m_MesForLog, s_State, s_MesForLog);
    XMLUpdateInteger(e, m_InsLog, s_State, s_InsLog, false);
    XMLUpdateInteger(e, m_Pulsar, s_State, s_Pulsar, false);
    XMLUpdateInteger(e, m_GroupSost, s_State, s_GroupSost, false);
    XMLUpdateInteger(e, m_Disabl, s_State, s_Disabl, false);
    XMLUpdateInteger(e, m_IdDB, s_State, s_IdDB, false);
}

void CStateB::XMLAddG()
{
    CTabStateB* t = Table();
    if (t == nullptr)
        return;
    if (t->m_XMLNodeG == nullptr)
        t->XMLAddG();
    m_XMLNodeG = NewChild(t->m_XMLNodeG, s_State);
    XMLUpdateG();
}

void CStateB::XMLRemoveG()
{
    CTabStateB* t = Table();
    if (t == nullptr)
        return;
    FreeElement(*this);
    if (!t->IsEmpty() || t->m_XMLNodeG == nullptr)
        return;
    t->XMLRemoveG();
}

// ---- CTabStateB ----

CTabStateB::~CTabStateB()
{
    ClearEntries();
}

void CTabStateB::ClearEntries()
{
    DeleteMapEntries<std::map<int, CStateB*>>(*this);
}

void CTabStateB::XMLRemoveG()
{
    FreeElement(*this);
}

void CTabStateB::XMLUnbind()
{
    CNodeTreeB::XMLUnbind();
    for (auto& kv : *this)
        kv.second->XMLUnbind();
}

std::unique_ptr<CStateB> CTabStateB::Insert(CStateB* entry)
{
    entry->m_Parent = this;
    CStateB*& slot = (*this)[entry->m_Number];
    std::unique_ptr<CStateB> old(slot != entry ? slot : nullptr);
    slot = entry;
    return old;
}

void CTabStateB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!IsElem(c, CStateB::s_State))
            continue;
        auto entry = std::make_unique<CStateB>(0, this);
        entry->XMLLoadG(c);
        // A later element with the same number wins; the earlier entry is dropped here
        // (its element stays in the document as it was).
        Insert(entry.release());
    }
}

bool CTabStateB::IsEmpty() const
{
    return !AnyDefined(*this);
}

bool CTabStateB::IsExistAndDefine(int number) const
{
    CStateB* s = Find(number);
    return s != nullptr && s->m_Define;
}

CStateB* CTabStateB::Find(int number) const
{
    auto it = find(number);
    return it == end() ? nullptr : it->second;
}

bool CTabStateB::IsModify()
{
    for (auto& kv : *this)
        if (kv.second->m_Modify)
            return true;
    return CNodeTreeB::IsModify();
}

void CTabStateB::ClearModify()
{
    for (auto& kv : *this)
        kv.second->m_Modify = false;
    CNodeTreeB::ClearModify();
}

void CTabStateB::XMLAddG()
{
    if (m_Parent == nullptr)
        return;
    m_XMLNodeG = NewChild(m_Parent->m_XMLNodeG, s_TabState);
    XMLUpdateG();
}

void CTabStateB::XMLCreate()
{
    if (empty())
        return;
    XMLAddG();
    for (auto& kv : *this)
    {
        if (kv.first < 32 || kv.first > 35)
            continue;
        kv.second->m_XMLNodeG = NewChild(m_XMLNodeG, CStateB::s_State);
        kv.second->XMLUpdateG();
    }
}

// ---- COutB ----

COutB::COutB(int number, CTabOutB* table) : CNodeTreeB(table), m_Number(number) {}

COutB::COutB(const COutB& other) : CNodeTreeB(other.m_Parent)
{
    *this = other;
}

COutB& COutB::operator=(const COutB& o)
{
    m_Parent = o.m_Parent;
    m_Number = o.m_Number;
    m_Define = o.m_Define;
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

CTabOutB* COutB::Table() const
{
    return static_cast<CTabOutB*>(m_Parent);
}

void COutB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    m_Number = XMLLoadInteger(e, s_Out, s_Number, 0);
    m_ShortOn = XMLLoadString(e, s_Out, s_ShortOn, true);
    m_ShortOff = XMLLoadString(e, s_Out, s_ShortOff, true);
    m_LongOn = XMLLoadString(e, s_Out, s_LongOn, true);
    m_LongOff = XMLLoadString(e, s_Out, s_LongOff, true);
    m_Disabl = XMLLoadInteger(e, s_Out, s_Disabl, 0);
    m_InsLog = XMLLoadInteger(e, s_Out, s_InsLog, 0);
    m_IdDB = XMLLoadInteger(e, s_Out, s_IdDB, 0);
    m_Define = true;
}

void COutB::XMLUpdateG()
{
    xmlNode* e = m_XMLNodeG;
    XMLUpdateInteger(e, m_Number, s_Out, s_Number, true);
    XMLUpdateString(e, m_ShortOn, s_Out, s_ShortOn);
    XMLUpdateString(e, m_LongOn, s_Out, s_LongOn);
    XMLUpdateString(e, m_ShortOff, s_Out, s_ShortOff);
    XMLUpdateString(e, m_LongOff, s_Out, s_LongOff);
    XMLUpdateInteger(e, m_Disabl, s_Out, s_Disabl, false);
    XMLUpdateInteger(e, m_InsLog, s_Out, s_InsLog, false);
    XMLUpdateInteger(e, m_IdDB, s_Out, s_IdDB, false);
}

void COutB::XMLAddG()
{
    CTabOutB* t = Table();
    if (t == nullptr)
        return;
    if (t->m_XMLNodeG == nullptr)
        t->XMLAddG();
    m_XMLNodeG = NewChild(t->m_XMLNodeG, s_Out);
    XMLUpdateG();
}

void COutB::XMLRemoveG()
{
    CTabOutB* t = Table();
    if (t == nullptr)
        return;
    FreeElement(*this);
    if (!t->IsEmpty() || t->m_XMLNodeG == nullptr)
        return;
    t->XMLRemoveG();
}

// ---- CTabOutB ----

CTabOutB::~CTabOutB()
{
    ClearEntries();
}

void CTabOutB::ClearEntries()
{
    DeleteMapEntries<std::map<int, COutB*>>(*this);
}

void CTabOutB::XMLRemoveG()
{
    FreeElement(*this);
}

void CTabOutB::XMLUnbind()
{
    CNodeTreeB::XMLUnbind();
    for (auto& kv : *this)
        kv.second->XMLUnbind();
}

std::unique_ptr<COutB> CTabOutB::Insert(COutB* entry)
{
    entry->m_Parent = this;
    COutB*& slot = (*this)[entry->m_Number];
    std::unique_ptr<COutB> old(slot != entry ? slot : nullptr);
    slot = entry;
    return old;
}

void CTabOutB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!IsElem(c, COutB::s_Out))
            continue;
        auto entry = std::make_unique<COutB>(0, this);
        entry->XMLLoadG(c);
        Insert(entry.release());
    }
}

bool CTabOutB::IsEmpty() const
{
    return !AnyDefined(*this);
}

bool CTabOutB::IsExistAndDefine(int number) const
{
    COutB* s = Find(number);
    return s != nullptr && s->m_Define;
}

COutB* CTabOutB::Find(int number) const
{
    auto it = find(number);
    return it == end() ? nullptr : it->second;
}

bool CTabOutB::IsModify()
{
    for (auto& kv : *this)
        if (kv.second->m_Modify)
            return true;
    return CNodeTreeB::IsModify();
}

void CTabOutB::ClearModify()
{
    for (auto& kv : *this)
        kv.second->m_Modify = false;
    CNodeTreeB::ClearModify();
}

void CTabOutB::XMLAddG()
{
    if (m_Parent == nullptr)
        return;
    m_XMLNodeG = NewChild(m_Parent->m_XMLNodeG, s_TabOut);
    XMLUpdateG();
}

void CTabOutB::XMLCreate()
{
    if (empty())
        return;
    XMLAddG();
    for (auto& kv : *this)
    {
        if (kv.first != 1 && kv.first != 2)
            continue;
        kv.second->m_XMLNodeG = NewChild(m_XMLNodeG, COutB::s_Out);
        kv.second->XMLUpdateG();
    }
}

// ---- CKeyB ----

CKeyB::CKeyB(CTabKeyB* table) : CNodeTreeB(table) {}

CKeyB::CKeyB(const CKeyB& other) : CNodeTreeB(other.m_Parent)
{
    *this = other;
}

CKeyB& CKeyB::operator=(const CKeyB& o)
{
    m_Parent = o.m_Parent;
    m_Level = o.m_Level;
    m_Prefix = o.m_Prefix;
    m_Number = o.m_Number;
    m_Owner = o.m_Owner;
    m_Comm = o.m_Comm;
    return *this;
}

CTabKeyB* CKeyB::Table() const
{
    return static_cast<CTabKeyB*>(m_Parent);
}

void CKeyB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    m_Level = XMLLoadInteger(e, s_Key, s_Level, 0);
    m_Prefix = XMLLoadInteger(e, s_Key, s_Prefix, 0);
    m_Number = XMLLoadInteger(e, s_Key, s_Number, 0);
    m_Owner = XMLLoadString(e, s_Key, s_Owner, true);
    m_Comm = XMLLoadString(e, s_Key, s_Comm, true);
    m_IdDB = XMLLoadInteger(e, s_Key, s_IdDB, 0);
}

void CKeyB::XMLUpdateG()
{
    xmlNode* e = m_XMLNodeG;
    XMLUpdateInteger(e, m_Level, s_Key, s_Level, false);
    XMLUpdateInteger(e, m_Prefix, s_Key, s_Prefix, false);
    XMLUpdateInteger(e, m_Number, s_Key, s_Number, false);
    XMLUpdateString(e, m_Owner, s_Key, s_Owner);
    XMLUpdateString(e, m_Comm, s_Key, s_Comm);
    XMLUpdateInteger(e, m_IdDB, s_Key, s_IdDB, false);
}

void CKeyB::XMLAddG()
{
    CTabKeyB* t = Table();
    if (t == nullptr)
        return;
    if (t->m_XMLNodeG == nullptr)
        t->XMLAddG();
    m_XMLNodeG = NewChild(t->m_XMLNodeG, s_Key);
    XMLUpdateG();
}

void CKeyB::XMLRemoveG()
{
    CTabKeyB* t = Table();
    if (t == nullptr)
        return;
    FreeElement(*this);
    if (!t->std::list<CKeyB*>::empty() || t->m_XMLNodeG == nullptr)
        return;
    t->XMLRemoveG();
}

// ---- CTabKeyB ----

CTabKeyB::~CTabKeyB()
{
    ClearEntries();
}

void CTabKeyB::ClearEntries()
{
    std::list<CKeyB*> items;
    items.swap(*this);
    for (CKeyB* k : items)
        delete k;
}

void CTabKeyB::XMLRemoveG()
{
    FreeElement(*this);
}

void CTabKeyB::XMLUnbind()
{
    CNodeTreeB::XMLUnbind();
    for (CKeyB* k : *this)
        k->XMLUnbind();
}

void CTabKeyB::Insert(CKeyB* entry)
{
    entry->m_Parent = this;
    push_back(entry);
}

void CTabKeyB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!IsElem(c, CKeyB::s_Key))
            continue;
        auto entry = std::make_unique<CKeyB>(this);
        entry->XMLLoadG(c);
        Insert(entry.release());
    }
}

CKeyB* CTabKeyB::Find(int number) const
{
    for (CKeyB* k : *this)
        if (k->m_Number == number)
            return k;
    return nullptr;
}

DBString CTabKeyB::GetOwner(int number) const
{
    CKeyB* k = Find(number);
    return k ? k->m_Owner : DBString();
}

bool CTabKeyB::IsModify()
{
    for (CKeyB* k : *this)
        if (k->m_Modify)
            return true;
    return CNodeTreeB::IsModify();
}

void CTabKeyB::ClearModify()
{
    for (CKeyB* k : *this)
        k->m_Modify = false;
    CNodeTreeB::ClearModify();
}

void CTabKeyB::XMLAddG()
{
    if (m_Parent == nullptr)
        return;
    m_XMLNodeG = NewChild(m_Parent->m_XMLNodeG, s_TabKey);
    XMLUpdateG();
}

void CTabKeyB::XMLCreate()
{
    if (empty())
        return;
    XMLAddG();
    for (CKeyB* k : *this)
    {
        k->m_XMLNodeG = NewChild(m_XMLNodeG, CKeyB::s_Key);
        k->XMLUpdateG();
    }
}

// ---- CTermDevB ----

CTermDevB::CTermDevB(CTabTermDevB* table) : CNodeTreeB(table) {}

CTermDevB::CTermDevB(CTabTermDevB* table, const CTermDevB& o) : CNodeTreeB(table)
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
    m_Parent = o.m_Parent;
    m_Name = o.m_Name;
    m_Short = o.m_Short;
    m_Address = o.m_Address;
    m_Typ = o.m_Typ;
    m_Vers = o.m_Vers;
    m_IdDB = o.m_IdDB;
    return *this;
}

CTabTermDevB* CTermDevB::Table() const
{
    return static_cast<CTabTermDevB*>(m_Parent);
}

void CTermDevB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    m_Address = XMLLoadInteger(e, s_Dev, s_Address, 0);
    m_Short = XMLLoadString(e, s_Dev, s_Short, true);
    m_Name = XMLLoadString(e, s_Dev, s_Full, true);
    m_Typ = XMLLoadInteger(e, s_Dev, s_Typ, 0);
    m_Vers = XMLLoadInteger(e, s_Dev, s_Vers, 0);
    m_IdDB = XMLLoadInteger(e, s_Dev, s_IdDB, 0);
}

void CTermDevB::XMLUpdateG()
{
    xmlNode* e = m_XMLNodeG;
    XMLUpdateInteger(e, m_Address, s_Dev, s_Address, false);
    XMLUpdateString(e, m_Short, s_Dev, s_Short);
    XMLUpdateString(e, m_Name, s_Dev, s_Full);
    XMLUpdateInteger(e, m_Typ, s_Dev, s_Typ, false);
    XMLUpdateInteger(e, m_Vers, s_Dev, s_Vers, false);
    XMLUpdateInteger(e, m_IdDB, s_Dev, s_IdDB, false);
}

void CTermDevB::XMLAddG()
{
    CTabTermDevB* t = Table();
    if (t == nullptr)
        return;
    if (t->m_XMLNodeG == nullptr)
        t->XMLAddG();
    m_XMLNodeG = NewChild(t->m_XMLNodeG, s_Dev);
    XMLUpdateG();
}

void CTermDevB::XMLRemoveG()
{
    CTabTermDevB* t = Table();
    if (t == nullptr)
        return;
    FreeElement(*this);
    if (!t->IsEmpty() || t->m_XMLNodeG == nullptr)
        return;
    FreeElement(*t);
}

// ---- CTabTermDevB ----

CTabTermDevB::~CTabTermDevB()
{
    ClearEntries();
}

void CTabTermDevB::ClearEntries()
{
    DeleteMapEntries<std::map<int, CTermDevB*>>(*this);
}

void CTabTermDevB::XMLUnbind()
{
    CNodeTreeB::XMLUnbind();
    for (auto& kv : *this)
        kv.second->XMLUnbind();
}

std::unique_ptr<CTermDevB> CTabTermDevB::Insert(CTermDevB* entry)
{
    entry->m_Parent = this;
    CTermDevB*& slot = (*this)[entry->m_Address];
    std::unique_ptr<CTermDevB> old(slot != entry ? slot : nullptr);
    slot = entry;
    return old;
}

void CTabTermDevB::XMLLoadG(xmlNode* e)
{
    m_XMLNodeG = e;
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!IsElem(c, CTermDevB::s_Dev))
            continue;
        auto entry = std::make_unique<CTermDevB>(this);
        entry->XMLLoadG(c);
        Insert(entry.release());
    }
}

CTermDevB* CTabTermDevB::Find(int address) const
{
    auto it = find(address);
    return it == end() ? nullptr : it->second;
}

bool CTabTermDevB::IsModify()
{
    for (auto& kv : *this)
        if (kv.second->m_Modify)
            return true;
    return CNodeTreeB::IsModify();
}

void CTabTermDevB::ClearModify()
{
    for (auto& kv : *this)
        kv.second->m_Modify = false;
    CNodeTreeB::ClearModify();
}

void CTabTermDevB::XMLAddG()
{
    if (m_Parent == nullptr)
        return;
    m_XMLNodeG = NewChild(m_Parent->m_XMLNodeG, s_TabDev);
    XMLUpdateG();
}

void CTabTermDevB::XMLCreate()
{
    if (empty())
        return;
    XMLAddG();
    for (auto& kv : *this)
    {
        kv.second->m_XMLNodeG = NewChild(m_XMLNodeG, CTermDevB::s_Dev);
        kv.second->XMLUpdateG();
    }
}

}  // namespace TAVRCloud
