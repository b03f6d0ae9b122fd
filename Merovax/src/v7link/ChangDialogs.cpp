/*
 * Runs a change on one unit, or on a list of units in turn, without blocking the window thread. In
 * the one-unit dialog Begin takes the fields and starts the worker, which reaches the window
 * through queued events and atomics; OnEndExecute then unlocks or ends the dialog. In a batch the
 * two threads alternate: Run queues a row number and sleeps until OnStartChange has seen that
 * unit's dialog end. The report functions feed both the dialog and the error log, and go on with
 * one when the other is absent.
 */
#include "v7link/ChangDialogs.h"

#include "strings/LURes.h"
#include "host/AppHost.h"
#include "host/MerovaxEvents.h"

#include "base/SysErrorText.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// ---- reports ---------------------------------------------------------------------------------

namespace ChangReport {

// A null text becomes an empty one on both sides, so a report without words clears the status
// line.
void Put(CChangDialog* dialog, const wchar_t* text)
{
    if (dialog != nullptr)
        dialog->PostStatus(text != nullptr ? wxString(text) : wxString());
    if (CErrLog* log = MerovaxBadLog())
        log->Put(text != nullptr ? text : L"", false);
}

void PutErr(CChangDialog* dialog, const wchar_t* text, int code)
{
    if (dialog != nullptr)
        dialog->PostStatus(toWxString(CBaseLog::CnvErr(text, code)));
    if (CErrLog* log = MerovaxBadLog())
        log->PutErr(text, code, false);
}

void PutSend(CChangDialog* dialog, const wchar_t* text, int code, const in6_addr& to, int port)
{
    // Built once, so the dialog and the log carry the same sentence; the log gets it as a second
    // entry after the raw function and code.
    const DBString shown = SendRefusedShown(to, port, code);
    if (dialog != nullptr)
        dialog->PostStatus(toWxString(shown));
    if (CErrLog* log = MerovaxBadLog()) {
        log->PutErr(text, code, false);
        log->Put(shown, false);
    }
}

void PutMes(CChangDialog* dialog, const wchar_t* text, const std::vector<unsigned char>& bytes)
{
    if (dialog != nullptr)
        dialog->PostStatus(text);
    if (CErrLog* log = MerovaxBadLog())
        log->PutMes(text, bytes.data(), static_cast<int>(bytes.size()));
}

void Packet(bool sent, const in6_addr& address, int port, const std::vector<unsigned char>& bytes)
{
    AppHost().LogV7(sent, address, port, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace ChangReport

// ---- one unit --------------------------------------------------------------------------------

CChangDialog::CChangDialog(wxWindow* parent, const wxString& title, bool autoStart, bool closeWhenDone,
                           const char* workerName)
    : wxDialog(parent, wxID_ANY, title),
      m_Worker(AppHost().Pool(), workerName, &CChangDialog::WorkItemFunc, this),
      m_AutoStart(autoStart),
      m_CloseWhenDone(closeWhenDone)
{
    m_Column = new wxBoxSizer(wxVERTICAL);
    Bind(TAVR_STATUS, &CChangDialog::OnStatus, this);
    Bind(TAVR_END_EXECUTE, &CChangDialog::OnEndExecute, this);
    Bind(TAVR_AVTO_START, &CChangDialog::OnAvtoStart, this);
    Bind(wxEVT_CLOSE_WINDOW, &CChangDialog::OnClose, this);
}

CChangDialog::~CChangDialog()
{
    // Nothing can close the dialog during a run; this returns at once.
    m_Worker.Stop();
}

void CChangDialog::AddControls(const wxString& actionLabel)
{
    m_Action = new wxButton(this, wxID_ANY, actionLabel);
    m_Action->SetDefault();
    m_Column->Add(m_Action, 0, wxEXPAND | wxALL, 4);
    // The height is fixed and the label does not resize itself, so a long cause of failure cannot
    // shift the buttons below it.
    m_StatusText = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 64),
                                    wxST_NO_AUTORESIZE);
    m_Column->Add(m_StatusText, 0, wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_Break = new wxButton(this, wxID_ANY, _W_(IDL_BREAK));
    m_Break->Enable(false);
    m_Cancel = new wxButton(this, wxID_ANY, _W_(IDL_CANCEL));
    buttons->AddStretchSpacer();
    buttons->Add(m_Break, 0, wxALL, 4);
    buttons->Add(m_Cancel, 0, wxALL, 4);
    m_Column->Add(buttons, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_Column, 1, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    m_Action->Bind(wxEVT_BUTTON, &CChangDialog::OnBnClickedUpdate, this);
    m_Break->Bind(wxEVT_BUTTON, &CChangDialog::OnBnClickedInnerBreak, this);
    m_Cancel->Bind(wxEVT_BUTTON, &CChangDialog::OnBnClickedInnerCancel, this);
    // The start is queued rather than called here, because Begin may call EndModal, which needs
    // the dialog to be shown modally first.
    if (m_AutoStart)
        QueueCommand(GetEventHandler(), TAVR_AVTO_START);
}

void CChangDialog::PostStatus(const wxString& text)
{
    auto* e = new wxCommandEvent(TAVR_STATUS, -1);
    // A string of its own: the event crosses threads.
    e->SetString(wxString(text.wc_str()));
    // The queue takes ownership of the event, so it is made with new and must not be touched after
    // this line.
    GetEventHandler()->QueueEvent(e);
}

void CChangDialog::OnStatus(wxCommandEvent& event)
{
    // The text is kept even before AddControls has made the label, so LastStatus works without
    // one.
    m_Status = event.GetString();
    if (m_StatusText == nullptr)
        return;
    m_StatusText->SetLabel(m_Status);
    // SetLabel drops the earlier line breaks, so the new text is wrapped each time, to 100 pixels
    // at least while the label is still narrow.
    m_StatusText->Wrap(std::max(m_StatusText->GetClientSize().GetWidth(), 100));
}

void CChangDialog::Begin()
{
    // Cleared before the fields are checked, so a refused check cannot leave the success of an
    // earlier run behind.
    m_Result = false;
    if (!getData())
    {
        if (m_CloseWhenDone)
            EndModal(wxID_NO);
        return;
    }
    // The action stays locked during the run: a second click would move new field values in while
    // the worker is using the old ones. m_Running is touched on the window thread only, so it
    // needs no atomic.
    m_Cancel->Enable(false);
    m_Action->Enable(false);
    m_Break->Enable(true);
    m_Running = true;
    m_Worker.Start(0, 0);
}

void CChangDialog::OnBnClickedUpdate(wxCommandEvent&)
{
    Begin();
}

void CChangDialog::OnAvtoStart(wxCommandEvent&)
{
    Begin();
}

// Runs on the worker. The outcome and the result are stored before the end event is queued, since
// OnEndExecute picks the end code from them. An already-so run counts as a success: only Failed
// gives a false result.
bool CChangDialog::WorkItemFunc(void* dialog)
{
    auto* d = static_cast<CChangDialog*>(dialog);
    d->PostStatus(_W_(IDL_REQUEST));
    const CChangRun::Outcome outcome = d->Work();
    d->m_Outcome = outcome;
    d->m_Result = outcome != CChangRun::Outcome::Failed;
    // The end in words: the engine's last report was its progress; an already-so or a failed
    // run has said so itself.
    if (outcome == CChangRun::Outcome::Done)
        d->PostStatus(_W_(IDL_CHANGE_DONE));
    QueueCommand(d->GetEventHandler(), TAVR_END_EXECUTE);
    return true;
}

void CChangDialog::OnEndExecute(wxCommandEvent&)
{
    m_Running = false;
    m_Cancel->Enable(true);
    m_Action->Enable(true);
    m_Break->Enable(false);
    if (!m_CloseWhenDone)
        return;
    // The worker has posted its last event; it is let go before the dialog ends.
    m_Worker.Stop();
    // Success wins over Break: a run that was broken but still came through ends with OK. Cancel
    // means broken and failed, No means failed by itself.
    EndModal(m_Result ? wxID_OK : (m_Broken ? wxID_CANCEL : wxID_NO));
}

// Sets a mark for the end code and locks the buttons. The worker is not told, so the run goes on
// to its own end, and OnEndExecute unlocks Cancel and the action.
void CChangDialog::OnBnClickedInnerBreak(wxCommandEvent&)
{
    m_Broken = true;
    m_Action->Enable(false);
    m_Break->Enable(false);
    m_Cancel->Enable(false);
}

void CChangDialog::OnBnClickedInnerCancel(wxCommandEvent&)
{
    if (m_Running)
        return;
    EndModal(wxID_CANCEL);
}

void CChangDialog::OnClose(wxCloseEvent& event)
{
    // A run ends by itself within the engine's deadline; until then the dialog stays.
    if (m_Running && event.CanVeto())
    {
        event.Veto();
        return;
    }
    // EndModal is valid only for a modal dialog. The event is not skipped, so a modeless one has
    // to be destroyed here.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Destroy();
}

// ---- batches ---------------------------------------------------------------------------------

CBatchList::CBatchList(CBatchDialog* owner, int height)
    : wxListCtrl(owner, wxID_ANY, wxDefaultPosition, wxSize(484, height),
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_Owner(owner)
{
    InsertColumn(0, _W_(IDL_IDENT_COLUMN), wxLIST_FORMAT_LEFT, 80);
    InsertColumn(1, wxEmptyString, wxLIST_FORMAT_LEFT, 400);
    Bind(TAVR_STATUS, &CBatchList::OnStatus, this);
}

// Rows follow the order of the owner's units, so a row number is also the unit's index; OnStatus
// and OnStartChange rely on that.
void CBatchList::Fill()
{
    DeleteAllItems();
    long i = 0;
    for (const CLUForCfg& u : m_Owner->Units())
    {
        InsertItem(i, wxString::Format("%d", u.m_Node));
        SetItemData(i, i);
        ++i;
    }
}

// The event carries only the row number. The text and the status are read from the unit, which
// OnStartChange fills on this same thread before it queues the event.
void CBatchList::OnStatus(wxCommandEvent& event)
{
    const int i = event.GetInt();
    if (i < 0 || static_cast<std::size_t>(i) >= m_Owner->Units().size())
        return;
    const CLUForCfg& u = m_Owner->Units()[static_cast<std::size_t>(i)];
    SetItem(i, 1, u.m_Result);
    wxColour colour;
    if (!Colour(u.m_Status, colour))
        return;
    SetItemBackgroundColour(i, colour);
    // The backgrounds are pale, so the text is set to black to stay readable under a dark theme.
    SetItemTextColour(i, *wxBLACK);
}

bool CBatchList::Colour(int status, wxColour& colour)
{
    switch (status)
    {
    case 1:
        colour = wxColour(192, 255, 192);
        return true;
    case 2:
        colour = wxColour(255, 192, 192);
        return true;
    case 3:
        colour = wxColour(208, 224, 255);
        return true;
    default:
        return false;
    }
}

// The end code is looked at first: No or Cancel gives 2 whatever the outcome says. With OK,
// AlreadySo gives 3 and any other outcome 1.
int CBatchList::StatusOf(int endCode, CChangRun::Outcome outcome)
{
    if (endCode != wxID_OK)
        return 2;
    return outcome == CChangRun::Outcome::AlreadySo ? 3 : 1;
}

// The title's number, 10293, is IDS_TAB_LU in MerovaxRes.h.
CBatchDialog::CBatchDialog(wxWindow* parent, std::vector<CLUForCfg> units, const char* threadName,
                           int listHeight)
    : wxDialog(parent, wxID_ANY, _W_(10293), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX),
      m_Thread(AppHost().Pool(), threadName, &CBatchDialog::Cfg, this),
      m_Units(std::move(units))
{
    // Sorted before the list is filled, because rows and units share their index. Units with equal
    // nodes keep the order they were given in.
    std::stable_sort(m_Units.begin(), m_Units.end(),
                     [](const CLUForCfg& a, const CLUForCfg& b) { return a.m_Node < b.m_Node; });
    m_List = new CBatchList(this, listHeight);
    m_List->Fill();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_List, 1, wxEXPAND | wxALL, 2);
    SetSizerAndFit(top);
    Bind(wxEVT_CLOSE_WINDOW, &CBatchDialog::OnClose, this);
    Bind(TAVR_START_CHARGE_LINK, &CBatchDialog::OnStartChange, this);
    Bind(wxEVT_INIT_DIALOG, &CBatchDialog::OnInitDialog, this);
}

CBatchDialog::~CBatchDialog()
{
    Release();
}

// Called by OnClose and again by the destructor. m_Stop is set before the wake-up, so the woken
// worker leaves its loop instead of asking for the next unit.
void CBatchDialog::Release()
{
    m_Stop = true;
    {
        std::lock_guard lk(m_Mutex);
        m_Finished = true;
    }
    m_Cond.notify_all();
    m_Thread.Stop();
    m_Running = false;
}

void CBatchDialog::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    m_Stop = false;
    m_Running = true;
    m_Thread.Start(0, 0);
}

bool CBatchDialog::Cfg(void* dialog)
{
    static_cast<CBatchDialog*>(dialog)->Run();
    return true;
}

void CBatchDialog::Run()
{
    // The thread reads only the number of units, which stays fixed after construction; their
    // contents belong to the window thread.
    for (std::size_t i = 0; i < m_Units.size() && !m_Stop; ++i)
    {
        {
            std::lock_guard lk(m_Mutex);
            // Cleared before the event is queued. Done afterwards, it could wipe out the mark of a
            // unit that had already ended, and the wait would not return.
            m_Finished = false;
        }
        auto* e = new wxCommandEvent(TAVR_START_CHARGE_LINK, -1);
        e->SetInt(static_cast<int>(i));
        GetEventHandler()->QueueEvent(e);
        std::unique_lock lk(m_Mutex);
        m_Cond.wait(lk, [this] { return m_Finished.load(); });
    }
    m_Running = false;
}

void CBatchDialog::OnStartChange(wxCommandEvent& event)
{
    const int i = event.GetInt();
    if (m_Stop || i < 0 || static_cast<std::size_t>(i) >= m_Units.size())
        return;
    CLUForCfg& u = m_Units[static_cast<std::size_t>(i)];
    wxString status;
    CChangRun::Outcome outcome = CChangRun::Outcome::Failed;
    // Blocks in the unit's own dialog while the batch thread sleeps. Row 0, the lowest node, gets
    // false and waits for the operator; later rows get true.
    const int result = RunUnit(u, i > 0, status, outcome);
    u.m_Status = CBatchList::StatusOf(result, outcome);
    u.m_Result = status;
    auto* e = new wxCommandEvent(TAVR_STATUS, -1);
    e->SetInt(i);
    m_List->GetEventHandler()->QueueEvent(e);
    // Set before the thread is woken, so its loop sees the stop. A failed unit (No) does not stop
    // the batch; the next one follows.
    if (result == wxID_CANCEL)
        m_Stop = true;
    {
        std::lock_guard lk(m_Mutex);
        m_Finished = true;
    }
    m_Cond.notify_all();
}

// The end code is OK however the units fared; their results are read through Units().
void CBatchDialog::OnClose(wxCloseEvent&)
{
    Release();
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
