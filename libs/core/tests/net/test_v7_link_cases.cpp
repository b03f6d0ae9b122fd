// Where a V7 link sends, and whether a lost one is back, decided by what its peer sends:
// a table of senders and packets (a copy of a packet the link has taken, sent again from
// another port, from another address, long after, to a lost link; a genuine move of the
// unit after a restart) run against every kind of link the receiver keeps.

#include "V7TestSupport.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <string>

using namespace v7test;

namespace {

const wchar_t* kKey = L"00112233445566778899AABBCCDDEEFF";

struct LinkKind
{
    const char* name;
    int node;
    bool fixIP;
};

const LinkKind kKinds[] = {
    {"unit link", 1234, false},
    {"unit link with a fixed address", 1234, true},
    {"program instance", 10000042, false},
};

class V7LinkCases : public ::testing::TestWithParam<LinkKind>
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        if (LoadStringFromResourceENU(41095).rfind(L"ENU", 0) == 0)
            TAVRLibENU_rc();
        m_OldENU = g_StringENU;
        g_StringENU = true;
        m_Recv.m_BindAddr = in6addr_any;
        m_Recv.m_Ident.Set(10000005, 0);
        m_Recv.m_Key.Set(kKey);
        m_Recv.Start();
        m_Link.m_Ident.Set(GetParam().node, 0);
        m_Link.m_FixIP = GetParam().fixIP;
        m_Link.m_AddrLU = m_Unit;
        m_Link.m_PortLU = m_UnitPort;
        m_Recv.AddLink(&m_Link);
        m_Link.Start();
    }
    void TearDown() override
    {
        m_Link.StopOnly();
        m_Recv.Stop();
        m_Pool.Stop();
        g_StringENU = m_OldENU;
    }
    // A packet of the peer to the program, with its ident and a mark in its payload.
    std::vector<unsigned char> Packet(int ident, unsigned char mark)
    {
        CPackV7 p(m_Link.m_Ident, m_Recv.m_Ident);
        const unsigned char b[2] = {mark, 0};
        p.SetData(10, b, 2);
        p.SetIdent(ident);
        return Code(p, m_Recv.m_Key);
    }
    // The peer's acknowledgement of the link's packet `ident`, alone in its packet.
    std::vector<unsigned char> Ack(int ident)
    {
        CPackV7 p(m_Link.m_Ident, m_Recv.m_Ident);
        p.AddRepl(static_cast<unsigned char>(ident));
        return Code(p, m_Recv.m_Key);
    }
    void From(const std::vector<unsigned char>& d, const in6_addr& addr, int port)
    {
        m_Recv.Feed(d.data(), static_cast<int>(d.size()), addr, port);
    }
    bool At(const in6_addr& addr, int port)
    {
        in6_addr a{};
        int p = 0;
        m_Link.GetAddrLU(a, p);
        return p == port && isEqIPv6(a, addr);
    }
    // Moves of the link (their lines go through the repeat filter, so they are not counted).
    int Moves() { return m_Recv.m_ChangIP; }
    // The window gives the unit up: packets that nobody acknowledges are dropped twice.
    void LoseUnit()
    {
        m_Link.m_MaxSend = 1;
        for (int i = 0; i < 3; ++i)
        {
            CPackV7 p;
            p.SetAsk(3, 0, 1, nullptr, 0);
            ASSERT_TRUE(m_Link.Put(p));
        }
        ASSERT_TRUE(WaitUntil([&] {
            if (m_Link.m_NoLink > 0)
                return true;
            CPackV7 p;
            p.SetAsk(3, 0, 1, nullptr, 0);
            m_Link.Put(p);
            std::this_thread::sleep_for(50ms);
            return false;
        }));
        ASSERT_TRUE(m_Link.IsLost());
    }

    ManualV7Clock m_Clock;
    tavrtest::ScopedHome m_Home;
    BasePoolThread m_Pool{"v7cases"};
    TestReceiver m_Recv{&m_Pool};
    TestLink m_Link{&m_Pool, &m_Recv};
    const in6_addr m_Unit = IP6FromStr("127.0.0.1");
    const in6_addr m_Other = IP6FromStr("127.0.0.2");
    const int m_UnitPort = 47001;
    bool m_OldENU = false;
};

}  // namespace

// One captured packet, sent again from another port or another address, right away or
// a minute later: the link stays with the unit, the copy is not handled, nothing is
// acknowledged to its sender. The unit's next packet from there moves the link (on a
// link with a fixed address: only from the same address).
TEST_P(V7LinkCases, CopiesNeverMoveTheLinkNewPacketsDo)
{
    struct Case
    {
        const char* what;
        bool otherAddress;  // else another port of the unit's address
        int after;          // seconds between the packet and its copy
    };
    const Case cases[] = {
        {"replay from another port", false, 0},
        {"replay from another address", true, 0},
        {"old replay from another port", false, 61},
        {"old replay from another address", true, 3600},
    };
    unsigned char mark = 1;
    int ident = 1;
    int moves = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + c.what);
        in6_addr home{};
        int homePort = 0;
        m_Link.GetAddrLU(home, homePort);
        const in6_addr there = c.otherAddress ? m_Other : home;
        const int therePort = homePort + 1;
        const auto taken = Packet(ident++, mark++);
        const size_t before = m_Recv.DataCount();
        From(taken, home, homePort);
        ASSERT_EQ(m_Recv.DataCount(), before + 1);
        m_Clock.Advance(c.after + 3);  // past the damping of address changes

        const int sent = m_Link.m_Sent;
        From(taken, there, therePort);
        EXPECT_EQ(m_Link.m_Sent, sent);
        EXPECT_EQ(m_Recv.DataCount(), before + 1);
        EXPECT_TRUE(At(home, homePort));
        EXPECT_EQ(Moves(), moves);

        From(Packet(ident++, mark++), there, therePort);
        if (c.otherAddress && GetParam().fixIP)
        {
            EXPECT_EQ(m_Recv.DataCount(), before + 1);
            EXPECT_TRUE(At(home, homePort));
            EXPECT_GE(m_Recv.m_Texts.Count(L"device have IP"), 1);
        }
        else
        {
            EXPECT_EQ(m_Recv.DataCount(), before + 2);
            EXPECT_TRUE(At(there, therePort));
            EXPECT_EQ(Moves(), ++moves);
            // The copy, sent once more from the unit's old place, does not take it back.
            m_Clock.Advance(3);
            From(taken, home, homePort);
            EXPECT_TRUE(At(there, therePort));
            EXPECT_EQ(m_Recv.DataCount(), before + 2);
        }
        m_Clock.Advance(3);
    }
}

