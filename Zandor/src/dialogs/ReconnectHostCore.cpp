#include "dialogs/ReconnectHostCore.h"

#include "ConnectZandor.h"
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "session/ConsoleCore.h"
#include "sound/SoundThread.h"
#include "ui/AppStartUI.h"

int CReconnectHostCore::Reconnect() const
{
    return m_Core.Connects ? m_Core.Connects->Reconnect : 0;
}

bool CReconnectHostCore::IsQuiet() const
{
    return m_Core.Args.IsQuiet;
}

void CReconnectHostCore::SetQuiet()
{
    m_Core.Args.IsQuiet = true;
}

void CReconnectHostCore::PlaySoundAsync(const std::string& path, bool repeat)
{
    if (m_Sound != nullptr)
        m_Sound->PlaySoundAsync(path, repeat);
}

void CReconnectHostCore::PlaySoundStop()
{
    if (m_Sound != nullptr)
        m_Sound->PlaySoundStop();
}

std::string CReconnectHostCore::PathEtcRoot() const
{
    return ZandorPaths::PathEtcRoot();
}

void CReconnectHostCore::Log(const DBString& text)
{
    m_Console.Put(text, false);
}

void CReconnectHostCore::ReStart()
{
    if (ReconnectSeam::ReStart)
    {
        ReconnectSeam::ReStart();
        return;
    }
    m_Console.ReStart();
}

void CReconnectHostCore::Exit()
{
    if (ReconnectSeam::Exit)
    {
        ReconnectSeam::Exit();
        return;
    }
    // The dispatcher chose to end the console: it ends as every other end does (the windows
    // closed, the session stopped, the logs' stop line written), by the path a signal's end
    // takes, once this dialog's loop has returned.
    CAppStartUI::EndProgram();
}
