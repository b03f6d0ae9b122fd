// The command line of the service tools that a starter runs for one lift unit (the
// keypads, the parameter editor, the battery test).
//
// A tool reaches its unit in one of two ways, chosen by the command line alone:
//  - relay mode: local-bus packets travel inside Disp messages to the relay port of the
//    starter (on the loopback address, or at the peer address of -q); the unit is named
//    by its bus address subnet:unit:slot:address, or by the console's lift code;
//  - V7 mode (-g above 0): each local-bus message travels in its own V7 data packet,
//    straight to the unit (or to a V7 relay of the starter) at -e / -h.
//
// Secrets never need the command line: a starter hands the unit's key over in the
// environment variable TAVR_UNIT_KEY and a password in TAVR_PASSWORD; they win over -k and
// -p, which stay for a person starting a tool by hand. Neither value reaches a log or a
// title.
#pragma once

#include "base/AppStart.h"
#include "disp/UtilRelay.h"
#include "text/DBString.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <netinet/in.h>

#include <array>

class CToolOptions
{
public:
    // The environment variables through which starters pass secrets.
    static constexpr const char* s_EnvUnitKey = "TAVR_UNIT_KEY";
    static constexpr const char* s_EnvPassword = "TAVR_PASSWORD";
    // The refusal of a relay start without a relay port; the same text in both languages.
    static constexpr const char* s_MissingV = "Missing -v<Hubrik port>";
    static constexpr const char* s_MissingP = "Missing -p<Hubrik port>";

    int m_SubNet = -1;     // -n
    int m_UM = 0;          // -u, the routing node
    int m_Slot = -1;       // -s
    int m_Addr = 0;        // -a, the unit's address on its lift line
    int m_CodLift = 0;     // -i, the console's lift code
    int m_PortUtil = 0;    // the starter's relay port (-v, the battery test's -p)
    in6_addr m_AddrUtil{}; // -q, the relay peer; :: when not given
    int m_Ident = 0;       // -g, the unit node; above 0: V7 mode
    int m_Dev = 0;         // the device part of the unit's V7 identifier (the battery test's -t)
    in6_addr m_IpAddr{};   // -e
    int m_IpPort = 0;      // -h
    DBString m_KeyText;    // TAVR_UNIT_KEY, else -k
    DBString m_Password;   // TAVR_PASSWORD, else -p (the keypads)

    // Reads the options the tools share: -n -u -s -a -i -q -g -e -h -k, the relay port
    // under `portLetter` and, when `passwordLetter` is not 0, the password. Numbers are
    // read within their fields (CArgRange: subnet, unit, slot, address, lift code, node,
    // ports); addresses by ReadArgAddress (IPv6, IPv4, or a host name resolved once).
    // Throws ErrorXML, naming the option and its value (and a number's range), when a
    // value is not a number of its field or no address; the refusal is also written to
    // the standard error (the secrets are taken and wiped first).
    void Read(const CAppArgs& args, char portLetter, char passwordLetter);
    // Takes the value of an environment variable when it is set and not empty, and
    // removes the variable, so nothing the tool starts inherits it. False: not set.
    static bool TakeSecret(const char* name, DBString& value);

    bool IsV7() const { return m_Ident > 0; }
    bool HasRelayPeer() const;
    // Where relay messages are addressed: the subnet when a relay peer is given (the
    // server or a remote starter), else the lift code (the local starter).
    int RelayDestination() const { return UtilRelayDestination(m_CodLift, m_SubNet, HasRelayPeer()); }
    // The unit's V7 identifier: node -g, device m_Dev.
    CIdentV7 Unit() const { return CIdentV7(m_Ident, m_Dev); }

    // Relay mode: a relay port of 0 fails with `missingPort`; a lift code above 0 forces
    // the address 0:0:7:1 without further checks; otherwise subnet below 0, unit below 0,
    // slot below 0 and address 0 fail, in this order, with the texts of `ids`. Throws
    // ErrorXML (code 0). Returns the title suffix: " CodLift:%d" or " %d:%d:%d:%d".
    DBString CheckRelay(const char* missingPort, const std::array<unsigned short, 4>& ids);
    // The title suffix of V7 mode: " ID:%d".
    DBString SuffixV7() const;

    // The key of a text of exactly 32 characters, each a digit or a capital A to F, read
    // as hexadecimal; any other text (the empty one too) taken as a pass phrase. Throws
    // ErrorXML when the installation keys cannot be read.
    static CKeySys KeyHexOrPhrase(const DBString& text);
    // The key of 32 hexadecimal digits (CKeySys::Set: a pair that is not hexadecimal, or
    // one past the end of a shorter text, gives 0; 32 zeros give the default key).
    static CKeySys KeyHex(const DBString& text);
};
