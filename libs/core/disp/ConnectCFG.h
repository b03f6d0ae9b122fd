// The console's connection list, ConnectionList.xml: the known dispatch servers and the
// console-wide voice, map and reason settings. The nodes mirror one live XML document;
// every change is written back into the existing elements, so attributes another program
// keeps in the file (the report program's SQL settings, say) survive a save. Saving keeps
// numbered backups (ConnectionList.x01, .x02, ...). The file holds keys: it is written
// readable by its owner only.
#pragma once

#include "base/NodeXML.h"
#include "text/DBString.h"

#include <libxml/tree.h>
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNodeConnectCFG
{
public:
    explicit CNodeConnectCFG(CNodeConnectCFG* parent = nullptr) : m_Parent(parent) {}
    virtual ~CNodeConnectCFG();
    CNodeConnectCFG(const CNodeConnectCFG&) = delete;
    CNodeConnectCFG& operator=(const CNodeConnectCFG&) = delete;

    // Writes the node's fields into its element.
    virtual void XMLUpdate() = 0;
    virtual int TypNode() const = 0;
    // Reports of the list go to its root.
    virtual void BadPut(const DBString& text);
    virtual void BadPutErr(const DBString& text, int code);

    void Clear() { m_Parent = nullptr; }
    CNodeConnectCFG* FindRoot();
    // Unlinks the element from its document and frees it.
    void XMLRemove();
    // Frees the element without unlinking it.
    void XMLRelease();

    CNodeConnectCFG* m_Parent = nullptr;
    xmlNode* m_Node = nullptr;  // the bound element, owned by the document

protected:
    // A number of its field's range from the element; one that is none is told through
    // BadPut, read as `def`, and its text left in the file by UpdateNumber until the field
    // is given another value.
    int LoadNumber(xmlNode* e, const char* element, const char* attribute, int lo, int hi, int def);
    void UpdateNumber(xmlNode* e, int value, int def, const char* element, const char* attribute);

    TAVRCloud::CUnreadAttrs m_Unread;
};

// Owning list of nodes.
class CNodeConnectCFGArray : public std::vector<std::unique_ptr<CNodeConnectCFG>>
{
public:
    void Clear() { clear(); }
    // Takes the node out of the list without deleting it.
    std::unique_ptr<CNodeConnectCFG> Remove(CNodeConnectCFG* node);
};

class CNodeConnectCFGTree : public CNodeConnectCFG
{
public:
    using CNodeConnectCFG::CNodeConnectCFG;
    CNodeConnectCFGArray m_Child;
};

// Server kinds.
enum typServer : int
{
    typServerNone = 0,
    typServerDisp = 1,    // TAVRDisp
    typServerCloud = 2,   // TAVRCloud
    typServerDomain = 3,  // TAVRDomain
    typServerServer = 4,  // TAVRServer
};

class CServerCFG : public CNodeConnectCFGTree
{
public:
    static constexpr const char* s_Server = "Server";

    explicit CServerCFG(CNodeConnectCFG* parent = nullptr) : CNodeConnectCFGTree(parent) {}

    int TypNode() const override { return 20; }
    void XMLLoad(xmlNode* element);
    void XMLUpdate() override;
    // Creates a Server element under the root's element and writes the entry into it.
    xmlNode* XMLAdd();
    void XMLCreate() { XMLAdd(); }
    // Resolves IPorDNS into Addresses; false when the list is empty or an item failed.
    bool ConvertToIP();
    // Kinds through which units of the extended line are reached directly.
    static bool IsDirectToLU7(int kind) { return kind == 2 || kind == 3 || kind == 4; }

    DBString Name;
    int PortServ = 0;
    int PortKelvar = 0;
    int PortLU60 = 0;
    int PortData = 0;
    DBString Veltrum;
    int TypServer = typServerNone;
    DBString Team;
    DBString User;
    DBString Profil;
    DBString SystemKey;  // at most 8 characters; enciphered on disk
    DBString LastUser;
    std::vector<DBString> ListUser;
    std::vector<DBString> IPorDNS;
    std::vector<DBString> ReasonLTC;
    std::vector<DBString> ReasonsServing;
    bool EnableServiceRequest = false;
    DBString URLServiceSystem;
    bool DirectGGSButton = false;
    bool BigPanelLift = false;
    bool NoShowEventFromDisable = false;
    bool FullWindowsDinamics = false;
    bool NewDinamics = false;
    bool NewOnlyCall = false;
    bool AvtoOpenVideo = false;
    bool EnableProfil = false;
    int CallsPending = 0;
    DBString Note;
    bool LastConnect = false;
    bool TestGroup = false;
    bool MultiLineKordial = false;

