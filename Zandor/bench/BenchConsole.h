// What the console's benchmarks share: the stand-in dispatch server in a process of its
// own, benchmark roles run in child processes of this program (so that memory and CPU
// are the console's alone), the toolkit, and a console connected and with its main frame
// built the way the application builds them.
//
// A child is this program started again with ZANDOR_BENCH_ROLE naming its role; it prints
// "key=value" lines and "end" on its standard output. The benchmark's main() runs the
// role instead of the benchmarks when the variable is set.
#pragma once

#include "support/BenchPairs.h"

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CZandorCore;
class CConsoleCore;
class CConsoleWindows;
class ZandorFrame;
class IConsoleEvents;

namespace zbench {

// A child process of this program in a role; its standard input stays open while the
// object lives (the child ends when it closes), its standard output is read by Result.
class Child
{
public:
    // `env` holds "NAME=value" entries added to this process's environment.
    Child(const std::string& role, const std::vector<std::string>& env);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return m_Pid > 0; }
    // The child's "key=value" lines up to "end" (empty when it ended without).
    std::map<std::string, std::string> Result();
    // Closes its input and waits for it.
    void Finish();

private:
    pid_t m_Pid = -1;
    int m_In = -1;
    FILE* m_Out = nullptr;
};

// A role run in a child to its end: what it reported, or "error" saying that it reported
// nothing (`what` names the child in that text).
std::map<std::string, std::string> RunChild(const std::string& role, const std::vector<std::string>& env,
                                            const char* what);

// The plain exchange of `parts` datagrams of 513 bytes between two processes on loopback,
// at most seven unacknowledged, one answer each (no cipher, no session): "ms" it took.
std::map<std::string, std::string> PlainExchange(int parts);
// The number of Config parts the stand-in server sends for `gen` (a bare client asks).
int ConfigParts(const std::string& gen);

// The median of the figures (-1 for none).
using benchpairs::Median;

// The stand-in server in a child: the login disp / Pass-12 and the structure of `gen`.
class Server
{
public:
    explicit Server(const std::string& gen);
    // No server: the figures of one started elsewhere (a role run by hand).
    Server() = default;
    bool Ok() const { return port > 0; }
    int port = 0, data = 0;
    int lifts = 0;

private:
    std::unique_ptr<Child> m_Child;
};

// The temporary HOME with the test keys (made before any server or console starts).
void MakeHome();
// The connection list in HOME: one entry for the server.
// dataChannel false: the entry has no data port, so the structure comes in Config parts.
void WriteList(const Server& server, bool dataChannel = true);

// In a child: waits until the parent closes its standard input.
void WaitForParent();

// The number a child reported under `key`, or -1 when it reported none.
double Num(std::map<std::string, std::string>& result, const char* key);

// Starts the toolkit once (false without a display).
bool StartToolkit();
// Everything queued for the window thread handled, then the X server waited for.
void Settle();
// Resident memory of this process from /proc/self/status, in KiB.
long ResidentKiB();
// CPU time of the whole process and of the calling thread, in seconds.
double ProcessCpu();
double ThreadCpu();

// A console connected to the server as disp, its windows started (the main frame shown).
class WindowConsole
{
public:
    WindowConsole();
    ~WindowConsole();
    // Connects (removing the structure cache first when `cold`) and builds the windows.
    bool Connect(bool cold, std::string& error);
    ZandorFrame* Frame() const;

    // When the core's connect returned (login, fetch and load done), before the windows.
    std::chrono::steady_clock::time_point connected;
    std::unique_ptr<CZandorCore> zc;
    std::unique_ptr<IConsoleEvents> events;
    std::unique_ptr<CConsoleCore> core;
    std::unique_ptr<CConsoleWindows> windows;
};

// Runs the role named by ZANDOR_BENCH_ROLE; returns the exit status. The roles are
// registered by the benchmark files.
using RoleFn = int (*)();
bool RegisterRole(const char* name, RoleFn fn);
int RunRole(const std::string& name);

}  // namespace zbench
