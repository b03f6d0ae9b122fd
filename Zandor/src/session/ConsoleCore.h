// The console's connection core: the server session and its UDP end, the input queue,
// pending calls, journal, warning list and the model, and what the console does with
// them without a window: connect (address by address, structure cache or fetch), the
// keep-alive, the reaction to a lost link, the restart and the orderly stop. The
// application drives it from the window thread and the connect worker; tests and the
// benchmark drive it directly.
#pragma once

#include "ZandorCore.h"
#include "cmodel/CloudStrPult.h"
#include "connect/ConnectSeam.h"
#include "journal/JourFile.h"
#include "model/MessageCatalogue.h"
#include "common/AppServices.h"
#include "common/EventQueue.h"
#include "session/RemoteDisp.h"
#include "voice/SessionVoice.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

// What the core hands to the window thread. Every operation only queues and returns.
class IConsoleEvents
{
public:
    virtual ~IConsoleEvents() = default;
    virtual void PostClrConnect(int reason) = 0;
    virtual void PostRedraw() = 0;
    virtual void PostProgress(void* dialog, long long extra) = 0;
    // A self-closing pop-up over the main frame; the handle closes it early.
    virtual int PostInfoMsg(const DBString& /*text*/, bool /*red*/, int /*seconds*/) { return 0; }
    virtual void PostCloseInfoMsg(int /*handle*/) {}
};

// The argument list of a restarted console, and the password it gets in its environment.
struct RestartPlan
{
    std::vector<std::string> Args;
    std::string Password;  // UTF-8; handed over in s_PasswordEnv, never on the command line
};

class CConsoleRelay;
class IConsoleFrame;
typedef struct ssl_ctx_st SSL_CTX;

class CConsoleCore : public IConsoleConnector, public ISessionHost, public CModelHost
{
public:
    // The environment variable that carries the password into a restarted console.
    static constexpr const char* s_PasswordEnv = CZandorArgs::s_PasswordEnv;
    // The restarted console learns here when the one before it last heard the server.
    static constexpr const char* s_HeardEnv = "ZANDOR_HEARD";
    // And here the journal as the one before showed it (see CJournalHandOver).
    static constexpr const char* s_JournalEnv = "ZANDOR_JOURNAL";
    static constexpr int s_CloudPort = 4996;
    static constexpr int s_MaxArgs = 49;
    // How the lift control dialog ends when the dispatcher deferred the lift.
    static constexpr int s_DialDeferred = 5106;

    CConsoleCore(CZandorCore& core, IConsoleEvents* events);
    ~CConsoleCore() override;
    CConsoleCore(const CConsoleCore&) = delete;
    CConsoleCore& operator=(const CConsoleCore&) = delete;

    // ---- IConsoleConnector
    void SetConnectRequest(const ConnectRequest& request) override;
    bool Connect(IConnectObserver* observer) override;
    void CancelConnect() override;
    DBString ServerAddressText() const override;

    // ---- window thread
    // The start-up steps that follow a connect and need no window: the chosen entry's
    // display-group and multi-line monitor settings join those of the command line, and
    // the TLS context of service requests is made when the entry allows them.
    void AfterConnect();
    // The TLS client context of service requests (null when they are off or it failed).
    SSL_CTX* SslContext() const { return m_SslContext.get(); }
    // The main frame that exists now (null between frames) and the queued rebuild of the
    // frame, given by the application once its windows exist. Until then the model's
    // redraws reach nothing and no rebuild is asked for.
    void SetFrameLink(std::function<IConsoleFrame*()> frame, std::function<void()> createFrame);
    IConsoleFrame* Frame() const;
    // While the windows run, the model is theirs: work on it that arises on another thread
    // (the status document of a refresh) goes to the window thread through `post`. Empty:
    // no windows, and such work is done where it arises, under the model's lock. Clearing
    // it returns once no post is under way.
    void SetModelPost(std::function<void(std::function<void()>)> post);
    void TakeStatus(std::string text, const CLiftOrder& order, std::function<void(int)> loaded) override;
    // Opens the lift control dialog for the lift over the main frame: nothing while one is
    // open. The lift leaves the warning list before the dialog (not by force) and again
    // after it, by force when the dispatcher deferred it (5106), which also gives it the
    // deferred picture; then its icon is drawn again.
    void DialDrivLift(CLift* lift);
    // A lost link of reason 1, 2 or 3: logs it; true (with the dialog's text) when the
    // reconnect dialog is to open now. Only the first loss of a session, or of a connect,
    // opens it; the text of a failed connect ends with its cause. A lost session rings the
    // bell anew; a connect that fails again in a console started quiet ("-q", the restart
    // after the dispatcher silenced the bell) stays quiet.
    bool OnClrConnect(int reason, DBString& text);
    // The reconnect dialog has ended without replacing the process: the next loss opens it
    // again.
    void ReconnectEnded() { m_ReconnectShown = false; }
    // One 5 s tick of the keep-alive; true once the server is found lost.
    bool KeepAlive();
    // The orderly stop of the session part: closing mark, session, receiver, logs.
    void Exit();
    // The running console's command line, program path first (kept for the restart).
    void SetCommandLine(std::vector<std::string> argv) { m_CommandLine = std::move(argv); }
    // Replaces the process by a restarted console with the options of this session; the
    // process ends even when the new one cannot be started.
    [[noreturn]] void ReStart();
    // The value of s_HeardEnv the restart hands over; empty when the server was never heard.
    std::string HeardHandOver();
    // The value of s_JournalEnv the restart hands over: the journal's rows with their marks,
    // in a memory file the exec keeps open; empty when none could be made.
    std::string JournalHandOver();
    // Reads what HeardHandOver wrote; false (nothing taken) for anything else.
    static bool ReadHeardHandOver(const char* text, std::time_t& heard, std::optional<std::time_t>& offset,
                                  CSendRemoteDisp::LiveSpans& live);

