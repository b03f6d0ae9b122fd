#include "MainFrame.h"

#include "DeviceFilter.h"
#include "DeviceTree.h"
#include "FileDownloader.h"
#include "LoaderSteps.h"
#include "OvrellApp.h"
#include "OvrellArt.h"
#include "OvrellCore.h"
#include "OvrellRes.h"

#include "base/ErrorXML.h"
#include "bus/Dev.h"
#include "bus/Slot.h"
#include "ui/CustomHeader.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

namespace {

const wxColour kBlue(72, 111, 239), kDark(79, 79, 79), kGreen(111, 207, 151), kGrey(130, 130, 130),
    kLight(246, 246, 246);
// The progress strip's margin on either side.
constexpr int kStripMargin = 20;

wxFont Inter(int points, bool bold) { return wxFont(wxFontInfo(points).FaceName("Inter").Bold(bold)); }

wxStaticText* Text(wxWindow* parent, const wxString& label, int points, bool bold, const wxColour& colour,
                   long style = 0)
{
    auto* t = new wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style);
    t->SetFont(Inter(points, bold));
    t->SetForegroundColour(colour);
    return t;
}

wxToggleButton* Toggle(wxWindow* parent, unsigned short id)
{
    auto* t = new wxToggleButton(parent, wxID_ANY, _W_(id), wxDefaultPosition, wxSize(230, 55), wxBORDER_NONE);
    t->SetFont(Inter(16, true));
    t->SetForegroundColour(kBlue);
    t->SetBackgroundColour(*wxWHITE);
    return t;
}

wxString DownloadFailure(FileDownloader::Failure f)
{
    switch (f) {
    case FileDownloader::Failure::NoLength: return _W_(IDS_OV_NO_LENGTH);
    case FileDownloader::Failure::Certificate: return _W_(IDS_OV_BAD_CERT);
    case FileDownloader::Failure::Connect: return _W_(IDS_OV_DL_CONNECT);
    case FileDownloader::Failure::Timeout: return _W_(IDS_OV_DL_TIMEOUT);
    case FileDownloader::Failure::Interrupted: return _W_(IDS_OV_DL_INTERRUPTED);
    case FileDownloader::Failure::Status: return _W_(IDS_OV_DL_STATUS);
    case FileDownloader::Failure::Write: return _W_(IDS_OV_DL_WRITE);
    default: return _W_(IDS_OV_DOWNLOAD_ERROR);
    }
}

}  // namespace

// ---- FrameLink

void FrameLink::Post(std::function<void()> f)
{
    std::lock_guard lk(m_Lock);
    if (m_Frame != nullptr && !m_Frame->IsBeingDeleted())
        m_Frame->CallAfter([f = std::move(f)] { f(); });
}

void FrameLink::Forget()
{
    std::lock_guard lk(m_Lock);
    m_Frame = nullptr;
}

bool FrameLink::Alive()
{
    std::lock_guard lk(m_Lock);
    return m_Frame != nullptr && !m_Frame->IsBeingDeleted();
}

