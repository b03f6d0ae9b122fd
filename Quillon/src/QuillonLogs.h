// The report program's three logs under HOME/TAVR/logs/Quillon/: "good" (start and stop,
// the session's and the dialogs' lines, SQL statements at debug level 1), "remote" (every
// Disp packet of the link, only with -l or -r) and "bad" (errors; a text repeated within 5
// minutes is written once, whichever writer it comes through). Each keeps its 3 newest
// older files.
#pragma once

#include "base/BaseLog.h"
#include "text/DBString.h"
#include "ui/MessageBox.h"

#include <netinet/in.h>

#include <string>

class CPackDisp;

// Direction of a packet line.
enum TypeRecord : int
{
    recReceived = 1,
    recSent = 2,
};

// The report program's log directory, HOME/TAVR/logs/Quillon/.
std::string PathLogs();

// Common part: a text line, shown to the user in the program's box when asked (an error
// log's with the error icon), one box at a time and a run of one text once.
class QuillonLog : public CBaseLog
{
public:
    QuillonLog(int minutes, const char* sub, long icon = wxICON_INFORMATION);
    ~QuillonLog() override;

    DBString Dir() override;
    using CBaseLog::Put;
    bool Put(const DBString& text, bool show);
    // The packet line: ">" for a sent packet, the peer padded to 39 characters, "|", the
    // port in five digits, the time with a point before the seconds, "<" for a received
    // packet, then the bytes in hex. Packets that carry a document, a password proof or SQL
    // show those messages by type and length only.
    bool Put(TypeRecord kind, const in6_addr& address, int port, const CPackDisp& packet);
    static std::string PacketLine(TypeRecord kind, const in6_addr& address, int port, const CPackDisp& packet);

    // The boxes of the lines written with `show`.
    TavrLogBoxes m_Boxes;

private:
    std::string m_Sub;
    long m_Icon;
};

class Logger : public QuillonLog
{
public:
    Logger() : QuillonLog(0, "good") {}
};

class RemoteLogger : public QuillonLog
{
public:
    RemoteLogger() : QuillonLog(0, "remote") {}
};

class ErrorLogger : public QuillonLog
{
public:
    // Every line passes the repeat filter, whoever writes it.
    ErrorLogger() : QuillonLog(5, "bad", wxICON_ERROR) { SetFilterEveryLine(true); }
    bool Put(const wchar_t* text, bool show) { return QuillonLog::Put(DBString(text ? text : L""), show); }
    using QuillonLog::Put;
    // The text with the system's text of a non-zero code; nothing for an empty result.
    bool PutErr(const wchar_t* text, int code, bool show);
    // The base's line, skipped when written within the last 5 minutes.
    using CBaseLog::PutErr;
};
