// Whether the program behind a UDP port of this machine reads what is sent to it. A tool on
// a starter's V7 relay (a loopback peer) whose link gives its packets up cannot tell from the
// packets alone who fell silent: over the starter's IP links the relay carries the tool's
// packets to the unit as they are and the unit acknowledges them itself. The system's socket
// table can: a relay that runs reads its socket, and the unit behind it is the silent one; a
// relay that stopped (or hangs) leaves the tool's datagrams unread in its socket's queue, and
// one that ended has no socket on its port.
//
// Only the socket the tool's datagrams reach is looked at: for ::1 the IPv6 sockets on ::1 or
// the wildcard ::; for an IPv4 loopback address the IPv4 sockets on it or on 0.0.0.0 and the
// IPv6 sockets on its mapped form or on :: (dual stack). Of those the kernel delivers to the
// nearest: a socket on the address itself before a wildcard, an IPv4 socket before an IPv6
// one. Others on the same port number (another program on 127.0.0.1 while the relay is on
// ::1) are not the relay.
//
// The queue is looked at several times over a tenth of a second. A reader that stopped only
// lets its queue grow or stay; one that reads drains it, so its queue is empty at some look
// or goes down between two, however many datagrams others flood it with. The relay counts as
// not reading only when its queue held something at every look and never went down. A relay
// pinned at a full queue by a flood it cannot keep up with counts so as well: the tool's
// datagrams are dropped there.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <optional>
#include <span>
#include <string_view>

enum class typLocalReader
{
    reads,   // the socket's queue was empty once, or went down
    unread,  // it held datagrams at every look and never went down
    absent,  // no socket at the last look, none seen reading before
};

// The receive queue (bytes not yet read) of the socket that a datagram to `address`:`port`
// reaches, from the texts of /proc/net/udp and /proc/net/udp6; sockets equally near (one port
// shared) count together. No such socket: nullopt.
std::optional<unsigned long> LocalQueueIn(std::string_view udp, std::string_view udp6, const in6_addr& address,
                                          int port);
// The same from this machine's tables; false when neither can be read.
bool LocalQueue(const in6_addr& address, int port, std::optional<unsigned long>& queue);

// The verdict on the queue as looked at in turn (nullopt: no socket at that look). A verdict
// of `reads` holds for any later looks as well.
typLocalReader LocalReaderOf(std::span<const std::optional<unsigned long>> looks);

// Whether a tool's silent V7 peer is the starter's relay on this machine rather than the unit
// behind it, for every tool with a V7 link of its own or on CToolLink: a peer on a loopback
// address whose socket does not read the tool's datagrams, or is not there. Asked each time
// a silence is to be told; it may take a tenth of a second (a relay that reads is known at
// once when its queue is empty). Tables that cannot be read claim nothing: the unit is the
// silent one.
bool LocalRelaySilent(const in6_addr& address, int port);

// Whether a V7 tool was started to go through a starter's V7 relay, from the address its
// command line gives the unit at (-e): a starter gives every tool its relay at ::1, where
// alone the relay listens. Any other address is the unit's own, reached directly: one on
// this machine too (a stand-in, a forwarder at 127.0.0.1), whose socket the tool leaves
// alone; a unit that fell silent there is named, never a relay nobody started it on.
bool StarterRelayGiven(const in6_addr& given);

// A link's span of silence told as its relay's: once the relay was found not reading, the
// span stays the relay's until the unit's word comes through it again. A relay that goes on
// (continued after a stop) drains what it held, and the tool's packets it let go meanwhile
// are still given up one by one: judged afresh, those would be told as the unit's.
class CLocalRelaySilence
{
public:
    // Asked when a silence is to be told (it may wait a moment): `given`, the unit's address
    // on the command line (StarterRelayGiven); `address`, `port`, where the link has its peer.
    bool Silent(const in6_addr& given, const in6_addr& address, int port)
    {
        if (!StarterRelayGiven(given))
            return false;
        if (m_Unread)
            return true;
        if (!LocalRelaySilent(address, port))
            return false;
        m_Unread = true;
        return true;
    }
    // The unit's word came through the peer, or the link starts afresh.
    void Heard() { m_Unread = false; }

private:
    std::atomic<bool> m_Unread{false};
};
