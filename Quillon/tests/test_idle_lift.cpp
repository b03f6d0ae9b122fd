// The idle-lift report on events of the tests' own: how fault events open and close a down
// time (the one-minute repeat, the link loss, the look-back before the period), how a down
// time splits over the day columns with the minimum length, the lift records in their
// modes, the closing record, the header and the choice of blank by the period's length.
#include "support/ReportTestSupport.h"

#include "QuillonUtil.h"
#include "report/IdleLift.h"

#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace qtest;
using namespace TAVRCloud;

namespace {

DBTime T(int d, int h, int m, int s = 0, int mon = 3) { return DBTime(2024, mon, d, h, m, s); }

CSostDev State(std::initializer_list<int> bits)
{
    CSostDev s;
    s.m_Len = 8;
    s.m_Info.m_Len = 2;
    for (int b : bits)
        s.setBit(b);
    return s;
}

EventA On(const DBTime& at, int bit, std::initializer_list<int> state) { return StateEvent(1, at, bit, 16 | 2, State(state)); }
EventA Off(const DBTime& at, int bit) { return StateEvent(1, at, bit, 16, State({})); }

rpt::IdleLiftOptions Faults(std::initializer_list<int> bits)
{
    rpt::IdleLiftOptions o;
    for (int b : bits)
        o.SelError[static_cast<size_t>(b)] = true;
    return o;
}

using Cells = std::vector<std::pair<long long, long long>>;  // minutes and number per day

// Lift 1 over 1 and 2 March: its record, and the days' sums.
std::string Record(ModelCore& model, const std::vector<EventA>& ev, const rpt::IdleLiftOptions& o, rpt::IdleDays& days)
{
    std::vector<CLiftB*> lifts = {model.Lifts()[0]};
    RunFile run(lifts, T(1, 0, 0), T(2, 0, 0));
    rpt::IdleColumns(days, T(1, 0, 0), 2);
    auto rows = IdleMem(ev, o.Query());
    rpt::IdleWork(run.R, *rows, o, days);
    return run.Text();
}

std::string Expected(ModelCore& model, const Cells& cells, int mode = 0)
{
    std::string s;
    long long m = 0, n = 0;
    for (size_t d = 0; d < cells.size(); ++d) {
        s += "$" + std::to_string(d + 3) + ";" +
             (cells[d].second > 0 ? rpt::IdleCell(cells[d].first, cells[d].second, mode) : std::string(".")) + "\n";
        m += cells[d].first;
        n += cells[d].second;
    }
    s += "$" + std::to_string(cells.size() + 3) + ";" + rpt::IdleCell(m, n, mode) + "\n";
    return s + "$1;1$2;" + model.Lifts()[0]->AdrNoID().ToStr() + "@\n";
}

}  // namespace

