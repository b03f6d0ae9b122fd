// Hostile texts at every place a text enters the layer: column values, the journal's search
// text and lift texts, the remote select (both halves), catalogue names, the application
// name and the connection's password and user. Each gives the right rows or a clear refusal,
// and PostgreSQL's own log of statements shows that every statement it received is one the
// layer built, with each value exactly where it belongs.
#include "dbtest/DbTestSupport.h"

#include "ask/AskBaseCloud.h"
#include "seed/Schema.h"
#include "tables/EventB.h"
#include "tables/LiftB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <fstream>
#include <regex>
#include <set>

using namespace dbtest;
using namespace TAVRCloud;

namespace {

const std::vector<std::wstring> kHostile = {
    L"O'Brien",
    L"back\\slash\\",
    L"100% sure",
    L"under_score",
    L"x'; drop table Lift; --",
    L"\\'; delete from Events; --",
    L"$$ /* }{ */ $$",
    L"\U00010027 and \U0001005C and \U0001F600",
    L"' or '1'='1",
};

// A statement as tokens: words, numbers and strings by their values (a string literal with
// its quotes doubled or prefixed N is the same value), every other character on its own.
struct Token
{
    char kind;  // 'w' word, 'v' value (number or string), 'p' punctuation
    std::wstring text;
    bool operator==(const Token& o) const { return kind == o.kind && text == o.text; }
};

std::vector<Token> Tokens(std::wstring s)
{
    // The driver writes ODBC date-time escapes as typed strings.
    s = std::regex_replace(s, std::wregex(LR"(\{ts ('[^']*')\})"), L"$1::timestamp");
    std::vector<Token> r;
    size_t i = 0;
    while (i < s.size()) {
        const wchar_t c = s[i];
        if (std::iswspace(static_cast<wint_t>(c))) {
            ++i;
        } else if ((c == L'N' || c == L'n') && i + 1 < s.size() && s[i + 1] == L'\'' &&
                   (i == 0 || !std::iswalnum(static_cast<wint_t>(s[i - 1])))) {
            ++i;  // a national-character literal is a literal
        } else if (c == L'\'') {
            std::wstring v;
            ++i;
            while (i < s.size()) {
                if (s[i] == L'\'' && i + 1 < s.size() && s[i + 1] == L'\'') {
                    v += L'\'';
                    i += 2;
                } else if (s[i] == L'\'') {
                    ++i;
                    break;
                } else {
                    v += s[i++];
                }
            }
            r.push_back({'v', v});
        } else if (std::iswdigit(static_cast<wint_t>(c))) {
            std::wstring v;
            while (i < s.size() && (std::iswdigit(static_cast<wint_t>(s[i])) || s[i] == L'.'))
                v += s[i++];
            r.push_back({'v', v});
        } else if (std::iswalpha(static_cast<wint_t>(c)) || c == L'_' || c == L'"') {
            std::wstring v;
            while (i < s.size() &&
                   (std::iswalnum(static_cast<wint_t>(s[i])) || s[i] == L'_' || s[i] == L'"' || s[i] == L'.'))
                v += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(s[i++])));
            r.push_back({'w', v});
        } else {
            r.push_back({'p', std::wstring(1, c)});
            ++i;
        }
    }
    return r;
}

