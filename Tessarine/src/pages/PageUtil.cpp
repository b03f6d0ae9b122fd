#include "pages/PageUtil.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/sizer.h>

#include <cassert>

namespace page {

namespace {
IHost* g_Host = nullptr;
}  // namespace

void SetHost(IHost* host)
{
    g_Host = host;
}

IHost& Host()
{
    assert(g_Host != nullptr);
    return *g_Host;
}

void EnableSave()
{
    if (IFrame* f = Host().Frame())
        f->EnableSave();
}

void HandOver(bool& change)
{
    if (!change)
        return;
    EnableSave();
    change = false;
}

wxStaticText* Label(wxWindow* parent, unsigned short id, const wxSize& size, bool left)
{
    return LabelText(parent, _W_(id), size, left);
}

wxStaticText* LabelText(wxWindow* parent, const wxString& text, const wxSize& size, bool left)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, size,
                            (left ? wxALIGN_LEFT : wxALIGN_RIGHT) | wxST_NO_AUTORESIZE);
}

wxTextCtrl* ReadOnly(wxWindow* parent, const wxSize& size)
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, size, wxTE_READONLY);
}

wxSizer* Row(wxSizer* sizer, wxWindow* label, wxWindow* control, wxWindow* third)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (label)
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    if (control)
        row->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    if (third)
        row->Add(third, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    return row;
}

void TransferStatus(const std::vector<wxWindow*>& controls)
{
    for (wxWindow* w : controls)
        if (wxValidator* v = w->GetValidator())
            v->TransferToWindow();
}

void Refuse(const wxString& text)
{
    TavrMessageBox(text, wxString::FromUTF8(CTessarineCore::App), wxOK | wxICON_EXCLAMATION | wxCENTRE);
}

void SetQuiet(wxTextCtrl* ctrl, const wxString& text)
{
    ctrl->ChangeValue(text);
}

}  // namespace page
