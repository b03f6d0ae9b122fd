#include "base/Idea.h"

#include "text/DBString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace {

// Multiplication modulo 65537 where the value 0 stands for 65536. For non-zero factors
// the product p = hi*65536 + lo reduces to lo - hi (65536 = -1 mod 65537), plus 65537
// when that is negative, which in 16 bits is one carry. When a factor is 0 (= -1) the
// product is the negated other factor, 1 - a - b in 16 bits. Both results are formed
// and one is selected, so the compiler emits a conditional move, not a branch.
inline uint16_t Mul(uint32_t a, uint32_t b)
{
    const uint32_t p = a * b;
    const uint32_t lo = p & 0xFFFFu, hi = p >> 16;
    const uint32_t r = lo - hi + (lo < hi);
    const uint32_t z = 1 - a - b;
    return uint16_t(p ? r : z);
}

inline uint16_t Load16(const unsigned char* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

inline void Store16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// N blocks in lockstep: one block is a single chain of dependent multiplications, so
// running independent blocks side by side lets their work overlap in the pipeline.
template <int N>
inline void Blocks(const unsigned char* in, unsigned char* out, const uint16_t* k)
{
    uint16_t x1[N], x2[N], x3[N], x4[N];
    for (int b = 0; b < N; ++b) {
        x1[b] = Load16(in + 8 * b);
        x2[b] = Load16(in + 8 * b + 2);
        x3[b] = Load16(in + 8 * b + 4);
        x4[b] = Load16(in + 8 * b + 6);
    }
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r, k += 6) {
#pragma GCC unroll 4
        for (int b = 0; b < N; ++b) {
            x1[b] = Mul(x1[b], k[0]);
            x2[b] = uint16_t(x2[b] + k[1]);
            x3[b] = uint16_t(x3[b] + k[2]);
            x4[b] = Mul(x4[b], k[3]);
            const uint16_t s3 = x3[b];
            x3[b] = Mul(uint16_t(x3[b] ^ x1[b]), k[4]);
            const uint16_t s2 = x2[b];
            x2[b] = Mul(uint16_t((x2[b] ^ x4[b]) + x3[b]), k[5]);
            x3[b] = uint16_t(x3[b] + x2[b]);
            x1[b] ^= x2[b];
            x4[b] ^= x3[b];
            x2[b] ^= s3;
            x3[b] ^= s2;
        }
    }
    // The output transformation undoes the swap of the middle words of the last round.
    for (int b = 0; b < N; ++b) {
        Store16(out + 8 * b, Mul(x1[b], k[0]));
        Store16(out + 8 * b + 2, uint16_t(x3[b] + k[1]));
        Store16(out + 8 * b + 4, uint16_t(x2[b] + k[2]));
        Store16(out + 8 * b + 6, Mul(x4[b], k[3]));
    }
}

constexpr int kLanes = 4;

void Run(const unsigned char* src, unsigned char* dst, int blocks, const uint16_t* k)
{
    int i = 0;
    // Each group is read whole before it is written, so src == dst stays safe.
    for (; i + kLanes <= blocks; i += kLanes)
        Blocks<kLanes>(src + 8 * size_t(i), dst + 8 * size_t(i), k);
    for (; i < blocks; ++i)
        Blocks<1>(src + 8 * size_t(i), dst + 8 * size_t(i), k);
}

// XORs `bytes` into the end of the key, aligned by `count` positions: byte j lands on
// key[16 - count + j]. Positions beyond the available bytes count as zero (a text whose
// characters have no single-byte form converts shorter than its character count).
void XorEndAligned(unsigned char key[16], const std::string& bytes, size_t count)
{
    count = std::min<size_t>(16, count);
    const size_t n = std::min(count, bytes.size());
    for (size_t j = 0; j < n; ++j)
        key[16 - count + j] ^= static_cast<unsigned char>(bytes[j]);
}

// A null text is a caller's fault; refuse it before anything reads it.
const wchar_t* Checked(const wchar_t* text)
{
    if (!text)
        throw std::logic_error("CIdeaKey: null text");
    return text;
}

void Fold(unsigned char key[16], const std::string& bytes)
{
    for (size_t k = 0; k < bytes.size(); ++k)
        key[k % 16] ^= static_cast<unsigned char>(bytes[k]);
}

} // namespace