// The statements our sessions sent to the test's database, as the server logged them, with
// the driver's wrapping of cursors taken off and its transaction statements left out.
std::vector<std::wstring> LoggedStatements(const std::string& database)
{
    std::ifstream in(PgServer::Get().log);
    std::string line;
    std::vector<std::string> entries;
    const std::string tag = "{" + database + "} ";
    const std::regex head(R"(^\d{4}-\d\d-\d\d )");
    bool mine = false;
    while (std::getline(in, line)) {
        if (std::regex_search(line, head)) {
            // Our sessions only (not the psql the checks run).
            mine = line.find(tag) != std::string::npos && line.find("<psql>") == std::string::npos;
            if (mine)
                entries.push_back(line);
        } else if (mine && !entries.empty()) {
            entries.back() += "\n" + line;
        }
    }
    std::vector<std::wstring> r;
    for (const auto& e : entries) {
        std::string text;
        for (const char* key : {"LOG:  statement: ", "LOG:  execute <unnamed>: "}) {
            const auto p = e.find(key);
            if (p != std::string::npos)
                text = e.substr(p + std::strlen(key));
        }
        if (text.empty())
            continue;
        std::wstring w = DBString(text);
        // BEGIN;declare "cursor" cursor with hold for <select>;fetch n in "cursor"
        static const std::wregex declare(LR"((?:BEGIN;|SAVEPOINT [^;]*;)?declare "[^"]*" cursor with hold for (.*);fetch \d+ in "[^"]*"$)");
        std::wsmatch m;
        if (std::regex_match(w, m, declare))
            w = m[1];
        static const std::wregex plumbing(
            LR"(^(BEGIN|COMMIT|ROLLBACK|commit|SAVEPOINT .*|RELEASE .*|close ".*|BEGIN;set transaction read only|set standard_conforming_strings to on|SET DateStyle = 'ISO';SET extra_float_digits = 2;show transaction_isolation|select oid, typbasetype from pg_type where typname = 'lo')$)");
        if (std::regex_match(w, plumbing))
            continue;
        // Parameters travel apart: "$1::int4" stands where the layer wrote "?".
        w = std::regex_replace(w, std::wregex(LR"(\$\d+(::\w+)?)"), L"?");
        r.push_back(w);
    }
    return r;
}

class HostileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PgServer::Get().Psql(m_Db.Name(), "alter database " + m_Db.Name() + " set log_statement='all'");
        ASSERT_TRUE(OpenConnect(m_C, m_Db.Name(), L"Hostile"));
        ASSERT_TRUE(CreateReportSchema(&m_C));
        m_Built.push_back(L"select lastval()");
    }
    // Remembers a statement the layer built (literal and bound forms).
    void Built(const SDBText& t)
    {
        m_Built.push_back(t.Literal());
        m_Built.push_back(t.Bound());
    }
    // Every logged statement is one the layer built, token for token.
    void ExpectOnlyBuiltStatements()
    {
        const auto logged = LoggedStatements(m_Db.Name());
        std::vector<std::vector<Token>> built;
        for (const auto& b : m_Built)
            built.push_back(Tokens(b));
        int checked = 0;
        for (const auto& l : logged) {
            // Schema creation and set-up are the layer's own statements without outside text.
            if (l.rfind(L"create ", 0) == 0 || l.rfind(L"alter table", 0) == 0 ||
                l.rfind(L"set application_name = '", 0) == 0 || l == L"set cursor_tuple_fraction = 1" ||
                l.find(L"OVERRIDING SYSTEM VALUE") != std::wstring::npos)
                continue;
            const auto t = Tokens(l);
            const bool known = std::any_of(built.begin(), built.end(), [&](const auto& b) { return b == t; });
            EXPECT_TRUE(known) << "unexpected statement: " << DBString(l).ToStr();
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }

    LogApp m_App{true};
    TestDatabase m_Db;
    SDBConnect m_C{0};
    std::vector<std::wstring> m_Built;
};

}  // namespace

