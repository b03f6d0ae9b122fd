// A service tool for the relay tests: a Disp client of the relay's kind keyed with the relay
// key, on its own loopback socket, keeping the Msg messages the relay sends it.
#pragma once

#include "relay/ReceivUtil.h"
#include "relay/SendUtil.h"

#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

namespace relaytest {

// One Msg message a tool got: the lift it names and its bytes.
struct Received
{
    int lift;
    std::vector<unsigned char> data;
    bool operator==(const Received&) const = default;
};

class FakeTool : public CSendDisp
{
public:
    class Recv : public CReceivDisp
    {
    public:
        Recv(BasePoolThread* pool, FakeTool& tool) : CReceivDisp(pool, false), m_Tool(tool) { SetSink(&m_Quiet); }
        CSendDisp* GetSendRemote(const in6_addr&, int) override { return &m_Tool; }
        FakeTool& m_Tool;
        CNullLinkSink m_Quiet;
    };

    FakeTool(BasePoolThread* pool, int relayPort)
        : CSendDisp(pool, in6addr_loopback, relayPort, CSendUtil::s_Kind, nullptr), m_Recv(pool, *this)
    {
        SetSink(&m_Quiet);
        unsigned char key[16];
        MakeUtilRelayKey(key);
        KeyContext(key);
        m_Recv.m_BindAddr = in6addr_loopback;
        m_Recv.Start();
        Start();
    }
    ~FakeTool() override
    {
        Stop();
        m_Recv.Stop();
    }
    int Port() const { return m_Recv.BoundPort(); }

    void SendMsg(int lift, int kind, std::vector<unsigned char> data)
    {
        CMesDisp m;
        ASSERT_TRUE(m.Create_SendMsg(lift, static_cast<u8>(kind), static_cast<int>(data.size()), data.data()));
        SendMes(m);
    }
    std::vector<Received> Msgs()
    {
        std::lock_guard lk(m_Mutex);
        return m_Msgs;
    }

    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8* data, int length, const in6_addr& addr, int port) override
    {
        if (onSend)
            onSend(data, length);
        return m_Recv.Send(data, length, addr, port);
    }
    // Sees every datagram the tool sends; set before the tool sends anything.
    std::function<void(const u8* data, int length)> onSend;
    void Disconnect(const in6_addr&, int) override {}
    void HandlingData(CPackDisp& pack) override
    {
        CMesDisp m;
        pack.BegGet();
        while (pack.GetMes(m))
        {
            int lift = 0, count = 0;
            unsigned char data[255];
            if (m.Parse_Msg(lift, count, data, sizeof(data)))
            {
                std::lock_guard lk(m_Mutex);
                m_Msgs.push_back({lift, std::vector<unsigned char>(data, data + count)});
            }
        }
    }

private:
    CNullLinkSink m_Quiet;
    Recv m_Recv;
    std::mutex m_Mutex;
    std::vector<Received> m_Msgs;
};

}  // namespace relaytest
