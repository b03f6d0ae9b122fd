#include "TabviewFrame.h"

#include <wx/aboutdlg.h>
#include <wx/colordlg.h>
#include <wx/prntbase.h>
#include <wx/richtext/richtextformatdlg.h>

#include <gtk/gtk.h>

#include "Tabview.h"
#include "TabviewDoc.h"
#include "TabviewImages.h"
#include "TabviewLinesView.h"
#include "TabviewView.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"

wxIMPLEMENT_CLASS(TabviewFrame, wxDocParentFrame);

const char* const TabviewFrame::s_Turned =
    "Строки таблицы не помещаются на книжной странице: страницы будут напечатаны в альбомной ориентации.";

wxBEGIN_EVENT_TABLE(TabviewFrame, wxDocParentFrame)
    EVT_MENU(ID_TEXT_COLOUR, TabviewFrame::OnSelectColour)
    EVT_MENU(ID_SELECT_ALL, TabviewFrame::OnSelectAll)
    EVT_MENU(ID_BOLD, TabviewFrame::OnBold)
    EVT_MENU(ID_ITALIC, TabviewFrame::OnItalic)
    EVT_MENU(ID_UNDERLINE, TabviewFrame::OnUnderline)
    EVT_MENU(ID_STRIKETHROUGH, TabviewFrame::OnStrikethrough)
    EVT_MENU(ID_ALIGN_LEFT, TabviewFrame::OnAlignLeft)
    EVT_MENU(ID_ALIGN_CENTRE, TabviewFrame::OnAlignCentre)
    EVT_MENU(ID_ALIGN_RIGHT, TabviewFrame::OnAlignRight)
    EVT_MENU(ID_FONT, TabviewFrame::OnFont)
    EVT_MENU(ID_PARAGRAPH, TabviewFrame::OnParagraph)
    EVT_MENU(ID_PRINT, TabviewFrame::OnPrint)
    EVT_MENU(ID_PREVIEW, TabviewFrame::OnPrintPreview)
    EVT_MENU(ID_PAGE_SETUP, TabviewFrame::OnPageSetup)
    EVT_MENU(wxID_ABOUT, TabviewFrame::OnAbout)
    EVT_MENU(wxID_EXIT, TabviewFrame::OnQuit)
    EVT_MENU(wxID_CUT, TabviewFrame::OnClipboard)
    EVT_MENU(wxID_COPY, TabviewFrame::OnClipboard)
    EVT_MENU(wxID_PASTE, TabviewFrame::OnClipboard)
wxEND_EVENT_TABLE()

namespace {

wxString U(const char* utf8) { return wxString::FromUTF8(utf8); }

} // namespace

