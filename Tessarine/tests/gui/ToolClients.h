// Service tools for the relay tests: a V7 tool (its own receiver and link, as Sorvane or
// Pellick would open them) and a Disp tool (as the parameter editor would), each on its own
// loopback socket, keeping what they receive.
#pragma once

#include "base/PoolThread.h"
#include "bus/PackMes.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "disp/UtilRelay.h"
#include "v7/CloseLinks.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <mutex>
#include <vector>

namespace tessgui {

class ToolV7
{
public:
    class Link : public CSendV7
    {
    public:
        Link(BasePoolThread* pool, ToolV7& tool) : CSendV7(pool), m_Tool(tool) { SetSink(&m_Quiet); }
        ~Link() override { StopOnly(); }
        void IsNoLink() override {}
        CReceivV7* GetReceiv() override { return &m_Tool.m_Recv; }
        ToolV7& m_Tool;
        CNullLinkSink m_Quiet;
    };
    class Recv : public CReceivV7
    {
    public:
        Recv(BasePoolThread* pool, ToolV7& tool) : CReceivV7(pool), m_Tool(tool) { SetSink(&m_Quiet); }
        ~Recv() override { Stop(); }
        void HandlingData(const CPackV7& pack, const CSendV7*) override
        {
            std::lock_guard lk(m_Tool.m_Mutex);
            m_Tool.m_Got.push_back(pack);
        }
        CSendV7* GetSend(const CIdentV7& node) override { return node == m_Tool.m_Link.m_Ident ? &m_Tool.m_Link : nullptr; }
        ToolV7& m_Tool;
        CNullLinkSink m_Quiet;
    };

    // A tool that reaches `unitNode` through the relay at address:port with the relay's key.
    ToolV7(const CKeySys& key, const in6_addr& relay, int port, int unitNode)
        : m_Pool("tool"), m_Link(&m_Pool, *this), m_Recv(&m_Pool, *this)
    {
        m_Recv.m_Key = key;
        m_Recv.m_Ident.SetUnique();
        m_Recv.m_BindAddr = in6addr_any;
        m_Link.m_Ident = CIdentV7(unitNode, 0);
        m_Link.m_AddrLU = relay;
        m_Link.m_PortLU = port;
        m_Recv.Start();
        m_Link.Start();
    }
    ~ToolV7()
    {
        m_Link.Stop();
        m_Recv.Stop();
        m_Pool.Stop();
    }

    // A read ask of the unit's memory through the tool's window.
    void AskRead(int offset, int count)
    {
        CPackV7 p(m_Recv.m_Ident, m_Link.m_Ident);
        const unsigned char d[4] = {static_cast<unsigned char>(offset & 0xFF), static_cast<unsigned char>(offset >> 8),
                                    static_cast<unsigned char>(count), 0};
        p.SetAsk(CPackV7::typAskCmd, 1, CPackV7::dirToLU, d, 4);
        m_Link.Put(p);
    }
    // The tool leaves as the service tools do: the two close-link packets, then its link stops.
    void Leave()
    {
        SendCloseLinks(m_Link, m_Recv.m_Ident, m_Link.m_Ident);
        m_Link.StopOnly();
    }
    // The close-link packets the tool got.
    std::vector<CPackV7> Closes()
    {
        std::lock_guard lk(m_Mutex);
        std::vector<CPackV7> closes;
        for (const CPackV7& p : m_Got)
            if (p.IsCloseLink())
                closes.push_back(p);
        return closes;
    }
    // The data bytes of the first read answer for `offset`, empty while none came.
    std::vector<unsigned char> ReadAnswer(int offset)
    {
        std::lock_guard lk(m_Mutex);
        for (const CPackV7& p : m_Got)
        {
            const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
            const int n = p.Len() - CPackV7::s_Header - 1;
            if (p.Class() == CPackV7::classData && p.Type() == 3 && p.Ask() == 1 && p.Dir() == 0 && n >= 4 &&
                (d[0] | (d[1] << 8)) == offset)
                return std::vector<unsigned char>(d + 4, d + n);
        }
        return {};
    }
    CIdentV7 Ident() const { return m_Recv.m_Ident; }
    std::vector<CPackV7> Got()
    {
        std::lock_guard lk(m_Mutex);
        return m_Got;
    }

    BasePoolThread m_Pool;
    Link m_Link;
    Recv m_Recv;
    std::mutex m_Mutex;
    std::vector<CPackV7> m_Got;
};

class ToolDisp : public CSendDisp
{
public:
    class Recv : public CReceivDisp
    {
    public:
        Recv(BasePoolThread* pool, ToolDisp& tool) : CReceivDisp(pool, false), m_Tool(tool) { SetSink(&m_Quiet); }
        ~Recv() override { Stop(); }
        CSendDisp* GetSendRemote(const in6_addr&, int) override { return &m_Tool; }
        ToolDisp& m_Tool;
        CNullLinkSink m_Quiet;
    };

    ToolDisp(BasePoolThread* pool, int relayPort)
        : CSendDisp(pool, in6addr_loopback, relayPort, 1, nullptr), m_Recv(pool, *this)
    {
        SetSink(&m_Quiet);
        unsigned char key[16];
        MakeUtilRelayKey(key);
        KeyContext(key);
        m_Recv.m_BindAddr = in6addr_loopback;
        m_Recv.Start();
        Start();
    }
    ~ToolDisp() override
    {
        Stop();
        m_Recv.Stop();
    }

    // One bus message in a SendMsg.
    void SendBus(int lift, const CMes& mes)
    {
        CPackMes bus;
        bus.AddMes(mes);
        CMesDisp m;
        m.Create_SendMsg(lift, 8, bus.m_Len, bus.m_Buf);
        SendMes(m);
    }
    // Lift codes and packets of the Msg messages received.
    std::vector<std::pair<int, std::vector<unsigned char>>> Msgs()
    {
        std::lock_guard lk(m_Mutex);
        return m_Msgs;
    }

    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8* data, int length, const in6_addr& addr, int port) override
    {
        return m_Recv.Send(data, length, addr, port);
    }
    void Disconnect(const in6_addr&, int) override {}
    void HandlingData(CPackDisp& pack) override
    {
        CMesDisp m;
        pack.BegGet();
        while (pack.GetMes(m))
        {
            int lift = 0, count = 0;
            unsigned char data[255];
            if (m.Parse_Msg(lift, count, data, sizeof data))
            {
                std::lock_guard lk(m_Mutex);
                m_Msgs.emplace_back(lift, std::vector<unsigned char>(data, data + count));
            }
        }
    }

private:
    CNullLinkSink m_Quiet;
    Recv m_Recv;
    std::mutex m_Mutex;
    std::vector<std::pair<int, std::vector<unsigned char>>> m_Msgs;
};

}  // namespace tessgui
