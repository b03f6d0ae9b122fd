// Each appendix report over one year of a 1,000-lift installation from the seeded PostgreSQL,
// from the dialog's header to the finished data file, on the program's own connections: the
// report as it reads its rows (one select for the lifts in code order, split between the two
// connections and read ahead where the report leaves connection 1 free) and, for appendix 1,
// for reference, with one select per lift.
//
// The reference is psql doing what the report does: the same selects (the look-back of all
// the lifts, then the period's events split in the same two halves, the lifts at even places
// and those at odd places, and for appendix 6 their fault events), the halves on two
// sessions at once over TCP as on the report's two connections, each reading through a cursor planned as the report's
// sessions are (cursor_tuple_fraction 1, as many rows a fetch as the driver asks for). Beside
// it psql reading the same rows unsplit in one session, to show what the split itself costs
// or saves. The report and the two psql runs take turns, five rounds (which goes first
// changes every round); printed are the medians, the median of the rounds' ratios beside the
// report's target and every round. Then one run with the rows
// timed gives the split: the time the report waited for its rows (select, fetch, the rows'
// conversion by the database layer) and the rest, the report's own processing and writing.
// Beside them: the report's time to its first row (a cursor's select runs whole before the
// first fetch), the largest growth of the resident memory while it ran (flat: the rows
// stream), the processor time of the program's threads beside psql's (the machine is shared:
// processor time does not wait its turn) and the MD5 of the data file, the same in every run.
// Needs the throw-away PostgreSQL of scripts/pg-test (TAVR_PG_DIR); the first run seeds the
// installation, which takes a while.
#include "support/QuillonTestSupport.h"

#include "dbtest/DbTestSupport.h"

#include "report/Appendix.h"
#include "report/ReportRows.h"

#include "seed/SeedStructure.h"

#include "text/Md5.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

#include <sys/resource.h>
#include <time.h>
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

// The report's selects as its queries write them, without running them: the look-back of
// all the lifts grouped by lift, and the period's events of all the lifts in one select
// (ordered by lift, time and code), from the period start to the end the report's selects
// reach. Appendix 6 also reads the fault events of its lifts and period on connection 1.
template <class Frs>
struct LookBackText : Frs
{
    explicit LookBackText(ReportHost& h) : Frs(h) {}
    DBString Of(const DBTime& beg, const std::vector<int32_t>& lifts)
    {
        this->m_Beg = ToServerTime(beg);
        this->m_Lifts = lifts;
        this->m_Sel = {&this->m_CodLift, &this->m_Max};
        this->select();
        return this->GetSQL();
    }
};

template <class Msg>
struct PeriodText : Msg
{
    explicit PeriodText(ReportHost& h) : Msg(h) {}
    // `part`: the lifts whose rows the select keeps, as one half of a split select does
    // (empty: all of them).
    DBString Of(const DBTime& beg, const DBTime& end, const std::vector<int32_t>& lifts,
                const std::vector<int32_t>& part = {})
    {
        this->m_Beg = ToServerTime(beg);
        this->m_End = ToServerTime(end);
        this->m_Lifts = lifts;
        this->m_Part = part;
        this->m_Lift = lifts.front();
        this->m_Sel.push_back(&this->m_CodLift);
        this->select();
        return this->GetSQL();
    }
};

// The codes of all the installation's lifts.
std::vector<int32_t> Codes(World& w)
{
    std::vector<int32_t> codes;
    for (CLiftB* l : w.lifts)
        codes.push_back(l->m_IdDB);
    return codes;
}

// The report's selects: for one session (the look-back, then the period's events of all the
// lifts), and as the report reads them on its two connections: the look-back first, then at
// once the half of the lifts at even places on one and the half at odd places on the other.
struct SelectTexts
{
    std::vector<DBString> one;
    std::vector<DBString> first;
    std::vector<DBString> two[2];
};

template <class Frs, class Msg>
SelectTexts Selects(World& w, const DBTime& beg, const DBTime& end, const std::function<void(Frs&, Msg&)>& set = {})
{
    const std::vector<int32_t> codes = Codes(w);
    std::vector<int32_t> halves[2];
    for (size_t k = 0; k < codes.size(); ++k)
        halves[k % 2].push_back(codes[k]);
    auto texts = [&](const std::vector<int32_t>& part) {
        LookBackText<Frs> frs(*w.core);
        PeriodText<Msg> msg(*w.core);
        if (set)
            set(frs, msg);
        return std::pair{frs.Of(beg, codes), msg.Of(beg, end, codes, part)};
    };
    SelectTexts t;
    const auto all = texts({});
    t.one = {all.first, all.second};
    const auto even = texts(halves[0]), odd = texts(halves[1]);
    t.first = {even.first};
    t.two[0] = {even.second};
    t.two[1] = {odd.second};
    return t;
}

