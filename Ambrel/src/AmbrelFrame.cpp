#include "AmbrelFrame.h"

#include "AmbrelApp.h"
#include "AmbrelArt.h"
#include "AmbrelRes.h"
#include "ToolPeerText.h"

#include "base/ErrorXML.h"

#include <algorithm>
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"
#include "ui/WxText.h"

#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

using namespace battery;

AmbrelFrame::AmbrelFrame(CToolLink& link, CToolFrameHost& host, const Setup& setup, const DBString& lift)
    : wxFrame(nullptr, wxID_ANY, wxEmptyString), m_Link(link), m_Host(host), m_Setup(setup), m_Lift(lift),
      m_Pult(link), m_Clock(this, s_IdClock), m_WaitWho(this, s_IdWaitWho), m_WaitServ(this, s_IdWaitServ),
      m_AskBatt(this, s_IdAskBatt)
{
    SetIcon(AmbrelIcon());
    CreateStatusBar(1);
    wxToolBar* bar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL | wxTB_TEXT);
    bar->SetToolBitmapSize(wxSize(32, 30));
    bar->AddTool(wxID_CLOSE, wxStripMenuCodes(_W_(25005)), AmbrelCloseTool());
    bar->AddTool(wxID_ABOUT, _W_(IDS_ABOUT), AmbrelAboutTool());
    bar->AddControl(new wxStaticText(bar, wxID_ANY, _W_(IDS_BATTERY_STATE) + " "));
    m_State = new wxTextCtrl(bar, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(256, 32), wxTE_READONLY);
    bar->AddControl(m_State);
    m_Start = new wxButton(bar, wxID_ANY, _W_(IDS_START_TEST), wxDefaultPosition, wxSize(128, 32));
    bar->AddControl(m_Start);
    bar->Realize();
    SetToolBar(bar);
    // Wide enough for every tool of the toolbar and the status line's full text.
    const int width = std::max(860, bar->GetBestSize().x + 20);
    SetClientSize(width, 480);
    SetMinClientSize(wxSize(width, 240));

    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { Destroy(); }, wxID_CLOSE);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ToolAboutBox(this, AmbrelApp::App, AmbrelApp::Version, IDS_DESCRIPTION); },
         wxID_ABOUT);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickClock(); }, s_IdClock);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickWaitWho(); }, s_IdWaitWho);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickWaitServ(); }, s_IdWaitServ);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickAskBatt(); }, s_IdAskBatt);
    Bind(ID_EXISTS_PACK, [this](wxCommandEvent&) { DrainBus(); });
    Bind(MNG_PACK, [this](wxCommandEvent&) { DrainV7(); });
    Bind(NO_LINK, [this](wxCommandEvent&) { NoLink(); });
    Bind(ID_START_PELLICK, [this](wxCommandEvent&) { OnStart(); });
    m_Start->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartStop(); });
    Bind(wxEVT_PAINT, &AmbrelFrame::OnPaint, this);
    host.SetFrame(this);
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_PELLICK, wxID_ANY));
}

AmbrelFrame::~AmbrelFrame() { m_Host.ClearFrame(); }

wxTimer& AmbrelFrame::Timer(int id)
{
    switch (id) {
    case s_IdClock: return m_Clock;
    case s_IdWaitWho: return m_WaitWho;
    case s_IdWaitServ: return m_WaitServ;
    default: return m_AskBatt;
    }
}

