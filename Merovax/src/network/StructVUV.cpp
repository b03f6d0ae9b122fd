/*
 * Turns a software bus controller's configuration document into editable fields and writes them
 * back into that same document. Load parses the text, builds one unit with one slot, reads the
 * parameters and the link table from the root element and then gives the links their parameter
 * blocks. Save writes the console's own parameters and dumps the document; a link block puts its
 * values there through its own XMLUpdate. Both writers take the console's recursive m_LockXML.
 * Values that could not be read are remembered in m_Unread, so a save does not blank them.
 */
#include "network/StructVUV.h"

#include "host/ErrLog.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/NodeXML.h"
#include "text/NumberText.h"
#include "text/StringTable.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using X = TAVRCloud::CNodeXML;
// E is the root element's expected name as well as the element name passed with the console's
// attributes; L is the name passed with a link's attributes.
const char* const E = "TabLinkVUV";
const char* const L = "LinkVUV";

void UpdateAddr(xmlNode* e, const CIpAddr& ip, const char* element, const char* attr)
{
    X::XMLUpdateString(e, ip.GetString(), element, attr);
}

}  // namespace

// ---- drivers ----------------------------------------------------------------------------------

void CDispVUV::PutLogErr(const wchar_t*, int, bool) {}

// Messages not meant to be shown are dropped here, while PutLogErr below logs its errors either
// way and only passes the show flag on.
void CDispLLC::PutLog(const wchar_t* text, bool show)
{
    if (!show)
        return;
    if (CErrLog* log = MerovaxBadLog())
        log->Put(text, true);
}

void CDispLLC::PutLogErr(const wchar_t* text, int code, bool show)
{
    if (CErrLog* log = MerovaxBadLog())
        log->PutErr(text, code, show);
}

// ---- the link blocks ------------------------------------------------------------------------

CPultVUV* PultOf(const CLinkVUV* link)
{
    // A link under construction may lack any step of this chain, so each one is tested. The cast
    // gives null for a console that is not a CPultVUV, and callers then work without its lock.
    if (link == nullptr || link->m_pTab == nullptr || link->m_pTab->m_pSlot == nullptr ||
        link->m_pTab->m_pSlot->m_pUM == nullptr)
        return nullptr;
    return dynamic_cast<CPultVUV*>(link->m_pTab->m_pSlot->m_pUM->m_pPult);
}

// The order 1, 2, 3 is set first and stays for an empty text, a text longer than three digits or
// one with a character outside 1..3. One digit serves all three roles: "2" gives 2, 2, 2. Two
// digits share the main interface with the second reserve: "12" gives 1, 2, 1.
void CMParamVUV::SetUseInterface(const std::string& text)
{
    auto ok = [](char c) { return c >= '1' && c <= '3'; };
    UseInterface[0] = 1;
    UseInterface[1] = 2;
    UseInterface[2] = 3;
    for (char c : text)
        if (!ok(c))
            return;
    switch (text.size())
    {
    case 1:
        UseInterface[0] = UseInterface[1] = UseInterface[2] = text[0] - '0';
        break;
    case 2:
        UseInterface[0] = UseInterface[2] = text[0] - '0';
        UseInterface[1] = text[1] - '0';
        break;
    case 3:
        for (int i = 0; i < 3; ++i)
            UseInterface[i] = text[static_cast<std::size_t>(i)] - '0';
        break;
    default:
        break;
    }
}

// Writes all three roles, so a short form comes back expanded: "12" is stored as "121", which
// reads back to the same order. Three ints of at most 11 characters each and the terminator fit
// the 40 bytes.
std::string CMParamVUV::UseInterfaceText() const
{
    char t[40];
    std::snprintf(t, sizeof t, "%d%d%d", UseInterface[0], UseInterface[1], UseInterface[2]);
    return t;
}

int CMParamVUV::RealIndexInterface(int role) const
{
    if (role < 0 || role > 2)
        return 0;
    const int n = UseInterface[role];
    // Stored numbers count from 1 and the result from 0: with the order 2, 1, 3 role 0 gives index
    // 1.
    return n >= 1 && n <= 3 ? n - 1 : 0;
}

