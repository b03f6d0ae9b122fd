#pragma once
// Helpers of the V7 tests: a clock the tests move, a receiver and a link that record what
// they report, and a plain UDP socket on ::1 that stands for the peer and decodes what
// arrives.

#include "base/Utils.h"
#include "support/LoopbackSocket.h"
#include "support/ManualV7Clock.h"
#include "support/TestHome.h"
#include "text/StringTable.h"
#include "v7/ClockV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace v7test {

using namespace std::chrono_literals;

using tavrtest::ManualV7Clock;

inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (pred())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

// The test installation's keys (in the test's HOME, made first) and the core's texts in
// English, for as long as it lives.
class EnglishTexts
{
public:
    EnglishTexts()
    {
        tavrtest::WriteTestKeys();
        if (LoadStringFromResourceENU(41095).rfind(L"ENU", 0) == 0)
            TAVRLibENU_rc();
        m_Old = g_StringENU;
        g_StringENU = true;
    }
    ~EnglishTexts() { g_StringENU = m_Old; }
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

private:
    bool m_Old = false;
};

// Collected report texts.
class Texts
{
public:
    void Add(const std::wstring& t)
    {
        std::lock_guard lk(m_Mutex);
        m_Lines.push_back(t);
    }
    std::vector<std::wstring> Lines()
    {
        std::lock_guard lk(m_Mutex);
        return m_Lines;
    }
    int Count(const std::wstring& part)
    {
        std::lock_guard lk(m_Mutex);
        int n = 0;
        for (auto& l : m_Lines)
            if (l.find(part) != std::wstring::npos)
                ++n;
        return n;
    }
    bool WaitFor(const std::wstring& part, int count = 1)
    {
        return WaitUntil([&] { return Count(part) >= count; });
    }
    void Clear()
    {
        std::lock_guard lk(m_Mutex);
        m_Lines.clear();
    }

private:
    std::mutex m_Mutex;
    std::vector<std::wstring> m_Lines;
};

// A sink that keeps each report as a text (an error with its number) and logs nothing.
class TextSink : public ILinkSink
{
public:
    explicit TextSink(Texts& texts) : m_Kept(texts) {}
    void BadPut(const wchar_t* text) override { m_Kept.Add(text); }
    void BadPutErr(const wchar_t* text, int error) override { m_Kept.Add(std::wstring(text) + L" " + std::to_wstring(error)); }
    void BadPutMes(const wchar_t* text, const unsigned char*, int) override { m_Kept.Add(text); }
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

private:
    Texts& m_Kept;
};

class TestLink;

class TestReceiver : public CReceivV7
{
public:
    explicit TestReceiver(BasePoolThread* pool) : CReceivV7(pool)
    {
        m_BindAddr = in6addr_loopback;
        SetSink(&m_Lines);
    }
    ~TestReceiver() override { Stop(); }

    CSendV7* NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                       const CReceivV7*) override
    {
        ++m_NewSender;
        if (m_OnNew)
            return m_OnNew(src, from, port, key);
        return nullptr;
    }
    void HandlingData(const CPackV7& pack, const CSendV7*) override
    {
        std::lock_guard lk(m_Mutex);
        m_Data.push_back(pack);
        m_Thread = pthread_self();
    }
    CSendV7* GetSend(const CIdentV7& node) override
    {
        std::lock_guard lk(m_Mutex);
        auto it = m_Links.find(node.GetNode());
        return it == m_Links.end() ? nullptr : it->second;
    }
    void IsChangIP(const CSendV7*) override { ++m_ChangIP; }

    void AddLink(CSendV7* link);
    // Takes a link out of the lookup; on return no receive step uses it any more.
    void RemoveLink(CSendV7* link);
    std::vector<CPackV7> Data()
    {
        std::lock_guard lk(m_Mutex);
        return m_Data;
    }
    size_t DataCount()
    {
        std::lock_guard lk(m_Mutex);
        return m_Data.size();
    }
    // Feeds one datagram as the receive procedure would.
    void Feed(const unsigned char* data, int n, const in6_addr& from, int port) { Handle(data, n, from, port); }

    std::mutex m_Mutex;
    std::map<int, CSendV7*> m_Links;
    std::vector<CPackV7> m_Data;
    Texts m_Texts;
    std::atomic<int> m_NewSender{0};
    std::atomic<int> m_ChangIP{0};
    std::atomic<int> m_Logged{0};  // packets given to the packet log
    std::atomic<int> m_Shown{0};   // reports the receiver asked to show
    pthread_t m_Thread{};  // the receive procedure's thread, once it handled a packet
    std::function<CSendV7*(const CIdentV7&, const in6_addr&, int, const CKeySys&)> m_OnNew;

private:
    // The receiver's reports, each a text, the notices it asked to show counted, and the
    // packets it gave to the packet log counted.
    class Lines final : public TextSink
    {
    public:
        explicit Lines(TestReceiver& receiver) : TextSink(receiver.m_Texts), m_Recv(receiver) {}
        void BadPutSend(const wchar_t* text, int error, const in6_addr&, int) override { BadPutErr(text, error); }
        void BadPutNotice(const wchar_t* text) override
        {
            m_Recv.m_Texts.Add(text);
            ++m_Recv.m_Shown;
        }
        void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override { ++m_Recv.m_Logged; }

    private:
        TestReceiver& m_Recv;
    };
    Lines m_Lines{*this};
};

