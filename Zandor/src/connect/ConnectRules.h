// The rules of the connect sheet's pages, kept apart from the windows so that they can be
// read and tested without a display: which entry the connect page shows, what it hands to
// the session, when it may be left; which server fields apply to a server type, how the
// server page checks and stores its input; how the general page decides that it changed
// the connection list.
#pragma once

#include "ConnectSeam.h"

#include "text/DBString.h"

#include <string>
#include <vector>

class CConnectCFG;
class CServerCFG;

// ---------------------------------------------------------------------------------------
// Connect page

class ConnectPageRules
{
public:
    // The entry shown on activation: the one named by -r when that names an entry,
    // otherwise the list's last-used entry; null for an empty list.
    static CServerCFG* ChooseEntry(CConnectCFG& list, const DBString& connection);
    // The user name shown on activation: -u when given, otherwise the entry's user.
    static DBString InitialUser(const DBString& argUser, const CServerCFG& entry);
    // A cloud entry always goes to the cloud host: its address list becomes that host.
    static void ApplyCloudHost(CServerCFG& entry, const std::string& cloudHost);
    // What the application takes over before a connect.
    static ConnectRequest BuildRequest(CServerCFG& entry, int index, const DBString& user,
                                       const DBString& password);
    // A user name not yet listed for the entry is appended, and becomes the entry's user.
    // True when the entry changed.
    static bool RememberUser(CServerCFG& entry, const DBString& user);
    // The sheet's title while connecting: the address and one spinner character.
    static DBString ProgressTitle(const DBString& address, int count);
    static bool IsEnterKey(int code) { return code == 13 || code == 370; }
};

// The connect page's states and what its button, Enter, a refusal and the worker's result
// do in each.
class ConnectPageState
{
public:
    enum class typState
    {
        Idle,
        Connecting,
        Cancelling,  // cancel asked; the worker has not ended yet
    };
    enum class typAction
    {
        None,
        Start,
        Cancel,
    };

    typState State() const { return m_State; }
    bool IsConnecting() const { return m_State != typState::Idle; }

    // The Connect/Cancel button.
    typAction Button();
    // Enter on the page: only starts, never cancels.
    typAction Enter() const { return m_State == typState::Idle ? typAction::Start : typAction::None; }
    // The server refused the connect: cancels a connect in progress; a refusal that
    // arrives when no connect runs is stale and starts nothing.
    typAction Refused();
    // A connect was started (the worker runs).
    void Started() { m_State = typState::Connecting; }
    // The worker's result arrived: back to Idle; true when the sheet ends (connected).
    bool Result(int result);
    // The button is enabled while idle with entries in the list and while a connect can
    // still be cancelled.
    bool ButtonEnabled(int serverCount) const;
    // The page may be left: not while connecting, only with a valid input and entries.
    bool CanLeave(bool transferOk, int serverCount) const;

private:
    typState m_State = typState::Idle;
};

// ---------------------------------------------------------------------------------------
// Server parameters page

// The page's copy of one server entry.
struct ServerParamsForm
{
    DBString Name;
    int TypServer = 0;
    DBString Team;
    std::vector<DBString> Addresses;
    int PortServ = 0;
    int PortData = 0;
    int PortLU7 = 0;   // the entry's unit port (PortKelvar)
    int PortLU60 = 0;  // the "Zevr" network port
    DBString User;
    DBString KeyText;  // "********" while the stored key is kept
    bool TestGroup = false;
    bool NewOnlyCall = false;
    bool MultiLineKordial = false;
    int CallsPending = 0;
    bool EnableServiceRequest = false;
    DBString URLServiceSystem;
};

class ServerParamsRules
{
public:
    static constexpr const wchar_t* s_KeyShown = L"********";
    static constexpr int s_PortMin = 5000;
    static constexpr int s_PortMax = 65535;

    // The fields a server type uses; every other control is always enabled.
    struct Fields
    {
        bool Team = false;
        bool Addresses = false;
        bool PortServ = false;
        bool PortData = false;
        bool PortLU7 = false;
        bool PortLU60 = false;
    };
    static Fields AllowFields(int typServer);

    static ServerParamsForm FromEntry(const CServerCFG& entry);
    // A new server type; the cloud's address list is the cloud host alone.
    static void ChooseType(ServerParamsForm& form, int typServer, const std::string& cloudHost);
    // Text id of the first fault of the input (type, team, ports, name, addresses), 0 when
    // there is none.
    static int Check(const ServerParamsForm& form);
    // The key the entry keeps: the stored one for "********", none for an empty field,
    // otherwise the typed text (at most 8 characters).
    static DBString ResolveKey(const DBString& keyText, const DBString& stored);
    // Anything the operator changed against the entry.
    static bool Differs(const ServerParamsForm& form, const CServerCFG& entry);
    // Writes every field but the address list into the entry.
    static void Store(const ServerParamsForm& form, CServerCFG& entry);

private:
    static bool PortOk(int port) { return port >= s_PortMin && port <= s_PortMax; }
};

// Leaving the server page right after its Delete passes without checks; the mark lasts
// for that one change only, so later visits check and store their input again.
class ServerPageDeleteMark
{
public:
    void Deleted() { m_Deleting = true; }
    void Activated() { m_Deleting = false; }
    // True once after Deleted.
    bool TakeOnLeave()
    {
        const bool d = m_Deleting;
        m_Deleting = false;
        return d;
    }
    bool IsSet() const { return m_Deleting; }

private:
    bool m_Deleting = false;
};

// ---------------------------------------------------------------------------------------
// General page

class GeneralParamsRules
{
public:
    // The texts differ in number or at some position.
    static bool ListDiffers(const std::vector<DBString>& stored, const std::vector<DBString>& texts);
    // The list is stored as one attribute with the texts joined by ";": a text that holds
    // ";" would come back as several. Index of the first such text, -1 when none.
    static int FindSeparator(const std::vector<DBString>& texts);
    // Replaces the stored list by the texts; true when that changed it.
    static bool StoreList(std::vector<DBString>& stored, const std::vector<DBString>& texts);
    // Chooses the map service; true when that changed the setting.
    static bool SetYandexMap(CConnectCFG& list, bool yandex);
    // The message shown for a reason that holds ";".
    static DBString SeparatorText(const DBString& reason);
};
