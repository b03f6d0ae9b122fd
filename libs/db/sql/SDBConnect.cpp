#include "sql/SDBConnect.h"

#include "sql/SDBApp.h"
#include "sql/SDBOper.h"

#include <chrono>
#include <cstring>

// ---------------------------------------------------------------------------------------
// SQLQueue

SQLQueue::SQLQueue(uint64_t capacity) : m_Capacity(capacity) {}

SQLQueue::~SQLQueue() = default;

void SQLQueue::Put(const SDBText& text)
{
    {
        std::lock_guard lk(m_Mutex);
        while (size() > m_Capacity) {
            DBString line;
            line.Format(L"SQL queue > %d", static_cast<int>(m_Capacity));
            SDBApp::Log(line);
            SDBConnect::PutLogSQL(front().ForLog());
            pop_front();
        }
        push_back(text);
    }
    m_Cond.notify_one();
}

void SQLQueue::Put(const DBString& text)
{
    SDBText t;
    t.SetLiteral(text);
    Put(t);
}

bool SQLQueue::Read(SDBText& text)
{
    std::unique_lock lk(m_Mutex);
    m_Cond.wait(lk, [&] { return !empty(); });
    text = std::move(front());
    pop_front();
    return true;
}

void SQLQueue::Clear()
{
    std::lock_guard lk(m_Mutex);
    clear();
}

size_t SQLQueue::Size()
{
    std::lock_guard lk(m_Mutex);
    return size();
}

// ---------------------------------------------------------------------------------------
// SDBConnect

void SDBConnect::ThreadInter::PutLog(const std::string& text)
{
    SDBApp::Log(DBString(text), false);
}

SDBConnect::SDBConnect(int number) : m_Holder(L"SDBConnect"), m_Number(number)
{
    unsigned char id[16] = {};
    id[0] = static_cast<unsigned char>(number);
    m_Ident.Set(id, sizeof id);
}

SDBConnect::~SDBConnect()
{
    Lock(L"~SDBConnect()", 30, nullptr);
    Close(false);
    Unlock();
    // A connect given up still has the driver at work; it ends within its login timeout.
    ReapAttempts(true);
    ReapCancels(true);
}

bool SDBConnect::Open(const wchar_t* server, const wchar_t* user, const wchar_t* password, const wchar_t* appName,
                      const wchar_t* workstation, const wchar_t* database, const wchar_t* driver)
{
    m_Server = server ? server : L"";
    m_User = user ? user : L"";
    m_Password = password ? password : L"";
    m_AppName = appName ? appName : L"";
    m_Workstation = workstation ? workstation : L"";
    m_Database = database ? database : L"";
    m_Driver = driver ? driver : L"";
    return Open();
}

void SDBConnect::SplitServer(const DBString& server, DBString& host, DBString& port)
{
    std::vector<DBString> parts;
    if (server.Parse(L":", parts) == 2) {
        host = parts[0];
        port = parts[1];
        return;
    }
    parts.clear();
    if (server.Parse(L"]:", parts) == 2) {
        host = parts[0].SubStr(1);
        port = parts[1];
        return;
    }
    host = server;
    port = L"5432";
}

namespace {

bool HasAny(const DBString& s, const wchar_t* bad)
{
    for (wchar_t c : s) {
        if (c < 0x20 || std::wcschr(bad, c))
            return true;
    }
    return false;
}

bool IsHostText(const DBString& s)
{
    for (wchar_t c : s) {
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                        c == L'.' || c == L'-' || c == L'_' || c == L':' || c == L'%';
        if (!ok)
            return false;
    }
    return true;
}

bool IsPortText(const DBString& s)
{
    if (s.empty() || s.size() > 5)
        return false;
    long v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9')
            return false;
        v = v * 10 + (c - L'0');
    }
    return v > 0 && v <= 65535;
}

}  // namespace

