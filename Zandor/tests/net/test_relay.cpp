// The utility relay against fake tools on loopback: a tool's first bus message binds it
// to its lift and subscribes the console, its messages go to the server only for that
// lift and only with the user's rights, the server's messages of a lift reach the tools of
// that lift alone, subscriptions are renewed after a reconnect and released when the last
// tool of a lift goes; senders from outside loopback, undecipherable datagrams and tools
// beyond the cap are refused.

#include "relay/ReceivUtil.h"
#include "relay/RelayHost.h"
#include "relay/SendUtil.h"

#include "support/ZandorTestSupport.h"
#include "bus/EventA.h"
#include "base/Utils.h"
#include "bus/PackMes.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "support/TestHome.h"
#include "test_relay_tool.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TAVRCloud::RootA;

namespace {

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return pred();
}

struct Forwarded
{
    int code;
    int kind;
    std::vector<unsigned char> data;
    bool operator==(const Forwarded&) const = default;
};

// The console side: rights and started tools set by the test, everything else recorded.
class FakeHost : public CRelayHost
{
public:
    void SubscMsg(int liftCode, bool on) override
    {
        std::lock_guard lk(m_Mutex);
        m_Subsc.emplace_back(liftCode, on);
        if (on)
            m_Active.insert(liftCode);
        else
            m_Active.erase(liftCode);
    }
    void SendMsg(int liftCode, unsigned char kind, int length, const unsigned char* data) override
    {
        std::lock_guard lk(m_Mutex);
        m_Sent.push_back({liftCode, kind, std::vector<unsigned char>(data, data + length)});
    }
    bool EnableAccess(int liftCode, int right) override
    {
        std::lock_guard lk(m_Mutex);
        auto it = m_Rights.find(liftCode);
        return it != m_Rights.end() && it->second.count(right) != 0;
    }
    bool IsToolLift(int liftCode) override
    {
        std::lock_guard lk(m_Mutex);
        return m_ToolLifts.count(liftCode) != 0;
    }
    void Put(const DBString& text, bool box) override
    {
        std::lock_guard lk(m_Mutex);
        m_Log.push_back(text);
        m_Boxes += box ? 1 : 0;
    }
    void PutErr(const wchar_t* text, int code, bool box) override
    {
        DBString line(text);
        line.AppendFormat(L" #%d", code);
        Put(line, box);
    }
    void LogPack(int rec, const in6_addr&, int, const CPackDisp&) override
    {
        std::lock_guard lk(m_Mutex);
        ++m_Packets[rec];
    }
    void PostClrUtil(CSendUtil* sender) override
    {
        std::lock_guard lk(m_Mutex);
        m_Posted.push_back(sender);
    }

    // The user holds the right on the lift and a tool was started for it.
    void Allow(int code, int right = RootA::AccessToolR)
    {
        std::lock_guard lk(m_Mutex);
        m_Rights[code].insert(right);
        m_ToolLifts.insert(code);
    }
    std::vector<std::pair<int, bool>> Subsc()
    {
        std::lock_guard lk(m_Mutex);
        return m_Subsc;
    }
    std::set<int> Active()
    {
        std::lock_guard lk(m_Mutex);
        return m_Active;
    }
    std::vector<Forwarded> Sent()
    {
        std::lock_guard lk(m_Mutex);
        return m_Sent;
    }
    std::vector<std::wstring> Log()
    {
        std::lock_guard lk(m_Mutex);
        return {m_Log.begin(), m_Log.end()};
    }
    bool Logged(const std::wstring& text)
    {
        for (auto& l : Log())
            if (l == text)
                return true;
        return false;
    }
    size_t PostedCount()
    {
        std::lock_guard lk(m_Mutex);
        return m_Posted.size();
    }
    int Packets(int rec)
    {
        std::lock_guard lk(m_Mutex);
        return m_Packets[rec];
    }

    std::mutex m_Mutex;
    std::map<int, std::set<int>> m_Rights;
    std::set<int> m_ToolLifts;
    std::vector<std::pair<int, bool>> m_Subsc;
    std::set<int> m_Active;
    std::vector<Forwarded> m_Sent;
    std::vector<DBString> m_Log;
    int m_Boxes = 0;
    std::map<int, int> m_Packets;
    std::vector<CSendUtil*> m_Posted;
};