TabviewFrame::TabviewFrame(wxDocManager* manager, wxFrame* parent, const wxString& title, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDocParentFrame(manager, parent, id, title, pos, size, style), m_Manager(manager)
{
    SetIcon(wxIcon(tabview_icon_xpm));

    auto* file = new wxMenu;
    file->Append(wxID_OPEN, U("&Открыть...\tCtrl+O"));
    file->Append(wxID_SAVE, U("&Сохранить\tCtrl+S"));
    file->Append(wxID_SAVEAS, U("Сохранить &как...\tCtrl+Shift+S"));
    file->AppendSeparator();
    file->Append(ID_PRINT, U("&Печатать...\tCtrl+P"));
    file->Append(ID_PREVIEW, U("Пр&едварительный просмотр...\tCtrl+F2"));
    file->Append(ID_PAGE_SETUP, U("&Макет страницы...\tCtrl+Shift+P"));
    file->AppendSeparator();
    file->Append(wxID_EXIT, U("В&ыход\tCtrl+Q"));

    auto* edit = new wxMenu;
    edit->Append(wxID_UNDO, U("&Отменить\tCtrl+Z"));
    edit->AppendSeparator();
    edit->Append(wxID_CUT, U("Выре&зать\tCtrl+X"));
    edit->Append(wxID_COPY, U("&Копировать\tCtrl+C"));
    edit->Append(wxID_PASTE, U("Вст&авить\tCtrl+V"));
    edit->Append(ID_SELECT_ALL, U("&Выделить все\tCtrl+A"));
    edit->Append(ID_FONT, U("&Шрифт\tCtrl+D"));
    edit->Append(ID_PARAGRAPH, U("А&бзац\tCtrl+Shift+A"));

    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, U("&О программе...\tF1"));

    auto* bar = new wxMenuBar;
    bar->Append(file, U("&Файл"));
    bar->Append(edit, U("&Правка"));
    bar->Append(help, U("П&омощь"));
    SetMenuBar(bar);

    const wxBitmap strip(tabview_tools_xpm);
    auto tool = [&](int k) { return strip.GetSubBitmap(wxRect(16 * k, 0, 16, 15)); };
    wxToolBar* tb = CreateToolBar();
    struct Tool { int id; const char* tip; };
    const Tool tools[] = {
        {wxID_OPEN, "Открыть существующий файл"},
        {wxID_SAVE, "Сохранить файл"},
        {0, nullptr},
        {ID_PAGE_SETUP, "Параметры печатной страницы"},
        {ID_PREVIEW, "Предварительный просмотр документа"},
        {ID_PRINT, "Печатать текущий документ"},
        {0, nullptr},
        {ID_SELECT_ALL, "Выделение всего текста документа"},
        {ID_FONT, "Выбор параметров шрифта"},
        {ID_BOLD, "Назначение/снятие признака жирности шрифта"},
        {ID_ITALIC, "Назначение/снятие признака наклонности шрифта"},
        {ID_UNDERLINE, "Назначение/снятие признака подчёркнутости шрифта"},
        {ID_TEXT_COLOUR, "Изменение цвета шрифта"},
        {0, nullptr},
        {ID_PARAGRAPH, "Абзац"},
        {ID_ALIGN_LEFT, "Выравнивание по левому краю"},
        {ID_ALIGN_CENTRE, "Выравнивание по центру"},
        {ID_ALIGN_RIGHT, "Выравнивание по правому краю"},
        {ID_LIST, "Список перечисления"},
    };
    int k = 0;
    for (const auto& t : tools) {
        if (!t.tip) {
            tb->AddSeparator();
            continue;
        }
        tb->AddTool(t.id, wxEmptyString, tool(k++), U(t.tip));
    }
    tb->Realize();
    SetToolBar(tb);

    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'S', wxID_SAVE},     {wxACCEL_CTRL, 'O', wxID_OPEN},
        {wxACCEL_CTRL, 'P', ID_PRINT},      {wxACCEL_CTRL, 'A', ID_SELECT_ALL},
        {wxACCEL_CTRL, 'C', wxID_COPY},     {wxACCEL_CTRL, 'V', wxID_PASTE},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'S', wxID_SAVEAS}, {wxACCEL_CTRL, WXK_F2, ID_PREVIEW},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'P', ID_PAGE_SETUP}, {wxACCEL_CTRL, 'D', ID_FONT},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'A', ID_PARAGRAPH}, {wxACCEL_NORMAL, WXK_F1, wxID_ABOUT},
    };
    SetAcceleratorTable(wxAcceleratorTable(WXSIZEOF(keys), keys));

    // F10 opens the menu whatever has the focus: the report's text took the key for itself.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_F10 && event.GetModifiers() == wxMOD_NONE && OpenMenu())
            return;
        event.Skip();
    });
}

namespace {

GtkWidget* FindMenuBar(GtkWidget* widget)
{
    if (widget == nullptr || GTK_IS_MENU_BAR(widget))
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c != nullptr && found == nullptr; c = c->next)
            found = FindMenuBar(GTK_WIDGET(c->data));
        g_list_free(children);
    }
    return found;
}

}  // namespace

