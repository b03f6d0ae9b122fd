#include "DeviceFilter.h"

#include "OvrellModel.h"
#include "OvrellRes.h"

#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

const wxColour kAccent(72, 111, 239);

wxStaticText* Caption(wxWindow* parent, unsigned short id)
{
    auto* t = new wxStaticText(parent, wxID_ANY, _W_(id));
    t->SetFont(wxFont(wxFontInfo(12).FaceName("Inter").Bold()));
    return t;
}

wxButton* Flat(wxWindow* parent, unsigned short id)
{
    auto* b = new wxButton(parent, wxID_ANY, _W_(id), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    wxFont f(wxFontInfo(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize()).FaceName("Inter").Bold());
    b->SetFont(f);
    b->SetForegroundColour(*wxWHITE);
    b->SetBackgroundColour(kAccent);
    // The toolkit measures a borderless button for its own font: room for the bold label.
    const int width = b->GetTextExtent(b->GetLabelText()).x + 24;
    b->SetMinSize(wxSize(std::max(width, b->GetBestSize().x), -1));
    return b;
}

}  // namespace

FilterDialog::FilterDialog(const DeviceFilter& filter, wxWindow* parent, int id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    SetFont(wxFont(wxFontInfo(12).FaceName("Inter")));
    SetBackgroundColour(*wxWHITE);
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* head = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, wxID_ANY, _W_(IDS_OV_FILTER), wxDefaultPosition, wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    heading->SetFont(wxFont(wxFontInfo(14).FaceName("Inter").Bold()));
    heading->SetForegroundColour(kAccent);
    head->Add(heading, 1, wxALL | wxEXPAND, 5);
    main->Add(head, 0, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* links = new wxBoxSizer(wxVERTICAL);
    links->Add(Caption(this, IDS_OV_BY_LINK), 0, wxALL, 5);
    chkNet = new wxCheckBox(this, wxID_ANY, _W_(IDS_OV_GROUP_NET));
    chkLU = new wxCheckBox(this, wxID_ANY, _W_(IDS_OV_GROUP_LU));
    chkV7 = new wxCheckBox(this, wxID_ANY, _W_(IDS_OV_GROUP_V7));
    chkNet->SetValue(filter.showNet);
    chkLU->SetValue(filter.showLU);
    chkV7->SetValue(filter.showV7);
    for (wxCheckBox* c : {chkNet, chkLU, chkV7})
        links->Add(c, 0, wxALL, 5);
    row->Add(links, 0, wxEXPAND | wxALL, 5);
    row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0, wxALL | wxEXPAND, 5);
    auto* names = new wxBoxSizer(wxVERTICAL);
    names->Add(Caption(this, IDS_OV_BY_TITLE), 0, wxALL, 5);
    txtTitle = new wxTextCtrl(this, wxID_ANY, filter.title);
    names->Add(txtTitle, 0, wxALL | wxEXPAND, 5);
    row->Add(names, 0, wxEXPAND | wxALL, 5);
    row->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0, wxALL | wxEXPAND, 5);
    auto* states = new wxBoxSizer(wxVERTICAL);
    states->Add(Caption(this, IDS_OV_BY_STATE), 0, wxALL, 5);
    cmbState = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
    states->Add(cmbState, 0, wxALL | wxEXPAND, 5);
    row->Add(states, 0, wxEXPAND | wxALL, 5);
    main->Add(row, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    btnCancel = Flat(this, IDS_OV_CANCEL);
    btnClear = Flat(this, IDS_OV_CLEAR);
    btnApply = Flat(this, IDS_OV_APPLY);
    btnApply->SetDefault();
    buttons->Add(btnCancel, 0, wxALL, 5);
    buttons->Add(0, 0, 1, wxEXPAND, 5);
    buttons->Add(btnClear, 0, wxALL, 5);
    buttons->Add(0, 0, 1, wxEXPAND, 5);
    buttons->Add(btnApply, 0, wxALL, 5);
    main->Add(buttons, 0, wxEXPAND | wxALL, 5);

    // The states go in before the fit, so the dialog is wide enough for the longest of them.
    for (int s = 0; s <= 7; ++s)
        cmbState->Append(GetStateWxStr(s));
    if (filter.state >= 0 && filter.state <= 7)
        cmbState->SetSelection(filter.state);

    SetSizer(main);
    Layout();
    Fit();
    CentreOnParent(wxBOTH);

    btnApply->Bind(wxEVT_BUTTON, &FilterDialog::Accept, this);
    btnCancel->Bind(wxEVT_BUTTON, &FilterDialog::Cancel, this);
    btnClear->Bind(wxEVT_BUTTON, &FilterDialog::Clear, this);
}

DeviceFilter FilterDialog::GetFilter() const
{
    DeviceFilter f;
    f.showNet = chkNet->GetValue();
    f.showV7 = chkV7->GetValue();
    f.showLU = chkLU->GetValue();
    f.title = txtTitle->GetValue();
    f.state = cmbState->GetSelection();
    return f;
}

void FilterDialog::Accept(wxCommandEvent&) { EndModal(wxID_OK); }

void FilterDialog::Cancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void FilterDialog::Clear(wxCommandEvent&)
{
    chkLU->SetValue(true);
    chkV7->SetValue(true);
    chkNet->SetValue(true);
    txtTitle->Clear();
    cmbState->SetSelection(7);
}
