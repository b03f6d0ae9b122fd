// Who a service tool's silent unit is, from the tool's command line (the tools on a starter's
// relay or a V7 link: the battery test, the parameter editor). Header only: the tools that
// use it link the unit-link library that holds the options.
#pragma once

#include "DeviceSilence.h"

#include "link/LocalReader.h"
#include "link/ToolOptions.h"

namespace devsilence {

inline ToolPeer PeerOf(const CToolOptions& o)
{
    ToolPeer p;
    p.node = o.m_Ident;
    p.address = o.m_IpAddr;
    p.port = o.m_IpPort;
    p.behindRelay = o.IsV7() && StarterRelayGiven(o.m_IpAddr);
    p.liftCode = o.m_CodLift;
    p.subnet = o.m_SubNet;
    p.unit = o.m_UM;
    p.slot = o.m_Slot;
    p.device = o.m_Addr;
    p.relay = o.m_AddrUtil;
    p.relayPort = o.m_PortUtil;
    return p;
}

inline DBString Peer(const CToolOptions& o) { return Peer(PeerOf(o)); }

// The starter's relay of a tool on a V7 link (-e, -h) refused it: no place left for tools.
// `hadPlace`: the tool was linked through the relay already, and the relay gave its place
// to another tool while it was silent (the relay tells so with the same notice).
inline DBString RelayFull(const CToolOptions& o, bool hadPlace = false)
{
    return hadPlace ? RelayPlaceLost(o.m_IpAddr, o.m_IpPort) : RelayFull(o.m_IpAddr, o.m_IpPort);
}

// The silent peer of a tool's link: the starter's relay when it is the relay that stopped
// answering (`relaySilent`: its Disp relay, or over V7 the relay the tool sends to), else the
// unit as the command line names it.
inline DBString Silent(const ToolPeer& p, bool relaySilent)
{
    if (!relaySilent)
        return Peer(p);
    return p.node > 0 ? Relay(p.address, p.port) : RelayOf(p);
}
inline DBString Silent(const CToolOptions& o, bool relaySilent) { return Silent(PeerOf(o), relaySilent); }

// A tool's failure `text` followed by who was silent and what to check.
inline DBString Told(const DBString& text, const CToolOptions& o, bool relaySilent)
{
    return text + DBString(L": ") + Silent(o, relaySilent);
}

// The silent peer of a tool's link (a CToolLink) as the link has it: over V7 where the link
// had its peer last (a unit that moved is named where it was proven, not where the command
// line put it), told as the starter's relay, the unit behind it or the unit reached directly.
// A template: the link's header is left out here, as some tools that name their peers with
// these words have V7 link classes of the same names as its own.
// A link whose last sends the system refused reached nobody: that is told instead (the
// refusal's own box has told it already, and the peer is not to blame).
template <class ToolLink>
DBString LinkSilent(ToolLink& link, bool relaySilent)
{
    in6_addr to{};
    int port = 0, error = 0;
    if (link.SendsRefused(to, port, error))
        return SendsRefused(to, port, error);
    ToolPeer p = PeerOf(link.m_Opt);
    if (link.m_Opt.IsV7())
        link.V7Peer(p.address, p.port);
    return Silent(p, relaySilent);
}
// A tool's failure `text` followed by who on its link was silent and what to check (asks the
// link whether its relay is the silent one: it may wait a moment). A link whose last sends the
// system refused is told by the refusal alone: nobody was silent, nothing was sent.
template <class ToolLink>
DBString Told(const DBString& text, ToolLink& link)
{
    in6_addr to{};
    int port = 0, error = 0;
    if (link.SendsRefused(to, port, error))
        return SendsRefusedAlone(to, port, error);
    return text + DBString(L": ") + LinkSilent(link, link.RelaySilent());
}

// The peer that ended a tool's link, with the unit as the command line names it.
inline DBString Closed(const CToolOptions& o) { return Closed(PeerOf(o)); }

// `text` (the tool's words for a lost link) followed by the peer that ended the link, as
// Closed names it.
inline DBString PeerEnded(const DBString& text, const CToolOptions& o) { return text + DBString(L": ") + Closed(o); }

// Why a tool goes that its starter's relay ended: `text` (the tool's words for a lost link)
// followed by the relay that fell silent, or by the relay that closed the link and the unit
// it reached (over V7 the relay the tool sends to, and the unit's node).
inline DBString RelayEnded(const DBString& text, const CToolOptions& o, bool closed)
{
    if (!closed)
        return Told(text, o, true);
    if (o.m_Ident > 0)
        return text + DBString(L": ") + RelayClosed(o.m_IpAddr, o.m_IpPort, o.m_Ident);
    return PeerEnded(text, o);
}

}  // namespace devsilence
