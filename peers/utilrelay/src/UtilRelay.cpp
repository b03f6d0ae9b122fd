/*
 * Plays a relay with a model of a unit behind it, over the same link classes the tools use. Two
 * Receivers listen on one port and create a Tool for each new peer; the Tool unpacks what arrives
 * and passes unit messages to OnSendMsg, which asks m_Model for answers and returns them through
 * SendAnswer. A tick thread also sends what the model produces unasked to the tool that spoke
 * last. m_Mutex guards the tools, the statistics and that last tool, and m_Cond announces changes
 * to them.
 */
#include "UtilRelay.h"
#include "disp/ReceivDispTwin.h"

#include "bus/PackMes.h"
#include "disp/MesDisp.h"
#include "disp/PackDisp.h"
#include "disp/UtilRelay.h"

#include <chrono>
#include <cstring>

namespace {
// The stand-in keeps no log of its links.
CNullLinkSink g_Quiet;
}  // namespace

// The relay's end of the link to one peer. It has no listening socket of its own: Send goes out
// through the Receiver the peer reached, so answers come from the address and port the peer wrote
// to.
class CUtilRelay::Tool : public CSendDisp
{
public:
    Tool(CUtilRelay& relay, CReceivDisp& receiver, const in6_addr& address, int port)
        : CSendDisp(&relay.m_Pool, address, port, 1, nullptr), m_Relay(relay), m_Receiver(receiver)
    {
        SetSink(&g_Quiet);
        KeyContext(relay.m_Key);
    }
    // Stop runs while the overrides still exist; from the base destructor, virtual calls would no
    // longer reach them.
    ~Tool() override { Stop(); }

    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8* data, int length, const in6_addr& address, int port) override;
    void Disconnect(const in6_addr&, int) override { StopSendOnly(); }
    // Goes through every message in the pack. A SendMsg that does not parse into the 512-byte
    // buffer is dropped without being counted, and other types are ignored.
    void HandlingData(CPackDisp& pack) override
    {
        CMesDisp m;
        pack.BegGet();
        while (pack.GetMes(m)) {
            if (m.TypMes() == CMesDisp::mesCloseLink) {
                std::lock_guard lk(m_Relay.m_Mutex);
                ++m_Relay.m_Stats.closes;
                m_Relay.m_Cond.notify_all();
                continue;
            }
            if (m.TypMes() == CMesDisp::mesVoice) {
                m_Relay.OnVoice(*this, m);
                continue;
            }
            int destination = 0, count = 0;
            u8 kind = 0;
            unsigned char data[512];
            if (m.TypMes() == CMesDisp::mesSendMsg && m.Parse_SendMsg(destination, kind, count, data, sizeof data))
                m_Relay.OnSendMsg(*this, destination, kind, data, count);
        }
    }

private:
    CUtilRelay& m_Relay;
    CReceivDisp& m_Receiver;  // the one the tool reached: its answers leave from there
};

class CUtilRelay::Receiver : public CReceivDisp
{
public:
    explicit Receiver(CUtilRelay& relay) : CReceivDisp(&relay.m_Pool, false), m_Relay(relay) { SetSink(&g_Quiet); }
    ~Receiver() override { Stop(); }

    // Tools are looked up by port alone. While the relay is silent even a known peer gets null.
    CSendDisp* GetSendRemote(const in6_addr&, int port) override
    {
        if (m_Relay.m_Silent)
            return nullptr;
        std::lock_guard lk(m_Relay.m_Mutex);
        auto it = m_Relay.m_Tools.find(port);
        return it == m_Relay.m_Tools.end() ? nullptr : it->second.get();
    }
    CSendDisp* Connect(const in6_addr& address, int port, const unsigned char*, int) override
    {
        if (m_Relay.m_Silent)
            return nullptr;
        auto tool = std::make_unique<Tool>(m_Relay, *this, address, port);
        Tool* t = tool.get();
        // Started before it enters the map, so a tool found there by another thread is already
        // running.
        t->Start();
        std::lock_guard lk(m_Relay.m_Mutex);
        m_Relay.m_Tools[port] = std::move(tool);
        return t;
    }

private:
    CUtilRelay& m_Relay;
};

int CUtilRelay::Tool::Send(const u8* data, int length, const in6_addr& address, int port)
{
    return m_Receiver.Send(data, length, address, port);
}

CUtilRelay::CUtilRelay(std::shared_ptr<CUnitBusModel> model) : m_Model(std::move(model))
{
    MakeUtilRelayKey(m_Key);
    m_Receiver = std::make_unique<Receiver>(*this);
    m_Receiver4 = std::make_unique<Receiver>(*this);
}

CUtilRelay::~CUtilRelay()
{
    Stop();
    m_Pool.Stop();
}

void CUtilRelay::Start(int port)
{
    // ::1 and 127.0.0.1 on one port: a tool given "localhost" finds the relay either way.
    CReceivDispTwin::StartPair(*m_Receiver, *m_Receiver4, port);
    m_Running = true;
    m_Tick = std::thread([this] { TickLoop(); });
}