using relaytest::FakeTool;
using relaytest::Received;

// One enciphered datagram holding `mes` under the relay key.
std::vector<unsigned char> Datagram(const CMesDisp& mes)
{
    unsigned char key[16];
    MakeUtilRelayKey(key);
    CIdeaCtx ctx;
    ctx.Key(key);
    CPackDisp pack(mes);
    pack.SetIdent(1);
    std::vector<unsigned char> out(CPackDisp::MaxDatagram);
    out.resize(static_cast<size_t>(pack.Encoding(out.data(), static_cast<int>(out.size()), &ctx)));
    return out;
}

CMesDisp SendMsgMes(int code)
{
    CMesDisp m;
    const unsigned char b[] = {1, 2, 3};
    m.Create_SendMsg(code, 0, 3, b);
    return m;
}

class RelayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tavrtest::WriteTestKeys();
        ASSERT_TRUE(m_Relay.Start());
    }
    void TearDown() override
    {
        m_Tools.clear();
        m_Relay.Stop();
        m_Table.Clear();
        m_Pool.Stop();
    }
    FakeTool& NewTool()
    {
        m_Tools.push_back(std::make_unique<FakeTool>(&m_Pool, m_Relay.BoundPort()));
        return *m_Tools.back();
    }
    // A tool bound to `code` through a first message that went to the server.
    FakeTool& ToolFor(int code)
    {
        FakeTool& t = NewTool();
        size_t before = m_Host.Sent().size();
        t.SendMsg(code, 7, {0x10, 0x20});
        EXPECT_TRUE(WaitUntil([&] { return m_Host.Sent().size() == before + 1; }));
        return t;
    }
    // Closes the tool's link and does what the window thread does on TAVR_CLR_UTIL.
    void Close(FakeTool& tool)
    {
        size_t posted = m_Host.PostedCount();
        tool.Stop();
        ASSERT_TRUE(WaitUntil([&] { return m_Host.PostedCount() == posted + 1; }));
        m_Table.DeleteClose();
    }

    zandortest::TempHome m_Home;
    BasePoolThread m_Pool{"relay"};
    FakeHost m_Host;
    CListSendUtil m_Table{m_Host};
    CReceivUtil m_Relay{&m_Pool, m_Host, m_Table};
    std::vector<std::unique_ptr<FakeTool>> m_Tools;
};

TEST_F(RelayTest, BindsLoopbackOnAPortTheSystemChose)
{
    EXPECT_GT(m_Relay.BoundPort(), 0);
    EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&m_Relay.m_BindAddr));
    // A second relay gets a port of its own.
    CReceivUtil other(&m_Pool, m_Host, m_Table);
    ASSERT_TRUE(other.Start());
    EXPECT_NE(other.BoundPort(), m_Relay.BoundPort());
    other.Stop();
}

TEST(RelayStart, WithoutInstallationKeysTheRelayStaysClosedAndSaysWhy)
{
    zandortest::TempHome home;
    BasePoolThread pool{"relay"};
    FakeHost host;
    CListSendUtil table{host};
    CReceivUtil relay{&pool, host, table};
    EXPECT_FALSE(relay.Start());
    EXPECT_FALSE(relay.IsRunning());
    ASSERT_EQ(host.Log().size(), 1u);
    EXPECT_NE(host.Log()[0].find(L"TAVRKeys.xml"), std::wstring::npos);
    EXPECT_EQ(host.m_Boxes, 1);
    pool.Stop();
}

