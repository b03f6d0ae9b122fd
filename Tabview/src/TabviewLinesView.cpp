#include "TabviewLinesView.h"

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TabviewClip.h"
#include "TabviewLines.h"
#include "TabviewLinesStyles.h"

#include <memory>
#include <vector>

namespace {

// Measures on the window's own context, made at need: only lines off the grid are measured,
// and only when they change.
class WindowMeasurer final : public TabviewMeasurer
{
public:
    explicit WindowMeasurer(wxWindow* window) : m_Window(window) {}
    void Extents(const wxString& text, const wxFont& font, std::vector<double>& ends) override
    {
        wxClientDC dc(m_Window);
        TabviewDCMeasurer(dc).Extents(text, font, ends);
    }
    void Metrics(const wxFont& font, int& height, int& ascent) override
    {
        wxClientDC dc(m_Window);
        TabviewDCMeasurer(dc).Metrics(font, height, ascent);
    }

private:
    wxWindow* m_Window;
};

}  // namespace

TabviewLinesView::TabviewLinesView(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxWANTS_CHARS),
      m_Measurer(std::make_unique<WindowMeasurer>(this))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    wxFont font(wxFontInfo(wxNORMAL_FONT->GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    SetFont(font);
    Measure();
    Bind(wxEVT_PAINT, &TabviewLinesView::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &TabviewLinesView::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &TabviewLinesView::OnMouse, this);
    Bind(wxEVT_MOTION, &TabviewLinesView::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
    Bind(wxEVT_KEY_DOWN, &TabviewLinesView::OnKey, this);
    Bind(wxEVT_CHAR, &TabviewLinesView::OnChar, this);
    // Centred and right-aligned lines stand by the window's width.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Refresh();
    });
}

void TabviewLinesView::Measure()
{
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    // A run of characters, for the advance between them rather than one's rounded width.
    const wxString run(wxUniChar('0'), 100);
    wxCoord w = 0, h = 0, descent = 0;
    dc.GetTextExtent(run, &w, &h, &descent);
    m_Advance = std::max(1.0, w / 100.0);
    m_LineHeight = std::max(1, h);
    m_Layout.Reset(m_Lines, m_Styles, GetFont(), m_Advance, m_LineHeight, h - descent, m_Measurer.get());
}

long long TabviewLinesView::TopPixel() const
{
    return static_cast<long long>(GetViewStart().y) * m_LineHeight;
}

double TabviewLinesView::WidestPixels() const
{
    const long widest = m_Lines != nullptr ? m_Lines->Widest() : 0;
    return std::max(static_cast<double>(widest) * m_Advance, m_Layout.WidestApart());
}

void TabviewLinesView::Sized()
{
    // Scrolled by the grid's lines: the scroll position counts lines of the table's font,
    // never pixels of the whole table; a taller line takes more of them.
    SetScrollRate(std::max(1, static_cast<int>(m_Advance)), m_LineHeight);
    SetVirtualSize(static_cast<int>(WidestPixels() + m_Advance) + 2 * s_Margin,
                   static_cast<int>(std::min<long long>(m_Layout.Total() + 2 * s_Margin, 0x7FFFFFFF)));
}

void TabviewLinesView::SetEditable(TabviewLines* lines, TabviewLinesStyles* styles)
{
    SetLines(lines, styles);
    m_Edit = lines;
    m_EditStyles = styles;
}

void TabviewLinesView::SetLines(const TabviewLines* lines, const TabviewLinesStyles* styles)
{
    m_Edit = nullptr;
    m_EditStyles = nullptr;
    m_Typing = wxRichTextAttr();
    m_Undo.Clear();
    m_Lines = lines;
    m_Styles = styles;
    m_Anchor = m_Caret = 0;
    // In the font the window has now (a table is shown in its own).
    Measure();
    Sized();
    Scroll(0, 0);
    Refresh();
}

std::pair<long, long> TabviewLinesView::Selection() const
{
    return {std::min(m_Anchor, m_Caret), std::max(m_Anchor, m_Caret)};
}

void TabviewLinesView::Select(long from, long to)
{
    const long end = m_Lines != nullptr ? m_Lines->Chars() : 0;
    m_Anchor = std::clamp(from, 0L, end);
    m_Caret = std::clamp(to, 0L, end);
    Refresh();
}

void TabviewLinesView::SelectAll() { Select(0, m_Lines != nullptr ? m_Lines->Chars() : 0); }

