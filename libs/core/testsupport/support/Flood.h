#pragma once
// A flood of bad datagrams for the receiving sockets' tests, one helper for every program:
// empty ones, random garbage, oversized ones, replays of datagrams the test captured from
// the real peer, and datagrams from a second, foreign socket, mixed in a fixed order from
// a seed. The sockets send on the loopback address (IPv6, or IPv4 when the target is).
// With the figures a test reports: what was sent of each kind, and how the process's
// resident memory and a log folder grew meanwhile.

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrtest {

class Flood
{
public:
    enum typKind
    {
        kindEmpty,
        kindGarbage,
        kindOversized,
        kindReplayed,
        kindForeign,
        kindCount
    };

    struct Plan
    {
        int total = 20000;
        std::uint32_t seed = 17;
        // Longest garbage; an oversized datagram is longer than this, up to 1400 bytes.
        std::size_t longest = 524;
        // Datagrams the real peer sent, replayed as they were.
        std::vector<std::vector<std::uint8_t>> replay;
        // Called every 1000 datagrams with the number sent (a test keeps its program
        // working meanwhile: pumps its window thread, makes a state change).
        std::function<void(int sent)> every1000;
    };

    // Targets port on ::1, or on 127.0.0.1 with ipv4.
    explicit Flood(int port, bool ipv4 = false);
    ~Flood();
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Sends the plan's datagrams; the number sent of each kind.
    std::vector<int> Run(const Plan& plan);

    // The kinds' names, for reports.
    static const char* Name(typKind kind);

    // Disp datagrams as a peer keyed with `key` sends them: one Msg message each (value
    // 1, two bytes), numbered 1 to count. Sent from the flood's sockets they are replays
    // from a port the program does not know.
    static std::vector<std::vector<std::uint8_t>> KeyedMsgs(const unsigned char key[16], int count = 4);

private:
    void Send(int fd, const std::vector<std::uint8_t>& bytes);

    int m_Own = -1;
    int m_Foreign = -1;
    sockaddr_in6 m_To6{};
    sockaddr_in m_To4{};
    bool m_Ipv4 = false;
};

// The floods of one test and what they cost: the datagrams sent of each kind and the time
// they took, and how the process's resident memory and the program's error-log folder grew
// since the object was made (made just before the first flood).
class FloodRun
{
public:
    explicit FloodRun(std::string logFolder);

    // Sends the plan to the port (::1, or 127.0.0.1 with ipv4) and adds up what was sent.
    void Send(int port, const Flood::Plan& plan, bool ipv4 = false);

    std::uintmax_t LogGrowth() const;
    long MemoryGrowthKiB() const;
    // Every figure in one line, headed by `what`, for the test's output.
    std::string Line(const std::string& what) const;

private:
    std::string m_Log;
    std::uintmax_t m_LogBefore;
    long m_MemBefore;
    std::vector<int> m_Kinds = std::vector<int>(Flood::kindCount, 0);
    int m_Ports = 0;
    int m_Total = 0;
    long long m_Ms = 0;
};

// The process's resident memory in KiB (VmRSS).
long ResidentKiB();
// Bytes of every file below the folder (0 when it does not exist).
std::uintmax_t FolderBytes(const std::string& folder);

}  // namespace tavrtest
