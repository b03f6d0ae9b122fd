#include "base/StringQueue.h"

#include <utility>

StringQueue::StringQueue(unsigned long limit)
    : m_Limit(limit)
{
}

StringQueue::~StringQueue() = default;

bool StringQueue::Put(const std::string& text)
{
    bool kept = true;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The limit is tested before the new string goes in: a full queue holds limit + 1.
        while (size() > m_Limit) {
            pop();
            kept = false;
        }
        push(text);
    }
    m_Cond.notify_one();
    return kept;
}

bool StringQueue::Read(std::string& text)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Cond.wait(lock, [this] { return !empty(); });
    text = std::move(front());
    pop();
    return true;
}

unsigned long StringQueue::Size()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return size();
}
