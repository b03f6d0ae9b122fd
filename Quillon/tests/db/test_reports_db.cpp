// Every report from the seeded PostgreSQL: the data file the report writes from the
// database's rows is byte for byte the one it writes from rows computed in memory from the
// seed (the queries' conditions as plain predicates, no SQL), and the form generator makes
// the report's text of it with the blank the program ships.
#include "support/ReportTestSupport.h"

#include "dbtest/DbTestSupport.h"

#include "report/DownTime.h"
#include "report/IdleLift.h"
#include "report/SavedVoice.h"
#include "report/StatLift.h"

#include "audio/G7231.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace qtest;
using namespace TAVRCloud;

namespace {

class ReportsDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program's core first: it is the SQL layer's application (PostgreSQL dialect).
        m_Model = std::make_unique<ModelCore>(1);
        TestCore& core = m_Model->Core();
        core.SetPostgreSQL(true);
        m_Seed = &dbtest::SeededDatabase::Get("test");
        m_Model->Load(m_Seed->m_Data);
        ASSERT_TRUE(dbtest::OpenConnect(core.m_SQL0, m_Seed->m_Name));
        ASSERT_TRUE(dbtest::OpenConnect(core.m_SQL1, m_Seed->m_Name));
        core.m_UserTeam = 1;
    }

    // The report over every lift from the database and from memory: the same file. Returns
    // the file's text.
    std::string Same(const char* what, const DBTime& beg, const DBTime& endDate,
                     const std::function<void(rpt::Run&, bool sql)>& work)
    {
        SCOPED_TRACE(what);
        RunFile fromDb(m_Model->Lifts(), beg, endDate);
        work(fromDb.R, true);
        RunFile fromSeed(m_Model->Lifts(), beg, endDate);
        work(fromSeed.R, false);
        const std::string text = fromDb.Text();
        const std::string expected = fromSeed.Text();
        EXPECT_TRUE(text == expected) << "from the database: " << fromDb.Out.Path() << "\nfrom the seed: "
                                      << fromSeed.Out.Path();
        EXPECT_EQ(fromDb.R.Records, fromSeed.R.Records);
        EXPECT_EQ(fromDb.R.Minutes, fromSeed.R.Minutes);
        return text;
    }

    // The data file with the closing record, rendered with the blank: exit status 0 and
    // every record's lift address in the text.
    void Renders(const std::string& dataText, const char* blank)
    {
        SCOPED_TRACE(blank);
        RepStrmW out;
        out.Close();
        tavrtest::WriteFile(out.Path(), dataText);
        int status = -1;
        const std::string text = BlankText(out.Path(), blank, status);
        EXPECT_EQ(status, 0) << text;
        for (size_t p = dataText.find("$2;"); p != std::string::npos; p = dataText.find("$2;", p + 1)) {
            // The first words of the address (the text wraps in its column).
            std::string addr = dataText.substr(p + 3, dataText.find_first_of("$@\n", p + 3) - p - 3);
            addr = addr.substr(0, addr.find(','));
            EXPECT_NE(text.find(addr), std::string::npos) << addr << "\n" << text;
        }
    }

    QuillonCore& Host() { return m_Model->Core(); }
    const std::vector<EventA>& Events() const { return m_Seed->m_Data.Events; }

    const dbtest::SeededDatabase* m_Seed = nullptr;
    std::unique_ptr<ModelCore> m_Model;
};

const DBTime kBeg(2024, 3, 1, 0, 0, 0);
const DBTime kEnd(2024, 3, 3, 0, 0, 0);
const DBTime kMonthEnd(2024, 3, 31, 0, 0, 0);

}  // namespace

TEST_F(ReportsDb, Appendix1InItsModes)
{
    for (int minimum : {10, 0})
        for (bool absence : {false, true}) {
            rpt::Pril1Options o;
            o.Faults = rpt::DefaultFaults();
            if (absence) {
                // Rare faults and the service key: some lifts go without them.
                o.Faults = rpt::FaultSet{};
                o.Faults[0] = o.Faults[CSostDev::bitShaft] = o.Faults[CSostDev::bitFire] = true;
            }
            o.MinDuration = minimum;
            o.Absence = absence;
            for (const DBTime& end : {kEnd, kMonthEnd}) {
                std::string text = Same(absence ? "absence" : "incidents", kBeg, end, [&](rpt::Run& r, bool sql) {
                    auto rows = sql ? rpt::Pril1Sql(Host(), !absence) : Pril1Mem(Events(), !absence);
                    rpt::Pril1Work(r, *rows, o);
                });
                if (!absence || end == kEnd) {
                    EXPECT_NE(text, "");
                }
                if (minimum == 10 && end == (absence ? kEnd : kMonthEnd)) {
                    RepStrmW closing;
                    rpt::CloseAppendix(closing, 1, 1);
                    closing.Close();
                    Renders(text + ReadText(closing.Path()), absence ? "Pril1NoErr" : "Pril1");
                }
            }
        }
}

