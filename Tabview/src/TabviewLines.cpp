#include "TabviewLines.h"

#include <cstring>

namespace {

// Whether a byte starts a character (is not a continuation byte of UTF-8).
bool Starts(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

long CharsIn(std::string_view bytes)
{
    long n = 0;
    for (const char c : bytes)
        n += Starts(c) ? 1 : 0;
    return n;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void TabviewLines::Clear()
{
    m_Text.clear();
    m_Bytes.assign(1, 0);
    m_Starts.assign(1, 0);
    m_Chars = 0;
    m_LineChars = 0;
    m_Widest = 0;
}

void TabviewLines::Append(std::string_view utf8)
{
    m_Text.append(utf8);
    size_t at = m_Text.size() - utf8.size();
    while (at < m_Text.size()) {
        const void* lf = std::memchr(m_Text.data() + at, '\n', m_Text.size() - at);
        const size_t end = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - m_Text.data())
                                         : m_Text.size();
        const long chars = CharsIn(std::string_view(m_Text).substr(at, end - at));
        m_LineChars += chars;
        m_Chars += chars;
        m_Widest = std::max(m_Widest, m_LineChars);
        if (lf == nullptr)
            break;
        ++m_Chars;
        m_LineChars = 0;
        m_Bytes.push_back(end + 1);
        m_Starts.push_back(m_Chars);
        at = end + 1;
    }
}

void TabviewLines::Replace(long from, long to, std::string_view utf8)
{
    from = std::clamp(from, 0L, m_Chars);
    to = std::clamp(to, from, m_Chars);
    const auto [line, column] = Where(from);
    const auto [toLine, toColumn] = Where(to);
    const size_t a = ByteOf(line, column);
    const size_t b = ByteOf(toLine, toColumn);
    const long tailChars = CharsOf(toLine) - toColumn;
    // Whether a line the edit takes out was the widest: then the widest is looked for again.
    long widestOut = 0;
    for (long k = line; k <= toLine; ++k)
        widestOut = std::max(widestOut, CharsOf(k));
    // The bytes after the edit are moved once, in place; the lines after it keep their index,
    // moved by what the edit takes out or puts in, and are never read again.
    m_Text.replace(a, b - a, utf8);
    std::vector<size_t> bytes;
    std::vector<long> starts;
    long chars = from;
    long lineChars = column;
    long widestIn = 0;
    size_t at = 0;
    for (size_t lf = utf8.find('\n'); lf != std::string_view::npos; lf = utf8.find('\n', at)) {
        const long n = CharsIn(utf8.substr(at, lf - at));
        chars += n + 1;
        widestIn = std::max(widestIn, lineChars + n);
        lineChars = 0;
        bytes.push_back(a + lf + 1);
        starts.push_back(chars);
        at = lf + 1;
    }
    const long last = CharsIn(utf8.substr(at));
    widestIn = std::max(widestIn, lineChars + last + tailChars);
    const long charDelta = chars + last - to;
    const auto byteDelta = static_cast<std::ptrdiff_t>(utf8.size()) - static_cast<std::ptrdiff_t>(b - a);
    const auto first = static_cast<std::ptrdiff_t>(line) + 1;
    const auto out = static_cast<std::ptrdiff_t>(toLine - line);
    m_Bytes.erase(m_Bytes.begin() + first, m_Bytes.begin() + first + out);
    m_Bytes.insert(m_Bytes.begin() + first, bytes.begin(), bytes.end());
    m_Starts.erase(m_Starts.begin() + first, m_Starts.begin() + first + out);
    m_Starts.insert(m_Starts.begin() + first, starts.begin(), starts.end());
    for (size_t k = static_cast<size_t>(first) + bytes.size(); k < m_Bytes.size(); ++k) {
        m_Bytes[k] = static_cast<size_t>(static_cast<std::ptrdiff_t>(m_Bytes[k]) + byteDelta);
        m_Starts[k] += charDelta;
    }
    m_Chars += charDelta;
    m_LineChars = m_Chars - m_Starts.back();
    // A key typed makes no line narrower: only what takes a widest line's characters out looks.
    if (widestOut >= m_Widest && widestIn < widestOut) {
        m_Widest = 0;
        for (long k = 0; k < Lines(); ++k)
            m_Widest = std::max(m_Widest, CharsOf(k));
    } else {
        m_Widest = std::max(m_Widest, widestIn);
    }
}

void TabviewLines::Shrink()
{
    m_Text.shrink_to_fit();
    m_Bytes.shrink_to_fit();
    m_Starts.shrink_to_fit();
}

size_t TabviewLines::Held() const
{
    return m_Text.capacity() + m_Bytes.capacity() * sizeof(size_t) + m_Starts.capacity() * sizeof(long);
}

std::string_view TabviewLines::Line(long line) const
{
    if (line < 0 || line >= Lines())
        return {};
    const size_t from = m_Bytes[static_cast<size_t>(line)];
    const size_t to = line + 1 < Lines() ? m_Bytes[static_cast<size_t>(line) + 1] - 1 : m_Text.size();
    return std::string_view(m_Text).substr(from, to - from);
}

long TabviewLines::StartOf(long line) const
{
    if (line < 0)
        return 0;
    if (line >= Lines())
        return m_Chars;
    return m_Starts[static_cast<size_t>(line)];
}

long TabviewLines::CharsOf(long line) const
{
    if (line < 0 || line >= Lines())
        return 0;
    const long end = line + 1 < Lines() ? m_Starts[static_cast<size_t>(line) + 1] - 1 : m_Chars;
    return end - m_Starts[static_cast<size_t>(line)];
}

std::pair<long, long> TabviewLines::Where(long pos) const
{
    pos = std::clamp(pos, 0L, m_Chars);
    const auto after = std::upper_bound(m_Starts.begin(), m_Starts.end(), pos);
    const long line = static_cast<long>(after - m_Starts.begin()) - 1;
    return {line, pos - m_Starts[static_cast<size_t>(line)]};
}

size_t TabviewLines::ByteOf(long line, long column) const
{
    const std::string_view text = Line(line);
    size_t at = 0;
    for (long k = 0; k < column && at < text.size(); ++k)
        for (++at; at < text.size() && !Starts(text[at]); ++at) {
        }
    return m_Bytes[static_cast<size_t>(line)] + at;
}

std::string TabviewLines::Text(long from, long to) const
{
    from = std::clamp(from, 0L, m_Chars);
    to = std::clamp(to, from, m_Chars);
    const auto [fromLine, fromColumn] = Where(from);
    const auto [toLine, toColumn] = Where(to);
    const size_t a = ByteOf(fromLine, fromColumn);
    // A position on an LF is the line's end: the LF is the byte after its last character.
    const size_t b = ByteOf(toLine, toColumn);
    return m_Text.substr(a, b - a);
}

long TabviewLines::Find(std::string_view what, long from) const
{
    if (from < 0)
        from = 0;
    if (from > m_Chars || what.size() > m_Text.size())
        return -1;
    const auto [line, column] = Where(from);
    const size_t found = m_Text.find(what, ByteOf(line, column));
    if (found == std::string::npos)
        return -1;
    const auto at = std::upper_bound(m_Bytes.begin(), m_Bytes.end(), found);
    const long inLine = static_cast<long>(at - m_Bytes.begin()) - 1;
    const size_t lineByte = m_Bytes[static_cast<size_t>(inLine)];
    return m_Starts[static_cast<size_t>(inLine)] +
           CharsIn(std::string_view(m_Text).substr(lineByte, found - lineByte));
}

std::vector<long> TabviewLines::Rows(long line, long perRow) const
{
    std::vector<long> rows{0};
    const long chars = CharsOf(line);
    if (perRow <= 0 || chars <= perRow)
        return rows;
    // The line's characters one byte each for the blanks' sake: blanks are ASCII.
    const std::string_view text = Line(line);
    std::vector<char> ascii;
    ascii.reserve(static_cast<size_t>(chars));
    for (const char c : text)
        if (Starts(c))
            ascii.push_back(static_cast<unsigned char>(c) < 0x80 ? c : 'x');
    long from = 0;
    while (chars - from > perRow) {
        // After the last blank the row holds past its first character, as the text control
        // breaks a paragraph (the pages of both are checked against each other); blanks past
        // the edge start the next row.
        const long end = from + perRow;
        long cut = end;
        for (long k = end; k > from + 1; --k)
            if (Blank(ascii[static_cast<size_t>(k - 1)])) {
                cut = k;
                break;
            }
        from = cut;
        rows.push_back(from);
    }
    return rows;
}

std::vector<TabviewLines::Page> TabviewLines::Pages(const TabviewRowMeasures& m, int top, int height,
                                                    const std::function<bool(long, int)>& progress,
                                                    const std::vector<TabviewRowsApart>& apart) const
{
    Breaks breaks(top, height);
    int y = m.top;
    auto next = apart.begin();
    // The blank lines the text ends with (a report ends with an LF) print nothing: they go on
    // the last page of the rest, never on one of their own that would hold only its number.
    long printed = Lines();
    while (printed > 1 && Line(printed - 1).find_first_not_of(" \t") == std::string_view::npos)
        --printed;
    for (long line = 0; line < printed; ++line) {
        if (progress && line % 128 == 0 && line > 0 && !progress(line, breaks.Count()))
            return breaks.Finish(StartOf(line));
        const long start = StartOf(line);
        const long chars = CharsOf(line);
        // A line of the table's style breaks into rows of the style's height; one apart, as
        // its own layout breaks it.
        while (next != apart.end() && next->line < line)
            ++next;
        const bool own = next != apart.end() && next->line == line;
        const std::vector<long> rows = own ? next->rows : Rows(line, m.perRow);
        const int rowHeight = own ? next->height : m.lineHeight;
        for (size_t k = 0; k < rows.size(); ++k) {
            // A paragraph's last row holds its end (the LF, or the text's end).
            const long end = k + 1 < rows.size() ? start + rows[k + 1] - 1 : start + chars;
            breaks.Line(y + m.firstY + static_cast<int>(k) * rowHeight, rowHeight, start + rows[k], end, false, line);
        }
        y += static_cast<int>(rows.size()) * rowHeight + m.extra;
    }
    return breaks.Finish(m_Chars);
}
