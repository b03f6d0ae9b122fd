// Feeds the server's SIP settings (the answer to GetConfigSIP) to the configurator's
// reader. A text that does not parse is refused with ErrorXML; a loaded document of the SIP
// root is written out and reads back to the same text.
#include "MerovaxFuzz.h"
#include "documents/SIPCFG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    merovaxfuzz::RoundTrip<CSIPCFG>(merovaxfuzz::Text(data, size));
    return 0;
}