// Appendices 2 to 6 over the seeded month: the same file from the database as from the
// seed, not empty where the seed plants the case, and rendered by their blanks.
TEST_F(ReportsDb, Appendices2To6)
{
    struct Case
    {
        const char* blank;
        std::function<void(rpt::Run&, bool sql)> work;
    };
    rpt::Pril2Options some;
    some.Faults = rpt::DefaultFaults();
    rpt::Pril2Options any = some;
    any.AnyFault = true;
    any.Repeats = 3;
    const int doorCode = EventA::ConvNum(CSostDev::bitDoorNotClosed);
    const Case cases[] = {
        {"Pril2",
         [&](rpt::Run& r, bool sql) {
             auto rows = sql ? rpt::Pril2Sql(Host()) : Pril2Mem(Events());
             rpt::Pril2Work(r, *rows, some);
         }},
        {"Pril2",
         [&](rpt::Run& r, bool sql) {
             auto rows = sql ? rpt::Pril2Sql(Host()) : Pril2Mem(Events());
             rpt::Pril2Work(r, *rows, any);
         }},
        {"Pril3",
         [&](rpt::Run& r, bool sql) {
             auto rows = sql ? rpt::Pril3Sql(Host()) : Pril3Mem(Events());
             rpt::Pril3Work(r, *rows);
         }},
        {"Pril4",
         [&](rpt::Run& r, bool sql) {
             auto rows = sql ? rpt::Pril4Sql(Host(), doorCode) : Pril4Mem(Events(), doorCode);
             rpt::Pril4Work(r, *rows);
         }},
        {"Pril5",
         [&](rpt::Run& r, bool sql) {
             auto rows = sql ? rpt::Pril5Sql(Host()) : Pril5Mem(Events());
             rpt::Pril5Work(r, *rows);
         }},
        {"Pril6",
         [&](rpt::Run& r, bool sql) {
             auto rows = sql ? rpt::Pril6Sql(Host(), 7) : Pril6Mem(Events(), 7);
             rpt::Pril6Work(r, *rows, 7);
         }},
    };
    for (const Case& c : cases) {
        const std::string text = Same(c.blank, kBeg, kMonthEnd, c.work);
        EXPECT_NE(text, "");
        RepStrmW closing;
        rpt::CloseAppendix(closing, 1, 1);
        closing.Close();
        Renders(text + ReadText(closing.Path()), c.blank);
    }
}

// The saved conversations of the seeded month: the same records from the database as from
// the seed, the WAV files there, and the text of the blank.
TEST_F(ReportsDb, SavedConversations)
{
    tavrtest::ScopedHome home;
    const std::string wav = home.Path() + "/wav/";
    std::filesystem::create_directories(wav);
    CG723Decoder decoder;
    for (int minimum : {0, 10}) {
        const std::string text = Same("conversations", kBeg, kMonthEnd, [&](rpt::Run& r, bool sql) {
            auto rows = sql ? rpt::VoiceSql(Host()) : VoiceMem(m_Seed->m_Data);
            rpt::VoiceWork(r, *rows, decoder, wav, minimum);
        });
        ASSERT_NE(text, "");
        EXPECT_EQ(text.find("$5;Failed"), std::string::npos);
        // Every listed file is there with a header that matches its size.
        for (size_t p = text.find("$5;"); p != std::string::npos; p = text.find("$5;", p + 1)) {
            const std::string name = text.substr(p + 3, text.find('$', p + 3) - p - 3);
            const std::string bytes = ReadText(wav + name);
            ASSERT_GE(bytes.size(), 44u) << name;
            uint32_t data = 0;
            std::memcpy(&data, bytes.data() + 40, 4);
            EXPECT_EQ(data, bytes.size() - 44) << name;
        }
        if (minimum == 0) {
            Renders(text + ">\n$10;1@\n", "SavedVoice");
        }
    }
}

