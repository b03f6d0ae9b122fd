// What one key typed into a year's table costs the table held as its lines: 250,000 lines of a
// report's width (about 89 MB), a key typed at its first line (every byte and line after it),
// in its middle and at its end.
//
// BM_KeyTypedLaysOutAYearsTable: what the window's layout of the lines adds to each key typed
// into the same table in one face and size (its lines on the grid, none measured), and with a
// dozen headings in a face and size of their own (only theirs measured, once).
//
// BM_TableFontOfAYearsTable: the face and size a year's table is shown and printed in, found
// from its style runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TabviewLineLayout.h"
#include "TabviewLines.h"
#include "TabviewLinesStyles.h"

namespace {

// A year's table: 250,000 report rows of Cyrillic text (two bytes a character) and figures in
// columns.
void AYearsTable(TabviewLines& lines)
{
    std::string row;
    while (row.size() < 356)
        row += "Пульт № 1,ул. Ленина,д. 1,Лифт 1   12.03.2024 08:15  ";
    row.resize(356);
    row += '\n';
    for (int k = 0; k < 250000; ++k)
        lines.Append(row);
    lines.Shrink();
}

void BM_KeyTypedIntoAYearsTable(benchmark::State& state)
{
    TabviewLines lines;
    AYearsTable(lines);
    const long line = state.range(0) == 0 ? 0 : state.range(0) == 1 ? lines.Lines() / 2 : lines.Lines() - 2;
    const long at = lines.StartOf(line) + 3;
    bool typed = false;
    for (auto _ : state) {
        // A key typed, then erased: the table stays as large.
        if (typed)
            lines.Replace(at, at + 1, "");
        else
            lines.Replace(at, at, "ж");
        typed = !typed;
        benchmark::DoNotOptimize(lines.Chars());
    }
    state.counters["MB"] = static_cast<double>(lines.Held()) / 1e6;
}

BENCHMARK(BM_KeyTypedIntoAYearsTable)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every character as wide as its font is large: the benchmark has no window to measure on.
class SizeMeasurer final : public TabviewMeasurer
{
public:
    void Extents(const wxString& text, const wxFont& font, std::vector<double>& ends) override
    {
        ends.clear();
        for (size_t k = 0; k < text.length(); ++k)
            ends.push_back(static_cast<double>((k + 1) * static_cast<size_t>(font.GetPointSize())));
    }
    void Metrics(const wxFont& font, int& height, int& ascent) override
    {
        height = 2 * font.GetPointSize();
        ascent = 3 * font.GetPointSize() / 2;
    }
};

void BM_KeyTypedLaysOutAYearsTable(benchmark::State& state)
{
    TabviewLines lines;
    AYearsTable(lines);
    TabviewLinesStyles styles(lines);
    const wxFont font(wxFontInfo(8).FaceName("Monospace"));
    wxRichTextAttr table;
    table.SetFontFaceName("Monospace");
    table.SetFontSize(8);
    styles.Apply(0, lines.Chars(), table);
    wxRichTextAttr bold;
    bold.SetFontWeight(wxFONTWEIGHT_BOLD);
    styles.Apply(0, lines.CharsOf(0), bold);
    if (state.range(0) == 1) {
        wxRichTextAttr heading;
        heading.SetFontFaceName("DejaVu Serif");
        heading.SetFontSize(14);
        for (long line = 0; line < lines.Lines(); line += lines.Lines() / 12)
            styles.Apply(lines.StartOf(line), lines.StartOf(line) + 40, heading);
    }
    SizeMeasurer measurer;
    TabviewLineLayout layout;
    layout.Reset(&lines, &styles, font, 8.0, 16, 12, &measurer);
    const long at = lines.StartOf(lines.Lines() / 2) + 3;
    bool typed = false;
    for (auto _ : state) {
        TabviewReplace(lines, styles, at, typed ? at + 1 : at, typed ? wxString() : wxString("ж"));
        typed = !typed;
        layout.Changed();
        benchmark::DoNotOptimize(layout.Total());
    }
    state.counters["apart"] = static_cast<double>(layout.Apart());
}

BENCHMARK(BM_KeyTypedLaysOutAYearsTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What finding the table's face and size costs a year's table of 167,000 rows, asked after
// every style command: all of it in one face (0), its title in a face of its own (1), and as a
// save read again has it, each word in the table's face and the blanks between plain (2).
void BM_TableFontOfAYearsTable(benchmark::State& state)
{
    const std::vector<std::string> words = {"Пульт", "№", "1,ул.", "Ленина,д.", "1,Лифт", "1", "12.03.2024", "08:15"};
    TabviewLines lines;
    TabviewLinesStyles styles(lines);
    wxRichTextAttr basic;
    basic.SetFontFaceName("Monospace");
    basic.SetFontSize(8);
    styles.SetBasic(basic);
    wxRichTextAttr table;
    table.SetFontFaceName("DejaVu Sans Mono");
    table.SetFontSize(9);
    wxRichTextAttr plain;
    TabviewLinesBuilder builder(lines, styles);
    builder.Piece(wxString::FromUTF8("   Приложение 1\n"), table, 1);
    for (int k = 0; k < 167000; ++k) {
        for (const std::string& word : words) {
            builder.Piece(wxString::FromUTF8(word), table, 1);
            builder.Piece("    ", state.range(0) == 2 ? plain : table, state.range(0) == 2 ? 2 : 1);
        }
        builder.Piece("\n", table, 1);
    }
    lines.Shrink();
    if (state.range(0) == 1) {
        wxRichTextAttr title;
        title.SetFontFaceName("DejaVu Serif");
        title.SetFontSize(60);
        styles.Apply(0, lines.CharsOf(0), title);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(styles.MostFont());
    state.counters["lines"] = static_cast<double>(lines.Lines());
    state.counters["MB"] = static_cast<double>(lines.Held()) / 1e6;
}

BENCHMARK(BM_TableFontOfAYearsTable)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
