#pragma once
// The receiving end of the Disp protocol: the one UDP socket over which a program talks
// to the dispatch server (or, in a relay, to the tools it started). A pool procedure reads
// one datagram at a time and hands it to the session of its sender; the sessions send
// their datagrams through the same socket with Send().
//
// Abstract: a program derives its receiving end and supplies the error reports, the
// lookup of a sender's session and, where it wants one, a session for a new sender.
//
// A datagram is looked at sender first (a session, or a new one from Connect), then size,
// then content (the session deciphers it and checks its sum). What is refused is dropped
// and counted (Drops()); a line about it goes through BadPut only as the repeat filter
// lets it, so no sender can make the program write, let alone show, a report per datagram.
// What a sender dropped after its last line is told once it has been quiet for a minute,
// and of every sender when the receiver stops (CUdpEndpoint::TellUntold).

#include "base/PoolThread.h"
#include "base/UdpEndpoint.h"
#include "disp/DispWind.h"
#include "text/DBString.h"

#include <netinet/in.h>

class CSendDisp;

class CReceivDisp : public CUdpEndpoint
{
public:
    // Receive buffer: the largest enciphered datagram is 523 bytes.
    static constexpr int s_BufSize = 524;
    // Socket buffer size asked for with large buffers.
    static constexpr int s_LargeBuf = 1048576;

    CReceivDisp(BasePoolThread* pool, bool largeBuffers);
    CReceivDisp(const CReceivDisp&) = delete;
    CReceivDisp& operator=(const CReceivDisp&) = delete;
    ~CReceivDisp() override;

    // A session for a sender that has none; null drops the datagram.
    virtual CSendDisp* Connect(const in6_addr& addr, int port, const unsigned char* data, int length);
    // The session of a sender, or null.
    virtual CSendDisp* GetSendRemote(const in6_addr& addr, int port) = 0;
    virtual DBString NameApp();

    // Binds the socket and starts the receive procedure. Throws ErrorXML (empty text, the
    // system error number as code) when binding fails; the reason has been reported.
    void Start();
    // Stops receiving: the socket is closed and the procedure has ended on return; what
    // was dropped and not told yet is told then.
    void Stop();
    // Creates and binds the socket; 0 or the system error number. The argument is unused.
    int Bind(DBString& scratch);
    // One datagram to a peer; the result of sendto (-1 on failure, reported).
    int Send(const unsigned char* data, int length, const in6_addr& addr, int port);

    static bool WinSockProc(void* receiver);

    // Datagrams of one burst from one peer acknowledged together, at most: as many as a
    // session remembers received idents, so that none is forgotten before it is answered.
    static constexpr int s_HeldReplies = 14;
    // A burst's acknowledgement waits for more of the peer's window while fewer idents than
    // this are owed, at most s_HoldMicros after the burst's first datagram. Not the whole
    // window: the peer then sends its next packets while the last of the window are on their
    // way, instead of falling idle until the acknowledgement comes.
    static constexpr int s_WindowOwed = CDispWind::s_MaxInFlight - 2;
    static constexpr int s_HoldMicros = 1000;

protected:
    // One pass of the receive loop body (one datagram, or a burst of them from one peer
    // while more are waiting): false ends the procedure.
    bool ReceiveOne(unsigned char* buf);
    // Reads one datagram and logs it; `len` is 0 when there is none to hand on. Without
    // `wait`, `none` tells that no datagram was waiting. False ends the procedure.
    bool ReadDatagram(unsigned char* buf, int& len, in6_addr& addr, int& port, bool wait, bool& none);
    // Whether a burst of datagrams from one peer is acknowledged together (false: each
    // numbered datagram at once). Only a receiver whose sessions outlive the receive
    // procedure may answer true: a held session is answered after the next datagram is read.
    virtual bool AnswersBurstsTogether() const;

    // The lines of refused datagrams, with the bytes when given: BadPut, never BadPutMes.
    void DropPut(const wchar_t* text, const unsigned char* data, int length) override;

    bool m_LargeBuffers;

private:
    void SocketCreated(int socket) override;
    void ReportSendError(int error, int length, const in6_addr& to, int port) override;
    void ReportBuffers();
    void ReportLong(const in6_addr& addr);
};
