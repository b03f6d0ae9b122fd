// dispserver: the stand-in dispatch server as a program of its own.
//
//   dispserver [-s scenario-file] [-p udp-port] [-d data-port|-1] [-e] [-v]
//
// Binds ::1 and 127.0.0.1 (ports chosen by the system unless -p or -d is given), opens its control
// channel and prints "dispserver port=<udp port> control=<control port> data=<tcp port>"
// on one line; a console's server entry takes the UDP port as its server port and the
// TCP port as its data port. It runs until
// a "quit" command arrives on the control channel or it receives SIGINT or SIGTERM. With
// -v every log line goes to the standard error stream. The texts it writes itself (the names
// of state bits in a state scan) come from the string tables, in Russian, or in English with
// -e, as a server installed in that language writes them.

#include "DispServer.h"

#include "base/ErrorXML.h"
#include "text/StringTable.h"

#ifdef DISPSERVER_SQL
#include "RemoteSqlHalf.h"

#include "sql/SDBApp.h"
#endif

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

volatile std::sig_atomic_t g_Signal = 0;

void OnSignal(int sig)
{
    g_Signal = sig;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string scenario;
    int port = 0;
    int dataPort = 0;
    bool verbose = false;
    bool english = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-s" && i + 1 < argc)
            scenario = argv[++i];
        else if (a == "-p" && i + 1 < argc)
            port = std::atoi(argv[++i]);
        else if (a == "-d" && i + 1 < argc)
            dataPort = std::atoi(argv[++i]);
        else if (a == "-v")
            verbose = true;
        else if (a == "-e")
            english = true;
        else {
            std::cerr << "usage: dispserver [-s scenario-file] [-p udp-port] [-d data-port] [-e] [-v]\n";
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    TAVRLib_rc();
    TAVRLibENU_rc();
    g_StringENU = english;
    try {
        CDispServer server({}, port, dataPort);
        if (verbose)
            server.m_LogSink = [](const std::string& line) { std::cerr << line << '\n'; };
#ifdef DISPSERVER_SQL
        // Remote SQL runs on the report database layer in PostgreSQL's dialect; its lines go
        // to the server's log. The database comes with an "sqldb" command.
        struct SqlApp : SDBApp
        {
            CDispServer* m_Server = nullptr;
            void PutLog(const DBString& text, bool) override { m_Server->Log("sql: " + text.ToStr()); }
            void PutLogErr(const DBString& text, int code, bool) override
            {
                m_Server->Log("sql error: " + text.ToStr() + (code ? " (" + std::to_string(code) + ")" : ""));
            }
        } sqlApp;
        sqlApp.m_Server = &server;
        sqlApp.SetPostgreSQL(true);
        CRemoteSqlHalf sqlHalf(server);
        server.m_SqlHalf = &sqlHalf;
#endif
        std::string error;
        if (!scenario.empty() && !server.LoadScenario(scenario, error)) {
            std::cerr << "dispserver: " << error << '\n';
            return 1;
        }
        server.Start();
        int control = server.StartControl();
        std::cout << "dispserver port=" << server.BoundPort() << " control=" << control
                  << " data=" << server.DataPort() << std::endl;
        while (!g_Signal && !server.WaitQuit(200)) {
        }
        server.Stop();
#ifdef DISPSERVER_SQL
        server.m_SqlHalf = nullptr;
        // The database sessions close before the stand-in ends, each in order, not in the
        // unwinding of whatever else goes with this scope.
        sqlHalf.Stop();
#endif
    } catch (const ErrorXML& e) {
        std::cerr << "dispserver: " << e.m_Text.ToStr();
        if (e.m_Code)
            std::cerr << " (" << std::strerror(e.m_Code) << ")";
        std::cerr << '\n';
        return 1;
    }
    return 0;
}
