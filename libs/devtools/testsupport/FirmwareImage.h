// Firmware images for the programmers' tests and benchmarks: a body of known bytes ending
// with the 64-byte information descriptor ("IFD", build time in seconds since 1900,
// localisation, processor, versions, length, name, CRC-32 of the first 60 bytes).
#pragma once

#include "bus/Firmware.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tooltest {

struct ImageSpec
{
    int size = 1024;                 // whole file, a multiple of 32
    int version[4] = {0, 1, 2, 3};   // the programmers compare the last three
    std::string name = "LB7FW";
    std::int64_t built = 0;          // seconds since 1970 (0: 1 June 2024)
    // The device it is built for: by default the stand-in lift unit (peers/liftunit).
    int local = 0, numProc = 1, typProc = 2;
    int cls = 14, platform = 0, typ = 0x1001;  // device type, sub-type and model (bytes 12, 13, 14-15)
    bool descriptor = true;
    bool badCrc = false;
    int descrLength = 0;             // the length the descriptor names (0: the file's)
};

inline std::vector<unsigned char> MakeImage(const ImageSpec& s)
{
    std::vector<unsigned char> img(static_cast<size_t>(s.size));
    for (size_t i = 0; i < img.size(); ++i)
        img[i] = static_cast<unsigned char>((i * 31 + 7) & 0xFF);
    if (!s.descriptor || s.size < 64)
        return img;
    unsigned char* d = img.data() + img.size() - 64;
    std::memset(d, 0, 64);
    d[0] = 'I';
    d[1] = 'F';
    d[2] = 'D';
    auto put32 = [](unsigned char* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
    };
    const std::int64_t built = s.built != 0 ? s.built : 1717200000;
    put32(d + 8, static_cast<std::uint32_t>(built + 2208988800LL));
    d[12] = static_cast<unsigned char>(s.cls);
    d[13] = static_cast<unsigned char>(s.platform);
    d[14] = static_cast<unsigned char>(s.typ & 0xFF);
    d[15] = static_cast<unsigned char>((s.typ >> 8) & 0xFF);
    d[16] = static_cast<unsigned char>(s.local);
    d[17] = static_cast<unsigned char>(s.numProc);
    d[18] = static_cast<unsigned char>(s.typProc);
    for (int i = 0; i < 4; ++i)
        d[19 + i] = static_cast<unsigned char>(s.version[i]);
    d[23] = 5;
    d[24] = 3;
    put32(d + 32, static_cast<std::uint32_t>(s.descrLength != 0 ? s.descrLength : s.size));
    std::memcpy(d + 36, s.name.data(), std::min<size_t>(8, s.name.size()));
    put32(d + 60, CFirmware::Crc32(d, 60) ^ (s.badCrc ? 1u : 0u));
    return img;
}

inline std::string WriteImage(const std::string& path, const ImageSpec& s)
{
    const std::vector<unsigned char> img = MakeImage(s);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(img.data()), static_cast<std::streamsize>(img.size()));
    return path;
}

}  // namespace tooltest
