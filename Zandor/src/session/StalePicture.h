// Whether what the console shows of the lifts may be stale. The protocol gives a packet up
// without a word to either end, so the console watches for the signs itself: a packet of
// its own given up or long unanswered, a silence of the server longer than the keep-alive,
// a gap in the server's idents, an event that comes long after the server raised it. Each
// marks the picture stale; once the server is heard again the console asks it again for the
// lifts' states and for the events of the span, and the mark goes off once a refresh begun
// after the last sign has come whole. When the link has stayed clean for a while the
// dispatcher is told once, from when to when, and what came: a summary is written only once
// it is known (a refresh still under way or failed is told as such).
//
// A plain rule over the seconds of the monotonic clock: the wall clock may be stepped under
// a running console, and a silence is a silence whatever it shows. The session feeds it from
// its threads, dates its moments and acts on what Tick returns.
#pragma once

#include "disp/IdentGaps.h"
#include "text/DBString.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>

class CStalePicture
{
public:
    using Seconds = std::chrono::seconds;
    // A moment of the monotonic clock, in its whole seconds. The clock's epoch is never a
    // moment the console lives through: it stands for "never".
    using Moment = std::chrono::time_point<std::chrono::steady_clock, Seconds>;
    static Moment At(std::chrono::steady_clock::time_point t) { return std::chrono::floor<Seconds>(t); }

    // The keep-alive speaks after 8 s of quiet and is repeated 2 s later: a server heard
    // from less often than this is not answering.
    static constexpr Seconds s_Silence{12};
    // A packet given up was first sent this long before (five sends two seconds apart): the
    // span starts there.
    static constexpr Seconds s_GivenUp{9};
    // Events are asked from this long before the span, for what the server sent just then.
    static constexpr Seconds s_AskMargin{10};
    // A span ends once the link has been heard without doubt this long.
    static constexpr Seconds s_Clean{20};
    // A server not heard since a doubt is sent a keep-alive this often: its answer is what
    // tells the link is back.
    static constexpr Seconds s_Probe{3};
    // A refresh that failed is begun again after this long (the server may still be away).
    static constexpr Seconds s_Retry{5};
    // A live event raised longer ago than this (in the server's clock) came late: the server
    // sends at once, and a packet still answered within its five sends is at most 8 s old.
    static constexpr Seconds s_Late{10};
    // A packet of the console's own unanswered this long (two repetitions) is a sign: the
    // link loses or holds back what goes either way.
    static constexpr Seconds s_Backlog{5};
    // How far back the moments the server was heard are kept: past any sign's horizon and
    // the lateness of a loaded machine.
    static constexpr Seconds s_HeardKeep{300};
    // What a refresh's status document and events take to come whole on a clean link, the
    // window thread's load of the document included.
    static constexpr Seconds s_RefreshTime{5};
    // How long after the link is clean again every lift is drawn as the server holds it, at
    // the latest. What the server sent again after the fault comes at its next repetition
    // (2 s), and a state it brings that cannot be ordered has its document asked within the
    // check's second: well inside the slowest path, a datagram the server gave up during the
    // fault. That one is revealed by the next datagram the server numbers, at most its
    // keep-alive's quiet (8 s) after the fault, is missing once the resend horizon has passed
    // (a gap), is seen by the check within a second and, once the server answers a probe
    // (s_Probe), asked again by a refresh (s_RefreshTime).
    static constexpr Seconds s_Converge =
        Seconds{8} + std::chrono::duration_cast<Seconds>(std::chrono::milliseconds(CIdentGaps::s_HorizonMs)) +
        Seconds{1} + s_Probe + s_RefreshTime;

    // What made the picture doubtful first in a span.
    enum typSign : int
    {
        signNone = 0,
        signGivenUp = 1,  // a packet of the console's own went unanswered through its sends
        signSilence = 2,  // the server silent longer than the keep-alive
        signGap = 3,      // packets of the server missing
        signRestart = 4,  // the server numbers its journal anew: what it sent before may be gone
        signLate = 5,     // events come long after the server raised them
        signBacklog = 6,  // packets of the console's own long unanswered
        signState = 7,    // the order of a lift's states could not be told
    };

    // The mark the dispatcher sees while the picture may be stale: on from the first sign
    // until a refresh begun after the last sign has come whole. Its since is the span's.
    struct Shown
    {
        bool m_On = false;
        typSign m_Sign = signNone;
        Moment m_Since{};
    };
    // The status line's text of the mark, its since dated `since`; empty while it is off.
    static DBString Text(const Shown& shown, std::time_t since);

    // What a span's end tells.
    enum typTell : int
    {
        tellNone = 0,
        tellNoneMissed = 1,  // the refresh after the last sign came whole and found nothing missed
        tellShown = 2,       // calls of the span came late or were fetched: shown marked
        tellFailed = 3,      // the refresh after the last sign failed: asked again, summary later
        tellPending = 4,     // the refresh after the last sign has not come yet: summary later
    };

    struct Action
    {
        bool m_Mark = false;     // the picture just became stale, from m_From
        bool m_Probe = false;    // not heard since the doubt: send the server something to answer
        bool m_Ask = false;      // the events of [m_AskFrom, m_AskTo] are to be asked again
        Moment m_AskFrom{}, m_AskTo{};
        bool m_Refresh = false;  // begin a refresh of the states and the events asked
        typTell m_Tell = tellNone;  // tell the dispatcher of the span [m_From, m_To]
        Moment m_From{}, m_To{};
    };

