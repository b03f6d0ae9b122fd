/*
 * Runs the built generator in a child process and gathers its exit status, ending signal and
 * output, next to plain byte-wise file access and the per-test fixture. The child sets up its
 * folder, descriptors, user and limits between fork and exec, so the test process keeps its own.
 * Output goes through files that the parent reads after the child has ended, so a long output
 * cannot block the run.
 */
#include "BlankgenTest.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/StringTable.h"

#include "Blankgen.h"
#include "Tbl.h"

std::string ReadBytes(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

RunResult RunBlankgen(const std::vector<std::string>& args, const std::string& cwd, long maxBytes, bool otherUser,
                      const std::string& stdoutTo)
{
    const std::string exe = std::string(TAVR_BINARY_DIR) + "/Blankgen/Blankgen";
    // What the run writes is caught in a folder of this run's own: the runs of other tests
    // beside it (another user's among them) have theirs.
    char tmpl[] = "/tmp/blankgen-run-XXXXXX";
    const std::string caught = mkdtemp(tmpl) ? tmpl : cwd;
    const bool closed = stdoutTo == StdoutClosed || stdoutTo == StdAllClosed;
    const bool noReader = stdoutTo == StdoutNoReader;
    const bool special = closed || noReader;
    const std::string capture = stdoutTo.empty() || special ? caught + "/stdout" : stdoutTo;
    // The reading end is closed before the fork, so no process holds it and the child's first
    // write to the pipe fails.
    int gone[2] = {-1, -1};
    if (noReader && (pipe(gone) != 0 || close(gone[0]) != 0))
        return RunResult{};
    const std::string captureErr = caught + "/stderr";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("Blankgen"));
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    RunResult r;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        // Opened after chdir, so a relative `stdoutTo` is taken from `cwd`, and before the change
        // of user, who may have no access to the capture folder.
        const int fd = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int efd = open(captureErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || efd < 0)
            _exit(126);
        dup2(noReader ? gone[1] : fd, 1);
        dup2(efd, 2);
        close(fd);
        close(efd);
        if (noReader)
            close(gone[1]);
        if (closed)
            close(1);
        if (stdoutTo == StdAllClosed) {
            close(0);
            close(2);
        }
        // As a shell starts it: a write to a pipe without a reader raises SIGPIPE.
        signal(SIGPIPE, SIG_DFL);
        setenv("LANG", "C.UTF-8", 1);
        // The alarm outlasts execv and counts waiting time too; the CPU limit below counts only
        // work.
        alarm(30);
        // The group goes first: once the user is no longer root, setgid would be refused.
        if (otherUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        // The limit as a user's shell sets it: SIGXFSZ as the program finds it by default.
        signal(SIGXFSZ, SIG_DFL);
        if (maxBytes > 0) {
            // The size limit also covers the captured output, as that is a regular file: with 300,
            // `out` holds at most 300 bytes.
            const rlimit size{static_cast<rlim_t>(maxBytes), static_cast<rlim_t>(maxBytes)};
            const rlimit cpu{20, 20};
            setrlimit(RLIMIT_FSIZE, &size);
            setrlimit(RLIMIT_CPU, &cpu);
        }
        execv(exe.c_str(), argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    if (noReader)
        close(gone[1]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (stdoutTo.empty())
        r.out = ReadBytes(capture);
    if (WIFSIGNALED(st))
        r.signal = WTERMSIG(st);
    r.err = ReadBytes(captureErr);
    std::error_code ec;
    // When mkdtemp failed, the capture files lie in the test's own folder, which must not be
    // removed.
    if (caught != cwd)
        std::filesystem::remove_all(caught, ec);
    return r;
}

void BlankgenFixture::SetUp()
{
    // A static initialiser runs once per process, so the tables are registered for the first test
    // only.
    static bool tables = [] {
        Blankgen_rc();
        BlankgenENU_rc();
        return true;
    }();
    (void)tables;
    char tmpl[] = "/tmp/blankgen-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_Dir = tmpl;
    setenv("HOME", m_Dir.c_str(), 1);
    Tbl::Reset();
}

void BlankgenFixture::TearDown()
{
    Tbl::Reset();
    std::filesystem::remove_all(m_Dir);
}
