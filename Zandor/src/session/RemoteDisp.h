// The console's session with the dispatch server and the UDP end it talks through.
// The session keys the link from the operator's texts, stamps and routes its datagrams,
// runs the refresh after a connect, collects the replies of the three selections and
// turns what the server sends into records of the input queue (see MessageHandling.cpp).
// Everything it needs of the rest of the console goes through ISessionHost, so the
// session runs the same with and without windows.
#pragma once

#include "ZandorThreads.h"
#include "common/EventQueue.h"
#include "session/StalePicture.h"
#include "cmodel/LiftOrder.h"
#include "cmodel/ModelHost.h"
#include "journal/StatSamples.h"
#include "disp/BulkTCP.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CBadLog;
class CUserLog;
class CCloud;
class CInpEventQueue;
class CReceivRemoteDisp;
class CReceiveData;

// What the session needs of the application. Every operation may be called from the
// receive thread or a pool thread; posts only queue work for the window thread.
class ISessionHost
{
public:
    virtual ~ISessionHost() = default;

    virtual CBadLog* BadLog() = 0;
    virtual CUserLog* UserLog() = 0;
    virtual CInpEventQueue& Queue() = 0;

    virtual bool IsClosing() = 0;
    virtual bool IsConnected() = 0;
    virtual bool IsAdmin() = 0;
    virtual bool IsCancelConnect() = 0;
    virtual int PortData() = 0;
    virtual int TypServer() = 0;

    // The server's parameter table: cleared, then the values given.
    virtual void SetServerParams(const int* values, int count) = 0;
    virtual void SetServerClosed() = 0;

    // TAVR_CLR_CONNECT with its reason, TAVR_REDRAW, TAVR_UPD_PROGRESS to a dialog.
    virtual void PostClrConnect(int reason) = 0;
    virtual void PostRedraw() = 0;
    virtual void PostProgress(void* dialog, long long extra) = 0;
    // The server refused the connect: shown to the operator, then the connect page told.
    virtual void Refused(const DBString& text) = 0;

    // The model the status documents are loaded into (null before a connect).
    virtual CCloud* Model() = 0;
    // The status document the refresh fetched (refresh thread) and where it stands in the
    // server's order: the host hands it to the thread that owns the model. Without another
    // user of the model it is loaded right here (CSendRemoteDisp::LoadStatus). `loaded` is
    // called once it is, with the lifts it could not order; or with s_StatusDropped when the
    // thread it was handed to went without loading it (its windows closed first), from
    // wherever that thread's queue is emptied.
    virtual void TakeStatus(std::string text, const CLiftOrder& order, std::function<void(int)> loaded);
    static constexpr int s_StatusDropped = -1;

    // Started tools: a bus packet of a lift, and the renewal of their subscriptions.
    virtual void RelayMsg(int /*lift*/, const unsigned char* /*data*/, int /*length*/) {}
    virtual void ReNewSubscMsg() {}

    // Intercom voice.
    virtual bool VoiceIsPlaying() { return false; }
    virtual bool VoiceIsRecording() { return false; }
    virtual void VoicePlay(int /*length*/, const unsigned char* /*data*/) {}
    virtual void VoiceStopPlay() {}
    virtual void VoiceRecord(int /*length*/, const unsigned char* /*data*/) {}
    virtual void VoiceIntercom(int /*lift*/, int /*length*/, const unsigned char* /*data*/) {}
    virtual void BusyGGS() {}
    virtual DBGUID TeamGuid() { return DBGUID(); }
};

// The reports of the server session and of the console's socket: lines of the console's
// error log; a socket failure is a line too, never a box (the loss of the server is told
// by the lost-connection window). The socket's datagrams are not logged raw.
class CSessionSink : public ILinkSink
{
public:
    explicit CSessionSink(ISessionHost* host) : m_Host(host) {}
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

private:
    ISessionHost* m_Host;
};

