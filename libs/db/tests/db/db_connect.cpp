// Connections to a real PostgreSQL through unixODBC and psqlODBC: opening with quoted
// passwords, the session set-up, failures that say why, the reopen after a terminated
// session or a restarted server, the executor thread and two connections side by side.
#include "dbtest/DbTestSupport.h"
#include "support/LaterPort.h"

#include "sql/SDBOper.h"
#include "tables/UserB.h"
#include "seed/Schema.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace dbtest;

namespace {

// select <expression>: one text column read as text.
class ValueQuery : public SDBOper
{
public:
    ValueQuery(SDBConnect* c, const wchar_t* expression) : SDBOper(L"", c), m_Value(L"", expression, SQL_VARCHAR, 255)
    {}
    SDBField* allField(int i) override { return i == 0 ? &m_Value : nullptr; }
    // The value of the first row, or "<none>".
    DBString Read()
    {
        if (!InitSel() || !GetSel())
            return L"<none>";
        Cancel();
        return m_Value;
    }
    SDBStringV m_Value;
};

// Times of a list of values, in their order: as the driver converts a timestamp, or sent as
// text by the server and read by the layer.
class StampQuery : public SDBOper
{
public:
    StampQuery(SDBConnect* c, const wchar_t* values, bool asText)
        : SDBOper(values, c), m_N(L"v", L"n"), m_T(L"v", L"t")
    {
        m_bDatesAsText = asText;
    }
    SDBField* allField(int i) override
    {
        if (i == 0)
            return &m_N;
        return i == 1 ? &m_T : nullptr;
    }
    void order() override { *this << L" order by v.n"; }
    SDBInt m_N;
    SDBDate m_T;
};

// A PostgreSQL of the test's own (the restart must not disturb other tests).
class PrivateServer
{
public:
    PrivateServer()
    {
        char tmpl[] = "/tmp/tavr-pg-own.XXXXXX";
        m_Dir = mkdtemp(tmpl);
        m_Port = std::to_string(tavrtest::PortForLater());
        Run("start");
    }
    ~PrivateServer()
    {
        Run("stop");
        std::string cmd = "rm -rf '" + m_Dir + "'";
        (void)std::system(cmd.c_str());
    }
    void Run(const std::string& what)
    {
        const std::string cmd = "TAVR_PG_DIR='" + m_Dir + "' TAVR_PG_PORT=" + m_Port + " '" TAVR_SOURCE_DIR
                                "/scripts/pg-test' " + what + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    std::string Password() const
    {
        FILE* f = fopen((m_Dir + "/pg.env").c_str(), "r");
        char line[512];
        std::string pw;
        while (f && fgets(line, sizeof line, f)) {
            std::string l(line);
            if (l.rfind("TAVR_PG_PASSWORD=", 0) == 0)
                pw = l.substr(17, l.size() - 18);
        }
        if (f)
            fclose(f);
        return pw;
    }
    bool Open(SDBConnect& c)
    {
        return c.Open(DBString("127.0.0.1:" + m_Port).c_str(), L"postgres", DBString(Password()).c_str(), L"Quillon",
                      L"test\\tester", L"postgres", L"PostgreSQL Unicode");
    }

    std::string m_Dir, m_Port;
};

}  // namespace

TEST(DbConnect, OpensWithAPasswordHoldingSemicolonAndBraceAndSetsTheSessionUp)
{
    LogApp app(true);
    TestDatabase db;
    const PgServer& pg = PgServer::Get();
    ASSERT_NE(pg.password.find(';'), std::string::npos);
    ASSERT_NE(pg.password.find('}'), std::string::npos);
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, db.Name()));
    EXPECT_TRUE(c.IsOpen());
    EXPECT_FALSE(c.Ident().IsNul());
    ValueQuery app_name(&c, L"current_setting('application_name')");
    EXPECT_EQ(app_name.Read(), L"Quillon: " + c.Ident().ToString());
    ValueQuery scs(&c, L"current_setting('standard_conforming_strings')");
    EXPECT_EQ(scs.Read(), L"on");
    ValueQuery dbname(&c, L"current_database()");
    EXPECT_EQ(dbname.Read(), db.WName());
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(c.Ident().IsNul());
}