bool TabviewLinesView::Copy()
{
    const auto [from, to] = Selection();
    if (m_Lines == nullptr || from == to)
        return false;
    wxClipboardLocker locker;
    if (!locker)
        return false;
    const wxString text = wxString::FromUTF8(m_Lines->Text(from, to));
    if (m_Styles == nullptr)
        return wxTheClipboard->SetData(new wxTextDataObject(text));
    return wxTheClipboard->SetData(TabviewClip::Data(text, m_Styles->Keep(from, to)));
}

void TabviewLinesView::Changed()
{
    const long end = m_Lines != nullptr ? m_Lines->Chars() : 0;
    m_Anchor = std::clamp(m_Anchor, 0L, end);
    m_Caret = std::clamp(m_Caret, 0L, end);
    m_Layout.Changed();
    Sized();
    Refresh();
}

void TabviewLinesView::ShowIn(const wxFont& font)
{
    if (font == GetFont())
        return;
    SetFont(font);
    Measure();
    Changed();
}

bool TabviewLinesView::Replace(const wxString& text)
{
    if (m_Edit == nullptr)
        return false;
    const auto [from, to] = Selection();
    // Nothing erased and nothing put in (Backspace at the start, a paste of nothing): no edit.
    if (from == to && text.empty())
        return true;
    if (m_EditStyles != nullptr)
        m_Undo.Replacing(*m_Edit, *m_EditStyles, from, to, static_cast<long>(text.length()));
    if (m_EditStyles != nullptr)
        TabviewReplace(*m_Edit, *m_EditStyles, from, to, text, m_Typing.GetFlags() != 0 ? &m_Typing : nullptr);
    else
        m_Edit->Replace(from, to, std::string_view(text.utf8_str()));
    m_Anchor = m_Caret = from + static_cast<long>(text.length());
    Changed();
    ShowCaret();
    if (m_Edited)
        m_Edited();
    return true;
}

bool TabviewLinesView::Cut()
{
    const auto [from, to] = Selection();
    if (m_Edit == nullptr || from == to || !Copy())
        return false;
    return Replace(wxString());
}

bool TabviewLinesView::Paste()
{
    if (m_Edit == nullptr)
        return false;
    wxString text;
    const TabviewStretch* styled = nullptr;
    {
        wxClipboardLocker locker;
        if (!locker || !TabviewClip::Read(text, styled))
            return false;
    }
    // Lines ended the other systems' way are lines of this table.
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    const long from = Selection().first;
    if (text.empty() || !Replace(text))
        return false;
    // What this viewer copied comes back in the styles it had.
    if (styled != nullptr && m_EditStyles != nullptr) {
        m_EditStyles->PutBack(from, *styled, false);
        Changed();
        if (m_Restyled)
            m_Restyled();
    }
    return true;
}

bool TabviewLinesView::Styling(long from, long to)
{
    if (m_Edit == nullptr || m_EditStyles == nullptr)
        return false;
    m_Undo.Styling(*m_Edit, *m_EditStyles, from, to);
    return true;
}

bool TabviewLinesView::Undo()
{
    if (m_Edit == nullptr || m_EditStyles == nullptr || !m_Undo.CanUndo())
        return false;
    const TabviewUndo::Undone undone = m_Undo.Undo(*m_Edit, *m_EditStyles);
    // The caret after the text put back, as after the edit it undoes.
    if (undone.text)
        m_Anchor = m_Caret = undone.to;
    Changed();
    ShowCaret();
    if (m_Edited)
        m_Edited();
    if (m_Restyled)
        m_Restyled();
    return true;
}

void TabviewLinesView::MoveCaret(long pos, bool extend)
{
    const long end = m_Lines != nullptr ? m_Lines->Chars() : 0;
    m_Caret = std::clamp(pos, 0L, end);
    if (!extend)
        m_Anchor = m_Caret;
    ShowCaret();
    Refresh();
}

std::pair<long, long> TabviewLinesView::InSight() const
{
    // The lines wholly in the window from the one at its top.
    const long long top = TopPixel();
    const long first = m_Layout.LineAt(top);
    // From the window's own top: below a taller line the scroll's units fall inside lines.
    const long long bottom = top + GetClientSize().y - s_Margin;
    long past = m_Layout.LineAt(bottom);
    if (m_Layout.Top(past) + m_Layout.Height(past) <= bottom)
        ++past;
    return {first, std::max(1L, past - first)};
}

void TabviewLinesView::ShowCaret() { ShowPosition(m_Caret); }

