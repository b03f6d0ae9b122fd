// Feeds the server's settings document (ServerCfg.xml, the answer to GetConfig) to the
// loader's reader of it: the UDP ports of unit traffic and of the driver channel, and the
// unit keys. A file that does not parse, or of another root, leaves every setting at its
// default; a key is taken from each "Key" element with a hash, never more.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "OvrellModel.h"

#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzStart.h"

namespace {

// What the loader would log is of no use here.
class QuietCfg : public ServerCfg
{
public:
    void BadPut(const wchar_t*) override {}
    void BadPutErr(const wchar_t*, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavrfuzz::StartReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = tavrfuzz::OwnHome() + "/ServerCfg.xml";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    QuietCfg cfg;
    cfg.XMLLoadFile(path.c_str());
    // A key is an element with its hash: <Key Hash="..."/> at least.
    if (cfg.keys.size() > size / 15)
        std::abort();
    return 0;
}
