/*
 * Joins the application to its two kinds of link, the serial port and the datagram link made of a
 * sender and a receiver. What arrives is filtered, an answer to ask 0 is signalled at once, and
 * the packet is handed to the application's Deliver. Sender and receiver find each other through
 * the application object: the receiver judges addresses and identities by the sender's. A separate
 * probe tells whether a port refuses datagrams.
 */
#include "QuenbyLink.h"

#include "QuenbyApp.h"

#include "DeviceSilence.h"
#include "link/ToolLink.h"
#include "text/StringTable.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// ---- serial -------------------------------------------------------------------------------

ComPort::ComPort(QuenbyApp& app) : CPortV7(&app.Pool()), m_App(app) { Speed = B115200; }

// Closes while the object is still a ComPort. Once this destructor is over, a virtual call from
// the base class would no longer reach the methods below.
ComPort::~ComPort() { Close(); }

void ComPort::PutLog(const std::string& line) { m_App.Bad().PutUtf8(line); }

void ComPort::PutErr(const wchar_t* text, int code) { m_App.Bad().PutErr(text, code, false); }

void ComPort::PutLogInp(const unsigned char* bytes, int length)
{
    // A serial line has no address or port, so the log record gets the unspecified address and 0.
    m_App.PortLog().Put(typRecReceive, in6addr_any, 0, bytes, length);
}

void ComPort::PutLogOut(const unsigned char* bytes, int length)
{
    m_App.PortLog().Put(typRecSend, in6addr_any, 0, bytes, length);
}

void ComPort::MngPack(CPackV7& packet)
{
    // Without a main window there is nobody to take the packet, so it is dropped.
    if (!m_App.HasFrame())
        return;
    if (packet.Class() == CPackV7::classData && packet.Type() == CPackV7::typAskCmd && packet.Ask() == 0 &&
        packet.Dir() == 0)
        m_App.SetEventWaitWho();
    m_App.Deliver(packet);
}

bool ComPort::Put(CPackV7& packet)
{
    // Replaces whatever identities the packet had, so an ask built with those of the network link
    // can go out on the serial line too.
    packet.SetID(CIdentV7(0, 1), CIdentV7(0, m_DevCode));
    return PutPort(packet);
}

namespace quenby {

// ---- sender -------------------------------------------------------------------------------

CSendNet::CSendNet(QuenbyApp& app) : CSendV7(&app.Pool()), m_App(app) {}

CSendNet::~CSendNet() { StopOnly(); }

bool CSendNet::Retransmission(CReceivV7*, CPackV7&, const in6_addr&, int) { return false; }

void CSendNet::IsNoLink()
{
    // Sends the system refused never reached the unit: the unit is not the one to blame.
    in6_addr to{};
    int port = 0, error = 0;
    if (m_App.Receiver().LastSendRefused(to, port, error))
    {
        m_App.PostNoLink(devsilence::SendsRefused(to, port, error).c_str());
        return;
    }
    m_App.PostNoLink(L"The unit answered none of the link's packets: the link gave it up");
}

CReceivV7* CSendNet::GetReceiv() { return &m_App.Receiver(); }

void CSendNet::StopLink()
{
    const int kind = m_App.m_Kind;
    // The closing packets need a sender that still runs, so they go out before StopOnly. Kinds 0
    // and 2 stop without them.
    if (IsRunning() && (kind == 1 || kind == 3))
        SendCloseLinks(*this, m_App.Receiver().m_Ident, m_Ident);
    StopOnly();
}

// ---- receiver -----------------------------------------------------------------------------

CReceivNet::CReceivNet(QuenbyApp& app) : CReceivV7(&app.Pool()), m_App(app) {}

CReceivNet::~CReceivNet() { Stop(); }

// Creates no sender for anyone: the link has just the one the application owns. The call serves
// only to note that the cloud has answered.
CSendV7* CReceivNet::NewSender(const CIdentV7& src, const in6_addr&, int, const CKeySys&, const CReceivV7*)
{
    if (src.GetNode() == s_CloudButtons)
        m_App.m_CloudAnswered = true;
    return nullptr;
}

bool CReceivNet::UnknownSender(const CIdentV7& src, const in6_addr&, int, const CKeySys&)
{
    if (src.GetNode() == s_CloudButtons) {
        m_App.m_CloudAnswered = true;
        return false;
    }
    return true;
}

void CUnitSink::LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length)
{
    // StartSave clears this flag and OnConfirmTimeout reads it, to tell a silent unit from a
    // silent adapter. Only received data sets it; the record is logged in either case.
    if (rec == recReceived)
        m_App.m_UnitHeard = true;
    CErrorLogSink::LogPut(rec, addr, port, data, length);
}


