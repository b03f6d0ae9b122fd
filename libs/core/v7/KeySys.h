#pragma once
// The 16-byte system key of a V7 lift unit, with which every V7 datagram to and from the
// unit is scrambled. An all-zero key means "no key of its own"; the text of 32 zero
// digits stands for the installation's default key (TAVRKeys.xml).

#include "text/DBString.h"

class CKeySys
{
public:
    CKeySys() = default;
    virtual ~CKeySys() = default;
    CKeySys(const CKeySys&) = default;
    CKeySys& operator=(const CKeySys&) = default;

    void Clear();
    // Derives the key from a pass phrase (the first 16 CP1251 bytes, enciphered with the
    // installation's pass-phrase key). A null phrase throws std::logic_error. Without an
    // installation file it throws ErrorXML: no key is ever guessed.
    void Create(const wchar_t* phrase);
    // 32 hexadecimal digits, two per byte, each pair read as scanf "%X" would; the text of
    // 32 zeros sets the default key. A null text throws std::logic_error.
    void Set(const wchar_t* text);
    void Set(const unsigned char* bytes);
    // The installation's default key; without an installation file the key stays all
    // zero (no key of its own), so links fall back to their receiver's key.
    void SetDefault();

    DBString GetString() const;
    bool IsEmpty() const;
    const unsigned char* Data() const { return m_Key; }

    bool operator==(const CKeySys& o) const;
    bool operator!=(const CKeySys& o) const { return !(*this == o); }
    bool operator<(const CKeySys& o) const;

private:
    unsigned char m_Key[16] = {};
};