// A unit the window gave up is not made linked again by a copy of what it sent before,
// from its own address or another, however old; its next packet brings it back.
TEST_P(V7LinkCases, CopiesNeverBringALostUnitBack)
{
    const auto taken = Packet(9, 0x41);
    From(taken, m_Unit, m_UnitPort);
    ASSERT_EQ(m_Recv.DataCount(), 1u);
    LoseUnit();
    m_Clock.Advance(120);  // past the 60 s the acknowledgements remember
    struct Sender
    {
        const char* what;
        in6_addr addr;
        int port;
    };
    const Sender senders[] = {
        {"the unit's own address and port", m_Unit, m_UnitPort},
        {"another port", m_Unit, m_UnitPort + 7},
        {"another address", m_Other, m_UnitPort},
    };
    for (const Sender& s : senders)
    {
        SCOPED_TRACE(std::string(GetParam().name) + ": " + s.what);
        From(taken, s.addr, s.port);
        EXPECT_EQ(m_Recv.DataCount(), 1u);
        EXPECT_TRUE(m_Link.IsLost());
        EXPECT_TRUE(At(m_Unit, m_UnitPort));
    }
    From(Packet(10, 0x42), m_Unit, m_UnitPort);
    EXPECT_EQ(m_Recv.DataCount(), 2u);
    EXPECT_FALSE(m_Link.IsLost());
}

// A quiet unit says the same thing every time: once the idents of its packets and of the
// link's have gone round, each packet it sends repeats one the link has taken. Given up and
// answering again, it is back by acknowledging what the link has in flight now, and what it
// sends then is handled; a copy of an acknowledgement of anything else leaves it lost.
TEST_P(V7LinkCases, AQuietUnitAnsweringAgainIsBackThoughItRepeatsItself)
{
    for (int round = 0; round < 2; ++round)
        for (int i = 1; i <= 127; ++i)
        {
            From(Packet(i, 0x41), m_Unit, m_UnitPort);
            From(Ack(i), m_Unit, m_UnitPort);
        }
    LoseUnit();
    m_Clock.Advance(120);
    m_Link.m_MaxSend = 5;
    CPackV7 ask;
    ask.SetAsk(3, 0, 1, nullptr, 0);
    ASSERT_TRUE(m_Link.Put(ask));
    const std::vector<int> flying = m_Link.Wind().IdentsInFlight();
    ASSERT_FALSE(flying.empty());
    const int asked = flying.back();
    int other = asked % 127 + 1;
    while (m_Link.Wind().IsInFlight(other))
        other = other % 127 + 1;

    const size_t handled = m_Recv.DataCount();
    From(Ack(other), m_Unit, m_UnitPort);
    EXPECT_TRUE(m_Link.IsLost()) << "a copy of an acknowledgement of nothing in flight";
    EXPECT_TRUE(m_Link.Wind().IsInFlight(asked));
    From(Packet(7, 0x41), m_Unit, m_UnitPort);
    EXPECT_TRUE(m_Link.IsLost()) << "a copy of a state report";
    EXPECT_EQ(m_Recv.DataCount(), handled);

    From(Ack(asked), m_Unit, m_UnitPort);
    EXPECT_FALSE(m_Link.IsLost());
    EXPECT_FALSE(m_Link.Wind().IsInFlight(asked));
    From(Packet(8, 0x41), m_Unit, m_UnitPort);
    EXPECT_EQ(m_Recv.DataCount(), handled + 2) << "the unit's report, the same as before, is handled";
    EXPECT_TRUE(At(m_Unit, m_UnitPort));
}

// The unit restarts and answers from another port of its address: its first packet moves
// the link, whatever it sent before the restart.
TEST_P(V7LinkCases, UnitRestartedOnAnotherPortIsFollowed)
{
    for (int i = 1; i <= 3; ++i)
        From(Packet(i, static_cast<unsigned char>(i)), m_Unit, m_UnitPort);
    ASSERT_EQ(m_Recv.DataCount(), 3u);
    LoseUnit();
    m_Clock.Advance(70);
    // Numbered from 1 again, from a port of its own choosing.
    const int newPort = m_UnitPort + 100;
    From(Packet(1, 0x51), m_Unit, newPort);
    EXPECT_EQ(m_Recv.DataCount(), 4u);
    EXPECT_TRUE(At(m_Unit, newPort));
    EXPECT_EQ(Moves(), 1);
    EXPECT_EQ(m_Recv.m_Texts.Count(L"Changed IP:port for device"), 1);
    EXPECT_FALSE(m_Link.IsLost());
    From(Packet(2, 0x52), m_Unit, newPort);
    EXPECT_EQ(m_Recv.DataCount(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, V7LinkCases, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<LinkKind>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (ch == ' ')
                                     ch = '_';
                             return n;
                         });
