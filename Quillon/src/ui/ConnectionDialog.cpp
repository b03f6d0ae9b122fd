/*
 * Runs the log-in dialog: it edits the list of connections held by the core, tries the chosen one
 * on a worker thread and opens the main window on success. OnConnectBtnClicked stores the choice,
 * copies the job into members and starts the worker. ConnectionFunc touches no control; it queues
 * CONNECTION_TITLE and CONNECTION_END, which are handled on the dialog's thread. Meanwhile the
 * timer moves the gauge, shows the current step and breaks the connect off at its time limit.
 * m_Connecting is true from the start until the end event and guards against a second start and
 * against closing.
 */
#include "ui/ConnectionDialog.h"

#include "core/QuillonCore.h"
#include "QuillonStrings.h"
#include "ui/ConnectRules.h"
#include "ui/ConnectionParamsDialog.h"
#include "ui/MainFrame.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <filesystem>

// Both events go from the worker to the dialog: CONNECTION_END carries 1 or 0 as its int,
// CONNECTION_TITLE the attempt's title as its string.
wxDEFINE_EVENT(CONNECTION_END, wxCommandEvent);
wxDEFINE_EVENT(CONNECTION_TITLE, wxCommandEvent);

namespace {

QuillonCore& Core()
{
    return QuillonCore::Get();
}

// Loading and saving share this path; OnInitDialog creates its folder.
std::string ListFile()
{
    return QuillonCore::GetPath(QuillonCore::pathConsoleEtc) + "ConnectionList.xml";
}

// An error without text is not logged.
void LogError(const ErrorXML& e)
{
    if (!e.m_Text.empty())
        Core().m_Log.PutErr(e.m_Text.c_str(), e.m_Code);
}

}  // namespace

