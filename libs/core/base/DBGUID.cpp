#include "base/DBGUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <random>

namespace
{

// Fills the buffer from the kernel's random source. std::random_device is the
// fallback for kernels without getrandom.
void RandomBytes(unsigned char* buf, std::size_t size)
{
    std::size_t got = 0;
    while (got < size)
    {
        ssize_t n = getrandom(buf + got, size - got, 0);
        if (n > 0)
        {
            got += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (got == size)
        return;
    std::random_device device;
    for (; got < size; ++got)
        buf[got] = static_cast<unsigned char>(device());
}

// The value of each hexadecimal digit character, -1 for every other code below 256: a
// structure's lifts and icons each carry a GUID, so this runs for every character of them.
struct HexTable
{
    signed char v[256];
    constexpr HexTable() : v()
    {
        for (int c = 0; c < 256; ++c)
            v[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                   : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                   : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                                          : -1;
    }
};
constexpr HexTable s_Hex;

int HexDigit(unsigned long c)
{
    return c < 256 ? s_Hex.v[c] : -1;
}

// Reads the fields of the text form in order: up to 8, 4 and 4 hexadecimal
// digits for the groups, then up to 2 for each of bytes 8 to 15. Reading
// stops at the first field that starts with no digit; the fields not reached
// stay zero.
template <typename Char>
void ParseFields(const Char* text, DBGUID::GUID& guid)
{
    guid = DBGUID::GUID{};
    if (text == nullptr)
        return;
    // The usual form, 32 digits in a row, read in one pass (the fields below give the same).
    auto digitAt = [text](int i) {
        return HexDigit(static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(text[i])));
    };
    int digit[32];
    int run = 0;
    while (run < 32 && (digit[run] = digitAt(run)) >= 0)
        ++run;
    if (run == 32)
    {
        auto hex = [&digit](int at, int n) {
            std::uint32_t v = 0;
            for (int i = 0; i < n; ++i)
                v = v << 4 | static_cast<std::uint32_t>(digit[at + i]);
            return v;
        };
        guid.Data1 = hex(0, 8);
        guid.Data2 = static_cast<std::uint16_t>(hex(8, 4));
        guid.Data3 = static_cast<std::uint16_t>(hex(12, 4));
        for (int b = 0; b < 8; ++b)
            guid.Data4[b] = static_cast<std::uint8_t>(hex(16 + 2 * b, 2));
        return;
    }
    auto field = [&text](int width, std::uint32_t& value) {
        int digits = 0;
        value = 0;
        for (; digits < width; ++digits)
        {
            int d = HexDigit(static_cast<unsigned long>(static_cast<std::make_unsigned_t<Char>>(*text)));
            if (d < 0)
                break;
            value = value << 4 | static_cast<std::uint32_t>(d);
            ++text;
        }
        return digits > 0;
    };
    std::uint32_t v = 0;
    if (!field(8, v))
        return;
    guid.Data1 = v;
    if (!field(4, v))
        return;
    guid.Data2 = static_cast<std::uint16_t>(v);
    if (!field(4, v))
        return;
    guid.Data3 = static_cast<std::uint16_t>(v);
    for (auto& byte : guid.Data4)
    {
        if (!field(2, v))
            return;
        byte = static_cast<std::uint8_t>(v);
    }
}

} // namespace

void DBGUID::ParseText(const char* text)
{
    ParseFields(text, m_Guid);
}

void DBGUID::ParseText(const wchar_t* text)
{
    ParseFields(text, m_Guid);
}

bool DBGUID::Generate()
{
    // Every one of the 122 random bits comes from the operating system: a
    // generator seeded with one 32-bit value could make only 2^32 different
    // identifiers, and duplicates would soon name two lifts or sessions alike.
    unsigned char raw[16];
    RandomBytes(raw, sizeof raw);
    std::memcpy(&m_Guid, raw, sizeof m_Guid);
    m_Guid.Data3 = static_cast<std::uint16_t>((m_Guid.Data3 & 0x0FFF) | 0x4000); // version 4
    m_Guid.Data4[0] = static_cast<std::uint8_t>((m_Guid.Data4[0] & 0x3F) | 0x80); // variant 8, 9, A or B
    return true;
}

namespace
{

// The last step of MurmurHash3's 64-bit hash: a bijection in which every bit of the input
// changes each bit of the output with a chance of about one half.
std::uint64_t Mix(std::uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

} // namespace

std::size_t DBGUID::Hash() const
{
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, Bytes(), 8);
    std::memcpy(&b, Bytes() + 8, 8);
    // The second half is mixed before it meets the first, so that a change in either half
    // reaches every bit: a plain sum or product of the halves keeps the low bits of the
    // result blind to the high bytes of each half.
    return static_cast<std::size_t>(Mix(a ^ Mix(b + 0x9E3779B97F4A7C15ull)));
}

bool DBGUID::operator==(const DBGUID& other) const
{
    return std::memcmp(Bytes(), other.Bytes(), sizeof m_Guid) == 0;
}

bool DBGUID::IsNul() const
{
    const unsigned char* b = Bytes();
    for (std::size_t i = 0; i < sizeof m_Guid; ++i)
        if (b[i] != 0)
            return false;
    return true;
}

DBString DBGUID::ToString() const
{
    DBString s;
    s.Format(L"%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(m_Guid.Data1),
             static_cast<unsigned>(m_Guid.Data2), static_cast<unsigned>(m_Guid.Data3),
             static_cast<unsigned>(m_Guid.Data4[0]), static_cast<unsigned>(m_Guid.Data4[1]),
             static_cast<unsigned>(m_Guid.Data4[2]), static_cast<unsigned>(m_Guid.Data4[3]),
             static_cast<unsigned>(m_Guid.Data4[4]), static_cast<unsigned>(m_Guid.Data4[5]),
             static_cast<unsigned>(m_Guid.Data4[6]), static_cast<unsigned>(m_Guid.Data4[7]));
    return s;
}

DBGUID& DBGUID::operator=(const wchar_t* text)
{
    ParseText(text);
    return *this;
}

DBGUID& DBGUID::operator=(const char* text)
{
    ParseText(text);
    return *this;
}

DBGUID& DBGUID::operator=(const GUID& guid)
{
    m_Guid = guid;
    return *this;
}

DBGUID& DBGUID::operator=(const void* data)
{
    Set(data, sizeof m_Guid);
    return *this;
}

DBGUID& DBGUID::operator=(const unsigned char* data)
{
    Set(data, sizeof m_Guid);
    return *this;
}

void DBGUID::Set(const void* data, std::size_t length)
{
    m_Guid = GUID{};
    if (data == nullptr)
        return;
    std::memcpy(&m_Guid, data, length < sizeof m_Guid ? length : sizeof m_Guid);
}
