// The node tool run in-process under Xvfb against the stand-in bus node on a pseudo-terminal:
// the adapter list, a search that finds the node and scans it, the device tree it shows, the
// slot menus, the tools started from them, the relay a started tool talks through, and
// screenshots in both languages.
#include "BrannikApp.h"
#include "BrannikRes.h"
#include "DeviceSilence.h"
#include "MainFrame.h"
#include "MmiNode.h"
#include "PanelDrv.h"
#include "ParamCEU.h"
#include "TreeDev.h"
#include "TreeRules.h"

#include "base/PoolThread.h"
#include "base/Utils.h"
#include "ui/WxText.h"
#include "disp/UtilRelay.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "support/Flood.h"
#include "support/TestHome.h"
#include "testsupport/ToolGuiTest.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <thread>

wxIMPLEMENT_APP_NO_MAIN(Application);

using namespace tooltest;
using namespace tavrtest;

namespace
{
[[maybe_unused]] ::testing::Environment* const g_Env = ::testing::AddGlobalTestEnvironment(new ToolkitEnv);

class BrannikGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteTestKeys(m_Home.Path());
        char tmpl[] = "/tmp/brannik-by-id-XXXXXX";
        m_Dir = ::mkdtemp(tmpl);
        ::setenv("TAVR_SERIAL_DIR", m_Dir.c_str(), 1);
        m_Node = std::make_unique<CMmiNode>(m_Dir, "usb-STM32_node-if00");
        m_Node->m_Node.AddSlot(0, 1).m_TypDev = 1;
        m_Node->m_Node.AddSlot(0, 2).m_TypDev = 39;
        m_Node->m_Node.AddSlot(5, 3).m_TypDev = 5;
        m_Node->m_Node.AddSlot(5, 4).m_TypDev = 44;
        m_Node->m_Node.AddSlot(12, 0).m_TypDev = 53;
        m_Node->Start();
        // An adapter that is not a node's, and a name the list leaves out.
        std::ofstream(m_Dir + "/usb-other-if00") << "";
    }
    void TearDown() override
    {
        if (m_Started)
            Stop();
        m_Node.reset();
        ::unsetenv("TAVR_SERIAL_DIR");
        std::filesystem::remove_all(m_Dir);
    }
    Application& App() { return wxGetApp(); }
    void Start(std::vector<std::string> args = {"Brannik"})
    {
        m_Args.Set(App(), std::move(args));
        g_StringENU = false;  // as a fresh process starts
        ASSERT_TRUE(App().OnInit());
        m_Started = true;
        Pump();
    }
    void Stop()
    {
        if (MainFrame* f = App().Frame())
            f->Destroy();
        Pump();
        App().OnExit();
        m_Started = false;
    }
    MainFrame* Frame() { return App().Frame(); }
    // Searches, and waits until the tree shows the node's units.
    // Started and connected, the scan's answers in: the sender of address 1 has its link.
    void ConnectedToNode1()
    {
        Start();
        Connect();
        Frame()->TryTick();
        m_Boxes.Clear();
        ASSERT_TRUE(App().Core().GetSender(1).window.LinkUp()) << "the scan's answers came from address 1";
    }

    void Connect()
    {
        wxCommandEvent click(wxEVT_BUTTON);
        Frame()->OnBtnFind(click);
        ASSERT_FALSE(Frame()->tryList.empty());
        // The adapters are tried at 9600 first: the node's answers come at any speed on a
        // pseudo-terminal, so the first adapter tried that is the node ends the search.
        while (!App().Core().m_DataReceived && !Frame()->tryList.empty())
        {
            Frame()->TryTick();
            PumpUntil([&] { return App().Core().m_DataReceived.load(); }, 1500);
        }
        ASSERT_TRUE(App().Core().m_DataReceived) << LogText("com") << LogText("bad") << m_Node->Frames();
        ASSERT_TRUE(PumpUntil([&] { return Labels().size() >= 7; }, 10000)) << Dump();
    }
    std::string LogText(const char* kind)
    {
        std::string all;
        for (auto& e : std::filesystem::directory_iterator(m_Home.Path() + "/TAVR/logs/Brannik/" + kind))
            all += ReadFile(e.path().string());
        return all;
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> out;
        CTreeDev* tree = Frame()->driverPage->m_Tree;
        std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId id) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId c = tree->GetFirstChild(id, cookie); c.IsOk(); c = tree->GetNextChild(id, cookie))
            {
                out.push_back(tree->GetItemText(c).utf8_string());
                walk(c);
            }
        };
        if (tree->GetRootItem().IsOk())
            walk(tree->GetRootItem());
        return out;
    }
    std::string Dump()
    {
        std::string s;
        for (auto& l : Labels())
            s += "[" + l + "]";
        return s;
    }
    CSlot* Slot(int unit, int slot)
    {
        std::lock_guard lk(App().Core().m_StructLock);
        return App().Core().Pult()->m_TabUM.FindBlok(unit, slot);
    }

    ScopedHome m_Home;
    // Adapters that are not nodes are reported in boxes while a search goes on.
    TavrMessageBoxScript m_Boxes;
    std::string m_Dir;
    std::unique_ptr<CMmiNode> m_Node;
    CommandLine m_Args;
    bool m_Started = false;
};