// The worker object is made here but starts only in OnConnectBtnClicked. The validators tie the
// user and password fields to m_User and m_Password, so these are exchanged only by
// TransferDataToWindow and TransferDataFromWindow.
ConnectionDialog::ConnectionDialog()
    : wxDialog(nullptr, wxID_ANY, _W_(3235)), m_Timer(this, s_TimerId),
      m_Worker(std::make_unique<Thread>(&Core().m_Pool, "ConnectionDialog::ConnectionFunc",
                                        &ConnectionDialog::ConnectionFunc, this))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 3, 0, 0);
    grid->AddGrowableCol(1, 1);
    grid->Add(new wxStaticText(this, wxID_ANY, _W_(3221)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_UserField = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr, 0,
                                 wxGenericValidator(&m_User));
    grid->Add(m_UserField, 1, wxEXPAND | wxALL, 4);
    m_Connect = new wxButton(this, wxID_ANY, _W_(3216), wxDefaultPosition, wxDefaultSize);
    m_Connect->SetDefault();
    grid->Add(m_Connect, 0, wxEXPAND | wxALL, 4);
    grid->Add(new wxStaticText(this, wxID_ANY, _W_(3222)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_PasswordField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                     wxGenericValidator(&m_Password));
    grid->Add(m_PasswordField, 1, wxEXPAND | wxALL, 4);
    // The range of 16 matches OnTimerTick, which runs the value from 0 to 16 and round again.
    m_Progress = new wxGauge(this, wxID_ANY, 16, wxDefaultPosition, wxSize(100, -1), wxGA_HORIZONTAL);
    grid->Add(m_Progress, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    top->Add(grid, 0, wxEXPAND | wxALL, 4);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(3224));
    // The controls inside the box are children of the static box itself, as wxStaticBoxSizer
    // expects, not of the dialog.
    wxWindow* bp = box->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(bp, wxID_ANY, _W_(3216)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    // Read-only, so the user can pick a listed name but not type one.
    m_List = new wxComboBox(bp, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    row->Add(m_List, 1, wxEXPAND | wxALL, 4);
    box->Add(row, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_New = new wxButton(bp, wxID_ANY, _W_(3225));
    m_Update = new wxButton(bp, wxID_ANY, _W_(3226));
    m_Delete = new wxButton(bp, wxID_ANY, _W_(3227));
    buttons->Add(m_New, 1, wxALL, 4);
    buttons->Add(m_Update, 1, wxALL, 4);
    buttons->Add(m_Delete, 1, wxALL, 4);
    box->Add(buttons, 0, wxEXPAND);
    top->Add(box, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    Bind(wxEVT_TIMER, &ConnectionDialog::OnTimerTick, this, s_TimerId);
    Bind(wxEVT_INIT_DIALOG, &ConnectionDialog::OnInitDialog, this);
    Bind(CONNECTION_END, &ConnectionDialog::OnConnectingEnd, this);
    Bind(CONNECTION_TITLE, &ConnectionDialog::OnTitle, this);
    Bind(wxEVT_CLOSE_WINDOW, &ConnectionDialog::OnClose, this);
    m_List->Bind(wxEVT_COMBOBOX, &ConnectionDialog::OnConnectionSelectionChanged, this);
    m_Connect->Bind(wxEVT_BUTTON, &ConnectionDialog::OnConnectBtnClicked, this);
    m_New->Bind(wxEVT_BUTTON, &ConnectionDialog::OnNewConnectBtnClicked, this);
    m_Update->Bind(wxEVT_BUTTON, &ConnectionDialog::OnUpdConnectBtnClicked, this);
    m_Delete->Bind(wxEVT_BUTTON, &ConnectionDialog::OnDelConnectBtnClicked, this);
}

ConnectionDialog::~ConnectionDialog()
{
    // Stopped first, so that no tick reaches a dialog being taken down.
    m_Timer.Stop();
    // Never reached while an attempt runs (closing is refused then); a worker that ended
    // has left the pool already.
    m_Worker->Stop();
}

// Null when no entry has the name; the callers test for it before using the result.
CServerCFG* ConnectionDialog::FindName(const wxString& name) const
{
    return Core().m_Connects.FindServer(toDBString(name));
}

// Works on the core's shared list, which is why it can be const. Only marked entries are
// rewritten. The callers keep it inside their try blocks for ErrorXML.
void ConnectionDialog::ClearDefault() const
{
    for (auto& c : Core().m_Connects.m_Child) {
        auto* e = static_cast<CServerCFG*>(c.get());
        if (e->LastConnect) {
            e->LastConnect = false;
            e->XMLUpdate();
        }
    }
}

void ConnectionDialog::OnInitDialog(wxInitDialogEvent& event)
{
    wxDialog::OnInitDialog(event);
    m_Progress->SetRange(16);
    CConnectCFG& list = Core().m_Connects;
    try {
        std::error_code ec;
        // The form with an error code does not throw: a folder that cannot be made does not stop
        // the dialog from opening.
        std::filesystem::create_directories(QuillonCore::GetPath(QuillonCore::pathConsoleEtc), ec);
        // A load that throws is not reported: XMLCreate takes its place. The outer catch logs an
        // ErrorXML from XMLCreate or the steps after it.
        try {
            list.XMLLoadFile(ListFile());
        } catch (const ErrorXML&) {
            list.XMLCreate();
        }
        // Must come before SetList, which picks the selection by m_ConnectionName.
        if (CServerCFG* last = list.LastServer()) {
            m_User = toWxString(last->User);
            m_ConnectionName = toWxString(last->Name);
        }
        if (list.m_Child.empty()) {
            m_Update->Disable();
            m_Delete->Disable();
        }
        SetList();
    } catch (const ErrorXML& e) {
        LogError(e);
    }
    Centre();
    Fit();
}

// Rebuilds the control from the core's list and is called after each change to it. Names are
// appended in the order of m_Child, so the index from ChooseIndex is also the index in the
// control; sorting the control would break that.
void ConnectionDialog::SetList()
{
    CConnectCFG& list = Core().m_Connects;
    m_List->Clear();
    for (auto& c : list.m_Child)
        m_List->Append(toWxString(static_cast<CServerCFG*>(c.get())->Name));
    const int chosen = ConnectRules::ChooseIndex(list, toDBString(m_ConnectionName));
    const bool any = !list.m_Child.empty();
    m_Update->Enable(any);
    m_Delete->Enable(any);
    if (m_List->GetCount() > 0) {
        // When neither the name nor a mark matches, the first entry is selected. The name is then
        // read back, so m_ConnectionName agrees with what is shown.
        m_List->SetSelection(chosen >= 0 ? chosen : 0);
        m_ConnectionName = m_List->GetStringSelection();
    } else {
        m_ConnectionName.clear();
    }
    SetConnectionParams();
    // Comes after SetConnectionParams, so that the validators write the user it has just chosen
    // into the field.
    TransferDataToWindow();
}

void ConnectionDialog::SetConnectionParams()
{
    CServerCFG* e = FindName(m_ConnectionName);
    m_UserField->Clear();
    // ChangeValue, unlike SetValue, sends no text event.
    m_UserField->ChangeValue(wxEmptyString);
    if (e == nullptr)
        return;
    // With ListUser ann and bob and User bob, both are offered and bob stands in the field.
    if (!e->User.empty()) {
        m_User = toWxString(e->User);
        for (const DBString& u : e->ListUser)
            m_UserField->Append(toWxString(u));
        m_UserField->ChangeValue(m_User);
    }
}

void ConnectionDialog::OnConnectionSelectionChanged(wxCommandEvent& event)
{
    if (m_List->GetSelection() != wxNOT_FOUND) {
        m_ConnectionName = m_List->GetStringSelection();
        SetConnectionParams();
    }
    // Lets other handlers of the selection event run as well.
    event.Skip();
}

void ConnectionDialog::OnNewConnectBtnClicked(wxCommandEvent&)
{
    // Takes over what has been typed: SetList writes the members back into the fields, and a
    // password not read first would be lost.
    if (!TransferDataFromWindow())
        return;
    CConnectCFG& list = Core().m_Connects;
    // Owned here until it joins the list, so cancelling the dialog simply destroys it. It gets the
    // list as its parent although it is not among the children yet.
    auto entry = std::make_unique<CServerCFG>(&list);
    // A new entry starts with every flag clear, direct database access included (an entry
    // read without the attribute is the one that means transit).
    entry->SQLIsTransit = false;
    {
        ConnectionParamsDialog params(entry.get(), false, nullptr);
        if (params.ShowModal() != wxID_OK)
            return;
    }
    try {
        // The old mark goes before the new entry is added, which leaves the new one as the only
        // marked entry.
        ClearDefault();
        entry->LastConnect = true;
        // The raw pointer is taken before the move, since entry is null after it.
        CServerCFG* e = entry.get();
        list.m_Child.push_back(std::move(entry));
        e->XMLAdd();
        SetList();
    } catch (const ErrorXML& e) {
        LogError(e);
    }
}

void ConnectionDialog::OnUpdConnectBtnClicked(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    CServerCFG* e = FindName(m_ConnectionName);
    if (e == nullptr) {
        TavrMessageBox(_W_(3170), "Quillon", wxOK | wxCENTRE);
        return;
    }
    {
        // The dialog works on the list's own entry, not on a copy.
        ConnectionParamsDialog params(e, true, nullptr);
        if (params.ShowModal() != wxID_OK)
            return;
    }
    try {
        // The mark is set before SetList for a reason: after a rename m_ConnectionName still holds
        // the old name, and if no entry has it, ChooseIndex falls back to the marked one, which is
        // this entry.
        if (!e->LastConnect) {
            ClearDefault();
            e->LastConnect = true;
        }
        e->XMLUpdate();
        SetList();
    } catch (const ErrorXML& err) {
        LogError(err);
    }
}

void ConnectionDialog::OnDelConnectBtnClicked(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    const wxString question = _W_(3171) + m_ConnectionName + "?";
    if (TavrMessageBoxLabels(question, "Quillon", wxYES_NO | wxCENTRE, this, _W_(3258), _W_(3257), _W_(3220)) != wxYES)
        return;
    CServerCFG* e = FindName(m_ConnectionName);
    if (e == nullptr) {
        TavrMessageBox(_W_(3170), "Quillon", wxOK | wxCENTRE);
        return;
    }
    CConnectCFG& list = Core().m_Connects;
    try {
        // Read before the removal, because e must not be used once it has left the list.
        const bool wasLast = e->LastConnect;
        e->XMLRemove();
        list.m_Child.Remove(e);
        // The mark passes to the first entry. Deleting B from A, B (marked), C marks A, and
        // SetList then selects A, as the name B is no longer found.
        if (wasLast && !list.m_Child.empty()) {
            list.SetLastServerIndex(0);
            list.XMLUpdateAll();
        }
        SetList();
    } catch (const ErrorXML& err) {
        LogError(err);
    }
}

void ConnectionDialog::OnConnectBtnClicked(wxCommandEvent&)
{
    // The first test keeps a second click from starting the worker again; the second brings the
    // typed user and password into the members.
    if (m_Connecting || !TransferDataFromWindow())
        return;
    CServerCFG* e = FindName(m_ConnectionName);
    if (e == nullptr) {
        TavrMessageBox(_W_(3170), "Quillon", wxOK | wxCENTRE);
        return;
    }
    QuillonCore& core = Core();
    try {
        if (!e->LastConnect) {
            ClearDefault();
            e->LastConnect = true;
            e->XMLUpdate();
        }
        // The core takes the database settings from the entry before the connect starts.
        // OnConnectingEnd builds the main title from the same m_Transit and m_SQLServer.
        core.m_SQLServer = e->SQLServer;
        core.m_SQLUser = e->SQLUser;
        core.m_SQLPassword = e->SQLPassword;
        core.m_Transit = e->SQLIsTransit;
        core.m_PostgreSQL = true;
        // The user joins the entry before XMLUpdate, and the list is updated before XMLSaveFile,
        // so the file gets this log-in's choice. That happens before the connect and whether or
        // not it succeeds.
        ConnectRules::RememberUser(*e, toDBString(m_User));
        e->XMLUpdate();
        core.m_Connects.XMLUpdate();
    } catch (const ErrorXML& err) {
        // Nothing has been started or disabled yet, so returning leaves the dialog ready for
        // another try.
        core.m_ErrorLog.PutErr(err.m_Text.c_str(), err.m_Code, true);
        return;
    }
    try {
        core.m_Connects.XMLSaveFile(ListFile());
    } catch (const ErrorXML& err) {
        // The list only remembers the choice: a full disk or a folder that cannot be
        // written keeps the old list on disk, is told with its reason, and the connect goes on.
        core.m_ErrorLog.PutErr((err.m_Text + L"\n" + _S_(IDS_LIST_NOT_SAVED_GOES_ON)).c_str(), err.m_Code, true);
    }
    // Apart from blocking a second start, this keeps the entry in place: the worker reads it
    // through m_Entry, and changing or deleting it meanwhile would pull it from under the attempt.
    m_Connect->Disable();
    m_New->Disable();
    m_Update->Disable();
    m_Delete->Disable();
    m_Timer.Start(s_TickMs, wxTIMER_CONTINUOUS);
    m_LogPrefix = _S_(3209) + toDBString(m_ConnectionName) + L"/" + toDBString(m_User) + L"/";
    core.m_Log.Put(m_LogPrefix + _S_(3211), false);
    SetTitle(_W_(3216));
    m_Entry = e;
    // The worker gets copies because the connection list stays enabled: choosing another entry
    // during the attempt rewrites m_ConnectionName and m_User.
    m_JobUser = toDBString(m_User);
    m_JobPassword = toDBString(m_Password);
    m_JobName = toDBString(m_ConnectionName);
    m_Bound.Start();
    // The steps are named once the attempt's own title (the address it tries) has come:
    // a step the worker reached before its title was handled would otherwise stand in the
    // title without the address.
    m_AttemptTitle.clear();
    m_ShownStep = -1;
    // Cleared before the worker starts; a flag left set would make every attempt fail at once
    // without connecting.
    core.m_Cloud.m_ConnectExpired = false;
    core.ResumeRequests();
    m_Connecting = true;
    m_Worker->Start(0, 0);
}

// Runs on the worker thread and gets the dialog as its argument. It reads only the job members set
// before the start and reports through queued events, since wx controls belong to the main thread.
bool ConnectionDialog::ConnectionFunc(void* arg)
{
    auto* self = static_cast<ConnectionDialog*>(arg);
    QuillonCore& core = Core();
    const bool ok = ConnectRules::RunAttempts(
        *self->m_Entry, self->m_JobUser, self->m_JobName, self->m_LogPrefix,
        [&](int index) {
            // Out of time: the addresses left are not tried.
            if (core.m_Cloud.m_ConnectExpired)
                return false;
            return core.m_Cloud.Connect(index, self->m_JobUser, self->m_JobPassword, self->m_JobName);
        },
        [self](const DBString& title) {
            auto* ev = new wxCommandEvent(CONNECTION_TITLE);
            // Clone makes a deep copy, so the two threads do not share the string's data.
            ev->SetString(toWxString(title).Clone());
            wxQueueEvent(self, ev);
        },
        [&core](const DBString& line) { core.m_Log.Put(line, false); });
    // Queued last, after all titles, so the dialog sees the end when nothing more will follow.
    // wxQueueEvent takes ownership of the event, hence no delete.
    auto* end = new wxCommandEvent(CONNECTION_END, 0);
    end->SetInt(ok ? 1 : 0);
    wxQueueEvent(self, end);
    return true;
}

void ConnectionDialog::OnTitle(wxCommandEvent& event)
{
    m_AttemptTitle = event.GetString();
    // Forgetting the shown step makes ShowStep set the title again even if the new attempt is at
    // the same step as the last one.
    m_ShownStep = -1;
    ShowStep();
}

// Called on every tick and on each new title; it changes the window title only when the step has
// moved, which avoids needless repainting.
void ConnectionDialog::ShowStep()
{
    if (m_AttemptTitle.empty())
        return;
    const int step = Core().m_Cloud.m_ConnectStep;
    if (step == m_ShownStep)
        return;
    m_ShownStep = step;
    SetTitle(ConnectRules::StepTitle(m_AttemptTitle, step));
}

void ConnectionDialog::OnTimerTick(wxTimerEvent& event)
{
    if (event.GetId() != s_TimerId)
        return;
    // Counts 0 to 16 and starts over, so the gauge shows activity rather than progress.
    if (++m_Tick >= 17)
        m_Tick = 0;
    m_Progress->SetValue(m_Tick);
    if (!m_Connecting)
        return;
    ShowStep();
    // True on one tick only, so the break below is done once for each connect.
    if (m_Bound.Tick(s_TickMs)) {
        // Every wait of the attempt ends now (a Disp request within its own limit); the
        // end of the attempt tells why.
        Cloud& cloud = Core().m_Cloud;
        // Noted before the flag is raised: once its waits are broken, the worker may change the
        // step, and the message would name the wrong one.
        m_ExpiredStep = cloud.m_ConnectStep;
        cloud.m_ConnectExpired = true;
        // The database's connects too: a server that takes them and never answers holds each
        // for its login timeout.
        Core().BreakRequests();
    }
}

// Returns the dialog to its idle state after a failed connect. Update and Delete come back only if
// the list has entries.
void ConnectionDialog::Choosing()
{
    m_Tick = 0;
    m_Timer.Stop();
    m_Progress->SetValue(0);
    m_Connect->Enable();
    m_New->Enable();
    const bool any = !Core().m_Connects.m_Child.empty();
    m_Update->Enable(any);
    m_Delete->Enable(any);
}

void ConnectionDialog::OnConnectingEnd(wxCommandEvent& event)
{
    // The end event is the worker's last report, so little is left to wait for here.
    m_Worker->Stop();
    m_Connecting = false;
    QuillonCore& core = Core();
    // Reads and clears the flag in one step. It matters only for a failed connect: one that
    // succeeded just as the time ran out still opens the main window.
    const bool expired = core.m_Cloud.m_ConnectExpired.exchange(false);
    // Lifts the break set in OnTimerTick, so that requests work again for the main window or the
    // next attempt.
    core.ResumeRequests();
    if (event.GetInt() != 1) {
        Choosing();
        if (expired) {
            const wxString text = ConnectRules::ExpiredText(m_ExpiredStep, m_Bound.LimitMs());
            core.m_Log.Put(m_LogPrefix + toDBString(text), false);
            SetTitle(_W_(3235));
            TavrMessageBox(text, "Quillon", wxOK | wxICON_WARNING | wxCENTRE, this);
        }
        return;
    }
    m_Timer.Stop();
    m_Frame = new MainFrame("Quillon");
    m_Frame->Show();
    // The name and user come from the cloud object, not from the dialog's fields, which may have
    // changed during the connect.
    m_Frame->SetTitle(ConnectRules::MainTitle(core.m_Cloud.m_ServerName, core.m_Cloud.m_Login, core.m_Transit,
                                              core.m_SQLServer));
    m_Frame->StartKeepAlive();
    EndModal(wxID_OK);
}

void ConnectionDialog::OnClose(wxCloseEvent& event)
{
    // The worker reports to this dialog: it stays until the attempt has ended.
    if (m_Connecting && event.CanVeto()) {
        event.Veto();
        TavrMessageBox(_W_(IDS_CONNECT_RUNNING), "Quillon", wxOK | wxICON_INFORMATION | wxCENTRE, this);
        return;
    }
    // Passes the close on to wxDialog's own handling.
    event.Skip();
}
