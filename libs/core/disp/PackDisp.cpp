#include "disp/PackDisp.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using u8 = std::uint8_t;

constexpr int kMesVoice = CMesDisp::mesVoice;
constexpr int kMesTimeAndGUID = CMesDisp::mesTimeAndGUID;
constexpr u8 kReplyMark = 0x10;

// CRC-16/XMODEM, sixteen bytes per step: table k gives the effect of one byte followed by
// k zero bytes, so sixteen lookups replace sixteen dependent shift-and-lookup rounds.
struct CrcTables
{
    std::array<std::array<std::uint16_t, 256>, 16> t{};

    constexpr CrcTables()
    {
        for (int i = 0; i < 256; ++i)
        {
            std::uint16_t c = static_cast<std::uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : (c << 1));
            t[0][i] = c;
        }
        for (int k = 1; k < 16; ++k)
            for (int i = 0; i < 256; ++i)
            {
                const std::uint16_t p = t[k - 1][i];
                t[k][i] = static_cast<std::uint16_t>((p << 8) ^ t[0][p >> 8]);
            }
    }
};

constexpr CrcTables kCrc;

int U16(const u8* p)
{
    return p[0] | (p[1] << 8);
}

// The CRC register after `n` more bytes, sixteen at a time.
std::uint16_t CrcTable(std::uint16_t start, const u8* data, int n)
{
    std::uint32_t crc = start;
    const auto& t = kCrc.t;
    while (n >= 16)
    {
        crc = t[15][((crc >> 8) ^ data[0]) & 0xFF] ^ t[14][(crc ^ data[1]) & 0xFF] ^ t[13][data[2]] ^
              t[12][data[3]] ^ t[11][data[4]] ^ t[10][data[5]] ^ t[9][data[6]] ^ t[8][data[7]] ^ t[7][data[8]] ^
              t[6][data[9]] ^ t[5][data[10]] ^ t[4][data[11]] ^ t[3][data[12]] ^ t[2][data[13]] ^ t[1][data[14]] ^
              t[0][data[15]];
        data += 16;
        n -= 16;
    }
    if (n >= 8)
    {
        crc = t[7][((crc >> 8) ^ data[0]) & 0xFF] ^ t[6][(crc ^ data[1]) & 0xFF] ^ t[5][data[2]] ^ t[4][data[3]] ^
              t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
        data += 8;
        n -= 8;
    }
    while (n-- > 0)
        crc = ((crc << 8) ^ t[0][((crc >> 8) ^ *data++) & 0xFF]) & 0xFFFF;
    return static_cast<std::uint16_t>(crc);
}

#if defined(__x86_64__)
// The same CRC by carry-less multiplication, four 16-byte lanes at a time: a datagram's
// sum then costs a small part of its encipherment. A 128-bit lane A stands for the bytes it
// holds as a polynomial (the first byte's top bit is x^127); A * x^k is congruent, modulo
// the CRC polynomial, to A_hi * (x^(k+64) mod P) + A_lo * (x^k mod P), which fits 80 bits,
// so lanes fold into the data that follows them without ever growing. What is left is the
// CRC of the last lane's 16 bytes followed by the bytes after it.

// x^k modulo P = x^16 + 0x1021, as its 16 low coefficients.
constexpr std::uint64_t XPowMod(int k)
{
    std::uint32_t r = 1;
    for (int i = 0; i < k; ++i)
    {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x11021;
    }
    return r;
}

constexpr std::uint64_t kX128 = XPowMod(128), kX192 = XPowMod(192), kX256 = XPowMod(256), kX320 = XPowMod(320),
                        kX384 = XPowMod(384), kX448 = XPowMod(448), kX512 = XPowMod(512), kX576 = XPowMod(576);

__attribute__((target("pclmul,ssse3"))) __m128i Fold(__m128i a, std::uint64_t kHi, std::uint64_t kLo)
{
    const __m128i k = _mm_set_epi64x(static_cast<long long>(kHi), static_cast<long long>(kLo));
    return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// 16 bytes as a lane: the first byte in the top.
__attribute__((target("pclmul,ssse3"))) __m128i Lane(const u8* p)
{
    const __m128i swap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), swap);
}