bool SDBConnect::BuildConnectString(const DBString& server, const DBString& user, const DBString& password,
                                    const DBString& database, const DBString& driver, bool postgres,
                                    DBString& out, DBString& forLog, DBString& reason)
{
    out.clear();
    forLog.clear();
    // The driver manager takes the driver's name in braces; psqlODBC reads the password in
    // braces (a "}" doubled) but takes braces around the other values literally, so those
    // are checked instead: a ";" or a brace there would add or change keys.
    if (driver.Find(L'}') >= 0 || HasAny(driver, L"")) {
        reason = L"bad driver name";
        return false;
    }
    DBString host, port;
    SplitServer(server, host, port);
    if (!server.empty() && (host.empty() || !IsHostText(host))) {
        reason = L"bad server name";
        return false;
    }
    if (!server.empty() && !IsPortText(port)) {
        reason = L"bad port";
        return false;
    }
    if (HasAny(database, L";{}")) {
        reason = L"bad database name";
        return false;
    }
    if (HasAny(user, L";{}")) {
        reason = L"bad user name";
        return false;
    }
    if (!SDBIsSendable(password) && !password.empty()) {
        reason = L"bad password";
        return false;
    }
    DBString head = L"Driver={" + driver + L"};";
    if (!server.empty())
        head += L"Server=" + host + L";Port=" + port + L";";
    head += L"Database=" + (database.empty() ? DBString(L"postgres") : database) + L";";
    head += L"Uid=" + user + L";";
    DBString pwd;
    for (wchar_t c : password) {
        pwd += c;
        if (c == L'}')
            pwd += L'}';
    }
    DBString tail;
    if (postgres) {
        tail.Format(L"UseDeclareFetch=1;Fetch=%d;", s_FetchRows);
    }
    out = head + L"Pwd={" + pwd + L"};" + tail;
    forLog = head + tail;
    if (out.ToStr().size() > 1023) {
        out.clear();
        reason = L"connection string too long";
        return false;
    }
    return true;
}

bool SDBConnect::IsLostState(const DBString& s)
{
    return s.Left(2) == L"08" || s == L"57P01" || s == L"57P02" || s == L"57P03";
}

bool SDBConnect::ConnectionDead()
{
    if (!m_hDbc)
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(m_hDbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}

void SDBConnect::FreeHandles()
{
    if (m_hStmt)
        SQLFreeHandle(SQL_HANDLE_STMT, m_hStmt);
    if (m_hDbc)
        SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
    if (m_hEnv)
        SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv);
    m_hStmt = SQL_NULL_HSTMT;
    m_hDbc = SQL_NULL_HDBC;
    m_hEnv = SQL_NULL_HENV;
}

bool SDBConnect::RunSetup(const DBString& text)
{
    SDBOper op(L"", this);
    op.GetSQLText().SetLiteral(text);
    if (SDBOper::s_TypDebug == 1 || SDBOper::s_TypDebug == 2) {
        SDBApp::Log(IDConnect());
        PutLogSQL(text);
    }
    return op.execute();
}