void TabviewLinesView::ShowPosition(long pos)
{
    if (m_Lines == nullptr)
        return;
    const auto [line, column] = m_Lines->Where(pos);
    const wxPoint start = GetViewStart();
    int ux = 0, uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    const long columns = ux > 0 ? std::max(1, GetClientSize().x / ux - 1) : 1;
    const long x = ux > 0 ? static_cast<long>(m_Layout.X(line, column) / ux) : 0;
    // In lines of the grid: the line's top at or below the window's, its foot above the
    // window's (a line taller than the window shows its top).
    const long long top = m_Layout.Top(line);
    const long long foot = top + m_Layout.Height(line);
    const long long room = GetClientSize().y - s_Margin;
    long long y = start.y, left = start.x;
    if (top < TopPixel())
        y = top / m_LineHeight;
    else if (foot > TopPixel() + room)
        y = std::min(top / m_LineHeight, (foot - room + m_LineHeight - 1) / m_LineHeight);
    if (x < left)
        left = x;
    else if (x >= left + columns)
        left = x - columns + 1;
    if (y != start.y || left != start.x)
        Scroll(static_cast<int>(left), static_cast<int>(y));
}

long TabviewLinesView::PositionAt(wxPoint point) const
{
    if (m_Lines == nullptr)
        return 0;
    int ux = 0, uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    const wxPoint start = GetViewStart();
    // Pixels of the whole text in a long long: a year's table stands past what an int holds.
    const long long y = static_cast<long long>(point.y) - s_Margin + TopPixel();
    if (y < 0)
        return 0;
    const long line = m_Layout.LineAt(y);
    if (line >= m_Lines->Lines())
        return m_Lines->Chars();
    // A centred or right-aligned line is hit where it is drawn.
    const double x = static_cast<double>(point.x) + static_cast<double>(start.x) * ux - s_Margin - Shift(line);
    return m_Lines->StartOf(line) + m_Layout.ColumnAt(line, x);
}

void TabviewLinesView::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    ++m_Paints;
    Draw(dc);
}

int TabviewLinesView::Shift(long line) const
{
    if (m_Lines == nullptr || m_Styles == nullptr || line < 0 || line >= m_Lines->Lines())
        return 0;
    const wxTextAttrAlignment alignment = m_Styles->AlignmentOf(line);
    if (alignment != wxTEXT_ALIGNMENT_CENTRE && alignment != wxTEXT_ALIGNMENT_RIGHT)
        return 0;
    const double area = std::max(static_cast<double>(GetClientSize().x - 2 * s_Margin), WidestPixels());
    const double room = std::max(0.0, area - m_Layout.Width(line));
    return static_cast<int>(std::lround(alignment == wxTEXT_ALIGNMENT_RIGHT ? room : room / 2));
}

void TabviewLinesView::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    m_Drawn = 0;
    if (m_Lines == nullptr)
        return;
    dc.SetFont(GetFont());
    int ux = 0, uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    const wxPoint start = GetViewStart();
    const int left = s_Margin - start.x * ux;
    const wxSize client = GetClientSize();
    // Each line's place counted from the top line's, in the window's own coordinates.
    const long long top = TopPixel();
    const long first = m_Layout.LineAt(top);
    const auto [from, to] = Selection();
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour marked = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour markedText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    for (long line = first; line < m_Lines->Lines() && s_Margin + (m_Layout.Top(line) - top) < client.y; ++line) {
        const int y = s_Margin + static_cast<int>(m_Layout.Top(line) - top);
        const int lineLeft = left + Shift(line);
        const TabviewLinePlace place = m_Layout.Place(line);
        const long lineChars = m_Lines->CharsOf(line);
        // The LF stands a character's width past the line's end.
        auto columnX = [&](long column) {
            const double at = column > lineChars ? place.X(lineChars) + m_Advance : place.X(column);
            return lineLeft + static_cast<int>(std::lround(at));
        };
        const wxString row = wxString::FromUTF8(m_Lines->Line(line).data(), m_Lines->Line(line).size());
        const long start0 = m_Lines->StartOf(line);
        const long chars = m_Lines->CharsOf(line);
        TabviewDrawColumns(dc, m_Styles, *m_Lines, line, row, 0, chars, GetFont(), text, false, place, lineLeft, y);
        // The selected part of the line, its LF as a character's width past its end.
        const long a = std::max(from, start0) - start0;
        const long b = std::min(to, start0 + chars + 1) - start0;
        if (a < b) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(marked));
            dc.DrawRectangle(columnX(a), y, columnX(b) - columnX(a), place.height);
            TabviewDrawColumns(dc, m_Styles, *m_Lines, line, row, a, std::min(b, chars), GetFont(), markedText, true,
                               place, columnX(a), y);
        }
        // The caret of a table the user may edit, where nothing is selected.
        if (m_Edit != nullptr && from == to && m_Lines->Where(m_Caret).first == line) {
            dc.SetPen(wxPen(text));
            const int x = columnX(m_Caret - start0);
            dc.DrawLine(x, y, x, y + place.height);
        }
        ++m_Drawn;
    }
}

