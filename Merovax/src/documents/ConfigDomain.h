#pragma once
// The dispatch server's settings document (root element "TAVRDOMAIN"): the server's state,
// database, logging, ports, notification channels, web, OPC UA, SIP forwarding and cloud
// settings as attributes of the root, plus the unit keys ("Key") and the addresses allowed
// to configure the server ("CfgIP") as children.
//
// The classes edit the document they were loaded from in place: attributes and elements
// they do not handle stay as the server sent them and go back with the next SetConfig.
// Zero numbers, false flags, zero addresses and empty texts are written by removing the
// attribute. Failures throw ErrorXML.

#include "documents/XmlDoc.h"

#include "base/ErrorXML.h"
#include "base/NodeXML.h"
#include "text/DBString.h"
#include "v7/KeySys.h"

#include <libxml/tree.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace TAVRDomain {

class CNodeDomainCFG : public CDocNode<CNodeDomainCFG>
{
public:
    using CDocNode::CDocNode;
};

class CNodeDomainCFGArray : public std::vector<CNodeDomainCFG*>
{
public:
    CNodeDomainCFGArray() = default;
    CNodeDomainCFGArray(const CNodeDomainCFGArray&) = delete;
    CNodeDomainCFGArray& operator=(const CNodeDomainCFGArray&) = delete;
    virtual ~CNodeDomainCFGArray() { Clear(); }
    // Deletes every node.
    void Clear();
    // Drops the first pointer equal to node, without deleting it.
    void Remove(const CNodeDomainCFG* node);
};

class CNodeDomainCFGTree : public CNodeDomainCFG
{
public:
    CNodeDomainCFGArray m_Child;

    using CNodeDomainCFG::CNodeDomainCFG;
    // Deletes the children and forgets the owner.
    void Clear();
};

// One unit key (element "Key").
class CDomainKey : public CNodeDomainCFGTree
{
public:
    static constexpr const char* s_Key = "Key";
    static constexpr const char* s_Hash = "Hash";
    static constexpr const char* s_Note = "Note";
    static constexpr const char* s_Weight = "Weight";
    static constexpr const char* s_UseCloud = "UseCloud";

    CKeySys m_Key;
    DBString Note;        // the key's name
    int Weight = 0;       // the more lift units use it, the higher
    bool UseCloud = false;
    int m_Pos = 0;        // 1-based place in the keys page's list; never stored

    using CNodeDomainCFGTree::CNodeDomainCFGTree;
    int TypNode() const override { return 20; }
    void XMLLoad(xmlNode* element);
    void XMLUpdate() override;
    // A new "Key" element after the root's existing children, with the attributes.
    void XMLAdd();
    void XMLCreate() { XMLAdd(); }
};

// One address allowed to configure the server (element "CfgIP"). IP and Mask are its IPv4
// form (first octet in the lowest byte), IPv6 and Pref its IPv6 form; the address test uses
// the IPv6 form only.
class CPermissibleIP : public CNodeDomainCFGTree
{
public:
    static constexpr const char* s_CfgIP = "CfgIP";
    static constexpr const char* s_IP = "IP";
    static constexpr const char* s_IPv6 = "IPv6";
    static constexpr const char* s_Mask = "Mask";
    static constexpr const char* s_Pref = "Pref";
    static constexpr const char* s_Note = "Note";

    int IP = 0;
    in6_addr IPv6{};
    int Mask = -1;  // 255.255.255.255
    int Pref = 128;
    DBString Note;

    using CNodeDomainCFGTree::CNodeDomainCFGTree;
    int TypNode() const override { return 30; }
    void XMLLoad(xmlNode* element);
    void XMLUpdate() override;
    void XMLAdd();
    void XMLCreate() { XMLAdd(); }
    // IPv4 form to IPv6 form (an entry with IP 0 is left alone), and back (only an
    // IPv4-mapped entry changes); the element is rewritten.
    void IP4to6();
    void IP6to4();

    // The prefix an administrator types for an address (an IPv4 prefix counts its own 32
    // bits), and the prefix stored for it: 96 more for an IPv4-mapped address. -1 when the
    // typed prefix is outside 1..32 for IPv4 or 1..128 for IPv6.
    static int StoredPrefix(const in6_addr& addr, int typed);
    // The prefix shown for a stored entry: 96 less for an IPv4-mapped address.
    static int ShownPrefix(const in6_addr& addr, int stored);
    // True when the address is IPv4-mapped (::ffff:a.b.c.d).
    static bool IsMapped(const in6_addr& addr);

private:
    // The address and mask refused at the last reading, kept as written.
    TAVRCloud::CUnreadAttrs m_Unread;
};

