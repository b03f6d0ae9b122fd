/*
 * Implements the wide string: texts enter through constructors, assignments and += overloads, and
 * leave through the encoders, the splitter, the search key and the hash. Narrow input goes through
 * one strict UTF-8 decoder, which AppendUtf8 wraps to turn a failure into marker text, so
 * construction and += report bad bytes as content, not as an error. CP1251 goes through iconv with
 * fixed stack buffers, and Md5Hash builds on that conversion. Some methods work on size() and see
 * embedded NULs, while those using PlainLen or c_str() stop at the first one.
 */
#include "text/DBString.h"

#include "text/Md5.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <wchar.h>
#include <cwctype>
#include <iconv.h>
#include <stdexcept>

namespace {

const wchar_t s_BadUtf8[] = L"?utf-32?";  // marker of undecodable UTF-8
const char s_BadWide[] = "?utf-8?";       // marker of an unencodable character

// Decodes `len` bytes of UTF-8 onto the end of `out`; false on any malformed sequence,
// overlong form, surrogate or code point above U+10FFFF (what was decoded before it stays).
// Each character begins with one byte that is not a continuation byte: counted first, the
// room is made once, as large as valid text needs, and written in place.
bool DecodeUtf8(const char* text, size_t len, std::wstring& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + len;
    size_t chars = 0;
    // A byte of the form 10xxxxxx continues a character and the others may start one, so E2 82 AC
    // counts as 1. At most one character is written per counted byte, so w cannot run past this
    // room, even for malformed text.
    for (const auto* q = p; q < end; ++q)
        chars += (*q & 0xC0) != 0x80;
    const size_t old = out.size();
    out.resize(old + chars);
    wchar_t* const first = out.data() + old;
    wchar_t* w = first;
    // Cuts the text back to the characters really written; on failure the count above may exceed
    // them.
    auto finish = [&](bool ok) {
        out.resize(old + static_cast<size_t>(w - first));
        return ok;
    };
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80) {
            *w++ = static_cast<wchar_t>(c);
            continue;
        }
        int more;
        uint32_t cp;
        // Smallest code point this sequence length may carry. E0 80 80 decodes to 0, below 0x800,
        // and is refused as overlong.
        uint32_t min;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            return finish(false);  // continuation byte, C0/C1 or F5..FF lead
        }
        // Checked before the loop so that its reads stay inside the text, which need not be
        // zero-terminated.
        if (end - p < more)
            return finish(false);  // cut sequence
        for (int i = 0; i < more; ++i) {
            const unsigned char cc = *p++;
            if ((cc & 0xC0) != 0x80)
                return finish(false);
            // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return finish(false);
        *w++ = static_cast<wchar_t>(cp);
    }
    return finish(true);
}

// Appends the decoding of `len` UTF-8 bytes, or the marker when invalid.
void AppendUtf8(std::wstring& dst, const char* text, size_t len)
{
    // The decoder leaves the good prefix in place on failure, so the old length is needed to drop
    // it: appending the bytes 61 FF adds the marker alone, without the "a".
    const size_t old = dst.size();
    if (!DecodeUtf8(text, len, dst)) {
        dst.resize(old);
        dst += s_BadUtf8;
    }
}

// Length of a DBString read as a plain wide text (up to its first NUL).
inline size_t PlainLen(const std::wstring& s) { return std::wcslen(s.c_str()); }

// Neither pointer may be null. All comparison operators at the end of the file come through here.
inline int Compare(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a, b); }

