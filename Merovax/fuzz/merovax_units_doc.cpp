// Feeds the server's V7 unit list (the answer to GetUnit) to the configurator's reader. A
// text that does not parse is refused with ErrorXML.
#include "MerovaxFuzz.h"
#include "documents/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::LoadList<Unit7Array>(data, size);
    return 0;
}
