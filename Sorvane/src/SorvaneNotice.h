// What a link packet of kind 5 that reached the tool over V7 says about its connection.
#pragma once

#include <netinet/in.h>

class CIdentV7;
class CPackV7;

namespace sorvane {

enum class typBusy
{
    none,   // no busy notice, or one that concerns another tool or unit
    unit,   // the unit's links are all busy
    relay,  // the starter's relay has no free place for another tool
};

// `own`: the tool's identifier; `unitNode`: -g; `peer`: -e, where the tool sends to. The
// starters' relays (the lift-unit configurator's) listen on loopback, and a relay that has
// no place left refuses the tool in the long form, which names the tool and its unit; the
// unit's own notice passes the relay as the unit sent it.
typBusy BusyNotice(const CPackV7& pack, const CIdentV7& own, int unitNode, const in6_addr& peer);

}  // namespace sorvane
