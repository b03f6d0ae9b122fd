// The reports and the journal on the seeded PostgreSQL when their database session is
// killed while they read (pg_terminate_backend): the read ends in a failure that carries
// the server's own cause, never in a report of part of the rows, and the next request
// reopens the session and reads everything again. Also: the appendix reports read the
// rows of many lifts in one select, with the file of the select per lift.
#include "support/ReportTestSupport.h"

#include "dbtest/DbTestSupport.h"
#include "support/EventsLock.h"

#include "QuillonStrings.h"
#include "report/Journal.h"

#include "text/StringTable.h"

#include "seed/Seed.h"

#include <wx/log.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <future>
#include <thread>

using namespace qtest;
using namespace TAVRCloud;

namespace {

const DBTime kBeg(2024, 1, 1, 0, 0, 0);
const DBTime kEnd(2024, 3, 31, 0, 0, 0);

// The report's rows, with the session of connection 0 killed once `after` rows were read.
class KillingRows : public rpt::EventRows
{
public:
    KillingRows(rpt::EventRows& rows, std::function<void()> kill, long after)
        : m_Rows(rows), m_Kill(std::move(kill)), m_After(after)
    {}
    void Plan(const std::vector<int32_t>& lifts) override { m_Rows.Plan(lifts); }
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override { return m_Rows.First(beg, lift, at); }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override { return m_Rows.Select(from, to, lift); }
    bool Next(EventA& row) override
    {
        if (++m_Read == m_After)
            m_Kill();
        return m_Rows.Next(row);
    }
    bool Failed() const override { return m_Rows.Failed(); }
    long m_Read = 0;

private:
    rpt::EventRows& m_Rows;
    std::function<void()> m_Kill;
    long m_After;
};

// Ends the server sessions on the database whose application name is like the pattern,
// as an administrator would; at least one must have been there. Only the sessions on this
// test's own database: other tests run their servers against the same cluster meanwhile.
void KillSessions(const std::string& database, const std::string& pattern)
{
    const std::string out = dbtest::PgServer::Get().Psql(
        database, "select count(*) from (select pg_terminate_backend(pid) from pg_stat_activity where "
                  "datname = current_database() and application_name like '" + pattern + "') k");
    EXPECT_NE(out, "0\n") << pattern;
}

// Appendix 1 over the lifts and the period (default faults, incidents) into a file; its text.
std::string Appendix1(rpt::EventRows& rows, const std::vector<CLiftB*>& lifts, const DBTime& endDate)
{
    RunFile f(lifts, kBeg, endDate);
    rpt::Pril1Options o;
    o.Faults = rpt::DefaultFaults();
    rpt::Pril1Work(f.R, rows, o);
    return f.Text();
}

// The journal of every lift over the period: whole, then with the session killed after
// ten rows of the select (a failure with a cause, fewer rows), then whole again.
void JournalBrokenThenWhole(QuillonCore& host, const std::function<void()>& kill)
{
    rpt::JournalQuery q;
    q.From = kBeg;
    q.To = kEnd + DBTimeSpan(0, 23, 59, 59);
    q.Session = 0xFFFFFFFFu;
    std::atomic<bool> abort{false};
    rpt::JournalRows all;
    DBString cause;
    ASSERT_EQ(rpt::JournalFetch(host, q, 0, abort, nullptr, all, &cause), rpt::fetchDone) << cause.ToStr();
    // More than the driver holds at a time (4096 rows).
    ASSERT_GT(all.size(), 5000u);
    {
        EventSelect s(host);
        s.m_From = q.From;
        s.m_To = q.To;
        s.m_AccessMask = q.Session;
        ASSERT_TRUE(s.InitSelRmt());
        long n = 0;
        while (s.GetSelRmt())
            if (++n == 10)
                kill();
        EXPECT_LT(n, static_cast<long>(all.size()));
        EXPECT_TRUE(s.RmtFailed());
        EXPECT_TRUE(s.FailCause().find(L"57P01") == 0 || s.FailCause().find(L"08") == 0) << s.FailCause().ToStr();
    }
    rpt::JournalRows whole;
    EXPECT_EQ(rpt::JournalFetch(host, q, 0, abort, nullptr, whole, &cause), rpt::fetchDone) << cause.ToStr();
    EXPECT_EQ(whole.size(), all.size());
}

// Each appendix report on the program's connections (or through the server in transit
// mode), one select per lift or not.
struct Case
{
    const char* name;
    std::function<void(rpt::Run&, bool perLift)> work;
};
std::vector<Case> AppendixCases(TestCore& core)
{
    return {
        {"appendix 1",
         [&core](rpt::Run& r, bool per) {
             rpt::Pril1Options o;
             o.Faults = rpt::DefaultFaults();
             rpt::Pril1Work(r, *rpt::Pril1Sql(core, true, per), o);
         }},
        {"appendix 1, absence",
         [&core](rpt::Run& r, bool per) {
             rpt::Pril1Options o;
             o.Faults[CSostDev::bitShaft] = true;
             o.Absence = true;
             rpt::Pril1Work(r, *rpt::Pril1Sql(core, false, per), o);
         }},
        {"appendix 2",
         [&core](rpt::Run& r, bool per) {
             rpt::Pril2Options o;
             o.Faults = rpt::DefaultFaults();
             rpt::Pril2Work(r, *rpt::Pril2Sql(core, per), o);
         }},
        {"appendix 3", [&core](rpt::Run& r, bool per) { rpt::Pril3Work(r, *rpt::Pril3Sql(core, per)); }},
        {"appendix 4",
         [&core](rpt::Run& r, bool per) { rpt::Pril4Work(r, *rpt::Pril4Sql(core, EventA::ConvNum(CSostDev::bitLB(5)), per)); }},
        {"appendix 5", [&core](rpt::Run& r, bool per) { rpt::Pril5Work(r, *rpt::Pril5Sql(core, per)); }},
        {"appendix 6", [&core](rpt::Run& r, bool per) { rpt::Pril6Work(r, *rpt::Pril6Sql(core, 1, per), 1); }},
    };
}

class DbLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Model = std::make_unique<ModelCore>(1);
        Core().SetPostgreSQL(true);
        m_Seed = &dbtest::SeededDatabase::Get("test");
        m_Model->Load(m_Seed->m_Data);
        ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL0, m_Seed->m_Name));
        ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL1, m_Seed->m_Name));
        Core().m_UserTeam = 1;
    }
    TestCore& Core() { return m_Model->Core(); }

    // The session of connection 0.
    void Kill() { KillSessions(m_Seed->m_Name, "Quillon: " + Core().m_SQL0.Ident().ToString().ToStr()); }
    // Both connections' sessions (a report's select may be split between them).
    void KillBoth()
    {
        Kill();
        KillSessions(m_Seed->m_Name, "Quillon: " + Core().m_SQL1.Ident().ToString().ToStr());
    }
    std::string Appendix1(rpt::EventRows& rows) { return ::Appendix1(rows, m_Model->Lifts(), kEnd); }

    std::vector<Case> Cases() { return AppendixCases(Core()); }

    const dbtest::SeededDatabase* m_Seed = nullptr;
    std::unique_ptr<ModelCore> m_Model;
};

}  // namespace

