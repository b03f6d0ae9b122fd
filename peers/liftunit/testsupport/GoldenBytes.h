#pragma once
// Byte strings of the stand-ins' golden tests: joined from parts written out by hand, shown
// in hexadecimal when they differ, and the local bus's check value computed bit by bit from
// its definition (CRC-8, polynomial 0x43, initial 0, most significant bit first, no final
// XOR), independently of the library's table.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace peertest {

using Bytes = std::vector<unsigned char>;

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

inline std::string Hex(const Bytes& b)
{
    std::string s;
    char t[4];
    for (unsigned char c : b) {
        std::snprintf(t, sizeof t, "%02X ", c);
        s += t;
    }
    return s;
}

// The full 8-bit CRC of the local bus.
inline unsigned char BusCrc(const Bytes& b)
{
    unsigned c = 0;
    for (unsigned char x : b) {
        c ^= x;
        for (int i = 0; i < 8; ++i)
            c = (c & 0x80) ? ((c << 1) ^ 0x43) & 0xFF : (c << 1) & 0xFF;
    }
    return static_cast<unsigned char>(c);
}

// A link packet as it travels: its bytes and the check byte (the CRC's low 7 bits).
inline Bytes WithCheck(const Bytes& packet)
{
    return Cat({packet, {static_cast<unsigned char>(BusCrc(packet) & 0x7F)}});
}

}  // namespace peertest
