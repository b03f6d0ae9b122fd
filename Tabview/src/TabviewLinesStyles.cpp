#include "TabviewLinesStyles.h"

#include "TabviewLineLayout.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------- runs

size_t TabviewRuns::Split(long place)
{
    auto after = std::upper_bound(m_Runs.begin(), m_Runs.end(), place,
                                  [](long p, const Run& r) { return p < r.start; });
    const size_t holder = static_cast<size_t>(after - m_Runs.begin()) - 1;
    if (m_Runs[holder].start == place)
        return holder;
    m_Runs.insert(m_Runs.begin() + static_cast<long>(holder) + 1, Run{place, m_Runs[holder].key});
    return holder + 1;
}

void TabviewRuns::Change(long from, long to, const std::function<int(int)>& change)
{
    from = std::max(0L, from);
    if (to >= 0 && to <= from)
        return;
    const size_t first = Split(from);
    const size_t last = to < 0 ? m_Runs.size() : Split(to);
    for (size_t k = first; k < last; ++k)
        m_Runs[k].key = change(m_Runs[k].key);
    // Neighbours of one key are one run: a table styled again and again keeps few runs.
    Merge(first > 0 ? first - 1 : 0, std::min(last + 1, m_Runs.size()));
}

void TabviewRuns::Merge(size_t lo, size_t hi)
{
    if (hi <= lo)
        return;
    size_t out = lo;
    for (size_t k = lo + 1; k < hi; ++k)
        if (m_Runs[k].key != m_Runs[out].key)
            m_Runs[++out] = m_Runs[k];
    m_Runs.erase(m_Runs.begin() + static_cast<long>(out) + 1, m_Runs.begin() + static_cast<long>(hi));
}

void TabviewRuns::Replace(long from, long to, long length, int key)
{
    from = std::max(0L, from);
    to = std::max(from, to);
    const size_t first = Split(from);
    const size_t last = Split(to);
    m_Runs.erase(m_Runs.begin() + static_cast<long>(first), m_Runs.begin() + static_cast<long>(last));
    for (size_t k = first; k < m_Runs.size(); ++k)
        m_Runs[k].start += length - (to - from);
    if (length > 0)
        m_Runs.insert(m_Runs.begin() + static_cast<long>(first), Run{from, key});
    Merge(first > 0 ? first - 1 : 0, std::min(first + 2, m_Runs.size()));
}

int TabviewRuns::At(long place) const
{
    auto after = std::upper_bound(m_Runs.begin(), m_Runs.end(), std::max(0L, place),
                                  [](long p, const Run& r) { return p < r.start; });
    return (after - 1)->key;
}

long TabviewRuns::End(long place) const
{
    auto after = std::upper_bound(m_Runs.begin(), m_Runs.end(), std::max(0L, place),
                                  [](long p, const Run& r) { return p < r.start; });
    return after != m_Runs.end() ? after->start : std::numeric_limits<long>::max();
}

void TabviewRuns::Each(long from, long to, const std::function<void(long, long, int)>& each) const
{
    from = std::max(0L, from);
    auto run = std::upper_bound(m_Runs.begin(), m_Runs.end(), from, [](long p, const Run& r) { return p < r.start; }) - 1;
    for (; run != m_Runs.end() && run->start < to; ++run) {
        const long end = run + 1 != m_Runs.end() ? (run + 1)->start : to;
        each(std::max(from, run->start), std::min(to, end), run->key);
    }
}

// -------------------------------------------------------------------- styles

TabviewLinesStyles::TabviewLinesStyles(const TabviewLines& lines) : m_Lines(lines) { Clear(); }

void TabviewLinesStyles::Clear()
{
    m_Sets.assign(1, wxRichTextAttr());
    m_Chars.Clear(0);
    m_Paras.Clear(0);
    m_Version = ~0u;
    m_CharKey = 0;
    m_ParaAttr = wxRichTextAttr();
    m_ParaLine = -1;
    m_ParaVersion = ~0u;
}

int TabviewLinesStyles::Key(const wxRichTextAttr& attr)
{
    const auto found = std::find(m_Sets.begin(), m_Sets.end(), attr);
    if (found != m_Sets.end())
        return static_cast<int>(found - m_Sets.begin());
    m_Sets.push_back(attr);
    return static_cast<int>(m_Sets.size()) - 1;
}

wxRichTextAttr TabviewLinesStyles::Applied(const wxRichTextAttr& base, const wxRichTextAttr& style)
{
    wxRichTextAttr out = base;
    wxRichTextApplyStyle(out, style);
    return out;
}

namespace {

wxRichTextAttr Only(const wxRichTextAttr& attr, long flags)
{
    wxRichTextAttr out = attr;
    out.SetFlags(attr.GetFlags() & flags);
    return out;
}

}  // namespace

