/*
 * Keeps the server's settings as fields beside the libxml2 document they came from. A load runs
 * through Hold and XMLLoad, which fill the fields and build key and address nodes bound to their
 * elements. XMLUpdate copies fields back into those elements, and a save serializes the document,
 * not the fields, so an update has to come first. Element pointers live no longer than the
 * document, which is why XMLRelease frees it and clears them together. CConfigDomain uses the same
 * read, update and save path to bring whole texts to one form for comparison.
 */
#include "documents/ConfigDomain.h"

#include "host/ErrLog.h"

#include "base/NodeXML.h"
#include "base/Utils.h"
#include "text/NumberText.h"
#include "v7/IdentV7.h"


#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace TAVRDomain {

namespace {

using X = TAVRCloud::CNodeXML;

// The root's name, handed to the attribute calls below along with each attribute name.
const char* const R = CDomainCFG::s_Root;

// A new child element `name` of parent, after its existing children.
xmlNode* NewChild(xmlNode* parent, const char* name)
{
    // A null parent ends in the same ErrorXML as a failed xmlNewChild, so the XMLAdd methods can
    // pass a missing root element straight in.
    xmlNode* n = parent ? xmlNewChild(parent, nullptr, BAD_CAST name, nullptr) : nullptr;
    if (n == nullptr)
        throw ErrorXML(ERRXML_APPEND, name);
    return n;
}

bool IsElem(const xmlNode* n, const char* name)
{
    return X::IsElem(n, name);
}

// A value of the document outside its field (a port past 65535, an address past its
// octets, a choice past its list) or with letters after it is told in the error log and on
// screen, and read as the field's absent value. The document is read again at every save
// and its read-back: the same value is shown once in the program's run, and logged.
void TellRefused(const DBString& words)
{
    static std::mutex s_Lock;
    static std::set<std::wstring> s_Shown;
    bool show = false;
    {
        // The lock covers the set alone and ends before the log is called, so a message box left
        // open does not block another thread that reports a value.
        std::lock_guard<std::mutex> hold(s_Lock);
        // insert().second is true just for words not yet in the set: the first report of a text is
        // shown, and a repeat is logged with show false.
        show = s_Shown.insert(words.c_str()).second;
    }
    if (CErrLog* log = MerovaxBadLog())
        log->Put(words, show);
}

}  // namespace

void CNodeDomainCFGArray::Clear()
{
    // The swap empties the array before the first delete, so code run by a node's destructor never
    // meets a half-deleted list.
    std::vector<CNodeDomainCFG*> items;
    items.swap(*this);
    for (CNodeDomainCFG* n : items)
        delete n;
}

// The node stays alive and now belongs to the caller; a pointer that is not in the array changes
// nothing.
void CNodeDomainCFGArray::Remove(const CNodeDomainCFG* node)
{
    auto it = std::find(begin(), end(), node);
    if (it != end())
        erase(it);
}

void CNodeDomainCFGTree::Clear()
{
    m_Child.Clear();
    m_Owner = nullptr;
}

// ---- CDomainKey ------------------------------------------------------------------------

void CDomainKey::XMLLoad(xmlNode* e)
{
    m_Elem = e;
    DBString hash = X::XMLLoadString(e, s_Key, s_Hash, true);
    // Cleared first, so an element without a Hash leaves an empty key instead of the one read
    // before.
    m_Key.Clear();
    if (!hash.empty())
        m_Key.Set(hash.c_str());
    Note = X::XMLLoadString(e, s_Key, s_Note, true);
    Weight = X::XMLLoadInteger(e, s_Key, s_Weight, 0);
    UseCloud = X::XMLLoadBool(e, s_Key, s_UseCloud, false);
}

void CDomainKey::XMLUpdate()
{
    X::XMLUpdateString(m_Elem, m_Key.GetString(), s_Key, s_Hash);
    X::XMLUpdateString(m_Elem, Note, s_Key, s_Note);
    X::XMLUpdateInteger(m_Elem, Weight, s_Key, s_Weight, false);
    X::XMLUpdateBool(m_Elem, UseCloud, s_Key, s_UseCloud, false);
}