class CSendRemoteDisp : public CSendDisp, public CModelSession, public CBulkLink, public IStatSelect
{
public:
    static constexpr int s_ClientKind = 2;
    static constexpr int s_ParamCount = 23;

    enum typSel : int
    {
        selNone = 0,
        selStatist = 1,
        selErr = 2,
        selVoice = 3,
    };

    CSendRemoteDisp(ISessionHost* host, PoolThread* pool);
    ~CSendRemoteDisp() override;

    void SetReceiver(CReceivRemoteDisp* receiver) { m_Receiver = receiver; }
    void SetPeer(const in6_addr& addr, int port);

    // Keys the session. An empty prefix is the plain Disp login; otherwise the key is
    // derived from prefix + user, the profile, the password digest and the link mask, as
    // UTF-8 for a cloud server and as CP1251 for every other kind.
    bool Connect(const wchar_t* loginPrefix, const wchar_t* user, const wchar_t* password, const wchar_t* profile);
    using CSendDisp::Connect;

    // Fetches the status document again and asks the server for what it sent meanwhile;
    // after a connect the events of the last s_AwaySeconds (the console was away).
    void StartRefresh();
    // How far back a console that connects asks for the events it was away for.
    static constexpr int s_AwaySeconds = 600;
    // Spans of the server's clock in which a console showed the events as they came.
    using LiveSpan = std::pair<std::time_t, std::time_t>;
    using LiveSpans = std::vector<LiveSpan>;
    // The most of them a restart hands over: the latest.
    static constexpr size_t s_LiveSpansKept = 16;
    // The console restarted itself after losing its session: the consoles before it showed
    // the events of `live` as they came, and the outage began when the server was last heard
    // at `heard` (the console's wall clock; or the start of a doubt not told yet). The first
    // connect still asks for the last s_AwaySeconds, to show those rows again, marks away
    // what came outside `live` (before the first console came up too, as it had), and
    // tells the outage as a span of doubt from `heard`.
    // `offset`: the server's clock less the console's wall clock, as the one before learnt it
    // (none: it never did). The new console learns the clock from the events that come, and
    // the first of them may be one the server held through the silence and sends again.
    void ResumeAfter(std::time_t heard, std::optional<std::time_t> offset, const LiveSpans& live);
    // What a restart hands over (see ResumeAfter). A console that never came up hands on
    // what it was handed. False: nothing to hand over.
    bool HeardUntil(std::time_t& heard, std::optional<std::time_t>& offset, LiveSpans& live);
    // An event of the journal a restart handed over (its key and time): a copy of it, fetched
    // or sent again, is a repeat and leaves the row as the console before showed it.
    void TakeSeen(unsigned long long key, std::time_t time) { m_Seen.Offer(key, time); }
    // Most events one fetch of a span takes from the server's journal.
    static constexpr int s_MaxFetch = 5000;
    // A keep-alive the server acknowledges: the session's stamp in a tracked packet (an empty
    // packet goes out untracked, or not at all, and draws no answer).
    void Probe();
    // One look at the picture's staleness (the session's own procedure runs it every second;
    // tests call it with their clock).
    void CheckStale();
    CStalePicture& Stale() { return m_Stale; }
    // The order of a lift's states could not be told (any thread): the picture is stale from
    // now until a refresh of the states begun after it has come whole.
    void DoubtState();
    using Moment = CStalePicture::Moment;
    // Now on the session's monotonic clock, which every silence and span is measured on.
    Moment Now() const { return CStalePicture::At(SteadyNow()); }
    // The console's wall-clock date of a moment (the texts the dispatcher reads).
    std::time_t DateOf(Moment m);
    // The moment of a date of the console's wall clock.
    Moment MomentOf(std::time_t wall);
    // The console's wall clock less the monotonic one, as the session dates by it.
    std::time_t WallLessMono();
    // The status line's text of the stale mark (empty while it is off).
    DBString StaleText();
    // Events of the server's journal in [from, to] that the console has not taken go into the
    // input queue marked as fetched (refresh thread); false when the server did not answer.
    // The span is asked in the server's time, by the offset its live events showed, or
    // widened by s_ClockMargin while none came. Each one marked is told to the picture as a
    // call of its span shown marked.
    bool FetchEvents(Moment from, Moment to);
    // How long a window's query waits at most for the record in flight of a fetch of missed
    // events, which gives the query up before its next one.
    static constexpr int s_JournalWaitMs = 30000;
    // How far the server's clock may stand from the console's before one of its events came.
    static constexpr int s_ClockMargin = 900;
    // The server's clock less the session's monotonic clock, as its live events show it (the
    // least delayed event tells it best); false while none came.
    bool ServerOffset(std::time_t& offset);
    // A live event of the server's, as the receive thread takes it from an Event message.
    void TakeEvent(const TAVRCloud::EventA& event);
    // An event that comes now was raised while the console was away (see TakeEvent): `known`
    // is the server's clock less the monotonic one as learnt before it.
    bool RaisedWhileAway(std::time_t t, std::optional<std::time_t> known);
    // The consoles before a restart showed an event of this time (the server's clock) as it
    // came: sent again to this one, it is the row they showed, not a late one.
    bool ShownLiveBefore(std::time_t t);
    // Loads a fetched status document into the host's model under the model's lock, then
    // asks for a redraw. Returns the lifts whose state it could not order (ask again).
    static int LoadStatus(ISessionHost& host, const std::string& text, const CLiftOrder& order);
    // Where a lift's state cannot be put in the server's order: the picture is in doubt
    // (DoubtState) and the status document is fetched again (within a second, by the
    // staleness check; one fetch at a time) until one asked for after the doubt is loaded.
    void AskStatus();
    // The server's numbering of its events now (one more after each restart seen).
    unsigned Run() const { return m_Run.load(); }
    void Stop();
    // Wakes every request and shuts every running bulk transfer down (a cancelled connect).
    void AbortTransfers();