// Without a link or its element the block keeps its current values. With an element, an absent
// attribute takes the default passed here, not the initial value of the member, so MaxRetry
// becomes 0 rather than 5.
void CMParamVUV::XMLLoad()
{
    if (m_pLink == nullptr || m_pLink->m_pElem == nullptr)
        return;
    xmlNode* e = m_pLink->m_pElem;
    DynIP = m_pLink->LoadAddress(e, "DynIP");
    DynPort.SetValue(static_cast<unsigned>(m_pLink->LoadNumber(e, "DynPort", 1, 65535)));
    IsDyn = X::XMLLoadBool(e, L, "IsDyn", false);
    NumRec = X::XMLLoadInteger(e, L, "NumRec", 0);
    MaxRetry = X::XMLLoadInteger(e, L, "MaxRetry", 0);
    IntervalNext = X::XMLLoadInteger(e, L, "IntervalNext", 0);
    StaticPort = X::XMLLoadBool(e, L, "StaticPort", false);
    Disable = X::XMLLoadBool(e, L, "Disable", false);
    DisableScan = X::XMLLoadBool(e, L, "DisableScan", false);
    TypSost = X::XMLLoadInteger(e, L, "TypSost", 0);
    SetUseInterface(X::XMLLoadString(e, L, "UseInterface", true).ToStr());
}

// Writes into the shared document, so the console's lock is held when the link belongs to one. The
// mutex is recursive: a caller already inside LockXML may call this on the same thread.
void CMParamVUV::XMLUpdate()
{
    if (m_pLink == nullptr || m_pLink->m_pElem == nullptr)
        return;
    CPultVUV* pult = PultOf(m_pLink);
    std::unique_lock<std::recursive_mutex> lock;
    if (pult != nullptr)
        lock = std::unique_lock<std::recursive_mutex>(pult->m_LockXML);
    xmlNode* e = m_pLink->m_pElem;
    // An address or port that could not be read at the load left its field at zero. While it is
    // still zero the document's text stays as it was; once a value is given, that value is
    // written.
    if (!m_pLink->m_Unread.Keeps("DynIP", DynIP.m_Value == 0))
        UpdateAddr(e, DynIP, L, "DynIP");
    if (!m_pLink->m_Unread.Keeps("DynPort", DynPort.GetValue() == 0))
        X::XMLUpdateInteger(e, static_cast<int>(DynPort.GetValue()), L, "DynPort", false);
    X::XMLUpdateBool(e, IsDyn, L, "IsDyn", false);
    X::XMLUpdateInteger(e, NumRec, L, "NumRec", false);
    X::XMLUpdateInteger(e, MaxRetry, L, "MaxRetry", false);
    X::XMLUpdateInteger(e, IntervalNext, L, "IntervalNext", false);
    X::XMLUpdateBool(e, StaticPort, L, "StaticPort", false);
    X::XMLUpdateBool(e, Disable, L, "Disable", false);
    X::XMLUpdateBool(e, DisableScan, L, "DisableScan", false);
    X::XMLUpdateString(e, DBString(UseInterfaceText()), L, "UseInterface");
}

// ---- the configuration ----------------------------------------------------------------------

CPultVUV::CPultVUV(CDisp* disp) : CPult(0)
{
    m_pDisp = disp;
}

CPultVUV::~CPultVUV()
{
    // The units go while this object is still a complete CPultVUV. Left to the base destructor,
    // they would be destroyed after m_LockXML and m_Unread, and PultOf would no longer recognise
    // the console.
    m_TabUM.Clear();
}

void CPultVUV::Load(int um, int slot, const char* text)
{
    // The text is parsed before anything is touched, so the throw below leaves the previous
    // structure and document in place. A null text or a missing driver ends in the same error.
    xmlDoc* doc = text != nullptr && m_pDisp != nullptr
                      ? xmlReadDoc(BAD_CAST text, nullptr, nullptr, XML_PARSE_OLD10)
                      : nullptr;
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    m_Name = L"Soft JLC";
    // m_pSlot points into the table that is emptied next, so it is cleared first and set again
    // once the new slot exists.
    m_pSlot = nullptr;
    m_TabUM.Clear();
    auto unit = std::make_unique<CUM>(um, this);
    auto s = std::make_unique<CSlot>(slot, unit.get(), CSlot::slotVUVEth, nullptr);
    s->m_Program = true;
    m_pSlot = s.get();
    unit->m_TabSlot.push_back(std::move(s));
    m_TabUM.push_back(std::move(unit));
    // The driver owns one document at a time: the old one is released before the new one takes its
    // place, and from here on the driver holds doc.
    m_pDisp->XMLRelease();
    m_pDisp->m_pDoc = doc;
    m_pDisp->m_pElem = nullptr;
    XMLLoadParam();
    m_UM = um;
    m_Slot = slot;
    m_TabUM.SetAddr();
    // The blocks can be made only after XMLLoadParam has read the links, and they must be there
    // before XMLPostLoad runs over the table.
    AddParamVUV();
    m_pSlot->m_TabLinkVUV.XMLPostLoad();
}

// What the document held and could not be read is told on the driver's log, and kept as the
// server held it until its field is given a value.
void CPultVUV::TellRefused(const DBString& words) const
{
    if (m_pDisp != nullptr)
        m_pDisp->PutLog(words.c_str(), true);
}

