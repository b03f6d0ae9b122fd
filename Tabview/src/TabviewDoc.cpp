#include "TabviewDoc.h"

#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "Tabview.h"
#include "TabviewFrame.h"
#include "TabviewProgress.h"
#include "TabviewLinesView.h"
#include "TabviewView.h"
#include "TblFormat.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"

wxIMPLEMENT_DYNAMIC_CLASS(TabviewDoc, wxDocument);

namespace {

std::string FileName(const wxString& name)
{
    const wxScopedCharBuffer utf8 = name.utf8_str();
    return utf8.length() > 0 ? std::string(utf8.data(), utf8.length()) : std::string();
}

} // namespace

TabviewDoc::TabviewDoc() { m_Styles.SetBasic(BasicStyle()); }

wxRichTextAttr TabviewDoc::BasicStyle()
{
    // As a rich-text buffer's basic style stands beneath its paragraphs: saves written by the
    // viewer before name these attributes in their first style code.
    wxRichTextAttr basic;
    basic.SetTextColour(*wxBLACK);
    basic.SetAlignment(wxTEXT_ALIGNMENT_LEFT);
    basic.SetLineSpacing(10);
    basic.SetParagraphSpacingAfter(10);
    basic.SetParagraphSpacingBefore(0);
    // The text's margin, each way (it stands in the basic style's box).
    wxTextAttrDimensions& margins = basic.GetTextBoxAttr().GetMargins();
    for (wxTextAttrDimension* side : {&margins.GetLeft(), &margins.GetRight(), &margins.GetTop(), &margins.GetBottom()})
        side->SetValue(5, wxTEXT_ATTR_UNITS_PIXELS);
    basic.SetFont(wxFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).Family(wxFONTFAMILY_TELETYPE)));
    return basic;
}

wxFont TabviewDoc::TableFont() const
{
    // That of most of its text: a report's title in a face and size of its own would otherwise
    // put every other line of a year's table apart from the grid, each measured and drawn on
    // its own.
    wxFont font = m_Styles.MostFont();
    if (!font.IsOk())
        font = BasicStyle().GetFont();
    // The face and size only: the weight, slant and lines are each run's own.
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetUnderlined(false);
    font.SetStrikethrough(false);
    return font;
}

TabviewLinesView* TabviewDoc::GetLinesView() const
{
    const wxList& views = GetViews();
    if (views.empty())
        return nullptr;
    auto* view = dynamic_cast<TabviewView*>(static_cast<wxView*>(views.GetFirst()->GetData()));
    return view ? view->m_linesView : nullptr;
}

void TabviewDoc::Edited()
{
    TabviewLinesView* view = GetLinesView();
    Modify(view == nullptr || !view->UndoSteps().AtSaved());
}

bool TabviewDoc::ReadStr(std::istream& in, wxString& text) { return TblReadStr(in, text); }

void TabviewDoc::WriteStr(std::ostream& out, const wxString& text) { TblWriteStr(out, text); }

int TabviewDoc::FindOneOf(const wxString& text, const wxString& set) { return TblFindOneOf(text, set); }

namespace {

// How far a long job (a load, a save) has come: told to the test's hook when one is set, else
// in the viewer's progress box over the frame.
class LongWork
{
public:
    LongWork(const char* text, const std::function<bool(long long, long long)>& hook)
        : m_Hook(hook), m_Box(wxGetApp().m_Frame, wxString::FromUTF8(text))
    {
    }

    // False when the user cancelled.
    bool Update(long long done, long long total) { return m_Hook ? m_Hook(done, total) : m_Box.Update(done, total); }

private:
    const std::function<bool(long long, long long)>& m_Hook;
    TabviewProgress m_Box;
};

} // namespace

std::function<bool(long long, long long)> TabviewDoc::s_LoadProgress;
std::function<bool(long long, long long)> TabviewDoc::s_SaveProgress;

