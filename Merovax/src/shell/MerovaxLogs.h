// The server configurator's three logs under HOME/TAVR/logs/Merovax/, each a series of
// numbered files C#######.log of which the newest 5 are kept: "bad" (errors, the start and
// stop lines and the protocol of every configuration-interface request), "lu" (every V7
// packet of the application's unit link) and "drv" (every Disp packet of the driver
// channel).
#pragma once

#include "host/ErrLog.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <string>

// Kinds of packet-log lines.
enum typRec : int
{
    typRecReceive = 1,
    typRecSend = 2,
};

// The error log: 1000 queued lines, a repeated text at most once in 5 minutes.
class CBadLog : public CErrLog
{
public:
    // pathLogs: the program's log directory with its trailing "/".
    explicit CBadLog(const std::string& pathLogs);
    ~CBadLog() override;

    DBString Dir() override { return m_Dir; }

    using CErrLog::Put;
    // Writes the text as one line unless it was written in the last 5 minutes; with `show`
    // it is also shown in an error box captioned "Merovax". A thread other than the window thread hands the box to the window thread
    // and goes on at once.
    bool Put(const wchar_t* text, bool show) override;
    // The text joined with the system's text of `code`, through Put; nothing (and true) for
    // an empty result.
    bool PutErr(const wchar_t* text, int code, bool show) override;

private:
    const DBString m_Dir;
};

// A packet log: 1000 queued lines, no repeat filter, each line made by the log's Line.
class CPacketLog : public CBaseLog
{
public:
    CPacketLog(const std::string& pathLogs, const char* dir);
    ~CPacketLog() override;

    DBString Dir() override { return m_Dir; }

    using CBaseLog::Put;
    // One line per packet, unchanged (no time prefix, no filter); nothing for a length of 0
    // or less.
    void Put(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length);

protected:
    virtual std::string MakeLine(int type, const in6_addr& addr, int port, const unsigned char* bytes,
                                 int length) = 0;

private:
    const DBString m_Dir;
};

// The V7 packet log ("lu"): the date and time, the peer (address right-aligned in 39
// characters, "|", five-digit port), ">" when sent, "<" when received, the bytes in hex.
class CPortLog : public CPacketLog
{
public:
    explicit CPortLog(const std::string& pathLogs) : CPacketLog(pathLogs, "lu") {}
    static std::string Line(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length);

protected:
    std::string MakeLine(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length) override
    {
        return Line(type, addr, port, bytes, length);
    }
};

// The driver-channel packet log ("drv"): ">" when sent (else a blank), the peer, the date and
// time, "<" when received (else a blank), the bytes in hex.
class CDispLog : public CPacketLog
{
public:
    explicit CDispLog(const std::string& pathLogs) : CPacketLog(pathLogs, "drv") {}
    static std::string Line(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length);

protected:
    std::string MakeLine(int type, const in6_addr& addr, int port, const unsigned char* bytes, int length) override
    {
        return Line(type, addr, port, bytes, length);
    }
};