// ---- construction and layout

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, "Ovrell", wxDefaultPosition, wxSize(1024, 768), wxRESIZE_BORDER),
      timer(this), m_Answers(Core(), firmwareManager, *this), m_Link(std::make_shared<FrameLink>(this))
{
    SetMinSize(wxSize(1024, 768));
    SetForegroundColour(kBlue);
    SetBackgroundColour(kLight);
    SetIcon(OvrellIcon());
    const wxString title = FrameTitle();
    SetTitle(title);

    auto* main = new wxBoxSizer(wxVERTICAL);
    // 1. The title strip.
    main->Add(BuildHeader(title), 0, wxEXPAND);

    // 2. The body: the progress strip; the overview's rings and the devices' tree on the
    // left, the modes and the update button on the right.
    auto* body = new wxPanel(this);
    auto* bs = new wxBoxSizer(wxVERTICAL);
    bs->Add(BuildProgressStrip(body), 0, wxEXPAND);
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(BuildOverview(body), 0, wxEXPAND | wxRIGHT | wxTOP | wxBOTTOM, 20);
    left->Add(BuildDetail(body), 1, wxEXPAND | wxRIGHT, 20);
    content->Add(left, 1, wxEXPAND);
    content->Add(BuildModes(body), 0, wxEXPAND | wxTOP, 20);
    bs->Add(content, 1, wxEXPAND);
    body->SetSizer(bs);
    main->Add(body, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 20);
    SetSizer(main);

    btnClose->Bind(wxEVT_BUTTON, &MainFrame::OnCloseButton, this);
    btnRefresh->Bind(wxEVT_BUTTON, &MainFrame::OnBtnRefreshClicked, this);
    btnFilter->Bind(wxEVT_BUTTON, &MainFrame::OnBtnFilterClicked, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Layout();
    Centre(wxBOTH);
    OnInit();
}

wxString MainFrame::FrameTitle() const
{
    const COvrellCore& core = Core();
    wxString title = "Ovrell";
    const in6_addr& a = core.serverAddr;
    bool nul = true;
    for (int i = 0; i < 16; ++i)
        nul = nul && (a.s6_addr[i] == 0 || (i >= 10 && i <= 11 && a.s6_addr[i] == 0xFF));
    if (!nul)
        title += wxString::Format(" | tavrserver(%s)", COvrellCore::AddrText(a));
    return title;
}

wxWindow* MainFrame::BuildHeader(const wxString& title)
{
    auto* header = new CustomHeader(this);
    header->SetBackgroundColour(kLight);
    auto* hs = new wxBoxSizer(wxHORIZONTAL);
    auto* logo = new wxStaticBitmap(header, wxID_ANY, OvrellLogo(), wxDefaultPosition, wxSize(48, 48));
    logo->SetToolTip(_W_(IDS_OV_ABOUT));
    logo->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Application::RunAboutDialog(this); });
    hs->Add(logo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    txtTitle = Text(header, title, 18, true, kBlue, wxST_NO_AUTORESIZE);
    txtTitle->SetMinSize(txtTitle->GetTextExtent(title) + wxSize(8, 4));
    hs->Add(txtTitle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    hs->AddStretchSpacer();
    btnClose = new wxBitmapButton(header, wxID_ANY, OvrellClose(), wxDefaultPosition, wxSize(48, 48), wxBORDER_NONE);
    btnClose->SetBackgroundColour(kLight);
    btnClose->SetForegroundColour(kGrey);
    hs->Add(btnClose, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    header->SetSizer(hs);
    return header;
}

wxWindow* MainFrame::BuildProgressStrip(wxWindow* body)
{
    panelTop = new wxPanel(body);
    panelTop->SetBackgroundColour(*wxWHITE);
    auto* ts = new wxBoxSizer(wxHORIZONTAL);
    auto* progress = new wxPanel(panelTop);
    auto* ps = new wxBoxSizer(wxVERTICAL);
    // The status has the strip's whole width to itself (a long one wraps there); the
    // percentage and the time left share the row of the gauge.
    txtStatus = Text(progress, wxString(), 14, false, kDark);
    ps->AddSpacer(5);
    ps->Add(txtStatus, 0, wxEXPAND | wxLEFT | wxRIGHT, 5 + kStripMargin);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    gauge = new wxGauge(progress, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 14), wxGA_HORIZONTAL);
    // Empty, as the percentage beside it says.
    gauge->SetValue(0);
    txtPercent = Text(progress, "0%", 16, true, kBlue);
    txtRemaining = Text(progress, wxString(), 16, true, kBlue);
    row->Add(gauge, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(txtPercent, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->AddSpacer(10);
    row->Add(Text(progress, _W_(IDS_OV_REMAINING), 14, false, kDark), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(txtRemaining, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    ps->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT, kStripMargin);
    progress->SetSizer(ps);
    // A new width wraps the status again.
    progress->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        WrapStatus();
    });
    ts->Add(progress, 1, wxEXPAND | wxALL, 5);
    auto* info = new wxPanel(panelTop);
    // Two rows of their own widths (not a grid), so the progress row keeps the room it needs.
    auto* is = new wxBoxSizer(wxVERTICAL);
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(Text(info, _W_(IDS_OV_TOTAL_FW), 14, false, kDark), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    txtFirmwareCount = Text(info, "0", 14, false, kGreen);
    countRow->Add(txtFirmwareCount, 0, wxALIGN_CENTER_VERTICAL);
    is->Add(countRow, 1, wxEXPAND);
    auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
    sourceRow->Add(Text(info, _W_(IDS_OV_SOURCE), 10, false, kDark), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
    txtSource = Text(info, _W_(IDS_OV_NOT_SELECTED), 10, false, kGreen, wxST_ELLIPSIZE_START | wxST_NO_AUTORESIZE);
    txtSource->SetMinSize(wxSize(150, -1));
    sourceRow->Add(txtSource, 1, wxALIGN_CENTER_VERTICAL);
    is->Add(sourceRow, 1, wxEXPAND);
    info->SetSizer(is);
    ts->Add(info, 0, wxEXPAND | wxALL, 5);
    panelTop->SetSizer(ts);
    return panelTop;
}

wxWindow* MainFrame::BuildOverview(wxWindow* body)
{
    auto* overview = new wxPanel(body);
    overview->SetBackgroundColour(*wxWHITE);
    auto* os = new wxBoxSizer(wxVERTICAL);
    auto* oh = new wxBoxSizer(wxHORIZONTAL);
    oh->Add(Text(overview, _W_(IDS_OV_OVERVIEW), 14, false, kDark), 0, wxALIGN_BOTTOM | wxRIGHT | wxTOP | wxBOTTOM, 5);
    os->Add(oh, 0, wxLEFT | wxRIGHT, 20);
    os->Add(new wxStaticLine(overview), 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
    auto* rings = new wxBoxSizer(wxHORIZONTAL);
    rbDeviceCount = new RoundButton(overview, wxID_ANY, wxSize(140, 140), -1);
    rbErrors = new RoundButton(overview, wxID_ANY, wxSize(140, 140), 0);
    rbOutdated = new RoundButton(overview, wxID_ANY, wxSize(140, 140), 1);
    rbActual = new RoundButton(overview, wxID_ANY, wxSize(140, 140), 2);
    rings->Add(rbDeviceCount, 0, wxALL, 20);
    rings->Add(rbErrors, 0, wxTOP | wxBOTTOM, 20);
    rings->Add(rbOutdated, 0, wxLEFT | wxTOP | wxBOTTOM, 20);
    rings->Add(rbActual, 0, wxALL, 20);
    os->Add(rings, 0);
    overview->SetSizer(os);
    return overview;
}

wxWindow* MainFrame::BuildDetail(wxWindow* body)
{
    auto* detail = new wxPanel(body);
    detail->SetBackgroundColour(*wxWHITE);
    auto* ds = new wxBoxSizer(wxVERTICAL);
    auto* dh = new wxBoxSizer(wxHORIZONTAL);
    dh->Add(Text(detail, _W_(IDS_OV_DETAIL), 14, false, kDark), 0, wxALIGN_BOTTOM | wxALL, 5);
    dh->AddStretchSpacer();
    btnRefresh = new wxButton(detail, wxID_ANY, _W_(IDS_OV_UPDATE), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    btnFilter = new wxButton(detail, wxID_ANY, _W_(IDS_OV_FILTER), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    for (wxButton* b : {btnRefresh, btnFilter}) {
        b->SetFont(Inter(10, true));
        b->SetForegroundColour(kBlue);
        b->SetBackgroundColour(*wxWHITE);
        dh->Add(b, 0, wxALIGN_CENTER_VERTICAL);
    }
    ds->Add(dh, 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
    ds->Add(new wxStaticLine(detail), 0, wxEXPAND | wxLEFT | wxRIGHT, 20);
    deviceTree = new DeviceTree(detail);
    const wxFont treeFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).FaceName("Inter"));
    deviceTree->SetFont(treeFont);
    for (wxWindow* w : deviceTree->GetChildren())
        w->SetFont(treeFont);
    ds->Add(deviceTree, 1, wxEXPAND | wxALL, 20);
    detail->SetSizer(ds);
    return detail;
}

wxSizer* MainFrame::BuildModes(wxWindow* body)
{
    auto* right = new wxBoxSizer(wxVERTICAL);
    tglOnline = Toggle(body, IDS_OV_ONLINE);
    tglOffline = Toggle(body, IDS_OV_OFFLINE);
    tglManual = Toggle(body, IDS_OV_MANUAL);
    tglManual->SetValue(true);
    right->Add(tglOnline, 0);
    right->Add(tglOffline, 0, wxTOP | wxBOTTOM, 16);
    right->Add(tglManual, 0, wxBOTTOM, 28);
    btnUpdate = new wxButton(body, wxID_ANY, _W_(IDS_OV_UPDATE), wxDefaultPosition, wxSize(230, 350), wxBORDER_NONE);
    btnUpdate->SetFont(Inter(20, true));
    btnUpdate->SetForegroundColour(*wxWHITE);
    btnUpdate->SetBackgroundColour(kGreen);
    right->Add(btnUpdate, 1);
    return right;
}

MainFrame::~MainFrame()
{
    m_Link->Forget();
    Core().SetFrame(nullptr);
    timer.Stop();
}

std::int64_t MainFrame::NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string MainFrame::FirmwareUrl()
{
    // The firmware web server is a setting of the installation; the path is fixed.
    const wxString host = wxConfigBase::Get()->Read("/Firmware/Host", "firmware.tavr.example");
    return "https://" + host.utf8_string() + "/upload/firmware/firmware.zip";
}

void MainFrame::OnCloseButton(wxCommandEvent&) { Close(true); }

void MainFrame::OnClose(wxCloseEvent&)
{
    // A close in the middle of an update run stops it: no programmer is started any more,
    // and those writing a device now are not ended (a device cut off mid-write is left
    // without a working firmware). The window stays with the run's progress until they have
    // finished; then the program ends.
    if (m_Updating) {
        if (!m_CloseWhenIdle) {
            m_CloseWhenIdle = true;
            firmwareManager.Stop();
            Core().badLog.PutUtf8("Update stopped by the close of the window: no programmer is started any more, "
                                  "the devices being programmed are finished");
            SetStatus(_W_(IDS_OV_UPDATE_STOPPING));
            ShowRunProgress();
        }
        return;
    }
    // A download is cancelled: the window goes, and the program ends once it has stopped.
    // One whose downloader is not made yet is cancelled as it is made.
    if (m_Busy) {
        m_CloseWhenIdle = true;
        std::lock_guard lk(m_DownloadLock);
        m_CancelDownload = true;
        if (m_Download != nullptr)
            m_Download->Cancel();
        Hide();
        return;
    }
    Destroy();
}

// ---- start-up and discovery

void MainFrame::OnInit()
{
    COvrellCore& core = Core();
    core.SetFrame(this);
    try {
        loader::StartDiscovery(core);
    } catch (ErrorXML& e) {
        core.badLog.PutErr(e.m_Text.c_str(), e.m_Code, false);
        TavrMessageBox(_W_(IDS_OV_START_FAILED), _W_(IDS_OV_APP), wxOK | wxICON_ERROR, this);
    }
    SetStatus(_W_(IDS_OV_LINKING));
    rbActual->SetToolTip(_W_(IDS_OV_TIP_ACTUAL));
    rbOutdated->SetToolTip(_W_(IDS_OV_TIP_OUTDATED));
    rbDeviceCount->SetToolTip(_W_(IDS_OV_TIP_COUNT));
    rbErrors->SetToolTip(_W_(IDS_OV_TIP_ERRORS));
    tglOnline->SetToolTip(_W_(IDS_OV_TIP_ONLINE));
    tglOffline->SetToolTip(_W_(IDS_OV_TIP_OFFLINE));
    tglManual->SetToolTip(_W_(IDS_OV_TIP_MANUAL));
    deviceTree->UpdateTree(core.devV5, core.devV7);
    timer.Start(1000, wxTIMER_CONTINUOUS);
    RoundButtonChanged();

    std::shared_ptr<FrameLink> link = m_Link;
    firmwareManager.onError = [](const std::string& text) { Core().badLog.Put(DBString(text), false); };
    firmwareManager.onSlotUpdated = [this, link](CSlot* slot) {
        if (!link->Alive())
            return;
        {
            // A device request (58) with request code 0: the slot reports its parameters and
            // with them the firmware it now runs.
            std::lock_guard lk(Core().devV5.m_BusLock);
            slot->AddMes(8, static_cast<CMes::typMes>(CMes::mesDevAsk), 0);
            slot->Put();
        }
        // The slot's row shows the state the run gave it, as the rings count it.
        link->Post([this, slot] {
            deviceTree->UpdateDevice(slot);
            ProgressStep();
        });
    };
    // Every device's row shows what its run made of it, whether or not it answers again.
    firmwareManager.onDeviceV5Updated = [this, link](CDev* dev) {
        if (!link->Alive())
            return;
        Core().devV5.AskDevice(dev, true);
        link->Post([this, dev] {
            deviceTree->UpdateDevice(dev);
            ProgressStep();
        });
    };
    firmwareManager.onDeviceV7Updated = [this, link](const std::shared_ptr<BaseDevice>& dev) {
        if (!link->Alive())
            return;
        if (std::shared_ptr<Device> unit = Core().devV7.FindLU(dev->ident))
            DeviceV7Container::AskWho(*unit, dev->ident);
        link->Post([this, dev] {
            deviceTree->UpdateDevice(dev);
            ProgressStep();
        });
    };

    Bind(wxEVT_TIMER, &MainFrame::OnTimer, this);
    Bind(PACKV5_RECEIVED, &MainFrame::OnPackV5Received, this);
    Bind(PACKV7_RECEIVED, &MainFrame::OnPackV7Received, this);
    btnUpdate->Bind(wxEVT_BUTTON, &MainFrame::OnUpdateButtonClicked, this);
    tglOnline->Bind(wxEVT_TOGGLEBUTTON, &MainFrame::OnOnlineBtnClicked, this);
    tglOffline->Bind(wxEVT_TOGGLEBUTTON, &MainFrame::OnOfflineBtnClicked, this);
    tglManual->Bind(wxEVT_TOGGLEBUTTON, &MainFrame::OnManualBtnClicked, this);
}

void MainFrame::SetPercent(int percent) { txtPercent->SetLabel(wxString::Format("%d%%", percent)); }

void MainFrame::SetStatus(const wxString& text)
{
    m_Status = text;
    txtStatus->SetLabel(text);
    WrapStatus();
}

void MainFrame::WrapStatus()
{
    const int width = txtStatus->GetParent()->GetClientSize().GetWidth() - 2 * (5 + kStripMargin);
    if (width <= 0)
        return;
    txtStatus->SetLabel(m_Status);
    txtStatus->Wrap(width);
    if (txtStatus->GetLabel() == m_Shown)
        return;
    // Another number of lines changes the strip's height: the whole window lays out again.
    m_Shown = txtStatus->GetLabel();
    txtStatus->InvalidateBestSize();
    Layout();
}

void MainFrame::ClearProgress()
{
    gauge->SetValue(0);
    txtPercent->SetLabel(wxString());
    SetRemaining(wxString());
}

void MainFrame::SetRemaining(const wxString& text)
{
    txtRemaining->SetLabel(text);
    panelTop->Layout();
}

void MainFrame::OnTimer(wxTimerEvent&)
{
    COvrellCore& core = Core();
    const std::int64_t now = NowNs();
    if (discoveryStart == 0)
        discoveryStart = now;
    const std::int64_t elapsed = now - discoveryStart;
    const int seconds = static_cast<int>(elapsed / 1000000000LL);
    const bool tenth = elapsed >= 1000000000LL && seconds % 10 == 0;
    if (!discovering) {
        if (tenth) {
            core.devV5.SendWhoToAllDevices();
            core.devV7.SendWhoToAllDevices();
        }
        timer.Stop();
        return;
    }
    const loader::Census c = loader::Count(core);
    gauge->SetRange(c.total);
    gauge->SetValue(c.answered);
    SetPercent(c.total == 0 ? 0 : c.answered * 100 / c.total);
    const int limit = core.timing.discoverySeconds;
    SetRemaining(wxString::Format(_W_(IDS_OV_SEC), limit - seconds));
    const bool finished = elapsed >= static_cast<std::int64_t>(limit) * 1000000000LL || c.answered >= c.total;
    if (tenth) {
        core.devV5.SendWhoToAllDevices();
        core.devV7.SendWhoToAllDevices();
    }
    if (!finished)
        return;
    timer.Stop();
    gauge->SetRange(100);
    gauge->SetValue(100);
    SetPercent(100);
    SetRemaining(_W_(IDS_OV_DONE));
}

void MainFrame::OnBtnRefreshClicked(wxCommandEvent&)
{
    COvrellCore& core = Core();
    core.devV5.SendWhoToAnswered();
    core.devV7.SendWhoToAnswered();
    RoundButtonChanged();
    deviceTree->UpdateTree(core.devV5, core.devV7);
}

void MainFrame::ProgressStep()
{
    ++m_RunHandled;
    ShowRunProgress();
    RoundButtonChanged();
}

void MainFrame::ShowRunProgress()
{
    // Bar and text come from the one count of devices handled.
    const int range = gauge->GetRange();
    const int value = std::min(m_RunHandled, range);
    gauge->SetValue(value);
    SetPercent(range > 0 ? value * 100 / range : 100);
    txtRemaining->SetLabel(loader::RunRemainingText(m_Updating, firmwareManager.Stopped(), m_RunCount - value,
                                                    firmwareManager.Writing()));
    panelTop->Layout();
}

// ---- answers

void MainFrame::OnPackV5Received(wxCommandEvent&) { m_Answers.DrainV5(); }

void MainFrame::OnPackV7Received(wxCommandEvent&) { m_Answers.DrainV7(); }

void MainFrame::UpdateDevice(CSlot* slot) { deviceTree->UpdateDevice(slot); }

void MainFrame::UpdateDevice(CDev* dev) { deviceTree->UpdateDevice(dev); }

void MainFrame::UpdateDevice(const std::shared_ptr<BaseDevice>& dev) { deviceTree->UpdateDevice(dev); }

void MainFrame::RebuildTree() { deviceTree->UpdateTree(Core().devV5, Core().devV7); }

void MainFrame::UpdateAllDevicesState()
{
    deviceTree->filter = DeviceFilter();
    m_Answers.UpdateAllDevicesState();
}

// ---- layout and controls

void MainFrame::EnableUI(bool enable)
{
    btnUpdate->Enable(enable);
    tglOnline->Enable(enable);
    tglOffline->Enable(enable);
    tglManual->Enable(enable);
}

void MainFrame::ToggleButtonChanged(wxToggleButton* selected)
{
    for (wxToggleButton* t : {tglOnline, tglOffline, tglManual}) {
        const bool on = t == selected;
        t->SetValue(on);
        t->SetForegroundColour(on ? *wxWHITE : kBlue);
        t->SetBackgroundColour(on ? kBlue : *wxWHITE);
    }
}

void MainFrame::RoundButtonChanged()
{
    const loader::Rings r = loader::CountRings(Core());
    const wxColour red(235, 93, 95), orange(230, 160, 25), green(40, 175, 95), neutral(230, 230, 230);
    auto ring = [&](const wxColour& a, const wxColour& b, const wxColour& c) {
        return std::vector<RoundButtonElement>{{r.errors, a}, {r.outdated, b}, {r.actual, c}};
    };
    rbErrors->SetElements(ring(red, neutral, neutral));
    rbOutdated->SetElements(ring(neutral, orange, neutral));
    rbActual->SetElements(ring(neutral, neutral, green));
    rbDeviceCount->SetElements(ring(red, orange, green));
    // The rings paint the window at once, before the toolkit has laid out the bar anew for
    // a value just set: a bar drawn then keeps its old length, its text saying another. It
    // is drawn again once the layout is done.
    CallAfter([this] { gauge->Refresh(); });
}

void MainFrame::OnBtnFilterClicked(wxCommandEvent&)
{
    FilterDialog dlg(deviceTree->filter, this, -1, wxString(), wxDefaultPosition, wxDefaultSize, wxSTAY_ON_TOP);
    if (dlg.ShowModal() != wxID_OK)
        return;
    const DeviceFilter f = dlg.GetFilter();
    if (f == deviceTree->filter)
        return;
    deviceTree->filter = f;
    RebuildTree();
}

void MainFrame::SetFirmwareCount()
{
    txtFirmwareCount->SetLabel(wxString::Format("%zu", firmwareManager.Count()));
}

void MainFrame::EndBusy()
{
    m_Busy = false;
    EnableUI(true);
    if (m_CloseWhenIdle)
        Destroy();
}

// ---- firmware sources

void MainFrame::OnOnlineBtnClicked(wxCommandEvent&)
{
    if (TavrMessageBoxLabels(_W_(IDS_OV_ASK_DOWNLOAD), "Ovrell", wxYES_NO | wxICON_QUESTION, this, _W_(IDS_OV_YES),
                             _W_(IDS_OV_NO), wxString()) != wxYES)
        return;
    discovering = false;
    downloadStart = NowNs();
    m_Busy = true;
    EnableUI(false);
    ToggleButtonChanged(tglOnline);
    SetStatus(_W_(IDS_OV_DOWNLOADING));
    ClearProgress();  // the strip may still show the search's "100%" and "Done"

    const std::string dir = TAVRPath::GetPath(TAVRPath::Etc);
    const std::string url = FirmwareUrl();
    std::shared_ptr<FrameLink> link = m_Link;
    const std::int64_t started = downloadStart;
    auto failure = std::make_shared<std::atomic<int>>(static_cast<int>(FileDownloader::Failure::None));
    std::future<bool> task = std::async(std::launch::async, [this, dir, url, link, started, failure] {
        FileDownloader dl;
        {
            std::lock_guard lk(m_DownloadLock);
            m_Download = &dl;
            if (m_CancelDownload)
                dl.Cancel();
        }
        dl.onComplete = [dir, link, this] {
            std::error_code ec;
            std::filesystem::remove_all(dir + "firmware", ec);
            link->Post([this] { SetRemaining(_W_(IDS_OV_DONE)); });
        };
        dl.onError = [](const std::string& reason) {
            Core().badLog.Put(DBString("Firmware download result:error.Reason:" + reason), false);
        };
        dl.onProgress = [link, started, this](unsigned long received, unsigned long total) {
            const std::int64_t elapsed = (NowNs() - started) / 1000000000LL;
            long remaining = 0;
            if (received != 0)
                remaining = static_cast<long>(static_cast<double>(elapsed) / received * total) - elapsed;
            remaining = std::max(0L, remaining);
            link->Post([this, received, total, remaining] {
                gauge->SetRange(static_cast<int>(total));
                gauge->SetValue(static_cast<int>(received));
                SetPercent(total > 0 ? static_cast<int>(static_cast<unsigned long long>(received) * 100 / total) : 0);
                SetRemaining(wxString::Format(_W_(IDS_OV_LEFT_SEC), static_cast<int>(remaining)));
            });
        };
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const bool ok = dl.Download(url, dir + "firmware.zip");
        *failure = static_cast<int>(dl.failure);
        std::lock_guard lk(m_DownloadLock);
        m_Download = nullptr;
        return ok;
    });
    std::thread([this, dir, link, failure, task = std::move(task)]() mutable {
        try {
            bool ok = task.get();
            bool unpacked = false;
            if (ok) {
                Core().badLog.Put(DBString("Firmware download result:done."), false);
                unpacked = firmwareManager.AddFirmwaresFromArchive(dir + "firmware.zip", dir + "firmware/");
            }
            const auto reason = static_cast<FileDownloader::Failure>(failure->load());
            link->Post([this, ok, unpacked, reason] {
                if (ok && unpacked) {
                    SetStatus(_W_(IDS_OV_DOWNLOAD_DONE));
                    SetFirmwareCount();
                    txtSource->SetLabel(_W_(IDS_OV_ONLINE));
                    ToggleButtonChanged(tglOnline);
                } else {
                    // An archive that could not be unpacked is no good download either.
                    SetStatus(_W_(IDS_OV_DOWNLOAD_ERROR));
                    ClearProgress();
                    SetFirmwareCount();
                    txtSource->SetLabel(_W_(IDS_OV_NOT_SELECTED));
                    ToggleButtonChanged(nullptr);
                }
                txtSource->UnsetToolTip();
                UpdateAllDevicesState();
                RoundButtonChanged();
                panelTop->Layout();
                const bool closing = m_CloseWhenIdle;
                EndBusy();
                if (!closing && !(ok && unpacked))
                    TavrMessageBox(ok ? _W_(IDS_OV_UNPACK_FAILED) : DownloadFailure(reason), _W_(IDS_OV_APP),
                                   wxOK | wxICON_ERROR, this);
            });
        } catch (...) {
            Core().badLog.Put(DBString("OnOnlineBtnClicked::fut.get() exception"), false);
            link->Post([this] {
                ToggleButtonChanged(nullptr);
                EndBusy();
            });
        }
    }).detach();
}

void MainFrame::OnOfflineBtnClicked(wxCommandEvent&)
{
    wxString path;
    if (chooseArchive) {
        path = chooseArchive();
    } else {
        wxFileDialog dlg(this, _W_(IDS_OV_SELECT_ARCHIVE), wxString(), wxString(), _W_(IDS_OV_ARCHIVE_WILDCARD),
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        StandardDialogFit fit(this);
        if (dlg.ShowModal() == wxID_OK)
            path = dlg.GetPath();
    }
    if (path.empty()) {
        // The toggle keeps showing the source in force.
        tglOffline->SetValue(tglOffline->GetBackgroundColour() == kBlue);
        return;
    }
    const std::string dir = TAVRPath::GetPath(TAVRPath::Etc) + "firmware_manual/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    wxBusyCursor busy;
    const bool ok = firmwareManager.AddFirmwaresFromArchive(path.utf8_string(), dir);
    SetFirmwareCount();
    txtSource->SetLabel(path);
    txtSource->SetToolTip(path);
    UpdateAllDevicesState();
    ToggleButtonChanged(tglOffline);
    RoundButtonChanged();
    if (!ok)
        TavrMessageBox(_W_(IDS_OV_UNPACK_FAILED), _W_(IDS_OV_APP), wxOK | wxICON_ERROR, this);
}

void MainFrame::OnManualBtnClicked(wxCommandEvent&)
{
    wxString path;
    if (chooseFolder) {
        path = chooseFolder();
    } else {
        wxDirDialog dlg(this, _W_(IDS_OV_SELECT_FOLDER), wxString());
        StandardDialogFit fit(this);
        if (dlg.ShowModal() == wxID_OK)
            path = dlg.GetPath();
    }
    if (path.empty()) {
        tglManual->SetValue(tglManual->GetBackgroundColour() == kBlue);
        return;
    }
    firmwareManager.AddFirmwaresFromDirectory(path.utf8_string());
    txtFirmwareCount->SetLabel(wxString::Format("%g", static_cast<double>(firmwareManager.Count())));
    txtSource->SetLabel(path);
    txtSource->SetToolTip(path);
    UpdateAllDevicesState();
    ToggleButtonChanged(tglManual);
    RoundButtonChanged();
}

// ---- update run

void MainFrame::OnUpdateButtonClicked(wxCommandEvent&)
{
    discovering = false;
    loader::UpdateMaps maps =
        loader::CollectUpdate(Core(), [this](const wxTreeListItem& item) { return deviceTree->IsChecked(item); });
    if (maps.count == 0) {
        // Said on the progress strip, so a press that starts nothing is not taken for a hang.
        SetStatus(_W_(IDS_OV_NOTHING_TO_UPDATE));
        return;
    }
    m_Busy = true;
    m_Updating = true;
    EnableUI(false);
    SetStatus(_W_(IDS_OV_DEVICE_UPDATE));
    m_RunHandled = 0;
    m_RunCount = maps.count;
    gauge->SetRange(maps.count);
    ShowRunProgress();
    std::shared_ptr<FrameLink> link = m_Link;
    // After the run: how many of its devices it left in error, for the strip's word.
    std::future<int> task = std::async(std::launch::async, [this, maps = std::move(maps)] {
        loader::RunUpdate(firmwareManager, maps);
        return loader::FailedCount(maps);
    });
    std::thread([this, link, task = std::move(task)]() mutable {
        std::string failure;
        int devicesFailed = 0;
        try {
            devicesFailed = task.get();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown exception";
        }
        // A run that ends by an exception is not passed over in silence.
        if (!failure.empty())
            Core().badLog.PutUtf8("Update run failed: " + failure);
        if (firmwareManager.Stopped())
            Core().badLog.PutUtf8("Update stopped by the close of the window: the programmers have finished");
        link->Post([this, failed = !failure.empty(), devicesFailed, count = m_RunCount] {
            m_Updating = false;
            SetStatus(loader::RunOutcomeText(failed, devicesFailed, count));
            ShowRunProgress();
            RoundButtonChanged();
            EndBusy();
        });
    }).detach();
}
