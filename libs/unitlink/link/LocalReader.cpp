#include "link/LocalReader.h"

#include "disp/UtilRelay.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

bool Hex(std::string_view s, unsigned long& value)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The local address of a table row as the kernel writes it: IPv4 as 8 hex digits and IPv6 as
// 32, each 32-bit word in the machine's byte order (x86: 127.0.0.1 is 0100007F, ::1 is
// 00000000000000000000000001000000, ::ffff:127.0.0.1 is 0000000000000000FFFF00000100007F).
// Its bytes in network order: 4 or 16.
bool AddressBytes(std::string_view hex, std::vector<unsigned char>& bytes)
{
    if (hex.size() != 8 && hex.size() != 32)
        return false;
    bytes.clear();
    for (size_t i = 0; i < hex.size(); i += 8) {
        unsigned long word = 0;
        if (!Hex(hex.substr(i, 8), word))
            return false;
        const uint32_t w = static_cast<uint32_t>(word);
        unsigned char b[4];
        std::memcpy(b, &w, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return true;
}

bool AllZero(const std::vector<unsigned char>& b)
{
    for (unsigned char c : b)
        if (c)
            return false;
    return true;
}

// How near a socket on `bytes` (from the IPv4 table or the IPv6 one) is to a datagram for
// `to`, as the kernel ranks them; 0: it does not get it.
int Nearness(const std::vector<unsigned char>& bytes, bool v6Table, const in6_addr& to)
{
    if (!IN6_IS_ADDR_V4MAPPED(&to)) {
        if (!v6Table)
            return 0;
        if (std::memcmp(bytes.data(), to.s6_addr, 16) == 0)
            return 2;
        return AllZero(bytes) ? 1 : 0;
    }
    if (!v6Table) {
        if (std::memcmp(bytes.data(), to.s6_addr + 12, 4) == 0)
            return 4;
        return AllZero(bytes) ? 2 : 0;
    }
    if (std::memcmp(bytes.data(), to.s6_addr, 16) == 0)
        return 3;
    return AllZero(bytes) ? 1 : 0;
}

// The table is written out in pieces while sockets come and go, and a row can then be given
// twice: each socket (its inode) counts once.
void Rows(std::string_view table, bool v6Table, const in6_addr& to, int port, int& best, unsigned long& queue,
          std::vector<std::string>& inodes)
{
    std::istringstream lines{std::string(table)};
    std::string line;
    std::vector<unsigned char> bytes;
    while (std::getline(lines, line)) {
        // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout
        // inode ..."; the heading has no colon in its first field.
        std::istringstream row(line);
        std::string sl, local, remote, st, queues, timer, retrnsmt, uid, timeout, inode;
        if (!(row >> sl >> local >> remote >> st >> queues >> timer >> retrnsmt >> uid >> timeout >> inode) ||
            sl.empty() || sl.back() != ':')
            continue;
        const size_t colon = local.find(':');
        const size_t qcolon = queues.find(':');
        unsigned long p = 0, rx = 0;
        if (colon == std::string::npos || qcolon == std::string::npos ||
            !Hex(std::string_view(local).substr(colon + 1), p) || !Hex(std::string_view(queues).substr(qcolon + 1), rx))
            continue;
        if (static_cast<int>(p) != port || !AddressBytes(std::string_view(local).substr(0, colon), bytes) ||
            bytes.size() != (v6Table ? 16u : 4u))
            continue;
        const int near = Nearness(bytes, v6Table, to);
        if (near == 0 || near < best || std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
            continue;
        inodes.push_back(inode);
        if (near > best) {
            best = near;
            queue = 0;
        }
        queue += rx;
    }
}

bool ReadTable(const char* path, std::string& text)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

std::optional<unsigned long> LocalQueueIn(std::string_view udp, std::string_view udp6, const in6_addr& address,
                                          int port)
{
    int best = 0;
    unsigned long queue = 0;
    std::vector<std::string> inodes;
    Rows(udp, false, address, port, best, queue, inodes);
    Rows(udp6, true, address, port, best, queue, inodes);
    if (best == 0)
        return std::nullopt;
    return queue;
}

bool LocalQueue(const in6_addr& address, int port, std::optional<unsigned long>& queue)
{
    // A row can also be passed over while the table is written out and others' sockets come
    // and go: a socket not found is looked for once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string udp, udp6;
        const bool v4 = ReadTable("/proc/net/udp", udp);
        const bool v6 = ReadTable("/proc/net/udp6", udp6);
        if (!v4 && !v6)
            return false;
        queue = LocalQueueIn(udp, udp6, address, port);
        if (queue)
            break;
    }
    return true;
}

typLocalReader LocalReaderOf(std::span<const std::optional<unsigned long>> looks)
{
    if (looks.empty())
        return typLocalReader::reads;
    std::optional<unsigned long> before;
    for (const std::optional<unsigned long>& look : looks) {
        if (look && (*look == 0 || (before && *look < *before)))
            return typLocalReader::reads;
        before = look;
    }
    return looks.back() ? typLocalReader::unread : typLocalReader::absent;
}

bool LocalRelaySilent(const in6_addr& address, int port)
{
    if (!IsLoopbackIPv6(address))
        return false;
    // Looked at often enough that a reader under a flood is caught draining.
    constexpr int kLooks = 21;
    constexpr auto kApart = std::chrono::milliseconds(5);
    std::vector<std::optional<unsigned long>> looks;
    for (int i = 0; i < kLooks; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kApart);
        std::optional<unsigned long> queue;
        if (!LocalQueue(address, port, queue))
            return false;
        looks.push_back(queue);
        if (LocalReaderOf(looks) == typLocalReader::reads)
            return false;
    }
    return true;
}

bool StarterRelayGiven(const in6_addr& given) { return std::memcmp(&given, &in6addr_loopback, sizeof given) == 0; }