    // ---- selections (window thread)
    bool WaitExecution();
    void StopExecution();
    void GetStaticticSelect(int query, int total, void* dialog) override;
    bool GetErrSelect(int query, int total, void* dialog);
    void GetVoiceSelect(DBTime from, DBTime to, int lift, int kind, void* dialog);
    // The replies of the last selection by record number (read after it returned).
    std::map<int, CMesDisp> Selection() override;
    // The limit of a selection's wait in whole seconds (tests shorten it).
    void SetSelectionLimit(int seconds) { m_SelLimit = seconds; }
    // Ends the selection's wait now (the operator stopped it): it fails like a timeout,
    // with the replies received so far kept. Window thread.
    void CancelSelect() override;

    // ---- hooks of the Disp client
    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    void Disconnect(const in6_addr& addr, int port) override;
    void HandlingData(CPackDisp& pack) override;
    void FragConfig(int, int) override {}
    void DispatchEventLoop() override;
    void GivenUp(const CPackDispWind& pack) override;
    void PeerGap(std::chrono::milliseconds ago) override;
    void Alive() override;
    // Where DispatchEventLoop goes (the window build installs the wx event loop). Set and
    // cleared by the window thread while requests may be waiting on other threads.
    static void SetEventLoop(void (*dispatch)()) { s_Dispatch.store(dispatch); }

    // ---- the bulk channel's cipher (the session key; the key state does not change)
    CSendDisp& BulkSession() override { return *this; }
    BasePoolThread* BulkPool() const override { return m_PoolZ; }
    void EncryptBlocks(unsigned char* data, int blocks) override;
    void DecryptBlocks(unsigned char* data, int blocks) override;
    // True from AbortTransfers until the session is keyed for a new connect.
    bool TransfersAborted() const override { return m_TransferAbort; }
    void RegisterTransfer(int socket) override;
    void UnregisterTransfer(int socket) override;
    PoolThread* Pool() const { return m_PoolZ; }
    ISessionHost* Host() const { return m_Host; }

