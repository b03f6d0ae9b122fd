// Where the lines of a table stand when some of its runs are in a face or size of their own:
// measured by a stand-in whose widths and heights follow the font's size (and face), so that
// every boundary, height and place is known in advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TabviewLineLayout.h"
#include "TabviewLines.h"
#include "TabviewLinesStyles.h"

namespace {

// A character is 0.6 of the font's size wide (0.8 in a serif face), a line twice its size high
// with the baseline at 1.5 of it.
class FakeMeasurer final : public TabviewMeasurer
{
public:
    void Extents(const wxString& text, const wxFont& font, std::vector<double>& ends) override
    {
        ++extents;
        const double advance = font.GetPointSize() * (font.GetFaceName().Contains("Serif") ? 0.8 : 0.6);
        ends.clear();
        for (size_t k = 0; k < text.length(); ++k)
            ends.push_back(static_cast<double>(k + 1) * advance);
    }
    void Metrics(const wxFont& font, int& height, int& ascent) override
    {
        height = 2 * font.GetPointSize();
        ascent = 3 * font.GetPointSize() / 2;
    }
    int extents = 0;
};

wxRichTextAttr Sized(int points, const wxString& face = wxString())
{
    wxRichTextAttr attr;
    attr.SetFontSize(points);
    if (!face.empty())
        attr.SetFontFaceName(face);
    return attr;
}

// A table of 10-point characters: 6 a column, lines 20 high with their baseline at 15.
struct Table
{
    Table(const std::string& text)
    {
        lines.Append(text);
        font = wxFont(wxFontInfo(10).FaceName("DejaVu Sans Mono"));
        layout.Reset(&lines, &styles, font, 6.0, 20, 15, &measurer);
    }
    TabviewLines lines;
    TabviewLinesStyles styles{lines};
    wxFont font;
    FakeMeasurer measurer;
    TabviewLineLayout layout;
};

TEST(TabviewLineLayout, LinesInTheTablesFaceAndSizeStandOnTheGridUnmeasured)
{
    Table t("| 1 | first |\n| 2 | second |\n\nВсего: 2");
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    t.styles.Apply(0, 5, bold);  // a weight of its own is still the table's face and size
    t.layout.Changed();
    EXPECT_EQ(t.layout.Apart(), 0u);
    EXPECT_EQ(t.measurer.extents, 0) << "a line on the grid was measured";
    for (long line = 0; line < 4; ++line) {
        EXPECT_EQ(t.layout.Top(line), 20 * line);
        EXPECT_EQ(t.layout.Height(line), 20);
        EXPECT_EQ(t.layout.LineAt(20 * line), line);
        EXPECT_EQ(t.layout.LineAt(20 * line + 19), line);
    }
    EXPECT_EQ(t.layout.Total(), 80);
    EXPECT_EQ(t.layout.LineAt(80), 4) << "past the end the grid goes on";
    EXPECT_DOUBLE_EQ(t.layout.X(1, 3), 18.0);
    EXPECT_EQ(t.layout.ColumnAt(1, 20.0), 3);
    EXPECT_EQ(t.layout.ColumnAt(1, 1000.0), t.lines.CharsOf(1));
    EXPECT_EQ(t.layout.ColumnAt(1, -5.0), 0);
}

// Each case: a run given a size (and face) of its own, the lines it puts off the grid, their
// heights and baselines, and every column boundary of the first of them.
TEST(TabviewLineLayout, ARunInAnotherFaceOrSizeMeasuresItsLineAndMovesTheLinesBelow)
{
    struct Case
    {
        const char* what;
        long from, to;  // positions styled
        wxRichTextAttr attr;
        std::vector<long> apart;
        int height, baseline;
        std::vector<double> x;  // of line `apart[0]`
    };
    // Lines: "ab cd" (0-5), "efgh" (6-10), "" (11), "ij" (12-13).
    const std::string text = "ab cd\nefgh\n\nij";
    const Case cases[] = {
        {"a bigger run mid-line", 2, 4, Sized(20), {0}, 40, 30, {0, 6, 12, 24, 36, 42}},
        {"a line all in a bigger serif face", 6, 10, Sized(15, "DejaVu Serif"), {1}, 30, 22, {0, 12, 24, 36, 48}},
        {"a smaller run alone on its line", 6, 10, Sized(5), {1}, 10, 7, {0, 3, 6, 9, 12}},
        {"lines and their LFs, the empty line among them", 3, 13, Sized(20), {0, 1, 2, 3}, 40, 30,
         {0, 6, 12, 18, 30, 42}},
        {"the LF of a line with characters alone", 5, 6, Sized(20), {}, 0, 0, {}},
        {"the LF of the empty line alone", 11, 12, Sized(20), {2}, 40, 30, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t(text);
        t.styles.Apply(c.from, c.to, c.attr);
        t.layout.Changed();
        EXPECT_EQ(t.layout.ApartLines(), c.apart);
        long long top = 0;
        for (long line = 0; line < t.lines.Lines(); ++line) {
            const bool apart = std::find(c.apart.begin(), c.apart.end(), line) != c.apart.end();
            // The lines apart here are all of one height, each of the others on the grid.
            const int height = apart ? c.height : 20;
            EXPECT_EQ(t.layout.OnGrid(line), !apart) << line;
            EXPECT_EQ(t.layout.Height(line), height) << line;
            EXPECT_EQ(t.layout.Baseline(line), apart ? c.baseline : 15) << line;
            EXPECT_EQ(t.layout.Top(line), top) << line;
            // The line at its top, at its last pixel, and the next one a pixel below.
            EXPECT_EQ(t.layout.LineAt(top), line);
            EXPECT_EQ(t.layout.LineAt(top + height - 1), line);
            EXPECT_EQ(t.layout.LineAt(top + height), line + 1);
            top += height;
        }
        EXPECT_EQ(t.layout.Total(), top);
        if (c.apart.empty())
            continue;
        const long line = c.apart[0];
        ASSERT_EQ(static_cast<long>(c.x.size()), t.lines.CharsOf(line) + 1);
        for (long k = 0; k <= t.lines.CharsOf(line); ++k) {
            EXPECT_DOUBLE_EQ(t.layout.X(line, k), c.x[static_cast<size_t>(k)]) << "boundary " << k;
            // A hit on a boundary is that boundary; a little either side of it, still it.
            EXPECT_EQ(t.layout.ColumnAt(line, c.x[static_cast<size_t>(k)]), k);
            EXPECT_EQ(t.layout.ColumnAt(line, c.x[static_cast<size_t>(k)] - 1.0), k);
            EXPECT_EQ(t.layout.ColumnAt(line, c.x[static_cast<size_t>(k)] + 1.0), k);
        }
        EXPECT_DOUBLE_EQ(t.layout.Width(line), c.x.back());
        if (c.apart.size() == 1) {
            EXPECT_DOUBLE_EQ(t.layout.WidestApart(), c.x.back());
        }
    }
}

// A line is measured once; an edit or a style of that line measures it again, an edit of
// another line does not, and an edit that moves it down keeps its place right.
TEST(TabviewLineLayout, AnEditOfAMeasuredLineMeasuresItAgainAndNoOther)
{
    Table t("title\nrow 1\nrow 2\n");
    t.styles.Apply(0, 5, Sized(20));
    t.layout.Changed();
    ASSERT_EQ(t.layout.ApartLines(), std::vector<long>{0});
    const int once = t.measurer.extents;
    EXPECT_DOUBLE_EQ(t.layout.Width(0), 5 * 12.0);
    EXPECT_EQ(t.measurer.extents, once) << "an unchanged line was measured again";

    // An edit of another line.
    TabviewReplace(t.lines, t.styles, t.lines.StartOf(2), t.lines.StartOf(2), "x");
    t.layout.Changed();
    EXPECT_EQ(t.measurer.extents, once);

    // A character typed into the title takes its size: the title is one column wider.
    TabviewReplace(t.lines, t.styles, 2, 2, "W");
    t.layout.Changed();
    EXPECT_GT(t.measurer.extents, once);
    EXPECT_DOUBLE_EQ(t.layout.Width(0), 6 * 12.0);
    EXPECT_DOUBLE_EQ(t.layout.WidestApart(), 6 * 12.0);

    // A line put above the title: the title is line 1 now, its rows below the new one.
    TabviewReplace(t.lines, t.styles, 0, 0, "\n");
    t.styles.Apply(0, 1, Sized(10));
    t.layout.Changed();
    EXPECT_EQ(t.layout.ApartLines(), std::vector<long>{1});
    EXPECT_EQ(t.layout.Top(1), 20);
    EXPECT_EQ(t.layout.Top(2), 60);
    EXPECT_DOUBLE_EQ(t.layout.Width(1), 6 * 12.0);

    // Its size taken back: every line on the grid again.
    t.styles.Apply(t.lines.StartOf(1), t.lines.StartOf(2), Sized(10));
    t.layout.Changed();
    EXPECT_EQ(t.layout.Apart(), 0u);
    EXPECT_EQ(t.layout.Top(3), 60);
}

// A line too wide for its width breaks after the last blank of each row, a row without one
// where it is full.
TEST(TabviewLineLayout, AMeasuredLineBreaksIntoRowsByItsWidth)
{
    Table t("aa bb ccccccc\n");
    t.styles.Apply(0, 13, Sized(20));  // 12 a column
    t.layout.Changed();
    EXPECT_EQ(t.layout.Rows(0, 1000.0), std::vector<long>{0});
    EXPECT_EQ(t.layout.Rows(0, 5 * 12.0), (std::vector<long>{0, 3, 6, 11}));
    EXPECT_EQ(t.layout.Rows(0, 12.0), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// The pages hold fewer lines where a line stands apart taller, and every line once.
TEST(TabviewLineLayout, PagesBreakByTheHeightsOfTheLinesApart)
{
    TabviewLines lines;
    for (int k = 0; k < 20; ++k)
        lines.Append("row " + std::to_string(k) + "\n");
    TabviewRowMeasures m;
    m.lineHeight = 10;
    struct Case
    {
        std::vector<TabviewRowsApart> apart;
        std::vector<long> firsts;  // each page's first line
    };
    const Case cases[] = {
        // A page's text holds what ends above its last unit: nine rows of the style.
        {{}, {0, 9, 18}},
        {{{3, 30, {0}}}, {0, 7, 16}},
        {{{3, 30, {0}}, {9, 25, {0, 3}}}, {0, 7, 12}},
    };
    for (const Case& c : cases) {
        const std::vector<TabviewLines::Page> pages = lines.Pages(m, 0, 100, {}, c.apart);
        std::vector<long> firsts;
        long at = 0;
        for (const auto& page : pages) {
            firsts.push_back(lines.Where(page.start).first);
            EXPECT_EQ(page.start, at);
            at = page.end + 1;
        }
        EXPECT_EQ(firsts, c.firsts);
        EXPECT_EQ(pages.back().end, lines.Chars());
    }
}

}  // namespace