void TabviewLinesStyles::Loaded(long at, const wxString& text, const wxRichTextAttr& attr, unsigned version)
{
    if (version != m_Version) {
        m_Version = version;
        m_CharKey = Key(Only(attr, wxTEXT_ATTR_CHARACTER));
        m_ParaAttr = Only(attr, wxTEXT_ATTR_PARAGRAPH);
    }
    m_Chars.From(at, m_CharKey);
    long line = m_Lines.Where(at).first;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        const size_t end = lf == wxString::npos ? text.length() : lf;
        // A line takes the paragraph attributes of each piece that has a character in it or
        // ends it, once for each change of them.
        if ((end > start || lf != wxString::npos) && (line != m_ParaLine || version != m_ParaVersion)) {
            if (m_ParaAttr.GetFlags() != 0) {
                wxRichTextAttr para = m_Sets[static_cast<size_t>(m_Paras.At(line))];
                para.Apply(m_ParaAttr);
                const int key = Key(para);
                m_Paras.Change(line, line + 1, [key](int) { return key; });
            }
            m_ParaLine = line;
            m_ParaVersion = version;
        }
        if (lf == wxString::npos)
            return;
        ++line;
        // A new line starts with no paragraph attributes of its own.
        m_Paras.From(line, 0);
        start = lf + 1;
    }
}

bool TabviewLinesStyles::Apply(long from, long to, const wxRichTextAttr& style)
{
    to = std::min(to, m_Lines.Chars());
    if (to <= from)
        return false;
    // A run's attributes are those of its key's set: a key kept is a style unchanged.
    bool changed = false;
    auto restyle = [&](const wxRichTextAttr& part) {
        return [&, part](int key) {
            const int next = Key(Applied(m_Sets[static_cast<size_t>(key)], part));
            changed = changed || next != key;
            return next;
        };
    };
    const wxRichTextAttr chars = Only(style, wxTEXT_ATTR_CHARACTER);
    if (chars.GetFlags() != 0)
        m_Chars.Change(from, to, restyle(chars));
    const wxRichTextAttr paras = Only(style, wxTEXT_ATTR_PARAGRAPH);
    if (paras.GetFlags() != 0)
        m_Paras.Change(m_Lines.Where(from).first, m_Lines.Where(to - 1).first + 1, restyle(paras));
    return changed;
}

void TabviewLinesStyles::Replacing(long from, long to, const wxString& text, const wxRichTextAttr* typed)
{
    from = std::clamp(from, 0L, m_Lines.Chars());
    to = std::clamp(to, from, m_Lines.Chars());
    const long line = m_Lines.Where(from).first;
    const long toLine = m_Lines.Where(to).first;
    // At a line's start the line's first character gives them, as no character before is in it.
    int key = m_Chars.At(m_Lines.Where(from).second > 0 ? from - 1 : from);
    if (typed != nullptr) {
        const wxRichTextAttr chars = Only(*typed, wxTEXT_ATTR_CHARACTER);
        if (chars.GetFlags() != 0)
            key = Key(Applied(m_Sets[static_cast<size_t>(key)], chars));
    }
    long breaks = 0;
    for (const wxUniChar c : text)
        breaks += c == '\n' ? 1 : 0;
    m_Chars.Replace(from, to, static_cast<long>(text.length()), key);
    m_Paras.Replace(line + 1, toLine + 1, breaks, m_Paras.At(line));
}

TabviewStretch TabviewLinesStyles::Keep(long from, long to) const
{
    from = std::clamp(from, 0L, m_Lines.Chars());
    to = std::clamp(to, from, m_Lines.Chars());
    TabviewStretch kept;
    kept.length = to - from;
    m_Chars.Each(from, to, [&](long start, long, int key) {
        kept.chars.emplace_back(start - from, m_Sets[static_cast<size_t>(key)]);
    });
    const long line = m_Lines.Where(from).first;
    kept.lines = m_Lines.Where(to).first - line + 1;
    m_Paras.Each(line, line + kept.lines, [&](long start, long, int key) {
        kept.paras.emplace_back(start - line, m_Sets[static_cast<size_t>(key)]);
    });
    return kept;
}

void TabviewLinesStyles::PutBack(long from, const TabviewStretch& kept, bool paras)
{
    // Each run over the places `first` on, up to the next run's start or `length`.
    auto put = [this](TabviewRuns& runs, long first, long length, const auto& kept) {
        for (size_t k = 0; k < kept.size(); ++k) {
            const long end = k + 1 < kept.size() ? kept[k + 1].first : length;
            const int key = Key(kept[k].second);
            runs.Change(first + kept[k].first, first + end, [key](int) { return key; });
        }
    };
    put(m_Chars, from, kept.length, kept.chars);
    if (paras)
        put(m_Paras, m_Lines.Where(from).first, kept.lines, kept.paras);
}

