// The table as the viewer holds it: its bytes, its line index, positions as the rich-text
// control counts them, and its pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TabviewLines.h"
#include "TabviewLinesStyles.h"
#include "TblFormat.h"

#include <sstream>

namespace {

// The text as characters, to check positions against without the index.
std::u32string Chars(const std::string& utf8)
{
    std::u32string out;
    for (size_t k = 0; k < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[k]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : c & (0x7F >> n);
        for (int i = 1; i < n; ++i)
            v = (v << 6) | (static_cast<unsigned char>(utf8[k + static_cast<size_t>(i)]) & 0x3F);
        out.push_back(v);
        k += static_cast<size_t>(n);
    }
    return out;
}

std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The text appended in pieces of `piece` bytes (0: whole), cut wherever they fall, inside a
// character too: a reader hands out what it has.
TabviewLines Held(const std::string& text, size_t piece = 0)
{
    TabviewLines lines;
    if (piece == 0)
        piece = text.size() + 1;
    for (size_t at = 0; at < text.size(); at += piece)
        lines.Append(std::string_view(text).substr(at, piece));
    lines.Shrink();
    return lines;
}

const std::string kReport = "Приложение 1\n"
                            "|    1 | г. Москва, ул. Садовая | Нет связи |\n"
                            "\n"
                            "|99999 | 😀 лифт 3 | Открыта дверь |\n"
                            "Всего происшествий: 2\n";

}  // namespace

TEST(TabviewLines, LinesAndPositionsAreTheControlsWhereverThePiecesAreCut)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
        long widest;
    };
    const std::vector<Case> cases = {
        {"", {""}, 0},
        {"\n", {"", ""}, 0},
        {"a\nb\n", {"a", "b", ""}, 1},
        {"no LF at the end", {"no LF at the end"}, 16},
        {"ab\n\nЖжЖж", {"ab", "", "ЖжЖж"}, 4},
        {kReport,
         {"Приложение 1", "|    1 | г. Москва, ул. Садовая | Нет связи |", "", "|99999 | 😀 лифт 3 | Открыта дверь |",
          "Всего происшествий: 2", ""},
         45},
    };
    for (const Case& c : cases)
        for (const size_t piece : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
            SCOPED_TRACE(c.text + " in pieces of " + std::to_string(piece));
            const TabviewLines lines = Held(c.text, piece);
            const std::u32string chars = Chars(c.text);
            ASSERT_EQ(lines.Lines(), static_cast<long>(c.lines.size()));
            EXPECT_EQ(lines.Chars(), static_cast<long>(chars.size()));
            EXPECT_EQ(lines.Widest(), c.widest);
            long pos = 0;
            for (size_t k = 0; k < c.lines.size(); ++k) {
                const long line = static_cast<long>(k);
                EXPECT_EQ(lines.Line(line), c.lines[k]);
                EXPECT_EQ(lines.StartOf(line), pos);
                EXPECT_EQ(lines.CharsOf(line), static_cast<long>(Chars(c.lines[k]).size()));
                pos += lines.CharsOf(line) + 1;
            }
            EXPECT_EQ(lines.Line(lines.Lines()), "");
            EXPECT_EQ(lines.CharsOf(-1), 0);
        }
}

TEST(TabviewLines, EveryStretchOfPositionsIsTheTextBetweenThem)
{
    const TabviewLines lines = Held(kReport);
    const std::u32string chars = Chars(kReport);
    const long n = static_cast<long>(chars.size());
    for (long from = 0; from <= n; ++from) {
        const auto [line, column] = lines.Where(from);
        ASSERT_EQ(lines.StartOf(line) + column, from);
        ASSERT_LE(column, lines.CharsOf(line));
        for (long to = from; to <= n; ++to)
            ASSERT_EQ(lines.Text(from, to), Utf8(chars.substr(static_cast<size_t>(from), static_cast<size_t>(to - from))))
                << from << ".." << to;
    }
    // Past either end is the end.
    EXPECT_EQ(lines.Text(-5, n + 9), kReport);
    EXPECT_EQ(lines.Where(n + 9), lines.Where(n));
}

