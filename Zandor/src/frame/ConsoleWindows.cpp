#include "frame/ConsoleWindows.h"

#include "ZandorPopup.h"

#include "frame/ConsoleEditHost.h"
#include "frame/DocParking.h"

#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "cmodel/CloudStrPult.h"
#include "frame/FrameEvents.h"
#include "frame/FrameHostCore.h"
#include "frame/ZandorFrame.h"
#include "lift/LiftDialogs.h"
#include "lift/LiftHost.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleLiftHost.h"
#include "session/ConsoleRelay.h"
#include "journal/NewErrWindow.h"
#include "journal/ProgressPost.h"
#include "common/HeapTrim.h"
#include "session/RemoteDisp.h"
#include "views/StatusWnd.h"
#include "ZandorPaths.h"
#include "frame/ConsoleDrivHost.h"
#include "session/ConsoleServiceHost.h"
#include "sound/SoundThread.h"
#include "voice/ConsoleVoice.h"

#include "audio/WavPlay.h"

#include <string>

std::unique_ptr<CSoundThread> MakeConsoleSound(CZandorCore& core)
{
    // Sounds go to the playback device the connection list names.
    if (core.Connects != nullptr && !core.Connects->NumWavOut.empty())
        CWavPlay::SetDevice(core.Connects->NumWavOut.ToStr());
    return std::make_unique<CSoundThread>(core.Pool.get(), [&core](const DBString& t) { core.BadLog->Put(t, false); });
}

CConsoleWindows::CConsoleWindows(CZandorCore& core, CConsoleCore& console, CConsoleRelay* relay,
                                 std::function<void(int)> clrConnect)
    : m_Core(core), m_Console(console), m_Relay(relay)
{
    m_Sound = MakeConsoleSound(core);
    m_FrameHost = std::make_unique<CFrameHostCore>(core, console, m_Sound.get(), std::move(clrConnect));
    m_LiftHost = std::make_unique<CConsoleLiftHost>(core, console, relay, [this]() -> wxWindow* { return m_Frame; });
    CConsoleVoice::Env env;
    env.log = core.BadLog.get();
    env.pool = core.Pool.get();
    env.list = core.Connects.get();
    env.session = [&console]() -> CModelSession* { return console.Session(); };
    env.team = [&console]() -> CTeam* {
        CCloud* model = console.Model();
        return model != nullptr ? model->m_team : nullptr;
    };
    env.soundFolder = ZandorPaths::PathEtcRoot();
    env.notify = [&console](int what, int value) {
        console.Services().NotifyDrivLift(static_cast<CConsoleServices::typDrivNotify>(what), value);
    };
    m_Voice = std::make_unique<CConsoleVoice>(std::move(env));
    m_Driv = std::make_unique<CConsoleDrivHost>(core, console, *m_Voice, [this]() -> wxWindow* { return m_Frame; });
    CSoundThread* sound = m_Sound.get();
    m_Driv->m_PlayAsync = [sound](const std::string& path) { sound->PlaySoundAsync(path, false); };
    m_Service = std::make_unique<CConsoleServiceHost>(core, console, [this]() -> wxWindow* { return m_Frame; });
    m_EditHost = std::make_unique<CConsoleEditHost>(*m_FrameHost);
    m_Parking = std::make_unique<CDocParking>();
    m_ParkPoll.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ParkDocument(); }, m_ParkPoll.GetId());
    Bind(TAVR_CREATE_FRAME, &CConsoleWindows::OnCreateFrame, this);
    m_Console.SetFrameLink([this] { return m_Frame; }, [this] { PostCreateFrame(); });
    // Work queued here goes with this object if it has not run by then.
    m_Console.SetModelPost([this](std::function<void()> work) { CallAfter(std::move(work)); });
    // The unviewed-faults window opens over the main frame (not while there is none).
    CConsoleServices& services = m_Console.Services();
    services.SetNewErrFactory([this, &services]() -> std::unique_ptr<INewErrWindow> {
        if (m_Frame == nullptr)
            return nullptr;
        CNewError::Env env;
        env.warn = [this] { return m_Console.LiftWarn(); };
        env.team = [this]() -> CTeam* {
            CCloud* model = m_Console.Model();
            return model != nullptr ? model->m_team : nullptr;
        };
        env.closed = [&services] { services.ClearNewErr(); };
        env.setCurLift = [this](CLift* lift) { m_FrameHost->SetCurLift(lift); };
        env.dialDrivLift = [this](CLift* lift) { m_Console.DialDrivLift(lift); };
        env.top = StatusWnd::HighBookMark();
        return std::make_unique<CNewErrLink>(m_Frame, std::move(env));
    });
}

CConsoleWindows::~CConsoleWindows()
{
    Stop();
}

void CConsoleWindows::Start()
{
    // The intercom and the alert sounds: the session hands its voice on, the lift opens its
    // control dialog and the player through the dialogs' host.
    CLiftDialogs::Set(m_Driv.get());
    IServiceHost::Set(m_Service.get());
    CEditHost::Set(m_EditHost.get());
    m_FrameHost->SetVoice(m_Voice.get(), m_Driv.get());
    m_Console.SetVoice(m_Voice.get());
    m_Voice->Sound().Start();
    // While a request waits for the server the windows go on (progress, timers, a stop).
    CSendRemoteDisp::SetEventLoop(&DispatchPendingWindowEvents);
    m_Console.AfterConnect();
    if (m_Relay != nullptr && m_Relay->Start())
        m_Core.BadLog->PutFormat(L"UtilPort=%u", static_cast<unsigned>(m_Relay->Port()));
    if (CCloud* model = m_Console.Model(); model != nullptr && model->m_team != nullptr)
        model->m_team->PrepareMap();
    CZandorPopup::SetOnClosed([this] {
        if (!m_RebuildPending)
            return;
        m_RebuildPending = false;
        PostCreateFrame();
    });
    CreateFrame();
}

