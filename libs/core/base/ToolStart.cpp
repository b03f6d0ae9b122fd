#include "base/ToolStart.h"

#include "base/Spawn.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace {

std::vector<char*> Pointers(std::vector<std::string>& items)
{
    std::vector<char*> p;
    p.reserve(items.size() + 1);
    for (std::string& s : items)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

std::vector<std::string> CToolCmd::Argv() const
{
    std::vector<std::string> v;
    v.reserve(args.size() + 1);
    v.push_back(program);
    v.insert(v.end(), args.begin(), args.end());
    return v;
}

bool CToolStart::IsSecretName(const std::string& name)
{
    return name == s_EnvUnitKey || name == s_EnvPassword;
}

std::vector<std::string> CToolStart::Environment(const CToolCmd& cmd)
{
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    {
        std::string item(*e);
        const std::string name = item.substr(0, item.find('='));
        bool drop = IsSecretName(name);
        for (const auto& kv : cmd.env)
            drop = drop || kv.first == name;
        if (!drop)
            env.push_back(std::move(item));
    }
    for (const auto& kv : cmd.env)
        env.push_back(kv.first + "=" + kv.second);
    return env;
}

namespace {

// Starts the program; the pid, or 0 with the system error number in `error`.
pid_t SpawnChild(const CToolCmd& cmd, int& error, int errFd = -1)
{
    error = 0;
    if (cmd.program.empty())
    {
        error = ENOENT;
        return 0;
    }
    std::vector<std::string> argv = cmd.Argv();
    std::vector<std::string> envv = CToolStart::Environment(cmd);
    std::vector<char*> pa = Pointers(argv);
    std::vector<char*> pe = Pointers(envv);
    // Worker threads of the starter may block signals; a started program begins with none
    // blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, static_cast<short>(POSIX_SPAWN_SETSIGMASK | (cmd.ownSession ? POSIX_SPAWN_SETSID : 0)));
    pid_t pid = 0;
    const CSpawnActions files(errFd);  // the standard streams and nothing else of the starter
    const int rc = posix_spawnp(&pid, cmd.program.c_str(), files.Get(), &attr, pa.data(), pe.data());
    posix_spawnattr_destroy(&attr);
    // The copies of the environment may hold a key: wipe them before they are freed.
    for (std::string& s : envv)
        std::fill(s.begin(), s.end(), '\0');
    if (rc != 0)
    {
        error = rc;
        return 0;
    }
    return pid;
}

}  // namespace

namespace {

// A file in memory for a program's standard error: no name anyone else could take first.
struct ErrCapture
{
    int fd = -1;
    explicit ErrCapture(bool on)
    {
        if (on)
            fd = ::memfd_create("tool-stderr", MFD_CLOEXEC);
    }
    ~ErrCapture()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ErrCapture(const ErrCapture&) = delete;
    ErrCapture& operator=(const ErrCapture&) = delete;
    std::string Text() const
    {
        constexpr off_t kKeep = 64 * 1024;
        std::string out;
        if (fd < 0)
            return out;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (size <= 0)
            return out;
        const off_t from = size > kKeep ? size - kKeep : 0;
        out.resize(static_cast<size_t>(size - from));
        const ssize_t n = ::pread(fd, out.data(), out.size(), from);
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    }
};

}  // namespace

CToolExit CToolStart::RunAndWait(const CToolCmd& cmd, int limitMs)
{
    CToolExit r;
    const ErrCapture err(cmd.keepErr);
    const pid_t pid = SpawnChild(cmd, r.error, err.fd);
    if (pid == 0)
        return r;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs < 0 ? 0 : limitMs);
    auto killAt = Clock::time_point::max();
    int status = 0;
    for (;;)
    {
        const pid_t w = waitpid(pid, &status, limitMs < 0 ? 0 : WNOHANG);
        if (w == pid)
            break;
        if (w < 0 && errno != EINTR)
        {
            r.error = errno;
            return r;
        }
        if (w == 0)
        {
            const auto now = Clock::now();
            if (!r.timedOut && now >= end)
            {
                r.timedOut = true;
                kill(pid, SIGTERM);
                killAt = now + std::chrono::seconds(2);
            }
            else if (r.timedOut && now >= killAt)
            {
                kill(pid, SIGKILL);
                killAt = Clock::time_point::max();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (WIFEXITED(status))
    {
        r.exited = !r.timedOut;
        r.status = WEXITSTATUS(status);
    }
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    r.errText = err.Text();
    return r;
}

int CToolStart::Spawn(const CToolCmd& cmd, const std::function<void(const std::string&)>& log)
{
    int rc = 0;
    const pid_t pid = SpawnChild(cmd, rc);
    if (pid == 0)
        return rc;

    try
    {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }).detach();
    }
    catch (const std::system_error& e)
    {
        // The program runs; only its exit status is lost (it stays a zombie until the
        // starter ends).
        if (log)
            log("CToolStart: no thread to wait for " + cmd.program + ": " + e.what());
    }
    return 0;
}

CToolCmd CToolStart::NodeTool(const char* program, int subnet, int unit, int slot, int port,
                              const std::string& address, bool english)
{
    CToolCmd c;
    c.program = program;
    if (english)
        c.args.push_back("enu");
    c.args.push_back("-n" + std::to_string(subnet));
    c.args.push_back("-u" + std::to_string(unit));
    c.args.push_back("-s" + std::to_string(slot));
    c.args.push_back("-p" + std::to_string(port));
    c.args.push_back("-q" + address);
    return c;
}
