#pragma once
// The proof a V7 link asks of a sender before it sends there, or takes a given-up peer
// back: s_Idents state requests asking for nothing, sent to where the sender claims the
// peer is; the peer is there when it acknowledges each of them from there (a unit
// acknowledges every packet it receives, with its answer or alone).
//
// The only thing a unit gives back of a packet is its ident (7 bits), so the idents of a
// challenge are drawn at random, each from those that are not in flight, that the window
// gave out lately or will give out soon, so that whoever holds copies of every
// acknowledgement the peer ever sent has to guess them. The window leaves a challenge's
// idents alone for s_Keep seconds, so that a late acknowledgement of the challenge is never
// taken for one of the window's packets, and the unit's memory of the idents it received
// (the last ten, for a minute) has moved past them before the window gives them out.
//
// Several senders are challenged at once (at most s_Live, of the s_Senders whose waits are
// remembered), each on its own: a wrong acknowledgement, or none within s_Life seconds,
// ends that sender's challenge and doubles that sender's wait for its next (up to
// s_MaxWait), until it proves whole. Nobody's failures delay another sender. The challenges
// begun within s_Life seconds of each other share their idents: nobody can read them (they
// are coded with the key), and the idents a challenge holds stay few however many senders
// there are.
//
// Reading what an acknowledgement would be (Proof) changes nothing; only Acknowledge and
// Failed, called for a step that takes them, do.
//
// Times are the V7 clock's (CV7Clock), in seconds.

#include "v7/KeySys.h"
#include "v7/LinkRuleV7.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <array>
#include <memory>
#include <ctime>
#include <mutex>
#include <vector>

class CChallengeV7
{
public:
    static constexpr int s_Idents = 2;
    static constexpr int s_Life = 5;
    static constexpr int s_MaxWait = 320;
    static constexpr int s_Keep = 15;
    // Idents next to the window's last one that are never drawn: the last ones it gave
    // (the unit may still be answering them) and the next ones it will give.
    static constexpr int s_Behind = 10;
    static constexpr int s_Ahead = 20;
    static constexpr int s_MaxReserved = 16;
    // Challenges waiting for their proof at once, and senders whose waits are remembered.
    static constexpr int s_Live = 32;
    static constexpr int s_Senders = 64;
    // A unit sends a report again for this long; the datagram that began a challenge is
    // handled after the proof only if it is younger.
    static constexpr int s_Horizon = 10;

    using Idents = std::array<int, s_Idents>;

    // The window's next ident after `current`, 1 to 127 and round again, passing over the
    // idents a challenge holds; `current` becomes it.
    int NextIdent();
    int CurrentIdent();

    // Whether a challenge to this sender may start now: none waits for it, its wait after
    // its last is over, and fewer than s_Live wait.
    bool Free(const in6_addr& to, int port, time_t now);
    // Whether a challenge sent to this address and port waits for its proof.
    bool WaitsFor(const in6_addr& addr, int port, time_t now);
    // Starts a challenge to the address and port: its idents, none of them in `inFlight`.
    // `start`: the datagram that asked for it (with the key that decoded it), kept to be
    // handled once the proof comes. `probe`: sent unasked to where the peer was proven (an
    // unanswered one does not lengthen the wait there). False (and nothing starts) when the
    // sender may not be challenged now or the idents to draw from run out.
    bool Begin(const in6_addr& to, int port, const std::vector<int>& inFlight, time_t now, Idents& idents,
               const CPackV7* start = nullptr, const CKeySys* key = nullptr, bool probe = false);
    // What an acknowledgement `repl` from this address and port would be to the challenge
    // waiting there; nothing changes. `inFlight`: whether the window has a packet of that
    // ident in flight (its acknowledgement proves nothing and is not wrong either).
    CV7LinkFacts::typProof Proof(const in6_addr& from, int port, int repl, bool inFlight, time_t now);
    // Marks the acknowledgement as the challenge's; proofWhole when with it every packet of
    // the challenge is acknowledged.
    CV7LinkFacts::typProof Acknowledge(const in6_addr& from, int port, int repl, time_t now);
    // The proof came whole from there: that sender's challenge and waits end. True when the
    // datagram that began it is to be handled now (within s_Horizon): `start` and `key` are it.
    bool Proven(const in6_addr& from, int port, time_t now, CPackV7& start, CKeySys& key);
    // A wrong acknowledgement from there: that challenge ends, and that sender's next waits
    // longer.
    void Failed(const in6_addr& from, int port, time_t now);
    // Forgets every challenge and wait (a link that starts anew).
    void Reset();

private:
    struct Sender
    {
        bool used = false;
        in6_addr addr{};
        int port = 0;
        bool live = false;
        bool probe = false;
        Idents idents{};
        Idents earlier{};  // of its challenge before: acknowledged late, not wrong
        std::array<bool, s_Idents> acked{};
        time_t began = 0;
        time_t until = 0;  // its next challenge not before
        time_t seen = 0;
        int misses = 0;  // wrong or unanswered challenges since its last whole proof
        // The datagram that asked for the live challenge, while it waits.
        std::unique_ptr<CPackV7> start;
        CKeySys key;
    };
    bool Reserved(int ident, time_t now) const;
    // Ends the challenges whose life is over (unanswered: a miss of their sender).
    void Expire(time_t now);
    Sender* Find(const in6_addr& addr, int port);
    Sender* Live(const in6_addr& addr, int port, time_t now);
    int LiveCount() const;
    // A place for a new sender: a free one, or the one not waiting whose last datagram is oldest.
    Sender& Place(const in6_addr& addr, int port, time_t now);
    bool Draw(const std::vector<int>& inFlight, time_t now);
    static int Wait(int misses);
    CV7LinkFacts::typProof Classify(Sender* s, int repl, bool inFlight, time_t now) const;
    void Miss(Sender& s, time_t now);

    std::mutex m_Mutex;
    int m_Current = 0;  // the window's last ident
    std::array<Sender, s_Senders> m_Senders{};
    Idents m_Pair{};       // the idents the challenges of the moment share
    time_t m_PairDrawn = -1000000;
    struct Held
    {
        int ident;
        time_t until;
    };
    std::array<Held, s_MaxReserved> m_Held{};
};
