#pragma once
// The checks of the settings pages and their dialogs, kept apart from the windows so that
// they can be tried without a display. Each check answers the string-table id of the first
// message it has to show (0 when everything passes), in the order the page asks them.

#include "documents/ConfigDomain.h"

#include <libxml/tree.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>

class CCloud;

namespace TAVRCloud {
class CTeamB;
class CUserTeam;
class CCloudB;
}  // namespace TAVRCloud

// The outcome of a check: the message's text id (0: passed) and what follows the text or
// is formatted into it.
struct CPageCheck
{
    unsigned short text = 0;
    int port = 0;        // the clashing port of the network page
    int low = 0;         // the range of a "%d - %d" message
    int high = 0;
    wxString suffix;     // text that follows the message
    bool Passed() const { return text == 0; }
};

// Network page: the seven numbers in the order of the settings document.
struct CNetPorts
{
    int hubrikUdp = 0;
    int hubrikTcp = 0;
    int lu = 0;
    int voice = 0;
    int drv = 0;
    int sipTest = 0;
    int ident = 0;
};

class CNetRules
{
public:
    // Ranges first (data, voice, SIP test, *Hubrik UDP, *Hubrik TCP, identifier), then the
    // clash of two UDP ports that are not 0 (the port is returned for "%d - " 10496).
    static CPageCheck Check(const CNetPorts& p);
};

// Notifications page.
class CAlertRules
{
public:
    // With e-mail on: server, sender, port 1..65534; with forwarding on: delay 0..240.
    static unsigned short Check(bool email, const wxString& smtp, const wxString& box, int port, bool sip,
                                int delay);
};

// OPC UA page: with the server enabled, the end point, the name and (security mode 1) the
// key password must not be empty.
class COpcRules
{
public:
    static unsigned short Check(bool enable, const wxString& url, const wxString& name, int mode,
                                const wxString& password);
};

// Web page: with web access on, both ports 1..65534.
class CWebRules
{
public:
    static unsigned short Check(bool useHttp, int http, int https);
};

// Debugging page: the notices shown when it stores (detailed logging, then the database
// log level).
class CDebugRules
{
public:
    static std::vector<unsigned short> Notices(bool detail, int levelSQL);
};

// SIP page: the wait for confirmation 0 or 30..120, the longest call 0 or 180..360.
class CSipRules
{
public:
    static CPageCheck Check(int wait, int duration);
};

// Unit keys: the rules of a key usable through the cloud service, and the checks of the
// key dialog.
class CKeyRules
{
public:
    // The starting texts of the two key fields: they differ, so untouched fields fail the
    // repeat check, and in edit mode they say "the key stays".
    static constexpr const wchar_t* s_KeyPlace = L"1111111";
    static constexpr const wchar_t* s_RepeatPlace = L"2222222";

    // At least 8 characters, a letter, a digit, no character three times in a row. An
    // empty text is not strong either (the dialog says so with its own message).
    static bool Strong(const wxString& key);
    // The checks of the key dialog in order; on success the derived key (when the key
    // fields were filled) and the other fields are written into the entry. The entry is the
    // one being edited or the new one (not yet in the document).
    static CPageCheck Contr(const TAVRDomain::CDomainCFG& doc, TAVRDomain::CDomainKey& entry, bool edit,
                            const wxString& key, const wxString& repeat, const wxString& name, int weight,
                            bool useCloud);
};

// Import of unit keys from a console's team structure file.
class CKeyImport
{
public:
    enum typResult
    {
        resNoKeys,   // the file holds no key (text 10357)
        resNoNew,    // every key is already known (10358)
        resAdded,    // keys were added (10360 with the count; 10359 first when names ran out)
    };
    struct Result
    {
        typResult result = resNoKeys;
        int count = 0;
        bool tooMany = false;
    };

    // "KeyYYMMDDhhmmss_" of a local time.
    static std::wstring Prefix(const std::tm& local);
    // Adds one entry per key the document does not have yet, in key order: weight = the
    // number of lifts that use it, name = prefix + the first free "%03d" of 1..9999.
    static Result Add(TAVRDomain::CDomainCFG& doc, std::map<CKeySys, int> keys, const std::wstring& prefix);
};