bool TabviewFrame::OpenMenu()
{
    wxMenuBar* bar = GetMenuBar();
    GtkWidget* shell = bar != nullptr ? FindMenuBar(static_cast<GtkWidget*>(bar->GetHandle())) : nullptr;
    if (shell == nullptr)
        return false;
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    GtkWidget* first = items != nullptr ? GTK_WIDGET(items->data) : nullptr;
    g_list_free(items);
    if (first == nullptr)
        return false;
    GtkWidget* menu = GTK_IS_MENU_ITEM(first) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(first)) : nullptr;
    if (menu == nullptr)
        return false;
    // As the desktop's own F10 opens it: the first menu, open below its title, ready for the
    // arrow keys.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(shell), first);
    gtk_menu_popup_at_widget(GTK_MENU(menu), first, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    gtk_menu_shell_select_first(GTK_MENU_SHELL(menu), TRUE);
    return true;
}

bool TabviewFrame::TryBefore(wxEvent& event)
{
    // The framework takes its commands before the frame's own handlers do. GTK's file chooser
    // opened at a size of its own, 1096 x 822 on a bare 768-line screen, its title and buttons
    // off the screen.
    // Undo takes back the edits of the table's window: the document framework would ask its
    // command processor, which holds none, and grey the menu item.
    if (event.GetId() == wxID_UNDO && UndoCommand(event))
        return true;
    if (event.GetEventType() == wxEVT_MENU &&
        (event.GetId() == wxID_OPEN || event.GetId() == wxID_SAVEAS || event.GetId() == wxID_SAVE)) {
        StandardDialogFit fit(this);
        return wxDocParentFrame::TryBefore(event);
    }
    return wxDocParentFrame::TryBefore(event);
}

bool TabviewFrame::UndoCommand(wxEvent& event)
{
    TabviewLinesView* view = GetLinesView();
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        static_cast<wxUpdateUIEvent&>(event).Enable(view != nullptr && view->CanUndo());
        return true;
    }
    if (event.GetEventType() != wxEVT_MENU)
        return false;
    if (view != nullptr)
        view->Undo();
    return true;
}

TabviewLinesView* TabviewFrame::GetLinesView() const
{
    auto* view = dynamic_cast<TabviewView*>(m_Manager->GetCurrentView());
    return view ? view->m_linesView : nullptr;
}

TabviewDoc* TabviewFrame::GetTable() const
{
    auto* view = dynamic_cast<TabviewView*>(m_Manager->GetCurrentView());
    return view != nullptr && view->m_linesView != nullptr ? dynamic_cast<TabviewDoc*>(view->GetDocument()) : nullptr;
}

namespace {

wxRichTextAttr Weight(wxFontWeight weight)
{
    wxRichTextAttr a;
    a.SetFontWeight(weight);
    return a;
}

wxRichTextAttr Slant(wxFontStyle style)
{
    wxRichTextAttr a;
    a.SetFontStyle(style);
    return a;
}

wxRichTextAttr Underlined(bool on)
{
    wxRichTextAttr a;
    a.SetFontUnderlined(on);
    return a;
}

wxRichTextAttr Struck(bool on)
{
    wxRichTextAttr a;
    a.SetTextEffectFlags(wxTEXT_ATTR_EFFECT_STRIKETHROUGH);
    a.SetTextEffects(on ? wxTEXT_ATTR_EFFECT_STRIKETHROUGH : 0);
    return a;
}

// `attr` with only the attributes of `flags`.
wxRichTextAttr OnlyOf(const wxRichTextAttr& attr, long flags)
{
    wxRichTextAttr out = attr;
    out.SetFlags(attr.GetFlags() & flags);
    return out;
}

} // namespace

void TabviewFrame::Apply(long from, long to, const wxRichTextAttr& style)
{
    TabviewLinesView* view = GetLinesView();
    TabviewDoc* doc = GetTable();
    if (!view || !doc)
        return;
    // The step is kept before the style goes on, so that undo puts back what was there.
    view->Styling(from, to);
    // Only a style that changed something is there to be saved.
    if (!doc->Styles().Apply(from, to, style)) {
        view->StyledNothing();
        return;
    }
    doc->Edited();
    // The font dialog's face and size for the whole text are the table's, as the print has them.
    view->ShowIn(doc->TableFont());
    view->Changed();
}