void CDomainKey::XMLAdd()
{
    // The new element hangs under the root's element, so the root must be bound to a document
    // already; otherwise NewChild throws and no attribute is written.
    CNodeDomainCFG* root = FindRoot();
    m_Elem = NewChild(root ? root->m_Elem : nullptr, s_Key);
    XMLUpdate();
}

// ---- CPermissibleIP ----------------------------------------------------------------------

bool CPermissibleIP::IsMapped(const in6_addr& a)
{
    static const unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(a.s6_addr, prefix, 12) == 0;
}

void CPermissibleIP::XMLLoad(xmlNode* e)
{
    m_Elem = e;
    // Refusals belong to one reading; kept over, they would be applied to the attributes of a
    // different element.
    m_Unread.Clear();
    IP = m_Unread.Address(e, s_CfgIP, s_IP, 0, TellRefused);
    IPv6 = X::XMLLoadIPv6(e, s_CfgIP, s_IPv6);
    // The absent value -1 has all 32 bits set, the mask of a single host. XMLUpdate has to pass
    // the same absent values, 0 for IP and -1 for Mask, for a refused text to be recognized and
    // left as it was.
    Mask = m_Unread.Address(e, s_CfgIP, s_Mask, -1, TellRefused);
    Pref = X::XMLLoadInteger(e, s_CfgIP, s_Pref, 0);
    Note = X::XMLLoadString(e, s_CfgIP, s_Note, true);
}

void CPermissibleIP::XMLUpdate()
{
    m_Unread.UpdateIP(m_Elem, IP, 0, s_CfgIP, s_IP, false);
    X::XMLUpdateIPv6(m_Elem, IPv6, s_CfgIP, s_IPv6);
    // An absent mask reads as 255.255.255.255, so a zero mask is written out: removed, it
    // would come back as a single host.
    m_Unread.UpdateIP(m_Elem, Mask, -1, s_CfgIP, s_Mask, true);
    X::XMLUpdateInteger(m_Elem, Pref, s_CfgIP, s_Pref, false);
    X::XMLUpdateString(m_Elem, Note, s_CfgIP, s_Note);
}

void CPermissibleIP::XMLAdd()
{
    CNodeDomainCFG* root = FindRoot();
    m_Elem = NewChild(root ? root->m_Elem : nullptr, s_CfgIP);
    XMLUpdate();
}

void CPermissibleIP::IP4to6()
{
    if (IP == 0)
        return;
    IPv6 = ToIPv6(IP);
    uint32_t mask = ntohl(static_cast<uint32_t>(Mask));
    int zeros = 0;
    // The test against 32 comes first because shifting a 32-bit value by 32 is undefined, which a
    // zero mask would otherwise reach.
    while (zeros < 32 && (mask & (1u << zeros)) == 0)
        ++zeros;
    Pref = std::max(128 - zeros, 96);
    XMLUpdate();
}

void CPermissibleIP::IP6to4()
{
    if (!IsMapped(IPv6))
        return;
    // The last four bytes are copied unchanged, since IP holds the address in network byte order,
    // as s6_addr does.
    std::memcpy(&IP, IPv6.s6_addr + 12, 4);
    int bits = 128 - Pref;  // the host bits of the IPv4 mask
    // Pref 120 leaves 8 host bits and gives 0xFFFFFF00, or 255.255.255.0. A Pref of 96 or less
    // gives a zero mask and 128 or more a full one; handling both ends apart keeps the shift count
    // within 1..31, where it is defined.
    uint32_t mask = bits >= 32 ? 0u : bits <= 0 ? 0xFFFFFFFFu : (0xFFFFFFFFu << bits);
    Mask = static_cast<int>(htonl(mask));
    XMLUpdate();
}

int CPermissibleIP::StoredPrefix(const in6_addr& addr, int typed)
{
    if (IsMapped(addr))
        return typed >= 1 && typed <= 32 ? typed + 96 : -1;
    return typed >= 1 && typed <= 128 ? typed : -1;
}

int CPermissibleIP::ShownPrefix(const in6_addr& addr, int stored)
{
    return IsMapped(addr) ? stored - 96 : stored;
}