void TabviewReplace(TabviewLines& lines, TabviewLinesStyles& styles, long from, long to, const wxString& text,
                    const wxRichTextAttr* typed)
{
    styles.Replacing(from, to, text, typed);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    lines.Replace(from, to, std::string_view(utf8.data(), utf8.length()));
}

void TabviewLinesStyles::At(long pos, wxRichTextAttr& attr) const
{
    const wxRichTextAttr& para = m_Sets[static_cast<size_t>(m_Paras.At(m_Lines.Where(pos).first))];
    const wxRichTextAttr& chars = m_Sets[static_cast<size_t>(m_Chars.At(pos))];
    // As a paragraph of the control combines them: the buffer's basic style, the paragraph's own
    // (its box and background left to the container), the text object's.
    wxRichTextAttr paraStyle = m_Basic;
    paraStyle.GetTextBoxAttr().Reset();
    paraStyle.SetFlags(paraStyle.GetFlags() & ~wxTEXT_ATTR_BACKGROUND_COLOUR);
    wxRichTextApplyStyle(paraStyle, para);
    wxRichTextAttr charStyle = Applied(Applied(m_Basic, para), chars);
    // And as the query collects them: the paragraph's attributes, then the character's.
    wxRichTextAttr style, clashPara, absentPara, clashChar, absentChar;
    style.CollectCommonAttributes(Only(paraStyle, wxTEXT_ATTR_PARAGRAPH), clashPara, absentPara);
    style.CollectCommonAttributes(Only(charStyle, wxTEXT_ATTR_CHARACTER), clashChar, absentChar);
    attr = style;
}

long TabviewLinesStyles::SameUntil(long pos) const
{
    // A character's attributes are its run's and its line's paragraph's: the same until either
    // run ends.
    const long line = m_Lines.Where(pos).first;
    const long paraEnd = m_Paras.End(line);
    const long paraChars = paraEnd >= m_Lines.Lines() ? std::numeric_limits<long>::max() : m_Lines.StartOf(paraEnd);
    return std::max(pos + 1, std::min(m_Chars.End(pos), paraChars));
}

void TabviewLinesStyles::Runs(long from, long to,
                              const std::function<void(long, long, const wxRichTextAttr&)>& each) const
{
    // A line's paragraph attributes change no character's (they are kept apart): the runs of
    // character attributes are the runs of styles.
    m_Chars.Each(from, std::min(to, m_Lines.Chars()), [&](long start, long end, int) {
        wxRichTextAttr attr;
        At(start, attr);
        each(start, end, attr);
    });
}

bool TabviewLinesStyles::AllHave(long from, long to, const wxRichTextAttr& style) const
{
    const wxRichTextAttr want = Only(style, wxTEXT_ATTR_CHARACTER);
    to = std::min(to, m_Lines.Chars());
    if (to <= from)
        return false;
    // Only characters count: an LF stands in no text of its line.
    bool any = false, all = true;
    for (long line = m_Lines.Where(from).first; all && line < m_Lines.Lines(); ++line) {
        const long start = m_Lines.StartOf(line);
        if (start >= to)
            break;
        const long a = std::max(from, start);
        const long b = std::min(to, start + m_Lines.CharsOf(line));
        if (a >= b)
            continue;
        m_Chars.Each(a, b, [&](long at, long, int) {
            wxRichTextAttr attr;
            At(at, attr);
            any = true;
            all = all && attr.EqPartial(want, false);
        });
    }
    return any && all;
}

wxTextAttrAlignment TabviewLinesStyles::AlignmentOf(long line) const
{
    const wxRichTextAttr& para = m_Sets[static_cast<size_t>(m_Paras.At(line))];
    if (para.HasAlignment())
        return para.GetAlignment();
    return m_Basic.HasAlignment() ? m_Basic.GetAlignment() : wxTEXT_ALIGNMENT_LEFT;
}

