// The configurator's three logs, each a series of numbered files C#######.log under
// HOME/TAVR/logs/Tessarine/: "bad" (errors, start and stop lines), "dat" (every V7 packet
// of the unit links and the V7 relay) and "disp" (every Disp packet of the Disp relay); and
// its thread pool, whose own messages go to the error log.
#pragma once

#include "base/PoolProc.h"
#include "base/ToolLogs.h"
#include "disp/PackDisp.h"
#include "text/DBString.h"

#include <functional>
#include <string>

// Kinds of packet-log lines.
enum typRec : int
{
    typRecReceive = 1,
    typRecSend = 2,
};

// The logs keep as many older files as the core's logs do.
constexpr int kTessarineLogFiles = 100;

// The error log: 1000 queued lines, a repeated text at most once in 5 minutes. Its boxes
// are not stacked: while one is open, a further failure is only a line of the log.
class CBadLog : public CToolErrorLog
{
public:
    // Shows an error box from any thread without waiting for it (the program's); the
    // function it is given runs once the person has closed the box.
    using ShowFn = std::function<void(const DBString&, std::function<void()>)>;

    CBadLog(const std::string& dir, ShowFn box)
        : CToolErrorLog(dir + "bad", kTessarineLogFiles, true), m_Box(std::move(box))
    {
    }

protected:
    void ShowBox(const DBString& text) override
    {
        if (!m_Box)
            return;
        std::function<void()> closed = TakeBox();
        if (closed)
            m_Box(text, std::move(closed));
    }

private:
    ShowFn m_Box;
};

// The unit-protocol packet log: "0", ">" when sent, the peer, the time, "<" when received,
// the bytes.
class CPortLog : public CToolPacketLog
{
public:
    explicit CPortLog(const std::string& dir) : CToolPacketLog(dir + "dat", lineV7, kTessarineLogFiles) {}
    static std::string Line(int type, const in6_addr& address, int port, const unsigned char* bytes, int n,
                            const std::string& time)
    {
        return CToolPacketLog::Line(lineV7, type, address, port, bytes, n, time);
    }
};

// The Disp packet log of the local Disp relay: ">" when sent, the peer, the time, "<" when
// received, the packet from its length field on (the field's value plus 2 bytes).
class CDispLog : public CToolPacketLog
{
public:
    explicit CDispLog(const std::string& dir) : CToolPacketLog(dir + "disp", lineAddrFirst, kTessarineLogFiles) {}
    static std::string Line(int type, const in6_addr& address, int port, const CPackDisp& packet,
                            const std::string& time)
    {
        return CToolPacketLog::Line(lineAddrFirst, type, address, port, packet.Data(), PackLength(packet), time);
    }
};