// Times a query reads as the server's text come out as the driver gives them when it
// converts the timestamp itself: fractions, the first and the last years, before Christ,
// both infinities and no value.
TEST(DbConnect, TimesReadAsTextAreTheDriversTimes)
{
    LogApp app(true);
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, "postgres"));
    const wchar_t* values =
        L"(values (1, timestamp '2024-01-01 10:00:00'), (2, timestamp '2024-12-31 23:59:59.5'), "
        L"(3, timestamp '2024-06-30 08:07:06.123456'), (4, timestamp '1900-01-01 00:00:00'), "
        L"(5, timestamp '0001-01-01 00:00:00'), (6, timestamp '0044-03-15 10:00:00 BC'), "
        L"(7, timestamp 'infinity'), (8, timestamp '-infinity'), (9, null::timestamp), "
        L"(10, timestamp '2024-03-31 02:30:00')) as v(n, t)";
    StampQuery driver(&c, values, false);
    StampQuery text(&c, values, true);
    struct Row
    {
        SQLLEN ind;
        SQL_TIMESTAMP_STRUCT parts;
        std::time_t time;
    };
    std::vector<Row> expected;
    ASSERT_TRUE(driver.InitSel());
    while (driver.GetSel())
        expected.push_back({driver.m_T.Indicator(), driver.m_T.Stamp(), static_cast<DBTime>(driver.m_T).GetTime()});
    ASSERT_EQ(expected.size(), 10u);
    ASSERT_TRUE(text.InitSel());
    EXPECT_TRUE(text.GetSQL().Find(L"(v.t)::text") >= 0) << text.GetSQL().ToStr();
    for (const Row& r : expected) {
        const SQLLEN ind = r.ind;
        const SQL_TIMESTAMP_STRUCT& e = r.parts;
        ASSERT_TRUE(text.GetSel());
        SCOPED_TRACE(static_cast<int>(text.m_N));
        EXPECT_EQ(text.m_T.Indicator() > 0, ind > 0);
        if (ind <= 0)
            continue;
        EXPECT_EQ(StampText(text.m_T.Stamp()), StampText(e));
        EXPECT_EQ(static_cast<DBTime>(text.m_T).GetTime(), r.time);
    }
    EXPECT_FALSE(text.GetSel());
}

TEST(DbConnect, EmptyDatabaseNameOpensPostgres)
{
    LogApp app(true);
    const PgServer& pg = PgServer::Get();
    SDBConnect c(0);
    ASSERT_TRUE(c.Open(pg.Server().c_str(), DBString(pg.user).c_str(), DBString(pg.password).c_str(), L"Quillon",
                       L"ws", nullptr, L"PostgreSQL Unicode"));
    ValueQuery dbname(&c, L"current_database()");
    EXPECT_EQ(dbname.Read(), L"postgres");
}

TEST(DbConnect, NonAsciiAndHostilePasswordsOfOtherRoles)
{
    LogApp app(true);
    TestDatabase db;
    const PgServer& pg = PgServer::Get();
    const std::string role = db.Name() + "_r";
    // Cyrillic, a quote, a semicolon, braces, an equals sign and a key that would follow.
    const std::string password = "\xD0\xBF\xD0\xB0\xD1\x80'\xD0\xBE;}{=Uid=postgres;";
    std::string quoted;
    for (char ch : password)
        quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    pg.Psql(db.Name(), "create role " + role + " login password '" + quoted + "'");
    SDBConnect c(0);
    EXPECT_TRUE(c.Open(pg.Server().c_str(), DBString(role).c_str(), DBString(password).c_str(), L"Quillon", L"ws",
                       db.WName().c_str(), L"PostgreSQL Unicode"));
    ValueQuery who(&c, L"current_user");
    EXPECT_EQ(who.Read(), DBString(role));
    c.Close();
    pg.Psql(db.Name(), "drop role " + role);
}