class TestLink : public CSendV7
{
public:
    TestLink(BasePoolThread* pool, TestReceiver* recv) : CSendV7(pool), m_Recv(recv) { SetSink(&m_Lines); }
    ~TestLink() override
    {
        m_Recv->RemoveLink(this);
        StopOnly();
    }
    int PortLU()
    {
        in6_addr addr{};
        int port = 0;
        GetAddrLU(addr, port);
        return port;
    }
    void IsNoLink() override { ++m_NoLink; }
    // A link that carries the peer's packets to one other node (a relay's, for its tool),
    // when m_CarriedNode is set; what it carried is kept.
    bool Carries(const CIdentV7& node) override { return m_CarriedNode != 0 && node.GetNode() == m_CarriedNode; }
    bool Retransmission(CReceivV7*, CPackV7& pack, const in6_addr&, int) override
    {
        if (!Carries(pack.Dst()))
            return false;
        std::lock_guard lk(m_SentMutex);
        m_Carried.push_back(pack);
        return true;
    }
    std::vector<CPackV7> Carried()
    {
        std::lock_guard lk(m_SentMutex);
        return m_Carried;
    }
    CReceivV7* GetReceiv() override { return m_Recv; }
    // What the link sent to an address and port, in order.
    std::vector<CPackV7> SentTo(const in6_addr& to, int port)
    {
        std::lock_guard lk(m_SentMutex);
        std::vector<CPackV7> out;
        for (auto& s : m_Packets)
            if (s.port == port && isEqIPv6(s.to, to))
                out.push_back(s.pack);
        return out;
    }
    // The challenges' packets sent there: state requests for nothing.
    std::vector<CPackV7> ChallengesTo(const in6_addr& to, int port)
    {
        std::vector<CPackV7> out;
        for (auto& p : SentTo(to, port))
            if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typState && p.Len() == CPackV7::s_Header + 1 &&
                p.Ident() != 0)
                out.push_back(p);
        return out;
    }
    int ChallengesSent()
    {
        std::lock_guard lk(m_SentMutex);
        int n = 0;
        for (auto& s : m_Packets)
            n += s.pack.Class() == CPackV7::classData && s.pack.Type() == CPackV7::typState &&
                 s.pack.Len() == CPackV7::s_Header + 1;
        return n;
    }

    TestReceiver* m_Recv;
    Texts m_Texts;
    std::atomic<int> m_NoLink{0};
    std::atomic<int> m_Sent{0};
    std::atomic<int> m_CarriedNode{0};

private:
    struct SentPacket
    {
        in6_addr to;
        int port;
        CPackV7 pack;
    };
    std::mutex m_SentMutex;
    std::vector<SentPacket> m_Packets;
    std::vector<CPackV7> m_Carried;

    // The link's reports, each a text, and every packet it sent, kept with where it went.
    class Lines final : public TextSink
    {
    public:
        explicit Lines(TestLink& link) : TextSink(link.m_Texts), m_Link(link) {}
        void LogPut(typRec, const in6_addr& to, int port, const unsigned char* packet, int length) override
        {
            std::lock_guard lk(m_Link.m_SentMutex);
            m_Link.m_Packets.push_back({to, port, CPackV7(length - 2, packet)});
            ++m_Link.m_Sent;
        }

    private:
        TestLink& m_Link;
    };
    Lines m_Lines{*this};
};

inline void TestReceiver::AddLink(CSendV7* link)
{
    std::lock_guard lk(m_Mutex);
    m_Links[link->m_Ident.GetNode()] = link;
}

inline void TestReceiver::RemoveLink(CSendV7* link)
{
    {
        std::lock_guard lk(m_Mutex);
        for (auto it = m_Links.begin(); it != m_Links.end();)
            it = it->second == link ? m_Links.erase(it) : std::next(it);
    }
    // A receive step that found the link before may still use it. The receive procedure
    // handles one datagram at a time, so once a datagram sent now has been seen (too short
    // to be read, it is only counted), every step begun before it is over.
    if (!IsRunning() || BoundPort() == 0)
        return;
    const std::uint64_t before = Drops().Count(CInputDrops::dropShort);
    tavrtest::LoopbackSocket marker;
    marker.Send(std::vector<unsigned char>(1, 0), BoundPort());
    WaitUntil([&] { return !IsRunning() || Drops().Count(CInputDrops::dropShort) > before; });
}

// A UDP socket on ::1 standing for the peer.
class PeerSocket : public tavrtest::LoopbackSocket
{
public:
    // The next datagram decoded with key; an invalid packet when none came.
    CPackV7 RecvPack(const unsigned char* key, int ms = 2000)
    {
        auto b = Recv(ms);
        CPackV7 p;
        if (b.empty() || !p.ChanDecod(b.data(), static_cast<int>(b.size()), key))
            return CPackV7(0, static_cast<const unsigned char*>(nullptr));
        return p;
    }
    void SendTo(const std::vector<unsigned char>& b, int port) { Send(b, port); }

    using LoopbackSocket::m_Port;
};

inline std::vector<unsigned char> Code(CPackV7 p, const CKeySys& key)
{
    std::vector<unsigned char> out(1024);
    int n = p.ChanCod(out.data(), 1024, key.Data());
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace v7test