// The tick thread ends first because it uses m_Last, a bare pointer into m_Tools. The receivers
// follow, so that no new tool is added, and then the tools go.
void CUtilRelay::Stop()
{
    if (m_Running.exchange(false)) {
        m_Cond.notify_all();
        if (m_Tick.joinable())
            m_Tick.join();
    }
    m_Receiver->Stop();
    m_Receiver4->Stop();
    // Destroyed outside the lock: ~Tool stops the link, and its HandlingData takes m_Mutex itself.
    std::map<int, std::unique_ptr<Tool>> tools;
    {
        std::lock_guard lk(m_Mutex);
        tools.swap(m_Tools);
        m_Last = nullptr;
    }
    tools.clear();
}

int CUtilRelay::Port() const { return m_Receiver->BoundPort(); }

// The message is counted and its sender remembered before the packet is checked, so an invalid
// packet still shows in the statistics and still directs later pushes to this tool.
void CUtilRelay::OnSendMsg(Tool& tool, int destination, int kind, const unsigned char* data, int count)
{
    {
        std::lock_guard lk(m_Mutex);
        ++m_Stats.sendMsgs;
        m_Stats.destinations.push_back(destination);
        m_Stats.kinds.push_back(kind);
        m_Last = &tool;
        m_LastDestination = destination;
        m_Cond.notify_all();
    }
    CPackMes packet(count, data, 255);
    packet.UnPack();
    if (!packet.IsValid())
        return;
    CMes mes;
    packet.BegGet();
    while (packet.GetMes(mes)) {
        std::vector<CMes> answers;
        m_Model->Answer(mes, answers);
        // Each answer travels in a packet of its own, with the request's destination as its
        // source: a request to 3 is answered from 3.
        for (const CMes& a : answers)
            SendAnswer(tool, destination, a);
    }
}

// Call it without m_Mutex, which it takes at the end and which is not recursive. A message that
// does not fit its packet is neither sent nor counted.
void CUtilRelay::SendAnswer(Tool& tool, int source, const CMes& mes)
{
    CPackMes packet(mes.m_OrigSlot, mes.m_DestSlot, 255);
    if (!packet.AddMes(mes))
        return;
    CMesDisp m;
    if (!m.Create_Msg(source, packet.m_Len, packet.m_Buf))
        return;
    tool.SendMes(m);
    std::lock_guard lk(m_Mutex);
    ++m_Stats.msgsOut;
    m_Cond.notify_all();
}

// f runs with m_Mutex held, so it must not call anything that locks it again, such as SendAnswer
// or GetStats.
void CUtilRelay::EachTool(const std::function<void(CSendDisp&)>& f)
{
    std::lock_guard lk(m_Mutex);
    for (auto& [port, tool] : m_Tools)
        f(*tool);
}

void CUtilRelay::CloseAll()
{
    EachTool([](CSendDisp& tool) {
        CMesDisp m;
        m.Create_CloseLink();
        tool.SendMes(m);
    });
}

// Sends the packet bytes as given to every connected tool; unlike SendAnswer it leaves msgsOut
// unchanged.
void CUtilRelay::SendMsgFrom(int source, const std::vector<unsigned char>& packet)
{
    std::lock_guard lk(m_Mutex);
    for (auto& [port, tool] : m_Tools) {
        CMesDisp m;
        if (m.Create_Msg(source, static_cast<int>(packet.size()), packet.data()))
            tool->SendMes(m);
    }
}

void CUtilRelay::TickLoop()
{
    std::unique_lock lk(m_Mutex);
    while (m_Running) {
        // 50 ms is the longest wait, not a fixed period: every notify on m_Cond, such as one for a
        // received message, also wakes the loop.
        m_Cond.wait_for(lk, std::chrono::milliseconds(50));
        if (!m_Running)
            break;
        if (m_Last == nullptr || m_Silent)
            continue;
        Tool* tool = m_Last;
        const int destination = m_LastDestination;
        // The target is copied and the lock released because SendAnswer locks m_Mutex; it is taken
        // again for the next wait.
        lk.unlock();
        std::vector<CMes> pushes;
        m_Model->Tick(pushes);
        for (const CMes& p : pushes)
            SendAnswer(*tool, destination, p);
        lk.lock();
    }
}

CUtilRelay::Stats CUtilRelay::GetStats()
{
    std::lock_guard lk(m_Mutex);
    return m_Stats;
}

int CUtilRelay::Tools()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(m_Tools.size());
}

// pred is evaluated under m_Mutex, so it should look only at the Stats it is given and not call
// GetStats. The result is false if it still fails after ms milliseconds.
bool CUtilRelay::WaitStats(const std::function<bool(const Stats&)>& pred, int ms)
{
    std::unique_lock lk(m_Mutex);
    return m_Cond.wait_for(lk, std::chrono::milliseconds(ms), [&] { return pred(m_Stats); });
}
