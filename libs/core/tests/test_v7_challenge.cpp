// The V7 link's challenge alone: the idents it draws, what an acknowledgement is to it, the
// waits of its senders and kinds, its room, the kinds' lines and the kinds of senders, each
// read at given times with a seeded draw: first the rules as tables over the kinds and the
// acknowledgements, then the scenarios that walk a challenge's life.

#include "support/ManualV7Clock.h"
#include "v7/ChallengeV7.h"
#include "v7/LinkRuleV7.h"

#include "base/Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using Ch = CChallengeV7;
using F = CV7LinkFacts;
using Proof = CV7LinkFacts::typProof;

constexpr time_t T0 = 1700000000;

in6_addr Addr(const char* text)
{
    in6_addr a{};
    inet_pton(AF_INET6, text, &a);
    return a;
}

const in6_addr kUnit = Addr("2001:db8::7");
const in6_addr kOther = Addr("2001:db8::9");

// A challenge with a seeded draw: the same idents every run.
struct Rig
{
    Ch ch;
    std::uint32_t seed = 12345;
    Rig()
    {
        ch.SetSource([this] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        });
    }
    Ch::Idents Begin(const in6_addr& to, int port, Ch::typKind kind, time_t now, bool* ok = nullptr,
                     const std::vector<int>& inFlight = {})
    {
        Ch::Idents idents{};
        const bool began = ch.Begin(to, port, kind, inFlight, now, idents);
        if (ok)
            *ok = began;
        else
            EXPECT_TRUE(began) << "at " << now - T0;
        return idents;
    }
};

CPackV7 Data(unsigned char mark, int ident)
{
    CPackV7 p(CIdentV7(77, 0), CIdentV7(10000001, 0));
    const unsigned char b[2] = {mark, 0};
    p.SetData(CPackV7::typState, b, 2);
    p.SetIdent(ident);
    return p;
}

CPackV7 AckAlone(int repl)
{
    CPackV7 p(CIdentV7(77, 0), CIdentV7(10000001, 0));
    p.SetData(CPackV7::typState, nullptr, 0);
    p.SetIdent(0);
    p.AddRepl(static_cast<unsigned char>(repl));
    return p;
}

}  // namespace

