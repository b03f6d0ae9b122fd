#pragma once
// The server end of the Disp links that programs on this computer open to a stand-in: the
// link mask alone keys the cipher (link kind 1, no login), a link is taken only from a
// loopback peer whose first datagram decodes and carries messages, and every SendMsg of
// kind 8 a link brings is handed to the host with the link it came on. CloseLink ends the
// link's sending; other messages are logged and ignored.

#include "base/PoolThread.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CDispToolHost
{
public:
    virtual void HandleSendMsg(CSendDisp& session, int dest, const unsigned char* bytes, int n) = 0;
    virtual void LogLine(const std::string& line) = 0;
    // One datagram received or sent on any link (for counting).
    virtual void Received() {}
    virtual void Sent() {}

protected:
    ~CDispToolHost() = default;
};

class CDispToolLinks
{
public:
    // largeBuffers: the receiver's socket buffers (see CReceivDisp).
    CDispToolLinks(CDispToolHost& host, BasePoolThread* pool, bool largeBuffers);
    ~CDispToolLinks();
    CDispToolLinks(const CDispToolLinks&) = delete;
    CDispToolLinks& operator=(const CDispToolLinks&) = delete;

    // Binds `bind` on a port the system chooses (the loopback: ::1 and 127.0.0.1 on one
    // port); throws ErrorXML.
    void Start(const in6_addr& bind);
    // Stops every link and the receiver.
    void Stop();
    int Port() const;
    int Count();
    // The newest link still started, or null.
    CSendDisp* Newest();

private:
    class Recv;
    class Sess;

    CDispToolHost& m_Host;
    BasePoolThread* m_Pool;
    bool m_LargeBuffers;
    std::mutex m_Mutex;
    std::unique_ptr<Recv> m_Recv;
    std::unique_ptr<Recv> m_Recv4;  // 127.0.0.1 beside ::1
    std::vector<std::unique_ptr<Sess>> m_Sess;
};
