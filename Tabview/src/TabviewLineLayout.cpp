/*
 * Places a table's lines and columns, measuring glyphs just for the lines whose runs leave the
 * table font's face or size. Reset takes the table and the grid and ends in Changed, which
 * rebuilds the sorted list of lines off the grid; the position queries then search that list and
 * fall back on plain multiplication. Measured edges and font metrics are cached in mutable
 * members, so const queries may fill them. The lists are not refreshed by the queries, so Changed
 * has to run after each edit of the text or styles and before the next query.
 */
#include "TabviewLineLayout.h"

#include <algorithm>
#include <cmath>

#include "TabviewLines.h"
#include "TabviewLinesStyles.h"

// Leaves `font` selected in the context; it is not put back.
void TabviewDCMeasurer::Extents(const wxString& text, const wxFont& font, std::vector<double>& ends)
{
    m_Dc.SetFont(font);
    wxArrayInt widths;
    m_Dc.GetPartialTextExtents(text, widths);
    ends.assign(widths.begin(), widths.end());
    // Callers index one end per character, so a short answer is padded with its last value: widths
    // 7, 14, 21 for five characters become 7, 14, 21, 21, 21.
    ends.resize(text.length(), ends.empty() ? 0.0 : ends.back());
}

// The font goes in as an argument, so the one selected in the context stays. The height is at
// least 1 and the ascent at least 0, whatever the context reports.
void TabviewDCMeasurer::Metrics(const wxFont& font, int& height, int& ascent)
{
    wxCoord w = 0, h = 0, descent = 0;
    m_Dc.GetTextExtent("0", &w, &h, &descent, nullptr, &font);
    height = std::max(1, h);
    ascent = std::max(0, h - descent);
}

// Starts from a copy, so the table's font is left alone. Attributes the run does not name keep the
// table's values, and the later ones still apply when the face is refused.
wxFont TabviewRunFont(const wxFont& font, const wxRichTextAttr& attr)
{
    wxFont styled = font;
    // A face this desktop lacks leaves the font unusable: the run keeps the table's face then.
    if (attr.HasFontFaceName() && !attr.GetFontFaceName().empty() && attr.GetFontFaceName() != font.GetFaceName() &&
        !styled.SetFaceName(attr.GetFontFaceName()))
        styled = font;
    // GetFontSize gives one number for both units; the flags tell whether it is points or pixels.
    if (attr.HasFontPointSize() && attr.GetFontSize() > 0 && attr.GetFontSize() != font.GetPointSize())
        styled.SetPointSize(attr.GetFontSize());
    else if (attr.HasFontPixelSize() && attr.GetFontSize() > 0)
        styled.SetPixelSize(wxSize(0, attr.GetFontSize()));
    if (attr.HasFontWeight())
        styled.SetWeight(attr.GetFontWeight());
    if (attr.HasFontItalic())
        styled.SetStyle(attr.GetFontStyle());
    if (attr.HasFontUnderlined())
        styled.SetUnderlined(attr.GetFontUnderlined());
    if (attr.HasFontStrikethrough())
        styled.SetStrikethrough(attr.GetFontStrikethrough());
    return styled;
}

// Weight, slant and lines are left out on purpose: a bold run of the table's face and size stays
// on the grid, at the grid's advance and height.
bool TabviewSameFaceAndSize(const wxFont& run, const wxFont& table)
{
    return run.GetFaceName() == table.GetFaceName() && run.GetFractionalPointSize() == table.GetFractionalPointSize();
}

// Measured columns are clamped to the edges held, so a column past the end gives the line's right
// edge. On the grid nothing is clamped and the columns go on past the text.
double TabviewLinePlace::X(long column) const
{
    if (x == nullptr)
        return static_cast<double>(column) * advance;
    return (*x)[static_cast<size_t>(std::clamp(column, 0L, static_cast<long>(x->size()) - 1))];
}