// What an acknowledgement from a sender is to the challenge sent there: each of its idents
// once, the last making the proof whole; the window's packets and the sender's own earlier
// challenge are late, not wrong; anything else is wrong; nothing is anyone's once the
// challenge's life is over, and nothing comes of another address or port.
TEST(V7ChallengeRules, WhatAnAcknowledgementIsToTheChallenge)
{
    Rig r;
    const Ch::Idents earlier = r.Begin(kUnit, 5000, Ch::kindFresh, T0);
    r.ch.Acknowledge(kUnit, 5000, earlier[0], T0 + 1);
    const time_t again = T0 + Ch::s_Life;  // its first one is over, the sender's wait too
    const Ch::Idents idents = r.Begin(kUnit, 5000, Ch::kindFresh, again + 6);
    ASSERT_NE(idents[0], idents[1]);
    int never = 1;
    while (never == idents[0] || never == idents[1] || never == earlier[0] || never == earlier[1])
        ++never;
    const time_t now = again + 7;
    struct Case
    {
        const char* what;
        in6_addr from;
        int port;
        int repl;
        bool inFlight;
        time_t at;
        Proof proof;
    };
    const Case cases[] = {
        {"its first ident", kUnit, 5000, idents[0], false, now, CV7LinkFacts::proofPart},
        {"its second ident", kUnit, 5000, idents[1], false, now, CV7LinkFacts::proofPart},
        {"no ident", kUnit, 5000, 0, false, now, CV7LinkFacts::proofNone},
        {"a packet of the window in flight", kUnit, 5000, never, true, now, CV7LinkFacts::proofNone},
        {"the sender's earlier challenge, late", kUnit, 5000, earlier[1], false, now, CV7LinkFacts::proofNone},
        {"an ident never sent there", kUnit, 5000, never, false, now, CV7LinkFacts::proofWrong},
        {"its ident from another port", kUnit, 5001, idents[0], false, now, CV7LinkFacts::proofNone},
        {"its ident from another address", kOther, 5000, idents[0], false, now, CV7LinkFacts::proofNone},
        {"its ident past its life", kUnit, 5000, idents[0], false, again + 6 + Ch::s_Life, CV7LinkFacts::proofNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.ch.Proof(c.from, c.port, c.repl, c.inFlight, c.at), c.proof) << c.what;

    // Reading changed nothing; acknowledging marks: the first part, then the whole.
    EXPECT_EQ(r.ch.Acknowledge(kUnit, 5000, idents[1], now), CV7LinkFacts::proofPart);
    EXPECT_EQ(r.ch.Acknowledge(kUnit, 5000, idents[1], now), CV7LinkFacts::proofPart) << "the same again";
    EXPECT_EQ(r.ch.Proof(kUnit, 5000, idents[0], false, now), CV7LinkFacts::proofWhole);
    EXPECT_EQ(r.ch.Acknowledge(kUnit, 5000, idents[0], now), CV7LinkFacts::proofWhole);
    EXPECT_TRUE(r.ch.WaitsFor(kUnit, 5000, now));
    r.ch.Proven(kUnit, 5000, now);
    EXPECT_FALSE(r.ch.WaitsFor(kUnit, 5000, now)) << "a proven challenge waits for nothing";
    EXPECT_TRUE(r.ch.Asked(kUnit, 5000, idents[0], now)) << "what it asked is known for its life";
    EXPECT_FALSE(r.ch.Asked(kUnit, 5000, idents[0], again + 6 + Ch::s_Life));
}

// The waits: an unanswered challenge doubles its sender's wait, from twice the life up to
// s_MaxWait, and at a proven place never beyond s_ProvenMaxWait; a whole proof ends them.
TEST(V7ChallengeRules, UnansweredChallengesDoubleTheSendersWait)
{
    struct Case
    {
        Ch::typKind kind;
        std::vector<int> waits;  // after the 1st, 2nd, ... unanswered challenge
    };
    const Case cases[] = {
        {Ch::kindFresh, {10, 20, 40, 80, 160, 320, 320, 320}},
        {Ch::kindCopy, {10, 20, 40, 80, 160, 320, 320, 320}},
        {Ch::kindProven, {10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        Rig r;
        time_t at = T0;
        for (size_t i = 0; i < c.waits.size(); ++i) {
            const int wait = c.waits[i];
            bool ok = false;
            r.Begin(kUnit, 5000, c.kind, at, &ok);
            ASSERT_TRUE(ok) << "kind " << c.kind << " challenge " << i;
            EXPECT_FALSE(r.ch.Free(kUnit, 5000, c.kind, at + wait - 1)) << "kind " << c.kind << " challenge " << i;
            EXPECT_TRUE(r.ch.Free(kUnit, 5000, c.kind, at + wait)) << "kind " << c.kind << " challenge " << i;
            EXPECT_TRUE(r.ch.Free(kOther, 5000, c.kind, at + 1)) << "an unanswered challenge holds nobody else";
            at += wait;
        }
        // A whole proof: the next challenge may begin at once once it is over.
        const Ch::Idents idents = r.Begin(kUnit, 5000, c.kind, at);
        r.ch.Acknowledge(kUnit, 5000, idents[0], at);
        r.ch.Acknowledge(kUnit, 5000, idents[1], at);
        r.ch.Proven(kUnit, 5000, at);
        EXPECT_TRUE(r.ch.Free(kUnit, 5000, c.kind, at + 1)) << "kind " << c.kind;
    }
}

// A wrong acknowledgement doubles the wait of its sender and, but at a proven place, of its
// whole kind: nobody of that kind begins until it is over, other kinds go on; a whole
// proof in the kind ends it; s_Forget seconds without a failure forget the kind's misses.
TEST(V7ChallengeRules, AWrongAcknowledgementHoldsTheWholeKind)
{
    struct Case
    {
        Ch::typKind kind;
        bool kindHeld;
    };
    for (const Case c : {Case{Ch::kindFresh, true}, Case{Ch::kindCopy, true}, Case{Ch::kindProven, false}}) {
        SCOPED_TRACE(c.kind);
        Rig r;
        r.Begin(kUnit, 5000, c.kind, T0);
        r.ch.Failed(kUnit, 5000, T0 + 1);
        // Twice the life after the sender's first failure, for the sender as for its kind.
        EXPECT_FALSE(r.ch.Free(kUnit, 5000, c.kind, T0 + 10));
        EXPECT_EQ(r.ch.Free(kOther, 7000, c.kind, T0 + 2), !c.kindHeld);
        EXPECT_EQ(r.ch.KindUntil(c.kind), c.kindHeld ? T0 + 11 : 0);
        EXPECT_TRUE(r.ch.Free(kOther, 7000, c.kind, T0 + 11));
        for (int k = 0; k < Ch::s_Kinds; ++k) {
            if (k != c.kind) {
                EXPECT_TRUE(r.ch.Free(kOther, 7000, static_cast<Ch::typKind>(k), T0 + 2)) << "kind " << k;
            }
        }
        if (!c.kindHeld)
            continue;
        // A kind that failed begins one challenge per wait: each failure doubles it.
        r.Begin(kOther, 7000, c.kind, T0 + 11);
        r.ch.Failed(kOther, 7000, T0 + 12);
        EXPECT_EQ(r.ch.KindUntil(c.kind), T0 + 12 + 20);
        // A whole proof in the kind ends its wait.
        const Ch::Idents idents = r.Begin(Addr("2001:db8::11"), 8000, c.kind, T0 + 32);
        r.ch.Acknowledge(Addr("2001:db8::11"), 8000, idents[0], T0 + 33);
        r.ch.Acknowledge(Addr("2001:db8::11"), 8000, idents[1], T0 + 33);
        r.ch.Proven(Addr("2001:db8::11"), 8000, T0 + 33);
        EXPECT_EQ(r.ch.KindUntil(c.kind), 0);
        EXPECT_TRUE(r.ch.Free(Addr("2001:db8::12"), 8000, c.kind, T0 + 34));
    }
}

// Each kind has room for s_PerKind challenges at once and begins at most one a second; an
// unasked probe of a proven place goes at its own pace.
TEST(V7ChallengeRules, EachKindHasItsRoomAndItsPace)
{
    for (const Ch::typKind kind : {Ch::kindProven, Ch::kindFresh, Ch::kindCopy}) {
        SCOPED_TRACE(kind);
        Rig r;
        for (int i = 0; i < Ch::s_PerKind; ++i) {
            const in6_addr to = Addr(("2001:db8::" + std::to_string(100 + i)).c_str());
            EXPECT_FALSE(i > 0 && r.ch.Free(to, 5000, kind, T0 + i - 1)) << "one a second";
            bool ok = false;
            r.Begin(to, 5000, kind, T0 + i, &ok);
            EXPECT_TRUE(ok) << i;
        }
        // Full: the next waits for the first's life to end.
        EXPECT_FALSE(r.ch.Free(kOther, 5000, kind, T0 + Ch::s_Life - 1));
        EXPECT_TRUE(r.ch.Free(kOther, 5000, kind, T0 + Ch::s_Life));
        // Other kinds have their own room.
        for (int k = 0; k < Ch::s_Kinds; ++k) {
            if (k != kind) {
                EXPECT_TRUE(r.ch.Free(kOther, 5000, static_cast<Ch::typKind>(k), T0 + Ch::s_PerKind));
            }
        }
        if (kind == Ch::kindProven) {
            Rig p;
            Ch::Idents idents{};
            ASSERT_TRUE(p.ch.Begin(kUnit, 5000, kind, {}, T0, idents));
            EXPECT_TRUE(p.ch.Begin(kOther, 5000, kind, {}, T0, idents, nullptr, nullptr, true))
                << "a probe in the second of another challenge";
            // An unasked probe nobody answers lengthens no wait past its life.
            EXPECT_TRUE(p.ch.Free(kOther, 5000, kind, T0 + Ch::s_Life));
        }
    }
}

// The kind of a sender, by what it sends: a proven place is kindProven whatever it sends; a
// datagram the link never took is kindFresh for its first sender and kindCopy for anyone
// after; what the link took is kindCopy, unless its ident is among the peer's next (a
// quiet unit says the same again once its idents went round).
TEST(V7ChallengeRules, TheKindOfASenderIsWhatItSends)
{
    Rig r;
    r.ch.Took(Data(1, 30));
    r.ch.Took(Data(1, 60));
    r.ch.Took(Data(9, 100));  // the peer's latest
    const CPackV7 fresh = Data(2, 31);
    r.ch.Arrived(fresh, kUnit, 5000);
    struct Case
    {
        const char* what;
        CPackV7 pack;
        in6_addr from;
        int port;
        bool provenPlace;
        Ch::typKind kind;
    };
    const Case cases[] = {
        {"at a proven place", Data(9, 100), kOther, 1, true, Ch::kindProven},
        {"a copy of the peer's latest", Data(9, 100), kOther, 5000, false, Ch::kindCopy},
        {"a copy of what the peer gave before", Data(1, 60), kOther, 5000, false, Ch::kindCopy},
        {"what the link took, again under one of the peer's next idents", Data(1, 30), kOther, 5000, false,
         Ch::kindFresh},
        {"a new datagram's first sender", fresh, kUnit, 5000, false, Ch::kindFresh},
        {"a new datagram's first sender's own port only", fresh, kUnit, 5001, false, Ch::kindCopy},
        {"another sender of a new datagram", fresh, kOther, 5000, false, Ch::kindCopy},
        {"a datagram nobody sent before", Data(3, 40), kOther, 5000, false, Ch::kindFresh},
        {"an acknowledgement alone", AckAlone(30), kUnit, 5000, false, Ch::kindCopy},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.ch.KindOf(c.pack, c.from, c.port, c.provenPlace), c.kind) << c.what;
    EXPECT_EQ(r.ch.KindOf(Data(1, 60), false), Ch::kindCopy) << "by the bytes alone";
    EXPECT_EQ(r.ch.KindOf(Data(3, 40), false), Ch::kindFresh) << "by the bytes alone";
    // A new session forgets what was taken.
    r.ch.Reset();
    EXPECT_EQ(r.ch.KindOf(Data(1, 60), kOther, 5000, false), Ch::kindFresh);
}

namespace {

using K = CChallengeV7;

class V7Challenge : public ::testing::Test
{
protected:
    V7Challenge()
    {
        // A seeded draw: the same idents every run.
        m_Ch.SetSource([this] { return static_cast<std::uint32_t>(m_Draw()); });
    }
    tavrtest::ManualV7Clock m_Clock;
    std::mt19937 m_Draw{20261229};
    CChallengeV7 m_Ch;
    const in6_addr m_There = IP6FromStr("127.0.0.1");
    const int m_Port = 47011;
    time_t Now() { return m_Clock.Time(); }
    // The window gives out n idents.
    void Give(int n)
    {
        for (int i = 0; i < n; ++i)
            m_Ch.NextIdent();
    }
    // An ident that is never drawn nor held: the window's next.
    int Never() { return m_Ch.CurrentIdent() % 127 + 1; }
    bool Prove(const in6_addr& at, int port, const CChallengeV7::Idents& ids)
    {
        m_Ch.Acknowledge(at, port, ids[0], Now());
        if (m_Ch.Acknowledge(at, port, ids[1], Now()) != F::proofWhole)
            return false;
        m_Ch.Proven(at, port, Now());
        return true;
    }
};

}  // namespace

// The idents of a challenge are never one in flight, one the window gave lately or will
// give soon, nor one another challenge holds; the window passes over what a challenge
// holds for its life and keep and gives it again after.
TEST_F(V7Challenge, IdentsAvoidTheWindowsAndEarlierChallenges)
{
    std::set<int> drawn;
    for (int round = 0; round < 300; ++round)
    {
        Give(1 + round % 37);
        const int last = m_Ch.CurrentIdent();
        const std::vector<int> inFlight = {last, 33, 90};
        CChallengeV7::Idents ids{};
        ASSERT_TRUE(m_Ch.Begin(m_There, m_Port, K::kindFresh, inFlight, Now(), ids));
        EXPECT_NE(ids[0], ids[1]);
        for (int id : ids)
        {
            SCOPED_TRACE("round " + std::to_string(round) + " last " + std::to_string(last) + " drawn " +
                         std::to_string(id));
            EXPECT_GE(id, 1);
            EXPECT_LE(id, 127);
            EXPECT_EQ(std::count(inFlight.begin(), inFlight.end(), id), 0);
            const int behind = (last - id + 127) % 127;
            const int ahead = (id - last + 127) % 127;
            EXPECT_GE(behind, CChallengeV7::s_Behind);
            EXPECT_TRUE(ahead == 0 || ahead > CChallengeV7::s_Ahead);
            drawn.insert(id);
        }
        // Within their keep, the window passes over them, and the next challenge too.
        for (int i = 0; i < 127; ++i)
        {
            const int next = m_Ch.NextIdent();
            ASSERT_NE(next, ids[0]);
            ASSERT_NE(next, ids[1]);
        }
        CChallengeV7::Idents again{};
        m_Clock.Advance(2 * CChallengeV7::s_Life);
        ASSERT_TRUE(m_Ch.Free(m_There, m_Port, K::kindFresh, Now()));
        ASSERT_TRUE(m_Ch.Begin(m_There, m_Port, K::kindFresh, {}, Now(), again));
        for (int id : again)
        {
            EXPECT_NE(id, ids[0]);
            EXPECT_NE(id, ids[1]);
        }
        ASSERT_TRUE(Prove(m_There, m_Port, again));
        m_Clock.Advance(CChallengeV7::s_Keep);
    }
    // Drawn from the whole range, not a few values.
    EXPECT_GT(drawn.size(), 60u);
    // After their keep the window gives every ident again, in order.
    m_Clock.Advance(CChallengeV7::s_Life + CChallengeV7::s_Keep);
    std::vector<int> given;
    for (int i = 0; i < 127; ++i)
        given.push_back(m_Ch.NextIdent());
    std::sort(given.begin(), given.end());
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(given[static_cast<size_t>(i)], i + 1);
}

// A relay's link to a tool speaks for the unit, in the unit's run of idents: a challenge
// never takes an ident the unit gives next (the tool would take the unit's packet under it
// for a repeat of the challenge's and never handle it), also while the link's own window
// gave nothing and round the end of the range; and once the relay carried the unit's
// packet of a challenge's ident, the tool's acknowledgement of it is the unit's.
TEST_F(V7Challenge, ARelaysChallengesPassOverTheIdentsTheUnitGivesNext)
{
    for (const int unit : {1, 14, 21, 90, 120, 127})
    {
        SCOPED_TRACE("the unit's latest ident " + std::to_string(unit));
        CChallengeV7 ch;
        ch.SetSource([this] { return static_cast<std::uint32_t>(m_Draw()); });
        ch.SourceGave(unit);
        std::set<int> drawn;
        for (int round = 0; round < 100; ++round)
        {
            CChallengeV7::Idents ids{};
            ASSERT_TRUE(ch.Begin(m_There, m_Port + round, K::kindProven, {}, Now(), ids, nullptr, nullptr, true));
            for (int id : ids)
            {
                const int ahead = (id - unit + 127) % 127;
                const int behind = (unit - id + 127) % 127;
                EXPECT_GT(ahead, CChallengeV7::s_SourceAhead) << "drawn " << id;
                EXPECT_GE(behind, CChallengeV7::s_Behind) << "drawn " << id;
                drawn.insert(id);
            }
            m_Clock.Advance(CChallengeV7::s_Life + CChallengeV7::s_Keep);
        }
        EXPECT_GT(drawn.size(), 40u);
    }

    CChallengeV7 ch;
    ch.SetSource([this] { return static_cast<std::uint32_t>(m_Draw()); });
    ch.SourceGave(14);
    CChallengeV7::Idents ids{};
    ASSERT_TRUE(ch.Begin(m_There, m_Port, K::kindFresh, {}, Now(), ids));
    EXPECT_TRUE(ch.Asked(m_There, m_Port, ids[0], Now()));
    EXPECT_TRUE(ch.Asked(m_There, m_Port, ids[1], Now()));
    ch.Carried(ids[0]);
    EXPECT_FALSE(ch.Asked(m_There, m_Port, ids[0], Now()));
    EXPECT_TRUE(ch.Asked(m_There, m_Port, ids[1], Now()));
    // Carrying moved the unit's run on: the next challenge passes over what follows it.
    m_Clock.Advance(CChallengeV7::s_Life + 1);
    CChallengeV7::Idents next{};
    ASSERT_TRUE(ch.Begin(m_There, m_Port + 1, K::kindFresh, {}, Now(), next));
    for (int id : next)
        EXPECT_GT((id - ids[0] + 127) % 127, CChallengeV7::s_SourceAhead) << "drawn " << id;
}

// The proof: each packet's acknowledgement from where it was sent, within the challenge's
// life, counted only once acknowledged (reading what an acknowledgement would be changes
// nothing); an acknowledgement of anything not sent there ends that challenge's chance and
// its sender's next waits twice as long, up to the longest wait, while other senders are
// challenged as before; a whole proof lets the next come at once.
TEST_F(V7Challenge, ProofPartsWrongAcknowledgementsAndWaitsPerSender)
{
    Give(40);
    const in6_addr elsewhere = IP6FromStr("127.0.0.2");
    CChallengeV7::Idents ids{};
    ASSERT_TRUE(m_Ch.Free(m_There, m_Port, K::kindFresh, Now()));
    ASSERT_TRUE(m_Ch.Begin(m_There, m_Port, K::kindFresh, {7}, Now(), ids));
    EXPECT_FALSE(m_Ch.Free(m_There, m_Port, K::kindCopy, Now())) << "one challenge at a time per sender";
    EXPECT_FALSE(m_Ch.Free(elsewhere, m_Port, K::kindFresh, Now())) << "its kind began one this second";
    EXPECT_TRUE(m_Ch.Free(elsewhere, m_Port, K::kindCopy, Now())) << "another kind may, beside it";
    EXPECT_TRUE(m_Ch.WaitsFor(m_There, m_Port, Now()));
    EXPECT_FALSE(m_Ch.WaitsFor(m_There, m_Port + 1, Now()));
    EXPECT_FALSE(m_Ch.WaitsFor(elsewhere, m_Port, Now()));

    struct Ack
    {
        const char* what;
        in6_addr from;
        int port;
        int repl;
        bool inFlight;
        bool taken;  // acknowledged in a step that takes it
        F::typProof proof;
    };
    const Ack acks[] = {
        {"its first packet, from another port", m_There, m_Port + 1, ids[0], false, true, F::proofNone},
        {"its first packet, from another host", elsewhere, m_Port, ids[0], false, true, F::proofNone},
        {"no acknowledgement at all", m_There, m_Port, 0, false, true, F::proofNone},
        {"a packet of the window in flight", m_There, m_Port, 7, true, true, F::proofNone},
        {"its second packet, only read", m_There, m_Port, ids[1], false, false, F::proofPart},
        {"its first packet, read again: the second was never taken", m_There, m_Port, ids[0], false, true,
         F::proofPart},
        {"its first packet again", m_There, m_Port, ids[0], false, true, F::proofPart},
        {"its second packet", m_There, m_Port, ids[1], false, true, F::proofWhole},
    };
    for (const Ack& a : acks)
    {
        EXPECT_EQ(m_Ch.Proof(a.from, a.port, a.repl, a.inFlight, Now()), a.proof) << a.what;
        if (a.taken && !a.inFlight)
            m_Ch.Acknowledge(a.from, a.port, a.repl, Now());
    }
    m_Ch.Proven(m_There, m_Port, Now());
    m_Clock.Advance(1);
    EXPECT_TRUE(m_Ch.Free(m_There, m_Port, K::kindFresh, Now())) << "proven: the next may come at once";
    EXPECT_FALSE(m_Ch.WaitsFor(m_There, m_Port, Now()));

    // Unanswered, a challenge ends with its life, and that sender's next waits longer; its
    // kind does not (copies and lost answers are no guesses).
    time_t began = Now();
    ASSERT_TRUE(m_Ch.Begin(m_There, m_Port, K::kindFresh, {}, began, ids));
    m_Clock.Advance(CChallengeV7::s_Life - 1);
    EXPECT_FALSE(m_Ch.Free(m_There, m_Port, K::kindFresh, Now()));
    m_Clock.Advance(1);
    EXPECT_EQ(m_Ch.Proof(m_There, m_Port, ids[0], false, Now()), F::proofNone) << "too late";
    EXPECT_FALSE(m_Ch.Free(m_There, m_Port, K::kindFresh, Now()));
    EXPECT_TRUE(m_Ch.Free(elsewhere, m_Port, K::kindFresh, Now()));
    m_Clock.m_Now = began + 2 * CChallengeV7::s_Life;
    EXPECT_TRUE(m_Ch.Free(m_There, m_Port, K::kindFresh, Now()));

    // Wrong acknowledgements from a copier: each ends its challenge's chance, that sender's
    // and that kind's waits double to the longest; a bystander of another kind challenged
    // beside it each time is never held by them.
    const CChallengeV7::Idents held = ids;
    int wait = CChallengeV7::s_Life;
    for (int wrong = 1; wrong <= 8; ++wrong)
    {
        SCOPED_TRACE("wrong acknowledgement " + std::to_string(wrong));
        ASSERT_TRUE(m_Ch.Free(m_There, m_Port, K::kindCopy, Now()));
        began = Now();
        ASSERT_TRUE(m_Ch.Begin(m_There, m_Port, K::kindCopy, {}, began, ids));
        // Its earlier challenge's ident, acknowledged late, is ours: not wrong.
        if (wrong == 1)
        {
            EXPECT_EQ(m_Ch.Proof(m_There, m_Port, held[0], false, Now()), F::proofNone);
        }
        ASSERT_EQ(m_Ch.Proof(m_There, m_Port, Never(), false, Now()), F::proofWrong);
        m_Ch.Failed(m_There, m_Port, Now());
        EXPECT_EQ(m_Ch.Proof(m_There, m_Port, ids[0], false, Now()), F::proofNone) << "it has ended";
        EXPECT_EQ(m_Ch.Acknowledge(m_There, m_Port, ids[0], Now()), F::proofNone) << "the right guess too late";
        CChallengeV7::Idents theirs{};
        ASSERT_TRUE(m_Ch.Begin(elsewhere, m_Port + wrong, K::kindFresh, {}, Now(), theirs)) << "the bystander's";
        ASSERT_TRUE(Prove(elsewhere, m_Port + wrong, theirs));
        wait = std::min(wait * 2, CChallengeV7::s_MaxWait);
        m_Clock.m_Now = began + wait - 1;
        EXPECT_FALSE(m_Ch.Free(m_There, m_Port, K::kindCopy, Now()));
        EXPECT_FALSE(m_Ch.Free(m_There, m_Port + 5000, K::kindCopy, Now())) << "the kind waits too";
        m_Clock.m_Now = began + wait;
    }
    EXPECT_EQ(wait, CChallengeV7::s_MaxWait);
    // A whole proof ends the waits, of the sender and of its kind.
    ASSERT_TRUE(m_Ch.Begin(m_There, m_Port, K::kindCopy, {}, Now(), ids));
    EXPECT_EQ(m_Ch.Acknowledge(m_There, m_Port, ids[1], Now()), F::proofPart);
    EXPECT_EQ(m_Ch.Acknowledge(m_There, m_Port, ids[0], Now()), F::proofWhole);
    m_Ch.Proven(m_There, m_Port, Now());
    m_Clock.Advance(1);
    EXPECT_TRUE(m_Ch.Free(m_There, m_Port, K::kindCopy, Now()));
    EXPECT_TRUE(m_Ch.Free(m_There, m_Port + 5000, K::kindCopy, Now()));
}

// At a place where the peer was proven only that place waits: a wrong acknowledgement there
// doubles its wait up to the longest, as anywhere (a guess there every few seconds would
// take the link to whoever stands there), while a challenge nobody answers waits at most the
// short cap and an unasked probe nobody answers only its life. Another proven place is never
// held, and a whole proof ends the place's wait.
TEST_F(V7Challenge, AtAProvenPlaceOnlyWrongAcknowledgementsLengthenThatPlacesWait)
{
    Give(40);
    enum typEnd
    {
        endWrong,
        endUnanswered,
        endProbe,
    };
    struct Case
    {
        const char* what;
        typEnd end;
        std::vector<int> waits;  // after each challenge there
    };
    const Case cases[] = {
        {"wrong acknowledgements", endWrong, {10, 20, 40, 80, 160, 320, 320, 320}},
        {"unanswered challenges", endUnanswered, {10, 10, 10, 10}},
        {"unanswered probes", endProbe, {5, 5, 5}},
    };
    int port = m_Port;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        port += 10;
        for (size_t i = 0; i < c.waits.size(); ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_TRUE(m_Ch.Free(m_There, port, K::kindProven, Now()));
            const time_t began = Now();
            CChallengeV7::Idents ids{};
            ASSERT_TRUE(m_Ch.Begin(m_There, port, K::kindProven, {}, began, ids, nullptr, nullptr, c.end == endProbe));
            if (c.end == endWrong)
            {
                ASSERT_EQ(m_Ch.Proof(m_There, port, Never(), false, Now()), F::proofWrong);
                m_Ch.Failed(m_There, port, Now());
            }
            m_Clock.Advance(1);
            EXPECT_TRUE(m_Ch.Free(m_There, port + 1, K::kindProven, Now())) << "another proven place";
            m_Clock.m_Now = began + c.waits[i] - 1;
            EXPECT_FALSE(m_Ch.Free(m_There, port, K::kindProven, Now()));
            m_Clock.m_Now = began + c.waits[i];
        }
    }
    // The unit back at the place the guesses came to proves there, and its wait is over.
    const int guessed = m_Port + 10;
    CChallengeV7::Idents ids{};
    ASSERT_TRUE(m_Ch.Begin(m_There, guessed, K::kindProven, {}, Now(), ids));
    ASSERT_TRUE(Prove(m_There, guessed, ids));
    m_Clock.Advance(1);
    EXPECT_TRUE(m_Ch.Free(m_There, guessed, K::kindProven, Now()));
}

// A bystander failing its own challenges, on every port it likes, doubles its kind's wait;
// when the wait is over the opening goes to the sender that was held back first and asked
// again, wherever it is: at another address, or at the bystander's own (a unit behind the
// same translator), not to the bystander however early it asks from a new port. A sender
// that asked once, or stopped asking, or is held by its own wait holds nobody back. So a unit
// that moved is followed within one kind's wait.
TEST_F(V7Challenge, TheKindsOpeningGoesToWhoWaitedLongestWhateverTheAddress)
{
    const in6_addr bystander = IP6FromStr("127.0.0.11");
    const in6_addr elsewhere = IP6FromStr("127.0.0.13");
    const in6_addr other = IP6FromStr("::ffff:127.0.0.14");
    int port = 30000;
    const int over = 2 * CChallengeV7::s_Life;  // the kind's wait after one failure

    struct Case
    {
        const char* what;
        in6_addr waiter;
        int asks;     // times the waiter was held back, a second apart
        int lastAgo;  // the last of them this long before the opening
        bool newcomerFree;
    };
    const Case cases[] = {
        {"a sender held back twice, just now", other, 2, 1, false},
        {"a sender held back twice, the last at the horizon", other, 2, CChallengeV7::s_Horizon, false},
        {"a sender held back twice, the last before the horizon", other, 2, CChallengeV7::s_Horizon + 1, true},
        {"a sender held back once only", other, 1, 1, true},
        {"nobody waits", other, 0, 1, true},
        {"a sender at the bystander's own address held back twice", bystander, 2, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CChallengeV7 ch;
        ch.SetSource([this] { return static_cast<std::uint32_t>(m_Draw()); });
        const time_t opening = 100000;
        CChallengeV7::Idents ids{};
        ASSERT_TRUE(ch.Begin(bystander, port, K::kindFresh, {}, opening - over, ids));
        ch.Failed(bystander, port, opening - over);
        for (int i = 0; i < c.asks; ++i)
            ch.Wanted(c.waiter, 4000, K::kindFresh, opening - c.lastAgo - (c.asks - 1 - i));
        ch.Wanted(bystander, port + 1, K::kindFresh, opening);
        EXPECT_EQ(ch.Free(bystander, port + 1, K::kindFresh, opening), c.newcomerFree);
        EXPECT_TRUE(ch.Free(c.waiter, 4000, K::kindFresh, opening));
    }
    // A sender held by its own wait does not join the line.
    {
        CChallengeV7 ch;
        ch.SetSource([this] { return static_cast<std::uint32_t>(m_Draw()); });
        CChallengeV7::Idents ids{};
        ASSERT_TRUE(ch.Begin(other, 4000, K::kindFresh, {}, 1000, ids));
        ch.Wanted(other, 4000, K::kindFresh, 1000 + CChallengeV7::s_Life + 1);
        ch.Wanted(other, 4000, K::kindFresh, 1000 + CChallengeV7::s_Life + 2);
        EXPECT_TRUE(ch.Free(bystander, port + 1, K::kindFresh, 1000 + CChallengeV7::s_Life + 2));
    }

    // The unit reports every two seconds from where it moved while the bystander sends from
    // a new port every second and fails whenever challenged: the unit takes the opening.
    for (const in6_addr& unit : {elsewhere, bystander})
    {
        SCOPED_TRACE(isEqIPv6(unit, bystander) ? "the unit at the bystander's address" : "the unit elsewhere");
        CChallengeV7 ch;
        ch.SetSource([this] { return static_cast<std::uint32_t>(m_Draw()); });
        for (int i = 0; i < 40; ++i)
            ch.NextIdent();
        // Fails until its kind waits the longest.
        for (int i = 0; i < 8; ++i)
        {
            m_Clock.m_Now = std::max(Now(), ch.KindUntil(K::kindFresh));
            ++port;
            CChallengeV7::Idents ids{};
            ASSERT_TRUE(ch.Begin(bystander, port, K::kindFresh, {}, Now(), ids));
            ch.Failed(bystander, port, Now());
        }
        ASSERT_EQ(ch.KindUntil(K::kindFresh), Now() + CChallengeV7::s_MaxWait);
        const time_t arrived = Now();
        CChallengeV7::Idents ids{};
        time_t proven = 0;
        int chances = 0;  // the bystander's, meanwhile
        for (int second = 0; second <= CChallengeV7::s_Life + CChallengeV7::s_MaxWait + 2 && proven == 0; ++second)
        {
            ++port;
            if (ch.Free(bystander, port, K::kindFresh, Now()))
            {
                ++chances;
                ASSERT_TRUE(ch.Begin(bystander, port, K::kindFresh, {}, Now(), ids));
                ch.Failed(bystander, port, Now());
            }
            else
                ch.Wanted(bystander, port, K::kindFresh, Now());
            if (second % 2 == 0)
            {
                if (!ch.Free(unit, 5000, K::kindFresh, Now()))
                    ch.Wanted(unit, 5000, K::kindFresh, Now());
                else
                {
                    ASSERT_TRUE(ch.Begin(unit, 5000, K::kindFresh, {}, Now(), ids));
                    ch.Acknowledge(unit, 5000, ids[0], Now());
                    ASSERT_EQ(ch.Acknowledge(unit, 5000, ids[1], Now()), F::proofWhole);
                    ch.Proven(unit, 5000, Now());
                    proven = Now();
                }
            }
            m_Clock.Advance(1);
        }
        ASSERT_NE(proven, 0);
        EXPECT_LE(proven - arrived, CChallengeV7::s_MaxWait + 2);
        EXPECT_EQ(chances, 0);
        // The kind's budget is as before: after the proof its next opening is at once, for the
        // bystander too (nobody waits).
        EXPECT_TRUE(ch.Free(bystander, port + 1, K::kindFresh, Now()));
        m_Clock.Advance(CChallengeV7::s_Forget);
    }
}

// The first to send the link bytes new to it speaks for itself; whoever sends the same bytes
// after it copies them, from whatever port. A quiet unit held at its new place goes on from
// its own latest ident, past the link's latest by as many as it likes; an acknowledgement
// alone is nobody's own word. And a sender whose datagrams change kind keeps its place in
// line.
TEST_F(V7Challenge, TheFirstSenderOfNewBytesIsOfItsOwnKindItsCopiersAreCopies)
{
    auto report = [](int ident, unsigned char mark) {
        CPackV7 p(CIdentV7(1234, 0), CIdentV7(10000005, 0));
        const unsigned char b[2] = {mark, 0};
        p.SetData(10, b, 2);
        p.SetIdent(ident);
        return p;
    };
    CPackV7 ack(CIdentV7(1234, 0), CIdentV7(10000005, 0));
    ack.AddRepl(7);
    // The unit's idents went round at the link's place: its latest is 127.
    for (int i = 1; i <= 127; ++i)
        m_Ch.Took(report(i, 0x41));
    const in6_addr unit = IP6FromStr("127.0.0.5");
    const int port = 5000;
    struct Row
    {
        const char* what;
        CPackV7 pack;
        int port;
        K::typKind kind;
    };
    const Row rows[] = {
        {"new bytes from their first sender", report(5, 0x42), port, K::kindFresh},
        {"the same bytes from another port", report(5, 0x42), port + 1, K::kindCopy},
        {"the same bytes from their first sender again", report(5, 0x42), port, K::kindFresh},
        {"a report the link took, under an ident after its latest", report(K::s_PeerAhead, 0x41), port, K::kindFresh},
        {"the same from another port", report(K::s_PeerAhead, 0x41), port + 1, K::kindCopy},
        {"a report the link took, before its latest, first from a copier", report(100, 0x41), port + 2, K::kindCopy},
        {"the held unit's next, past the link's latest by more than the idents ahead",
         report(K::s_PeerAhead + 1, 0x41), port, K::kindFresh},
        {"and on from there", report(2 * K::s_PeerAhead, 0x41), port, K::kindFresh},
        {"the same idents from a sender that never went on so", report(K::s_PeerAhead + 2, 0x41), port + 3,
         K::kindCopy},
        {"an acknowledgement alone, never taken", ack, port + 4, K::kindCopy},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        m_Ch.Arrived(r.pack, unit, r.port);
        EXPECT_EQ(m_Ch.KindOf(r.pack, unit, r.port, false), r.kind);
        EXPECT_EQ(m_Ch.KindOf(r.pack, unit, r.port, true), K::kindProven);
    }

    // A waits in the fresh line, then its datagrams are copies; C joined the copy line after
    // A first asked: at the copy kind's opening A goes first.
    const in6_addr a = IP6FromStr("127.0.0.6");
    const in6_addr c = IP6FromStr("127.0.0.7");
    const time_t t = 100000;
    CChallengeV7::Idents ids{};
    ASSERT_TRUE(m_Ch.Begin(unit, port + 9, K::kindCopy, {}, t, ids));
    m_Ch.Failed(unit, port + 9, t);
    const time_t opening = m_Ch.KindUntil(K::kindCopy);
    ASSERT_GT(opening, t + 5);
    m_Ch.Wanted(a, 4000, K::kindFresh, t + 1);
    m_Ch.Wanted(a, 4000, K::kindFresh, t + 2);
    m_Ch.Wanted(c, 4000, K::kindCopy, t + 3);
    m_Ch.Wanted(c, 4000, K::kindCopy, t + 4);
    m_Ch.Wanted(a, 4000, K::kindCopy, opening - 1);
    m_Ch.Wanted(c, 4000, K::kindCopy, opening - 1);
    EXPECT_FALSE(m_Ch.Free(c, 4000, K::kindCopy, opening));
    EXPECT_TRUE(m_Ch.Free(a, 4000, K::kindCopy, opening));
    EXPECT_TRUE(m_Ch.Free(c, 4000, K::kindFresh, opening)) << "nobody waits in the fresh line any more";
}

// Many sockets guessing: each challenge draws its own idents (those live at once never
// share one), a wrong acknowledgement never frees its room early, and a kind that failed
// begins one challenge per wait: in an hour of 3,000 sockets sending copies and guessing
// the acknowledgements (from every port, every second) nobody moves anything, each kind
// gave at most the stated number of chances, and the link sent at most its cap a second.
TEST_F(V7Challenge, ManySocketsGuessingGetFewChancesAndNoneTakesTheLink)
{
    Give(50);
    const in6_addr copier = IP6FromStr("127.0.0.9");
    int begun[K::s_Kinds] = {};
    int perSecondMax = 0;
    int proofs = 0;
    std::mt19937 guess(7);
    for (int second = 0; second < 3600; ++second)
    {
        int thisSecond = 0;
        std::vector<int> live;
        for (int socket = 0; socket < 3000; ++socket)
        {
            const int port = 20000 + (second * 7 + socket) % 3000;
            for (const K::typKind kind : {K::kindFresh, K::kindCopy})
            {
                CChallengeV7::Idents ids{};
                if (!m_Ch.Free(copier, port, kind, Now()))
                    continue;
                ASSERT_TRUE(m_Ch.Begin(copier, port, kind, {}, Now(), ids));
                ++begun[kind];
                ++thisSecond;
                for (int id : ids)
                {
                    EXPECT_EQ(std::count(live.begin(), live.end(), id), 0) << "shared with a live challenge";
                    live.push_back(id);
                }
                // Two guesses out of what could have been drawn: right ones would prove.
                const int a = 1 + static_cast<int>(guess() % 127);
                const int b = 1 + static_cast<int>(guess() % 127);
                const F::typProof first = m_Ch.Acknowledge(copier, port, a, Now());
                if (first == F::proofWrong)
                {
                    m_Ch.Failed(copier, port, Now());
                    continue;
                }
                const F::typProof second2 = m_Ch.Acknowledge(copier, port, b, Now());
                if (second2 == F::proofWrong)
                    m_Ch.Failed(copier, port, Now());
                if (second2 == F::proofWhole)
                    ++proofs;
            }
        }
        perSecondMax = std::max(perSecondMax, thisSecond);
        m_Clock.Advance(1);
    }
    // A kind that fails waits 10, 20, 40, 80, 160, then 320 s a challenge.
    const int hourBound = K::s_PerKind + 6 + 3600 / K::s_MaxWait;
    EXPECT_LE(begun[K::kindFresh], hourBound);
    EXPECT_LE(begun[K::kindCopy], hourBound);
    EXPECT_GE(begun[K::kindFresh], 3600 / K::s_MaxWait);
    EXPECT_LE(perSecondMax, K::s_Kinds);
    EXPECT_EQ(proofs, 0) << "with this seed no guess comes right";
}

// The rooms of each kind are bounded and a wrong acknowledgement keeps its room for its
// life; copies of what the link took are known as such; the datagram that began a
// challenge comes back with its proof.
TEST_F(V7Challenge, RoomsPerKindCopiesAndTheDatagramThatBeganTheProof)
{
    Give(40);
    const in6_addr copier = IP6FromStr("127.0.1.1");
    // Wrong acknowledgements keep their rooms: four failed within a life fill the kind,
    // whose rooms free only as their lives end; other kinds keep theirs.
    for (int s = 0; s < CChallengeV7::s_PerKind; ++s)
    {
        CChallengeV7::Idents x{};
        ASSERT_TRUE(m_Ch.Begin(copier, m_Port + s, K::kindProven, {}, Now(), x)) << s;
        m_Ch.Failed(copier, m_Port + s, Now());
        m_Clock.Advance(1);
    }
    EXPECT_FALSE(m_Ch.Free(copier, m_Port + 10, K::kindProven, Now())) << "the bound";
    EXPECT_TRUE(m_Ch.Free(copier, m_Port + 10, K::kindFresh, Now()));
    EXPECT_TRUE(m_Ch.Free(copier, m_Port + 10, K::kindCopy, Now()));
    m_Clock.Advance(CChallengeV7::s_Life - CChallengeV7::s_PerKind);
    EXPECT_TRUE(m_Ch.Free(copier, m_Port + 10, K::kindProven, Now())) << "the first one's life is over";

    // Copies: a datagram the link took is known again by its bytes, whatever came since
    // (up to s_Digests), and a place where the peer was proven comes first.
    CPackV7 took(CIdentV7(1234, 0), CIdentV7(10000005, 0));
    took.SetIdent(12);
    CPackV7 other = took;
    other.SetIdent(13);
    EXPECT_EQ(m_Ch.KindOf(took, false), K::kindFresh);
    m_Ch.Took(took);
    for (int i = 0; i < K::s_Digests - 1; ++i)
    {
        CPackV7 filler(CIdentV7(1234, 0), CIdentV7(10000005, 0));
        const unsigned char b[2] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8)};
        filler.SetData(10, b, 2);
        m_Ch.Took(filler);
    }
    EXPECT_EQ(m_Ch.KindOf(took, false), K::kindCopy);
    EXPECT_EQ(m_Ch.KindOf(took, true), K::kindProven);
    EXPECT_EQ(m_Ch.KindOf(other, false), K::kindFresh);

    // A quiet unit says the same under every ident: once its idents went round, what it
    // sends next is what the link took, under the idents after its latest. Those are its
    // own; the same bytes under an ident it gave before its latest are a copy.
    auto report = [](int ident) {
        CPackV7 p(CIdentV7(1234, 0), CIdentV7(10000005, 0));
        const unsigned char b[2] = {0x41, 0};
        p.SetData(10, b, 2);
        p.SetIdent(ident);
        return p;
    };
    for (int i = 1; i <= 127; ++i)
        m_Ch.Took(report(i));
    struct Kind
    {
        int ident;
        K::typKind kind;
    };
    for (const Kind& k : {Kind{1, K::kindFresh}, Kind{K::s_PeerAhead, K::kindFresh}, Kind{K::s_PeerAhead + 1, K::kindCopy},
                          Kind{100, K::kindCopy}, Kind{127, K::kindCopy}})
        EXPECT_EQ(m_Ch.KindOf(report(k.ident), false), k.kind) << "after 127: " << k.ident;
    m_Ch.Took(report(1));
    for (const Kind& k : {Kind{2, K::kindFresh}, Kind{1, K::kindCopy}, Kind{127, K::kindCopy}})
        EXPECT_EQ(m_Ch.KindOf(report(k.ident), false), k.kind) << "after 1: " << k.ident;

    // The datagram that asked for a challenge comes back with its proof, once.
    CPackV7 began(CIdentV7(1234, 0), CIdentV7(10000005, 0));
    began.SetIdent(77);
    CKeySys key;
    key.Set(L"00112233445566778899AABBCCDDEEFF");
    m_Clock.Advance(CChallengeV7::s_MaxWait);
    CChallengeV7::Idents x{};
    ASSERT_TRUE(m_Ch.Begin(m_There, m_Port + 500, K::kindFresh, {}, Now(), x, &began, &key));
    m_Clock.Advance(CChallengeV7::s_Life - 1);
    // The unit's answer to the first packet, sent twice (its acknowledgement lost), is kept
    // once, and comes back after the datagram that began the challenge.
    CPackV7 answer(CIdentV7(1234, 0), CIdentV7(10000005, 0));
    answer.SetIdent(78);
    answer.AddRepl(static_cast<unsigned char>(x[0]));
    ASSERT_EQ(m_Ch.Acknowledge(m_There, m_Port + 500, x[0], Now(), &answer, &key), F::proofPart);
    ASSERT_EQ(m_Ch.Acknowledge(m_There, m_Port + 500, x[0], Now(), &answer, &key), F::proofPart);
    ASSERT_EQ(m_Ch.Acknowledge(m_There, m_Port + 500, x[1], Now()), F::proofWhole);
    std::vector<CChallengeV7::Kept> kept = m_Ch.Proven(m_There, m_Port + 500, Now());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pack.Ident(), 77);
    EXPECT_TRUE(kept[0].key == key);
    EXPECT_EQ(kept[1].pack.Ident(), 78);
    EXPECT_TRUE(kept[1].key == key);
    EXPECT_TRUE(m_Ch.Proven(m_There, m_Port + 500, Now()).empty()) << "handled once";

    // A challenge that fails keeps nothing of what came before.
    m_Clock.Advance(CChallengeV7::s_MaxWait);
    ASSERT_TRUE(m_Ch.Begin(m_There, m_Port + 600, K::kindFresh, {}, Now(), x, &began, &key));
    answer.SetIdent(79);
    ASSERT_EQ(m_Ch.Acknowledge(m_There, m_Port + 600, x[0], Now(), &answer, &key), F::proofPart);
    m_Ch.Failed(m_There, m_Port + 600, Now());
    EXPECT_TRUE(m_Ch.Proven(m_There, m_Port + 600, Now()).empty());
}
