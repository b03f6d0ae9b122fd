#include "ToolGuiTest.h"

#include "support/GuiPump.h"
#include "v7/IdentV7.h"
#include "v7/PackV7.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/window.h>

extern char** environ;

namespace tooltest {

namespace {

std::string g_Program = "Tool";
char* g_Argv[2] = {nullptr, nullptr};

class Toolkit : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need an X display (start Xvfb)";
        g_Argv[0] = g_Program.data();
        int argc = 1;
        ASSERT_TRUE(wxEntryStart(argc, g_Argv)) << "the toolkit did not start";
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str(), line) << "toolkit assertion " << cond.utf8_string() << " in "
                                                  << func.utf8_string() << ": " << msg.utf8_string();
        });
        delete wxLog::SetActiveTarget(new wxLogStderr);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
            wxEntryCleanup();
    }

private:
    bool m_Started = false;
};

}  // namespace

void StartToolkit(const char* program)
{
    g_Program = program;
    ::testing::AddGlobalTestEnvironment(new Toolkit);
}

void Pump()
{
    tavrtest::PumpWindowEvents();
}

bool WaitPosted(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!wxTheApp->HasPendingEvents()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        Pump();
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Pump();
    return pred();
}

CPackV7 BusyNotice(const CIdentV7& tool, int unitNode, bool relay)
{
    unsigned char body[9] = {1};
    tool.GetValue(body + 1);
    CIdentV7(unitNode, 0).GetValue(body + 5);
    CPackV7 notice;
    notice.SetLink(CPackV7::typLink5, body, relay ? 9 : 1);
    return notice;
}

std::string RelayFullText(int port, bool english)
{
    const std::string p = std::to_string(port);
    if (english)
        return "All places of the relay (::1, port " + p +
               ") for tools are taken, connection impossible: close one of the tools started through it and try "
               "again";
    return "У ретранслятора (::1, порт " + p +
           ") заняты все места для программ, подключение невозможно: закройте одну из запущенных через него "
           "программ и повторите";
}

std::string RelayPlaceLostText(int port, bool english)
{
    const std::string p = std::to_string(port);
    if (english)
        return "The relay (::1, port " + p +
               ") gave this tool's place to another while this one was silent: all its places for tools are taken; "
               "close one of the tools started through it and start this one again";
    return "Ретранслятор (::1, порт " + p +
           ") отдал место этой программы другой, пока она молчала: все его места для программ заняты; закройте одну "
           "из запущенных через него программ и запустите эту снова";
}

CPackV7 RelayClose()
{
    unsigned char who[4];
    CIdentV7(15033183, 0).GetValue(who);
    CPackV7 close;
    close.SetLink(CPackV7::typCloseLink, who, 4);
    return close;
}

std::string RelayClosedText(const std::string& noLink, int port, int node, bool english)
{
    const std::string p = std::to_string(port), n = std::to_string(node);
    if (english)
        return noLink + ": the relay (::1, port " + p + ") closed the link to the LU " + n;
    return noLink + ": ретранслятор (::1, порт " + p + ") закрыл связь с ЛБ " + n;
}

bool Shot(wxWindow* window, const std::string& name)
{
    const char* dir = std::getenv("TOOL_SHOT_DIR");
    if (dir == nullptr || window == nullptr)
        return false;
    window->Raise();
    window->Refresh();
    window->Update();
    for (int i = 0; i < 20; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const wxRect r = window->GetScreenRect();
    const std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                             "+" + std::to_string(r.y);
    const std::string cmd = "import -window root -crop " + crop + " '" + std::string(dir) + "/" + name + ".png'";
    return std::system(cmd.c_str()) == 0;
}

std::string Program(const std::string& name)
{
#ifdef TAVR_BINARY_DIR
    return std::string(TAVR_BINARY_DIR) + "/" + name + "/" + name;
#else
    return name;
#endif
}

Child::Child(const std::string& path, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envv;
    for (char** e = environ; e && *e; ++e) {
        const std::string item(*e);
        bool replaced = false;
        for (const auto& kv : env)
            replaced = replaced || item.compare(0, kv.first.size() + 1, kv.first + "=") == 0;
        if (!replaced)
            envv.push_back(item);
    }
    for (const auto& kv : env)
        envv.push_back(kv.first + "=" + kv.second);
    std::vector<char*> pa, pe;
    for (std::string& s : argv)
        pa.push_back(s.data());
    pa.push_back(nullptr);
    for (std::string& s : envv)
        pe.push_back(s.data());
    pe.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, pa.data(), pe.data()) == 0)
        m_Pid = pid;
}

Child::~Child()
{
    if (m_Pid > 0) {
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
    }
}

int Child::Wait(std::chrono::milliseconds limit)
{
    if (m_Pid <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        const pid_t r = ::waitpid(m_Pid, &status, WNOHANG);
        if (r == m_Pid) {
            m_Pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace tooltest