__attribute__((target("pclmul,ssse3"))) std::uint16_t CrcClmul(const u8* data, int n)
{
    __m128i a0 = Lane(data), a1 = Lane(data + 16), a2 = Lane(data + 32), a3 = Lane(data + 48);
    int at = 64;
    for (; at + 64 <= n; at += 64)
    {
        a0 = _mm_xor_si128(Fold(a0, kX576, kX512), Lane(data + at));
        a1 = _mm_xor_si128(Fold(a1, kX576, kX512), Lane(data + at + 16));
        a2 = _mm_xor_si128(Fold(a2, kX576, kX512), Lane(data + at + 32));
        a3 = _mm_xor_si128(Fold(a3, kX576, kX512), Lane(data + at + 48));
    }
    __m128i a = _mm_xor_si128(_mm_xor_si128(Fold(a0, kX448, kX384), Fold(a1, kX320, kX256)),
                              _mm_xor_si128(Fold(a2, kX192, kX128), a3));
    for (; at + 16 <= n; at += 16)
        a = _mm_xor_si128(Fold(a, kX192, kX128), Lane(data + at));
    const __m128i swap = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    u8 lane[16];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lane), _mm_shuffle_epi8(a, swap));
    return CrcTable(CrcTable(0, lane, 16), data + at, n - at);
}

bool HasClmul()
{
    static const bool has = [] {
        __builtin_cpu_init();  // a packet may be summed before main()
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    }();
    return has;
}
#endif

void AppendHex(DBString& s, u8 b)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    s += L' ';
    s += digits[b >> 4];
    s += digits[b & 15];
}

}  // namespace

std::uint16_t CPackDisp::Crc16(const u8* data, int n)
{
#if defined(__x86_64__)
    if (n >= 64 && HasClmul())
        return CrcClmul(data, n);
#endif
    return CrcTable(0, data, n);
}

// ------------------------------------------------------------ construction

CPackDisp::CPackDisp()
{
    Clear();
}

CPackDisp::CPackDisp(const CMesDisp& m)
{
    Clear();
    const int a = m.Len();
    if (a < 2 || a > CMesDisp::MaxLen)
        return;
    Append(m.Data(), a);
    const int type = a >= CMesDisp::HeadLen ? m.Data()[2] : 0;
    if (type != kMesTimeAndGUID)
        m_Voice = type == kMesVoice;
    CalcCrc();
}

CPackDisp::CPackDisp(const CPackDisp& other)
{
    *this = other;
}

CPackDisp& CPackDisp::operator=(const CPackDisp& other)
{
    if (this != &other)
    {
        std::memcpy(m_Data, other.m_Data, sizeof m_Data);
        m_Voice = other.m_Voice;
        m_Valid = other.m_Valid;
        m_Ident = other.m_Ident;
        m_Reply = other.m_Reply;
        m_Avail = other.m_Avail;
    }
    m_Pos = HeadLen;
    return *this;
}

void CPackDisp::Clear()
{
    std::memset(m_Data, 0, sizeof m_Data);
    SetLen(HeadLen);
    m_Data[3] = kReplyMark;
    m_Pos = HeadLen;
    m_Voice = false;
    m_Valid = true;
    m_Ident = 0;
    m_Reply = 0;
    m_Avail = ImageSize;
    CalcCrc();
}

int CPackDisp::Len() const
{
    return U16(m_Data);
}

void CPackDisp::SetLen(int n)
{
    m_Data[0] = static_cast<u8>(n & 0xFF);
    m_Data[1] = static_cast<u8>((n >> 8) & 0xFF);
}

// ------------------------------------------------------------ messages

void CPackDisp::Append(const u8* mes, int n)
{
    int len = Len();
    u8 reply[MaxReply];
    const int r = m_Reply;
    std::memcpy(reply, m_Data + len - r, static_cast<size_t>(r));
    len -= r;
    // A lone placeholder only kept the packet from being empty.
    if (len == HeadLen + 2 && m_Data[4] == 2 && m_Data[5] == 0)
        len = HeadLen;
    std::memcpy(m_Data + len, mes, static_cast<size_t>(n));
    len += n;
    std::memcpy(m_Data + len, reply, static_cast<size_t>(r));
    len += r;
    SetLen(len);
    m_Data[3] = static_cast<u8>(kReplyMark | r);
}

bool CPackDisp::AddMes(const CMesDisp& m)
{
    const int a = m.Len();
    if (a < 2 || a > CMesDisp::MaxLen)
        return false;
    const int type = a >= CMesDisp::HeadLen ? m.Data()[2] : 0;
    if (type == kMesVoice && Len() - m_Reply > HeadLen)
        return false;  // voice travels alone
    if (Len() + a > MaxLen)
        return false;
    Append(m.Data(), a);
    if (type != kMesTimeAndGUID)
        m_Voice = type == kMesVoice;
    CalcCrc();
    return true;
}