// A started tool's end of the relay: a Disp link keyed like every tool's, which sends bus
// packets as SendMsg and keeps the node's packets that come back as Msg.
class ToolEnd
{
public:
    class Recv : public CReceivDisp
    {
    public:
        Recv(BasePoolThread& pool, ToolEnd& t) : CReceivDisp(&pool, false), m_T(t) { SetSink(&m_Count); }
        ~Recv() override { Stop(); }
        CSendDisp* GetSendRemote(const in6_addr&, int port) override { return port == m_T.m_Port ? m_T.m_Send.get() : nullptr; }
        ToolEnd& m_T;

    private:
        // Counts every datagram that came; reports nothing.
        class Count final : public CNullLinkSink
        {
        public:
            explicit Count(ToolEnd& t) : m_T(t) {}
            void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override { ++m_T.m_Datagrams; }

        private:
            ToolEnd& m_T;
        };
        Count m_Count{m_T};
    };
    class Sender : public CSendDisp
    {
    public:
        Sender(BasePoolThread& pool, ToolEnd& t, int port) : CSendDisp(&pool, LocalHostIPv6(), port, 1, nullptr), m_T(t)
        {
            SetSink(&m_Quiet);
            unsigned char key[16];
            MakeUtilRelayKey(key);
            KeyContext(key);
        }
        ~Sender() override { Stop(); }
        void LogSend(const in6_addr&, int, const CPackDisp&) override {}
        void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
        int Send(const u8* data, int length, const in6_addr& a, int port) override
        {
            if (m_T.m_OnSend)
                m_T.m_OnSend(data, length);
            return m_T.m_Recv->CReceivDisp::Send(data, length, a, port);
        }
        void Disconnect(const in6_addr&, int) override { StopSendOnly(); }
        void HandlingData(CPackDisp& pack) override
        {
            CMesDisp mes;
            pack.BegGet();
            while (pack.GetMes(mes))
            {
                int value = 0, n = 0;
                u8 bytes[255];
                if (mes.TypMes() == CMesDisp::mesMsg && mes.Parse_Msg(value, n, bytes, 255))
                {
                    std::lock_guard lk(m_T.m_Mutex);
                    m_T.m_Packets.emplace_back(n, bytes, 255);
                }
            }
        }
        ToolEnd& m_T;
        CNullLinkSink m_Quiet;
    };

    ToolEnd(BasePoolThread& pool, int port) : m_Port(port)
    {
        m_Recv = std::make_unique<Recv>(pool, *this);
        m_Recv->m_BindAddr = LocalHostIPv6();
        m_Recv->m_Port = 0;
        m_Send = std::make_unique<Sender>(pool, *this, port);
        m_Recv->Start();
        m_Send->Start();
    }
    ~ToolEnd()
    {
        // The link closes while its receiver runs; the receiver stops before the link goes,
        // since the receiver's thread calls into the link.
        m_Send->Stop();
        m_Recv->Stop();
        m_Send.reset();
        m_Recv.reset();
    }
    bool Put(const CPackMes& packet)
    {
        CMesDisp mes;
        if (!mes.Create_SendMsg(0, 8, packet.m_Len, packet.m_Buf))
            return false;
        m_Send->SendMes(mes);
        return true;
    }
    void Close() { m_Send->Stop(); }
    int Count()
    {
        std::lock_guard lk(m_Mutex);
        return static_cast<int>(m_Packets.size());
    }

    int m_Port;
    // Every datagram that reached the tool's socket.
    std::atomic<int> m_Datagrams{0};
    // Sees every datagram the tool sends (set before it sends anything).
    std::function<void(const unsigned char* data, int length)> m_OnSend;
    std::unique_ptr<Recv> m_Recv;
    std::unique_ptr<Sender> m_Send;
    std::mutex m_Mutex;
    std::vector<CPackMes> m_Packets;
};
}  // namespace

TEST_F(BrannikGui, TheAdapterListShowsNodeAdaptersOnly)
{
    Start();
    std::vector<std::string> names;
    for (unsigned i = 0; i < Frame()->portCombo->GetCount(); ++i)
        names.push_back(Frame()->portCombo->GetString(i).utf8_string());
    EXPECT_EQ(names, std::vector<std::string>{"usb-STM32_node-if00"});
    EXPECT_EQ(MainFrame::AllSerialEntries().size(), 2u);
    // A search tries every entry at 9600 first, then 19200, then 38400.
    const auto list = MainFrame::SearchList({"a", "b"});
    ASSERT_EQ(list.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list[static_cast<size_t>(5 - i)].second, i / 2) << "try " << i;
    EXPECT_FALSE(Frame()->scanButton->IsEnabled());
    EXPECT_EQ(Frame()->GetTitle(), wxString::FromUTF8("Настройка узловых устройств"));
}

