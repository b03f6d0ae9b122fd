// The lift control dialog: one lift's state (icon, cabin picture, floor, the active state
// texts, custom outputs), its commands (switch off smoothly, off, on, clear faults, defer,
// the call-only mark, outputs), its tools, map, camera, editor, service request and operator
// message, and the intercom: talks with the cabin, the machine room, the pit or a terminal
// device through the software intercom or the hardware unit, timed, with push-to-talk on
// the left Control key, the talk/listen button or voice detection. Its rules live in
// CDrivLiftRules; what it needs of the console in IDrivLiftHost.
#pragma once

#include "drivlift/DrivLiftRules.h"

#include "bus/SostDev.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDirectGGS;
class CLift;
class CTeam;
class IDrivLiftHost;
class ProgressBar;
class Thread;
class wxBitmapButton;
class wxButton;
class wxChoice;
class wxListBox;
class wxStaticBitmap;
class wxTextCtrl;

class DrivLift : public wxDialog
{
public:
    static constexpr int s_TimerGGS = 6002;
    static constexpr int s_TimerDriv = 6003;
    static constexpr int s_TimerCtrl = 6004;

    // Builds the dialog, starts the first state-list update and subscribes to the lift's
    // dialogue data. The caller runs ShowModal, then Stop.
    DrivLift(CLift* lift, wxWindow* parent, IDrivLiftHost& host);
    ~DrivLift() override;

    // The closing sequence after the modal loop: a running talk ended, the subscription
    // cancelled, the worker stopped, a changed call-only mark journaled.
    void Stop();

    // The window thread's wait between clearing the conversation and stopping the engine
    // (tests shorten it).
    static void SetOffWait(int ms) { s_OffWaitMs = ms; }
    // Asks the switch-on password in a masked entry: false on Cancel. Tests script it.
    using AskPassword = std::function<bool(wxWindow* parent, const wxString& caption, wxString& value)>;
    static void SetAskPassword(AskPassword ask);
    // Ends the dialog with a result (the modal loop when it runs); the result stays readable.
    void End(int code);
    int m_Result = 0;

    // ---- handlers (public: tests drive them as the events would)
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnProgrGGS(wxTimerEvent& event);
    void OnProgrDriv(wxTimerEvent& event);
    void OnCtrl(wxTimerEvent& event);
    void OnRefreshStatus(wxCommandEvent& event);
    void OnDeferService(wxCommandEvent& event);
    void OnOnlyCall(wxCommandEvent& event);
    void OnServiceRequest(wxCommandEvent& event);
    void OnOperMsg(wxCommandEvent& event);
    void OnClearError(wxCommandEvent& event);
    void OnGradOff(wxCommandEvent& event);
    void OnOffLU(wxCommandEvent& event);
    void OnOnLU(wxCommandEvent& event);
    void OnMDovrin(wxCommandEvent& event);
    void OnPellmar(wxCommandEvent& event);
    void OnWrenlo(wxCommandEvent& event);
    void OnKordale(wxCommandEvent& event);
    void OnUpdateDate(wxCommandEvent& event);
    void OnUpdateList(wxCommandEvent& event);
    void OnEndUpdateList(wxCommandEvent& event);
    void OnUpdateLvl(wxCommandEvent& event);
    void OnUpdatePic(wxCommandEvent& event);
    void OnBusyGGS(wxCommandEvent& event);
    void OnChngDirectVoice(wxCommandEvent& event);
    void OnUpdateLvlVoice(wxCommandEvent& event);
    void OnTurnGGS(wxCommandEvent& event);
    void OnBnClickedAdditActions(wxCommandEvent& event);
    void OnBnClickedStopEscalator(wxCommandEvent& event);
    void OnBnClickedStatus(wxCommandEvent& event);
    void OnBnClickedMap(wxCommandEvent& event);
    void OnBnClickedVideo(wxCommandEvent& event);
    void OnBnClickedInfo(wxCommandEvent& event);
    void OnBnClickedOut1(wxCommandEvent& event);
    void OnBnClickedOut4(wxCommandEvent& event);
    void OnOnGgslift(wxCommandEvent& event);
    void OnOnGgsmp(wxCommandEvent& event);
    void OnOnGgsPit(wxCommandEvent& event);
    void OnCbnSelOnggsIntercom(wxCommandEvent& event);
    void OnOffGgs(wxCommandEvent& event);

