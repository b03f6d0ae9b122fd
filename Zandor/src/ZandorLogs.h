// The console's three logs, each a series of numbered files C#######.log under
// HOME/TAVR/logs/Zandor/: "bad" (errors, start and stop lines), "disp" (every Disp packet
// of the server session and of the relay) and "cnv" (bytes exchanged over a port).
#pragma once

#include "base/BaseLog.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CPackDisp;

// Kinds of packet-log lines.
enum typRec : int
{
    typRecReceive = 1,
    typRecSend = 2,
};

// The error log: 1000 queued lines, a repeated text at most once in 5 minutes.
class CBadLog : public CBaseLog
{
public:
    CBadLog();
    ~CBadLog() override;

    DBString Dir() override;

    using CBaseLog::Put;
    // Writes the text as one line; with `box` it is also shown in an error box captioned
    // "Zandor" (from any thread: a worker posts the box and goes on). A text repeated
    // within 5 minutes is neither written nor shown again.
    bool Put(const DBString& text, bool box);
    // The text joined with the system's text of `code`, through Put; nothing for an
    // empty result.
    bool PutErr(const wchar_t* text, int code, bool box);
    // A time-stamped line for an event that is to stand each time it happens (the main
    // frame built again), past the repeat filter that every other line passes.
    void PutEvent(const std::string& utf8);
};

// The Disp packet log: 1000 queued lines, no repeat filter.
//
// The session's receiving thread logs every packet it takes and every acknowledgement
// it sends; it only copies the packet and its time here. The line is made on the log's
// own formatting thread, so the dump costs the receiving thread nothing; like the lines,
// at most 1000 packets wait, the oldest going first.
class CUserLog : public CBaseLog
{
public:
    CUserLog();
    ~CUserLog() override;

    DBString Dir() override;

    // Opens the log and starts its formatting thread.
    bool Open(const char* prefix, const char* extension);
    // Formats and writes every packet taken so far, then closes the log.
    void Close();

    using CBaseLog::Put;
    // One line per packet: time, ">" when sent, peer, "<" when received, then the bytes
    // of the packet from its length field to its CRC. Messages that carry a document,
    // a profile, a password proof or SQL show their type and length only.
    bool Put(int rec, const in6_addr& address, int port, const CPackDisp& pack);

    // The line as Put writes it, after the time stamp.
    static std::string Line(int rec, const in6_addr& address, int port, const CPackDisp& pack);

private:
    struct Taken;
    void FormatProc();
    void StopFormat();

    std::mutex m_TakenMutex;
    std::condition_variable m_TakenCond;
    std::deque<std::unique_ptr<Taken>> m_Taken;
    std::vector<std::unique_ptr<Taken>> m_Spare;  // records to reuse, so a packet costs no allocation
    bool m_StopFormat = false;
    bool m_FormatWaiting = false;  // the formatting thread sleeps until woken
    bool m_FormatDozing = false;   // the formatting thread pauses between batches
    std::thread m_Format;
};

// The port log: 1000 queued lines, no repeat filter. The console opens and closes it
// and writes nothing to it; other programs log their serial and unit traffic there.
class CPortLog : public CBaseLog
{
public:
    CPortLog();
    ~CPortLog() override;

    DBString Dir() override;

    using CBaseLog::Put;
    // One line per block: time, "0", ">" when sent, peer, "<" when received, the bytes.
    // Nothing for a length of 0 or less.
    void Put(int rec, const in6_addr& address, int port, const unsigned char* bytes, int length);

    static std::string Line(int rec, const in6_addr& address, int port,
                            const unsigned char* bytes, int length);
};
