// Packets of a unit as a stranger on the network would capture them, and the unit's own
// answer to a link's challenge, for the tests of the rule that nothing moves a V7 link but
// the unit's acknowledgement, from its new place, of what the link sent there.
#pragma once

#include "support/LoopbackSocket.h"
#include "base/Utils.h"
#include "support/ManualV7Clock.h"
#include "v7/ChallengeV7.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrtest {

inline std::vector<unsigned char> CodeV7(CPackV7 p, const CKeySys& key)
{
    std::vector<unsigned char> out(1024);
    out.resize(static_cast<size_t>(p.ChanCod(out.data(), 1024, key.Data())));
    return out;
}

// A state packet of `unit` to `program`, coded with the unit's key as the unit codes it;
// `mark` makes each packet one of its own.
inline std::vector<unsigned char> UnitStatePacket(const CIdentV7& unit, const CIdentV7& program, const CKeySys& key,
                                                  unsigned char mark)
{
    CPackV7 p(unit, program);
    const unsigned char sub[2] = {2, mark};
    p.SetData(CPackV7::typState, sub, 2);
    return CodeV7(p, key);
}

// The unit's acknowledgement of `program`'s packet `ident`, alone in its packet.
inline std::vector<unsigned char> UnitAck(const CIdentV7& unit, const CIdentV7& program, const CKeySys& key,
                                          int ident)
{
    CPackV7 p(unit, program);
    p.AddRepl(static_cast<unsigned char>(ident));
    return CodeV7(p, key);
}

// A datagram of a link's challenge (a state request for nothing) as it came there, decoded;
// false when the datagram is no such packet.
inline bool ChallengePacket(const std::vector<unsigned char>& datagram, const CKeySys& key, CPackV7& c)
{
    return !datagram.empty() && c.ChanDecod(datagram.data(), static_cast<int>(datagram.size()), key.Data()) &&
           c.Ident() != 0 && c.Class() == CPackV7::classData && c.Type() == CPackV7::typState;
}

// The unit's answer, numbered `ident`, to a datagram of a link's challenge as the unit
// answers it: an empty report carrying the acknowledgement. Empty when the datagram is no
// such packet.
inline std::vector<unsigned char> ChallengeAnswer(const std::vector<unsigned char>& datagram, const CKeySys& key,
                                                  int ident)
{
    CPackV7 c;
    if (!ChallengePacket(datagram, key, c))
        return {};
    CPackV7 a(c.Dst(), c.Src());
    a.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, nullptr, 0);
    a.SetIdent(ident);
    a.AddRepl(static_cast<unsigned char>(c.Ident()));
    return CodeV7(a, key);
}

// The port a link sends to.
inline int LinkPort(CSendV7& link)
{
    in6_addr a{};
    int p = 0;
    link.GetAddrLU(a, p);
    return p;
}

// Waits until its condition holds (pumping the window's events where there is a window) and
// says whether it did.
using WaitUntil = std::function<bool(const std::function<bool()>&)>;

// Sends bytes from the unit's own socket (the stand-in's).
using FromUnit = std::function<void(const std::vector<unsigned char>&)>;