// The converter's levels are each one of 0...15, as the driver's.
int CPultVUV::LoadLevel(xmlNode* e, const char* attribute)
{
    return m_Unread.Number(e, E, attribute, 0, 15, 0, [this](const DBString& words) { TellRefused(words); });
}

// A dotted IPv4 address read whole.
CIpAddr CPultVUV::LoadAddr(xmlNode* e, const char* attribute)
{
    CIpAddr ip;
    ip.m_Value = static_cast<std::uint32_t>(
        m_Unread.Address(e, E, attribute, 0, [this](const DBString& words) { TellRefused(words); }));
    return ip;
}

// Needs the document on the driver and the slot in place, as Load arranges. With another root
// element it returns without reading, and the fields and links stay as they are.
void CPultVUV::XMLLoadParam()
{
    xmlDoc* doc = m_pDisp != nullptr ? m_pDisp->m_pDoc : nullptr;
    xmlNode* e = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    if (e == nullptr || xmlStrcmp(e->name, BAD_CAST E) != 0 || m_pSlot == nullptr)
        return;
    LimitLog = X::XMLLoadInteger(e, E, "LimitLog", 0);
    LvlBad = X::XMLLoadInteger(e, E, "LvlBad", 0);
    OnCommLog = X::XMLLoadBool(e, E, "OnCommLog", false);
    NoRoute = X::XMLLoadBool(e, E, "NoRoute", false);
    EnableAnyIP = X::XMLLoadBool(e, E, "EnableAnyIP", false);
    NoLimitLink = X::XMLLoadBool(e, E, "NoLimitLink", false);
    TypVoiceCnv = X::XMLLoadInteger(e, E, "TypVoiceCnv", 0);
    Port = X::XMLLoadString(e, E, "Port", true);
    // Refusals of an earlier document are forgotten before the first checked read; clearing any
    // later would lose those of this one.
    m_Unread.Clear();
    VolumIn = LoadLevel(e, "VolumIn");
    VolumOut = LoadLevel(e, "VolumOut");
    VolumInS = X::XMLLoadInteger(e, E, "VolumInS", 0);
    VolumOutS = X::XMLLoadInteger(e, E, "VolumOutS", 0);
    TotInterf = X::XMLLoadInteger(e, E, "TotInterf", 0);
    EnableProt1 = X::XMLLoadBool(e, E, "EnableProt1", false);
    EnableProt2 = X::XMLLoadBool(e, E, "EnableProt2", false);
    EnableProt3 = X::XMLLoadBool(e, E, "EnableProt3", false);
    GTW2 = LoadAddr(e, "GTW2");
    GTW3 = LoadAddr(e, "GTW3");
    IntervalAnons = X::XMLLoadInteger(e, E, "IntervalAnons", 0);
    // The seconds win when they are not zero. Otherwise they come from the minutes: 1 minute and 0
    // seconds give 60, while 1 minute and 20 seconds stay 20.
    IntervalAnonsSec = X::XMLLoadInteger(e, E, "IntervalAnonsSec", 0);
    if (!SetKeyText(X::XMLLoadString(e, E, "KeyNet", true).ToStr()))
    {
        // The text is not shown: it carries the key.
        m_Unread.Refused("KeyNet");
        DBString words;
        words.Format(_S_(41426).c_str(), DBString(E).c_str(), L"KeyNet");
        TellRefused(words);
    }
    if (TotInterf < 1)
        TotInterf = 1;
    if (TotInterf > 3)
        TotInterf = 3;
    // Minutes of any size from the document: the seconds are worked out in 64 bits and kept
    // within an int.
    if (IntervalAnonsSec == 0)
        IntervalAnonsSec = static_cast<int>(std::clamp<long long>(IntervalAnons * 60LL, INT_MIN, INT_MAX));
    m_pSlot->m_TabLinkVUV.XMLLoad(e);
}

bool CPultVUV::SetKeyText(const std::string& text)
{
    // The key is wiped first, so a refused text leaves it unset instead of keeping the previous
    // one.
    std::memset(KeyNet, 0, sizeof KeyNet);
    if (text.empty())
        return true;
    // Sixteen hexadecimal digits, each pair one byte of the block: a pair read as its leading
    // digit, or as a sign and a digit, would decipher into a key nobody set, and a save would
    // give it to the controller.
    unsigned char block[8];
    if (!ReadHexBytes(text, block, sizeof block))
        return false;
    CSlot::LoadBaseKey();
    CIdeaCtx ctx;
    ctx.Key(CSlot::s_KeyNet);
    ctx.Decrypt(block, block, 1);
    // Only the first four of the eight deciphered bytes are the key. The filler half is ignored,
    // which is why texts that differ on each save read back to the same key.
    std::memcpy(KeyNet, block, 4);
    return true;
}

