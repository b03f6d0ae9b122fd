// Starting another program of the suite (a service tool, the monitor, the report viewer).
//
// A program is started by its bare name, found through PATH, with an argument list that no
// command interpreter reads: nothing inside an argument can change what runs. A detached
// thread waits for the program and discards its exit status; the starter keeps no handle.
//
// Secrets never go on a command line, where every local user can read them in the process
// list: a unit's system key travels in the started program's environment as TAVR_UNIT_KEY,
// a password as TAVR_PASSWORD. The starter's own values of these two variables are never
// handed on to a program that is not meant to get them.
#pragma once

#include "base/Secrets.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// One program start: the bare program name, the arguments after it, and the variables
// added to (or replacing those of) the starter's environment.
struct CToolCmd
{
    std::string program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    // RunAndWait keeps what the program writes on its standard error (the last 64 KiB) in
    // CToolExit::errText instead of passing it to the starter's.
    bool keepErr = false;
    // The program is the user's once started (the report viewer with its report): it runs
    // in a session and process group of its own, so whatever ends the starter's group or
    // its terminal (Ctrl-C, a hang-up, a script or session manager ending the group) does
    // not end it with the starter.
    bool ownSession = false;

    // The full argument vector: the program name first.
    std::vector<std::string> Argv() const;
};

// How a program that was waited for ended.
struct CToolExit
{
    int error = 0;          // the system error number when it could not be started
    bool exited = false;    // it ended by itself: status holds its exit status (0..255)
    int status = 0;
    int signal = 0;         // the signal that ended it, when it did not exit
    bool timedOut = false;  // it ran past its limit and was ended
    std::string errText;    // its standard error, when the command asked to keep it

    // The exit status read as the signed byte the programs return (-1 is 255).
    int SignedStatus() const { return static_cast<signed char>(static_cast<unsigned char>(status)); }
};

class CToolStart
{
public:
    static constexpr const char* s_EnvUnitKey = CSecretArgs::s_EnvUnitKey;
    static constexpr const char* s_EnvPassword = CSecretArgs::s_EnvPassword;

    // Starts the program without waiting for it; a detached thread reaps it. Returns 0, or
    // the system error number when it could not be started (nothing is then running).
    // `log` gets a line when no thread could be made to wait for the program.
    static int Spawn(const CToolCmd& cmd, const std::function<void(const std::string&)>& log = {});

    // Starts the program and waits for it to end. A program still running after limitMs
    // (negative: no limit) is asked to end, and killed two seconds later.
    static CToolExit RunAndWait(const CToolCmd& cmd, int limitMs);

    // The environment the program gets: the caller's without the secret variables and
    // without the names the command sets, then the command's own variables.
    static std::vector<std::string> Environment(const CToolCmd& cmd);
    // A service tool on a bus slot, reaching the node through a starter's relay: the bare
    // name, "enu" first with the English texts, then -n, -u, -s, -p (relay port) and -q
    // (relay address) glued to their values.
    static CToolCmd NodeTool(const char* program, int subnet, int unit, int slot, int port,
                             const std::string& address, bool english);
    static bool IsSecretName(const std::string& name);
};
