// One wording for every device tool of a device that does not answer: who was asked, where
// the tool looked for it, and what the person is to check. The lift-unit configurator and
// the V7 programmer said it first; every tool on a V7 or bus link tells it the same way,
// in the box, the error line or a row's state, and an unattended run ends with it.
#pragma once

#include "disp/DispWind.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <string>

namespace devsilence {

// The send window (the relay's Disp window and a V7 link's alike: five sends two seconds
// apart, the packet dropped at the tick after the last) gives a packet up this long after
// its first send. A job that waits longer for its answer waits on a peer already given up.
constexpr int s_WindowGiveUpMs = CDispWind::s_MaxSends * CDispWind::s_TimeRepeat + CDispWind::s_Tick;
// The longest a job waits on a silent peer before it ends and says so: the window's
// give-up, and one more try of the request after it.
constexpr int s_HorizonMs = 2 * s_WindowGiveUpMs;
// The longest a device that has taken a request (its link heard from it) works on it before
// a job gives it up: the programmers' one wait of 30 s. A slow unit answers a fragment in
// 12 to 14 s; sending the request again into it meets "previous request not done".
constexpr int s_AnswerMs = 30000;

// Whether a request that has gone out `sends` times without an answer, each send waited
// for `waitMs`, goes once more: only while the next wait still ends within `horizonMs`, and
// at most five sends (on a link without a window below, a serial line, every send is one).
constexpr bool SendAgain(int sends, int waitMs, int horizonMs)
{
    return sends < 5 && (sends + 1) * static_cast<long long>(waitMs) <= horizonMs;
}
// How long a request that nobody answers holds its job: every wait SendAgain allows.
constexpr long long LongestWait(int waitMs, int horizonMs)
{
    int sends = 1;
    while (SendAgain(sends, waitMs, horizonMs))
        ++sends;
    return sends * static_cast<long long>(waitMs);
}

// Texts of the device tools' library (both languages; see Tables_rc).
enum : unsigned short
{
    IDS_UNIT_SILENT = 43920,    // a V7 unit: node, address, port
    IDS_RELAY_SILENT = 43921,   // the starter's relay: address, port
    IDS_DEVICE_SILENT = 43922,  // a bus device behind a relay that answers: device, address, port
    IDS_PORT_SILENT = 43923,    // a device on a serial port: the port's name
    IDS_LIFT_SILENT = 43924,    // the unit of a console's lift code behind its relay: code, address, port
    IDS_OTHER_TOOL = 43925,     // the unit is busy with another's request or refuses as if loaded elsewhere
    IDS_ACTIV_UNCONFIRMED = 43926,  // page; the unit said nothing after its restart
    IDS_INTERCOM_WAIT = 43927,  // a job waits for the intercom session to end
    IDS_INTERCOM_HELD = 43928,  // seconds; the session did not end
    IDS_UNCONFIRMED_ROW = 43929,  // a page row after an activation the unit did not confirm
    IDS_NODE_SILENT = 43930,    // a node on the bus behind a serial adapter: its bus address, the port's name
    IDS_RELAY_FULL = 43931,     // the starter's relay has no place left for another tool: address, port
    IDS_UNIT_CLOSED = 43945,    // a V7 unit ended the link: node, address, port
    IDS_LIFT_CLOSED = 43946,    // the starter's relay ended the link to a lift code's unit: address, port, code
    IDS_DEVICE_CLOSED = 43947,  // the starter's relay ended the link to a bus device: address, port, device
    IDS_RELAY_PLACE_LOST = 43948,  // the starter's relay gave a silent tool's place to another: address, port
    IDS_UNIT_BEHIND_RELAY = 43949,  // a V7 unit behind the starter's V7 relay that answers: node, relay address, port
    IDS_RELAY_CLOSED_UNIT = 43950,  // the starter's V7 relay ended the link to a unit: address, port, node
    IDS_SENDS_REFUSED = 43960,  // the system refused the sends to a peer: address, port, the error in words
    IDS_PAGE_LEFT = 43962,
    IDS_ACTIVE_PAGE = 43963,    // the unit refuses a write into the page it runs (IAP code 3)      // a batch leaves a page that holds a program of its image's name and length: page, name, length
};

// Inserts the texts into both string tables; a program calls it with its own tables.
void Tables_rc();

// "ЛБ 1234 (::1, порт 14101) не ответил: проверьте адрес, порт и ключ"
DBString Unit(int node, const in6_addr& address, int port);
// The unit a tool reaches through its starter's V7 relay (at `relay`, `port`, which answers)
// did not answer: the relay's address is not the unit's, and the link from the starter to
// the unit is the one to check.
DBString UnitBehindRelay(int node, const in6_addr& relay, int port);
// The relay of the program that started the tool has sent nothing back at all.
DBString Relay(const in6_addr& address, int port);
// The starter's relay at `address`, `port` refused the tool: all its places for tools are
// taken (a whole sentence, told as it is).
DBString RelayFull(const in6_addr& address, int port);
// The starter's relay at `address`, `port` gave the place this tool held to another tool
// after the tool had been silent a while, every place being taken (a whole sentence).
DBString RelayPlaceLost(const in6_addr& address, int port);
// The starter's V7 relay at `address`, `port` ended the tool's link to the unit `node`.
DBString RelayClosed(const in6_addr& address, int port, int node);
// The relay answers, the device behind it (its bus address, as "1:2:3:4") does not.
DBString Device(const std::string& device, const in6_addr& relay, int port);
// Another program may be loading the unit (it refused a request as busy or as a write into
// its running page).
DBString OtherTool();
// The unit refused a write into the page it runs (IAP code 3): what that is and what to do.
DBString ActivePage();
// A batch run leaves page `page`: it holds a program of the image's name and length whose
// version and content nothing can read back, so it is neither made current nor trusted.
DBString PageLeft(int page, const DBString& name, long long length);
// The activation of `page` was not confirmed: the unit said nothing after its restart, and
// the new image may already run; `cause` names who was silent.
DBString ActivUnconfirmed(int page, const DBString& cause);
DBString UnconfirmedRow();
// The job waits for the intercom line; the wait ended after `seconds` without its end.
DBString IntercomWait();
DBString IntercomHeld(int seconds);
// Nothing came back on the serial port `port` (its name in the serial folder).
DBString Port(const std::string& port);
// A node (its address on the bus) that the adapter on the serial port `port` reaches has
// stopped answering while the adapter still does.
DBString Node(int node, const std::string& port);

// Nothing reached the peer at `to`, `port`: the system refused the sends (`error`, its
// number). Told where a silence would be, as the peer never heard the request.
DBString SendsRefused(const in6_addr& to, int port, int error);
// The same as the whole of a box's text, its first letter a capital: a tool's words for a
// silence (a timeout, an unconfirmed write) do not go before it, as nothing was sent that the
// peer could have answered.
DBString SendsRefusedAlone(const in6_addr& to, int port, int error);

// A silence text (written to follow a tool's words and ": ") standing alone as a box's
// sentence: its first letter a capital (Latin and Cyrillic).
DBString SentenceStart(DBString text);

// A service tool's unit as its command line names it: over V7 (node above 0) the unit at
// its address and port, or behind the starter's V7 relay there; else behind the starter's
// relay (its address, :: for loopback), by the console's lift code or by its bus address.
struct ToolPeer
{
    int node = 0;
    in6_addr address{};
    int port = 0;
    bool behindRelay = false;  // over V7: address, port are the starter's V7 relay's
    int liftCode = 0;
    int subnet = -1, unit = 0, slot = -1, device = 0;
    in6_addr relay{};
    int relayPort = 0;
};
DBString Peer(const ToolPeer& peer);
// The starter's relay of a tool on a relay (its address, :: for loopback) as the silent one.
DBString RelayOf(const ToolPeer& peer);

// The peer of a tool's link ended it (the unit's close over V7, the starter relay's close):
// who ended it, with the unit named as the command line names it.
DBString Closed(const ToolPeer& peer);

// The bus address of a device as the tools write it: subnet, unit, slot and device
// joined by colons; a part below 0 is left out with what follows it.
std::string BusAddress(int subnet, int unit, int slot, int device);

}  // namespace devsilence
