// What the console's object model needs from the rest of the console: the server session
// it sends its requests through, the error log, the information pop-ups, the views it asks
// to redraw and the connection settings it reads. The application implements both
// interfaces and installs itself with CModelHost::Set; tests install recording fakes.
// Everything here is called on the window thread unless a caller says otherwise.
#pragma once

#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "text/DBString.h"

#include <cstddef>

class CMesDisp;
class CLift;
class CLiftWarn;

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
    virtual CModelSession* Session() { return nullptr; }

    // ---- error log and messages
    virtual void Put(const DBString& /*text*/, bool /*show*/) {}
    virtual void PutErr(const DBString& /*text*/, int /*code*/, bool /*show*/) {}
    // A self-closing pop-up (0 seconds = 600); returns a handle for CloseInfoMsg.
    virtual int InfoMsg(const DBString& /*text*/, bool /*error*/, int /*seconds*/) { return 0; }
    virtual void CloseInfoMsg(int /*handle*/) {}

    // ---- views
    virtual void ReSetIcon(CLift* /*lift*/) {}
    virtual void DrawBookMark(bool /*flag*/) {}
    virtual void InsertNewErr(CLift* /*lift*/) {}
    virtual void RemoveNewErr(CLift* /*lift*/) {}
    // The lift's control room shows new faults and no display group suppresses them.
    virtual bool IsCanNewError(CLift* lift);
    // Queues the rebuild of the main frame with the other kind of view.
    virtual void QueueCreateFrame() {}
    virtual void StatusSetTitle() {}
    virtual void ExpandTree(void* /*item*/) {}
    virtual void CollapseTree(void* /*item*/) {}
    // The application's warning list (null before it exists).
    virtual CLiftWarn* LiftWarn() { return nullptr; }

    // ---- settings of the running console and its connection
    virtual bool OptionN() { return false; }          // started with "-n"
    virtual bool NewOnlyCall() { return false; }      // the connection's call-only mode
    virtual int TypServer() { return 0; }             // 0 none, 1 Disp, 2 Cloud, 3 Domain, 4 Server
    virtual bool IsAdmin() { return false; }
    virtual int BulkTCP() { return 0; }               // positive: the bulk channel was announced
    virtual unsigned Rights(int /*right*/) { return 0; }  // group mask of one access right
    virtual DBString ServerName() { return DBString(); }
    virtual DBString ServerAddr() { return DBString(); }
    virtual DBString Login() { return DBString(); }
    virtual DBString ProfileName() { return DBString(); }

    // Servers of kinds 2, 3 and 4 reach lift units directly.
    static bool IsDirectToLU7(int kind) { return kind == 2 || kind == 3 || kind == 4; }
};
