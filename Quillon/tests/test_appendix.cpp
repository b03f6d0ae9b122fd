// The appendix reports' computations on rows of the tests' own: which stays become records
// (the night, duration and absence rules of appendix 1, the same/any counting of appendix
// 2, the service-key visits of appendices 3 and 6, the chosen fault of appendix 4, the
// dangerous states of appendix 5) and the exact records written; the data file's escaping.
#include "support/ReportTestSupport.h"

#include "QuillonUtil.h"
#include "support/WriteFaults.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ctime>

using namespace qtest;
using namespace TAVRCloud;

namespace {

const DBTime kBeg(2024, 3, 1, 0, 0, 0);
const DBTime kEndDate(2024, 3, 3, 0, 0, 0);

DBTime T(int d, int h, int m, int s = 0, int mon = 3)
{
    return DBTime(2024, mon, d, h, m, s);
}

CSostDev State(std::initializer_list<int> bits)
{
    CSostDev s;
    s.m_Len = 8;
    s.m_Info.m_Len = 2;
    for (int b : bits)
        s.setBit(b);
    return s;
}

// A fault bit set at `on` and cleared at `off` (no clearing when off is empty).
void Stay(std::vector<EventA>& ev, int lift, int bit, const DBTime& on, const DBTime& off, int flags = 16 | 2)
{
    ev.push_back(StateEvent(lift, on, bit, flags, State({bit})));
    if (!off.IsEmpty())
        ev.push_back(StateEvent(lift, off, bit, 16, State({})));
}

struct Pril1Case
{
    const char* what;
    DBTime on, off;
    int minDuration;
    // The record's start, end and length as written; empty when the stay is left out.
    const char* shown;
};

}  // namespace

TEST(Appendix1, NightDurationAndPeriodRulesDecideWhatIsAnIncident)
{
    ModelCore m(1);
    const Pril1Case cases[] = {
        {"night 23:30 to 06:10", T(2, 23, 30), T(3, 6, 10), 10, nullptr},
        {"from 22:50 is not night", T(2, 22, 50), T(3, 6, 10), 10, "02.03.2024 22:50|03.03.2024 06:10|7 час. 20 мин."},
        {"to 08:05 is not night", T(2, 23, 30), T(3, 8, 5), 10, "02.03.2024 23:30|03.03.2024 08:05|8 час. 35 мин."},
        {"night from 00:10", T(2, 0, 10), T(2, 7, 59, 59), 10, nullptr},
        {"10:59 is not over 10 minutes", T(2, 10, 0), T(2, 10, 10, 59), 10, nullptr},
        {"11:00 is", T(2, 10, 0), T(2, 10, 11), 10, "02.03.2024 10:00|02.03.2024 10:11|11 мин."},
        {"no minimum: 0 minutes", T(2, 10, 0), T(2, 10, 0, 40), 0, "02.03.2024 10:00|02.03.2024 10:00|0 мин."},
        {"open at the end date's evening", T(3, 20, 0), T(4, 3, 0), 10, "03.03.2024 20:00|03.03.2024 23:59|3 час. 59 мин."},
        {"never closed", T(3, 20, 0), DBTime(), 10, "03.03.2024 20:00|03.03.2024 23:59|3 час. 59 мин."},
        {"open at the start", T(29, 10, 0, 0, 2), T(1, 12, 0), 10, "01.03.2024 00:00|01.03.2024 12:00|12 час. 0 мин."},
        {"closed at the start", T(28, 10, 0, 0, 2), T(1, 0, 0), 10, nullptr},
        {"after the end", T(4, 1, 0), T(4, 2, 0), 0, nullptr},
    };
    for (const Pril1Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EventA> ev;
        Stay(ev, 1, CSostDev::bitSafetyChain, c.on, c.off);
        RunFile f(m.Lifts(), kBeg, kEndDate);
        rpt::Pril1Options o;
        o.Faults = rpt::DefaultFaults();
        o.MinDuration = c.minDuration;
        auto rows = Pril1Mem(ev, true);
        rpt::Pril1Work(f.R, *rows, o);
        if (c.shown == nullptr) {
            EXPECT_EQ(f.Text(), "");
            EXPECT_EQ(f.R.Records, 0);
            continue;
        }
        std::string shown = c.shown;
        const auto a = shown.find('|'), b = shown.rfind('|');
        EXPECT_EQ(f.Text(), "$1;1$2;Пульт,Ленина,5,Лифт 1$3;" + shown.substr(0, a) + "$4;" +
                                shown.substr(a + 1, b - a - 1) + "$5;" + shown.substr(b + 1) +
                                "\n$6;Разрыв цепи безопасности\n@\n");
    }
}

