// Who ended a tool's link, as its command line names the unit: the unit itself over V7, or the
// starter's relay with the unit it reached (by lift code or by bus address), in both languages.
#include "DeviceSilence.h"

#include "support/TestHome.h"
#include "text/StringTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>

namespace {

in6_addr Addr(const char* text)
{
    in6_addr a{};
    inet_pton(AF_INET6, text, &a);
    return a;
}

}  // namespace

TEST(DeviceSilence, TheEndOfALinkNamesWhoEndedItAndTheUnit)
{
    struct Case
    {
        const char* name;
        devsilence::ToolPeer peer;
        const char* rus;
        const char* enu;
    };
    devsilence::ToolPeer unit;
    unit.node = 4711;
    unit.address = Addr("::1");
    unit.port = 14101;
    devsilence::ToolPeer lift;
    lift.liftCode = 15;
    lift.relayPort = 40001;  // no relay address given: the starter on loopback
    devsilence::ToolPeer device;
    device.subnet = 1;
    device.unit = 2;
    device.slot = 3;
    device.device = 4;
    device.relay = Addr("fd00::5");
    device.relayPort = 40002;
    const Case cases[] = {
        {"a unit over V7", unit, "ЛБ 4711 (::1, порт 14101) закрыл связь", "the LU 4711 (::1, port 14101) closed the link"},
        {"a lift code behind the relay", lift, "ретранслятор (::1, порт 40001) закрыл связь с ЛБ лифта с кодом 15",
         "the relay (::1, port 40001) closed the link to the LU of lift code 15"},
        {"a unit by bus address behind a relay at an address", device,
         "ретранслятор (fd00::5, порт 40002) закрыл связь с устройством 1:2:3:4",
         "the relay (fd00::5, port 40002) closed the link to the device 1:2:3:4"},
    };
    tavrtest::ResetStringTables();
    devsilence::Tables_rc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_StringENU = false;
        EXPECT_EQ(devsilence::Closed(c.peer).ToStr(), c.rus);
        g_StringENU = true;
        EXPECT_EQ(devsilence::Closed(c.peer).ToStr(), c.enu);
    }
    g_StringENU = false;
    tavrtest::ResetStringTables();
}