TEST_F(DbLoss, AReportWhoseSessionsAreKilledFailsWithTheServersCauseOrIsWholeAndTheNextRunIsWhole)
{
    auto whole = rpt::Pril1Sql(Core(), true);
    const std::string expected = Appendix1(*whole);
    ASSERT_NE(expected.find("$1;"), std::string::npos);
    // Killed at the first row, and deep into the select. Rows the driver had received
    // before the sessions ended are whole; what it had not makes the report fail. Either
    // way: the whole report or a failure that says why, never another report.
    for (long after : {1L, 5000L}) {
        SCOPED_TRACE(after);
        auto rows = rpt::Pril1Sql(Core(), true);
        KillingRows killing(*rows, [this] { KillBoth(); }, after);
        try {
            EXPECT_EQ(Appendix1(killing), expected);
        } catch (const rpt::ReadFailure& e) {
            // The driver's state and text: the server's end of the session, or the lost link.
            const DBString& c = e.Cause();
            EXPECT_TRUE(c.find(L"57P01 FATAL: terminating connection due to administrator command") == 0 ||
                        c.find(L"08") == 0)
                << c.ToStr();
            const DBString shown = rpt::ReadFailureText(IDS_DB_REPORT_FAILED, e.Cause());
            EXPECT_EQ(shown.find(DBString(_S_(IDS_DB_REPORT_FAILED))), 0u);
            EXPECT_EQ(shown.find(L"\\r\\n"), DBString::npos);
        }
        // The next report reopens the session and reads every row.
        auto again = rpt::Pril1Sql(Core(), true);
        EXPECT_EQ(Appendix1(*again), expected);
        EXPECT_TRUE(Core().m_SQL0.IsOpen());
    }
}

