#include "network/InnerLinkVUV.h"

#include "strings/DrvRes.h"
#include "host/AppHost.h"
#include "network/DispCfg.h"
#include "host/MerovaxEvents.h"

#include "bus/Pult.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>
#include <thread>

InnerLinkVUV::Timing InnerLinkVUV::s_Timing;
CInnerLinkValues InnerLinkVUV::s_Values;

namespace {

constexpr int Prior = 32;

unsigned short ModeText(int m)
{
    const unsigned short texts[] = {IDM_INS_INNER, IDM_UPD_INNER, IDM_INSUPD_INNER, IDM_DEL_INNER};
    return m >= 0 && m <= 3 ? texts[m] : static_cast<unsigned short>(IDM_INSUPD_INNER);
}

wxString Where(const CSlot* s)
{
    const CPult* p = s->Pult();
    return wxString::Format(" %d:%d:%d", p != nullptr ? p->m_Number : 0, s->m_pUM->m_Number, s->m_Number);
}

}  // namespace

InnerLinkVUV::InnerLinkVUV(wxWindow* parent, CSlot* slot, mode m, bool avtoStart, bool closeOnEnd)
    : wxDialog(parent, wxID_ANY, _W_(IDD_INNER) + Where(slot)), m_pSlot(slot), m_Mode(m), m_AvtoStart(avtoStart),
      m_CloseOnEnd(closeOnEnd), m_Worker(AppHost().Pool(), "InnerLinkVUV::WorkItemFunc", &WorkItemFunc, this)
{
    const bool del = m == modeDel;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto row = [&](unsigned short label, int labelWidth, wxTextCtrl* field) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(new wxStaticText(this, wxID_ANY, _W_(label), wxDefaultPosition, wxSize(labelWidth, 32), wxALIGN_RIGHT),
               0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        r->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(r, 0, wxALL | wxEXPAND, 2);
    };
    auto field = [&](const wxSize& size, int maxLen) {
        auto* t = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, size);
        if (maxLen > 0)
            t->SetMaxLength(maxLen);
        return t;
    };
    wxTextCtrl* um = field(wxSize(64, 32), 3);
    um->SetValidator(IntValidator(&s_Values.UM, _W_(IDS_REMOTE_UM), 0, 254));
    row(IDS_REMOTE_UM, 256, um);
    wxTextCtrl* sl = field(wxSize(64, 32), 2);
    sl->SetValidator(IntValidator(&s_Values.Slot, _W_(IDS_REMOTE_SLOT), 0, 14));
    row(IDS_REMOTE_SLOT, 256, sl);
    const std::pair<unsigned short, int*> addrs[] = {
        {IDS_PRIMARY_IP, &s_Values.IP}, {IDS_ADD_IP1, &s_Values.IPDop0}, {IDS_ADD_IP2, &s_Values.IPDop1}};
    for (const auto& [label, value] : addrs)
    {
        wxTextCtrl* f = field(wxSize(192, 32), 0);
        f->SetValidator(IPv4Validator(value, wxString()));
        f->Enable(!del);
        row(label, 224, f);
    }
    const std::pair<unsigned short, int*> ports[] = {{IDS_EDIT_DATA_PORT, &s_Values.DataPort},
                                                     {IDS_EDIT_VOICE_PORT, &s_Values.VoicePort}};
    for (const auto& [label, value] : ports)
    {
        wxTextCtrl* f = field(wxSize(96, 32), 5);
        if (del)
            f->SetValidator(IntValidator(value, wxString(), -1, -1));
        else
            f->SetValidator(IntValidator(value, _W_(label), 500, 65534));
        f->Enable(!del);
        row(label, 224, f);
    }
    m_Start = new wxButton(this, wxID_ANY, _W_(ModeText(m)) + Where(slot));
    m_Start->SetDefault();
    top->Add(m_Start, 0, wxALL | wxEXPAND, 2);
    m_StatusText = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 64));
    top->Add(m_StatusText, 0, wxALL | wxEXPAND, 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_BreakButton = new wxButton(this, wxID_ANY, _W_(IDS_BREAK), wxDefaultPosition, wxSize(96, 32));
    m_Cancel = new wxButton(this, wxID_ANY, _W_(IDD_CANCEL), wxDefaultPosition, wxSize(96, 32));
    buttons->Add(m_BreakButton, 0, wxALL, 2);
    buttons->Add(m_Cancel, 0, wxALL, 2);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    m_BreakButton->Enable(false);
    SetSizerAndFit(top);
    TransferDataToWindow();

    m_Start->Bind(wxEVT_BUTTON, &InnerLinkVUV::OnBnClickedUpdateLink, this);
    m_BreakButton->Bind(wxEVT_BUTTON, &InnerLinkVUV::OnBnClickedInnerBreak, this);
    m_Cancel->Bind(wxEVT_BUTTON, &InnerLinkVUV::OnBnClickedInnerCancel, this);
    Bind(TAVR_ID_MNG_PACK, &InnerLinkVUV::OnMngPack, this);
    Bind(TAVR_STATUS, &InnerLinkVUV::OnStatus, this);
    Bind(TAVR_END_EXECUTE, &InnerLinkVUV::OnEndExecute, this);
    Bind(TAVR_AVTO_START, &InnerLinkVUV::OnAvtoStart, this);
    Bind(wxEVT_CLOSE_WINDOW, &InnerLinkVUV::OnClose, this);
    if (avtoStart)
        QueueCommand(GetEventHandler(), TAVR_AVTO_START);
}

