#pragma once
// The proof a V7 link asks of a sender before it sends there, or takes a given-up peer
// back: s_Idents state requests asking for nothing, sent to where the sender claims the
// peer is; the peer is there when it acknowledges each of them from there (a unit
// acknowledges every packet it receives, with its answer or alone).
//
// The only thing a unit gives back of a packet is its ident (7 bits), so the idents of a
// challenge are drawn at random, each challenge its own, from those that are not in
// flight, that the window gave out lately or will give out soon, and that no other
// challenge holds: whoever holds copies of every acknowledgement the peer ever sent has to
// guess them, and one challenge's guess tells nothing of another's. The window leaves a
// challenge's idents alone for s_Life + s_Keep seconds, so that a late acknowledgement of
// the challenge is never taken for one of the window's packets, and the unit's memory of
// the idents it received (the last ten, for a minute) has moved past them before the
// window gives them out.
//
// A guess is a wrong acknowledgement, so what a guesser can try is bounded by the wrong
// acknowledgements a link lets pass. Senders fall in three kinds (typKind), each with its
// own room and its own budget, so that nobody spends the genuine unit's:
//   kindProven  a place (address and port) where the peer was proven this session, or the
//               one the link was started with: that sender's own wait only; a guess there
//               would take the link back to where the peer was, and a place where a relay
//               once stood is such a place too.
//   kindFresh   a sender that is the first to send the link its datagram, and the
//               datagram is new to the link: not among those it took this session
//               (s_Digests of them remembered), or one of them under an ident among the
//               next s_PeerAhead after the latest the link took of its peer, or after the
//               latest this sender was the first to send so. A quiet unit says the same
//               thing every time, so once its idents went round its genuine next packet is
//               byte for byte one the link took before; what tells it from a copy is where
//               its ident stands: ahead of what the unit gave, not behind it. A unit that
//               moved and is held goes on from its own latest, so it stays in this kind
//               however many idents it goes through. An acknowledgement alone is never
//               new: it is the same bytes for whoever saw one. A unit that moved sends these.
//   kindCopy    everyone else: a sender of a copy of what the link took, under an ident
//               the peer has already given, or of a datagram another sender sent the link
//               first (s_Origins remembered, see Arrived). Whoever copies the unit's
//               datagrams copies them after the unit sent them: it may send what the unit
//               says from any number of ports, but never before the unit says it, so its
//               failures fall in this kind and never on the unit's.
// Each kind has room for s_PerKind challenges at once and begins at most one a second (but
// for the link's own probes of where its peer was proven, see CSendV7::ProbeProven). A
// challenge keeps its room for its whole life whatever is acknowledged (a wrong
// acknowledgement only ends its chance of proof), so the room is also the bound on guesses
// in flight. Each wrong acknowledgement doubles the wait of its sender and (but for
// kindProven) of its kind, up to s_MaxWait: once a kind has failed, it begins one challenge
// per wait, until a whole proof in it, or s_Forget seconds without a failure. An unanswered
// challenge doubles its sender's wait only (copies and a lossy path are not guesses), and at
// a proven place never beyond s_ProvenMaxWait (an unasked probe nobody answers is no one's
// miss at all): a spoofer who stops holds the unit out of a proven place at most s_MaxWait.
//
// The kind's opening goes to whoever has waited for it longest: a sender held back by the
// kind alone (not by a wait of its own) joins the kind's line (Wanted), and one that asks
// again within s_Horizon, as a unit does with every resend, keeps its place in it; while
// such a sender waits, nobody who joined the line later, or never, begins a challenge in
// that kind. A sender whose datagrams change kind takes its place with it. Where a sender
// stands is its own doing, whatever others did from its address: a bystander that failed,
// on any number of ports, gives a unit that moved to the same address (behind one
// translator, say) no later place, and a bystander asking once from each new port never
// gets ahead of a unit that asks again. So a bystander failing in the unit's own kind holds
// the unit out for at most one kind's wait after the unit first asked: s_Life + s_MaxWait
// seconds, plus the unit's resend and a round trip; copiers, whatever their number, fail
// in kindCopy and hold out a unit that moved none at all. The line changes no kind's
// budget, so guesses from many ports of one address stay bounded by it.
//
// The bound on guessing, from any number of ports and addresses: a kind that keeps failing
// begins one challenge per s_MaxWait, about 11 an hour (15 in the first), so kindFresh and
// kindCopy together give a guesser at most some 30 challenges an hour; each place in
// kindProven (s_Proven at most) about 11 more once it failed, and a silent link's unasked
// probes of its places (one per place per CSendV7 pace) while the unit is away. A challenge
// is guessed only by acknowledging its s_Idents idents before any other: 2 / (n (n - 1))
// for the n idents the draw had: n >= 127 - s_Behind - s_Ahead - s_MaxReserved - 5 in
// flight = 44 on a link that speaks for nobody else (about 90 with few challenges held), at
// most 1 in 946 a challenge, about 1 in 4000 as a rule; a relay's link to a tool, which
// also passes over what its unit gives next, draws from fewer.
//
// The answers a challenge gets before its proof is whole are kept with it, and come back
// with the proof with the datagram that began it (Proven): they are the unit's packets,
// and taken then they are acknowledged at once, not sent again by the unit.
//
// Reading what an acknowledgement would be (Proof), or whether a challenge may begin
// (Free), changes nothing; only Arrived, Begin, Acknowledge, Proven, Failed and Wanted,
// called for a step that takes them, do.
//
// Times are the V7 clock's (CV7Clock), in seconds.

