#include "bus/Mes.h"

#include <cstring>

namespace {

// Characters taken by n bytes in the short packing: whole groups of four, and a last
// group of one byte in two characters or of two bytes in three.
int ShortPackedChars(int n)
{
    if (n <= 0)
        return 0;
    return 4 * (n / 3) + (n % 3 != 0 ? n % 3 + 1 : 0);
}

// Characters taken by n bytes when every group is written whole.
int FullPackedChars(int n)
{
    return n <= 0 ? 0 : 4 * ((n + 2) / 3);
}

// Unpacks ceil(nChars / 4) groups of four characters into at most outLen bytes
// (cleared first); a short last group reads its missing characters as 0.
template <class Get>
bool Unpack6To8(int nChars, Get get, unsigned char* out, int outLen)
{
    if (out != nullptr && outLen > 0)
        std::memset(out, 0, static_cast<size_t>(outLen));
    else
        outLen = 0;
    if (nChars <= 0)
        return true;
    long long groups = (static_cast<long long>(nChars) + 3) / 4;
    long long need = 3 * groups;
    // Groups that land wholly past the output are not read at all.
    long long useful = outLen / 3 + 1;
    for (long long g = 0; g < groups && g < useful; ++g)
    {
        unsigned c[4];
        for (int k = 0; k < 4; ++k)
        {
            long long i = 4 * g + k;
            c[k] = i < nChars ? (get(i) & 255u) : 0u;
        }
        unsigned char b[3] = {
            static_cast<unsigned char>(c[0] | (c[1] << 6)),
            static_cast<unsigned char>((c[1] >> 2) | (c[2] << 4)),
            static_cast<unsigned char>((c[2] >> 4) | (c[3] << 2)),
        };
        for (int k = 0; k < 3; ++k)
            if (3 * g + k < outLen)
                out[3 * g + k] = b[k];
    }
    return need <= outLen;
}

}  // namespace

CMes::CMes()
{
    Clear();
}

CMes::CMes(int n, const unsigned char* chars)
{
    SetDann(n, chars);
}

void CMes::Clear()
{
    m_Len = 0;
    std::memset(m_Mes, 0, sizeof m_Mes);
    m_Time = 0;
    m_Prior = 255;
    m_OrigUM = m_OrigSlot = m_DestUM = m_DestSlot = 0;
    m_HopCount = 0;
    m_Dev = m_Typ = m_Prefix = m_Ask = m_AlertCod = 0;
    m_AlertVal = 0;
    m_Sost.Clear();
}

void CMes::Header(int du, int ds, int ou, int os, int typ)
{
    Clear();
    SetOrig(ou, os);
    SetDest(du, ds);
    m_Mes[4] = 0;
    m_Mes[5] = static_cast<unsigned char>(typ & 63);
    m_Len = 6;
}

CMes::CMes(int du, int ds, int ou, int os, typMes t, unsigned char v)
{
    Header(du, ds, ou, os, t);
    m_Mes[6] = v;
    m_Len = 7;
    m_Typ = t;
}

CMes::CMes(int du, int ds, int ou, int os, typMes t, const unsigned char* p, int n)
{
    Header(du, ds, ou, os, t);
    if (n < 0 || n > MaxLen - 6 || (n > 0 && p == nullptr))
    {
        Clear();
        return;
    }
    if (n > 0)
        std::memcpy(m_Mes + 6, p, static_cast<size_t>(n));
    m_Len = 6 + n;
    m_Typ = t;
}