bool SDBConnect::Open()
{
    if (m_Open)
        Close(true);
    // The cause of an earlier failure is not this attempt's.
    m_LastError.clear();
    ReapAttempts(false);
    if (StatementsBroken()) {
        m_LastError = L"Error SDBConnect::Open - the connect was not tried: the work was broken off";
        return false;
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_hEnv)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(m_hEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_hEnv, &m_hDbc))) {
        m_LastError = L"Error SDBConnect::Open - the ODBC driver manager could not allocate its handles";
        FreeHandles();
        return m_Open;
    }
    DBString cs, forLog, reason;
    if (!BuildConnectString(m_Server, m_User, m_Password, m_Database, m_Driver, SDBApp::PG(), cs, forLog,
                            reason)) {
        m_LastError = L"Error SDBConnect::Open - " + reason;
        SDBApp::LogErr(m_LastError + L" - " + m_AppName + L": " + m_Ident.ToString());
        FreeHandles();
        return false;
    }
    // A server that does not answer must not hold the program for ever.
    SQLSetConnectAttr(m_hDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_LoginTimeout)),
                      0);
    std::u16string wcs;
    SDBToUtf16(cs, wcs);
    std::fill(cs.begin(), cs.end(), L'\0');
    bool gaveUp = false;
    const SQLRETURN r = ConnectWaiting(wcs, gaveUp);
    if (gaveUp) {
        // The handles went with the attempt; its thread closes them when the driver returns.
        m_hEnv = SQL_NULL_HENV;
        m_hDbc = SQL_NULL_HDBC;
        if (StatementsBroken()) {
            m_LastError = L"Error SDBConnect::Open - the connect was broken off";
        } else {
            m_LastError.Format(L"08001 the database server did not answer within %d s", m_LoginTimeout);
        }
        SDBApp::Log(forLog + L" - " + m_AppName + L": " + m_Ident.ToString());
        SDBApp::LogErr(m_LastError, 0, true);
        return false;
    }
    if (!SQL_SUCCEEDED(r) && StatementsBroken()) {
        // Broken off before the driver was asked (or as it failed): no reopen is tried.
        m_LastError = L"Error SDBConnect::Open - the connect was broken off";
        FreeHandles();
        return false;
    }
    if (!SQL_SUCCEEDED(r)) {
        SDBApp::Log(forLog + L" - " + m_AppName + L": " + m_Ident.ToString());
        GetDiagRecs(m_hDbc, SQL_HANDLE_DBC);
        return m_Open;
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_hDbc, &m_hStmt))) {
        GetDiagRecs(m_hDbc, SQL_HANDLE_DBC);
        SQLDisconnect(m_hDbc);
        FreeHandles();
        return false;
    }
    SQLSetStmtAttr(m_hStmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
    SQLSetStmtAttr(m_hStmt, SQL_ATTR_CURSOR_SCROLLABLE, reinterpret_cast<SQLPOINTER>(SQL_NONSCROLLABLE), 0);
    m_Open = true;
    m_Ident.Generate();
    if (SDBOper::s_TypDebug > 0)
        SDBApp::Log(L"Open  DBConnect " + m_Ident.ToString());
    if (SDBApp::PG()) {
        // Literals rely on standard-conforming strings (a backslash is an ordinary
        // character), so a session that cannot be set up this way is not used at all.
        if (!RunSetup(L"set standard_conforming_strings to on") ||
            !RunSetup(L"set application_name = " + SDBQuote(m_AppName + L": " + m_Ident.ToString(), false))) {
            m_LastError = L"Error SDBConnect::Open - the session could not be set up";
            SDBApp::LogErr(m_LastError + L" - " + m_AppName + L": " + m_Ident.ToString());
            Close(true);
            return false;
        }
        // A select here is read to its end (reports, lists): the server plans its cursors
        // for all their rows, not for the first few (a fast-start plan reads a year's
        // events of a thousand lifts three times slower).
        RunSetup(L"set cursor_tuple_fraction = 1");
    }
    return m_Open;
}

// One connect of the driver. The caller may stop waiting for it (a break, no answer); the
// thread then owns the handles: a connect that succeeds after all is closed at once, never
// taken as the connection.
struct SDBConnect::Attempt
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;       // the driver has returned
    bool broken = false;     // a break came while the caller waited
    bool abandoned = false;  // the caller no longer waits: the thread frees the handles
    bool closed = false;     // given up, and its handles are closed and freed
    SQLRETURN result = SQL_ERROR;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    std::u16string connect;

    void Run()
    {
        std::u16string outBuf(1024, u'\0');
        SQLSMALLINT outLen = 0;
        const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(connect.data()),
                                              static_cast<SQLSMALLINT>(connect.size()),
                                              reinterpret_cast<SQLWCHAR*>(outBuf.data()),
                                              static_cast<SQLSMALLINT>(outBuf.size()), &outLen, SQL_DRIVER_NOPROMPT);
        // The password is wiped from the local copies as soon as the driver has it.
        std::fill(connect.begin(), connect.end(), u'\0');
        std::fill(outBuf.begin(), outBuf.end(), u'\0');
        bool left;
        {
            std::lock_guard lk(m);
            result = r;
            done = true;
            left = abandoned;
        }
        cv.notify_all();
        if (!left)
            return;
        if (SQL_SUCCEEDED(r))
            SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        SDBApp::Log(SQL_SUCCEEDED(r) ? DBString(L"A connect given up before has returned: its session is closed")
                                     : DBString(L"A connect given up before has returned"));
        std::lock_guard lk(m);
        closed = true;
    }
};

