#pragma once
// Helpers of the Disp tests: clocks that the tests move, a client session that records
// what it sends and receives, and a receiving end for one session.

#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace disptest {

using namespace std::chrono_literals;

// Time moves only when the test moves it; waits poll it in real time.
class ManualDispClock : public CDispClock
{
public:
    time_t Time() override { return m_Base + m_Ms.load() / 1000; }
    void WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int ms,
                 const std::function<bool()>& done) override
    {
        const long long until = m_Ms.load() + ms;
        while (!done() && m_Ms.load() < until)
            cv.wait_for(lk, 1ms);
    }
    void Advance(int ms) { m_Ms += ms; }
    long long Ms() const { return m_Ms; }

private:
    time_t m_Base = 1700000000;
    std::atomic<long long> m_Ms{0};
};

// Every timed wait passes its whole time at once after a short real pause: a request that
// gets no answer runs out of its 15 seconds within a fraction of a second.
class FastDispClock : public CDispClock
{
public:
    time_t Time() override { return 1700000000 + m_Ms.load() / 1000; }
    void WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int ms,
                 const std::function<bool()>& done) override
    {
        cv.wait_for(lk, 5ms, done);
        m_Ms += ms;
    }
    std::atomic<long long> m_Ms{0};
};

// Waits in real time (at most `limit`) until pred holds.
inline bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = 10s)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (pred())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return pred();
}

// Message types of a packet, in order.
inline std::vector<int> Types(const CPackDisp& pack)
{
    CPackDisp p(pack);
    std::vector<int> out;
    CMesDisp m;
    p.BegGet();
    while (p.GetMes(m))
        out.push_back(m.TypMes());
    return out;
}

inline bool HasType(const CPackDisp& pack, int type)
{
    for (int t : Types(pack))
        if (t == type)
            return true;
    return false;
}

inline std::vector<int> Replies(const CPackDisp& pack)
{
    int n = 0;
    const unsigned char* r = pack.GetReply(n);
    std::vector<int> out;
    for (int i = 0; i < n && r; ++i)
        out.push_back(r[i]);
    return out;
}

class TestReceiver;

// A sink that keeps each report as a line (an error with its number), under the owner's
// lock, and logs nothing.
class LineSink : public ILinkSink
{
public:
    LineSink(std::mutex& mutex, std::vector<std::wstring>& lines) : m_Mutex(mutex), m_Lines(lines) {}
    void BadPut(const wchar_t* text) override { Keep(text); }
    void BadPutErr(const wchar_t* text, int error) override { Keep(std::wstring(text) + L" " + std::to_wstring(error)); }
    void BadPutMes(const wchar_t* text, const unsigned char*, int) override { Keep(text); }
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

private:
    void Keep(std::wstring line)
    {
        std::lock_guard lk(m_Mutex);
        m_Lines.push_back(std::move(line));
    }
    std::mutex& m_Mutex;
    std::vector<std::wstring>& m_Lines;
};

// A client session. Without a receiving end its datagrams are only recorded (deciphered
// again with the session's key); with one they also go out on its socket.
class TestSession : public CSendDisp
{
public:
    TestSession(BasePoolThread* pool, const in6_addr& addr, int port, int kind = 1)
        : CSendDisp(pool, addr, port, kind, nullptr)
    {
        SetSink(&m_Lines);
    }
    ~TestSession() override { Stop(); }

    // Keys the session (and the recorder) with a fixed key.
    void UseKey(const unsigned char key[16])
    {
        std::memcpy(m_Key, key, 16);
        m_Check.Key(key);
        KeyContext(key);
    }
    // Keys it from a user's texts, as the programs do.
    void Login(const wchar_t* login, const wchar_t* password, const wchar_t* text = L"")
    {
        MakeKey(login, password, text, m_Key);
        m_Check.Key(m_Key);
        Connect(login, password, text);
    }

    void LogSend(const in6_addr&, int, const CPackDisp&) override { ++m_LogSent; }
    void LogReceive(const in6_addr&, int, const CPackDisp& pack) override
    {
        std::lock_guard lk(m_Mutex);
        m_LogReceive.push_back(pack.DumpString(L"recv").ToStr());
    }
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    void Disconnect(const in6_addr& addr, int port) override
    {
        std::lock_guard lk(m_Mutex);
        ++m_Disconnects;
        m_DiscAddr = addr;
        m_DiscPort = port;
    }
    void HandlingData(CPackDisp& pack) override
    {
        std::lock_guard lk(m_Mutex);
        m_Data.push_back(pack);
        CMesDisp m;
        pack.BegGet();
        while (pack.GetMes(m))
            if (m.TypMes() == CMesDisp::mesEvent) {
                CMesDisp t = m;
                int rec = 0, lift = 0, a, b, c, d, e, f;
                unsigned long long cod = 0;
                DBTime tm;
                CSostDev s;
                DBString name;
                if (t.Parse_Event(rec, cod, lift, tm, a, b, c, d, e, f, s, name))
                    m_Events.push_back(cod);
            }
        m_Cond.notify_all();
    }
    void FragConfig(int part, int parts) override
    {
        std::lock_guard lk(m_Mutex);
        m_Frags.push_back({part, parts});
    }
    void DispatchEventLoop() override { ++m_Dispatch; }
    void PeerGap(std::chrono::milliseconds ago) override
    {
        ++m_Gaps;
        m_GapAgo = ago;
    }
    void GivenUp(const CPackDispWind& pack) override
    {
        std::lock_guard lk(m_Mutex);
        m_GivenUp.push_back(pack.GetIdent());
        m_GivenUpSent.push_back(pack.m_FirstSent);
    }