// One character-set conversion through iconv, opened and closed per call
// so no converter state is shared between threads.
class IconvHandle
{
public:
    IconvHandle(const char* to, const char* from) : m_Cd(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (Ok())
            iconv_close(m_Cd);
    }
    // A copy would close the same descriptor twice.
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // iconv_open reports failure as -1 cast to iconv_t, not as null. Callers must check this
    // before Convert.
    bool Ok() const { return m_Cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as fits; stops silently at the first bad input.
    void Convert(const char* in, size_t inBytes, char* out, size_t outBytes)
    {
        // iconv advances the pointers and lowers the counts it is given, so it works on locals and
        // by-value parameters. Nothing tells the caller how much was written, so callers zero the
        // output first and measure what arrived.
        char* inp = const_cast<char*>(in);
        char* outp = out;
        iconv(m_Cd, &inp, &inBytes, &outp, &outBytes);
    }

private:
    iconv_t m_Cd;
};

// Formats into a fixed buffer of FormatBufferSize characters whose last
// element stays zero, so longer output is cut to FormatBufferSize - 1.
void FormatInto(std::wstring& dst, bool append, const wchar_t* fmt, va_list ap)
{
    wchar_t buf[DBString::FormatBufferSize];
    buf[0] = L'\0';
    buf[DBString::FormatBufferSize - 1] = L'\0';
    // The return value is negative when the text does not fit, so it cannot serve as the length;
    // the buffer is measured instead.
    std::vswprintf(buf, DBString::FormatBufferSize, fmt, ap);
    // glibc leaves the buffer terminated on truncation and on errors.
    const size_t len = ::wcsnlen(buf, DBString::FormatBufferSize - 1);
    if (append)
        dst.append(buf, len);
    else
        dst.assign(buf, len);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and assignment

bool DBString::DecodeUtf8(const char* text, size_t len, std::wstring& out)
{
    // The :: picks the function in the unnamed namespace; without it the method would call itself.
    return ::DecodeUtf8(text, len, out);
}

DBString::DBString(const char* utf8)
{
    if (utf8 != nullptr)
        AppendUtf8(*this, utf8, std::strlen(utf8));
}

DBString::DBString(const std::string& utf8)
{
    AppendUtf8(*this, utf8.c_str(), std::strlen(utf8.c_str()));
}

DBString::DBString(const char16_t* units)
{
    if (units == nullptr)
        return;
    for (const char16_t* p = units; *p != 0; ++p)
        push_back(static_cast<wchar_t>(*p));
}

DBString::DBString(const char16_t* units, int count)
{
    if (units == nullptr || count <= 0)
        return;
    reserve(static_cast<size_t>(count));
    // Zero units inside the range are kept as characters, unlike in the overload above, where a
    // zero ends the text.
    for (int i = 0; i < count; ++i)
        push_back(static_cast<wchar_t>(units[i]));
}

DBString::DBString(const wchar_t* sep, const std::vector<DBString>& items)
{
    // The separator also follows the last element: "a" and "b" with ";" give "a;b;", which Parse
    // splits back into the same two.
    for (const DBString& item : items) {
        append(item.c_str());
        append(sep);
    }
}

DBString& DBString::operator=(const std::wstring& s)
{
    // The base operator is named because a plain assignment of s would select this overload again.
    std::wstring::operator=(s);
    return *this;
}

DBString& DBString::operator=(std::wstring&& s) noexcept
{
    std::wstring::operator=(std::move(s));
    return *this;
}

DBString& DBString::operator=(const wchar_t* s)
{
    std::wstring::operator=(s);
    return *this;
}

DBString& DBString::operator=(wchar_t ch)
{
    std::wstring::operator=(ch);
    return *this;
}

// ---------------------------------------------------------------------------
// Appending

DBString& DBString::operator+=(wchar_t ch)
{
    push_back(ch);
    return *this;
}

DBString& DBString::operator+=(const wchar_t* s)
{
    append(s);
    return *this;
}

DBString& DBString::operator+=(const std::wstring& s)
{
    append(s);
    return *this;
}

DBString& DBString::operator+=(const char* utf8)
{
    if (utf8 != nullptr)
        AppendUtf8(*this, utf8, std::strlen(utf8));
    return *this;
}

DBString& DBString::operator+=(const std::string& utf8)
{
    AppendUtf8(*this, utf8.c_str(), std::strlen(utf8.c_str()));
    return *this;
}

// ---------------------------------------------------------------------------
// Search and pieces

int DBString::Find(wchar_t ch, int from) const
{
    // A negative start means the beginning; a start past the end finds nothing and gives -1.
    if (from < 0)
        from = 0;
    const size_t pos = find(ch, static_cast<size_t>(from));
    return pos == npos ? -1 : static_cast<int>(pos);
}

int DBString::Find(const wchar_t* text, int from) const
{
    if (from < 0)
        from = 0;
    const size_t pos = find(text, static_cast<size_t>(from));
    return pos == npos ? -1 : static_cast<int>(pos);
}

int DBString::ReverseFind(wchar_t ch) const
{
    const size_t pos = rfind(ch);
    return pos == npos ? -1 : static_cast<int>(pos);
}

DBString DBString::SubStr(int pos, int count) const
{
    // Positions outside the text are caught first because substr throws for a start beyond the
    // size. On "abcd", SubStr(1, 2) is "bc", SubStr(1) is "bcd" and SubStr(4) is empty.
    if (pos < 0 || static_cast<size_t>(pos) >= size())
        return DBString();
    const size_t n = count < 0 ? npos : static_cast<size_t>(count);
    return DBString(substr(static_cast<size_t>(pos), n));
}

DBString DBString::Left(int n) const
{
    // A negative n yields the whole text, not an empty one; Left(0) is empty.
    if (n < 0 || static_cast<size_t>(n) >= size())
        return *this;
    return DBString(substr(0, static_cast<size_t>(n)));
}

bool DBString::IsDigit(int pos) const
{
    if (pos < 0 || static_cast<size_t>(pos) >= size())
        return false;
    const wchar_t c = (*this)[static_cast<size_t>(pos)];
    // Only the ten ASCII digits count, whatever the locale.
    return c >= L'0' && c <= L'9';
}

DBString DBString::NotASCII() const
{
    DBString out;
    // Space, tab and the other control characters fall outside the range too, so they are returned
    // along with non-ASCII letters.
    for (wchar_t c : *this)
        if (c < 0x21 || c > 0x7E)
            out.push_back(c);
    return out;
}

// ---------------------------------------------------------------------------
// Editing

int DBString::Replace(const wchar_t* from, const wchar_t* to)
{
    if (from == nullptr || to == nullptr)
        throw std::logic_error("DBString::Replace: null text");
    const size_t fromLen = std::wcslen(from);
    // An empty pattern would match at every position, and with an empty replacement the loop below
    // would never advance.
    if (fromLen == 0)
        return 0;  // nothing to look for
    const size_t toLen = std::wcslen(to);
    int count = 0;
    size_t pos = 0;
    while ((pos = find(from, pos, fromLen)) != npos) {
        replace(pos, fromLen, to, toLen);
        // Continuing after the inserted text keeps the loop finite when `to` contains `from`:
        // "aba" with "a" replaced by "aa" becomes "aabaa", count 2.
        pos += toLen;
        ++count;
    }
    return count;
}

DBString& DBString::Trim()
{
    const size_t first = find_first_not_of(L' ');
    if (first == npos) {
        clear();
        return *this;
    }
    const size_t last = find_last_not_of(L' ');
    // The tail goes first, since erasing the head would shift `last`. For "  ab " first is 2 and
    // last is 3: erase(4), then erase(0, 2).
    erase(last + 1);
    erase(0, first);
    return *this;
}

DBString& DBString::TrimArg()
{
    Trim();
    // The ends are tested independently, so an unpaired quote is removed too. A text of one single
    // quote is already empty at the second test, which keeps back() from being called on it.
    // Spaces inside the quotes stay, as Trim is not run again.
    if (!empty() && front() == L'"')
        erase(0, 1);
    if (!empty() && back() == L'"')
        pop_back();
    return *this;
}

DBString& DBString::MakeLower()
{
    // Maps one character to one, so the length stays; which letters change depends on the current
    // C locale.
    for (wchar_t& c : *this)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return *this;
}

DBString& DBString::Format(const wchar_t* fmt, ...)
{
    // va_start and va_end must pair within one function, so FormatInto only borrows the list.
    va_list ap;
    va_start(ap, fmt);
    FormatInto(*this, false, fmt, ap);
    va_end(ap);
    return *this;
}

DBString& DBString::AppendFormat(const wchar_t* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    FormatInto(*this, true, fmt, ap);
    va_end(ap);
    return *this;
}

// ---------------------------------------------------------------------------
// Derived values

DBString DBString::ForFind() const
{
    // Letter case is kept. The text U+2116, space, "5" becomes "N5".
    DBString out;
    const size_t len = PlainLen(*this);
    out.reserve(len);
    for (size_t i = 0; i < len; ++i) {
        const wchar_t c = (*this)[i];
        if (c == L' ' || c == L'\t')
            continue;
        if (c == 0x0401)
            out.push_back(0x0415);  // YO is searched as YE
        else if (c == 0x2116)
            out.push_back(L'N');  // numero sign
        else
            out.push_back(c);
    }
    return out;
}

int DBString::Parse(const wchar_t* sep, std::vector<DBString>& out) const
{
    // Cleared before the empty check, so an empty text leaves no old elements behind.
    out.clear();
    const size_t len = PlainLen(*this);
    if (len == 0)
        return 0;
    // A view over this string's own characters: searching copies nothing, and each piece is copied
    // only when stored.
    const std::wstring_view text(data(), len);
    const std::wstring_view separator(sep);
    if (separator.empty()) {
        // Nothing to split at: the whole text is the one element.
        out.emplace_back(std::wstring(text));
        return 1;
    }
    size_t pos = 0;
    size_t hit;
    // Empty pieces between separators are kept: "a;;b;" with ";" gives "a", "" and "b", and
    // returns 3.
    while ((hit = text.find(separator, pos)) != std::wstring_view::npos) {
        out.emplace_back(std::wstring(text.substr(pos, hit - pos)));
        pos = hit + separator.size();
    }
    // Stored unconditionally, so back() has an element to look at. At most one empty tail is
    // dropped: "a;;" still gives "a" and "".
    out.emplace_back(std::wstring(text.substr(pos)));
    if (out.back().empty())
        out.pop_back();
    return static_cast<int>(out.size());
}

bool DBString::EncodeUtf8(const wchar_t* text, size_t len, std::string& out)
{
    // Through a block on the stack, appended whole: a structure's text is millions of
    // characters, and a character at a time into the string checks its room every byte.
    constexpr size_t kBlock = 1024;
    // Four bytes is the longest form, so a full block fits without a check per byte.
    char buf[kBlock * 4];
    for (size_t at = 0; at < len;) {
        const size_t n = std::min(kBlock, len - at);
        char* o = buf;
        for (size_t i = at; i < at + n; ++i) {
            // The unsigned cast sends negative wchar_t values to the refusing branch at the end.
            // U+0416 takes the two-byte form: 0xC0 | 0x10 and 0x80 | 0x16, that is D0 96.
            const auto cp = static_cast<uint32_t>(text[i]);
            if (cp < 0x80) {
                *o++ = static_cast<char>(cp);
            } else if (cp < 0x800) {
                *o++ = static_cast<char>(0xC0 | (cp >> 6));
                *o++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                // The current block is dropped here while earlier ones stay in `out`: a surrogate
                // at index 1500 leaves the first 1024 characters.
                if (cp >= 0xD800 && cp <= 0xDFFF)
                    return false;
                *o++ = static_cast<char>(0xE0 | (cp >> 12));
                *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp <= 0x10FFFF) {
                *o++ = static_cast<char>(0xF0 | (cp >> 18));
                *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                *o++ = static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                return false;
            }
        }
        out.append(buf, static_cast<size_t>(o - buf));
        at += n;
    }
    return true;
}

std::string DBString::ToStr() const
{
    std::string out;
    out.reserve(size());
    // Works on the full size, so embedded NULs pass into the result. On failure the partial output
    // is discarded and the marker returned alone.
    if (!EncodeUtf8(data(), size(), out))
        return s_BadWide;
    return out;
}

std::string DBString::ToCP1251() const
{
    IconvHandle cd("CP1251", "WCHAR_T");
    if (!cd.Ok())
        return std::string();
    // The zero fill is what gives the length afterwards: the first zero byte ends the result, so
    // an embedded NUL ends it too.
    char out[CP1251OutBytes] = {};
    // The last byte stays zero: at most CP1251OutBytes - 1 bytes come out.
    cd.Convert(reinterpret_cast<const char*>(data()), size() * sizeof(wchar_t), out,
               CP1251OutBytes - 1);
    return std::string(out, strnlen(out, CP1251OutBytes - 1));
}

DBString& DBString::FromCP1251(const char* bytes)
{
    // Cleared first, so null input or an unavailable converter leaves an empty text, not the old
    // content.
    clear();
    if (bytes == nullptr)
        return *this;
    IconvHandle cd("WCHAR_T", "CP1251");
    if (!cd.Ok())
        return *this;
    // With a four-byte wchar_t this is 512 / 4 = 128.
    constexpr size_t kChars = CP1251InBytes / sizeof(wchar_t);
    wchar_t out[kChars] = {};
    // The last character stays zero: at most kChars - 1 characters come out.
    cd.Convert(bytes, std::strlen(bytes), reinterpret_cast<char*>(out),
               (kChars - 1) * sizeof(wchar_t));
    assign(out, ::wcsnlen(out, kChars - 1));
    return *this;
}

std::u16string DBString::ToU16() const
{
    std::u16string out;
    out.reserve(size());
    // U+1F600 becomes the single unit 0xF600; no surrogate pair is made, so the unit count equals
    // the character count.
    for (wchar_t c : *this)
        out.push_back(static_cast<char16_t>(static_cast<uint32_t>(c) & 0xFFFF));
    return out;
}

DBString DBString::Md5Hash() const
{
    // Characters past the conversion's limit or its stopping point have no effect on the digest.
    const std::string bytes = ToCP1251();
    md5::md5_context ctx;
    md5::md5_starts(&ctx);
    md5::md5_update(&ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<unsigned int>(bytes.size()));
    unsigned char digest[16];
    md5::md5_finish(&ctx, digest);

    static const wchar_t kHex[] = L"0123456789ABCDEF";
    DBString out;
    out.reserve(32);
    // High half first: the byte 0xD4 gives "D4".
    for (unsigned char b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Concatenation

DBString operator+(const DBString& a, const wchar_t* b)
{
    // c_str() drops whatever follows a NUL in `a`, so `b` lands directly behind the plain text.
    DBString r(a.c_str());
    r.append(b);
    return r;
}

DBString operator+(const wchar_t* a, const DBString& b)
{
    DBString r(a);
    r.append(b.c_str());
    return r;
}

DBString operator+(const DBString& a, wchar_t b)
{
    DBString r(a.c_str());
    r.push_back(b);
    return r;
}

DBString operator+(wchar_t a, const DBString& b)
{
    // The inherited count-and-character constructor: one copy of `a`.
    DBString r(1, a);
    r.append(b.c_str());
    return r;
}

DBString operator+(const DBString& a, const DBString& b)
{
    DBString r(a.c_str());
    r.append(b.c_str());
    return r;
}

DBString operator+(const DBString& a, const char* b)
{
    DBString r(a.c_str());
    // This += takes null as empty and adds the marker for malformed bytes.
    r += b;
    return r;
}

DBString operator+(const char* a, const DBString& b)
{
    DBString r(a);
    r.append(b.c_str());
    return r;
}

DBString operator+(const DBString& a, const std::wstring& b)
{
    DBString r(a.c_str());
    // A std::wstring operand is taken whole, embedded NULs included; only the DBString side ends
    // at its first one.
    r.append(b);
    return r;
}

DBString operator+(const std::wstring& a, const DBString& b)
{
    DBString r(a);
    r.append(b.c_str());
    return r;
}

// ---------------------------------------------------------------------------
// Comparison

#define DBSTRING_COMPARE(LT, RT, LX, RX)                                               \
    bool operator==(LT a, RT b) { return Compare(LX, RX) == 0; }                       \
    bool operator!=(LT a, RT b) { return Compare(LX, RX) != 0; }                       \
    bool operator<(LT a, RT b) { return Compare(LX, RX) < 0; }                         \
    bool operator>(LT a, RT b) { return Compare(LX, RX) > 0; }                         \
    bool operator<=(LT a, RT b) { return Compare(LX, RX) <= 0; }                       \
    bool operator>=(LT a, RT b) { return Compare(LX, RX) >= 0; }

// Five operand pairs with six operators each. As non-template exact matches they win over the
// std::wstring templates, which compare full lengths: DBStrings holding "a", NUL, "b" and "a",
// NUL, "c" are equal here.
DBSTRING_COMPARE(const DBString&, const DBString&, a.c_str(), b.c_str())
DBSTRING_COMPARE(const DBString&, const wchar_t*, a.c_str(), b)
DBSTRING_COMPARE(const wchar_t*, const DBString&, a, b.c_str())
DBSTRING_COMPARE(const DBString&, const std::wstring&, a.c_str(), b.c_str())
DBSTRING_COMPARE(const std::wstring&, const DBString&, a.c_str(), b.c_str())

#undef DBSTRING_COMPARE