// A person's break while the database keeps the report waiting (another session holds the
// events table locked): the report's select ends at once instead of waiting for as long as the
// lock is held, and the next run, once the table is free again, is whole. The break reached only
// a request on the server's SQL channel; a select on a direct connection ran on.
TEST_F(DbLoss, ABreakEndsAReportWaitingOnTheDatabaseAndTheNextRunIsWhole)
{
    EventsLock lock(*m_Seed);
    ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL0, lock.Database()));
    ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL1, lock.Database()));
    auto whole = rpt::Pril1Sql(Core(), true);
    const std::string expected = Appendix1(*whole);
    ASSERT_NE(expected.find("$1;"), std::string::npos);
    {
        ASSERT_TRUE(lock.Hold());
        const std::string mine = EventsLock::Sessions(Core().m_SQL0, Core().m_SQL1);
        std::atomic<bool> abort{false};
        std::promise<void> done;
        std::future<void> ended = done.get_future();
        std::thread report([&] {
            RunFile f(m_Model->Lifts(), kBeg, kEnd);
            f.R.Abort = &abort;
            rpt::Pril1Options o;
            o.Faults = rpt::DefaultFaults();
            try {
                rpt::Pril1Work(f.R, *rpt::Pril1Sql(Core(), true), o);
            } catch (const rpt::ReadFailure&) {
            }
            done.set_value();
        });
        EXPECT_TRUE(lock.Until(mine + " and wait_event_type = 'Lock'")) << "the report did not wait on the locked table";
        // As the dialog's break does it.
        abort = true;
        Core().BreakRequests();
        EXPECT_TRUE(ended.wait_for(std::chrono::seconds(120)) == std::future_status::ready)
            << "the report waited on for the database";
        report.join();
        EXPECT_EQ(lock.Count(mine + " and state = 'active'"), "0\n");
        lock.Release();
    }
    // The next run, once the table is free, as the dialog's next Execute starts it.
    Core().ResumeRequests();
    auto again = rpt::Pril1Sql(Core(), true);
    EXPECT_EQ(Appendix1(*again), expected);
    Core().m_SQL0.Close();
    Core().m_SQL1.Close();
}

// The select that a report starts on connection 1 together with the one on connection 0
// (the second half of appendix 1's rows, appendix 6's faults) runs on a thread of its own:
// a session of connection 1 ended since its last statement is reopened there, and the
// report is the one read lift by lift.
TEST_F(DbLoss, AReportWhoseSecondSessionEndedBeforeItStartsReopensItAndIsWhole)
{
    for (const Case& c : Cases()) {
        if (c.name != std::string("appendix 1") && c.name != std::string("appendix 6"))
            continue;
        SCOPED_TRACE(c.name);
        RunFile per(m_Model->Lifts(), kBeg, kEnd);
        c.work(per.R, true);
        ASSERT_GT(per.R.Records, 0);
        const std::string before = Core().m_SQL1.Ident().ToString().ToStr();
        KillSessions(m_Seed->m_Name, "Quillon: " + before);
        RunFile one(m_Model->Lifts(), kBeg, kEnd);
        c.work(one.R, false);
        EXPECT_EQ(one.Text(), per.Text());
        EXPECT_TRUE(Core().m_SQL1.IsOpen());
        EXPECT_NE(Core().m_SQL1.Ident().ToString().ToStr(), before);
    }
}