TEST_F(RelayTest, FirstMessageSubscribesAndForwardsAndCloseUnsubscribes)
{
    m_Host.Allow(12);
    FakeTool& tool = NewTool();
    tool.SendMsg(12, 5, {0xA1, 0xB2, 0xC3});
    ASSERT_TRUE(WaitUntil([&] { return m_Host.Sent().size() == 1; }));
    EXPECT_EQ(m_Host.Sent()[0], (Forwarded{12, 5, {0xA1, 0xB2, 0xC3}}));
    EXPECT_EQ(m_Host.Subsc(), (std::vector<std::pair<int, bool>>{{12, true}}));
    EXPECT_TRUE(m_Host.Logged(DBString().Format(L"Util connect Port=%d", tool.Port())));
    ASSERT_EQ(m_Table.Count(), 1);
    EXPECT_EQ(m_Table.Find(tool.Port())->LiftCode, 12);
    EXPECT_GT(m_Host.Packets(1), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_Host.Packets(2) > 0; }));  // the acknowledgement

    // A second message of the same lift goes on without a new subscription.
    tool.SendMsg(12, 6, {});
    ASSERT_TRUE(WaitUntil([&] { return m_Host.Sent().size() == 2; }));
    EXPECT_EQ(m_Host.Sent()[1], (Forwarded{12, 6, {}}));
    EXPECT_EQ(m_Host.Subsc().size(), 1u);

    Close(tool);
    EXPECT_EQ(m_Host.Subsc(), (std::vector<std::pair<int, bool>>{{12, true}, {12, false}}));
    EXPECT_TRUE(m_Host.Logged(DBString().Format(L"Util disconnect Port=%d LU=12", tool.Port())));
    EXPECT_EQ(m_Table.Count(), 0);
    EXPECT_EQ(m_Table.Find(tool.Port()), nullptr);
}

TEST_F(RelayTest, ToolStaysWithTheLiftItNamedFirst)
{
    m_Host.Allow(12);
    m_Host.Allow(15);
    FakeTool& tool = ToolFor(12);
    tool.SendMsg(15, 7, {0x01});
    tool.SendMsg(12, 8, {0x02});
    ASSERT_TRUE(WaitUntil([&] { return m_Host.Sent().size() == 2; }));
    EXPECT_EQ(m_Host.Sent()[1], (Forwarded{12, 8, {0x02}}));
    EXPECT_EQ(m_Host.Active(), std::set<int>{12});
    EXPECT_TRUE(m_Host.Logged(
        DBString().Format(L"Util refused Port=%d LU=15: the tool works with LU=12", tool.Port())));
    Close(tool);
    EXPECT_TRUE(m_Host.Active().empty());
}

TEST_F(RelayTest, UnentitledRequestsAreRefused)
{
    struct Case
    {
        const char* name;
        int code;
        int right;      // the user's right on the lift (-1: none)
        bool started;   // a tool was started for the lift
        bool forwarded;
    };
    const Case cases[] = {
        {"no right on the lift", 20, -1, true, false},
        {"a right no tool uses", 21, RootA::AccessVoice, true, false},
        {"no tool started for it", 22, RootA::AccessToolR, false, false},
        {"lift code 0", 0, RootA::AccessToolR, true, false},
        {"control-station device", 23, RootA::AccessDovrinR, true, true},
        {"unit service device", 24, RootA::AccessToolR, true, true},
        {"battery results", 25, RootA::AccessTstBattR, true, true},
        {"firmware pages", 26, RootA::AccessProgR, true, true},
        {"unit memory", 27, RootA::AccessNVRAMR, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.right >= 0)
            m_Host.m_Rights[c.code].insert(c.right);
        if (c.started)
            m_Host.m_ToolLifts.insert(c.code);
        FakeTool& tool = NewTool();
        size_t sent = m_Host.Sent().size();
        tool.SendMsg(c.code, 1, {0x55});
        const DBString refused = DBString().Format(L"Util refused Port=%d LU=%d: no rights", tool.Port(), c.code);
        ASSERT_TRUE(WaitUntil([&] {
            return c.forwarded ? m_Host.Sent().size() == sent + 1 : m_Host.Logged(refused);
        }));
        CSendUtil* s = m_Table.Find(tool.Port());
        ASSERT_NE(s, nullptr);
        if (c.forwarded) {
            EXPECT_EQ(m_Host.Sent().back(), (Forwarded{c.code, 1, {0x55}}));
            EXPECT_EQ(s->LiftCode, c.code);
            EXPECT_EQ(m_Host.Active().count(c.code), 1u);
        } else {
            EXPECT_EQ(m_Host.Sent().size(), sent);
            EXPECT_EQ(s->LiftCode, 0);
            EXPECT_EQ(m_Host.Active().count(c.code), 0u);
        }
    }
}

