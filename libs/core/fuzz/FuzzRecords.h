// Inputs that carry several packets or answers in a row: each record is a kind byte, a
// two-byte length, low byte first, and its bytes (a length past the input's end is cut to
// what is left).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace tavrfuzz {

template <class F>
void ForEachRecord(const uint8_t* data, size_t size, F&& record)
{
    size_t at = 0;
    while (at + 3 <= size)
    {
        const int kind = data[at];
        const size_t n = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        record(kind, data + at + 3, n);
        at += 3 + n;
    }
}

}  // namespace tavrfuzz
