// Feeds outside bytes to the loader's reader of firmware image files: the file is read for
// its information descriptor and check, then indexed from its folder and looked up the way
// a device's state is. An image is only taken when its length is a multiple of 32, and a
// taken image is found again by its own identification.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FirmwareIndex.h"
#include "fuzz/FuzzHome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = tavrfuzz::OwnHome() + "/firmware";
    static const std::string path = dir + "/image.bin";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    const std::optional<Firmware> fw = FirmwareContainer::ReadImage(path);
    if (fw && (size % 32 != 0 || fw->file != path))
        std::abort();
    FirmwareContainer index;
    if (!index.AddFirmwaresFromDir(dir) || index.Count() != (fw ? 1u : 0u))
        std::abort();
    if (fw && !index.FindFirmware(fw->type, fw->subType, fw->model, fw->revision, fw->cpu, fw->variant))
        std::abort();
    return 0;
}
