// Checks and channel coding of V7 packets.
//
// Every coder first writes the 16-bit packet check (CRC-16/XMODEM) behind the packet.
// The scramblers then run a salted, keyed forward pass over packet and check, add a check
// byte that carries the salt (CRC-8, polynomial 0x43), and cover everything with a keyed
// backward pass through the installation's substitution table. The cloud channel of the
// extended unit line instead enciphers length, packet, check and the unit's key with IDEA.
//
// The installation values (tables, keys, constants) are read from TAVRKeys.xml on every
// use; a missing value makes a coder return 0 and a decoder false, so nothing is ever
// coded with a guessed key.

#include "v7/PackV7.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/InstallKeys.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

std::mt19937& Rng()
{
    thread_local std::mt19937 gen{std::random_device{}()};
    return gen;
}

unsigned char RandByte()
{
    return static_cast<unsigned char>(Rng()() & 0xFF);
}

std::array<unsigned char, 16> Key16(const char* name)
{
    std::array<unsigned char, 16> k{};
    CInstallKeys::Get(name, k.data(), k.size());
    return k;
}

// The coder's fixed values.
struct CoderValues
{
    std::vector<std::uint8_t> table;  // 256-byte substitution table S
    unsigned char init = 0;           // initial value of the backward pass
    std::vector<std::uint8_t> chain;  // cloud scrambler constants (see CloudChain)

    bool Load(bool withChain)
    {
        try
        {
            table = CInstallKeys::Get(CInstallKeys::s_V7Table, 256);
            init = CInstallKeys::Get(CInstallKeys::s_V7Init, 1)[0];
            if (withChain)
                chain = CInstallKeys::Get(CInstallKeys::s_V7Chain, 16);
            return true;
        }
        catch (const ErrorXML&)
        {
            return false;
        }
    }
};

// Start position in the key: the salt rotated left by two bits, low four bits.
inline int P0(unsigned char s)
{
    return ((s << 2) | (s >> 6)) & 15;
}

// The cloud scrambler's chain. V7Chain bytes:
//   0       added to the salt: the accumulator's start
//   1       XORed with the salt: the second key position's start
//   2..12   one per plain header byte 0..10, mixed into the key position
//   13      marker XORed into the check byte
//   14, 15  unused
void CloudChain(const std::vector<std::uint8_t>& S, const std::vector<std::uint8_t>& C, unsigned char s,
                const unsigned char* hdr, unsigned char& a, int& r)
{
    unsigned char acc = static_cast<unsigned char>(s + C[0]);
    unsigned char x = static_cast<unsigned char>(s ^ C[1]);
    for (int i = 0; i < 11; ++i)
    {
        acc = static_cast<unsigned char>(acc + S[hdr[i]]);
        x = static_cast<unsigned char>(x ^ S[hdr[i]] ^ C[2 + i]);
    }
    a = acc;
    r = x & 15;
}

}  // namespace

std::array<unsigned char, 16> CPackV7::ForKeySYS()
{
    return Key16(CInstallKeys::s_ForKeySYS);
}
std::array<unsigned char, 16> CPackV7::DefaultKey()
{
    return Key16(CInstallKeys::s_DefaultKey);
}
std::array<unsigned char, 16> CPackV7::CloudKey()
{
    return Key16(CInstallKeys::s_CloudKey);
}
std::array<unsigned char, 16> CPackV7::KeyPro()
{
    return Key16(CInstallKeys::s_KeyPro);
}