TEST_F(RelayTest, MalformedBusMessageIsLoggedAndDropped)
{
    m_Host.Allow(12);
    FakeTool& tool = NewTool();
    CMesDisp bare;
    bare.SetTypMes(CMesDisp::mesSendMsg);  // no lift, no data
    tool.SendMes(bare);
    EXPECT_TRUE(WaitUntil(
        [&] { return m_Host.Logged(DBString().Format(L"Util bad SendMsg Port=%d 03 00 2C", tool.Port())); }));
    EXPECT_TRUE(m_Host.Sent().empty());
    EXPECT_TRUE(m_Host.Subsc().empty());
    // The link itself stays usable.
    tool.SendMsg(12, 1, {0x01});
    EXPECT_TRUE(WaitUntil([&] { return m_Host.Sent().size() == 1; }));
}

TEST_F(RelayTest, RightsAreAskedForEveryMessage)
{
    m_Host.Allow(12);
    FakeTool& tool = ToolFor(12);
    {
        std::lock_guard lk(m_Host.m_Mutex);
        m_Host.m_Rights.clear();
    }
    tool.SendMsg(12, 1, {0x01});
    EXPECT_TRUE(WaitUntil(
        [&] { return m_Host.Logged(DBString().Format(L"Util refused Port=%d LU=12: no rights", tool.Port())); }));
    EXPECT_EQ(m_Host.Sent().size(), 1u);
}

TEST_F(RelayTest, ServerMessagesReachOnlyTheToolsOfTheirLift)
{
    m_Host.Allow(12);
    m_Host.Allow(15);
    FakeTool& a = ToolFor(12);
    FakeTool& b = ToolFor(12);
    FakeTool& c = ToolFor(15);
    FakeTool& idle = NewTool();  // connected, no lift named yet
    idle.SendMsg(99, 0, {});     // refused: no rights
    ASSERT_TRUE(WaitUntil([&] { return m_Table.Count() == 4; }));

    const unsigned char bytes[] = {0x21, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    CPackMes packet(static_cast<int>(sizeof(bytes)), bytes, 0);
    m_Table.MngPack(12, packet);
    m_Table.MngPack(0, packet);
    const Received want{12, std::vector<unsigned char>(packet.m_Buf, packet.m_Buf + packet.m_Len)};
    ASSERT_TRUE(WaitUntil([&] { return a.Msgs().size() == 1 && b.Msgs().size() == 1; }));
    EXPECT_EQ(a.Msgs()[0], want);
    EXPECT_EQ(b.Msgs()[0], want);
    m_Table.MngPack(15, packet);
    ASSERT_TRUE(WaitUntil([&] { return c.Msgs().size() == 1; }));
    EXPECT_EQ(c.Msgs()[0].lift, 15);
    EXPECT_EQ(a.Msgs().size(), 1u);
    EXPECT_EQ(b.Msgs().size(), 1u);
    EXPECT_TRUE(idle.Msgs().empty());

    // A closed tool gets nothing more.
    Close(a);
    m_Table.MngPack(12, packet);
    ASSERT_TRUE(WaitUntil([&] { return b.Msgs().size() == 2; }));
    EXPECT_EQ(a.Msgs().size(), 1u);
}

TEST_F(RelayTest, ReconnectRenewsSubscriptionsOfConnectedTools)
{
    m_Host.Allow(12);
    m_Host.Allow(15);
    ToolFor(12);
    FakeTool& gone = ToolFor(15);
    NewTool().SendMsg(40, 0, {});  // refused: never subscribed
    Close(gone);
    {
        std::lock_guard lk(m_Host.m_Mutex);
        m_Host.m_Subsc.clear();
    }
    m_Table.ReNewSubscMsg();
    EXPECT_EQ(m_Host.Subsc(), (std::vector<std::pair<int, bool>>{{12, true}}));
}

TEST_F(RelayTest, LiftStaysSubscribedUntilItsLastToolCloses)
{
    m_Host.Allow(12);
    FakeTool& a = ToolFor(12);
    FakeTool& b = ToolFor(12);
    Close(a);
    EXPECT_EQ(m_Host.Active(), std::set<int>{12});
    m_Table.MngPack(12, CPackMes(6, reinterpret_cast<const unsigned char*>("\x21\x01\x02\x03\x04\x05"), 0));
    EXPECT_TRUE(WaitUntil([&] { return b.Msgs().size() == 1; }));
    Close(b);
    EXPECT_TRUE(m_Host.Active().empty());
}

TEST_F(RelayTest, ToolGivenUpBySendWindowIsRemovedAndReleasesItsLift)
{
    m_Host.Allow(12);
    FakeTool& tool = ToolFor(12);
    CSendUtil* s = m_Table.Find(tool.Port());
    ASSERT_NE(s, nullptr);
    // As the send window does when it gives up on the tool.
    s->Disconnect(s->m_Addr, s->m_Port);
    EXPECT_FALSE(s->IsStarted());
    EXPECT_EQ(m_Host.PostedCount(), 1u);
    // Its messages are no longer taken while it waits for removal.
    tool.SendMsg(12, 1, {0x01});
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_Host.Sent().size(), 1u);
    m_Table.DeleteClose();
    EXPECT_EQ(m_Table.Count(), 0);
    EXPECT_TRUE(m_Host.Active().empty());
    // The tool, still alive, comes back as a new link.
    tool.SendMsg(12, 2, {0x02});
    EXPECT_TRUE(WaitUntil([&] { return m_Host.Sent().size() == 2; }));
    EXPECT_EQ(m_Table.Count(), 1);
}

