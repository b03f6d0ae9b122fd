#include "link/LocalReader.h"

#include "disp/UtilRelay.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The local address of a table row as the kernel writes it: IPv4 as 8 hex digits and IPv6 as
// 32, each 32-bit word in the machine's byte order (x86: 127.0.0.1 is 0100007F, ::1 is
// 00000000000000000000000001000000, ::ffff:127.0.0.1 is 0000000000000000FFFF00000100007F).
bool LoopbackOrAny(std::string_view a)
{
    if (a.find_first_not_of('0') == std::string_view::npos)
        return true;
    if (a.size() == 8)
        return a.substr(6) == "7F";
    if (a.size() == 32)
        return a == "00000000000000000000000001000000" ||
               (a.substr(0, 24) == "0000000000000000FFFF0000" && a.substr(30) == "7F");
    return false;
}

bool Hex(std::string_view s, unsigned long& value)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value, 16);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::optional<typLocalReader> LocalReaderIn(std::string_view table, int port)
{
    bool found = false, unread = true;
    std::istringstream lines{std::string(table)};
    std::string line;
    while (std::getline(lines, line)) {
        // "sl local_address rem_address st tx_queue:rx_queue ..."; the heading has no colon
        // in its first field.
        std::istringstream row(line);
        std::string sl, local, remote, st, queues;
        if (!(row >> sl >> local >> remote >> st >> queues) || sl.empty() || sl.back() != ':')
            continue;
        const size_t colon = local.find(':');
        const size_t qcolon = queues.find(':');
        unsigned long p = 0, rx = 0;
        if (colon == std::string::npos || qcolon == std::string::npos ||
            !Hex(std::string_view(local).substr(colon + 1), p) || !Hex(std::string_view(queues).substr(qcolon + 1), rx))
            continue;
        if (static_cast<int>(p) != port || !LoopbackOrAny(std::string_view(local).substr(0, colon)))
            continue;
        found = true;
        if (rx == 0)
            unread = false;
    }
    if (!found)
        return std::nullopt;
    return unread ? typLocalReader::unread : typLocalReader::reads;
}

typLocalReader LocalReader(int port)
{
    bool readable = false;
    std::optional<typLocalReader> seen;
    for (const char* path : {"/proc/net/udp6", "/proc/net/udp"}) {
        std::ifstream in(path);
        if (!in)
            continue;
        readable = true;
        std::ostringstream text;
        text << in.rdbuf();
        const std::optional<typLocalReader> r = LocalReaderIn(text.str(), port);
        if (r && (!seen || *r == typLocalReader::reads))
            seen = r;
    }
    if (!readable)
        return typLocalReader::reads;
    return seen.value_or(typLocalReader::absent);
}

bool CLocalRelaySilence::Silent(const in6_addr& address, int port)
{
    if (!IsLoopbackIPv6(address))
        return false;
    if (m_Unread)
        return true;
    if (LocalReader(port) == typLocalReader::reads)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (LocalReader(port) == typLocalReader::reads)
        return false;
    m_Unread = true;
    return true;
}
