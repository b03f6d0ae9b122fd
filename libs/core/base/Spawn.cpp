#include "base/Spawn.h"

#include <linux/close_range.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

CSpawnActions::CSpawnActions(int errFd)
{
    posix_spawn_file_actions_init(&m_Actions);
    // Before the starter's own descriptors are closed: the one given is among them.
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&m_Actions, errFd, 2);
    posix_spawn_file_actions_addclosefrom_np(&m_Actions, 3);
}

CSpawnActions::~CSpawnActions()
{
    posix_spawn_file_actions_destroy(&m_Actions);
}

void CSpawnActions::CloseOnExecAll()
{
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
}

void RunDetached(const std::vector<std::string>& argv, std::function<void(int error)> failed)
{
    if (argv.empty())
        return;
    std::thread([argv, failed] {
        std::vector<char*> ptrs;
        for (const std::string& a : argv)
            ptrs.push_back(const_cast<char*>(a.c_str()));
        ptrs.push_back(nullptr);
        pid_t pid = 0;
        const CSpawnActions files;
        const int rc = ::posix_spawnp(&pid, ptrs[0], files.Get(), nullptr, ptrs.data(), environ);
        if (rc != 0)
        {
            if (failed)
                failed(rc);
            return;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        // The shell's "command not found" status of a program that could not be run.
        if (failed && WIFEXITED(status) && WEXITSTATUS(status) == 127)
            failed(ENOENT);
    }).detach();
}
