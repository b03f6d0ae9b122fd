#include "ConnectPanel.h"

#include "disp/ConnectCFG.h"
#include "ConnectEnv.h"
#include "ConnectEvents.h"
#include "ConnectSheet.h"
#include "ZandorArgs.h"

#include "base/ErrorXML.h"
#include "ui/MessageBox.h"
#include "ui/OnOffPassWD.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

wxBEGIN_EVENT_TABLE(ConnectPanel, PropertySheetPanel)
    EVT_COMMAND(wxID_ANY, TAVR_PANEL_CONNECT, ConnectPanel::OnPanelConnect)
    EVT_COMMAND(wxID_ANY, TAVR_TITLE_CONNECT, ConnectPanel::OnTitleConnect)
    EVT_COMMAND(wxID_ANY, TAVR_CONNECT, ConnectPanel::OnConnect)
    EVT_TIMER(ConnectPanel::s_TimerId, ConnectPanel::OnProgressTimer)
wxEND_EVENT_TABLE()

ConnectPanel::ConnectPanel(wxWindow* parent, CConnectEnv& env)
    : PropertySheetPanel(parent),
      m_Env(env),
      m_Timer(this, s_TimerId),
      m_Worker(env.Pool, "ConnectPanel::ConnectProc", &ConnectPanel::ConnectProc, this)
{
}

ConnectPanel::~ConnectPanel()
{
    m_Timer.Stop();
    if (ActiveConnectPanel::Get() == this)
        ActiveConnectPanel::Set(nullptr);
    // The sheet cannot close while a connect runs, so a worker still here has already
    // queued its result and only has to return.
    if (m_Env.Pool != nullptr && m_Worker.IsStart(false)) {
        if (m_Env.Connector != nullptr)
            m_Env.Connector->CancelConnect();
        m_Worker.Stop();
    }
}

void ConnectPanel::Init()
{
    const wxSize label(224, 32);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    row1->Add(new wxStaticText(this, wxID_ANY, _W_(30039), wxDefaultPosition, label, wxALIGN_RIGHT));
    m_UserBox = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, 32), 0,
                               nullptr, wxCB_DROPDOWN, wxGenericValidator(&m_User));
    row1->Add(m_UserBox);
    m_ConnectButton = new wxButton(this, wxID_ANY, _W_(35002), wxDefaultPosition, wxSize(128, 32));
    m_ConnectButton->SetDefault();
    row1->Add(m_ConnectButton);
    top->Add(row1, 0, wxALL | wxEXPAND, 2);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    row2->Add(new wxStaticText(this, wxID_ANY, _W_(30040), wxDefaultPosition, label, wxALIGN_RIGHT));
    m_PasswordField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(160, 32),
                                     wxTE_PASSWORD, wxGenericValidator(&m_Password));
    row2->Add(m_PasswordField);
    m_ShowPassword = new COnOffPassWD(this, m_PasswordField);
    row2->Add(m_ShowPassword);
    top->Add(row2, 0, wxALL | wxEXPAND, 2);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    row3->Add(new wxStaticText(this, wxID_ANY, _W_(30041), wxDefaultPosition, label, wxALIGN_RIGHT));
    m_EntryBox = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(288, 32), 0,
                                nullptr, wxCB_READONLY | wxCB_DROPDOWN);
    row3->Add(m_EntryBox);
    top->Add(row3, 0, wxALL | wxEXPAND, 4);

    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    m_AddButton = new wxButton(this, wxID_ANY, _W_(30042), wxDefaultPosition, label);
    row4->Add(m_AddButton);
    top->Add(row4, 0, wxALL | wxEXPAND, 4);

    SetSizerAndFit(top);

    m_ConnectButton->Bind(wxEVT_BUTTON, &ConnectPanel::OnBnClickedConnect, this);
    m_EntryBox->Bind(wxEVT_COMBOBOX, &ConnectPanel::OnCbnSelNameConnect, this);
    m_AddButton->Bind(wxEVT_BUTTON, &ConnectPanel::OnBnClickedAddServer, this);
    Bind(wxEVT_CHAR_HOOK, &ConnectPanel::OnKeyDown, this);
}

ConnectSheet* ConnectPanel::Sheet() const
{
    return dynamic_cast<ConnectSheet*>(wxGetTopLevelParent(const_cast<ConnectPanel*>(this)));
}