TEST(TabviewLines, FindGivesThePositionOfTheFirstPlaceAtOrAfterTheStart)
{
    const TabviewLines lines = Held(kReport);
    const std::u32string chars = Chars(kReport);
    auto at = [&](const std::string& what, long from) {
        const size_t found = chars.find(Chars(what), static_cast<size_t>(std::max(0L, from)));
        return found == std::u32string::npos ? -1L : static_cast<long>(found);
    };
    struct Case
    {
        std::string what;
        long from;
    };
    const std::vector<Case> cases = {
        {"лифт", 0},       {"|", 0},          {"|", 15},     {"|", 200},      {"1 |\n", 0},
        {"Нет связи", 0},  {"Нет связи", 40}, {"дверь", -3}, {"😀", 0},       {"\n\n", 0},
        {"Всего", 0},      {"нигде", 0},      {"", 7},       {"2\n", 90},     {"Приложение", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " from " + std::to_string(c.from));
        EXPECT_EQ(lines.Find(c.what, c.from), at(c.what, c.from));
    }
    EXPECT_EQ(lines.Find("x", lines.Chars() + 1), -1);
}

TEST(TabviewLines, ALongLineWrapsAfterTheLastBlankOfItsRow)
{
    struct Case
    {
        std::string line;
        long perRow;
        std::vector<long> rows;
    };
    const std::vector<Case> cases = {
        {"abc def", 0, {0}},               // a line that never wraps
        {"abc def", 7, {0}},               // exactly a row
        {"abc def", 5, {0, 4}},            // after the blank
        {"abc def", 3, {0, 3, 6}},         // a blank past the edge starts the next row
        {"abcdefgh", 3, {0, 3, 6}},        // a word longer than a row is cut where it is full
        {"ab   cd", 3, {0, 3, 5}},
        {"ab      ", 5, {0, 5}},           // the blanks a row cannot hold make a row of their own
        {"жжж ююю ццц", 8, {0, 8}},        // characters, not bytes
        {"| 1 | a b |", 4, {0, 4, 8}},
        {"", 4, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " at " + std::to_string(c.perRow));
        EXPECT_EQ(Held(c.line).Rows(0, c.perRow), c.rows);
    }
}

// Lines 12 units apart (10 high, 2 of spacing) from 20, rows 3 below their paragraph's top; on
// the text area 20 to 70 a line runs past the foot when its top plus 10 passes 69.
TabviewRowMeasures SmallRows()
{
    TabviewRowMeasures m;
    m.top = 20;
    m.firstY = 3;
    m.lineHeight = 10;
    m.extra = 2;
    return m;
}

TEST(TabviewLines, PagesHoldEveryLineOnceAndBreakWhereALineRunsPastTheFoot)
{
    TabviewRowMeasures m = SmallRows();
    const TabviewLines lines = Held("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9");
    const std::vector<TabviewLines::Page> pages = lines.Pages(m, 20, 50);
    // Rows at 23, 35, 47, 59 (to 69, the foot), 71: page 2 starts with line 4 at the area's
    // top, its rows at 20, 32, 44, 56, then 68 runs past.
    ASSERT_EQ(pages.size(), 3u);
    const long starts[] = {0, 12, 24};
    const long ends[] = {11, 23, 29};
    const long first[] = {0, 4, 8};
    const int offsets[] = {0, 51, 99};
    for (size_t k = 0; k < pages.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pages[k].start, starts[k]);
        EXPECT_EQ(pages[k].end, ends[k]);
        EXPECT_EQ(pages[k].first, first[k]);
        EXPECT_EQ(pages[k].offset, offsets[k]);
    }

    // A wrapped line breaks between its rows; a line's rows count as lines.
    m.perRow = 1;
    const std::vector<TabviewLines::Page> rows = Held("abcdefgh").Pages(m, 20, 50);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].end, 3);
    EXPECT_EQ(rows[1].start, 4);
    EXPECT_EQ(rows[1].end, 8);
    EXPECT_EQ(rows[1].first, 0);
}