// The drive statistics of the seeded month: the same file from the database as from the
// seed, rendered by its blank.
TEST_F(ReportsDb, DriveStatistics)
{
    const std::string text = Same("drive statistics", kBeg, kMonthEnd, [&](rpt::Run& r, bool sql) {
        auto rows = sql ? rpt::StatSql(Host()) : StatMem(m_Seed->m_Data.Stats);
        rpt::StatWork(r, *rows);
    });
    EXPECT_NE(text.find("$7;"), std::string::npos);
    int status = -1;
    RepStrmW out;
    out.Close();
    tavrtest::WriteFile(out.Path(), text);
    const std::string shown = BlankText(out.Path(), "StatLift", status);
    EXPECT_EQ(status, 0) << shown;
    EXPECT_NE(shown.find("Итого"), std::string::npos);
}

// Down time from the seeded month's drive statistics: the same file from the database as
// from the seed (look-back included), for the whole day and a working-hours window, and
// rendered by its blank with the totals.
TEST_F(ReportsDb, DownTimeFromDriveStatistics)
{
    const DBTime beg(2024, 3, 2, 0, 0, 0);
    for (const rpt::DownTimeOptions o : {rpt::DownTimeOptions{0, 24, 1}, rpt::DownTimeOptions{8, 17, 2}}) {
        rpt::DownTotals fromDb, fromSeed;
        std::string text = Same("down time", beg, kMonthEnd, [&](rpt::Run& r, bool sql) {
            auto rows = sql ? rpt::StatSql(Host()) : StatMem(m_Seed->m_Data.Stats);
            rpt::DownTotals& t = sql ? fromDb : fromSeed;
            rpt::DownTimeWork(r, *rows, o, t);
            rpt::DownTimeClose(*r.Out, r.Minutes, t);
        });
        ASSERT_NE(text.find("$3;"), std::string::npos) << o.WinBeg;
        int status = -1;
        RepStrmW out;
        out.Close();
        tavrtest::WriteFile(out.Path(), text);
        const std::string shown = BlankText(out.Path(), "DownTime", status);
        EXPECT_EQ(status, 0) << shown;
        EXPECT_NE(shown.find("Итого"), std::string::npos);
    }
}

// The idle-lift report of the seeded installation: the same lift records and day sums from
// the database as from the seed, with and without the three exclusions, in both modes, over
// three days and over the whole month of 31 columns; rendered by the blank of its length.
TEST_F(ReportsDb, IdleLiftsFromRecordedFaults)
{
    struct Case
    {
        DBTime end;
        bool exclude;
        int mode;
        int total;
    };
    for (const Case& c : {Case{kEnd, false, 0, 1}, Case{kMonthEnd, false, 0, 1}, Case{kMonthEnd, true, 1, 0}}) {
        rpt::IdleLiftOptions o;
        o.SelError = rpt::DefaultFaults();
        o.IgnoreSK = o.IgnoreASK = o.IgnoreSTOP = c.exclude;
        o.Mode = c.mode;
        o.TotalIdle = c.total;
        const int count = rpt::IdleDayCount(kBeg, c.end);
        rpt::IdleDays fromDb, fromSeed;
        std::string text = Same("idle lifts", kBeg, c.end, [&](rpt::Run& r, bool sql) {
            rpt::IdleDays& days = sql ? fromDb : fromSeed;
            rpt::IdleColumns(days, kBeg, count);
            auto rows = sql ? rpt::IdleSql(Host(), o.Query()) : IdleMem(Events(), o.Query());
            rpt::IdleWork(r, *rows, o, days);
        });
        EXPECT_EQ(fromDb.Minutes, fromSeed.Minutes);
        EXPECT_EQ(fromDb.Numbers, fromSeed.Numbers);
        ASSERT_NE(text.find("$1;1$2;"), std::string::npos);
        RepStrmW head;
        rpt::IdleHeaderData h;
        h.First = kBeg;
        h.LastDay = c.end;
        h.Team = DBString(L"Служба");
        rpt::IdleHeader(head, o, h, fromDb);
        rpt::IdleClose(head, o, fromDb);
        head.Close();
        const std::string headAndClose = ReadText(head.Path());
        const size_t close = headAndClose.find(">\n");
        Renders(headAndClose.substr(0, close) + text + headAndClose.substr(close), rpt::IdleBlank(count).c_str());
    }
}
