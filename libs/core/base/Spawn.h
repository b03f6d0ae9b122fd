// Starting other programs: what a started program inherits of the starter's descriptors,
// and desktop commands run from an argument list (never through a shell).
//
// A started program gets the three standard streams and nothing else: our own descriptors
// are close-on-exec, but libraries open some without it (the toolkit's pipes, say); the file
// actions of CSpawnActions close every other one in the child.
//
//   CSpawnActions actions;
//   posix_spawnp(&pid, file, actions.Get(), attr, argv, envp);
#pragma once

#include <spawn.h>

#include <functional>
#include <string>
#include <vector>

class CSpawnActions
{
public:
    // `errFd` (not negative): the program's standard error is that descriptor of the starter.
    explicit CSpawnActions(int errFd = -1);
    ~CSpawnActions();
    CSpawnActions(const CSpawnActions&) = delete;
    CSpawnActions& operator=(const CSpawnActions&) = delete;

    const posix_spawn_file_actions_t* Get() const { return &m_Actions; }

    // Before a process replaces itself (exec): every descriptor above the standard streams
    // is marked close-on-exec.
    static void CloseOnExecAll();

private:
    posix_spawn_file_actions_t m_Actions;
};

// A desktop command on a detached thread that waits for it, so that no zombie stays
// behind. argv[0] is looked up on PATH. When the program cannot be started, failed (when
// given) is called on that thread with the system error number.
void RunDetached(const std::vector<std::string>& argv, std::function<void(int error)> failed = {});