TEST_F(BrannikGui, ASearchFindsTheNodeAndTheTreeShowsItsUnitsAndSlots)
{
    Start();
    Connect();
    const std::vector<std::string> want = {
        "УМ   0", "слот  1->КЛШ", "слот  2->ZIV-E (Ethernet)", "УМ   5", "слот  3->КЛШ", "УМ  12", "слот  0->ZIV-T (ТфОП/GSM)"};
    std::vector<std::string> got = Labels();
    for (auto& l : got)
        l = l.substr(0, l.find(" (от"));
    EXPECT_EQ(got.size(), want.size()) << Dump();
    for (auto& w : want)
        EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << w << " in " << Dump();
    // The next tick ends the search; the port stays open at the answering adapter.
    Frame()->TryTick();
    EXPECT_TRUE(Frame()->tryList.empty());
    EXPECT_TRUE(App().Core().m_Port.IsRunning());
    EXPECT_TRUE(Frame()->scanButton->IsEnabled());
    EXPECT_FALSE(Frame()->searchButton->IsEnabled());
    EXPECT_EQ(Frame()->portCombo->GetValue(), "usb-STM32_node-if00");
    // The slot kinds follow the device codes the node reported.
    ASSERT_NE(Slot(5, 4), nullptr);
    EXPECT_EQ(Slot(5, 4)->m_TypSlot, CSlot::slotCEU);
    EXPECT_EQ(Slot(0, 2)->m_TypSlot, CSlot::slotVUVEth);

    // Disconnecting empties the tree and frees the lists again.
    wxCommandEvent click(wxEVT_BUTTON);
    Frame()->OnBtnConnect(click);
    ASSERT_TRUE(PumpUntil([&] { return Labels().empty(); }, 3000));
    EXPECT_FALSE(App().Core().m_Port.IsRunning());
    EXPECT_TRUE(Frame()->portCombo->IsEnabled());
    EXPECT_TRUE(Frame()->searchButton->IsEnabled());
}

// A bus whose node says nothing: a connect and a search each end with one word that names
// the adapters asked and what to check, not with an empty tree and no word; the Port field
// names the adapter in use even when its list does not show it.
TEST_F(BrannikGui, WhenNoNodeAnswersTheConnectAndTheSearchSaySo)
{
    m_Node->m_Mute = true;
    Start();
    for (bool search : {false, true}) {
        SCOPED_TRACE(search ? "search" : "connect");
        m_Boxes.Clear();
        wxCommandEvent click(wxEVT_BUTTON);
        if (search) {
            Frame()->OnBtnFind(click);
        } else {
            Frame()->portCombo->SetValue(wxS("usb-STM32_node-if00"));
            Frame()->OnBtnConnect(click);
        }
        for (int i = 0; i < 20 && Frame()->trying; ++i)
            Frame()->TryTick();
        ASSERT_FALSE(Frame()->trying);
        EXPECT_FALSE(App().Core().m_DataReceived.load());
        const wxString want = wxString::Format(_W_(IDS_NO_NODE), wxS("usb-STM32_node-if00"));
        EXPECT_EQ(Frame()->noNodeText, want);
        ASSERT_GE(m_Boxes.Count(), 1u);
        EXPECT_EQ(m_Boxes.LastText(), want);
        EXPECT_EQ(Frame()->portCombo->GetValue(), "usb-STM32_node-if00");
        // Told once: later ticks of the stopped search say nothing more.
        const size_t boxes = m_Boxes.Count();
        Frame()->TryTick();
        EXPECT_EQ(m_Boxes.Count(), boxes);
        if (App().Core().m_Port.IsRunning())
            Frame()->OnBtnConnect(click);  // disconnects
        else
            Frame()->UpdateBtnState(false);
        ASSERT_FALSE(App().Core().m_Port.IsRunning());
    }
    // A node that answers is no case for the word.
    m_Node->m_Mute = false;
    m_Boxes.Clear();
    Connect();
    Frame()->TryTick();
    EXPECT_TRUE(Frame()->noNodeText.empty());
}

