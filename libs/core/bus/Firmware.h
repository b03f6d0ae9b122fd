#pragma once
// One firmware image for a unit or bus device, read whole from a file, and the
// information descriptor that ends every image: 64 bytes beginning with "IFD"
// (build time, class, platform, type, versions, actual length, name) and closed by a
// CRC-32 of its first 60 bytes. Image files are a multiple of 32 bytes long.

#include <cstdint>
#include <memory>

#include "base/DBTime.h"
#include "text/DBString.h"

class CFirmware
{
public:
    static constexpr int IFDLen = 64;

    CFirmware() = default;
    CFirmware(const CFirmware&) = delete;
    CFirmware& operator=(const CFirmware&) = delete;
    virtual ~CFirmware() = default;

    // Reads the whole file, replacing the image held before; true. Throws ErrorXML
    // (code 0) with the path followed by " - Error open file", " - (dwSize % 32) != 0"
    // or " - Read Size"; after a failure no image is held.
    bool Load(const char* path);
    bool IsLoaded() const { return m_Data != nullptr && m_Size >= IFDLen; }
    // The actual image length from the descriptor; -1 without an image or descriptor.
    long long GetFactLen() const;
    // CRC-32 (ISO-HDLC, as IEEE 802.3 and zlib) of n bytes.
    static std::uint32_t Crc32(const unsigned char* p, unsigned long n);
    // The descriptor fields; false (outputs untouched) without an image or descriptor.
    // crcOk tells whether the descriptor's CRC-32 matches; the result does not depend on it.
    bool GetIFD(DBTime& created, int& cls, int& platform, int& typ, int& local, int& numProc, int& typProc,
                int* version, int& hardBoot, int& softBoot, DBString& name, bool& crcOk) const;

    const unsigned char* Data() const { return m_Data.get(); }
    int Size() const { return m_Size; }

private:
    const unsigned char* IFD() const;

    std::unique_ptr<unsigned char[]> m_Data;
    int m_Size = 0;
};
