// The journal windows' rules without a window: column widths, pictures and row keeping of
// the on-line journal; order, menu and dragging of the unviewed faults; the journal query's
// filter words and lists.
#include "cmodel/CloudStrPult.h"
#include "journal/DatePicker.h"
#include "journal/JournalRules.h"
#include "test_frame_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(JournalRules, ColumnWidthsFromTheTeamSetting)
{
    struct Case
    {
        const wchar_t* text;
        int expected[4];
    };
    for (const Case& c : {Case{L"", {240, 240, 90, 340}}, Case{L"garbage", {240, 240, 90, 340}},
                          Case{L"100,50", {100, 50, 90, 340}}, Case{L"1,2,3,4", {1, 2, 3, 4}},
                          Case{L"7,x,9", {7, 240, 90, 340}}})
    {
        int w[4];
        CColLog::Parse(DBString(c.text), w);
        EXPECT_EQ(std::vector<int>(w, w + 4), std::vector<int>(c.expected, c.expected + 4)) << DBString(c.text).ToStr();
    }
    const int w[4] = {10, 20, 30, 40};
    EXPECT_EQ(CColLog::Format(w).ToStr(), "10,20,30,40");
}

// At 1024 x 768 the journal's pane is about 600 pixels wide: with the default widths the
// message began at 570 and was cut at the frame's edge.
TEST(JournalRules, ColumnsLeaveTheMessageReadableInANarrowPane)
{
    struct Case
    {
        const char* name;
        int given[4];
        int client;
        int expected[4];
    };
    const Case cases[] = {
        {"defaults at 1024 x 768", {240, 240, 90, 340}, 600, {170, 110, 70, 260}},
        {"defaults at 1366 x 768", {240, 240, 90, 340}, 940, {240, 240, 90, 370}},
        {"wide: the message takes the rest", {240, 240, 90, 340}, 1400, {240, 240, 90, 830}},
        {"a dispatcher's narrow columns are never widened", {150, 100, 80, 500}, 600, {150, 100, 70, 280}},
        {"a dispatcher's columns that leave the message its width are kept", {150, 100, 80, 500}, 700,
         {150, 100, 80, 370}},
        // The pane of the frame at 1024 x 768: the date gives way to what a date needs first,
        // the lift what is left over; the message keeps its default width.
        {"the pane of the frame at 1024 x 768", {240, 240, 90, 340}, 756, {170, 156, 90, 340}},
        {"just short of the defaults: the date alone gives way", {240, 240, 90, 340}, 900, {230, 240, 90, 340}},
        {"too narrow for all: minima, then the message at its least", {240, 240, 90, 340}, 400, {170, 110, 70, 260}},
    };
    for (const Case& c : cases)
    {
        int w[4];
        std::copy(c.given, c.given + 4, w);
        CColLog::Fit(w, c.client);
        EXPECT_EQ(std::vector<int>(w, w + 4), std::vector<int>(c.expected, c.expected + 4)) << c.name;
    }
}

TEST(JournalRules, PicturesOfJournalRows)
{
    // The table: set, icon, then entries for states 1, 2, 0.
    EXPECT_EQ(CLogImages::Index(0, 0, 0), 0);
    EXPECT_EQ(CLogImages::Index(0, 12, 2), 38);
    EXPECT_EQ(CLogImages::Index(1, 0, 0), 39);
    EXPECT_EQ(CLogImages::Index(1, 12, 2), 77);
    EXPECT_EQ(CLogImages::StateOfEntry(0), 1);
    EXPECT_EQ(CLogImages::StateOfEntry(1), 2);
    EXPECT_EQ(CLogImages::StateOfEntry(2), 0);
    // An operator record shows the first picture whatever its icon; others 3 x icon + variant.
    EXPECT_EQ(CLogImages::RowImage(3, 9, 1), 0);
    EXPECT_EQ(CLogImages::RowImage(2, 5, 0), 15);
    EXPECT_EQ(CLogImages::RowImage(0, 5, 2), 17);
    EXPECT_EQ(CLogImages::RowImage(6, 12, 1), 37);
    EXPECT_EQ(CLogImages::RowImage(0, 30, 0), -1);
    EXPECT_EQ(CLogImages::RowImage(0, -1, 0), -1);
}

TEST(JournalRules, ListFollowsTheJournal)
{
    struct Case
    {
        int records, rows;
        bool clear;
        int count;
        bool toEnd;
    };
    for (const Case& c : {Case{0, 0, false, -1, false},   // empty stays empty, unscrolled
                          Case{5, 0, false, 5, true},     // grows
                          Case{5001, 5001, false, -1, true},  // full: same count, repainted, at the end
                          Case{3, 10, true, 3, true},     // cleared and refilled
                          Case{0, 10, true, -1, false}})  // emptied
    {
        const CLogSync s = CLogSync::Step(c.records, c.rows);
        EXPECT_EQ(s.clear, c.clear) << c.records << "/" << c.rows;
        EXPECT_EQ(s.count, c.count) << c.records << "/" << c.rows;
        EXPECT_EQ(s.toEnd, c.toEnd) << c.records << "/" << c.rows;
    }
}