// Keeps the pointers and copies nothing of the table, so `lines` and `styles` must live as long as
// the layout uses them. Both caches are dropped because they belong to the former table and font.
void TabviewLineLayout::Reset(const TabviewLines* lines, const TabviewLinesStyles* styles, const wxFont& font,
                              double advance, int height, int baseline, TabviewMeasurer* measurer)
{
    m_Lines = lines;
    m_Styles = styles;
    m_Font = font;
    // The advance and the height are divisors in ColumnAt and LineAt, so neither may be zero.
    m_Advance = std::max(0.01, advance);
    m_Height = std::max(1, height);
    m_Baseline = baseline;
    m_Measurer = measurer;
    m_Measured.clear();
    m_Metrics.clear();
    // Has to come last: it reads the fields set above and may already measure lines.
    Changed();
}

long TabviewLineLayout::Lines() const { return m_Lines != nullptr ? m_Lines->Lines() : 0; }

// Turns the styles' text positions into columns of the line. The line's LF is not a column, so
// ends are cut to `chars`; an empty line with a styled LF yields one run from 0 to 0, which still
// carries a font for the height. Needs m_Lines set.
template <class Each>
void TabviewLineLayout::EachRun(long line, Each each) const
{
    const long chars = m_Lines->CharsOf(line);
    if (m_Styles == nullptr) {
        each(0L, chars, m_Font);
        return;
    }
    const long start = m_Lines->StartOf(line);
    // An empty line stands as tall as its end's style makes it.
    const long to = chars > 0 ? start + chars : std::min(start + 1, m_Lines->Chars());
    if (to <= start) {
        each(0L, 0L, m_Font);
        return;
    }
    m_Styles->Runs(start, to, [&](long a, long b, const wxRichTextAttr& attr) {
        each(std::min(a - start, chars), std::min(b - start, chars), TabviewRunFont(m_Font, attr));
    });
}

// Metrics are asked for once per font description and kept until Reset. A font on the table's
// grid, or a layout without a measurer, gets the grid's own height and baseline.
void TabviewLineLayout::FontMetrics(const wxFont& font, int& height, int& ascent) const
{
    if (TabviewSameFaceAndSize(font, m_Font) || m_Measurer == nullptr) {
        height = m_Height;
        ascent = m_Baseline;
        return;
    }
    const std::string key = font.GetNativeFontInfoDesc().utf8_string();
    auto it = m_Metrics.find(key);
    if (it == m_Metrics.end()) {
        int h = 0, a = 0;
        m_Measurer->Metrics(font, h, a);
        it = m_Metrics.emplace(key, std::make_pair(h, a)).first;
    }
    height = it->second.first;
    ascent = it->second.second;
}

void TabviewLineLayout::Changed()
{
    m_Apart.clear();
    m_WidestApart = 0.0;
    if (m_Lines == nullptr || m_Styles == nullptr)
        return;
    // The lines that hold a run of another face or size, from the runs of the whole text (a
    // table in one style has a handful of them, whatever its length).
    std::vector<long> apart;
    long marked = -1;
    m_Styles->Runs(0, m_Lines->Chars(), [&](long a, long b, const wxRichTextAttr& attr) {
        // Told by the attributes alone: a year's table is not made a font per run at each key.
        const bool face = attr.HasFontFaceName() && !attr.GetFontFaceName().empty() &&
                          attr.GetFontFaceName() != m_Font.GetFaceName();
        const bool size = attr.HasFontSize() && attr.GetFontSize() > 0 &&
                          (attr.HasFontPixelSize() ? !TabviewSameFaceAndSize(TabviewRunFont(m_Font, attr), m_Font)
                                                   : attr.GetFontSize() != m_Font.GetPointSize());
        if (!face && !size)
            return;
        auto [first, column] = m_Lines->Where(a);
        // A run that only takes in a line's LF leaves that line (one with characters) as it is.
        if (column > 0 && column == m_Lines->CharsOf(first))
            ++first;
        // `b` is one past the run, so its last character decides the last line. When `first` was
        // moved past it, the loop below adds nothing.
        const long last = m_Lines->Where(b - 1).first;
        for (long line = std::max(first, marked + 1); line <= last; ++line)
            apart.push_back(line);
        marked = std::max(marked, last);
    });
    long long extra = 0;
    // Ascent and descent are taken apart because runs share a baseline: ascents 16 and 18 with
    // descents 8 and 4 give 18 + 8 = 26, more than either run's own 24 or 22. `extra` is stored
    // before this line's share is added, and shrinks for a line lower than the grid's.
    for (const long line : apart) {
        int ascent = 0, descent = 0;
        EachRun(line, [&](long, long, const wxFont& font) {
            int h = 0, a = 0;
            FontMetrics(font, h, a);
            ascent = std::max(ascent, a);
            descent = std::max(descent, h - a);
        });
        const int height = std::max(1, ascent + descent);
        m_Apart.push_back({line, height, ascent, extra});
        extra += height - m_Height;
    }
    // What was measured for lines no longer apart is of no more use.
    if (m_Measured.size() > 2 * m_Apart.size() + 64)
        m_Measured.clear();
    for (const LineApart& a : m_Apart)
        m_WidestApart = std::max(m_WidestApart, MeasuredX(a.line).back());
}

