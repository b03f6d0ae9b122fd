// Feeds the server's structure document (the answer to GetStruct) to the configurator's
// model, as a connection does after clearing what an earlier attempt left. A text that does
// not parse is refused with ErrorXML; the keys of a loaded structure are collected as the
// key import does.
#include <map>

#include "documents/Cloud.h"
#include "MerovaxFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    const std::string text = merovaxfuzz::Text(data, size);
    CCloud cloud;
    try
    {
        cloud.Clear();
        cloud.XMLLoadStr(text.c_str());
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    std::map<CKeySys, int> keys;
    cloud.GetKeys(keys);
    (void)cloud.TeamCount();
    return 0;
}
