// The parts of a connection that need no server: the server text, the connection string and
// its quoting, what counts as a lost connection, the statement queue and the lock.
#include "dbtest/DbTestSupport.h"

#include "sql/SDBConnect.h"

#include <gtest/gtest.h>

#include <thread>

using dbtest::LogApp;

TEST(Connect, ServerTextGivesHostAndPort)
{
    struct Case
    {
        const wchar_t* server;
        const wchar_t* host;
        const wchar_t* port;
    };
    const Case cases[] = {
        {L"db1:5433", L"db1", L"5433"},
        {L"[fd00::5]:6000", L"fd00::5", L"6000"},
        {L"fd00::5", L"fd00::5", L"5432"},
        {L"127.0.0.1", L"127.0.0.1", L"5432"},
    };
    for (const auto& c : cases) {
        DBString host, port;
        SDBConnect::SplitServer(c.server, host, port);
        EXPECT_EQ(host, c.host) << DBString(c.server).ToStr();
        EXPECT_EQ(port, c.port) << DBString(c.server).ToStr();
    }
}

TEST(Connect, ConnectionStringQuotesThePasswordAndRefusesWhatWouldChangeKeys)
{
    DBString out, forLog, reason;
    ASSERT_TRUE(SDBConnect::BuildConnectString(L"db1:5433", L"quillon", L"s3cr;et}x", L"tavrserver",
                                               L"PostgreSQL Unicode", true, out, forLog, reason));
    EXPECT_EQ(out, L"Driver={PostgreSQL Unicode};Server=db1;Port=5433;Database=tavrserver;Uid=quillon;"
                   L"Pwd={s3cr;et}}x};UseDeclareFetch=1;Fetch=4096;");
    // The log line never carries the password.
    EXPECT_EQ(forLog, L"Driver={PostgreSQL Unicode};Server=db1;Port=5433;Database=tavrserver;Uid=quillon;"
                      L"UseDeclareFetch=1;Fetch=4096;");

    // An empty server: no Server and Port; an empty database: postgres; MS SQL Server gets
    // no options of the PostgreSQL driver.
    ASSERT_TRUE(SDBConnect::BuildConnectString(L"", L"u", L"p", L"", L"ODBC Driver 17 for SQL Server", false, out,
                                               forLog, reason));
    EXPECT_EQ(out, L"Driver={ODBC Driver 17 for SQL Server};Database=postgres;Uid=u;Pwd={p};");

    struct Bad
    {
        const wchar_t *server, *user, *password, *database, *driver, *reason;
    };
    const Bad bad[] = {
        {L"db1;Port=1", L"u", L"p", L"d", L"PostgreSQL Unicode", L"bad server name"},
        {L"db1:54x", L"u", L"p", L"d", L"PostgreSQL Unicode", L"bad port"},
        {L"db1:70000", L"u", L"p", L"d", L"PostgreSQL Unicode", L"bad port"},
        {L"db1", L"u;Pwd=x", L"p", L"d", L"PostgreSQL Unicode", L"bad user name"},
        {L"db1", L"u}", L"p", L"d", L"PostgreSQL Unicode", L"bad user name"},
        {L"db1", L"u", L"p", L"d;Uid=x", L"PostgreSQL Unicode", L"bad database name"},
        {L"db1", L"u", L"p", L"d", L"Evil};Driver={X", L"bad driver name"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(SDBConnect::BuildConnectString(b.server, b.user, b.password, b.database, b.driver, true, out,
                                                    forLog, reason));
        EXPECT_EQ(reason, b.reason);
    }
    // A password that cannot be sent, and one too long for the driver's buffer.
    DBString lone(L"x");
    lone.push_back(static_cast<wchar_t>(0xD800));
    EXPECT_FALSE(
        SDBConnect::BuildConnectString(L"db1", L"u", lone, L"d", L"PostgreSQL Unicode", true, out, forLog, reason));
    EXPECT_EQ(reason, L"bad password");
    EXPECT_FALSE(SDBConnect::BuildConnectString(L"db1", L"u", DBString(1000, L'p'), L"d", L"PostgreSQL Unicode", true,
                                                out, forLog, reason));
    EXPECT_EQ(reason, L"connection string too long");
}

TEST(Connect, LostConnectionStates)
{
    for (const wchar_t* s : {L"08S01", L"08001", L"08006", L"57P01", L"57P02", L"57P03"})
        EXPECT_TRUE(SDBConnect::IsLostState(s)) << DBString(s).ToStr();
    // An ordinary error is not a lost connection (HY000 counts only on a dead connection).
    for (const wchar_t* s : {L"HY000", L"42601", L"23505", L"22P02", L"57014"})
        EXPECT_FALSE(SDBConnect::IsLostState(s)) << DBString(s).ToStr();
}

TEST(Connect, IdentifierAndIdentificationText)
{
    SDBConnect c0(0), c1(1);
    EXPECT_TRUE(c0.Ident().IsNul());
    EXPECT_EQ(c1.Ident().Bytes()[0], 1);
    EXPECT_EQ(c0.IDConnect(), L"DBConnect 00000000000000000000000000000000 :");
    EXPECT_FALSE(c0.IsOpen());
}

TEST(Connect, QueueDropsTheOldestBeyondItsCapacity)
{
    LogApp app(true);
    SQLQueue q(3);
    for (int i = 0; i < 4; ++i) {
        DBString t;
        t.Format(L"update T set N=%d", i);
        q.Put(t);
    }
    EXPECT_EQ(q.Size(), 4u);  // capacity + 1
    EXPECT_TRUE(app.Lines().empty());
    q.Put(DBString(L"update T set N=4"));
    EXPECT_EQ(q.Size(), 4u);
    const auto lines = app.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"SQL queue > 3");
    EXPECT_EQ(lines[1], L"update T set N=0");
    SDBText first;
    q.Read(first);
    EXPECT_EQ(first.Literal(), L"update T set N=1");
    q.Clear();
    EXPECT_EQ(q.Size(), 0u);
}

TEST(Connect, WithoutARunningExecutorNothingIsQueued)
{
    SDBConnect c(0);
    EXPECT_FALSE(c.PutForExecute(DBString(L"update T set N=1")));
    EXPECT_EQ(c.QueueSize(), 0u);
}

TEST(Connect, LockWithAResultFlagGivesUpAndNamesBothSides)
{
    LogApp app(true);
    SDBConnect c(0);
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        c.Lock(L"Holder", 5, nullptr);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.Unlock();
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    bool ok = true;
    EXPECT_FALSE(c.Lock(L"Caller", 0, &ok));
    EXPECT_FALSE(ok);
    release = true;
    holder.join();
    EXPECT_TRUE(app.Saw(L": Caller act:Holder - lock during 0 sec skip operation"));
    // The same thread may take it again and again.
    EXPECT_TRUE(c.Lock(L"Again", 1, &ok));
    EXPECT_TRUE(c.Lock(L"Again", 1, &ok));
    c.Unlock();
    c.Unlock();
}