// The processor time the process has used so far (all its threads), and what its finished
// children have used.
double CpuSeconds()
{
    std::timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds()
{
    std::timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto s = [](const timeval& v) { return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

struct PsqlRun
{
    double wall = 0, cpu = 0;
};

// `text` as one word of the shell.
std::string ShellQuoted(const std::string& text)
{
    std::string q = "'";
    for (char c : text)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The command of psql reading `selects` one after the other through a cursor (FETCH_COUNT,
// as many rows a fetch as the report's driver asks for), in one session set up as the
// report's sessions are (a cursor planned for all its rows), every row printed to /dev/null
// as psql's unaligned output. `host`: the server's TCP address, as the report's driver
// reaches it, or the Unix socket's folder.
std::string PsqlCommand(const std::string& database, const std::vector<DBString>& selects, const std::string& host)
{
    const dbtest::PgServer& pg = dbtest::PgServer::Get();
    std::string cmd = "PGOPTIONS='-c cursor_tuple_fraction=1' PGPASSWORD='" + pg.password + "' '" + pg.bin +
                      "/psql' -X -q -A -t -h '" + host + "' -p " + pg.port + " -U " + pg.user + " -d " +
                      database + " -v ON_ERROR_STOP=1 -c '\\set FETCH_COUNT " +
                      std::to_string(SDBConnect::s_FetchRows) + "'";
    for (const DBString& select : selects) {
        std::string sql = select.ToStr();
        // The driver's escape for a time literal, as the server reads it.
        for (size_t p; (p = sql.find("{ts ")) != std::string::npos;) {
            const size_t e = sql.find('}', p);
            sql = sql.substr(0, p) + sql.substr(p + 4, e - p - 4) + "::timestamp" + sql.substr(e + 1);
        }
        cmd += " -c \"" + sql + "\"";
    }
    return cmd + " > /dev/null";
}

// Wall and processor time of psql in one session over the Unix socket, the selects unsplit.
PsqlRun PsqlCursor(const std::string& database, const std::vector<DBString>& selects)
{
    const std::string cmd = PsqlCommand(database, selects, dbtest::PgServer::Get().socket);
    const double c0 = ChildCpuSeconds();
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0)
        throw std::runtime_error("psql failed: " + cmd);
    PsqlRun r;
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = ChildCpuSeconds() - c0;
    return r;
}

// The same as the report does it, over TCP: the look-back, then two sessions at once, each
// with its half.
PsqlRun PsqlSplit(const std::string& database, const SelectTexts& texts)
{
    const std::string& host = dbtest::PgServer::Get().host;
    const std::string cmd = PsqlCommand(database, texts.first, host) + " && { " +
                            PsqlCommand(database, texts.two[0], host) + " & a=$!; " +
                            PsqlCommand(database, texts.two[1], host) + " & b=$!; wait $a && wait $b; }";
    const double c0 = ChildCpuSeconds();
    const auto t0 = Clock::now();
    if (std::system(("bash -c " + ShellQuoted(cmd)).c_str()) != 0)
        throw std::runtime_error("psql failed: " + cmd);
    PsqlRun r;
    r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    r.cpu = ChildCpuSeconds() - c0;
    return r;
}

// One report of the benchmark: its rows, its work, its target against psql and psql's
// selects of the same rows over the run's period (from the period start to the end the
// report's selects reach).
struct Report
{
    const char* name;
    double target;
    std::function<std::unique_ptr<rpt::EventRows>(QuillonCore&, bool perLift)> rows;
    std::function<void(rpt::Run&, TimedRows&)> work;
    std::function<SelectTexts(World&, const DBTime& beg, const DBTime& end)> selects;
    // What the report does with its rows' fields and psql leaves undone (psql writes each
    // field's text as the server sends it).
    const char* undone;
};

const int kFault = EventA::ConvNum(CSostDev::bitLB(5));
const int kKey = 1;

const Report kReports[] = {
    {"appendix 1", 1.2, [](QuillonCore& c, bool per) { return rpt::Pril1Sql(c, true, per); },
     [](rpt::Run& r, TimedRows& rows) {
         rpt::Pril1Options o;
         o.Faults = rpt::DefaultFaults();
         rpt::Pril1Work(r, rows, o);
     },
     [](World& w, const DBTime& b, const DBTime& e) {
         return Selects<CPril1Frs, CPril1Msg>(w, b, e + DBTimeSpan(0, 9, 0, 0), [](CPril1Frs& f, CPril1Msg& m) {
             f.m_Flag = m.m_Flag = true;
         });
     },
     "the state bytes decoded from their hex text, the times and numbers read from their texts"},
    {"appendix 2", 1.3, [](QuillonCore& c, bool per) { return rpt::Pril2Sql(c, per); },
     [](rpt::Run& r, TimedRows& rows) {
         rpt::Pril2Options o;
         o.Faults = rpt::DefaultFaults();
         rpt::Pril2Work(r, rows, o);
     },
     [](World& w, const DBTime& b, const DBTime& e) { return Selects<CPril2Frs, CPril2Msg>(w, b, e); },
     "the state bytes decoded from their hex text, the times and numbers read from their texts, the event names "
     "made the program's strings"},
    {"appendix 3", 1.3, [](QuillonCore& c, bool per) { return rpt::Pril3Sql(c, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril3Work(r, rows); },
     [](World& w, const DBTime& b, const DBTime& e) { return Selects<CPril3Frs, CPril3Msg>(w, b, e); },
     "the times and numbers read from their texts, the event names made the program's strings"},
    {"appendix 4", 1.3, [](QuillonCore& c, bool per) { return rpt::Pril4Sql(c, kFault, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril4Work(r, rows); },
     [](World& w, const DBTime& b, const DBTime& e) {
         return Selects<CPril4Frs, CPril4Msg>(w, b, e, [](CPril4Frs& f, CPril4Msg& m) {
             f.m_NumEvent = m.m_NumEvent = kFault;
         });
     },
     "the times and numbers read from their texts, the event names made the program's strings"},
    {"appendix 5", 1.3, [](QuillonCore& c, bool per) { return rpt::Pril5Sql(c, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril5Work(r, rows); },
     [](World& w, const DBTime& b, const DBTime& e) { return Selects<CPril5Frs, CPril5Msg>(w, b, e); },
     "the state bytes decoded from their hex text, the times and numbers read from their texts"},
    {"appendix 6", 1.3,
     [](QuillonCore& c, bool per) -> std::unique_ptr<rpt::EventRows> { return rpt::Pril6Sql(c, kKey, per); },
     [](rpt::Run& r, TimedRows& rows) { rpt::Pril6Work(r, rows, kKey); },
     [](World& w, const DBTime& b, const DBTime& e) {
         SelectTexts s =
             Selects<CPril6Frs, CPril6Msg>(w, b, e, [](CPril6Frs& f, CPril6Msg&) { f.m_KeySrvNum = kKey; });
         // The fault events, read on connection 1.
         const DBString faults = PeriodText<CPril6Faults>(*w.core).Of(b, e, Codes(w));
         s.one.push_back(faults);
         s.two[1].push_back(faults);
         return s;
     },
     "the times and numbers read from their texts"},
};

// One run of a report to its finished data file.
struct Pass
{
    double total = 0, sql = 0, toFirst = 0;
    double cpu = 0;      // the program's processor time during the run, all its threads
    double cpuOwn = 0;   // that of the report's own thread (its work, the first block of each select)
    long growKb = 0;
    long long rows = 0, records = 0;
    uint64_t statements = 0;
    std::string digest;  // MD5 of the data file: the same file from every run
};

// The MD5 of a file in hexadecimal.
std::string FileDigest(const std::string& path)
{
    md5::md5_context ctx;
    md5::md5_starts(&ctx);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        throw std::runtime_error("the data file cannot be read: " + path);
    std::vector<unsigned char> buf(1 << 16);
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
        md5::md5_update(&ctx, buf.data(), static_cast<unsigned>(n));
    std::fclose(f);
    unsigned char d[16];
    md5::md5_finish(&ctx, d);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return hex;
}

Pass RunReport(World& w, const Report& report, bool perLift, bool timed)
{
    const DBTime beg = w.seed->m_Options.From;
    const DBTime endDate = rpt::DayStart(w.seed->m_Options.To - DBTimeSpan(1, 0, 0, 0));
    Pass p;
    std::string path;
    {
        const double c0 = CpuSeconds(), o0 = ThreadCpuSeconds();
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
        p.cpu = CpuSeconds() - c0;
        p.cpuOwn = ThreadCpuSeconds() - o0;
        p.sql = std::chrono::duration<double>(rows.m_Spent).count();
        p.toFirst = std::chrono::duration<double>(rows.m_ToFirst).count();
        p.rows = rows.m_Count;
        p.records = run.Records;
        p.statements = w.core->m_SQL0.Generation() + w.core->m_SQL1.Generation() - s0;
        path = out.Path();
    }
    p.digest = FileDigest(path);
    std::remove(path.c_str());
    return p;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Pairs of runs: the report, then psql reading the same rows through a cursor (the order
// turned round every other pair, so neither always finds the other's pages in the cache).
constexpr int kPairs = 5;

void ReportYear(benchmark::State& state, const Report& report, bool perLift)
{
    World& w = TheWorld();
    const DBTime beg = w.seed->m_Options.From;
    const DBTime endDate = rpt::DayStart(w.seed->m_Options.To - DBTimeSpan(1, 0, 0, 0));
    const SelectTexts selects = report.selects(w, beg, rpt::DayEnd(endDate));
    std::vector<double> totals, firsts, grows, cpus, owns, psql, psqlCpus, ratios, halves, halvesCpus, halfRatios;
    Pass plain, split;
    for (auto _ : state) {
        // The report's time as a user has it, in turn with psql's two ways; then once more
        // with the split timed.
        for (int k = 0; k < (perLift ? 1 : kPairs); ++k) {
            PsqlRun cursor, twoSessions;
            if (!perLift && k % 2 == 1) {
                twoSessions = PsqlSplit(w.seed->m_Name, selects);
                cursor = PsqlCursor(w.seed->m_Name, selects.one);
            }
            plain = RunReport(w, report, perLift, false);
            if (!perLift && k % 2 == 0) {
                cursor = PsqlCursor(w.seed->m_Name, selects.one);
                twoSessions = PsqlSplit(w.seed->m_Name, selects);
            }
            if (!totals.empty() && plain.digest != split.digest)
                throw std::runtime_error(std::string(report.name) + ": two runs wrote different files");
            split = plain;
            totals.push_back(plain.total);
            firsts.push_back(plain.toFirst);
            grows.push_back(static_cast<double>(plain.growKb) / 1024.0);
            cpus.push_back(plain.cpu);
            owns.push_back(plain.cpuOwn);
            if (!perLift) {
                psql.push_back(cursor.wall);
                psqlCpus.push_back(cursor.cpu);
                ratios.push_back(plain.total / cursor.wall);
                halves.push_back(twoSessions.wall);
                halvesCpus.push_back(twoSessions.cpu);
                halfRatios.push_back(plain.total / twoSessions.wall);
            }
        }
        split = RunReport(w, report, perLift, true);
    }
    const double total = Median(totals), sql = split.sql;
    const double grow = *std::max_element(grows.begin(), grows.end());
    state.counters["lifts"] = static_cast<double>(w.lifts.size());
    state.counters["rows"] = static_cast<double>(plain.rows);
    state.counters["records"] = static_cast<double>(plain.records);
    state.counters["statements"] = static_cast<double>(plain.statements);
    state.counters["rss_growth_mb"] = grow;
    state.counters["report_s"] = total;
    std::printf("%s, %zu lifts, one year, %s: %.2f s in all (median of %zu; %.2f s to the first row; %.2f s of "
                "processor time in the program's threads, %.2f s of it in the report's own; one run timed: %.2f s, of which %.2f s in the queries, "
                "%.2f s ours); %llu statements, %lld rows read, %lld records written (data file MD5 %s); memory grew "
                "at most %.1f MB\n",
                report.name, w.lifts.size(), perLift ? "one select per lift" : "one select", total, totals.size(),
                Median(firsts), Median(cpus), Median(owns), split.total, sql, split.total - sql,
                static_cast<unsigned long long>(plain.statements), plain.rows, plain.records, plain.digest.c_str(),
                grow);
    if (!perLift) {
        const double cursor = Median(psql), ratio = Median(ratios);
        const double two = Median(halves), twoRatio = Median(halfRatios);
        state.counters["psql_cursor_s"] = cursor;
        state.counters["psql_split_s"] = two;
        state.counters["report_per_psql"] = twoRatio;
        std::string rounds;
        for (size_t k = 0; k < ratios.size(); ++k) {
            char one[96];
            std::snprintf(one, sizeof one, "%s%.2f/%.2f/%.2f", k ? ", " : "", totals[k], halves[k], psql[k]);
            rounds += one;
        }
        std::printf("  reference: psql doing what the report does, the same halves on two sessions at once over TCP, "
                    "each through a cursor, writing the fields' texts as they come (undone by psql: %s): %.2f s "
                    "(median of %zu; %.2f s of processor time in psql); report / psql %.2f (median of the rounds' "
                    "ratios; target %.1f: %s)\n",
                    report.undone, two, halves.size(), Median(halvesCpus), twoRatio, report.target,
                    twoRatio <= report.target ? "met" : "not met");
        std::printf("  beside it psql in one session over the Unix socket, unsplit: %.2f s (%.2f s of processor "
                    "time); report / that %.2f%s\n",
                    cursor, Median(psqlCpus), ratio,
                    two > cursor ? "; the split itself costs more than one session here" : "");
        std::printf("  rounds (report/psql split/psql one session, s): %s\n", rounds.c_str());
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


