#pragma once
// The 16-byte system key of a V7 lift unit. An all-zero key means "no key of its own";
// the text of 32 zero digits stands for the installation's default key (TAVRKeys.xml).

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "text/DBString.h"

#include <cstring>
#include <cwchar>

class CKeySys
{
public:
    CKeySys() = default;
    virtual ~CKeySys() = default;
    CKeySys(const CKeySys&) = default;
    CKeySys& operator=(const CKeySys&) = default;

    void Clear() { std::memset(m_Key, 0, sizeof m_Key); }
    void Set(const unsigned char* bytes) { std::memcpy(m_Key, bytes, sizeof m_Key); }

    // 32 hexadecimal digits, two per byte; a missing or unreadable pair gives 0. The text
    // of 32 zeros sets the installation's default key; without an installation file the
    // key stays all zero (no key of its own), since no key is ever guessed.
    void Set(const wchar_t* text)
    {
        if (std::wcscmp(text, L"00000000000000000000000000000000") == 0)
        {
            SetDefault();
            return;
        }
        Clear();
        size_t len = std::wcslen(text);
        for (size_t i = 0; i < 16 && 2 * i + 1 < len; ++i)
        {
            int hi = HexVal(text[2 * i]), lo = HexVal(text[2 * i + 1]);
            m_Key[i] = (hi < 0 || lo < 0) ? 0 : static_cast<unsigned char>(hi * 16 + lo);
        }
    }
    void SetDefault()
    {
        Clear();
        try
        {
            CInstallKeys::Get(CInstallKeys::s_DefaultKey, m_Key, sizeof m_Key);
        }
        catch (const ErrorXML&)
        {
            Clear();
        }
    }
    DBString GetString() const
    {
        DBString s;
        for (unsigned char b : m_Key)
            s.AppendFormat(L"%02X", b);
        return s;
    }
    bool IsEmpty() const
    {
        for (unsigned char b : m_Key)
            if (b != 0)
                return false;
        return true;
    }
    const unsigned char* Data() const { return m_Key; }
    bool operator==(const CKeySys& o) const { return std::memcmp(m_Key, o.m_Key, sizeof m_Key) == 0; }
    bool operator!=(const CKeySys& o) const { return !(*this == o); }

private:
    static int HexVal(wchar_t c)
    {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        if (c >= L'A' && c <= L'F')
            return c - L'A' + 10;
        if (c >= L'a' && c <= L'f')
            return c - L'a' + 10;
        return -1;
    }

    unsigned char m_Key[16] = {};
};
