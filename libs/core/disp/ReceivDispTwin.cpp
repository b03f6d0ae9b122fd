#include "disp/ReceivDispTwin.h"

#include "base/ErrorXML.h"

#include <arpa/inet.h>

CReceivDispTwin::CReceivDispTwin(BasePoolThread* pool, CReceivDisp& main) : CReceivDisp(pool, false), m_Main(main)
{
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &m_BindAddr);
    SetSink(&m_MainSink);
}

CReceivDispTwin::~CReceivDispTwin()
{
    if (IsRunning())
        Stop();
}

void CReceivDispTwin::StartBoth(int port)
{
    StartPair(m_Main, *this, port);
}

void CReceivDispTwin::StartPair(CReceivDisp& six, CReceivDisp& four, int port)
{
    six.m_BindAddr = in6addr_loopback;
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &four.m_BindAddr);
    // A port the system gives on ::1 may be taken on 127.0.0.1: another one is tried.
    for (int attempt = 0;; ++attempt) {
        six.m_Port = port;
        six.Start();
        four.m_Port = six.BoundPort();
        try {
            four.Start();
            return;
        } catch (const ErrorXML&) {
            six.Stop();
            if (port != 0 || attempt >= 20)
                throw;
        }
    }
}

void CReceivDispTwin::StopBoth()
{
    if (IsRunning())
        Stop();
    if (m_Main.IsRunning())
        m_Main.Stop();
}

int CReceivDispTwin::SendFor(const unsigned char* data, int length, const in6_addr& addr, int port)
{
    if (IN6_IS_ADDR_V4MAPPED(&addr))
        return Send(data, length, addr, port);
    return m_Main.Send(data, length, addr, port);
}

CSendDisp* CReceivDispTwin::Connect(const in6_addr& addr, int port, const unsigned char* data, int length)
{
    return m_Main.Connect(addr, port, data, length);
}

CSendDisp* CReceivDispTwin::GetSendRemote(const in6_addr& addr, int port)
{
    return m_Main.GetSendRemote(addr, port);
}

DBString CReceivDispTwin::NameApp()
{
    return m_Main.NameApp();
}