InnerLinkVUV::~InnerLinkVUV()
{
    // The worker uses the dialog until it has queued its end: it is asked to stop and waited for.
    m_Break = true;
    m_Worker.Stop();
}

void InnerLinkVUV::SetStatus(const wxString& text)
{
    auto* e = new wxCommandEvent(TAVR_STATUS, -1);
    e->SetString(text.Clone());
    GetEventHandler()->QueueEvent(e);
}

void InnerLinkVUV::Status(unsigned short id, int number, const std::string& tail)
{
    wxString text = _W_(id);
    if (number >= 0)
        text += wxString::Format(" %d", number);
    SetStatus(text + wxString::FromUTF8(tail));
}

void InnerLinkVUV::OnStatus(wxCommandEvent& event)
{
    m_LastStatus = event.GetString();
    m_StatusText->SetLabel(m_LastStatus);
    m_StatusText->Wrap(std::max(100, m_StatusText->GetSize().x));
}

bool InnerLinkVUV::getData()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    const int refusal = CInnerLinkRules::Check(s_Values, m_Mode, m_pSlot->m_pUM->m_Number);
    if (refusal == 0)
        return true;
    if (refusal == IDE_SAME_UM && m_AvtoStart)
    {
        m_LastStatus = _W_(refusal);
        m_StatusText->SetLabel(m_LastStatus);
    }
    else
        TavrMessageBox(_W_(refusal), "Merovax", wxOK | wxICON_ERROR);
    return false;
}

void InnerLinkVUV::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
        SetReturnCode(code);
}

void InnerLinkVUV::OnAvtoStart(wxCommandEvent&)
{
    wxCommandEvent none;
    OnBnClickedUpdateLink(none);
}

void InnerLinkVUV::OnBnClickedUpdateLink(wxCommandEvent&)
{
    if (m_Running)
        return;
    m_Success = false;
    if (!getData())
    {
        if (m_CloseOnEnd)
            Finish(wxID_NO);
        return;
    }
    CLinkVUVTab& tab = m_pSlot->m_TabLinkVUV;
    tab.clear();
    tab.m_VolRec = tab.m_VolPlay = 0;
    // A new start after a Break starts afresh.
    m_Break = false;
    m_AllReceived = false;
    m_BackReceived = false;
    m_Phase = Phase::Read;
    m_Running = true;
    m_Worker.Start(0, 0);
    m_Cancel->Enable(false);
    m_Start->Enable(false);
    m_BreakButton->Enable(true);
}