void TabviewLinesView::OnMouse(wxMouseEvent& event)
{
    event.Skip();
    if (m_Lines == nullptr)
        return;
    const long pos = PositionAt(event.GetPosition());
    if (event.LeftDown()) {
        SetFocus();
        if (!event.ShiftDown())
            m_Anchor = pos;
        m_Caret = pos;
        if (!HasCapture())
            CaptureMouse();
        Refresh();
    } else if (event.Dragging() && event.LeftIsDown()) {
        m_Caret = pos;
        Refresh();
    } else if (event.LeftUp() && HasCapture()) {
        ReleaseMouse();
    }
}

void TabviewLinesView::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool ctrl = event.ControlDown();
    const bool shift = event.ShiftDown();
    if (ctrl && (key == 'A' || key == 'a')) {
        SelectAll();
        return;
    }
    if (ctrl && (key == 'C' || key == 'c' || key == WXK_INSERT)) {
        Copy();
        return;
    }
    if ((ctrl && (key == 'X' || key == 'x')) || (shift && key == WXK_DELETE)) {
        Cut();
        return;
    }
    if ((ctrl && (key == 'V' || key == 'v')) || (shift && key == WXK_INSERT)) {
        Paste();
        return;
    }
    if (ctrl && !shift && (key == 'Z' || key == 'z')) {
        Undo();
        return;
    }
    if (m_Lines == nullptr) {
        event.Skip();
        return;
    }
    // Not a structured binding: the lambda below captures the column, which clang refuses.
    const auto where = m_Lines->Where(m_Caret);
    const auto line = where.first;
    const auto column = where.second;
    // A page is the window's height less a line of the grid.
    const long long page = static_cast<long long>(std::max(1, GetClientSize().y / m_LineHeight - 1)) * m_LineHeight;
    // A move up or down keeps the caret's x, as far as the line reaches.
    const double x = m_Layout.X(line, column);
    auto onLine = [&](long to) {
        to = std::clamp(to, 0L, m_Lines->Lines() - 1);
        return m_Lines->StartOf(to) + m_Layout.ColumnAt(to, x);
    };
    // A page moves a line at least: a line taller than the window would hold it otherwise.
    auto paged = [&](long long by) {
        const long to = by < 0 && m_Layout.Top(line) + by < 0 ? 0L : m_Layout.LineAt(m_Layout.Top(line) + by);
        if (by > 0)
            return std::max(to, line + 1);
        return line > 0 ? std::min(to, line - 1) : to;
    };
    switch (key) {
    case WXK_LEFT:
        MoveCaret(m_Caret - 1, shift);
        return;
    case WXK_RIGHT:
        MoveCaret(m_Caret + 1, shift);
        return;
    case WXK_UP:
        MoveCaret(onLine(line - 1), shift);
        return;
    case WXK_DOWN:
        MoveCaret(onLine(line + 1), shift);
        return;
    case WXK_PAGEUP:
        MoveCaret(onLine(paged(-page)), shift);
        return;
    case WXK_PAGEDOWN:
        MoveCaret(onLine(paged(page)), shift);
        return;
    case WXK_HOME:
        MoveCaret(ctrl ? 0 : m_Lines->StartOf(line), shift);
        return;
    case WXK_END:
        MoveCaret(ctrl ? m_Lines->Chars() : m_Lines->StartOf(line) + m_Lines->CharsOf(line), shift);
        return;
    default:
        break;
    }
    if (m_Edit != nullptr && !ctrl && !event.AltDown()) {
        const auto [from, to] = Selection();
        if (key == WXK_BACK || key == WXK_DELETE) {
            // Nothing selected: the character before the caret, or the one after it.
            if (from == to)
                Select(key == WXK_BACK ? from - 1 : from, key == WXK_BACK ? from : from + 1);
            if (Selection().first != Selection().second)
                Replace(wxString());
            return;
        }
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
            Replace("\n");
            return;
        }
    }
    event.Skip();
}

void TabviewLinesView::OnChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    if (m_Edit == nullptr || c == WXK_NONE || c < 32 || c == 127 || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    Replace(wxString(c));
}
