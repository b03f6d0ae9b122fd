// What the console's object model needs from the rest of the console: the server session
// it sends its requests through, the error log, the information pop-ups, the views it asks
// to redraw and the connection settings it reads. The application implements both
// interfaces and installs itself with CModelHost::Set; tests install recording fakes. Every
// operation is pure, so an installed host that forgets one does not compile.
// Everything here is called on the window thread unless a caller says otherwise.
#pragma once

#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "text/DBString.h"

#include <cstddef>

class CMesDisp;
class CLift;
class CLiftWarn;
class CTeam;

namespace TAVRCloud {
class EventA;
}

// The console's session with the dispatch server as the model uses it. Sends return at
// once; the requests block until the server answers and throw ErrorXML when it does not.
class CModelSession
{
public:
    virtual ~CModelSession() = default;

    // Queues one message in the send window; no answer is awaited.
    virtual void SendMes(const CMesDisp& mes) = 0;

    virtual void GetGroupErr(int lift, int& state) = 0;
    // False when the state scan has ended.
    virtual bool NextSost(int lift, int& group, DBString& text, CSostDev::bitLB& bit) = 0;
    virtual void StateCar(int lift, DBString& text, DBTime& begin, DBTime& end) = 0;
    // The period, six integers and three texts in the order the journal window passes them.
    virtual void OpenLog(int& count, DBTime from, DBTime to, int a1, int a2, int a3, int a4, int a5, int a6,
                         const wchar_t* t1, const wchar_t* t2, const wchar_t* t3) = 0;
    virtual void EventLog(int n, TAVRCloud::EventA& record) = 0;
    // The server keeps one journal query a session: a window's query holds it from its
    // opening to its last record; the session's own fetch of missed events gives it up to
    // the window before its next record and is asked again later. Nothing by default.
    virtual void HoldJournal(bool hold) { (void)hold; }
    virtual void ParamStatistic(int lift, DBTime& first, double& interval) = 0;
    virtual void OpenStatistic(int& count, int lift, DBTime from, DBTime to) = 0;
    virtual void GetStatistic(int n, int& lift, int& value, DBTime& time, int& v1, int& v2, int& v3,
                              int& v4) = 0;
    virtual void OpenCheckPoint(int& count, int lift, DBTime from, DBTime to) = 0;
    virtual void GetCheckPoint(int n, int& lift, int& value, int& value2, DBTime& time, int& count,
                               unsigned char* data, int capacity) = 0;
    // The session's login first, then the three texts of the caller.
    virtual void ChangeUser(const wchar_t* login, const wchar_t* a, const wchar_t* b, const wchar_t* c,
                            int& result) = 0;
    virtual void SaveProfile(int kind, const wchar_t* text, int& result) = 0;
    virtual void SaveStruct(const wchar_t* text, int& result) = 0;
    // A block over the bulk TCP channel; false (already logged) when it did not go.
    virtual bool SendData(const unsigned char* data, size_t length, int kind, int id) = 0;
};

class CModelHost
{
public:
    virtual ~CModelHost() = default;

    // The installed host; a host that does nothing when none is installed.
    static CModelHost& Get();
    // Installs a host (null restores the idle one). The host is not owned.
    static void Set(CModelHost* host);

    // ---- session (null while not connected)
    virtual CModelSession* Session() = 0;

    // ---- error log and messages
    virtual void Put(const DBString& text, bool show) = 0;
    virtual void PutErr(const DBString& text, int code, bool show) = 0;
    // A self-closing pop-up (0 seconds = 600); returns a handle for CloseInfoMsg.
    virtual int InfoMsg(const DBString& text, bool error, int seconds) = 0;
    virtual void CloseInfoMsg(int handle) = 0;

    // ---- views (each does nothing while there is no main frame)
    // Draws the lift's picture again in the views and its icon in the structure tree.
    virtual void ReSetIcon(CLift* lift) = 0;
    // Draws the control rooms' bookmarks again (their colours follow the warning list).
    virtual void DrawBookMark(bool flag) = 0;
    virtual void InsertNewErr(CLift* lift) = 0;
    virtual void RemoveNewErr(CLift* lift) = 0;
    // The lift's control room shows new faults and no display group suppresses them.
    virtual bool IsCanNewError(CLift* lift) = 0;
    // Queues the rebuild of the main frame with the other kind of view.
    virtual void QueueCreateFrame() = 0;
    // The status view renews the main frame's title.
    virtual void StatusSetTitle() = 0;
    // Expands or collapses an item of the structure tree.
    virtual void ExpandTree(void* item) = 0;
    virtual void CollapseTree(void* item) = 0;
    // The application's warning list (null before it exists).
    virtual CLiftWarn* LiftWarn() = 0;

    // ---- settings of the running console and its connection
    virtual bool OptionN() = 0;      // started with "-n"
    virtual bool NewOnlyCall() = 0;  // the connection's call-only mode
    virtual int TypServer() = 0;     // 0 none, 1 Disp, 2 Cloud, 3 Domain, 4 Server
    virtual bool IsAdmin() = 0;
    virtual int BulkTCP() = 0;       // positive: the bulk channel was announced
    virtual unsigned Rights(int right) = 0;  // group mask of one access right
    virtual DBString ServerName() = 0;
    virtual DBString ServerAddr() = 0;
    virtual DBString Login() = 0;
    virtual DBString ProfileName() = 0;

    // Servers of kinds 2, 3 and 4 reach lift units directly.
    static bool IsDirectToLU7(int kind) { return kind == 2 || kind == 3 || kind == 4; }
    // The rule of IsCanNewError over a team: false when the lift's control room does not
    // show new faults, or when a control room of the team in the group view (view kind 5)
    // holds the lift in a display group that suppresses new faults.
    static bool CanNewError(const CLift* lift, const CTeam* team);
};