TEST(Appendix1, FaultsOfTheIncidentAreTheChosenOnesItsOpeningStateHas)
{
    ModelCore m(2);
    std::vector<EventA> ev;
    // Lift 1: safety chain and shaft together, then a call (not chosen) ends nothing.
    ev.push_back(StateEvent(1, T(1, 10, 0), 7, 16 | 2, State({7, 14})));
    ev.push_back(StateEvent(1, T(1, 10, 5), 10, 16 | 2, State({7, 14, 10})));
    ev.push_back(StateEvent(1, T(1, 11, 0), 7, 16, State({10})));
    // Lift 2: a fault that is not chosen.
    ev.push_back(StateEvent(2, T(1, 10, 0), 12, 16 | 2, State({12})));
    ev.push_back(StateEvent(2, T(1, 12, 0), 12, 16, State({})));
    rpt::Pril1Options o;
    o.Faults[7] = o.Faults[14] = true;
    RunFile f(m.Lifts(), kBeg, kEndDate);
    auto rows = Pril1Mem(ev, true);
    rpt::Pril1Work(f.R, *rows, o);
    EXPECT_EQ(f.Text(), "$1;1$2;Пульт,Ленина,5,Лифт 1$3;01.03.2024 10:00$4;01.03.2024 11:00$5;1 час. 0 мин.\n"
                        "$6;Разрыв цепи безопасности\n$6;Проникновение в шахту\n@\n");
    EXPECT_EQ(f.R.Minutes, 60);
}

TEST(Appendix1, AbsenceModeListsTheLiftsWithoutAChosenFault)
{
    ModelCore m(6);
    std::vector<EventA> ev;
    // 1: no events at all. 2: a fault from before the start still present. 3: a fault
    // before the start, cleared before it. 4: a fault within the period. 5: the service key
    // inserted (told with value 4) within the period, key chosen. 6: bit 0 in the state of a
    // call event, the key never told: it does not count.
    Stay(ev, 2, 7, T(28, 10, 0, 0, 2), DBTime());
    Stay(ev, 3, 7, T(28, 10, 0, 0, 2), T(29, 10, 0, 0, 2));
    Stay(ev, 4, 9, T(2, 10, 0), T(2, 11, 0));
    ev.push_back(StateEvent(5, T(2, 9, 0), 0, 16 | 2 | 4, State({0}), 7));
    ev.push_back(StateEvent(6, T(2, 9, 0), 10, 16 | 2, State({0, 10})));
    rpt::Pril1Options o;
    o.Faults = rpt::DefaultFaults();
    o.Faults[0] = true;
    o.Absence = true;
    RunFile f(m.Lifts(), kBeg, kEndDate);
    auto rows = Pril1Mem(ev, false);
    rpt::Pril1Work(f.R, *rows, o);
    EXPECT_EQ(f.Text(), "$1;1$2;Пульт,Ленина,5,Лифт 1@\n$1;2$2;Пульт,Ленина,5,Лифт 3@\n$1;3$2;Пульт,Ленина,5,Лифт 6@\n");
    EXPECT_EQ(f.R.Records, 3);
}

TEST(Appendix1, AStopBeforeAnyRecordLeavesTheFileEmptyAndCountsNothing)
{
    ModelCore m(2);
    std::vector<EventA> ev;
    Stay(ev, 1, 7, T(1, 10, 0), T(1, 12, 0));
    RunFile f(m.Lifts(), kBeg, kEndDate);
    f.Abort = true;
    std::vector<int> progress;
    f.R.Progress = [&](int i) { progress.push_back(i); };
    rpt::Pril1Options o;
    o.Faults = rpt::DefaultFaults();
    auto rows = Pril1Mem(ev, true);
    rpt::Pril1Work(f.R, *rows, o);
    EXPECT_EQ(f.Text(), "");
    EXPECT_EQ(progress, std::vector<int>{0});
}

TEST(ReportFile, ValuesAreEscapedSoTheyReadBackAsTheyStand)
{
    KeysHome home;
    RepStrmW out;
    out << "&1;" << std::string("ИП Орлов @ $5; &3; \\x") << RepStrmW::endl;
    out << "$2;" << DBString(L">начало\nстрока") << "@" << RepStrmW::endl;
    out.Close();
    EXPECT_EQ(ReadText(out.Path()), "&1;ИП Орлов \\@ \\$5; \\&3; \\\\x\n$2;\\>начало строка@\n");
    // The file lies in the program's own temporary folder, not readable by others.
    EXPECT_EQ(out.Path().rfind(home.Home.Path() + "/TAVR/.tmp/", 0), 0u) << out.Path();
}