void CIdeaCtx::Key(const unsigned char key[16])
{
    ExpandKey(key, m_Ek);
    InvertKey(m_Ek);
}

void CIdeaCtx::Encrypt(const unsigned char* src, unsigned char* dst, int blocks) const
{
    Run(src, dst, blocks, m_Ek);
}

void CIdeaCtx::Decrypt(const unsigned char* src, unsigned char* dst, int blocks) const
{
    Run(src, dst, blocks, m_Dk);
}

void CIdeaCtx::Cipher(const unsigned char in[8], unsigned char out[8], const uint16_t subkeys[52])
{
    Blocks<1>(in, out, subkeys);
}

void CIdeaCtx::ExpandKey(const unsigned char key[16], uint16_t subkeys[52])
{
    // The 128-bit key as two 64-bit halves, rotated left by 25 bits after every 8 subkeys.
    uint64_t hi = 0, lo = 0;
    for (int i = 0; i < 8; ++i) {
        hi = (hi << 8) | key[i];
        lo = (lo << 8) | key[8 + i];
    }
    for (int i = 0; i < 52; ++i) {
        if (i > 0 && i % 8 == 0) {
            const uint64_t nh = (hi << 25) | (lo >> 39);
            const uint64_t nl = (lo << 25) | (hi >> 39);
            hi = nh;
            lo = nl;
        }
        const int w = i % 8;
        const uint64_t half = w < 4 ? hi : lo;
        subkeys[i] = uint16_t(half >> (48 - 16 * (w % 4)));
    }
}

void CIdeaCtx::InvertKey(const uint16_t z[52])
{
    uint16_t d[52];
    for (int r = 0; r <= 8; ++r) {
        const int e = 6 * (8 - r);
        // The additive keys of the inner rounds trade places because each round swaps
        // the middle words; the first and the output transformation have no swap.
        const bool edge = r == 0 || r == 8;
        d[6 * r + 0] = mulInv(z[e + 0]);
        d[6 * r + 1] = uint16_t(-z[edge ? e + 1 : e + 2]);
        d[6 * r + 2] = uint16_t(-z[edge ? e + 2 : e + 1]);
        d[6 * r + 3] = mulInv(z[e + 3]);
        if (r < 8) {
            d[6 * r + 4] = z[6 * (7 - r) + 4];
            d[6 * r + 5] = z[6 * (7 - r) + 5];
        }
    }
    std::memcpy(m_Dk, d, sizeof d);
}

uint16_t CIdeaCtx::mulInv(uint16_t x)
{
    if (x <= 1)
        return x; // 0 (= 65536 = -1) and 1 are their own inverses
    // Fermat: x^(p-2) mod p for the prime p = 65537.
    uint64_t result = 1, base = x, e = 65535;
    while (e) {
        if (e & 1)
            result = result * base % 65537;
        base = base * base % 65537;
        e >>= 1;
    }
    return uint16_t(result);
}

void CIdeaKey::Set(const wchar_t* first, const wchar_t* second, const unsigned char base[16])
{
    Checked(first);
    Checked(second);
    std::memcpy(m_Key, base, 16);
    const std::string a = DBString(first).ToCP1251();
    const size_t na = std::min<size_t>({16, std::wcslen(first), a.size()});
    for (size_t i = 0; i < na; ++i)
        m_Key[i] ^= static_cast<unsigned char>(a[i]);
    XorEndAligned(m_Key, DBString(second).ToCP1251(), std::wcslen(second));
}

void CIdeaKey::Set2(const wchar_t* first, const wchar_t* second, const wchar_t* third, const unsigned char base[16])
{
    Checked(first);
    Checked(second);
    Checked(third);
    std::memcpy(m_Key, base, 16);
    Fold(m_Key, DBString(first).ToCP1251() + DBString(second).ToCP1251());
    XorEndAligned(m_Key, DBString(third).ToCP1251(), std::wcslen(third));
}

void CIdeaKey::SetUtf8(const wchar_t* first, const wchar_t* second, const wchar_t* third, const unsigned char base[16])
{
    Checked(first);
    Checked(second);
    Checked(third);
    std::memcpy(m_Key, base, 16);
    Fold(m_Key, DBString(first).ToStr() + DBString(second).ToStr());
    const std::string c = DBString(third).ToStr();
    XorEndAligned(m_Key, c, c.size());
}

int CIdeaKey::rand()
{
    return std::rand();
}
