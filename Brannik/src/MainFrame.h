#pragma once
// The node tool's window: the adapter and speed lists, Connect/Disconnect, Search and Scan,
// and the driver page with the device tree. Connecting and searching open the port at the
// ticks of a 2000 ms timer; a search tries every adapter at 9600, then 19200, then 38400
// baud, and stops at the first tick after a node has answered.

#include "UnitWatch.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

class PanelDrv;
class wxButton;
class wxComboBox;
class wxStaticText;
class wxThreadEvent;

class MainFrame : public wxFrame
{
public:
    static constexpr int s_TryMs = 2000;
    static constexpr int s_IdWatch = 7201;
    enum
    {
        ID_ABOUT = 100,
        ID_REFRESH = 101,
    };

    MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);
    ~MainFrame() override;

    void OnInit();
    void UpdateBtnState(bool connected);
    // Adapter names under the serial folder whose lower-case name holds "stm" or "mmi".
    static std::vector<std::string> GetSerialDevices();
    // Every entry of the serial folder (a search tries them all).
    static std::vector<std::string> AllSerialEntries();
    // The try list of a search: every name at 0, 1 and 2, ordered so that taking from the
    // end tries every name at 9600 first.
    static std::vector<std::pair<std::string, int>> SearchList(const std::vector<std::string>& names);

    void OnMenuBar(wxCommandEvent& event);
    void OnUpdateUIEvent(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnBtnConnect(wxCommandEvent& event);
    void OnBtnFind(wxCommandEvent& event);
    void OnBtnScan(wxCommandEvent& event);
    void OnCmbPortDropdown(wxCommandEvent& event);
    // One tick of the try timer (tests call it directly).
    void TryTick();
    // A connect or search begins its tries at the timer's ticks.
    void StartTries();
    void FillPorts();
    // A node stopped answering (`silent`) or is heard again: the line under the buttons
    // shows every node silent now, each in the shared words, and goes when none is.
    void NodeSilence(int node, bool silent, const wxString& text);
    void OnNodeSilence(wxThreadEvent& event);
    // The watch of the nodes heard on the connected adapter, on every tick of the watch timer
    // (the tests' own hand): a node that says nothing while nothing is asked of it is asked
    // once the window's give-up has passed (an address-only packet it acknowledges), and past
    // the horizon it is named on the silence line as the window's own losses are, until it
    // is heard again.
    void WatchNodes(std::chrono::steady_clock::time_point now);

    wxComboBox* portCombo = nullptr;
    wxComboBox* speedCombo = nullptr;
    wxButton* connectButton = nullptr;
    wxButton* searchButton = nullptr;
    wxButton* scanButton = nullptr;
    PanelDrv* driverPage = nullptr;
    wxTimer tryTimer;
    std::vector<std::pair<std::string, int>> tryList;
    // The adapters a connect or search has opened and asked, for the word when none of
    // them had a node that answered.
    std::vector<std::string> triedPorts;
    bool trying = false;
    // The word shown when a connect or search ended with no node answering (empty: none).
    wxString noNodeText;
    wxStaticText* silenceLine = nullptr;
    std::map<int, wxString> silentNodes;
    wxTimer watchTimer;
    struct NodeWatch
    {
        CUnitWatch watch;
        std::chrono::steady_clock::time_point fed{};
    };
    std::map<int, NodeWatch> nodeWatches;
};

// Gives the frame and every window below it the desktop theme's colours.
void ApplySystemThemeToStandardControls(wxWindow* window);