bool AmbrelFrame::Destroy()
{
    if (m_Destroying)
        return true;
    // The send window dropped a silent relay, or the relay closed the link: the test cannot
    // go on, and the window says why before it goes. Under a refusal's open box the cause is
    // only logged, and the window waits for the box.
    const CToolLink::typRelayEnd end = m_Link.TakeRelayEnd();
    const wxString told = end == CToolLink::typRelayEnd::none
                              ? wxString()
                              : toWxString(devsilence::RelayEnded(_S_(IDS_NO_LINK), m_Link.m_Opt,
                                                                  end == CToolLink::typRelayEnd::closed));
    if (!m_Refusal.MayEnd(
            end != CToolLink::typRelayEnd::none, [&] { Refuse(told); },
            [&] { m_Link.Bad().Put(toDBString(told), false); }))
        return true;
    m_Destroying = true;
    m_Clock.Stop();
    m_WaitWho.Stop();
    m_WaitServ.Stop();
    m_AskBatt.Stop();
    m_Link.Stop();
    if (wxConfigBase* config = wxConfigBase::Get()) {
        const wxPoint pos = GetPosition();
        const wxSize size = GetClientSize();
        config->Write("/Param/x", pos.x);
        config->Write("/Param/y", pos.y);
        config->Write("/Param/width", size.x);
        config->Write("/Param/height", size.y);
    }
    m_Host.ClearFrame();
    // Another box may stand over the window (the question before a test is stopped, About):
    // the window goes once it has returned.
    TavrModalWindows::DestroyWhenFree(this, false);
    return true;
}

void AmbrelFrame::SetTitleText(const wxString& extra) { SetTitle(toWxString(m_Title) + extra); }

void AmbrelFrame::OnStart()
{
    if (wxConfigBase* config = wxConfigBase::Get()) {
        const long w = config->ReadLong("/Param/width", -1);
        const long h = config->ReadLong("/Param/height", -1);
        if (w > 0 && h > 0)
            SetClientSize(static_cast<int>(w), static_cast<int>(h));
    }
    m_Start->Disable();
    const CToolOptions& o = m_Link.m_Opt;
    try {
        if (Mode() == typMode::V7) {
            m_Link.PrepareV7(CToolOptions::KeyHex(o.m_KeyText));
            m_Link.Start();
        } else {
            m_Pult.Build(Mode() == typMode::Device);
            // A negative relay port passes the checks and opens no link: nothing is sent
            // and the clock ends the tool with its no-reply message.
            if (o.m_PortUtil > 0) {
                m_Link.PrepareRelay();
                m_Link.Start();
            }
        }
    } catch (ErrorXML& e) {
        m_Link.Stop();
        if (!e.m_Text.empty())
            m_Link.Bad().PutErr(e.m_Text.c_str(), e.m_Code, true);
        Destroy();
        return;
    }
    m_Title = TitleText(m_Lift, Mode(), o, m_Link.OwnIdent().GetNode());
    SetTitleText();
    m_Clock.Start(500);
    SendWho();
    m_WaitWho.Start(5000);
}

// ---- requests -----------------------------------------------------------------------------

void AmbrelFrame::SendWho()
{
    switch (Mode()) {
    case typMode::V7: {
        CPackV7 p;
        p.SetAsk(CPackV7::typAskCmd, 0, 1, nullptr, 0);
        m_Link.PutV7(p);
        break;
    }
    case typMode::Device:
        if (CDev* dev = m_Pult.Dev()) {
            dev->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
            dev->Put();
        }
        break;
    case typMode::Slot:
        if (CSlot* slot = m_Pult.Slot()) {
            slot->AddMes(8, CMes::mesStatePoll, 0);
            slot->Put();
        }
        break;
    }
}

void AmbrelFrame::SendServ()
{
    if (CDev* dev = m_Pult.Dev()) {
        dev->AddMes(8, CMes::serv18Sub63, nullptr, 0);
        dev->Put();
    }
}

void AmbrelFrame::SendCommand(int command)
{
    const unsigned char c = static_cast<unsigned char>(command);
    switch (Mode()) {
    case typMode::V7: {
        CPackV7 p;
        p.SetAsk(CPackV7::typAskCmd, 23, 1, command ? &c : nullptr, command ? 1 : 0);
        m_Link.PutV7(p);
        break;
    }
    case typMode::Device:
        if (CDev* dev = m_Pult.Dev()) {
            const unsigned char data[2] = {c, 0};
            dev->AddMes(8, CMes::serv18Sub11, data, 2);
            dev->Put();
        }
        break;
    case typMode::Slot:
        if (CSlot* slot = m_Pult.Slot()) {
            slot->AddMes(8, CMes::serv4, &c, 1);
            slot->Put();
        }
        break;
    }
}

