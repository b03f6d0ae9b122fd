/*
 * Runs the link editor over a slot's VUV links one after another. Prepare fetches the slot's
 * configuration and builds the records, then a worker thread posts one request per record and
 * sleeps until the window thread has shown the editor and set m_Finished. The window thread stores
 * each result in its record and posts a status event that colours the row. Cancelling an editor or
 * closing the dialog sets m_Stop, which ends the run.
 */
#include "network/InnerBatchLinkVUV.h"

#include "server/CfgPort.h"
#include "server/SaveCheck.h"
#include "network/DispAdrEth.h"
#include "strings/DrvRes.h"
#include "host/AppHost.h"
#include "network/DispCfg.h"
#include "host/MerovaxEvents.h"

#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/sizer.h>

#include <algorithm>
#include <cstdio>

// ---- the list --------------------------------------------------------------------------------

CListVUV::CListVUV(InnerBatchLinkVUV* owner)
    : wxListCtrl(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES),
      m_pOwner(owner)
{
    InsertColumn(0, _W_(IDD_ADDR), wxLIST_FORMAT_LEFT, 50);
    InsertColumn(1, _W_(IDD_NOTE), wxLIST_FORMAT_LEFT, 100);
    InsertColumn(2, wxEmptyString, wxLIST_FORMAT_LEFT, 220);
    Bind(TAVR_STATUS, &CListVUV::OnStatus, this);
}

void CListVUV::Init()
{
    DeleteAllItems();
    long i = 0;
    for (const VUVForCfg& r : m_pOwner->m_Records)
    {
        // Row and record share one index, which the status events rely on; the records must not be
        // reordered after this.
        InsertItem(i, wxString::Format("%d:%d", r.m_pLink->m_UM, r.m_pLink->m_Slot));
        SetItem(i, 1, toWxString(r.m_pLink->m_Note));
        ++i;
    }
}

void CListVUV::OnStatus(wxCommandEvent& event)
{
    const int i = event.GetInt();
    if (i < 0 || static_cast<std::size_t>(i) >= m_pOwner->m_Records.size())
        return;
    const VUVForCfg& r = m_pOwner->m_Records[static_cast<std::size_t>(i)];
    SetItem(i, 2, r.m_Status);
    if (r.m_Result == 0)
        return;
    // Result 1 (OK) turns the row green and any other non-zero result red; 0 means not yet run and
    // leaves the colours alone.
    SetItemBackgroundColour(i, r.m_Result == 1 ? wxColour(192, 255, 192) : wxColour(255, 192, 192));
    SetItemTextColour(i, *wxBLACK);
}

// ---- the log driver --------------------------------------------------------------------------

void InnerBatchLinkVUV::CDispLLC::PutLog(const wchar_t* text, bool show)
{
    // Lines not meant to be shown are dropped, not logged.
    if (show)
        if (CErrLog* log = MerovaxBadLog())
            log->PutErr(text, 0, true);
}

void InnerBatchLinkVUV::CDispLLC::PutLogErr(const wchar_t* text, int code, bool)
{
    if (CErrLog* log = MerovaxBadLog())
        log->PutErr(text, code, true);
}

// ---- the dialog ------------------------------------------------------------------------------

InnerBatchLinkVUV::InnerBatchLinkVUV(wxWindow* parent, CSlot* slot, InnerLinkVUV::mode m)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_Worker(AppHost().Pool(), "InnerBatchLinkVUV::Cfg", &Cfg, this), m_pSlot(slot), m_Mode(m)
{
    const CPult* p = slot->Pult();
    SetTitle(_W_(IDD_BATCH) + wxString::Format(" %d:%d:%d", p != nullptr ? p->m_Number : 0, slot->m_pUM->m_Number,
                                                 slot->m_Number));
    m_pList = new CListVUV(this);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pList, 1, wxALL | wxEXPAND, 2);
    SetSizer(top);
    SetSize(wxSize(420, 320));
    Bind(wxEVT_CLOSE_WINDOW, &InnerBatchLinkVUV::OnClose, this);
    Bind(TAVR_START_CHARGE_LINK, &InnerBatchLinkVUV::OnStartChangeLink, this);
    Bind(wxEVT_INIT_DIALOG, &InnerBatchLinkVUV::OnInitDialog, this);
}

InnerBatchLinkVUV::~InnerBatchLinkVUV()
{
    Release();
}

void InnerBatchLinkVUV::Release()
{
    // The worker may wait for an editor that will never run: it is let go, then waited for.
    m_Stop = true;
    {
        std::lock_guard lk(m_Mutex);
        m_Finished = true;
    }
    m_Cond.notify_all();
    m_Worker.Stop();
    m_Running = false;
}

