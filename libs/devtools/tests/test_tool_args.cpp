// A device tool's address options and how its texts name the address: what was typed is
// read once (a name resolved), a value that is no address is refused with its option, and
// an IPv4 address is told as IPv4.
#include "DeviceSilence.h"
#include "ToolArgs.h"

#include "base/Utils.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

TEST(ToolArgs, AddressOptionsAreReadOrRefusedNeverLeftAtNothing)
{
    const in6_addr kept = IP6FromStr("fd00::9");
    const struct
    {
        const char* arg;
        const char* user;  // IPv6ToUserStr of the address read, or "" when refused
    } cases[] = {
        {"-e127.0.0.1", "127.0.0.1"},
        {"-E::1", "::1"},
        {"-q2001:db8::7", "2001:db8::7"},
        {"-l::ffff:10.0.0.5", "10.0.0.5"},
        {"-e", ""},
        {"-emyhost.invalid", ""},
        {"-e10.0.0.1:14101", ""},
        {"-e[::1]", ""},
        {"-e127.1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        CArgRefusal refusal;
        const in6_addr a = CToolArgs::Addr(c.arg, kept, refusal);
        if (*c.user) {
            EXPECT_TRUE(refusal.empty());
            EXPECT_EQ(IPv6ToUserStr(a), c.user);
        } else {
            EXPECT_TRUE(isEqIPv6(a, kept));
            EXPECT_TRUE(refusal.address);
            EXPECT_EQ(refusal.option, std::string(c.arg).substr(0, 2));
            EXPECT_EQ(refusal.value, std::string(c.arg).substr(2));
        }
    }
    CArgRefusal refusal;
    const in6_addr local = CToolArgs::Addr("-elocalhost", kept, refusal);
    EXPECT_TRUE(refusal.empty());
    EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&local) || IPv6ToUserStr(local).rfind("127.", 0) == 0) << IPv6ToStr(local);
}

// Every silence text names the place as a person typed it: 127.0.0.1, not ::ffff:127.0.0.1.
TEST(ToolArgs, SilenceTextsNameIPv4AsIPv4)
{
    devsilence::Tables_rc();
    const bool english = g_StringENU;
    for (const bool enu : {false, true}) {
        g_StringENU = enu;
        SCOPED_TRACE(enu ? "enu" : "rus");
        for (const char* text : {"127.0.0.1", "::ffff:192.168.5.7", "fe80::1"}) {
            const in6_addr a = IP6FromStr(text);
            const std::string shown = IPv6ToUserStr(a);
            devsilence::ToolPeer lift;
            lift.liftCode = 17;
            lift.relay = a;
            lift.relayPort = 14101;
            devsilence::ToolPeer bus = lift;
            bus.liftCode = 0;
            bus.subnet = 1;
            bus.unit = 2;
            bus.slot = 3;
            bus.device = 4;
            for (const DBString& said :
                 {devsilence::Unit(1234, a, 14101), devsilence::UnitBehindRelay(1234, a, 14101),
                  devsilence::Relay(a, 14101), devsilence::RelayFull(a, 14101),
                  devsilence::RelayPlaceLost(a, 14101), devsilence::Device("1:2:3:4", a, 14101), devsilence::Peer(lift),
                  devsilence::Peer(bus)}) {
                const std::string s = said.ToStr();
                EXPECT_NE(s.find(shown), std::string::npos) << s;
                EXPECT_EQ(s.find("::ffff:"), std::string::npos) << s;
                EXPECT_NE(s.find("14101"), std::string::npos) << s;
            }
        }
    }
    g_StringENU = english;
}
