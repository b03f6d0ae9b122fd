// Each appendix report over one year of a 1,000-lift installation from the seeded PostgreSQL,
// from the dialog's header to the finished data file, on the program's own connections: the
// report as it reads its rows (one select for the lifts in code order, split between the two
// connections and read ahead where the report leaves connection 1 free) and, for appendix 1,
// for reference, with one select per lift. Prints the whole time, then from a second run
// with the rows timed its split: the time the report waited for its rows (select, fetch,
// the rows' conversion by the database layer) and the rest, the report's own processing and
// writing; the growth of the resident memory while it ran beside the rows read (flat: the
// rows stream); beside them psql's time for the same rows in one select, the median of three
// runs (written to /dev/null as COPY text, and as psql's unaligned output, once with the parallel
// workers the server gives a plain select and once without them, as it plans a cursor's), and
// the report's time to its first row (the cursor's select runs whole before the first fetch).
// Needs the throw-away PostgreSQL of scripts/pg-test (TAVR_PG_DIR); the first run seeds the
// installation, which takes a while.
#include "support/QuillonTestSupport.h"

#include "support/DbTestSupport.h"

#include "report/Appendix.h"
#include "report/ReportRows.h"

#include "seed/SeedStructure.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

using namespace qtest;
using namespace TAVRCloud;

namespace {

using Clock = std::chrono::steady_clock;

// The report's rows with the time spent getting them (appendix 6's fault counts included).
class TimedRows : public rpt::Pril6Rows
{
public:
    // Untimed, it only counts the rows and samples the memory: two clock reads a row are
    // a part of a report's own time that a user does not have.
    TimedRows(std::unique_ptr<rpt::EventRows> rows, bool timed) : m_Rows(std::move(rows)), m_Timed(timed) {}
    void Plan(const std::vector<int32_t>& lifts) override
    {
        Timed([&] {
            m_Rows->Plan(lifts);
            return true;
        });
    }
    bool First(const DBTime& beg, int32_t lift, DBTime& at) override
    {
        return Timed([&] { return m_Rows->First(beg, lift, at); });
    }
    bool Select(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        if (m_Count == 0 && !m_Selected) {
            m_Selected = true;
            m_FirstSelect = Clock::now();
        }
        return Timed([&] { return m_Rows->Select(from, to, lift); });
    }
    bool Next(EventA& row) override
    {
        const bool r = Timed([&] { return m_Rows->Next(row); });
        if (r && m_Count == 0)
            m_ToFirst = Clock::now() - m_FirstSelect;
        m_Count += r ? 1 : 0;
        if (m_Count % 50000 == 0)
            m_PeakKb = std::max(m_PeakKb, RssKb());
        return r;
    }
    long long Faults(const DBTime& from, const DBTime& to, int32_t lift) override
    {
        long long n = 0;
        Timed([&] {
            n = dynamic_cast<rpt::Pril6Rows&>(*m_Rows).Faults(from, to, lift);
            return true;
        });
        return n;
    }
    bool Failed() const override { return m_Rows->Failed(); }

    // The resident memory now, in KiB.
    static long RssKb()
    {
        std::FILE* f = std::fopen("/proc/self/statm", "r");
        long pages = 0, resident = 0;
        if (f != nullptr) {
            if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
                resident = 0;
            std::fclose(f);
        }
        return resident * (sysconf(_SC_PAGESIZE) / 1024);
    }

