// The loader's one main window: the progress strip with the firmware source, the four
// rings of firmware states, the device tree with Refresh and Filter, the three firmware
// sources and the Update button. It drives the discovery, applies the devices' answers,
// loads firmware and runs updates; workers post to it and never touch it directly.
#pragma once

#include "DeviceAnswers.h"
#include "FirmwareManager.h"
#include "RoundButton.h"

#include <wx/frame.h>
#include <wx/timer.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class DeviceTree;
class FileDownloader;
class wxButton;
class wxGauge;
class wxPanel;
class wxStaticText;
class wxToggleButton;

// Lets worker threads post to the frame for as long as it lives.
class FrameLink
{
public:
    explicit FrameLink(wxFrame* frame) : m_Frame(frame) {}
    // Runs `f` on the window thread, unless the frame is gone (then nothing happens).
    void Post(std::function<void()> f);
    void Forget();
    bool Alive();

private:
    std::mutex m_Lock;
    wxFrame* m_Frame;
};

class MainFrame : public wxFrame, public AnswerSink
{
public:
    MainFrame();
    ~MainFrame() override;

    // Start-up and discovery.
    void OnInit();
    void OnTimer(wxTimerEvent& event);
    void OnBtnRefreshClicked(wxCommandEvent& event);
    // Answers.
    void OnPackV5Received(wxCommandEvent& event);
    void OnPackV7Received(wxCommandEvent& event);
    void UpdateAllDevicesState();
    // Firmware sources.
    void OnOnlineBtnClicked(wxCommandEvent& event);
    void OnOfflineBtnClicked(wxCommandEvent& event);
    void OnManualBtnClicked(wxCommandEvent& event);
    // Update run.
    void OnUpdateButtonClicked(wxCommandEvent& event);
    // Layout and controls.
    void EnableUI(bool enable);
    void ToggleButtonChanged(wxToggleButton* selected);
    void RoundButtonChanged() override;
    void OnBtnFilterClicked(wxCommandEvent& event);

    // AnswerSink
    void UpdateDevice(CSlot* slot) override;
    void UpdateDevice(CDev* dev) override;
    void UpdateDevice(const std::shared_ptr<BaseDevice>& dev) override;
    void RebuildTree() override;

    // Busy: a server download or an update run is going on.
    bool IsBusy() const { return m_Busy; }
    // The status over the progress strip, wrapped to the strip's width.
    void SetStatus(const wxString& text);
    // The status as given, without the line breaks of its wrapping.
    const wxString& Status() const { return m_Status; }
    // The address of the firmware archive on the firmware web server.
    static std::string FirmwareUrl();

    // Seams for tests: the archive and folder choices instead of the file dialogs.
    std::function<wxString()> chooseArchive;
    std::function<wxString()> chooseFolder;

    bool discovering = true;
    std::int64_t discoveryStart = 0;
    std::int64_t downloadStart = 0;
    wxTimer timer;
    FirmwareManager firmwareManager;
    wxPanel* panelTop = nullptr;
    wxGauge* gauge = nullptr;
    DeviceTree* deviceTree = nullptr;
    wxButton* btnUpdate = nullptr;
    wxButton* btnRefresh = nullptr;
    wxButton* btnFilter = nullptr;
    wxButton* btnClose = nullptr;
    RoundButton* rbDeviceCount = nullptr;
    RoundButton* rbErrors = nullptr;
    RoundButton* rbOutdated = nullptr;
    RoundButton* rbActual = nullptr;
    wxToggleButton* tglOnline = nullptr;
    wxToggleButton* tglOffline = nullptr;
    wxToggleButton* tglManual = nullptr;
    wxStaticText* txtStatus = nullptr;
    wxStaticText* txtPercent = nullptr;
    wxStaticText* txtRemaining = nullptr;
    wxStaticText* txtFirmwareCount = nullptr;
    wxStaticText* txtSource = nullptr;
    wxStaticText* txtTitle = nullptr;

private:
    // The frame's title (with the server's address when one is set) and its groups of
    // controls: the title strip, the progress strip, the overview's rings, the devices'
    // detail and the modes with the update button.
    wxString FrameTitle() const;
    wxWindow* BuildHeader(const wxString& title);
    wxWindow* BuildProgressStrip(wxWindow* body);
    wxWindow* BuildOverview(wxWindow* body);
    wxWindow* BuildDetail(wxWindow* body);
    wxSizer* BuildModes(wxWindow* body);
    void ProgressStep();
    void ShowRunProgress();
    void SetPercent(int percent);
    void SetRemaining(const wxString& text);
    // A download that has not begun or has failed shows no share and no time left.
    void ClearProgress();
    void WrapStatus();
    void SetFirmwareCount();
    void EndBusy();
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    static std::int64_t NowNs();

    DeviceAnswers m_Answers;
    std::shared_ptr<FrameLink> m_Link;
    std::atomic<bool> m_Busy{false};
    int m_RunHandled = 0;  // devices of the update run handled so far
    int m_RunCount = 0;    // the devices of the run under way
    bool m_CloseWhenIdle = false;
    wxString m_Status;  // the status as given, before wrapping
    wxString m_Shown;   // the status as wrapped the last time
    bool m_Updating = false;  // an update run is under way (a close stops it)
    std::mutex m_DownloadLock;
    FileDownloader* m_Download = nullptr;  // guarded by m_DownloadLock
    bool m_CancelDownload = false;         // closed during the download; guarded by m_DownloadLock
};