TEST_F(DbLoss, AJournalWhoseSessionIsKilledIsMarkedBrokenWithTheCauseAndTheNextIsWhole)
{
    // Killed between two requests: the next select (the helper's first) reopens the
    // session and runs.
    Kill();
    JournalBrokenThenWhole(Core(), [this] { Kill(); });
}

TEST_F(DbLoss, EachAppendixReadsItsLiftsInOneSelectWithTheFileOfTheSelectPerLift)
{
    std::vector<CLiftB*> mixed = m_Model->Lifts();
    // Two lifts out of their codes' order: the lifts before, between and after are still
    // read together.
    std::swap(mixed[3], mixed[10]);
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases)
        for (bool inOrder : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (inOrder ? "" : ", lifts out of order"));
            const std::vector<CLiftB*> lifts = inOrder ? m_Model->Lifts() : mixed;
            RunFile per(lifts, kBeg, kEnd);
            const uint64_t s0 = Core().m_SQL0.Generation();
            c.work(per.R, true);
            const uint64_t perStatements = Core().m_SQL0.Generation() - s0;
            RunFile one(lifts, kBeg, kEnd);
            const uint64_t s1 = Core().m_SQL0.Generation();
            c.work(one.R, false);
            const uint64_t oneStatements = Core().m_SQL0.Generation() - s1;
            EXPECT_EQ(one.Text(), per.Text());
            EXPECT_EQ(one.R.Records, per.R.Records);
            EXPECT_GE(perStatements, lifts.size());
            // The look-back of every lift, then the period's rows: one select for lifts in
            // the order of their codes, four when two lifts are swapped.
            EXPECT_LE(oneStatements, inOrder ? 2u : 5u) << perStatements;
        }
}

namespace {

// The same in transit mode: the stand-in server's half runs the selects on its own
// sessions ("dispserver"), and those are killed.
class TransitLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Model = std::make_unique<ModelCore>(1);
        Core().SetPostgreSQL(true);
        m_Seed = &dbtest::SeededDatabase::Get("test");
        const dbtest::PgServer& pg = dbtest::PgServer::Get();
        m_Stand = std::make_unique<StandIn>();
        m_Stand->Sql().SetCanned(-1, 0);
        m_Stand->Sql().SetDatabase({pg.Server(), DBString(pg.user), DBString(pg.password), DBString(m_Seed->m_Name)});
        Entry(Core(), "Main", {"::1"}, m_Stand->Port());
        ASSERT_TRUE(Core().m_Cloud.Connect(0, L"oper", L"secret-7", L"Main"));
        m_Model->Load(m_Seed->m_Data);
        Core().m_UserTeam = 1;
        Core().m_Transit = true;
    }
    void TearDown() override
    {
        Core().m_Cloud.Disconnect();
        m_Stand.reset();
        m_Model.reset();
    }
    TestCore& Core() { return m_Model->Core(); }

    // The server half's sessions: the stand-in runs in this process; other tests' stand-ins
    // use the same database meanwhile.
    void Kill() { KillSessions(m_Seed->m_Name, "dispserver " + std::to_string(getpid()) + ":%"); }
    std::string Appendix1(rpt::EventRows& rows) { return ::Appendix1(rows, m_Model->Lifts(), DBTime(2024, 1, 20, 0, 0, 0)); }

    const dbtest::SeededDatabase* m_Seed = nullptr;
    std::unique_ptr<ModelCore> m_Model;
    std::unique_ptr<StandIn> m_Stand;
};

}  // namespace