TEST_F(RelayTest, NonLoopbackSenderIsRefused)
{
    m_Host.Allow(12);
    FakeTool& tool = ToolFor(12);
    in6_addr outside{};
    ASSERT_EQ(::inet_pton(AF_INET6, "fd00::5", &outside), 1);
    in6_addr mapped{};
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:192.168.1.5", &mapped), 1);
    auto data = Datagram(SendMsgMes(12));
    const size_t logged = m_Host.Log().size();
    for (const in6_addr& a : {outside, mapped}) {
        EXPECT_EQ(m_Relay.GetSendRemote(a, tool.Port()), nullptr);
        EXPECT_EQ(m_Relay.Connect(a, 40000, data.data(), static_cast<int>(data.size())), nullptr);
    }
    EXPECT_EQ(m_Table.Count(), 1);
    // No line of their own: the receiver tells the dropped datagram through its drop filter.
    EXPECT_EQ(m_Host.Log().size(), logged);
    EXPECT_EQ(m_Host.Sent().size(), 1u);
    // The loopback forms are the relay's own.
    in6_addr v4loop{};
    ASSERT_EQ(::inet_pton(AF_INET6, "::ffff:127.0.0.1", &v4loop), 1);
    EXPECT_TRUE(IsLoopbackIPv6(in6addr_loopback));
    EXPECT_TRUE(IsLoopbackIPv6(v4loop));
    EXPECT_FALSE(IsLoopbackIPv6(in6addr_any));
}

TEST_F(RelayTest, DatagramsThatOpenNoLinkCreateNoSender)
{
    CMesDisp close;
    close.Create_CloseLink();
    auto closeOnly = Datagram(close);
    std::vector<unsigned char> garbage(24, 0x5A);
    // A datagram under another key.
    CIdeaCtx other;
    const unsigned char otherKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    other.Key(otherKey);
    CPackDisp pack(SendMsgMes(12));
    std::vector<unsigned char> foreign(CPackDisp::MaxDatagram);
    foreign.resize(static_cast<size_t>(pack.Encoding(foreign.data(), static_cast<int>(foreign.size()), &other)));

    // Acknowledgements only: the late answer of a tool already gone.
    CPackDisp ack;
    const unsigned char idents[] = {3};
    ack.AddReply(idents, 1);
    unsigned char key[16];
    MakeUtilRelayKey(key);
    CIdeaCtx relayCtx;
    relayCtx.Key(key);
    std::vector<unsigned char> ackOnly(CPackDisp::MaxDatagram);
    ackOnly.resize(static_cast<size_t>(ack.Encoding(ackOnly.data(), static_cast<int>(ackOnly.size()), &relayCtx)));

    for (auto* d : {&closeOnly, &garbage, &foreign, &ackOnly})
        EXPECT_EQ(m_Relay.Connect(in6addr_loopback, 40001, d->data(), static_cast<int>(d->size())), nullptr);
    EXPECT_EQ(m_Table.Count(), 0);
    EXPECT_TRUE(m_Host.Log().empty());
}

