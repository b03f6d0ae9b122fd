// Reading a million events through the layer, against psql's COPY of the same select to
// /dev/null: the appendix-1 period query and the journal query of one lift over a year
// (ReadAppendix1Events, ReadJournalEvents). Writing events through the layer as the seeder
// does (InsertEvents), against psql's COPY of the same rows into the same empty table.
//
// Needs the PostgreSQL of scripts/pg-test (TAVR_PG_DIR, else /tmp/tavr-pg). The seeded
// database of the "bench" preset is made on the first run and kept.
//
// Counters: rows fetched, the time relative to COPY (ratio), and the growth of the resident
// memory while reading (rss_mb), once for a tenth of the rows and once for all of them: the
// selects stream, so it stays flat.
#include "ask/AskBaseCloud.h"
#include "seed/Seed.h"
#include "sql/SDBApp.h"
#include "sql/SDBOper.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <malloc.h>
#include <regex>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace TAVRCloud;

namespace {

// What this benchmark is measured against, printed in the run's header.
[[maybe_unused]] const bool g_Reference = (benchmark::AddCustomContext("reference of the SQL layer", "psql's COPY of the same select to /dev/null, and of the same rows into the same empty table"), true);

struct Env
{
    std::string host, port, user, password, socket, bin;
};

Env ReadEnv()
{
    const char* d = std::getenv("TAVR_PG_DIR");
    std::ifstream in(std::string(d && *d ? d : "/tmp/tavr-pg") + "/pg.env");
    if (!in)
        throw std::runtime_error("no test PostgreSQL: start scripts/pg-test first");
    std::map<std::string, std::string> v;
    std::string line;
    while (std::getline(in, line))
        if (auto p = line.find('='); p != std::string::npos)
            v[line.substr(0, p)] = line.substr(p + 1);
    setenv("ODBCSYSINI", v["TAVR_PG_ODBCSYSINI"].c_str(), 1);
    return {v["TAVR_PG_HOST"], v["TAVR_PG_PORT"], v["TAVR_PG_USER"], v["TAVR_PG_PASSWORD"], v["TAVR_PG_SOCKET"],
            v["TAVR_PG_BIN"]};
}

bool Open(SDBConnect& c, const Env& e, const std::string& db)
{
    return c.Open(DBString(e.host + ":" + e.port).c_str(), DBString(e.user).c_str(), DBString(e.password).c_str(),
                  L"Quillon", L"bench", DBString(db).c_str(), L"PostgreSQL Unicode");
}

// select <expression> from pg_database where datname = ...: the database's comment.
class CommentQuery : public SDBOper
{
public:
    CommentQuery(SDBConnect* c, const std::string& db)
        : SDBOper(L"pg_database", c), m_Db(db), m_Value(L"", L"coalesce(shobj_description(oid,'pg_database'),'')",
                                                       SQL_VARCHAR, 64)
    {}
    SDBField* allField(int i) override { return i == 0 ? &m_Value : nullptr; }
    void filtr() override
    {
        BegWhere();
        *this << L"datname=";
        AddText(DBString(m_Db));
    }
    std::string m_Db;
    SDBStringV m_Value;
};

class BenchApp : public SDBApp
{
public:
    BenchApp() { SetPostgreSQL(true); }
    void PutLogErr(const DBString& text, int, bool) override { std::fprintf(stderr, "%s\n", text.ToStr().c_str()); }
};

class BenchHost : public ReportHost
{
public:
    SDBConnect* ReportConnect(int n) override { return n ? &m_C1 : &m_C0; }
    bool IsTransit() override { return false; }
    int32_t TeamCode() override { return 1; }
    int32_t UserTeamCode() override { return 1; }
    bool RemoteInitSel(int, int, const unsigned char*) override { return false; }
    bool RemoteGetSel(int, int&, unsigned char*, int) override { return false; }
    bool RemoteCancelSel(int) override { return false; }
    SDBConnect m_C0{0}, m_C1{1};
};

long RssKb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct Fixture
{
    BenchApp app;
    Env env;
    std::string db;
    SeedOptions options = SeedOptions::Preset("bench");
    BenchHost host;

    Fixture()
    {
        env = ReadEnv();
        db = "tavr_bench_" + std::to_string(std::hash<std::string>()(options.Key()) % 1000000007ULL);
        SDBConnect admin(0);
        if (!Open(admin, env, "postgres"))
            throw std::runtime_error("cannot connect to the test PostgreSQL");
        CommentQuery q(&admin, db);
        const bool done = q.GetOneFirst() && static_cast<DBString>(q.m_Value) == L"complete";
        if (!done) {
            SDBOper op(L"", &admin);
            op.GetSQLText().SetLiteral(L"drop database if exists " + DBString(db) + L" with (force)");
            op.execute();
            if (!op.CreateDatabase(DBString(db).c_str()))
                throw std::runtime_error("cannot create " + db);
            std::fprintf(stderr, "bench: writing a million events into %s (once)\n", db.c_str());
            {
                SeedData data = GenerateSeed(options);
                SDBConnect c(0);
                if (!Open(c, env, db) || !WriteSeed(data, &c))
                    throw std::runtime_error("cannot fill " + db);
            }
            malloc_trim(0);
            op.GetSQLText().SetLiteral(L"comment on database " + DBString(db) + L" is 'complete'");
            op.execute();
        }
        if (!Open(host.m_C0, env, db) || !Open(host.m_C1, env, db))
            throw std::runtime_error("cannot open " + db);
    }

    // Runs one psql command on a database; its output goes to /dev/null.
    void Psql(const std::string& database, const std::string& command)
    {
        const std::string cmd = "PGPASSWORD='" + env.password + "' '" + env.bin + "/psql' -X -q -h '" + env.socket +
                                "' -p " + env.port + " -U " + env.user + " -d " + database + " -c \"" + command +
                                "\" > /dev/null";
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("psql failed: " + command);
    }

    // Wall time of psql copying the select's rows to /dev/null.
    double CopySeconds(const DBString& select)
    {
        std::wstring sql = std::regex_replace(std::wstring(select), std::wregex(LR"(\{ts ('[^']*')\})"),
                                              L"$1::timestamp");
        const std::string copy = "copy (" + DBString(sql).ToStr() + ") to stdout";
        std::vector<std::string> args = {env.bin + "/psql", "-X", "-q", "-h", env.socket, "-p", env.port,
                                         "-U",              env.user, "-d", db,        "-c", copy};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e)
            envs.emplace_back(*e);
        envs.push_back("PGPASSWORD=" + env.password);
        std::vector<char*> envp;
        for (auto& e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0)
            throw std::runtime_error("cannot start psql");
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&fa);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// Reads every row of a started query; returns the rows and the largest growth of the
// resident memory seen while reading (kB).
template <class Q>
std::pair<long, long> ReadAll(Q& q)
{
    const long before = RssKb();
    long peak = before, rows = 0;
    while (q.GetSel()) {
        if (++rows % 50000 == 0)
            peak = std::max(peak, RssKb());
    }
    peak = std::max(peak, RssKb());
    return {rows, peak - before};
}

void Report(benchmark::State& state, const char* name, double ours, double copy, long rows, long rssKb)
{
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ratio"] = ours / copy;
    state.counters["copy_s"] = copy;
    state.counters["rss_mb"] = static_cast<double>(rssKb) / 1024.0;
    std::printf("%s: read %ld rows in %.2f s; psql's COPY of the same select to /dev/null %.2f s (read / COPY %.2f)\n",
                name, rows, ours, copy, ours / copy);
}

// Appendix 1: all state events of lift 1 over the range (a tenth of the year, or the year).
void ReadAppendix1Events(benchmark::State& state)
{
    Fixture& f = F();
    const DBTime from = f.options.From;
    const DBTime to(from.GetTime() + (f.options.To.GetTime() - from.GetTime()) / (state.range(0) ? 1 : 10));
    CPril1Msg q(f.host);
    double best = 1e9, copy = 1e9;
    long rows = 0, rss = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!q.Find(from, to, 1, false))
            state.SkipWithError("select failed");
        auto [n, grow] = ReadAll(q);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        best = std::min(best, s);
        rows = n;
        rss = std::max(rss, grow);
        copy = std::min(copy, f.CopySeconds(q.GetSQL()));
    }
    Report(state, "ReadAppendix1Events", best, copy, rows, rss);
}