// Sorting of keys: the higher weight first.
struct LTpWeight
{
    bool operator()(const CNodeDomainCFG* a, const CNodeDomainCFG* b) const;
};

class CDomainCFG : public CNodeDomainCFGTree
{
public:
    static constexpr const char* s_Root = "TAVRDOMAIN";
    // The cloud service's host when the document names none.
    static constexpr const char* s_DefCloud = "cloud.tavr.example";

    static constexpr const char* s_SrvState = "SrvState";
    static constexpr const char* s_MSQL = "MSQL";
    static constexpr const char* s_DrvODBC = "DrvODBC";
    static constexpr const char* s_DetailLog = "DetailLog";
    static constexpr const char* s_LogForLU = "LogForLU";
    static constexpr const char* s_UpdLog = "UpdLog";
    static constexpr const char* s_User = "User";
    static constexpr const char* s_PassWD = "PassWD";
    static constexpr const char* s_Trust = "Trust";
    static constexpr const char* s_NoCreateDB = "NoCreateDB";
    static constexpr const char* s_LocalTime = "LocalTime";
    static constexpr const char* s_TypLogSQL = "TypLogSQL";
    static constexpr const char* s_TotInterf = "TotInterf";
    static constexpr const char* s_UDPHubrik = "UDPHubrik";
    static constexpr const char* s_TCPHubrik = "TCPHubrik";
    static constexpr const char* s_UDPLU = "UDPLU";
    static constexpr const char* s_UDPVoice = "UDPVoice";
    static constexpr const char* s_UDPDrv = "UDPDrv";
    static constexpr const char* s_UDPTestSIP = "UDPTestSIP";
    static constexpr const char* s_OwnIdent = "OwnIdent";
    static constexpr const char* s_EnableProt1 = "EnableProt1";
    static constexpr const char* s_EnableProt2 = "EnableProt2";
    static constexpr const char* s_EnableProt3 = "EnableProt3";
    static constexpr const char* s_GTW1 = "GTW1";
    static constexpr const char* s_GTW2 = "GTW2";
    static constexpr const char* s_GTW3 = "GTW3";
    static constexpr const char* s_EnableSMS = "EnableSMS";
    static constexpr const char* s_SmsFone = "SmsFone";
    static constexpr const char* s_Com = "Com";
    static constexpr const char* s_EnableEMail = "EnableEMail";
    static constexpr const char* s_SMTPSrv = "SMTPSrv";
    static constexpr const char* s_NameMail = "NameMail";
    static constexpr const char* s_PassWDMail = "PassWDMail";
    static constexpr const char* s_BoxMail = "BoxMail";
    static constexpr const char* s_UseSSL = "UseSSL";
    static constexpr const char* s_PortMail = "PortMail";
    static constexpr const char* s_EnableGCM = "EnableGCM";
    static constexpr const char* s_EnablePOST = "EnablePOST";
    static constexpr const char* s_EnableTelegram = "EnableTelegram";
    static constexpr const char* s_UseHTTP = "UseHTTP";
    static constexpr const char* s_EnableUnprotected = "EnableUnprotected";
    static constexpr const char* s_PortHTTP = "PortHTTP";
    static constexpr const char* s_PortHTTPS = "PortHTTPS";
    static constexpr const char* s_EnableOPC = "EnableOPC";
    static constexpr const char* s_OpcEndPointURL = "OpcEndPointURL";
    static constexpr const char* s_ModeSecurity = "ModeSecurity";
    static constexpr const char* s_NameOPCServ = "NameOPCServ";
    static constexpr const char* s_PassWDOPCKey = "PassWDOPCKey";
    static constexpr const char* s_NewLUOPC = "NewLUOPC";
    static constexpr const char* s_EnableSIP = "EnableSIP";
    static constexpr const char* s_DomainSIP = "DomainSIP";
    static constexpr const char* s_LoginSIP = "LoginSIP";
    static constexpr const char* s_PassWDSIP = "PassWDSIP";
    static constexpr const char* s_DelaySIP = "DelaySIP";
    static constexpr const char* s_IpCloud = "IpCloud";
    static constexpr const char* s_UseRole = "UseRole";
    static constexpr const char* s_UsePostgreSQL = "UsePostgreSQL";
    static constexpr const char* s_Cloud = "Cloud";
    // Declared names the configurator leaves alone.
    static constexpr const char* s_DSN = "DSN";
    static constexpr const char* s_LimitLog = "LimitLog";
    static constexpr const char* s_IPForRemote = "IPForRemote";
    static constexpr const char* s_IPForRemote2 = "IPForRemote2";
    static constexpr const char* s_IPForRemote3 = "IPForRemote3";

