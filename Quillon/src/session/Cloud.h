// The report program's session with the dispatch server and the root of its network model.
//
// Cloud logs in over Disp (the key is derived from the organization, the login and the
// password's digest; nothing secret is sent), takes the structure from its cache file when
// the server's lift count and checksum still match it, else fetches it over the bulk TCP
// channel (the Disp fetch as fallback), loads it into the report program's node classes and
// opens the database. In transit mode the link stays up: the database is reached through
// the server in two SQL channels (SendRemoteDisp, RemoteSQL.cpp), and the main window keeps
// the link alive.
#pragma once

#include "model/QuillonModel.h"

#include "disp/BulkTCP.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "model/Root.h"
#include "session/FetchPace.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <vector>
#include <mutex>
#include <string>

class Cloud;

// Renames a structure cache that cannot be read to a name of its own beside it; the new path,
// or empty when it could not be moved.
std::string SetCacheAside(const std::string& path);
// The refusal of a connect whose structure cache could not be written: the file, the reason
// (a full disk, no right to write) and what to check.
DBString CacheNotSavedText(const std::string& path, int error);

// One SQL channel's request and the server's answer to it.
class AskSQL
{
public:
    // Empties both maps and marks the channel executing.
    void SetExecute();
    void ClearExecute() { m_Executing = 0; }
    // The answer's payloads in fragment order; false when one does not parse or they do not
    // fit the capacity.
    bool GetData(int& length, unsigned char* buffer, int capacity) const;
    // The server's error text (UTF-16) from the payloads, at most 2048 bytes of them.
    DBString GetErrString() const;
    // Whether every fragment 1..count is there.
    bool Complete() const;
    // One answer message of the server (an answer's first message or a further fragment)
    // taken into the request executing on its channel, as the receive procedure hands it
    // on: the channel whose further fragments are to be asked for, else -1.
    // `now` is when it came: the channel's last word from the server. When the answer's last
    // fragment comes first with some before it still away, those are lost or overtaken:
    // their numbers go to `missing` (when given), to be asked for at once.
    static int Take(AskSQL (&channels)[2], CMesDisp& mes, std::chrono::steady_clock::time_point now,
                    std::vector<int>* missing = nullptr);

    // The request ended at `now` without its whole answer (broken off, given up in its wait,
    // or an end of a select sent without waiting): what the server still sends for it is
    // owed to nobody. Answers carry no request number, so such an answer would be taken for
    // the next request's on the channel; the channel takes no new request until it has come.
    void GiveUp(std::chrono::steady_clock::time_point now);
    // What a new request of the channel may do.
    enum typReuse
    {
        reuseNow,       // nothing of an earlier request is still to come
        reuseHold,      // something is: wait for it
        reuseWriteOff,  // nothing came of it for `quiet` since its last word: it never will
    };
    static typReuse Reuse(int owed, bool trickle, std::chrono::steady_clock::time_point lastWord,
                          std::chrono::steady_clock::time_point now, std::chrono::milliseconds quiet);
    bool Held() const { return m_Owed > 0 || m_Trickle; }

    std::map<int, CMesDisp> m_Ask;   // request fragments 2..n, kept until asked for
    std::map<int, CMesDisp> m_Answ;  // answer fragments 1..n
    int m_Executing = 0;
    int m_Result = 0;
    int m_Count = 0;
    std::atomic<bool> m_Done{false};
    // First messages of answers still to come for requests nobody waits for.
    int m_Owed = 0;
    // The further fragments of an answer given up half-way may still come (m_Answ holds it).
    bool m_Trickle = false;
    // When the server last said anything on the channel, or its request was given up.
    std::chrono::steady_clock::time_point m_LastWord{};

private:
    // The server's answer to the request executing (its fragment 1: the result, the count of
    // fragments and the first payload); true when the further fragments are to be asked for.
    bool TakeAnswer(int channel, CMesDisp::typAnswSQL result, int parts, int count, const unsigned char* data);
    // A further fragment of the answer (the message as it came); one before the answer, or
    // numbered beyond its count, belongs to an earlier request and is dropped.
    void TakeFragment(int part, const CMesDisp& mes);
};

class CServerCFG;

class SendRemoteDisp : public CSendDisp, public CBulkLink
{
public:
    static constexpr int s_ParamRoom = 23;
    static constexpr int s_FirstSQL = 481;  // request bytes in the first message of a split one
    static constexpr int s_FragSQL = 482;   // request bytes in each further fragment
    static constexpr int s_SQLWaitMs = 16000;
    // An answer that has not moved for this long is asked for its missing fragments.
    static constexpr int s_RefetchMs = 1000;

    SendRemoteDisp(Cloud& cloud, BasePoolThread* pool);
    ~SendRemoteDisp() override;