TEST(DbConnect, WrongPasswordFailsWithDiagnosticsAndNoPasswordInTheLog)
{
    LogApp app(true);
    const PgServer& pg = PgServer::Get();
    SDBConnect c(0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.Open(pg.Server().c_str(), DBString(pg.user).c_str(), L"wrong;pass}word", L"Quillon", L"ws",
                        L"postgres", L"PostgreSQL Unicode"));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(app.Saw(L"08001"));
    EXPECT_TRUE(app.Saw(L"Begin reopen DBConnect"));
    EXPECT_TRUE(app.Saw(L" failure"));
    for (const auto& l : app.Lines())
        EXPECT_EQ(l.find(L"wrong;pass"), std::wstring::npos);
    EXPECT_TRUE(app.Saw(L"Uid=postgres;UseDeclareFetch=1;Fetch=4096; - Quillon: "));
    // A statement on it fails cleanly.
    ValueQuery q(&c, L"1");
    EXPECT_EQ(q.Read(), L"<none>");
}

TEST(DbConnect, ValuesThatWouldChangeTheConnectionStringAreRefused)
{
    LogApp app(true);
    const PgServer& pg = PgServer::Get();
    SDBConnect c(0);
    EXPECT_FALSE(c.Open(pg.Server().c_str(), L"postgres;Pwd=x", DBString(pg.password).c_str(), L"Quillon", L"ws",
                        L"postgres", L"PostgreSQL Unicode"));
    EXPECT_EQ(c.LastError(), L"Error SDBConnect::Open - bad user name");
    EXPECT_FALSE(c.Open((pg.Server() + L";Database=x").c_str(), L"postgres", DBString(pg.password).c_str(),
                        L"Quillon", L"ws", L"postgres", L"PostgreSQL Unicode"));
    EXPECT_FALSE(c.IsOpen());
}

TEST(DbConnect, AFailingSetUpStatementIsAFailedOpen)
{
    LogApp app(true);
    DBString appName = L"Quillon";
    appName.push_back(static_cast<wchar_t>(0xDC00));  // cannot be sent: the set-up is refused
    SDBConnect c(0);
    EXPECT_FALSE(OpenConnect(c, "postgres", appName.c_str()));
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(app.Saw(L"Error SDBConnect::Open - the session could not be set up"));
}

TEST(DbConnect, ATerminatedSessionIsReopenedAndTheStatementRunsAgain)
{
    LogApp app(true);
    TestDatabase db;
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, db.Name()));
    const DBString before = c.Ident().ToString();
    PgServer::Get().Psql(db.Name(), "select pg_terminate_backend(pid) from pg_stat_activity where application_name = "
                                    "'Quillon: " + before.ToStr() + "'");
    ValueQuery q(&c, L"'alive'");
    EXPECT_EQ(q.Read(), L"alive");
    EXPECT_TRUE(c.IsOpen());
    EXPECT_NE(c.Ident().ToString(), before);
    EXPECT_TRUE(app.Saw((L"Begin reopen DBConnect " + before).c_str()));
    EXPECT_TRUE(app.Saw((L"End   reopen DBConnect " + before + L"->" + c.Ident().ToString() + L" success").c_str()));
    EXPECT_TRUE(app.Saw(L"Successful re-execution of SQL"));
}

