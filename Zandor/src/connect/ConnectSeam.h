// What the connect page needs of the server session, and what the session may tell the
// page. The page never logs in itself: it hands the chosen entry and the credentials to
// a connector, runs the connector's Connect once on a worker thread of the console's
// pool and shows progress until the worker's result arrives.
//
// Call order, per connect:
//   window thread: SetConnectRequest(request)
//   pool thread:   Connect(observer) -> true when connected   (the page's worker)
//   window thread: CancelConnect() at any time while Connect runs (never blocks)
//
// No window header is needed here: the session reaches the page only through
// IConnectObserver, whose operations are safe from any thread.
#pragma once

#include "text/DBString.h"

class CServerCFG;

// The entry and credentials of one connect, as the application keeps them for the
// session (login, structure cache name, data ports).
struct ConnectRequest
{
    int ServerIndex = -1;          // index of the entry in the connection list
    CServerCFG* Server = nullptr;  // the entry; owned by the connection list
    DBString User;
    DBString Password;
    DBString PasswordPrefix;   // the entry's system key text; sent right before the password
    int TypServer = 0;         // 1 TAVRDisp, 2 TAVRCloud, 3 TAVRDomain, 4 TAVRServer
    DBString LoginPrefix;      // empty for TAVRDisp, otherwise the entry's team
    DBString ConnectionName;   // the entry's name
    int PortData = 0;          // bulk transfer port (4996 for the cloud)
    int PortLU7 = 0;           // direct links to LU7 units (0 for TAVRDisp, 4997 for the cloud)
    int PortLU60 = 0;          // "Zevr" network port, TAVRServer only
    bool EnableProfil = false;
    int CallsPending = 0;
    bool NewOnlyCall = false;
    // Only ever switched on by an entry; a setting already on (from the command line)
    // stays on.
    bool TestGroup = false;
    bool MultiLineMonitor = false;
};

// The connect page as the session sees it. Every operation only queues an event to the
// page and returns; it may be called from any thread.
class IConnectObserver
{
public:
    virtual ~IConnectObserver() = default;
    // A new title for the connect sheet: the address about to be tried, and "Zandor"
    // when the connect ends.
    virtual void PostTitle(const DBString& text) = 0;
    // The server refused the connect (after the session has shown the server's text):
    // a connect in progress is cancelled.
    virtual void PostRefused() = 0;
};

class IConsoleConnector
{
public:
    virtual ~IConsoleConnector() = default;
    // Window thread, right before the worker starts: the application takes over the
    // entry and the credentials and clears its cancel mark.
    virtual void SetConnectRequest(const ConnectRequest& request) = 0;
    // Pool thread: tries the entry's resolved addresses in turn (the entry's Addresses,
    // filled by CServerCFG::ConvertToIP) and returns true when connected. Reports its
    // failures itself (error log, message boxes through TavrMessageBox). Posts titles to
    // the observer, which stays valid until Connect returns. After CancelConnect it
    // returns false as soon as it can.
    virtual bool Connect(IConnectObserver* observer) = 0;
    // Window thread: abandon the connect in progress. Marks the cancel and wakes every
    // request the connect is waiting for (and any transfer it is blocked in); returns at
    // once and never waits for the worker, which may itself be waiting for the window
    // thread (a question or an error box).
    virtual void CancelConnect() = 0;
    // Any thread: the text of the server address in use, for the progress title.
    virtual DBString ServerAddressText() const = 0;
};

// The connect page while it is the current page of the connect sheet; nobody otherwise.
// The session tells it of a refusal through PostRefused.
class ActiveConnectPanel
{
public:
    // Window thread.
    static void Set(IConnectObserver* page);
    static IConnectObserver* Get();
    // Any thread: passes the refusal to the current connect page; false when there is
    // none. Safe against the page going away at the same time.
    static bool PostRefused();
};
