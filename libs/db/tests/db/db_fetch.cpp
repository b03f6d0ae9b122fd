// A local select's rows as the layer reads them in blocks (and, past the first block, on its
// read-ahead thread): every row once and in order whether the select ends inside a block or
// exactly at its end, NULLs and texts longer than their column inside a block, and a break
// that ends the read at once while rows of it are still in hand.
#include "dbtest/DbTestSupport.h"

#include "sql/SDBOper.h"

#include <gtest/gtest.h>

#include <string>

using namespace dbtest;

namespace {

// Rows 1..N of a series: the number, a text of 10 characters (NULL at every 7th row, longer
// than the column at every 11th) and a time the server sends as text (NULL at every 13th).
class SeriesQuery : public SDBOper
{
public:
    SeriesQuery(SDBConnect* c, int rows)
        : SDBOper(L"", c), m_N(L"", L"g"),
          m_Text(L"",
                 L"case when g % 7 = 0 then null when g % 11 = 0 then g::text || repeat('Ж', 30) "
                 L"else 'r' || g::text end",
                 SQL_VARCHAR, 10),
          m_Time(L"", L"case when g % 13 = 0 then null else timestamp '2020-01-01' + g * interval '1 minute' end"),
          m_Rows(rows)
    {
        m_bDatesAsText = true;
    }
    DBString table() override
    {
        DBString t;
        t.Format(L"generate_series(1,%d) g", m_Rows);
        return t;
    }
    void order() override { *this << L" order by g"; }
    SDBField* allField(int i) override
    {
        SDBField* f[] = {&m_N, &m_Text, &m_Time};
        return i < 3 ? f[i] : nullptr;
    }
    SDBInt m_N;
    SDBStringV m_Text;
    SDBDate m_Time;
    int m_Rows;
};

// What row g must read as; empty when it does.
std::string Mismatch(SeriesQuery& q, int g)
{
    if (static_cast<int>(q.m_N) != g)
        return "number " + std::to_string(static_cast<int>(q.m_N));
    DBString text;
    if (g % 7 == 0)
        text = L"";
    else if (g % 11 == 0)
        text = (DBString(std::to_string(g)) + L"ЖЖЖЖЖЖЖЖЖЖ").Left(10);
    else
        text = DBString("r" + std::to_string(g));
    if (static_cast<DBString>(q.m_Text) != text) {
        std::string got = "text";
        for (wchar_t ch : std::wstring(static_cast<DBString>(q.m_Text).c_str()))
            got += " " + std::to_string(static_cast<long>(ch));
        return got;
    }
    if (g % 11 != 0 && g % 7 != 0 && q.m_Text.Indicator() != static_cast<SQLLEN>(text.ToStr().size()))
        return "text length " + std::to_string(q.m_Text.Indicator());
    if (g % 13 == 0)
        return q.m_Time.Indicator() == SQL_NULL_DATA ? "" : "a time where none is";
    const SQL_TIMESTAMP_STRUCT t = q.m_Time.Stamp();
    if (q.m_Time.Indicator() <= 0 || t.year != 2020 || t.month != 1 || t.day != 1 + g / 1440 ||
        t.hour != (g / 60) % 24 || t.minute != g % 60 || t.second != 0 || t.fraction != 0)
        return "time " + StampText(t);
    return "";
}

}  // namespace

// A block holds 2048 of these rows and the server answers 4096 a fetch: selects that end
// inside the first block, at its end, one row after it, at an answer's end and inside and
// at the end of later blocks read ahead, each read whole, then the next on the same
// connection.
TEST(DbFetch, BlocksGiveEveryRowOnceWithNullsAndOverlongTexts)
{
    LogApp app(true);
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, "postgres"));
    for (const int rows : {0, 1, 2047, 2048, 2049, 4096, 4097, 10000, 12288}) {
        SCOPED_TRACE(rows);
        SeriesQuery q(&c, rows);
        ASSERT_TRUE(q.InitSel());
        int g = 0;
        std::string bad;
        while (q.GetSel()) {
            ++g;
            if (bad.empty()) {
                const std::string m = Mismatch(q, g);
                if (!m.empty())
                    bad = "row " + std::to_string(g) + ": " + m;
            }
        }
        EXPECT_EQ(bad, "");
        EXPECT_EQ(g, rows);
        EXPECT_FALSE(q.SelFailed());
        EXPECT_TRUE(q.IsEnd());
        EXPECT_FALSE(q.GetSel());
    }
    EXPECT_TRUE(app.Errors().empty()) << app.Errors().front().ToStr();
}

// A person's break while the caller is inside a block it holds (the first, read on its own
// thread, or a later one with the read-ahead running): the next row is not given, the select
// counts as failed, and once resumed the connection reads a select whole again.
TEST(DbFetch, ABreakEndsTheReadInsideABlockInHand)
{
    LogApp app(true);
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, "postgres"));
    struct Case
    {
        int rows, readBefore;
    };
    for (const Case k : {Case{1000, 10}, Case{10000, 3000}, Case{10000, 4096}}) {
        SCOPED_TRACE(k.readBefore);
        SeriesQuery q(&c, k.rows);
        ASSERT_TRUE(q.InitSel());
        for (int g = 1; g <= k.readBefore; ++g)
            ASSERT_TRUE(q.GetSel());
        c.BreakStatements();
        EXPECT_FALSE(q.GetSel());
        EXPECT_TRUE(q.SelFailed());
        EXPECT_FALSE(q.GetSel());
        c.ResumeStatements();
        SeriesQuery again(&c, 5000);
        ASSERT_TRUE(again.InitSel());
        int n = 0;
        while (again.GetSel())
            ++n;
        EXPECT_EQ(n, 5000);
        EXPECT_FALSE(again.SelFailed());
    }
}

// The session ends while rows are read ahead (an administrator's terminate): the rows in
// hand come, then the read fails with the driver's state and message, as its cause, and
// the next select runs on a reopened session.
TEST(DbFetch, ASessionLostWhileRowsAreReadAheadIsToldWithTheDriversState)
{
    LogApp app(true);
    SDBConnect c(0);
    ASSERT_TRUE(OpenConnect(c, "postgres"));
    const DBString ident = c.Ident().ToString();
    SeriesQuery q(&c, 100000);
    ASSERT_TRUE(q.InitSel());
    for (int g = 1; g <= 3000; ++g)
        ASSERT_TRUE(q.GetSel());
    app.ClearLines();
    PgServer::Get().Psql("postgres", "select pg_terminate_backend(pid) from pg_stat_activity where application_name = "
                                     "'Quillon: " + ident.ToStr() + "'");
    int g = 3000;
    std::string bad;
    while (q.GetSel()) {
        ++g;
        if (bad.empty())
            bad = Mismatch(q, g);
    }
    EXPECT_EQ(bad, "");
    EXPECT_LT(g, 100000);
    EXPECT_TRUE(q.SelFailed());
    const std::vector<DBString> errors = app.Errors();
    bool state = false;
    for (const DBString& e : errors)
        state = state || (e.size() > 6 && e[5] == L' ' && (e.Left(2) == L"08" || e.Left(5) == L"57P01"));
    EXPECT_TRUE(state) << (errors.empty() ? std::string("no error logged") : errors.front().ToStr());
    EXPECT_FALSE(c.LastError().empty());
    SeriesQuery again(&c, 10);
    ASSERT_TRUE(again.InitSel());
    int n = 0;
    while (again.GetSel())
        ++n;
    EXPECT_EQ(n, 10);
}
