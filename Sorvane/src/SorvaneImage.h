// The tool's memory image files: a lift unit's memory is 32 words (64 bytes, each word low
// byte first), a line controller's 2048 bytes. A file is read whole and only when it has
// the device's length: any other would send bytes to addresses the device does not have,
// or leave part of its memory from another image.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

namespace sorvane {

constexpr long s_UnitImage = 64;
constexpr long s_ControllerImage = 2048;
// A unit image's first word is its program version; byte 17 marks it active.
constexpr int s_ActiveAt = 17;
constexpr unsigned char s_Active = 0x55;
// A controller image's Ethernet address.
constexpr int s_MacAt = 150;

struct ImageFile
{
    enum Result
    {
        ok,
        cannotOpen,  // error: the open's errno
        badLength,   // length: what the file holds
        cannotRead,  // error: the read's errno
    };
    Result result = cannotOpen;
    int error = 0;
    long length = 0;
    std::vector<unsigned char> bytes;  // the whole image when ok

    unsigned short Version() const { return static_cast<unsigned short>(bytes[0] | (bytes[1] << 8)); }
    bool Active() const { return bytes[s_ActiveAt] == s_Active; }
    const unsigned char* Mac() const { return bytes.data() + s_MacAt; }
};

// Reads a unit's (unit true) or a controller's image file.
ImageFile ReadImage(const std::string& path, bool unit);
// Writes an image file whole or not at all (an older file stays on any failure); 0, or the
// error number (the one file writer's).
int WriteImage(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace sorvane
