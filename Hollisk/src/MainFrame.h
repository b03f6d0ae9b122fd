// The only window of the dump tool: a read page (read a unit's memory into an enciphered
// dump file) and a write page (write such a dump back). In the full layout each page has a
// row to choose the serial device; in the compact layout (the network link) the rows are
// absent and the window detects the unit at once. The window does no protocol work: it
// hands requests to its controller and shows what the controller reports.
#pragma once

#include "MainFrameController.h"

#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

class wxButton;
class wxChoice;
class wxGauge;
class wxNotebook;
class wxStaticText;
class wxBookCtrlEvent;
class wxPanel;

class MainFrame : public wxFrame
{
public:
    using OperationType = MainFrameController::OperationType;

    struct PageControls
    {
        wxChoice* portChoice = nullptr;
        wxButton* refreshButton = nullptr;
        wxButton* actionButton = nullptr;
        wxGauge* progressGauge = nullptr;
        wxStaticText* statusText = nullptr;
    };

    explicit MainFrame(AppContext& context);
    ~MainFrame() override;

    PageControls& GetControls(int type) { return type == 2 ? writeControls : readControls; }
    const PageControls& GetControls(int type) const { return type == 2 ? writeControls : readControls; }
    MainFrameController& Controller() { return controller; }
    wxNotebook* Notebook() { return notebook; }
    bool IsCompact() const { return compactLayout != 0; }

    // The serial devices offered (names in the serial folder, without "mmi" and "voice").
    static std::vector<std::string> ListPorts(const std::string& dir);
    void UpdateCOMPorts();
    static void UpdatePortChoice(wxChoice* choice, const std::vector<std::string>& names);
    MainFrameController::Request MakeRequest(const PageControls& controls) const;
    // The dumps folder followed by "nvram.dmp" for saving; for loading its first regular
    // file, else the folder itself.
    static std::string GetInitialDumpPath(bool forSaving);

    // The window's read and write after their file dialogs (the path chosen).
    void StartReadRequest();
    void StartWriteRequest(const std::string& file);
    // Tests answer the file dialogs: the path to return, or empty for Cancel.
    std::optional<std::string> m_DialogAnswer;

private:
    wxPanel* CreatePage(wxWindow* parent, bool read, bool compact, PageControls& controls);
    void SetStatus(int type, const wxString& text);
    void SetProgress(int type, int value);
    void ShowOperationMessage(const wxString& text, bool ok);
    void UpdateBusyState(bool busy);
    int SaveReadDumpWithDialog();
    void HandleReadFinished(bool ok, const wxString& message);
    void HandleWriteFinished(bool ok, const wxString& message);
    void HandleDetectDevice(bool ok, const std::optional<std::string>& message);
    // A file dialog, or the tests' answer.
    std::optional<std::string> AskFile(bool save);

    void OnReadClicked(wxCommandEvent& e);
    void OnWriteClicked(wxCommandEvent& e);
    void OnRefreshPortsClicked(wxCommandEvent& e);
    void OnNotebookPageChanged(wxBookCtrlEvent& e);
    void OnTimeoutTimer(wxTimerEvent& e);
    void OnStatus(wxThreadEvent& e);
    void OnProgress(wxThreadEvent& e);
    void OnOperationFinished(wxThreadEvent& e);

    AppContext& context;
    int compactLayout = 0;
    wxNotebook* notebook = nullptr;
    PageControls readControls;
    PageControls writeControls;
    MainFrameController controller;
    wxTimer timeoutTimer;
    // Why the last dump could not be saved.
    wxString m_SaveFailure;
};