    // Keys the link: CIdeaKey::Set of the login and the password's digest when there is no
    // organization, else Set2 of organization + login, the third text and the digest.
    bool Connect(const wchar_t* organization, const wchar_t* login, const wchar_t* password);
    using CSendDisp::Connect;

    // ---- remote SQL (RemoteSQL.cpp); channel 0 or 1; one request a channel at a time
    bool OpenSQLConn(int channel);
    bool InitSel(int channel, int length, const unsigned char* data);
    bool GetSel(int channel, int& length, unsigned char* buffer, int capacity);
    bool CancelSel(int channel);
    bool ExecuteSQL(int channel, CMesDisp::typAskSQL kind, const char* name);
    bool WaitExecution(int channel);
    // The text of the last failed request of a channel: the server's answer, or what the
    // link could not do.
    DBString LastSQLError(int channel);
    // The limit of one SQL wait (tests shorten it).
    void SetSQLWait(int ms) { m_SQLWaitMs = ms; }
    // The person broke the report off: a request waiting now ends at once, and until
    // ResumeRequests none is sent or waited for (an end of a select is still sent, without
    // waiting for its answer, so that the server lets go of it).
    void BreakRequests();
    // Also begins a new whole for the bound of its lateness (FetchPace): a report's run, a
    // connect.
    void ResumeRequests();
    // The rows fetched since the whole began (the report's progress).
    long long FetchedRows();
    // The most channels that had a request out at once since the whole began (a report
    // that reads on both keeps two).
    int MostInFlight();
    // Whether the channel still waits for what the server sends for a request nobody waits
    // for any more, before it takes a new one.
    bool Held(int channel);
    // The bound of the whole's lateness (tests shorten it).
    void SetOverdue(int ms);
    // The refusal of a whole that passed its bound, naming the link; empty while within it.
    DBString OverdueText();

    // ---- hooks of the Disp client
    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    void Disconnect(const in6_addr&, int) override {}
    void HandlingData(CPackDisp& pack) override;

    // ---- the bulk channel
    CSendDisp& BulkSession() override { return *this; }
    BasePoolThread* BulkPool() const override { return m_PoolQ; }
    void EncryptBlocks(unsigned char* data, int blocks) override;
    void DecryptBlocks(unsigned char* data, int blocks) override;
    // A broken-off connect or report also ends a structure transfer under way.
    bool TransfersAborted() const override { return m_Broken; }
    void RegisterTransfer(int) override {}
    void UnregisterTransfer(int) override {}

    // The time of the last datagram handed to the socket (the keep-alive reads it).
    std::atomic<std::time_t> m_LastSend;

private:
    // An answer's first message or a further fragment (AskSQL::Take).
    void OnSQLAnswer(CMesDisp& mes);
    void OnSQLGetAsk(CMesDisp& mes);
    void Wake();
    // The wait of a sent request and its outcome; failure names a request that got no
    // complete answer (with the request's bytes for a select).
    // A request that could not be sent (`sent` false) fails the same way, without a wait.
    bool Finish(int channel, const DBString& failure, const unsigned char* data, int length, bool sent = true);
    // A request that failed here: `text` (the request's name) to the log with the request's
    // bytes when given, `shown` in the information window.
    void SQLFailure(const DBString& text, const DBString& shown, const unsigned char* data, int length);
    void SetSQLError(int channel, const DBString& text);
    // A request that was broken off (or not made, being broken off): false.
    bool Broken(int channel);
    // A request not made (or not waited for): the whole is past its bound. False.
    bool Overdue(int channel);
    // Under the SQL mutex: the request of the channel ended now; true when this made the
    // whole pass its bound (the refusal is then written once).
    bool EndedPace(int channel);
    // A request sent from the requesting thread (not the receive procedure).
    void SendNow(const CMesDisp& mes);
    // Under the SQL mutex: the request of the channel is counted from now and waits until
    // nothing of an earlier one can still come, then the channel executes it. False when it
    // was broken off or the server stayed silent meanwhile: the request is not sent.
    bool Begin(int channel, std::unique_lock<std::mutex>& lk);
    bool WaitReusable(int channel, std::unique_lock<std::mutex>& lk);
    // Under the SQL mutex (let go while sending): asks the server for each fragment of the
    // channel's answer that has not come.
    void AskMissing(int channel, std::unique_lock<std::mutex>& lk);
    // Whether the server owes anything on either channel.
    bool Owing() const;
    // Under the SQL mutex: a request was sent / something of an answer came.
    void Owed();
    void Heard();

