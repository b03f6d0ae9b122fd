// What the loader's tests share: a temporary HOME with installation keys and a loader core,
// firmware images with a given identification, and stand-in programmers on PATH that
// record how they were run.
#pragma once

#include "OvrellCore.h"

#include "support/TestHome.h"

#include <memory>
#include <string>
#include <vector>

namespace ovtest {

// A temporary HOME with the installation keys, the string tables, and one loader core with
// its logs open and short waits.
class CoreHome
{
public:
    CoreHome();
    ~CoreHome();
    COvrellCore& core() { return *m_Core; }
    const std::string& Path() const { return m_Home.Path(); }

private:
    tavrtest::ScopedHome m_Home;
    std::unique_ptr<COvrellCore> m_Core;
};

struct FwSpec
{
    int type = 2, subType = 1, model = 1, revision = 1, cpu = 1, variant = 1;
    int version[4] = {0, 1, 2, 3};
    long long built = 0;  // seconds since 1970; 0: 1 June 2024
};

// Writes a firmware image with that identification; returns its path.
std::string WriteFirmware(const std::string& path, const FwSpec& s);

// Stand-in programmers "Idrell" and "Idrellan" in a folder put first on PATH. Each run
// appends "start <name> <args> key=<TAVR_UNIT_KEY>" and later "end <name> <args>" to the
// record, sleeps the scripted time and exits with the scripted code. Codes and delays are
// chosen per run by the value of one option ("-i" node and "-d" device for Idrellan, "-u",
// "-s" and "-a" for Idrell), written "<key>=<code> <ms>" in the script file.
class FakeProgrammers
{
public:
    explicit FakeProgrammers(const std::string& dir);
    ~FakeProgrammers();
    // key: "i1200d0", "u2s7a3", "u2s7" ..., optionally followed by "m" and the firmware
    // file's name ("u2s7a3mfw1"), which is tried first; the default is exit 1 at once. With
    // `cause` the programmer ends its standard error with that line, as an unattended run
    // tells its outcome.
    void Script(const std::string& key, int code, int ms = 0, const std::string& cause = {});
    std::vector<std::string> Record() const;

private:
    std::string m_Dir;
    std::string m_OldPath;
};

// A firmware server that takes connections on a loopback port of its own and never says a
// word: a server that hangs (stopped, or stuck) as the loader connects to it. The kernel
// accepts every connection; Connections() counts those that have come.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return m_Port; }
    // Takes the connections waiting; how many have come so far.
    std::size_t Connections();
    // Waits up to waitMs for the next connection and breaks it off with a reset, as a server
    // that crashes in the handshake does; false when none came.
    bool ResetNext(int waitMs);

private:
    int m_Listen = -1;
    int m_Port = 0;
    std::vector<int> m_Taken;
};

}  // namespace ovtest
