#pragma once
// One ODBC connection to the dispatch database: its parameters, the environment, connection
// and single statement handle, one reopen after a lost connection, the collected
// diagnostics, a recursive timed lock for the threads that share it, and a queue of
// statements with an executor thread that runs them in the background.
//
// Every query object built on a connection runs on its one statement handle, so a
// connection carries one open select at a time.

#include "sql/SDBFetch.h"
#include "sql/SDBText.h"

#include "base/BaseThread.h"
#include "base/DBGUID.h"
#include "text/DBString.h"

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The statements waiting for a connection's executor. Producers never wait: when the queue
// holds more than its capacity, the oldest statements are dropped (and logged).
class SQLQueue : private std::deque<SDBText>
{
public:
    explicit SQLQueue(uint64_t capacity);
    virtual ~SQLQueue();
    SQLQueue(const SQLQueue&) = delete;
    SQLQueue& operator=(const SQLQueue&) = delete;

    void Put(const SDBText& text);
    void Put(const DBString& text);
    // Waits until a statement is there and moves the oldest into `text`; always true.
    bool Read(SDBText& text);
    void Clear();
    size_t Size();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    uint64_t m_Capacity;
};

class SDBConnect
{
public:
    // The executor thread; its machinery's log lines go to the SQL layer's log.
    class ThreadInter : public BaseThread
    {
    public:
        void PrintListProc() override {}
        std::string Name() override { return BaseThread::Name(); }
        void PutLog(const std::string& text) override;
        ~ThreadInter() override = default;
    };

    static constexpr uint64_t s_QueueCapacity = 40000;
    // Seconds a connection attempt may take before it is given up.
    static constexpr int s_LoginTimeout = 10;
    // What the caller of an open waits beyond the login timeout for the driver to tell its
    // own cause, before the attempt is given up without it.
    static constexpr int s_ConnectGraceMs = 2000;
    // Rows the PostgreSQL driver fetches at a time: selects stream, so memory stays flat
    // however many rows a report reads.
    static constexpr int s_FetchRows = 4096;

    explicit SDBConnect(int number);
    virtual ~SDBConnect();
    SDBConnect(const SDBConnect&) = delete;
    SDBConnect& operator=(const SDBConnect&) = delete;

    // Stores the parameters (null database and driver as empty texts; the other five must be
    // given) and opens.
    bool Open(const wchar_t* server, const wchar_t* user, const wchar_t* password, const wchar_t* appName,
              const wchar_t* workstation, const wchar_t* database, const wchar_t* driver);
    bool Open();
    void Close(bool forReconnect = false);
    // Closes and reopens once; a nested call does nothing.
    void ReConnect();
    // Logs and keeps the diagnostics of a handle and reopens after a lost connection; true
    // when the caller may run its statement again.
    bool GetDiagRecs(SQLHANDLE handle, SQLSMALLINT type);

    // Takes the lock within `seconds`. Without a result flag it waits as long as it takes
    // (logging every `seconds`); with one it gives up once and sets the flag false.
    bool Lock(const wchar_t* name, int seconds, bool* result);
    void Unlock();

    DBString IDConnect() const;
    bool Cancel();
    // A person's break, from any thread: the statement the driver is running or reading on
    // the handle now is cancelled at the server (a stalled query would hold its caller for as
    // long as the server takes), and every statement after it is refused, not run, until
    // ResumeStatements. The connection stays open.
    // A connect under way waits no longer either: it is given up (and closed when the driver
    // returns), and none is tried until ResumeStatements.
    void BreakStatements();
    void ResumeStatements();
    bool StatementsBroken() const;
    // Once resumed, before anything runs on the handle: waits until the server's cancels an
    // earlier break asked for have been given (one that came late would end this statement).
    void SettleCancels();
    // Whether an open waits for the server now (from any thread).
    bool Connecting() const { return m_Connecting; }
    // Seconds an open waits for the server (tests shorten it).
    void SetLoginTimeout(int seconds) { m_LoginTimeout = seconds > 0 ? seconds : 1; }
    int LoginTimeout() const { return m_LoginTimeout; }
    // Connects given up and not yet returned from the driver.
    size_t AbandonedConnects();
    static void PutLogSQL(const DBString& text);

    bool Start();
    void Stop();
    bool PutForExecute(const DBString& text);
    bool PutForExecute(const SDBText& text);
    static bool ExecuteProc(void* connect);

    // Runs a statement on the statement handle (bound form, values as parameters). A text
    // that cannot be sent is refused before the driver sees it: SQL_ERROR with `refused` set.
    SQLRETURN ExecText(const SDBText& text, bool& refused);
    // The next block of the select on the statement handle (where a break can reach it).
    SQLRETURN Fetch();

