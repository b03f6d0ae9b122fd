/*
 * Edits one connection entry through a working copy, so that the entry itself stays as it was
 * until the save. The constructor fills m_V from the entry, builds controls whose validators point
 * into m_V, binds the events and then moves the values to the window. Each edit raises a change
 * mark, and edits outside the key field also work out anew which controls are enabled. Both
 * buttons end in one handler, which asks what to do with the edits; on Yes the values travel from
 * the controls to m_V, are checked there and are written into the entry.
 */
#include "ui/ConnectionParamsDialog.h"

#include "ui/MessageBox.h"
#include "ui/RptValidators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

ConnectionParamsDialog::ConnectionParamsDialog(CServerCFG* entry, bool editing, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _W_(3236)), m_Entry(entry), m_Editing(editing)
{
    // Has to come before the controls are built: PortRange reads the two ports from m_V while the
    // spin controls are made.
    m_V = ConnectRules::Fill(*entry);
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The server's entry in a grid, the access below it, the database's box, the buttons.
    top->Add(BuildServerGrid(), 0, wxEXPAND | wxALL, 8);
    const wxString access[] = {_W_(3296), _W_(3297)};
    m_Access = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 2, access,
                              wxCB_READONLY, Rpt::ComboBoxValidator<int>(&m_V.Access));
    m_Access->SetSelection(0);
    top->Add(m_Access, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(BuildDatabaseBox(), 0, wxEXPAND | wxALL, 8);
    top->Add(BuildButtons(), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    Centre();
    BindEvents();

    // Setting a text control's value raises wxEVT_TEXT, and the handlers are bound by now, so this
    // transfer raises the change marks itself. That is why they are cleared after it and not
    // before.
    TransferDataToWindow();
    // The fill is no change of the user's: only edits made from now on raise the marks.
    m_Changed = false;
    m_KeyChanged = false;
    // An index outside 0 to 2 has no row in the list. The first row is selected before SetEnable,
    // which takes the kind from the control and not from m_V.
    if (m_V.KindIndex < 0 || m_V.KindIndex > 2)
        m_Kind->SetSelection(0);
    SetEnable();
    // What the controls show of an existing entry (a kind of the console's shows as the
    // first choice): a value left so is not written back.
    if (m_Editing) {
        // Reading the controls back makes m_V and m_Shown agree on what is on screen. With a
        // KindIndex of 5, for example, the list shows row 0, so both hold 0 and a later difference
        // means the user picked another kind.
        TransferDataFromWindow();
        m_Shown = m_V;
    }
}
// Lays out pairs of cells: the grid has two columns and fills them from left to right, so each
// label must be added just before its control. The order of creation is also the order in which
// Tab walks through the controls.
wxSizer* ConnectionParamsDialog::BuildServerGrid()
{
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1, 1);
    auto label = [this, grid](unsigned short id) {
        grid->Add(new wxStaticText(this, wxID_ANY, _W_(id)), 0, wxALIGN_CENTER_VERTICAL);
    };

    label(3237);
    m_Name = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1), 0,
                            wxGenericValidator(&m_V.Name));
    grid->Add(m_Name, 1, wxEXPAND);

    auto* kindLabel = new wxStaticText(this, wxID_ANY, _W_(3245));
    kindLabel->Wrap(150);
    grid->Add(kindLabel, 0, wxALIGN_CENTER_VERTICAL);
    const wxString kinds[] = {"TAVRCloud", "TAVRDomain", "TAVRServer"};
    m_Kind = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 3, kinds, wxCB_READONLY,
                            Rpt::ComboBoxValidator<int>(&m_V.KindIndex));
    m_Kind->SetSelection(0);
    grid->Add(m_Kind, 1, wxEXPAND);

    label(3242);
    m_Team = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&m_V.Team));
    grid->Add(m_Team, 1, wxEXPAND);

    label(3241);
    m_Addr[0] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_V.Addr1));
    grid->Add(m_Addr[0], 1, wxEXPAND);

    // The check box stands in the label column and so serves as the label of the second address;
    // the third address is built the same way.
    m_Add1 = new wxCheckBox(this, wxID_ANY, _W_(3247), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT,
                            wxGenericValidator(&m_V.Use2));
    grid->Add(m_Add1, 0, wxALIGN_CENTER_VERTICAL);
    m_Addr[1] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_V.Addr2));
    grid->Add(m_Addr[1], 1, wxEXPAND);

    m_Add2 = new wxCheckBox(this, wxID_ANY, _W_(3248), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT,
                            wxGenericValidator(&m_V.Use3));
    grid->Add(m_Add2, 0, wxALIGN_CENTER_VERTICAL);
    m_Addr[2] = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_V.Addr3));
    grid->Add(m_Addr[2], 1, wxEXPAND);

    label(3238);
    // The range of the arrows depends on the port stored in the entry, while the bounds given to
    // the validator below are fixed. The two are set apart from each other, so a change of one
    // does not move the other.
    const auto udp = ConnectRules::PortRange(m_V.PortUDP);
    m_PortUDP = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxSP_ARROW_KEYS, udp.first, udp.second, 49000);
    m_PortUDP->SetValidator(Rpt::SpinCtrlValidator(&m_V.PortUDP, 5000, 65534));
    grid->Add(m_PortUDP, 1, wxEXPAND);

    label(3243);
    const auto tcp = ConnectRules::PortRange(m_V.PortTCP);
    m_PortTCP = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxSP_ARROW_KEYS, tcp.first, tcp.second, 49000);
    m_PortTCP->SetValidator(Rpt::SpinCtrlValidator(&m_V.PortTCP, 0, 65534));
    grid->Add(m_PortTCP, 1, wxEXPAND);

    label(3244);
    m_SystemKey = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                 Rpt::StringValidator(&m_V.SystemKey, 0, 8));
    grid->Add(m_SystemKey, 1, wxEXPAND);
    return grid;
}