CMes::CMes(int du, int ds, int ou, int os, int dev, typMes t, askFromMain r, const unsigned char* p, int n,
           int extra)
{
    Header(du, ds, ou, os, t);
    SetDevAsk(m_Mes + 6, dev, r);
    m_Len = 8;
    if (p != nullptr && n >= 0 && 8 + n <= 62)
    {
        std::memcpy(m_Mes + 8, p, static_cast<size_t>(n));
        m_Len += n;
    }
    if (extra >= 0 && extra <= 255)
    {
        // The extra byte needs two more characters; a message that would pass the 63
        // characters is refused whole rather than cut.
        if (m_Len + 2 > MaxLen)
        {
            Clear();
            return;
        }
        m_Mes[m_Len++] = static_cast<unsigned char>(extra >> 2);
        m_Mes[m_Len++] = static_cast<unsigned char>((extra & 3) << 4);
    }
    m_Typ = t;
    m_Dev = dev;
    m_Ask = r;
}

CMes::CMes(int du, int ds, int ou, int os, jobNVRAM j, int index, int count, const unsigned char* data)
{
    Header(du, ds, ou, os, mesNVRAMJob);
    m_Mes[6] = static_cast<unsigned char>(index & 63);
    m_Mes[7] = static_cast<unsigned char>((index >> 6) & 63);
    m_Mes[8] = static_cast<unsigned char>(count & 63);
    m_Mes[9] = static_cast<unsigned char>(j & 63);
    m_Len = 10;
    if (j == jobWrite && data != nullptr && count >= 1 && count <= 33)
    {
        int chars = FullPackedChars(count);
        Conv8To6(count, data, m_Mes + 10, chars);
        m_Len += chars;
    }
}

CMes::CMes(int du, int ds, int ou, int os, rezNVRAM res, int index, int count, const unsigned char* data)
{
    Header(du, ds, ou, os, mesNVRAMRez);
    m_Mes[6] = static_cast<unsigned char>(index & 63);
    m_Mes[7] = static_cast<unsigned char>((index >> 6) & 63);
    m_Mes[8] = static_cast<unsigned char>(count & 63);
    m_Mes[9] = static_cast<unsigned char>(res & 63);
    m_Len = 10;
    if (res == rezOK && data != nullptr && count >= 1 && count <= 33)
    {
        int chars = FullPackedChars(count);
        Conv8To6(count, data, m_Mes + 10, chars);
        m_Len += chars;
    }
}

CMes::CMes(int du, int ds, int ou, int os, typService s, const unsigned char* p, int n)
{
    Header(du, ds, ou, os, mesService);
    if (n < 0 || 7 + n > MaxLen || (n > 0 && p == nullptr))
    {
        Clear();
        return;
    }
    m_Mes[6] = static_cast<unsigned char>(s);
    if (n > 0)
        std::memcpy(m_Mes + 7, p, static_cast<size_t>(n));
    m_Len = 7 + n;
}

CMes::CMes(int du, int ds, int ou, int os, typPrefix pre, unsigned char v)
{
    Header(du, ds, ou, os, mesPrefix61);
    m_Mes[6] = static_cast<unsigned char>(pre);
    m_Mes[7] = v;
    m_Len = 8;
    m_Typ = mesPrefix61;
    m_Prefix = pre;
    m_Dev = v;
}

CMes::CMes(int du, int ds, int ou, int os, typPrefix pre, unsigned char v, askFromMain r, int n,
           const unsigned char* p)
{
    Header(du, ds, ou, os, mesPrefix62);
    if (n < 0 || 9 + n > MaxLen || (n > 0 && p == nullptr))
    {
        Clear();
        return;
    }
    m_Mes[6] = static_cast<unsigned char>(pre);
    m_Mes[7] = v;
    m_Mes[8] = static_cast<unsigned char>(r);
    if (n > 0)
        std::memcpy(m_Mes + 9, p, static_cast<size_t>(n));
    m_Len = 9 + n;
    m_Typ = mesPrefix62;
    m_Prefix = pre;
    m_Dev = v;
    m_Ask = r;
}

