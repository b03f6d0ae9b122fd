// The logs of the single-device service tools: the error log (start and stop lines,
// transfer headers, errors, optionally shown in an error box) and the packet logs of the
// links. Each keeps only its newest files.
#pragma once

#include "base/ErrorXML.h"
#include "base/ToolLogs.h"
#include "text/DBString.h"

#include <atomic>
#include <mutex>
#include <string>

// An error whose text is shown as it stands, with a system error number (0: none).
inline ErrorXML ToolError(const wchar_t* text, int code = 0)
{
    ErrorXML e(DBString(text).ToStr().c_str());
    e.m_Code = code;
    return e;
}

class CToolBadLog : public CToolErrorLog
{
public:
    // dir: the directory without a trailing slash; caption: the program's name on boxes.
    CToolBadLog(const std::string& dir, const char* caption, int keep = 3);
    // Set while the log is closed (the directory follows HOME at start-up).
    void SetDir(const std::string& dir) { SetDirectory(dir); }

    // Unattended runs show no box at all: nobody is there to close it.
    std::atomic<bool> m_NoBox{false};

protected:
    // A box asked for on another thread is shown by the window thread later; the caller
    // never waits for it.
    void ShowBox(const DBString& text) override;

private:
    std::string m_Caption;
};

// The end of an unattended run as a script reads it: one line on the standard error with
// the run's outcome and, when one is known, its cause, in the program's language, e.g.
// "Idrellan 1234.0: загрузка не удалась: Нет связи с устройством". The log keeps its own
// lines; the exit code stays what it is.
class CBatchEnd
{
public:
    // The latest cause the run met (a refusal, an error it showed); empty texts are passed
    // over.
    void Cause(const DBString& text);
    DBString LastCause();
    // "<who>: <outcome>" and ": <cause>" when there is one; one line however the texts run.
    static std::string Line(const std::string& who, const DBString& outcome, const DBString& cause);
    // Writes the line (and a newline) to the standard error, once: later calls write nothing.
    void Print(const std::string& who, const DBString& outcome, const DBString& cause);

private:
    std::mutex m_Mutex;
    DBString m_Cause;
    bool m_Printed = false;
};