TEST_F(RelayTest, ToolsBeyondTheCapAreRefused)
{
    auto data = Datagram(SendMsgMes(12));
    for (int i = 0; i < CReceivUtil::s_MaxTools; ++i)
        ASSERT_NE(m_Relay.Connect(in6addr_loopback, 41000 + i, data.data(), static_cast<int>(data.size())), nullptr);
    EXPECT_EQ(m_Relay.Connect(in6addr_loopback, 42000, data.data(), static_cast<int>(data.size())), nullptr);
    EXPECT_EQ(m_Table.Count(), CReceivUtil::s_MaxTools);
    EXPECT_TRUE(m_Host.Logged(DBString().Format(L"Util refused Port=42000: %d tools connected", CReceivUtil::s_MaxTools)));
    // A closed link that no window thread removed yet makes room for the next tool.
    CSendUtil* lost = m_Table.Find(41005);
    ASSERT_NE(lost, nullptr);
    lost->Disconnect(lost->m_Addr, lost->m_Port);
    EXPECT_NE(m_Relay.Connect(in6addr_loopback, 42000, data.data(), static_cast<int>(data.size())), nullptr);
    EXPECT_EQ(m_Table.Count(), CReceivUtil::s_MaxTools);
    EXPECT_EQ(m_Table.Find(41005), nullptr);
}

TEST_F(RelayTest, InsertKeepsTheFirstSenderOfAPort)
{
    unsigned char key[16];
    MakeUtilRelayKey(key);
    auto first = std::make_unique<CSendUtil>(m_Relay, in6addr_loopback, 43000, key);
    auto second = std::make_unique<CSendUtil>(m_Relay, in6addr_loopback, 43000, key);
    CSendUtil* p = first.get();
    EXPECT_TRUE(m_Table.Insert(43000, first));
    EXPECT_EQ(first, nullptr);
    EXPECT_FALSE(m_Table.Insert(43000, second));
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(m_Table.Find(43000), p);
    EXPECT_EQ(m_Table.Count(), 1);
}

TEST_F(RelayTest, ManyToolsOpeningAndClosingWhileTheServerSends)
{
    for (int i = 1; i <= 4; ++i)
        m_Host.Allow(i);
    std::atomic<bool> stop{false};
    std::thread server([&] {
        const unsigned char bytes[] = {0x21, 1, 2, 3, 4, 5};
        CPackMes packet(6, bytes, 0);
        while (!stop) {
            for (int i = 1; i <= 4; ++i)
                m_Table.MngPack(i, packet);
            m_Table.ReNewSubscMsg();
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int round = 0; round < 5; ++round) {
        std::vector<FakeTool*> tools;
        for (int i = 1; i <= 4; ++i)
            tools.push_back(&ToolFor(i));
        for (FakeTool* t : tools)
            Close(*t);
        m_Tools.clear();
    }
    stop = true;
    server.join();
    m_Table.DeleteClose();
    EXPECT_EQ(m_Table.Count(), 0);
    EXPECT_TRUE(m_Host.Active().empty()) << [&] {
        std::string s;
        for (auto [c, on] : m_Host.Subsc())
            s += std::to_string(c) + (on ? "+ " : "- ");
        for (auto& l : m_Host.Log())
            s += "\n" + DBString(l).ToStr();
        return s;
    }();
}

}  // namespace