CMes::CMes(int du, int ds, int ou, int os, int dev, subServ18 s, const unsigned char* p, int n)
{
    Header(du, ds, ou, os, mesDevAsk);
    // The byte s and the data travel packed in whole groups: 8 + 4 x ceil((n + 1) / 3)
    // characters, so at most 38 data bytes fit.
    int bytes = n + 1;
    int chars = FullPackedChars(bytes);
    if (n < 0 || (n > 0 && p == nullptr) || 8 + chars > MaxLen)
    {
        Clear();
        return;
    }
    SetDevAsk(m_Mes + 6, dev, askServ18);
    unsigned char buf[40] = {};
    buf[0] = static_cast<unsigned char>(s);
    if (n > 0)
        std::memcpy(buf + 1, p, static_cast<size_t>(n));
    Conv8To6(bytes, buf, m_Mes + 8, chars);
    m_Len = 8 + chars;
    m_Typ = mesDevAsk;
    m_Dev = dev;
    m_Ask = askServ18;
}

CMes::CMes(int du, int ds, int ou, int os, typAlert v, const unsigned char* data, int n)
{
    Header(du, ds, ou, os, mesAlert);
    m_Mes[6] = 1;
    std::uint32_t val = v;
    int valChars = 0;
    for (std::uint32_t rest = val; rest != 0 && valChars < 6; rest >>= 6)
        ++valChars;
    int dataChars = data != nullptr ? ShortPackedChars(n) : 0;
    if (dataChars >= 1 && dataChars <= 49)
    {
        for (int i = 0; i < 6; ++i)
            m_Mes[7 + i] = static_cast<unsigned char>((val >> (6 * i)) & 63);
        unsigned char packed[52] = {};
        Conv8To6(n, data, packed, sizeof packed);
        std::memcpy(m_Mes + 13, packed, static_cast<size_t>(dataChars));
        m_Len = 13 + dataChars;
    }
    else
    {
        for (int i = 0; i < valChars; ++i)
            m_Mes[7 + i] = static_cast<unsigned char>((val >> (6 * i)) & 63);
        m_Len = 7 + valChars;
    }
    UnPack();
}

bool CMes::SetDann(int n, const unsigned char* chars)
{
    Clear();
    if (n < 0 || n > MaxLen || (n > 0 && chars == nullptr))
        return false;
    if (n > 0)
        std::memcpy(m_Mes, chars, static_cast<size_t>(n));
    m_Len = n;
    UnPack();
    return true;
}

void CMes::UnPack()
{
    m_Dev = m_Typ = m_Prefix = m_Ask = m_AlertCod = 0;
    m_AlertVal = 0;
    GetAdr(m_Mes, m_OrigUM, m_OrigSlot);
    GetAdr(m_Mes + 2, m_DestUM, m_DestSlot);
    if (m_Len < 2)
        m_OrigUM = m_OrigSlot = 0;
    if (m_Len < 4)
        m_DestUM = m_DestSlot = 0;
    m_HopCount = Ch(4);
    if (m_Len <= 5)
        return;
    m_Typ = m_Mes[5];
    int t = m_Typ & ~32;
    if (t == mesServiceReply)
    {
        int c11 = Ch(11), c12 = Ch(12);
        m_Dev = ((c11 << 2) & 255) | ((c12 >> 4) & 3);
        m_Ask = c12 & 15;
        if (c11 & 32)
        {
            m_Dev &= 127;
            m_Ask += 16;
        }
        return;
    }
    if (m_Typ == mesAlert)
    {
        if (m_Len > 6)
        {
            m_AlertCod = m_Mes[6];
            if (m_AlertCod == 1)
            {
                std::uint32_t v = 0;
                for (int i = 0; i < 6 && 7 + i < m_Len; ++i)
                    v |= static_cast<std::uint32_t>(m_Mes[7 + i]) << (6 * i);
                m_AlertVal = v;
            }
        }
        return;
    }
    if (t == mesPrefix29 || t == mesPrefix30)
    {
        if (m_Len > 6)
            m_Prefix = m_Mes[6];
        if (m_Len > 7)
            m_Dev = m_Mes[7];
        if (m_Len > 8)
            m_Ask = m_Mes[8] & 31;
        return;
    }
    if (m_Len > 7)
    {
        int c6 = m_Mes[6], c7 = m_Mes[7];
        m_Dev = ((c6 << 2) & 255) | ((c7 >> 4) & 3);
        m_Ask = c7 & 15;
        if (t == mesDevReply && (c6 & 32))
        {
            m_Dev &= 127;
            m_Ask += 16;
        }
    }
    if (m_Len > 8 && (m_Typ == mesState || m_Typ == mesDevReply))
    {
        m_Sost.SetData(m_Mes + 8, m_Len - 8);
        if (m_Typ == mesState)
            m_Sost.Normaliz();
    }
}

