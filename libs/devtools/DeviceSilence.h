// One wording for every device tool of a device that does not answer: who was asked, where
// the tool looked for it, and what the person is to check. The lift-unit configurator and
// the V7 programmer said it first; every tool on a V7 or bus link tells it the same way,
// in the box, the error line or a row's state, and an unattended run ends with it.
#pragma once

#include "text/DBString.h"

#include <netinet/in.h>

#include <string>

namespace devsilence {

// Texts of the device tools' library (both languages; see Tables_rc).
enum : unsigned short
{
    IDS_UNIT_SILENT = 43920,    // a V7 unit: node, address, port
    IDS_RELAY_SILENT = 43921,   // the starter's relay: address, port
    IDS_DEVICE_SILENT = 43922,  // a bus device behind a relay that answers: device, address, port
    IDS_PORT_SILENT = 43923,    // a device on a serial port: the port's name
    IDS_LIFT_SILENT = 43924,    // the unit of a console's lift code behind its relay: code, address, port
};

// Inserts the texts into both string tables; a program calls it with its own tables.
void Tables_rc();

// "ЛБ 1234 (::1, порт 14101) не ответил: проверьте адрес, порт и ключ"
DBString Unit(int node, const in6_addr& address, int port);
// The relay of the program that started the tool has sent nothing back at all.
DBString Relay(const in6_addr& address, int port);
// The relay answers, the device behind it (its bus address, as "1:2:3:4") does not.
DBString Device(const std::string& device, const in6_addr& relay, int port);
// Nothing came back on the serial port `port` (its name in the serial folder).
DBString Port(const std::string& port);

// A service tool's unit as its command line names it: over V7 (node above 0) the unit at
// its address and port; else behind the starter's relay (its address, :: for loopback),
// by the console's lift code or by its bus address.
struct ToolPeer
{
    int node = 0;
    in6_addr address{};
    int port = 0;
    int liftCode = 0;
    int subnet = -1, unit = 0, slot = -1, device = 0;
    in6_addr relay{};
    int relayPort = 0;
};
DBString Peer(const ToolPeer& peer);

// The bus address of a device as the tools write it: subnet, unit, slot and device
// joined by colons; a part below 0 is left out with what follows it.
std::string BusAddress(int subnet, int unit, int slot, int device);

}  // namespace devsilence