void CConsoleWindows::Stop()
{
    if (m_Stopped)
        return;
    m_Stopped = true;
    CZandorPopup::SetOnClosed(nullptr);
    m_ParkPoll.Stop();
    CSendRemoteDisp::SetEventLoop(nullptr);
    m_Console.SetFrameLink(nullptr, nullptr);
    m_Console.SetModelPost(nullptr);
    m_Console.Services().SetNewErrFactory(nullptr);
    // The session hands no voice on, the frame asks nothing, then every engine stops.
    m_Console.SetVoice(nullptr);
    m_FrameHost->SetVoice(nullptr, nullptr);
    if (&CLiftDialogs::Get() == m_Driv.get())
        CLiftDialogs::Set(nullptr);
    if (IServiceHost::Get() == m_Service.get())
    {
        m_Service->Port().Break();
        IServiceHost::Set(nullptr);
    }
    if (&CEditHost::Get() == m_EditHost.get())
        CEditHost::Set(nullptr);
    m_Voice->StopAll();
    if (&CLiftHost::Get() == m_LiftHost.get())
        CLiftHost::Set(nullptr);
    if (m_Frame != nullptr)
        m_Frame->Unbind(wxEVT_DESTROY, &CConsoleWindows::OnFrameDestroy, this);
    if (m_Sound)
        m_Sound->PlaySoundStop();
}

void CConsoleWindows::StopTalk()
{
    m_Voice->StopTalk();
}

void CConsoleWindows::PostCreateFrame()
{
    if (!m_Stopped)
        wxQueueEvent(this, new wxCommandEvent(TAVR_CREATE_FRAME));
}

void CConsoleWindows::OnCreateFrame(wxCommandEvent&)
{
    if (m_Stopped)
        return;
    // A context menu of the frame is open: the frame goes once it has closed.
    if (CZandorPopup::IsOpen())
    {
        m_RebuildPending = true;
        return;
    }
    CreateFrame();
}

std::optional<wxRect> CConsoleWindows::HandedPlace(const ZandorFrame& frame)
{
    if (!frame.HandsPlaceOn())
        return std::nullopt;
    return frame.GetRect();
}

void CConsoleWindows::OnFrameDestroy(wxWindowDestroyEvent& event)
{
    // Only the frame of now is forgotten; an older one may still be going.
    if (m_Frame != nullptr && event.GetEventObject() == m_Frame)
    {
        m_FrameRect = HandedPlace(*m_Frame);
        m_Frame = nullptr;
        if (&CLiftHost::Get() == m_LiftHost.get())
            CLiftHost::Set(nullptr);
    }
    event.Skip();
}

void CConsoleWindows::CreateFrame()
{
    // The frame that asked for the rebuild usually went already; one that did not (a
    // control room of the other view kind chosen in its view) goes now.
    if (m_Frame != nullptr)
    {
        m_FrameRect = HandedPlace(*m_Frame);
        if (!m_Frame->IsBeingDeleted())
            m_Frame->Destroy();
    }
    m_Frame = new ZandorFrame(*m_FrameHost, "Zandor", m_FrameRect);
    m_Frame->Bind(wxEVT_DESTROY, &CConsoleWindows::OnFrameDestroy, this);
    CLiftHost::Set(m_LiftHost.get());
    m_Frame->Show();
    // The title names the server, the login and the room, as the frame before said them:
    // two consoles of one team are told apart by it.
    m_Frame->StatusSetTitle();
    // Says in the log that the console is up and with how much of the structure.
    CCloud* model = m_Console.Model();
    const int lifts = model != nullptr && model->m_team != nullptr ? model->m_team->TotalLift() : 0;
    m_Core.BadLog->PutEvent("Main frame: " + std::to_string(lifts) + " lifts");
    if (model != nullptr && model->XMLParked())
        m_Core.BadLog->PutUtf8("Structure document parked: " + std::to_string(model->XMLParkedSize()) + " bytes");
    // Building and first drawing the views of a large structure free as much as they keep.
    m_Frame->Bind(wxEVT_IDLE, &CConsoleWindows::OnFrameIdle, this);
    CHeapTrim::Request();
}

void CConsoleWindows::ParkDocument()
{
    CCloud* model = m_Console.Model();
    if (model == nullptr || m_Stopped || m_Frame == nullptr || m_Frame->IsBeingDeleted())
        return;
    if (m_Parking->AtIdle(*model, m_Frame->HasEdits()))
    {
        m_Core.BadLog->PutUtf8("Structure document parked: " + std::to_string(model->XMLParkedSize()) + " bytes");
        CHeapTrim::Request();
    }
    else if (m_Parking->Working() && !m_ParkPoll.IsRunning())
        m_ParkPoll.StartOnce(50);
}

void CConsoleWindows::OnFrameIdle(wxIdleEvent& event)
{
    if (!m_ParkPoll.IsRunning())
        ParkDocument();
    CHeapTrim::RunIfRequested();
    event.Skip();
}
