/*
 * Both links end in a CallbackHolder, which runs the callbacks on the thread that delivers the
 * packet and under its own mutex. The serial port passes on each packet it gets, while the UDP
 * receiver first checks both addresses against its own and its sender's. Until SetSender has been
 * called, the UDP receiver drops everything.
 */
#include "Transports.h"

#include "ToolArgs.h"

#include <utility>

bool IsWhoAnswer(const CPackV7& pack)
{
    // The length test comes first: a packet that ends with its header has no ask byte to read.
    return pack.Class() == CPackV7::classData && pack.Type() == CPackV7::typAskCmd && pack.Len() > CPackV7::s_Header &&
           pack.Data()[CPackV7::s_Header] == 0;
}

void CallbackHolder::Set(TransportCallbacks callbacks)
{
    // Declared outside the locked block, so the old callbacks and their captures are destroyed
    // after the mutex is released. Set waits for a running Deliver; a callback that calls Set on
    // its own holder would deadlock.
    TransportCallbacks old;
    {
        std::lock_guard lk(m_Mutex);
        old = std::exchange(m_Callbacks, std::move(callbacks));
    }
}

void CallbackHolder::Deliver(const CPackV7& pack)
{
    std::lock_guard lk(m_Mutex);
    if (IsWhoAnswer(pack) && m_Callbacks.onWhoAnswer)
        m_Callbacks.onWhoAnswer();
    if (m_Callbacks.onPacket)
        m_Callbacks.onPacket(pack);
}

// ---------------------------------------------------------------- serial

ComPort::ComPort(BasePoolThread& pool, ErrorLogger& bad, ComPortLogger& dat, TransportCallbacks callbacks)
    : CPortV7(&pool), m_Bad(bad), m_Dat(dat)
{
    Speed = B115200;
    m_Callbacks.Set(std::move(callbacks));
}

ComPort::~ComPort()
{
    // The receive procedure calls back into this object until the port is closed.
    Close();
    m_Callbacks.Set({});
}

void ComPort::PutLog(const std::string& text) { m_Bad.PutUtf8(text); }
void ComPort::PutErr(const wchar_t* text, int code) { m_Bad.PutErr(text, code, true); }
void ComPort::PutLogInp(const unsigned char* bytes, int length)
{
    m_Dat.Put(ComPortLogger::recInput, in6addr_any, 0, bytes, length);
}
void ComPort::PutLogOut(const unsigned char* bytes, int length)
{
    m_Dat.Put(ComPortLogger::recOutput, in6addr_any, 0, bytes, length);
}
void ComPort::MngPack(CPackV7& pack) { m_Callbacks.Deliver(pack); }

// ---------------------------------------------------------------- UDP

ReceiveNet::ReceiveNet(BasePoolThread& pool, ErrorLogger& bad, ComPortLogger& dat)
    : CReceivV7(&pool), m_Bad(bad), m_Dat(dat)
{
    SetSink(&m_Sinks.recv);
}

ReceiveNet::~ReceiveNet()
{
    Stop();
    m_Callbacks.Set({});
}

CSendV7* ReceiveNet::GetSend(const CIdentV7& node)
{
    if (m_Sender == nullptr)
        return nullptr;
    // Besides the unit's own node, node 0 with device 0 also selects the sender.
    if (node.GetNode() == m_Sender->m_Ident.GetNode() || (node.GetNode() == 0 && node.GetDev() == 0))
        return m_Sender;
    return nullptr;
}

void ReceiveNet::HandlingData(const CPackV7& pack, const CSendV7*)
{
    if (m_Sender == nullptr)
        return;
    if (!pack.Dst().FullEQ(m_Ident) || !pack.Src().FullEQ(m_Sender->m_Ident))
        return;
    m_Sinks.notice.Good();
    m_Callbacks.Deliver(pack);
}

SendNet::SendNet(BasePoolThread& pool, ErrorLogger& bad, ComPortLogger& dat) : CSendV7(&pool), m_Bad(bad), m_Dat(dat)
{
}

SendNet::~SendNet() { CSendV7::Stop(); }

void SendNet::IsNoLink() { m_Bad.PutUtf8("SendNet: no link"); }
CReceivV7* SendNet::GetReceiv() { return m_Receiver; }

void SendNet::Stop()
{
    // The close notice needs a running link, so it goes out before the base class stops.
    if (m_Receiver != nullptr && IsRunning())
        SendCloseLinks(*this, m_Receiver->m_Ident, m_Ident);
    CSendV7::Stop();
}
