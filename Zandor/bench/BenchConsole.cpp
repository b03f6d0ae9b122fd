#include "BenchConsole.h"
#include "BenchToolkit.h"

#include "DispServer.h"

#include "disp/ConnectCFG.h"
#include "ZandorCore.h"
#include "ZandorPaths.h"
#include "cmodel/CloudStrPult.h"
#include "connect/ConnectRules.h"
#include "frame/ConsoleWindows.h"
#include "frame/ZandorFrame.h"
#include "session/ConsoleCore.h"

#include "support/TestHome.h"

#include <gdk/gdk.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

extern char** environ;

namespace zbench {

// ---- child processes ----------------------------------------------------------------------

Child::Child(const std::string& role, const std::vector<std::string>& env)
{
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return;
    if (pipe2(out, O_CLOEXEC) != 0)
    {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> vars;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "ZANDOR_BENCH_", 13) != 0)
            vars.emplace_back(*e);
    vars.push_back("ZANDOR_BENCH_ROLE=" + role);
    vars.insert(vars.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char* argv[] = {exe, nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    if (posix_spawn(&m_Pid, exe, &fa, nullptr, argv, envp.data()) != 0)
        m_Pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    m_In = in[1];
    m_Out = fdopen(out[0], "r");
}

Child::~Child()
{
    Finish();
}

std::map<std::string, std::string> Child::Result()
{
    std::map<std::string, std::string> r;
    if (m_Out == nullptr)
        return r;
    char line[4096];
    while (std::fgets(line, sizeof line, m_Out) != nullptr)
    {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (s == "end")
            return r;
        const size_t eq = s.find('=');
        if (eq != std::string::npos)
            r[s.substr(0, eq)] = s.substr(eq + 1);
    }
    return {};
}

void Child::Finish()
{
    if (m_In >= 0)
        close(m_In);
    m_In = -1;
    if (m_Out != nullptr)
        std::fclose(m_Out);
    m_Out = nullptr;
    if (m_Pid > 0)
    {
        int status = 0;
        waitpid(m_Pid, &status, 0);
    }
    m_Pid = -1;
}

std::map<std::string, std::string> RunChild(const std::string& role, const std::vector<std::string>& env,
                                            const char* what)
{
    Child child(role, env);
    auto r = child.Result();
    child.Finish();
    if (r.empty())
        r["error"] = std::string(what) + " ended without a result";
    return r;
}

// Waits until the parent closes this child's standard input.
void WaitForParent()
{
    char buf[64];
    while (read(0, buf, sizeof buf) > 0)
    {
    }
}

// ---- the stand-in server ----------------------------------------------------------------

namespace {

int ServerRole()
{
    const char* gen = std::getenv("ZANDOR_BENCH_GEN");
    CDispServer server;
    server.Execute("user login=disp password=\"Pass-12\"");
    const std::string reply = server.Execute(gen != nullptr ? gen : "gen teams=1 rooms=1 streets=1 houses=1 lifts=1");
    if (reply.rfind("OK lifts=", 0) != 0)
    {
        std::printf("error=%s\nend\n", reply.c_str());
        return 1;
    }
    server.Start();
    std::printf("port=%d\ndata=%d\nlifts=%d\nend\n", server.BoundPort(), server.DataPort(), std::atoi(reply.c_str() + 9));
    std::fflush(stdout);
    WaitForParent();
    server.Stop();
    return 0;
}

const bool g_ServerRole = RegisterRole("server", &ServerRole);

}  // namespace

Server::Server(const std::string& gen)
{
    m_Child = std::make_unique<Child>("server", std::vector<std::string>{"ZANDOR_BENCH_GEN=" + gen});
    auto r = m_Child->Result();
    port = std::atoi(r["port"].c_str());
    data = std::atoi(r["data"].c_str());
    lifts = std::atoi(r["lifts"].c_str());
}

namespace {

tavrtest::ScopedHome* g_Home = nullptr;

}  // namespace

void MakeHome()
{
    if (g_Home != nullptr)
        return;
    g_Home = new tavrtest::ScopedHome;
    tavrtest::WriteTestKeys();
    ::unsetenv(CConsoleCore::s_PasswordEnv);
    // Gone at exit before the keys' cache it resets (which exists by now).
    std::atexit([] {
        delete g_Home;
        g_Home = nullptr;
    });
}

void WriteList(const Server& server, bool dataChannel)
{
    // One entry: the list of an earlier server goes.
    std::filesystem::remove(ZandorPaths::NameFileListConnects());
    tavrtest::ResetStringTables();
    CZandorCore c;
    const char* argv[] = {"Zandor"};
    c.Start(1, argv, "C.UTF-8");
    CServerCFG* e = c.Connects->AddServer();
    e->Name = L"Bench";
    e->TypServer = typServerDisp;
    e->PortServ = server.port;
    e->PortData = dataChannel ? server.data : 0;
    e->IPorDNS.push_back(DBString(L"::1"));
    c.Connects->XMLUpdateAll();
    c.Connects->XMLSaveFile(ZandorPaths::NameFileListConnects());
}

double Num(std::map<std::string, std::string>& result, const char* key)
{
    auto it = result.find(key);
    return it == result.end() ? -1 : std::atof(it->second.c_str());
}

// ---- toolkit and measurements ---------------------------------------------------------

bool StartToolkit()
{
    return zandorbench::StartToolkit();
}

void Settle()
{
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
    {
        while (loop->Pending())
            loop->Dispatch();
    }
    else
        wxTheApp->Yield(true);
    gdk_display_sync(gdk_display_get_default());
}

long ResidentKiB()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

double ProcessCpu()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double ThreadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ---- the console --------------------------------------------------------------------------

namespace {

// What the core hands to the window thread, as the application does it.
class BenchEvents : public IConsoleEvents
{
public:
    explicit BenchEvents(WindowConsole& c) : m_Console(c) {}
    void PostClrConnect(int) override {}
    void PostRedraw() override
    {
        wxTheApp->CallAfter([this] {
            if (ZandorFrame* f = m_Console.Frame())
                f->ReDraw();
        });
    }
    void PostProgress(void*, long long) override {}

private:
    WindowConsole& m_Console;
};

}  // namespace

WindowConsole::WindowConsole() = default;

WindowConsole::~WindowConsole()
{
    if (windows)
    {
        windows->Stop();
        if (windows->Frame() != nullptr)
            windows->Frame()->Destroy();
        Settle();
    }
    windows.reset();
    if (core)
        core->Exit();
    CModelHost::Set(nullptr);
    core.reset();
    zc.reset();
}

bool WindowConsole::Connect(bool cold, std::string& error)
{
    tavrtest::ResetStringTables();
    zc = std::make_unique<CZandorCore>();
    const char* argv[] = {"Zandor", "-udisp"};
    zc->Start(2, argv, "C.UTF-8");
    events = std::make_unique<BenchEvents>(*this);
    core = std::make_unique<CConsoleCore>(*zc, events.get());
    core->SetCommandLine({"Zandor", "-udisp"});
    CModelHost::Set(core.get());
    CServerCFG* entry = zc->Connects->FindServer(0);
    if (entry == nullptr || !entry->ConvertToIP())
    {
        error = "no server entry";
        return false;
    }
    core->SetConnectRequest(ConnectPageRules::BuildRequest(*entry, 0, L"disp", L"Pass-12"));
    if (cold)
        std::filesystem::remove(core->NameFileStruct());
    if (!core->Connect(nullptr))
    {
        error = "connect failed";
        return false;
    }
    connected = std::chrono::steady_clock::now();
    windows = std::make_unique<CConsoleWindows>(*zc, *core, nullptr, [](int) {});
    windows->Start();
    Settle();
    return Frame() != nullptr;
}

ZandorFrame* WindowConsole::Frame() const
{
    return windows ? windows->Frame() : nullptr;
}

// ---- roles --------------------------------------------------------------------------------

namespace {

std::map<std::string, RoleFn>& Roles()
{
    static std::map<std::string, RoleFn> roles;
    return roles;
}

}  // namespace

bool RegisterRole(const char* name, RoleFn fn)
{
    Roles()[name] = fn;
    return true;
}

int RunRole(const std::string& name)
{
    auto it = Roles().find(name);
    if (it == Roles().end())
    {
        std::printf("error=unknown role %s\nend\n", name.c_str());
        return 2;
    }
    return it->second();
}

}  // namespace zbench

namespace {

// The connection list of one server in HOME, for a role run by hand (a profile of the
// console's connect): ZANDOR_BENCH_PORT, ZANDOR_BENCH_DATA (0: the structure in Config parts).
int WriteListRole()
{
    zbench::Server server;
    const char* port = std::getenv("ZANDOR_BENCH_PORT");
    const char* data = std::getenv("ZANDOR_BENCH_DATA");
    server.port = port != nullptr ? std::atoi(port) : 0;
    server.data = data != nullptr ? std::atoi(data) : 0;
    zbench::WriteList(server, server.data != 0);
    std::printf("end\n");
    return 0;
}

const bool g_WriteListRole = zbench::RegisterRole("write-list", &WriteListRole);

}  // namespace