TEST_F(TransitLoss, AReportAndAJournalWhoseServerSessionIsKilledFailWithItsCauseAndTheNextAreWhole)
{
    auto whole = rpt::Pril1Sql(Core(), true);
    const std::string expected = Appendix1(*whole);
    ASSERT_NE(expected.find("$1;"), std::string::npos);
    // Killed before the period's select (the server reopens its session and runs it), and
    // while its rows are read (the server's driver holds them all by then): the whole
    // report either way, or a failure that says why; never another report.
    for (long after : {1L, 20L}) {
        SCOPED_TRACE(after);
        auto rows = rpt::Pril1Sql(Core(), true);
        KillingRows killing(*rows, [this] { Kill(); }, after);
        bool made = false;
        std::string text;
        try {
            text = Appendix1(killing);
            made = true;
        } catch (const rpt::ReadFailure& e) {
            EXPECT_TRUE(e.Cause().find(L"57P01") == 0 || e.Cause().find(L"08") == 0) << e.Cause().ToStr();
        }
        if (made) {
            EXPECT_EQ(text, expected);
        }
        auto again = rpt::Pril1Sql(Core(), true);
        EXPECT_EQ(Appendix1(*again), expected);
    }

    JournalBrokenThenWhole(Core(), [this] { Kill(); });
}

// Through the server, each appendix writes the file the program's own connections write,
// those that read their lifts in one select reading it in two halves on the two SQL channels
// at once; on a link that loses, doubles and so reorders datagrams both ways the file is
// still that one, row for row, and both channels had a fetch out at once.
TEST_F(TransitLoss, EachAppendixReadsOnBothChannelsAtOnceAndWritesTheDirectFileOnALossyLinkToo)
{
    ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL0, m_Seed->m_Name));
    ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL1, m_Seed->m_Name));
    SendRemoteDisp& s = Core().m_Cloud.m_Sender;
    DBTime end(2024, 1, 6, 0, 0, 0);
    auto run = [&](const Case& c, bool transit) {
        Core().m_Transit = transit;
        s.ResumeRequests();
        RunFile f(m_Model->Lifts(), kBeg, end);
        c.work(f.R, false);
        return f.Text();
    };
    for (const Case& c : AppendixCases(Core())) {
        SCOPED_TRACE(c.name);
        const std::string direct = run(c, false);
        const int fetches = m_Stand->Sql().Answered(CMesDisp::askGetSel);
        EXPECT_EQ(run(c, true), direct);
        EXPECT_GT(m_Stand->Sql().Answered(CMesDisp::askGetSel), fetches) << "read through the server";
    }
    // A day of the lifts' events: some ninety fetches a channel, a fifth of them waiting
    // for the window's repeats.
    end = DBTime(2024, 1, 2, 0, 0, 0);
    const std::vector<Case> cases = AppendixCases(Core());
    const Case& first = cases.front();
    const std::string direct = run(first, false);
    ASSERT_NE(direct.find("$1;"), std::string::npos);
    m_Stand->Exec("fault loss=10 inloss=10 dup=10 indup=10 seed=11");
    EXPECT_EQ(run(first, true), direct);
    // Each half's fetches take seconds here: the two channels' overlap.
    EXPECT_EQ(s.MostInFlight(), 2);
    m_Stand->Exec("fault loss=0 inloss=0 dup=0 indup=0");
}

