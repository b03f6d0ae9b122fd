#include "base/Utils.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

// ---- addresses ----

in6_addr ToIPv6(int address)
{
    in6_addr a{};
    a.s6_addr[10] = 0xFF;
    a.s6_addr[11] = 0xFF;
    std::memcpy(&a.s6_addr[12], &address, 4);
    return a;
}

in6_addr LocalHostIPv6()
{
    in6_addr a{};
    a.s6_addr[15] = 1;
    return a;
}

in6_addr NulIPv6()
{
    return in6_addr{};
}

bool isNulIPv6(const in6_addr& addr)
{
    static const in6_addr mappedNul = ToIPv6(0);
    return isEqIPv6(addr, in6_addr{}) || isEqIPv6(addr, mappedNul);
}

bool isEqIPv6(const in6_addr& a, const in6_addr& b)
{
    return std::memcmp(a.s6_addr, b.s6_addr, 16) == 0;
}

void ClearIPv6(in6_addr& addr)
{
    addr = in6_addr{};
}

std::string IPv6ToStr(const in6_addr& addr)
{
    char buf[64] = {};
    if (!inet_ntop(AF_INET6, &addr, buf, sizeof buf))
        return std::string();
    return buf;
}

std::string IPv6ToUserStr(const in6_addr& addr)
{
    if (!IN6_IS_ADDR_V4MAPPED(&addr))
        return IPv6ToStr(addr);
    char buf[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &addr.s6_addr[12], buf, sizeof buf))
        return std::string();
    return buf;
}

DBString IPv6ToUserStrW(const in6_addr& addr)
{
    return DBString(IPv6ToUserStr(addr));
}

DBString IPv6ToStrW(const in6_addr& addr)
{
    return DBString(IPv6ToStr(addr));
}

in6_addr IP6FromStr(const std::string& text)
{
    in6_addr a{};
    IP6FromStr(text, a);
    return a;
}

bool IP6FromStr(const std::string& text, in6_addr& addr)
{
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        int raw;
        std::memcpy(&raw, &v4.s_addr, 4);
        addr = ToIPv6(raw);
        return true;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        addr = v6;
        return true;
    }
    return false;
}

std::string IPv6PortToStr(const in6_addr& addr, int port)
{
    return " " + IPv6ToStr(addr) + "|" + std::to_string(port) + " ";
}

DBString IPv6PortToStrW(const in6_addr& addr, int port)
{
    return DBString(IPv6PortToStr(addr, port));
}

DBString IPv6PortToUserStrW(const in6_addr& addr, int port)
{
    return DBString(" " + IPv6ToUserStr(addr) + "|" + std::to_string(port) + " ");
}

// ---- sockets ----

void CloseSocket(int& socket)
{
    if (socket <= 0)
        return;
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    socket = -1;
}

// ---- paths and URLs ----

void splitpath(const std::string& path, std::string& dir, std::string& name, std::string& ext)
{
    dir.clear();
    name.clear();
    ext.clear();
    const size_t slash = path.rfind('/');
    const size_t nameFrom = slash == std::string::npos ? 0 : slash + 1;
    if (slash != std::string::npos)
        dir = path.substr(0, nameFrom);
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && dot < nameFrom)
        dot = std::string::npos;
    if (dot != std::string::npos)
        ext = path.substr(dot);
    name = path.substr(nameFrom, (dot == std::string::npos ? path.size() : dot) - nameFrom);
}

namespace {

// Copies `part` into an output buffer of `size` bytes when the buffer is wanted;
// false when it does not fit with its terminating zero.
bool PutPart(const std::string& part, char* buf, unsigned long size)
{
    if (!buf)
        return true;
    if (part.size() >= size)
        return false;
    std::memcpy(buf, part.data(), part.size());
    buf[part.size()] = '\0';
    return true;
}

} // namespace

