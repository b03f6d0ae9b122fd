// The relay's side of one started tool's link (CSendUtil) and the table of those links
// keyed by the tool's UDP port (CListSendUtil).
//
// A tool names its lift in its first bus message and stays with that lift: its bus
// messages go to the server only for that lift, and only while the logged-in user holds a
// service-tool right on it and the program started a tool for it. The server's bus
// messages of the lift come back to every tool working with it.
#pragma once

#include "disp/SendDisp.h"
#include "relay/RelaySink.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CPackMes;
class CReceivUtil;
class CRelayHost;

class CSendUtil : public CSendDisp
{
public:
    // Client kind of the relay's links.
    static constexpr int s_Kind = 1;
    // The rights of the service tools that work through the relay (keypads, parameter
    // editor, memory tool, battery test, programmer: the "view" right of each, which its
    // change right and rights 1 and 2 also grant). Holding one of them on the lift lets a
    // tool use the relay for it.
    static const int s_ToolRights[5];

    // The link with the tool at address and port; its cipher gets the relay key.
    CSendUtil(CReceivUtil& relay, const in6_addr& address, int port, const unsigned char key[16]);
    ~CSendUtil() override;

    void LogSend(const in6_addr& address, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& address, int port, const CPackDisp& pack) override;
    // Through the relay receiver's socket.
    int Send(const u8* data, int length, const in6_addr& address, int port) override;
    // The send window gave up on the tool: stops sending and hands the sender to the window
    // thread for removal.
    void Disconnect(const in6_addr& address, int port) override;
    void HandlingData(CPackDisp& pack) override;

    // The lift the tool works with; 0 until it names one.
    std::atomic<int> LiftCode{0};

private:
    friend class CListSendUtil;

    void OnSendMsg(CMesDisp& mes);
    void OnCloseLink();

    CReceivUtil& m_Relay;
    CRelaySink m_Sink;
    // The console is subscribed to LiftCode on this tool's behalf (table mutex).
    bool m_Subscribed = false;
};

class CListSendUtil : private std::map<int, std::unique_ptr<CSendUtil>>
{
public:
    explicit CListSendUtil(CRelayHost& host);
    CListSendUtil(const CListSendUtil&) = delete;
    CListSendUtil& operator=(const CListSendUtil&) = delete;
    virtual ~CListSendUtil();

    // Adds the sender under the port and takes it; false (the table unchanged, the sender
    // left with the caller) when the port is already in the table.
    bool Insert(int port, std::unique_ptr<CSendUtil>& sender);
    // The sender of the port, or null.
    CSendUtil* Find(int port);
    // Number of senders in the table.
    int Count();
    // Removes every sender that no longer runs (closed by its tool or given up by its send
    // window), ends the console's subscriptions that no other tool needs, and deletes them.
    // Window thread; also the relay's receive procedure when closed links fill the table.
    void DeleteClose();
    // Subscribes again to the lifts of the connected tools (after the session connected).
    void ReNewSubscMsg();
    // A bus packet of the server for a lift: a Msg message to every tool working with it.
    void MngPack(int liftCode, const CPackMes& packet);
    // Stops and deletes every sender. At exit, after the relay receiver has stopped.
    void Clear();

    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }

    // ---- used by the relay receiver's procedure
    // The sender of a datagram from address and port (null when none or when the address is
    // not the sender's). The receive procedure handles one datagram at a time, so the
    // sender returned last is the one whose datagram may still be in hand: DeleteClose
    // takes it out of the table but deletes it only after the procedure has moved on.
    CSendUtil* FindReceive(const in6_addr& address, int port);
    // Inserts a sender created for a new tool and marks it as the one in hand; false (the
    // sender left with the caller) when the port is taken.
    bool InsertReceive(int port, std::unique_ptr<CSendUtil>& sender);

    CRelayHost& Host() { return m_Host; }

private:
    friend class CSendUtil;

    // Drops the sender's subscription; unsubscribes the lift when no other sender in the
    // table still works with it. Mutex held.
    void Release(CSendUtil* sender);
    // Deletes a sender taken out of the table. Mutex held.
    static void Destroy(std::unique_ptr<CSendUtil>& sender);

    CRelayHost& m_Host;
    std::recursive_mutex m_Mutex;
    // Senders out of the table whose datagram the receive procedure may still hold.
    std::vector<std::unique_ptr<CSendUtil>> m_Closed;
    CSendUtil* m_InHand = nullptr;
};
