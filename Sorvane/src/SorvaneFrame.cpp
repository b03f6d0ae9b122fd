#include "SorvaneFrame.h"

#include "SorvaneApp.h"
#include "SorvaneImage.h"
#include "link/BusyNotice.h"
#include "ToolPeerText.h"
#include "SorvaneRes.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/Utils.h"
#include "bus/Dev.h"
#include "bus/PackMes.h"
#include "bus/Slot.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <wx/aboutdlg.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <cerrno>
#include <chrono>
#include <cstring>

// Each request goes through a send window that repeats it five times before it gives it
// up: one wait covers them, and a job on a silent unit ends within the horizon (five waits
// of 30 s once held it for 150 s).
int SorvaneFrame::s_WaitMs = devsilence::s_WindowGiveUpMs;
int SorvaneFrame::s_HorizonMs = devsilence::s_HorizonMs;
int SorvaneFrame::s_IdentMs = 2000;
std::function<void()> SorvaneFrame::s_OnReset;

namespace {

enum { ID_BTN_GET = wxID_HIGHEST + 1, ID_BTN_PUT };

SorvaneApp& App() { return wxGetApp(); }

[[noreturn]] void Fail(const DBString& text, int code = 0)
{
    ErrorXML e("");
    e.m_Text = text;
    e.m_Code = code;
    throw e;
}

[[noreturn]] void Cancelled() { Fail(DBString()); }

DBString Fmt(unsigned short id, int a)
{
    DBString s;
    s.Format(_S_(id).c_str(), a);
    return s;
}

const char* const s_Icon[] = {"16 16 2 1", "  c None", "# c #2060A0", "                ", " ############## ",
                              " #            # ", " # ## ## ## ## # ", " # ## ## ## ## # ", " #            # ",
                              " # ## ## ## ## # ", " # ## ## ## ## # ", " #            # ", " ############## ",
                              "   #  #  #  #   ", "   #  #  #  #   ", "                ", "                ",
                              "                ", "                "};

}  // namespace

// ---------------------------------------------------------------- structure

bool CSorvixPult::Connect()
{
    SorvaneApp& app = App();
    const CSorvaneOpt& o = app.m_Opt;
    Build(o.subnet, o.unit, o.slot, o.addr);
    try {
        if (o.V7()) {
            app.m_V7Relay.Heard();
            app.m_RecvNet->Start();
            app.m_SendNet->Start();
            app.m_ProLog.Open("C", "log");
        } else {
            app.m_Relay->Start();
            app.m_PortLog.Open("C", "log");
        }
    } catch (ErrorXML& e) {
        if (app.m_Relay)
            app.m_Relay->Stop();
        app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    return true;
}

void CSorvixPult::Put(CPult*, CPackMes& packet)
{
    SorvaneApp& app = App();
    if (!app.m_Opt.V7()) {
        app.m_Relay->Put(packet);
        return;
    }
    packet.BegGet();
    CMes m;
    while (packet.GetMes(m)) {
        CPackV7 p(m);
        app.m_SendNet->Put(p);
    }
}

void CSorvixPult::PutNoIdent(CPult*, CPackMes& packet)
{
    if (App().m_Relay)
        App().m_Relay->Put(packet);
}

void CSorvixPult::Disconnect()
{
    SorvaneApp& app = App();
    if (app.m_Opt.V7()) {
        app.m_ProLog.Close();
        app.m_SendNet->Stop();
        app.m_RecvNet->Stop();
    } else if (app.m_Relay) {
        app.m_PortLog.Close();
        app.m_Relay->Stop();
    }
}

// ---------------------------------------------------------------- window

wxBEGIN_EVENT_TABLE(SorvaneFrame, wxFrame)
    EVT_CLOSE(SorvaneFrame::OnClose)
    EVT_MENU(wxID_ABOUT, SorvaneFrame::OnAbout)
    EVT_MENU(wxID_CLOSE, SorvaneFrame::OnQuit)
    EVT_COMMAND(wxID_ANY, SAFE_SET_VALUE, SorvaneFrame::OnSetLabel)
    EVT_COMMAND(wxID_ANY, ID_EXISTS_PACK, SorvaneFrame::OnExistsPack)
    EVT_COMMAND(wxID_ANY, ID_START_PELLICK, SorvaneFrame::OnStart)
    EVT_COMMAND(wxID_ANY, MNG_PACK, SorvaneFrame::OnMngPack)
    EVT_COMMAND(wxID_ANY, NO_LINK, SorvaneFrame::OnNoLink)
wxEND_EVENT_TABLE()

SorvaneFrame::SorvaneFrame()
    : wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      m_Thread(App().m_Pool.get(), "SorvaneFrame::AskLift", &SorvaneFrame::AskLift, this)
{
    SetIcon(wxIcon(s_Icon));
    auto* menu = new wxMenu;
    menu->Append(wxID_CLOSE, "&" + _W_(25005) + "\tCtrl+Q");
    menu->Append(wxID_ABOUT, _W_(IDS_SV_ABOUT));
    auto* bar = new wxMenuBar;
    bar->Append(menu, "&" + _W_(25004));
    SetMenuBar(bar);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_BtnGet = new ButtonThreadSafe(this, ID_BTN_GET, _W_(IDS_SV_BTN_SAVE), wxDefaultPosition, wxSize(256, 32));
    m_BtnPut = new ButtonThreadSafe(this, ID_BTN_PUT, _W_(IDS_SV_BTN_LOAD), wxDefaultPosition, wxSize(256, 32));
    sizer->Add(m_BtnGet, 0, wxALL, 16);
    sizer->Add(m_BtnPut, 0, wxALL, 16);
    m_BtnGet->Bind(wxEVT_BUTTON, &SorvaneFrame::OnBnClickedGetNvram, this);
    m_BtnPut->Bind(wxEVT_BUTTON, &SorvaneFrame::OnBnClickedPutNvram, this);
    SetSizerAndFit(sizer);

    m_BtnGet->SafeEnable(false);
    m_BtnPut->SafeEnable(false);
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_PELLICK, wxID_ANY));
}

