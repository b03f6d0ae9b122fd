#pragma once
// A bounded hand-over of 8-bit strings from any number of producers to a consumer.
// Producers never wait for the consumer: when it falls behind, the oldest strings go.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <queue>
#include <string>

class StringQueue : private std::queue<std::string, std::deque<std::string>>
{
public:
    // `limit` strings may wait before a new one is added, so a full queue holds limit + 1.
    explicit StringQueue(unsigned long limit);
    virtual ~StringQueue();

    StringQueue(const StringQueue&) = delete;
    StringQueue& operator=(const StringQueue&) = delete;

    // Appends a copy; false when older strings had to be dropped to make room.
    bool Put(const std::string& text);
    // Waits (without a time limit) for a string and moves the oldest into `text`; always true.
    // Only a Put releases a waiting reader: owners put an agreed string to stop their consumer.
    bool Read(std::string& text);
    unsigned long Size();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    unsigned long m_Limit;
};
