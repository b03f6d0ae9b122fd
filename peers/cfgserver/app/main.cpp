// cfgserver: the stand-in configuration interface of the dispatch server as a program.
//
//   cfgserver [-p port] [-b bind-address] [-t cert.pem -k key.pem] [-d documents-dir] [-a] [-v]
//             [-f command=fault]... [-l late-ms]
//
// Listens on ::1 and 127.0.0.1 (the HTTP port on the given address instead with -b) and
// prints "cfgserver port=<tcp> drv=<udp> sip=<udp>" on one line. -t/-k serve HTTPS with that certificate and key; -d loads Config.xml, Struct.xml,
// Unit.xml, UnitZevr.xml, ConfigSIP.xml, Connection.xml and ConfigDrv.xml from the folder;
// -a refuses peers outside the settings document's allowed addresses; -v logs every request
// to the standard error stream; -f gives the next request of a command a fault (drop,
// late-answer, late-apply, close, silence, status500, interim; once per -f), -l the delay of
// the late ones in milliseconds. The settings document's UDPDrv and UDPTestSIP are set to the
// driver port and the SIP test port. Behind the driver port stand scripted bus nodes for
// every slot of the served bus structure (ConfigDrv), rebuilt when the structure is replaced.
// Runs until SIGINT or SIGTERM.

#include "CfgBus.h"
#include "CfgDriver.h"
#include "CfgServer.h"
#include "CfgSip.h"

#include "base/ErrorXML.h"

#include <csignal>
#include <cstring>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

namespace {

volatile std::sig_atomic_t g_Signal = 0;

void OnSignal(int sig)
{
    g_Signal = sig;
}

// What the command line asks for.
struct Options
{
    CCfgServerOptions server;
    std::string docs;
    bool verbose = false;
    std::vector<std::pair<std::string, CfgFault>> faults;
    int lateMs = -1;
};

// False, told on standard error, for a command line it does not take.
bool ReadOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "-p")
            o.server.port = std::atoi(next().c_str());
        else if (a == "-b")
            o.server.bindAddr = next();
        else if (a == "-t")
            o.server.certFile = next();
        else if (a == "-k")
            o.server.keyFile = next();
        else if (a == "-d")
            o.docs = next();
        else if (a == "-a")
            o.server.checkAllowed = true;
        else if (a == "-v")
            o.verbose = true;
        else if (a == "-f" || a == "-l")
        {
            const std::string v = next();
            const std::size_t eq = v.find('=');
            CfgFault fault = CfgFault::None;
            if (a == "-l")
                o.lateMs = std::atoi(v.c_str());
            else if (eq != std::string::npos && CCfgServer::FaultByName(v.substr(eq + 1), fault))
                o.faults.emplace_back(v.substr(0, eq), fault);
            else
            {
                std::cerr << "cfgserver: -f wants command=fault, not " << v << '\n';
                return false;
            }
        }
        else
        {
            std::cerr << "usage: cfgserver [-p port] [-b bind-address] [-t cert.pem -k key.pem] [-d documents-dir] "
                         "[-a] [-v] [-f command=fault]... [-l late-ms]\n";
            return false;
        }
    }
    return true;
}

// The settings document with its driver and SIP test ports where this stand-in listens.
std::string WithOwnPorts(std::string config, int driverPort, int sipPort)
{
    for (const auto& [name, value] :
         {std::pair<std::string, int>{"UDPDrv", driverPort}, std::pair<std::string, int>{"UDPTestSIP", sipPort}})
    {
        const std::string port = name + "=\"" + std::to_string(value) + "\"";
        std::regex attr(name + "=\"[0-9]*\"");
        if (std::regex_search(config, attr))
            config = std::regex_replace(config, attr, port);
        else
            config = std::regex_replace(config, std::regex("<TAVRDOMAIN"), "<TAVRDOMAIN " + port,
                                        std::regex_constants::format_first_only);
    }
    return config;
}

// Serves until a signal ends it.
void Serve(const Options& o)
{
    BasePoolThread pool("cfgserver");
    CCfgDriverPeer driver(&pool);
    CCfgSipPeer sip(&pool);
    CCfgServer server(o.server);
    if (o.verbose)
    {
        server.m_LogSink = [](const std::string& line) { std::cerr << line << '\n'; };
        driver.m_LogSink = server.m_LogSink;
        sip.m_LogSink = server.m_LogSink;
    }
    if (!o.docs.empty())
        server.LoadDocuments(o.docs);
    for (const auto& [command, fault] : o.faults)
        server.CommandFaultOnce(command, fault);
    if (o.lateMs >= 0)
        server.SetLateMs(o.lateMs);
    CCfgBus bus;
    std::mutex busLock;
    std::string busDoc;
    // The nodes follow the structure the server holds (a configurator may replace it).
    driver.m_Bus = [&](int subnet, const std::vector<std::uint8_t>& bytes) {
        {
            std::lock_guard lk(busLock);
            const std::string doc = server.Document("ConfigDrv");
            if (doc != busDoc)
            {
                busDoc = doc;
                try
                {
                    bus.Load(doc);
                }
                catch (const ErrorXML& e)
                {
                    driver.Log("the bus structure does not load: " + e.m_Text.ToStr());
                    bus.Load("<Disp/>");
                }
            }
        }
        return bus.Handle(subnet, bytes);
    };
    driver.Start();
    sip.Start();
    const std::string config = server.Document("Config");
    if (!config.empty())
        server.SetDocument("Config", WithOwnPorts(config, driver.Port(), sip.Port()));
    server.Start();
    std::cout << "cfgserver port=" << server.Port() << " drv=" << driver.Port() << " sip=" << sip.Port()
              << std::endl;
    while (!g_Signal)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.Stop();
    sip.Stop();
    driver.Stop();
    pool.Stop();
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ReadOptions(argc, argv, o))
        return 2;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    try
    {
        Serve(o);
    }
    catch (const ErrorXML& e)
    {
        std::cerr << "cfgserver: " << e.m_Text.ToStr() << (e.m_Code ? std::string(" (") + std::strerror(e.m_Code) + ")" : "")
                  << '\n';
        return 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
