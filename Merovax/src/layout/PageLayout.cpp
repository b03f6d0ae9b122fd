#include "layout/PageLayout.h"

#include "server/SaveCheck.h"
#include "ui/MenuKeys.h"

#include "host/AppHost.h"

#include "ui/MessageBox.h"
#include "ui/OnOffPassWD.h"
#include "ui/SaveOnClose.h"
#include "ui/WxText.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace MerovaxPage {

wxString Wrapped(wxWindow* window, const wxString& text, int width) { return WrappedText(window, text, width); }

wxStaticText* Label(wxWindow* parent, const wxString& text, int width)
{
    auto* label = new wxStaticText(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    label->SetLabel(Wrapped(label, text, width));
    label->SetMinSize(wxSize(width, label->GetBestSize().y));
    return label;
}

wxBoxSizer* Row(wxWindow* parent, wxSizer* column, const wxString& label, int labelWidth, int border)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxEXPAND | wxALL, border);
    if (!label.empty())
        row->Add(Label(parent, label, labelWidth), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    return row;
}

void Add(wxBoxSizer* row, wxWindow* control, int flags, int border)
{
    row->Add(control, 0, wxALIGN_CENTER_VERTICAL | flags, border);
}

wxTextCtrl* Field(wxWindow* parent, int width, unsigned long maxLength, long style)
{
    auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, -1), style);
    if (maxLength > 0)
        field->SetMaxLength(maxLength);
    return field;
}

wxTextCtrl* PasswordField(wxWindow* parent, wxBoxSizer* row, int width, unsigned long maxLength)
{
    wxTextCtrl* field = Field(parent, width, maxLength, wxTE_PASSWORD);
    Add(row, field, wxRIGHT, 4);
    Add(row, new COnOffPassWD(parent, field));
    return field;
}

void FitColumnHeads(wxListCtrl* list)
{
    for (int c = 0; c < list->GetColumnCount(); ++c)
    {
        wxListItem head;
        head.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, head);
        const int needed = list->GetTextExtent(head.GetText()).x + 24;
        if (list->GetColumnWidth(c) < needed)
            list->SetColumnWidth(c, needed);
    }
}

long RowAt(wxListCtrl* list, const wxMouseEvent& event)
{
    int flags = 0;
    return list->HitTest(event.GetPosition(), flags);
}

void PopupIds(wxWindow* window, const std::vector<int>& ids, const wxPoint& at)
{
    if (ids.empty())
        return;
    wxMenu menu;
    for (int id : ids)
        if (id == 0)
            menu.AppendSeparator();
        else
            menu.Append(id, _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    window->PopupMenu(&menu, at);
}

bool CloseToSave(wxDialog* dialog, wxCloseEvent& event, bool unchanged, const wxString& question)
{
    return TavrSaveOnClose(*dialog, event, !unchanged, question, CAppHost::App, wxID_CANCEL) == saveYes;
}

wxString Failed(const wxString& page, int act)
{
    return page + ": " + _W_(act);
}

wxString Failed(const wxString& page, int act, const CCfgPort& port)
{
    return WithCfgWhy(Failed(page, act), port);
}

int Box(const wxString& text, long style, wxWindow* parent)
{
    return TavrMessageBox(text, CAppHost::App, style, parent);
}

TAVRDomain::CDomainCFG& Domain()
{
    return *AppHost().Domain();
}

void MarkDomain()
{
    CAppHost& app = AppHost();
    app.Marks().m_ModifyDomain = true;
    app.SetModified(true);
}

}  // namespace MerovaxPage
