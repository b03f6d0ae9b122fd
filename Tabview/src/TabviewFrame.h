// The viewer's main window: menus, toolbar and the commands that act on the
// current view's table (its window, its lines and their styles) and on printing.
#pragma once

#include <wx/docview.h>
#include <wx/richtext/richtextbuffer.h>

class TabviewDoc;
class TabviewLinesView;

enum {
    ID_BOLD = 100,
    ID_ITALIC = 101,
    ID_UNDERLINE = 102,
    ID_STRIKETHROUGH = 103,
    ID_FONT = 104,
    ID_PARAGRAPH = 105,
    ID_ALIGN_LEFT = 106,
    ID_ALIGN_CENTRE = 107,
    ID_ALIGN_RIGHT = 108,
    ID_TEXT_COLOUR = 109,
    ID_SELECT_ALL = 110,
    ID_PRINT = 111,
    ID_PREVIEW = 112,
    ID_PAGE_SETUP = 113,
    ID_LIST = 114,
};

class TabviewFrame : public wxDocParentFrame
{
public:
    TabviewFrame(wxDocManager* manager, wxFrame* parent, const wxString& title, wxWindowID id,
                 const wxPoint& pos, const wxSize& size, long style);

    // The window of the current view that shows its table, and the view's document; none
    // without a current view.
    TabviewLinesView* GetLinesView() const;
    TabviewDoc* GetTable() const;

    // What the page setup, a print and a preview say when they turn the pages of a table too
    // wide for upright ones.
    static const char* const s_Turned;

    void OnSelectColour(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnBold(wxCommandEvent& event);
    void OnItalic(wxCommandEvent& event);
    void OnUnderline(wxCommandEvent& event);
    void OnStrikethrough(wxCommandEvent& event);
    void OnAlignLeft(wxCommandEvent& event);
    void OnAlignCentre(wxCommandEvent& event);
    void OnAlignRight(wxCommandEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnParagraph(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClipboard(wxCommandEvent& event);

protected:
    // The document framework's commands (open, save as, and a save that asks for a name) open
    // the toolkit's file choosers: each fits the screen as the program's own windows do.
    bool TryBefore(wxEvent& event) override;

private:
    void Formatting(long pages, bool font);
    // The bold, italic, underline and strike-through commands: `on` set on the selection, or
    // `off` where it is all `on` already; with nothing selected on the style of what is typed
    // next.
    void Toggle(const wxRichTextAttr& on, const wxRichTextAttr& off);
    // `style` on the selection, or on the whole text when nothing is selected, and shown.
    void Apply(long from, long to, const wxRichTextAttr& style);
    // The paragraphs of the selection, or of the caret's line, aligned.
    void Align(wxTextAttrAlignment alignment);
    // The undo command and its menu item's state, taken from the table's window; false for
    // another event of its id.
    bool UndoCommand(wxEvent& event);
    // Opens the first menu of the menu bar, as F10 does; false when there is none.
    bool OpenMenu();

    wxDocManager* m_Manager;

    wxDECLARE_CLASS(TabviewFrame);
    wxDECLARE_EVENT_TABLE();
};
