// The busy notice of a V7 link, as every tool that reaches a unit reads it. Its own object in
// the library: a tool with a link of its own (the memory image tool) takes these alone.
#pragma once

#include <netinet/in.h>

class CIdentV7;
class CPackV7;

// A link packet of type 5 whose first payload byte is 1: the unit's notice that all its
// links are busy.
bool IsBusyNotice(const CPackV7& pack);
// Whether a busy notice concerns this tool: one of at most 21 bytes always; a longer one
// carries two identifiers (payload bytes 1 to 4 and 5 to 8) and concerns the tool when the
// first is the tool's own identifier and the second names the unit's node.
bool BusyNoticeApplies(const CPackV7& pack, const CIdentV7& own, int unitNode);

// Whose refusal a packet that reached the tool over V7 is.
enum class typBusy
{
    none,   // no busy notice, or one that concerns another tool or unit
    unit,   // the unit's links are all busy
    relay,  // the starter's relay has no free place for another tool
};
// `own`: the tool's identifier; `unitNode`: the unit's node; `peer`: where the tool sends
// to. The starters' relays listen on loopback, and a relay that has no place left refuses
// the tool in the long form, which names the tool and its unit; the unit's own notice passes
// the relay as the unit sent it.
typBusy BusyNoticeOf(const CPackV7& pack, const CIdentV7& own, int unitNode, const in6_addr& peer);

// Whether a close of the link that reached the tool over V7 is its starter's relay's own end:
// the relay closes under the unit's identifier (the only one the tool takes) and names its
// own identifier, a program's, in the packet; a unit's close names the unit. The starters'
// relays listen on loopback (`peer`: where the tool sends to).
bool IsRelayClose(const CPackV7& pack, const in6_addr& peer);