// A node that stops answering after the connect is named on screen in the shared words, with
// what to check: once per loss however many packets it lets drop, gone once it is heard again.
TEST_F(BrannikGui, ANodeThatFallsSilentIsNamedOnScreenUntilItIsHeardAgain)
{
    ASSERT_NO_FATAL_FAILURE(ConnectedToNode1());
    SendSlot& slot = App().Core().GetSender(1);
    // An address-only packet with an ident: the node acknowledges it unless muted.
    auto put = [&] {
        CPackMes p(8, 1, 0);
        PackMMI packet(p, true);
        ASSERT_TRUE(slot.window.Put(packet));
    };
    auto drop = [&] {
        put();
        for (int t = 0; t < 41 && slot.window.InFlight() > 0; ++t)
            slot.window.Tick();
        ASSERT_EQ(slot.window.InFlight(), 0);
    };
    m_Node->m_Mute = true;
    const wxString lost = toWxString(devsilence::Node(1, "usb-STM32_node-if00"));
    ASSERT_NE(lost.Find(wxS("usb-STM32_node-if00")), wxNOT_FOUND) << lost;
    for (int i = 0; i < 22; ++i)
        drop();
    ASSERT_TRUE(PumpUntil([&] { return Frame()->silenceLine->IsShown(); }, 3000));
    // (wrapped to the window's width)
    wxString shown = Frame()->silenceLine->GetLabel();
    shown.Replace(wxS("\n"), wxS(" "));
    EXPECT_EQ(shown, lost);
    EXPECT_EQ(m_Boxes.Count(), 0u) << "a line, not a box per packet";
    const std::string bad = LogText("bad");
    const std::string words = lost.utf8_string();
    std::size_t told = 0;
    for (std::size_t at = bad.find(words); at != std::string::npos; at = bad.find(words, at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << bad;
    // Heard again: the line goes.
    m_Node->m_Mute = false;
    put();
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->silenceLine->IsShown(); }, 5000)) << LogText("com");
    EXPECT_TRUE(Frame()->silentNodes.empty());
}

// A node that falls silent while nothing is asked of it (the engineer reading its tree) is
// asked once the window's give-up has passed, named on the silence line past the horizon,
// logged once, and the line goes when it is heard again. Nothing was asked, so nothing was
// shown: the tree stood as if the node were there.
TEST_F(BrannikGui, ANodeSilentWhileIdleIsNamedUntilItIsHeardAgain)
{
    ASSERT_NO_FATAL_FAILURE(ConnectedToNode1());
    SendSlot& slot = App().Core().GetSender(1);
    // The watch's ticks are the test's own.
    ASSERT_TRUE(Frame()->watchTimer.IsRunning());
    Frame()->watchTimer.Stop();
    const auto t0 = std::chrono::steady_clock::now();
    const auto ms = [&](int n) { return t0 + std::chrono::milliseconds(n); };
    Frame()->WatchNodes(t0);
    m_Node->m_Mute = true;

    Frame()->WatchNodes(ms(devsilence::s_WindowGiveUpMs - 1000));
    EXPECT_EQ(slot.window.InFlight(), 0) << "nothing asked before the give-up";
    Frame()->WatchNodes(ms(devsilence::s_WindowGiveUpMs + 2000));
    // The ask goes out on the sender's own procedure.
    EXPECT_TRUE(PumpUntil([&] { return slot.window.InFlight() == 1; }, 5000)) << "the node is asked";
    EXPECT_FALSE(Frame()->silenceLine->IsShown());
    Frame()->WatchNodes(ms(devsilence::s_HorizonMs + 5000));
    ASSERT_TRUE(PumpUntil([&] { return Frame()->silenceLine->IsShown(); }, 3000));
    // Every node the scan heard is silent on the muted line, each named once, in the order of
    // their numbers.
    std::vector<std::string> told;
    wxString lost;
    for (const auto& [address, sender] : App().Core().m_Senders)
        if (sender->window.HeardAt() != std::chrono::steady_clock::time_point{})
        {
            told.push_back(toWxString(devsilence::Node(address, "usb-STM32_node-if00")).utf8_string());
            lost += (lost.empty() ? wxString() : wxString(wxS(" "))) + wxString::FromUTF8(told.back());
        }
    ASSERT_FALSE(told.empty());
    ASSERT_TRUE(PumpUntil([&] {
        wxString shown = Frame()->silenceLine->GetLabel();
        shown.Replace(wxS("\n"), wxS(" "));
        return shown == lost;
    }, 3000)) << Frame()->silenceLine->GetLabel();
    EXPECT_EQ(m_Boxes.Count(), 0u) << "a line, not a box";
    // The log's writer has its own thread; a line the same run has logged already (another
    // test's node 1) goes through the repeat filter.
    ASSERT_TRUE(PumpUntil([&] {
        const std::string log = LogText("bad");
        return std::any_of(told.begin(), told.end(), [&](const std::string& w) { return log.find(w) != std::string::npos; });
    }, 5000)) << LogText("bad");
    const std::string bad = LogText("bad");
    for (const std::string& words : told)
        EXPECT_EQ(bad.find(words), bad.rfind(words)) << "one line for the span";

    // Heard again at the next ask: the line goes.
    m_Node->m_Mute = false;
    Frame()->WatchNodes(ms(2 * devsilence::s_HorizonMs + 6000));
    ASSERT_TRUE(PumpUntil([&] { return !Frame()->silenceLine->IsShown(); }, 5000)) << LogText("com");
    EXPECT_TRUE(Frame()->silentNodes.empty());
}

