#include "common/EventQueue.h"

#include "cmodel/CloudStrPult.h"
#include "common/HeapTrim.h"

#include <algorithm>
#include <cstdint>
#include <memory>

// ------------------------------------------------------------------ input queue

CInpEventQueue::~CInpEventQueue()
{
    Release();
}

EventPult* CInpEventQueue::TakeBlock()
{
    EventPult* block = m_Spare;
    m_Spare = nullptr;
    return block != nullptr ? block : std::allocator<EventPult>().allocate(s_BlockRecords);
}

void CInpEventQueue::GiveBlock(EventPult* block)
{
    if (m_Spare == nullptr)
        m_Spare = block;
    else
        std::allocator<EventPult>().deallocate(block, s_BlockRecords);
}

void CInpEventQueue::Release()
{
    for (size_t i = 0; i < m_Count; ++i)
    {
        const size_t slot = m_First + i;
        std::destroy_at(&m_Blocks[slot / s_BlockRecords][slot % s_BlockRecords]);
    }
    for (EventPult* block : m_Blocks)
        std::allocator<EventPult>().deallocate(block, s_BlockRecords);
    std::deque<EventPult*>().swap(m_Blocks);
    if (m_Spare != nullptr)
        std::allocator<EventPult>().deallocate(m_Spare, s_BlockRecords);
    m_Spare = nullptr;
    m_First = m_Count = 0;
}

bool CInpEventQueue::Put(const EventPult& rec)
{
    std::lock_guard lk(m_Mutex);
    if (m_Unread)
        return false;
    const size_t slot = m_First + m_Count;
    if (slot == m_Blocks.size() * s_BlockRecords)
        m_Blocks.push_back(TakeBlock());
    std::construct_at(&m_Blocks[slot / s_BlockRecords][slot % s_BlockRecords], rec);
    ++m_Count;
    m_Backlog = std::max(m_Backlog, m_Count);
    return true;
}

bool CInpEventQueue::Read(EventPult& rec)
{
    {
        std::lock_guard lk(m_Mutex);
        if (m_Count == 0)
            return false;
        EventPult& first = m_Blocks.front()[m_First];
        rec = std::move(first);
        std::destroy_at(&first);
        --m_Count;
        if (++m_First == s_BlockRecords)
        {
            GiveBlock(m_Blocks.front());
            m_Blocks.pop_front();
            m_First = 0;
        }
        if (m_Count == 0)
        {
            // The one block left (if any) is filled from its start again.
            m_First = 0;
            if (m_Backlog >= s_TrimBacklog)
            {
                // A burst (every lift's state after a refresh) went through: its records
                // freed pages of the receiving thread's heap.
                m_Backlog = 0;
                CHeapTrim::Request();
            }
        }
    }
    rec.Event.Unpack();
    return true;
}

size_t CInpEventQueue::Size()
{
    std::lock_guard lk(m_Mutex);
    return m_Count;
}

size_t CInpEventQueue::Blocks()
{
    std::lock_guard lk(m_Mutex);
    return m_Blocks.size() + (m_Spare != nullptr ? 1 : 0);
}

void CInpEventQueue::SetUnread(bool unread)
{
    std::lock_guard lk(m_Mutex);
    m_Unread = unread;
    if (!unread)
        return;
    const bool burst = m_Count >= s_TrimBacklog || m_Backlog >= s_TrimBacklog;
    Release();
    m_Backlog = 0;
    if (burst)
        CHeapTrim::Request();
}

// ------------------------------------------------------------------ pending calls

PendingCalls::PendingCalls(Clock clock) : m_Clock(std::move(clock))
{
    if (!m_Clock)
        m_Clock = [] { return ::time(nullptr); };
}

void PendingCalls::AddCall(const CLift* lift, int delay)
{
    if (delay <= 0 || lift == nullptr)
        return;
    std::lock_guard lk(m_Mutex);
    // A lift already waiting keeps its first time: a repeated call does not restart it.
    m_Calls.emplace(lift, Call{m_Clock(), delay});
}

void PendingCalls::Processing(CLiftWarn& warn)
{
    std::lock_guard lk(m_Mutex);
    const time_t now = m_Clock();
    for (auto it = m_Calls.begin(); it != m_Calls.end();)
    {
        CLift* lift = const_cast<CLift*>(it->first);
        if (lift->Icon() == 1)
        {
            if (now < it->second.m_Added + it->second.m_Delay)
            {
                ++it;
                continue;
            }
            warn.Insert(lift);
        }
        it = m_Calls.erase(it);
    }
}

bool PendingCalls::IsPending(const CLift* lift)
{
    std::lock_guard lk(m_Mutex);
    return m_Calls.count(lift) != 0;
}

size_t PendingCalls::Size()
{
    std::lock_guard lk(m_Mutex);
    return m_Calls.size();
}

void PendingCalls::Clear()
{
    std::lock_guard lk(m_Mutex);
    m_Calls.clear();
}

CSeenEvents::typSeen CSeenEvents::Offer(unsigned long long key, std::time_t time)
{
    if (key == 0)
        return seenNew;
    std::lock_guard lk(m_Mutex);
    typSeen result = seenNew;
    auto it = m_Keys.find(key);
    if (it != m_Keys.end())
    {
        // A server's journal may round the time its live event carried to the next second.
        if (time == 0 || it->second == 0 || (time >= it->second - 1 && time <= it->second + 1))
            return seenRepeat;
        m_Keys.clear();
        m_Order.clear();
        m_Top = 0;
        result = seenRestart;
    }
    m_Top = std::max(m_Top, key);
    m_Keys.emplace(key, time);
    m_Order.push_back(key);
    if (m_Order.size() > s_Keep) {
        m_Keys.erase(m_Order.front());
        m_Order.pop_front();
    }
    return result;
}

bool CSeenEvents::First(unsigned long long key)
{
    return Offer(key, 0) != seenRepeat;
}

void CSeenEvents::Forget()
{
    std::lock_guard lk(m_Mutex);
    m_Keys.clear();
    m_Order.clear();
    m_Top = 0;
}

unsigned long long CSeenEvents::Top()
{
    std::lock_guard lk(m_Mutex);
    return m_Top;
}

size_t CSeenEvents::Size()
{
    std::lock_guard lk(m_Mutex);
    return m_Keys.size();
}