void TabviewFrame::Toggle(const wxRichTextAttr& on, const wxRichTextAttr& off)
{
    TabviewLinesView* view = GetLinesView();
    TabviewDoc* doc = GetTable();
    if (!view || !doc)
        return;
    const auto [from, to] = view->Selection();
    if (from == to) {
        // As the selection is all of it or none: the style of what is typed next.
        wxRichTextAttr& typing = view->Typing();
        wxRichTextAttr now;
        doc->Styles().At(std::max(0L, view->Caret() - 1), now);
        now.Apply(typing);
        typing.Apply(now.EqPartial(on, false) ? off : on);
        return;
    }
    Apply(from, to, doc->Styles().AllHave(from, to, on) ? off : on);
}

void TabviewFrame::OnBold(wxCommandEvent&)
{
    Toggle(Weight(wxFONTWEIGHT_BOLD), Weight(wxFONTWEIGHT_NORMAL));
}

void TabviewFrame::OnItalic(wxCommandEvent&)
{
    Toggle(Slant(wxFONTSTYLE_ITALIC), Slant(wxFONTSTYLE_NORMAL));
}

void TabviewFrame::OnUnderline(wxCommandEvent&)
{
    Toggle(Underlined(true), Underlined(false));
}

void TabviewFrame::OnStrikethrough(wxCommandEvent&)
{
    Toggle(Struck(true), Struck(false));
}

void TabviewFrame::Align(wxTextAttrAlignment alignment)
{
    TabviewLinesView* view = GetLinesView();
    if (!view || !view->Lines())
        return;
    auto [from, to] = view->Selection();
    if (from == to) {
        const TabviewLines& lines = *view->Lines();
        const long line = lines.Where(view->Caret()).first;
        from = lines.StartOf(line);
        // The line with its LF: an empty line has its LF to be styled by.
        to = std::min(lines.Chars(), from + lines.CharsOf(line) + 1);
    }
    wxRichTextAttr a;
    a.SetAlignment(alignment);
    Apply(from, to, a);
}

void TabviewFrame::OnAlignLeft(wxCommandEvent&)
{
    Align(wxTEXT_ALIGNMENT_LEFT);
}

void TabviewFrame::OnAlignCentre(wxCommandEvent&)
{
    Align(wxTEXT_ALIGNMENT_CENTRE);
}

void TabviewFrame::OnAlignRight(wxCommandEvent&)
{
    Align(wxTEXT_ALIGNMENT_RIGHT);
}

void TabviewFrame::OnSelectAll(wxCommandEvent&)
{
    if (auto* view = GetLinesView())
        view->SelectAll();
}

void TabviewFrame::Formatting(long pages, bool font)
{
    TabviewLinesView* view = GetLinesView();
    TabviewDoc* doc = GetTable();
    if (!view || !doc)
        return;
    auto [from, to] = view->Selection();
    if (from == to) {
        from = 0;
        to = doc->Lines().Chars() + 1;
    }
    // The style the range has in common, as the control's query of a range gives it.
    wxRichTextAttr common, clash, absent;
    doc->Styles().Runs(from, to, [&](long, long, const wxRichTextAttr& attr) {
        common.CollectCommonAttributes(attr, clash, absent);
    });
    wxRichTextFormattingDialog dlg(pages, this, _("Formatting"));
    if (font)
        dlg.SetOptions(wxRichTextFormattingDialog::Option_AllowPixelFontSize);
    dlg.SetStyle(common);
    // Its colour swatches open the toolkit's colour dialog.
    StandardDialogFit fit(this);
    if (dlg.ShowModal() != wxID_OK)
        return;
    const wxRichTextAttr chosen = dlg.GetAttributes();
    Apply(from, to, font ? OnlyOf(chosen, wxTEXT_ATTR_CHARACTER) : chosen);
}

