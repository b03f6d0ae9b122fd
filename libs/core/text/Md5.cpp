/*
 * Computes MD5 digests of data given in pieces. A context goes through md5_starts, then md5_update
 * calls, then one md5_finish. md5_update counts the bytes, sends whole 64-byte blocks to
 * md5_process and parks the remainder in the context's buffer; md5_finish pads through the same
 * path. The byte count modulo 64 doubles as the fill level of the buffer, so the two must change
 * together.
 */
#include "text/Md5.h"

#include <cstring>

namespace md5 {

namespace {

inline uint32_t LoadLE(const unsigned char* p)
{
    // memcpy reads from any alignment, which matters because md5_update passes the caller's input
    // straight through.
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void StoreLE(unsigned char* p, uint32_t v)
{
    // Shifts give the low byte first on any machine: 0x67452301 is stored as 01 23 45 67.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// n must be 1 to 31, as a shift by 32 is undefined; the steps use 4 to 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The elements after 0x80 are zero. md5_finish takes 1 to 64 bytes of it.
const unsigned char s_Padding[64] = {0x80};

}  // namespace

void md5_starts(md5_context* ctx)
{
    // The buffer needs no clearing: a total of zero marks it as empty.
    ctx->total[0] = 0;
    ctx->total[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xEFCDAB89;
    ctx->state[2] = 0x98BADCFE;
    ctx->state[3] = 0x10325476;
}

void md5_process(md5_context* ctx, const unsigned char block[64])
{
    uint32_t X[16];
    for (int i = 0; i < 16; ++i)
        X[i] = LoadLE(block + 4 * i);

    uint32_t A = ctx->state[0];
    uint32_t B = ctx->state[1];
    uint32_t C = ctx->state[2];
    uint32_t D = ctx->state[3];

// A bitwise choice without a branch: y where x is 1, z where x is 0. MD5_G does the same with z
// choosing between x and y.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Sums wrap modulo 2^32, as MD5 needs. A step changes only `a`, and the next one depends on it
// with the roles rotated, so the steps cannot be reordered.
#define MD5_STEP(f, a, b, c, d, k, s, t)          \
    do {                                          \
        a += f(b, c, d) + X[k] + (t);             \
        a = Rotl(a, s) + b;                       \
    } while (0)

    MD5_STEP(MD5_F, A, B, C, D, 0, 7, 0xD76AA478);
    MD5_STEP(MD5_F, D, A, B, C, 1, 12, 0xE8C7B756);
    MD5_STEP(MD5_F, C, D, A, B, 2, 17, 0x242070DB);
    MD5_STEP(MD5_F, B, C, D, A, 3, 22, 0xC1BDCEEE);
    MD5_STEP(MD5_F, A, B, C, D, 4, 7, 0xF57C0FAF);
    MD5_STEP(MD5_F, D, A, B, C, 5, 12, 0x4787C62A);
    MD5_STEP(MD5_F, C, D, A, B, 6, 17, 0xA8304613);
    MD5_STEP(MD5_F, B, C, D, A, 7, 22, 0xFD469501);
    MD5_STEP(MD5_F, A, B, C, D, 8, 7, 0x698098D8);
    MD5_STEP(MD5_F, D, A, B, C, 9, 12, 0x8B44F7AF);
    MD5_STEP(MD5_F, C, D, A, B, 10, 17, 0xFFFF5BB1);
    MD5_STEP(MD5_F, B, C, D, A, 11, 22, 0x895CD7BE);
    MD5_STEP(MD5_F, A, B, C, D, 12, 7, 0x6B901122);
    MD5_STEP(MD5_F, D, A, B, C, 13, 12, 0xFD987193);
    MD5_STEP(MD5_F, C, D, A, B, 14, 17, 0xA679438E);
    MD5_STEP(MD5_F, B, C, D, A, 15, 22, 0x49B40821);

    // Each round reads all 16 words once in its own order: here the index starts at 1 and grows by
    // 5 modulo 16, in the next round from 5 by 3, in the last from 0 by 7.
    MD5_STEP(MD5_G, A, B, C, D, 1, 5, 0xF61E2562);
    MD5_STEP(MD5_G, D, A, B, C, 6, 9, 0xC040B340);
    MD5_STEP(MD5_G, C, D, A, B, 11, 14, 0x265E5A51);
    MD5_STEP(MD5_G, B, C, D, A, 0, 20, 0xE9B6C7AA);
    MD5_STEP(MD5_G, A, B, C, D, 5, 5, 0xD62F105D);
    MD5_STEP(MD5_G, D, A, B, C, 10, 9, 0x02441453);
    MD5_STEP(MD5_G, C, D, A, B, 15, 14, 0xD8A1E681);
    MD5_STEP(MD5_G, B, C, D, A, 4, 20, 0xE7D3FBC8);
    MD5_STEP(MD5_G, A, B, C, D, 9, 5, 0x21E1CDE6);
    MD5_STEP(MD5_G, D, A, B, C, 14, 9, 0xC33707D6);
    MD5_STEP(MD5_G, C, D, A, B, 3, 14, 0xF4D50D87);
    MD5_STEP(MD5_G, B, C, D, A, 8, 20, 0x455A14ED);
    MD5_STEP(MD5_G, A, B, C, D, 13, 5, 0xA9E3E905);
    MD5_STEP(MD5_G, D, A, B, C, 2, 9, 0xFCEFA3F8);
    MD5_STEP(MD5_G, C, D, A, B, 7, 14, 0x676F02D9);
    MD5_STEP(MD5_G, B, C, D, A, 12, 20, 0x8D2A4C8A);

    MD5_STEP(MD5_H, A, B, C, D, 5, 4, 0xFFFA3942);
    MD5_STEP(MD5_H, D, A, B, C, 8, 11, 0x8771F681);
    MD5_STEP(MD5_H, C, D, A, B, 11, 16, 0x6D9D6122);
    MD5_STEP(MD5_H, B, C, D, A, 14, 23, 0xFDE5380C);
    MD5_STEP(MD5_H, A, B, C, D, 1, 4, 0xA4BEEA44);
    MD5_STEP(MD5_H, D, A, B, C, 4, 11, 0x4BDECFA9);
    MD5_STEP(MD5_H, C, D, A, B, 7, 16, 0xF6BB4B60);
    MD5_STEP(MD5_H, B, C, D, A, 10, 23, 0xBEBFBC70);
    MD5_STEP(MD5_H, A, B, C, D, 13, 4, 0x289B7EC6);
    MD5_STEP(MD5_H, D, A, B, C, 0, 11, 0xEAA127FA);
    MD5_STEP(MD5_H, C, D, A, B, 3, 16, 0xD4EF3085);
    MD5_STEP(MD5_H, B, C, D, A, 6, 23, 0x04881D05);
    MD5_STEP(MD5_H, A, B, C, D, 9, 4, 0xD9D4D039);
    MD5_STEP(MD5_H, D, A, B, C, 12, 11, 0xE6DB99E5);
    MD5_STEP(MD5_H, C, D, A, B, 15, 16, 0x1FA27CF8);
    MD5_STEP(MD5_H, B, C, D, A, 2, 23, 0xC4AC5665);

    MD5_STEP(MD5_I, A, B, C, D, 0, 6, 0xF4292244);
    MD5_STEP(MD5_I, D, A, B, C, 7, 10, 0x432AFF97);
    MD5_STEP(MD5_I, C, D, A, B, 14, 15, 0xAB9423A7);
    MD5_STEP(MD5_I, B, C, D, A, 5, 21, 0xFC93A039);
    MD5_STEP(MD5_I, A, B, C, D, 12, 6, 0x655B59C3);
    MD5_STEP(MD5_I, D, A, B, C, 3, 10, 0x8F0CCC92);
    MD5_STEP(MD5_I, C, D, A, B, 10, 15, 0xFFEFF47D);
    MD5_STEP(MD5_I, B, C, D, A, 1, 21, 0x85845DD1);
    MD5_STEP(MD5_I, A, B, C, D, 8, 6, 0x6FA87E4F);
    MD5_STEP(MD5_I, D, A, B, C, 15, 10, 0xFE2CE6E0);
    MD5_STEP(MD5_I, C, D, A, B, 6, 15, 0xA3014314);
    MD5_STEP(MD5_I, B, C, D, A, 13, 21, 0x4E0811A1);
    MD5_STEP(MD5_I, A, B, C, D, 4, 6, 0xF7537E82);
    MD5_STEP(MD5_I, D, A, B, C, 11, 10, 0xBD3AF235);
    MD5_STEP(MD5_I, C, D, A, B, 2, 15, 0x2AD7D2BB);
    MD5_STEP(MD5_I, B, C, D, A, 9, 21, 0xEB86D391);

#undef MD5_STEP
#undef MD5_I
#undef MD5_H
#undef MD5_G
#undef MD5_F

    // Adding to the old state instead of replacing it chains the blocks.
    ctx->state[0] += A;
    ctx->state[1] += B;
    ctx->state[2] += C;
    ctx->state[3] += D;
}

void md5_update(md5_context* ctx, const unsigned char* input, unsigned int length)
{
    if (length == 0)
        return;

    // Bytes already waiting in the buffer. With 10 waiting and 100 new ones, fill is 54: one block
    // is completed and the other 46 bytes are stored from the buffer's start.
    uint32_t left = ctx->total[0] & 0x3F;
    const uint32_t fill = 64 - left;

    ctx->total[0] += length;
    // A wrapped sum is smaller than the addend: 0xFFFFFFF0 + 0x20 gives 0x10, so a carry goes to
    // the high word.
    if (ctx->total[0] < length)
        ++ctx->total[1];

    if (left != 0 && length >= fill) {
        std::memcpy(ctx->buffer + left, input, fill);
        md5_process(ctx, ctx->buffer);
        input += fill;
        length -= fill;
        left = 0;
    }

    while (length >= 64) {
        md5_process(ctx, input);
        input += 64;
        length -= 64;
    }

    // Here `left` is 0 unless the input was too short to complete the waiting block; then it is
    // added behind the waiting bytes.
    if (length > 0)
        std::memcpy(ctx->buffer + left, input, length);
}

void md5_finish(md5_context* ctx, unsigned char digest[16])
{
    // Taken before padding, because md5_update counts the padding too. This is the byte count
    // times 8 over 64 bits: 0x20000000 bytes give low 0 and high 1.
    const uint32_t high = (ctx->total[0] >> 29) | (ctx->total[1] << 3);
    const uint32_t low = ctx->total[0] << 3;

    unsigned char msglen[8];
    StoreLE(msglen, low);
    StoreLE(msglen + 4, high);

    const uint32_t last = ctx->total[0] & 0x3F;
    // Pads to 56 modulo 64, leaving 8 bytes for the length. With last 3, padn is 53 and one block
    // is filled; with last 60, padn is 60 and the padding runs into a second block.
    const uint32_t padn = (last < 56) ? (56 - last) : (120 - last);

    md5_update(ctx, s_Padding, padn);
    md5_update(ctx, msglen, 8);

    for (int i = 0; i < 4; ++i)
        StoreLE(digest + 4 * i, ctx->state[i]);
}

}  // namespace md5
