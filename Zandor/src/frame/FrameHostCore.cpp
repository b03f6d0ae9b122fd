#include "frame/FrameHostCore.h"

#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "frame/ZandorFrame.h"
#include "session/ConsoleCore.h"
#include "sound/SoundThread.h"

#include <vector>

CFrameHostCore::CFrameHostCore(CZandorCore& core, CConsoleCore& console, CSoundThread* sound,
                               std::function<void(int)> clrConnect)
    : m_Core(core), m_Console(console), m_Sound(sound), m_ClrConnect(std::move(clrConnect))
{
}

int CFrameHostCore::Mode() const
{
    return m_Core.Mode;
}

void CFrameHostCore::SetMode(int mode)
{
    m_Core.Mode = mode;
    m_Console.Services().SetMode(mode);
}

const CZandorArgs& CFrameHostCore::Args() const
{
    return m_Core.Args;
}

int CFrameHostCore::CallsPending() const
{
    return m_Console.Request().CallsPending;
}

bool CFrameHostCore::ServiceRequests() const
{
    const CServerCFG* server = m_Console.Request().Server;
    return server != nullptr && server->EnableServiceRequest;
}

std::string CFrameHostCore::NameFileStruct() const
{
    return m_Console.NameFileStruct();
}

std::string CFrameHostCore::PathEtcRoot() const
{
    return ZandorPaths::PathEtcRoot();
}

unsigned* CFrameHostCore::RightMasks()
{
    const std::vector<int> params = m_Console.ServerParams();
    for (int i = 0; i < s_RightCount; ++i)
        m_Masks[i] = i < static_cast<int>(params.size()) ? static_cast<unsigned>(params[static_cast<size_t>(i)]) : 0;
    return m_Masks;
}

void CFrameHostCore::RightMasksChanged()
{
    int values[s_RightCount];
    for (int i = 0; i < s_RightCount; ++i)
        values[i] = static_cast<int>(m_Masks[i]);
    m_Console.SetServerParams(values, s_RightCount);
}

PoolThread* CFrameHostCore::Pool()
{
    return m_Core.Pool.get();
}

CCloud* CFrameHostCore::Model()
{
    return m_Console.Model();
}

CInpEventQueue* CFrameHostCore::Queue()
{
    return &m_Console.Queue();
}

PendingCalls* CFrameHostCore::Pending()
{
    return &m_Console.Pending();
}

CJourFile* CFrameHostCore::Journal()
{
    return &m_Console.Journal();
}

CLiftWarn* CFrameHostCore::Warn()
{
    return m_Console.LiftWarn();
}

int CFrameHostCore::Unanswered()
{
    return m_Console.SessionObj().m_Loss;
}

DBString CFrameHostCore::StaleMark()
{
    return m_Console.SessionObj().StaleText();
}

void CFrameHostCore::AskStatus()
{
    m_Console.SessionObj().AskStatus();
}

std::time_t CFrameHostCore::LastSend()
{
    // The keep-alive compares it with the wall clock's now: as long ago as the monotonic
    // clock says.
    return std::time(nullptr) - m_Console.SessionObj().SecondsSinceSend();
}

void CFrameHostCore::SendEmpty()
{
    m_Console.SessionObj().SendMes(CMesDisp());
}

bool CFrameHostCore::ServerClosed()
{
    return m_Console.ServerClosed();
}

DBString CFrameHostCore::User()
{
    return m_Console.Request().User;
}

void CFrameHostCore::SetClosing()
{
    if (CCloud* model = m_Console.Model(); model != nullptr)
        model->m_Clearing = true;
}

void CFrameHostCore::LogPut(const DBString& text)
{
    m_Console.Put(text, false);
}

void CFrameHostCore::InfoMsg(const DBString& text, bool error, int seconds)
{
    m_Console.InfoMsg(text, error, seconds);
}

bool CFrameHostCore::IsCanNewError(CLift* lift)
{
    return m_Console.IsCanNewError(lift);
}

bool CFrameHostCore::TestOpenLift(CLift* lift)
{
    return m_Console.Services().TestOpenLift(lift);
}

void CFrameHostCore::SetSostLift()
{
    m_Console.Services().NotifyDrivLift(CConsoleServices::drivSostLift);
}

void CFrameHostCore::UpdatePic()
{
    m_Console.Services().NotifyDrivLift(CConsoleServices::drivUpdatePic);
}

void CFrameHostCore::UpdateLvl()
{
    m_Console.Services().NotifyDrivLift(CConsoleServices::drivUpdateLvl);
}

void CFrameHostCore::ReDrawLevelGGS(CLift*)
{
    // The intercom levels are drawn by the lift control dialog from its own notifications;
    // the main frame has nothing of them to draw.
}

void CFrameHostCore::ReSetIcon(CLift* lift)
{
    m_Console.ReSetIcon(lift);
}

void CFrameHostCore::AddItem()
{
    if (IConsoleFrame* f = m_Console.Frame())
        f->AddItem();
}

CLift* CFrameHostCore::CurLift()
{
    IConsoleFrame* f = m_Console.Frame();
    return f != nullptr && m_Core.Mode == 2 ? f->CurLift() : nullptr;
}

void CFrameHostCore::SetCurLift(CLift* lift)
{
    if (IConsoleFrame* f = m_Console.Frame())
        f->SetCurLift(lift);
}


void CFrameHostCore::OpenNewErr()
{
    m_Console.Services().OpenNewErr();
}

void CFrameHostCore::DialDrivLift(CLift* lift)
{
    m_Console.DialDrivLift(lift);
}

void CFrameHostCore::PlaySoundAsync(const std::string& path)
{
    if (m_Sound != nullptr)
        m_Sound->PlaySoundAsync(path, false);
}

bool CFrameHostCore::PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text,
                               const CSostDev& state)
{
    return m_Console.PutLogMes(flags, icon, lift, numMes, text, state);
}

void CFrameHostCore::PostCreateFrame()
{
    m_Console.QueueCreateFrame();
}

void CFrameHostCore::PostClrConnect(int reason)
{
    if (m_ClrConnect)
        m_ClrConnect(reason);
}