// The casts are unchecked, so this may order only arrays that hold nothing but CDomainKey. The
// comparison is strict, as std::sort requires: equal weights yield false both ways.
bool LTpWeight::operator()(const CNodeDomainCFG* a, const CNodeDomainCFG* b) const
{
    return static_cast<const CDomainKey*>(a)->Weight > static_cast<const CDomainKey*>(b)->Weight;
}

// ---- CDomainCFG --------------------------------------------------------------------------

CDomainCFG::CDomainCFG()
{
    Fresh();
}

CDomainCFG::~CDomainCFG()
{
    // Children go first, while the whole object still exists; XMLRelease then finds both arrays
    // empty and has just the document to free.
    m_Child.Clear();
    m_IPs.Clear();
    XMLRelease();
}

// Values for settings that come from no document. They differ from what XMLLoad gives for absent
// attributes: UDPLU starts at 48000 here, but a root without that attribute reads as 0. A new
// field needs a value here as well as a line in XMLLoad and in XMLUpdate.
void CDomainCFG::Fresh()
{
    SrvState = 0;
    MSQL = L"localhost";
    DrvODBC.clear();
    DetailLog = false;
    LogForLU = 0;
    UpdLog = false;
    User = L"postgres";
    PassWD.clear();
    Trust = false;
    NoCreateDB = false;
    LocalTime = false;
    TypLogSQL = 0;
    TotInterf = 1;
    UDPHubrik = 49000;
    TCPHubrik = 49000;
    UDPLU = 48000;
    UDPVoice = 48001;
    UDPDrv = 0;
    UDPTestSIP = 0;
    // Each call draws a new identity, so two cleared objects are not expected to share an
    // OwnIdent.
    CIdentV7 own;
    own.SetUnique();
    OwnIdent = own.GetNode();
    EnableProt1 = EnableProt2 = EnableProt3 = false;
    GTW1 = GTW2 = GTW3 = 0;
    EnableSMS = false;
    SmsFone.clear();
    Com.clear();
    EnableEMail = false;
    SMTPSrv.clear();
    NameMail.clear();
    PassWDMail.clear();
    BoxMail.clear();
    UseSSL = false;
    PortMail = 25;
    EnableGCM = EnablePOST = EnableTelegram = false;
    UseHTTP = false;
    EnableUnprotected = false;
    PortHTTP = 40080;
    PortHTTPS = 40443;
    EnableOPC = false;
    OpcEndPointURL = L"opc.tcp://localhost:4841";
    ModeSecurity = 0;
    NameOPCServ.clear();
    PassWDOPCKey.clear();
    NewLUOPC = false;
    EnableSIP = false;
    DomainSIP.clear();
    LoginSIP.clear();
    PassWDSIP.clear();
    DelaySIP = 0;
    IpCloud.clear();
    UseRole = false;
    UsePostgreSQL = true;
    Cloud = DBString(s_DefCloud);
}

// The document and the root's m_Elem are left alone; freeing them is the work of XMLRelease.
void CDomainCFG::Clear()
{
    m_Child.Clear();
    m_IPs.Clear();
    m_Owner = nullptr;
    m_Unread.Clear();
    Fresh();
}

void CDomainCFG::XMLRelease()
{
    if (m_XMLDOM != nullptr)
        xmlFreeDoc(m_XMLDOM);
    m_XMLDOM = nullptr;
    // Nothing may stay bound to the elements of the freed document.
    m_Elem = nullptr;
    // Keys and addresses outlive the document here, with their values intact; that lets XMLCreate
    // free the old document and write the same nodes into a new one.
    for (CNodeDomainCFG* n : m_Child)
        n->m_Elem = nullptr;
    for (CNodeDomainCFG* n : m_IPs)
        n->m_Elem = nullptr;
}

// Takes ownership of doc. It is stored before it is read, so if reading throws, the destructor or
// the next release still frees it.
void CDomainCFG::Hold(xmlDoc* doc)
{
    XMLRelease();
    m_XMLDOM = doc;
    XMLLoad();
}

void CDomainCFG::XMLLoadStr(const char* text)
{
    // Parsing comes before Hold, so a text that does not parse throws with the current settings
    // and document untouched. A null text is passed on with length 0.
    xmlDoc* doc = MerovaxXml::Parse(text, text ? std::strlen(text) : 0);
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    Hold(doc);
}

