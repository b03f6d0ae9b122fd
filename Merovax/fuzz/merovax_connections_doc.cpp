// Feeds the server's list of client connections (the answer to GetConnection) to the
// configurator's reader: rows of six columns, ErrorXML for a text that does not parse.
#include <cstdlib>

#include "MerovaxFuzz.h"
#include "pages/PageRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    try
    {
        for (const CConnRow& row : CConnRules::Parse(merovaxfuzz::Text(data, size)))
            (void)CConnRules::DelBody(row.code);
    }
    catch (const ErrorXML&)
    {
    }
    return 0;
}
