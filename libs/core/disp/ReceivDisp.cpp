#include "disp/ReceivDisp.h"

#include "base/BaseLog.h"
#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "disp/SendDisp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

CReceivDisp::CReceivDisp(BasePoolThread* pool, bool largeBuffers)
    : CUdpEndpoint(pool, "CReceivDisp", "CReceivDisp::WinSockProc", &CReceivDisp::WinSockProc, this),
      m_LargeBuffers(largeBuffers)
{
}

// The owner stops the receiving end first; the endpoint releases a socket still open.
CReceivDisp::~CReceivDisp() = default;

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
        Sink().BadPut(DBString().Format(L"CReceivUser::Bind(): SO_RCVBUF %d", size).c_str());
    else
        Sink().BadPutErr(L"CReceivUser::Bind(): getsockopt(.. SO_RCVBUF  ...)", errno);
    len = sizeof(size);
    if (::getsockopt(m_Socket, SOL_SOCKET, SO_SNDBUF, &size, &len) == 0)
        Sink().BadPut(DBString().Format(L"CReceivUser::Bind(): SO_SNDBUF %d", size).c_str());
    else
        Sink().BadPutErr(L"CReceivUser::Bind(): getsockopt(.. SO_SNDBUF  ...)", errno);
}

void CReceivDisp::SocketCreated(int socket)
{
    // Published before binding: the buffer reports read the socket through m_Socket.
    m_Socket = socket;
    if (m_LargeBuffers) {
        ReportBuffers();
        int size = s_LargeBuf;
        if (::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0)
            Sink().BadPutErr(L"CReceivUser::Bind(): setsockopt(.. SO_RCVBUF  ...)", errno);
        size = s_LargeBuf;
        if (::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0)
            Sink().BadPutErr(L"CReceivUser::Bind(): setsockopt(.. SO_SNDBUF  ...)", errno);
        ReportBuffers();
    }
}

int CReceivDisp::Bind(DBString&)
{
    return BindSocket();
}

void CReceivDisp::Start()
{
    StartEndpoint("");
}

void CReceivDisp::Stop()
{
    StopEndpoint();
    TellUntold(true);
}

int CReceivDisp::Send(const unsigned char* data, int length, const in6_addr& addr, int port)
{
    return SendDatagram(data, length, addr, port);
}

void CReceivDisp::ReportSendError(int error, int length, const in6_addr& to, int port)
{
    DBString text;
    text.Format(L"CReceivDisp::Send sendto() aLen=%d, IP:Port=", length);
    text += IPv6PortToUserStrW(to, port);
    Sink().BadPutSend(text.c_str(), error, to, port);
}

static_assert(CReceivDisp::s_HeldReplies <= CSendDisp::s_MaxReply, "a held ident would be forgotten unanswered");

bool CReceivDisp::AnswersBurstsTogether() const
{
    return false;
}