    int SrvState = 0;  // bit 0 initial setup pending, bit 1 no database connection
    DBString MSQL;
    DBString DrvODBC;
    bool DetailLog = false;
    int LogForLU = 0;
    bool UpdLog = false;
    DBString User;
    DBString PassWD;
    bool Trust = false;
    bool NoCreateDB = false;
    bool LocalTime = false;
    int TypLogSQL = 0;
    int TotInterf = 1;
    int UDPHubrik = 0;
    int TCPHubrik = 0;
    int UDPLU = 0;
    int UDPVoice = 0;
    int UDPDrv = 0;
    int UDPTestSIP = 0;
    int OwnIdent = 0;
    bool EnableProt1 = false;
    bool EnableProt2 = false;
    bool EnableProt3 = false;
    int GTW1 = 0;
    int GTW2 = 0;
    int GTW3 = 0;
    bool EnableSMS = false;
    DBString SmsFone;
    DBString Com;
    bool EnableEMail = false;
    DBString SMTPSrv;
    DBString NameMail;
    DBString PassWDMail;
    DBString BoxMail;
    bool UseSSL = false;
    int PortMail = 0;
    bool EnableGCM = false;
    bool EnablePOST = false;
    bool EnableTelegram = false;
    bool UseHTTP = false;
    bool EnableUnprotected = false;
    int PortHTTP = 0;
    int PortHTTPS = 0;
    bool EnableOPC = false;
    DBString OpcEndPointURL;
    int ModeSecurity = 0;
    DBString NameOPCServ;
    DBString PassWDOPCKey;
    bool NewLUOPC = false;
    bool EnableSIP = false;
    DBString DomainSIP;
    DBString LoginSIP;
    DBString PassWDSIP;
    int DelaySIP = 0;
    DBString IpCloud;
    bool UseRole = false;
    bool UsePostgreSQL = true;
    DBString Cloud;  // read, never written

    CNodeDomainCFGArray m_IPs;  // allowed addresses; m_Child holds the keys
    xmlDoc* m_XMLDOM = nullptr; // owned

    CDomainCFG();
    ~CDomainCFG() override;

    int TypNode() const override { return 10; }
    void BadPut(const wchar_t*) override {}
    void BadPutErr(const wchar_t*, int) override {}

    // Deletes every entry, forgets the owner and sets the fresh values (a new OwnIdent).
    void Clear();
    void XMLLoadStr(const char* text);
    void XMLLoadFile(const char* path);
    void XMLLoad();
    void XMLLoad(xmlNode* root);
    void XMLUpdate() override;
    void XMLUpdateDrvODBC();
    void XMLCreate();
    void XMLAdd();
    void XMLSaveStr(std::string& text);
    // Written with mode 0600: the document carries passwords and unit keys.
    void XMLSaveFile(const char* path);
    void XMLRelease();

    void SortKeyByWeight();
    CDomainKey* FindKey(const CKeySys& key) const;
    CDomainKey* FindNote(const wchar_t* name) const;
    CPermissibleIP* FindIP(const in6_addr& addr) const;
    bool IsPermissibleIP(const in6_addr& addr) const;
    DBString GetAddrCloud() const;
    void IP4to6();
    void IP6to4();

    size_t KeyCount() const { return m_Child.size(); }
    CDomainKey* Key(size_t i) const { return static_cast<CDomainKey*>(m_Child[i]); }
    size_t IPCount() const { return m_IPs.size(); }
    CPermissibleIP* IPEntry(size_t i) const { return static_cast<CPermissibleIP*>(m_IPs[i]); }

private:
    void Fresh();
    void Hold(xmlDoc* doc);
    int LoadNumber(xmlNode* e, const char* attribute, int lo, int hi, int def);
    int LoadAddress(xmlNode* e, const char* attribute);

    // The numbers refused at the last reading: a save leaves their text as the server held it.
    TAVRCloud::CUnreadAttrs m_Unread;
};

}  // namespace TAVRDomain

// The configurator's settings object: its reports go to the error log (a box for
// BadPutErr).
class CConfigDomain : public TAVRDomain::CDomainCFG
{
public:
    CConfigDomain() = default;
    // Whether two settings texts hold the same settings: both are read and written again the
    // same way; the hints the server may change on its own (its state, the logging-only
    // mark) are left out. ErrorXML when a text does not load.
    static bool SameSettings(const std::string& a, const std::string& b);
    // A settings text as the configurator writes it (every setting it knows, what it does not
    // know kept), without those hints; ErrorXML when it does not load.
    static std::string Normal(const std::string& text);
    // The same with the hints as they are.
    static std::string AsWritten(const std::string& text);
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int code) override;
};
