// The event journal's rows on a small structure: the lift and source texts, the lift looked
// up again on every copy, the four column orders, the record and state conditions of the
// query, and the printout's page arithmetic.
#include "support/ReportTestSupport.h"

#include "report/Journal.h"

#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qtest;
using namespace TAVRCloud;

namespace {

LogEvent Row(const CTeamB* team, int lift, int flags, const DBTime& at, const wchar_t* text)
{
    EventA e;
    e.CodLift = lift;
    e.Flags = flags;
    e.DataEvent = at;
    e.Name = DBString(text);
    LogEvent r;
    r.Unpack(team);
    r = e;
    return r;
}

}  // namespace

TEST(Journal, LiftAndSourceTexts)
{
    ModelCore model(2);
    Team& team = model.TeamOf();
    const DBTime t(2024, 3, 1, 10, 0, 0);
    const LogEvent lift = Row(&team, 1, 0, t, L"a");
    const LogEvent oper = Row(&team, 1, 1, t, L"b");
    const LogEvent stranger = Row(&team, 999, 0, t, L"c");
    const LogEvent noLift = Row(&team, 0, 1, t, L"d");
    ASSERT_NE(lift.m_Lift, nullptr);
    EXPECT_EQ(lift.MesRec(), CLiftB::nameTypDev(lift.m_Lift->m_TypLift));
    EXPECT_EQ(oper.MesRec(), _S_(3152));
    EXPECT_EQ(stranger.m_Lift, nullptr);
    EXPECT_EQ(stranger.LiftID(&team), DBString());
    EXPECT_EQ(stranger.MesRec(), _S_(42000));
    EXPECT_EQ(noLift.MesRec(), _S_(3152));
    team.AdrLift = 1;
    EXPECT_EQ(lift.LiftID(&team), lift.m_Lift->RAdr());
    team.AdrLift = 0;
    EXPECT_EQ(lift.LiftID(&team), lift.m_Lift->m_ID);
    // A copy looks its lift up again; a row filled without the team has none.
    LogEvent copy(lift);
    EXPECT_EQ(copy.m_Lift, lift.m_Lift);
    LogEvent moved;
    moved.Unpack(nullptr);
    moved = static_cast<const EventA&>(lift);
    EXPECT_EQ(moved.m_Lift, nullptr);
}

TEST(Journal, ColumnOrders)
{
    ModelCore model(2);
    Team& team = model.TeamOf();
    team.AdrLift = 1;
    rpt::JournalRows rows = {Row(&team, 2, 0, DBTime(2024, 3, 2, 0, 0, 0), L"б"),
                             Row(&team, 0, 1, DBTime(2024, 3, 3, 0, 0, 0), L"Я"),
                             Row(&team, 1, 0, DBTime(2024, 3, 1, 0, 0, 0), L"а")};
    auto names = [&] {
        std::wstring s;
        for (const LogEvent& r : rows)
            s += r.Name.c_str();
        return s;
    };
    rpt::SortJournal(rows, 0, true, &team);
    EXPECT_EQ(names(), L"абЯ");
    rpt::SortJournal(rows, 0, false, &team);
    EXPECT_EQ(names(), L"Яба");
    rpt::SortJournal(rows, 3, true, &team);  // by code point: capital Я before а
    EXPECT_EQ(names(), L"Яаб");
    rpt::SortJournal(rows, 1, true, &team);  // the row without a lift first
    EXPECT_EQ(rows.front().CodLift, 0);
    rpt::SortJournal(rows, 2, false, &team);  // "Оператор" after "Лифт", descending: first
    EXPECT_EQ(rows.front().Flags & 1, 1);
}

TEST(Journal, RecordAndStateConditions)
{
    struct Case
    {
        int record, state;
        int32_t options, negations;
    };
    const int32_t kind = EventSelect::optKind, st = EventSelect::optState, key = EventSelect::optKey;
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, kind, 0}, Case{2, 0, kind, kind}, Case{0, 1, st, st},
                          Case{0, 2, st | key, st}, Case{0, 3, st, 0}, Case{2, 3, kind | st, kind}}) {
        int32_t o = -1, n = -1;
        rpt::JournalFlags(c.record, c.state, o, n);
        EXPECT_EQ(o, c.options) << c.record << " " << c.state;
        EXPECT_EQ(n, c.negations) << c.record << " " << c.state;
    }
}

TEST(Journal, PrintedPages)
{
    // Character height 11 on a printable height of 1000: lines of 16, 59 to a page.
    const rpt::JournalPages p = rpt::JournalPageInfo(11, 1000, 60);
    EXPECT_EQ(p.LineHeight, 16);
    EXPECT_EQ(p.LinesPerPage, 59);
    EXPECT_EQ(p.Pages, 2);
    EXPECT_EQ(rpt::JournalPageInfo(11, 1000, 0).Pages, 0);
    EXPECT_EQ(rpt::JournalPageInfo(11, 30, 3).LinesPerPage, 1);  // too low for a line: one
    // Twenty Cyrillic letters are forty bytes; ten blanks count a quarter each.
    EXPECT_EQ(rpt::JournalAdvance(56, std::string("АБВГДЕЖЗИКЛМНОПРСТУФ"), 5.0), 56 + 200 + 20);
    EXPECT_EQ(rpt::JournalAdvance(0, std::string(10, ' '), 4.0), 10 + 20);
}

// Every printed row is one line of the line height; what a text holds cannot give it a
// second line or a box several characters wide: a pair of 16-bit halves is one character,
// a character no font draws is one U+FFFD, control characters are blanks.
TEST(Journal, PrintedTextsKeepTheirRowOnOneLine)
{
    const auto drawable = [](char32_t c) { return c != U'\x10027' && c != U'\x1F9D1'; };
    struct Case
    {
        const char* what;
        std::wstring text, printed;
    } cases[] = {
        {"letters and signs stay", L"Лифт №1: «вызов»", L"Лифт №1: «вызов»"},
        {"a character outside the basic plane that a font has", L"a\U0001F600b", L"a\U0001F600b"},
        {"its two halves are that one character", std::wstring{L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'},
         L"a\U0001F600b"},
        {"one no font has is one replacement", L"a\U00010027b\U0001F9D1", L"a\uFFFDb\uFFFD"},
        {"a half without its other half", std::wstring{L'a', wchar_t(0xDE00), wchar_t(0xD83D)}, L"a\uFFFD\uFFFD"},
        {"line ends, tabs and the separators of lines", L"a\nb\r\tc\u2028d\u0085e", L"a b  c d e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rpt::JournalPrintText(c.text, drawable), c.printed) << c.what;
    // Without a drawable U+FFFD the replacement is a question mark.
    EXPECT_EQ(rpt::JournalPrintText(L"a\U00010027", [](char32_t c) { return c < 0x80; }), L"a?");

    // A character outside the basic plane moves the next text on as a Cyrillic letter does,
    // not by its four bytes.
    EXPECT_EQ(rpt::JournalAdvance(0, DBString(L"a\U0001F600b").ToStr(), 5.0),
              rpt::JournalAdvance(0, DBString(L"aЖb").ToStr(), 5.0));
    EXPECT_EQ(rpt::JournalAdvance(0, DBString(L"\U0001F600").ToStr(), 5.0), 10 + 20);
}
