/*
 * Runs a program as a child process joined to the caller by two pipes and a temporary file for its
 * error output. The constructor spawns it and leaves m_Pid at -1 on failure, which makes Wait and
 * Stop return -1 at once. Output goes from the pipe into m_Buffer, from which ReadLine cuts lines
 * and ReadLineWith picks one. Stop signals and then relies on Wait, which reaps the child once and
 * keeps its status in m_Status. The object takes no lock around this state.
 */
#include "support/PeerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tavrtest {

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env)
{
    char errTemplate[] = "/tmp/peer-stderr-XXXXXX";
    const int errFd = ::mkstemp(errTemplate);
    m_ErrFile = errTemplate;
    int in[2], out[2];
    // Close-on-exec keeps the raw pipe ends out of the child; the dup2 copies at 0, 1 and 2 lose
    // the flag and stay open. Otherwise the child would hold the write end of its own input and
    // see no end of file after CloseInput.
    if (errFd < 0 || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    std::vector<std::string> envs;
    // Inherited entries whose name also occurs in `env` are dropped, so the child sees no
    // duplicate: with "HOME=/x" in `env`, an inherited "HOME=/root" is left out.
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& add : env)
            replaced = replaced || add.substr(0, add.find('=')) == name;
        if (!replaced)
            envs.push_back(entry);
    }
    envs.insert(envs.end(), env.begin(), env.end());
    // argv and envp only point into `program`, `args` and `envs`, so these must stay unchanged
    // until the spawn returns.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) == 0)
        m_Pid = pid;
    // The parent gives up its copies of the child's ends. While it held out[1], reading the output
    // would not reach end of file after the child ended.
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(errFd);
    m_In = in[1];
    m_Out = out[0];
}

PeerProcess::~PeerProcess()
{
    CloseInput();
    // Stop returns -1 when the child outlasts the default 5 s, and only then is SIGKILL sent. A
    // child already reaped gets no signal.
    if (m_Pid > 0 && m_Status == -1 && Stop(SIGTERM) == -1)
        Stop(SIGKILL);
    if (m_Out >= 0)
        ::close(m_Out);
    ::unlink(m_ErrFile.c_str());
}

// Serves buffered lines before it reads more: "PORT 5\nREA" yields "PORT 5" and keeps "REA" for
// the next call. A blank line also comes back as an empty string, and a last piece without a
// newline stays in the buffer.
std::string PeerProcess::ReadLine(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        const std::size_t nl = m_Buffer.find('\n');
        if (nl != std::string::npos)
        {
            std::string line = m_Buffer.substr(0, nl);
            m_Buffer.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (m_Out < 0 || left.count() <= 0)
            return std::string();
        pollfd p{m_Out, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the deadline check decides.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buf[512];
        const ssize_t n = ::read(m_Out, buf, sizeof buf);
        // End of file or a read error closes the output for good; m_Out at -1 makes the next pass
        // return empty unless a whole line is still buffered.
        if (n <= 0)
        {
            ::close(m_Out);
            m_Out = -1;
            continue;
        }
        m_Buffer.append(buf, static_cast<std::size_t>(n));
    }
}

// Lines without `part` are consumed and lost to later reads. The deadline covers the whole search,
// so each ReadLine gets just the time that is left.
std::string PeerProcess::ReadLineWith(const std::string& part, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        const std::string line = ReadLine(static_cast<int>(left.count()));
        if (line.find(part) != std::string::npos)
            return line;
        // An empty result while the output is open may be a blank line, so the search goes on.
        if (line.empty() && m_Out < 0)
            break;
    }
    return std::string();
}

void PeerProcess::WriteLine(const std::string& line)
{
    if (m_In < 0)
        return;
    const std::string all = line + "\n";
    // The result is dropped: a child that has ended shows up through Wait, not here.
    [[maybe_unused]] const ssize_t n = WriteNoPipeSignal(m_In, all.data(), all.size());
}

ssize_t WriteNoPipeSignal(int fd, const void* data, size_t size)
{
    // Changing the process's disposition around the write raced other threads doing the same
    // (one restored the default while another wrote) and was inherited by programs started
    // meanwhile.
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t pending;
    // Looked up before the write, so that a SIGPIPE already pending for another reason is left
    // pending and not swallowed below.
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t n = ::write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending)
    {
        // The zero timeout takes the signal without waiting. It must go before the old mask
        // returns, or unblocking would deliver it.
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR)
        {
        }
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = error;
    return n;
}

void PeerProcess::CloseInput()
{
    if (m_In >= 0)
        ::close(m_In);
    m_In = -1;
}

// Polls every 20 ms and tries at least once, even with `ms` 0. The status is cached because
// waitpid can reap a child only once. It is the raw form: exit code 3 gives 768, an end by SIGTERM
// gives 15.
int PeerProcess::Wait(int ms)
{
    if (m_Pid <= 0)
        return -1;
    if (m_Status != -1)
        return m_Status;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        int status = 0;
        if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
        {
            m_Status = status;
            return status;
        }
        if (std::chrono::steady_clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int PeerProcess::Stop(int signal, int ms)
{
    if (m_Pid <= 0)
        return -1;
    // Once the child is reaped its pid may belong to another process, so no signal is sent.
    if (m_Status == -1)
        ::kill(m_Pid, signal);
    return Wait(ms);
}

std::string PeerProcess::ErrorText() const
{
    std::ifstream f(m_ErrFile);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int PeerProcess::Field(const std::string& line, const std::string& key)
{
    // The '=' form is sought through the whole line before the blank form: for "port", "port 5
    // port=7" gives 7. A match without a number is passed over, so "port=x port=8" gives 8, and
    // "myport=9" does not match.
    for (const char sep : {'=', ' '})
    {
        const std::string want = key + sep;
        std::size_t at = 0;
        while ((at = line.find(want, at)) != std::string::npos)
        {
            // The key starts the line or follows a blank.
            if (at == 0 || line[at - 1] == ' ')
            {
                const char* p = line.c_str() + at + want.size();
                char* end = nullptr;
                const long v = std::strtol(p, &end, 10);
                if (end != p)
                    return static_cast<int>(v);
            }
            at += want.size();
        }
    }
    return -1;
}

}  // namespace tavrtest
