// The configurator's sockets against the network: the local relays cannot be reached from
// another address of this machine, and a unit that restarts on a new key saved over IP is
// followed by the link without a box or a reconnect.
#include "ToolClients.h"
#include "UnitRun.h"

#include "base/Utils.h"
#include "text/StringTable.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

using namespace tessgui;

namespace {

// An address of this machine that is not a loopback address (none in a bare sandbox).
std::optional<sockaddr_in6> OtherLocalAddress()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<sockaddr_in6> found;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next)
    {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        if (i->ifa_addr->sa_family == AF_INET6)
        {
            const auto* a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            if (IN6_IS_ADDR_LINKLOCAL(&a->sin6_addr))
                continue;
            sa.sin6_addr = a->sin6_addr;
        }
        else if (i->ifa_addr->sa_family == AF_INET)
        {
            const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            sa.sin6_addr.s6_addr[10] = 0xFF;
            sa.sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&sa.sin6_addr.s6_addr[12], &a->sin_addr, 4);
        }
        else
            continue;
        found = sa;
    }
    ::freeifaddrs(list);
    return found;
}

// Sends one datagram from `from` to the same address at `port` and waits a second for what
// comes back: the system's refusal (ECONNREFUSED) when nothing listens there, 0 when an
// answer came, else the error of the wait (EAGAIN: something took it and kept quiet).
int SendFromAndWait(sockaddr_in6 from, int port)
{
    const int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return errno;
    from.sin6_port = 0;
    sockaddr_in6 to = from;
    to.sin6_port = htons(static_cast<uint16_t>(port));
    timeval tv{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int result = 0;
    const unsigned char junk[40] = {0x17, 0x2A};
    if (::bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 || ::send(s, junk, sizeof junk, 0) < 0)
        result = errno;
    else
    {
        unsigned char buf[64];
        result = ::recv(s, buf, sizeof buf, 0) >= 0 ? 0 : errno;
    }
    ::close(s);
    return result;
}

class TessNetRun : public UnitRun
{
};

// Both relays the tools are pointed at listen on the loopback address alone: a datagram to
// their ports on another address of this machine finds no socket there.
TEST_F(TessNetRun, TheRelaysCannotBeReachedOnAnotherAddressOfThisMachine)
{
    const std::optional<sockaddr_in6> other = OtherLocalAddress();
    if (!other)
        GTEST_SKIP() << "this machine has no address but the loopback";
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    const struct
    {
        const char* relay;
        int port;
    } relays[] = {{"V7", app.m_RelayV7.BoundPort()}, {"Disp", app.m_RelayDisp.BoundPort()}};
    for (const auto& r : relays)
    {
        ASSERT_NE(r.port, 0) << r.relay;
        EXPECT_EQ(SendFromAndWait(*other, r.port), ECONNREFUSED) << r.relay << " relay on " << IPv6ToStr(other->sin6_addr);
    }
    // The tools still reach the V7 relay on the loopback address.
    EXPECT_TRUE(app.m_RelayV7.IsRunning());
    EXPECT_FALSE(app.m_RelayV7.AcceptSender(other->sin6_addr, 1));
    EXPECT_TRUE(app.m_RelayV7.AcceptSender(in6addr_loopback, 1));
}

// A new key saved over IP: the unit confirms it, restarts on it and reports; the link takes
// the key from that report and goes on, with no box and no reconnect by hand.
TEST_F(TessNetRun, ANewKeySavedOverIPIsTakenByTheLinkOnceTheUnitRestartsWithIt)
{
    StartUnit(false);
    StartApp();
    ConnectIP();
    TessarineApp& app = App();
    CKeySys oldKey;
    oldKey.Create(kPhrase);
    CKeySys newKey;
    newKey.Create(L"Next2025key");
    ASSERT_EQ(app.m_Receiv.m_Key, oldKey);

    CSystem* sys = Frame()->m_PageSystem;
    Type(sys->m_EditKey, wxS("Next2025key"));
    Type(sys->m_EditRepeat, wxS("Next2025key"));
    m_Boxes.Clear();
    m_Boxes.Answer(wxYES);
    wxCommandEvent e;
    Frame()->OnApply(e);
    ASSERT_TRUE(WaitFor([&] { return m_Unit->GetStats().restarts == 1; })) << ErrorLog();
    // Until the unit is back, the link keeps the key the unit still has.
    EXPECT_EQ(app.m_Net.Key().IsEmpty() ? app.m_Receiv.m_Key : app.m_Net.Key(), oldKey);

    // The unit is back on the new key and reports: the link moves to it.
    ASSERT_TRUE(WaitFor([&] { return app.m_Net.Key() == newKey; })) << ErrorLog() << "\n" << UnitLog();
    // The report is acknowledged on the new key, so the unit has nothing to send again.
    EXPECT_TRUE(WaitFor([&] { return m_Unit->Unacked() == 0; })) << UnitLog();

    // A step of the person after the restart reaches the unit and its answer comes back.
    const int before = m_Unit->GetStats().handled;
    EXPECT_TRUE(RefreshReachesTheUnit()) << UnitLog();
    EXPECT_GT(m_Unit->GetStats().handled, before);
    EXPECT_TRUE(WaitFor([&] { return m_Unit->Unacked() == 0; })) << UnitLog();
    EXPECT_EQ(m_Unit->GetStats().undecoded, 0);
    // A tool started now is given the relay's key; the relay carries its packets to the unit
    // on the unit's new key and the unit's answers back.
    ToolV7 tool(app.m_RelayV7.m_Key, in6addr_loopback, app.m_RelayV7.BoundPort(), tesstest::kUnitNode);
    tool.AskRead(1536, 64);
    EXPECT_TRUE(WaitFor([&] { return !tool.ReadAnswer(1536).empty(); })) << ErrorLog() << "\n" << UnitLog();
    EXPECT_EQ(m_Unit->GetStats().undecoded, 0);

    // The question and the confirmation of the save, nothing else.
    Pump();
    ASSERT_EQ(m_Boxes.Count(), 2u) << m_Boxes.LastText().utf8_string();
    EXPECT_EQ(m_Boxes.Calls()[1].text, _W_(IDS_SAVED));
    const std::string log = ErrorLog();
    const std::string undecipherable = _S_(43308).ToStr().substr(0, 10);
    EXPECT_EQ(log.find(undecipherable), std::string::npos) << log;
    EXPECT_EQ(log.find("Next2025key"), std::string::npos);
    EXPECT_EQ(log.find(newKey.GetString().ToStr()), std::string::npos);
    // The page set stays: no reconnect happened.
    EXPECT_TRUE(app.m_Receiv.IsRunning());
    EXPECT_GT(Frame()->GetBookCtrl()->GetPageCount(), 1u);
}

}  // namespace