// The blank lines a text ends with print nothing and open no page of their own: the last page
// is that of the last line with something on it, and holds the text's end. A blank line before
// more text keeps its place. (A report ending with an LF just past a page's foot printed a last
// page of nothing but its number.)
TEST(TabviewLines, BlankLinesTheTextEndsWithOpenNoPage)
{
    // Four lines fill the area (rows at 23, 35, 47, 59); a fifth goes on page 2.
    const TabviewRowMeasures m = SmallRows();
    const struct
    {
        const char* text;
        size_t pages;
        long lastFirst;  // the last page's first line
    } cases[] = {
        {"l0\nl1\nl2\nl3\n", 1, 0},         {"l0\nl1\nl2\nl3\n\n\n", 1, 0},
        {"l0\nl1\nl2\nl3\n \t\n  ", 1, 0}, {"l0\nl1\nl2\nl3\nx", 2, 4},
        {"l0\nl1\nl2\nl3\n\nx\n", 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TabviewLines lines = Held(c.text);
        const std::vector<TabviewLines::Page> pages = lines.Pages(m, 20, 50);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(pages.back().first, c.lastFirst);
        EXPECT_EQ(pages.back().end, lines.Chars());
    }
}

TEST(TabviewLines, AYearsTableGoesOnPagesWholeWithItsTotalOnTheLast)
{
    // A quarter of a million records at a turned A4's measures: nothing is lost past some
    // millions of units down the text.
    TabviewLines lines;
    const long records = 250000;
    for (long r = 1; r <= records; ++r)
        lines.Append("| " + std::to_string(r) + " | г. Москва, ул. Садовая | Нет связи с лифтом |\n");
    lines.Append("Всего происшествий: " + std::to_string(records));
    TabviewRowMeasures m;
    m.top = 40;
    m.lineHeight = 13;
    m.perRow = 120;
    const int height = 480;
    const std::vector<TabviewLines::Page> pages = lines.Pages(m, 40, height);
    const long perPage = (height - 1) / m.lineHeight;  // rows that end above the foot
    ASSERT_EQ(static_cast<long>(pages.size()), (lines.Lines() + perPage - 1) / perPage);
    long next = 0;
    for (size_t k = 0; k < pages.size(); ++k) {
        ASSERT_EQ(pages[k].start, next) << k;
        ASSERT_EQ(pages[k].first, static_cast<long>(k) * perPage) << k;
        next = pages[k].end + 1;
    }
    EXPECT_EQ(pages.back().end, lines.Chars());
    EXPECT_EQ(lines.Line(pages.back().first + (lines.Lines() - 1) % perPage), "Всего происшествий: 250000");
}

// A table held as its lines is saved line by line as the writer saves the same text whole,
// byte for byte: literal lines, the form-template markers, "{{" in the text, styles that change
// inside a line and across lines, and a text past the writer's steps of 65,536 characters (a
// marker standing over a step). A save its progress stops is not whole, either way.
TEST(TabviewLines, SavedLineByLineAsTheWholeTextIsSaved)
{
    std::string year;
    for (int r = 1; r <= 4000; ++r)
        year += "| " + std::to_string(r) + " | $2 лифт " + std::to_string(r % 3) + "? | #### @D12x | {{ |\n";
    const std::vector<std::string> texts = {
        "",
        "abc",
        ">literal {{ $1 ?\n>\nПриложение 1\n| $1 ? | ## | @T9 |\n\nВсего: 2\n",
        "  blanks first\n\t\n{{*1;2;3}}\n",
        year,
    };
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    wxRichTextAttr small;
    small.SetFontPointSize(6);
    // Bold from the third character of each line of five, a smaller size from the seventh line on.
    auto attrAt = [&](const TabviewLines& lines) {
        return [&lines, bold, small](long pos, wxRichTextAttr& a) {
            a = wxRichTextAttr();
            a.SetFontFaceName("Monospace");
            a.SetFontPointSize(8);
            const auto [line, column] = lines.Where(pos);
            if (line % 5 == 0 && column >= 2)
                a.Apply(bold);
            if (line >= 6)
                a.Apply(small);
        };
    };
    const int hdr[2] = {300, 100};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        const TabviewLines lines = Held(text, 5);
        std::ostringstream whole, byLine;
        long told = 0;
        ASSERT_TRUE(TblWriter(1, hdr).Write(whole, wxString::FromUTF8(text), attrAt(lines)));
        ASSERT_TRUE(TblWriter(1, hdr).Write(byLine, lines, attrAt(lines), [&](long done, long total) {
            EXPECT_EQ(total, lines.Chars());
            EXPECT_GE(done, told);
            told = done;
            return true;
        }));
        EXPECT_EQ(told, lines.Chars());
        EXPECT_EQ(byLine.str(), whole.str());
    }
    const TabviewLines lines = Held(year);
    std::ostringstream cut;
    EXPECT_FALSE(TblWriter(1, hdr).Write(cut, lines, attrAt(lines), [](long, long) { return false; }));
}

