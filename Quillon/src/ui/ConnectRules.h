// The rules of the two connection dialogs, without windows: what the parameters dialog
// shows, enables, checks and writes, and what the connection dialog selects, saves and
// tries. The dialogs call these; the tests call them directly.
#pragma once

#include "disp/ConnectCFG.h"
#include "text/DBString.h"

#include <functional>
#include <string>
#include <utility>

#include <wx/string.h>

// The values of the parameters dialog, one per control.
struct ParamsValues
{
    wxString Name;
    int KindIndex = 0;  // 0 TAVRCloud, 1 TAVRDomain, 2 TAVRServer
    wxString Team;
    wxString Addr1, Addr2, Addr3;
    bool Use2 = false, Use3 = false;
    int PortUDP = 0;
    int PortTCP = 0;
    wxString SystemKey;
    int Access = 1;  // 0 direct, 1 through the dispatch server
    wxString SQLServer, SQLUser, SQLPassword;
};

// Which controls are enabled (and which check boxes are cleared) for a state of the
// kind, the two address boxes and the database access.
struct ParamsEnable
{
    bool Add1Box = false, Add2Box = false;
    bool Add1Clear = false, Add2Clear = false;
    bool Addr1 = false, Addr2 = false, Addr3 = false;
    bool Ports = false, Access = false, SQL = false;
};

namespace ConnectRules {

ParamsValues Fill(const CServerCFG& entry);
ParamsEnable Enable(int kindIndex, bool add1, bool add2, int access);
// The first failed check as its string-table id, or 0.
int Check(const ParamsValues& v, const CServerCFG& entry);
// Writes the values into the entry: those that differ from what the dialog showed of it
// when it opened (every one for a new entry, `shown` null), and the key when it was edited;
// false when the addresses do not resolve (the name, kind, team and addresses are written
// by then).
bool Write(const ParamsValues& v, const ParamsValues* shown, CServerCFG& entry, bool keyChanged);
// The range of a port's spin control: 49000 to 65534, widened to a stored port beyond it.
std::pair<int, int> PortRange(int stored);

// The index the connection list control selects for the connection name: the last entry
// of that name, else the first marked one, else -1.
int ChooseIndex(const CConnectCFG& list, const DBString& name);
// Marks the entry as the only last-used one, rewriting the entries whose mark changes.
void MarkLast(CConnectCFG& list, CServerCFG* entry);
// The user joins the entry's ListUser (once) and becomes its User.
void RememberUser(CServerCFG& entry, const DBString& user);

// The attempts of one connect: a cloud entry once with index 0, any other once per address
// until one succeeds. title gets each attempt's title, log each result line.
bool RunAttempts(const CServerCFG& entry, const DBString& user, const DBString& name, const DBString& prefix,
                 const std::function<bool(int)>& connect, const std::function<void(const DBString&)>& title,
                 const std::function<void(const DBString&)>& log);

// The time one connect may take, all its steps and attempts together, counted in the
// dialog's ticks: past it the connect is broken off and the step it waited on is named.
class ConnectBound
{
public:
    static constexpr int s_LimitMs = 45000;
    explicit ConnectBound(int limitMs = s_LimitMs) : m_LimitMs(limitMs) {}
    void Start() { m_WaitedMs = 0; }
    // Another tick of ms while the connect runs: true on the tick that passes the limit.
    bool Tick(int ms);
    bool Expired() const { return m_WaitedMs >= m_LimitMs; }
    int LimitMs() const { return m_LimitMs; }

private:
    int m_LimitMs;
    int m_WaitedMs = 0;
};

// The dialog's title while a connect waits: the attempt's title and the step (a
// Cloud::ConnectStep), the attempt's title alone while no step is under way.
wxString StepTitle(const wxString& attempt, int step);
// The box of a connect that ran out of time at the step: what did not answer, what to check.
wxString ExpiredText(int step, int limitMs);

// The main window's title after a successful connect.
wxString MainTitle(const DBString& name, const DBString& user, bool transit, const DBString& sqlServer);

}  // namespace ConnectRules
