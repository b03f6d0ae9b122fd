#include "UnitWatch.h"

bool CUnitWatch::Heard(Clock::time_point now)
{
    m_Heard = now;
    m_Started = true;
    const bool back = m_IsLost;
    m_IsLost = false;
    return back;
}

CUnitWatch::typStep CUnitWatch::Tick(Clock::time_point now)
{
    if (!m_Started) {
        // Linked before anything was heard (a test's hand, say): the silence starts now.
        Heard(now);
        return stepNone;
    }
    if (m_IsLost) {
        if (now - m_Asked < m_Lost)
            return stepNone;
        m_Asked = now;
        return stepProbe;
    }
    const auto silence = now - m_Heard;
    if (silence > m_Lost) {
        m_IsLost = true;
        m_Asked = now;
        return stepLost;
    }
    if (silence >= m_Probe && m_Asked <= m_Heard) {
        m_Asked = now;
        return stepProbe;
    }
    return stepNone;
}

bool CUnitWatch::Lose(Clock::time_point now)
{
    if (m_IsLost)
        return false;
    m_Started = true;
    m_IsLost = true;
    m_Asked = now;
    return true;
}
