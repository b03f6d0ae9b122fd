// Everything the report program keeps for its whole run, without windows: the thread pool,
// the connection list, the session with its model, the three logs, the two database
// connections and the settings of the database access. The application object derives it
// (QuillonApp); tests without a display derive it too. It is the host the model, the session
// and the report viewer reach (QuillonHost); what it needs of the window side is the host's
// two posts.
#pragma once

#include "QuillonHost.h"
#include "QuillonUtil.h"
#include "QuillonLogs.h"
#include "session/Cloud.h"

#include "ask/ReDirectDB.h"
#include "disp/ConnectCFG.h"
#include "model/MessageCatalogue.h"
#include "sql/SDBApp.h"
#include "sql/SDBConnect.h"

#include <atomic>
#include <cstdint>
#include <string>

// The connection list, its reports going to the report program's error log.
class QuillonConnects : public CConnectCFG
{
public:
    void BadPut(const DBString& text) override;
    void BadPutErr(const DBString& text, int code) override;
};

class QuillonCore : public SDBApp, public TAVRCloud::ReportHost, public QuillonHost
{
public:
    QuillonCore();
    ~QuillonCore() override;

    // The one instance (the application object or a test's).
    static QuillonCore& Get();
    static bool Exists();

    // Start-up without windows: the parser, the language, the tables, the locales, the
    // folders, the logs and the options; writes the start line. Returns the LANG value.
    std::string StartUp(int argc, const char* const* argv);
    // The options: -l (SQL debug level 1 and the packet log) and -r (packet log), each by
    // its first two characters in either case; anything else is ignored.
    void ReadOptions(int argc, const char* const* argv);

    static std::string GetPath(int kind);
    // Opens the two database connections or, in transit mode, the two SQL channels.
    bool OpenDB() override;
    // Why OpenDB failed: the first connection's or channel's cause that is known.
    DBString OpenDBCause() override;
    void CloseDB();
    // A person's break of a report: the request waiting on the server's SQL channel, and the
    // query the database is running or the connect it has not yet taken on a direct
    // connection, end at once; the requests and connects after it are refused until
    // ResumeRequests (the next run).
    void BreakRequests();
    void ResumeRequests();
    // Whether a direct connection waits for the database server to take its connect.
    bool DBConnecting() const { return !m_Transit && (m_SQL0.Connecting() || m_SQL1.Connecting()); }
    // The local host name, a backslash and the user name (as built by OpenDB).
    DBString Workstation() const override { return m_Workstation; }
    static DBString MakeWorkstation();

    // ---- SDBApp
    void PutLog(const DBString& text, bool show) override;
    void PutLogErr(const DBString& text, int code, bool show) override;

    // ---- ReportHost
    SDBConnect* ReportConnect(int number) override { return number == 1 ? &m_SQL1 : &m_SQL0; }
    bool IsTransit() override { return m_Transit; }
    int32_t TeamCode() override;
    int32_t UserTeamCode() override { return m_UserTeam; }
    bool RemoteInitSel(int channel, int length, const unsigned char* request) override;
    bool RemoteGetSel(int channel, int& length, unsigned char* buffer, int size) override;
    bool RemoteCancelSel(int channel) override;
    DBString RemoteError(int channel) override;

    // The locales of the start-up (the window program adds the toolkit's); returns LANG.
    virtual std::string SetLocales();
    // libxml2's messages: one line in the error log, not shown.
    static void foo(void* context, const char* format, ...);

    // ---- QuillonHost (the window side's two posts are the application object's)
    Logger& MainLog() override { return m_Log; }
    ErrorLogger& ErrorLog() override { return m_ErrorLog; }
    RemoteLogger& PacketLogger() override { return m_RemoteLog; }
    bool LogsPackets() const override { return m_PacketLog; }
    CConnectCFG& Connects() override { return m_Connects; }
    DBString SQLServer() const override { return m_SQLServer; }
    void SetJournalParam(int32_t value) override { m_JournalParam = value; }
    void SetStandAloneServer(bool standAlone) override;
    void SetUserTeam(int32_t team) override { m_UserTeam = team; }
    void SetClosedByServer() override { m_ClosedByServer = true; }
    void LoadStructure(const char* path) override { m_Cloud.XMLLoadFile(path); }

    // Members, in the order they are built (and destroyed the other way round).
    ThreadPool m_Pool{&m_ErrorLog};
    QuillonConnects m_Connects;
    Cloud m_Cloud{&m_Pool};
    Logger m_Log;
    RemoteLogger m_RemoteLog;
    ErrorLogger m_ErrorLog;
    SDBConnect m_SQL0{0};
    SDBConnect m_SQL1{1};

    bool m_bServer = false;          // a stand-alone dispatch server (else a domain server)
    // Both set by the link's receive thread while the window thread reads them.
    std::atomic<bool> m_ClosedByServer{false};  // the server closed the link: "Stop (from server)"
    std::atomic<int32_t> m_JournalParam{0};     // the server's value for the event journal
    int32_t m_UserTeam = 0;          // the team of the logged-in user (its IdDB)
    uint8_t m_SQLDebug = 0;
    bool m_PacketLog = false;
    DBString m_SQLServer;
    DBString m_SQLUser;
    DBString m_SQLPassword;
    bool m_Transit = false;
    bool m_PostgreSQL = false;
    DBString m_Workstation;
    CTabMessageB m_Messages;

private:
    static QuillonCore* s_Core;
};
