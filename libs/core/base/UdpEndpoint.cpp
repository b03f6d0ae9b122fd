#include "base/UdpEndpoint.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

CUdpEndpoint::CUdpEndpoint(BasePoolThread* pool, const char* owner, std::string procName,
                           BasePoolThread::ThreadProc proc, void* procArg)
    : m_Pool(pool), m_ProcName(std::move(procName)), m_Proc(proc), m_ProcArg(procArg), m_Owner(owner)
{
    m_BindAddr = in6addr_any;
}

CUdpEndpoint::~CUdpEndpoint()
{
    // The owner stops the endpoint first; a socket still open is only released here.
    int s = m_Socket.exchange(-1);
    CloseSocket(s);
}

std::wstring CUdpEndpoint::Text(const wchar_t* what) const
{
    return std::wstring(m_Owner.begin(), m_Owner.end()) + what;
}

void CUdpEndpoint::SocketCreated(int) {}

int CUdpEndpoint::BindSocket()
{
    int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        int err = errno;
        Sink().BadPutErr(Text(L"::Bind(): socket()").c_str(), err);
        return err;
    }
    SocketCreated(s);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<uint16_t>(m_Port));
    sa.sin6_addr = m_BindAddr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        int err = errno;
        // SocketCreated may have published the socket already.
        int mine = s;
        m_Socket.compare_exchange_strong(mine, -1);
        ::close(s);
        Sink().BadPutErr(Text(L"::Bind(): bind()").c_str(), err);
        return err;
    }
    m_Socket = s;
    if (m_Port != 0) {
        m_BoundPort = m_Port;
    } else {
        sockaddr_in6 got{};
        socklen_t len = sizeof(got);
        if (::getsockname(s, reinterpret_cast<sockaddr*>(&got), &len) != 0) {
            ErrorXML e((m_Owner + "::Bind(): getsockname()").c_str());
            e.m_Code = errno;
            throw e;
        }
        m_BoundPort = ntohs(got.sin6_port);
    }
    return 0;
}

void CUdpEndpoint::StartEndpoint(const char* failText)
{
    int err = BindSocket();
    if (err != 0) {
        ErrorXML e(failText);
        e.m_Code = err;
        throw e;
    }
    m_Running = true;
    m_Handle = m_Pool->StartProc(m_ProcName, m_Proc, m_ProcArg, 0, 0);
}

void CUdpEndpoint::StopEndpoint()
{
    m_Running = false;
    // Shutting the socket down wakes a receive in progress (it returns 0 bytes, and so
    // does any receive begun later); the descriptor is closed only once the procedure has
    // ended, so it never reads from a descriptor number that has been reused meanwhile.
    {
        std::lock_guard lk(m_SendMutex);
        int s = m_Socket;
        if (s > 0)
            ::shutdown(s, SHUT_RDWR);
    }
    if (m_Pool)
        m_Pool->StopProc(m_Handle, m_Proc, m_ProcArg);
    std::lock_guard lk(m_SendMutex);
    int s = m_Socket.exchange(-1);
    CloseSocket(s);
}

int CUdpEndpoint::SendDatagram(const unsigned char* data, int length, const in6_addr& to, int port)
{
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    sa.sin6_addr = to;
    std::lock_guard lk(m_SendMutex);
    int r = static_cast<int>(::sendto(m_Socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                      reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
    m_Refused = r < 0;
    if (r < 0) {
        int err = errno;
        m_RefusedTo = to;
        m_RefusedPort = port;
        m_RefusedError = err;
        ReportSendError(err, length, to, port);
        errno = err;
        return -1;
    }
    return r;
}

bool CUdpEndpoint::LastSendRefused(in6_addr& to, int& port, int& error)
{
    std::lock_guard lk(m_SendMutex);
    if (!m_Refused)
        return false;
    to = m_RefusedTo;
    port = m_RefusedPort;
    error = m_RefusedError;
    return true;
}

CUdpEndpoint::typRecv CUdpEndpoint::ReceiveDatagram(unsigned char* buffer, int size, int& length, in6_addr& from,
                                                    int& port, bool& truncated, int& error, bool wait)
{
    sockaddr_in6 sa{};
    iovec iov{buffer, static_cast<size_t>(size)};
    msghdr msg{};
    msg.msg_name = &sa;
    msg.msg_namelen = sizeof(sa);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // MSG_TRUNC makes the system report the datagram's real length, so one cut short by
    // the buffer is seen and dropped instead of being handled as if it were whole.
    ssize_t n = ::recvmsg(m_Socket, &msg, wait ? MSG_TRUNC : MSG_TRUNC | MSG_DONTWAIT);
    if (!m_Running)
        return typRecvEnd;
    if (n < 0 && !wait && (errno == EAGAIN || errno == EWOULDBLOCK))
        return typRecvNone;
    from = sa.sin6_addr;
    port = ntohs(sa.sin6_port);
    if (n < 0) {
        error = errno;
        switch (error) {
        case ECONNRESET:
            return typRecvReset;
        case ENETRESET:
        case EINTR:
            // A stray signal is not a request to stop: Stop clears the running flag and
            // shuts the socket down, which ends the wait by itself.
            return typRecvAgain;
        default:
            return typRecvError;
        }
    }
    length = static_cast<int>(n);
    truncated = n > size || (msg.msg_flags & MSG_TRUNC) != 0;
    return typRecvData;
}

bool CUdpEndpoint::WaitReadable(int us)
{
    pollfd p{m_Socket, POLLIN, 0};
    const timespec ts{us / 1000000, static_cast<long>(us % 1000000) * 1000};
    return ::ppoll(&p, 1, &ts, nullptr) == 1;
}

bool CUdpEndpoint::Reopen()
{
    std::lock_guard lk(m_SendMutex);
    int s = m_Socket.exchange(-1);
    CloseSocket(s);
    timespec ts{1, 0};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
    if (!m_Running)
        return false;
    return BindSocket() == 0;
}

void CUdpEndpoint::Drop(CInputDrops::typDrop kind, const in6_addr& from, const std::wstring& text, int reason,
                        const unsigned char* data, int length)
{
    const std::wstring line = m_Drops.DropLine(kind, IPv6ToUserStr(from), text, reason);
    if (!line.empty())
        DropPut(line.c_str(), data, length);
}

void CUdpEndpoint::TellUntold(bool all)
{
    for (const std::wstring& line : m_Drops.Untold(all))
        DropPut(line.c_str(), nullptr, 0);
}

void CUdpEndpoint::KnowSender(const in6_addr& from)
{
    if (m_KnownAny && m_KnownAt == m_Drops.KnownChanges() && isEqIPv6(m_KnownLast, from))
        return;
    m_Drops.Know(IPv6ToUserStr(from));
    m_KnownLast = from;
    m_KnownAt = m_Drops.KnownChanges();
    m_KnownAny = true;
}