void CDomainCFG::XMLLoadFile(const char* path)
{
    // When the bare root given here is what gets loaded, the fields take the values for absent
    // attributes, not those of Fresh: UDPHubrik is 0, for example, and PortHTTP 40080.
    Hold(MerovaxXml::ParseFileOr(path, "<?xml version=\"1.0\"?><TAVRDOMAIN> </TAVRDOMAIN>"));
}

// Rebuilds the fields from the held document. Without a TAVRDOMAIN root the fresh values from
// Clear stay and m_Elem remains null, in which case XMLSaveStr throws.
void CDomainCFG::XMLLoad()
{
    Clear();
    m_Elem = nullptr;
    if (xmlNode* root = MerovaxXml::TopElement(m_XMLDOM, s_Root))
        XMLLoad(root);
    // Reorders the array alone; the Key elements keep their order in the document, so loading and
    // saving does not move them.
    SortKeyByWeight();
}

// Reads a root attribute that must lie within lo..hi, reporting a refused one through TellRefused.
// The def used here must match the one XMLUpdate gives m_Unread for the same attribute: 0 for
// most, 40080 and 40443 for the two web ports.
int CDomainCFG::LoadNumber(xmlNode* e, const char* attribute, int lo, int hi, int def)
{
    return m_Unread.Number(e, R, attribute, lo, hi, def, TellRefused);
}

int CDomainCFG::LoadAddress(xmlNode* e, const char* attribute)
{
    return m_Unread.Address(e, R, attribute, 0, TellRefused);
}