// A report through the server that stops part-way, while both halves of its select are read
// (each fetch late): the selects of both channels are cancelled, whether the person broke it
// off or a fetch was refused. Broken off, the run ends at once, well within one SQL wait, with
// the break as its cause and nothing in the error log; the next report is whole.
TEST_F(TransitLoss, AReportStoppedPartWayCancelsTheSelectsOfBothHalves)
{
    SendRemoteDisp& s = Core().m_Cloud.m_Sender;
    const std::string expected = Appendix1(*rpt::Pril1Sql(Core(), true));
    ASSERT_NE(expected.find("$1;"), std::string::npos);
    // A run that waited out a request would take a minute: the bounds below are far less.
    s.SetSQLWait(60000);
    for (bool broken : {true, false}) {
        SCOPED_TRACE(broken ? "broken off" : "a fetch refused");
        s.ResumeRequests();
        const std::string errors = Core().LogText("bad");
        m_Stand->Exec("sqlfault mode=late kind=3 ms=300 every=100");
        std::atomic<bool> done{false};
        std::optional<DBString> cause;
        std::thread run([&] {
            try {
                auto rows = rpt::Pril1Sql(Core(), true);
                Appendix1(*rows);
            } catch (const rpt::ReadFailure& e) {
                cause = e.Cause();
            }
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return s.MostInFlight() == 2; })) << "the halves were not read at once";
        if (broken)
            s.BreakRequests();
        else
            m_Stand->Exec("sqlfault mode=refuse kind=3");
        const bool ended = WaitFor([&] { return done.load(); }, 20000);
        if (!ended)
            s.BreakRequests();
        run.join();
        EXPECT_TRUE(ended) << "the run waited out a request";
        ASSERT_TRUE(cause.has_value()) << "the report was made whole";
        if (broken) {
            EXPECT_EQ(*cause, _S_(IDS_SQL_BROKEN)) << cause->ToStr();
            EXPECT_EQ(Core().LogText("bad"), errors) << "a break logged as an error";
        }
        // Sent without waiting for its answer when broken off: it may still be on its way.
        for (int channel : {0, 1})
            EXPECT_TRUE(WaitFor([&] { return !m_Stand->Sql().SelectOpen(channel); }))
                << "no end of the select on channel " << channel;
        m_Stand->Exec("sqlfault mode=none");
        s.ResumeRequests();
        EXPECT_EQ(Appendix1(*rpt::Pril1Sql(Core(), true)), expected);
    }
}

namespace {

// The toolkit's log, counted: what reaches it the operator sees as a box.
class CountingLog : public wxLog
{
public:
    CountingLog() : m_Old(wxLog::SetActiveTarget(this)) {}
    ~CountingLog() override { wxLog::SetActiveTarget(m_Old); }
    int m_Count = 0;

protected:
    void DoLogRecord(wxLogLevel, const wxString&, const wxLogRecordInfo&) override { ++m_Count; }

private:
    wxLog* m_Old;
};

// A database of the test's own with the seeded installation's rows: it is taken out of
// service (new sessions refused, the program's own ended) and back, which must not touch
// the databases other tests share.
class DbOutage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Model = std::make_unique<ModelCore>(1);
        Core().SetPostgreSQL(true);
        m_Seed = &dbtest::SeededDatabase::Get("test");
        m_Model->Load(m_Seed->m_Data);
        {
            SDBConnect fill(0);
            ASSERT_TRUE(dbtest::OpenConnect(fill, m_Db.Name(), L"seed"));
            ASSERT_TRUE(WriteSeed(m_Seed->m_Data, &fill));
        }
        Core().m_UserTeam = 1;
    }
    void TearDown() override
    {
        Allow(true);
        Core().m_Cloud.Disconnect();
        m_Stand.reset();
        m_Model.reset();
    }
    TestCore& Core() { return m_Model->Core(); }

    void Direct()
    {
        ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL0, m_Db.Name()));
        ASSERT_TRUE(dbtest::OpenConnect(Core().m_SQL1, m_Db.Name()));
    }
    void Transit()
    {
        const dbtest::PgServer& pg = dbtest::PgServer::Get();
        m_Stand = std::make_unique<StandIn>();
        m_Stand->Sql().SetCanned(-1, 0);
        m_Stand->Sql().SetDatabase({pg.Server(), DBString(pg.user), DBString(pg.password), m_Db.WName()});
        Entry(Core(), "Main", {"::1"}, m_Stand->Port());
        ASSERT_TRUE(Core().m_Cloud.Connect(0, L"oper", L"secret-7", L"Main"));
        // The stand-in's structure is not the seeded installation's.
        m_Model->Load(m_Seed->m_Data);
        Core().m_UserTeam = 1;
        Core().m_Transit = true;
    }
    void Allow(bool on)
    {
        dbtest::PgServer::Get().Psql("postgres",
                                     "alter database " + m_Db.Name() + " allow_connections " + (on ? "true" : "false"));
    }
    // Every session on the database ends (the program's, or the stand-in server's); asked
    // from another database, since this one may refuse new sessions by then.
    void KillAll()
    {
        const std::string n = dbtest::PgServer::Get().Psql(
            "postgres", "select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = '" +
                            m_Db.Name() + "'");
        EXPECT_NE(n, "0\n");
    }

    // The report's text, or the text its failure box shows.
    std::string Report(const DBTime& end = kEnd)
    {
        auto rows = rpt::Pril1Sql(Core(), true);
        try {
            return ::Appendix1(*rows, m_Model->Lifts(), end);
        } catch (const rpt::ReadFailure& e) {
            return "FAILED " + rpt::ReadFailureText(IDS_DB_REPORT_FAILED, e.Cause()).ToStr();
        }
    }

    const dbtest::SeededDatabase* m_Seed = nullptr;
    std::unique_ptr<ModelCore> m_Model;
    dbtest::TestDatabase m_Db;
    std::unique_ptr<StandIn> m_Stand;
};

