// Feeds the server's settings document (the answer to GetConfig) to the configurator's
// reader. A text that does not parse is refused with ErrorXML; a loaded document is written
// out and read back, and reads back to the same text.
#include "documents/ConfigDomain.h"
#include "MerovaxFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    merovaxfuzz::RoundTrip<TAVRDomain::CDomainCFG>(merovaxfuzz::Text(data, size));
    return 0;
}