// The adapter's lines with a latch: while armed, a frame that a sender's procedure writes
// waits at the line until the test opens it, as a refusing adapter holds it. One written from
// the window thread is noted (with whether the structure was locked meanwhile) and goes on,
// so that the test fails rather than hangs; a watchdog opens the latch for the same reason.
class LatchedLines : public CMMILines
{
public:
    LatchedLines(std::recursive_mutex& structure, std::thread::id window) : m_Structure(structure), m_Window(window) {}
    ~LatchedLines() override { Open(); }
    // The port's lines replaced before it opens (the window thread is the caller's).
    static LatchedLines& Install(CBrannikCore& core)
    {
        auto owned = std::make_unique<LatchedLines>(core.m_StructLock, std::this_thread::get_id());
        LatchedLines& lines = *owned;
        core.m_Port.m_Lines = std::move(owned);
        return lines;
    }
    // Another thread takes the structure lock, as the dispatcher does for each message.
    static bool StructureTaken(CBrannikCore& core)
    {
        std::atomic<bool> taken{false};
        std::thread([&] {
            std::lock_guard lk(core.m_StructLock);
            taken = true;
        }).join();
        return taken;
    }
    void ClrDTR(int fd) override
    {
        if (m_Armed)
        {
            if (std::this_thread::get_id() == m_Window)
            {
                bool locked = true;
                std::thread([&] {
                    if (m_Structure.try_lock())
                    {
                        locked = false;
                        m_Structure.unlock();
                    }
                }).join();
                std::lock_guard lk(m_Lock);
                m_OnWindow = true;
                m_LockedOnWindow = m_LockedOnWindow || locked;
            }
            else
            {
                std::unique_lock lk(m_Lock);
                ++m_Held;
                m_Cond.notify_all();
                m_Cond.wait(lk, [&] { return m_Opened; });
            }
        }
        CMMILines::ClrDTR(fd);
    }
    void Arm()
    {
        m_Armed = true;
        m_Watchdog = std::thread([this] {
            std::unique_lock lk(m_Lock);
            if (!m_Cond.wait_for(lk, std::chrono::seconds(20), [&] { return m_Opened; }))
            {
                m_ByWatchdog = true;
                m_Opened = true;
                m_Cond.notify_all();
            }
        });
    }
    void Open()
    {
        {
            std::lock_guard lk(m_Lock);
            m_Opened = true;
            m_Armed = false;
        }
        m_Cond.notify_all();
        if (m_Watchdog.joinable())
            m_Watchdog.join();
    }
    // Waits until a sender's procedure is held at the line (the watchdog ends the wait too).
    bool WaitHeld()
    {
        std::unique_lock lk(m_Lock);
        m_Cond.wait(lk, [&] { return m_Held > 0 || m_Opened; });
        return m_Held > 0 && !m_Opened;
    }
    bool Opened()
    {
        std::lock_guard lk(m_Lock);
        return m_Opened;
    }

    std::atomic<bool> m_Armed{false};
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    int m_Held = 0;
    bool m_Opened = false;
    bool m_ByWatchdog = false;
    bool m_OnWindow = false;
    bool m_LockedOnWindow = false;

private:
    std::recursive_mutex& m_Structure;
    const std::thread::id m_Window;
    std::thread m_Watchdog;
};

// The watch asks a silent node through the node's sender: the window thread's tick returns
// while the ask still waits at the line (the latch shut), the structure lock stays free for
// the dispatcher meanwhile, and a later tick that finds the node lost does not wait for the
// ask in flight either. Once the line is free the ask goes out.
TEST_F(BrannikGui, TheWatchAsksASilentNodeWithoutHoldingTheWindowOrTheStructure)
{
    Start();
    CBrannikCore& core = App().Core();
    LatchedLines& lines = LatchedLines::Install(core);
    ASSERT_NO_FATAL_FAILURE(Connect());
    Frame()->TryTick();
    m_Boxes.Clear();
    SendSlot& slot = core.GetSender(1);
    ASSERT_TRUE(slot.window.LinkUp());
    Frame()->watchTimer.Stop();
    const auto t0 = std::chrono::steady_clock::now();
    const auto ms = [&](int n) { return t0 + std::chrono::milliseconds(n); };
    Frame()->WatchNodes(t0);
    m_Node->m_Mute = true;
    // Whatever the scan left to send has gone: the next frame on the line is an ask.
    ASSERT_TRUE(PumpUntil([&] { return slot.window.InFlight() == 0 && slot.Queued() == 0; }, 5000));

    lines.Arm();
    Frame()->WatchNodes(ms(devsilence::s_WindowGiveUpMs + 2000));
    EXPECT_FALSE(lines.Opened()) << "the tick returned before the ask's wait for the line could end";
    EXPECT_FALSE(lines.m_OnWindow) << "the ask waited for the line on the window thread";
    EXPECT_FALSE(lines.m_LockedOnWindow) << "and with the structure locked";
    ASSERT_TRUE(lines.WaitHeld()) << "a sender's procedure waits at the line";

    // The dispatcher takes the structure lock while the ask waits.
    EXPECT_TRUE(LatchedLines::StructureTaken(core));

    // Past the horizon, the ask still held: the node is told lost and nothing waits for the
    // window's lock the held ask keeps.
    Frame()->WatchNodes(ms(devsilence::s_HorizonMs + 5000));
    EXPECT_FALSE(lines.Opened()) << "the tick returned while the ask was in flight";
    EXPECT_FALSE(lines.m_OnWindow);

    lines.Open();
    EXPECT_FALSE(lines.m_ByWatchdog);
    EXPECT_TRUE(PumpUntil([&] { return slot.window.InFlight() == 1; }, 5000)) << "the ask went out";
    EXPECT_TRUE(PumpUntil([&] { return Frame()->silenceLine->IsShown(); }, 5000));
    EXPECT_EQ(m_Boxes.Count(), 0u);
}

