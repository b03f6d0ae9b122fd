// DBString: the wide string of the whole system.
//
// A std::wstring of 32-bit characters (one element per code point) with the
// conversions to the encodings the system meets (UTF-8, CP1251, 16-bit wire
// units), printf-style formatting, splitting, trimming, a search key and an
// MD5 text. It adds no fields to the standard string.
//
// Where a DBString is read as a plain wide text (comparisons, concatenation,
// ForFind, Parse and the joining constructor) it ends at its first NUL.
#pragma once

#include <string>
#include <vector>

class DBString : public std::wstring
{
public:
    // Size of the formatting buffer in characters (the result holds at most
    // one less).
    static constexpr int FormatBufferSize = 32768;
    // Output limit of ToCP1251 in bytes (at most one less remain).
    static constexpr int CP1251OutBytes = 1024;
    // Output limit of FromCP1251 in bytes (128 characters; at most 127 remain).
    static constexpr int CP1251InBytes = 512;

    using std::wstring::wstring;

    DBString() = default;
    DBString(const DBString&) = default;
    DBString(DBString&&) noexcept = default;
    DBString(const std::wstring& s) : std::wstring(s) {}
    DBString(std::wstring&& s) noexcept : std::wstring(std::move(s)) {}

    // UTF-8 text; null is the empty text; invalid UTF-8 gives "?utf-32?".
    DBString(const char* utf8);
    // The same decoding of the text up to its first NUL byte.
    DBString(const std::string& utf8);
    // One character per 16-bit unit, zero-terminated (surrogates not combined).
    DBString(const char16_t* units);
    // The same for `count` units.
    DBString(const char16_t* units, int count);
    // Joins the elements, each one followed by `sep`.
    DBString(const wchar_t* sep, const std::vector<DBString>& items);

    ~DBString() = default;

    DBString& operator=(const DBString&) = default;
    DBString& operator=(DBString&&) noexcept = default;
    DBString& operator=(const std::wstring& s);
    DBString& operator=(std::wstring&& s) noexcept;
    DBString& operator=(const wchar_t* s);
    DBString& operator=(wchar_t ch);

    // Appending; narrow texts are decoded as UTF-8 ("?utf-32?" when invalid,
    // null is the empty text).
    DBString& operator+=(wchar_t ch);
    DBString& operator+=(const wchar_t* s);
    DBString& operator+=(const std::wstring& s);
    DBString& operator+=(const char* utf8);
    DBString& operator+=(const std::string& utf8);

    // Search and pieces. Any position is accepted.
    int Find(wchar_t ch, int from = 0) const;
    int Find(const wchar_t* text, int from = 0) const;
    int ReverseFind(wchar_t ch) const;
    DBString SubStr(int pos, int count = -1) const;
    DBString Left(int n) const;
    bool IsDigit(int pos) const;
    // All characters outside U+0021..U+007E, in order.
    DBString NotASCII() const;

    // Editing in place.
    // Replaces every `from` by `to`, left to right, never searching inserted
    // text again; returns the number of replacements. Null texts throw
    // std::logic_error.
    int Replace(const wchar_t* from, const wchar_t* to);
    DBString& Trim();     // leading and trailing U+0020
    DBString& TrimArg();  // Trim, then one double quote at each end
    DBString& MakeLower();
    // Wide printf formatting (use %ls for wide texts) into a separate buffer;
    // an argument may be this string itself. Output is cut to 32,767 chars.
    DBString& Format(const wchar_t* fmt, ...);
    DBString& AppendFormat(const wchar_t* fmt, ...);

    // Derived values.
    // Search key: spaces and tabs removed, U+0401 -> U+0415, U+2116 -> 'N'.
    DBString ForFind() const;
    // Splits at each occurrence of `sep`; a trailing empty element is dropped.
    int Parse(const wchar_t* sep, std::vector<DBString>& out) const;
    // UTF-8 form; "?utf-8?" when a character cannot be encoded.
    std::string ToStr() const;
    // Appends the UTF-8 form of `len` characters to `out`; false (out partly appended) at a
    // character UTF-8 cannot carry (a surrogate, a code above U+10FFFF).
    static bool EncodeUtf8(const wchar_t* text, size_t len, std::string& out);
    // Appends the decoding of `len` bytes of UTF-8 to `out`; false (out partly appended)
    // on a malformed sequence, an overlong form, a surrogate or a code above U+10FFFF.
    static bool DecodeUtf8(const char* text, size_t len, std::wstring& out);
    // CP1251 bytes (at most 1,023), up to the first unrepresentable character.
    std::string ToCP1251() const;
    // Replaces the content by the decoding of a zero-terminated CP1251 text
    // (at most 127 characters, up to the first undefined byte).
    DBString& FromCP1251(const char* bytes);
    // One 16-bit unit per character: the low 16 bits of its code point.
    std::u16string ToU16() const;
    // MD5 of the ToCP1251 bytes as 32 upper-case hexadecimal digits.
    DBString Md5Hash() const;
};

// Concatenation (plain-text reading of DBString operands; narrow operands are
// UTF-8).
DBString operator+(const DBString& a, const wchar_t* b);
DBString operator+(const wchar_t* a, const DBString& b);
DBString operator+(const DBString& a, wchar_t b);
DBString operator+(wchar_t a, const DBString& b);
DBString operator+(const DBString& a, const DBString& b);
DBString operator+(const DBString& a, const char* b);
DBString operator+(const char* a, const DBString& b);
DBString operator+(const DBString& a, const std::wstring& b);
DBString operator+(const std::wstring& a, const DBString& b);

// Comparison by code-point value up to the first NUL (wcscmp order).
bool operator==(const DBString& a, const DBString& b);
bool operator!=(const DBString& a, const DBString& b);
bool operator<(const DBString& a, const DBString& b);
bool operator>(const DBString& a, const DBString& b);
bool operator<=(const DBString& a, const DBString& b);
bool operator>=(const DBString& a, const DBString& b);

bool operator==(const DBString& a, const wchar_t* b);
bool operator!=(const DBString& a, const wchar_t* b);
bool operator<(const DBString& a, const wchar_t* b);
bool operator>(const DBString& a, const wchar_t* b);
bool operator<=(const DBString& a, const wchar_t* b);
bool operator>=(const DBString& a, const wchar_t* b);

bool operator==(const wchar_t* a, const DBString& b);
bool operator!=(const wchar_t* a, const DBString& b);
bool operator<(const wchar_t* a, const DBString& b);
bool operator>(const wchar_t* a, const DBString& b);
bool operator<=(const wchar_t* a, const DBString& b);
bool operator>=(const wchar_t* a, const DBString& b);

bool operator==(const DBString& a, const std::wstring& b);
bool operator!=(const DBString& a, const std::wstring& b);
bool operator<(const DBString& a, const std::wstring& b);
bool operator>(const DBString& a, const std::wstring& b);
bool operator<=(const DBString& a, const std::wstring& b);
bool operator>=(const DBString& a, const std::wstring& b);

bool operator==(const std::wstring& a, const DBString& b);
bool operator!=(const std::wstring& a, const DBString& b);
bool operator<(const std::wstring& a, const DBString& b);
bool operator>(const std::wstring& a, const DBString& b);
bool operator<=(const std::wstring& a, const DBString& b);
bool operator>=(const std::wstring& a, const DBString& b);
