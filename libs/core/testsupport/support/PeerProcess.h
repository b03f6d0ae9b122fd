#pragma once
// A stand-in peer (or any program) started as a process of its own, the way a person starts
// it: its standard input a pipe the test may write to (closing it is how several stand-ins
// are told to end), its standard output read line by line (where they print their ports),
// its standard error kept in a file for the failure message. The destructor ends it
// (standard input closed, SIGTERM, then SIGKILL after a few seconds).

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavrtest {

// write(2) to a pipe whose reader may be gone: a reader that ended gives EPIPE, never the
// SIGPIPE that would end the whole test binary (the signal is blocked in the calling thread
// only and a pending one taken, so other threads and started programs keep their own).
ssize_t WriteNoPipeSignal(int fd, const void* data, size_t size);

class PeerProcess
{
public:
    // `program` is a path or a name on PATH; `env` adds or replaces NAME=value entries.
    PeerProcess(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {});
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Started() const { return m_Pid > 0; }
    pid_t Pid() const { return m_Pid; }

    // The next line of its standard output without the newline; empty when none comes in
    // time or the output has ended.
    std::string ReadLine(int ms = 10000);
    // Lines until one contains `part` (that line), or empty.
    std::string ReadLineWith(const std::string& part, int ms = 10000);
    void WriteLine(const std::string& line);
    void CloseInput();

    // Sends the signal and waits up to `ms` for the end; the exit status as waitpid gives
    // it, or -1 when it has not ended.
    int Stop(int signal, int ms = 5000);
    // Waits up to `ms` for the end without a signal; as Stop.
    int Wait(int ms = 5000);
    // What it wrote on its standard error so far.
    std::string ErrorText() const;

    // The number after "key=" or "key " in a line; -1 when absent.
    static int Field(const std::string& line, const std::string& key);

private:
    pid_t m_Pid = -1;
    int m_In = -1, m_Out = -1;
    int m_Status = -1;
    std::string m_Buffer;
    std::string m_ErrFile;
};

}  // namespace tavrtest
