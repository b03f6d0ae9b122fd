// The recorded conversations of one lift: the dispatcher chooses a period of days, the
// server lists the talks, and one is played through the sound card or exported as a WAV
// file while a gauge shows the progress. CListVoice is the list of talks inside the dialog.
#pragma once

#include "base/DBTime.h"
#include "disp/MesDisp.h"
#include "text/DBString.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

class CLift;
class PlayWav;
class SaveWav;
class wxBitmapButton;
class wxButton;
class CDatePicker;
class wxGauge;

// What the player needs of the running console. Window thread.
class IAudioPlayerHost
{
public:
    virtual ~IAudioPlayerHost() = default;

    // Asks the server for the lift's talks in the period and waits for the list; throws
    // ErrorXML when no list came.
    virtual void GetVoiceSelect(const DBTime& from, const DBTime& to, int liftId) = 0;
    // The replies of the last request (ParSaveVoice) by talk number.
    virtual std::map<int, CMesDisp> Selection() = 0;
    // One message through the session; false without one.
    virtual bool SendMes(const CMesDisp& mes) = 0;
    virtual PlayWav& Player() = 0;
    virtual SaveWav& Writer() = 0;
    // The player's sound devices (the connection list's NumWavOut and NumWavIn).
    virtual std::string PlaybackDevice() = 0;
    virtual std::string CaptureDevice() = 0;
    // The warning sound, played once without waiting.
    virtual void PlayWarning() = 0;
    virtual void PutErr(const DBString& text, int code, bool show) = 0;
    // The folder offered for exports (HOME/TAVR/logs/Zandor/).
    virtual std::string ExportFolder() = 0;
};

class CAudioPlayer;

class CListVoice : public wxListCtrl
{
public:
    static constexpr int s_MenuPlay = 29006;
    static constexpr int s_MenuExport = 29007;

    // Chooses the export file: the folder and name offered; false when cancelled. Tests
    // give their own.
    using AskFile = std::function<bool(wxWindow* parent, const wxString& folder, const wxString& name, wxString& path)>;
    static void SetAskFile(AskFile ask);

    CListVoice(CAudioPlayer* player, IAudioPlayerHost& host);

    void ReInit();
    void SetProcessed();
    void OnPlay(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    // Asks the server for the chosen talk (save 0: to play, 1: to save) once `start` has
    // started the engine that takes it; on a failure `stop` stops it again and the box
    // tells why (false).
    bool AskRecording(int save, const std::function<void()>& start, const std::function<void()>& stop);
    void OnRButtonDown(wxMouseEvent& event);
    void OnLButtonDown(wxMouseEvent& event);
    void OnLButtonDblClk(wxMouseEvent& event);
    // Reads the row's talk (as a press does): all fields with `all`, else the number and
    // the frame count only. False for no row or an unreadable reply.
    bool ReadRow(long row, bool all);

    // The length column: minutes and seconds of frames of 0.12 s.
    static wxString LengthText(int frames);
    // The default export name of a talk.
    static wxString ExportName(int exportNumber, const DBTime& start);

    int m_Current = 0;
    int m_ExportNumber = 0;
    DBTime m_Start;
    int m_Frames = 0;

private:
    bool Busy();

    CAudioPlayer* m_Player;
    IAudioPlayerHost& m_Host;
    std::map<int, CMesDisp> m_Store;  // the replies the rows point to
    static AskFile s_AskFile;
};

class CAudioPlayer : public wxDialog
{
public:
    static constexpr int s_PlayTimer = 5999;
    static constexpr int s_SaveTimer = 6000;

    CAudioPlayer(CLift* lift, wxWindow* parent, IAudioPlayerHost& host);
    ~CAudioPlayer() override;

    void SetPlay();
    void SetStop();
    void StartProgressPlay();
    void StartProgressSave();
    // Asks the server to stop streaming the chosen talk.
    void SendCancel();

    void OnClose(wxCloseEvent& event);
    void OnPlayTimer(wxTimerEvent& event);
    void OnSaveTimer(wxTimerEvent& event);
    void OnDatetimechange(wxCommandEvent& event);
    void OnBnClickedSelAudio(wxCommandEvent& event);
    void OnBnClickedOnOffAudio(wxCommandEvent& event);

    // Shows the period in the pickers.
    void ShowPeriod();
    // The stop request of a talk.
    static CMesDisp StopRequest(int liftId, int talk);

    CListVoice* List = nullptr;
    CDatePicker* StartPicker = nullptr;
    CDatePicker* EndPicker = nullptr;
    wxButton* SelectButton = nullptr;
    wxGauge* Gauge = nullptr;
    wxBitmapButton* PlayButton = nullptr;
    wxTimer PlayTimer;
    wxTimer SaveTimer;
    DBTime m_From, m_To;
    bool m_ShowsStop = false;

private:
    CLift* m_Lift;
    IAudioPlayerHost& m_Host;
};