void ConnectPanel::SetActive()
{
    CConnectCFG& list = *m_Env.List;
    m_ConnectButton->Enable(m_State.ButtonEnabled(list.ServerCount()));

    m_EntryBox->Clear();
    for (int i = 0; i < list.ServerCount(); ++i)
        m_EntryBox->Append(toWxString(list.FindServer(i)->Name));

    m_Server = ConnectPageRules::ChooseEntry(list, m_Env.Args->Connection);
    if (m_Server == nullptr) {
        // The last entry was deleted: nothing of it stays on the page.
        m_Index = -1;
        FillUsers();
        MarkKey();
        return;
    }
    m_User = toWxString(ConnectPageRules::InitialUser(m_Env.Args->User, *m_Server));
    m_Password = m_Env.Args->PasswordGiven ? toWxString(m_Env.Args->Password) : wxString();
    m_Index = list.FindIndexServer(m_Server);
    m_EntryBox->SetSelection(m_Index);
    MarkKey();
    FillUsers();
    m_ShowPassword->SetGiven(false);
    TransferDataToWindow();
    // A password from the environment or the restart is never shown, only one typed here.
    m_ShowPassword->SetGiven(m_Env.Args->PasswordGiven && !m_Password.empty());

    if (m_Env.Args->PasswordGiven) {
        wxCommandEvent click(wxEVT_BUTTON, m_ConnectButton->GetId());
        OnBnClickedConnect(click);
    }
}

bool ConnectPanel::KillActive()
{
    if (m_State.IsConnecting())
        return false;
    const bool transferOk = Validate() && TransferDataFromWindow();
    return m_State.CanLeave(transferOk, m_Env.List->ServerCount());
}

void ConnectPanel::MarkKey()
{
    if (m_Server != nullptr && !m_Server->SystemKey.empty()) {
        m_PasswordField->SetBackgroundColour(wxColour(255, 255, 128));
        m_PasswordField->SetForegroundColour(*wxBLACK);
    } else {
        m_PasswordField->SetBackgroundColour(GetBackgroundColour());
        m_PasswordField->SetForegroundColour(GetForegroundColour());
    }
    m_PasswordField->Refresh();
}

void ConnectPanel::FillUsers()
{
    m_UserBox->Clear();
    if (m_Server == nullptr)
        return;
    for (const DBString& name : m_Server->ListUser)
        m_UserBox->Append(toWxString(name));
}

void ConnectPanel::OnCbnSelNameConnect(wxCommandEvent& /*event*/)
{
    const int selection = m_EntryBox->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    m_Index = selection;
    m_Server = m_Env.List->FindServer(m_Index);
    if (m_Server == nullptr)
        return;
    m_User = toWxString(m_Server->User);
    // The password stays as typed.
    m_Password = m_PasswordField->GetValue();
    MarkKey();
    FillUsers();
    m_Env.List->SetLastServerIndex(m_Index);
    m_Env.ListModified = true;
    TransferDataToWindow();
}

void ConnectPanel::OnBnClickedConnect(wxCommandEvent& /*event*/)
{
    switch (m_State.Button()) {
    case ConnectPageState::typAction::Start:
        StartConnect();
        break;
    case ConnectPageState::typAction::Cancel:
        CancelConnect();
        break;
    case ConnectPageState::typAction::None:
        break;
    }
}

