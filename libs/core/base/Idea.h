#pragma once
// IDEA block cipher (64-bit blocks, 128-bit keys) in electronic-codebook use,
// and the derivation of session keys from the texts a user typed.
//
// Byte order: keys and blocks are read as 16-bit words, most significant byte
// first, so the published test vectors apply unchanged.

#include <cstdint>

class CIdeaCtx
{
public:
    // Expands the key and derives the decryption schedule; may be called again to re-key.
    void Key(const unsigned char key[16]);

    // Enciphers / deciphers `blocks` consecutive 8-byte blocks; src and dst may be the
    // same buffer. A count of 0 or less does nothing.
    void Encrypt(const unsigned char* src, unsigned char* dst, int blocks) const;
    void Decrypt(const unsigned char* src, unsigned char* dst, int blocks) const;

    // One block through the eight rounds and the output transformation.
    static void Cipher(const unsigned char in[8], unsigned char out[8], const uint16_t subkeys[52]);

    // The key schedule Z1..Z52.
    static void ExpandKey(const unsigned char key[16], uint16_t subkeys[52]);
    // Writes the decryption schedule of this context from an encryption schedule.
    void InvertKey(const uint16_t subkeys[52]);
    // Multiplicative inverse modulo 65537; 0 stands for 65536, so 0 and 1 are their own inverses.
    static uint16_t mulInv(uint16_t x);

    const uint16_t* EncryptKeys() const { return m_Ek; }
    const uint16_t* DecryptKeys() const { return m_Dk; }

private:
    uint16_t m_Ek[52] = {};
    uint16_t m_Dk[52] = {};
};

// The 16-byte key of a client-server link, built from typed texts and a 16-byte base
// key (the installation's link mask). The caller passes the result to CIdeaCtx::Key.
class CIdeaKey
{
public:
    // first: CP1251 bytes over key bytes 0..15 (at most 16); second: end-aligned (at most 16).
    void Set(const wchar_t* first, const wchar_t* second, const unsigned char base[16]);
    // first+second folded over the key in rows of 16; third end-aligned (at most 16); CP1251 bytes.
    void Set2(const wchar_t* first, const wchar_t* second, const wchar_t* third, const unsigned char base[16]);
    // As Set2 on UTF-8 bytes.
    void SetUtf8(const wchar_t* first, const wchar_t* second, const wchar_t* third, const unsigned char base[16]);

    // Source of filler bytes around enciphered data: the C library's rand(), unchanged.
    static int rand();

    const unsigned char* Get() const { return m_Key; }
    operator const unsigned char*() const { return m_Key; }

    unsigned char m_Key[16] = {};
};