int splitURL(const char* url, char* scheme, unsigned long schemeSize, char* host, unsigned long hostSize,
             char* port, unsigned long portSize, char* path, unsigned long pathSize)
{
    for (auto [buf, size] : {std::pair{scheme, schemeSize}, {host, hostSize}, {port, portSize}, {path, pathSize}})
        if (buf && size > 0)
            buf[0] = '\0';

    if (!url || !*url)
        return 0;

    std::string copy = url;
    int result = 0;

    const size_t sep = copy.find("://");
    if (sep != std::string::npos) {
        const std::string s = copy.substr(0, sep);
        result = s == "http" ? 1 : s == "https" ? 2 : 0;
        if (!PutPart(s, scheme, schemeSize))
            return -1;
        copy.erase(0, sep + 3);
    }

    if (!copy.empty()) {
        const size_t slash = copy.find('/');
        if (slash != std::string::npos) {
            if (!PutPart(copy.substr(slash), path, pathSize))
                return -1;
            copy.erase(slash);
        }
    }

    if (!copy.empty()) {
        const size_t open = copy.find('[');
        if (open != std::string::npos) {
            // An unclosed bracket takes the rest of the text as the host.
            const size_t close = copy.find(']', open + 1);
            const size_t hostEnd = close == std::string::npos ? copy.size() : close;
            if (!PutPart(copy.substr(open + 1, hostEnd - open - 1), host, hostSize))
                return -1;
            copy.erase(0, close == std::string::npos ? copy.size() : close + 1);
        }
    }

    if (!copy.empty()) {
        const size_t colon = copy.find(':');
        if (colon != std::string::npos) {
            if (!PutPart(copy.substr(colon + 1), port, portSize))
                return -1;
            copy.erase(colon);
        }
    }

    if (!copy.empty() && host) {
        if (!PutPart(copy, host, hostSize))
            return -1;
    }
    return result;
}

// ---- text ----

std::string Trim(const std::string& text)
{
    const size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    const size_t e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

unsigned long ParseString(const std::string& text, const char* delimiter, std::vector<std::string>& parts)
{
    parts.clear();
    if (text.empty())
        return 0;
    const std::string delim = delimiter ? delimiter : "";
    if (delim.empty()) {
        // Nothing to split at: the whole text is the one part.
        parts.push_back(text);
        return 1;
    }
    size_t pos = 0;
    for (size_t hit; (hit = text.find(delim, pos)) != std::string::npos; pos = hit + delim.size())
        parts.push_back(text.substr(pos, hit - pos));
    parts.push_back(text.substr(pos));
    return parts.size();
}

namespace {

constexpr size_t kResHeader = 12;
constexpr unsigned kRtString = 6;

inline unsigned Le16(const unsigned char* p)
{
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

inline unsigned long Le32(const unsigned char* p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 |
           (unsigned long)p[3] << 24;
}

} // namespace

unsigned long LoadString(char* buffer, unsigned long bufferSize, unsigned char* begin, unsigned char* end,
                         unsigned short id)
{
    if (bufferSize == 0 || !buffer || !begin || !end || end <= begin)
        return 0;
    const unsigned block = unsigned(id) / 16 + 1;
    const unsigned index = unsigned(id) % 16;
    const unsigned char* pos = begin;
    // Every read stays inside [begin, end): a record header or data that runs past the
    // end ends the walk, whatever sizes the records claim.
    while (size_t(end - pos) >= kResHeader) {
        if (pos[0] != 0xFF || pos[3] != 0xFF)
            break;
        const unsigned type = Le16(pos + 1);
        const unsigned name = Le16(pos + 4);
        const unsigned long size = Le32(pos + 8);
        const unsigned char* data = pos + kResHeader;
        const size_t avail = size_t(end - data);
        if (size > avail)
            break;
        if (type == kRtString && name == block) {
            const unsigned char* s = data;
            const unsigned char* dataEnd = data + size;
            bool found = false;
            unsigned long copied = 0;
            for (unsigned i = 0; s < dataEnd; ++i) {
                const unsigned len = *s++;
                if (len > size_t(dataEnd - s))
                    break;
                if (i == index) {
                    found = true;
                    copied = len < bufferSize ? len : bufferSize;
                    std::memcpy(buffer, s, copied);
                    break;
                }
                s += len;
            }
            if (found)
                return copied;
        }
        pos = data + size;
    }
    return 0;
}