void AmbrelFrame::SendAskBatt()
{
    ++m_BattAsks;
    SendCommand(0);
}

// ---- timers -------------------------------------------------------------------------------

void AmbrelFrame::TickClock()
{
    if (m_Supported || m_Destroying)
        return;
    if (m_Ticks > s_MaxTicks) {
        // Through the one refusal: the link may give the unit up while this box is open,
        // and that must not open a second box over it.
        Refuse(m_Identified ? IDS_NOT_SUPPORTED : IDS_NO_REPLY);
        return;
    }
    ++m_Ticks;
    SetTitleText(Spinner(m_Ticks));
}

void AmbrelFrame::TickWaitWho() { SendWho(); }

void AmbrelFrame::TickWaitServ()
{
    if (Mode() == typMode::Device)
        SendServ();
}

void AmbrelFrame::TickAskBatt()
{
    // A unit that falls silent in the middle of a test is given up once the horizon has
    // passed, with who and what to check: the window went on asking, its last state
    // standing, for ever. Each ask is a new request the link sends on through its own window,
    // not a resend of the last: they are counted against the horizon alone, so that a unit
    // the link has not given up yet (back after 13 s) is not given up here either.
    if ((m_BattAsks + 1) * static_cast<long long>(s_AskBattMs) > devsilence::s_HorizonMs) {
        Refuse(IDS_NO_REPLY);
        return;
    }
    SendAskBatt();
}

void AmbrelFrame::Refuse(unsigned short text)
{
    wxString shown = _W_(text);
    // Whoever says nothing is named with what to check, in the words every device tool
    // uses: the starter's relay when it is the relay that acknowledges nothing, else the unit.
    if (text == IDS_NO_REPLY || text == IDS_NO_LINK)
        shown = toWxString(devsilence::Told(_S_(text), m_Link));
    Refuse(shown);
}

void AmbrelFrame::Refuse(const wxString& shown)
{
    m_Refusal.Run(
        [&] {
            // Nothing more is asked of the unit while the box is open.
            m_Clock.Stop();
            m_WaitWho.Stop();
            m_WaitServ.Stop();
            m_AskBatt.Stop();
            m_Link.Bad().Put(toDBString(shown), false);
            TavrMessageBox(shown, AmbrelApp::App, wxOK | wxICON_ERROR, this);
        },
        [&] { Destroy(); });
}

// ---- replies ------------------------------------------------------------------------------

void AmbrelFrame::DrainV7()
{
    m_Link.DrainV7([this](CToolLink::typV7 kind, const CPackV7& pack, const CMes&) {
        if (kind == CToolLink::v7Close) {
            // The unit ended the link: a line of the log (the starter's relay's own close is
            // the link's relay end, told by Destroy).
            m_Link.Bad().Put(devsilence::Closed(m_Link.m_Opt), false);
            Destroy();
        } else if (kind == CToolLink::v7Busy) {
            m_Link.Stop();
            Refuse(IDS_BUSY);
        } else if (kind == CToolLink::v7RelayFull) {
            m_Link.Stop();
            Refuse(toWxString(devsilence::RelayFull(m_Link.m_Opt, m_Identified)));
        } else if (kind == CToolLink::v7Other && pack.Class() == CPackV7::classData &&
                   pack.Type() == CPackV7::typAskCmd && pack.Dir() == 0) {
            OnV7Reply(pack);
        }
        return !m_Destroying;
    });
}

