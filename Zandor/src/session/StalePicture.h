// Whether what the console shows of the lifts may be stale. The protocol gives a packet up
// without a word to either end, so the console watches for the signs itself: a packet of
// its own given up, a silence of the server longer than the keep-alive, a gap in the
// server's idents. Each marks the picture stale; once the server is heard again the console
// asks it again for the lifts' states and for the events of the span, and when the link has
// stayed clean for a while it tells the dispatcher once, from when to when.
//
// A plain rule over calendar seconds: the session feeds it from its threads and acts on
// what Tick returns.
#pragma once

#include "text/DBString.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <mutex>

class CStalePicture
{
public:
    // The keep-alive speaks after 8 s of quiet and is repeated 2 s later: a server heard
    // from less often than this is not answering.
    static constexpr int s_SilenceSeconds = 12;
    // A packet given up was first sent this long before (five sends two seconds apart): the
    // span starts there.
    static constexpr int s_GivenUpSeconds = 9;
    // Events are asked from this long before the span, for what the server sent just then.
    static constexpr int s_AskMarginSeconds = 10;
    // A span ends once the link has been heard without doubt this long.
    static constexpr int s_CleanSeconds = 20;
    // A server not heard since a doubt is sent a keep-alive this often: its answer is what
    // tells the link is back.
    static constexpr int s_ProbeSeconds = 3;

    // What made the picture doubtful first in a span.
    enum typSign : int
    {
        signNone = 0,
        signGivenUp = 1,  // a packet of the console's own went unanswered through its sends
        signSilence = 2,  // the server silent longer than the keep-alive
        signGap = 3,      // packets of the server missing
        signRestart = 4,  // the server numbers its journal anew: what it sent before may be gone
    };

    // The mark the dispatcher sees while the picture may be stale: on from the first sign
    // until the states and events were asked again after the last sign and came.
    struct Shown
    {
        bool m_On = false;
        typSign m_Sign = signNone;
        std::time_t m_Since = 0;
    };
    // The status line's text of the mark; empty while it is off.
    static DBString Text(const Shown& shown);

    struct Action
    {
        bool m_Mark = false;  // the picture just became stale, from m_From
        bool m_Probe = false; // not heard since the doubt: send the server something to answer
        bool m_Ask = false;   // ask again for the states, and the events of [m_AskFrom, m_AskTo]
        std::time_t m_AskFrom = 0, m_AskTo = 0;
        bool m_Tell = false;  // the span is over: tell the dispatcher of [m_From, m_To]
        std::time_t m_From = 0, m_To = 0;
    };

    // How far back the moments the server was heard are kept: past any sign's horizon and
    // the lateness of a loaded machine.
    static constexpr int s_HeardKeepSeconds = 300;

    // A valid packet came from the server. One that ends a silence longer than the keep-alive
    // is that sign, however late the staleness check looks.
    void Heard(std::time_t now);
    // A sign that something the server sent or was sent may be lost since `since`: the moment
    // the sign met, never the moment it was noticed. The span starts where the console last
    // heard the server at or before it: whatever came after may be lost.
    void Doubt(std::time_t since, std::time_t now, typSign sign = signGap);
    // The console's own packet, first sent at `sent`, was given up now.
    void GivenUp(std::time_t sent, std::time_t now) { Doubt(std::min(sent, now - s_GivenUpSeconds), now, signGivenUp); }
    // Once a second or so: the silence rule, and what is to be done.
    Action Tick(std::time_t now);
    Shown GetShown();
    // Taken when a refresh of the states begins; Refreshed with it once the status document
    // and every span asked for came. A sign meanwhile keeps the mark: what came may predate it.
    unsigned long long Generation();
    void Refreshed(unsigned long long generation);
    // A new session: nothing doubted, heard now. A span still open (the link was lost in it)
    // stays open, to be told once the new session has stayed clean. Returns when the server
    // was last heard before (0 when never): what came after may be lost.
    std::time_t Reset(std::time_t now);
    // When the server was last heard (0 when never).
    std::time_t LastHeard();
    // Since when the picture is in doubt, with its span not told yet (0: it is not).
    std::time_t DoubtedFrom();

private:
    void DoubtLocked(std::time_t since, std::time_t now, typSign sign);
    void HeardLocked(std::time_t now);
    // A server not heard for longer than the keep-alive: the sign from when it was last heard.
    void SilenceLocked(std::time_t now);
    // The last moment the server was heard at or before `t`; `t` when none is known.
    std::time_t HeardAtOrBefore(std::time_t t) const;

    std::mutex m_Mutex;
    std::time_t m_LastHeard = 0;
    std::deque<std::time_t> m_HeardAt;  // the seconds the server was heard in, oldest first
    std::time_t m_SilenceDoubted = 0;  // the last heard time whose silence was doubted
    bool m_Doubted = false;            // a doubt not asked about yet
    bool m_HeardSince = false;         // the server was heard after the last doubt
    std::time_t m_DoubtFrom = 0;
    std::time_t m_LastDoubt = 0;
    bool m_InSpan = false;
    std::time_t m_SpanFrom = 0;
    std::time_t m_AskedAt = 0;
    std::time_t m_ProbedAt = 0;
    Shown m_Shown;
    unsigned long long m_Generation = 0;
};
