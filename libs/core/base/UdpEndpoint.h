#pragma once
// One IPv6 UDP socket served by a pool procedure: binding (port 0 lets the system choose),
// starting and stopping the receive procedure, sending under one lock, and the single
// receive step the procedure repeats. The receiving ends of the Disp and V7 protocols are
// built on it; they keep their own decoding and their own error texts (the owner's class
// name given here heads every text this piece reports).
//
// What either receiver refuses is dropped and counted here (Drops()) and goes through one
// repeat filter: a line about it only as the filter lets it, naming its sender as a person
// reads the address, and what a sender dropped after its last line told once it has been
// quiet for a minute and, of every sender, when the endpoint stops (TellUntold).

#include "base/InputDrops.h"
#include "base/LinkSink.h"
#include "base/PoolThread.h"

#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <string>

class CUdpEndpoint : public CLinkSinkRef
{
public:
    CUdpEndpoint(const CUdpEndpoint&) = delete;
    CUdpEndpoint& operator=(const CUdpEndpoint&) = delete;
    virtual ~CUdpEndpoint();

    bool IsRunning() const { return m_Running; }
    // Whether the system refused the endpoint's last send (a send that went out clears it):
    // then `to`, `port` and `error` are the refused one's. A peer every send to which is
    // refused has heard nothing, so its silence is no news of it.
    bool LastSendRefused(in6_addr& to, int& port, int& error);
    int BoundPort() const { return m_BoundPort; }

    // What was dropped, by kind, and the repeat filter of the drops' lines.
    CInputDrops& Drops() { return m_Drops; }

    // Local address and port to bind; set before Start (defaults: any address, port 0).
    in6_addr m_BindAddr{};
    int m_Port = 0;

protected:
    // owner: the class name that heads the error texts; proc/procArg: the pool procedure.
    CUdpEndpoint(BasePoolThread* pool, const char* owner, std::string procName, BasePoolThread::ThreadProc proc,
                 void* procArg);

    // What one receive step found.
    enum typRecv
    {
        typRecvData,   // a datagram: its length (the real one when truncated) is returned
        typRecvAgain,  // nothing to hand on; receive again
        typRecvReset,  // the system reported a reset connection (ECONNRESET)
        typRecvError,  // any other failure; its number is in `error`
        typRecvEnd,    // the endpoint is stopping
        typRecvNone,   // a receive that does not wait found nothing waiting
    };

    // Creates and binds the socket; 0 or the system error number (reported). Throws
    // ErrorXML when the system-chosen port cannot be read back.
    int BindSocket();
    // Called with a new socket before it is bound.
    virtual void SocketCreated(int socket);
    // Binds and starts the procedure; a failed bind throws ErrorXML(failText) with the
    // system error as code.
    void StartEndpoint(const char* failText);
    // Wakes the receive, waits for the procedure to end and closes the socket.
    void StopEndpoint();
    // sendto under the send lock; on failure ReportSendError runs under the lock and the
    // result is -1 with errno kept.
    int SendDatagram(const unsigned char* data, int length, const in6_addr& to, int port);
    virtual void ReportSendError(int error, int length, const in6_addr& to, int port) = 0;
    // One receive into buffer: sets length (the datagram's real length, so truncated is
    // true when it did not fit), sender and, on typRecvError, the error number. With `wait`
    // false it returns typRecvNone at once when no datagram is waiting.
    typRecv ReceiveDatagram(unsigned char* buffer, int size, int& length, in6_addr& from, int& port,
                            bool& truncated, int& error, bool wait = true);
    // Waits at most `us` microseconds for a datagram to be waiting; false when none came
    // (or the endpoint stops: the receive that follows tells it).
    bool WaitReadable(int us);
    // After a failed receive: closes the socket, waits a second and binds again; false
    // when stopping meanwhile or the new bind failed. Sends wait meanwhile.
    bool Reopen();

    // A refused datagram of `from`: counted, and a line through DropPut (with the bytes when
    // given) when the filter lets it. One line per host: a sender gets no new line by
    // changing its port.
    void Drop(CInputDrops::typDrop kind, const in6_addr& from, const std::wstring& text, int reason = 0,
              const unsigned char* data = nullptr, int length = 0);
    // What was dropped and not told yet (CInputDrops::Untold), through DropPut: with `all`,
    // of every sender (the endpoint stops); else of the senders quiet for a minute (asked
    // at every datagram).
    void TellUntold(bool all);
    // A sender a good packet came from: its drops are always told apart from strangers'.
    void KnowSender(const in6_addr& from);
    // Where the lines of Drop and TellUntold go: a plain line of the owner's log, never one
    // a program may show (anyone who reaches the port can cause them).
    virtual void DropPut(const wchar_t* text, const unsigned char* data, int length) = 0;

    std::mutex m_SendMutex;
    std::atomic<bool> m_Running{false};
    BasePoolThread* m_Pool;
    std::string m_ProcName;
    BasePoolThread::ThreadProc m_Proc;
    void* m_ProcArg;
    std::atomic<BasePoolThread::Thread*> m_Handle{nullptr};
    std::atomic<int> m_BoundPort{0};
    std::atomic<int> m_Socket{-1};

private:
    std::wstring Text(const wchar_t* what) const;

    // The last send's outcome, under m_SendMutex.
    bool m_Refused = false;
    in6_addr m_RefusedTo{};
    int m_RefusedPort = 0;
    int m_RefusedError = 0;

    std::string m_Owner;
    CInputDrops m_Drops;
    // The sender KnowSender last named (its receiving thread's alone) and the drops'
    // KnownChanges just after: a link's peer sends every packet from one address, which is
    // formatted for the drops once, not per packet, while nothing else changed what they know.
    in6_addr m_KnownLast{};
    std::uint64_t m_KnownAt = 0;
    bool m_KnownAny = false;
};