wxFont TabviewLinesStyles::MostFont() const
{
    // The faces and sizes in use, each with the characters it holds and those of them read
    // so far that are no blank. A face set on no character leaves the basic one.
    struct Face
    {
        wxFont font;
        long held = 0;   // characters
        long left = 0;   // characters not read yet
        long inked = 0;  // characters read that are no blank
    };
    std::vector<Face> faces;
    std::vector<int> faceOf(m_Sets.size(), -1);
    auto faceOfKey = [&](int key) {
        int& face = faceOf[static_cast<size_t>(key)];
        if (face >= 0)
            return face;
        const wxRichTextAttr attr = Applied(m_Basic, m_Sets[static_cast<size_t>(key)]);
        const wxFont font = attr.HasFont() ? attr.GetFont() : wxFont();
        for (size_t k = 0; k < faces.size() && face < 0; ++k)
            if (faces[k].font.IsOk() == font.IsOk() && (!font.IsOk() || TabviewSameFaceAndSize(font, faces[k].font)))
                face = static_cast<int>(k);
        if (face < 0) {
            face = static_cast<int>(faces.size());
            faces.push_back({font});
        }
        return face;
    };
    const long chars = m_Lines.Chars();
    m_Chars.Each(0, chars, [&](long from, long to, int key) {
        Face& face = faces[static_cast<size_t>(faceOfKey(key))];
        face.held += to - from;
        face.left = face.held;
    });
    if (faces.empty())
        return m_Basic.HasFont() ? m_Basic.GetFont() : wxFont();
    if (faces.size() > 1) {
        // The text read once, run after run, until the face ahead has more characters that
        // are no blank than any other could still reach (looked at each line's end: a title's
        // face is out of the race a line or two after it).
        long line = 0;
        size_t byte = 0;
        bool decided = false;
        auto ahead = [&] {
            const auto most = std::max_element(faces.begin(), faces.end(),
                                               [](const Face& a, const Face& b) { return a.inked < b.inked; });
            return std::all_of(faces.begin(), faces.end(),
                               [&](const Face& f) { return &f == &*most || f.inked + f.left < most->inked; });
        };
        m_Chars.Each(0, chars, [&](long from, long to, int key) {
            Face& face = faces[static_cast<size_t>(faceOfKey(key))];
            for (long pos = from; pos < to && !decided;) {
                const std::string_view row = m_Lines.Line(line);
                const long start = pos;
                for (; pos < to && byte < row.size(); ++pos) {
                    const char lead = row[byte];
                    face.inked += lead != ' ' && lead != '\t' ? 1 : 0;
                    // A character is its first byte and those that go on from it.
                    for (++byte; byte < row.size() && (static_cast<unsigned char>(row[byte]) & 0xC0) == 0x80; ++byte) {
                    }
                }
                const bool lineEnd = pos < to && byte >= row.size();
                if (lineEnd) {
                    ++pos;  // the line's LF
                    ++line;
                    byte = 0;
                }
                face.left -= pos - start;
                decided = lineEnd && ahead();
            }
        });
    }
    // The most characters that are no blank; of a text of blanks, the most characters.
    size_t most = 0;
    for (size_t k = 1; k < faces.size(); ++k)
        if (faces[k].inked > faces[most].inked || (faces[k].inked == faces[most].inked && faces[k].held > faces[most].held))
            most = k;
    return faces[most].font;
}

size_t TabviewLinesStyles::Held() const
{
    return m_Chars.Held() + m_Paras.Held() + m_Sets.capacity() * sizeof(wxRichTextAttr);
}

// ------------------------------------------------------------------- builder

void TabviewLinesBuilder::Piece(const wxString& text, const wxRichTextAttr& attr, unsigned version)
{
    const long at = m_Lines.Chars();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    m_Lines.Append(std::string_view(utf8.data(), utf8.length()));
    m_Styles.Loaded(at, text, attr, version);
}

// ------------------------------------------------------------------- drawing

void TabviewDrawColumns(wxDC& dc, const TabviewLinesStyles* styles, const TabviewLines& lines, long line,
                        const wxString& row, long from, long to, const wxFont& font, const wxColour& colour,
                        bool forced, const TabviewLinePlace& place, double x, int y)
{
    if (to <= from)
        return;
    if (styles == nullptr) {
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        dc.DrawText(row.Mid(static_cast<size_t>(from), static_cast<size_t>(to - from)), static_cast<int>(x + 0.5), y);
        return;
    }
    const long start = lines.StartOf(line);
    const double left = x - place.X(from);
    styles->Runs(start + from, start + to, [&](long a, long b, const wxRichTextAttr& attr) {
        const wxFont styled = TabviewRunFont(font, attr);
        dc.SetFont(styled);
        dc.SetTextForeground(!forced && attr.HasTextColour() && attr.GetTextColour().IsOk() ? attr.GetTextColour()
                                                                                          : colour);
        // On the grid every run is in the table's face and size and stands at the line's top;
        // a measured line's runs stand on its baseline, each as high as its own font.
        int top = y;
        if (!place.grid()) {
            wxCoord w = 0, h = 0, descent = 0;
            dc.GetTextExtent("0", &w, &h, &descent, nullptr, &styled);
            top = y + place.baseline - (h - descent);
        }
        const long column = a - start;
        dc.DrawText(row.Mid(static_cast<size_t>(column), static_cast<size_t>(b - a)),
                    static_cast<int>(left + place.X(column) + 0.5), top);
    });
}
