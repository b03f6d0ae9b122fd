// Feeds outside bytes to the firmware loader as an image file and reads its
// descriptor. The file lives in the fuzzing HOME.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/ErrorXML.h"
#include "bus/Firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const char* home = std::getenv("HOME");
        return std::string(home != nullptr ? home : "/tmp") + "/fuzz_firmware.bin";
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    CFirmware fw;
    try
    {
        fw.Load(path.c_str());
    }
    catch (ErrorXML&)
    {
        if (fw.IsLoaded() || size % 32 == 0)
            std::abort();
        return 0;
    }
    if (fw.Size() != static_cast<int>(size))
        std::abort();
    long long fact = fw.GetFactLen();
    DBTime created;
    int v = 0;
    int version[4];
    DBString name;
    bool crcOk = false;
    bool has = fw.GetIFD(created, v, v, v, v, v, v, version, v, v, name, crcOk);
    if (has != (fact >= 0) || name.size() > 8)
        std::abort();
    return 0;
}