namespace {

// A database that stops taking sessions, and the connection's own session ended (as an
// administrator takes a database out of service), then taken back into service.
struct Outage
{
    Outage(const TestDatabase& db, SDBConnect& c) : m_Db(db.Name())
    {
        Allow(false);
        const std::string n = PgServer::Get().Psql(
            "postgres", "select count(pg_terminate_backend(pid)) from pg_stat_activity where application_name = "
                        "'Quillon: " + c.Ident().ToString().ToStr() + "'");
        EXPECT_EQ(n, "1\n");
    }
    ~Outage() { End(); }
    void End()
    {
        if (m_On)
            Allow(true);
    }
    void Allow(bool on)
    {
        PgServer::Get().Psql("postgres", "alter database " + m_Db + " allow_connections " + (on ? "true" : "false"));
        m_On = !on;
    }
    std::string m_Db;
    bool m_On = false;
};

}  // namespace

// The database goes away and comes back: every statement in between fails with the cause
// of its own attempt, and the first statement once the database is back runs on a reopened
// session, as does the first statement queued for the executor.
TEST(DbConnect, AfterAnOutageTheFirstStatementRunsAndEachFailureCarriesItsOwnCause)
{
    LogApp app(true);
    TestDatabase db;
    PgServer::Get().Psql(db.Name(), "create table queued (v int)");
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, db.Name()));
    ValueQuery before(&c, L"'before'");
    ASSERT_EQ(before.Read(), L"before");
    {
        Outage outage(db, c);
        // The session is gone and a new one refused: both causes, in that order.
        ValueQuery during(&c, L"'during'");
        EXPECT_EQ(during.Read(), L"<none>");
        EXPECT_TRUE(during.SelFailed());
        EXPECT_FALSE(c.IsOpen());
        const DBString first = c.LastError();
        EXPECT_TRUE(first.find(L"57P01") == 0 || first.find(L"08") == 0) << first.ToStr();
        EXPECT_NE(first.find(L"not currently accepting connections"), DBString::npos) << first.ToStr();
        // Still refused: this attempt's cause alone, not the lost session's once more.
        ValueQuery again(&c, L"'again'");
        EXPECT_EQ(again.Read(), L"<none>");
        const DBString second = c.LastError();
        EXPECT_NE(second.find(L"not currently accepting connections"), DBString::npos) << second.ToStr();
        EXPECT_EQ(second.find(L"57P01"), DBString::npos) << second.ToStr();
        outage.End();
        app.ClearLines();
        ValueQuery after(&c, L"'after'");
        EXPECT_EQ(after.Read(), L"after");
        EXPECT_FALSE(after.SelFailed());
        EXPECT_TRUE(c.IsOpen());
        EXPECT_TRUE(app.Saw(L" success"));
    }
    // The executor: a statement queued while the database is away is lost with its session
    // (logged); the first one queued once it is back runs.
    ASSERT_TRUE(c.Start());
    {
        Outage outage(db, c);
        c.PutForExecute(DBString(L"insert into queued values (1)"));
        for (int wait = 0; wait < 200 && c.QueueSize() > 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        outage.End();
        c.PutForExecute(DBString(L"insert into queued values (2)"));
        std::string rows;
        for (int wait = 0; wait < 200; ++wait) {
            rows = PgServer::Get().Psql(db.Name(), "select string_agg(v::text, ',') from queued");
            if (rows == "2\n")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(rows, "2\n");
    }
    c.Stop();
}

TEST(DbConnect, RestartedServerIsReachedAgainAndAStoppedOneFailsAtOnce)
{
    LogApp app(true);
    PrivateServer server;
    SDBConnect c(0);
    ASSERT_TRUE(server.Open(c));
    ValueQuery q(&c, L"'before'");
    EXPECT_EQ(q.Read(), L"before");
    server.Run("restart");
    ValueQuery q2(&c, L"'after'");
    EXPECT_EQ(q2.Read(), L"after");
    server.Run("stop");
    const auto t0 = std::chrono::steady_clock::now();
    ValueQuery q3(&c, L"'gone'");
    EXPECT_EQ(q3.Read(), L"<none>");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_FALSE(c.LastError().empty());
    EXPECT_TRUE(app.Saw(L" failure"));
    // Connections refused while it is down; the first statement once it is up again runs.
    ValueQuery q4(&c, L"'refused'");
    EXPECT_EQ(q4.Read(), L"<none>");
    EXPECT_EQ(c.LastError().find(L"08001"), 0u) << c.LastError().ToStr();
    server.Run("restart");
    ValueQuery q5(&c, L"'back'");
    EXPECT_EQ(q5.Read(), L"back");
}

TEST(DbConnect, ExecutorRunsQueuedWritesInOrder)
{
    LogApp app(true);
    TestDatabase db;
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, db.Name()));
    ASSERT_TRUE(TAVRCloud::CreateReportSchema(&c));
    {
        TAVRCloud::ConnUserB row(&c, nullptr);
        row.CodUser = 0;
        row.UDPPort = 100;
        row.Flags = 1;
        ASSERT_TRUE(row.Put());
    }
    const std::string id = PgServer::Get().Psql(db.Name(), "select CodConnUser from ConnUser");
    TAVRCloud::ConnUserA base;
    base.CodConnUser = std::stoi(id);
    base.UDPPort = 100;
    base.Flags = 1;
    TAVRCloud::ConnUserB status(&c, nullptr);
    status.SaveStatus(base);
    // A row equal to the baseline writes nothing and succeeds.
    EXPECT_TRUE(status.UpdateStatus(base));
    EXPECT_EQ(c.QueueSize(), 0u);
    // Before the executor runs, nothing is queued and the change stays marked.
    TAVRCloud::ConnUserA changed = base;
    changed.UDPPort = 5000;
    EXPECT_FALSE(status.UpdateStatus(changed));
    EXPECT_EQ(c.QueueSize(), 0u);
    ASSERT_TRUE(c.Start());
    EXPECT_TRUE(status.UpdateStatus(changed));
    EXPECT_EQ(status.GetSQL(),
              L"update ConnUser set UDPPort=5000 where ConnUser.CodConnUser=" + DBString(id.substr(0, id.size() - 1)));
    changed.Flags = 3;
    EXPECT_TRUE(status.UpdateStatus(changed));
    // The second write carries both changes since the baseline.
    EXPECT_NE(status.GetSQL().find(L"Flags=3"), std::wstring::npos);
    EXPECT_NE(status.GetSQL().find(L"UDPPort=5000"), std::wstring::npos);
    for (int i = 0; i < 30; ++i) {
        c.PutForExecute(DBString().Format(L"update ConnUser set NumInterface=%d", i));
    }
    std::string now;
    for (int wait = 0; wait < 600; ++wait) {
        now = PgServer::Get().Psql(db.Name(), "select UDPPort, Flags, NumInterface from ConnUser");
        if (now == "5000|3|29\n")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(now, "5000|3|29\n");
    c.Stop();
    EXPECT_FALSE(c.IsRunning());
}

