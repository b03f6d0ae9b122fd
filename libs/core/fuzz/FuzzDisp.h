// Disp packets from fuzz inputs: the input is a packet whose check sum is filled in here
// (at the place its length names, when the input reaches that far), so that mutated
// contents reach the readers behind the check instead of failing it.
#pragma once

#include "disp/PackDisp.h"

#include <cstdint>
#include <cstring>

namespace tavrfuzz {

// False for an input longer than a datagram, or one that does not decode.
inline bool DecodePlain(const uint8_t* data, size_t size, CPackDisp& pack)
{
    if (size > static_cast<size_t>(CPackDisp::ImageSize))
        return false;
    uint8_t buf[CPackDisp::ImageSize];
    if (size > 0)
        std::memcpy(buf, data, size);
    if (size >= 2)
    {
        const size_t len = buf[0] | (buf[1] << 8);
        if (len + 2 <= size)
        {
            const std::uint16_t crc = CPackDisp::Crc16(buf, static_cast<int>(len));
            buf[len] = static_cast<uint8_t>(crc & 0xFF);
            buf[len + 1] = static_cast<uint8_t>(crc >> 8);
        }
    }
    pack.Decoding(buf, static_cast<int>(size), nullptr);
    return pack.IsValid();
}

}  // namespace tavrfuzz