    bool IsOpen() const { return m_Open; }
    bool IsRunning() const { return m_Running; }
    int Number() const { return m_Number; }
    SQLHENV Env() const { return m_hEnv; }
    SQLHDBC Dbc() const { return m_hDbc; }
    SQLHSTMT Stmt() const { return m_hStmt; }
    const DBString& LastError() const { return m_LastError; }
    void SetLastError(const DBString& text) { m_LastError = text; }
    const DBGUID& Ident() const { return m_Ident; }
    const DBString& AppName() const { return m_AppName; }
    size_t QueueSize() { return m_Queue.Size(); }
    // Statements run on the handle so far: a select remembers the count at its start and
    // knows its cursor is gone once another statement has run.
    uint64_t Generation() const { return m_Generation; }
    // Where the driver writes the rows of a block fetch and the status of each of them (both
    // live as long as the connection; the status has room for `rows` rows from this call on).
    SQLULEN* FetchedRows() { return &m_Fetched; }
    SQLUSMALLINT* RowStatus(size_t rows)
    {
        if (m_RowStatus.size() < rows)
            m_RowStatus.resize(rows);
        return m_RowStatus.data();
    }
    // The select being read ahead on the statement handle: started for the caller's rows,
    // and ended before anything else uses the handle (a statement, a cursor's close, the
    // connection's close).
    void StartFetch(SDBFetch& fetch, size_t blocks, size_t blockBytes, const SQLUSMALLINT* status, size_t first);
    void StopFetch();

    // The pieces of opening that need no driver (tested on their own).
    // Host and port of a server text: "host:port", "[v6]:port", or the whole text with 5432.
    static void SplitServer(const DBString& server, DBString& host, DBString& port);
    // The connection string, and the same without the password for the log; false with the
    // reason when a value cannot be written safely.
    static bool BuildConnectString(const DBString& server, const DBString& user, const DBString& password,
                                   const DBString& database, const DBString& driver, bool postgres,
                                   DBString& out, DBString& forLog, DBString& reason);
    // Whether the diagnostics of a statement say the connection is gone.
    static bool IsLostState(const DBString& sqlState);

private:
    void FreeHandles();
    bool RunSetup(const DBString& text);
    // Asks the server, on a session of its own (`connect`), to cancel the query of the session
    // named `session`.
    static bool CancelAtServer(const DBString& connect, const DBString& session);
    bool ConnectionDead();
    // The driver's connect on a thread of its own, waited for until it returns, a break or
    // the login timeout and its grace; false with `gaveUp` when the wait ended first (the
    // thread then owns the handles and closes them).
    struct Attempt;
    SQLRETURN ConnectWaiting(std::u16string& connect, bool& gaveUp);
    // Joins the given-up connects that have returned (all of them: waits for them).
    void ReapAttempts(bool all);
    // The same for the server's cancels asked by a break.
    void ReapCancels(bool all);

    BaseTimedLock m_Lock{true};
    mutable std::mutex m_HolderMutex;
    DBString m_Holder;
    SQLQueue m_Queue{s_QueueCapacity};
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Open{false};
    bool m_Reconnecting = false;
    DBString m_Server, m_User, m_Password, m_AppName, m_Workstation, m_Database, m_Driver;
    DBGUID m_Ident;
    int m_Number;
    DBString m_LastError;
    SQLHENV m_hEnv = SQL_NULL_HENV;
    SQLHDBC m_hDbc = SQL_NULL_HDBC;
    SQLHSTMT m_hStmt = SQL_NULL_HSTMT;
    ThreadInter m_Exec;

    // Parameter storage of the statement being run (lives until the next one).
    struct Param
    {
        int32_t i32 = 0;
        int64_t i64 = 0;
        double d = 0;
        SQL_TIMESTAMP_STRUCT ts{};
        std::u16string text;
        std::vector<unsigned char> bytes;
        SQLLEN ind = 0;
    };
    std::vector<Param> m_Params;
    uint64_t m_Generation = 0;
    SQLULEN m_Fetched = 0;
    std::vector<SQLUSMALLINT> m_RowStatus;
    SDBFetch* m_ActiveFetch = nullptr;

    // What a break from another thread may touch: whether the driver is at work on the
    // handle (a statement or the read-ahead), and whether statements are refused.
    class DriverCall;
    mutable std::mutex m_BreakMutex;
    bool m_InDriver = false;
    bool m_Reading = false;
    std::atomic<bool> m_Broken{false};  // written under m_BreakMutex; read by every fetched row
    std::shared_ptr<Attempt> m_Attempt;  // the connect the caller waits for now

    std::atomic<bool> m_Connecting{false};
    int m_LoginTimeout = s_LoginTimeout;
    std::mutex m_AbandonedMutex;
    std::vector<std::pair<std::shared_ptr<Attempt>, std::thread>> m_Abandoned;
    std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, std::thread>> m_Cancels;
};
