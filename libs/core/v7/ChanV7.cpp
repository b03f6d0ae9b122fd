// Checks and channel coding of V7 packets.
//
// Every coder first writes the 16-bit packet check (CRC-16/XMODEM) behind the packet.
// The scramblers then run a salted, keyed forward pass over packet and check, add a check
// byte that carries the salt (CRC-8, polynomial 0x43), and cover everything with a keyed
// backward pass through the installation's substitution table. The cloud channel of the
// extended unit line instead enciphers length, packet, check and the unit's key with IDEA.
//
// The installation values (tables, keys, constants) come from TAVRKeys.xml, read once by
// each coding thread and again when the file changes; a missing value makes a coder return
// 0 and a decoder false, so nothing is ever coded with a guessed key.

#include "v7/PackV7.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/InstallKeys.h"
#include "disp/PackDisp.h"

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

// The coder's fixed values, as the installation file gives them. Each thread that codes
// (a link's receive or send procedure) reads them once and keeps them until the file
// changes: read for every datagram, their hexadecimal texts cost more than the coding.
struct CoderValues
{
    bool coder = false;                    // table and init were read
    bool chain = false;                    // and the cloud scrambler's constants
    bool cloudKey = false;
    bool keyPro = false;
    std::array<std::uint8_t, 256> table{};  // substitution table S
    unsigned char init = 0;                 // initial value of the backward pass
    std::array<std::uint8_t, 16> chainBytes{};  // cloud scrambler constants (see CloudChain)
    std::array<unsigned char, 16> cloud{};
    std::array<unsigned char, 16> pro{};

    CoderValues() = default;
    CoderValues(const CoderValues&) = delete;
    CoderValues& operator=(const CoderValues&) = delete;
    ~CoderValues() { Wipe(); }

    void Wipe()
    {
        coder = chain = cloudKey = keyPro = false;
        table.fill(0);
        init = 0;
        chainBytes.fill(0);
        cloud.fill(0);
        pro.fill(0);
    }

    template <size_t N>
    static bool Read(const char* name, std::array<std::uint8_t, N>& out)
    {
        try
        {
            CInstallKeys::Get(name, out.data(), N);
            return true;
        }
        catch (const ErrorXML&)
        {
            return false;
        }
    }

    void Load()
    {
        Wipe();
        std::array<std::uint8_t, 1> one{};
        coder = Read(CInstallKeys::s_V7Table, table) && Read(CInstallKeys::s_V7Init, one);
        init = one[0];
        chain = Read(CInstallKeys::s_V7Chain, chainBytes);
        cloudKey = Read(CInstallKeys::s_CloudKey, cloud);
        keyPro = Read(CInstallKeys::s_KeyPro, pro);
    }
};

const CoderValues& Values()
{
    thread_local CoderValues values;
    thread_local std::uint64_t generation = 0;
    const std::uint64_t now = CInstallKeys::Generation();
    if (now != generation)
    {
        values.Load();
        generation = now;
    }
    return values;
}

// CRC-8 with polynomial 0x43, a byte a step.
constexpr std::array<unsigned char, 256> MakeCrc8()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
    {
        unsigned char c = static_cast<unsigned char>(i);
        for (int b = 0; b < 8; ++b)
            c = static_cast<unsigned char>((c & 0x80) ? (c << 1) ^ 0x43 : c << 1);
        t[static_cast<size_t>(i)] = c;
    }
    return t;
}
constexpr std::array<unsigned char, 256> s_Crc8 = MakeCrc8();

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
void CloudChain(const std::array<std::uint8_t, 256>& S, const std::array<std::uint8_t, 16>& C, unsigned char s,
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
    // The same check as the Disp packet's (CRC-16/XMODEM).
    return n > 0 ? CPackDisp::Crc16(p, n) : 0;
}

unsigned char CPackV7::CalcCrc(const unsigned char* p, int n)
{
    unsigned char crc = 0;
    for (int i = 0; i < n; ++i)
        crc = s_Crc8[crc ^ p[i]];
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
    const CoderValues& v = Values();
    if (!v.coder)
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
    const CoderValues& v = Values();
    if (!v.coder)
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
    const CoderValues& v = Values();
    if (!v.coder || !v.chain || !v.cloudKey)
        return 0;
    const auto& K = v.cloud;
    const auto& S = v.table;
    const auto& C = v.chainBytes;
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
    const CoderValues& v = Values();
    if (!v.coder || !v.chain || !v.cloudKey)
        return false;
    const auto& K = v.cloud;
    const auto& S = v.table;
    const auto& C = v.chainBytes;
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
    const CoderValues& v = Values();
    if (!v.keyPro)
        return 0;
    const auto& kp = v.pro;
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
    const CoderValues& v = Values();
    if (!v.keyPro)
        return false;
    const auto& kp = v.pro;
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
