#pragma once
// Where a link's reports go: its failure lines (BadPut; with a system error number,
// BadPutErr; with bytes, BadPutMes) and its packets (LogPut). A link is given its sink once,
// before it starts (SetSink); the link base classes hand every report to it and have no
// report hooks of their own, so a program names its logs in one place. A program that
// reports some kind otherwise (a count, a box of its own, a line that names the unit)
// gives its link a sink that does so.
//
// A link given no sink keeps the texts visible on the standard error stream and logs no
// packets.
//
// Sinks are called from the links' worker threads, often several at once: what they write
// to must take any thread (the logs do, they only queue).

#include "base/InputDrops.h"

#include <netinet/in.h>

#include <atomic>

class CIdentV7;
class CToolErrorLog;
class CToolPacketLog;

class ILinkSink
{
public:
    // The packet's direction, as the packet logs number it.
    enum typRec
    {
        recReceived = 1,
        recSent = 2,
    };

    virtual ~ILinkSink() = default;

    virtual void BadPut(const wchar_t* text) = 0;
    virtual void BadPutErr(const wchar_t* text, int error) = 0;
    virtual void BadPutMes(const wchar_t* text, const unsigned char* data, int length) = 0;
    // A datagram to `to`|`port` the system refused to send (`error`, its number): the log
    // keeps `text` (the function) with the number; a box, where the sink shows one, tells the
    // person in their words what was refused and what to check (SendRefusedShown). The base
    // reports it as any other error.
    virtual void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port);
    // A fault of the link's own peer that its receiver found news (the first since the peer's
    // last good packet, or another than the last): the one report of it the person may be
    // shown. The base reports it as any line.
    virtual void BadPutNotice(const wchar_t* text);
    // Every datagram the link sent or took, with its bytes.
    virtual void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) = 0;
    // A V7 link's datagram, with the node of the link it is of (null: of no link): LogPut by
    // default, for a log that names the node as well.
    virtual void LogPutOf(typRec rec, const CIdentV7* node, const in6_addr& addr, int port, const unsigned char* data,
                          int length);

    // The sink of a link given none.
    static ILinkSink& Default();
};

// Reports nothing and logs nothing.
class CNullLinkSink : public ILinkSink
{
public:
    void BadPut(const wchar_t*) override {}
    void BadPutErr(const wchar_t*, int) override {}
    void BadPutMes(const wchar_t*, const unsigned char*, int) override {}
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}
};

// The program's error log, and its packet log when it has one. BadPut is a line only;
// whether an error, a report with bytes or a receiver's notice is also shown in the log's
// box is the sink's setting (a datagram's bytes, which anyone may have sent, are best kept to the log).
// Given a notice latch, a box is shown only when the latch finds the failure news (the
// first, the first after a good packet, or another than the last; see CFaultNotice): an
// error counts by its number, every report with bytes as one kind.
class CErrorLogSink : public ILinkSink
{
public:
    struct Boxes
    {
        bool err = false;  // BadPutErr
        bool mes = false;  // BadPutMes: the box shows the text without the bytes
        // BadPutSend, as an error (err). Off where the link's owner tells a refused send
        // itself: a job that ends on its peer's silence says then that nothing reached the
        // peer and why (devsilence::SendsRefused), in the box that ends it, and a box of the
        // sink would be a second one with the same fact. The log keeps every line.
        bool refused = true;
        // BadPutNotice: shown as it comes, the receiver having found it news already.
        bool notices = false;
        CFaultNotice* notice = nullptr;  // asked only for err, mes and refused
    };

    CErrorLogSink(CToolErrorLog& log, CToolPacketLog* packets, Boxes boxes)
        : m_Log(log), m_Packets(packets), m_Boxes(boxes)
    {
    }

    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port) override;
    void BadPutNotice(const wchar_t* text) override;
    void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override;

private:
    bool Shown(bool setting, int kind) const;

    CToolErrorLog& m_Log;
    CToolPacketLog* m_Packets;
    const Boxes m_Boxes;
};

// The sinks of a tool's link to its unit and of the link's receiver: errors shown as well;
// a datagram's bytes, which anyone may have sent with any address, shown only for what the
// link itself sent. A failure that repeats with every datagram (a send the system refuses)
// is shown once while it lasts: the program tells `notice` of each good packet from its
// unit (Good), after which the next failure is news again. With `silenceTellsRefusals`, a
// refused send is left to the program's silence (Boxes::refused).
struct CUnitLinkSinks
{
    CUnitLinkSinks(CToolErrorLog& log, CToolPacketLog* packets, bool silenceTellsRefusals = false)
        : send(log, packets, {.err = true, .mes = true, .refused = !silenceTellsRefusals, .notice = &notice}),
          recv(log, packets, {.err = true, .mes = false, .refused = !silenceTellsRefusals, .notice = &notice})
    {
    }
    CFaultNotice notice;
    CErrorLogSink send;
    CErrorLogSink recv;
};

// What a link keeps of its sink.
class CLinkSinkRef
{
public:
    // Before the link starts; null gives the default back.
    void SetSink(ILinkSink* sink) { m_Given = sink; }
    ILinkSink& Sink() const
    {
        ILinkSink* sink = m_Given;
        return sink != nullptr ? *sink : ILinkSink::Default();
    }

private:
    std::atomic<ILinkSink*> m_Given{nullptr};
};