void AmbrelFrame::OnV7Reply(const CPackV7& pack)
{
    if (pack.Ask() == 23) {
        battery::Record r;
        if (ReadV7Record(pack, r))
            Record(r);
        return;
    }
    if (pack.Ask() != 0 || m_Identified)
        return;
    Info info;
    if (!ReadV7Info(pack, info))
        return;
    m_TypeCode = info.type;
    CDev dev(!g_StringENU);
    dev.m_Typ = info.type;
    dev.m_SubTyp = info.version;
    m_Title += dev.TypLB();
    m_Title.AppendFormat(L" %d.%d.%d", info.firmware[0], info.firmware[1], info.firmware[2]);
    SetTitleText();
    m_Identified = true;
    m_WaitWho.Stop();
    m_Clock.Stop();
    m_Supported = info.supported;
    if (!m_Supported) {
        Refuse(IDS_NOT_SUPPORTED);
        return;
    }
    SendAskBatt();
    m_AskBatt.Start(s_AskBattMs);
}

void AmbrelFrame::DrainBus()
{
    m_Link.DrainBus(
        [this](const CMes& mes) {
            if (Mode() == typMode::Slot)
                OnSlotMes(mes);
            else
                OnDeviceMes(mes);
            return !m_Destroying;
        },
        Mode() == typMode::Slot);
}

void AmbrelFrame::OnDeviceMes(const CMes& mes)
{
    if (mes.m_Ask == CMes::askPar) {
        if (m_Identified)
            return;
        if (!mes.IsGood()) {
            Refuse(IDS_NO_REPLY);
            return;
        }
        m_TypeCode = mes[2];
        if (!CDev::IsPro(m_TypeCode)) {
            Refuse(IDS_NOT_EXTENDED);
            return;
        }
        if ((mes[4] & 4) == 0) {
            Refuse(IDS_NOT_SUPPORTED);
            return;
        }
        m_Identified = true;
        m_WaitWho.Stop();
        SendServ();
        m_WaitServ.Start(5000);
        return;
    }
    if (mes.m_Ask != CMes::askServ18)
        return;
    if (!mes.IsGood()) {
        Refuse(IDS_NOT_SUPPORTED);
        return;
    }
    if (mes[2] == CMes::serv18Sub63 && !m_Supported) {
        m_Supported = (mes[5] & 2) != 0;
        m_Clock.Stop();
        m_WaitServ.Stop();
        SetTitleText();
        if (!m_Supported) {
            Refuse(IDS_NOT_SUPPORTED);
            return;
        }
        SendAskBatt();
        m_AskBatt.Start(s_AskBattMs);
        return;
    }
    if (mes[2] == CMes::serv18Sub11)
        Record(ReadDeviceRecord(mes));
}

void AmbrelFrame::OnSlotMes(const CMes& mes)
{
    if (mes.m_Typ == CMes::mesStateCLB) {
        m_WaitWho.Stop();
        m_Identified = true;
        if (m_Supported)
            return;
        // The unit has answered: the waiting clock and its mark in the title end, as on the
        // other links.
        m_Clock.Stop();
        SetTitleText();
        if (mes.m_Len > 9 && (mes[3] & 8) != 0) {
            m_Supported = true;
            SendAskBatt();
            m_AskBatt.Start(s_AskBattMs);
        } else {
            m_Supported = false;
            Refuse(IDS_NOT_SUPPORTED);
        }
        return;
    }
    if (mes.m_Typ == CMes::mesServiceReply && mes[0] == CMes::serv4)
        Record(ReadSlotRecord(mes));
}

void AmbrelFrame::Record(const battery::Record& r)
{
    m_BattAsks = 0;
    m_Samples.push_back({DBTime::CurDateTime(), r});
    m_InProgress = (r.state & 1) != 0;
    const double k = Scale(Mode(), m_TypeCode);
    m_Results.next = DBTime::CurDateTime() + DBTimeSpan(0, 0, r.period * PeriodMinutes(Mode()), 0);
    m_Results.state = r.state;
    m_Results.uzar = r.uzar * k;
    m_Results.ustart = r.ustart * k;
    m_Results.ufinish = r.ufinish * k;
    m_Results.minutes = r.minutes;
    if (m_InProgress) {
        m_State->SetValue(wxString::Format(_W_(IDS_MEASURING), r.minutes));
    } else if (r.state & 6) {
        if (r.state & 2)
            m_State->SetValue(_W_(IDS_GOOD));
        if (r.state & 4)
            m_State->SetValue(_W_(IDS_BAD));
    } else {
        m_State->SetValue(_W_(IDS_UNKNOWN));
    }
    m_Start->Enable(m_Setup.mayStart);
    m_Start->SetLabel(_W_(m_InProgress ? IDS_STOP_TEST : IDS_START_TEST));
    ReDraw();
}