CSendV7* CReceivNet::GetSend(const CIdentV7& node)
{
    quenby::CSendNet& s = m_App.Sender();
    // Compares the node alone, so every device behind the unit leads to the same sender. An
    // identity with node and device both 0 is accepted as well.
    if (node.GetNode() == s.m_Ident.GetNode() || (node.GetNode() == 0 && node.GetDev() == 0))
        return &s;
    return nullptr;
}

bool CReceivNet::AcceptSender(const in6_addr& from, int port) { return m_App.Sender().MayBePeer(from, port); }

bool CReceivNet::IsPeer(const in6_addr& from, int port) { return m_App.Sender().IsPeerAddress(from, port); }

bool CReceivNet::ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud)
{
    // Only a link through the cloud brings its key this way. On both false returns key and
    // viaCloud stay as the caller had them.
    if (!m_App.Sender().m_Cloud)
        return false;
    unsigned char k[16];
    if (!pack.ChanCloudProDecod(data, length, k))
        return false;
    key.Set(k);
    std::memset(k, 0, sizeof k);
    // The sender codes with this key on its own thread: it is handed over under its lock.
    m_App.Sender().SetKey(key);
    viaCloud = true;
    return true;
}

void CReceivNet::HandlingData(const CPackV7& pack, const CSendV7*)
{
    // Link packets come from the unit itself, the adapter's answers from its device.
    const CIdentV7& unit = m_App.Sender().m_Ident;
    const bool fromUnit = pack.Class() == CPackV7::classLink ? pack.Src() == unit : pack.Src().FullEQ(unit);
    // A packet for another recipient or from another source is dropped without a log entry here.
    if (!pack.Dst().FullEQ(m_Ident) || !fromUnit)
        return;
    const int kind = m_App.m_Kind;
    // This comes before the test for a window, so the closing is reported even when there is none.
    // For other kinds the packet goes on like any other.
    if (pack.IsCloseLink() && (kind == 2 || kind == 3)) {
        m_App.PostNoLink(L"The cloud service closed the link");
        return;
    }
    if (!m_App.HasFrame())
        return;
    if (pack.Class() == CPackV7::classData && pack.Type() == CPackV7::typAskCmd && pack.Ask() == 0 && pack.Dir() == 0)
        m_App.SetEventWaitWho();
    m_App.Deliver(pack);
}

// True only if the system reports a refusal within ms milliseconds. False proves nothing: the port
// may be open, the host may be silent, or the socket may have failed.
bool NothingListens(const in6_addr& address, int port, int ms)
{
    const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in6 to{};
    to.sin6_family = AF_INET6;
    to.sin6_addr = address;
    to.sin6_port = htons(static_cast<uint16_t>(port));
    bool refused = false;
    // Connecting a datagram socket sends nothing, but it makes the system report an ICMP "port
    // unreachable" on this socket. The empty datagram is there to provoke that reply.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 && ::send(fd, "", 0, 0) == 0) {
        pollfd p{fd, POLLIN, 0};
        // poll also wakes for an error, though only POLLIN was asked for. With a closed port it
        // returns 1 and recv fails with ECONNREFUSED, giving true; with no reply it returns 0
        // after ms and the result stays false.
        if (::poll(&p, 1, ms) > 0) {
            char b;
            refused = ::recv(fd, &b, 1, MSG_DONTWAIT) < 0 && errno == ECONNREFUSED;
        }
    }
    ::close(fd);
    return refused;
}

}  // namespace quenby