// The scan a connect sends at the try timer's tick waits for the line on the scan sender's
// procedure: the tick returns with the line still held, the structure free, and the connect
// completes once the line is let go.
TEST_F(BrannikGui, TheScanWaitsForTheLineOffTheWindowThread)
{
    Start();
    CBrannikCore& core = App().Core();
    LatchedLines& lines = LatchedLines::Install(core);
    lines.Arm();
    Frame()->tryList.assign(1, {"usb-STM32_node-if00", 0});
    Frame()->TryTick();
    EXPECT_FALSE(lines.Opened()) << "the tick returned before the scan's wait for the line could end";
    EXPECT_FALSE(lines.m_OnWindow) << "the scan waited for the line on the window thread";
    ASSERT_TRUE(lines.WaitHeld());
    EXPECT_TRUE(LatchedLines::StructureTaken(core));
    lines.Open();
    EXPECT_FALSE(lines.m_ByWatchdog);
    EXPECT_TRUE(PumpUntil([&] { return core.m_DataReceived.load(); }, 5000)) << m_Node->Frames();
}

TEST_F(BrannikGui, ToolsStartWithTheSlotAndTheRelayAndNeverThroughAShell)
{
    Start({"Brannik", "enu"});
    Connect();
    std::vector<CToolCmd> started;
    App().m_Spawn = [&](const CToolCmd& cmd) {
        started.push_back(cmd);
        return 0;
    };
    CTreeDev* tree = Frame()->driverPage->m_Tree;
    tree->Command(IDS_TEST_BATTERY, Slot(5, 3));
    tree->Command(IDS_LOAD_IAP, Slot(0, 2));
    ASSERT_EQ(started.size(), 2u) << App().m_StartText;
    const int port = App().Core().m_Relay.Port();
    EXPECT_EQ(started[0].Argv(), (std::vector<std::string>{"Ambrel", "enu", "-n0", "-u5", "-s3",
                                                           "-p" + std::to_string(port), "-q::1"}));
    EXPECT_EQ(started[1].program, "Idrell");

    // A tool that cannot be started is said, not silently lost.
    TavrMessageBoxScript boxes;
    App().m_Spawn = [](const CToolCmd&) { return ENOENT; };
    tree->Command(IDS_LOAD_NVRAM, Slot(0, 2));
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.LastText().Find("Sorvane"), wxNOT_FOUND);
    tree->Command(IDS_LINK_GSM, Slot(12, 0));
    EXPECT_EQ(boxes.LastText(), "Not implemented") << App().m_StartText << " english " << g_StringENU;
}

TEST_F(BrannikGui, TheSlotPanelsOpenRegisteredForTheNodesAnswers)
{
    Start({"Brannik", "enu"});
    Connect();
    struct Case
    {
        int id;
        int unit, slot;
        const char* shot;
    };
    for (const Case& c : {Case{IDS_PARAM_CLB, 5, 3, "brannik-panel-clb-en"}, Case{IDS_PAR_SLOT, 0, 1, nullptr},
                          Case{IDS_LINK_ADR, 0, 2, nullptr}, Case{IDS_PARAM_CEU, 5, 4, nullptr}})
    {
        SCOPED_TRACE(c.id);
        wxDialog* seen = nullptr;
        bool registered = false;
        App().CallAfter([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal())
                    seen = d;
            if (!seen)
                return;
            CPackMes probe;
            App().Core().MngPack(probe);
            registered = App().Core().m_Disp.Get(App().Core().Pult(), probe);
            PumpFor(500);  // the panel's first requests and the node's answers
            if (c.shot)
                Screenshot(seen, c.shot);
            seen->EndModal(wxID_CANCEL);
        });
        Frame()->driverPage->m_Tree->Command(c.id, Slot(c.unit, c.slot));
        EXPECT_NE(seen, nullptr) << "a panel was shown";
        EXPECT_TRUE(registered);
        // Closed: no more packets are queued for it.
        CPackMes p;
        while (App().Core().m_Disp.Get(App().Core().Pult(), p))
        {
        }
        App().Core().MngPack(p);
        EXPECT_FALSE(App().Core().m_Disp.Get(App().Core().Pult(), p));
    }
}