bool Has(const std::string& text, unsigned short id)
{
    return text.find(_S_(id).ToStr()) != std::string::npos;
}

}  // namespace

// The database taken out of service while the program is connected, then back: the report
// asked meanwhile fails and says why in the operator's language, and the first one asked
// once the database is back is whole. Direct and in transit (the stand-in server's own
// sessions are the ones ended then).
TEST_F(DbOutage, TheFirstReportOnceTheDatabaseIsBackIsWholeAndEachFailureSaysWhy)
{
    for (bool transit : {false, true}) {
        SCOPED_TRACE(transit ? "transit" : "direct");
        if (transit)
            Transit();
        else
            Direct();
        const DBTime end = transit ? DBTime(2024, 1, 20, 0, 0, 0) : kEnd;
        const std::string whole = Report(end);
        ASSERT_EQ(whole.rfind("FAILED", 0), std::string::npos) << whole;
        ASSERT_NE(whole.find("$1;"), std::string::npos);

        Allow(false);
        KillAll();
        const std::string lost = Report(end);
        ASSERT_EQ(lost.rfind("FAILED", 0), 0u) << lost;
        EXPECT_TRUE(Has(lost, IDS_DB_REPORT_FAILED)) << lost;
        // The session was lost and no new one taken: both told, and the server's words.
        EXPECT_TRUE(Has(lost, IDS_DBC_LOST)) << lost;
        EXPECT_TRUE(Has(lost, IDS_DBC_NOT_ACCEPTING)) << lost;
        EXPECT_NE(lost.find("not currently accepting connections"), std::string::npos) << lost;

        // Still out of service: this request's own cause, not the lost session once more.
        const std::string refused = Report(end);
        ASSERT_EQ(refused.rfind("FAILED", 0), 0u) << refused;
        EXPECT_TRUE(Has(refused, IDS_DBC_NOT_ACCEPTING)) << refused;
        EXPECT_EQ(refused.find("57P01"), std::string::npos) << refused;

        Allow(true);
        EXPECT_EQ(Report(end), whole);
        Core().m_Cloud.Disconnect();
        Core().m_Transit = false;
        m_Stand.reset();
    }
}

// A session lost between two requests and reopened by the next one: the report is whole,
// and nothing reaches the operator as a failure (the error log keeps the server's words).
TEST_F(DbOutage, ASessionLostAndRestoredWithinARequestShowsNoFailure)
{
    Direct();
    const std::string whole = Report();
    CountingLog shown;
    KillAll();
    EXPECT_EQ(Report(), whole);
    EXPECT_EQ(shown.m_Count, 0);
    EXPECT_NE(Core().LogText("bad").find("57P01"), std::string::npos);
    EXPECT_TRUE(Core().InfoTexts().empty());
}
