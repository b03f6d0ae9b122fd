#pragma once
// A text that grows at its end while other threads read what has come. A structure too
// large for the bulk channel comes as tens of thousands of parts; the model's load and the
// packing of the parked text read it here as it arrives, in order, instead of waiting for
// the last part. Room for the whole is reserved once, from a bound the writer knows (the
// count of parts times the most bytes a part can take), so nothing that has come ever
// moves while it is read.
//
// One writer: Reserve, then Room/Commit as often as it likes, then End. Any number of
// readers, each with its own position. A text that ends broken (the download failed) makes
// every reader fail: nothing built from it may be used.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class CTextFeed
{
public:
    CTextFeed() = default;
    // A text that has come whole (taken over, not copied).
    explicit CTextFeed(std::string&& whole);
    CTextFeed(const CTextFeed&) = delete;
    CTextFeed& operator=(const CTextFeed&) = delete;

    // Writer: room for `bytes` in all; false when it cannot be had (the text is then broken).
    bool Reserve(size_t bytes);
    // Writer: the free room at the end, at least `want` bytes, or null when the room
    // reserved is short of it (the text is then broken).
    char* Room(size_t want);
    // Writer: `n` bytes written into the room are now part of the text; readers are woken.
    void Commit(size_t n);
    // Writer: the text is whole, or broken.
    void End(bool whole);
    // Writer: the text is not what came but `whole`: readers fail as on a broken text (what
    // they read is not it), and Take gives `whole`.
    void EndReplaced(std::string whole);

    // Reader: waits until bytes after `at` have come or the text has ended, and copies at
    // most `max` of them into `dst`: their count, 0 at the end of a whole text, -1 when it
    // is broken.
    long Read(size_t at, char* dst, size_t max);
    // Reader: the first bytes of the text, `n` of them or all it has when it ends first;
    // false when it is broken.
    bool Head(size_t n, std::string& head);
    // Waits for the end: whether the text came whole (or was replaced whole).
    bool WaitEnd();
    // The whole text once it has ended whole ("" otherwise), taken out of the feed: no
    // reader may read it any more.
    std::string Take();
    // Bytes that have come so far.
    size_t Size();

private:
    enum typState
    {
        stateOpen,
        stateWhole,
        stateBroken,
        stateReplaced,
    };

    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::unique_ptr<char[]> m_Buf;
    std::string m_Whole;  // a text taken over whole
    char* m_Data = nullptr;
    size_t m_Room = 0;
    size_t m_Size = 0;
    typState m_State = stateOpen;
};