TEST_F(HostileTest, ColumnValuesJournalTextsAndRemoteSelectsKeepTheirStatements)
{
    // Column values: written and read back unchanged.
    std::vector<int> lifts;
    for (const auto& h : kHostile) {
        LiftB l(&m_C, nullptr);
        l.CodHouse = 0;
        l.Name = h;
        l.OwnerLift = h;
        l.Mehan = h;
        l.ServBrig = h;
        l.Flags = 1073741824;
        l.Access = 1;
        ASSERT_TRUE(l.Put()) << DBString(h).ToStr();
        Built(l.GetSQLText());
        lifts.push_back(l.GetIdentity());
        LiftB r(&m_C, nullptr);
        r.CodLift = lifts.back();
        ASSERT_TRUE(r.GetKeyFul());
        Built(r.GetSQLText());
        EXPECT_EQ(r.Name, h);
        EXPECT_EQ(r.OwnerLift, h);
        // An update with the same hostile text in another column.
        r.Comment = h + L"!";
        ASSERT_TRUE(r.Update());
        Built(r.GetSQLText());
        EventB e(&m_C, nullptr);
        e.CodLift = lifts.back();
        e.DataEvent = DBTime(2024, 3, 1, 12, 0, 0);
        e.Name = L"[" + h + L"]";
        ASSERT_TRUE(e.Put());
        Built(e.GetSQLText());
    }
    EXPECT_EQ(PgServer::Get().Psql(m_Db.Name(), "select count(*) from Lift"), std::to_string(kHostile.size() + 1) + "\n");

    // The journal: each hostile text finds exactly its own event, directly and through the
    // server half; the owner text finds exactly its lift.
    TestHost host(m_Db.Name());
    host.m_Team = 0;
    for (bool transit : {false, true}) {
        host.m_Transit = transit;
        for (size_t k = 0; k < kHostile.size(); ++k) {
            SCOPED_TRACE(DBString(kHostile[k]).ToStr() + (transit ? " transit" : " direct"));
            EventSelect q(host);
            q.m_Lift = 0;
            q.m_AccessMask = 1;
            q.m_From = DBTime(2024, 3, 1, 0, 0, 0);
            q.m_To = DBTime(2024, 3, 2, 0, 0, 0);
            q.m_NameText = L"[" + kHostile[k] + L"]";
            ASSERT_TRUE(q.InitSelRmt());
            Built(q.GetSQLText());
            std::set<int> got;
            while (q.GetSelRmt())
                got.insert(q.CodLift);
            EXPECT_FALSE(q.RmtFailed());
            EXPECT_EQ(got, std::set<int>{lifts[k]});
            EventSelect o(host);
            o.m_Lift = lifts[k];
            o.m_From = q.m_From;
            o.m_To = q.m_To;
            o.m_Owner = kHostile[k];
            o.m_Service = kHostile[k];
            ASSERT_TRUE(o.InitSelRmt());
            Built(o.GetSQLText());
            int rows = 0;
            while (o.GetSelRmt())
                ++rows;
            EXPECT_EQ(rows, 1);
        }
    }
    // A wildcard alone finds what contains it, not everything.
    host.m_Transit = false;
    EventSelect pct(host);
    pct.m_Lift = 0;
    pct.m_AccessMask = 1;
    pct.m_From = DBTime(2024, 3, 1, 0, 0, 0);
    pct.m_To = DBTime(2024, 3, 2, 0, 0, 0);
    pct.m_NameText = L"%";
    ASSERT_TRUE(pct.InitSelRmt());
    Built(pct.GetSQLText());
    int rows = 0;
    while (pct.GetSelRmt())
        ++rows;
    EXPECT_EQ(rows, 1);

    // Catalogue names (compared in lower case) and the application name.
    EXPECT_FALSE(SDBOper::isExistBase(L"x'; drop table Lift; --", &m_C));
    m_Built.push_back(L"select count(*) from pg_database where datname='x''; drop table lift; --'");
    LiftB lift(&m_C, nullptr);
    SDBStringV hostileColumn(L"Lift", L"x'; drop table Lift; --", SQL_VARCHAR, 1);
    EXPECT_FALSE(lift.isExistField(hostileColumn));
    m_Built.push_back(L"select count(*) from information_schema.columns where table_name='lift' and "
                      L"column_name='x''; drop table lift; --'");
    SDBOper app(L"", &m_C);
    EXPECT_TRUE(app.SetAppName(L"O'Neil: 'x'"));
    EXPECT_EQ(app.GetSQL(), L"set application_name = 'O''Neil: ''x'''");
    EXPECT_FALSE(app.CreateDatabase(L"x; drop database postgres"));
    EXPECT_TRUE(m_App.Saw(L"SDBOper::CreateDatabase - refused"));

    ExpectOnlyBuiltStatements();
    EXPECT_EQ(PgServer::Get().Psql(m_Db.Name(), "select count(*) from Events"), std::to_string(kHostile.size()) + "\n");
}