SQLRETURN SDBConnect::ConnectWaiting(std::u16string& connect, bool& gaveUp)
{
    gaveUp = false;
    auto a = std::make_shared<Attempt>();
    a->env = m_hEnv;
    a->dbc = m_hDbc;
    a->connect = std::move(connect);
    std::fill(connect.begin(), connect.end(), u'\0');
    {
        std::lock_guard lk(m_BreakMutex);
        if (m_Broken) {
            std::fill(a->connect.begin(), a->connect.end(), u'\0');
            return SQL_ERROR;
        }
        m_Attempt = a;
    }
    m_Connecting = true;
    std::thread t([a] { a->Run(); });
    // The driver's own timeout should end the call first and tell its own cause; this wait
    // holds whatever the driver does.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(m_LoginTimeout) +
                       std::chrono::milliseconds(s_ConnectGraceMs);
    SQLRETURN r = SQL_ERROR;
    {
        std::unique_lock lk(a->m);
        a->cv.wait_until(lk, until, [&] { return a->done || a->broken; });
        if (a->done) {
            r = a->result;
        } else {
            a->abandoned = true;
            gaveUp = true;
        }
    }
    {
        std::lock_guard lk(m_BreakMutex);
        m_Attempt.reset();
    }
    m_Connecting = false;
    if (gaveUp) {
        std::lock_guard lk(m_AbandonedMutex);
        m_Abandoned.emplace_back(a, std::move(t));
    } else {
        t.join();
    }
    return r;
}

