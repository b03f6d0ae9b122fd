#pragma once
// A program's end of a Disp link without login (keyed with the installation's link mask, link
// kind 1) from one loopback address to a stand-in's port, as the server configurator opens its
// driver channel and its SIP test call. It sends messages given as their wire bytes and keeps
// the wire bytes of every message it receives.

#include "support/DispTestSupport.h"

#include "disp/UtilRelay.h"

#include <arpa/inet.h>

#include <memory>
#include <string>
#include <vector>

namespace cfgtest {

using Bytes = std::vector<unsigned char>;

inline in6_addr Loopback(const std::string& text)
{
    in6_addr a{};
    ::inet_pton(AF_INET6, text == "127.0.0.1" ? "::ffff:127.0.0.1" : text.c_str(), &a);
    return a;
}

class LinkClient
{
public:
    LinkClient(const std::string& address, int port)
    {
        m_Receiver = std::make_unique<disptest::TestReceiver>(&m_Pool);
        m_Receiver->m_BindAddr = Loopback(address);
        m_Session = std::make_unique<disptest::TestSession>(&m_Pool, Loopback(address), port, 1);
        unsigned char key[16];
        MakeUtilRelayKey(key);
        m_Session->UseKey(key);
        m_Session->m_Receiver = m_Receiver.get();
        m_Receiver->m_Session = m_Session.get();
        m_Receiver->Start();
        m_Session->Start();
    }
    ~LinkClient()
    {
        m_Session->Stop();
        m_Receiver->Stop();
        m_Session.reset();
        m_Receiver.reset();
        m_Pool.Stop();
    }

    // One message from its wire bytes (length field included).
    void Send(const Bytes& wire)
    {
        CMesDisp m;
        ASSERT_TRUE(m.Assign(wire.data(), static_cast<int>(wire.size())));
        m_Session->SendMes(m);
    }

    // The wire bytes of every message received so far, in order.
    std::vector<Bytes> Received()
    {
        std::vector<Bytes> out;
        std::lock_guard lk(m_Session->m_Mutex);
        for (CPackDisp p : m_Session->m_Data)
        {
            CMesDisp m;
            p.BegGet();
            while (p.GetMes(m))
                out.emplace_back(m.Data(), m.Data() + m.Len());
        }
        return out;
    }
    // The received messages of one type.
    std::vector<Bytes> OfType(int type)
    {
        std::vector<Bytes> out;
        for (const Bytes& b : Received())
            if (b.size() > 2 && b[2] == type)
                out.push_back(b);
        return out;
    }
    bool WaitType(int type, std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return disptest::WaitUntil([&] { return OfType(type).size() >= n; }, limit);
    }
    // Sends one message and gives the next message of `type` that comes (empty when none
    // comes within 10 s).
    Bytes Ask(const Bytes& wire, int type)
    {
        const std::size_t before = OfType(type).size();
        Send(wire);
        if (!WaitType(type, before + 1))
            return {};
        return OfType(type)[before];
    }

private:
    BasePoolThread m_Pool{"link-client"};
    std::unique_ptr<disptest::TestReceiver> m_Receiver;
    std::unique_ptr<disptest::TestSession> m_Session;
};

}  // namespace cfgtest
