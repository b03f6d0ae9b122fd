// The console's main window: the structure tree on the left, the status view above the
// on-line journal on the right, a toolbar with a clock and a one-field status bar. A frame
// lives for one mode: a change of mode or layout posts TAVR_CREATE_FRAME to the application
// and destroys this frame. Its timers run the event pump, the keep-alive, the clock, the
// focus refresh and the status poll. Everything it needs of the application goes through
// IFrameHost; its rules live in FrameRules.h, EventPump.h and LocalPassw.h.
#pragma once

#include "session/ConsoleFrame.h"
#include "FrameHost.h"
#include "frame/FrameRules.h"

#include <wx/frame.h>
#include <wx/toolbar.h>
#include <wx/timer.h>
#include <wx/treebase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CLift;
class CTreeOrder;
class CViewHost;
class ITreeHost;
class TreeStruct;
class StatusWnd;
class Thread;
class wxSplitterWindow;
class wxStaticText;

class ZandorFrame : public wxFrame, public IConsoleFrame
{
public:
    // The structure holds edits not yet saved (the tool states' answer, walked only when an
    // edit mark has changed since).
    bool HasEdits();
    // Asks a password in a masked entry: false on Cancel. Tests script it.
    using AskPassword =
        std::function<bool(wxWindow* parent, const wxString& message, const wxString& caption, int maxLen,
                           wxString& value)>;
    static void SetAskPassword(AskPassword ask);
    // The pause of "Exit" that lets the last journal record leave (ms; tests shorten it).
    static void SetQuitWait(int ms) { s_QuitWait = ms; }

    // `kept`: the place of the frame this one replaces (a rebuild for another view kind),
    // which it takes over; without it the team's saved place, or the default.
    ZandorFrame(IFrameHost& host, const wxString& title, const std::optional<wxRect>& kept = std::nullopt);
    // Whether a frame built after this one takes its place: true but when this one went for
    // another mode or the first place.
    bool HandsPlaceOn() const { return m_HandsPlaceOn; }
    ~ZandorFrame() override;

    // The theme's font and colours, asked of the toolkit once: the frame is painted under
    // every cell its view invalidates, and each paint context takes them from the window.
    wxVisualAttributes GetDefaultAttributes() const override;

    void CreateMenu();
    // The toolbar of the mode, attached to the frame (the base's arguments are not used).
    wxToolBar* CreateToolBar(long style = -1, wxWindowID id = wxID_ANY,
                             const wxString& name = wxToolBarNameStr) override;

    // ---- forwarding from the application (nothing without the window)
    void ReDraw();
    wxWindow* Window() override { return this; }
    void SetCurLift(CLift* lift) override;
    void ReSetIcon(CLift* lift) override;
    void ReInsertDoc();
    CLift* CurLift() override;
    void DrawBookMark(bool flag) override;
    // The status view renews the frame's title.
    void StatusSetTitle() override;
    void AddItem() override;
    void ExpandTree(wxTreeItemId item) override;
    void CollapseTree(wxTreeItemId item) override;
    void BlinkFocus();

    // ---- the structure tree (FrameTree.cpp)
    // The tree of the left pane, or null while the pane stands in for it.
    TreeStruct* TreeView() const;
    // The tree's order, for the views' layout (null without a tree).
    const CTreeOrder* TreeOrder() const;
    void TreeSetIconLift(CLift* lift);
    void TreeSetLabel(CLift* lift);
    void TreeResetCursor();

    bool Destroy() override;

    // ---- children and timers
    wxWindow* Tree = nullptr;
    wxWindow* Journal = nullptr;
    wxWindow* Status = nullptr;
    std::unique_ptr<wxTimer> BlinkTimer;
    std::unique_ptr<wxTimer> ClockTimer;
    std::unique_ptr<wxTimer> FocusTimer;
    std::unique_ptr<wxTimer> KeepAliveTimer;
    std::unique_ptr<wxTimer> StatusPollTimer;
    wxSplitterWindow* SplitMain = nullptr;
    wxSplitterWindow* SplitRight = nullptr;
    wxStaticText* ClockLabel = nullptr;
    std::atomic<bool> StopPoll{false};
    std::unique_ptr<Thread> StatusPollThread;