void SDBConnect::ReapAttempts(bool all)
{
    std::vector<std::pair<std::shared_ptr<Attempt>, std::thread>> ended;
    {
        std::lock_guard lk(m_AbandonedMutex);
        for (auto it = m_Abandoned.begin(); it != m_Abandoned.end();) {
            bool done;
            {
                std::lock_guard alk(it->first->m);
                done = it->first->done;
            }
            if (all || done) {
                ended.push_back(std::move(*it));
                it = m_Abandoned.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& e : ended)
        e.second.join();
}

size_t SDBConnect::AbandonedConnects()
{
    std::lock_guard lk(m_AbandonedMutex);
    size_t n = 0;
    for (auto& e : m_Abandoned) {
        std::lock_guard alk(e.first->m);
        n += e.first->closed ? 0 : 1;
    }
    return n;
}

void SDBConnect::StartFetch(SDBFetch& fetch, size_t blocks, size_t blockBytes, const SQLUSMALLINT* status,
                             size_t first)
{
    StopFetch();
    if (!m_hStmt)
        return;
    fetch.Start(m_hStmt, blocks, blockBytes, &m_Fetched, status, first);
    m_ActiveFetch = &fetch;
    std::lock_guard lk(m_BreakMutex);
    m_Reading = true;
}

void SDBConnect::StopFetch()
{
    if (m_ActiveFetch == nullptr)
        return;
    // A break meanwhile still reaches the fetch the reader is waiting in.
    m_ActiveFetch->Stop();
    {
        std::lock_guard lk(m_BreakMutex);
        m_Reading = false;
    }
    m_ActiveFetch = nullptr;
}

// The driver at work on the statement handle for as long as it lives, where a break can reach it.
class SDBConnect::DriverCall
{
public:
    explicit DriverCall(SDBConnect& c) : m_C(c)
    {
        std::lock_guard lk(m_C.m_BreakMutex);
        m_C.m_InDriver = true;
    }
    ~DriverCall()
    {
        std::lock_guard lk(m_C.m_BreakMutex);
        m_C.m_InDriver = false;
    }
    DriverCall(const DriverCall&) = delete;
    DriverCall& operator=(const DriverCall&) = delete;

private:
    SDBConnect& m_C;
};

void SDBConnect::BreakStatements()
{
    DBString cs, forLog, reason, session;
    {
        std::lock_guard lk(m_BreakMutex);
        m_Broken = true;
        // A connect under way: its caller stops waiting for it now.
        if (m_Attempt) {
            {
                std::lock_guard alk(m_Attempt->m);
                m_Attempt->broken = true;
            }
            m_Attempt->cv.notify_all();
            SDBApp::Log(IDConnect() + L" the connect under way is given up (break)");
            return;
        }
        // SQLCancel is the one call ODBC takes from another thread while a statement runs; on
        // a handle the driver is not at work on it would close the caller's cursor instead.
        if ((m_InDriver || m_Reading) && m_hStmt != SQL_NULL_HSTMT) {
            SDBApp::Log(IDConnect() + L" the statement under way is cancelled (break)");
            SQLCancel(m_hStmt);
        }
        // psqlODBC cancels only a statement it is executing, not the fetch of a later block of
        // a cursor (a slow select stalls there as well): the server is asked to cancel this
        // session's query on a session of its own.
        if (!m_Reading || !SDBApp::PG() ||
            !BuildConnectString(m_Server, m_User, m_Password, m_Database, m_Driver, true, cs, forLog, reason))
            return;
        session = m_AppName + L": " + m_Ident.ToString();
    }
    // On a thread of its own: a server that does not answer would hold the window that broke
    // off for the whole of the login timeout.
    ReapCancels(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([cs = std::move(cs), session, done]() mutable {
        CancelAtServer(cs, session);
        std::fill(cs.begin(), cs.end(), L'\0');
        *done = true;
    });
    std::lock_guard lk(m_AbandonedMutex);
    m_Cancels.emplace_back(done, std::move(t));
}

void SDBConnect::ReapCancels(bool all)
{
    std::vector<std::thread> ended;
    {
        std::lock_guard lk(m_AbandonedMutex);
        for (auto it = m_Cancels.begin(); it != m_Cancels.end();) {
            if (all || *it->first) {
                ended.push_back(std::move(it->second));
                it = m_Cancels.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& t : ended)
        t.join();
}

bool SDBConnect::CancelAtServer(const DBString& connect, const DBString& session)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT st = SQL_NULL_HSTMT;
    bool connected = false, cancelled = false;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) &&
        SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) &&
        SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(s_LoginTimeout)),
                          0);
        std::u16string wcs;
        SDBToUtf16(connect, wcs);
        connected = SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(wcs.data()),
                                                    static_cast<SQLSMALLINT>(wcs.size()), nullptr, 0, nullptr,
                                                    SQL_DRIVER_NOPROMPT));
        std::fill(wcs.begin(), wcs.end(), u'\0');
        std::u16string sql;
        if (connected && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st)) &&
            SDBToUtf16(L"select pg_cancel_backend(pid) from pg_stat_activity where application_name = " +
                           SDBQuote(session, false),
                       sql))
            cancelled = SQL_SUCCEEDED(
                SQLExecDirectW(st, reinterpret_cast<SQLWCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size())));
    }
    if (st != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (connected)
        SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    SDBApp::Log(session + (cancelled ? L": the server cancels the query under way (break)"
                                     : L": the server could not be asked to cancel the query under way (break)"));
    return cancelled;
}

SQLRETURN SDBConnect::Fetch()
{
    DriverCall call(*this);
    return SQLFetch(m_hStmt);
}

void SDBConnect::ResumeStatements()
{
    std::lock_guard lk(m_BreakMutex);
    m_Broken = false;
}

