// A window that shows a table held as its lines: it draws only the lines in sight, in the
// table's fixed-pitch font (a run the user gave a face or size of its own in that, its line
// measured), each from the table's own bytes, and lets the user select with the mouse
// (a click, a drag, a shift-click) or the keyboard (Ctrl+A, the arrows, Home and End with
// Shift) and copy (Ctrl+C, Ctrl+Insert). A table given to it to edit is typed into at the
// caret, pasted into (Ctrl+V, Shift+Insert), cut (Ctrl+X, Shift+Delete) and erased (Backspace,
// Delete), each edit made in the lines and in their styles.
//
// The lines are drawn at the window's own coordinates, never at their place in the whole
// table: a year's table stands millions of pixels high, past what the drawing library places.
#pragma once

#include <wx/richtext/richtextbuffer.h>
#include <wx/scrolwin.h>

#include <functional>
#include <utility>

#include "TabviewLineLayout.h"
#include "TabviewUndo.h"

#include <memory>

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
    const TabviewLinesStyles* Styles() const { return m_Styles; }
    // The same for a table the user may edit here.
    void SetEditable(TabviewLines* lines, TabviewLinesStyles* styles);
    bool Editable() const { return m_Edit != nullptr; }

    // The selection replaced by `text` (typed or pasted), in the style for what is typed next;
    // the caret after it. False when the table may not be edited here.
    bool Replace(const wxString& text);
    // The selection on the clipboard and erased; false when nothing is selected or the table
    // may not be edited here.
    bool Cut();
    // The clipboard's text in place of the selection; false when it holds none or the table may
    // not be edited here.
    bool Paste();
    // A style is about to be set on `from` to `to` (not included) of the table edited here:
    // kept to be taken back. False when the table may not be edited here.
    bool Styling(long from, long to);
    // The style announced by Styling changed nothing.
    void StyledNothing() { m_Undo.StyledNothing(); }
    // The last edit or style set here taken back (Ctrl+Z); false when there is none.
    bool Undo();
    bool CanUndo() const { return m_Edit != nullptr && m_Undo.CanUndo(); }
    // The edits made here, with where the table stood as read or saved.
    TabviewUndo& UndoSteps() { return m_Undo; }
    // The style the next text typed takes over the one before it: the style commands set it
    // when nothing is selected; a move of the caret leaves it.
    wxRichTextAttr& Typing() { return m_Typing; }
    // The text or its styles changed (an edit, a style command): measured again and drawn.
    void Changed();
    // The table shown in `font` (its face and size), its columns measured in it.
    void ShowIn(const wxFont& font);
    // Told after each edit the user made here.
    void OnEdited(std::function<void()> edited) { m_Edited = std::move(edited); }
    // Called after an undo or a styled paste, which may change the table's face and size (the
    // font dialog's choice for the whole text): the window is drawn in the table's font again.
    void OnRestyled(std::function<void()> restyled) { m_Restyled = std::move(restyled); }
    // Where the caret stands (the selection's end the user moved).
    long Caret() const { return m_Caret; }
    // Scrolled so that the line of `pos` is in sight.
    void ShowPosition(long pos);
    // The lines in sight: the first, and how many the window holds.
    std::pair<long, long> InSight() const;

    // The selection, from its lesser position to its greater (equal when nothing is selected).
    std::pair<long, long> Selection() const;
    void Select(long from, long to);
    void SelectAll();
    // The selected text on the clipboard; false when nothing is selected or the clipboard
    // could not be opened.
    bool Copy();

    // The position under a point of the window.
    long PositionAt(wxPoint point) const;
    // Where the lines stand: each on the grid of the window's font, or measured when a run of
    // it is in another face or size.
    const TabviewLineLayout& LineLayout() const { return m_Layout; }
    // The widest line's width as the window draws it.
    double WidestPixels() const;
    // A character's advance in the window's font (what a row of n characters takes is n of it).
    double Advance() const { return m_Advance; }
    // A character's width and a line's height in the window's font.
    wxSize Glyph() const { return wxSize(static_cast<int>(m_Advance + 0.5), m_LineHeight); }
    // What a paint draws, the lines in sight at the window's own coordinates, onto `dc`.
    void Draw(wxDC& dc);
    // How many lines the last paint drew, and how often the window was painted (the tests
    // read them).
    long DrawnLines() const { return m_Drawn; }
    int Paints() const { return m_Paints; }

    // How far line `line` stands right of the text's left edge: a centred or right-aligned
    // paragraph within the wider of the window's text area and the widest line, as the
    // rich-text control aligned them.
    int Shift(long line) const;

    // Where a line stands on the window: the text's margin, each way.
    static constexpr int s_Margin = 5;

private:
    void Measure();
    void Sized();
    // How far down the whole text the window's top stands.
    long long TopPixel() const;
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    // The caret moved to `pos`, the selection's anchor with it unless `extend`.
    void MoveCaret(long pos, bool extend);
    // The caret's line brought into sight.
    void ShowCaret();

    const TabviewLines* m_Lines = nullptr;
    const TabviewLinesStyles* m_Styles = nullptr;
    TabviewLines* m_Edit = nullptr;  // the lines when they may be edited here
    TabviewLinesStyles* m_EditStyles = nullptr;
    wxRichTextAttr m_Typing;
    std::function<void()> m_Edited;
    std::function<void()> m_Restyled;
    TabviewUndo m_Undo;  // of the table edited here
    long m_Anchor = 0;  // where the selection was started
    long m_Caret = 0;   // where it was taken to
    double m_Advance = 8.0;
    int m_LineHeight = 16;
    long m_Drawn = 0;
    int m_Paints = 0;
    std::unique_ptr<TabviewMeasurer> m_Measurer;
    TabviewLineLayout m_Layout;
};