TEST_F(HostileTest, TextsThatCannotBeSentAreRefusedBeforeTheServer)
{
    DBString lone = L"abc";
    lone.push_back(static_cast<wchar_t>(0xD801));
    LiftB l(&m_C, nullptr);
    l.Name = lone;
    EXPECT_FALSE(l.Put());
    EXPECT_TRUE(m_App.Saw(L"SQL refused: a text holds a character that cannot be sent"));
    TestHost host(m_Db.Name());
    for (bool transit : {false, true}) {
        host.m_Transit = transit;
        EventSelect q(host);
        q.m_Lift = 1;
        q.m_NameText = lone;
        EXPECT_FALSE(q.InitSelRmt());
        EXPECT_TRUE(q.RmtFailed());
    }
    // Nothing with the text reached the server.
    for (const auto& s : LoggedStatements(m_Db.Name()))
        EXPECT_EQ(s.find(L"abc"), std::wstring::npos) << DBString(s).ToStr();
}

TEST_F(HostileTest, ServerHalfRunsOneReadOnlySelect)
{
    SDBConnect server(5);
    ASSERT_TRUE(OpenConnect(server, m_Db.Name(), L"Dispatch server"));
    SDBOper half(L"", &server);
    auto request = [](const std::wstring& text, std::initializer_list<std::pair<int, int>> cols = {}) {
        std::u16string u;
        SDBToUtf16(text, u);
        std::vector<unsigned char> r = {static_cast<unsigned char>(u.size() & 0xFF),
                                        static_cast<unsigned char>(u.size() >> 8)};
        for (char16_t c : u) {
            r.push_back(static_cast<unsigned char>(c & 0xFF));
            r.push_back(static_cast<unsigned char>(c >> 8));
        }
        for (auto [type, size] : cols) {
            r.push_back(static_cast<unsigned char>(type & 0xFF));
            r.push_back(static_cast<unsigned char>((type >> 8) & 0xFF));
            r.push_back(static_cast<unsigned char>(size & 0xFF));
            r.push_back(static_cast<unsigned char>(size >> 8));
        }
        return r;
    };
    for (const wchar_t* bad :
         {L"select 1; drop table Lift", L"delete from Lift", L"select 1 -- ;", L"select E'\\';drop table Lift;--'",
          L"select $x$;$x$", L"update Lift set Name='x'"}) {
        const auto r = request(bad);
        EXPECT_FALSE(half.InitRemoteSel(r.data(), static_cast<int>(r.size()))) << DBString(bad).ToStr();
    }
    EXPECT_EQ(server.LastError(), L"SDBOper::InitRemoteSel - refused: the request is not one select statement");
    // A select with side effects runs read-only and leaves nothing behind.
    const auto seq = request(L"select nextval(pg_get_serial_sequence('lift','codlift'))", {{-25, 8}});
    EXPECT_FALSE(half.InitRemoteSel(seq.data(), static_cast<int>(seq.size())));
    const auto cfg = request(L"select set_config('default_transaction_read_only','off',false)", {{1, 44}});
    ASSERT_TRUE(half.InitRemoteSel(cfg.data(), static_cast<int>(cfg.size())));
    unsigned char out[256];
    EXPECT_GT(half.GetRemoteSel(out, sizeof out), 0);
    EXPECT_EQ(half.GetRemoteSel(out, sizeof out), 0);
    EXPECT_FALSE(half.InitRemoteSel(seq.data(), static_cast<int>(seq.size())));
    EXPECT_EQ(PgServer::Get().Psql(m_Db.Name(), "select count(*) from Lift"), "1\n");
    EXPECT_EQ(PgServer::Get().Psql(m_Db.Name(), "select last_value from lift_codlift_seq"), "1\n");
    // The values of a row record as the format fixes them.
    const auto row = request(L"select 42, null::integer, '0A1B'::bytea, 'ж' || chr(128512), "
                             L"timestamp '2024-03-05 14:07:09'",
                             {{4, 4}, {4, 4}, {-2, 4}, {1, 44}, {93, 16}});
    ASSERT_TRUE(half.InitRemoteSel(row.data(), static_cast<int>(row.size())));
    const int n = half.GetRemoteSel(out, sizeof out);
    const std::vector<unsigned char> got(out, out + n);
    const std::vector<unsigned char> want = {4,    0,    42,   0,    0, 0, 0, 0, 2, 0, 0x0A, 0x1B, 6,  0, 0x36,
                                             0x04, 0x3D, 0xD8, 0x00, 0xDE, 16, 0, 0xE8, 0x07, 3, 0,    5, 0,
                                             14,   0,    7,    0,    9, 0, 0, 0, 0, 0};
    EXPECT_EQ(got, want);
    EXPECT_EQ(half.GetRemoteSel(out, sizeof out), 0);
    EXPECT_EQ(half.GetRemoteSel(out, sizeof out), 0);  // after the end, without the driver
    // A row that does not fit is a failure, not the end of the rows.
    ASSERT_TRUE(half.InitRemoteSel(row.data(), static_cast<int>(row.size())));
    EXPECT_EQ(half.GetRemoteSel(out, 10), -1);
    // Descriptors: 3 spare bytes bind nothing (every fetch 0); 5 bind one column.
    auto spare = request(L"select 7");
    spare.insert(spare.end(), {4, 0, 4});
    ASSERT_TRUE(half.InitRemoteSel(spare.data(), static_cast<int>(spare.size())));
    EXPECT_EQ(half.GetRemoteSel(out, sizeof out), 0);
    auto one = request(L"select 7", {{4, 4}});
    one.push_back(0x99);
    ASSERT_TRUE(half.InitRemoteSel(one.data(), static_cast<int>(one.size())));
    EXPECT_EQ(half.GetRemoteSel(out, sizeof out), 6);
}

