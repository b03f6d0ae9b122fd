// The running console's utility relay: the table of started tools' links and the loopback
// receiver they talk to, over the console's server session, model, logs and window thread.
// The application creates it after the pool and the logs, starts it, hands it to the
// connection core (for the server's bus messages and the renewal after a connect) and
// stops it at exit before the session and the pool.
#pragma once

#include "relay/RelayHost.h"
#include "relay/ReceivUtil.h"
#include "relay/SendUtil.h"

#include <functional>
#include <mutex>

class CZandorCore;
class CConsoleCore;

class CConsoleRelay : public CRelayHost
{
public:
    // Queues work for the window thread (any thread).
    using Post = std::function<void(std::function<void()>)>;

    CConsoleRelay(CZandorCore& core, CConsoleCore& console);
    ~CConsoleRelay() override;
    CConsoleRelay(const CConsoleRelay&) = delete;
    CConsoleRelay& operator=(const CConsoleRelay&) = delete;

    // How stopped links reach the window thread; without one they wait for the next
    // DeleteClose. Set before Start.
    void SetPost(Post post);
    // Opens the relay; false (logged and shown) when it stays closed.
    bool Start();
    // The receiver first, then every link; nothing is posted afterwards. Safe to repeat.
    void Stop();
    // The bound port the started tools are given; 0 while the relay is closed.
    int Port() const;

    // ---- the server session's hooks (receive thread)
    // A bus packet of the server for a lift goes to the tools of that lift.
    void RelayMsg(int liftCode, const unsigned char* data, int length);
    // After a (re)connect the console subscribes again to its tools' lifts.
    void ReNewSubscMsg() { m_Table.ReNewSubscMsg(); }

    // Window thread: removes the links that stopped.
    void DeleteClose() { m_Table.DeleteClose(); }

    CListSendUtil& Table() { return m_Table; }
    CReceivUtil& Receiver() { return m_Relay; }

    // ---- CRelayHost
    void SubscMsg(int liftCode, bool on) override;
    void SendMsg(int liftCode, unsigned char kind, int length, const unsigned char* data) override;
    bool EnableAccess(int liftCode, int right) override;
    bool IsToolLift(int liftCode) override;
    void Put(const DBString& text, bool box) override;
    void PutErr(const wchar_t* text, int code, bool box) override;
    void LogPack(int rec, const in6_addr& address, int port, const CPackDisp& pack) override;
    void PostClrUtil(CSendUtil* sender) override;

private:
    CZandorCore& m_Core;
    CConsoleCore& m_Console;
    std::mutex m_PostMutex;
    Post m_Post;
    CListSendUtil m_Table;
    CReceivUtil m_Relay;
};
