/*
 * Reads the server's two unit lists from XML, writes lift-unit edits as XML, and merges a fresh
 * server list with edits still pending. Text and file loads of lift units run through LoadStream,
 * which feeds attributes to the same SetAttr methods as the tree loaders. A unit's Status says
 * whether it is unchanged, deleted, changed or new, and Build(int) picks units by it. HoldsAsSent
 * and HoldsAll compare edits after a trip through the sent text, and TakeServer uses this to
 * decide which edits stay. The arrays own their raw pointers, so code that takes an entry out must
 * free it or hand it on.
 */
#include "documents/Units.h"

#include "host/ErrLog.h"

#include "base/ErrorXML.h"
#include "base/NodeXML.h"
#include "text/NumberText.h"

#include "documents/XmlDoc.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <memory>

namespace {

using X = TAVRCloud::CNodeXML;
using MerovaxXml::DocHolder;
// In libxml2 xmlFree is a function pointer variable, so it is wrapped in a type that unique_ptr
// can take as its deleter.
struct XmlFreeText
{
    void operator()(xmlChar* p) const { xmlFree(p); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFreeText>;
using MerovaxXml::TopElement;

const char* const U = Unit7::s_Unit;

}  // namespace

// ---- Unit7 -------------------------------------------------------------------------------

namespace {

// The attribute's value when it is one plain text (as nearly always), else its joined text;
// `owned` keeps a joined text alive.
const char* AttrValue(xmlAttr* a, XmlText& owned)
{
    // A single text node is returned without a copy, so the result lives only as long as the tree.
    // A value split by entity references has several children and is joined into `owned`. An empty
    // attribute may have no child at all and then gives "".
    xmlNode* c = a->children;
    if (c != nullptr && c->next == nullptr && c->type == XML_TEXT_NODE)
        return reinterpret_cast<const char*>(c->content);
    owned.reset(xmlNodeListGetString(a->doc, c, 1));
    return owned ? reinterpret_cast<const char*>(owned.get()) : "";
}

bool Is(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// A value the server's list holds that is none of its field's is told in the error log with
// the element and attribute, and read as none (0, the empty time): never as the number it
// would wrap into (a port of 70000, a node past the identifiers) or the day it would carry
// over into. A box per unit would bury the page under one list, so only the log has them.
void Told(const DBString& words)
{
    // Without a log the words are dropped and reading goes on, so a bad value does not stop the
    // load.
    if (CErrLog* log = MerovaxBadLog())
        log->Put(words, false);
}

int Ranged(const char* element, const char* name, const char* value, int lo, int hi)
{
    int v = 0;
    DBString words;
    if (!X::NumberOf(value, element, name, lo, hi, 0, v, &words))
        Told(words);
    return v;
}

DBTime TimeOf(const char* element, const char* name, const char* value)
{
    DBTime t;
    DBString words;
    if (!X::DateTimeOf(value, element, name, t, &words))
        Told(words);
    return t;
}

}  // namespace

// Used by the tree loader and the stream loader alike, so a new attribute added here is read by
// both. Names it does not know are ignored.
void Unit7::CTermDev::SetAttr(const char* name, const char* value)
{
    if (Is(name, s_Addr))
        Addr = X::IntegerOf(value, 0);
    else if (Is(name, s_Flags))
        Flags = X::IntegerOf(value, 0);
    else if (Is(name, s_Vers))
        Vers = X::IntegerOf(value, 0);
    else if (Is(name, s_Typ))
        Typ = X::IntegerOf(value, 0);
    else if (Is(name, s_LastInp))
        LastInp = TimeOf(s_Term, name, value);
}

void Unit7::CTermDev::XMLLoad(xmlNode* t)
{
    *this = CTermDev();
    for (xmlAttr* a = t->properties; a != nullptr; a = a->next)
    {
        // Declared inside the loop so that a joined text is freed before the next attribute but
        // still lives through the SetAttr call.
        XmlText owned;
        SetAttr(reinterpret_cast<const char*>(a->name), AttrValue(a, owned));
    }
}

void Unit7::SetAttr(const char* name, const char* value)
{
    // The first letter narrows the choice, so a name is compared with five candidates at most. A
    // new attribute must go under the case of its own first letter, or it is never reached.
    switch (name[0])
    {
    case 'I':
        if (Is(name, s_Ident))
        {
            Ident.Clear();
            Ident.Set(Ranged(U, name, value, static_cast<int>(s_RangeNode.lo), static_cast<int>(s_RangeNode.hi)), 0);
        }
        else if (Is(name, s_Interface))
            NumInterface = X::IntegerOf(value, 0);
        else if (Is(name, s_IP))
            IPAddr = X::IntegerOf(value, 0);
        else if (Is(name, s_IPv6))
            IPv6 = X::IPv6Of(value);
        else if (Is(name, s_InstalPlace))
            InstalPlace = X::StringOf(value, true);
        break;
    case 'F':
        if (Is(name, s_Flags))
            Flags = X::IntegerOf(value, 0);
        break;
    case 'P':
        if (Is(name, s_Port))
            UDPPort = Ranged(U, name, value, 0, static_cast<int>(s_RangePort.hi));
        break;
    case 'L':
        if (Is(name, s_LastIP))
            DataSet = TimeOf(U, name, value);
        else if (Is(name, s_LastInp))
            DataLast = TimeOf(U, name, value);
        break;
    case 'K':
        if (Is(name, s_Key))
        {
            // An installation has few keys and many units: a key's text is read once.
            thread_local std::unordered_map<std::string, CKeySys> seen;
            // The cache is looked up by the raw attribute text. A hit copies the finished key and
            // leaves the method at once. Being thread_local, the map needs no lock.
            if (auto it = seen.find(value); it != seen.end())
            {
                KeyLU = it->second;
                return;
            }
            // Cleared before the text is looked at, so an empty attribute leaves a cleared key and
            // not the one held before.
            KeyLU.Clear();
            DBString key = X::StringOf(value, true);
            if (!key.empty())
                KeyLU.Set(key.c_str());
            // The cache is emptied as a whole when it reaches 256 texts, which bounds its size:
            // the 257th different key starts it again with one entry.
            if (seen.size() >= 256)
                seen.clear();
            seen.emplace(value, KeyLU);
        }
        break;
    case 'N':
        if (Is(name, s_Note))
            Note = X::StringOf(value, true);
        break;
    case 'T':
        if (Is(name, s_Typ))
            TypDev = X::IntegerOf(value, 0);
        else if (Is(name, s_TypExt))
            TypExt = X::IntegerOf(value, 0);
        break;
    case 'V':
        if (Is(name, s_Vers))
            VersSoft = X::IntegerOf(value, 0);
        break;
    case 'S':
        // Only 0 to 3 are edit states. Another number, say 7, is logged and read as 0, which is
        // stUnchanged, so a bad state cannot turn into a pending edit.
        if (Is(name, s_StatusUnit))
            Status = Ranged(U, name, value, stUnchanged, stNew);
        break;
    default:
        break;
    }
}

void Unit7::XMLLoad(xmlNode* e)
{
    // Absent attributes read as 0 or empty: the unit starts new.
    Clear();
    // Clear comes from the base class and does not know these members of Unit7, so they are reset
    // one by one.
    InstalPlace.clear();
    m_Terms.clear();
    Status = stUnchanged;
    for (xmlAttr* a = e->properties; a != nullptr; a = a->next)
    {
        XmlText owned;
        SetAttr(reinterpret_cast<const char*>(a->name), AttrValue(a, owned));
    }
    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (!X::IsElem(c, CTermDev::s_Term))
            continue;
        CTermDev t;
        t.XMLLoad(c);
        AddTerm(t);  // a repeated address keeps the first
    }
}

void Unit7::XMLUpdate(xmlNode* e) const
{
    // Keep this list in step with SameSent: a value written here but not compared there would
    // count as taken by the server even when it differs. Each name must also be read by SetAttr,
    // since HoldsAsSent parses this output again.
    X::XMLUpdateInteger(e, Ident.GetNode(), U, s_Ident, false);
    X::XMLUpdateInteger(e, Flags, U, s_Flags, false);
    X::XMLUpdateInteger(e, IPAddr, U, s_IP, false);
    X::XMLUpdateIPv6(e, IPv6, U, s_IPv6);
    X::XMLUpdateInteger(e, UDPPort, U, s_Port, false);
    X::XMLUpdateString(e, KeyLU.GetString(), U, s_Key);
    X::XMLUpdateString(e, Note, U, s_Note);
    X::XMLUpdateInteger(e, Status, U, s_StatusUnit, false);
    X::XMLUpdateString(e, InstalPlace, U, s_InstalPlace);
}

bool Unit7::SameSent(const Unit7& o) const
{
    // Status is left out because the sent record carries its edit state while the server's record
    // has its own. IPv6 is compared byte by byte.
    return Ident.GetNode() == o.Ident.GetNode() && Flags == o.Flags && IPAddr == o.IPAddr &&
           std::memcmp(&IPv6, &o.IPv6, sizeof IPv6) == 0 && UDPPort == o.UDPPort && KeyLU == o.KeyLU &&
           Note == o.Note && InstalPlace == o.InstalPlace;
}

// ---- Unit7Array --------------------------------------------------------------------------

void Unit7Array::Clear()
{
    // The pointers move to a local vector first, so the list is already empty while its units are
    // freed. Null entries, which TakeServer leaves behind, are harmless to delete.
    std::vector<Unit7*> units;
    units.swap(*this);
    for (Unit7* u : units)
        delete u;
}

void Unit7Array::XMLLoad(xmlNode* root)
{
    for (xmlNode* c = root->children; c != nullptr; c = c->next)
    {
        if (!X::IsElem(c, Unit7::s_Unit))
            continue;
        // The unique_ptr frees the unit if reading it throws; the list becomes its owner only once
        // it is complete.
        auto u = std::make_unique<Unit7>();
        u->XMLLoad(c);
        push_back(u.release());
    }
}

void Unit7Array::LoadStream(xmlTextReader* reader)
{
    // Frees the reader on every way out, including the throws below. The method therefore owns the
    // reader from the moment it is called.
    struct Free
    {
        xmlTextReader* r;
        ~Free()
        {
            if (r)
                xmlFreeTextReader(r);
        }
    } free{reader};
    if (reader == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    bool inStatus = false;  // the root is "Status"
    Unit7* unit = nullptr;  // the "Unit" element being read
    int rc;
    while ((rc = xmlTextReaderRead(reader)) == 1)
    {
        const int depth = xmlTextReaderDepth(reader);
        const int type = xmlTextReaderNodeType(reader);
        if (type != XML_READER_TYPE_ELEMENT)
            continue;
        const char* name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
        if (depth == 0)
        {
            // A well-formed document with another root is not an error here: its elements are
            // skipped and the list gets no units.
            inStatus = std::strcmp(name, s_Status) == 0;
            continue;
        }
        if (!inStatus)
            continue;
        // Depths count from the root: Status is 0, Unit is 1 and Term is 2. A Term counts only
        // while a Unit is open.
        const bool term = depth == 2 && unit != nullptr && std::strcmp(name, Unit7::CTermDev::s_Term) == 0;
        if (depth == 1)
        {
            // Reset at each element of depth 1, so a Term inside some other element is not added
            // to the unit before it.
            unit = nullptr;
            if (std::strcmp(name, Unit7::s_Unit) != 0)
                continue;
            push_back(new Unit7());
            unit = back();
        }
        else if (!term)
            continue;
        Unit7::CTermDev t;
        // Walks the attributes of the current element. Name and value belong to the reader, so
        // they are used before it moves on.
        while (xmlTextReaderMoveToNextAttribute(reader) == 1)
        {
            const char* attr = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
            const char* value = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
            if (term)
                t.SetAttr(attr, value ? value : "");
            else
                unit->SetAttr(attr, value ? value : "");
        }
        // Added only after all attributes are read, because Addr is the key in the unit's map and
        // may come last in the element.
        if (term)
            unit->AddTerm(t);  // a repeated address keeps the first
    }
    // The reader gives 1 for a node, 0 at the end of the document and -1 on an error, so anything
    // but 0 here means the text broke off.
    if (rc != 0)
    {
        // A text that does not parse leaves no half list behind.
        Clear();
        throw ErrorXML(ERRXML_LOAD);
    }
}

void Unit7Array::XMLLoadUnit(const std::string& text)
{
    Clear();
    // Emptied before parsing, so after a failed load neither the list nor the earlier server
    // values remain.
    m_Read.clear();
    LoadStream(xmlReaderForMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_OLD10));
    // Keeps copies, so later edits to the list leave them untouched. With a repeated node number
    // emplace keeps the first unit, the same one FindUnit returns.
    for (const Unit7* u : *this)
        m_Read.emplace(u->Ident.GetNode(), *u);
}

void Unit7Array::XMLLoadUnitFromFile(const char* path)
{
    Clear();
    m_Read.clear();
    // A null path gives a null reader, which LoadStream reports as a load error.
    LoadStream(path ? xmlReaderForFile(path, nullptr, XML_PARSE_OLD10) : nullptr);
    // Overrides whatever Status the file carried. m_Read stays empty, as these units did not come
    // from the server.
    for (Unit7* u : *this)
        u->Status = Unit7::stNew;
}

// A document of the units whose state passes: filter 0 the unchanged ones, -1 every unit
// with a pending edit.
xmlDoc* Unit7Array::Build(int filter) const
{
    std::vector<const Unit7*> units;
    for (const Unit7* u : *this)
        if (filter == 0 ? u->Status == Unit7::stUnchanged : u->Status != Unit7::stUnchanged)
            units.push_back(u);
    return Build(units);
}

xmlDoc* Unit7Array::Build(const std::vector<const Unit7*>& units)
{
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc == nullptr)
        throw ErrorXML(ERRXML_CREATE);
    // Frees the document if a step below throws. Setting holder.d to null at the end passes
    // ownership to the caller.
    DocHolder holder{doc};
    xmlNode* root = xmlNewDocNode(doc, nullptr, BAD_CAST s_Status, nullptr);
    if (root == nullptr)
        throw ErrorXML(ERRXML_APPEND, s_Status);
    xmlDocSetRootElement(doc, root);
    for (const Unit7* u : units)
    {
        xmlNode* e = xmlNewChild(root, nullptr, BAD_CAST Unit7::s_Unit, nullptr);
        if (e == nullptr)
            throw ErrorXML(ERRXML_APPEND, Unit7::s_Unit);
        u->XMLUpdate(e);
    }
    holder.d = nullptr;
    return doc;
}

void Unit7Array::XMLSaveUnit(std::string& text) const
{
    // The holder frees the built tree once the text is made, also when writing it throws.
    DocHolder doc{Build(-1)};
    MerovaxXml::ToString(doc.d, xmlDocGetRootElement(doc.d), text);
}

void Unit7Array::XMLSaveUnits(const std::vector<const Unit7*>& units, std::string& text)
{
    DocHolder doc{Build(units)};
    MerovaxXml::ToString(doc.d, xmlDocGetRootElement(doc.d), text);
}

void Unit7Array::XMLSaveUnitToFile(const char* path) const
{
    DocHolder doc{Build(0)};
    MerovaxXml::ToFile(doc.d, xmlDocGetRootElement(doc.d), path);
}

bool Unit7Array::OnlyExisting() const
{
    // An empty list also gives true, as it has no pending edit.
    for (const Unit7* u : *this)
        if (u->Status != Unit7::stUnchanged)
            return false;
    return true;
}

CIdentV7 Unit7Array::FindIdent(int node) const
{
    for (const Unit7* u : *this)
        if (u->Ident.GetNode() == node)
            return u->Ident;
    return CIdentV7();
}

Unit7* Unit7Array::FindUnit(int node) const
{
    for (Unit7* u : *this)
        if (u->Ident.GetNode() == node)
            return u;
    return nullptr;
}

bool Unit7Array::Remove(int node)
{
    for (auto it = begin(); it != end(); ++it)
        if ((*it)->Ident.GetNode() == node)
        {
            // The unit is freed before its slot is erased, and the method returns at once because
            // erase invalidates the iterator.
            delete *it;
            erase(it);
            return true;
        }
    return false;
}

CIdentV7 Unit7Array::FindKey(const CKeySys& key) const
{
    for (const Unit7* u : *this)
        if (u->KeyLU == key)
            return u->Ident;
    return CIdentV7();
}

bool Unit7Array::Holds(const Unit7& sent) const
{
    const Unit7* there = FindUnit(sent.Ident.GetNode());
    // A delete is held when the node is gone, a new or changed unit when the node is there with
    // equal values. An unchanged unit carries no edit, so it counts as held.
    switch (sent.Status)
    {
    case Unit7::stDelete:
        return there == nullptr;
    case Unit7::stNew:
    case Unit7::stChanged:
        return there != nullptr && there->SameSent(sent);
    default:
        return true;
    }
}

bool Unit7Array::HoldsAsSent(const Unit7& unit) const
{
    // Through the text a SetUnit carries: a unit without a key goes out as the default key's
    // text and comes back as that key.
    std::string body;
    XMLSaveUnits({&unit}, body);
    return HoldsAll(body);
}

bool Unit7Array::HoldsAll(const std::string& body) const
{
    Unit7Array sent;
    try
    {
        // Each unit's Status is read back from the body, and Holds uses it to choose its check. A
        // body without units gives true.
        sent.XMLLoadUnit(body);
    }
    catch (ErrorXML&)
    {
        return false;
    }
    for (const Unit7* u : sent)
        if (!Holds(*u))
            return false;
    return true;
}

// Example: this list has 5 changed, 7 deleted and 9 new, and the server still has the old 5 and 7.
// The result is the pending 5 in the server's place, the server's own 7 marked deleted, and 9 at
// the end.
void Unit7Array::TakeServer(Unit7Array& server)
{
    for (Unit7*& mine : *this)
    {
        // Edits the server already holds are skipped here, so its own record stands for them and
        // they are no longer pending.
        if (mine->Status == Unit7::stUnchanged || server.HoldsAsSent(*mine))
            continue;
        Unit7* there = server.FindUnit(mine->Ident.GetNode());
        if (mine->Status == Unit7::stDelete)
        {
            if (there != nullptr)
                there->Status = Unit7::stDelete;
            continue;
        }
        // An added or changed unit the server does not hold as sent: the pending record takes
        // the server's place, or comes after the server's units.
        if (there != nullptr)
        {
            *std::find(server.begin(), server.end(), there) = mine;
            // Its slot already points to the pending record, so the replaced one has no owner left
            // and is freed here.
            delete there;
        }
        else
            server.push_back(mine);
        // The pending record was made from what was read before: its changes are still the
        // differences from that, not from what the server holds now.
        if (auto was = m_Read.find(mine->Ident.GetNode()); was != m_Read.end())
            server.m_Read.insert_or_assign(was->first, was->second);
        // The server list owns this record now. Without the null, the Clear below would free it
        // while it is still in use.
        mine = nullptr;
    }
    // Frees the records that were not moved. The list is then empty, so the swap leaves `server`
    // empty as well.
    Clear();
    std::vector<Unit7*>::swap(server);
    m_Read.swap(server.m_Read);
    // After the swap this holds the old values of this list, which are no longer needed.
    server.m_Read.clear();
    m_Unsure = false;
}

// ---- UnitZevr ----------------------------------------------------------------------------

void UnitZevr::XMLLoad(xmlNode* e)
{
    // Each part is one byte of the packed address: a part past its byte would change another.
    const auto byte = [e](const char* name) {
        // Example: an Address of 300 is 0x12C, and its 0x100 would fall into the Slot byte. It is
        // logged and read as 0.
        int v = 0;
        DBString words;
        if (!X::XMLLoadNumber(e, U, name, 0, 255, 0, v, &words))
            Told(words);
        return v;
    };
    SubNet = byte(s_SubNet);
    UM = byte(s_UM);
    Slot = byte(s_Slot);
    Address = byte(s_Address);
    Flags = X::XMLLoadInteger(e, Unit7::s_Unit, s_Flags, 0);
    TypDev = X::XMLLoadInteger(e, Unit7::s_Unit, s_TypDev, 0);
    TypExt = X::XMLLoadInteger(e, Unit7::s_Unit, s_TypExt, 0);
    VersSoft = X::XMLLoadInteger(e, Unit7::s_Unit, s_Vers, 0);
    Note = X::XMLLoadString(e, Unit7::s_Unit, s_Note, true);
    // The packed bus address: subnet, unit, slot and device from the highest byte down.
    const unsigned packed = static_cast<unsigned>(SubNet) << 24 | static_cast<unsigned>(UM) << 16 |
                            static_cast<unsigned>(Slot) << 8 | static_cast<unsigned>(Address);
    // Parts 1, 2, 3 and 4 give 0x01020304, which is 16909060. The casts come before the shifts
    // because a SubNet of 128 or more would not fit a signed int once shifted by 24.
    Ident.SetBigNode(packed);
}

void UnitZevrArray::Clear()
{
    std::vector<UnitZevr*> units;
    units.swap(*this);
    for (UnitZevr* u : units)
        delete u;
}

// Appends to what is there; XMLLoadUnit empties the list first.
void UnitZevrArray::XMLLoad(xmlNode* root)
{
    for (xmlNode* c = root->children; c != nullptr; c = c->next)
    {
        if (!X::IsElem(c, Unit7::s_Unit))
            continue;
        auto u = std::make_unique<UnitZevr>();
        u->XMLLoad(c);
        push_back(u.release());
    }
}

bool UnitZevrArray::XMLLoadUnit(const std::string& text)
{
    // Done before parsing, so a text that does not parse leaves an empty list and not the previous
    // one.
    Clear();
    DocHolder doc{MerovaxXml::Parse(text.data(), text.size())};
    if (doc.d == nullptr)
    {
        // Built only for its message text and not thrown: the caller learns of the failure from
        // the false result.
        ErrorXML e(ERRXML_LOAD);
        if (CErrLog* log = MerovaxBadLog())
            log->PutErr(e.m_Text.c_str(), 0, true);
        return false;
    }
    // When no Status root is found the list stays empty, yet the result is true, since the text
    // did parse.
    if (xmlNode* root = TopElement(doc.d, Unit7Array::s_Status))
        XMLLoad(root);
    return true;
}