TEST_F(HostileTest, ConnectionValuesThatWouldAddKeysAreRefusedAndPasswordsAreQuoted)
{
    const PgServer& pg = PgServer::Get();
    const std::string role = m_Db.Name() + "_h";
    pg.Psql(m_Db.Name(), "create role " + role + " login password 'a;b}c{d=e'");
    SDBConnect c(7);
    ASSERT_TRUE(c.Open(pg.Server().c_str(), DBString(role).c_str(), L"a;b}c{d=e", L"Hostile", L"ws",
                       m_Db.WName().c_str(), L"PostgreSQL Unicode"));
    c.Close();
    // "}" ends a braced value early and ";" would start a key of the attacker's.
    EXPECT_FALSE(c.Open(pg.Server().c_str(), DBString(role).c_str(), L"a;b}c", L"Hostile", L"ws",
                        m_Db.WName().c_str(), L"PostgreSQL Unicode"));
    EXPECT_FALSE(c.Open(pg.Server().c_str(), L"postgres;Pwd={x}", L"x", L"Hostile", L"ws", m_Db.WName().c_str(),
                        L"PostgreSQL Unicode"));
    EXPECT_EQ(c.LastError(), L"Error SDBConnect::Open - bad user name");
    EXPECT_FALSE(c.Open(pg.Server().c_str(), DBString(role).c_str(), L"a;b}c{d=e", L"Hostile", L"ws",
                        (m_Db.WName() + L";Uid=postgres").c_str(), L"PostgreSQL Unicode"));
    EXPECT_EQ(c.LastError(), L"Error SDBConnect::Open - bad database name");
    pg.Psql(m_Db.Name(), "drop role " + role);
}