    // ---- handlers (public so that tests can drive them as the event table would)
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnCustom(wxCommandEvent& event);
    void OnJob(wxCommandEvent& event);
    void OnNewError(wxCommandEvent& event);
    void OnTestSpeaker(wxCommandEvent& event);
    void OnTestMicrofon(wxCommandEvent& event);
    void OnFirstPlase(wxCommandEvent& event);
    void OnCustomStruct(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnCustomSost(wxCommandEvent& event);
    void OnCustomOut(wxCommandEvent& event);
    void OnEditTeam(wxCommandEvent& event);
    void OnTreeUsers(wxCommandEvent& event);
    void OnListKey(wxCommandEvent& event);
    void OnSetpassw(wxCommandEvent& event);
    void OnSetpasswAdmin(wxCommandEvent& event);
    void OnSetpasswOn(wxCommandEvent& event);
    void OnRestoreDefer(wxCommandEvent& event);
    void OnViewJour(wxCommandEvent& event);
    void OnFindLift(wxCommandEvent& event);
    void OnSendStructToService(wxCommandEvent& event);
    void OnPutMessage(wxCommandEvent& event);
    void OnUpdateServKey(wxUpdateUIEvent& event);
    void OnUpdateSaveAll(wxUpdateUIEvent& event);
    void OnUpdateSetMode(wxUpdateUIEvent& event);
    void OnUpdateSendStructToService(wxUpdateUIEvent& event);
    void OnUpdateCustomStruct(wxUpdateUIEvent& event);
    void OnUpdateAppExit(wxUpdateUIEvent& event);
    void OnBlikTimer(wxTimerEvent& event);
    void OnCurDateTimer(wxTimerEvent& event);
    void OnNewSelTimer(wxTimerEvent& event);
    void OnKeepAlive(wxTimerEvent& event);
    void OnStartGetStatusLU(wxTimerEvent& event);
    void OnSizeFrame(wxCommandEvent& event);

    static bool GetStatusLU(void* frame);
    // The lift search's steps after the lift was found: the view shows it (switching the
    // control room), then the lift editor opens on it outside work mode, or in work mode
    // its control dialog when it is under dispatch control.
    void ShowFoundLift(CLift* lift);

    int Mode() const { return m_Mode; }
    // The size the constructor chose (the client size of a frame without saved placement).
    wxSize ChosenSize() const { return m_ChosenSize; }

private:
    FrameState State();
    // Whether the team or its users hold edits: walked again only when an edit mark
    // changed since the last walk (the tools ask at every idle moment).
    bool Modified(CTeam& team);
    // Where the window goes: the saved placement or the default one, inside the usable
    // area of its display.
    // Where the frame goes: the place kept from the frame before, else the team's saved
    // place, else the default.
    CFramePlace::Rect Placement() const;
    // A place kept from the frame before, fitted into the display it is on.
    static CFramePlace::Rect Fitted(const wxRect& kept);
    int Ask(int textId, long buttons);
    void SetPasswordDialog(int itemId, const char* key);
    // The operator journal record of a message of the catalogue.
    void PutLogMes(int flags, int numMes, const DBString& suffix = DBString());
    void SavePlacement();
    void CloseForRebuild();
    // Makes the structure tree of the left pane and fills it.
    wxWindow* CreateTree(wxWindow* parent);
    // Keeps the work-mode splitter's sash at `wanted` through passing sizes too small for it.
    void KeepSash(wxSplitterWindow* splitter, int& wanted);

    // The status view, or null while the pane stands in for a missing one.
    StatusWnd* View() const;

    IFrameHost& m_Host;
    int m_Mode;
    std::optional<wxRect> m_Kept;
    bool m_HandsPlaceOn = true;
    std::unique_ptr<CViewHost> m_ViewHost;  // what the views ask of the console
    std::unique_ptr<ITreeHost> m_TreeHost;  // what the structure tree asks of the console
    wxSize m_ChosenSize;
    // Where the sashes of the status view and of the tree belong (work mode).
    int m_SashTab = 0;
    int m_SashTree = 0;
    // Whether the status bar's counts are to be made again at the next idle moment, and
    // the team and room they were made for.
    bool m_StatusStale = true;
    DBString m_StatusCounts;  // the counts last made; the mark comes apart, from the session
    DBString m_StatusMark;
    const CTeam* m_StatusTeam = nullptr;
    const void* m_StatusRoom = nullptr;
    // The last answer of Modified, for the team and the mark generation it was walked at.
    const CTeam* m_ModifiedTeam = nullptr;
    uint64_t m_ModifiedGeneration = 0;
    bool m_Modified = false;

    static AskPassword s_AskPassword;
    static int s_QuitWait;

    wxDECLARE_EVENT_TABLE();
};
