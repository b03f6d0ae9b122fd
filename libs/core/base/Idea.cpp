#include "base/Idea.h"

#include "text/DBString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace {

// Multiplication modulo 65537 where the value 0 stands for 65536. Without branches:
// 0 is first mapped to 65536, then the product p = hi*65536 + lo reduces to lo - hi
// (65536 = -1 mod 65537), corrected by one addition of 65537 when negative. The
// reduced value is never 0 (65537 is prime), and 65536 truncates back to 0.
inline uint16_t Mul(uint32_t a, uint32_t b)
{
    a = ((a - 1) & 0xFFFFu) + 1;
    b = ((b - 1) & 0xFFFFu) + 1;
    const uint64_t p = uint64_t(a) * b;
    int64_t r = int64_t(p & 0xFFFFu) - int64_t(p >> 16);
    r += (r >> 63) & 65537;
    return uint16_t(r);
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

inline void Block(const unsigned char* in, unsigned char* out, const uint16_t* k)
{
    uint16_t x1 = Load16(in), x2 = Load16(in + 2), x3 = Load16(in + 4), x4 = Load16(in + 6);
    for (int r = 0; r < 8; ++r, k += 6) {
        x1 = Mul(x1, k[0]);
        x2 = uint16_t(x2 + k[1]);
        x3 = uint16_t(x3 + k[2]);
        x4 = Mul(x4, k[3]);
        const uint16_t s3 = x3;
        x3 = Mul(uint16_t(x3 ^ x1), k[4]);
        const uint16_t s2 = x2;
        x2 = Mul(uint16_t((x2 ^ x4) + x3), k[5]);
        x3 = uint16_t(x3 + x2);
        x1 ^= x2;
        x4 ^= x3;
        x2 ^= s3;
        x3 ^= s2;
    }
    // The output transformation undoes the swap of the middle words of the last round.
    Store16(out, Mul(x1, k[0]));
    Store16(out + 2, uint16_t(x3 + k[1]));
    Store16(out + 4, uint16_t(x2 + k[2]));
    Store16(out + 6, Mul(x4, k[3]));
}

void Run(const unsigned char* src, unsigned char* dst, int blocks, const uint16_t* k)
{
    for (int i = 0; i < blocks; ++i)
        Block(src + 8 * size_t(i), dst + 8 * size_t(i), k);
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
    Block(in, out, subkeys);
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
