#pragma once
// A receiver that serves both loopback addresses on one port: the receiver itself is bound
// to ::1 and this second socket to 127.0.0.1 (as ::ffff:127.0.0.1), so a peer given
// "localhost" reaches it whichever address the name resolves to. The twin has no sessions
// of its own: every datagram, lookup and report goes to the receiver, and a session sends
// through the socket of its peer's family (SendFor).

#include "disp/ReceivDisp.h"

class CReceivDispTwin : public CReceivDisp
{
public:
    CReceivDispTwin(BasePoolThread* pool, CReceivDisp& main);
    ~CReceivDispTwin() override;

    // Binds the receiver to ::1 and the twin to 127.0.0.1 on the same port (`port`, or one
    // the system chooses that is free on both) and starts both. Throws ErrorXML like
    // CReceivDisp::Start.
    void StartBoth(int port = 0);
    void StopBoth();

    // The same for two receivers of their own (each with its sessions): `six` on ::1 and
    // `four` on 127.0.0.1, one port for both (`port`, or one free on both). Throws ErrorXML
    // like CReceivDisp::Start, with neither left running.
    static void StartPair(CReceivDisp& six, CReceivDisp& four, int port = 0);

    // One datagram to a peer through the socket of its address family.
    int SendFor(const unsigned char* data, int length, const in6_addr& addr, int port);

    CSendDisp* Connect(const in6_addr& addr, int port, const unsigned char* data, int length) override;
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;
    DBString NameApp() override;

private:
    // The twin's reports and packets go to whatever sink the receiver has when they come
    // (it may be given one after the twin is made).
    class CMainSink final : public ILinkSink
    {
    public:
        explicit CMainSink(CReceivDisp& main) : m_Main(main) {}
        void BadPut(const wchar_t* text) override { m_Main.Sink().BadPut(text); }
        void BadPutErr(const wchar_t* text, int error) override { m_Main.Sink().BadPutErr(text, error); }
        void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override
        {
            m_Main.Sink().BadPutMes(text, data, length);
        }
        void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port) override
        {
            m_Main.Sink().BadPutSend(text, error, to, port);
        }
        void BadPutNotice(const wchar_t* text) override { m_Main.Sink().BadPutNotice(text); }
        void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override
        {
            m_Main.Sink().LogPut(rec, addr, port, data, length);
        }

    private:
        CReceivDisp& m_Main;
    };

    CReceivDisp& m_Main;
    CMainSink m_MainSink{m_Main};
};
