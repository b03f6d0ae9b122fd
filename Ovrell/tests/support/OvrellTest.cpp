#include "OvrellTest.h"

#include "DeviceSilence.h"

#include "testsupport/FirmwareImage.h"

#include "base/AppStart.h"
#include "text/StringTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

void Ovrell_rc();
void OvrellENU_rc();

namespace ovtest {

CoreHome::CoreHome()
{
    tavrtest::WriteTestKeys();
    static bool tables = false;
    if (!tables) {
        CAppStart::FillLibTables();
        Ovrell_rc();
        OvrellENU_rc();
        devsilence::Tables_rc();
        tables = true;
    }
    g_StringENU = true;
    m_Core = std::make_unique<COvrellCore>();
    m_Core->timing.whoRetryMs = 200;
    m_Core->timing.whoBeforeRunSeconds = 5;
    m_Core->timing.whoAfterSeconds = 1;
    m_Core->OpenLogs();
}

CoreHome::~CoreHome() { m_Core.reset(); }

std::string WriteFirmware(const std::string& path, const FwSpec& s)
{
    tooltest::ImageSpec i;
    i.cls = s.type;
    i.platform = s.subType;
    i.typ = s.model;
    i.local = s.revision;
    i.numProc = s.cpu;
    i.typProc = s.variant;
    for (int k = 0; k < 4; ++k)
        i.version[k] = s.version[k];
    i.built = s.built;
    return tooltest::WriteImage(path, i);
}

namespace {

// The scripted programmer: the key of the run is built from the options named, the code
// and delay are looked up in the script file.
const char* kScript = R"(#!/bin/sh
dir=$(dirname "$0")
name=$(basename "$0")
key=""
file=""
for a in "$@"; do
  case "$a" in
    -i*|-d*|-u*|-s*|-a*) key="$key${a#-}";;
    -m*) file=$(basename "${a#-m}");;
  esac
done
line=$(grep "^${key}m$file=" "$dir/script" 2>/dev/null | tail -n 1)
if [ -z "$line" ]; then line=$(grep "^$key=" "$dir/script" 2>/dev/null | tail -n 1); fi
code=1
ms=0
cause=""
if [ -n "$line" ]; then
  v=${line#*=}
  case "$v" in *"|"*) cause=${v#*|}; v=${v%%|*};; esac
  code=${v% *}
  ms=${v#* }
fi
echo "start $name $* key=$TAVR_UNIT_KEY" >> "$dir/record"
if [ "$ms" -gt 0 ]; then sleep $(awk "BEGIN{print $ms/1000}"); fi
echo "end $name $*" >> "$dir/record"
if [ -n "$cause" ]; then printf 'a line before the last\n%s\n\n' "$cause" >&2; fi
exit $code
)";

void WriteExec(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
    ::chmod(path.c_str(), 0755);
}

}  // namespace

FakeProgrammers::FakeProgrammers(const std::string& dir) : m_Dir(dir)
{
    ::mkdir(dir.c_str(), 0755);
    WriteExec(dir + "/Idrell", kScript);
    WriteExec(dir + "/Idrellan", kScript);
    std::ofstream(dir + "/script").close();
    std::ofstream(dir + "/record").close();
    const char* p = std::getenv("PATH");
    m_OldPath = p != nullptr ? p : "";
    ::setenv("PATH", (dir + ":" + m_OldPath).c_str(), 1);
}

FakeProgrammers::~FakeProgrammers() { ::setenv("PATH", m_OldPath.c_str(), 1); }

void FakeProgrammers::Script(const std::string& key, int code, int ms, const std::string& cause)
{
    std::ofstream(m_Dir + "/script", std::ios::app) << key << "=" << code << " " << ms
                                                    << (cause.empty() ? "" : "|" + cause) << "\n";
}

std::vector<std::string> FakeProgrammers::Record() const
{
    std::vector<std::string> lines;
    std::ifstream f(m_Dir + "/record");
    std::string l;
    while (std::getline(f, l))
        lines.push_back(l);
    return lines;
}

SilentServer::SilentServer()
{
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_Listen, 8) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        throw std::runtime_error("the silent server cannot listen");
    m_Port = ntohs(a.sin_port);
}

SilentServer::~SilentServer()
{
    for (int fd : m_Taken)
        ::close(fd);
    if (m_Listen >= 0)
        ::close(m_Listen);
}

std::size_t SilentServer::Connections()
{
    for (int fd; (fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        m_Taken.push_back(fd);
    return m_Taken.size();
}

bool SilentServer::ResetNext(int waitMs)
{
    pollfd p{m_Listen, POLLIN, 0};
    if (::poll(&p, 1, waitMs) != 1)
        return false;
    const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    // Let the client's first bytes arrive, so that the reset answers its greeting.
    pollfd q{fd, POLLIN, 0};
    ::poll(&q, 1, waitMs);
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
    return true;
}

}  // namespace ovtest