// Expects Clear to have run, as XMLLoad() does: nodes are appended to m_Child and m_IPs, so a
// second call on its own would double them.
void CDomainCFG::XMLLoad(xmlNode* e)
{
    m_Elem = e;
    m_Unread.Clear();
    SrvState = X::XMLLoadInteger(e, R, s_SrvState, 0);
    MSQL = X::XMLLoadString(e, R, s_MSQL, true);
    DrvODBC = X::XMLLoadString(e, R, s_DrvODBC, true);
    DetailLog = X::XMLLoadBool(e, R, s_DetailLog, false);
    LogForLU = X::XMLLoadInteger(e, R, s_LogForLU, 0);
    UpdLog = X::XMLLoadBool(e, R, s_UpdLog, false);
    User = X::XMLLoadString(e, R, s_User, true);
    PassWD = X::XMLLoadString(e, R, s_PassWD, true);
    Trust = X::XMLLoadBool(e, R, s_Trust, false);
    NoCreateDB = X::XMLLoadBool(e, R, s_NoCreateDB, false);
    LocalTime = X::XMLLoadBool(e, R, s_LocalTime, false);
    TypLogSQL = LoadNumber(e, s_TypLogSQL, 0, 3, 0);
    // Clamped instead of refused: 0 becomes 1 and 7 becomes 3 with no report, and the next
    // XMLUpdate writes the clamped number.
    TotInterf = std::clamp(X::XMLLoadInteger(e, R, s_TotInterf, 1), 1, 3);
    UDPHubrik = LoadNumber(e, s_UDPHubrik, 0, 65535, 0);
    TCPHubrik = LoadNumber(e, s_TCPHubrik, 0, 65535, 0);
    UDPLU = LoadNumber(e, s_UDPLU, 0, 65535, 0);
    UDPVoice = LoadNumber(e, s_UDPVoice, 0, 65535, 0);
    UDPDrv = LoadNumber(e, s_UDPDrv, 0, 65535, 0);
    UDPTestSIP = LoadNumber(e, s_UDPTestSIP, 0, 65535, 0);
    OwnIdent = LoadNumber(e, s_OwnIdent, 0, static_cast<int>(s_RangeNode.hi), 0);
    EnableProt1 = X::XMLLoadBool(e, R, s_EnableProt1, false);
    EnableProt2 = X::XMLLoadBool(e, R, s_EnableProt2, false);
    EnableProt3 = X::XMLLoadBool(e, R, s_EnableProt3, false);
    GTW1 = LoadAddress(e, s_GTW1);
    GTW2 = LoadAddress(e, s_GTW2);
    GTW3 = LoadAddress(e, s_GTW3);
    EnableSMS = X::XMLLoadBool(e, R, s_EnableSMS, false);
    SmsFone = X::XMLLoadString(e, R, s_SmsFone, true);
    Com = X::XMLLoadString(e, R, s_Com, true);
    EnableEMail = X::XMLLoadBool(e, R, s_EnableEMail, false);
    SMTPSrv = X::XMLLoadString(e, R, s_SMTPSrv, true);
    NameMail = X::XMLLoadString(e, R, s_NameMail, true);
    PassWDMail = X::XMLLoadString(e, R, s_PassWDMail, true);
    BoxMail = X::XMLLoadString(e, R, s_BoxMail, true);
    UseSSL = X::XMLLoadBool(e, R, s_UseSSL, false);
    PortMail = LoadNumber(e, s_PortMail, 0, 65535, 0);
    EnableGCM = X::XMLLoadBool(e, R, s_EnableGCM, false);
    EnablePOST = X::XMLLoadBool(e, R, s_EnablePOST, false);
    EnableTelegram = X::XMLLoadBool(e, R, s_EnableTelegram, false);
    UseHTTP = X::XMLLoadBool(e, R, s_UseHTTP, false);
    EnableUnprotected = X::XMLLoadBool(e, R, s_EnableUnprotected, false);
    PortHTTP = LoadNumber(e, s_PortHTTP, 0, 65535, 40080);
    PortHTTPS = LoadNumber(e, s_PortHTTPS, 0, 65535, 40443);
    EnableOPC = X::XMLLoadBool(e, R, s_EnableOPC, false);
    OpcEndPointURL = X::XMLLoadString(e, R, s_OpcEndPointURL, true);
    ModeSecurity = LoadNumber(e, s_ModeSecurity, 0, 1, 0);
    NameOPCServ = X::XMLLoadString(e, R, s_NameOPCServ, true);
    PassWDOPCKey = X::XMLLoadString(e, R, s_PassWDOPCKey, true);
    NewLUOPC = X::XMLLoadBool(e, R, s_NewLUOPC, false);
    EnableSIP = X::XMLLoadBool(e, R, s_EnableSIP, false);
    DomainSIP = X::XMLLoadString(e, R, s_DomainSIP, true);
    LoginSIP = X::XMLLoadString(e, R, s_LoginSIP, true);
    PassWDSIP = X::XMLLoadString(e, R, s_PassWDSIP, true);
    DelaySIP = LoadNumber(e, s_DelaySIP, 0, 240, 0);
    Cloud = X::XMLLoadString(e, R, s_Cloud, true);
    IpCloud = X::XMLLoadString(e, R, s_IpCloud, true);
    UseRole = X::XMLLoadBool(e, R, s_UseRole, false);
    // Not read from the document: whatever the attribute says, the field is true and XMLUpdate
    // writes it so.
    UsePostgreSQL = true;

    // Empty texts get working values here. The first two reach the document at the next XMLUpdate,
    // while Cloud does not, as XMLUpdate has no line for it.
    if (OpcEndPointURL.empty())
        OpcEndPointURL = L"opc.tcp://localhost:4840";
    if (NameOPCServ.empty())
        NameOPCServ = L"TAVROpcUA";
    if (Cloud.empty())
        Cloud = DBString(s_DefCloud);

    for (xmlNode* c = e->children; c != nullptr; c = c->next)
    {
        if (IsElem(c, CDomainKey::s_Key))
        {
            // The unique_ptr frees the node if its XMLLoad throws. Passing this as owner lets the
            // node find the root later, when XMLAdd needs a parent element.
            auto k = std::make_unique<CDomainKey>(this);
            k->XMLLoad(c);
            m_Child.push_back(k.release());
        }
        else if (IsElem(c, CPermissibleIP::s_CfgIP))
        {
            auto ip = std::make_unique<CPermissibleIP>(this);
            ip->XMLLoad(c);
            m_IPs.push_back(ip.release());
        }
    }
}