bool CReceivDisp::ReceiveOne(unsigned char* buf)
{
    // Where the receiver allows it, a burst of datagrams from one peer is answered with one
    // acknowledgement for up to s_HeldReplies of them, sent as soon as the burst ends
    // (nothing more is waiting on the socket), the packet is full of reply idents, or a
    // datagram comes that is not for the same session. The held session is answered before
    // another peer's session is looked up: the lookup may create sessions or let go of them.
    // While a reply is held the next datagram is only looked for, not waited for: finding
    // none ends the burst, so the socket is not asked separately whether more is waiting.
    //
    // A peer keeps at most a window's worth of packets unacknowledged and sends them back to
    // back, while its repeats are seconds away: a burst that ends with only a few of its
    // idents owed waits a moment for more of the window before it is answered, so that one
    // acknowledgement answers most of the window and not each packet a fast receiver happens
    // to read alone.
    CSendDisp* held = nullptr;
    int heldCount = 0;
    std::chrono::steady_clock::time_point heldSince;
    auto answerHeld = [&] {
        if (held != nullptr)
            held->SendReply();
        held = nullptr;
        heldCount = 0;
    };
    for (;;) {
        int len = 0;
        in6_addr addr{};
        int port = 0;
        bool none = false;
        if (!ReadDatagram(buf, len, addr, port, held == nullptr, none)) {
            answerHeld();
            return false;
        }
        if (none) {
            if (held != nullptr && held->Replies().Owed() < s_WindowOwed) {
                const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                    heldSince + std::chrono::microseconds(s_HoldMicros) - std::chrono::steady_clock::now());
                if (left.count() > 0 && WaitReadable(static_cast<int>(left.count())))
                    continue;
            }
            answerHeld();
            return true;
        }
        if (held != nullptr && (len <= 5 || held->m_Port != port || !isEqIPv6(held->m_Addr, addr)))
            answerHeld();
        CSendDisp* session = nullptr;
        if (len > 5) {
            session = GetSendRemote(addr, port);
            // A host a link speaks from is told apart in the drop filter however many
            // strangers come: their crowd must not hide what the link's own peer sent.
            if (session)
                KnowSender(addr);
            else
                session = Connect(addr, port, buf, len);
            if (!session)
                Drop(CInputDrops::dropForeign, addr,
                     L"CReceivDisp::WinSockProc: datagram from a peer without a link dropped:" +
                         IPv6PortToUserStrW(addr, port));
        } else if (len > 0) {
            // As every other refused datagram: a line through the repeat filter, with its
            // sender, its size and its bytes.
            DBString t;
            t = L"CReceivDisp::WinSockProc: datagram of " + CInputDrops::Bytes(len) + L" from";
            t += IPv6PortToUserStrW(addr, port) + L"too short for a packet, dropped";
            Drop(CInputDrops::dropShort, addr, t, 0, buf, len);
        }
        if (session != held)
            answerHeld();
        if (session == nullptr)
            return true;
        const bool hold = heldCount + 1 < s_HeldReplies && AnswersBurstsTogether();
        session->HoldReply(hold);
        session->Handling(buf, len);
        session->HoldReply(false);
        if (!hold) {
            // A numbered packet was answered by Handling, the held idents with it; after an
            // unnumbered one they still go.
            answerHeld();
            return true;
        }
        if (held == nullptr)
            heldSince = std::chrono::steady_clock::now();
        held = session;
        ++heldCount;
    }
}

bool CReceivDisp::ReadDatagram(unsigned char* buf, int& len, in6_addr& addr, int& port, bool wait, bool& none)
{
    len = 0;
    none = false;
    bool truncated = false;
    int err = 0;
    switch (ReceiveDatagram(buf, s_BufSize, len, addr, port, truncated, err, wait)) {
    case typRecvEnd:
        return false;
    case typRecvNone:
        none = true;
        return true;
    case typRecvAgain:
    case typRecvReset:
        len = 0;
        return true;
    case typRecvError:
        len = 0;
        if (err == EMSGSIZE) {
            ReportLong(addr);
            return true;
        }
        Sink().BadPutErr(L"CReceivDisp::WinSockProc recvfrom()", err);
        return Reopen();
    case typRecvData:
        break;
    }
    // Any datagram after a sender's quiet spell tells what that sender dropped untold.
    TellUntold(false);
    if (truncated) {
        len = 0;
        ReportLong(addr);
        return true;
    }
    if (len == 0) {
        Drop(CInputDrops::dropEmpty, addr,
             L"CReceivDisp::WinSockProc: empty datagram dropped:" + IPv6PortToUserStrW(addr, port));
        return true;
    }
    if (len > 0)
        Sink().LogPut(ILinkSink::recReceived, addr, port, buf, len);
    return true;
}

void CReceivDisp::ReportLong(const in6_addr& addr)
{
    // Anyone who reaches the port can send these, as fast as they like: the report is a
    // plain line of one fixed text, through the repeat filter, never an error that a
    // program might put in front of the operator.
    Drop(CInputDrops::dropLong, addr,
         DBString(L"CReceivDisp::WinSockProc recvfrom(): a datagram longer than 524 bytes was dropped"));
}

void CReceivDisp::DropPut(const wchar_t* text, const unsigned char* data, int length)
{
    // BadPutMes may be shown (a program's dump of a peer's packet); a stranger's bytes are
    // a plain line.
    Sink().BadPut(data ? CBaseLog::CnvMes(text, data, length).c_str() : text);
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