void InnerLinkVUV::OnBnClickedInnerBreak(wxCommandEvent&)
{
    m_Break = true;
    m_Cancel->Enable(false);
    m_Start->Enable(false);
    m_BreakButton->Enable(false);
}

void InnerLinkVUV::OnBnClickedInnerCancel(wxCommandEvent&)
{
    if (m_Running)
        return;
    Finish(wxID_CANCEL);
}

void InnerLinkVUV::OnClose(wxCloseEvent& event)
{
    if (!m_Running)
    {
        Finish(wxID_CANCEL);
        return;
    }
    // The worker still uses the dialog: it is broken off and the dialog closes at its end.
    if (event.CanVeto())
        event.Veto();
    wxCommandEvent none;
    OnBnClickedInnerBreak(none);
    m_CloseWhenStopped = true;
    Status(IDD_ST_CLOSING);
}

void InnerLinkVUV::OnEndExecute(wxCommandEvent&)
{
    m_Running = false;
    m_Phase = Phase::Idle;
    m_Worker.Stop();
    m_Cancel->Enable(true);
    m_Start->Enable(true);
    m_BreakButton->Enable(false);
    if (m_CloseWhenStopped)
        Finish(wxID_CANCEL);
    else if (m_CloseOnEnd)
        Finish(m_Success ? wxID_OK : m_Break ? wxID_CANCEL : wxID_NO);
}

void InnerLinkVUV::OnMngPack(wxCommandEvent&)
{
    CPult* console = m_pSlot->Pult();
    CDisp* driver = console != nullptr ? console->m_pDisp : nullptr;
    if (driver == nullptr)
        return;
    CPackMes p;
    while (driver->Get(console, p))
    {
        const Phase phase = m_Phase;
        if (phase != Phase::Read && phase != Phase::ReadBack)
            continue;  // nothing is waited for: dropped
        if (phase == Phase::Read && m_AllReceived)
            continue;
        if (p.GetOrig() == (console->m_Slot & 15))
            continue;
        if (p.GetDest() != (console->m_Slot & 15) && p.GetDest() != 15)
            continue;
        if (!driver->Mng(console, p))
            continue;
        p.BegGet();
        CMes m;
        while (p.GetMes(m))
        {
            if (m.m_OrigUM != m_pSlot->m_pUM->m_Number || m.m_OrigSlot != m_pSlot->m_Number ||
                m.m_Typ != CMes::mesNVRAMRez)
                continue;
            if (phase == Phase::Read)
            {
                if (m_AllReceived)
                    break;
                std::vector<CInnerLinkRules::Step> steps;
                const bool done = CInnerLinkRules::TakeAnswer(m_pSlot->m_TabLinkVUV, m, steps);
                if (!steps.empty())
                {
                    wxCommandEvent e(TAVR_STATUS, -1);
                    e.SetString(_W_(steps.back().id) + wxString::Format(" %d", steps.back().number));
                    OnStatus(e);
                }
                if (done)
                {
                    {
                        std::lock_guard lk(m_Mutex);
                        m_AllReceived = true;
                    }
                    m_Cond.notify_all();
                }
                continue;
            }
            // The write's confirmation can come after the read-back was asked, over a slow link.
            if (!m.HasNVRAMData())
                continue;
            int a = 0;
            int count = 0;
            unsigned char data[100];
            if (m.GetNVRAM(a, count, data, sizeof data) != CMes::rezOK)
                continue;
            std::lock_guard lk(m_Mutex);
            if (a == CInnerLinkRules::AddrRecords + CInnerLinkRules::RecordLen * m_BackNumber && count >= 32)
            {
                std::copy(data, data + 32, m_BackRec.begin());
                m_BackRecGot = true;
            }
            else if (a == CInnerLinkRules::AddrAlt + CInnerLinkRules::AltLen * m_BackNumber && count >= 8)
            {
                std::copy(data, data + 8, m_BackAlt.begin());
                m_BackAltGot = true;
            }
            if (m_BackRecGot && m_BackAltGot && !m_BackReceived)
            {
                m_BackReceived = true;
                m_Cond.notify_all();
            }
        }
    }
}

