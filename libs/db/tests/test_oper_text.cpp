// The query object's statement texts in both dialects: select with its clauses, union,
// grouping, row limits, values and their bound form, inserts, updates, deletes and the log
// of statements by debug level.
#include "dbtest/DbTestSupport.h"

#include "sql/SDBOper.h"

#include <gtest/gtest.h>

using dbtest::LogApp;

namespace {

// A query over the table T with alias t, as the layer's documentation draws it.
class TQuery : public SDBOper
{
public:
    TQuery() : SDBOper(L"T", nullptr) {}
    DBString table() override { return m_Table; }
    SDBField* allField(int i) override { return i == 0 ? static_cast<SDBField*>(&m_A) : i == 1 ? &m_B : nullptr; }
    SDBField* keyField(int i) override { return i == 0 ? &m_A : nullptr; }
    void filtr() override
    {
        if (m_Filter) {
            BegWhere();
            *this << m_A << L"=" << 5;
        }
    }
    void group() override
    {
        if (m_Group) {
            BegGroup();
            *this << m_A;
        }
    }

    DBString m_Table = L"T t";
    bool m_Filter = true;
    bool m_Group = false;
    SDBInt m_A{L"t", L"A"};
    SDBStringV m_B{L"t", L"B", SQL_VARCHAR, 20};
};

// A row with an identity column, a stamp and two plain ones.
class RowQuery : public SDBOper
{
public:
    RowQuery() : SDBOper(L"R", nullptr) { m_Stamp.SetStamp(); }
    SDBField* allField(int i) override
    {
        SDBField* f[] = {&m_Id, &m_N, &m_S, &m_Stamp};
        return i >= 0 && i < 4 ? f[i] : nullptr;
    }
    SDBField* keyField(int i) override { return i == 0 ? &m_Id : nullptr; }
    SDBInt m_Id{L"R", L"Id", SQL_INTEGER, -1};
    SDBInt m_N{L"R", L"N"};
    SDBStringV m_S{L"R", L"S", SQL_VARCHAR, 20};
    SDBBinary m_Stamp{L"R", L"timestamp", SQL_BINARY, 8};
};

}  // namespace

TEST(OperText, SelectWithFilterAndRowLimitInBothDialects)
{
    {
        LogApp app(false);
        TQuery q;
        q.SetTop(10);
        q.select();
        EXPECT_EQ(q.GetSQL(), L"select top(10) t.A,t.B from T t(NOLOCK) where t.A=5");
    }
    {
        LogApp app(true);
        TQuery q;
        q.SetTop(10);
        q.select();
        EXPECT_EQ(q.GetSQL(), L"select t.A,t.B from T t where t.A=5 LIMIT 10");
        // The value is a parameter of the statement the connection runs.
        EXPECT_EQ(q.GetSQLText().Bound(), L"select t.A,t.B from T t where t.A=? LIMIT 10");
        ASSERT_EQ(q.GetSQLText().Values().size(), 1u);
        EXPECT_EQ(q.GetSQLText().Values()[0].i, 5);
        q.SetDistinct(true);
        q.SetTop(0);
        q.m_Filter = false;
        q.select();
        EXPECT_EQ(q.GetSQL(), L"select distinct t.A,t.B from T t");
    }
}

TEST(OperText, UnionCarriesThePartnersWholeSelectAndNoOrderOfItsOwn)
{
    LogApp app(true);
    TQuery a, b;
    a.m_Group = true;  // would order, were there no union
    b.SetTop(3);
    a += b;
    a.select();
    EXPECT_EQ(a.GetSQL(),
              L"select t.A,t.B from T t where t.A=5 group by t.A union all select t.A,t.B from T t where t.A=5 LIMIT 3");
    EXPECT_EQ(a.GetSQLText().Values().size(), 2u);
    a.SetUnionNoAll(true);
    a.select();
    EXPECT_NE(a.GetSQL().find(L" union select"), std::wstring::npos);
}

TEST(OperText, GroupedSelectIsOrderedByItsGroupingColumns)
{
    LogApp app(true);
    TQuery q;
    q.m_Group = true;
    q.select();
    EXPECT_EQ(q.GetSQL(), L"select t.A,t.B from T t where t.A=5 group by t.A order by t.A");
}