const TabviewLineLayout::LineApart* TabviewLineLayout::Find(long line) const
{
    auto it = std::lower_bound(m_Apart.begin(), m_Apart.end(), line, [](const LineApart& a, long l) { return a.line < l; });
    return it != m_Apart.end() && it->line == line ? &*it : nullptr;
}

std::vector<long> TabviewLineLayout::ApartLines() const
{
    std::vector<long> lines;
    for (const LineApart& a : m_Apart)
        lines.push_back(a.line);
    return lines;
}

int TabviewLineLayout::Height(long line) const
{
    const LineApart* a = Find(line);
    return a != nullptr ? a->height : m_Height;
}

int TabviewLineLayout::Baseline(long line) const
{
    const LineApart* a = Find(line);
    return a != nullptr ? a->baseline : m_Baseline;
}

long long TabviewLineLayout::Top(long line) const
{
    auto it = std::lower_bound(m_Apart.begin(), m_Apart.end(), line, [](const LineApart& a, long l) { return a.line < l; });
    long long extra = 0;
    if (it != m_Apart.begin()) {
        const LineApart& before = *(it - 1);
        extra = before.extra + before.height - m_Height;
    }
    return static_cast<long long>(line) * m_Height + extra;
}

long TabviewLineLayout::LineAt(long long y) const
{
    if (y <= 0)
        return 0;
    // The last line apart whose top is at or above `y`.
    auto it = std::upper_bound(m_Apart.begin(), m_Apart.end(), y, [this](long long at, const LineApart& a) {
        return at < static_cast<long long>(a.line) * m_Height + a.extra;
    });
    if (it == m_Apart.begin())
        return static_cast<long>(y / m_Height);
    const LineApart& a = *(it - 1);
    const long long top = static_cast<long long>(a.line) * m_Height + a.extra;
    if (y < top + a.height)
        return a.line;
    return a.line + 1 + static_cast<long>((y - top - a.height) / m_Height);
}

// The cache is by line index, but the key holds the text and each run's start and font, so a line
// that moved to another index is measured anew. The result has one edge more than the line has
// characters, and an empty line gets the single edge 0. A change of measurer is not part of the
// key.
const std::vector<double>& TabviewLineLayout::MeasuredX(long line) const
{
    const std::string_view bytes = m_Lines->Line(line);
    std::string key(bytes);
    EachRun(line, [&](long from, long, const wxFont& font) {
        key += '\n';
        key += std::to_string(from);
        key += font.GetNativeFontInfoDesc().utf8_string();
    });
    Measured& m = m_Measured[line];
    if (m.key == key && !m.x.empty())
        return m.x;
    m.key = std::move(key);
    const wxString row = wxString::FromUTF8(bytes.data(), bytes.size());
    const long chars = m_Lines->CharsOf(line);
    m.x.assign(static_cast<size_t>(chars) + 1, 0.0);
    std::vector<double> ends;
    EachRun(line, [&](long from, long to, const wxFont& font) {
        if (to <= from)
            return;
        // Each run continues from the edge the one before it wrote, so runs must arrive in order
        // and without gaps: ends 10, 20 and then 12, 24 give edges 0, 10, 20, 32, 44.
        const double left = m.x[static_cast<size_t>(from)];
        if (m_Measurer != nullptr) {
            m_Measurer->Extents(row.Mid(static_cast<size_t>(from), static_cast<size_t>(to - from)), font, ends);
        } else {
            ends.clear();
            for (long k = from; k < to; ++k)
                ends.push_back(static_cast<double>(k - from + 1) * m_Advance);
        }
        for (long k = from; k < to; ++k)
            m.x[static_cast<size_t>(k + 1)] = left + ends[static_cast<size_t>(k - from)];
    });
    return m.x;
}

