// The unit's 2048-byte memory image with a record of which bytes are known (NVRAM), and the
// enciphered dump file that keeps such an image on disk (Crypto).
//
// Dump file: exactly 2064 bytes, the AES-256-CBC ciphertext (PKCS#7 padding) of the 2048
// image bytes followed by one check byte, a CRC-8 with polynomial 0x31 (x^8+x^5+x^4+1),
// most significant bit first, no reflection, no final XOR, initial value 0. The cipher's key
// and vector are the installation's (DumpKey, DumpIV); there is no header, salt or length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class NVRAM
{
public:
    static constexpr int Size = 2048;

    NVRAM() { Clear(); }
    // Every byte 0xFF, none known.
    void Clear();
    // Zero-fills dst, then copies; true when start..start+len-1 lies in the image (a length
    // of 0 or less copies nothing and is true; a range past the end copies what fits).
    bool Get(int start, unsigned char* dst, int len) const;
    // Copies and marks the bytes written known; the same range rules.
    bool Set(int start, const unsigned char* src, int len);
    void SetCheckByte(int offset);
    bool IsAllRead() const;
    // The 2048 bytes, unenciphered, without the record of known bytes; whole or not at all.
    bool Save(const std::string& path) const;

    const unsigned char* Image() const { return m_Image; }

private:
    unsigned char m_Image[Size];
    unsigned char m_Known[Size / 8];
};

class Crypto
{
public:
    static constexpr int DumpSize = 2064;

    static unsigned char CRC8Dallas(const unsigned char* data, std::size_t n, unsigned char init);
    // AES-256-CBC with the installation's dump key and vector; false on any failure.
    static bool Encrypt(const std::vector<unsigned char>& plain, std::vector<unsigned char>& out);
    static bool Decrypt(const std::vector<unsigned char>& cipher, std::vector<unsigned char>& out);
    // The dump file, whole or not at all (an older file stays on any failure); `error`
    // receives the reason of a failed write (CAtomicFile), errContent when the cipher failed.
    static bool SaveEncrypted(const std::filesystem::path& path, const NVRAM& image, int* error = nullptr);
    // The target is left as it was when the file does not load.
    static bool LoadEncrypted(const std::filesystem::path& path, NVRAM& image);
};