// Writes the root's attributes only. Keys and addresses are not visited: a change to one of them
// needs its own XMLUpdate before a save.
void CDomainCFG::XMLUpdate()
{
    xmlNode* e = m_Elem;
    X::XMLUpdateInteger(e, SrvState, R, s_SrvState, false);
    X::XMLUpdateString(e, MSQL, R, s_MSQL);
    X::XMLUpdateString(e, DrvODBC, R, s_DrvODBC);
    X::XMLUpdateBool(e, DetailLog, R, s_DetailLog, false);
    X::XMLUpdateInteger(e, LogForLU, R, s_LogForLU, false);
    X::XMLUpdateBool(e, UpdLog, R, s_UpdLog, false);
    X::XMLUpdateString(e, User, R, s_User);
    X::XMLUpdateString(e, PassWD, R, s_PassWD);
    X::XMLUpdateBool(e, Trust, R, s_Trust, false);
    X::XMLUpdateBool(e, NoCreateDB, R, s_NoCreateDB, false);
    X::XMLUpdateBool(e, LocalTime, R, s_LocalTime, false);
    // Numbers read through LoadNumber go back through m_Unread, so a refused text is not
    // overwritten by the absent value that stood in for it. Writing such a field through X
    // directly would lose what the server held.
    m_Unread.UpdateInteger(e, TypLogSQL, 0, R, s_TypLogSQL, false);
    X::XMLUpdateInteger(e, TotInterf, R, s_TotInterf, false);
    m_Unread.UpdateInteger(e, UDPHubrik, 0, R, s_UDPHubrik, false);
    m_Unread.UpdateInteger(e, TCPHubrik, 0, R, s_TCPHubrik, false);
    m_Unread.UpdateInteger(e, UDPLU, 0, R, s_UDPLU, false);
    m_Unread.UpdateInteger(e, UDPVoice, 0, R, s_UDPVoice, false);
    m_Unread.UpdateInteger(e, UDPDrv, 0, R, s_UDPDrv, false);
    m_Unread.UpdateInteger(e, UDPTestSIP, 0, R, s_UDPTestSIP, false);
    m_Unread.UpdateInteger(e, OwnIdent, 0, R, s_OwnIdent, false);
    X::XMLUpdateBool(e, EnableProt1, R, s_EnableProt1, false);
    X::XMLUpdateBool(e, EnableProt2, R, s_EnableProt2, false);
    X::XMLUpdateBool(e, EnableProt3, R, s_EnableProt3, false);
    m_Unread.UpdateIP(e, GTW1, 0, R, s_GTW1, false);
    m_Unread.UpdateIP(e, GTW2, 0, R, s_GTW2, false);
    m_Unread.UpdateIP(e, GTW3, 0, R, s_GTW3, false);
    X::XMLUpdateBool(e, EnableSMS, R, s_EnableSMS, false);
    X::XMLUpdateString(e, SmsFone, R, s_SmsFone);
    X::XMLUpdateString(e, Com, R, s_Com);
    X::XMLUpdateBool(e, EnableEMail, R, s_EnableEMail, false);
    X::XMLUpdateString(e, SMTPSrv, R, s_SMTPSrv);
    X::XMLUpdateString(e, NameMail, R, s_NameMail);
    X::XMLUpdateString(e, PassWDMail, R, s_PassWDMail);
    X::XMLUpdateString(e, BoxMail, R, s_BoxMail);
    X::XMLUpdateBool(e, UseSSL, R, s_UseSSL, false);
    m_Unread.UpdateInteger(e, PortMail, 0, R, s_PortMail, false);
    X::XMLUpdateBool(e, EnableGCM, R, s_EnableGCM, false);
    X::XMLUpdateBool(e, EnablePOST, R, s_EnablePOST, false);
    X::XMLUpdateBool(e, EnableTelegram, R, s_EnableTelegram, false);
    X::XMLUpdateBool(e, UseHTTP, R, s_UseHTTP, false);
    X::XMLUpdateBool(e, EnableUnprotected, R, s_EnableUnprotected, false);
    m_Unread.UpdateInteger(e, PortHTTP, 40080, R, s_PortHTTP, false);
    m_Unread.UpdateInteger(e, PortHTTPS, 40443, R, s_PortHTTPS, false);
    X::XMLUpdateBool(e, EnableOPC, R, s_EnableOPC, false);
    X::XMLUpdateString(e, OpcEndPointURL, R, s_OpcEndPointURL);
    m_Unread.UpdateInteger(e, ModeSecurity, 0, R, s_ModeSecurity, false);
    X::XMLUpdateString(e, NameOPCServ, R, s_NameOPCServ);
    X::XMLUpdateString(e, PassWDOPCKey, R, s_PassWDOPCKey);
    X::XMLUpdateBool(e, NewLUOPC, R, s_NewLUOPC, false);
    X::XMLUpdateBool(e, EnableSIP, R, s_EnableSIP, false);
    X::XMLUpdateString(e, DomainSIP, R, s_DomainSIP);
    X::XMLUpdateString(e, LoginSIP, R, s_LoginSIP);
    X::XMLUpdateString(e, PassWDSIP, R, s_PassWDSIP);
    m_Unread.UpdateInteger(e, DelaySIP, 0, R, s_DelaySIP, false);
    X::XMLUpdateString(e, IpCloud, R, s_IpCloud);
    X::XMLUpdateBool(e, UseRole, R, s_UseRole, false);
    X::XMLUpdateBool(e, UsePostgreSQL, R, s_UsePostgreSQL, false);
}