std::string CPultVUV::KeyText(bool freshHalf) const
{
    if (!IsKeySet())
        return std::string();
    unsigned char block[8];
    std::memcpy(block, KeyNet, 4);
    // With freshHalf the last four bytes are random and the text differs from call to call;
    // without it they are zero, so two equal keys can be compared by their texts.
    for (int i = 4; i < 8; ++i)
        block[i] = freshHalf ? static_cast<unsigned char>(CIdeaKey::rand()) : 0;
    CSlot::LoadBaseKey();
    CIdeaCtx ctx;
    ctx.Key(CSlot::s_KeyNet);
    ctx.Encrypt(block, block, 1);
    char out[17];
    // Each call writes two digits and a terminator that the next call overwrites; the last
    // terminator lands in out[16], hence the 17 bytes.
    for (int i = 0; i < 8; ++i)
        std::snprintf(out + 2 * i, 3, "%02X", block[i]);
    return std::string(out, 16);
}

void CPultVUV::XMLUpdateParam()
{
    std::lock_guard lock(m_LockXML);
    xmlNode* e = m_pSlot != nullptr ? m_pSlot->m_TabLinkVUV.m_pElem : nullptr;
    if (e == nullptr)
        throw ErrorXML(ERRXML_APPEND, E, "LimitLog");
    // The key text is made before the first attribute is written, so a failure in making it leaves
    // the document unchanged.
    const DBString key(KeyText());
    X::XMLUpdateInteger(e, LimitLog, E, "LimitLog", false);
    X::XMLUpdateInteger(e, LvlBad, E, "LvlBad", false);
    X::XMLUpdateBool(e, OnCommLog, E, "OnCommLog", false);
    X::XMLUpdateBool(e, NoRoute, E, "NoRoute", false);
    X::XMLUpdateBool(e, EnableAnyIP, E, "EnableAnyIP", false);
    X::XMLUpdateBool(e, NoLimitLink, E, "NoLimitLink", false);
    X::XMLUpdateInteger(e, TypVoiceCnv, E, "TypVoiceCnv", false);
    X::XMLUpdateString(e, Port, E, "Port");
    m_Unread.UpdateInteger(e, VolumIn, 0, E, "VolumIn", false);
    m_Unread.UpdateInteger(e, VolumOut, 0, E, "VolumOut", false);
    X::XMLUpdateInteger(e, VolumInS, E, "VolumInS", false);
    X::XMLUpdateInteger(e, VolumOutS, E, "VolumOutS", false);
    X::XMLUpdateInteger(e, TotInterf, E, "TotInterf", false);
    X::XMLUpdateBool(e, EnableProt1, E, "EnableProt1", false);
    X::XMLUpdateBool(e, EnableProt2, E, "EnableProt2", false);
    X::XMLUpdateBool(e, EnableProt3, E, "EnableProt3", false);
    if (!m_Unread.Keeps("GTW2", GTW2.m_Value == 0))
        UpdateAddr(e, GTW2, E, "GTW2");
    if (!m_Unread.Keeps("GTW3", GTW3.m_Value == 0))
        UpdateAddr(e, GTW3, E, "GTW3");
    X::XMLUpdateInteger(e, IntervalAnons, E, "IntervalAnons", false);
    X::XMLUpdateInteger(e, IntervalAnonsSec, E, "IntervalAnonsSec", false);
    // An unset key is written as an empty text, except where the document's own text was refused
    // at the load: that text then stays.
    if (!m_Unread.Keeps("KeyNet", !IsKeySet()))
        X::XMLUpdateString(e, key, E, "KeyNet");
}

// The text is emptied first, so a caller that gets an exception holds no stale document. The
// parameters must reach the document before it is dumped.
void CPultVUV::Save(std::string& text)
{
    text.clear();
    XMLUpdateParam();
    xmlDoc* doc = m_pDisp != nullptr ? m_pDisp->m_pDoc : nullptr;
    if (doc == nullptr)
        throw ErrorXML(ERRXML_SAVE);
    std::lock_guard lock(m_LockXML);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "utf-8", 1);
    if (mem != nullptr)
    {
        // The buffer belongs to libxml: it is copied by its reported size and given back with
        // xmlFree.
        text.assign(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
        xmlFree(mem);
    }
}

// Links that already have a block keep it with its values, so this can be called again after links
// are added.
void CPultVUV::AddParamVUV()
{
    for (auto& u : m_TabUM)
        for (auto& s : u->m_TabSlot)
            for (auto& l : s->m_TabLinkVUV)
                if (!l->m_pParam)
                    l->m_pParam = std::make_unique<CMParamVUV>(l.get());
}
