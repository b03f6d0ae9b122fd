// The application object of the dispatcher monitor: start-up with one running copy per
// user (later launches hand their lift over and end), the logs, the lift table, the
// 200 ms poll for lifts handed over, and shut-down.
#pragma once

#include "KordaleInfoMsg.h"
#include "KordaleLogs.h"
#include "KordaleNotices.h"
#include "LaunchParams.h"
#include "LiftLink.h"
#include "ShareBlock.h"
#include "TabLift.h"
#include "KordaleGGS.h"
#include "LiftImages.h"

#include "base/PoolThread.h"

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/weakref.h>

class KordaleFrame;

void foo(void* context, const char* format, ...);

class KordaleApp : public wxApp
{
public:
    static constexpr const char* App = "Kordale";
    static constexpr const char* Version = "v1.0.9";

    // True also for a launch that handed its lift over: it then ends at once with status 0.
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // This launch handed its lift to the running copy.
    bool HandedOver() const { return m_HandedOver; }

    // HOME/TAVR/logs/Kordale/
    static std::string PathLogs();
    // The shared block's name.
    static std::string PathShare();

    CKordaleBadLog* BadLog() { return m_BadLog.get(); }
    CTabLift& Table() { return *m_Table; }
    CLayoutGeometry& Geometry() { return m_Geometry; }
    const KordaleParams& Params() const { return m_Params; }
    KordaleFrame* Frame() const { return m_Frame.get(); }
    bool RowMode() const { return m_Params.RowMode; }
    // Set when the set of lifts changed; the display lays the lifts out again.
    bool Relayout = true;

    // Adds the lift of the launch parameters (the frame's start and every hand-over).
    void AddLift(const KordaleParams& params);
    // Removes the lift; removing the last one ends the program.
    void DeleteLift(const CLift* lift);
    void ReLocate();
    // Builds the lift pictures in one of three sizes (0 large, 1 medium, 2 small) and
    // sets the layout steps that follow from it.
    void CreateImage(int mode);
    // Builds the pictures again when the layout changed their size since.
    void EnsureImages();
    const CLiftImages& Images() const { return m_Images; }