bool InnerBatchLinkVUV::Prepare()
{
    CAppHost& app = AppHost();
    try
    {
        const CPult* p = m_pSlot->Pult();
        char query[96];
        std::snprintf(query, sizeof query, "net=%d&um=%d&slot=%d", p != nullptr ? p->m_Number : 0,
                      m_pSlot->m_pUM->m_Number, m_pSlot->m_Number);
        std::string answer;
        CCfgPort port(app.CfgTarget());
        if (!port.SendRequestGET("GetConfigSlot", answer, query))
            throw ErrorText(toDBString(WithCfgWhy(_W_(IDD_ERR_GET_SLOT), port)));
        app.BadLog()->Put(L"GetConfigSlot:", false);
        app.BadLog()->PutUtf8(CCfgPort::MaskSecrets(answer));
        m_Config.Load(m_pSlot->m_pUM->m_Number, m_pSlot->m_Number, answer.c_str());
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    m_Records.clear();
    // Links numbered 0 and disabled ones get no row. The records keep bare pointers into m_Config,
    // so loading it again makes them invalid until they are rebuilt.
    for (auto& l : m_Config.m_pSlot->m_TabLinkVUV)
    {
        if (l->m_Number == 0)
            continue;
        const auto* b = dynamic_cast<const CMParamVUV*>(l->m_pParam.get());
        if (b != nullptr && b->Disable)
            continue;
        m_Records.push_back({l.get(), wxString(), 0});
    }
    // Sorted by unit alone; the order of links within one unit is not fixed.
    std::sort(m_Records.begin(), m_Records.end(),
              [](const VUVForCfg& a, const VUVForCfg& b) { return a.m_pLink->m_UM < b.m_pLink->m_UM; });
    m_pList->Init();
    return true;
}

void InnerBatchLinkVUV::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    if (!m_AutoRun)
        return;
    if (!Prepare())
    {
        if (IsModal())
            EndModal(wxID_CANCEL);
        return;
    }
    // Both flags are set before the start, because Run tests m_Stop and clears m_Running itself
    // when it ends.
    m_Stop = false;
    m_Running = true;
    m_Worker.Start(0, 0);
}

bool InnerBatchLinkVUV::Cfg(void* dialog)
{
    static_cast<InnerBatchLinkVUV*>(dialog)->Run();
    return true;
}

void InnerBatchLinkVUV::Run()
{
    m_Continue = false;
    for (std::size_t i = 0; i < m_Records.size() && !m_Stop; ++i)
    {
        const CLinkVUV* l = m_Records[i].m_pLink;
        if (l == nullptr || l->m_Number <= 0)
            continue;
        {
            // Cleared before the request is queued: otherwise the true left by the previous link
            // would end the wait at once, or a quick answer would be erased.
            std::lock_guard lk(m_Mutex);
            m_Finished = false;
        }
        auto* e = new wxCommandEvent(TAVR_START_CHARGE_LINK, -1);
        e->SetInt(static_cast<int>(i));
        // Windows may be opened only in the window thread, so the request is queued, and the event
        // object then belongs to the queue. Being a command event, it travels from the list up to
        // the dialog, where its handler is bound.
        m_pList->GetEventHandler()->QueueEvent(e);
        std::unique_lock lk(m_Mutex);
        m_Cond.wait(lk, [this] { return m_Finished.load(); });
    }
    m_Running = false;
}

void InnerBatchLinkVUV::OnStartChangeLink(wxCommandEvent& event)
{
    const int i = event.GetInt();
    // A request still queued when the run has been stopped opens no editor.
    if (m_Stop || i < 0 || static_cast<std::size_t>(i) >= m_Records.size())
        return;
    VUVForCfg& r = m_Records[static_cast<std::size_t>(i)];
    CAppHost& app = AppHost();
    int result = wxID_CANCEL;
    {
        // The driver is declared before the editor and so outlives it.
        CDispAdrLink driver(m_pSlot, r.m_pLink);
        InnerLinkVUV editor(this, driver.FarSlot(), m_Mode, m_Continue, true);
        // The first editor gets false and each later one true, since the flag is raised only after
        // the constructor has read it.
        m_Continue = true;
        app.SetMngPack(&editor);
        result = editor.ShowModal();
        // The editor is unregistered before it is destroyed, so no packet is announced to a dead
        // dialog.
        app.SetMngPack(nullptr);
        r.m_Result = result == wxID_OK ? 1 : 2;
        r.m_Status = editor.LastStatus();
    }
    auto* status = new wxCommandEvent(TAVR_STATUS, -1);
    status->SetInt(i);
    m_pList->GetEventHandler()->QueueEvent(status);
    // Only Cancel ends the batch; another result that is not OK marks the row red and the run goes
    // on. The flag is set before the worker is woken, so that its loop test sees it.
    if (result == wxID_CANCEL)
        m_Stop = true;
    {
        // Set under the mutex the worker waits with, so the notification cannot fall between its
        // test and its sleep.
        std::lock_guard lk(m_Mutex);
        m_Finished = true;
    }
    m_Cond.notify_all();
}

void InnerBatchLinkVUV::OnClose(wxCloseEvent&)
{
    // The worker uses the records and the list, so it is stopped before the dialog ends.
    Release();
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}
