// The configurator's error log as the layers under the shell know it: a log of lines that can
// also show a line in a box. The shell's log ("bad", shell/MerovaxLogs.h) is the one that runs;
// the documents, the server's requests, the editors and the links write through this face of
// it and never include the shell.
#pragma once

#include "base/BaseLog.h"
#include "base/LinkSink.h"
#include "text/DBString.h"

#include <netinet/in.h>

class CErrLog : public CBaseLog
{
public:
    using CBaseLog::CBaseLog;
    using CBaseLog::Put;
    // Writes the text as one line (unless the log's repeat filter holds it back); with `show`
    // it is also shown in an error box, from any thread.
    virtual bool Put(const wchar_t* text, bool show) = 0;
    bool Put(const DBString& text, bool show) { return Put(text.c_str(), show); }
    // The text joined with the system's text of `code`, through Put; nothing (and true) for
    // an empty result.
    virtual bool PutErr(const wchar_t* text, int code, bool show) = 0;
};

// The error log of the running configurator (null before start-up and after the end). The
// shell sets it when it has made its log and clears it before the log goes.
CErrLog* MerovaxBadLog();
void SetMerovaxBadLog(CErrLog* log);

// A link's reports into an error log, while there is one: lines, an error shown as well
// (where ErrBox says so); no packets unless the link's own sink logs them.
class CBadLogSink : public ILinkSink
{
public:
    void BadPut(const wchar_t* text) override;
    void BadPutErr(const wchar_t* text, int error) override;
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override;
    // The line with the function and the number; the box (where ErrBox says so) in the
    // person's words (SendRefusedShown), which the log then holds as well.
    void BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port) override;
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}

protected:
    virtual CErrLog* Log() = 0;
    virtual bool ErrBox() { return true; }
};
