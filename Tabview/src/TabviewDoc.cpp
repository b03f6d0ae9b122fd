#include "TabviewDoc.h"

#include <fstream>

#include "Tabview.h"
#include "TabviewFrame.h"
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

bool TabviewDoc::LoadObj(std::istream& in)
{
    wxRichTextCtrl* ctrl = GetRichTextCtrl();
    if (!ctrl)
        return true;
    TabviewApp& app = wxGetApp();
    ctrl->Freeze();
    TblReader reader({&app.m_Landscape, app.m_HdrSize},
                     [ctrl](const wxString& text, const wxRichTextAttr& attr) { LoadStr(text, ctrl, attr); });
    wxString line;
    while (ReadStr(in, line))
        reader.Line(line);
    ctrl->Thaw();
    ctrl->SetSelection(0, 0);
    ctrl->SetInsertionPoint(0);
    ctrl->SelectNone();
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
    ctrl->Freeze();
    TblWriter writer(app.m_Landscape, app.m_HdrSize);
    writer.Write(out, ctrl->GetValue(), [ctrl](long pos, wxRichTextAttr& attr) {
        wxRichTextAttr a;
        ctrl->GetStyleForRange(wxRichTextRange(pos, pos + 1), a);
        attr = a;
    });
    ctrl->SetInsertionPoint(0);
    ctrl->SelectNone();
    ctrl->Thaw();
    return true;
}

bool TabviewDoc::OnOpenDocument(const wxString& filename)
{
    std::ifstream in(FileName(filename), std::ios::binary);
    if (!in)
        return false;
    LoadObj(in);
    if (TabviewFrame* frame = wxGetApp().m_Frame)
        frame->SetTitle(filename + " - Tabview");
    return true;
}

bool TabviewDoc::OnSaveDocument(const wxString& filename)
{
    const std::string path = FileName(filename);
    const int error = TabviewSettings::SaveTo(path, [this](std::ostream& out) { SaveObj(out); });
    if (error == 0)
        return true;
    wxLogError("%s", wxString::FromUTF8(TabviewSettings::SaveFailureText(path, error)));
    return false;
}
