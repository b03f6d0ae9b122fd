#include "bus/BusQueue.h"

void InpMesQueue::Put(const CPackMes& pack)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.push_back(pack);
}

bool InpMesQueue::Read(CPackMes& pack)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Queue.empty())
        return false;
    pack = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

void OutputQueue::Put(CPackMes& pack)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        pack.m_Time = DBTime::CurDateTime();
        m_Queue.push_back(pack);
    }
    m_Cond.notify_one();
}

bool OutputQueue::Read(CPackMes& pack)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Cond.wait(lock, [this] { return !m_Queue.empty(); });
    pack = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

bool OutputQueue::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Queue.empty();
}

DBTime OutputQueue::OldTime()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Queue.empty() ? DBTime() : m_Queue.front().m_Time;
}

void InpVoiceQueue::Put(const CPackVoice& frame)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.push_back(frame);
}

bool InpVoiceQueue::Read(CPackVoice& frame)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Queue.empty())
        return false;
    frame = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

void InpVoiceQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.clear();
}

void OutputVoiceQueue::Put(const CPackVoice& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Queue.push_back(frame);
    }
    m_Cond.notify_one();
}

bool OutputVoiceQueue::Read(CPackVoice& frame)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Cond.wait(lock, [this] { return !m_Queue.empty(); });
    frame = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

void OutputVoiceQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.clear();
}