// The journal of lift 1 over the range, with the user of every event joined.
void ReadJournalEvents(benchmark::State& state)
{
    Fixture& f = F();
    const DBTime from = f.options.From;
    const DBTime to(from.GetTime() + (f.options.To.GetTime() - from.GetTime()) / (state.range(0) ? 1 : 10));
    double best = 1e9, copy = 1e9;
    long rows = 0, rss = 0;
    for (auto _ : state) {
        EventSelect q(f.host);
        q.m_Lift = 1;
        q.m_From = from;
        q.m_To = to;
        const auto t0 = std::chrono::steady_clock::now();
        if (!q.InitSelRmt())
            state.SkipWithError("select failed");
        long n = 0, peak = RssKb();
        const long before = peak;
        while (q.GetSelRmt())
            if (++n % 50000 == 0)
                peak = std::max(peak, RssKb());
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        best = std::min(best, s);
        rows = n;
        rss = std::max(rss, std::max(peak, RssKb()) - before);
        copy = std::min(copy, f.CopySeconds(q.GetSQL()));
    }
    Report(state, "ReadJournalEvents", best, copy, rows, rss);
}

}  // namespace

// 100,000 events of the seed written into the events table of a database that holds the
// rest of the seed: through the layer (many rows a statement, values bound), then, the
// table emptied, by psql's COPY of the same rows from a file.
void InsertEvents(benchmark::State& state)
{
    Fixture& f = F();
    SeedOptions o = f.options;
    o.BusyLiftEvents = 100000;
    SeedData data = GenerateSeed(o);
    std::vector<EventA> events;
    events.swap(data.Events);
    const std::string db = f.db + "_insert";
    SDBConnect admin(0);
    if (!Open(admin, f.env, "postgres"))
        throw std::runtime_error("cannot connect to the test PostgreSQL");
    SDBOper op(L"", &admin);
    op.GetSQLText().SetLiteral(L"drop database if exists " + DBString(db) + L" with (force)");
    op.execute();
    if (!op.CreateDatabase(DBString(db).c_str()))
        throw std::runtime_error("cannot create " + db);
    SDBConnect c(0);
    if (!Open(c, f.env, db) || !WriteSeed(data, &c))
        throw std::runtime_error("cannot fill " + db);
    const std::string file = "/tmp/tavr_bench_events_" + std::to_string(getpid()) + ".copy";
    double ours = 0, copy = 0;
    for (auto _ : state) {
        SDBOper clear(L"", &c);
        clear.GetSQLText().SetLiteral(L"truncate table Events");
        clear.execute();
        const auto t0 = std::chrono::steady_clock::now();
        if (!WriteEvents(events, &c))
            state.SkipWithError("insert failed");
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ours);
        f.Psql(db, "\\copy Events to '" + file + "'");
        clear.execute();
        const auto t1 = std::chrono::steady_clock::now();
        f.Psql(db, "\\copy Events from '" + file + "'");
        copy = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    }
    std::remove(file.c_str());
    state.counters["rows"] = static_cast<double>(events.size());
    state.counters["ratio"] = ours / copy;
    state.counters["copy_s"] = copy;
    std::printf("InsertEvents: inserted %zu events in %.2f s; psql's COPY of the same rows %.2f s (insert / COPY %.2f)\n",
                events.size(), ours, copy, ours / copy);
}

BENCHMARK(ReadAppendix1Events)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJournalEvents)->Arg(0)->Arg(1)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InsertEvents)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