#include "TabviewLinesStyles.h"

namespace {

// Runs of keys against the same keys held one a place: every place keeps the key of the last
// change over it, neighbours of one key are one run, and the runs' parts in a stretch cover it
// in order, each with its key.
TEST(TabviewRuns, EveryPlaceKeepsTheKeyOfTheLastChangeOverIt)
{
    struct Step
    {
        long from, to;  // -1: to the end
        int key;        // -1: one more than the key there
    };
    const std::vector<Step> steps = {
        {10, 20, 1}, {15, 25, 2}, {0, 5, 1},  {20, 21, 2}, {18, 22, 1}, {0, 40, 0}, {39, -1, 3},
        {5, 6, -1},  {4, 7, -1},  {5, 6, 0},  {0, 1, 0},   {6, 5, 9},   {30, -1, 3}, {12, 12, 7},
    };
    constexpr long kPlaces = 50;
    std::vector<int> model(kPlaces, 0);
    TabviewRuns runs;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + ".." + std::to_string(s.to));
        const auto change = [&s](int key) { return s.key < 0 ? key + 1 : s.key; };
        const long to = s.to < 0 ? kPlaces : s.to;
        for (long p = s.from; p < to; ++p)
            model[static_cast<size_t>(p)] = change(model[static_cast<size_t>(p)]);
        runs.Change(s.from, s.to, change);
        size_t changes = 1;
        for (long p = 0; p < kPlaces; ++p) {
            EXPECT_EQ(runs.At(p), model[static_cast<size_t>(p)]) << "at " << p;
            if (p > 0 && model[static_cast<size_t>(p)] != model[static_cast<size_t>(p) - 1])
                ++changes;
        }
        EXPECT_EQ(runs.Count(), changes);
        long next = 7;
        runs.Each(7, 33, [&](long a, long b, int key) {
            EXPECT_EQ(a, next);
            EXPECT_LT(a, b);
            for (long p = a; p < b; ++p)
                EXPECT_EQ(key, model[static_cast<size_t>(p)]) << "at " << p;
            next = b;
        });
        EXPECT_EQ(next, 33);
    }
    runs.From(3, 4);
    EXPECT_EQ(runs.At(2), model[2]);
    EXPECT_EQ(runs.At(1000), 4);
}

// A table read into its lines as the document loads it and saved as the document saves it:
// styled as the style commands style it, the save is the .tbl of those styles, and read back it
// saves to the same bytes again.
TEST(TabviewLinesTbl, ReadStyledAndSavedItWritesItsStyles)
{
    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    wxRichTextAttr basic;
    basic.SetFontFaceName("Sans");
    basic.SetFontPointSize(10);
    basic.SetTextColour(*wxBLACK);
    styles.SetBasic(basic);
    int landscape = 0, hdr[2] = {0, 0};
    std::istringstream in("{{*1;;;;;2;1}}{{;;;4278190335}}ab cd\n>lit {{\nef\n");
    ASSERT_TRUE(TblReadLines(in, {&landscape, hdr}, lines, styles));
    EXPECT_EQ(lines.Text(0, lines.Chars()), "ab cd\n>lit {{\nef\n");
    EXPECT_EQ(landscape, 1);
    EXPECT_EQ(hdr[0], 200);
    EXPECT_EQ(hdr[1], 100);

    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    styles.Apply(3, 5, bold);
    wxRichTextAttr right;
    right.SetAlignment(wxTEXT_ALIGNMENT_RIGHT);
    styles.Apply(14, 15, right);
    std::ostringstream saved;
    ASSERT_TRUE(TblWriteLines(saved, landscape, hdr, lines, styles));
    EXPECT_EQ(saved.str(), "{{*1;2;1}}{{Sans;10;;4278190335}}ab {{;;1}}cd\n>lit {{\n{{;;0;;;3}}ef\n");

    TabviewLines again;
    TabviewLinesStyles againStyles(again);
    againStyles.SetBasic(basic);
    // The three numbers the save writes set the landscape flag only: the header size pair
    // stays as the application holds it.
    std::istringstream back(saved.str());
    ASSERT_TRUE(TblReadLines(back, {&landscape, hdr}, again, againStyles));
    std::ostringstream resaved;
    ASSERT_TRUE(TblWriteLines(resaved, landscape, hdr, again, againStyles));
    EXPECT_EQ(resaved.str(), saved.str());
}

