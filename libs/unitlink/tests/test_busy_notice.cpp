// What a busy notice that reached the tool over V7 is: the unit's links all busy, the
// starter's relay without a free place, or nothing for this tool.
#include "link/BusyNotice.h"

#include "v7/IdentV7.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <vector>

namespace {

in6_addr Addr(const char* text)
{
    in6_addr a{};
    EXPECT_EQ(::inet_pton(AF_INET6, text, &a), 1) << text;
    return a;
}

// A link packet of kind 5: the reason, then (the long form) the tool's and the unit's
// identifiers as the relay writes them.
CPackV7 Notice(unsigned char reason, const CIdentV7* tool = nullptr, const CIdentV7* unit = nullptr)
{
    std::vector<unsigned char> p{reason};
    if (tool != nullptr) {
        p.resize(9);
        tool->GetValue(p.data() + 1);
        unit->GetValue(p.data() + 5);
    }
    CPackV7 pack;
    pack.SetLink(CPackV7::typLink5, p.data(), static_cast<int>(p.size()));
    return pack;
}

}  // namespace

TEST(BusyNotice, TheLongFormFromALoopbackPeerIsTheRelaysTheShortOneTheUnits)
{
    const CIdentV7 own(12345678, 0), unit(4711, 0), otherTool(12345679, 0), otherUnit(4712, 0);
    const in6_addr loop6 = Addr("::1"), loop4 = Addr("::ffff:127.0.0.1"), far = Addr("2001:db8::7");
    struct Case
    {
        const char* name;
        CPackV7 pack;
        in6_addr peer;
        typBusy want;
    };
    const Case cases[] = {
        {"the relay refuses this tool (::1)", Notice(1, &own, &unit), loop6, typBusy::relay},
        {"the relay refuses this tool (127.0.0.1)", Notice(1, &own, &unit), loop4, typBusy::relay},
        {"the unit's own notice through the relay", Notice(1), loop6, typBusy::unit},
        {"the unit's own notice", Notice(1), far, typBusy::unit},
        {"the long form from a unit far away", Notice(1, &own, &unit), far, typBusy::unit},
        {"another tool refused", Notice(1, &otherTool, &unit), loop6, typBusy::none},
        {"another unit's place", Notice(1, &own, &otherUnit), loop6, typBusy::none},
        {"another reason (7, not a valid identifier)", Notice(7), loop6, typBusy::none},
        {"another reason in the long form", Notice(7, &own, &unit), loop6, typBusy::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BusyNoticeOf(c.pack, own, 4711, c.peer), c.want);
    }
    CPackV7 close;
    const unsigned char value[4] = {};
    close.SetLink(CPackV7::typCloseLink, value, 4);
    EXPECT_EQ(BusyNoticeOf(close, own, 4711, loop6), typBusy::none);
}

// The starter's relay ends a tool's link under the unit's identifier, naming its own (a
// program's); the unit's close names the unit.
TEST(BusyNotice, ACloseNamingAProgramFromALoopbackPeerIsTheRelays)
{
    const in6_addr loop6 = Addr("::1"), loop4 = Addr("::ffff:127.0.0.1"), far = Addr("2001:db8::7");
    auto close = [](const CIdentV7& who, int n = 4) {
        unsigned char value[4];
        who.GetValue(value);
        CPackV7 pack(CIdentV7(4711, 0), CIdentV7(12345678, 0));
        pack.SetLink(CPackV7::typCloseLink, value, n);
        return pack;
    };
    const CIdentV7 relay(15033183, 0), unit(4711, 0), firstProgram(CIdentV7::s_ProgBase, 0);
    CPackV7 link5;
    unsigned char named[4];
    relay.GetValue(named);
    link5.SetLink(CPackV7::typLink5, named, 4);
    struct Case
    {
        const char* name;
        CPackV7 pack;
        in6_addr peer;
        bool relays;
    };
    const Case cases[] = {
        {"the relay's close (::1)", close(relay), loop6, true},
        {"the relay's close (127.0.0.1)", close(relay), loop4, true},
        {"the lowest program identifier", close(firstProgram), loop6, true},
        {"the unit's close through the relay", close(unit), loop6, false},
        {"a close naming a program from a unit far away", close(relay), far, false},
        {"a close naming nobody", close(relay, 0), loop6, false},
        {"another link packet naming the relay", link5, loop6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsRelayClose(c.pack, c.peer), c.relays);
    }
}