    // Builds the restarted console's arguments from the running one's.
    static RestartPlan RestartArgs(const std::vector<std::string>& argv, const DBString& password,
                                   const DBString& user, const DBString& connection, const DBString& profile,
                                   bool isQuiet);

    // The operator journal record (flags 1 or 3), sent through the team.
    // A record of the intercom (on with the cabin, the machine room or pit, and off), which
    // the console journals itself as well as sending it.
    static bool IsTalkRecord(int numMes);
    bool PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text, const CSostDev& state);
    bool PutLogMes(int flags, int icon, int lift, int numMes, const CSostDev& state);

    // ---- ISessionHost
    CBadLog* BadLog() override { return m_Core.BadLog.get(); }
    CUserLog* UserLog() override { return m_Core.UserLog.get(); }
    CInpEventQueue& Queue() override { return m_Queue; }
    bool IsClosing() override { return m_Closing; }
    bool IsConnected() override { return m_Connected; }
    bool IsAdmin() override { return m_Rights == 2; }
    bool IsCustom() { return m_Rights == 4; }
    bool IsCancelConnect() override { return m_Cancel; }
    int PortData() override { return m_Request.PortData; }
    int TypServer() override { return m_Request.TypServer; }
    void SetServerParams(const int* values, int count) override;
    void SetServerClosed() override { m_ServerClosed = true; }
    void PostClrConnect(int reason) override;
    void PostRedraw() override;
    void PostProgress(void* dialog, long long extra) override;
    void Refused(const DBString& text) override;
    CCloud* Model() override { return m_Model.get(); }
    // The server's bus packets and the renewal after a connect go to the utility relay.
    void RelayMsg(int lift, const unsigned char* data, int length) override;
    void ReNewSubscMsg() override;
    // The relay of the started tools (null: none); set before the connect, cleared at exit.
    void SetRelay(CConsoleRelay* relay) { m_Relay = relay; }
    // Intercom voice goes to the console's voice object (null: dropped); cleared at exit.
    // Returns once no call of the receive thread is inside the voice object it replaces, so
    // the caller may destroy that object right after.
    void SetVoice(ISessionVoice* voice);
    bool VoiceIsPlaying() override;
    bool VoiceIsRecording() override;
    void VoicePlay(int length, const unsigned char* data) override;
    void VoiceStopPlay() override;
    void VoiceRecord(int length, const unsigned char* data) override;
    void VoiceIntercom(int lift, int length, const unsigned char* data) override;
    void BusyGGS() override;
    DBGUID TeamGuid() override;

    // ---- CModelHost
    CModelSession* Session() override { return m_Connected ? m_Session.get() : nullptr; }
    void Put(const DBString& text, bool show) override;
    void PutErr(const DBString& text, int code, bool show) override;
    int InfoMsg(const DBString& text, bool error, int seconds) override
    {
        return m_Events != nullptr ? m_Events->PostInfoMsg(text, error, seconds) : 0;
    }
    void CloseInfoMsg(int handle) override
    {
        if (m_Events != nullptr)
            m_Events->PostCloseInfoMsg(handle);
    }
    void InsertNewErr(CLift* lift) override { m_Services.InsertNewErr(lift); }
    void RemoveNewErr(CLift* lift) override { m_Services.RemoveNewErr(lift); }
    void ReSetIcon(CLift* lift) override;
    void DrawBookMark(bool flag) override;
    bool IsCanNewError(CLift* lift) override;
    void QueueCreateFrame() override;
    void StatusSetTitle() override;
    void ExpandTree(void* item) override;
    void CollapseTree(void* item) override;
    bool OptionN() override { return m_Core.Args.ShowNewErrTree; }
    CLiftWarn* LiftWarn() override { return &m_Warn; }
    bool NewOnlyCall() override { return m_Request.NewOnlyCall; }
    int BulkTCP() override { return m_Request.PortData; }
    unsigned Rights(int right) override;
    DBString ServerName() override { return m_Request.ConnectionName; }
    DBString ServerAddr() override { return ServerAddressText(); }
    DBString Login() override { return m_Request.User; }
    DBString ProfileName() override { return m_Core.Args.Profile; }

    // ---- state
    CZandorCore& Core() { return m_Core; }
    CSendRemoteDisp& SessionObj() { return *m_Session; }
    CReceivRemoteDisp& Receiver() { return *m_Receiver; }
    CJourFile& Journal() { return m_Journal; }
    PendingCalls& Pending() { return m_Pending; }
    CConsoleServices& Services() { return m_Services; }
    const ConnectRequest& Request() const { return m_Request; }
    int RightsValue() const { return m_Rights; }
    bool ServerClosed() const { return m_ServerClosed; }
    std::vector<int> ServerParams();
    std::string NameFileStruct() const;
    // The limit of a Disp fetch's wait for the bulk channel (tests shorten it).
    void SetFetchWait(int ms) { m_FetchWait = ms; }