TEST(JournalRules, UnviewedFaultsOrder)
{
    using E = CNewErrRules::Entry;
    std::vector<E> v{{true, 3, DBString(L"b")}, {false, 0, DBString(L"text")}, {true, 1, DBString(L"z")},
                     {true, 1, DBString(L"a")}};
    std::sort(v.begin(), v.end(), [](const E& a, const E& b) { return CNewErrRules::Compare(a, b) < 0; });
    EXPECT_EQ(v[0].address.ToStr(), "a");
    EXPECT_EQ(v[1].address.ToStr(), "z");
    EXPECT_EQ(v[2].icon, 3);
    EXPECT_FALSE(v[3].lift);
    EXPECT_EQ(CNewErrRules::Compare(E{false, 0, {}}, E{false, 5, {}}), 0);
    EXPECT_EQ(CNewErrRules::Compare(E{false, 0, {}}, E{true, 5, {}}), 95);
    EXPECT_EQ(CNewErrRules::Compare(E{true, 5, {}}, E{false, 0, {}}), -95);
    // Equal addresses never compare equal.
    EXPECT_EQ(CNewErrRules::Compare(E{true, 2, DBString(L"x")}, E{true, 2, DBString(L"x")}), -1);
    EXPECT_EQ(CNewErrRules::ImageOfIcon(13), 11);
    EXPECT_EQ(CNewErrRules::ImageOfIcon(4), 4);
}

TEST(JournalRules, UnviewedFaultsMenuAndDragging)
{
    // Below the last entry: only the close entry; a text entry: none; one entry: remove,
    // separator, close; more: also the like and all entries (like only with a known picture).
    EXPECT_EQ(CNewErrRules::Menu(false, false, 3, true), std::vector<int>{30012});
    EXPECT_TRUE(CNewErrRules::Menu(true, false, 3, true).empty());
    EXPECT_EQ(CNewErrRules::Menu(true, true, 1, true), (std::vector<int>{30011, 0, 30012}));
    EXPECT_EQ(CNewErrRules::Menu(true, true, 2, true), (std::vector<int>{30011, 30009, 30010, 0, 30012}));
    EXPECT_EQ(CNewErrRules::Menu(true, true, 2, false), (std::vector<int>{30011, 30010, 0, 30012}));

    // A 400 x 200 window at (100, 50): the rightmost 20 pixels widen, the lowest 40 heighten,
    // the rest moves.
    EXPECT_EQ(CNewErrRules::Drag(100, 50, 400, 200, 480, 100), CNewErrRules::dragWiden);
    EXPECT_EQ(CNewErrRules::Drag(100, 50, 400, 200, 479, 100), CNewErrRules::dragMove);
    EXPECT_EQ(CNewErrRules::Drag(100, 50, 400, 200, 300, 210), CNewErrRules::dragHeighten);
    EXPECT_EQ(CNewErrRules::Drag(100, 50, 400, 200, 300, 209), CNewErrRules::dragMove);
    EXPECT_EQ(CNewErrRules::Drag(100, 50, 400, 200, 499, 249), CNewErrRules::dragWiden);
}

TEST(JournalRules, QueryFilterWords)
{
    struct Case
    {
        int source, status;
        bool all;
        uint32_t mask, value;
    };
    // Source 1 "Lift" wants flag bit 0 clear, 2 "Operator" wants it set.
    for (const Case& c : {Case{0, 0, false, 0, 0}, Case{2, 3, false, 3, 1}, Case{1, 2, false, 7, 6},
                          Case{0, 0, true, 0x80000000u, 0x80000000u}, Case{1, 1, false, 3, 2},
                          Case{2, 0, false, 1, 1}, Case{1, 0, false, 1, 0}})
    {
        uint32_t mask = 1, value = 1;
        CSelEventRules::Filter(c.source, c.status, c.all, mask, value);
        EXPECT_EQ(mask, c.mask) << c.source << "," << c.status;
        EXPECT_EQ(value, c.value) << c.source << "," << c.status;
    }
    EXPECT_EQ(CSelEventRules::EventCode("-1  All"), -1);
    EXPECT_EQ(CSelEventRules::EventCode("128 Maintenance mode"), 128);
    EXPECT_EQ(CSelEventRules::EventCode("044 Operator message"), 44);
    EXPECT_EQ(CSelEventRules::EventCode(""), 0);
    // The first word is read whole, or the entry stands for no event.
    for (const char* word : {"12x Operator message", "+12 Door", "-2 x", "99999999999 x", "0x10 x", " 12 x"})
        EXPECT_EQ(CSelEventRules::EventCode(word), 0) << word;
    EXPECT_EQ(CSelEventRules::EventCode("2147483647"), 2147483647);
    // The row's icon state: operator 1, appeared 1, with a key 2, reset 0.
    EXPECT_EQ(CSelEventRules::RowState(1), 1);
    EXPECT_EQ(CSelEventRules::RowState(2), 1);
    EXPECT_EQ(CSelEventRules::RowState(6), 2);
    EXPECT_EQ(CSelEventRules::RowState(4), 0);
}

