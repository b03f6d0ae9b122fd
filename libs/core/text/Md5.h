// MD5 message digest (RFC 1321) with an incremental interface:
// md5_starts, then md5_update any number of times, then md5_finish.
#pragma once

#include <cstdint>

namespace md5 {

struct md5_context
{
    uint32_t total[2];         // bytes fed so far: low word, high word
    uint32_t state[4];         // chaining words A, B, C, D
    unsigned char buffer[64];  // bytes of an incomplete block
};

void md5_starts(md5_context* ctx);
void md5_update(md5_context* ctx, const unsigned char* input, unsigned int length);
void md5_finish(md5_context* ctx, unsigned char digest[16]);
// The compression function on one 64-byte block (little-endian words).
void md5_process(md5_context* ctx, const unsigned char block[64]);

}  // namespace md5