// The node's reports are taken on the serial reader's thread under the structure lock, and
// the answers a save waits for come the same way: the panel must not hold the lock while it
// waits. Here a state report arrives between the write and its confirmation.
TEST_F(BrannikGui, APanelsSaveIsConfirmedWhileTheNodeKeepsReporting)
{
    Start({"Brannik", "enu"});
    Connect();
    bool shown = false, wrote = false, restarted = false;
    std::vector<TavrMessageBoxCall> boxes;
    App().CallAfter([&] {
        CParamCEU* d = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* p = dynamic_cast<CParamCEU*>(w); p && p->IsModal())
                d = p;
        if (!d)
            return;
        shown = true;
        if (PumpUntil([&] { return d->m_Save->IsEnabled(); }, 10000))
        {
            // From here on the test answers for the controller.
            {
                std::lock_guard lk(m_Node->m_Mutex);
                m_Node->m_Node.FindSlot(5, 4)->m_Silent = true;
            }
            std::thread node([&] {
                CMes write;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!wrote && std::chrono::steady_clock::now() < until)
                {
                    {
                        std::lock_guard lk(m_Node->m_Mutex);
                        for (const CMes& m : m_Node->m_Node.m_Received)
                            if (m.m_Typ == CMes::mesNVRAMAsk && m.m_DestUM == 5 && m.m_DestSlot == 4 &&
                                m.m_Len >= 10 && (m.m_Mes[6] & 63) == 8)
                            {
                                write = m;
                                wrote = true;
                            }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                if (!wrote)
                    return;
                const unsigned char sost[5] = {0, 0, 0, 0, 0};
                m_Node->SendState(5, 4, sost);
                const unsigned char word[4] = {8, write.m_Mes[7], write.m_Mes[8], write.m_Mes[9]};
                CPackMes answer(4, 8, 0);
                answer.AddMes(CMes(0, 8, 5, 4, CMes::mesNVRAMWord, word, 4));
                m_Node->WritePacket(answer);
            });
            m_Boxes.Answer(wxYES);
            d->m_UMText->ChangeValue("6");
            d->m_SlotText->ChangeValue("3");
            wxCommandEvent click(wxEVT_BUTTON);
            d->OnBnClickedCeuSave(click);
            node.join();
            restarted = PumpUntil(
                [&] {
                    std::lock_guard lk(m_Node->m_Mutex);
                    for (const CMes& m : m_Node->m_Node.m_Received)
                        if (m.m_Typ == CMes::mesRestart && m.m_DestUM == 5 && m.m_DestSlot == 4)
                            return true;
                    return false;
                },
                10000);
        }
        boxes = m_Boxes.Calls();
        d->EndModal(wxID_CANCEL);
    });
    Frame()->driverPage->m_Tree->Command(IDS_PARAM_CEU, Slot(5, 4));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(wrote) << "the new address was written";
    wxString texts;
    for (const TavrMessageBoxCall& b : boxes)
        texts += "[" + b.text + "]";
    EXPECT_EQ(boxes.size(), 1u) << "only the question, no unconfirmed write: " << texts;
    EXPECT_TRUE(restarted) << "the confirmed write is followed by the restart";
}

TEST_F(BrannikGui, AStartedToolReachesTheNodeThroughTheRelay)
{
    Start();
    Connect();
    BasePoolThread pool("tool");
    ToolEnd tool(pool, App().Core().m_Relay.Port());
    // A state poll of slot 3 of unit 5, as a tool sends it.
    CPackMes req(8, 3, 8);
    req.AddMes(CMes(5, 3, 0, 8, CMes::mesStatePoll, static_cast<unsigned char>(0)));
    req.CalcCrc();
    ASSERT_TRUE(tool.Put(req));
    ASSERT_TRUE(PumpUntil([&] { return tool.Count() > 0; }, 10000)) << LogText("bad") << LogText("disp") << LogText("com");
    bool polled = false;
    {
        std::lock_guard lk(m_Node->m_Mutex);
        for (const CMes& m : m_Node->m_Node.m_Received)
            polled = polled || (m.m_Typ == CMes::mesStatePoll && m.m_DestUM == 5 && m.m_DestSlot == 3 &&
                                m.m_OrigUM == 0 && m.m_OrigSlot == 8);
    }
    EXPECT_TRUE(polled) << "the request leaves with the node tool's own address";
    EXPECT_EQ(App().Core().m_Links.Count(), 1);
    tool.Close();
    ASSERT_TRUE(PumpUntil([&] { return App().Core().m_Links.Count() == 0; }, 5000));
}