bool SorvaneFrame::Destroy()
{
    End(true);
    return true;
}

void SorvaneFrame::Leave()
{
    // The send window dropped a relay that stopped answering, or the relay closed the link.
    SorvaneApp& app = App();
    const bool silent = app.m_Relay && app.m_Relay->RelaySilent();
    Ended(silent ? Silent(_S_(IDS_SV_NO_LINK)) : Closed(), silent);
}

DBString SorvaneFrame::Closed() const
{
    return _S_(IDS_SV_NO_LINK) + DBString(L": ") + devsilence::Closed(SilentPeer(App().m_Opt));
}

void SorvaneFrame::Ended(const DBString& text, bool silent)
{
    if (m_Closing)
        return;
    // What the person is in the middle of: a box or a file chooser over the window, or a
    // transfer. The link's end cuts it short, and the person is told why once the boxes
    // open now are answered; the window then goes. Nothing open and nothing running: the
    // window goes at once, and the log says why.
    const bool interrupted = TavrModalWindows::Any() || m_Thread.IsStart();
    StopLinks();
    App().m_BadLog.Put(text, false);
    // The worker may have told the same silence already: the person closes one box.
    const bool tell = interrupted && (!silent || !m_SilenceTold.exchange(true));
    End(false, tell ? text : DBString());
}

void SorvaneFrame::StopLinks()
{
    // A link its peer ended or refused is not told that it ends.
    SorvaneApp& app = App();
    if (app.m_Opt.V7()) {
        app.m_SendNet->CSendV7::Stop();
        app.m_RecvNet->Stop();
    }
}

void SorvaneFrame::End(bool endBoxes, const DBString& told)
{
    if (m_Closing.exchange(true))
        return;
    Stop();
    m_Pult.Disconnect();
    // The worker may be waiting for a question's answer or a send: it must be gone before
    // the window. The stop mark answers its question with Cancel.
    m_Thread.Stop();
    // A box may be open over the window now (the end often comes inside one: the failed
    // identification's, a lost link's) or queued to open: the window goes only once every
    // modal loop has returned, or the box would come back to a parent that is gone.
    wxWeakRef<SorvaneFrame> self(this);
    auto go = [self, told] {
        if (self && !told.empty())
            TavrMessageBox(toWxString(told), "Sorvane", wxOK | wxICON_ERROR, self.get());
        if (!self)
            return;
        if (wxTheApp != nullptr && App().m_Frame == self.get())
            App().m_Frame = nullptr;
        self->wxFrame::Destroy();
    };
    if (endBoxes)
        TavrModalWindows::EndAllThen(go);
    else
        TavrModalWindows::WhenNoneRunning(go);
}

bool SorvaneFrame::IsKSL(int k) { return k == 37 || k == 38 || k == 39 || k == 41 || (k >= 50 && k <= 59); }

bool SorvaneFrame::IsKSLEth(int k) { return k == 39 || k == 50 || k == 56 || k == 59; }

wxString SorvaneFrame::BegTitle() const
{
    const CSorvaneOpt& o = App().m_Opt;
    DBString t;
    if (o.V7()) {
        t.Format(L" ID:%d", o.node);
    } else if (o.unitMode) {
        const DBString model = m_Pult.m_pDev ? m_Pult.m_pDev->TypLB() : DBString();
        if (o.liftCode > 0)
            t.Format(L"Sorvane CodLift:%d %ls %s ", o.liftCode, model.c_str(), m_VersText.c_str());
        else
            t.Format(L"Sorvane (%d:%d:%d:%d) %ls %s ", o.subnet, o.unit, o.slot, o.addr, model.c_str(),
                     m_VersText.c_str());
    } else {
        const int kind = m_Pult.m_pSlot ? m_Pult.m_pSlot->m_TypDev : -1;
        if (kind == -1)
            t.Format(L"Sorvane (%d:%d:%d) ", o.subnet, o.unit, o.slot);
        else
            t.Format(L"Sorvane (%d:%d:%d) %ls %d ", o.subnet, o.unit, o.slot, CSlot::nameTypDev(kind).c_str(),
                     m_Pult.m_pSlot->m_VersMajor * 100 + m_Pult.m_pSlot->m_VersMinor);
    }
    return toWxString(t);
}