    // ---- the model's view of the session
    void SendMes(const CMesDisp& mes) override { CSendDisp::SendMes(mes); }
    void GetGroupErr(int lift, int& state) override { CSendDisp::GetGroupErr(lift, state); }
    bool NextSost(int lift, int& group, DBString& text, CSostDev::bitLB& bit) override
    {
        return CSendDisp::NextSost(lift, group, text, bit);
    }
    void StateCar(int lift, DBString& text, DBTime& begin, DBTime& end) override
    {
        CSendDisp::StateCar(lift, text, begin, end);
    }
    void OpenLog(int& count, DBTime from, DBTime to, int a1, int a2, int a3, int a4, int a5, int a6,
                 const wchar_t* t1, const wchar_t* t2, const wchar_t* t3) override
    {
        CSendDisp::OpenLog(count, from, to, a1, a2, a3, a4, a5, a6, t1, t2, t3);
    }
    void EventLog(int n, TAVRCloud::EventA& record) override { CSendDisp::EventLog(n, record); }
    void HoldJournal(bool hold) override;
    void ParamStatistic(int lift, DBTime& first, double& interval) override
    {
        CSendDisp::ParamStatistic(lift, first, interval);
    }
    void OpenStatistic(int& count, int lift, DBTime from, DBTime to) override
    {
        CSendDisp::OpenStatistic(count, lift, from, to);
    }
    void GetStatistic(int n, int& lift, int& value, DBTime& time, int& v1, int& v2, int& v3, int& v4) override
    {
        CSendDisp::GetStatistic(n, lift, value, time, v1, v2, v3, v4);
    }
    void OpenCheckPoint(int& count, int lift, DBTime from, DBTime to) override
    {
        CSendDisp::OpenCheckPoint(count, lift, from, to);
    }
    void GetCheckPoint(int n, int& lift, int& value, int& value2, DBTime& time, int& count, unsigned char* data,
                       int capacity) override
    {
        CSendDisp::GetCheckPoint(n, lift, value, value2, time, count, data, capacity);
    }
    void ChangeUser(const wchar_t* login, const wchar_t* a, const wchar_t* b, const wchar_t* c,
                    int& result) override
    {
        CSendDisp::ChangeUser(login, a, b, c, result);
    }
    void SaveProfile(int kind, const wchar_t* text, int& result) override
    {
        CSendDisp::SaveProfile(kind, text, result);
    }
    void SaveStruct(const wchar_t* text, int& result) override { CSendDisp::SaveStruct(text, result); }
    bool SendData(const unsigned char* data, size_t length, int kind, int id) override;

    // The second of the monotonic clock the last datagram was handed to the socket in: the
    // keep-alive measures the quiet by it, whatever the wall clock does.
    std::atomic<long long> LastSend;
    std::time_t SecondsSinceSend() const
    {
        return static_cast<std::time_t>(Now().time_since_epoch().count() - LastSend.load());
    }
    const DBString& User() const { return m_Login; }

private:
    static bool RefreshProc(void* session);
    static bool StatusProc(void* session);
    // Fetches the status document and hands it over with its order; false when it failed.
    bool FetchStatus();
    static bool StaleProc(void* session);
    // Asks for the events of a span at the next refresh (merged with one still asked).
    void WantEvents(Moment from, Moment to);
    // Starts the refresh procedure unless it runs.
    void RefreshAgain();
    // A line for the dispatcher's journal and the error log.
    void Tell(const DBString& text);
    void Refresh();
    void Select(typSel kind, int query, int total, void* dialog, const CMesDisp& request);
    // Selection replies (receive thread).
    void SelectionReply(int kind, int record, int query, const CMesDisp& mes);
    void CheckComplete(int record);