// Import and export page: the files it reads and what it sends of them, without the page.
class CMenuFiles
{
public:
    // A file read whole, as its text goes to the server: its bytes up to the first zero
    // byte. ErrorXML "Error read: " and the path when fewer bytes arrive than it holds.
    static std::string ReadText(std::FILE* file, const std::string& path);
    // A team's structure file and, unless `usersFile` is empty, its users file, loaded into
    // `cloud` (ErrorXML on a file that cannot be read or parsed).
    static void LoadTeam(CCloud& cloud, const std::string& structFile, const std::string& usersFile);
    // The one team of `cloud` under its new name (and the language "RU"), as the structure
    // document sent with AddTeam or ImportStruct.
    static std::string TeamText(CCloud& cloud, const DBString& name);
    // The keys of the team's lift units that the settings document does not hold yet.
    static std::map<CKeySys, int> NewKeys(const CCloud& cloud, const TAVRDomain::CDomainCFG& doc);
    // Whether the unit list read from the server holds every unit (by node number) of the
    // unit list imported; ErrorXML when either does not parse.
    static bool HoldsUnits(const std::string& sent, const std::string& read);
};

// Teams page.
class CTeamRules
{
public:
    // An empty name (10464); a name another team has (10463: for a new team always, for an
    // existing one only when the name changes; exact comparison).
    static unsigned short Check(const TAVRCloud::CCloudB& cloud, const TAVRCloud::CTeamB* team, bool edit,
                                const wxString& name);
};

// Users of a team.
class CUserRules
{
public:
    // The two password placeholders of the user dialog (seven characters, different).
    static constexpr const wchar_t* s_PassPlace = L"1111111";
    static constexpr const wchar_t* s_RepeatPlace = L"2222222";

    // The characters of the password that are not printable ASCII without the blank, in
    // their order; empty when all are allowed.
    static wxString BadChars(const wxString& password);
    // A name another user of the team has (10454), checked for a new user and for a renamed
    // one, only for a non-empty name.
    static unsigned short Duplicate(const TAVRCloud::CUserTeam& user, bool edit, const wxString& name);
    // The dialog's checks in order: name (10455); unless an existing user keeps both
    // placeholders: password empty (10456), repeat differs (10457), characters (10479,
    // with the characters before " - " in suffix). keepPassword says the placeholders
    // stood.
    static CPageCheck Contr(bool edit, const wxString& name, const wxString& password, const wxString& repeat,
                            bool& keepPassword);
    // Writes the checked values into the user; the flags keep their other bits.
    static void Store(TAVRCloud::CUserTeam& user, const wxString& name, const wxString& note, bool admin,
                      bool blocked, bool keepPassword, const wxString& password);
};

// Allowed addresses.
class CIPRules
{
public:
    // The typed prefix for the address: 1..32 for an IPv4 address, 1..128 for IPv6 (10080's
    // range message with the limits); then another entry with the same 16 bytes (10078).
    static CPageCheck Check(const TAVRDomain::CDomainCFG& doc, const TAVRDomain::CPermissibleIP* entry,
                            const in6_addr& addr, int prefix);
};

// Connections page: one row per "Cli" of the server's "Clients" document.
struct CConnRow
{
    static constexpr int s_Columns = 7;
    wxString col[s_Columns];  // Team, Name, Profil, Typ, Begin, NetAddr, ID (trimmed)
    long long code = 0;       // CodConn; 0: cannot be dropped
};

class CConnRules
{
public:
    // ErrorXML 41083 when the text does not parse. A CodConn that is no number of 0 and up
    // leaves its row's code 0 and its words in `refused`.
    static std::vector<CConnRow> Parse(const std::string& text, std::vector<DBString>* refused = nullptr);
    // The body of DelConnection.
    static std::string DelBody(long long code);
};

// SIP test call.
class CTestSIPRules
{
public:
    // The checks before a call, in order: unsaved forwarding settings (10435), no SIP test
    // port (10436), no called URL (10437), then per way: own URL (10438), account (10439),
    // password (10440).
    static unsigned short Check(bool modified, int udpTestSip, int way, const wxString& dst, const wxString& src,
                                const wxString& account, const wxString& password);
    // The "TestSIP" request: root attributes Dst, Src, Login, Passwd, empty ones left out.
    static std::string Request(const wxString& dst, const wxString& src, const wxString& login,
                               const wxString& password);
};