    // The report program's database settings: the server, user and password of direct
    // access, or access through the dispatch server (transit, also when the attribute is
    // absent). The password is plain in memory only; in the file it is enciphered. The
    // console reads them but leaves the attributes as they stand (see m_ReportSQL).
    DBString SQLServer;
    DBString SQLUser;
    DBString SQLPassword;
    bool SQLIsTransit = true;

    // Filled by ConvertToIP (IPv4 in its mapped form); never saved.
    std::vector<in6_addr> Addresses;
};

class CConnectCFG : public CNodeConnectCFGTree
{
public:
    static constexpr const char* s_ListServers = "ListServers";
    static constexpr const char* s_DefWav = "pulse";

    CConnectCFG() = default;
    ~CConnectCFG() override;

    int TypNode() const override { return 10; }
    void BadPut(const DBString&) override {}
    void BadPutErr(const DBString&, int) override {}

    // Loads the list from the file. A missing file gives an empty list; a file that
    // cannot be parsed gives an empty list too, is reported through BadPut and marked
    // damaged (it stays on disk as it is and becomes a numbered backup at the next save).
    // Throws ErrorXML only when not even an empty document can be made.
    void XMLLoadFile(const std::string& path);
    // The last XMLLoadFile found its file damaged; the line of the fault (0: unknown).
    bool Damaged() const { return m_Damaged; }
    int DamagedLine() const { return m_DamagedLine; }
    // Rebuilds the entries from the held document.
    void XMLLoad();
    void XMLLoad(xmlNode* element);
    void XMLUpdate() override;
    void XMLUpdateAll();
    // A new document with a root element and one Server element per entry.
    void XMLCreate();
    // Creates the root element in the held document and writes it.
    xmlNode* XMLAdd();
    void XMLRelease();
    // Saves the held document, indented, as UTF-8, readable by its owner only.
    void XMLSaveFile(const std::string& path);
    // The same, after moving the present file to the next numbered backup; only the ten
    // newest backups and the new one stay. Returns 0.
    int XMLSaveFileAndBackup(const std::string& path);

    CServerCFG* FindServer(const DBString& name);
    CServerCFG* FindServer(int index);
    int FindIndexServer(const CServerCFG* entry) const;
    CServerCFG* LastServer();
    int LastServerIndex() const;
    void SetLastServerIndex(int index);
    void DelLastServer();
    // Appends a new, empty entry with its element (the connect page's "add server").
    CServerCFG* AddServer();

    int ServerCount() const { return static_cast<int>(m_Child.size()); }
    xmlDoc* Document() const { return m_XMLDOM; }

    // SystemKey as stored: CP1251, cut to 8 bytes, one IDEA block, 16 hex digits.
    static std::string EncodeSystemKey(const DBString& key);
    static DBString DecodeSystemKey(const DBString& text);
    // SQLPassword as stored: its CP1251 bytes padded with zeros to whole 8-byte blocks,
    // each block enciphered under the list's key, 16 hex digits a block. A stored text that
    // is not whole blocks of hex digits is a password an older version kept in plain text:
    // it is taken as it stands (and written enciphered at the next save).
    static std::string EncodeSQLPassword(const DBString& password);
    static DBString DecodeSQLPassword(const DBString& text);

private:
    // Makes the list's secrets readable under the installation's key: a list enciphered
    // under the old default key is enciphered again (in the document; the next save writes
    // it), one under a key this installation does not have loses them (logged); the root
    // is marked with the key's check value.
    void TakeListKey(xmlNode* root);

public:
    // Set by the report program: entries write their SQL attributes. The console leaves
    // them untouched in the elements.
    bool m_ReportSQL = false;

    DBString NumWavIn = s_DefWav;
    DBString NumWavOut = s_DefWav;
    bool AvtoLoadNew = false;
    bool OneForUser = false;
    int TypVoiceCnv = 0;
    DBString Port;
    int VolumInH = 7;
    int VolumOutH = 7;
    int VolumInS = 7;
    int VolumOutS = 7;
    DBString Veltrum;
    bool UseVAD = false;
    int Reconnect = 0;
    bool RestoreDefer = false;
    bool DisableCallOnly = false;
    bool UseYandexMap = false;
    bool ReLoad = false;
    std::vector<DBString> ReasonLTC;
    std::vector<DBString> ReasonsServing;

private:
    void FreeDocument();
    xmlDoc* m_XMLDOM = nullptr;
    bool m_Damaged = false;
    int m_DamagedLine = 0;
};
