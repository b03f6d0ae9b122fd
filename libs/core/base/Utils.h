#pragma once
// Free helpers used across the system: IPv6 addresses (IPv4 held mapped as
// ::ffff:a.b.c.d) and their text forms, closing sockets, splitting paths and URLs,
// splitting and trimming 8-bit text, and reading one string of a 16-bit Windows
// resource string table held in memory.

#include "text/DBString.h"

#include <netinet/in.h>

#include <string>
#include <vector>

// ---- addresses (none of these touches the network) ----

// The IPv4-mapped address of an IPv4 address held as the bytes a, b, c, d in memory order.
in6_addr ToIPv6(int address);
in6_addr LocalHostIPv6();
in6_addr NulIPv6();
// True for :: and for ::ffff:0.0.0.0.
bool isNulIPv6(const in6_addr& addr);
bool isEqIPv6(const in6_addr& a, const in6_addr& b);
void ClearIPv6(in6_addr& addr);
std::string IPv6ToStr(const in6_addr& addr);
DBString IPv6ToStrW(const in6_addr& addr);
// A dotted quad gives the IPv4-mapped address, else IPv6 text; anything else gives ::.
in6_addr IP6FromStr(const std::string& text);
// The same reading that tells: false, and `addr` left as it was, for text that is
// neither a dotted quad nor IPv6 text.
bool IP6FromStr(const std::string& text, in6_addr& addr);
// The address as a person reads it: an IPv4-mapped one as its dotted IPv4 text
// ("127.0.0.1"), any other as IPv6 text. For titles and boxes; logs keep IPv6ToStr.
std::string IPv6ToUserStr(const in6_addr& addr);
DBString IPv6ToUserStrW(const in6_addr& addr);
// The way peers are named in logs and lists: " <address>|<port> ".
std::string IPv6PortToStr(const in6_addr& addr, int port);
DBString IPv6PortToStrW(const in6_addr& addr, int port);
// The same with the address as a person reads it (IPv6ToUserStr): " 127.0.0.2|4996 ". For
// lines about a sender that anyone may be, read by whoever looks for a flood's source.
DBString IPv6PortToUserStrW(const in6_addr& addr, int port);

// ---- sockets ----

// Shuts down and closes a descriptor above 0 and sets it to -1; 0 and below are left alone.
void CloseSocket(int& socket);

// ---- paths and URLs ----

// dir keeps its trailing "/", ext its leading ".".
void splitpath(const std::string& path, std::string& dir, std::string& name, std::string& ext);
// 1 for http, 2 for https, 0 for no or another scheme, -1 when a part does not fit its
// buffer. Null buffers are not wanted; sizes count the terminating zero.
int splitURL(const char* url, char* scheme, unsigned long schemeSize, char* host, unsigned long hostSize,
             char* port, unsigned long portSize, char* path, unsigned long pathSize);

// ---- text ----

// Without leading and trailing blanks (0x20 only).
std::string Trim(const std::string& text);
// Splits at each occurrence of the whole delimiter; returns the number of parts.
unsigned long ParseString(const std::string& text, const char* delimiter, std::vector<std::string>& parts);
// Copies string `id` of the string-table records between begin and end into buffer
// (at most bufferSize bytes, no terminating zero); returns the bytes copied.
unsigned long LoadString(char* buffer, unsigned long bufferSize, unsigned char* begin, unsigned char* end,
                         unsigned short id);
