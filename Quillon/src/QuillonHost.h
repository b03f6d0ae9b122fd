// What the model, the session and the report viewer take from the running report program: its
// three logs, the connection list, the database access, the event journal's parameter and the
// window side's posts. The program's core (core/QuillonCore.h) is the one host; it registers
// itself for its life, so that nothing under it includes the core or the layers above.
#pragma once

#include "QuillonLogs.h"

#include "text/DBString.h"

#include <cstdint>
#include <string>

class CConnectCFG;

class QuillonHost
{
public:
    enum TAVRPath : int
    {
        pathLogs = 1,
        pathEtc = 2,
        pathConsoleEtc = 3,
        pathWav = 4,
        pathBlank = 5,
    };

    // The running host (null before it is made and after it goes).
    static QuillonHost* Installed();
    static QuillonHost& Get() { return *Installed(); }
    static bool Exists() { return Installed() != nullptr; }

    // The program's folders under the TAVR home; the blanks' folder is the viewer's, which
    // the core's GetPath adds.
    static std::string HomePath(int kind);
    // A structure cache's file: the name with each character a file name cannot hold as "_",
    // then ".XML", in the console's folder.
    static std::string StructPath(const DBString& name);

    virtual Logger& MainLog() = 0;
    virtual ErrorLogger& ErrorLog() = 0;
    virtual RemoteLogger& PacketLogger() = 0;
    // Whether the packets are logged (options -l and -r).
    virtual bool LogsPackets() const = 0;
    virtual CConnectCFG& Connects() = 0;

    // The database: reached through the server's SQL channels (transit) or directly.
    virtual bool IsTransit() = 0;
    virtual DBString SQLServer() const = 0;
    virtual DBString Workstation() const = 0;
    virtual bool OpenDB() = 0;
    virtual DBString OpenDBCause() = 0;

    // What the server told at the login: the event journal's parameter, whether it is a
    // stand-alone dispatch server (whose database is PostgreSQL), the logged-in user's team.
    virtual void SetJournalParam(int32_t value) = 0;
    virtual void SetStandAloneServer(bool standAlone) = 0;
    virtual void SetUserTeam(int32_t team) = 0;
    // The server closed the link: the stop line says so.
    virtual void SetClosedByServer() = 0;

    // Reads the session's structure from a file (the model's own save).
    virtual void LoadStructure(const char* path) = 0;

    // ---- what the window side does for the session (called from any thread; only queue)
    // TAVR_CLR_CONNECT: the main window is to close.
    virtual void PostClrConnect() = 0;
    // The information window (no parent).
    virtual void PostInfoMsg(const DBString& text, bool alarm, int seconds) = 0;

protected:
    QuillonHost() = default;
    ~QuillonHost() = default;
    QuillonHost(const QuillonHost&) = delete;
    QuillonHost& operator=(const QuillonHost&) = delete;
    // The host registers itself once it is whole and withdraws before its parts go.
    static void Install(QuillonHost* host);
    static void Withdraw(QuillonHost* host);
};