TEST(IdleLift, DownTimesOverTheDays)
{
    ModelCore model(1);
    struct Case
    {
        const char* what;
        std::vector<EventA> ev;
        int minimum;
        Cells cells;  // empty: no record
    };
    const Case cases[] = {
        {"second day 10:00 to 10:30", {On(T(2, 10, 0), 7, {7}), Off(T(2, 10, 30), 7)}, 0, {{0, 0}, {30, 1}}},
        {"over midnight", {On(T(1, 23, 0), 7, {7}), Off(T(2, 1, 0), 7)}, 0, {{60, 1}, {60, 1}}},
        {"never closed: to 23:59:59", {On(T(2, 0, 0), 7, {7})}, 0, {{0, 0}, {1439, 1}}},
        {"closed the next morning: to midnight", {On(T(2, 0, 0), 7, {7}), Off(T(3, 5, 0), 7)}, 0, {{0, 0}, {1440, 1}}},
        {"a repeat within a minute keeps it open",
         {On(T(2, 10, 0), 7, {7}), Off(T(2, 10, 30), 7), On(T(2, 10, 30, 30), 7, {7}), Off(T(2, 11, 0), 7)},
         0,
         {{0, 0}, {60, 1}}},
        {"the link loss closes any fault", {On(T(2, 10, 0), 7, {7}), On(T(2, 10, 20), 42, {7, 42})}, 0, {{0, 0}, {20, 1}}},
        {"minimum 10: 20 and 5 minutes", {On(T(1, 23, 40), 7, {7}), Off(T(2, 0, 5), 7)}, 10, {{20, 1}, {0, 0}}},
        {"40 seconds", {On(T(2, 10, 0, 0), 7, {7}), Off(T(2, 10, 0, 40), 7)}, 0, {{0, 0}, {0, 1}}},
        {"closed at midnight", {On(T(1, 23, 0), 7, {7}), Off(T(2, 0, 0), 7)}, 0, {{60, 1}, {0, 1}}},
        {"open at the period's start", {On(T(29, 22, 0, 0, 2), 7, {7}), Off(T(1, 2, 0), 7)}, 0, {{120, 1}, {0, 0}}},
        {"a later event before the period still shows it",
         {On(T(29, 22, 0, 0, 2), 7, {7}), On(T(29, 23, 0, 0, 2), 10, {7, 10}), Off(T(1, 2, 0), 7)},
         0,
         {}},
        {"before the period and closed", {On(T(28, 10, 0, 0, 2), 7, {7}), Off(T(28, 11, 0, 0, 2), 7)}, 0, {}},
        {"a fault not chosen", {On(T(2, 10, 0), 13, {13}), Off(T(2, 11, 0), 13)}, 0, {}},
    };
    for (const Case& c : cases) {
        rpt::IdleLiftOptions o = Faults({7, 42});
        o.MinInterval = c.minimum;
        rpt::IdleDays days;
        EXPECT_EQ(Record(model, c.ev, o, days), c.cells.empty() ? "" : Expected(model, c.cells)) << c.what;
        if (!c.cells.empty()) {
            EXPECT_EQ(days.Minutes[0], c.cells[0].first) << c.what;
            EXPECT_EQ(days.Numbers[1], c.cells[1].second) << c.what;
        }
    }
    // No fault chosen: nothing opens.
    rpt::IdleDays days;
    EXPECT_EQ(Record(model, cases[0].ev, Faults({}), days), "");
}

// The "No." column counts the table's rows: each lift's record, the short ones included,
// takes the next number (every row read "1").
TEST(IdleLift, EveryRowIsNumbered)
{
    ModelCore model(3);
    std::vector<CLiftB*> lifts = {model.Lifts()[0], model.Lifts()[1], model.Lifts()[2]};
    const int first = 1, third = 3;  // the lifts' numbers in the test structure
    const std::vector<EventA> ev = {StateEvent(first, T(1, 10, 0), 7, 16 | 2, State({7})),
                                    StateEvent(first, T(1, 11, 0), 7, 16, State({})),
                                    StateEvent(third, T(2, 10, 0), 7, 16 | 2, State({7})),
                                    StateEvent(third, T(2, 10, 30), 7, 16, State({}))};
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every lift" : "lifts with down time");
        rpt::IdleLiftOptions o = Faults({7});
        o.IncludeAll = all;
        RunFile run(lifts, T(1, 0, 0), T(2, 0, 0));
        rpt::IdleDays days;
        rpt::IdleColumns(days, T(1, 0, 0), 2);
        auto rows = IdleMem(ev, o.Query());
        rpt::IdleWork(run.R, *rows, o, days);
        const std::string text = run.Text();
        std::vector<std::string> numbers;
        for (size_t at = text.find("$1;"); at != std::string::npos; at = text.find("$1;", at + 3))
            numbers.push_back(text.substr(at + 3, text.find('$', at + 3) - at - 3));
        const std::vector<std::string> expected = all ? std::vector<std::string>{"1", "2", "3"}
                                                      : std::vector<std::string>{"1", "2"};
        EXPECT_EQ(numbers, expected) << text;
    }
}

