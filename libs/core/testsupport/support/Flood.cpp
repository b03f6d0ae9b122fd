/*
 * Sends a seeded mix of malformed, replayed and foreign UDP datagrams to one loopback port and
 * measures what the flood cost the process. Flood owns the two sockets and picks the kind and
 * bytes of each datagram from a single random generator. FloodRun wraps it: it takes the log size
 * and resident memory when constructed, runs a fresh Flood for each Send, and adds up the counts
 * and times. Its report reads the log folder and the memory again, so growth is measured up to the
 * moment of the call.
 */
#include "support/Flood.h"

#include "base/Idea.h"
#include "disp/MesDisp.h"
#include "disp/PackDisp.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

namespace tavrtest {

Flood::Flood(int port, bool ipv4) : m_Ipv4(ipv4)
{
    // Both sockets stay unbound, so the system gives each its own source port at its first send;
    // that is how the receiver can tell the foreign one apart.
    const int family = ipv4 ? AF_INET : AF_INET6;
    m_Own = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_Foreign = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    m_To6.sin6_family = AF_INET6;
    m_To6.sin6_addr = in6addr_loopback;
    m_To6.sin6_port = htons(static_cast<std::uint16_t>(port));
    m_To4.sin_family = AF_INET;
    m_To4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_To4.sin_port = htons(static_cast<std::uint16_t>(port));
}

Flood::~Flood()
{
    if (m_Own >= 0)
        ::close(m_Own);
    if (m_Foreign >= 0)
        ::close(m_Foreign);
}

void Flood::Send(int fd, const std::vector<std::uint8_t>& bytes)
{
    // The address must be of the family the constructor opened the sockets with; m_Ipv4 decides
    // both.
    const sockaddr* to = m_Ipv4 ? reinterpret_cast<const sockaddr*>(&m_To4) : reinterpret_cast<const sockaddr*>(&m_To6);
    const socklen_t size = m_Ipv4 ? sizeof(m_To4) : sizeof(m_To6);
    // A full socket buffer on the receiving side only drops datagrams: the flood goes on.
    (void)::sendto(fd, bytes.data(), bytes.size(), 0, to, size);
}

std::vector<int> Flood::Run(const Plan& plan)
{
    // Indexed by typKind, so kindCount serves as the length.
    std::vector<int> sent(kindCount, 0);
    // Every choice below draws from this one generator, so the same plan gives the same datagrams
    // in the same order. Adding or moving a draw changes all that follow it.
    std::mt19937 random(plan.seed);
    std::vector<std::uint8_t> bytes;
    auto fill = [&](std::size_t n) {
        bytes.resize(n);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
    };
    for (int i = 0; i < plan.total; ++i)
    {
        auto kind = static_cast<typKind>(random() % kindCount);
        // The kind is changed before it is counted, so with nothing to replay these datagrams are
        // reported as garbage and the replayed count stays 0.
        if (kind == kindReplayed && plan.replay.empty())
            kind = kindGarbage;
        switch (kind)
        {
        case kindEmpty:
            bytes.clear();
            Send(m_Own, bytes);
            break;
        case kindGarbage:
            // From 1 to longest bytes, never empty, which keeps garbage distinct from kindEmpty.
            // longest must be at least 1, as it is the divisor.
            fill(1 + random() % plan.longest);
            Send(m_Own, bytes);
            break;
        case kindOversized:
            // With longest at 524 this gives 525 + (0 to 875), so 525 to 1400 bytes. longest has
            // to stay below 1400 for the divisor to be positive.
            fill(plan.longest + 1 + random() % (1400 - plan.longest));
            Send(m_Own, bytes);
            break;
        case kindReplayed:
            Send(m_Own, plan.replay[random() % plan.replay.size()]);
            break;
        case kindForeign:
            // The same mix from a socket the program never heard of.
            if (!plan.replay.empty() && random() % 2 == 0)
                bytes = plan.replay[random() % plan.replay.size()];
            else
                fill(random() % plan.longest);
            Send(m_Foreign, bytes);
            break;
        case kindCount:
            break;
        }
        ++sent[kind];
        // Runs on the flooding thread between two datagrams, so the flood stands still until it
        // returns. A total of 2500 calls it with 1000 and 2000.
        if (plan.every1000 && (i + 1) % 1000 == 0)
            plan.every1000(i + 1);
    }
    return sent;
}

const char* Flood::Name(typKind kind)
{
    // The order must follow typKind, since the kind is the index.
    static const char* const names[kindCount] = {"empty", "garbage", "oversized", "replayed", "foreign"};
    return kind >= 0 && kind < kindCount ? names[kind] : "?";
}

std::vector<std::vector<std::uint8_t>> Flood::KeyedMsgs(const unsigned char key[16], int count)
{
    CIdeaCtx ctx;
    ctx.Key(key);
    std::vector<std::vector<std::uint8_t>> out;
    for (int ident = 1; ident <= count; ++ident)
    {
        CPackDisp pack;
        CMesDisp msg;
        // The second byte tells the messages apart and holds the low eight bits of the number:
        // ident 300 gives 44.
        const unsigned char bytes[] = {0xAA, static_cast<unsigned char>(ident)};
        msg.Create_Msg(1, 2, bytes);
        pack.AddMes(msg);
        pack.SetIdent(ident);
        std::vector<std::uint8_t> buf(CPackDisp::ImageSize);
        const int n = pack.Encoding(buf.data(), static_cast<int>(buf.size()), &ctx);
        // A pack that gives no bytes is left out, so the result may hold fewer than count
        // datagrams.
        if (n > 0)
        {
            buf.resize(static_cast<std::size_t>(n));
            out.push_back(std::move(buf));
        }
    }
    return out;
}

// m_LogBefore is computed from m_Log, so m_Log must stay declared before it: members are
// initialised in the order of declaration.
FloodRun::FloodRun(std::string logFolder)
    : m_Log(std::move(logFolder)), m_LogBefore(FolderBytes(m_Log)), m_MemBefore(ResidentKiB())
{
}

void FloodRun::Send(int port, const Flood::Plan& plan, bool ipv4)
{
    const auto began = std::chrono::steady_clock::now();
    // The temporary Flood closes its sockets at the end of this statement, so each call opens new
    // ones. The time taken includes that and the plan's every1000 calls.
    const std::vector<int> sent = Flood(port, ipv4).Run(plan);
    m_Ms += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    for (std::size_t k = 0; k < sent.size(); ++k)
        m_Kinds[k] += sent[k];
    ++m_Ports;
    m_Total += plan.total;
}

std::uintmax_t FloodRun::LogGrowth() const
{
    const std::uintmax_t now = FolderBytes(m_Log);
    // The sizes are unsigned: a log that shrank from 500 to 300 bytes would wrap to a huge number,
    // so it counts as no growth.
    return now > m_LogBefore ? now - m_LogBefore : 0;
}

// Negative when the process holds less memory than at the start.
long FloodRun::MemoryGrowthKiB() const { return ResidentKiB() - m_MemBefore; }

std::string FloodRun::Line(const std::string& what) const
{
    std::ostringstream line;
    line << what << ": " << m_Total << " datagrams at " << m_Ports << " port(s) (";
    for (int k = 0; k < Flood::kindCount; ++k)
        line << (k > 0 ? ", " : "") << Flood::Name(static_cast<Flood::typKind>(k)) << " " << m_Kinds[k];
    line << ") in " << m_Ms << " ms; error log +" << LogGrowth() << " bytes; resident memory " << m_MemBefore
         << " -> " << ResidentKiB() << " KiB";
    return line.str();
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    // Reads the first word of each line and skips the rest, until the wanted key turns up. 0 means
    // that it was not found.
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

std::uintmax_t FolderBytes(const std::string& folder)
{
    std::uintmax_t total = 0;
    std::error_code ec;
    // The error code keeps the walk from throwing: a missing folder ends the loop at once, with a
    // total of 0.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
    return total;
}

}  // namespace tavrtest
