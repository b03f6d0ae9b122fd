// A window that shows a table held as its lines: it draws only the lines in sight, in a
// fixed-pitch font, each from the table's own bytes, and lets the user select with the mouse
// (a click, a drag, a shift-click) or the keyboard (Ctrl+A) and copy (Ctrl+C, Ctrl+Insert).
//
// The lines are drawn at the window's own coordinates, never at their place in the whole
// table: a year's table stands millions of pixels high, past what the drawing library places.
#pragma once

#include <wx/scrolwin.h>

#include <utility>

class TabviewLines;
class TabviewLinesStyles;

class TabviewLinesView : public wxScrolledCanvas
{
public:
    explicit TabviewLinesView(wxWindow* parent);

    // The table shown (not owned: it outlives its showing here), or none, with its styles if it
    // has any; the selection is cleared and the view goes to the top.
    void SetLines(const TabviewLines* lines, const TabviewLinesStyles* styles = nullptr);
    const TabviewLines* Lines() const { return m_Lines; }

    // The selection, from its lesser position to its greater (equal when nothing is selected).
    std::pair<long, long> Selection() const;
    void Select(long from, long to);
    void SelectAll();
    // The selected text on the clipboard; false when nothing is selected or the clipboard
    // could not be opened.
    bool Copy();

    // The position under a point of the window.
    long PositionAt(wxPoint point) const;
    // A character's width and a line's height in the window's font.
    wxSize Glyph() const { return wxSize(static_cast<int>(m_Advance + 0.5), m_LineHeight); }
    // What a paint draws, the lines in sight at the window's own coordinates, onto `dc`.
    void Draw(wxDC& dc);
    // How many lines the last paint drew (the tests read it).
    long DrawnLines() const { return m_Drawn; }

    // Where a line stands on the window: the text's margin, each way.
    static constexpr int s_Margin = 5;

private:
    void Measure();
    void Sized();
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);

    const TabviewLines* m_Lines = nullptr;
    const TabviewLinesStyles* m_Styles = nullptr;
    long m_Anchor = 0;  // where the selection was started
    long m_Caret = 0;   // where it was taken to
    double m_Advance = 8.0;
    int m_LineHeight = 16;
    long m_Drawn = 0;
};

// The position that a point `x`, `y` of a table's whole text (pixels from its corner, within
// `margin`) stands on, for characters of `advance` and lines of `height`: the nearer edge of
// the character under it, a point past a line's end its end, past the last line the end.
long TabviewPositionAt(const TabviewLines& lines, double x, long y, double advance, int height, int margin);