TEST(IdleLift, RecordsInTheirModes)
{
    ModelCore model(1);
    const std::vector<EventA> none;
    const std::vector<EventA> one = {On(T(1, 10, 0), 7, {7}), Off(T(1, 11, 5), 7)};
    const std::string shortRecord = "$1;1$2;" + model.Lifts()[0]->AdrNoID().ToStr() + "@\n";
    rpt::IdleDays days;
    rpt::IdleLiftOptions o = Faults({7});
    EXPECT_EQ(Record(model, none, o, days), "");
    o.IncludeAll = true;
    EXPECT_EQ(Record(model, none, o, days), shortRecord);
    o.TotalIdle = 2;
    EXPECT_EQ(Record(model, one, o, days), shortRecord);
    o.TotalIdle = 0;
    EXPECT_EQ(Record(model, none, o, days), Expected(model, {{0, 0}, {0, 0}}));
    EXPECT_NE(Expected(model, {{0, 0}, {0, 0}}).find("$5;" + rpt::IdleCell(0, 0, 0) + "\n"), std::string::npos);
    o.Mode = 1;
    EXPECT_EQ(Record(model, one, o, days), Expected(model, {{65, 1}, {0, 0}}, 1));
    EXPECT_NE(Expected(model, {{65, 1}, {0, 0}}, 1).find("$3;1\n$4;.\n$5;1\n"), std::string::npos);

    // The closing record sums the lifts written in full.
    RepStrmW out;
    rpt::IdleClose(out, o, days);
    out.Close();
    EXPECT_EQ(ReadText(out.Path()), ">\n$103;1\n$104;0\n$105;1\n@\n");
    o.Mode = 0;
    RepStrmW out2;
    rpt::IdleClose(out2, o, days);
    out2.Close();
    EXPECT_EQ(ReadText(out2.Path()), ">\n$103;" + IntervStr(65, 1, true) + "\n$104;" + IntervStr(0, 0, true) + "\n$105;" +
                                         IntervStr(65, 1, true) + "\n@\n");
}

TEST(IdleLift, HeaderAndBlank)
{
    struct Days
    {
        int first, last, count;
        const char* blank;
    };
    for (const Days& c : {Days{1, 1, 1, "IdleLift"}, Days{1, 10, 10, "IdleLift"}, Days{1, 11, 11, "IdleLift2"},
                          Days{1, 21, 21, "IdleLift2"}, Days{1, 22, 22, "IdleLift3"}, Days{1, 31, 31, "IdleLift3"}}) {
        EXPECT_EQ(rpt::IdleDayCount(T(c.first, 0, 0), T(c.last, 0, 0)), c.count);
        EXPECT_EQ(rpt::IdleBlank(c.count), c.blank);
    }
    EXPECT_EQ(rpt::IdleDayCount(T(1, 0, 0), T(1, 0, 0, 0, 4)), 32);
    EXPECT_EQ(rpt::IdleDayCount(T(25, 0, 0, 0, 2), T(3, 0, 0)), 8);  // over 29 February

    rpt::IdleLiftOptions o = Faults({0, 7, 42});
    o.IgnoreASK = true;
    o.MinInterval = 5;
    o.TotalIdle = 3;
    o.Mode = 1;
    rpt::IdleDays days;
    rpt::IdleColumns(days, T(1, 0, 0), 1);
    rpt::IdleHeaderData h;
    h.First = T(1, 0, 0);
    h.LastDay = T(1, 0, 0);
    h.Team = DBString(L"Служба");
    h.Mehan = DBString(L"Иванов");
    RepStrmW out;
    rpt::IdleHeader(out, o, h, days);
    out.Close();
    DBString least, lifts;
    least.Format(_S_(3146).c_str(), 5);
    lifts.Format(_S_(3145).c_str(), 3);
    EXPECT_EQ(ReadText(out.Path()), "&1;01.03.2024\n&2;01.03.2024\n&3;Служба\n&4;" + _S_(3139).ToStr() + "\n&10;\n&10;" +
                                        _S_(3142).ToStr() + "\n&10;\n&20;" + _S_(3157).ToStr() + "\n&21;Иванов\n&22;" +
                                        _S_(3157).ToStr() + "\n&13;" + lifts.ToStr() + "\n&11;" + least.ToStr() +
                                        "\n&12;" + _S_(3179).ToStr() + "\n&12;" + CSostDev::naimSost(CSostDev::bitSafetyChain).ToStr() +
                                        "\n&12;" + CSostDev::naimSost(CSostDev::bitNoLink).ToStr() +
                                        "\n&103;01.03.2024\n&104;" + _S_(3149).ToStr() + "\n");
    // Every lift, no minimum, no fault.
    o = Faults({});
    o.TotalIdle = 0;
    RepStrmW out2;
    rpt::IdleHeader(out2, o, h, days);
    out2.Close();
    const std::string text = ReadText(out2.Path());
    EXPECT_NE(text.find("&4;" + _S_(3138).ToStr() + "\n&10;\n&10;\n&10;\n"), std::string::npos);
    EXPECT_NE(text.find("&13;" + _S_(3144).ToStr() + "\n&103;"), std::string::npos);
    EXPECT_EQ(text.find("&11;"), std::string::npos);
}

