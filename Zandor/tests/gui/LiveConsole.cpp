#include "LiveConsole.h"

#include "DispServer.h"

#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "connect/ConnectRules.h"
#include "session/ConsoleCore.h"
#include "support/TestHome.h"
#include "support/ZandorTestSupport.h"

#include <cstdlib>

namespace zandorgui {

LiveConsole::LiveConsole() = default;

LiveConsole::~LiveConsole()
{
    Stop();
}

bool LiveConsole::StartServer(const std::string& gen, std::string& error)
{
    tavrtest::WriteTestKeys();
    ::unsetenv(CConsoleCore::s_PasswordEnv);
    server = std::make_unique<CDispServer>();
    error = server->Execute("user login=disp password=\"Pass-12\"");
    if (error.rfind("OK", 0) != 0)
        return false;
    error = server->Execute(gen);
    if (error.rfind("OK lifts=", 0) != 0)
        return false;
    server->Start();
    error.clear();
    return true;
}

void LiveConsole::WriteList(const std::function<void(CServerCFG&)>& settings)
{
    zandortest::ResetStringTables();
    CZandorCore c;
    const char* argv[] = {"Zandor"};
    c.Start(1, argv, "C.UTF-8");
    CServerCFG* e = c.Connects->AddServer();
    e->Name = L"Main";
    e->TypServer = typServerDisp;
    e->PortServ = server->BoundPort();
    e->PortData = server->DataPort();
    e->IPorDNS.push_back(DBString("::1"));
    if (settings)
        settings(*e);
    c.Connects->XMLUpdateAll();
    c.Connects->XMLSaveFile(ZandorPaths::NameFileListConnects());
}

bool LiveConsole::Connect(IConsoleEvents* events, const std::vector<const char*>& argv)
{
    zandortest::ResetStringTables();
    zc = std::make_unique<CZandorCore>();
    zc->Start(static_cast<int>(argv.size()), argv.data(), "C.UTF-8");
    console = std::make_unique<CConsoleCore>(*zc, events);
    console->SetCommandLine(std::vector<std::string>(argv.begin(), argv.end()));
    console->SetModelPost(m_ModelWork.Post());
    CModelHost::Set(console.get());
    CServerCFG* entry = zc->Connects->FindServer(0);
    if (entry == nullptr || !entry->ConvertToIP())
        return false;
    console->SetConnectRequest(
        ConnectPageRules::BuildRequest(*entry, 0, DBString(login.c_str()), DBString(password.c_str())));
    return console->Connect(nullptr);
}

size_t LiveConsole::RunPosted()
{
    return m_ModelWork.Run();
}

void LiveConsole::Stop()
{
    if (console)
        console->Exit();
    m_ModelWork.Clear();
    CModelHost::Set(nullptr);
    console.reset();
    zc.reset();
    server.reset();
    zandortest::ResetStringTables();
}

}  // namespace zandorgui