void SorvaneFrame::SafeSetLabel(const wxString& text)
{
    std::lock_guard lk(m_TitleMutex);
    auto* e = new wxCommandEvent(SAFE_SET_VALUE, wxID_ANY);
    e->SetString(text.Clone());
    GetEventHandler()->QueueEvent(e);
}

void SorvaneFrame::OnSetLabel(wxCommandEvent& e) { SetTitle(e.GetString()); }

void SorvaneFrame::OnStart(wxCommandEvent&)
{
    if (m_Closing)
        return;
    if (!m_Pult.Connect()) {
        End(false);
        return;
    }
    SafeSetLabel(BegTitle());
    m_Kind = askIdent;
    m_Stop = false;
    m_SilenceTold = false;
    m_Thread.Start(0, 0);
}

std::string SorvaneFrame::ProposedName() const
{
    const CSorvaneOpt& o = App().m_Opt;
    std::string digits;
    for (char c : m_VersText)
        if (c != '.')
            digits += c;
    char buf[128];
    const CDev* d = m_Pult.m_pDev;
    if (!o.unitMode)
        std::snprintf(buf, sizeof buf, "%05d_%03d_%02d.N%02d", o.subnet, o.unit, o.slot, m_Pult.m_pSlot->m_TypDev);
    else if (o.V7())
        std::snprintf(buf, sizeof buf, "%d.N%02d%02d%s", o.node, d->m_Typ, d->m_Vers & 255, digits.c_str());
    else
        std::snprintf(buf, sizeof buf, "%05d_%03d_%02d_%03d.N%02d%02d%s", o.subnet, o.unit, o.slot, o.addr, d->m_Typ,
                      d->m_Vers & 255, digits.c_str());
    return buf;
}

wxString SorvaneFrame::Filter(bool save) const
{
    const CSorvaneOpt& o = App().m_Opt;
    wxString images = _W_(IDS_SV_IMAGES);
    const CDev* d = m_Pult.m_pDev;
    if (!o.unitMode) {
        const int k = m_Pult.m_pSlot->m_TypDev;
        return images + wxString::Format(" NVRAM(*.N%02d)|*.N%02d||", k, k);
    }
    std::string digits;
    for (char c : m_VersText)
        if (c != '.')
            digits += c;
    const int t = d->m_Typ, v = d->m_Vers & 255;
    if (save)
        return images + wxString::Format("NVRAM(*.N%02d%02d%s)|*.N%02d%02d%s||", t, v, digits.c_str(), t, v,
                                         digits.c_str());
    return images + wxString::Format(" NVRAM(*.N%02d%02d*)|*.N%02d%02d*||", t, v, t, v);
}