    // The add-next step: takes a lift handed over into the table. The poll timer calls it
    // every 200 ms; tests call it directly.
    void OnTimerAddNext();
    // The lift's link has news (window thread).
    void OnLiftNews(unsigned serial, CLiftLink::News news);
    // The lift's unit stopped answering: it is drawn without link until it answers again,
    // and the operator is told in a box with OK, once per loss.
    void OnLinkLost(CLift* lift);
    // The lift with the serial, null when it is gone.
    CLift* FindLift(unsigned serial) const;
    // Shows a failure that no one asked about (a link's report, a refused lift) as
    // a notice in the self-closing message window; a text already shown within the repeat
    // interval, or one more while the limit of open notices is reached, is only in the log.
    // Window thread.
    void Notice(const DBString& text);
    // The notices other threads handed over (window thread).
    void ShowNotices();
    // Where other threads hand their notices to the window thread.
    static CNoticeQueue& NoticeQueue();
    // The notice windows open now.
    int NoticesOpen();
    // Ends the program as its frame's close does, at once: every modal box and dialog open
    // is ended as Cancel first (a log-out does not wait for a person to click OK), and the
    // frame goes as soon as their loops have returned (a signal asks for it; window thread).
    void AskToEnd();
    // The intercom. The lift is asked to open its point (1 cabin, 0 machine room, 253 pit,
    // others a terminal device; false without the lift or its link), then the audio runs
    // with it (false, logged and shown, when the sound card cannot be opened or the lift
    // is a V7 unit that has not reported taking the monitor's voice). Voice goes to a V7
    // unit as V7 voice, to a relay lift as the relay's voice messages. The end stops the
    // audio, then asks the lift to close the point.
    bool OpenPoint(unsigned serial, int point);
    bool StartAudio(unsigned serial);
    void StopAudio();
    void ClosePoint(unsigned serial);
    // The lift's link came back: a talk with it ends (the point it was opened on closed)
    // and the control dialog says so.
    void OnLinkBack(CLift* lift);
    // The point of the current talk (0 without one).
    int PointGgs() const { return m_GgsPoint; }
    // Both ends of a talk with the lift, when it has one.
    void EndTalk(unsigned serial);
    // A relay ended the talk (nothing is played or sent since): the sound stops, the
    // dialog goes idle and says so, and the point is closed.
    void OnTalkEnded();
    bool Speaking() const { return m_Ggs && m_Ggs->IsSpeaking(); }
    void SetSpeaking(bool speak);
    CKordaleGGS* Intercom() { return m_Ggs.get(); }
    // The sound devices of the intercom ("pulse").
    static const char* s_SoundDevice;
    // How long the lifts' last messages may take together when the program ends.
    static const std::chrono::milliseconds s_LastMessages;
    // The connection to the X display (push-to-talk); null without one.
    struct _XDisplay* XDisplay() const { return m_XDisplay; }
    // Shows the lift's control dialog modally; its result (0 when none was shown).
    int OpenDriv(CLift* lift);
    // The control dialog while its modal loop runs.
    class DrivLift* Driv() const { return m_Driv; }
    // Switches outputs of the lift (request 7 on, 8 off, with the mask bytes); false (said
    // to the user) when it cannot be sent.
    bool MngOutput(CLift* lift, bool on, const std::array<unsigned char, 4>& bytes);
    // Sends the lift's cabin to the floor; false (said to the user) when it cannot.
    bool MoveToFloor(CLift* lift, int floor);

private:
    // The steps of the start: the command line's words as UTF-8, the key made from its
    // phrase, the text of a running-copy block that could not be taken at its step, and the
    // links, the pictures and the frame.
    std::vector<std::string> Utf8Words() const;
    void TakeKeyPhrase();
    static DBString ShareFailure(int step, const std::string& path);
    void OpenFrame();
    void Cleanup();
    // The launch's lift, or why it cannot be monitored (the text, empty when it can).
    static DBString LaunchRefusal(const KordaleParams& params);
    // Whether the installation keys the lift's link needs can be read; else the reason
    // goes to the log and to the operator (in a box with `box`, else in a notice).
    bool KeysReady(const KordaleParams& params, bool box);
    void EndWhenAsked();
    void DrainV7(CLift* lift);
    // Queues the lift's redraw events to the frame and updates its control dialog.
    void Redraw(CLift* lift, const CLiftState::Changes& changes);

    KordaleParams m_Params;
    std::string m_PidText;
    std::unique_ptr<CKordaleBadLog> m_BadLog;
    unsigned m_Serial = 0;
    std::unique_ptr<BasePoolThread> m_Pool;
    std::unique_ptr<CKordaleGGS> m_Ggs;
    int m_GgsPoint = 0;
    DBGUID m_GuidGgs;        // the talk's identifier while a point is open
    unsigned m_GgsLift = 0;  // the lift whose point is open
    class DrivLift* m_Driv = nullptr;
    struct _XDisplay* m_XDisplay = nullptr;
    std::unique_ptr<CShareBlock> m_Block;
    std::unique_ptr<CTabLift> m_Table;
    CLayoutGeometry m_Geometry;
    CLiftImages m_Images;
    int m_ImagesSost = 0, m_ImagesMode = 0;  // the picture edges the lists were built for
    std::unique_ptr<wxTimer> m_Poll;
    wxWeakRef<KordaleFrame> m_Frame;
    bool m_Cleaned = false;
    bool m_HandedOver = false;
    bool m_EndAsked = false;
    CNoticeGate m_NoticeGate;
    std::vector<wxWeakRef<KordaleInfoMsg>> m_NoticeWindows;
    // The texts of the no-link boxes open now: a lift lost again while its box is still
    // open gets no second box over it.
    std::vector<std::wstring> m_NoLinkBoxes;
};

wxDECLARE_APP(KordaleApp);
