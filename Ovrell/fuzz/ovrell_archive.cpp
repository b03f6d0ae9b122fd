// Feeds outside bytes to the loader's firmware archive reader: the bytes are the archive
// the server handed out, unpacked by unzip into a fresh folder and indexed. Nothing may be
// written outside the folder, no link survives the unpacking, and every indexed image lies
// inside the folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FirmwareIndex.h"
#include "fuzz/FuzzHome.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string home = tavrfuzz::OwnHome();
    static const std::string archive = home + "/fw.zip";
    static const std::string dir = home + "/unpacked";
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!tavrfuzz::WriteInput(archive, data, size))
        std::abort();
    FirmwareContainer index;
    if (!index.AddFirmwaresFromArchive(archive, dir))
        return 0;
    // Only the archive and the folder are in the home.
    for (const fs::directory_entry& e : fs::directory_iterator(home))
        if (e.path() != archive && e.path() != dir)
            std::abort();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        if (e.is_symlink(ec))
            std::abort();
    for (const Firmware& fw : index.List())
        if (fw.file.compare(0, dir.size() + 1, dir + "/") != 0)
            std::abort();
    return 0;
}