void SDBConnect::SettleCancels()
{
    if (!StatementsBroken())
        ReapCancels(true);
}

bool SDBConnect::StatementsBroken() const
{
    return m_Broken.load();
}

void SDBConnect::Close(bool forReconnect)
{
    StopFetch();
    if (m_Open) {
        if (forReconnect) {
            if (m_hStmt)
                SQLCloseCursor(m_hStmt);
        } else {
            Stop();
        }
        if (m_hStmt)
            SQLFreeHandle(SQL_HANDLE_STMT, m_hStmt);
        m_hStmt = SQL_NULL_HSTMT;
        SQLDisconnect(m_hDbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
        m_hDbc = SQL_NULL_HDBC;
        SQLFreeHandle(SQL_HANDLE_ENV, m_hEnv);
        m_hEnv = SQL_NULL_HENV;
        if (SDBOper::s_TypDebug > 0)
            SDBApp::Log(L"Close DBConnect " + m_Ident.ToString() + (forReconnect ? L" for reconnect" : L""));
        m_Open = false;
        m_Ident.Set(nullptr, 0);
    } else {
        if (m_hDbc && !forReconnect)
            SQLDisconnect(m_hDbc);
        FreeHandles();
    }
    m_hStmt = SQL_NULL_HSTMT;
    m_hDbc = SQL_NULL_HDBC;
    m_hEnv = SQL_NULL_HENV;
}

void SDBConnect::ReConnect()
{
    if (m_Reconnecting)
        return;
    m_Reconnecting = true;
    const DBString old = m_Ident.ToString();
    SDBApp::Log(L"Begin reopen DBConnect " + old);
    Close(true);
    Open();
    SDBApp::Log(L"End   reopen DBConnect " + old + L"->" + m_Ident.ToString() +
                (m_Open ? L" success" : L" failure"));
    m_Reconnecting = false;
}

bool SDBConnect::GetDiagRecs(SQLHANDLE handle, SQLSMALLINT type)
{
    m_LastError.clear();
    if (!handle)
        return false;
    bool lost = false;
    for (SQLSMALLINT rec = 1;; ++rec) {
        SQLWCHAR state[6] = {};
        SQLWCHAR msg[513] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (SQLGetDiagRecW(type, handle, rec, state, &native, msg, 512, &len) != SQL_SUCCESS)
            break;
        const DBString st = SDBFromUtf16(reinterpret_cast<const char16_t*>(state), 5);
        size_t n = 0;
        while (n < 512 && msg[n])
            ++n;
        const DBString line = st + L" " + SDBFromUtf16(reinterpret_cast<const char16_t*>(msg), n);
        // A statement cancelled by our own break is no fault of the database: it goes to the
        // ordinary log, whichever moment of the statement the break met.
        if (st == L"57014" && m_Broken)
            SDBApp::Log(IDConnect() + L" " + line);
        else
            SDBApp::LogErr(line, 0, true);
        if (!m_LastError.empty())
            m_LastError += L"\\r\\n";
        m_LastError += line;
        if (IsLostState(st) || (st == L"HY000" && m_Open && ConnectionDead()))
            lost = true;
    }
    // The reopen below may replace the handles; the text stays for the caller.
    const DBString error = m_LastError;
    bool result;
    if (m_Open) {
        if (!lost)
            return false;
        ReConnect();
        result = m_Open;
    } else {
        ReConnect();
        result = lost && m_Open;
    }
    // A reopen that failed adds its own cause (the server refusing, not there at all).
    m_LastError = !m_Open && !m_LastError.empty() && m_LastError != error ? error + L"\\r\\n" + m_LastError : error;
    return result;
}

bool SDBConnect::Lock(const wchar_t* name, int seconds, bool* result)
{
    const DBString who = (name && *name) ? DBString(name) : DBString(L"SDBConnect");
    const auto wait = std::chrono::seconds(seconds > 0 ? seconds : 0);
    for (;;) {
        if (m_Lock.TryLockFor(std::chrono::duration_cast<std::chrono::milliseconds>(wait))) {
            {
                std::lock_guard lk(m_HolderMutex);
                m_Holder = who.Left(127);
            }
            if (result)
                *result = true;
            return true;
        }
        DBString holder;
        {
            std::lock_guard lk(m_HolderMutex);
            holder = m_Holder;
        }
        DBString line;
        line.Format(L"%ls: %ls act:%ls - lock during %d sec%ls", m_Ident.ToString().c_str(), who.c_str(),
                    holder.c_str(), seconds, result ? L" skip operation" : L"");
        SDBApp::Log(line);
        if (result) {
            *result = false;
            return false;
        }
    }
}

void SDBConnect::Unlock()
{
    m_Lock.Unlock();
}

DBString SDBConnect::IDConnect() const
{
    return L"DBConnect " + m_Ident.ToString() + L" " + m_AppName + L":";
}

bool SDBConnect::Cancel()
{
    StopFetch();
    return m_hStmt && SQL_SUCCEEDED(SQLCloseCursor(m_hStmt));
}

void SDBConnect::PutLogSQL(const DBString& text)
{
    for (size_t pos = 0; pos < text.size(); pos += 110)
        SDBApp::Log(text.SubStr(static_cast<int>(pos), 110));
}

bool SDBConnect::Start()
{
    if (SDBOper::s_TypDebug > 0)
        SDBApp::Log(L"Start DBConnect " + m_Ident.ToString());
    m_Running = true;
    m_Exec.Start("SDBConnect::ExecuteProc", &SDBConnect::ExecuteProc, this, 0, 0, false);
    return m_Running;
}

void SDBConnect::Stop()
{
    if (!m_Running)
        return;
    m_Running = false;
    m_Queue.Put(DBString());
    m_Exec.Stop();
    if (m_hStmt)
        SQLCloseCursor(m_hStmt);
    if (SDBOper::s_TypDebug > 0)
        SDBApp::Log(L"Stop  DBConnect " + m_Ident.ToString());
}

bool SDBConnect::PutForExecute(const DBString& text)
{
    SDBText t;
    t.SetLiteral(text);
    return PutForExecute(t);
}

bool SDBConnect::PutForExecute(const SDBText& text)
{
    if (!m_Running)
        return false;
    m_Queue.Put(text);
    return m_Running;
}

bool SDBConnect::ExecuteProc(void* arg)
{
    auto* c = static_cast<SDBConnect*>(arg);
    if (!c->m_Open)
        c->Open();
    while (c->m_Running) {
        SDBText st;
        c->m_Queue.Read(st);
        if (!c->m_Running)
            break;
        if (st.Empty())
            continue;
        bool locked = false;
        c->Lock(L"SDBConnect::ExecuteProc", 10, &locked);
        if (!locked)
            continue;
        if (!(c->m_Open && c->m_hStmt) && c->m_Running) {
            // A connection lost earlier is reopened, and the statement then runs on it
            // rather than being dropped with the old session.
            SDBApp::Log(c->IDConnect());
            PutLogSQL(st.ForLog());
            c->ReConnect();
        }
        if (c->m_Open && c->m_hStmt) {
            c->StopFetch();
            SQLCloseCursor(c->m_hStmt);
            bool refused = false;
            SQLRETURN r = c->ExecText(st, refused);
            if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA && c->m_Running && !refused) {
                SDBApp::Log(c->IDConnect());
                PutLogSQL(st.ForLog());
                if (c->GetDiagRecs(c->m_hStmt, SQL_HANDLE_STMT) && c->m_hStmt) {
                    SQLCloseCursor(c->m_hStmt);
                    r = c->ExecText(st, refused);
                    if (c->m_Running) {
                        if (SQL_SUCCEEDED(r) || r == SQL_NO_DATA) {
                            SDBApp::Log(L"Successful re-execution of SQL");
                        } else {
                            SDBApp::Log(c->IDConnect());
                            PutLogSQL(st.ForLog());
                            c->GetDiagRecs(c->m_hStmt, SQL_HANDLE_STMT);
                        }
                    }
                }
            }
        }
        c->Unlock();
    }
    return true;
}