void CMes::SetAdr(unsigned char* p, int unit, int slot)
{
    p[0] = static_cast<unsigned char>((unit & 255) >> 2);
    p[1] = static_cast<unsigned char>(((unit & 3) << 4) | (slot & 15));
}

void CMes::GetAdr(const unsigned char* p, int& unit, int& slot)
{
    unit = ((p[0] << 2) & 255) | ((p[1] >> 4) & 3);
    slot = p[1] & 15;
}

void CMes::SetDevAsk(unsigned char* p, int dev, int ask)
{
    p[0] = static_cast<unsigned char>(((dev >> 2) & 63) | (ask > 15 ? 32 : 0));
    p[1] = static_cast<unsigned char>(((dev & 3) << 4) | (ask & 15));
}

void CMes::SetWordChars(unsigned char* p, unsigned short w)
{
    unsigned h = w >> 8, l = w & 255u;
    p[0] = static_cast<unsigned char>(h & 63);
    p[1] = static_cast<unsigned char>((h >> 6) | ((l & 15) << 2));
    p[2] = static_cast<unsigned char>(((l >> 4) << 2) | 3);
}

unsigned short CMes::GetWordChars(const unsigned char* p)
{
    unsigned h = (p[0] | (p[1] << 6)) & 255u;
    unsigned l = ((p[1] >> 2) & 15) | (((p[2] >> 2) & 15) << 4);
    return static_cast<unsigned short>((h << 8) | l);
}

void CMes::SetOrig(int unit, int slot)
{
    SetAdr(m_Mes, unit, slot);
    GetAdr(m_Mes, m_OrigUM, m_OrigSlot);
}

void CMes::SetDest(int unit, int slot)
{
    SetAdr(m_Mes + 2, unit, slot);
    GetAdr(m_Mes + 2, m_DestUM, m_DestSlot);
}

void CMes::SetDev(int dev)
{
    SetDevAsk(m_Mes + 6, dev, m_Ask);
    m_Dev = dev;
}

void CMes::SetTypMes(typMes t)
{
    m_Mes[5] = static_cast<unsigned char>(t & 63);
    m_Typ = t;
}

void CMes::IncHopCount()
{
    ++m_HopCount;
    m_Mes[4] = static_cast<unsigned char>(m_HopCount & 255);
}

bool CMes::IsGood() const
{
    if ((m_Typ == mesDevReply || m_Typ == mesPrefix30) && m_Len > 0)
        return (m_Mes[m_Len - 1] & 32) == 0;
    return true;
}

int CMes::operator[](int i) const
{
    return (i >= 0 && i < m_Len - 6) ? m_Mes[6 + i] : 0;
}

bool CMes::SetByte(int i, unsigned char v)
{
    if (i < 0 || i >= m_Len - 6)
        return false;
    m_Mes[6 + i] = v;
    return true;
}

bool CMes::GetNVRAM(int& index, unsigned short& value) const
{
    index = 0;
    value = 0;
    if (m_Typ != mesNVRAMWord)
        return false;
    index = Ch(6) & 63;
    unsigned char w[3] = {static_cast<unsigned char>(Ch(7)), static_cast<unsigned char>(Ch(8)),
                          static_cast<unsigned char>(Ch(9))};
    value = GetWordChars(w);
    return true;
}