namespace {

std::string Trimmed(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        if (c != U' ')
            out += static_cast<char>(c < 0x80 ? c : '?');
    return out;
}

}  // namespace

// The form of every period length, as the form generator makes it of the report's data: a
// fixed-pitch table whose widest line fits the width of a landscape A4 page at its point
// size, each lift and the sums on one line, the column bars straight from the header to the
// closing record, and each date whole in its column's header.
TEST(IdleLift, TheFormKeepsEachLiftOnItsLinesWithStraightColumnsAcrossThePage)
{
    ModelCore model(1);
    const std::string address = "ул. Садовая, д. 12, под. 3";
    for (int count : {1, 10, 11, 21, 22, 31}) {
        SCOPED_TRACE(count);
        rpt::IdleLiftOptions o = Faults({7});
        rpt::IdleDays days;
        rpt::IdleColumns(days, T(1, 0, 0), count);
        for (int d = 0; d < count; ++d)
            days.Minutes[static_cast<size_t>(d)] = 24 * 60 * 250;  // the widest sums: 250 lifts down all day
        rpt::IdleHeaderData h;
        h.First = T(1, 0, 0);
        h.LastDay = T(count, 0, 0);
        h.Team = DBString(L"Служба");
        RepStrmW head, close;
        rpt::IdleHeader(head, o, h, days);
        head.Close();
        rpt::IdleClose(close, o, days);
        close.Close();
        std::string record = "$1;10000$2;" + address;
        for (int d = 0; d < count; ++d)
            record += "$" + std::to_string(d + 3) + ";" + rpt::IdleCell(23 * 60 + 59, 3, 0);
        record += "$" + std::to_string(count + 3) + ";" + rpt::IdleCell(count * (23 * 60 + 59), 3 * count, 0) + "@\n";
        std::ofstream(head.Path(), std::ios::app | std::ios::binary) << record << ReadText(close.Path());
        int status = -1;
        const std::string text = BlankText(head.Path(), rpt::IdleBlank(count), status);
        ASSERT_EQ(status, 0) << text;

        // The table: from the first ruled line on, in the face and size set there.
        const size_t style = text.rfind("{{Monospace;");
        ASSERT_NE(style, std::string::npos) << text;
        const int points = std::atoi(text.c_str() + style + 12);
        std::vector<std::u32string> table;
        std::istringstream lines(text.substr(text.find("}}", style) + 2));
        for (std::string l; std::getline(lines, l);)
            table.push_back(Chars(l));
        // The viewer lays a page out in screen pixels, 96 to the inch, a fixed-pitch character
        // taking a whole number of them (0.61 em rounded up). A form this wide is printed on
        // an A4 page turned to landscape: 277 mm for a line within the margins of 10 mm. The
        // header above the table (in its own size) fits as well.
        auto fits = [](double chars, int points) {
            return chars * std::ceil(0.61 * points * 96 / 72) <= 277 / 25.4 * 96;
        };
        auto widest = [](const std::vector<std::u32string>& lines) {
            size_t w = 0;
            for (const std::u32string& l : lines)
                w = std::max(w, l.size());
            return static_cast<double>(w);
        };
        EXPECT_TRUE(fits(widest(table), points)) << widest(table) << " characters of " << points << " pt";
        // ... at the largest size that fits, so that it takes the page's width: the next
        // size up would not fit, and the table spans most of the line (less the few pixels
        // the viewer keeps of every line).
        EXPECT_FALSE(fits(widest(table), points + 1)) << widest(table) << " characters of " << points << " pt";
        EXPECT_GE(widest(table) * std::ceil(0.61 * points * 96 / 72), 0.9 * (277 / 25.4 * 96 - 24))
            << widest(table) << " characters of " << points << " pt";
        // The form is turned to landscape by its header record and opens in its font.
        const std::string opening = "{{*1}}{{Monospace;";
        ASSERT_EQ(text.find(opening), 0u);
        const size_t headerStart = text.find("}}", opening.size()) + 2;
        std::vector<std::u32string> above;
        std::istringstream top(text.substr(headerStart, style - headerStart));
        for (std::string l; std::getline(top, l);)
            above.push_back(Chars(l.substr(0, l.find_last_not_of(' ') + 1)));
        EXPECT_TRUE(fits(widest(above), std::atoi(text.c_str() + opening.size())));

        std::vector<size_t> rules, rows;
        for (size_t i = 0; i < table.size(); ++i) {
            if (!table[i].empty() && table[i].find_first_not_of(U'-') == std::u32string::npos)
                rules.push_back(i);
            else if (table[i].find(U'|') != std::u32string::npos)
                rows.push_back(i);
        }
        ASSERT_EQ(rules.size(), 4u) << text;
        // More than 10 days take two lines a lift (the first 11 or, beyond 21 days, 16 days,
        // then the others and the total), so that the table prints at a readable size; fewer
        // take one.
        const int rowLines = count > 10 ? 2 : 1;
        const int first = count > 21 ? 16 : count > 10 ? 11 : count + 1;
        // The header (one or two lines a block of days), the lift and the sums.
        EXPECT_EQ(rules[2], rules[1] + 1 + static_cast<size_t>(rowLines)) << text;
        EXPECT_EQ(rules[3], rules[2] + 1 + static_cast<size_t>(rowLines)) << text;
        const std::vector<size_t> bars = Bars(table[rows.front()]);
        EXPECT_GE(bars.size(), static_cast<size_t>(std::min(count, first) + 2));
        for (size_t r : rows)
            EXPECT_EQ(Bars(table[r]), bars) << Trimmed(table[r]);
        // The lift's number and its whole address.
        EXPECT_LE(table[rules[1] + 1].find(U"10000|"), 1u);
        EXPECT_NE(table[rules[1] + 1].find(Chars(address)), std::u32string::npos);
        // Each day's date whole in its column, over the header's lines of its block.
        const size_t headLines = (rules[1] - rules[0] - 1) / static_cast<size_t>(rowLines);
        for (int d = 0; d < count; ++d) {
            const size_t block = d < first ? 0 : 1;
            const size_t column = static_cast<size_t>(d < first ? d : d - first);
            std::string date;
            for (size_t r = rules[0] + 1 + block * headLines; r < rules[0] + 1 + (block + 1) * headLines; ++r)
            {
                const size_t left = bars[column + 1], right = bars[column + 2];
                date += Trimmed(table[r].substr(left + 1, right - left - 1));
            }
            EXPECT_EQ(date, days.Bound[static_cast<size_t>(d)].DatShortString().ToStr());
        }
        // No cell lost a character: every sum and the lift's total (on its last line) are
        // there whole.
        EXPECT_NE(table[rules[2] + 1].find(Chars(rpt::IdleCell(24 * 60 * 250, 1, 0))), std::u32string::npos);
        EXPECT_NE(table[rules[1] + static_cast<size_t>(rowLines)].find(
                      Chars(rpt::IdleCell(count * (23 * 60 + 59), 3 * count, 0))),
                  std::u32string::npos);
    }
}