SQLRETURN SDBConnect::ExecText(const SDBText& text, bool& refused)
{
    refused = false;
    StopFetch();
    SettleCancels();
    if (!m_hStmt)
        return SQL_ERROR;
    ++m_Generation;
    // psqlODBC writes the type of parameter 1000 and above into a buffer too short for
    // "timestamp": a statement with that many values goes as its literal text, which the
    // layer escapes on the final UTF-16 as any remote select.
    static const std::vector<SDBValue> kNone;
    const bool literal = text.Values().size() >= 1000;
    std::u16string sql;
    bool sendable = SDBToUtf16(literal ? text.Literal() : text.Bound(), sql);
    const auto& values = literal ? kNone : text.Values();
    m_Params.clear();
    m_Params.resize(values.size());
    for (size_t k = 0; k < values.size() && sendable; ++k)
        if (values[k].kind == SDBValue::kText && !SDBToUtf16(values[k].text, m_Params[k].text))
            sendable = false;
    if (!sendable) {
        refused = true;
        m_LastError = L"SQL refused: a text holds a character that cannot be sent (NUL, a lone surrogate "
                      L"or a code above U+10FFFF)";
        SDBApp::LogErr(IDConnect() + L" " + m_LastError);
        m_Params.clear();
        return SQL_ERROR;
    }
    SQLFreeStmt(m_hStmt, SQL_RESET_PARAMS);
    for (size_t k = 0; k < values.size(); ++k) {
        const SDBValue& v = values[k];
        Param& p = m_Params[k];
        const auto num = static_cast<SQLUSMALLINT>(k + 1);
        SQLRETURN b = SQL_SUCCESS;
        switch (v.kind) {
        case SDBValue::kInt:
            p.i32 = static_cast<int32_t>(v.i);
            b = SQLBindParameter(m_hStmt, num, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &p.i32, 0, nullptr);
            break;
        case SDBValue::kBigInt:
            p.i64 = v.i;
            b = SQLBindParameter(m_hStmt, num, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.i64, 0, nullptr);
            break;
        case SDBValue::kDouble:
            p.d = v.d;
            b = SQLBindParameter(m_hStmt, num, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p.d, 0, nullptr);
            break;
        case SDBValue::kText:
            p.ind = static_cast<SQLLEN>(p.text.size() * 2);
            if (p.text.empty())
                p.text.push_back(u'\0');
            b = SQLBindParameter(m_hStmt, num, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                 std::max<SQLULEN>(1, p.text.size()), 0, p.text.data(),
                                 static_cast<SQLLEN>(p.text.size() * 2), &p.ind);
            break;
        case SDBValue::kTime:
            p.ts = v.ts;
            b = SQLBindParameter(m_hStmt, num, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &p.ts,
                                 sizeof p.ts, nullptr);
            break;
        case SDBValue::kBinary:
            p.bytes = v.bytes;
            p.ind = static_cast<SQLLEN>(p.bytes.size());
            if (p.bytes.empty())
                p.bytes.push_back(0);
            b = SQLBindParameter(m_hStmt, num, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY,
                                 std::max<SQLULEN>(1, p.bytes.size()), 0, p.bytes.data(),
                                 static_cast<SQLLEN>(p.bytes.size()), &p.ind);
            break;
        }
        if (!SQL_SUCCEEDED(b))
            return b;
    }
    // A break from now on finds the call under way and cancels it; one before it refuses it.
    DriverCall call(*this);
    if (StatementsBroken()) {
        refused = true;
        m_LastError = L"Error SDBConnect::ExecText - the statement was not run: the work was broken off";
        return SQL_ERROR;
    }
    return SQLExecDirectW(m_hStmt, reinterpret_cast<SQLWCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
}