void SorvaneFrame::OnBnClickedGetNvram(wxCommandEvent&)
{
    if (m_Thread.IsStart()) {
        Stop();
        return;
    }
    if (App().m_Opt.unitMode && (m_ActivMark >> 8) != 0x55 &&
        (TavrMessageBox(_W_(IDS_SV_ASK_UNLOAD), "Sorvane", wxYES_NO | wxICON_QUESTION, this) != wxYES || m_Closing))
        return;
    wxFileDialog dlg(this, _W_(IDS_SV_DLG_SAVE), wxString::FromUTF8(SorvaneApp::PathFile()),
                     wxString::FromUTF8(ProposedName()), Filter(true), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    StandardDialogFit fit(this);
    // The link may have ended while the dialog was open.
    if (dlg.ShowModal() != wxID_OK || m_Closing)
        return;
    StartSave(dlg.GetPath().utf8_string());
}

void SorvaneFrame::OnBnClickedPutNvram(wxCommandEvent&)
{
    if (m_Thread.IsStart()) {
        Stop();
        return;
    }
    wxFileDialog dlg(this, _W_(IDS_SV_DLG_LOAD), wxString::FromUTF8(SorvaneApp::PathFile()), wxEmptyString,
                     Filter(false), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    StandardDialogFit fit(this);
    if (dlg.ShowModal() != wxID_OK || m_Closing)
        return;
    StartLoad(dlg.GetPath().utf8_string());
}

void SorvaneFrame::StartSave(const std::string& path)
{
    m_FileName = path;
    m_BtnGet->SafeSetLabel(_W_(IDS_SV_CANCEL));
    m_BtnPut->SafeEnable(false);
    m_Kind = askSave;
    m_Stop = false;
    m_SilenceTold = false;
    m_Thread.Start(0, 0);
}

void SorvaneFrame::StartLoad(const std::string& path)
{
    m_FileName = path;
    m_BtnGet->SafeEnable(false);
    m_BtnPut->SafeSetLabel(_W_(IDS_SV_CANCEL));
    m_Kind = askLoad;
    m_Stop = false;
    m_SilenceTold = false;
    m_Thread.Start(0, 0);
}

void SorvaneFrame::Busy(int id)
{
    // The window is going already: what the link says now changes nothing.
    if (m_Closing)
        return;
    SorvaneApp& app = App();
    StopLinks();
    // The transfer ends before the box opens: a worker left waiting for answers would go
    // on asking the unit behind it for as long as the person takes to read it.
    Stop();
    m_Thread.Stop();
    const bool silent = id == IDS_SV_NO_LINK;
    // The relay is where the starter told the tool its unit is.
    const DBString text = silent ? Silent(_S_(IDS_SV_NO_LINK))
                          : id == devsilence::IDS_RELAY_FULL
                              ? devsilence::RelayFull(app.m_Opt.unitAddr, app.m_Opt.unitPort)
                              : _S_(static_cast<unsigned short>(id));
    app.m_BadLog.Put(text, false);
    // The worker may have told the same silence already: the person closes one box.
    if (!silent || !m_SilenceTold.exchange(true))
        TavrMessageBox(toWxString(text), "Sorvane", wxOK | wxICON_ERROR, this);
    End(false);
}

DBString SorvaneFrame::Silent(const DBString& text) const
{
    // A unit that stopped answering is named with what to check; the starter's relay when
    // it is the relay that stopped answering (over V7: the starter's V7 relay on this
    // machine that leaves the tool's datagrams unread, when the tool was started on one).
    // The V7 unit is named where the link had it last.
    SorvaneApp& app = App();
    devsilence::ToolPeer peer = SilentPeer(app.m_Opt);
    bool relaySilent = false;
    if (!app.m_Opt.V7()) {
        relaySilent = app.m_Relay && app.m_Relay->RelaySilent();
    } else if (app.m_SendNet) {
        // A unit every send to which the system refused has heard nothing: the refusal alone
        // is told, without the words for its silence.
        in6_addr to{};
        int port = 0, error = 0;
        if (app.m_RecvNet && app.m_RecvNet->LastSendRefused(to, port, error))
            return devsilence::SendsRefusedAlone(to, port, error);
        app.m_SendNet->GetAddrLU(peer.address, peer.port);
        relaySilent = app.m_V7Relay.Silent(app.m_Opt.unitAddr, peer.address, peer.port);
    }
    return text + DBString(L": ") + devsilence::Silent(peer, relaySilent);
}

void SorvaneFrame::FailSilent(const DBString& text)
{
    m_SilentFail = true;
    Fail(Silent(text));
}

devsilence::ToolPeer SorvaneFrame::SilentPeer(const CSorvaneOpt& o)
{
    devsilence::ToolPeer p;
    p.node = o.node;
    p.address = o.unitAddr;
    p.port = o.unitPort;
    p.behindRelay = o.V7() && StarterRelayGiven(o.unitAddr);
    p.liftCode = o.liftCode;
    p.subnet = o.subnet;
    p.unit = o.unit;
    p.slot = o.slot;
    p.device = o.addr;
    p.relay = o.relayAddr;
    p.relayPort = o.port;
    return p;
}

void SorvaneFrame::OnNoLink(wxCommandEvent&) { Busy(IDS_SV_NO_LINK); }

void SorvaneFrame::OnAbout(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName("Sorvane");
    info.SetVersion(SorvaneApp::Version);
    info.SetDescription(_W_(IDS_SV_DESCR));
    info.SetCopyright("(C) TAVR");
    ShowAboutBox(info, this);
}

// The person's close: what is open over the window ends as its Cancel would.
void SorvaneFrame::OnQuit(wxCommandEvent&) { End(true); }

void SorvaneFrame::OnClose(wxCloseEvent&) { End(true); }

// ---------------------------------------------------------------- answers (window thread)

void SorvaneFrame::OnExistsPack(wxCommandEvent&)
{
    SorvaneApp& app = App();
    const CSorvaneOpt& o = app.m_Opt;
    CPackMes pack;
    while (app.m_InpMes.Read(pack)) {
        pack.UnPack();
        if (!pack.IsValid() || pack.m_Subnet != o.subnet || m_Pult.m_pSlot == nullptr)
            continue;
        pack.BegGet();
        CMes m;
        while (pack.GetMes(m)) {
            if (o.liftCode < 1 && (m.m_OrigUM != o.unit || m.m_OrigSlot != o.slot))
                continue;
            if (m.m_Typ == CMes::mesAlert && m.m_AlertCod == 1) {
                if (m.m_AlertVal == 1) {
                    m_GgsBusy = true;
                    m_EvGGS.Reset();
                    m_EvAsk.Set();
                } else if (m.m_AlertVal == 2) {
                    m_GgsBusy = false;
                    m_EvGGS.Set();
                }
                continue;
            }
            if (o.unitMode) {
                if (m.m_Typ == CMes::mesDevReply && m.m_Ask == m_AwAsk && (o.liftCode > 0 || m.m_Dev == o.addr))
                    MngMsg(m);
                continue;
            }
            if (m.m_Typ == CMes::mesConfigReply) {
                CSlot* s = m_Pult.m_pSlot;
                s->m_TypDev = m[2];
                s->m_VersMajor = m[3];
                s->m_VersMinor = m[4];
                if (m_AwTyp == CMes::mesConfigReply) {
                    // The slot's packet belongs to the worker, which may be sending
                    // through it right now: the worker sends the MAC request itself.
                    if (IsKSL(s->m_TypDev))
                        m_MacWanted = true;
                    m_EvAsk.Set();
                }
            } else if (m.m_Typ == CMes::mesNVRAMRez) {
                int index = 0, count = 0;
                if (m_Kind == askIdent) {
                    unsigned char mac[6];
                    if (m.GetNVRAM(index, count, mac, 6) == 0 && index == 150 && count == 6) {
                        std::memcpy(m_Mac, mac, 6);
                        m_EvAsk.Set();
                    }
                }
                unsigned char buf[33];
                if (m_AwTyp == CMes::mesNVRAMRez && m.GetNVRAM(index, count, buf, 33) == 0) {
                    // Only the answer to the request in flight counts: a late copy of the one
                    // before is dropped. It goes to the answer buffer, never into the block
                    // to be written (an acknowledgement carries no data).
                    std::lock_guard lk(m_AwMutex);
                    if (m_AwTyp == CMes::mesNVRAMRez && index == m_AwIndex && count == m_AwCount) {
                        std::memcpy(m_Answ, buf, 32);
                        m_AwGot = true;
                        m_EvAsk.Set();
                    }
                }
            }
        }
    }
}

void SorvaneFrame::OnMngPack(wxCommandEvent&)
{
    SorvaneApp& app = App();
    CPackV7 p;
    while (app.m_InpV7.Read(p)) {
        // The unit's word came through: a silence told after this is told afresh.
        app.m_V7Relay.Heard();
        if (p.Class() == CPackV7::classLink) {
            if (p.Type() == CPackV7::typCloseLink) {
                Ended(Closed(), false);
                return;
            }
            switch (BusyNoticeOf(p, app.m_RecvNet->m_Ident, app.m_Opt.node, app.m_Opt.unitAddr)) {
            case typBusy::none: break;
            case typBusy::unit: Busy(IDS_SV_BUSY); return;
            case typBusy::relay: Busy(devsilence::IDS_RELAY_FULL); return;
            }
            continue;
        }
        CMes m;
        if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typMes && p.GetMes(m))
            MngMsg(m);
    }
}

void SorvaneFrame::MngMsg(const CMes& m)
{
    if (m.m_Typ != CMes::mesDevReply)
        return;
    if (m.m_Ask == 0) {
        if (m.IsGood())
            m_Pult.m_pDev->SetParDev(m);
        else
            m_Faulty = true;
        m_EvAsk.Set();
    } else if (m.m_Ask == 15) {
        int addr = 0;
        unsigned short value = 0;
        bool word = true;
        const bool good = m.IsGood();
        const bool decoded = good && m.GetLbNVRAM(addr, value, word);
        std::lock_guard lk(m_AwMutex);
        if (!good) {
            m_Faulty = true;
            m_EvAsk.Set();
        } else if (!decoded) {
            m_Undecod = true;
            m_EvAsk.Set();
        } else if (m_AwAsk == 15 && addr == m_AwIndex && word == m_AwShort) {
            m_WordVal = value;
            m_AwGot = true;
            m_EvAsk.Set();
        }
    }
}

// ---------------------------------------------------------------- requests (worker)

void SorvaneFrame::Stop()
{
    m_Stop = true;
    m_EvAsk.Set();
    m_EvGGS.Set();
}

void SorvaneFrame::WaitGGS()
{
    // Nothing is sent while the unit's intercom call lasts; a stop ends the run here
    // instead of sending the request again into the call.
    // The event is cleared before each look at the marks: one left set by an earlier stop
    // would otherwise turn this wait into a spin for the rest of the call.
    for (;;) {
        m_EvGGS.Reset();
        if (!m_GgsBusy || m_Stop)
            break;
        m_EvGGS.Wait(500);
    }
    if (m_Stop)
        Cancelled();
}

// What a request awaits is stored before the answer event is cleared, both under the
// answer lock: a late answer to the request before, taken in between, would otherwise
// still match and stand for this one.
void SorvaneFrame::AwaitLB(int index, bool isShort)
{
    {
        std::lock_guard lk(m_AwMutex);
        m_AwAsk = 15;
        m_AwIndex = index;
        m_AwShort = isShort;
        m_Undecod = false;
        m_Faulty = false;
        m_AwGot = false;
        m_EvAsk.Reset();
    }
    if (s_OnReset)
        s_OnReset();
}

void SorvaneFrame::AwaitKSL(int offset, int count)
{
    {
        std::lock_guard lk(m_AwMutex);
        m_AwTyp = CMes::mesNVRAMRez;
        m_AwIndex = offset;
        m_AwCount = count;
        m_Undecod = false;
        m_AwGot = false;
        m_EvAsk.Reset();
    }
    if (s_OnReset)
        s_OnReset();
}

bool SorvaneFrame::Answered()
{
    // A wake without the awaited answer (an intercom call) clears the event, so the wait
    // that follows is a wait and not a spin.
    std::lock_guard lk(m_AwMutex);
    if (m_AwGot)
        return true;
    m_EvAsk.Reset();
    return false;
}

unsigned short SorvaneFrame::WordVal()
{
    std::lock_guard lk(m_AwMutex);
    return m_WordVal;
}

void SorvaneFrame::SendGetLB(int index)
{
    AwaitLB(index, true);
    WaitGGS();
    const unsigned char c[4] = {static_cast<unsigned char>(index), 0, 0, 0};
    m_Pult.m_pDev->AddMes(16, CMes::mesDevAsk, static_cast<CMes::askFromMain>(15), c, 4, -1);
    m_Pult.m_pDev->Put();
}

void SorvaneFrame::SendPutLB(int a, unsigned char v)
{
    AwaitLB(a, false);
    m_ByteVal = v;
    WaitGGS();
    const unsigned char c[4] = {static_cast<unsigned char>(a & 63),
                                static_cast<unsigned char>(0x02 | ((a >> 6) & 1) | (((a >> 7) & 15) << 2)),
                                static_cast<unsigned char>(0x08 | ((v & 3) << 4) | ((a >> 11) & 0x30)),
                                static_cast<unsigned char>((v >> 2) & 63)};
    m_Pult.m_pDev->AddMes(16, CMes::mesDevAsk, static_cast<CMes::askFromMain>(15), c, 4, -1);
    m_Pult.m_pDev->Put();
}

void SorvaneFrame::WaitAnswLB(const DBString& text, bool write)
{
    int sends = 1;
    for (;;) {
        const bool got = m_EvAsk.Wait(s_WaitMs);
        if (m_Stop)
            Cancelled();
        if (got) {
            if (m_GgsBusy) {
                write ? SendPutLB(m_AwIndex, m_ByteVal) : SendGetLB(m_AwIndex);
                continue;
            }
            if (m_Undecod)
                Cancelled();
            if (!m_Faulty) {
                if (Answered())
                    return;
                // Woken by an intercom call that has already ended: the request may have
                // gone into the call, so it goes again, not counted.
                write ? SendPutLB(m_AwIndex, m_ByteVal) : SendGetLB(m_AwIndex);
                continue;
            }
        }
        if (!devsilence::SendAgain(sends, s_WaitMs, s_HorizonMs))
            FailSilent(text);
        write ? SendPutLB(m_AwIndex, m_ByteVal) : SendGetLB(m_AwIndex);
        ++sends;
    }
}

void SorvaneFrame::SendGetKSL(int offset)
{
    AwaitKSL(offset, 32);
    CSlot* s = m_Pult.m_pSlot;
    s->AddMes(16, CMes(s->m_pUM->m_Number, s->m_Number, 255, 15, CMes::jobRead, offset, 32, nullptr));
    s->Put();
}

void SorvaneFrame::SendPutKSL(int offset, int count)
{
    AwaitKSL(offset, count);
    CSlot* s = m_Pult.m_pSlot;
    s->AddMes(16, CMes(s->m_pUM->m_Number, s->m_Number, 255, 15, CMes::jobWrite, offset, count, m_Block));
    s->Put();
}

void SorvaneFrame::WaitAnswKSL(const DBString& text, bool write)
{
    for (int sends = 1;;) {
        if (m_EvAsk.Wait(s_WaitMs)) {
            if (m_Stop)
                Cancelled();
            if (Answered())
                return;
            // Woken without the block (an intercom call of a unit on the line): its answer
            // is still to come.
            continue;
        }
        if (m_Stop)
            Cancelled();
        if (!devsilence::SendAgain(sends, s_WaitMs, s_HorizonMs))
            FailSilent(text);
        write ? SendPutKSL(m_AwIndex, m_AwCount) : SendGetKSL(m_AwIndex);
        ++sends;
    }
}

void SorvaneFrame::SendMac()
{
    {
        std::lock_guard lk(m_AwMutex);
        m_AwTyp = CMes::mesNVRAMRez;
        m_AwIndex = 150;
        m_AwCount = 6;
        m_AwGot = false;
    }
    CSlot* s = m_Pult.m_pSlot;
    s->AddMes(32, CMes(s->m_pUM->m_Number, s->m_Number, 255, 15, CMes::jobRead, 150, 6, nullptr));
    s->Put();
}

void SorvaneFrame::WaitIdent()
{
    // One attempt's wait: a line controller's configuration answer asks for its MAC, which
    // goes out at once and gets what is left of the same wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_IdentMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !m_EvAsk.Wait(static_cast<int>(left)))
            return;
        m_EvAsk.Reset();
        if (m_Stop || m_GgsBusy || !m_MacWanted.exchange(false))
            return;
        SendMac();
    }
}