    void UpdateListAsync();
    static bool UpdateListFunc(void* dialog);
    void SetIconStatusLift();
    void StatusCabin();
    void DisplayOut();
    void EnableButton(bool on);
    void EnableGGS();
    void StatusVoice(int v);
    void OnGgs();
    void OffGgs();

    // ---- controls and state (public: tests read them)
    wxBitmapButton* m_btnAddit = nullptr;
    wxBitmapButton* m_btnIcon = nullptr;
    wxBitmapButton* m_btnStop = nullptr;
    wxBitmapButton* m_btnMap = nullptr;
    wxBitmapButton* m_btnVideo = nullptr;
    wxBitmapButton* m_btnInfo = nullptr;
    wxTextCtrl* m_txtLevel = nullptr;
    wxTextCtrl* m_txtAddress = nullptr;
    wxButton* m_btnOffGgs = nullptr;
    wxButton* m_btnGgsLift = nullptr;
    wxButton* m_btnGgsMP = nullptr;
    wxButton* m_btnGgsPit = nullptr;
    wxChoice* m_cbIntercom = nullptr;
    wxBitmapButton* m_btnDirect = nullptr;
    wxBitmapButton* m_btnStatus = nullptr;
    wxListBox* m_lbSost = nullptr;
    CDirectGGS* m_directGGS = nullptr;
    ProgressBar* m_prGGS = nullptr;
    ProgressBar* m_prDriv = nullptr;
    wxButton* m_btnOut1 = nullptr;
    wxButton* m_btnOut4 = nullptr;
    wxStaticBitmap* m_bmpOut1 = nullptr;
    wxStaticBitmap* m_bmpOut4 = nullptr;
    std::unique_ptr<wxTimer> m_tmGGS, m_tmDriv, m_tmCtrl;
    int m_cntGGS = 0;
    int m_cntDriv = 0;
    bool m_bTalkLift = false;
    bool m_bEnableGGS = false;
    bool m_bGGS = false;
    std::atomic<bool> m_bClose{false};
    std::atomic<bool> m_bUpdList{false};
    bool m_bOnlyCall = false;
    bool m_bOut1 = false;
    bool m_bOut4 = false;
    // The work clock ran out (the time-out text of a talk's end is written only then).
    bool m_bDrivExpired = false;
    // The shown picture of the talk/listen indicator (-1 grey).
    int m_directPic = -1;
    // The addresses of the terminal devices, in the order of m_cbIntercom's items.
    std::vector<int> m_intercomAddr;
    std::map<long long, DBString> m_listSost;
    // What the state scan takes of the model, read on the window thread before it starts.
    CTeam* m_scanTeam = nullptr;
    int m_scanLift = 0;
    bool m_scanKnown = false;
    std::unique_ptr<Thread> m_threadList;
    CLift* m_pLift;

    // The last journal record written (tests).
    struct Journal
    {
        int kind = 0, numMes = 0;
        DBString text;
    };
    std::vector<Journal> m_journal;

private:
    void Journal3(int numMes, const DBString& text = DBString());
    void JournalState(int numMes, const CSostDev& state);
    void SwitchOutput(int output);
    void OffGgsWith(const DBString& suffix);
    void CallPoint(int point, int journalMes, const DBString& journalText, const wxString& offLabel, bool talkLift);
    void SetBitmap(wxBitmapButton* b, const wxBitmap& bmp);
    // The dialog's groups of controls, its events and what a lift without a right, a place
    // or a camera cannot use.
    wxSizer* BuildToolRow(CLift& lift);
    void BuildIntercom(wxSizer* top, CLift& lift);
    void BuildVoiceAndState(wxSizer* top);
    void BuildOutputs(wxSizer* top, CLift& lift);
    void BindEvents();
    void DisableUnusable(const CLift& lift);
    void AddTool(wxSizer* row, wxBitmapButton*& button, const char* picture, int tip, void (DrivLift::*handler)(wxCommandEvent&),
                 int size = 32);

    IDrivLiftHost& m_Host;
    static int s_OffWaitMs;
    static AskPassword s_AskPassword;
};