private:
    // One address; throws ErrorXML or ConnectText on failure.
    void TryAddress(const in6_addr& addr, bool last);
    // The structure of the connect: from the cache when it is the server's (or the operator
    // keeps it), else fetched; throws when there is none.
    std::unique_ptr<CCloud> StructureFor(int lifts, unsigned crc);
    // The structure fetched into `model`: over the bulk channel when the entry has one and
    // the server sends it there, else in Config parts.
    void FetchStructure(CCloud& model, unsigned crc, const CCloud* carried, bool admin, const std::string& cachePath);
    // The structure in Config parts, loaded into `model` as it comes.
    void LoadInParts(CCloud& model, unsigned crc, const CCloud* carried, bool admin, const std::string& cachePath);
    void StopSession();
    DBString FailureText() const;
    // A question of the connect: shown on the window thread; the worker takes its answer
    // when it comes, or wxCANCEL as soon as the connect is cancelled.
    int AskOperator(unsigned short textId);

    CZandorCore& m_Core;
    IConsoleEvents* m_Events;
    ConnectRequest m_Request;
    std::atomic<bool> m_Cancel{false};
    std::atomic<bool> m_Connected{false};
    std::atomic<bool> m_Closing{false};
    std::atomic<bool> m_ServerClosed{false};
    std::atomic<bool> m_ReconnectShown{false};
    std::atomic<bool> m_KeepAliveStopped{false};
    std::atomic<int> m_Rights{0};
    int m_FetchWait = 30000;
    std::vector<std::string> m_CommandLine;

    mutable std::mutex m_Mutex;  // address text, parameters, connect cause
    DBString m_AddressText;
    // Why the last connect failed with a thrown text (shown in the reconnect dialog).
    DBString m_ConnectCause;
    std::vector<int> m_ServerParams;

    CTabMessageB m_Catalogue;
    CInpEventQueue m_Queue;
    PendingCalls m_Pending;
    CJourFile m_Journal;
    CLiftWarn m_Warn;
    CConsoleServices m_Services;
    std::unique_ptr<CCloud> m_Model;
    std::unique_ptr<CSendRemoteDisp> m_Session;
    std::unique_ptr<CReceivRemoteDisp> m_Receiver;
    std::atomic<CConsoleRelay*> m_Relay{nullptr};
    // The voice object and its users: each call from the receive thread holds the lock
    // shared for the time it is inside the object; SetVoice holds it alone.
    std::shared_mutex m_VoiceMutex;
    ISessionVoice* m_Voice = nullptr;
    std::function<IConsoleFrame*()> m_Frame;
    std::function<void()> m_CreateFrame;
    std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> m_SslContext{nullptr, nullptr};
    std::mutex m_PostMutex;
    std::function<void(std::function<void()>)> m_ModelPost;
};