bool TabviewDoc::LoadObj(std::istream& in, bool* damaged)
{
    TabviewApp& app = wxGetApp();
    TabviewLinesView* view = GetLinesView();
    // Nothing is shown of the table while it is read.
    if (view)
        view->SetLines(nullptr);
    bool whole = false;
    {
        LongWork progress("Загрузка таблицы...", s_LoadProgress);
        whole = TblReadLines(in, {&app.m_Landscape, app.m_HdrSize}, m_Lines, m_Styles,
                             [&progress](long long done, long long total) { return progress.Update(done, total); },
                             damaged);
    }
    if (view) {
        view->SetFont(TableFont());
        view->SetEditable(&m_Lines, &m_Styles);
    }
    if (!whole)
        return false;
    app.ApplyLandscape();
    app.ConvertTopBottom();
    return true;
}

bool TabviewDoc::SaveObj(std::ostream& out)
{
    TabviewApp& app = wxGetApp();
    // A year's table takes some seconds to write: the pointer tells that the viewer is at
    // work, and a box how far it has come once it takes long. The table stays on screen
    // meanwhile; the save changes nothing in it.
    wxBusyCursor busy;
    LongWork progress("Сохранение таблицы...", s_SaveProgress);
    return TblWriteLines(out, app.m_Landscape, app.m_HdrSize, m_Lines, m_Styles,
                         [&progress](long done, long total) { return progress.Update(done, total); });
}

wxString TabviewDoc::DamagedText(const wxString& filename)
{
    return wxString::Format(
        wxString::FromUTF8("Файл %s повреждён: байты, не составляющие текста, показаны знаком \xEF\xBF\xBD, "
                           "остальной текст прочитан. При сохранении на их месте будет записан этот знак."),
        filename);
}

bool TabviewDoc::OnOpenDocument(const wxString& filename)
{
    std::ifstream in(FileName(filename), std::ios::binary);
    if (!in)
        return false;
    // A load the user cancelled shows nothing, so that no part of a table passes for all of it.
    bool damaged = false;
    if (!LoadObj(in, &damaged))
        return false;
    if (damaged)
        TavrMessageBox(DamagedText(filename), "Tabview", wxOK | wxICON_WARNING | wxCENTRE, wxGetApp().m_Frame);
    ShowName(filename);
    // As read, the table is what its file holds. A table file the user opened is saved in
    // its place; the report just made (a file of the viewer's, removed when -d gave it) asks
    // for a name first, so that no save goes into a file that goes at the end.
    Modify(false);
    SetDocumentSaved(FileName(filename) != wxGetApp().m_OutFile);
    return true;
}

void TabviewDoc::ShowName(const wxString& filename)
{
    if (TabviewFrame* frame = wxGetApp().m_Frame)
        frame->SetTitle(filename + " - Tabview");
}

bool TabviewDoc::Saved(const std::string& path)
{
    wxGetApp().ReportFileSaved(path);
    return true;
}

bool TabviewDoc::OnSaveDocument(const wxString& filename)
{
    const std::string path = FileName(filename);
    const int error = TabviewSettings::SaveTo(path, [this](std::ostream& out) { return SaveObj(out); });
    if (error == 0) {
        // What is shown is what the file holds now: the point an undo comes back to.
        if (TabviewLinesView* view = GetLinesView())
            view->UndoSteps().MarkSaved();
        Modify(false);
        SetDocumentSaved(true);
        // After a Save As the table is that file's: later saves go there, and the title says so.
        ShowName(filename);
        return Saved(path);
    }
    // A save the user cancelled leaves the file as it was, and the document modified.
    if (error == TabviewSettings::s_Stopped)
        return false;
    // Every save the user asks for is told, even one failing as the last did.
    wxGetApp().m_Boxes.Good();
    wxGetApp().m_Boxes.Show(wxString::FromUTF8(TabviewSettings::SaveFailureText(path, error)), wxICON_ERROR, "Tabview");
    return false;
}

bool TabviewDoc::OnSaveModified()
{
    if (!IsModified() || TabviewProgress::s_Ending)
        return true;
    const wxString text = wxString::Format(_("Do you want to save changes to %s?"), GetUserReadableName());
    switch (TavrMessageBox(text, wxTheApp->GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE,
                           GetDocumentWindow())) {
    case wxYES: {
        // A table not saved yet is named in the file chooser, which fits the screen as the
        // menu's Save As does.
        StandardDialogFit fit(wxGetApp().m_Frame);
        return Save();
    }
    case wxNO:
        Modify(false);
        return true;
    default:
        return false;
    }
}
