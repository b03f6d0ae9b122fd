// Where the characters and lines of a table stand when some of its runs are in a face or size
// of their own (a heading the user gave another font): each such line is measured, its columns
// at their glyphs' own widths, its height and baseline its tallest run's.
//
// A year's table is in one face and size: every line of it stands on the grid of that font (one
// height, one advance a column) and is never measured. Only the few lines that differ are
// held, in a sorted list with the height they add to the lines above them, so that the place of
// a line and the line at a place are a binary search, whatever the table's length.
#pragma once

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/richtext/richtextbuffer.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class TabviewLines;
class TabviewLinesStyles;

// Measures text for a layout: a context the text is drawn on, or a stand-in in the tests.
class TabviewMeasurer
{
public:
    virtual ~TabviewMeasurer() = default;
    // The x after each character of `text` in `font`, from the text's left edge.
    virtual void Extents(const wxString& text, const wxFont& font, std::vector<double>& ends) = 0;
    // A line's height in `font`, and how far its baseline stands below its top.
    virtual void Metrics(const wxFont& font, int& height, int& ascent) = 0;
};

// Measures on a context in use.
class TabviewDCMeasurer final : public TabviewMeasurer
{
public:
    explicit TabviewDCMeasurer(wxDC& dc) : m_Dc(dc) {}
    void Extents(const wxString& text, const wxFont& font, std::vector<double>& ends) override;
    void Metrics(const wxFont& font, int& height, int& ascent) override;

private:
    wxDC& m_Dc;
};

// The font a run of attributes `attr` is drawn in over the table's `font`: the run's face,
// size, weight, slant and lines where it names them.
wxFont TabviewRunFont(const wxFont& font, const wxRichTextAttr& attr);
// Whether `run` stands on the grid of `table`: the same face and size.
bool TabviewSameFaceAndSize(const wxFont& run, const wxFont& table);

// How one line is placed: the x of each column's left edge (the last one past its end) from the
// line's left edge, its height and where its baseline stands below its top.
struct TabviewLinePlace
{
    const std::vector<double>* x = nullptr;  // none: every column `advance` wide
    double advance = 1.0;
    int height = 1;
    int baseline = 0;
    // A line on the grid draws each run at its top, in the table's font.
    bool grid() const { return x == nullptr; }
    double X(long column) const;
};

class TabviewLineLayout
{
public:
    // The table `lines` (with `styles`, if it has any) laid out in `font`, whose grid is
    // `advance` a column and `height` a line with its baseline `baseline` below the line's top;
    // the lines that differ measured by `measurer`, which outlives the layout's use.
    void Reset(const TabviewLines* lines, const TabviewLinesStyles* styles, const wxFont& font, double advance,
               int height, int baseline, TabviewMeasurer* measurer);
    // What measures the lines from now on (what was measured stays).
    void SetMeasurer(TabviewMeasurer* measurer) { m_Measurer = measurer; }
    // The text or its styles changed: the lines that differ are found again; a measured line
    // is measured again only when its text or its runs changed.
    void Changed();

    long Lines() const;
    // How many lines are off the grid.
    size_t Apart() const { return m_Apart.size(); }
    // The lines off the grid, in order.
    std::vector<long> ApartLines() const;
    bool OnGrid(long line) const { return Find(line) == nullptr; }

    int Height(long line) const;
    int Baseline(long line) const;
    // How far down the text line `line` stands (past the last line the grid goes on).
    long long Top(long line) const;
    // The height of the whole text.
    long long Total() const { return Top(Lines()); }
    // The line at `y` from the text's top (at or past the end: a line past the last, on the
    // grid; above the top: 0).
    long LineAt(long long y) const;

    // How line `line` is placed (measured now if it has to be). Valid until the next change.
    TabviewLinePlace Place(long line) const;
    // The x of column `column`'s left edge in line `line`.
    double X(long line, long column) const;
    // The width of the line's characters.
    double Width(long line) const;
    // The column whose left edge is nearest `x` (from the line's left edge), within the line.
    long ColumnAt(long line, double x) const;
    // The widest line off the grid (0 when none is).
    double WidestApart() const { return m_WidestApart; }
    // Where line `line` breaks into rows no wider than `width`: each row's first column. A row
    // breaks after the last blank it holds, a row without one where it is full.
    std::vector<long> Rows(long line, double width) const;

private:
    struct LineApart
    {
        long line;
        int height;
        int baseline;
        long long extra;  // what the lines apart before this one add to the grid's height
    };
    struct Measured
    {
        std::string key;  // the line's text and runs it was measured for
        std::vector<double> x;
    };
    const LineApart* Find(long line) const;
    // The line's text and its runs' fonts, in `each(from, to, font)` of columns.
    template <class Each>
    void EachRun(long line, Each each) const;
    const std::vector<double>& MeasuredX(long line) const;
    void FontMetrics(const wxFont& font, int& height, int& ascent) const;

    const TabviewLines* m_Lines = nullptr;
    const TabviewLinesStyles* m_Styles = nullptr;
    wxFont m_Font;
    double m_Advance = 1.0;
    int m_Height = 1;
    int m_Baseline = 0;
    TabviewMeasurer* m_Measurer = nullptr;
    std::vector<LineApart> m_Apart;
    double m_WidestApart = 0.0;
    mutable std::unordered_map<long, Measured> m_Measured;
    mutable std::map<std::string, std::pair<int, int>> m_Metrics;  // by the font's description
};
