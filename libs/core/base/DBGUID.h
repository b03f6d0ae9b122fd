// DBGUID: the system's 16-byte identifier (lifts, sessions, bulk transfers).
//
// The text form is 32 upper-case hexadecimal digits without separators: the
// first group (32-bit), the second and third groups (16-bit) and bytes 8 to
// 15. The groups are held in machine byte order (little-endian), so in memory
// the identifier 1A2B3C4D... begins with the bytes 4D 3C 2B 1A.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/CRect.h"
#include "text/DBString.h"

class DBGUID
{
public:
    struct GUID
    {
        std::uint32_t Data1;   // first group; 8 digits
        std::uint16_t Data2;   // second group; 4 digits
        std::uint16_t Data3;   // third group; its first digit is the version
        std::uint8_t Data4[8]; // 16 digits, two per byte; the first is the variant
    };
    static_assert(sizeof(GUID) == 16, "an identifier is 16 bytes");

    DBGUID() = default;
    DBGUID(const DBGUID&) = default;

    // A new random version-4 identifier; every random bit comes from the
    // operating system. Returns true.
    bool Generate();
    bool IsNul() const;
    // 32 upper-case hexadecimal digits.
    DBString ToString() const;

    // Parse the text form (upper or lower case). Reading stops at the first
    // character that does not fit the next field; the fields not reached stay
    // zero, so a text that is not an identifier gives a partly filled or nil
    // one. Null is the empty text.
    DBGUID& operator=(const wchar_t* text);
    DBGUID& operator=(const char* text);
    // Copies of 16 raw bytes as they stand.
    DBGUID& operator=(const DBGUID& other) = default;
    DBGUID& operator=(const GUID& guid);
    DBGUID& operator=(const void* data);
    DBGUID& operator=(const unsigned char* data);
    // Zeroes the identifier, then copies the first min(length, 16) bytes.
    void Set(const void* data, std::size_t length);

    const GUID& Get() const { return m_Guid; }
    // The 16 bytes in memory order.
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(&m_Guid); }

    // The hash of every GUID table. Each of the 16 bytes moves every bit of the result,
    // so identifiers that differ only at the head, only at the tail or after a long common
    // prefix (the server and its database number them as they please) spread over the
    // slots of a table as random ones do, whichever bits a table takes.
    std::size_t Hash() const;
    // The same 16 bytes.
    bool operator==(const DBGUID& other) const;

private:
    void ParseText(const char* text);
    void ParseText(const wchar_t* text);

    GUID m_Guid{};
};

template <>
struct std::hash<DBGUID>
{
    std::size_t operator()(const DBGUID& id) const noexcept { return id.Hash(); }
};