void CPackDisp::BegGet()
{
    m_Pos = HeadLen;
}

bool CPackDisp::GetMes(CMesDisp& m) const
{
    m.Clear();
    const u8* mes = nullptr;
    int c = 0;
    if (!NextMes(m_Pos, mes, c))
        return false;
    std::memcpy(m.m_Data, mes, static_cast<size_t>(c));
    return true;
}

bool CPackDisp::NextMes(int& pos, const u8*& mes, int& len) const
{
    if (!m_Valid)
        return false;
    const int end = std::min(Len(), MaxRecvLen) - m_Reply;
    while (pos >= HeadLen && pos < end - 2)
    {
        const int c = U16(m_Data + pos);
        if (c <= 1 || pos + c > end)
            return false;
        if (c == 2)
        {
            pos += 2;
            continue;
        }
        if (c > CMesDisp::MaxLen)
            return false;
        const int type = m_Data[pos + 2];
        if (type < 1 || type > 254)
            return false;
        mes = m_Data + pos;
        len = c;
        pos += c;
        return true;
    }
    return false;
}

// ------------------------------------------------------------ idents

void CPackDisp::SetIdent(int ident)
{
    m_Ident = ident & 0xFF;
    m_Data[2] = static_cast<u8>(m_Ident);
    CalcCrc();
}

void CPackDisp::DelIdent()
{
    SetIdent(0);
}

bool CPackDisp::AddReply(const u8* idents, int count)
{
    if (count < 0 || (count > 0 && idents == nullptr))
        return false;
    const int len = Len();
    if (len + count > MaxLen || m_Reply + count > MaxReply)
        return false;
    if (count == 0)
        return true;
    std::memcpy(m_Data + len, idents, static_cast<size_t>(count));
    SetLen(len + count);
    m_Reply += count;
    m_Data[3] = static_cast<u8>(kReplyMark | m_Reply);
    CalcCrc();
    return true;
}

const std::uint8_t* CPackDisp::GetReply(int& count) const
{
    count = 0;
    const int len = Len();
    // A reply count is only trusted inside a packet whose walk checked it.
    if (!m_Valid || m_Reply <= 0 || len > MaxRecvLen || len - m_Reply < HeadLen)
        return nullptr;
    count = m_Reply;
    return m_Data + len - m_Reply;
}

// ------------------------------------------------------------ CRC

void CPackDisp::CalcCrc()
{
    const int len = std::min(Len(), ImageSize - 2);
    const std::uint16_t crc = Crc16(m_Data, len);
    m_Data[len] = static_cast<u8>(crc & 0xFF);
    m_Data[len + 1] = static_cast<u8>(crc >> 8);
}

void CPackDisp::CalcCrc(u8& low, u8& high) const
{
    const int len = std::min(Len(), ImageSize - 2);
    const std::uint16_t crc = Crc16(m_Data, len);
    low = static_cast<u8>(crc & 0xFF);
    high = static_cast<u8>(crc >> 8);
}

bool CPackDisp::TestCRC() const
{
    if (!m_Valid)
        return false;
    const int len = Len();
    if (len > ImageSize - 2)
        return false;
    u8 low, high;
    CalcCrc(low, high);
    return m_Data[len] == low && m_Data[len + 1] == high;
}

// ------------------------------------------------------------ wire

int CPackDisp::Encoding(u8* dst, int maxlen, CIdeaCtx* ctx)
{
    if (dst == nullptr || maxlen <= 0)
        return 0;
    // Whatever changes the image sums it again, so a packet built here or taken in whole
    // carries its CRC already; only an image that failed its checks is summed afresh.
    if (!m_Valid)
        CalcCrc();
    const int size = std::min(Len(), ImageSize - 2) + 2;
    if (ctx == nullptr)
    {
        const int n = std::min(maxlen, size);
        std::memcpy(dst, m_Data, static_cast<size_t>(n));
        return n;
    }
    const int padded = (size + 7) & ~7;
    const int blocks = padded / 8;
    // The caller's buffer must take the whole blocks; the random tail is cut to fit.
    if (blocks > MaxBlocks || padded > maxlen)
        return 0;
    for (int i = size; i < padded; ++i)
        m_Data[i] = static_cast<u8>(CIdeaKey::rand() & 0xFF);
    ctx->Encrypt(m_Data, dst, blocks);
    const int tail = std::min(CIdeaKey::rand() & 3, maxlen - padded);
    for (int i = 0; i < tail; ++i)
        dst[padded + i] = static_cast<u8>(CIdeaKey::rand() & 0xFF);
    return padded + tail;
}