int SorvaneFrame::AskQuestion(const wxString& text, long style)
{
    // Shown by the window thread while the worker waits here for the answer; a stop
    // (the button, the window closing) answers Cancel.
    return TavrMessageBox(text, "Sorvane", style | wxICON_QUESTION, this);
}

// ---------------------------------------------------------------- the worker

bool SorvaneFrame::AskLift(void* arg)
{
    static_cast<SorvaneFrame*>(arg)->Run();
    return true;
}

void SorvaneFrame::Header(bool save)
{
    const CSorvaneOpt& o = App().m_Opt;
    DBString h;
    const DBString file(m_FileName);
    if (o.V7())
        // A unit reached over V7 is known by its node number alone; its bus address is not
        // given (it would read -1:0:-1:0).
        h.Format(_S_(save ? IDS_SV_HDR_SAVE_NODE : IDS_SV_HDR_LOAD_NODE).c_str(), o.node, m_FileName.c_str());
    else if (o.unitMode)
        h.Format(_S_(save ? IDS_SV_HDR_SAVE_LU : IDS_SV_HDR_LOAD_LU).c_str(), o.subnet, o.unit, o.slot, o.addr,
                 m_FileName.c_str());
    else
        h.Format(_S_(save ? IDS_SV_HDR_SAVE_KSL : IDS_SV_HDR_LOAD_KSL).c_str(), o.subnet, o.unit, o.slot,
                 m_FileName.c_str());
    (void)file;
    m_HeaderText = h;
}