int CMes::GetNVRAM(int& index, int& count, unsigned char* buf, int size) const
{
    index = 0;
    count = 0;
    if (buf != nullptr && size > 0)
        std::memset(buf, 0, static_cast<size_t>(size));
    if (m_Typ != mesNVRAMJob && m_Typ != mesNVRAMRez)
        return 128;
    int code = Ch(9);
    if (m_Typ == mesNVRAMRez && code != rezOK)
        return code;
    index = Ch(6) | (Ch(7) << 6);
    count = Ch(8) & 63;
    if (buf != nullptr && size > 0 && m_Len > 10)
        Conv6To8(m_Len - 10, 4, 0, buf, size);
    return code;
}

bool CMes::GetLbNVRAM(int& addr, unsigned short& value, bool& word) const
{
    addr = 0;
    value = 0;
    word = true;
    if (m_Len < 12)
        return false;
    unsigned char b[3];
    Conv6To8(4, 2, 0, b, 3);
    if ((b[0] & 128) == 0)
    {
        addr = b[0] & 127;
        value = static_cast<unsigned short>(b[1] | (b[2] << 8));
        word = true;
    }
    else
    {
        addr = (b[0] & 127) | ((b[1] & 63) << 7);
        value = b[2];
        word = false;
    }
    return true;
}

bool CMes::GetLbNVRAM(int& addr, unsigned short& value, bool& word, unsigned short& value2, bool& second) const
{
    value2 = 0;
    second = false;
    if (!GetLbNVRAM(addr, value, word))
        return false;
    if (word && m_Len > 15)
    {
        unsigned char b[3];
        Conv6To8(3, 6, 0, b, 3);
        value2 = static_cast<unsigned short>(b[0] | (b[1] << 8));
        second = true;
    }
    return true;
}

int CMes::GetIAP(unsigned char* buf, int size) const
{
    if (buf == nullptr || size <= 0)
        return 0;
    std::memset(buf, 0, static_cast<size_t>(size));
    int start = m_Typ == mesDevReply ? 12 : 11;
    int c = m_Len - start;
    if (c <= 0)
        return 0;
    Conv6To8(c, start - 6, 0, buf, size);
    int produced = 3 * ((c + 3) / 4);
    return produced < size ? produced : size;
}

int CMes::GetAlert(void* buf, int size) const
{
    if (buf == nullptr || size <= 0)
        return 0;
    auto* out = static_cast<unsigned char*>(buf);
    std::memset(out, 0, static_cast<size_t>(size));
    int c = m_Len - 13;
    if (c <= 0)
        return 0;
    Conv6To8(c, 7, 0, out, size);
    // Only whole bytes count: a last group of two characters carries one byte, of
    // three characters two, and a lone character none.
    int bytes = 3 * (c / 4) + (c % 4 > 1 ? c % 4 - 1 : 0);
    return bytes < size ? bytes : size;
}

bool CMes::GetSTAT(int& a, int& b, int& c, int& d) const
{
    if (m_Len < 15)
        return false;
    unsigned char buf[16];
    Conv6To8(24, 10, 0, buf, 16);
    auto u32 = [&](int i) {
        return static_cast<int>(static_cast<std::uint32_t>(buf[i]) | static_cast<std::uint32_t>(buf[i + 1]) << 8 |
                                static_cast<std::uint32_t>(buf[i + 2]) << 16 |
                                static_cast<std::uint32_t>(buf[i + 3]) << 24);
    };
    a = u32(0);
    b = u32(4);
    c = u32(8);
    d = u32(12);
    return true;
}

bool CMes::IsExt10() const
{
    return m_Typ == mesDevReply && m_Ask == askExtSost;
}

