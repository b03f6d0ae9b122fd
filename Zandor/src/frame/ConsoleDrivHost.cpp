#include "frame/ConsoleDrivHost.h"

#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "cmodel/CloudStrPult.h"
#include "drivlift/DrivLift.h"
#include "drivlift/DrivLiftEvents.h"
#include "frame/EventPump.h"
#include "drivlift/VoiceLoop.h"
#include "frame/LocalPassw.h"
#include "model/MessageCatalogue.h"
#include "session/ConsoleCore.h"
#include "voice/ConsoleVoice.h"
#include "voice/VoiceTests.h"

#include <wx/config.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

CConsoleDrivHost::CConsoleDrivHost(CZandorCore& core, CConsoleCore& console, CConsoleVoice& voice,
                                   std::function<wxWindow*()> frame)
    : m_Core(core), m_Console(console), m_Voice(voice), m_Frame(std::move(frame))
{
    // Push-to-talk reads the keyboard state of the X server; without one it does nothing.
    m_Display = XOpenDisplay(nullptr);
}

CConsoleDrivHost::~CConsoleDrivHost()
{
    if (m_Display != nullptr)
        XCloseDisplay(m_Display);
}

CConsoleServices::DrivPost CConsoleDrivHost::PostTo(::DrivLift* dialog)
{
    return [dialog](CConsoleServices::typDrivNotify what, int value) {
        wxEventType type = TAVR_UPDATE_LIST;
        switch (what)
        {
        case CConsoleServices::drivSostLift:
            // With the unit's sensor data the outputs are shown again too.
            type = LiftLive::DataReceived(*dialog->m_pLift) ? TAVR_UPDATE_DATE : TAVR_UPDATE_LIST;
            break;
        case CConsoleServices::drivUpdateLvlVoice:
            type = TAVR_UPDATE_LVL_VOICE;
            break;
        case CConsoleServices::drivChngDirectVoice:
            type = TAVR_CHNG_DIRECT_VOICE;
            break;
        case CConsoleServices::drivBusyGGS:
            type = TAVR_BUSY_GGS;
            break;
        case CConsoleServices::drivUpdateLvl:
            type = TAVR_UPDATE_LVL;
            break;
        case CConsoleServices::drivUpdatePic:
            type = TAVR_UPDATE_PIC;
            break;
        }
        auto* ev = new wxCommandEvent(type, -1);
        ev->SetInt(value);
        wxQueueEvent(dialog, ev);
    };
}

int CConsoleDrivHost::DrivLift(wxWindow* parent, CLift& lift)
{
    ::DrivLift dlg(&lift, parent, *this);
    CConsoleServices& services = m_Console.Services();
    services.SetDrivPost(PostTo(&dlg));
    const int result = dlg.ShowModal();
    // Nothing more is posted to the dialog from here on; its end (a talk's end, which may
    // ask the reason) runs without the dialog mutex, so no other thread waits on it.
    services.SetDrivPost(nullptr);
    dlg.Stop();
    return result;
}

void CConsoleDrivHost::TestMicrofon(wxWindow* parent)
{
    CVoiceTests tests(m_Core.Pool.get(), m_Core.Connects.get());
    VoiceLoop dlg(parent, tests);
    dlg.ShowModal();
}

int CConsoleDrivHost::AudioPlayer(CLift& lift, wxWindow* parent)
{
    CAudioPlayer dlg(&lift, parent, *this);
    return dlg.ShowModal();
}

// ---- the dialog's host ------------------------------------------------------------------

PoolThread* CConsoleDrivHost::Pool()
{
    return m_Core.Pool.get();
}

bool CConsoleDrivHost::IsStopping()
{
    return m_Console.IsClosing();
}

void CConsoleDrivHost::PutLogMes(int kind, int lift, int numMes, const DBString& text, const CSostDev& state)
{
    m_Console.PutLogMes(kind, 0, lift, numMes, text, state);
}

DBString CConsoleDrivHost::MessageText(int numMes)
{
    CTabMessageB cat;
    cat.Load();
    const wchar_t* t = cat.Message(static_cast<CTabMessageB::numMes>(numMes));
    return DBString(t != nullptr ? t : L"");
}

void CConsoleDrivHost::PutErr(const DBString& text, int code, bool show)
{
    m_Console.PutErr(text, code, show);
}

void CConsoleDrivHost::ReSetIcon(CLift* lift)
{
    m_Console.ReSetIcon(lift);
}

bool CConsoleDrivHost::IsCanNewError(CLift* lift)
{
    return m_Console.IsCanNewError(lift);
}

bool CConsoleDrivHost::EnableServiceRequest()
{
    const CServerCFG* server = m_Console.Request().Server;
    return server != nullptr && server->EnableServiceRequest;
}

CDrivLiftVoice CConsoleDrivHost::Voice()
{
    CDrivLiftVoice v;
    if (const CConnectCFG* list = m_Core.Connects.get())
    {
        v.kind = list->TypVoiceCnv;
        v.useVad = list->UseVAD;
        v.disableCallOnly = list->DisableCallOnly;
        v.reasons = list->ReasonLTC;
    }
    v.buttonMode = m_Core.Args.DirectGgs;
    return v;
}

void CConsoleDrivHost::StartTalk(int liftId)
{
    m_Voice.StartTalk(liftId);
}

void CConsoleDrivHost::StopTalk()
{
    m_Voice.StopTalk();
}

void CConsoleDrivHost::EnableSounds(bool on)
{
    m_Voice.Sound().m_bEnable = on;
}

int CConsoleDrivHost::LeftControl()
{
    if (m_Display == nullptr)
        return -1;
    char keys[32] = {};
    XQueryKeymap(m_Display, keys);
    const KeyCode code = XKeysymToKeycode(m_Display, XK_Control_L);
    return CDrivLiftRules::KeyDown(keys, code) ? 1 : 0;
}

bool CConsoleDrivHost::CheckSwitchOnPassword(const std::string& entered)
{
    return VerifyLocalPassword(CLocalPassw::s_KeyOnLift, entered);
}

// ---- the player's host ----------------------------------------------------------------

void CConsoleDrivHost::GetVoiceSelect(const DBTime& from, const DBTime& to, int liftId)
{
    m_Console.SessionObj().GetVoiceSelect(from, to, liftId, 0, nullptr);
}

std::map<int, CMesDisp> CConsoleDrivHost::Selection()
{
    return m_Console.SessionObj().Selection();
}

bool CConsoleDrivHost::SendMes(const CMesDisp& mes)
{
    CModelSession* s = m_Console.Session();
    if (s == nullptr)
        return false;
    s->SendMes(mes);
    return true;
}

PlayWav& CConsoleDrivHost::Player()
{
    return m_Voice.Player();
}

SaveWav& CConsoleDrivHost::Writer()
{
    return m_Voice.Writer();
}

std::string CConsoleDrivHost::PlaybackDevice()
{
    const CConnectCFG* list = m_Core.Connects.get();
    return list != nullptr ? list->NumWavOut.ToStr() : std::string(CConnectCFG::s_DefWav);
}

std::string CConsoleDrivHost::CaptureDevice()
{
    const CConnectCFG* list = m_Core.Connects.get();
    return list != nullptr ? list->NumWavIn.ToStr() : std::string(CConnectCFG::s_DefWav);
}

void CConsoleDrivHost::PlayWarning()
{
    if (m_PlayAsync)
        m_PlayAsync(ZandorPaths::PathEtcRoot() + "warn.wav");
}

std::string CConsoleDrivHost::ExportFolder()
{
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/TAVR/logs/Zandor/";
}