// Once its exit has begun the node tool tells each tool still linked that the relay closes,
// and sends nothing else. A tool that closed its link earlier is never written to again: it
// used to get a close of its own when its link was cleared away, and at the exit one more,
// sent through the relay's socket after that was closed.
TEST_F(BrannikGui, ItsExitClosesTheOpenLinksAndSendsNothingElse)
{
    Start();
    BasePoolThread pool("tools");
    const int port = App().Core().m_Relay.Port();
    CPackMes req(8, 3, 8);
    req.AddMes(CMes(5, 3, 0, 8, CMes::mesStatePoll, static_cast<unsigned char>(0)));
    req.CalcCrc();
    ToolEnd gone(pool, port), open(pool, port);
    ASSERT_TRUE(gone.Put(req));
    ASSERT_TRUE(open.Put(req));
    ASSERT_TRUE(PumpUntil([&] { return App().Core().m_Links.Count() == 2; }, 5000)) << LogText("bad");
    gone.Close();
    ASSERT_TRUE(PumpUntil([&] { return App().Core().m_Links.Count() == 1; }, 5000));
    PumpFor(300);
    const int goneHad = gone.m_Datagrams;
    // Another tool comes and goes: clearing its link away clears the closed one too.
    ASSERT_TRUE(open.Put(req));
    {
        ToolEnd later(pool, port);
        ASSERT_TRUE(later.Put(req));
        ASSERT_TRUE(PumpUntil([&] { return App().Core().m_Links.Count() == 2; }, 5000));
        later.Close();
        ASSERT_TRUE(PumpUntil([&] { return App().Core().m_Links.Count() == 1; }, 5000));
    }
    PumpFor(300);
    EXPECT_EQ(gone.m_Datagrams, goneHad);
    const int openHad = open.m_Datagrams;
    Stop();
    EXPECT_TRUE(PumpUntil([&] { return open.m_Datagrams > openHad; }, 3000)) << "the open link is closed";
    PumpFor(300);
    EXPECT_EQ(gone.m_Datagrams, goneHad);
    const std::string log = LogText("bad");
    const size_t exit = log.find("Brannik exit");
    ASSERT_NE(exit, std::string::npos) << log;
    EXPECT_EQ(log.find("sendto", exit), std::string::npos) << log.substr(exit);
}

// A flood at the relay's port: 20,000 datagrams of empty ones, garbage, oversized ones,
// replays of a tool's real datagrams and a foreign socket's. The window thread runs
// meanwhile, so a box any thread asks for is met by the script. No box is asked for, a
// tool's request still reaches the node, and the error log and the memory stay bounded.
TEST_F(BrannikGui, AFloodAtTheRelayOpensNoBoxAndAToolStillReachesTheNode)
{
    Start();
    Connect();
    BasePoolThread pool("tool");
    std::mutex sentMutex;
    std::vector<std::vector<std::uint8_t>> sent;
    ToolEnd tool(pool, App().Core().m_Relay.Port());
    tool.m_OnSend = [&](const unsigned char* data, int length) {
        std::lock_guard lk(sentMutex);
        sent.emplace_back(data, data + length);
    };
    auto poll = [&] {
        CPackMes req(8, 3, 8);
        req.AddMes(CMes(5, 3, 0, 8, CMes::mesStatePoll, static_cast<unsigned char>(0)));
        req.CalcCrc();
        return tool.Put(req);
    };
    ASSERT_TRUE(poll());
    ASSERT_TRUE(PumpUntil([&] { return tool.Count() > 0; }, 10000)) << LogText("bad");

    const size_t boxesBefore = m_Boxes.Count();
    tavrtest::FloodRun floods(BrannikLogDir("bad"));
    tavrtest::Flood::Plan plan;
    {
        std::lock_guard lk(sentMutex);
        plan.replay = sent;
    }
    plan.every1000 = [](int) { PumpFor(1); };
    floods.Send(App().Core().m_Relay.Port(), plan);
    PumpFor(300);

    // A failure of the relay's socket on its own thread is a line of the log, not a box.
    std::thread([&] { App().Core().m_Relay.Sink().BadPutErr(L"relay socket test failure", EBADF); }).join();
    EXPECT_TRUE(PumpUntil([&] { return LogText("bad").find("relay socket test failure: 9 - ") != std::string::npos; },
                          5000));

    // The tool's next request still reaches the node and its answer comes back.
    const int answers = tool.Count();
    ASSERT_TRUE(poll());
    EXPECT_TRUE(PumpUntil([&] { return tool.Count() > answers; }, 10000)) << LogText("bad");
    PumpFor(100);

    std::printf("%s; %d links\n", floods.Line("relay flood").c_str(), App().Core().m_Links.Count());
    EXPECT_EQ(m_Boxes.Count(), boxesBefore) << m_Boxes.LastText();
    EXPECT_LT(floods.LogGrowth(), 64u * 1024) << LogText("bad");
    EXPECT_LT(floods.MemoryGrowthKiB(), 64L * 1024);
    tool.Close();
}

TEST_F(BrannikGui, ScreenshotsInBothLanguages)
{
    for (bool english : {false, true})
    {
        Start(english ? std::vector<std::string>{"Brannik", "enu"} : std::vector<std::string>{"Brannik"});
        Connect();
        Frame()->SetSize(wxSize(520, 520));
        PumpFor(200);
        Screenshot(Frame(), std::string("brannik-") + (english ? "en" : "ru"));
        // A node fallen silent: its line under the buttons.
        Frame()->NodeSilence(1, true, toWxString(devsilence::Node(1, "usb-STM32_node-if00")));
        PumpFor(200);
        Screenshot(Frame(), std::string("brannik-silent-") + (english ? "en" : "ru"));
        Stop();
        g_StringENU = false;
    }
}