void TabviewFrame::OnFont(wxCommandEvent&)
{
    Formatting(wxRICHTEXT_FORMAT_FONT, true);
}

void TabviewFrame::OnParagraph(wxCommandEvent&)
{
    Formatting(wxRICHTEXT_FORMAT_INDENTS_SPACING | wxRICHTEXT_FORMAT_TABS | wxRICHTEXT_FORMAT_BULLETS, false);
}

void TabviewFrame::OnSelectColour(wxCommandEvent&)
{
    TabviewLinesView* view = GetLinesView();
    if (!view || !GetTable())
        return;
    wxColourData data;
    wxColourDialog dlg(this, &data);
    StandardDialogFit fit(this);
    if (dlg.ShowModal() != wxID_OK)
        return;
    wxRichTextAttr colour;
    colour.SetTextColour(dlg.GetColourData().GetColour());
    const auto [from, to] = view->Selection();
    // Only the text colour changes; with nothing selected, that of what is typed next.
    if (from != to)
        Apply(from, to, colour);
    else
        view->Typing().Apply(colour);
}

namespace {

// A table that does not fit an upright page is printed on a turned one, and the user is told
// why, once: turned, the pages stay so.
void TurnWhenTooWide(wxWindow* parent)
{
    if (wxGetApp().FitOrientation())
        TavrMessageBox(U(TabviewFrame::s_Turned), "Tabview", wxOK | wxICON_INFORMATION | wxCENTRE, parent);
}

}  // namespace

void TabviewFrame::OnPrint(wxCommandEvent&)
{
    TabviewDoc* doc = GetTable();
    if (!doc)
        return;
    // A row may have grown wider than the page since the page setup (a face, a size, an edit).
    TurnWhenTooWide(this);
    StandardDialogFit fit(this);
    wxGetApp().m_Printing->PrintLines(doc->Lines(), doc->TableFont(), true, &doc->Styles());
}

void TabviewFrame::OnPrintPreview(wxCommandEvent&)
{
    TabviewDoc* doc = GetTable();
    if (!doc)
        return;
    TurnWhenTooWide(this);
    if (!wxGetApp().m_Printing->PreviewLines(doc->Lines(), doc->TableFont(), &doc->Styles()))
        return;
    // The preview just opened is the newest window; its Print button opens the toolkit's
    // print dialog.
    if (!wxTopLevelWindows.empty())
        if (auto* preview = wxDynamicCast(wxTopLevelWindows.GetLast()->GetData(), wxPreviewFrame))
            StandardDialogFit::WhileOpen(preview);
}

void TabviewFrame::OnPageSetup(wxCommandEvent&)
{
    if (!m_Manager->GetCurrentView())
        return;
    TabviewApp& app = wxGetApp();
    {
        StandardDialogFit fit(this);
        app.m_Printing->PageSetup();
    }
    wxPageSetupDialogData* setup = app.m_Printing->GetPageSetupData();
    setup->SetPaperSize(setup->GetPaperId());
    app.m_Landscape = setup->GetPrintData().GetOrientation() == wxLANDSCAPE ? 1 : 0;
    TurnWhenTooWide(this);
}

void TabviewFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName("Tabview");
    info.SetVersion("v. 1.1");
    StandardDialogFit fit(this);
    wxAboutBox(info, this);
}

void TabviewFrame::OnQuit(wxCommandEvent&)
{
    Destroy();
}

void TabviewFrame::OnClipboard(wxCommandEvent& event)
{
    // The menu's clipboard commands go to the table's window.
    TabviewLinesView* view = GetLinesView();
    if (!view)
        return;
    if (event.GetId() == wxID_CUT)
        view->Cut();
    else if (event.GetId() == wxID_COPY)
        view->Copy();
    else
        view->Paste();
}