TabviewLinePlace TabviewLineLayout::Place(long line) const
{
    TabviewLinePlace place;
    place.advance = m_Advance;
    place.height = m_Height;
    place.baseline = m_Baseline;
    if (const LineApart* a = Find(line)) {
        // Points into the cache. Measuring other lines does not move it, as the map's elements
        // stay where they are, but clearing the cache in Changed or Reset ends its life.
        place.x = &MeasuredX(line);
        place.height = a->height;
        place.baseline = a->baseline;
    }
    return place;
}

// For a line outside the table the column is put on the plain grid, with negative columns at 0;
// inside it the column is held within the line's characters.
double TabviewLineLayout::X(long line, long column) const
{
    if (m_Lines == nullptr || line < 0 || line >= m_Lines->Lines())
        return static_cast<double>(std::max(0L, column)) * m_Advance;
    return Place(line).X(std::clamp(column, 0L, m_Lines->CharsOf(line)));
}

double TabviewLineLayout::Width(long line) const
{
    return m_Lines != nullptr && line >= 0 && line < m_Lines->Lines() ? X(line, m_Lines->CharsOf(line)) : 0.0;
}

long TabviewLineLayout::ColumnAt(long line, double x) const
{
    if (m_Lines == nullptr || line < 0 || line >= m_Lines->Lines())
        return 0;
    const long chars = m_Lines->CharsOf(line);
    const TabviewLinePlace place = Place(line);
    if (place.grid())
        return std::clamp(static_cast<long>(std::lround(x / m_Advance)), 0L, chars);
    // The nearer edge of the character under `x`.
    const std::vector<double>& edges = *place.x;
    const auto after = std::upper_bound(edges.begin(), edges.end(), x);
    if (after == edges.begin())
        return 0;
    if (after == edges.end())
        return chars;
    const long right = static_cast<long>(after - edges.begin());
    // With edges 0, 8 and 20, x = 14 is equally far from both and gives column 1, while 15 gives
    // column 2.
    return x - edges[static_cast<size_t>(right - 1)] <= edges[static_cast<size_t>(right)] - x ? right - 1 : right;
}

// An unknown line, a width of zero or less, or a line that fits gives the single row 0. With an
// advance of 1 and a width of 5, "ab cd ef" holds five characters, breaks after the first blank
// and gives rows 0 and 3.
std::vector<long> TabviewLineLayout::Rows(long line, double width) const
{
    std::vector<long> rows{0};
    if (m_Lines == nullptr || line < 0 || line >= m_Lines->Lines())
        return rows;
    const long chars = m_Lines->CharsOf(line);
    const TabviewLinePlace place = Place(line);
    if (width <= 0 || place.X(chars) <= width)
        return rows;
    const std::string_view bytes = m_Lines->Line(line);
    const wxString row = wxString::FromUTF8(bytes.data(), bytes.size());
    long from = 0;
    while (place.X(chars) - place.X(from) > width) {
        // As many characters as the row holds, one at least.
        long end = from + 1;
        while (end < chars && place.X(end + 1) - place.X(from) <= width)
            ++end;
        // After the last blank the row holds past its first character; blanks past the edge
        // start the next row.
        long cut = end;
        // The search stops short of the row's first character. Without a blank `cut` stays at
        // `end`, at least one past `from`, so the outer loop advances even when one glyph is wider
        // than the row.
        for (long k = end; k > from + 1; --k)
            if (row[static_cast<size_t>(k - 1)] == ' ' || row[static_cast<size_t>(k - 1)] == '\t') {
                cut = k;
                break;
            }
        from = cut;
        rows.push_back(from);
    }
    return rows;
}