TEST(DbConnect, TwoConnectionsHoldTwoSelectsAndASecondSelectEndsTheFirst)
{
    LogApp app(true);
    TestDatabase db;
    SDBConnect c0(0), c1(1);
    ASSERT_TRUE(OpenConnect(c0, db.Name()));
    ASSERT_TRUE(OpenConnect(c1, db.Name()));
    ValueQuery a(&c0, L"g::text");
    class Series : public ValueQuery
    {
    public:
        using ValueQuery::ValueQuery;
        DBString table() override { return L"generate_series(1,5) g"; }
    };
    Series s0(&c0, L"g::text"), s1(&c1, L"g::text");
    ASSERT_TRUE(s0.InitSel());
    ASSERT_TRUE(s0.GetSel());
    EXPECT_EQ(static_cast<DBString>(s0.m_Value), L"1");
    // Another connection does not disturb it.
    ASSERT_TRUE(s1.InitSel());
    int n1 = 0;
    while (s1.GetSel())
        ++n1;
    EXPECT_EQ(n1, 5);
    ASSERT_TRUE(s0.GetSel());
    EXPECT_EQ(static_cast<DBString>(s0.m_Value), L"2");
    // A second select on the same connection ends the first, which then reads no more.
    Series other(&c0, L"(g*10)::text");
    ASSERT_TRUE(other.InitSel());
    EXPECT_FALSE(s0.GetSel());
    EXPECT_TRUE(s0.SelFailed());
    ASSERT_TRUE(other.GetSel());
    EXPECT_EQ(static_cast<DBString>(other.m_Value), L"10");
    // ...and its late Cancel does not close the newer cursor.
    s0.Cancel();
    ASSERT_TRUE(other.GetSel());
    EXPECT_EQ(static_cast<DBString>(other.m_Value), L"20");
}

