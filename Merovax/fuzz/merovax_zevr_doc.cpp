// Feeds the server's bus-network unit list (the answer to GetUnitZevr) to the
// configurator's reader: false or ErrorXML for a text that does not parse.
#include "MerovaxFuzz.h"
#include "documents/Units.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::LoadList<UnitZevrArray>(data, size);
    return 0;
}
