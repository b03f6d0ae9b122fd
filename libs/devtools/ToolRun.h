// The start and the end that the single-device service tools share: the command line as
// texts, the string tables and the program's language, libxml's messages in the error
// log, the error log's start and stop lines with the packet logs opened and closed beside
// it, and the end of an unattended run. What a tool does between (its options, checks,
// link and window) and the order of its own start-up steps stay the program's.
#pragma once

#include "ToolLogs.h"

#include "base/BaseLog.h"
#include "base/ErrorXML.h"
#include "base/PoolThread.h"
#include "text/DBString.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class wxApp;

class CToolRun
{
public:
    // `log`: the error log; `packetLogs`: the logs opened before it at the start and
    // closed with it at the stop (none where the window opens its own).
    explicit CToolRun(CToolBadLog& log, std::initializer_list<CBaseLog*> packetLogs = {});
    ~CToolRun();
    CToolRun(const CToolRun&) = delete;
    CToolRun& operator=(const CToolRun&) = delete;

    // The application object's command line as UTF-8 texts, the program first.
    static std::vector<std::string> Args(const wxApp& app);
    // The default language, the library's tables, then the program's own `tables`.
    static void Tables(std::initializer_list<void (*)()> tables);
    // "enu" on the command line makes the program English (otherwise the language stays
    // what the settings chose); the toolkit speaks the program's language.
    static void SetLanguage(bool enu);

    // libxml's messages go to the error log while the application object lives.
    void InitXml();

    // The packet logs and the error log opened, and the start line "Start <version><text>".
    void Start(const char* version, const std::string& text);
    // A start refused: the error in the log and in a box (the log's m_NoBox holds it back).
    void Refuse(const ErrorXML& e);
    // Once after Start: the pool's procedures stopped first (none writes after), the
    // "Stop" line, the logs closed. Later calls only stop the pool.
    void Stop(BasePoolThread* pool = nullptr);
    // The end of an unattended run, once (false when it had ended already): the log's
    // line, the outcome line on the standard error (CBatchEnd), `stopLink`, then the logs
    // closed without the "Stop" line. The caller then ends the process with its code.
    bool EndBatch(const std::string& line, CBatchEnd& end, const std::string& who, const DBString& outcome,
                  const DBString& cause, const std::function<void()>& stopLink = {});

private:
    static void XmlMessages(void*, const char* format, ...);
    void Close();

    CToolBadLog& m_Log;
    std::vector<CBaseLog*> m_PacketLogs;
    bool m_Stopped = true;
    std::atomic<bool> m_Ended{false};
    static std::atomic<CToolBadLog*> s_XmlLog;
};
