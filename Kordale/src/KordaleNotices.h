// What the monitor shows of the failures its links and threads report. Everything goes to
// the error log; on screen a failure is a notice in the self-closing message window, and
// notices stay few whatever the network sends:
//  - CNoticeQueue carries the texts of other threads to the window thread: a few distinct
//    texts wait at most, and the window thread is called once for all that wait;
//  - CNoticeGate decides on the window thread: a text is shown once and again only after
//    the repeat interval, and only a few notices are open at a time.
#pragma once

#include "text/DBString.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class CNoticeQueue
{
public:
    static constexpr size_t MaxWaiting = 8;

    // Any thread. True when the window thread is to be called: nothing was waiting for it.
    // A text already waiting, or one more than MaxWaiting, is dropped (counted).
    bool Put(const DBString& text);
    // Window thread: the waiting texts, oldest first; the next Put calls it again.
    std::vector<DBString> Take();
    uint64_t Dropped() const;

private:
    mutable std::mutex m_Mutex;
    std::vector<DBString> m_Texts;
    bool m_Called = false;
    uint64_t m_Dropped = 0;
};

// The notice for a report of the system's network layer: a datagram that cannot be sent
// is said in plain words with the system's reason (one notice for all such reports, however
// many datagrams fail); any other report as it is.
DBString NoticeText(const DBString& report);

// The text of a box in lines of at most `width` characters, broken at blanks (a longer word
// keeps its own line): a box without a window under it (a refusal at start-up) does not
// wrap its text itself, and a long path made it wider than the screen.
DBString BoxLines(const DBString& text, size_t width = 64);

class CNoticeGate
{
public:
    static constexpr int MaxOpen = 3;
    static constexpr int64_t RepeatSeconds = 300;
    static constexpr size_t MaxRemembered = 256;

    // Whether `text` is shown now (`now` in seconds), with `open` notices on screen.
    bool Offer(const DBString& text, int open, int64_t now);
    void Clear() { m_Shown.clear(); }
    size_t Remembered() const { return m_Shown.size(); }

private:
    std::map<DBString, int64_t> m_Shown;  // text -> when it may be shown again
};