// Puts one attribute into the document and leaves out changes waiting in the other fields, which a
// full XMLUpdate would write too.
void CDomainCFG::XMLUpdateDrvODBC()
{
    X::XMLUpdateString(m_Elem, DrvODBC, R, s_DrvODBC);
}

// Needs a document in m_XMLDOM, and makes the root element that the children's XMLAdd calls look
// for.
void CDomainCFG::XMLAdd()
{
    m_Elem = MerovaxXml::NewRoot(m_XMLDOM, s_Root);
    XMLUpdate();
}

// Builds a new document from the fields and nodes. Attributes and elements these classes do not
// handle are lost with the old one, unlike with XMLUpdate, which edits in place.
void CDomainCFG::XMLCreate()
{
    XMLRelease();
    m_XMLDOM = xmlNewDoc(BAD_CAST "1.0");
    if (m_XMLDOM == nullptr)
        throw ErrorXML(ERRXML_CREATE);
    // The root has to come before the keys and addresses, whose elements are created beneath it.
    XMLAdd();
    for (CNodeDomainCFG* k : m_Child)
        static_cast<CDomainKey*>(k)->XMLAdd();
    for (CNodeDomainCFG* ip : m_IPs)
        static_cast<CPermissibleIP*>(ip)->XMLAdd();
}

// Serializes the document as it stands, so field changes not yet passed through XMLUpdate are
// missing from the text. With no root element bound there is nothing to write, and it throws.
void CDomainCFG::XMLSaveStr(std::string& text)
{
    if (m_Elem == nullptr)
        throw ErrorXML(ERRXML_APPEND, s_Root);
    MerovaxXml::ToString(m_XMLDOM, m_Elem, text);
}

void CDomainCFG::XMLSaveFile(const char* path)
{
    MerovaxXml::ToFile(m_XMLDOM, m_Elem, path);
}

void CDomainCFG::SortKeyByWeight()
{
    // std::sort is not stable, so keys of equal weight may change places.
    std::sort(m_Child.begin(), m_Child.end(), LTpWeight());
}

CDomainKey* CDomainCFG::FindKey(const CKeySys& key) const
{
    // The type number is checked before the cast, since m_Child holds base pointers; 20 is what
    // CDomainKey returns.
    for (CNodeDomainCFG* n : m_Child)
        if (n->TypNode() == 20 && static_cast<CDomainKey*>(n)->m_Key == key)
            return static_cast<CDomainKey*>(n);
    return nullptr;
}

// The match is exact. When several keys share a name, the first in the array wins, which after a
// load is one with the highest weight.
CDomainKey* CDomainCFG::FindNote(const wchar_t* name) const
{
    for (CNodeDomainCFG* n : m_Child)
        if (n->TypNode() == 20 && static_cast<CDomainKey*>(n)->Note == name)
            return static_cast<CDomainKey*>(n);
    return nullptr;
}