// `taken`, a packet the link has taken from the unit, sent again from another port, another
// IPv4 port and another address, each followed by a copy of an acknowledgement of every
// ident the unit ever acknowledged but those the link asked that copier (see below); with
// `fromUnit`, copies of the unit's packets to another program instance and to an earlier run
// of this program come from the unit's own address and port as well: each datagram is
// dropped and the link stays on the unit's port.
//
// Acknowledgements of every ident in turn, from where a challenge went, guess its idents:
// right when the draw gave the two the sweep meets first (once in about 4,600 challenges
// where the window's last ident leaves the lowest idents to the draw), a guess the rule
// bounds per challenge and per wait (the link's own cases test that). A round that a slow
// machine stretches past a challenge's life guesses again with each challenge begun in it.
// So that every round is the same whatever the draw and the pace, a copier leaves out the
// acknowledgement of anything the link asked it: the challenge is on the copier's socket
// before the datagram that asked for it counts as dropped.
inline void ExpectCopiesDropped(CReceivV7& recv, CSendV7& link, const std::vector<unsigned char>& taken,
                                const CKeySys& key, const WaitUntil& wait, const FromUnit& fromUnit = {})
{
    const int unitPort = LinkPort(link);
    const int to = recv.BoundPort();
    const LoopbackSocket otherPort;
    const LoopbackSocket4 otherPort4("127.0.0.1"), otherHost("127.0.0.2");
    using Bytes = std::vector<unsigned char>;
    const struct
    {
        const char* what;
        std::function<void(const Bytes&)> send;
        std::function<Bytes()> received;  // the next datagram already there, empty when none
    } copiers[] = {
        {"a copy from another port", [&](const Bytes& d) { otherPort.Send(d, to); },
         [&] { return otherPort.Recv(0); }},
        {"a copy from another IPv4 port", [&](const Bytes& d) { otherPort4.Send(d, to); },
         [&] { return otherPort4.Recv(0); }},
        {"a copy from another address", [&](const Bytes& d) { otherHost.Send(d, to); },
         [&] { return otherHost.Recv(0); }},
    };
    std::vector<Bytes> copies = {taken};
    for (int ident = 1; ident <= 127; ++ident)
        copies.push_back(UnitAck(link.m_Ident, recv.m_Ident, key, ident));
    // The first datagram not dropped ends the round with what the link had in flight: every
    // later copy would only wait out its own time.
    for (const auto& c : copiers) {
        std::vector<bool> asked(copies.size(), false);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            for (Bytes d = c.received(); !d.empty(); d = c.received()) {
                CPackV7 challenge;
                if (ChallengePacket(d, key, challenge) && static_cast<std::size_t>(challenge.Ident()) < asked.size())
                    asked[static_cast<std::size_t>(challenge.Ident())] = true;
            }
            if (asked[i])
                continue;
            const std::uint64_t dropped = recv.Drops().Total();
            c.send(copies[i]);
            const bool wasDropped = wait([&] { return recv.Drops().Total() > dropped; });
            const int port = LinkPort(link);
            if (wasDropped && port == unitPort)
                continue;
            std::string inFlight;
            for (const int ident : link.Wind().IdentsInFlight())
                inFlight += " " + std::to_string(ident);
            ADD_FAILURE() << c.what << ", datagram " << i << (i == 0 ? " (the taken packet)" : " (acknowledging that ident)")
                          << (wasDropped ? " dropped" : " not dropped") << ", the link at port " << port << ", not "
                          << unitPort << "; in flight:" << inFlight << "; the window's last ident "
                          << link.Challenge().CurrentIdent();
            return;
        }
    }
    if (!fromUnit)
        return;
    for (const CIdentV7& other : {CIdentV7(12345678, 0), CIdentV7(recv.m_Ident.GetNode() ^ 1, 0)}) {
        const std::uint64_t dropped = recv.Drops().Total();
        fromUnit(UnitStatePacket(link.m_Ident, other, key, 0x7E));
        EXPECT_TRUE(wait([&] { return recv.Drops().Total() > dropped; })) << "a copy to " << other.GetString().ToStr();
        EXPECT_EQ(LinkPort(link), unitPort);
    }
}

// The unit answers from another port of its address (its mapping renewed, say) with a
// packet the link never had: the packet alone does not move the link; the challenge the
// link sends there does, once the unit acknowledges it from there. Then the same from
// another address (127.0.0.2), where the link takes any address (none fixed, a receiver
// that hears IPv4). The V7 clock is moved past any wait the copies before left, and is the
// real one again afterwards (a few minutes back), with the link sending to a socket that
// is gone: a test's last step with the link.
inline void ExpectTheUnitFollowedOnceItAcknowledges(CReceivV7& recv, CSendV7& link,
                                                    const std::vector<unsigned char>& fresh, const CKeySys& key,
                                                    const WaitUntil& wait)
{
    ManualV7Clock clock;
    const auto follow = [&](const auto& there, const char* where) {
        clock.Advance(CChallengeV7::s_MaxWait);
        const std::uint64_t dropped = recv.Drops().Total();
        there.Send(fresh, recv.BoundPort());
        ASSERT_TRUE(wait([&] { return recv.Drops().Total() > dropped; })) << where << ": the packet alone is not taken";
        // The clock's step leaves the link silent, so it may meanwhile go back to a place
        // where its unit was proven and answers; it never goes there on the packet alone.
        EXPECT_NE(LinkPort(link), there.Port()) << where << ": the packet alone does not move the link there";
        // The challenge's packets come there; the unit answers each, as it answers a state
        // request: an empty report carrying the acknowledgement.
        int answered = 0;
        EXPECT_TRUE(wait([&] {
            const std::vector<unsigned char> answer = ChallengeAnswer(there.Recv(0), key, 100 + answered);
            if (!answer.empty()) {
                there.Send(answer, recv.BoundPort());
                ++answered;
            }
            return answered == CChallengeV7::s_Idents;
        })) << where << ": the challenge came there";
        EXPECT_TRUE(wait([&] { return LinkPort(link) == there.Port(); }))
            << where << ": the unit, proven there, is followed";
    };
    const LoopbackSocket there;
    follow(there, "another port");
    const in6_addr bound = recv.m_BindAddr;
    if (link.m_FixIP || link.m_Cloud || !(isNulIPv6(bound) || IN6_IS_ADDR_V4MAPPED(&bound)))
        return;
    const LoopbackSocket4 elsewhere("127.0.0.2");
    follow(elsewhere, "another address");
    in6_addr addr{};
    int port = 0;
    link.GetAddrLU(addr, port);
    EXPECT_TRUE(isEqIPv6(addr, IP6FromStr("127.0.0.2")));
}

}  // namespace tavrtest