    // A datagram for this session from its peer, enciphered with its key.
    std::vector<u8> Datagram(const CPackDisp& pack)
    {
        CPackDisp p(pack);
        std::vector<u8> buf(CPackDisp::ImageSize);
        CIdeaCtx ctx;
        ctx.Key(m_Key);
        int n = p.Encoding(buf.data(), static_cast<int>(buf.size()), &ctx);
        buf.resize(static_cast<size_t>(n));
        return buf;
    }
    void Receive(const CPackDisp& pack)
    {
        auto d = Datagram(pack);
        Handling(d.data(), static_cast<int>(d.size()));
    }

    std::vector<CPackDisp> Sent()
    {
        std::lock_guard lk(m_Mutex);
        return m_Sent;
    }
    size_t SentCount()
    {
        std::lock_guard lk(m_Mutex);
        return m_Sent.size();
    }
    bool WaitSent(size_t n, std::chrono::milliseconds limit = 10s)
    {
        return WaitUntil([&] { return SentCount() >= n; }, limit);
    }
    std::vector<std::wstring> Bad()
    {
        std::lock_guard lk(m_Mutex);
        return m_Bad;
    }
    size_t DataCount()
    {
        std::lock_guard lk(m_Mutex);
        return m_Data.size();
    }
    std::vector<unsigned long long> Events()
    {
        std::lock_guard lk(m_Mutex);
        return m_Events;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::vector<CPackDisp> m_Sent;
    std::vector<std::thread::id> m_SentBy;  // the thread that sent each
    std::atomic<int> m_LogSent{0};  // packets given to the packet log as sent
    std::vector<std::string> m_LogReceive;
    std::vector<std::wstring> m_Bad;
    std::vector<CPackDisp> m_Data;
    std::vector<unsigned long long> m_Events;
    std::vector<std::pair<int, int>> m_Frags;
    std::atomic<int> m_Dispatch{0};
    int m_Disconnects = 0;
    in6_addr m_DiscAddr{};
    int m_DiscPort = 0;
    TestReceiver* m_Receiver = nullptr;
    std::vector<int> m_GivenUp;     // idents the window gave up
    std::vector<std::chrono::steady_clock::time_point> m_GivenUpSent;  // and when each first went
    std::atomic<int> m_Gaps{0};     // gaps in the peer's idents
    std::atomic<std::chrono::milliseconds> m_GapAgo{};  // how long before the last one told it was found
    std::atomic<int> m_FailSends{0};  // so many next datagrams fail to leave (-1, ENOBUFS)
    unsigned char m_Key[16] = {};
    CIdeaCtx m_Check;

private:
    LineSink m_Lines{m_Mutex, m_Bad};  // the session's reports, each a line of m_Bad
};

// A receiving end that serves one session, bound to ::1.
class TestReceiver : public CReceivDisp
{
public:
    explicit TestReceiver(BasePoolThread* pool, bool large = false) : CReceivDisp(pool, large)
    {
        m_BindAddr = in6addr_loopback;
        SetSink(&m_Lines);
    }
    ~TestReceiver() override { Stop(); }

    CSendDisp* GetSendRemote(const in6_addr&, int) override
    {
        ++m_Lookups;
        return m_Session;
    }
    bool AnswersBurstsTogether() const override { return m_Together; }
    std::vector<std::wstring> Bad()
    {
        std::lock_guard lk(m_Mutex);
        return m_Bad;
    }
    std::vector<int> Lengths()
    {
        std::lock_guard lk(m_Mutex);
        return m_Lengths;
    }

    std::mutex m_Mutex;
    std::vector<std::wstring> m_Bad;
    std::vector<int> m_Lengths;
    std::atomic<int> m_Lookups{0};
    std::atomic<int> m_Errors{0};  // reports through BadPutErr
    bool m_Together = true;        // set before Start
    CSendDisp* m_Session = nullptr;
    pthread_t m_Thread{};
    std::atomic<bool> m_HaveThread{false};

private:
    // The receiver's reports, each a line of m_Bad (an error, refused sends too, with its
    // number and counted), and the length of each datagram that came, with its thread.
    class Lines final : public LineSink
    {
    public:
        explicit Lines(TestReceiver& receiver) : LineSink(receiver.m_Mutex, receiver.m_Bad), m_Recv(receiver) {}
        void BadPutErr(const wchar_t* text, int error) override
        {
            LineSink::BadPutErr(text, error);
            ++m_Recv.m_Errors;
        }
        void BadPutSend(const wchar_t* text, int error, const in6_addr&, int) override { BadPutErr(text, error); }
        void LogPut(typRec, const in6_addr&, int, const unsigned char*, int length) override
        {
            std::lock_guard lk(m_Recv.m_Mutex);
            m_Recv.m_Lengths.push_back(length);
            m_Recv.m_Thread = pthread_self();
            m_Recv.m_HaveThread = true;
        }

    private:
        TestReceiver& m_Recv;
    };
    Lines m_Lines{*this};
};

inline int TestSession::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    if (m_FailSends > 0) {
        --m_FailSends;
        errno = ENOBUFS;
        return -1;
    }
    CPackDisp p;
    p.Decoding(data, length, &m_Check);
    {
        std::lock_guard lk(m_Mutex);
        m_Sent.push_back(p);
        m_SentBy.push_back(std::this_thread::get_id());
    }
    if (m_Receiver)
        return m_Receiver->Send(data, length, addr, port);
    return length;
}

}  // namespace disptest
