// A table as the viewer can hold it: the text's UTF-8 bytes once, with where each line starts
// (in bytes and in characters), and the breaking of its lines into pages.
//
// A year's report is a few hundred thousand lines of one fixed-pitch style. The rich-text
// control keeps a paragraph, a text object and a layout line for each of them and every
// character in four bytes: some twenty times the table's file. Here a line costs its bytes
// and two numbers.
//
// Positions are those of the rich-text control: characters (not bytes) from the text's start,
// an LF counting as one, and a text of n LFs has n + 1 lines (the last one empty when the text
// ends with an LF).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Where a text breaks into pages: each page's range of positions, how far down the text its
// first line stands (the page's own coordinates start there), and the paragraph it starts in
// (whatever names a paragraph to whoever draws it). Fed the lines of the laid-out text in order,
// it breaks them as the rich-text library does.
template <class First>
class TabviewBreaks
{
public:
    struct Page
    {
        long start = 0;
        long end = 0;
        int offset = 0;  // units above the page's text area
        First first{};
    };

    // `top` and `height`: the text area of a page.
    TabviewBreaks(int top, int height) : m_Top(top), m_Height(std::max(1, height)) {}

    // A line of paragraph `para` at `y` (its top) of `height`, holding `start` to `end`;
    // `hardBreak` when its paragraph asks for a new page.
    void Line(int y, int height, long start, long end, bool hardBreak, First para)
    {
        if (!m_FirstSet) {
            m_First = para;
            m_FirstSet = true;
        }
        const int lineY = y - m_Offset;
        // A new page when the line runs past the page's foot or its paragraph asks for one; but
        // not before the first line, and not for a line taller than a page (it would only leave
        // the page before it blank).
        if (lineY + height > m_Top + m_Height - 1 || hardBreak) {
            if (m_AnyLine && (hardBreak || height <= m_Height)) {
                m_Pages.push_back({m_PageStart, m_LastEnd, m_Offset, m_First});
                m_Offset += lineY - m_Top;
                m_PageStart = start;
                m_First = para;
            }
            // A line taller than a page goes on over as many pages as it takes.
            for (int left = height - m_Height; left >= 0; left -= m_Height) {
                m_Pages.push_back({m_PageStart, end, m_Offset, m_First});
                m_Offset += m_Height;
            }
        }
        m_AnyLine = true;
        m_LastEnd = end;
    }

    // The pages so far, the one being filled counted.
    int Count() const { return static_cast<int>(m_Pages.size()) + 1; }

    // The text ends at `end`: the pages.
    std::vector<Page> Finish(long end)
    {
        std::vector<Page> pages = std::move(m_Pages);
        pages.push_back({m_PageStart, end, m_Offset, m_First});
        return pages;
    }

private:
    int m_Top;
    int m_Height;
    int m_Offset = 0;
    long m_PageStart = 0;
    bool m_AnyLine = false;
    long m_LastEnd = 0;
    First m_First{};
    bool m_FirstSet = false;
    std::vector<Page> m_Pages;
};

// How the lines of a table of one style stand on a page, as the paper's context measures that
// style: the first line's paragraph stands at `top`, a paragraph's first row `firstY` below
// its top, each row `lineHeight` high, a paragraph `extra` higher than its rows; a row holds
// `perRow` characters (0: a line never wraps).
struct TabviewRowMeasures
{
    int top = 0;
    int firstY = 0;
    int lineHeight = 0;
    int extra = 0;
    long perRow = 0;
};

// A line that stands apart from the rows of the table's style (a run of it in a face or size of
// its own): the column each of its rows starts at, and their height.
struct TabviewRowsApart
{
    long line = 0;
    int height = 0;
    std::vector<long> rows{0};
};

class TabviewLines
{
public:
    using Breaks = TabviewBreaks<long>;  // a page's first paragraph is the index of its line
    using Page = Breaks::Page;

    TabviewLines() { Clear(); }

    // Text appended as UTF-8; an LF ends a line. A piece may end or start anywhere between
    // characters.
    void Append(std::string_view utf8);
    // Nothing held, one empty line.
    void Clear();
    // The text is complete: what the index reserved beyond it is given back.
    void Shrink();
    // The characters from `from` to `to` (positions, `to` not included) replaced by `utf8`, as
    // the user types, pastes or erases: the lines after them move up or down (their bytes
    // moved once in place, their index by what the edit took out or put in).
    void Replace(long from, long to, std::string_view utf8);

    long Lines() const { return static_cast<long>(m_Bytes.size()); }
    // Line `line` without its LF (empty past the last).
    std::string_view Line(long line) const;
    // Its characters (its LF not counted).
    long CharsOf(long line) const;
    // The position of its first character.
    long StartOf(long line) const;
    // Characters in all (LFs counted): the position after the last character.
    long Chars() const { return m_Chars; }
    // The characters of the longest line.
    long Widest() const { return m_Widest; }
    // The bytes of the text and of its index.
    size_t Held() const;

    // The line of position `pos` and the column in it (a position past the end is the end).
    std::pair<long, long> Where(long pos) const;
    // The text from `from` to `to` (positions, `to` not included), LFs included.
    std::string Text(long from, long to) const;
    // The first position at or after `from` where `what` (UTF-8) stands, exactly; -1 when it
    // stands nowhere after.
    long Find(std::string_view what, long from = 0) const;

    // Where line `line` breaks into rows of `perRow` characters (0: it does not): the column
    // each row starts at. A row breaks after the last blank it holds, a row without one where
    // it is full.
    std::vector<long> Rows(long line, long perRow) const;

    // The text on pages of the text area `top`, `height`, its lines standing as `m` says but
    // for those `apart` (in the order of their lines) lays out otherwise.
    // `progress`, if any, is told now and then how many lines are on pages and how many pages
    // they fill; false from it gives the layout up (the pages so far are given).
    std::vector<Page> Pages(const TabviewRowMeasures& m, int top, int height,
                            const std::function<bool(long lines, int pages)>& progress = {},
                            const std::vector<TabviewRowsApart>& apart = {}) const;

private:
    // The byte of column `column` of line `line`.
    size_t ByteOf(long line, long column) const;

    std::string m_Text;
    std::vector<size_t> m_Bytes;  // the first byte of each line
    std::vector<long> m_Starts;   // the position of each line
    long m_Chars = 0;
    long m_LineChars = 0;  // of the last line so far
    long m_Widest = 0;
};
