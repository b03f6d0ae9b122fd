/*
 * Counts down to a console restart and turns the dialog's buttons and closes into host calls, with
 * one count and one counting flag as its own state. Start comes first: it arms the flag that Tick,
 * Caption and Closed read.
 */
#include "dialogs/ReconnectRules.h"

bool CReconnectRules::Start()
{
    if (!m_Host.IsQuiet())
        m_Host.PlaySoundAsync(m_Host.PathEtcRoot() + s_Bell, true);
    m_Counting = m_Count > 0;
    return m_Counting;
}

std::wstring CReconnectRules::Caption(const std::wstring& base) const
{
    if (!m_Counting)
        return base;
    return base + L" " + std::to_wstring(m_Count);
}

bool CReconnectRules::Tick()
{
    if (!m_Counting)
        return false;
    --m_Count;
    if (m_Count > 0)
        return false;
    // The count shows no 0: the tick that would show it restarts.
    m_Counting = false;
    DoReStart();
    return true;
}

void CReconnectRules::DisableBell()
{
    m_Host.PlaySoundStop();
    m_Host.SetQuiet();
}

void CReconnectRules::Reconnect()
{
    // The flag drops before the host call, so a restart that returns leaves no countdown for a
    // later Tick.
    m_Counting = false;
    DoReStart();
}

void CReconnectRules::Cancel()
{
    m_Counting = false;
    m_Host.PlaySoundStop();
    m_Host.Exit();
}

bool CReconnectRules::Closed()
{
    DisableBell();
    if (m_Counting)
        return false;
    DoReStart();
    return true;
}

void CReconnectRules::Silence()
{
    m_Counting = false;
    m_Host.PlaySoundStop();
}

void CReconnectRules::DoReStart()
{
    m_Host.Log(DBString(s_Retry));
    m_Host.ReStart();
}
