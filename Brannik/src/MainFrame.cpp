#include "MainFrame.h"

#include "BrannikApp.h"
#include "BrannikEvents.h"
#include "BrannikRes.h"
#include "DeviceSilence.h"
#include "MMI.h"
#include "PanelDrv.h"
#include "logo.xpm.h"

#include "bus/UM.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <wx/aboutdlg.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>

namespace
{
std::string LowerName(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size, long)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE), tryTimer(this), watchTimer(this, s_IdWatch)
{
    SetBackgroundColour(wxColour(240, 240, 240));
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_PORT)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    portCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(200, -1), 0, nullptr,
                               wxCB_READONLY | wxCB_DROPDOWN | wxCB_SORT);
    portCombo->SetMinSize(wxSize(200, -1));
    row->Add(portCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    row->Add(new wxStaticText(this, wxID_ANY, _W_(IDS_SPEED)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    speedCombo = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(100, -1), 0, nullptr,
                                wxCB_READONLY | wxCB_DROPDOWN);
    speedCombo->SetMinSize(wxSize(100, -1));
    row->Add(speedCombo, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    top->Add(row, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    connectButton = new wxButton(this, wxID_ANY, _W_(IDS_CONNECT));
    searchButton = new wxButton(this, wxID_ANY, _W_(IDS_SEARCH));
    scanButton = new wxButton(this, wxID_ANY, _W_(IDS_SCAN));
    buttons->Add(connectButton, 1, wxALL | wxEXPAND, 5);
    buttons->Add(searchButton, 1, wxALL | wxEXPAND, 5);
    buttons->Add(scanButton, 1, wxALL | wxEXPAND, 5);
    top->Add(buttons, 0, wxEXPAND);
    silenceLine = new wxStaticText(this, wxID_ANY, wxEmptyString);
    silenceLine->Hide();
    top->Add(silenceLine, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);

    driverPage = new PanelDrv(this);
    driverPage->Init();
    driverPage->SetMinSize(wxSize(-1, 250));
    top->Add(driverPage, 1, wxALL | wxEXPAND, 5);

    auto* menu = new wxMenu;
    menu->Append(ID_REFRESH, _W_(IDS_REFRESH) + "\tF5");
    menu->AppendSeparator();
    menu->Append(ID_ABOUT, _W_(IDS_ABOUT));
    auto* bar = new wxMenuBar;
    bar->Append(menu, _W_(IDS_MENU));
    SetMenuBar(bar);

    SetSizerAndFit(top);

    Bind(wxEVT_MENU, &MainFrame::OnMenuBar, this);
    Bind(UPDATE_UI, &MainFrame::OnUpdateUIEvent, this);
    Bind(NODE_SILENCE, &MainFrame::OnNodeSilence, this);
    Bind(wxEVT_TIMER, &MainFrame::OnTimer, this);
    connectButton->Bind(wxEVT_BUTTON, &MainFrame::OnBtnConnect, this);
    searchButton->Bind(wxEVT_BUTTON, &MainFrame::OnBtnFind, this);
    scanButton->Bind(wxEVT_BUTTON, &MainFrame::OnBtnScan, this);
    portCombo->Bind(wxEVT_COMBOBOX_DROPDOWN, &MainFrame::OnCmbPortDropdown, this);

    OnInit();
    scanButton->Disable();
    watchTimer.Start(1000);
    ApplySystemThemeToStandardControls(this);
    Centre();
}

MainFrame::~MainFrame()
{
    tryTimer.Stop();
    watchTimer.Stop();
    // The serial reader may still report new slots until the core stops.
    wxGetApp().ForgetFrame();
}

void MainFrame::OnInit()
{
    SetIcon(wxIcon(logo));
    FillPorts();
    speedCombo->Append("9600");
    speedCombo->Append("19200");
    speedCombo->Append("38400");
    speedCombo->SetSelection(0);
    driverPage->SetActive();
}

std::vector<std::string> MainFrame::AllSerialEntries()
{
    std::vector<std::string> names;
    DIR* d = ::opendir(ReceivMMI::SerialDir().c_str());
    if (!d)
        return names;
    while (dirent* e = ::readdir(d))
    {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(d);
    return names;
}

std::vector<std::string> MainFrame::GetSerialDevices()
{
    std::vector<std::string> names;
    for (const std::string& name : AllSerialEntries())
    {
        const std::string l = LowerName(name);
        if (l.find("stm") != std::string::npos || l.find("mmi") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

std::vector<std::pair<std::string, int>> MainFrame::SearchList(const std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, int>> list;
    for (const std::string& name : names)
        for (int speed = 0; speed < 3; ++speed)
            list.emplace_back(name, speed);
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

void MainFrame::FillPorts()
{
    portCombo->Clear();
    portCombo->SetValue(wxEmptyString);
    for (const std::string& name : GetSerialDevices())
        portCombo->Append(wxString::FromUTF8(name));
}

void MainFrame::UpdateBtnState(bool connected)
{
    portCombo->Enable(!connected);
    speedCombo->Enable(!connected);
    searchButton->Enable(!connected);
    scanButton->Enable(connected);
    connectButton->Enable(true);
    connectButton->SetLabel(_W_(connected ? IDS_DISCONNECT : IDS_CONNECT));
}

void MainFrame::OnMenuBar(wxCommandEvent& event)
{
    if (event.GetId() == ID_ABOUT)
    {
        wxAboutDialogInfo info;
        info.SetName(Application::s_AppName);
        info.SetVersion(Application::s_AppVersion);
        info.SetDescription(_W_(IDS_ABOUT_TEXT));
        info.SetIcon(wxIcon(logo));
        ShowAboutBox(info, this);
    }
    else if (event.GetId() == ID_REFRESH)
    {
        FillPorts();
    }
}

void MainFrame::OnUpdateUIEvent(wxCommandEvent&)
{
    driverPage->SetActive();
}

void MainFrame::OnNodeSilence(wxThreadEvent& event)
{
    NodeSilence(event.GetInt(), event.GetExtraLong() != 0, event.GetString());
}

void MainFrame::NodeSilence(int node, bool silent, const wxString& text)
{
    if (silent)
        silentNodes[node] = text;
    else
        silentNodes.erase(node);
    wxString lines;
    for (const auto& [n, t] : silentNodes)
        lines += (lines.empty() ? wxString() : wxString(wxS("\n"))) + t;
    silenceLine->SetLabel(lines);
    silenceLine->Wrap(std::max(GetClientSize().x - 20, 200));
    silenceLine->Show(!lines.empty());
    Layout();
}

void MainFrame::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == s_IdWatch)
        WatchNodes(std::chrono::steady_clock::now());
    else
        TryTick();
}

void MainFrame::WatchNodes(std::chrono::steady_clock::time_point now)
{
    CBrannikCore& core = wxGetApp().Core();
    // The nodes of a closed connection are nobody's concern.
    if (!core.m_Port.IsRunning() || core.Stopping())
    {
        nodeWatches.clear();
        return;
    }
    // The window thread only decides: the asks go to each node's sender, whose own procedure
    // waits for the line (up to a second and more on a refusing adapter), after the structure
    // lock is let go, which the dispatcher and the tools' links wait on. Senders leave the map
    // only when the tool ends, on this thread.
    std::vector<SendSlot*> asks;
    {
        std::lock_guard lk(core.m_StructLock);
        for (auto& [address, sender] : core.m_Senders)
        {
            const auto heard = sender->window.HeardAt();
            if (heard == std::chrono::steady_clock::time_point{})
                continue;  // never heard on this connection: nothing to miss
            auto [it, fresh] = nodeWatches.try_emplace(
                address, NodeWatch{CUnitWatch(devsilence::s_WindowGiveUpMs, devsilence::s_HorizonMs), heard});
            NodeWatch& w = it->second;
            if (fresh || heard > w.fed)
            {
                w.fed = heard;
                w.watch.Heard(fresh ? now : heard);
            }
            switch (w.watch.Tick(now))
            {
            case CUnitWatch::stepLost:
                sender->window.LoseByWatch();
                [[fallthrough]];
            case CUnitWatch::stepProbe:
                asks.push_back(sender.get());
                break;
            case CUnitWatch::stepNone:
                break;
            }
        }
    }
    for (SendSlot* sender : asks)
    {
        // An address-only packet with an ident: the node acknowledges it. A packet queued or
        // in flight is an ask already, and nothing is added behind it.
        CPackMes probe(ReceivMMI::s_OwnAddress, sender->Address(), 0);
        sender->PutWhenIdle(PackMMI(probe, true));
    }
}

void MainFrame::TryTick()
{
    CBrannikCore& core = wxGetApp().Core();
    if (core.m_DataReceived)
    {
        tryTimer.Stop();
        tryList.clear();
        trying = false;
        return;
    }
    if (tryList.empty())
    {
        tryTimer.Stop();
        // Every adapter was asked and nothing answered: the engineer is told so, with the
        // adapters asked, instead of an empty tree and no word.
        if (trying)
        {
            trying = false;
            wxString ports;
            for (const std::string& p : triedPorts)
                ports += (ports.empty() ? wxString() : wxString(wxS(", "))) + wxString::FromUTF8(p);
            noNodeText = wxString::Format(_W_(IDS_NO_NODE), ports.empty() ? wxString(wxS("-")) : ports);
            TavrMessageBox(noNodeText, _W_(IDS_TITLE), wxOK | wxICON_WARNING, this);
        }
        return;
    }
    if (core.m_Port.IsRunning())
        core.m_Port.Close();
    const auto [name, speed] = tryList.back();
    tryList.pop_back();
    if (!core.m_Port.Open(name, speed))
        return;
    core.Scan();
    if (std::find(triedPorts.begin(), triedPorts.end(), name) == triedPorts.end())
        triedPorts.push_back(name);
    // The field names the adapter in use, listed or not (a search also tries adapters the
    // list leaves out).
    const int index = portCombo->FindString(wxString::FromUTF8(name), false);
    if (index != wxNOT_FOUND)
        portCombo->SetSelection(index);
    else
        portCombo->SetValue(wxString::FromUTF8(name));
    if (speed >= 0 && speed <= 2)
        speedCombo->SetSelection(speed);
}

void MainFrame::OnBtnConnect(wxCommandEvent&)
{
    CBrannikCore& core = wxGetApp().Core();
    if (core.m_Port.IsRunning())
    {
        // Disconnecting also ends a search still under way: its later ticks would open the
        // remaining adapters behind the engineer's back.
        tryTimer.Stop();
        tryList.clear();
        trying = false;
        UpdateBtnState(false);
        core.Disconnect();
        // The nodes of this connection are nobody's concern once it is closed.
        silentNodes.clear();
        NodeSilence(-1, false, wxString());
        return;
    }
    const std::string name = portCombo->GetValue().utf8_string();
    const int speed = speedCombo->GetSelection();
    UpdateBtnState(true);
    tryList.assign(1, {name, speed});
    StartTries();
}

void MainFrame::OnBtnFind(wxCommandEvent&)
{
    if (::access(ReceivMMI::SerialDir().c_str(), F_OK) != 0)
        return;
    UpdateBtnState(true);
    const auto list = SearchList(AllSerialEntries());
    tryList.insert(tryList.end(), list.begin(), list.end());
    std::stable_sort(tryList.begin(), tryList.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    StartTries();
}

void MainFrame::StartTries()
{
    triedPorts.clear();
    noNodeText.clear();
    trying = true;
    tryTimer.Start(s_TryMs);
}

void MainFrame::OnBtnScan(wxCommandEvent&)
{
    wxGetApp().Core().Scan();
}

void MainFrame::OnCmbPortDropdown(wxCommandEvent&)
{
    FillPorts();
}

void ApplySystemThemeToStandardControls(wxWindow* window)
{
    if (!window)
        return;
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour back = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    if (wxDynamicCast(window, wxTextCtrl) || wxDynamicCast(window, wxSpinCtrl) || wxDynamicCast(window, wxComboBox) ||
        wxDynamicCast(window, wxTreeCtrl))
    {
        window->SetBackgroundColour(back);
        window->SetForegroundColour(text);
    }
    else if (wxDynamicCast(window, wxStaticText) || wxDynamicCast(window, wxCheckBox))
    {
        window->SetForegroundColour(text);
    }
    else if (wxDynamicCast(window, wxNotebook) || wxDynamicCast(window, wxPanel) || wxDynamicCast(window, wxFrame))
    {
        window->SetBackgroundColour(face);
        window->SetForegroundColour(text);
    }
    for (wxWindow* child : window->GetChildren())
        ApplySystemThemeToStandardControls(child);
}