TEST(OperText, ValuesWrittenByTheShiftOperators)
{
    LogApp app(true);
    struct Case
    {
        const char* what;
        std::function<void(SDBOper&)> put;
        const wchar_t* literal;
        const wchar_t* bound;
    };
    const Case cases[] = {
        {"wchar", [](SDBOper& q) { q << L'x'; }, L"x", L"x"},
        {"char", [](SDBOper& q) { q << 'y'; }, L"y", L"y"},
        {"short", [](SDBOper& q) { q << static_cast<short>(-3); }, L"-3", L"?"},
        {"unsigned short", [](SDBOper& q) { q << static_cast<unsigned short>(255); }, L"0xff", L"?"},
        {"int", [](SDBOper& q) { q << 42; }, L"42", L"?"},
        {"unsigned", [](SDBOper& q) { q << 7u; }, L"cast(7 as bigint)", L"cast(? as bigint)"},
        {"unsigned max", [](SDBOper& q) { q << 4294967295u; }, L"cast(4294967295 as bigint)", L"cast(? as bigint)"},
        {"long long", [](SDBOper& q) { q << 3000000000LL; }, L"cast(3000000000 as bigint)", L"cast(? as bigint)"},
        // Signed: a negative code must stay inside the bigint range.
        {"negative long long", [](SDBOper& q) { q << -5LL; }, L"cast(-5 as bigint)", L"cast(? as bigint)"},
        {"double", [](SDBOper& q) { q << 1.5; }, L"1.5000", L"?"},
        {"wide text", [](SDBOper& q) { q << L" and "; }, L" and ", L" and "},
        {"narrow text", [](SDBOper& q) { q << " or "; }, L" or ", L" or "},
        {"time", [](SDBOper& q) { q << DBTime(2024, 3, 1, 0, 0, 0); }, L"{ts '2024-03-01 00:00:00'}", L"?"},
        {"empty time", [](SDBOper& q) { q << DBTime(); }, L"{ts '1900-01-01 00:00:00'}", L"?"},
        {"text value", [](SDBOper& q) { q.AddText(L"it's"); }, L"N'it''s'", L"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TQuery q;
        c.put(q);
        EXPECT_EQ(q.GetSQL(), c.literal);
        EXPECT_EQ(q.GetSQLText().Bound(), c.bound);
    }
    TQuery q;
    q << q.m_A;
    EXPECT_EQ(q.GetSQL(), L"t.A");
}

TEST(OperText, ClauseStartersAndFilterHandOver)
{
    LogApp app(true);
    TQuery q;
    q.BegWhere();
    q.BegWhere();
    q.BegOrder();
    q.BegOrder();
    q.BegGroup();
    q.BegGroup();
    q.BegHaving();
    q.BegHaving();
    EXPECT_EQ(q.GetSQL(), L" where  and  order by  group by  having  and ");

    TQuery outer, inner;
    outer.m_Filter = false;
    outer.select();
    EXPECT_TRUE(inner.filtrAdd(outer) == false);  // the inner filter wrote where
    EXPECT_EQ(outer.GetSQL(), L"select t.A,t.B from T t where t.A=5");
    EXPECT_EQ(outer.GetSQLText().Values().size(), 1u);
}

TEST(OperText, TableTextsAndHints)
{
    class Two : public TQuery
    {
    public:
        DBString table() override { return L"HdrVoice t,UserTeam u"; }
    } two;
    {
        LogApp app(false);
        EXPECT_EQ(two.NameLock(), L"(NOLOCK)");
        EXPECT_EQ(two.TableLock(), L"HdrVoice t(NOLOCK),UserTeam u(NOLOCK)");
        EXPECT_EQ(two.TableModifyLock(), L"HdrVoice t(NOLOCK),UserTeam(NOLOCK)");
    }
    {
        LogApp app(true);
        EXPECT_EQ(two.NameLock(), L"");
        EXPECT_EQ(two.TableLock(), L"HdrVoice t,UserTeam u");
    }
    EXPECT_EQ(SDBOper::tableForUpdate(L"Lift L"), L"Lift");
    EXPECT_EQ(SDBOper::tableForUpdate(L"Lift"), L"Lift");
    SDBOper named(L"base.dbo.Lift", nullptr);
    EXPECT_EQ(named.tableForIndex(), L"Lift");
}

TEST(OperText, InsertLeavesOutIdentityAndStampAndNamesColumnsPerDialect)
{
    {
        LogApp app(true);
        RowQuery r;
        r.m_N = 3;
        r.m_S = L"a'b";
        EXPECT_FALSE(r.Put());  // no connection: built, not run
        EXPECT_EQ(r.GetSQL(), L"insert into R (N,S)values(3,N'a''b')");
        EXPECT_EQ(r.GetSQLText().Bound(), L"insert into R (N,S)values(?,?)");
    }
    {
        LogApp app(false);
        RowQuery r;
        r.m_N = 3;
        EXPECT_FALSE(r.Put());
        EXPECT_EQ(r.GetSQL(), L"insert into R (R.N,R.S)values(3,N'')");
    }
}

TEST(OperText, UpdateWritesOnlyModifiedColumnsAndNothingWhenNoneChanged)
{
    LogApp app(true);
    RowQuery r;
    r.m_Id = 7;
    r.ModClear();
    // Nothing modified: nothing is run (there is no connection) and the call succeeds.
    EXPECT_TRUE(r.Update());
    EXPECT_EQ(r.GetSQL(), L"");
    r.m_N = 9;
    r.m_Stamp.SetModified();
    EXPECT_FALSE(r.Update());  // built, no connection to run it
    EXPECT_EQ(r.GetSQL(), L"update R set N=9 where R.Id=7");
    app.SetPostgreSQL(false);
    EXPECT_FALSE(r.Update());
    EXPECT_EQ(r.GetSQL(), L"update R set R.N=9 where R.Id=7");
    EXPECT_FALSE(r.Delete());
    EXPECT_EQ(r.GetSQL(), L"delete from R where R.Id=7");
}

TEST(OperText, DebugLevelsDecideWhatIsLogged)
{
    LogApp app(true);
    struct Case
    {
        int level;
        size_t selectLines, updateLines, deleteLines;
    };
    // Without a connection every statement also logs two lines when it cannot run.
    const Case cases[] = {{0, 2, 2, 2}, {1, 4, 4, 4}, {2, 2, 4, 4}, {3, 2, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SDBOper::Init(c.level);
        RowQuery r;
        app.ClearLines();
        r.InitSel();
        EXPECT_EQ(app.Lines().size(), c.selectLines);
        r.m_N = 1;
        app.ClearLines();
        r.Update();
        EXPECT_EQ(app.Lines().size(), c.updateLines);
        app.ClearLines();
        r.Delete();
        EXPECT_EQ(app.Lines().size(), c.deleteLines);
    }
    // The log flag writes the statement at level 0 too.
    SDBOper::Init(0);
    RowQuery r;
    r.m_N = 2;
    app.ClearLines();
    r.Put(true);
    EXPECT_EQ(app.Lines().size(), 3u);
    EXPECT_EQ(app.Lines()[0], L"insert into R (N,S)values(2,N'')");
    EXPECT_EQ(app.Lines()[1], L"DBConnect not defined:");
}

TEST(OperText, SecretLiteralsNeverReachTheLog)
{
    LogApp app(true);
    SDBOper::Init(1);
    RowQuery r;
    r.m_S.SetSecret();
    r.m_S = L"pa55word";
    r.m_N = 4;
    app.ClearLines();
    r.Put();
    EXPECT_EQ(r.GetSQL(), L"insert into R (N,S)values(4,N'pa55word')");
    for (const auto& l : app.Lines())
        EXPECT_EQ(l.find(L"pa55word"), std::wstring::npos) << DBString(l).ToStr();
    EXPECT_TRUE(app.Saw(L"insert into R (N,S)values(4,'***')"));
    SDBOper::Init(0);
}

TEST(OperText, LongStatementsAreLoggedIn110CharacterPieces)
{
    LogApp app(true);
    SDBConnect::PutLogSQL(DBString(250, L'x'));
    const auto lines = app.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 110u);
    EXPECT_EQ(lines[1].size(), 110u);
    EXPECT_EQ(lines[2].size(), 30u);
    app.ClearLines();
    SDBConnect::PutLogSQL(L"");
    EXPECT_TRUE(app.Lines().empty());
}

TEST(OperText, ConnectionLessQueriesSayWhoTheyAre)
{
    LogApp app(true);
    SDBOper q(L"Lift", nullptr);
    EXPECT_EQ(q.IDConnect(), L"DBConnect not defined:");
    EXPECT_FALSE(q.SetConnect(nullptr));
    EXPECT_TRUE(app.Saw(L"Lift not defined connect"));
    EXPECT_FALSE(q.IsValidConnect());
    EXPECT_FALSE(q.GetSel());
}

// The blocks a local select is fetched in: a power of two of rows that divides the server's
// answer, and blocks read ahead that hold a whole answer whatever the row's width (short
// blocks of wide rows included), in bytes that stay bounded for the widest rows.
TEST(OperText, FetchBlocksReadAheadAWholeAnswerOfTheServerInBoundedBytes)
{
    struct Case
    {
        size_t rowBytes;
        size_t rows, blocks;
    };
    const Case cases[] = {
        {8, 2048, 4},          // narrow rows: whole blocks of 2048
        {96, 2048, 4},
        {512, 2048, 4},        // exactly a MiB a block
        {520, 1024, 5},        // just over: half the rows, more blocks
        {1104, 512, 9},        // a row with a text of 255 characters
        {4096, 256, 16},       // wider still: as many blocks as 16 MiB hold
        {1 << 20, 1, 16},
        {3 << 20, 1, 5},
        {5 << 20, 1, 4},       // one row a block, no fewer blocks than four
        {0, 2048, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowBytes);
        const SDBBlockPlan p = SDBPlanBlocks(c.rowBytes, 4096);
        EXPECT_EQ(p.Rows, c.rows);
        EXPECT_EQ(p.Blocks, c.blocks);
        EXPECT_EQ(4096 % p.Rows, 0u);
        if (c.rowBytes > 0 && p.Blocks > 4) {
            EXPECT_LE(p.Blocks * p.Rows * c.rowBytes, size_t{16} << 20);
        }
        // Less than an answer read ahead only where one more block would pass the bound.
        if ((p.Blocks - 1) * p.Rows < 4096) {
            EXPECT_GT((p.Blocks + 1) * p.Rows * c.rowBytes, size_t{16} << 20);
        }
    }
}