#include "v7/KeySys.h"
#include "v7/LinkRuleV7.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CChallengeV7
{
public:
    static constexpr int s_Idents = 2;
    static constexpr int s_Life = 5;
    static constexpr int s_MaxWait = 320;
    static constexpr int s_ProvenMaxWait = 10;
    static constexpr int s_Forget = 2 * s_MaxWait;
    static constexpr int s_Keep = 15;
    // Idents next to the window's last one that are never drawn: the last ones it gave
    // (the unit may still be answering them) and the next ones it will give.
    static constexpr int s_Behind = 10;
    static constexpr int s_Ahead = 20;
    // A relay's link to a tool speaks for the unit, whose packets it passes on under the
    // unit's own idents, and the unit goes on through them passing over nothing. A tool
    // takes a packet under an ident among the last ten it received (for a minute) as a
    // repeat and never handles it: so the idents the unit gives next (SourceGave) are
    // not drawn either, for enough packets to push a challenge's idents out of the tool's
    // memory several times over.
    static constexpr int s_SourceAhead = 40;
    enum typKind
    {
        kindProven,
        kindFresh,
        kindCopy,
    };
    static constexpr int s_Kinds = 3;
    // Challenges waiting for their proof at once, per kind and in all; senders whose waits
    // are remembered; idents held for challenges (live or in their keep).
    static constexpr int s_PerKind = 4;
    static constexpr int s_Live = s_Kinds * s_PerKind;
    static constexpr int s_Senders = 64;
    static constexpr int s_Waiters = 16;
    static constexpr int s_MaxReserved = 2 * s_Idents * s_Live;
    // Datagrams taken this session that are remembered to know copies by; the idents after
    // the peer's latest that are its next, not what it gave (half the round).
    static constexpr int s_Digests = 512;
    static constexpr int s_PeerAhead = 63;
    // Datagrams from elsewhere than where the link sends whose first sender is remembered.
    static constexpr int s_Origins = 256;
    // A unit sends a report again for this long; the datagram that began a challenge is
    // handled after the proof only if it is younger.
    static constexpr int s_Horizon = 10;

    using Idents = std::array<int, s_Idents>;

    CChallengeV7();

    // The window's next ident after `current`, 1 to 127 and round again, passing over the
    // idents a challenge holds; `current` becomes it.
    int NextIdent();
    int CurrentIdent();

    // The datagram was taken by the link: a later copy of it is kindCopy, and its ident is
    // the latest the peer gave.
    void Took(const CPackV7& pack);
    // A datagram came from there (not where the link sends, or to a given-up link): the
    // first to send its bytes is remembered as their sender, with whether they were new to
    // the link then (see kindFresh).
    void Arrived(const CPackV7& pack, const in6_addr& from, int port);
    // The kind of a sender whose datagram is `pack`; `provenPlace`: the sender is at a
    // place where the peer was proven.
    typKind KindOf(const CPackV7& pack, const in6_addr& from, int port, bool provenPlace);
    // The kind of the datagram's first sender, by the bytes alone.
    typKind KindOf(const CPackV7& pack, bool provenPlace);

    // Whether a challenge to this sender may start now: none waits for it, its wait and
    // its kind's are over, and its kind has room and did not begin one this second.
    bool Free(const in6_addr& to, int port, typKind kind, time_t now);
    // Whether a challenge sent to this address and port waits for its proof.
    bool WaitsFor(const in6_addr& addr, int port, time_t now);
    // Starts a challenge to the address and port: its idents, none of them in `inFlight`.
    // `start`: the datagram that asked for it (with the key that decoded it), kept to be
    // handled once the proof comes. `probe`: sent unasked to where the peer was proven (an
    // unanswered one does not lengthen the wait there). False (and nothing starts) when the
    // sender may not be challenged now or the idents to draw from run out.
    bool Begin(const in6_addr& to, int port, typKind kind, const std::vector<int>& inFlight, time_t now,
               Idents& idents, const CPackV7* start = nullptr, const CKeySys* key = nullptr, bool probe = false);
    // What an acknowledgement `repl` from this address and port would be to the challenge
    // waiting there; nothing changes. `inFlight`: whether the window has a packet of that
    // ident in flight (its acknowledgement proves nothing and is not wrong either).
    CV7LinkFacts::typProof Proof(const in6_addr& from, int port, int repl, bool inFlight, time_t now);
    // Marks the acknowledgement as the challenge's; proofWhole when with it every packet of
    // the challenge is acknowledged. `answer` (with the key that decoded it): the datagram
    // that carried it, kept while the proof is not whole (proofPart).
    CV7LinkFacts::typProof Acknowledge(const in6_addr& from, int port, int repl, time_t now,
                                       const CPackV7* answer = nullptr, const CKeySys* key = nullptr);
    // A datagram kept by a challenge, with the key that decoded it.
    struct Kept
    {
        CPackV7 pack;
        CKeySys key;
    };
    // The proof came whole from there: that sender's challenge and waits end, and its
    // kind's. What is to be handled now, in the order it came: the datagram that began it
    // (when within s_Horizon), then the answers kept before the proof was whole.
    std::vector<Kept> Proven(const in6_addr& from, int port, time_t now);
    // A wrong acknowledgement from there: that challenge can no longer be proven (it keeps
    // its room for its life), and that sender's and its kind's next wait longer.
    void Failed(const in6_addr& from, int port, time_t now);
    // A sender was held back: when only its kind keeps it waiting it joins the kind's line,
    // or keeps its place there when it asks again within s_Horizon (see above).
    void Wanted(const in6_addr& from, int port, typKind kind, time_t now);
    // Forgets every challenge, wait and datagram taken (a link that starts anew).
    void Reset();
    // The draw of the idents (tests give a seeded one); by default the system's random device.
    void SetSource(std::function<std::uint32_t()> source);

    // Whether `ident` is one of a challenge sent to there within its life (proven or not):
    // an acknowledgement of it answers the link, not anyone the link carries packets for.
    // Once the link carried a packet of that ident there (Carried), the acknowledgement is
    // that packet's.
    bool Asked(const in6_addr& from, int port, int ident, time_t now);
    // The one this link's challenges speak for gave a packet under that ident (a relay's
    // link to a tool speaks for the unit, and passes the unit's packets on as they are):
    // the draw passes over the idents near the latest of them as it does over the window's.
    void SourceGave(int ident);
    // The link carried such a packet to its peer: SourceGave, and a challenge's ident that
    // it was is no longer the challenge's to claim (Asked).
    void Carried(int ident);
    // For tests and diagnostics: the time before which a challenge of the kind may not begin.
    time_t KindUntil(typKind kind);

private:
    struct Live
    {
        bool used = false;
        in6_addr addr{};
        int port = 0;
        typKind kind = kindFresh;
        bool probe = false;
        bool failed = false;  // a wrong acknowledgement came: it proves nothing more
        bool proven = false;  // its proof came whole: its room is free
        Idents idents{};
        std::array<bool, s_Idents> acked{};
        std::array<bool, s_Idents> carried{};  // a carried packet went there under it since
        time_t began = 0;
        // The datagram that asked for it, and the answers before the proof was whole.
        std::unique_ptr<CPackV7> start;
        CKeySys key;
        std::vector<Kept> answers;
    };
    struct Sender
    {
        bool used = false;
        in6_addr addr{};
        int port = 0;
        typKind kind = kindFresh;
        Idents last{};     // of its latest challenge
        Idents earlier{};  // of the one before: acknowledged late, not wrong
        time_t until = 0;  // its next challenge not before
        time_t seen = 0;
        int misses = 0;  // wrong or unanswered challenges since its last whole proof
    };
    struct Kind
    {
        int misses = 0;  // wrong acknowledgements since its last whole proof
        time_t until = 0;
        time_t failedAt = 0;
        time_t begun = -1;  // the second of its last challenge
    };
    // A sender in a kind's line.
    struct Waiter
    {
        in6_addr addr{};
        int port = 0;
        time_t since = 0;  // joined the line then, 0: a free place
        time_t seen = 0;   // asked last then
        bool again = false;  // asked again since it joined
    };
    struct Held
    {
        int ident;
        time_t until;
    };
    // The first sender of a datagram from elsewhere.
    struct Origin
    {
        std::uint64_t digest = 0;  // 0: a free place
        in6_addr addr{};
        int port = 0;
        int ident = 0;
        bool fresh = false;  // new to the link when it came
        std::uint64_t order = 0;
    };
    const Origin* FindOrigin(std::uint64_t digest) const;
    // Whether the datagram is new to the link, were its sender (when given) its first.
    bool NewToLink(const CPackV7& pack, std::uint64_t digest, const in6_addr* from, int port) const;
    // The line of the kind where the sender waits, or -1.
    int LineOf(const in6_addr& addr, int port, time_t now) const;
    bool Reserved(int ident, time_t now) const;
    Live* Find(const in6_addr& addr, int port, time_t now);
    const Live* FindLive(const in6_addr& addr, int port, time_t now) const;
    Sender* FindSender(const in6_addr& addr, int port, typKind kind);
    const Sender* FindSender(const in6_addr& addr, int port, typKind kind) const;
    Sender& PlaceSender(const in6_addr& addr, int port, typKind kind, time_t now);
    int LiveCount(typKind kind, time_t now) const;
    bool SenderFree(const in6_addr& to, int port, typKind kind, time_t now) const;
    // The sender that has the kind's next opening: the one waiting longest that asked
    // again; none when nobody such waits.
    const Waiter* Head(typKind kind, time_t now) const;
    const Waiter* FindWaiter(const in6_addr& addr, int port, typKind kind, time_t now) const;
    bool MayBegin(const in6_addr& to, int port, typKind kind, time_t now, bool probe) const;
    bool Draw(const std::vector<int>& inFlight, time_t now, Idents& idents);
    // `failed`: after a wrong acknowledgement (at a proven place too, uncapped).
    static int Wait(int misses, typKind kind, bool failed = false);
    CV7LinkFacts::typProof Classify(const Live* c, int repl, bool inFlight, time_t now) const;
    static std::uint64_t Digest(const CPackV7& pack);

    std::mutex m_Mutex;
    int m_Current = 0;  // the window's last ident
    int m_SourceIdent = 0;  // the latest ident the one the challenges speak for gave, 0: none
    std::array<Live, s_Live> m_Live{};
    std::array<Sender, s_Senders> m_Senders{};
    std::array<Kind, s_Kinds> m_Kinds{};
    std::array<std::array<Waiter, s_Waiters>, s_Kinds> m_Line{};
    std::array<Held, s_MaxReserved> m_Held{};
    std::vector<std::uint64_t> m_Digests;  // a ring of s_Digests
    std::size_t m_DigestNext = 0;
    int m_PeerIdent = 0;  // the latest ident of the peer's the link took, 0: none
    std::array<Origin, s_Origins> m_Origins{};
    std::uint64_t m_OriginOrder = 0;
    std::function<std::uint32_t()> m_Source;
};