// Returns the box with the server's row above a grid for the user and the password. The three
// fields get no change handler; the save handler asks the controls themselves whether they were
// modified.
wxSizer* ConnectionParamsDialog::BuildDatabaseBox()
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(3239));
    // Controls inside a wxStaticBoxSizer should be children of its static box and not of the
    // dialog, hence the separate parent for everything below.
    wxWindow* boxParent = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(boxParent, wxID_ANY, _W_(3240)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_SQLServer = new wxTextCtrl(boxParent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&m_V.SQLServer));
    row->Add(m_SQLServer, 1, wxEXPAND);
    box->Add(row, 0, wxEXPAND | wxALL, 4);
    auto* sqlGrid = new wxFlexGridSizer(2, 4, 8);
    sqlGrid->AddGrowableCol(1, 1);
    sqlGrid->Add(new wxStaticText(boxParent, wxID_ANY, _W_(3221)), 0, wxALIGN_CENTER_VERTICAL);
    m_SQLUser = new wxTextCtrl(boxParent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_V.SQLUser));
    sqlGrid->Add(m_SQLUser, 1, wxEXPAND);
    sqlGrid->Add(new wxStaticText(boxParent, wxID_ANY, _W_(3222)), 0, wxALIGN_CENTER_VERTICAL);
    m_SQLPassword = new wxTextCtrl(boxParent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxTE_PASSWORD, wxGenericValidator(&m_V.SQLPassword));
    sqlGrid->Add(m_SQLPassword, 1, wxEXPAND);
    box->Add(sqlGrid, 0, wxEXPAND | wxALL, 4);
    return box;
}

wxSizer* ConnectionParamsDialog::BuildButtons()
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // With wxID_ANY instead of wxID_CANCEL, the built-in closing of a dialog by its cancel button
    // does not apply, and a click reaches the handler bound in BindEvents.
    m_Cancel = new wxButton(this, wxID_ANY, _W_(3220));
    m_Save = new wxButton(this, wxID_ANY, _W_(3178));
    m_Save->SetDefault();
    buttons->Add(m_Cancel, 0);
    buttons->AddStretchSpacer(1);
    buttons->Add(m_Save, 0);
    return buttons;
}

// Needs all the controls to exist, so it runs after the three build methods.
void ConnectionParamsDialog::BindEvents()
{
    for (wxTextCtrl* t : {m_Name, m_Team, m_Addr[0], m_Addr[1], m_Addr[2]})
        t->Bind(wxEVT_TEXT, &ConnectionParamsDialog::OnParamChanged, this);
    m_SystemKey->Bind(wxEVT_TEXT, &ConnectionParamsDialog::OnSyskeyParamChanged, this);
    m_Kind->Bind(wxEVT_COMBOBOX, &ConnectionParamsDialog::OnParamChanged, this);
    m_Access->Bind(wxEVT_COMBOBOX, &ConnectionParamsDialog::OnParamChanged, this);
    m_Add1->Bind(wxEVT_CHECKBOX, &ConnectionParamsDialog::OnParamChanged, this);
    m_Add2->Bind(wxEVT_CHECKBOX, &ConnectionParamsDialog::OnParamChanged, this);
    m_PortUDP->Bind(wxEVT_SPINCTRL, &ConnectionParamsDialog::OnParamChanged, this);
    m_PortTCP->Bind(wxEVT_SPINCTRL, &ConnectionParamsDialog::OnParamChanged, this);
    // Cancel shares the handler of Save: leaving with edits brings up the same question instead of
    // dropping them silently.
    m_Cancel->Bind(wxEVT_BUTTON, &ConnectionParamsDialog::OnSaveBtnClicked, this);
    m_Save->Bind(wxEVT_BUTTON, &ConnectionParamsDialog::OnSaveBtnClicked, this);
}

