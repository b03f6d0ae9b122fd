/*
 * Turns outside text into integers, addresses, bytes and bounded strings. The decimal readers all
 * end in the narrow long long ReadNumber, which holds the digit and overflow checks; the others
 * pick a range or split the text first. Wide overloads pass through Narrow, directly or by way of
 * another wide overload, so both widths follow the same rules. The caller's variable is written
 * only after the last check, except that ReadNumbers stores each leading part as it goes. Nothing
 * is kept between calls.
 */
#include "text/NumberText.h"

#include "text/DBString.h"

#include <arpa/inet.h>

#include <climits>
#include <cstring>

namespace {

// A wide text of ASCII characters as bytes; false when any character is not ASCII (it can
// be no digit, no point and no hex digit of an address).
bool Narrow(std::wstring_view text, std::string& out)
{
    // On false `out` holds the characters before the bad one, so callers test the result before
    // they use it.
    out.clear();
    out.reserve(text.size());
    for (const wchar_t c : text) {
        // The cast below would cut a wider character down to one byte: U+0131 would become 0x31,
        // the digit '1'. The test for c < 0 matters where wchar_t is signed.
        if (c < 0 || c > 0x7F)
            return false;
        out += static_cast<char>(c);
    }
    return true;
}

}  // namespace

bool ReadNumber(std::string_view text, long long lo, long long hi, long long& value)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        // This refuses "-0" for a range such as 0...255, although its value would lie within it.
        if (lo >= 0)
            return false;
        i = 1;
    }
    // Catches an empty text and a lone '-' alike.
    if (i == text.size())
        return false;
    // The magnitude is gathered as long as it can still lie within the range: once it is
    // past the range's farthest end, more digits only take it farther, and it is refused
    // however many follow (nothing is ever cut to the first digits that fit).
    const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(lo)
                                              : static_cast<unsigned long long>(hi < 0 ? 0 : hi);
    // The magnitude is unsigned because that of LLONG_MIN, 2^63, does not fit a long long. Digits
    // without a sign against a range wholly below zero get limit 0, and "0" then fails the final
    // range test.
    unsigned long long n = 0;
    bool beyond = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        if (!beyond) {
            const unsigned d = static_cast<unsigned>(c - '0');
            // Dividing first keeps n * 10 from wrapping. With limit 255, "256" reaches n = 25,
            // passes the first test and fails the second, as 250 + 6 > 255; "2560" is already
            // beyond at its third digit.
            if (n > limit / 10 || n * 10 + d > limit)
                beyond = true;
            else
                n = n * 10 + d;
        }
    }
    if (beyond)
        return false;
    // n <= limit, so the signed value cannot overflow.
    const long long v = negative ? static_cast<long long>(0ULL - n) : static_cast<long long>(n);
    // The limit bounds only the end away from zero. This catches the near end: "5" for 10...20, or
    // "-5" for -20...-10.
    if (v < lo || v > hi)
        return false;
    value = v;
    return true;
}

bool ReadNumber(std::wstring_view text, long long lo, long long hi, long long& value)
{
    std::string bytes;
    return Narrow(text, bytes) && ReadNumber(std::string_view(bytes), lo, hi, value);
}

bool ReadNumber(std::string_view text, int lo, int hi, int& value)
{
    long long n = 0;
    if (!ReadNumber(text, static_cast<long long>(lo), static_cast<long long>(hi), n))
        return false;
    // Nothing is lost in the cast, since n lies between two int bounds.
    value = static_cast<int>(n);
    return true;
}

bool ReadNumber(std::wstring_view text, int lo, int hi, int& value)
{
    std::string bytes;
    return Narrow(text, bytes) && ReadNumber(std::string_view(bytes), lo, hi, value);
}

// Splits at every separator but stores only up to the first part that fails or finds `out` full;
// after that it just counts. "12,x,30" stores 12, returns 1 and sets `fields` to 3. An empty text
// counts as one part that is no number.
int ReadNumbers(std::string_view text, char separator, int lo, int hi, int* out, int max, size_t* fields)
{
    int n = 0;
    size_t parts = 0;
    bool reading = true;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        const std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        ++parts;
        int v = 0;
        if (reading && n < max && ReadNumber(part, lo, hi, v))
            out[n++] = v;
        else
            reading = false;
        if (end == std::string_view::npos)
            break;
        // After a trailing separator start equals text.size(), which substr accepts: "7," has a
        // second, empty part.
        start = end + 1;
    }
    if (fields != nullptr)
        *fields = parts;
    return n;
}

bool ReadTimeOfDay(std::string_view text, int& h, int& m, int& s)
{
    int v[3] = {};
    size_t fields = 0;
    // One call covers all three parts with 0...59, so the hour needs its own limit of 23. The
    // `fields` test refuses "12:30:45:10", whose first three parts read well.
    if (ReadNumbers(text, ':', 0, 59, v, 3, &fields) != 3 || fields != 3 || v[0] > 23)
        return false;
    h = v[0];
    m = v[1];
    s = v[2];
    return true;
}

