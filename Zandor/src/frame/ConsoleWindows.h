// The console's windows once it is connected: the start-up steps that follow a connect, the
// main frame (built again whenever a change of mode, layout or view kind asks for it with
// TAVR_CREATE_FRAME), and the hosts through which the frame, its views, the lift menus and
// the object model reach the running console. The application owns one from the connect
// to its exit; tests build one the same way over a prepared console.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>

class CZandorCore;
class CConsoleCore;
class CConsoleRelay;
class CConsoleLiftHost;
class CConsoleVoice;
class CConsoleDrivHost;
class CConsoleServiceHost;
class CConsoleEditHost;
class CFrameHostCore;
class CSoundThread;
class CDocParking;
class ZandorFrame;

// The console's sound thread (the bells, the speaker test), playing to the device the
// connection list names.
std::unique_ptr<CSoundThread> MakeConsoleSound(CZandorCore& core);

class CConsoleWindows : public wxEvtHandler
{
public:
    // `relay` may be null (no tools); `clrConnect` takes a lost link's reason to the
    // window thread.
    CConsoleWindows(CZandorCore& core, CConsoleCore& console, CConsoleRelay* relay,
                    std::function<void(int)> clrConnect);
    ~CConsoleWindows() override;
    CConsoleWindows(const CConsoleWindows&) = delete;
    CConsoleWindows& operator=(const CConsoleWindows&) = delete;

    // The start-up after a connect: the chosen entry's settings and the TLS context of
    // service requests, the utility relay (its port goes to the log as "UtilPort=%u"), the
    // background pictures of the display groups, then the first main frame, shown.
    void Start();
    // The end: no frame is built again, the sound stops, the model's redraws reach nothing.
    void Stop();

    // The main frame that exists now (null between frames).
    ZandorFrame* Frame() const { return m_Frame; }
    // Queues the rebuild of the main frame: the frame of now goes and a new one is built.
    void PostCreateFrame();
    CFrameHostCore& FrameHost() { return *m_FrameHost; }
    CSoundThread* Sound() { return m_Sound.get(); }
    // The intercom, recorded conversations and alert sounds, and the lift control dialog's host.
    CConsoleVoice& Voice() { return *m_Voice; }
    CConsoleDrivHost& DrivHost() { return *m_Driv; }
    // Ends a running talk (the link is lost).
    void StopTalk();

private:
    void OnCreateFrame(wxCommandEvent& event);
    void OnFrameDestroy(wxWindowDestroyEvent& event);
    static std::optional<wxRect> HandedPlace(const ZandorFrame& frame);
    void OnFrameIdle(wxIdleEvent& event);
    // Takes the next step of parking the structure document (idle moments and its poll).
    void ParkDocument();
    void CreateFrame();

    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    CConsoleRelay* m_Relay;
    std::unique_ptr<CSoundThread> m_Sound;
    std::unique_ptr<CFrameHostCore> m_FrameHost;
    std::unique_ptr<CConsoleLiftHost> m_LiftHost;
    std::unique_ptr<CConsoleVoice> m_Voice;
    std::unique_ptr<CConsoleDrivHost> m_Driv;
    std::unique_ptr<CConsoleServiceHost> m_Service;
    std::unique_ptr<CConsoleEditHost> m_EditHost;
    std::unique_ptr<CDocParking> m_Parking;
    wxTimer m_ParkPoll;  // comes back while a park step is under way
    ZandorFrame* m_Frame = nullptr;  // wx owns it
    // Where the frame of now stood when it went: a rebuild opens the next one there, not at
    // the team's saved place (which another console of the team may be standing on).
    std::optional<wxRect> m_FrameRect;
    bool m_Stopped = false;
    // A rebuild of the frame asked for while one of its context menus was open.
    bool m_RebuildPending = false;
};