TEST(ReportFile, ADataFileThatCannotBeWrittenWholeLeavesNoFileAndSaysWhy)
{
    KeysHome home;
    // The disk is full for the process that writes the report (a file size limit, with
    // SIGXFSZ as the program has it).
    const int code = writefaults::RunChild([] {
        RepStrmW out;
        rlimit small{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        out << "&1;" << std::string(200, 'x') << RepStrmW::endl;
        const bool closed = out.Close();
        if (closed || out.WriteError() != EFBIG || std::filesystem::exists(out.Path()) ||
            !std::filesystem::is_empty(std::filesystem::path(out.Path()).parent_path()))
            return 1;
        // A report closed once is not handed on afterwards.
        return out.Report("Pril1") ? 2 : 0;
    });
    EXPECT_EQ(code, 0) << "1: the failure was not seen, 2: the viewer was started";
}

// The report's cached local time gives DBTime's own parts and ConvertTime's text in zones
// with and without daylight saving, with half-hour offsets and half-hour shifts, on the
// hours around each change and far from them.
TEST(LocalClock, GivesTheCLibrarysPartsAroundEveryChangeOfOffset)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    struct Zone
    {
        const char* tz;
        int year;
    };
    const Zone zones[] = {{"Europe/Moscow", 2010}, {"Europe/Moscow", 2024},  {"America/New_York", 2024},
                          {"Asia/Kolkata", 2024},  {"Australia/Lord_Howe", 2024}, {"right/Europe/Berlin", 2024},
                          {"UTC", 2024}};
    for (const Zone& z : zones) {
        setenv("TZ", z.tz, 1);
        tzset();
        rpt::LocalClock clock;
        // Every 7 minutes 13 seconds through the year, and the times either side of
        // every change of offset the C library reports.
        const std::time_t from = DBTime(z.year, 1, 1, 0, 0, 0).GetTime();
        const std::time_t to = DBTime(z.year + 1, 1, 1, 0, 0, 0).GetTime();
        std::vector<std::time_t> times;
        long prev = 0;
        for (std::time_t t = from; t < to; t += 433) {
            std::tm tm{};
            localtime_r(&t, &tm);
            if (t != from && tm.tm_gmtoff != prev)
                for (std::time_t k = t - 900; k <= t + 900; k += 1)
                    times.push_back(k);
            prev = tm.tm_gmtoff;
            times.push_back(t);
        }
        for (std::time_t t : times) {
            const DBTime d(t);
            const rpt::LocalClock::Parts p = clock.Of(d);
            ASSERT_EQ(p.Year, d.Year()) << z.tz << " " << t;
            ASSERT_EQ(p.Mon, d.Mon()) << z.tz << " " << t;
            ASSERT_EQ(p.Day, d.Day()) << z.tz << " " << t;
            ASSERT_EQ(p.Hour, d.Hour()) << z.tz << " " << t;
            ASSERT_EQ(p.Min, d.Min()) << z.tz << " " << t;
            ASSERT_EQ(p.Sec, d.Sec()) << z.tz << " " << t;
            ASSERT_EQ(clock.Text(d), ConvertTime(d, 0)) << z.tz << " " << t;
        }
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// Appendix 6 counts each visit's faults from one stream of fault events by lift and time:
// the same counts as asking for each visit (both ends included), with a fault in the second
// where one visit ends and the next begins counted for both.
TEST(Appendix6, VisitFaultsFromTheStreamCountAsOneAskAVisitWould)
{
    auto t = [](int h, int m, int s) { return DBTime(2024, 3, 10, h, m, s); };
    struct Row
    {
        int32_t lift;
        DBTime at;
    };
    const std::vector<Row> stream = {
        {1, t(9, 0, 0)},                                               // a lift without visits
        {2, t(9, 59, 59)},                                             // before the first visit
        {2, t(10, 0, 0)},  {2, t(10, 10, 0)}, {2, t(10, 30, 0)},      // the first visit's, one at its end
        {2, t(10, 45, 0)},                                             // the second's
        {2, t(11, 30, 0)},                                             // between visits
        {4, t(8, 0, 0)},   {4, t(12, 0, 0)},                           // the last lift's
    };
    struct Visit
    {
        DBTime from, to;
        int32_t lift;
    };
    const std::vector<Visit> visits = {
        {t(10, 0, 0), t(10, 30, 0), 2}, {t(10, 30, 0), t(11, 0, 0), 2}, {t(12, 0, 0), t(12, 5, 0), 2},
        {t(7, 0, 0), t(7, 30, 0), 3},   {t(11, 0, 0), t(12, 0, 0), 4},  {t(13, 0, 0), t(14, 0, 0), 4},
    };
    rpt::VisitFaults counts;
    size_t at = 0;
    for (const Visit& v : visits) {
        long long asked = 0;
        for (const Row& r : stream)
            asked += r.lift == v.lift && !(r.at < v.from) && !(v.to < r.at) ? 1 : 0;
        EXPECT_EQ(counts.Count(v.from, v.to, v.lift,
                               [&](int32_t& lift, DBTime& when) {
                                   if (at == stream.size())
                                       return false;
                                   lift = stream[at].lift;
                                   when = stream[at].at;
                                   ++at;
                                   return true;
                               }),
                  asked)
            << v.lift << " " << v.from.GetTime();
    }
    EXPECT_EQ(at, stream.size());
}