// A load the user cancels leaves nothing held, however much was read before; a save stopped
// says so.
TEST(TabviewLinesTbl, ACancelledReadHoldsNothingAndAStoppedSaveSaysSo)
{
    std::string table = "{{Sans;10}}";
    for (int k = 0; k < 9000; ++k)
        table += "| " + std::to_string(k) + " | лифт |\n";
    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    int landscape = 0, hdr[2] = {0, 0};
    std::istringstream in(table);
    long long told = 0, total = 0;
    EXPECT_FALSE(TblReadLines(in, {&landscape, hdr}, lines, styles, [&](long long done, long long all) {
        told = done;
        total = all;
        return false;
    }));
    EXPECT_GT(told, 0);
    EXPECT_EQ(total, static_cast<long long>(table.size()));
    EXPECT_EQ(lines.Chars(), 0);
    EXPECT_EQ(lines.Lines(), 1);
    wxRichTextAttr at;
    styles.At(0, at);
    EXPECT_FALSE(at.HasFontWeight());

    std::istringstream again(table);
    ASSERT_TRUE(TblReadLines(again, {&landscape, hdr}, lines, styles));
    EXPECT_EQ(lines.Lines(), 9001);
    std::ostringstream out;
    EXPECT_FALSE(TblWriteLines(out, landscape, hdr, lines, styles, [](long, long) { return false; }));
}

// The text edited as the user types, pastes and erases: its lines, positions and widest line are
// those of the same text held whole, whatever the edit takes out or puts in (inside a line,
// across lines, at either end, every LF, characters of several bytes).
TEST(TabviewLines, AnEditedTextIsTheTextItsEditsMake)
{
    struct Edit
    {
        long from, to;
        const char* text;
    };
    const std::vector<Edit> edits = {
        {0, 0, "А"},          {5, 5, "x\ny"},      {3, 40, ""},       {0, 1, ""},
        {2, 2, "\n\n"},      {10, 12, "😀лифт"},   {0, 0, "|" },      {1000, 1000, "конец\n"},
        {7, 9, "ab\ncd\nef"}, {0, 2000, "один\n"}, {5, 5, ""},        {0, 5, ""},
        {0, 0, "очень длинная строка таблицы\nи вторая"},
    };
    std::u32string model = Chars(kReport);
    TabviewLines lines = Held(kReport);
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::to_string(e.from) + ".." + std::to_string(e.to) + " " + e.text);
        const long from = std::min<long>(e.from, static_cast<long>(model.size()));
        const long to = std::min<long>(e.to, static_cast<long>(model.size()));
        model.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), Chars(e.text));
        lines.Replace(e.from, e.to, e.text);
        ASSERT_EQ(lines.Text(0, lines.Chars()), Utf8(model));
        ASSERT_EQ(lines.Chars(), static_cast<long>(model.size()));
        long line = 0, start = 0, widest = 0;
        for (size_t k = 0; k <= model.size(); ++k) {
            if (k < model.size() && model[k] != U'\n')
                continue;
            EXPECT_EQ(lines.StartOf(line), start) << "line " << line;
            EXPECT_EQ(lines.CharsOf(line), static_cast<long>(k) - start) << "line " << line;
            EXPECT_EQ(lines.Where(static_cast<long>(k)), std::make_pair(line, static_cast<long>(k) - start));
            widest = std::max(widest, static_cast<long>(k) - start);
            start = static_cast<long>(k) + 1;
            ++line;
        }
        EXPECT_EQ(lines.Lines(), line);
        EXPECT_EQ(lines.Widest(), widest);
    }
    // What was typed is found where it stands.
    EXPECT_EQ(lines.Find("и вторая"), static_cast<long>(Chars("очень длинная строка таблицы\n").size()));
}