    Clock::duration m_Spent{};
    // From the first select to the first row: the database's work before it hands over a
    // row (a cursor's select runs whole, on one server process, before its first fetch).
    Clock::duration m_ToFirst{};
    long long m_Count = 0;
    long m_PeakKb = 0;

private:
    template <class F>
    bool Timed(F f)
    {
        if (!m_Timed)
            return f();
        const auto t0 = Clock::now();
        const bool r = f();
        m_Spent += Clock::now() - t0;
        return r;
    }
    std::unique_ptr<rpt::EventRows> m_Rows;
    bool m_Timed;
    bool m_Selected = false;
    Clock::time_point m_FirstSelect;
};

struct World
{
    World()
    {
        core = std::make_unique<TestCore>();
        core->SetPostgreSQL(true);
        seed = &dbtest::SeededDatabase::Get("year1000");
        core->m_Cloud.XMLLoadDispStructStr(SeedStructure(seed->m_Data).c_str());
        if (!dbtest::OpenConnect(core->m_SQL0, seed->m_Name) || !dbtest::OpenConnect(core->m_SQL1, seed->m_Name))
            throw std::runtime_error("the benchmark cannot connect");
        core->m_UserTeam = 1;
        for (CNodeB* p : core->m_Cloud.m_Team->m_Child)
            for (CNodeB* s : static_cast<CNodeTreeB*>(p)->m_Child)
                for (CNodeB* h : static_cast<CNodeTreeB*>(s)->m_Child)
                    for (CNodeB* l : static_cast<CNodeTreeB*>(h)->m_Child)
                        lifts.push_back(static_cast<CLiftB*>(l));
    }
    KeysHome home;
    std::unique_ptr<TestCore> core;
    const dbtest::SeededDatabase* seed = nullptr;
    std::vector<CLiftB*> lifts;
};

World& TheWorld()
{
    static World w;
    return w;
}

// Wall time of psql running a select, its rows to /dev/null: as COPY text (copy), or as
// psql's own unaligned output. The median of three runs: the machine is shared.
double PsqlOnce(const std::string& database, const DBString& select, bool copy, bool serial);
double PsqlSeconds(const std::string& database, const DBString& select, bool copy, bool serial = false)
{
    double t[3];
    for (double& x : t)
        x = PsqlOnce(database, select, copy, serial);
    std::sort(std::begin(t), std::end(t));
    return t[1];
}

// `serial`: the server plans the select without parallel workers, as it plans a cursor's.
double PsqlOnce(const std::string& database, const DBString& select, bool copy, bool serial)
{
    const dbtest::PgServer& pg = dbtest::PgServer::Get();
    std::string sql = select.ToStr();
    // The driver's escape for a time literal, as the server reads it.
    for (size_t p; (p = sql.find("{ts ")) != std::string::npos;) {
        const size_t e = sql.find('}', p);
        sql = sql.substr(0, p) + sql.substr(p + 4, e - p - 4) + "::timestamp" + sql.substr(e + 1);
    }
    const std::string cmd = std::string(serial ? "PGOPTIONS='-c max_parallel_workers_per_gather=0' " : "") +
                            "PGPASSWORD='" + pg.password + "' '" + pg.bin + "/psql' -X -q -A -t -h '" + pg.socket +
                            "' -p " + pg.port + " -U " + pg.user + " -d " + database + " -c \"" +
                            (copy ? "copy (" + sql + ") to stdout" : sql) + "\" > /dev/null";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("psql failed: " + cmd);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The codes of all the installation's lifts.
std::vector<int32_t> Codes(World& w)
{
    std::vector<int32_t> codes;
    for (CLiftB* l : w.lifts)
        codes.push_back(l->m_IdDB);
    return codes;
}

// The period's select of one report over all the lifts at once, as the report's query
// builds it: the same rows the report reads.
template <class Msg>
DBString SingleSelect(World& w, const DBTime& beg, const DBTime& end, const std::function<void(Msg&)>& set = {})
{
    Msg q(*w.core);
    if (set)
        set(q);
    q.FindLifts(beg, end, Codes(w));
    const DBString text = q.GetSQL();
    q.Cancel();
    return text;
}

// One report of the benchmark: its rows, its work and psql's select of the same rows over
// the run's period (from the period start to the end the report's selects reach).
struct Report
{
    const char* name;
    std::function<std::unique_ptr<rpt::EventRows>(QuillonCore&, bool perLift)> rows;
    std::function<void(rpt::Run&, TimedRows&)> work;
    std::function<DBString(World&, const DBTime& beg, const DBTime& end)> select;
};

const int kFault = EventA::ConvNum(CSostDev::bitLB(5));
const int kKey = 1;

const Report kReports[] = {
    {"appendix 1", [](QuillonCore& c, bool per) { return rpt::Pril1Sql(c, true, per); },
     [](rpt::Run& r, TimedRows& rows) {
         rpt::Pril1Options o;
         o.Faults = rpt::DefaultFaults();
         rpt::Pril1Work(r, rows, o);
     },
     [](World& w, const DBTime& b, const DBTime& e) {
         return SingleSelect<CPril1Msg>(w, b, e + DBTimeSpan(0, 9, 0, 0), [](CPril1Msg& q) { q.m_Flag = true; });
     }},
    {"appendix 2", [](QuillonCore& c, bool per) { return rpt::Pril2Sql(c, per); },
     [](rpt::Run& r, TimedRows& rows) {
         rpt::Pril2Options o;
         o.Faults = rpt::DefaultFaults();
         rpt::Pril2Work(r, rows, o);
     },
     [](World& w, const DBTime& b, const DBTime& e) { return SingleSelect<CPril2Msg>(w, b, e); }},
    {"appendix 3", [](QuillonCore& c, bool per) { return rpt::Pril3Sql(c, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril3Work(r, rows); },
     [](World& w, const DBTime& b, const DBTime& e) { return SingleSelect<CPril3Msg>(w, b, e); }},
    {"appendix 4", [](QuillonCore& c, bool per) { return rpt::Pril4Sql(c, kFault, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril4Work(r, rows); },
     [](World& w, const DBTime& b, const DBTime& e) {
         return SingleSelect<CPril4Msg>(w, b, e, [](CPril4Msg& q) { q.m_NumEvent = kFault; });
     }},
    {"appendix 5", [](QuillonCore& c, bool per) { return rpt::Pril5Sql(c, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril5Work(r, rows); },
     [](World& w, const DBTime& b, const DBTime& e) { return SingleSelect<CPril5Msg>(w, b, e); }},
    {"appendix 6", [](QuillonCore& c, bool per) -> std::unique_ptr<rpt::EventRows> { return rpt::Pril6Sql(c, kKey, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril6Work(r, rows, kKey); },
     [](World& w, const DBTime& b, const DBTime& e) { return SingleSelect<CPril6Msg>(w, b, e); }},
};

// One run of a report to its finished data file.
struct Pass
{
    double total = 0, sql = 0, toFirst = 0;
    long growKb = 0;
    long long rows = 0, records = 0;
    uint64_t statements = 0;
};

Pass RunReport(World& w, const Report& report, bool perLift, bool timed)
{
    const DBTime beg = w.seed->m_Options.From;
    const DBTime endDate = rpt::DayStart(w.seed->m_Options.To - DBTimeSpan(1, 0, 0, 0));
    Pass p;
    const auto t0 = Clock::now();
    const uint64_t s0 = w.core->m_SQL0.Generation() + w.core->m_SQL1.Generation();
    RepStrmW out;
    rpt::HeadDates(out, beg, endDate, w.core->m_Cloud.m_Team->m_Name);
    rpt::HeadFilters(out, DBString(), DBString(), DBString());
    rpt::Run run;
    run.Lifts = w.lifts;
    run.Beg = beg;
    run.End = rpt::DayEnd(endDate);
    run.Out = &out;
    TimedRows rows(report.rows(*w.core, perLift), timed);
    const long before = TimedRows::RssKb();
    report.work(run, rows);
    p.growKb = std::max(rows.m_PeakKb, TimedRows::RssKb()) - before;
    rpt::CloseAppendix(out, run.Records, run.Minutes);
    out.Close();
    p.total = std::chrono::duration<double>(Clock::now() - t0).count();
    p.sql = std::chrono::duration<double>(rows.m_Spent).count();
    p.toFirst = std::chrono::duration<double>(rows.m_ToFirst).count();
    p.rows = rows.m_Count;
    p.records = run.Records;
    p.statements = w.core->m_SQL0.Generation() + w.core->m_SQL1.Generation() - s0;
    return p;
}

void ReportYear(benchmark::State& state, const Report& report, bool perLift)
{
    World& w = TheWorld();
    const DBTime beg = w.seed->m_Options.From;
    const DBTime endDate = rpt::DayStart(w.seed->m_Options.To - DBTimeSpan(1, 0, 0, 0));
    Pass plain, split;
    for (auto _ : state) {
        // The report's time as a user has it, then once more with the split timed.
        plain = RunReport(w, report, perLift, false);
        split = RunReport(w, report, perLift, true);
    }
    const double total = plain.total, sql = split.sql;
    const long growKb = plain.growKb;
    const long long rows = plain.rows, records = plain.records;
    const uint64_t statements = plain.statements;
    state.counters["lifts"] = static_cast<double>(w.lifts.size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["records"] = static_cast<double>(records);
    state.counters["statements"] = static_cast<double>(statements);
    state.counters["rss_growth_mb"] = static_cast<double>(growKb) / 1024.0;
    std::printf("%s, %zu lifts, one year, %s: %.2f s in all (%.2f s to the first row; timed: %.2f s, of which "
                "%.2f s in the queries, %.2f s ours); %llu statements, %lld rows read, %lld records written; memory "
                "grew %.1f MB\n",
                report.name, w.lifts.size(), perLift ? "one select per lift" : "one select", total, plain.toFirst,
                split.total, sql, split.total - sql, static_cast<unsigned long long>(statements), rows, records,
                static_cast<double>(growKb) / 1024.0);
    if (!perLift) {
        const DBString select = report.select(w, beg, rpt::DayEnd(endDate));
        const double copy = PsqlSeconds(w.seed->m_Name, select, true);
        const double plain = PsqlSeconds(w.seed->m_Name, select, false);
        const double serial = PsqlSeconds(w.seed->m_Name, select, false, true);
        state.counters["psql_copy_s"] = copy;
        state.counters["psql_select_s"] = plain;
        state.counters["psql_serial_s"] = serial;
        std::printf("  the same single select in psql: %.2f s as COPY text (report / COPY %.2f), %.2f s as psql's "
                    "output (report / psql %.2f); without parallel workers, as a cursor is planned, %.2f s "
                    "(report / psql serial %.2f)\n",
                    copy, total / copy, plain, total / plain, serial, total / serial);
    }
}

void BM_Appendix1Year(benchmark::State& state) { ReportYear(state, kReports[0], false); }
void BM_Appendix1YearSelectPerLift(benchmark::State& state) { ReportYear(state, kReports[0], true); }
void BM_Appendix2Year(benchmark::State& state) { ReportYear(state, kReports[1], false); }
void BM_Appendix3Year(benchmark::State& state) { ReportYear(state, kReports[2], false); }
void BM_Appendix4Year(benchmark::State& state) { ReportYear(state, kReports[3], false); }
void BM_Appendix5Year(benchmark::State& state) { ReportYear(state, kReports[4], false); }
void BM_Appendix6Year(benchmark::State& state) { ReportYear(state, kReports[5], false); }

}  // namespace

BENCHMARK(BM_Appendix1Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix1YearSelectPerLift)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix2Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix3Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix4Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix5Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Appendix6Year)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();