bool ReadPort(std::string_view text, int& port)
{
    // The range constants are long long; both ends fit an int, so the casts lose nothing.
    return ReadNumber(text, static_cast<int>(s_RangePort.lo), static_cast<int>(s_RangePort.hi), port);
}

bool ReadPort(std::wstring_view text, int& port)
{
    return ReadNumber(text, static_cast<int>(s_RangePort.lo), static_cast<int>(s_RangePort.hi), port);
}

bool ReadNode(std::string_view text, int& node)
{
    return ReadNumber(text, static_cast<int>(s_RangeNode.lo), static_cast<int>(s_RangeNode.hi), node);
}

bool ReadNode(std::wstring_view text, int& node)
{
    return ReadNumber(text, static_cast<int>(s_RangeNode.lo), static_cast<int>(s_RangeNode.hi), node);
}

bool ReadIPv4(std::string_view text, std::uint32_t& address)
{
    std::uint32_t a = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
        const size_t start = pos;
        // Taking up to four digits lets the length test below see that a part is too long; "1234"
        // is refused there.
        while (pos < text.size() && pos - start < 4 && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        const std::string_view digits = text.substr(start, pos - start);
        if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0'))
            return false;
        int v = 0;
        if (!ReadNumber(digits, 0, 255, v))
            return false;
        a |= static_cast<std::uint32_t>(v) << (8 * part);
    }
    if (pos != text.size())
        return false;
    address = a;
    return true;
}

bool ReadIPv4(std::wstring_view text, std::uint32_t& address)
{
    std::string bytes;
    return Narrow(text, bytes) && ReadIPv4(std::string_view(bytes), address);
}

bool ReadIPAddress(std::string_view text, in6_addr& address)
{
    std::uint32_t v4 = 0;
    if (ReadIPv4(text, v4)) {
        in6_addr a{};
        a.s6_addr[10] = 0xFF;
        a.s6_addr[11] = 0xFF;
        // Takes the lowest byte first, which puts the parts into bytes 12 to 15 in the order they
        // were written.
        for (int i = 0; i < 4; ++i)
            a.s6_addr[12 + i] = static_cast<std::uint8_t>(v4 >> (8 * i));
        address = a;
        return true;
    }
    // The longest IPv6 text is 45 characters; the C library reads what it is handed up to
    // its end, so the text goes to it whole and with nothing after it.
    if (text.empty() || text.size() > 45 || text.find('\0') != std::string_view::npos)
        return false;
    const std::string copy(text);
    // Its dotted tail (::ffff:1.2.3.4) follows the dotted reader's rules too.
    const size_t colon = copy.rfind(':');
    // A point after the last colon marks a dotted tail; "::1" has none and goes straight to
    // inet_pton.
    if (colon != std::string::npos && copy.find('.', colon) != std::string::npos) {
        std::uint32_t tail = 0;
        if (!ReadIPv4(std::string_view(copy).substr(colon + 1), tail))
            return false;
    }
    // Parsed into a local, so `address` is untouched when inet_pton refuses the text.
    in6_addr v6{};
    if (::inet_pton(AF_INET6, copy.c_str(), &v6) != 1)
        return false;
    address = v6;
    return true;
}

bool ReadIPAddress(std::wstring_view text, in6_addr& address)
{
    std::string bytes;
    return Narrow(text, bytes) && ReadIPAddress(std::string_view(bytes), address);
}

int HexDigitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool ReadHexBytes(std::string_view text, unsigned char* out, size_t count)
{
    if (text.size() != 2 * count)
        return false;
    // All digits are checked before the first byte is stored; a bad last digit would otherwise
    // leave `out` half written.
    for (const char c : text)
        if (HexDigitValue(c) < 0)
            return false;
    // "1F" gives 1 << 4 | 15, which is 31.
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<unsigned char>(HexDigitValue(text[2 * i]) << 4 | HexDigitValue(text[2 * i + 1]));
    return true;
}

bool ReadBoundedText(std::string_view text, size_t maxChars, std::string& out)
{
    // The one UTF-8 decoder of the suite: malformed, overlong, surrogate and out-of-range
    // sequences are refused.
    std::wstring chars;
    // The limit counts decoded characters, not bytes: a Cyrillic letter takes two bytes in UTF-8
    // but counts once.
    if (!DBString::DecodeUtf8(text.data(), text.size(), chars) || chars.size() > maxChars)
        return false;
    for (const wchar_t c : chars)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return false;
    out.assign(text);
    return true;
}

// Looks only at how the text is written and never compares it with the upper end, so the answer
// means something only for a text ReadNumber has refused: "5" gives true as well.
bool NumberPastRange(std::string_view text, long long lo)
{
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    // For lo = 0, "-0" and "-000" give false while "-1" gives true.
    return !(negative && lo >= 0 && digits.find_first_not_of('0') == std::string_view::npos);
}

std::string RangeText(long long lo, long long hi) { return std::to_string(lo) + "..." + std::to_string(hi); }
