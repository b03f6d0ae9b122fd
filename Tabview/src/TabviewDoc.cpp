#include "TabviewDoc.h"

#include <wx/utils.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "Tabview.h"
#include "TabviewFrame.h"
#include "TabviewProgress.h"
#include "TabviewText.h"
#include "TabviewView.h"
#include "TblFormat.h"

wxIMPLEMENT_DYNAMIC_CLASS(TabviewDoc, wxDocument);

namespace {

std::string FileName(const wxString& name)
{
    const wxScopedCharBuffer utf8 = name.utf8_str();
    return utf8.length() > 0 ? std::string(utf8.data(), utf8.length()) : std::string();
}

} // namespace

wxRichTextCtrl* TabviewDoc::GetRichTextCtrl() const
{
    const wxList& views = GetViews();
    if (views.empty())
        return nullptr;
    auto* view = dynamic_cast<TabviewView*>(static_cast<wxView*>(views.GetFirst()->GetData()));
    return view ? view->m_richTextCtrl : nullptr;
}

bool TabviewDoc::ReadStr(std::istream& in, wxString& text) { return TblReadStr(in, text); }

void TabviewDoc::WriteStr(std::ostream& out, const wxString& text) { TblWriteStr(out, text); }

int TabviewDoc::FindOneOf(const wxString& text, const wxString& set) { return TblFindOneOf(text, set); }

void TabviewDoc::LoadStr(const wxString& text, wxRichTextCtrl* ctrl, const wxRichTextAttr& attr)
{
    const long from = ctrl->GetInsertionPoint();
    ctrl->WriteText(text);
    const long to = ctrl->GetInsertionPoint();
    if (to > from)
        ctrl->SetStyleEx(wxRichTextRange(from, to), attr, wxRICHTEXT_SETSTYLE_NONE);
}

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

bool TabviewDoc::LoadObj(std::istream& in)
{
    auto* ctrl = dynamic_cast<TabviewText*>(GetRichTextCtrl());
    if (!ctrl)
        return true;
    TabviewApp& app = wxGetApp();
    ctrl->Freeze();
    LongWork progress("Загрузка таблицы...", s_LoadProgress);
    TabviewTextBuilder builder(*ctrl);
    const bool whole = TblReadPieces(
        in, {&app.m_Landscape, app.m_HdrSize},
        [&builder](const wxString& text, const wxRichTextAttr& attr, unsigned version) {
            builder.Piece(text, attr, version);
        },
        [&progress](long long done, long long total) { return progress.Update(done, total); });
    if (whole)
        builder.Finish();
    else
        builder.Abandon();
    ctrl->Thaw();
    ctrl->SetSelection(0, 0);
    ctrl->SetInsertionPoint(0);
    ctrl->SelectNone();
    if (!whole)
        return false;
    app.ApplyLandscape();
    app.ConvertTopBottom();
    return true;
}

bool TabviewDoc::SaveObj(std::ostream& out)
{
    wxRichTextCtrl* ctrl = GetRichTextCtrl();
    if (!ctrl)
        return true;
    TabviewApp& app = wxGetApp();
    // A year's table takes some seconds to write: the pointer tells that the viewer is at
    // work, and a box how far it has come once it takes long.
    // The table stays on screen meanwhile (frozen, the window showed nothing for the whole
    // save); the save changes nothing in it.
    wxBusyCursor busy;
    TblWriter writer(app.m_Landscape, app.m_HdrSize);
    TabviewStyleCursor styles(ctrl->GetBuffer());
    LongWork progress("Сохранение таблицы...", s_SaveProgress);
    const bool whole = writer.Write(
        out, ctrl->GetValue(),
        [ctrl, &styles](long pos, wxRichTextAttr& attr) {
            if (!styles.At(pos, attr)) {
                wxRichTextAttr a;
                ctrl->GetStyleForRange(wxRichTextRange(pos, pos + 1), a);
                attr = a;
            }
        },
        [&progress](long done, long total) { return progress.Update(done, total); });
    ctrl->SetInsertionPoint(0);
    ctrl->SelectNone();
    return whole;
}

bool TabviewDoc::OnOpenDocument(const wxString& filename)
{
    std::ifstream in(FileName(filename), std::ios::binary);
    if (!in)
        return false;
    // A load the user cancelled shows nothing, so that no part of a table passes for all of it.
    if (!LoadObj(in))
        return false;
    if (TabviewFrame* frame = wxGetApp().m_Frame)
        frame->SetTitle(filename + " - Tabview");
    return true;
}

bool TabviewDoc::OnSaveDocument(const wxString& filename)
{
    const std::string path = FileName(filename);
    const int error = TabviewSettings::SaveTo(path, [this](std::ostream& out) { return SaveObj(out); });
    if (error == 0)
        return true;
    // A save the user cancelled leaves the file as it was, and the document modified.
    if (error == TabviewSettings::s_Stopped)
        return false;
    // Every save the user asks for is told, even one failing as the last did.
    wxGetApp().m_Boxes.Good();
    wxGetApp().m_Boxes.Show(wxString::FromUTF8(TabviewSettings::SaveFailureText(path, error)), wxICON_ERROR, "Tabview");
    return false;
}