ConnectionParamsDialog::~ConnectionParamsDialog() = default;

// Reads the present state from the controls, because m_V lags behind them until the next transfer.
// The rules themselves are in ConnectRules::Enable; this method just applies its answer.
void ConnectionParamsDialog::SetEnable()
{
    const ParamsEnable e =
        ConnectRules::Enable(m_Kind->GetSelection(), m_Add1->GetValue(), m_Add2->GetValue(), m_Access->GetSelection());
    // SetValue on a check box sends no event, so clearing it here does not lead back into
    // OnParamChanged. The flags are not worked out again after a clear.
    if (e.Add1Clear)
        m_Add1->SetValue(false);
    if (e.Add2Clear)
        m_Add2->SetValue(false);
    m_Add1->Enable(e.Add1Box);
    m_Add2->Enable(e.Add2Box);
    m_Addr[0]->Enable(e.Addr1);
    m_Addr[1]->Enable(e.Addr2);
    m_Addr[2]->Enable(e.Addr3);
    m_PortUDP->Enable(e.Ports);
    m_PortTCP->Enable(e.Ports);
    m_Access->Enable(e.Access);
    m_SQLServer->Enable(e.SQL);
    m_SQLUser->Enable(e.SQL);
    m_SQLPassword->Enable(e.SQL);
}

void ConnectionParamsDialog::OnParamChanged(wxCommandEvent& event)
{
    m_Changed = true;
    SetEnable();
    // Skip lets the control's own handling of the event go on after this one.
    event.Skip();
}

// Keeps a mark of its own for the key, which SetConnectionParams hands to Write. No control is
// enabled or disabled by the key, so SetEnable is not called.
void ConnectionParamsDialog::OnSyskeyParamChanged(wxCommandEvent& event)
{
    m_Changed = true;
    m_KeyChanged = true;
    event.Skip();
}

// Expects m_V to be fresh from the controls, so TransferDataFromWindow must have succeeded first.
// The method can be const because it changes the entry behind m_Entry and no member of the dialog.
bool ConnectionParamsDialog::SetConnectionParams() const
{
    // Check answers with the id of the message to show, or 0 when the values are in order.
    if (const int id = ConnectRules::Check(m_V, *m_Entry); id != 0) {
        TavrMessageBox(_W_(id), "Quillon", wxOK | wxCENTRE);
        return false;
    }
    // A new entry has no earlier state to compare with, so null is passed in place of m_Shown.
    if (!ConnectRules::Write(m_V, m_Editing ? &m_Shown : nullptr, *m_Entry, m_KeyChanged)) {
        TavrMessageBox("ConnectionParamsDialog::SetConnectionParams() ConvertToIP", "Quillon", wxOK | wxCENTRE);
        return false;
    }
    return true;
}

void ConnectionParamsDialog::OnSaveBtnClicked(wxCommandEvent&)
{
    // Edits of the SQL fields count as changes too: they are written on save.
    const bool sqlEdited = m_SQLServer->IsModified() || m_SQLUser->IsModified() || m_SQLPassword->IsModified();
    // An existing entry without edits closes without a question. A new entry is asked about even
    // when nothing was typed.
    if (m_Editing && !m_Changed && !sqlEdited) {
        EndModal(wxID_CANCEL);
        return;
    }
    const int answer = TavrMessageBoxLabels(_W_(3178), "Quillon", wxYES_NO | wxCANCEL | wxCENTRE, this, _W_(3258),
                                            _W_(3257), _W_(3220));
    if (answer == wxYES) {
        // The order matters: the transfer fills m_V, which the second call checks and writes. If
        // either fails, the dialog stays open with the user's input.
        if (TransferDataFromWindow() && SetConnectionParams())
            EndModal(wxID_OK);
    } else if (answer == wxNO) {
        EndModal(wxID_CANCEL);
    } else if (answer != wxCANCEL) {
        EndModal(wxID_CANCEL);
    }
}