void ConnectPanel::StartConnect()
{
    if (m_Server == nullptr)
        return;
    CConnectCFG& list = *m_Env.List;
    ConnectPageRules::ApplyCloudHost(*m_Server, m_Env.Args->CloudHost);
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (list.ServerCount() == 0)
        return;
    if (!m_Server->ConvertToIP())
        return;  // the list has shown and logged what failed
    if (m_User.empty()) {
        TavrMessageBox(_W_(30043), "Zandor", wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    const DBString user = toDBString(m_User);
    if (m_Env.Connector != nullptr)
        m_Env.Connector->SetConnectRequest(
            ConnectPageRules::BuildRequest(*m_Server, m_Index, user, toDBString(m_Password)));
    if (ConnectPageRules::RememberUser(*m_Server, user))
        m_Env.ListModified = true;
    m_Env.SaveListIfModified();

    // The last worker queued its result before it returned; let it finish returning.
    if (m_Worker.IsStart(false))
        m_Worker.Stop();
    m_Worker.Start(0, 0);
    m_State.Started();
    SetDisable();
    m_Spinner = 0;
    m_Timer.Start(500);
}

void ConnectPanel::CancelConnect()
{
    // The worker is not waited for here: it may itself be waiting for this thread (a
    // question or an error box of the connect). The cancel wakes whatever it waits on,
    // and its result event brings the page back to input.
    m_ConnectButton->Disable();
    if (m_Env.Connector != nullptr)
        m_Env.Connector->CancelConnect();
}

bool ConnectPanel::ConnectProc(void* page)
{
    auto* self = static_cast<ConnectPanel*>(page);
    const bool connected = self->m_Env.Connector != nullptr && self->m_Env.Connector->Connect(self);
    auto* result = new wxCommandEvent(TAVR_PANEL_CONNECT, -1);
    result->SetInt(connected ? 1 : 0);
    wxQueueEvent(self->GetEventHandler(), result);
    return true;
}

void ConnectPanel::PostTitle(const DBString& text)
{
    auto* event = new wxCommandEvent(TAVR_TITLE_CONNECT, -1);
    event->SetString(toWxString(text));
    wxQueueEvent(GetEventHandler(), event);
}

void ConnectPanel::PostRefused() { wxQueueEvent(GetEventHandler(), new wxCommandEvent(TAVR_CONNECT, -1)); }

void ConnectPanel::OnProgressTimer(wxTimerEvent& /*event*/)
{
    ConnectSheet* sheet = Sheet();
    if (sheet == nullptr)
        return;
    const DBString address = m_Env.Connector != nullptr ? m_Env.Connector->ServerAddressText() : DBString();
    sheet->SetTitle(toWxString(ConnectPageRules::ProgressTitle(address, m_Spinner)));
    ++m_Spinner;
}

void ConnectPanel::OnTitleConnect(wxCommandEvent& event)
{
    if (ConnectSheet* sheet = Sheet())
        sheet->SetTitle(event.GetString());
}

void ConnectPanel::OnPanelConnect(wxCommandEvent& event)
{
    m_Timer.Stop();
    if (m_State.Result(event.GetInt())) {
        if (ConnectSheet* sheet = Sheet())
            sheet->EndConnected();
        return;
    }
    SetEnable();
}

void ConnectPanel::OnConnect(wxCommandEvent& /*event*/)
{
    if (m_State.Refused() == ConnectPageState::typAction::Cancel)
        CancelConnect();
}

void ConnectPanel::SetDisable()
{
    m_ConnectButton->SetLabel(_W_(35001));
    m_ConnectButton->Enable();
    m_EntryBox->Disable();
    m_UserBox->Disable();
    m_PasswordField->Disable();
    m_ShowPassword->Disable();
    m_AddButton->Disable();
}

void ConnectPanel::SetEnable()
{
    m_ConnectButton->SetLabel(_W_(35002));
    m_ConnectButton->Enable();
    m_EntryBox->Enable();
    m_UserBox->Enable();
    m_PasswordField->Enable();
    m_ShowPassword->Enable();
    m_AddButton->Enable();
}

void ConnectPanel::OnKeyDown(wxKeyEvent& event)
{
    if (ConnectPageRules::IsEnterKey(event.GetKeyCode()) &&
        m_State.Enter() == ConnectPageState::typAction::Start) {
        wxCommandEvent click(wxEVT_BUTTON, m_ConnectButton->GetId());
        OnBnClickedConnect(click);
    }
    event.Skip();
}

void ConnectPanel::OnBnClickedAddServer(wxCommandEvent& /*event*/)
{
    ConnectSheet* sheet = Sheet();
    if (sheet == nullptr)
        return;
    CConnectCFG& list = *m_Env.List;
    try {
        m_Server = list.AddServer();
    } catch (const ErrorXML& e) {
        list.BadPutErr(e.m_Text, e.m_Code);
        return;
    }
    m_Index = list.FindIndexServer(m_Server);
    list.SetLastServerIndex(m_Index);
    m_Env.ListModified = true;
    sheet->SelectPage(1);
}