// Runs edited as their text is: the places taken out go, those put in have the key given, the
// places after them keep their keys at their new places, and neighbours of one key stay one run.
TEST(TabviewRuns, AnEditMovesThePlacesAfterItWithTheirKeys)
{
    struct Edit
    {
        long from, to, length;
        int key;
    };
    const std::vector<Edit> edits = {
        {5, 5, 3, 1}, {0, 0, 2, 0}, {4, 12, 0, 0}, {3, 4, 1, 2}, {0, 3, 0, 0},
        {6, 6, 4, 2}, {0, 2, 2, 1}, {1, 9, 1, 1},  {2, 2, 5, 0}, {0, 30, 0, 0},
    };
    std::vector<int> model(30, 0);
    TabviewRuns runs;
    runs.Change(10, 20, [](int) { return 1; });
    runs.Change(15, 18, [](int) { return 2; });
    for (long p = 10; p < 20; ++p)
        model[static_cast<size_t>(p)] = p >= 15 && p < 18 ? 2 : 1;
    // Past the model every place keeps the key of its last.
    const size_t places = 30;
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::to_string(e.from) + ".." + std::to_string(e.to) + "+" + std::to_string(e.length));
        model.erase(model.begin() + e.from, model.begin() + e.to);
        model.insert(model.begin() + e.from, static_cast<size_t>(e.length), e.key);
        model.resize(places, model.empty() ? 0 : model.back());
        runs.Replace(e.from, e.to, e.length, e.key);
        size_t changes = 1;
        for (size_t p = 0; p < places; ++p) {
            EXPECT_EQ(runs.At(static_cast<long>(p)), model[p]) << "at " << p;
            if (p > 0 && model[p] != model[p - 1])
                ++changes;
        }
        EXPECT_GE(runs.Count(), changes);
        EXPECT_LE(runs.Count(), changes + 1);  // a run may start past the places looked at
    }
}