void CPackDisp::Decoding(const u8* src, int n, CIdeaCtx* ctx)
{
    Clear();
    m_Valid = false;
    if (src == nullptr || n < 0)
        return;
    if (ctx != nullptr)
    {
        const int blocks = n / 8;
        if (blocks < 1 || blocks > MaxBlocks)
            return;
        ctx->Decrypt(src, m_Data, blocks);
        m_Avail = blocks * 8;
    }
    else
    {
        if (n < HeadLen || n > MaxRecvLen)
            return;
        std::memcpy(m_Data, src, static_cast<size_t>(n));
        m_Avail = n;
    }
    UnPack();
}

bool CPackDisp::Walk(int end) const
{
    int pos = HeadLen;
    while (pos < end - 1)
    {
        const int c = U16(m_Data + pos);
        if (c <= 1 || pos + c > end)
            return false;
        pos += c;
    }
    return true;
}

bool CPackDisp::UnPack()
{
    m_Valid = false;
    m_Voice = false;
    m_Pos = HeadLen;
    const int len = Len();
    // The CRC must lie within what was received, and the reply idents within the packet
    // after its header: anything else would send readers outside the datagram.
    if (len < HeadLen || len > MaxRecvLen || len + 2 > m_Avail)
        return false;
    const std::uint16_t crc = Crc16(m_Data, len);
    if (m_Data[len] != (crc & 0xFF) || m_Data[len + 1] != (crc >> 8))
        return false;
    m_Ident = m_Data[2];
    m_Reply = m_Data[3] & 0x0F;
    const int end = len - m_Reply;
    if (end < HeadLen || !Walk(end))
        return false;
    int pos = HeadLen;
    while (pos + 2 <= end && U16(m_Data + pos) == 2)
        pos += 2;
    if (pos + 3 <= end)
    {
        const int c = U16(m_Data + pos);
        const int type = m_Data[pos + 2];
        if (c <= CMesDisp::MaxLen && type >= 1 && type <= 254)
            m_Voice = type == kMesVoice;
    }
    m_Valid = true;
    return true;
}

// ------------------------------------------------------------ merging

bool CPackDisp::Link(CPackDisp& other)
{
    if (m_Voice || other.m_Voice)
        return false;
    const int end = std::min(other.Len(), MaxRecvLen) - other.m_Reply;
    int pos = HeadLen;
    bool moved = false;
    // Moves whole messages while they fit; stops at the first that does not.
    while (pos + 3 <= end)
    {
        const int c = U16(other.m_Data + pos);
        if (c <= 1 || pos + c > end)
        {
            pos = end;  // a damaged length: nothing after it can be read
            break;
        }
        if (c == 2)
        {
            pos += 2;
            continue;
        }
        const int type = other.m_Data[pos + 2];
        if (c > CMesDisp::MaxLen || type < 1 || type > 254)
        {
            pos = end;
            break;
        }
        if (Len() + c > MaxLen || (type == kMesVoice && Len() - m_Reply > HeadLen))
            break;
        Append(other.m_Data + pos, c);
        if (type != kMesTimeAndGUID)
            m_Voice = type == kMesVoice;
        moved = true;
        pos += c;
    }
    if (moved)
        CalcCrc();

    // What did not fit goes on in a fresh packet, in order; its reply idents are dropped.
    CPackDisp rest;
    while (pos + 3 <= end)
    {
        const int c = U16(other.m_Data + pos);
        if (c <= 1 || pos + c > end)
            break;
        if (c > 2)
        {
            const int type = other.m_Data[pos + 2];
            if (c > CMesDisp::MaxLen || type < 1 || type > 254)
                break;
            rest.Append(other.m_Data + pos, c);
            if (type != kMesTimeAndGUID)
                rest.m_Voice = type == kMesVoice;
        }
        pos += c;
    }
    rest.CalcCrc();
    other = rest;
    return moved;
}

// ------------------------------------------------------------ lookups

bool CPackDisp::IsExistClose() const
{
    m_Pos = HeadLen;
    CMesDisp m;
    while (GetMes(m))
        if (m.TypMes() == CMesDisp::mesCloseLink)
            return true;
    return false;
}

