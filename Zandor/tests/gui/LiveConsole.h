// A console connected to the stand-in dispatch server running in the test's own process,
// made the way the application makes it: the server with the login "disp" and a generated
// structure, the connection list in HOME with one entry for the server, the start-up
// objects and the connection core, installed as the model's host.
#pragma once

#include "support/ZandorTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDispServer;
class CServerCFG;
class CZandorCore;
class CConsoleCore;
class IConsoleEvents;

namespace zandorgui {

class LiveConsole
{
public:
    LiveConsole();
    ~LiveConsole();

    // Starts the server with the login disp / Pass-12 and the structure `gen` makes
    // ("gen teams=1 rooms=2 ..."); false (with the reason) when it cannot.
    bool StartServer(const std::string& gen, std::string& error);
    // Writes the connection list: one entry for the server, changed by `settings`.
    void WriteList(const std::function<void(CServerCFG&)>& settings = nullptr);
    // Starts the console with the command line and connects it as disp; false when the
    // connect failed.
    bool Connect(IConsoleEvents* events, const std::vector<const char*>& argv);
    // The session stops and the host is uninstalled; the objects go.
    void Stop();
    // The test's thread stands for the window thread: the model's work that arises on the
    // console's other threads (a refresh's status document) waits until this runs it.
    // Returns how much there was.
    size_t RunPosted();

    // The login Connect uses.
    std::wstring login = L"disp";
    std::wstring password = L"Pass-12";

    std::unique_ptr<CDispServer> server;
    std::unique_ptr<CZandorCore> zc;
    std::unique_ptr<CConsoleCore> console;

private:
    zandortest::ModelWork m_ModelWork;
};

}  // namespace zandorgui
