// Feeds the server's driver structure (the answer to GetConfigDrv) to the configurator's
// reader, with the steps the driver page takes after it: the blocks' parameters, the links
// between them and the structure's checks. A text that does not parse is refused with
// ErrorXML.
#include "network/DispCfg.h"
#include "MerovaxFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    const std::string text = merovaxfuzz::Text(data, size);
    CDispCfg d;
    try
    {
        d.XMLLoadStr(text.c_str());
        d.AddParam(false);
        d.XMLPostLoad();
        d.SetLink();
        d.AddParam(false);
        d.ClearModify();
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    return 0;
}