void SorvaneFrame::Run()
{
    const TavrJobQuestions questions([this] { return m_Stop.load(); });
    const int kind = m_Kind;
    m_HeaderText.clear();
    try {
        if (kind == askIdent)
            Identify();
        else if (kind == askSave)
            Save();
        else if (kind == askLoad)
            Load();
    } catch (ErrorXML& e) {
        SorvaneApp& app = App();
        if (m_Stop && !m_HeaderText.empty())
            app.m_BadLog.Put(m_HeaderText + _S_(IDS_SV_CANCEL_LOG));
        // A silence the link has told already is only logged.
        const bool told = m_SilentFail.exchange(false) && m_SilenceTold.exchange(true);
        if (!e.m_Text.empty())
            app.m_BadLog.PutErr(e.m_Text.c_str(), e.m_Code, !m_Closing && !told);
        if (kind == askIdent && !m_Closing) {
            // Posted after the box that tells why: the window waits for its answer.
            CallAfter([this] { End(false); });
            return;
        }
    }
    EndRun();
}

void SorvaneFrame::EndRun()
{
    if (m_Closing)
        return;
    SafeSetLabel(BegTitle());
    m_BtnGet->SafeEnable(true);
    m_BtnPut->SafeEnable(true);
    m_BtnGet->SafeSetLabel(_W_(IDS_SV_BTN_SAVE_END));
    m_BtnPut->SafeSetLabel(_W_(IDS_SV_BTN_LOAD_END));
}

