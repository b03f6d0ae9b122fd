// Feeds the server's settings of a bus controller slot (the answer to GetConfigSlot) to the
// configurator's reader, as the slot dialog and the batch of links load them. A text that
// does not parse is refused with ErrorXML and leaves the slot as it was.
#include "MerovaxFuzz.h"
#include "network/StructVUV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    const std::string text = merovaxfuzz::Text(data, size);
    CDispVUV disp;
    CPultVUV pult{&disp};
    try
    {
        pult.Load(1, 5, text.c_str());
    }
    catch (const ErrorXML&)
    {
    }
    return 0;
}