// Styles edited with their text, as the control styles what is typed, pasted and erased: new
// characters continue the style of the one before them (at a line's start of the line's first),
// with the style chosen for typing over it; lines joined keep the first one's paragraph, lines
// a paste starts take the paragraph they are pasted into.
TEST(TabviewLinesStyles, AnEditedTextKeepsItsStylesWhereTheControlKeepsThem)
{
    TabviewLines lines = Held("ab cd\nef\ngh\n");
    TabviewLinesStyles styles(lines);
    wxRichTextAttr basic;
    basic.SetFontFaceName("Monospace");
    basic.SetFontPointSize(10);
    basic.SetAlignment(wxTEXT_ALIGNMENT_LEFT);
    styles.SetBasic(basic);
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    wxRichTextAttr right;
    right.SetAlignment(wxTEXT_ALIGNMENT_RIGHT);
    styles.Apply(3, 5, bold);   // "cd"
    styles.Apply(6, 7, right);  // line "ef"
    auto isBold = [&](long pos) {
        wxRichTextAttr a;
        styles.At(pos, a);
        return a.HasFontWeight() && a.GetFontWeight() == wxFONTWEIGHT_BOLD;
    };
    auto alignment = [&](long line) {
        wxRichTextAttr a;
        styles.At(lines.StartOf(line), a);
        return a.GetAlignment();
    };
    ASSERT_EQ(alignment(1), wxTEXT_ALIGNMENT_RIGHT);
    // Typed inside "cd" it is bold; after the blank before it, plain.
    TabviewReplace(lines, styles, 4, 4, "XY");  // "ab cXYd"
    EXPECT_EQ(lines.Text(0, 8), "ab cXYd\n");
    for (long p : {3L, 4L, 5L, 6L})
        EXPECT_TRUE(isBold(p)) << p;
    TabviewReplace(lines, styles, 3, 3, "-");  // "ab -cXYd"
    EXPECT_FALSE(isBold(3));
    EXPECT_TRUE(isBold(4));
    // At a line's start the line's first character's style; the chosen style over it.
    TabviewReplace(lines, styles, 0, 0, "Z", &bold);
    EXPECT_TRUE(isBold(0));
    EXPECT_FALSE(isBold(1));
    // "Zab -cXYd\nef\ngh\n": a paste of two lines into the right-aligned one.
    ASSERT_EQ(lines.StartOf(1), 10);
    TabviewReplace(lines, styles, 11, 11, "1\n2\n");
    EXPECT_EQ(lines.Text(lines.StartOf(1), lines.Chars()), "e1\n2\nf\ngh\n");
    EXPECT_EQ(alignment(0), wxTEXT_ALIGNMENT_LEFT);
    for (long line : {1L, 2L, 3L})
        EXPECT_EQ(alignment(line), wxTEXT_ALIGNMENT_RIGHT) << line;
    EXPECT_EQ(alignment(4), wxTEXT_ALIGNMENT_LEFT);
    // Erased from the first line into the third: one line, the first one's paragraph, and the
    // characters after the erased ones keep theirs.
    TabviewReplace(lines, styles, 5, lines.StartOf(3), "");
    EXPECT_EQ(lines.Text(0, lines.Chars()), "Zab -f\ngh\n");
    EXPECT_EQ(alignment(0), wxTEXT_ALIGNMENT_LEFT);
    EXPECT_EQ(alignment(1), wxTEXT_ALIGNMENT_LEFT);
    EXPECT_TRUE(isBold(0));
    EXPECT_FALSE(isBold(4));
    EXPECT_FALSE(isBold(5));
    // Every stretch a save takes in one look-up is of one style.
    wxRichTextAttr centred;
    centred.SetAlignment(wxTEXT_ALIGNMENT_CENTRE);
    styles.Apply(lines.StartOf(1), lines.StartOf(1) + 1, centred);
    for (long pos = 0; pos < lines.Chars(); ++pos) {
        const long until = styles.SameUntil(pos);
        ASSERT_GT(until, pos);
        wxRichTextAttr at, other;
        styles.At(pos, at);
        for (long q = pos; q < std::min(until, lines.Chars()); ++q) {
            styles.At(q, other);
            EXPECT_TRUE(other == at) << pos << " to " << q;
        }
    }
    // All of it erased: one empty line, nothing styled.
    TabviewReplace(lines, styles, 0, lines.Chars(), "");
    EXPECT_EQ(lines.Lines(), 1);
    EXPECT_EQ(lines.Chars(), 0);
    TabviewReplace(lines, styles, 0, 0, "q");
    EXPECT_FALSE(isBold(0));
}

// The table's face and size are those most of its characters that are no blank are in: a
// title or one row in another leaves the table its own, a face given to all of it is the
// table's, and so it is once saved and read again with its blanks plain. Characters are
// counted, not bytes.
TEST(TabviewLinesStyles, TheTablesFontIsThatOfMostOfItsText)
{
    std::string report = "   \xD0\x9F\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 1\n";
    for (int r = 0; r < 20; ++r)
        report += "| " + std::to_string(r) + " |          lift          |\n";
    struct Styled
    {
        long fromLine, toLine;  // lines styled, `toLine` not included (-1: to the end)
        const char* face;
        int size;
    };
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Styled> styled;
        bool saved;  // written and read again
        const char* face;
        int size;
    };
    const std::string cyrillic = "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\nabcdefgh\n";
    const Case cases[] = {
        {"nothing styled", report, {}, false, "DejaVu Sans Mono", 10},
        {"the title styled", report, {{0, 1, "DejaVu Serif", 60}}, false, "DejaVu Sans Mono", 10},
        {"the second line styled", report, {{1, 2, "DejaVu Serif", 20}}, false, "DejaVu Sans Mono", 10},
        {"all of it styled", report, {{0, -1, "DejaVu Serif", 14}}, false, "DejaVu Serif", 14},
        {"all of it styled, saved and read again", report, {{0, -1, "DejaVu Serif", 14}}, true, "DejaVu Serif", 14},
        {"the title in one face, most rows in another",
         report,
         {{0, 1, "DejaVu Sans", 30}, {1, 13, "DejaVu Serif", 12}},
         false,
         "DejaVu Serif",
         12},
        {"six Cyrillic letters against eight Latin ones", cyrillic, {{0, 1, "DejaVu Serif", 20}}, false,
         "DejaVu Sans Mono", 10},
        {"an empty text", "", {}, false, "DejaVu Sans Mono", 10},
    };
    wxRichTextAttr basic;
    basic.SetFontFaceName("DejaVu Sans Mono");
    basic.SetFontPointSize(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TabviewLines lines = Held(c.text);
        TabviewLinesStyles styles(lines);
        styles.SetBasic(basic);
        for (const Styled& s : c.styled) {
            wxRichTextAttr font;
            font.SetFontFaceName(s.face);
            font.SetFontPointSize(s.size);
            const long to = s.toLine < 0 ? lines.Chars() : lines.StartOf(s.toLine);
            ASSERT_TRUE(styles.Apply(lines.StartOf(s.fromLine), to, font));
        }
        if (c.saved) {
            int landscape = 0, hdr[2] = {0, 0};
            std::ostringstream out;
            ASSERT_TRUE(TblWriteLines(out, landscape, hdr, lines, styles));
            std::istringstream in(out.str());
            ASSERT_TRUE(TblReadLines(in, {&landscape, hdr}, lines, styles));
            ASSERT_EQ(lines.Text(0, lines.Chars()), c.text);
            // The blanks the title starts with read back plain, in the basic face.
            wxRichTextAttr first;
            styles.At(0, first);
            ASSERT_NE(first.GetFontFaceName(), c.face);
        }
        const wxFont font = styles.MostFont();
        ASSERT_TRUE(font.IsOk());
        EXPECT_EQ(font.GetFaceName(), c.face);
        EXPECT_EQ(font.GetPointSize(), c.size);
    }
}

}  // namespace