// ---- the worker ------------------------------------------------------------------------------

bool InnerLinkVUV::WorkItemFunc(void* dialog)
{
    auto* d = static_cast<InnerLinkVUV*>(dialog);
    d->Work();
    QueueCommand(d->GetEventHandler(), TAVR_END_EXECUTE);
    return true;
}

void InnerLinkVUV::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool InnerLinkVUV::WaitFor(std::atomic<bool>& flag, int ms)
{
    std::unique_lock lk(m_Mutex);
    return m_Cond.wait_until(lk, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms),
                             [&] { return flag.load(); });
}

void InnerLinkVUV::Read(int address, int count)
{
    const CPult* p = m_pSlot->Pult();
    m_pSlot->AddMes(Prior, CMes(m_pSlot->m_pUM->m_Number, m_pSlot->m_Number, p->m_UM, p->m_Slot, CMes::jobRead,
                                address, count, nullptr));
}

void InnerLinkVUV::Write(int address, const unsigned char* data, int count)
{
    const CPult* p = m_pSlot->Pult();
    m_pSlot->AddMes(Prior, CMes(m_pSlot->m_pUM->m_Number, m_pSlot->m_Number, p->m_UM, p->m_Slot, CMes::jobWrite,
                                address, count, data));
}

void InnerLinkVUV::Work()
{
    using R = CInnerLinkRules;
    if (m_pSlot->Pult() == nullptr)
        return;
    Status(IDS_ST_REQUEST);
    for (int a = R::AltFirst; a <= R::AltLast; a += 32)
    {
        Read(a, 32);
        if (m_Break)
            return;
    }
    Pause(s_Timing.pause);
    for (int n = 0; n < R::Records; ++n)
    {
        Status(IDS_ST_ASK_LINK, n);
        Read(R::AddrRecords + R::RecordLen * n, R::RecordLen);
        if (m_Break)
            return;
        if (n > 0 && n % 4 == 0)
        {
            m_pSlot->Put();
            Pause(s_Timing.pause);
        }
    }
    m_pSlot->Put();
    Status(IDS_ST_WAIT);
    if (!WaitFor(m_AllReceived, s_Timing.wait))
    {
        Status(IDS_ST_NOT_RECEIVED);
        return;
    }
    m_Phase = Phase::Decide;
    const R::Decision d = R::Decide(m_pSlot->m_TabLinkVUV, s_Values, m_Mode);
    if (!d.write)
    {
        Status(d.id, -1, d.detail);
        return;
    }
    const bool erase = m_Mode == modeDel;
    const auto rec = R::Record(s_Values, erase);
    const auto alt = R::AltRecord(s_Values, erase);
    Write(R::AddrRecords + R::RecordLen * d.number, rec.data(), R::RecordLen);
    Write(R::AddrAlt + R::AltLen * d.number, alt.data(), R::AltLen);
    m_pSlot->Put();
    Pause(s_Timing.write);
    // The controller confirms what it holds now: without that no restart and no success.
    {
        std::lock_guard lk(m_Mutex);
        m_BackNumber = d.number;
        m_BackRecGot = m_BackAltGot = false;
        m_BackReceived = false;
    }
    m_Phase = Phase::ReadBack;
    Status(IDD_ST_READ_BACK);
    Read(R::AddrRecords + R::RecordLen * d.number, R::RecordLen);
    Read(R::AddrAlt + R::AltLen * d.number, R::AltLen);
    m_pSlot->Put();
    bool same = WaitFor(m_BackReceived, s_Timing.wait);
    {
        std::lock_guard lk(m_Mutex);
        same = same && m_BackRec == rec && m_BackAlt == alt;
    }
    m_Phase = Phase::Decide;
    if (!same)
    {
        Status(IDD_ST_NOT_CONFIRMED);
        return;
    }
    m_pSlot->AddMes(Prior, CMes::mesRestart, static_cast<unsigned char>(0));
    m_pSlot->PutNoIdent();
    Status(IDS_ST_SENT);
    m_Success = true;
}
