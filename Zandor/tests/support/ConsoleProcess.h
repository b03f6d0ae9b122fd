#pragma once
// The built console started as a process of its own, as a launcher starts it: the test's
// environment (HOME, DISPLAY) with the password in the console's variable, and the
// arguments given.

#include "ZandorArgs.h"

#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace zandortest {

// The console's program file in the build.
inline std::string ConsoleProgram() { return TAVR_BINARY_DIR "/Zandor/Zandor"; }

// Starts the console with `args` after the program path and `password` in its environment
// variable; the process id, 0 when it could not be started.
inline pid_t StartConsole(const std::vector<std::string>& args, const std::string& password,
                          const std::string& program = ConsoleProgram())
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind(CZandorArgs::s_PasswordEnv, 0) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(CZandorArgs::s_PasswordEnv) + "=" + password);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argp[0], nullptr, nullptr, argp.data(), envp.data()) != 0)
        return 0;
    return pid;
}

}  // namespace zandortest