// A byte that starts no character is read as U+FFFD, each on its own, and the line's other
// text is kept; the read says that the file was damaged, and a clean one does not.
TEST(TabviewLinesTbl, BadBytesAreReadAsMarksAndTheLineKept)
{
    const std::string mark = "\xEF\xBF\xBD";
    struct Case
    {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"ab\xFF""cd", "ab" + mark + "cd"},
        {"\xD0\x9B\xD0", "Л" + mark},                     // a sequence cut at the end
        {"\xC0\xAF!", mark + mark + "!"},                 // an overlong form
        {"\xED\xA0\x80x", mark + mark + mark + "x"},      // a surrogate
        {"\xF4\x90\x80\x80", mark + mark + mark + mark},  // past U+10FFFF
        {"\xE2\x82z\xF0\x9F\x98\x80", mark + mark + "z\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        bool damaged = false;
        const wxString text = TblDecode(c.bytes, &damaged);
        EXPECT_EQ(std::string(text.utf8_str()), c.text) << c.bytes;
        EXPECT_TRUE(damaged) << c.bytes;
    }
    bool damaged = false;
    EXPECT_EQ(TblDecode("лифт", &damaged), wxString::FromUTF8("лифт"));
    EXPECT_EQ(TblDecode("", &damaged), wxString());
    EXPECT_FALSE(damaged);

    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    int landscape = 0, hdr[2] = {0, 0};
    std::istringstream in("{{;;1}}| 1 | \xCB\xE8\xF4\xF2 |\n| 2 | ok |\n");
    ASSERT_TRUE(TblReadLines(in, {&landscape, hdr}, lines, styles, {}, &damaged));
    EXPECT_TRUE(damaged);
    EXPECT_EQ(lines.Text(0, lines.Chars()), "| 1 | " + mark + mark + mark + mark + " |\n| 2 | ok |\n");
    wxRichTextAttr at;
    styles.At(7, at);
    EXPECT_EQ(at.GetFontWeight(), wxFONTWEIGHT_BOLD);
    // Saved, the marks are written as the characters they now are.
    std::ostringstream saved;
    ASSERT_TRUE(TblWriteLines(saved, landscape, hdr, lines, styles));
    EXPECT_NE(saved.str().find("| 1 | " + mark + mark + mark + mark + " |\n"), std::string::npos);

    damaged = false;
    std::istringstream clean("| 1 | лифт |\n");
    ASSERT_TRUE(TblReadLines(clean, {&landscape, hdr}, lines, styles, {}, &damaged));
    EXPECT_FALSE(damaged);
}
