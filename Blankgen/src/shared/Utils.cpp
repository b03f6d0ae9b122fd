/*
 * Splits paths into directory, name and extension, and converts text between wide strings and
 * UTF-8. Both path functions hand over to one template, so narrow and wide paths follow the same
 * rules. The two converters share a convention for bytes that do not decode: Utf8ToWide stores
 * each as one character from U+DC80 to U+DCFF, and WideToUtf8 turns that character back into the
 * single byte.
 */
#include "Utils.h"

#include <algorithm>
#include <cstdint>

namespace {

template <class S>
void SplitPath(const S& path, S& dir, S& name, S& ext)
{
    using C = typename S::value_type;
    // The outputs are emptied before the path is read, so none of them may be the string passed as
    // the path.
    dir.clear();
    name.clear();
    ext.clear();
    S rest = path;
    std::replace(rest.begin(), rest.end(), C('\\'), C('/'));
    const auto slash = rest.rfind(C('/'));
    if (slash != S::npos) {
        dir = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    // Searched after the directory is cut off, so a point in a folder name does not count:
    // "a.b\c.tar.gz" gives "a.b/", "c.tar" and "gz".
    const auto point = rest.rfind(C('.'));
    if (point == S::npos) {
        name = rest;
    } else {
        name = rest.substr(0, point);
        ext = rest.substr(point + 1);
    }
}

} // namespace

void _splitpath(const std::string& path, std::string& dir, std::string& name, std::string& ext)
{
    SplitPath(path, dir, name, ext);
}

void _wsplitpath(const std::wstring& path, std::wstring& dir, std::wstring& name, std::wstring& ext)
{
    SplitPath(path, dir, name, ext);
}

namespace {

// Bytes that are not UTF-8 (in file names from the command line) travel as
// U+DC80..U+DCFF so that they come back unchanged when the name is encoded.
constexpr wchar_t RawByteBase = 0xDC00;

} // namespace

std::string WideToUtf8(const std::wstring& s)
{
    std::string out;
    out.reserve(s.size());
    for (wchar_t wc : s) {
        const auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            // Must be tested before the wider surrogate range below, which would turn these into
            // "?". U+DCFF gives back the byte 0xFF.
            out += static_cast<char>(c - RawByteBase);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += '?';
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += '?';
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& s)
{
    std::wstring out;
    size_t i = 0;
    const size_t n = s.size();
    // The bound is checked first, so a sequence cut off by the end of the string fails here
    // without a read past it.
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t c = 0;
        if (b < 0x80) {
            len = 1;
            c = b;
        } else if ((b & 0xE0) == 0xC0 && cont(i + 1)) {
            len = 2;
            // The mask keeps the low six bits even where char is signed. Bytes D0 96 give 0x10 <<
            // 6 | 0x16, which is U+0416.
            c = (b & 0x1F) << 6 | (s[i + 1] & 0x3F);
        } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            len = 3;
            c = (b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
        } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            len = 4;
            c = (b & 0x07) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F);
        }
        if (len == 0) {
            // Only this one byte is used up and decoding starts again at the next: E2 41 gives
            // U+DCE2 and then "A".
            out += static_cast<wchar_t>(RawByteBase + b);
            ++i;
        } else {
            out += static_cast<wchar_t>(c);
            i += len;
        }
    }
    return out;
}