TEST(JournalRules, QueryLists)
{
    frametest::LoadTables();
    const std::vector<DBString> events = CSelEventRules::EventChoices(true);
    ASSERT_GT(events.size(), 44u);
    EXPECT_EQ(events[0].ToStr(), "-1  All");
    EXPECT_EQ(events[1].ToStr(), "128 Maintenance mode");  // bit 0, code 0x80
    EXPECT_EQ(events[43].ToStr().substr(0, 4), "213 ");     // bit 42, code 0xD5
    const std::string last = events.back().ToStr();
    EXPECT_EQ(last.substr(0, 4), "046 ");
    // Without units on the bus the messages that need them are left out.
    EXPECT_LT(CSelEventRules::EventChoices(false).size(), events.size());

    const std::vector<DBString> owners =
        CSelEventRules::Distinct({DBString(L"B"), DBString(), DBString(L"a"), DBString(L"B"), DBString(L"b")});
    ASSERT_EQ(owners.size(), 4u);
    EXPECT_TRUE(owners[0].empty());
    EXPECT_EQ(owners[1].ToStr(), "B");
    EXPECT_EQ(owners[2].ToStr(), "a");
    EXPECT_EQ(owners[3].ToStr(), "b");  // differs only in case: listed apart
}

TEST(JournalRules, QueryRowOrder)
{
    LogEvent a, b;
    a.DataEvent = DBTime(2024, 3, 5, 10, 0, 0);
    b.DataEvent = DBTime(2024, 3, 5, 9, 0, 0);
    a.Name = DBString(L"Door");
    b.Name = DBString(L"door");
    a.Flags = 1;
    EXPECT_GT(CSelEventRules::Compare(a, b, 0), 0);
    EXPECT_LT(CSelEventRules::Compare(a, b, 3), 0);  // by character code: upper case first
    EXPECT_EQ(CSelEventRules::Compare(a, a, 3), 0);
    EXPECT_NE(CSelEventRules::Compare(a, b, 2), 0);  // Operator against Lift
    EXPECT_EQ(CSelEventRules::Compare(a, b, 7), 0);
}

}  // namespace

// The console's date fields write and read dates as its lists do, day.month.year.
TEST(JournalRules, DateFieldText)
{
    EXPECT_EQ(CDateText::Format(wxDateTime(19, wxDateTime::Dec, 2026)), "19.12.2026");
    EXPECT_EQ(CDateText::Format(wxDateTime(1, wxDateTime::Feb, 2026, 13, 5)), "01.02.2026");
    EXPECT_EQ(CDateText::Format(wxDateTime()), "");
    const struct
    {
        const char* text;
        int day, month, year;  // 0: no date
    } cases[] = {
        {"19.12.2026", 19, 12, 2026}, {" 1.2.2026 ", 1, 2, 2026}, {"29.02.2024", 29, 2, 2024},
        {"19.12.26", 19, 12, 2026},   {"29.02.2026", 0, 0, 0},    {"31.04.2026", 0, 0, 0},
        {"12/19/26", 0, 0, 0},        {"19.13.2026", 0, 0, 0},    {"0.12.2026", 0, 0, 0},
        {"19.12.", 0, 0, 0},          {"19..2026", 0, 0, 0},      {"19.12.2026.1", 0, 0, 0},
        {"19.12.202", 0, 0, 0},       {"", 0, 0, 0},              {"ab.cd.efgh", 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        wxDateTime date;
        ASSERT_EQ(CDateText::Parse(c.text, date), c.day != 0) << c.text;
        if (c.day == 0)
            continue;
        EXPECT_EQ(date.GetDay(), c.day) << c.text;
        EXPECT_EQ(static_cast<int>(date.GetMonth()) + 1, c.month) << c.text;
        EXPECT_EQ(date.GetYear(), c.year) << c.text;
        EXPECT_EQ(date.GetHour(), 0) << c.text;
    }
}
