// Packets of a unit as a stranger on the network would capture them, for the tests of the
// rule that copies never move a V7 link and new packets do.
#pragma once

#include "support/LoopbackSocket.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavrtest {

// A state packet of `unit` to `program`, coded with the unit's key as the unit codes it;
// `mark` makes each packet one of its own.
inline std::vector<unsigned char> UnitStatePacket(const CIdentV7& unit, const CIdentV7& program, const CKeySys& key,
                                                  unsigned char mark)
{
    CPackV7 p(unit, program);
    const unsigned char sub[2] = {2, mark};
    p.SetData(CPackV7::typState, sub, 2);
    std::vector<unsigned char> out(1024);
    out.resize(static_cast<size_t>(p.ChanCod(out.data(), 1024, key.Data())));
    return out;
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

// `taken`, a packet the link has taken from the unit, sent again from another port, another
// IPv4 port and another address: each copy is dropped and the link stays on the unit's port.
inline void ExpectCopiesDropped(CReceivV7& recv, CSendV7& link, const std::vector<unsigned char>& taken,
                                const WaitUntil& wait)
{
    const int unitPort = LinkPort(link);
    const int to = recv.BoundPort();
    const LoopbackSocket otherPort;
    const LoopbackSocket4 otherPort4("127.0.0.1"), otherHost("127.0.0.2");
    const struct
    {
        const char* what;
        std::function<void()> send;
    } copies[] = {
        {"a copy from another port", [&] { otherPort.Send(taken, to); }},
        {"a copy from another IPv4 port", [&] { otherPort4.Send(taken, to); }},
        {"a copy from another address", [&] { otherHost.Send(taken, to); }},
    };
    for (const auto& c : copies) {
        const std::uint64_t dropped = recv.Drops().Total();
        c.send();
        EXPECT_TRUE(wait([&] { return recv.Drops().Total() > dropped; })) << c.what;
        EXPECT_EQ(LinkPort(link), unitPort) << c.what;
    }
}

// A packet new to the link, from another port of the unit's address, moves the link there.
inline void ExpectNewPacketMovesTheLink(CReceivV7& recv, CSendV7& link, const std::vector<unsigned char>& fresh,
                                        const WaitUntil& wait)
{
    const LoopbackSocket otherPort;
    otherPort.Send(fresh, recv.BoundPort());
    EXPECT_TRUE(wait([&] { return LinkPort(link) == otherPort.Port(); })) << "a new packet moves the link";
}

}  // namespace tavrtest