void AmbrelFrame::NoLink()
{
    if (m_Destroying || !m_Link.LinkLost())
        return;
    m_Link.Stop();
    Refuse(IDS_NO_LINK);
}

void AmbrelFrame::StartStop()
{
    if (m_InProgress) {
        const wxString question = toWxString(DBString().Format(_S_(IDS_ABORT_QUESTION).c_str(), m_Results.minutes,
                                                               m_Results.next.DatTimString().c_str()));
        // The link may have failed while the question was open: the window is going.
        if (TavrMessageBox(question, AmbrelApp::App, wxYES_NO | wxICON_QUESTION, this) != wxYES || m_Destroying)
            return;
    } else {
        m_Samples.clear();
    }
    SendCommand(m_InProgress ? 2 : 1);
}

// ---- status line and drawing --------------------------------------------------------------

wxString AmbrelFrame::StatusText() const
{
    if (m_Results.next.IsEmpty())
        return wxString();
    DBString s;
    s.Format(L"Uzar=%.1f Ustart=%.1f", m_Results.uzar, m_Results.ustart);
    if ((m_Results.state & 1) == 0) {
        s.AppendFormat(L" Ufinish=%.1f", m_Results.ufinish);
        s += _S_(IDS_NEXT_TEST);
        s += m_Results.next.DatTimString();
    }
    return toWxString(s);
}

void AmbrelFrame::ReDraw()
{
    SetStatusText(StatusText(), 0);
    Refresh();
}

void AmbrelFrame::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    OnDraw(dc);
}

void AmbrelFrame::OnDraw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxPoint origin = GetClientAreaOrigin();
    const double k = Scale(Mode(), m_TypeCode);
    const Chart c = MakeChart(size.x, size.y, origin.x, origin.y, Range(Mode(), m_TypeCode), k, m_Samples);
    const wxColour fore = GetForegroundColour();
    auto line = [&](const Chart::Line& l) { dc.DrawLine(l.x1, l.y1, l.x2, l.y2); };
    auto text = [&](const Chart::Label& l) {
        const wxString t = wxString::FromUTF8(l.text.c_str());
        const wxSize e = dc.GetTextExtent(t);
        switch (l.align) {
        case Chart::TopCentre: dc.DrawText(t, l.x - e.x / 2, l.y); break;
        case Chart::BottomRight: dc.DrawText(t, l.x - e.x, l.y - e.y); break;
        case Chart::LeftMiddle: dc.DrawText(t, l.x, l.y - e.y / 2); break;
        }
    };
    dc.SetTextForeground(fore);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetPen(wxPen(fore, 1, wxPENSTYLE_SOLID));
    line(c.axisV);
    line(c.axisT);
    for (const Chart::Label& l : c.fixed)
        text(l);
    dc.SetPen(wxPen(fore, 1, wxPENSTYLE_SHORT_DASH));
    for (const Chart::Line& l : c.gridLines)
        line(l);
    for (const Chart::Label& l : c.gridLabels)
        text(l);
    for (const Chart::Marker& m : c.markers) {
        const wxColour colour = m.kind == Chart::Good  ? wxColour(0, 255, 0)
                                : m.kind == Chart::Bad ? wxColour(255, 0, 0)
                                                       : wxColour(192, 192, 192);
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        line(m.line);
        text(m.time);
    }
    dc.SetPen(wxPen(wxColour(0, 0, 255), 4, wxPENSTYLE_SOLID));
    for (const Chart::Line& l : c.curve)
        line(l);
    for (const Chart::Label& l : c.last)
        text(l);
}