void SorvaneFrame::Identify()
{
    const bool unit = App().m_Opt.unitMode;
    SafeSetLabel(BegTitle() + _W_(IDS_SV_IDENT));
    bool found = false;
    for (int attempt = 0; attempt < 5 && !found;) {
        m_EvAsk.Reset();
        m_MacWanted = false;
        if (unit) {
            m_AwAsk = 0;
            m_Pult.m_pDev->AddMes(16, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
            m_Pult.m_pDev->Put();
        } else {
            m_AwTyp = CMes::mesConfigReply;
            m_Pult.m_pSlot->AddMes(16, CMes::mesConfig, 0);
            m_Pult.m_pSlot->Put();
        }
        WaitIdent();
        if (m_Stop)
            Cancelled();
        if (m_GgsBusy) {
            WaitGGS();
            continue;
        }
        found = unit ? m_Pult.m_pDev->m_Opt[4] != 0 : IsKSL(m_Pult.m_pSlot->m_TypDev);
        ++attempt;
    }
    if (unit) {
        if (!found)
            FailSilent(_S_(IDS_SV_NO_NVRAM));
        SendGetLB(0);
        WaitAnswLB(_S_(IDS_SV_NO_WORD0), false);
        m_VersWord = WordVal();
        char v[32];
        const int low = m_VersWord & 255;
        std::snprintf(v, sizeof v, "%d.%d.%d", m_VersWord >> 8, low / 10, low % 10);
        m_VersText = v;
        SendGetLB(8);
        WaitAnswLB(_S_(IDS_SV_NO_WORD8), false);
        m_ActivMark = WordVal() & 0xFF00;
    } else if (!found) {
        FailSilent(_S_(IDS_SV_NOT_KSL));
    }
}

void SorvaneFrame::Save()
{
    const bool unit = App().m_Opt.unitMode;
    SafeSetLabel(BegTitle() + _W_(IDS_SV_UNLOADING));
    // The image is gathered whole and written at the end: a save that stops half-way
    // leaves an older file as it was.
    std::vector<unsigned char> image;
    Header(true);
    App().m_BadLog.Put(m_HeaderText + _S_(IDS_SV_BEGIN));
    const int n = unit ? 32 : 64;
    for (int t = 0; t < n; ++t) {
        DBString progress;
        progress.Format(_S_(IDS_SV_SAVE_N).c_str(), t + 1, n);
        if (unit) {
            SendGetLB(t);
            SafeSetLabel(BegTitle() + toWxString(progress));
            WaitAnswLB(Fmt(IDS_SV_NO_WORD, t + 1), false);
            const unsigned short value = WordVal();
            image.push_back(static_cast<unsigned char>(value & 255));
            image.push_back(static_cast<unsigned char>(value >> 8));
        } else {
            SendGetKSL(32 * t);
            SafeSetLabel(BegTitle() + toWxString(progress));
            WaitAnswKSL(Fmt(IDS_SV_NO_WORD, 32 * t), false);
            unsigned char block[32];
            {
                std::lock_guard lk(m_AwMutex);
                std::memcpy(block, m_Answ, 32);
            }
            image.insert(image.end(), block, block + 32);
        }
    }
    if (const int error = sorvane::WriteImage(m_FileName, image))
        Fail(SaveFailureText(m_FileName, error));
    if (m_Stop)
        Cancelled();
    App().m_BadLog.Put(m_HeaderText + _S_(IDS_SV_END));
}

void SorvaneFrame::Load()
{
    const bool unit = App().m_Opt.unitMode;
    SafeSetLabel(BegTitle() + _W_(IDS_SV_LOADING));
    const sorvane::ImageFile file = sorvane::ReadImage(m_FileName, unit);
    const long length = file.length;
    if (file.result == sorvane::ImageFile::cannotOpen)
        Fail(_S_(IDS_SV_OPEN) + DBString(m_FileName), file.error);
    if (file.result == sorvane::ImageFile::badLength) {
        const long need = unit ? sorvane::s_UnitImage : sorvane::s_ControllerImage;
        DBString t;
        t.Format(_S_(IDS_SV_BAD_LENGTH).c_str(), m_FileName.c_str(), static_cast<int>(length), static_cast<int>(need));
        Fail(t);
    }
    if (file.result == sorvane::ImageFile::cannotRead)
        Fail(_S_(IDS_SV_READ) + DBString(m_FileName), file.error);
    const unsigned char* image = file.bytes.data();
    if (unit) {
        if (file.Version() != m_VersWord && AskQuestion(_W_(IDS_SV_ASK_VERS), wxYES_NO) != wxYES)
            Cancelled();
        if (!file.Active() && AskQuestion(_W_(IDS_SV_ASK_INACTIVE), wxYES_NO) != wxYES)
            Cancelled();
        Header(false);
        App().m_BadLog.Put(m_HeaderText + _S_(IDS_SV_BEGIN));
        for (int v = 0; v < length; ++v) {
            DBString progress;
            progress.Format(_S_(IDS_SV_LOAD_N).c_str(), v + 1, static_cast<int>(length));
            SafeSetLabel(BegTitle() + toWxString(progress));
            if (v == 17)
                continue;
            SendPutLB(v, image[v]);
            WaitAnswLB(Fmt(IDS_SV_NO_BYTE, v + 1), true);
        }
        // The activity mark goes last: the unit's image stays inactive until the rest is in.
        SafeSetLabel(BegTitle() + _W_(IDS_SV_LOAD17));
        SendPutLB(17, image[17]);
        WaitAnswLB(_S_(IDS_SV_NO_BYTE17), true);
    } else {
        static const unsigned char zero[6] = {};
        if (IsKSLEth(m_Pult.m_pSlot->m_TypDev) && std::memcmp(m_Mac, zero, 6) != 0 &&
            std::memcmp(m_Mac, file.Mac(), 6) != 0) {
            char dev[13], inFile[13];
            for (int i = 0; i < 6; ++i) {
                std::snprintf(dev + 2 * i, 3, "%02X", m_Mac[i]);
                std::snprintf(inFile + 2 * i, 3, "%02X", file.Mac()[i]);
            }
            DBString q;
            q.Format(_S_(IDS_SV_ASK_MAC).c_str(), dev, inFile);
            const int a = AskQuestion(toWxString(q), wxYES_NO | wxCANCEL);
            if (a == wxCANCEL)
                Cancelled();
            m_KeepMac = a == wxYES;
        } else {
            m_KeepMac = false;
        }
        Header(false);
        App().m_BadLog.Put(m_HeaderText + _S_(IDS_SV_BEGIN));
        const int blocks = static_cast<int>(length / 32 + (length % 32 != 0 ? 1 : 0));
        for (int offset = 0, b = 1; offset < length; offset += 32, ++b) {
            const int count = static_cast<int>(std::min<long>(32, length - offset));
            std::memcpy(m_Block, image + offset, static_cast<size_t>(count));
            DBString progress;
            progress.Format(_S_(IDS_SV_LOAD_N).c_str(), b, blocks);
            SafeSetLabel(BegTitle() + toWxString(progress));
            if (offset >= 1536 && offset <= 1600)
                continue;
            if (offset == 128 && m_KeepMac)
                std::memcpy(m_Block + 22, m_Mac, 6);
            SendPutKSL(offset, count);
            WaitAnswKSL(Fmt(IDS_SV_NO_BYTE, offset), true);
        }
        m_Pult.m_pSlot->AddMes(16, CMes::mesRestart, 0);
        m_Pult.m_pSlot->PutNoIdent();
    }
    if (m_Stop)
        Cancelled();
    App().m_BadLog.Put(m_HeaderText + _S_(IDS_SV_END));
}
