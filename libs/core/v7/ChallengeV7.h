#pragma once
// The proof a V7 link asks of its peer before it sends anywhere new, or takes a given-up
// peer back: s_Idents state requests asking for nothing, sent to where the peer claims to
// be; the peer is there when it acknowledges each of them from there (a unit acknowledges
// every packet it receives, with its answer or alone).
//
// The only thing a unit gives back of a packet is its ident (7 bits), so the idents of a
// challenge are drawn at random, each from those that are not in flight, that the window
// gave out lately or will give out soon, so that whoever holds copies of every
// acknowledgement the peer ever sent has to guess them: a wrong acknowledgement from the
// challenged sender ends the challenge, and the link's next challenge waits twice as long
// as the last (up to s_MaxWait) until a proof comes whole. A link has one challenge at a
// time, waiting s_Life seconds for its proof. The window leaves a challenge's idents alone
// for s_Keep seconds, so that a late acknowledgement of the challenge is never taken for
// one of the window's packets, and the unit's memory of the idents it received (the last
// ten, for a minute) has moved past them before the window gives them out.
//
// Times are the V7 clock's (CV7Clock), in seconds.

#include "v7/LinkRuleV7.h"

#include <netinet/in.h>

#include <array>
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

    using Idents = std::array<int, s_Idents>;

    // The window's next ident after `current`, 1 to 127 and round again, passing over the
    // idents a challenge holds; `current` becomes it.
    int NextIdent();
    int CurrentIdent();

    // Whether a challenge may start now (none waits, and the wait after the last is over).
    bool Free(time_t now);
    // Whether a challenge sent to this address and port waits for its proof.
    bool WaitsFor(const in6_addr& addr, int port, time_t now);
    // Starts a challenge to the address and port: draws its idents, none of them in
    // `inFlight`. False (and nothing starts) when the idents to draw from run out.
    bool Begin(const in6_addr& to, int port, const std::vector<int>& inFlight, time_t now, Idents& idents);
    // What an acknowledgement `repl` from this address and port is to the challenge waiting
    // there (an ident of the challenge is marked as acknowledged); `inFlight`: whether the
    // window has a packet of that ident in flight (its acknowledgement proves nothing and
    // is not wrong either).
    CV7LinkFacts::typProof Proof(const in6_addr& from, int port, int repl, bool inFlight, time_t now);
    // The proof came whole: the challenge ends, and the next may come at once.
    void Proven();
    // A wrong acknowledgement: the challenge ends, and the next waits longer.
    void Failed(time_t now);
    // Forgets the challenge and its waits (a link that starts anew).
    void Reset();

private:
    bool Reserved(int ident, time_t now) const;
    // Seconds the link's next challenge waits after the last one began.
    int Wait() const;

    std::mutex m_Mutex;
    int m_Current = 0;  // the window's last ident
    bool m_Waiting = false;
    in6_addr m_To{};
    int m_Port = 0;
    Idents m_Idents{};
    std::array<bool, s_Idents> m_Acked{};
    time_t m_Began = 0;
    time_t m_Until = 0;  // no challenge begins before
    int m_Wrong = 0;     // wrong acknowledgements since the last whole proof
    struct Held
    {
        int ident;
        time_t until;
    };
    std::array<Held, s_MaxReserved> m_Held{};
};