unsigned short CPackV7::CalcCrc16(const unsigned char* p, int n)
{
    unsigned short crc = 0;
    for (int i = 0; i < n; ++i)
    {
        crc = static_cast<unsigned short>(crc ^ (p[i] << 8));
        for (int b = 0; b < 8; ++b)
            crc = static_cast<unsigned short>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

unsigned char CPackV7::CalcCrc(const unsigned char* p, int n)
{
    unsigned char crc = 0;
    for (int i = 0; i < n; ++i)
    {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = static_cast<unsigned char>((crc & 0x80) ? (crc << 1) ^ 0x43 : crc << 1);
    }
    return crc;
}

void CPackV7::CalcCrc()
{
    if (m_Len < 0 || m_Len > s_MaxPack)
        return;
    unsigned short c = CalcCrc16(m_Buf, m_Len);
    m_Buf[m_Len] = static_cast<unsigned char>(c & 0xFF);
    m_Buf[m_Len + 1] = static_cast<unsigned char>(c >> 8);
}

bool CPackV7::TestCRC() const
{
    if (m_Len < 0 || m_Len > s_MaxPack)
        return false;
    unsigned short c = CalcCrc16(m_Buf, m_Len);
    return m_Buf[m_Len] == (c & 0xFF) && m_Buf[m_Len + 1] == (c >> 8) && IsValidClass(m_Buf[0]);
}

// ---- system-key scrambler ----

int CPackV7::ChanCod(unsigned char* out, int outSize, const unsigned char* key16)
{
    return Scramble(out, outSize, key16, RandByte());
}

int CPackV7::ChanCodSalt(unsigned char* out, int outSize, const unsigned char* key16, unsigned char salt)
{
    return Scramble(out, outSize, key16, salt);
}

int CPackV7::Scramble(unsigned char* out, int outSize, const unsigned char* K, unsigned char s)
{
    if (!out || !K || outSize <= 0 || m_Len < 0 || m_Len > s_MaxPack)
        return 0;
    CoderValues v;
    if (!v.Load(false))
        return 0;
    const auto& S = v.table;
    CalcCrc();
    const int m = m_Len + 2;
    const int n = std::min(m, outSize);
    int p = P0(s);
    unsigned char c = s;
    for (int j = 0; j < n; ++j)
    {
        c ^= m_Buf[j];
        out[j] = static_cast<unsigned char>(K[p] ^ c);
        p = (out[j] + 1) & 15;
    }
    if (outSize <= m)
        return n;  // cut: carries no check byte and cannot be decoded
    out[n] = static_cast<unsigned char>(CalcCrc(out, n) ^ s);
    unsigned char d = v.init;
    int q = 4;
    for (int j = n; j >= 0; --j)
    {
        d ^= out[j];
        out[j] = static_cast<unsigned char>(S[K[q]] ^ d);
        q = (q + 1) & 15;
    }
    return n + 1;
}

bool CPackV7::ChanDecod(const unsigned char* in, int n, const unsigned char* K)
{
    Clear();
    if (!in || !K || n < 3)
        return false;
    CoderValues v;
    if (!v.Load(false))
        return false;
    const auto& S = v.table;
    const int t = std::min(n, s_MaxPack);
    std::memcpy(m_Buf, in, static_cast<size_t>(t));
    unsigned char d = v.init;
    int q = 4;
    for (int j = t - 1; j >= 0; --j)
    {
        unsigned char e = static_cast<unsigned char>(S[K[q]] ^ m_Buf[j]);
        m_Buf[j] = static_cast<unsigned char>(d ^ e);
        d = e;
        q = (q + 1) & 15;
    }
    const unsigned char s = static_cast<unsigned char>(CalcCrc(m_Buf, t - 1) ^ m_Buf[t - 1]);
    int p = P0(s);
    unsigned char c = s;
    for (int j = 0; j <= t - 2; ++j)
    {
        unsigned char b = m_Buf[j];
        m_Buf[j] = static_cast<unsigned char>(K[p] ^ b ^ c);
        c = static_cast<unsigned char>(b ^ K[p]);
        p = (b + 1) & 15;
    }
    m_Buf[t - 1] = 0;
    m_Len = t - 3;
    if (m_Len > 12)
        UnPack();
    else
    {
        m_Valid = false;
        return false;
    }
    return TestCRC();
}

// ---- cloud scrambler ----

int CPackV7::ChanCloudCod(unsigned char* out, int outSize)
{
    return CloudScramble(out, outSize, RandByte());
}

int CPackV7::ChanCloudCodSalt(unsigned char* out, int outSize, unsigned char salt)
{
    return CloudScramble(out, outSize, salt);
}

int CPackV7::CloudScramble(unsigned char* out, int outSize, unsigned char s)
{
    if (!out || outSize <= 0 || m_Len < s_Header || m_Len > s_MaxPack)
        return 0;
    CoderValues v;
    std::array<unsigned char, 16> K{};
    if (!v.Load(true))
        return 0;
    try
    {
        K = CloudKey();
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    const auto& S = v.table;
    const auto& C = v.chain;
    CalcCrc();
    const int m = m_Len + 2;
    const int n = std::min(m, outSize);
    int p = P0(s);
    unsigned char c = s;
    unsigned char a = 0;
    int r = 0;
    for (int j = 0; j < n; ++j)
    {
        if (j == 11)
            CloudChain(S, C, s, m_Buf, a, r);
        c ^= m_Buf[j];
        unsigned char f = static_cast<unsigned char>(K[p] ^ c);
        p = (f + 1) & 15;
        if (j >= 11 && j < n - 2)
        {
            a ^= f;
            out[j] = static_cast<unsigned char>(K[r] ^ a);
            r = (out[j] + 3) & 15;
        }
        else
            out[j] = f;
    }
    if (outSize <= m)
        return n;
    const unsigned char chk = static_cast<unsigned char>(CalcCrc(out, n) ^ s);
    unsigned char d = static_cast<unsigned char>(chk ^ v.init);
    int q = 5;
    for (int j = n - 1; j >= 0; --j)
    {
        d ^= out[j];
        out[j] = static_cast<unsigned char>(S[K[q]] ^ d);
        q = (q + 1) & 15;
    }
    out[n] = static_cast<unsigned char>(chk ^ C[13]);
    return n + 1;
}

bool CPackV7::ChanCloudDecod(const unsigned char* in, int n)
{
    Clear();
    if (!in || n < 16)
        return false;
    CoderValues v;
    std::array<unsigned char, 16> K{};
    if (!v.Load(true))
        return false;
    try
    {
        K = CloudKey();
    }
    catch (const ErrorXML&)
    {
        return false;
    }
    const auto& S = v.table;
    const auto& C = v.chain;
    const int t = std::min(n, s_MaxPack);
    std::memcpy(m_Buf, in, static_cast<size_t>(t));
    const int cnt = t - 1;  // packet and check
    const unsigned char chk = static_cast<unsigned char>(m_Buf[t - 1] ^ C[13]);
    unsigned char d = static_cast<unsigned char>(chk ^ v.init);
    int q = 5;
    for (int j = cnt - 1; j >= 0; --j)
    {
        unsigned char e = static_cast<unsigned char>(S[K[q]] ^ m_Buf[j]);
        m_Buf[j] = static_cast<unsigned char>(d ^ e);
        d = e;
        q = (q + 1) & 15;
    }
    const unsigned char s = static_cast<unsigned char>(CalcCrc(m_Buf, cnt) ^ chk);
    int p = P0(s);
    unsigned char c = s;
    unsigned char a = 0;
    int r = 0;
    for (int j = 0; j < cnt; ++j)
    {
        if (j == 11)
            CloudChain(S, C, s, m_Buf, a, r);
        unsigned char f;
        if (j >= 11 && j < cnt - 2)
        {
            unsigned char o = m_Buf[j];
            unsigned char an = static_cast<unsigned char>(o ^ K[r]);
            f = static_cast<unsigned char>(an ^ a);
            a = an;
            r = (o + 3) & 15;
        }
        else
            f = m_Buf[j];
        m_Buf[j] = static_cast<unsigned char>(K[p] ^ f ^ c);
        c = static_cast<unsigned char>(f ^ K[p]);
        p = (f + 1) & 15;
    }
    m_Buf[t - 1] = 0;
    m_Len = t - 3;
    if (m_Len <= 12)
    {
        m_Valid = false;
        return false;
    }
    UnPack();
    return TestCRC();
}

// ---- cloud channel of the extended unit line ----

int CPackV7::ChanCloudProCod(unsigned char* out, int outSize, const unsigned char* key16)
{
    if (!out || !key16 || m_Len < 0 || m_Len > s_MaxPack)
        return 0;
    std::array<unsigned char, 16> kp{};
    try
    {
        kp = KeyPro();
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    CalcCrc();
    const int L = m_Len;
    const int blocks = (L + 20 + 7) / 8;
    if (blocks > 128)
        return 0;
    const int extra = static_cast<int>(Rng()() % 4);
    if (blocks * 8 + extra > outSize)
        return 0;
    unsigned char plain[128 * 8];
    for (int i = 0; i < blocks * 8; ++i)
        plain[i] = RandByte();
    plain[0] = static_cast<unsigned char>((L + 2) & 0xFF);
    plain[1] = static_cast<unsigned char>((L + 2) >> 8);
    std::memcpy(plain + 2, m_Buf, static_cast<size_t>(L + 2));
    std::memcpy(plain + 2 + L + 2, key16, 16);
    CIdeaCtx ctx;
    ctx.Key(kp.data());
    ctx.Encrypt(plain, out, blocks);
    std::memset(plain, 0, sizeof plain);
    for (int i = 0; i < extra; ++i)
        out[blocks * 8 + i] = RandByte();
    return blocks * 8 + extra;
}

bool CPackV7::ChanCloudProDecod(const unsigned char* in, int n, unsigned char* key16out)
{
    Clear();
    if (!in || n < 0)
        return false;
    const int blocks = n / 8;
    if (blocks < 3 || blocks > 128)
        return false;
    std::array<unsigned char, 16> kp{};
    try
    {
        kp = KeyPro();
    }
    catch (const ErrorXML&)
    {
        return false;
    }
    unsigned char plain[128 * 8];
    CIdeaCtx ctx;
    ctx.Key(kp.data());
    ctx.Decrypt(in, plain, blocks);
    const int C = plain[0] | (plain[1] << 8);
    // The unit key travels behind packet and check: a count that leaves no room for it
    // inside the deciphered blocks is refused rather than read past them.
    if (C > s_MaxPack || C < 15 || 2 + C + 16 > blocks * 8)
    {
        std::memset(plain, 0, sizeof plain);
        return false;
    }
    std::memcpy(m_Buf, plain + 2, static_cast<size_t>(C));
    m_Len = C - 2;
    bool ok = false;
    if (m_Len > 12)
    {
        UnPack();
        ok = TestCRC();
    }
    else
        m_Valid = false;
    if (ok && key16out)
        std::memcpy(key16out, plain + 2 + C, 16);
    std::memset(plain, 0, sizeof plain);
    return ok;
}
