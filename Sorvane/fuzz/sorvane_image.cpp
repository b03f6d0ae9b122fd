// Feeds outside bytes to the memory image tool's reader of image files: the bytes are the
// file the operator picked to load, read as a lift unit's image and as a line controller's.
// A file is only taken at the device's length, then whole and byte for byte, and the
// version, activity mark and Ethernet address the load asks about come from its bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "SorvaneImage.h"
#include "fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = tavrfuzz::OwnHome() + "/image.bin";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    for (const bool unit : {true, false})
    {
        const sorvane::ImageFile file = sorvane::ReadImage(path, unit);
        const size_t need = static_cast<size_t>(unit ? sorvane::s_UnitImage : sorvane::s_ControllerImage);
        if (file.length != static_cast<long>(size) || (file.result == sorvane::ImageFile::ok) != (size == need))
            std::abort();
        if (file.result != sorvane::ImageFile::ok)
        {
            if (!file.bytes.empty())
                std::abort();
            continue;
        }
        if (file.bytes.size() != need || std::memcmp(file.bytes.data(), data, need) != 0)
            std::abort();
        if (file.Version() != (data[0] | (data[1] << 8)) || file.Active() != (data[sorvane::s_ActiveAt] == 0x55))
            std::abort();
        if (!unit && std::memcmp(file.Mac(), data + sorvane::s_MacAt, 6) != 0)
            std::abort();
    }
    return 0;
}