    // Message handling, one message each.
    void OnEvent(CMesDisp& mes);
    void OnNotif(CMesDisp& mes);
    void OnCloseLink();
    void OnOpenLinkEx(CMesDisp& mes);
    void OnMsg(CMesDisp& mes);
    void OnVoice(CMesDisp& mes);

    // The server's one journal query of the session: held by a window's query, or in use by
    // FetchEvents.
    std::mutex m_JournalMutex;
    std::condition_variable m_JournalCond;
    bool m_JournalHeld = false;
    bool m_Fetching = false;

    ISessionHost* m_Host;
    CSessionSink m_Sink{m_Host};
    PoolThread* m_PoolZ;
    CReceivRemoteDisp* m_Receiver = nullptr;
    std::unique_ptr<Thread> m_RefreshThread;
    std::unique_ptr<Thread> m_StaleThread;
    std::mutex m_StartMutex;  // starting the refresh and the staleness check
    // A key that came again with another time: the server was restarted.
    void ServerRestarted();

    CStalePicture m_Stale;
    CSeenEvents m_Seen;
    std::atomic<unsigned> m_Run{0};
    std::unique_ptr<Thread> m_StatusThread;
    std::atomic<bool> m_StatusAsked{false};
    // A status document handed to the model's thread and dropped there unloaded: what it
    // was to settle is asked again. Shared, as the drop may come after the session went.
    std::shared_ptr<std::atomic<bool>> m_StatusDropped = std::make_shared<std::atomic<bool>>(false);
    std::atomic<Moment> m_StatusRetryAt{Moment{}};  // a fetch that failed is asked again from then
    std::mutex m_OffsetMutex;
    bool m_OffsetKnown = false;
    std::time_t m_Offset = 0;  // the server's clock less the monotonic one
    CWallDating m_Dating;
    std::atomic<Moment> m_BacklogDoubted{Moment{}};  // the first send of the last packet doubted as backlog
    std::atomic<Moment> m_ConnectedAt{Moment{}};  // the connect: earlier events were missed away
    std::atomic<Moment> m_HeardBefore{Moment{}};  // the console before the restart last heard the server
    std::mutex m_LiveMutex;
    LiveSpans m_LiveHanded;  // what the consoles before a restart showed live (server time)
    LiveSpans m_LiveOwn;     // what this one showed live before its last connect (server time)
    Moment m_LiveFrom{};     // its last connect (never: it never came up)
    std::optional<std::time_t> m_HandedOffset;  // the server's clock less the monotonic one, as the consoles before knew it
    std::mutex m_WantMutex;
    Moment m_WantFrom{}, m_WantTo{};  // never: no span asked for

    std::mutex m_SelMutex;
    std::condition_variable m_SelCond;
    std::map<int, CMesDisp> m_Selection;
    int m_SelKind = selNone;
    bool m_SelDone = false;
    bool m_SelReply = false;
    bool m_SelRefill = false;
    int m_SelQuery = 0;
    int m_SelTotal = 0;
    void* m_SelDialog = nullptr;
    int m_SelLimit = 15;
    bool m_SelCancel = false;

    std::mutex m_TransferMutex;
    std::set<int> m_Transfers;
    std::atomic<bool> m_TransferAbort{false};

    static std::atomic<void (*)()> s_Dispatch;
};

// The console's UDP end: datagrams from the session's peer go to the session; any other
// sender is logged and dropped (nobody else may speak for the server).
class CReceivRemoteDisp : public CReceivDisp
{
public:
    CReceivRemoteDisp(CSendRemoteDisp* session, PoolThread* pool);

    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;
    // The one session lives as long as this receiver: a burst of the server is answered
    // with one acknowledgement.
    bool AnswersBurstsTogether() const override { return true; }
    // Datagrams dropped because they came from elsewhere.
    int Foreign() const { return m_Foreign; }

private:
    CSendRemoteDisp* m_Session;
    std::atomic<int> m_Foreign{0};
};