int CMes::LvlAsk10() const
{
    if (!IsExt10())
        return -1;
    if (m_Len < 22)
        return 0;
    return m_Len < 30 ? 1 : 2;
}

bool CMes::TestBit(bitExtended n) const
{
    if (!IsExt10() || m_Len <= 21 || n < 0 || n > 7)
        return false;
    return (m_Mes[12 + n / 6] >> (n % 6)) & 1;
}

int CMes::CurLvl() const
{
    return (IsExt10() && m_Len > 21) ? (m_Mes[14] & 63) : 0;
}

int CMes::Mode() const
{
    return (IsExt10() && m_Len > 21) ? (m_Mes[15] & 15) : 0;
}

int CMes::CodDmamge() const
{
    if (!IsExt10() || m_Len <= 21)
        return 0;
    return (((m_Mes[18] >> 4) & 3) | (m_Mes[19] << 2)) & 255;
}

bool CMes::TestAsk(int n) const
{
    if (!IsExt10() || m_Len <= 29 || n < 1 || n > 24)
        return false;
    return (m_Mes[20 + (n - 1) / 6] >> ((n - 1) % 6)) & 1;
}

bool CMes::TestCmd(int n) const
{
    if (!IsExt10() || m_Len <= 29 || n < 1 || n > 24)
        return false;
    return (m_Mes[24 + (n - 1) / 6] >> ((n - 1) % 6)) & 1;
}

DBString CMes::nameMode(modeLift)
{
    return DBString(L"CMes::nameMode(modeLift aMode)");
}

bool CMes::Conv8To6(int count, const unsigned char* data, unsigned char* out, int outLen)
{
    if (out != nullptr && outLen > 0)
        std::memset(out, 0, static_cast<size_t>(outLen));
    else
        outLen = 0;
    if (count <= 0)
        return true;
    if (data == nullptr)
        return false;
    long long groups = (static_cast<long long>(count) + 2) / 3;
    long long useful = outLen / 4 + 1;
    for (long long g = 0; g < groups && g < useful; ++g)
    {
        unsigned b[3];
        for (int k = 0; k < 3; ++k)
        {
            long long i = 3 * g + k;
            b[k] = i < count ? data[i] : 0u;
        }
        unsigned char c[4] = {
            static_cast<unsigned char>(b[0] & 63),
            static_cast<unsigned char>((b[0] >> 6) | ((b[1] & 15) << 2)),
            static_cast<unsigned char>((b[1] >> 4) | ((b[2] & 3) << 4)),
            static_cast<unsigned char>(b[2] >> 2),
        };
        for (int k = 0; k < 4; ++k)
            if (4 * g + k < outLen)
                out[4 * g + k] = c[k];
    }
    return 4 * groups <= outLen;
}

bool CMes::Conv6To8(int nChars, const unsigned char* chars, int, unsigned char* out, int outLen)
{
    if (nChars > 0 && chars == nullptr)
    {
        if (out != nullptr && outLen > 0)
            std::memset(out, 0, static_cast<size_t>(outLen));
        return false;
    }
    return Unpack6To8(nChars, [chars](long long i) { return static_cast<unsigned>(chars[i]); }, out, outLen);
}

bool CMes::Conv6To8(int nChars, int from, int, unsigned char* out, int outLen) const
{
    // Characters outside the message read as 0, whatever the caller asks for.
    return Unpack6To8(
        nChars,
        [this, from](long long i) {
            long long k = 6LL + from + i;
            return (k >= 0 && k < m_Len) ? static_cast<unsigned>(m_Mes[k]) : 0u;
        },
        out, outLen);
}

DBString CMes::Str(const wchar_t* prefix) const
{
    DBString s(prefix != nullptr ? prefix : L"");
    for (int i = 0; i < m_Len; ++i)
        s.AppendFormat(L" %02X ", m_Mes[i]);
    return s;
}