namespace {

// Whether the connection's session is in a pg_sleep on the server (in a statement, or in the
// fetch of a cursor's later block, whose text is the fetch's).
bool Sleeps(const TestDatabase& db, SDBConnect& c)
{
    const std::string n = PgServer::Get().Psql(
        db.Name(), "select count(*) from pg_stat_activity where wait_event = 'PgSleep' and application_name = 'Quillon: " +
                       c.Ident().ToString().ToStr() + "'");
    return n == "1\n";
}

}  // namespace

// A person's break while the database is slow: the query stalled in its execution, or in a
// later block the read-ahead is fetching, ends at once with the select failed, a statement
// after the break is refused without reaching the server, and once resumed the same session
// (not a reopened one) runs statements again; the cancel the break made is no error in the
// log. A stalled query held the report for as long as the database took.
TEST(DbConnect, ABreakEndsAStalledQueryAndRefusesTheNextUntilResumed)
{
    LogApp app(true);
    TestDatabase db;
    struct Case
    {
        const char* name;
        const wchar_t* value;
        const wchar_t* table;
        int rowsBefore;  // rows read before the stall
    };
    class Stalled : public ValueQuery
    {
    public:
        Stalled(SDBConnect* c, const wchar_t* value, const wchar_t* table) : ValueQuery(c, value), m_Table(table) {}
        DBString table() override { return m_Table; }
        DBString m_Table;
    };
    for (const Case k : {Case{"in its execution", L"pg_sleep(600)::text", L"generate_series(1,1) g", 0},
                         Case{"in a later block", L"case when g = 30000 then pg_sleep(600)::text else g::text end",
                              L"generate_series(1,40000) g", 29999}}) {
        SDBConnect c(0);
        ASSERT_TRUE(OpenConnect(c, db.Name())) << k.name;
        const DBString ident = c.Ident().ToString();
        Stalled q(&c, k.value, k.table);
        std::promise<int> rows;
        std::future<int> read = rows.get_future();
        std::thread reader([&] {
            int n = 0;
            if (q.InitSel())
                while (q.GetSel())
                    ++n;
            rows.set_value(n);
        });
        bool stalled = false;
        for (int i = 0; i < 600 && !stalled; ++i) {
            stalled = Sleeps(db, c);
            if (!stalled)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(stalled) << k.name;
        app.ClearLines();
        c.BreakStatements();
        // Bounded by far less than the stall: a break that did not reach the server fails here.
        const bool ended = read.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
        EXPECT_TRUE(ended) << k.name << ": the stalled query was not broken off";
        if (!ended) {
            PgServer::Get().Psql(db.Name(), "select pg_cancel_backend(pid) from pg_stat_activity where application_name = "
                                            "'Quillon: " + ident.ToStr() + "'");
        }
        reader.join();
        EXPECT_LE(read.get(), k.rowsBefore) << k.name;
        EXPECT_TRUE(q.SelFailed()) << k.name;
        // The statement our own break cancelled is no error of the database's.
        for (const DBString& e : app.Errors())
            EXPECT_EQ(e.find(L"57014"), DBString::npos) << k.name << ": " << e.ToStr();
        EXPECT_FALSE(Sleeps(db, c)) << k.name;
        // Broken: nothing more reaches the server.
        ValueQuery after(&c, L"'after the break'");
        EXPECT_EQ(after.Read(), L"<none>") << k.name;
        EXPECT_TRUE(c.StatementsBroken()) << k.name;
        c.ResumeStatements();
        ValueQuery again(&c, L"'alive'");
        EXPECT_EQ(again.Read(), L"alive") << k.name;
        EXPECT_EQ(c.Ident().ToString(), ident) << k.name << ": the session was reopened";
        c.Close();
    }
}

namespace {

// Polls a condition for up to a minute: true once it holds.
template <class F>
bool Until(F f)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!f()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool OpenAt(SDBConnect& c, const DBString& server)
{
    const PgServer& pg = PgServer::Get();
    return c.Open(server.c_str(), DBString(pg.user).c_str(), DBString(pg.password).c_str(), L"Quillon",
                  L"test\\tester", L"postgres", L"PostgreSQL Unicode");
}

}  // namespace

// A connect the server keeps waiting (it took the connection and says nothing): a person's
// break ends the wait at once, however long the login may take; no connect is tried until the
// work resumes; the connect given up is closed when the driver returns, also when its login
// comes through late (that session is never taken as the connection); then a connect to the
// real server opens. The break reached only a statement: the open waited out its timeout.
TEST(DbConnect, ABreakEndsAConnectTheServerKeepsWaitingAndTheConnectGivenUpIsClosedWhenItReturns)
{
    LogApp app(true);
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "the login comes through late" : "the server goes away");
        SDBConnect c(0);
        auto held = std::make_unique<HeldServer>();
        c.SetLoginTimeout(600);
        std::promise<bool> result;
        std::future<bool> opened = result.get_future();
        std::thread opener([&] { result.set_value(OpenAt(c, held->Server())); });
        EXPECT_TRUE(Until([&] { return c.Connecting() && held->Taken() == 1; }));
        c.BreakStatements();
        const bool ended = opened.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "the break did not end the connect's wait";
        if (!ended)
            held.reset();
        opener.join();
        EXPECT_FALSE(opened.get());
        EXPECT_FALSE(c.IsOpen());
        EXPECT_FALSE(c.Connecting());
        EXPECT_NE(c.LastError().find(L"broken off"), DBString::npos) << c.LastError().ToStr();
        if (!held)
            continue;
        EXPECT_EQ(c.AbandonedConnects(), 1u);
        // Broken: the next open does not reach the server.
        EXPECT_FALSE(c.Open());
        EXPECT_EQ(held->Taken(), 1);
        if (late) {
            held->Release();
            EXPECT_TRUE(Until([&] { return held->Ended() == 1; })) << "the late session was kept";
        } else {
            held.reset();
        }
        EXPECT_TRUE(Until([&] { return c.AbandonedConnects() == 0; }));
        EXPECT_EQ(app.Saw(L"its session is closed"), late);
        EXPECT_FALSE(c.IsOpen());
        c.ResumeStatements();
        ASSERT_TRUE(OpenConnect(c, "postgres"));
        ValueQuery q(&c, L"'after the break'");
        EXPECT_EQ(q.Read(), L"after the break");
        c.Close();
    }
}

// Without a break, a connect the server keeps waiting ends within its login timeout as a
// server that does not answer, whatever the driver does with the timeout.
TEST(DbConnect, AConnectTheServerKeepsWaitingEndsWithinItsTimeoutAsNoServer)
{
    LogApp app(true);
    SDBConnect c(0);
    HeldServer held;
    c.SetLoginTimeout(1);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(OpenAt(c, held.Server()));
    // Generous: the bound is a second and its grace, the test proves only that it holds.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    EXPECT_EQ(c.LastError().find(L"08001"), 0u) << c.LastError().ToStr();
    EXPECT_FALSE(c.IsOpen());
    EXPECT_FALSE(c.Connecting());
    EXPECT_GE(held.Taken(), 1);
}