    Cloud& m_Cloud;
    BasePoolThread* m_PoolQ;
    std::mutex m_SQLMutex;
    std::condition_variable m_SQLCond;
    AskSQL m_SQL[2];
    DBString m_SQLError[2];
    int m_SQLWaitMs = s_SQLWaitMs;
    std::atomic<bool> m_Broken{false};
    // The lateness of the whole and its rows (under the SQL mutex); once past its bound the
    // refusal text stays until the next whole begins.
    FetchPace m_Pace;
    DBString m_OverdueText;
    int m_MostInFlight = 0;
    // Since when the server owes an answer and has said nothing (no time when it owes none):
    // set when a request is sent, moved on whenever the server speaks, kept after a request
    // that got no answer. A request of either channel waits for the server at most the one
    // wait from then: a stalled server fails the requests of a report within that wait, not
    // within one wait for each request the report makes after the first one failed.
    std::chrono::steady_clock::time_point m_OwedSince{};
};

// The link's UDP end: datagrams from the server's address and port go to the session;
// any other sender is logged and dropped.
class ReceiveRemoteDisp : public CReceivDisp
{
public:
    ReceiveRemoteDisp(Cloud& cloud, BasePoolThread* pool);
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;

private:
    Cloud& m_Cloud;
};

class Cloud : public TAVRCloud::CCloudB
{
public:
    explicit Cloud(BasePoolThread* pool);
    ~Cloud() override;

    // Logs in through the address at addressIndex of the entry named serverName, takes the
    // structure and opens the database; false after reporting why.
    bool Connect(int addressIndex, const DBString& login, const DBString& password, const DBString& serverName);
    // Stops the link (the sender says CloseLink) and closes the packet log.
    void Disconnect();

    // The structure cache: server name, "_", login, "_Quillon" with the characters a file
    // name cannot hold as "_", then ".XML", in the console's folder.
    std::string GetStructPath() const;

    // Frees every team; the first team's pointer goes with them (a dialog opened after a
    // clear read the freed team's lifts).
    void Clear();
    void XMLLoadDisp();
    void XMLLoadDispStructStr(const char* text);
    void XMLLoadDispStructFile(const char* path);
    void XMLSaveDispStructStr(std::string& out);
    void XMLSaveDispStructFile(const char* path);
    void XMLLoadFile(const char* path);

    TAVRCloud::CTeamB* CreateTeam() override;
    void PutLog(const wchar_t* text, bool show) override;
    void PutLogErr(const wchar_t* text, int code, bool show) override;

    // Set by the main window once it starts closing: packets are then ignored.
    std::atomic<bool> m_Closing{false};

    // What a connect is waiting for now (the connection dialog tells it and, when the
    // connect takes too long, names it).
    enum ConnectStep : int
    {
        stepNone = 0,
        stepParams,     // the server's parameters (lift count, flags)
        stepStructure,  // the structure over the data channel
        stepDatabase,   // the database (in transit through the server's SQL channels)
    };
    std::atomic<int> m_ConnectStep{stepNone};
    // Set when the connect's time ran out: the attempt ends without a box of its own, the
    // dialog tells why.
    std::atomic<bool> m_ConnectExpired{false};

    ::Team* m_Team = nullptr;  // the first team loaded; every report works on it
    SendRemoteDisp m_Sender;
    ReceiveRemoteDisp m_Receiver;
    DBString m_Organization;
    DBString m_Login;
    DBString m_Password;
    DBString m_ServerName;
    int m_TCPPort = 0;
    int m_TypServer = 0;
    // The limit of the bulk transfer's wait (tests shorten it).
    int m_BulkWaitMs = CReceiveData::s_WaitMs;

private:
    void Parse(const char* text, size_t length, const char* path);
    bool ConnectInner(int addressIndex, const DBString& login, const DBString& password, const DBString& serverName);
    // The steps of a connect: the cache read, the server's entry taken, the login with the
    // server's parameters, those parameters taken, the structure from the cache or the server.
    struct CCacheRead
    {
        std::string text;      // the cache's text as it was read and taken
        bool loaded = false;   // it holds a team
        bool writable = true;  // the file may be written over (nothing unread stands there)
        int lifts = 0;
        unsigned crc = 0;
    };
    struct CServerParams
    {
        int lifts = 0, flags = 0, bias = 0, count = 0;
        unsigned crc = 0;
        int params[SendRemoteDisp::s_ParamRoom] = {};
    };
    CCacheRead ReadCache(const std::string& path) const;
    CServerCFG& TakeServer(const DBString& serverName);
    CServerParams LogIn(const CServerCFG& server, int addressIndex);
    void TakeServerParams(const CServerParams& p);
    void LoadStructure(const CCacheRead& cache, const CServerParams& p, const std::string& cachePath);
    void StopLink();
    // Writes the current team to the cache file (mode 0600, through a temporary file).
    void WriteCache(const std::string& path);
    bool m_Wrapped = false;
    bool m_HasLink;
};
