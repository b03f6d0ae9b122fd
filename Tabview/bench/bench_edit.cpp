// What one key typed into a year's table costs the table held as its lines: 250,000 lines of a
// report's width (about 89 MB), a key typed at its first line (every byte and line after it),
// in its middle and at its end.
#include <benchmark/benchmark.h>

#include <string>

#include "TabviewLines.h"

namespace {

void BM_KeyTypedIntoAYearsTable(benchmark::State& state)
{
    // A report's row: Cyrillic text (two bytes a character) and figures in columns.
    std::string row;
    while (row.size() < 356)
        row += "Пульт № 1,ул. Ленина,д. 1,Лифт 1   12.03.2024 08:15  ";
    row.resize(356);
    row += '\n';
    TabviewLines lines;
    for (int k = 0; k < 250000; ++k)
        lines.Append(row);
    lines.Shrink();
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

}  // namespace
