#include "disp/ReceivDisp.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "disp/SendDisp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

CReceivDisp::CReceivDisp(BasePoolThread* pool, bool largeBuffers)
    : m_LargeBuffers(largeBuffers), m_Pool(pool), m_ProcArg(this)
{
    m_BindAddr = in6addr_any;
}

CReceivDisp::~CReceivDisp()
{
    // The owner stops the receiving end first; a socket still open is only released here.
    int s = m_Socket.exchange(-1);
    CloseSocket(s);
}

void CReceivDisp::LogPut(const in6_addr&, int, const unsigned char*, int) {}

CSendDisp* CReceivDisp::Connect(const in6_addr&, int, const unsigned char*, int)
{
    return nullptr;
}

DBString CReceivDisp::NameApp()
{
    return DBString(L"CReceivDisp");
}

void CReceivDisp::ReportBuffers()
{
    int size = 0;
    socklen_t len = sizeof(size);
    if (::getsockopt(m_Socket, SOL_SOCKET, SO_RCVBUF, &size, &len) == 0)
        BadPut(DBString().Format(L"CReceivUser::Bind(): SO_RCVBUF %d", size).c_str());
    else
        BadPutErr(L"CReceivUser::Bind(): getsockopt(.. SO_RCVBUF  ...)", errno);
    len = sizeof(size);
    if (::getsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &size, &len) == 0)
        BadPut(DBString().Format(L"CReceivUser::Bind(): SO_SNDBUF %d", size).c_str());
    else
        BadPutErr(L"CReceivUser::Bind(): getsockopt(.. SO_SNDBUF  ...)", errno);
}

int CReceivDisp::Bind(DBString&)
{
    int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        int err = errno;
        BadPutErr(L"CReceivDisp::Bind(): socket()", err);
        return err;
    }
    m_Socket = s;
    if (m_LargeBuffers) {
        ReportBuffers();
        int size = s_LargeBuf;
        if (::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0)
            BadPutErr(L"CReceivUser::Bind(): setsockopt(.. SO_RCVBUF  ...)", errno);
        size = s_LargeBuf;
        if (::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0)
            BadPutErr(L"CReceivUser::Bind(): setsockopt(.. SO_SNDBUF  ...)", errno);
        ReportBuffers();
    }
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<uint16_t>(m_Port));
    sa.sin6_addr = m_BindAddr;
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        int err = errno;
        m_Socket = -1;
        ::close(s);
        BadPutErr(L"CReceivDisp::Bind(): bind()", err);
        return err;
    }
    if (m_Port != 0) {
        m_BoundPort = m_Port;
    } else {
        sockaddr_in6 got{};
        socklen_t len = sizeof(got);
        if (::getsockname(s, reinterpret_cast<sockaddr*>(&got), &len) != 0) {
            ErrorXML e("CReceivDisp::Bind(): getsockname()");
            e.m_Code = errno;
            throw e;
        }
        m_BoundPort = ntohs(got.sin6_port);
    }
    return 0;
}

void CReceivDisp::Start()
{
    DBString scratch;
    int err = Bind(scratch);
    if (err != 0) {
        ErrorXML e("");
        e.m_Code = err;
        throw e;
    }
    m_Running = true;
    m_Handle = m_Pool->StartProc(m_ProcName, m_Proc, m_ProcArg, 0, 0);
}

void CReceivDisp::Stop()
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
    if (m_Handle) {
        m_Pool->StopProc(m_Proc, m_ProcArg);
        m_Handle = nullptr;
    }
    std::lock_guard lk(m_SendMutex);
    int s = m_Socket.exchange(-1);
    CloseSocket(s);
}

int CReceivDisp::Send(const unsigned char* data, int length, const in6_addr& addr, int port)
{
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    sa.sin6_addr = addr;
    std::lock_guard lk(m_SendMutex);
    int r = static_cast<int>(::sendto(m_Socket, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                      reinterpret_cast<sockaddr*>(&sa), sizeof(sa)));
    if (r == -1) {
        int err = errno;
        DBString text;
        text.Format(L"CReceivDisp::Send sendto() aLen=%d, IP:Port=", length);
        text += IPv6PortToStrW(addr, port);
        BadPutErr(text.c_str(), err);
        errno = err;
    }
    return r;
}

bool CReceivDisp::ReceiveOne(unsigned char* buf)
{
    sockaddr_in6 from{};
    iovec iov{buf, static_cast<size_t>(s_BufSize)};
    msghdr msg{};
    msg.msg_name = &from;
    msg.msg_namelen = sizeof(from);
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // MSG_TRUNC makes the system report the datagram's real length, so one cut short by
    // the buffer is seen and dropped instead of being handled as if it were whole.
    ssize_t n = ::recvmsg(m_Socket, &msg, MSG_TRUNC);
    if (!m_Running)
        return false;
    if (n < 0) {
        int err = errno;
        switch (err) {
        case ENETRESET:
        case ECONNRESET:
            return true;
        case EINTR:
            // A stray signal is not a request to stop: Stop clears the running flag and
            // shuts the socket down, which ends the wait by itself.
            return true;
        default:
            break;
        }
        BadPutErr(L"CReceivDisp::WinSockProc recvfrom()", err);
        if (err == EMSGSIZE)
            return true;
        std::lock_guard lk(m_SendMutex);
        int s = m_Socket.exchange(-1);
        CloseSocket(s);
        timespec ts{1, 0};
        while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
        if (!m_Running)
            return false;
        DBString scratch;
        return Bind(scratch) == 0;
    }
    if (n > s_BufSize) {
        BadPutErr(L"CReceivDisp::WinSockProc recvfrom()", EMSGSIZE);
        return true;
    }
    int len = static_cast<int>(n);
    if (len == 0)
        return true;
    const in6_addr& addr = from.sin6_addr;
    int port = ntohs(from.sin6_port);
    LogPut(addr, port, buf, len);
    if (len > 5) {
        CSendDisp* session = GetSendRemote(addr, port);
        if (!session)
            session = Connect(addr, port, buf, len);
        if (session)
            session->Handling(buf, len);
    }
    return true;
}

bool CReceivDisp::WinSockProc(void* receiver)
{
    auto* self = static_cast<CReceivDisp*>(receiver);
    unsigned char buf[s_BufSize];
    while (self->m_Running) {
        if (!self->ReceiveOne(buf))
            break;
    }
    self->m_Running = false;
    return true;
}