bool CPackDisp::GetTimeAndGUID(long& time, DBGUID& guid) const
{
    time = 0;
    guid = DBGUID();
    m_Pos = HeadLen;
    CMesDisp m;
    while (GetMes(m))
    {
        if (m.TypMes() != kMesTimeAndGUID)
            continue;
        const u8* p = m.Data();
        const int len = m.Len();
        if (len >= 8)
            time = static_cast<long>(static_cast<unsigned long long>(p[3]) |
                                     (static_cast<unsigned long long>(p[4]) << 8) |
                                     (static_cast<unsigned long long>(p[5]) << 16) |
                                     (static_cast<unsigned long long>(p[6]) << 24) |
                                     (static_cast<unsigned long long>(p[7]) << 32));
        if (len < 24)
            return false;
        guid.Set(p + 8, 16);
        return true;
    }
    return false;
}

// ------------------------------------------------------------ dumps

DBString CPackDisp::ToString(const wchar_t* prefix) const
{
    DBString s = prefix ? prefix : L"";
    const int len = std::min(Len(), ImageSize);
    s.reserve(s.size() + 3 * static_cast<size_t>(len));
    for (int i = 0; i < len; ++i)
        AppendHex(s, m_Data[i]);
    return s;
}

bool CPackDisp::DumpHides() const
{
    // The walk of DumpString, without the text.
    if (std::min(Len(), int(ImageSize)) != std::min(Len(), ImageSize - 2))
        return true;
    const int len = std::min(Len(), ImageSize - 2);
    const int head = std::min(len, int(HeadLen));
    const int end = std::max(len - (m_Data[3] & 0x0F), head);
    for (int pos = head; pos < end;)
    {
        const int c = end - pos >= 2 ? U16(m_Data + pos) : 0;
        if (c <= 1 || pos + c > end)
            return true;
        if (CMesDisp::IsSecret(c >= 3 ? m_Data[pos + 2] : 0))
            return true;
        pos += c;
    }
    return false;
}

namespace {

// The text of a message DumpString does not show byte by byte.
void AppendHidden(DBString& s, int type, int length)
{
    DBString hidden;
    hidden.Format(L" {%s %d, %d bytes}", CMesDisp::TypeName(type), type, length);
    s += hidden;
}

void AppendHidden(std::string& s, int type, int length)
{
    const char* name = CMesDisp::TypeName(type);
    s.append(" {").append(name != nullptr ? name : "(null)").append(" ").append(std::to_string(type));
    s.append(", ").append(std::to_string(length)).append(" bytes}");
}

void AppendCut(DBString& s, int bytes)
{
    DBString rest;
    rest.Format(L" {%d bytes}", bytes);
    s += rest;
}

void AppendCut(std::string& s, int bytes)
{
    s += " {" + std::to_string(bytes) + " bytes}";
}

void AppendHex(std::string& s, std::uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    const char three[3] = {' ', digits[b >> 4], digits[b & 15]};
    s.append(three, 3);
}

}  // namespace

template <class Text>
void CPackDisp::DumpInto(Text& s) const
{
    const int len = std::min(Len(), ImageSize - 2);
    const int head = std::min(len, int(HeadLen));
    const int end = std::max(len - (m_Data[3] & 0x0F), head);  // messages end where the reply idents start
    s.reserve(s.size() + 3 * static_cast<size_t>(len));
    for (int i = 0; i < head; ++i)
        AppendHex(s, m_Data[i]);
    int pos = head;
    while (pos < end)
    {
        const int c = end - pos >= 2 ? U16(m_Data + pos) : 0;
        if (c <= 1 || pos + c > end)
        {
            // Not a message we can delimit: its bytes might belong to a hidden one.
            AppendCut(s, end - pos);
            break;
        }
        const int type = c >= 3 ? m_Data[pos + 2] : 0;
        if (CMesDisp::IsSecret(type))
            AppendHidden(s, type, c);
        else
        {
            for (int i = 0; i < c; ++i)
                AppendHex(s, m_Data[pos + i]);
        }
        pos += c;
    }
    for (int i = end; i < len; ++i)
        AppendHex(s, m_Data[i]);
}

DBString CPackDisp::DumpString(const wchar_t* prefix) const
{
    DBString s = prefix ? prefix : L"";
    DumpInto(s);
    return s;
}

std::string CPackDisp::DumpUtf8(const std::string& prefix) const
{
    std::string s = prefix;
    DumpInto(s);
    return s;
}