    // Whether a live event raised at `raised` (the server's clock) came late, by the offset
    // of the server's clock to the monotonic one learnt before it (none: not known yet, and
    // nothing can be told). The offset is learnt from the least delayed events, so an event
    // is measured against the fastest way the link has shown.
    static bool CameLate(std::optional<std::time_t> offset, std::time_t raised, Moment now)
    {
        return offset && raised > 0 && now.time_since_epoch().count() + *offset - raised > s_Late.count();
    }
    // Whether the oldest packet in flight of the console's own, first sent at `oldest`
    // (never: nothing in flight), is a sign.
    static bool Backlogged(Moment oldest, Moment now) { return oldest != Moment{} && now - oldest >= s_Backlog; }

    // A valid packet came from the server. One that ends a silence longer than the keep-alive
    // is that sign, however late the staleness check looks.
    void Heard(Moment now);
    // A sign that something the server sent or was sent may be lost since `since`: the moment
    // the sign met, never the moment it was noticed. The span starts where the console last
    // heard the server at or before it: whatever came after may be lost.
    void Doubt(Moment since, Moment now, typSign sign = signGap);
    // The console's own packet, first sent at `sent`, was given up now.
    void GivenUp(Moment sent, Moment now) { Doubt(std::min(sent, now - s_GivenUp), now, signGivenUp); }
    // Calls of the span shown marked (come late, or fetched as missed).
    void Missed(int count);
    // Once a second or so: the silence rule, and what is to be done.
    Action Tick(Moment now);
    Shown GetShown();
    // A refresh of the states and of the events asked begins: its token. Came once the status
    // document and every span asked for came whole; Failed when either did not (what it
    // fetched is told by Missed as it comes, whole or not). A sign meanwhile keeps the mark:
    // what came may predate it.
    unsigned long long Begin();
    void Came(unsigned long long token);
    void Failed(unsigned long long token, Moment now);
    // The order of a lift's states could not be told: the mark goes on until a status
    // document asked for after it has come and been loaded. A doubt one answer settles is no
    // span of an unreliable link: it is not told, asks no events and keeps no span open.
    void DoubtState(Moment now);
    // A fetch of the lifts' states begins: its token, for StateCame once what it fetched is
    // loaded (a fetch that failed tells nothing; the doubt stays).
    unsigned long long BeginState();
    void StateCame(unsigned long long token);
    // A lift's state is in doubt that no fetch begun after it has settled.
    bool StateInDoubt();
    // A new session: nothing doubted, heard now. A span still open (the link was lost in it)
    // stays open, to be told once the new session's refresh came and it stayed clean. Returns
    // when the server was last heard before (never: Moment{}): what came after may be lost.
    Moment Reset(Moment now);
    // When the server was last heard (Moment{} when never).
    Moment LastHeard();
    // Since when the picture is in doubt, with its span not told yet (Moment{}: it is not).
    Moment DoubtedFrom();

private:
    void DoubtLocked(Moment since, Moment now, typSign sign);
    void HeardLocked(Moment now);
    // A server not heard for longer than the keep-alive: the sign from when it was last heard.
    void SilenceLocked(Moment now);
    // The mark may go off: no span waits for its refresh and no lift's state for its document.
    bool SpanOpenLocked() const { return m_Doubted || (m_InSpan && !m_Settled); }
    bool StateOpenLocked() const { return m_StateSettled < m_StateAsked; }
    // The last moment the server was heard at or before `t`; `t` when none is known.
    Moment HeardAtOrBefore(Moment t) const;

    std::mutex m_Mutex;
    Moment m_LastHeard{};
    std::deque<Moment> m_HeardAt;  // the seconds the server was heard in, oldest first
    Moment m_SilenceDoubted{};     // the last heard moment whose silence was doubted
    bool m_Doubted = false;        // a doubt not asked about yet
    bool m_HeardSince = false;     // the server was heard after the last doubt
    Moment m_DoubtFrom{};
    Moment m_LastDoubt{};
    bool m_InSpan = false;
    Moment m_SpanFrom{};
    Moment m_AskedAt{};
    Moment m_ProbedAt{};
    Shown m_Shown;
    // Every sign, ask and new session counts on: a refresh settles the picture only when
    // nothing happened since it began.
    unsigned long long m_Generation = 0;
    unsigned long long m_Begun = 0;  // the token of the refresh begun last
    bool m_Refreshing = false;
    bool m_Settled = false;    // a refresh begun after the last sign came whole
    bool m_LastFailed = false; // the refresh ended last failed
    Moment m_FailedAt{};
    int m_SpanMissed = 0;      // calls of the open span shown marked
    // Doubts about a lift's state, counted; the last of them a loaded fetch has settled.
    unsigned long long m_StateAsked = 0;
    unsigned long long m_StateSettled = 0;
    bool m_ToldInterim = false;  // the span's pending or failed refresh was told
};

// Dates moments of the monotonic clock by the wall clock: one relation between the two,
// kept while the wall clock runs with the monotonic one (as read, to the second), and set
// anew once the wall clock was stepped, so that every moment is dated alike.
class CWallDating
{
public:
    // The wall clock less the monotonic one, in seconds, from a reading of the two.
    std::time_t WallLessMono(std::time_t read);
    // The reading of the real clocks: rounded from their exact difference, so that every
    // reader in every process comes to the same second.
    static std::time_t ReadReal();

private:
    std::mutex m_Mutex;
    bool m_Known = false;
    std::time_t m_Diff = 0;
};
