// Whether the program behind a UDP port of this machine reads what is sent to it. A tool on
// a starter's V7 relay (a loopback peer) whose link gives its packets up cannot tell from the
// packets alone who fell silent: over the starter's IP links the relay carries the tool's
// packets to the unit as they are and the unit acknowledges them itself. The system's socket
// table can: a relay that runs reads its socket at once, and the unit behind it is the silent
// one; a relay that stopped (or hangs) leaves the tool's datagrams unread in its socket's
// queue, and one that ended has no socket on its port.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <optional>
#include <string_view>

enum class typLocalReader
{
    reads,   // a socket on the port with nothing unread
    unread,  // every socket on the port holds datagrams it has not read
    absent,  // no socket on the port
};

// From the text of one socket table (/proc/net/udp or /proc/net/udp6): the sockets bound to
// `port` on a loopback or wildcard address. None there: nullopt.
std::optional<typLocalReader> LocalReaderIn(std::string_view table, int port);
// Both tables of this machine; `absent` when neither holds the port (or they cannot be read:
// then nothing is claimed about the peer, and it counts as reading).
typLocalReader LocalReader(int port);

// Whether a tool's silent V7 peer is the starter's relay on this machine rather than the unit
// behind it, for every tool with a V7 link of its own or on CToolLink: a peer on a loopback
// address that leaves the tool's datagrams unread, or has no socket at all. A relay that runs
// may have just been handed a datagram it reads the next moment: what it left unread is looked
// at again a moment later. Once told, the span is the relay's until the unit's word comes
// through it again (Heard): a relay that goes on reading hands over what it kept, and its link
// proves the unit anew before the unit's next word is taken.
class CLocalRelaySilence
{
public:
    // Asked when a silence is to be told (it may wait a moment).
    bool Silent(const in6_addr& address, int port);
    // The unit's word came through the peer, or the link starts afresh.
    void Heard() { m_Unread = false; }

private:
    std::atomic<bool> m_Unread{false};
};