// Looks for the entry with exactly this address and ignores Pref, so an address merely covered by
// an entry's range is not found; IsPermissibleIP answers that question.
CPermissibleIP* CDomainCFG::FindIP(const in6_addr& addr) const
{
    for (CNodeDomainCFG* n : m_IPs)
        if (isEqIPv6(static_cast<CPermissibleIP*>(n)->IPv6, addr))
            return static_cast<CPermissibleIP*>(n);
    return nullptr;
}

// Tests an address against the list by prefix. An empty list allows every address, and the local
// host passes whatever the list holds, as ::1 or as mapped 127.0.0.1. IPv4 callers must be given
// in mapped form, since entries are compared as 16 bytes.
bool CDomainCFG::IsPermissibleIP(const in6_addr& addr) const
{
    if (m_IPs.empty())
        return true;
    static const unsigned char mappedLoop[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    if (isEqIPv6(addr, LocalHostIPv6()) || std::memcmp(addr.s6_addr, mappedLoop, 16) == 0)
        return true;
    for (CNodeDomainCFG* n : m_IPs)
    {
        if (n->TypNode() != 30)
            continue;
        const CPermissibleIP* e = static_cast<CPermissibleIP*>(n);
        int bits = std::clamp(e->Pref, 0, 128);
        if (std::memcmp(addr.s6_addr, e->IPv6.s6_addr, static_cast<size_t>(bits / 8)) != 0)
            continue;
        // Skipped when the prefix ends on a byte boundary; at 128 the index bits / 8 would be 16,
        // one past the address.
        if (bits % 8 != 0)
        {
            unsigned char m = static_cast<unsigned char>(0xFF << (8 - bits % 8));
            if ((addr.s6_addr[bits / 8] & m) != (e->IPv6.s6_addr[bits / 8] & m))
                continue;
        }
        return true;
    }
    return false;
}

// IpCloud may list several addresses separated by semicolons, and the first is used: "a;b" gives
// "a". An empty list, or one that starts with a semicolon, falls back to Cloud.
DBString CDomainCFG::GetAddrCloud() const
{
    int semi = IpCloud.Find(L';');
    DBString first = semi < 0 ? IpCloud : IpCloud.Left(semi);
    return first.empty() ? Cloud : first;
}

void CDomainCFG::IP4to6()
{
    for (CNodeDomainCFG* n : m_IPs)
        static_cast<CPermissibleIP*>(n)->IP4to6();
}

void CDomainCFG::IP6to4()
{
    for (CNodeDomainCFG* n : m_IPs)
        static_cast<CPermissibleIP*>(n)->IP6to4();
}

}  // namespace TAVRDomain

namespace {

// Loads the text into a temporary object and writes it back, so defaults and clamped numbers come
// out spelled the same way. Key and CfgIP elements are not updated and stay as they were in the
// text.
std::string Written(const std::string& text, bool withoutHints)
{
    CConfigDomain d;
    d.XMLLoadStr(text.c_str());
    if (withoutHints)
    {
        // Cleared before XMLUpdate, which removes attributes holding 0 or false, so texts that
        // differ just in these two come out alike.
        d.SrvState = 0;
        d.UpdLog = false;
    }
    d.XMLUpdate();
    std::string out;
    d.XMLSaveStr(out);
    return out;
}

}  // namespace

std::string CConfigDomain::Normal(const std::string& text)
{
    return Written(text, true);
}

std::string CConfigDomain::AsWritten(const std::string& text)
{
    return Written(text, false);
}

// Compares the rewritten texts as strings. Reading them can report refused values to the error
// log, as any other load does.
bool CConfigDomain::SameSettings(const std::string& a, const std::string& b)
{
    return Normal(a) == Normal(b);
}

// Logged without a box, while BadPutErr passes true to show one; with no error log, both drop the
// message.
void CConfigDomain::BadPut(const wchar_t* text)
{
    if (CErrLog* log = MerovaxBadLog())
        log->Put(text, false);
}

void CConfigDomain::BadPutErr(const wchar_t* text, int code)
{
    if (CErrLog* log = MerovaxBadLog())
        log->PutErr(text, code, true);
}
