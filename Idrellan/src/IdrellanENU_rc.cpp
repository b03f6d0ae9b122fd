// English texts of the V7 firmware programmer.
#include "IdrellanRes.h"

#include "text/StringTable.h"

namespace {
void Insert(int id, const char* text) { InsertStringENU(id, text); }
}  // namespace

void IdrellanENU_rc()
{
    Insert(2081, "Search TAVRCloud");
    Insert(2082, "To authorize press of a button \"POWER ON\" and \"CALL\" on LU");
    Insert(2083, "Authorisation has been obtained");
    Insert(2084, "Not the pressed button LU");
    Insert(2085, "LU Not found");
    Insert(2086, "TAVRCloud not found");
    Insert(2098, "Not entered key");
    Insert(2099, "Invalid key");
    Insert(2100, "Invalid LU key accessed via TAVRCloud");
    Insert(2101, "&About Idrexan...");
    Insert(2102, "Page clear");
    Insert(2103, "Set pase as current");
    Insert(2205, "Cancel");
    Insert(2206, "Not operation");
    Insert(2207, "Cancel");
    Insert(2208, "Violation data fragmentation - expected fragmrnt number %d, received %d");
    Insert(2209, "Not answers for query general parameters IAP modules");
    Insert(2210, " parameters pages %d");
    Insert(2211, "Not answers for query");
    Insert(2212, "Refresh");
    Insert(2213, "Not answers for query pages status");
    Insert(2214, "Device not support IAP or not reply");
    Insert(2215, "clear pages %d");
    Insert(2217, " BEGINNING");
    Insert(2218, " poges %d");
    Insert(2219, "Clearing");
    Insert(2220, "Not answers for clearings query");
    Insert(2221, "Refresh");
    Insert(2222, "Not answers for descriptors query");
    Insert(2223, " ENDING");
    Insert(2224, "activation pages %d");
    Insert(2226, "Activation");
    Insert(2227, "Not answers for query loader activations");
    Insert(2228, "Not answers for activations query");
    Insert(2229, "Loading");
    Insert(2230, "Error open file ");
    Insert(2231, "Error during size file determination ");
    Insert(2232, "Size files microprograms images not divisible by 32");
    Insert(2233, "load in pages %d files %s");
    Insert(2235, "Error reading file ");
    Insert(2236, "Size data reades less 32 bytes");
    Insert(2237, "f.%d/%d");
    Insert(2238, "Not answers for query writing in pages %d fragments %d");
    Insert(2239, " status pages %d");
    Insert(2240, "Not answers for refreshings query");
    Insert(2241, " descriptors pages %d");
    Insert(2242, "Read");
    Insert(2243, "Not answers for reads query");
    Insert(2244, "Activate");
    Insert(2245, "Distorted message with general parameters IAP modules");
    Insert(2246, "Erroneous message with general parameters IAP modules");
    Insert(2247, "Distorted message with descriptors pages");
    Insert(2248, "Erroneous message with descriptors pages");
    Insert(2249, "Error during pages clearing");
    Insert(2250, "Error during fragments writing");
    Insert(2251, "Error during pages activation");
    Insert(2252, "Error during pages status refreshing");
    Insert(2253, "Missing");
    Insert(2254, "Load");
    Insert(2255, "Menu");
    Insert(2256, "Clear");
    Insert(2257, "Garbage");
    Insert(2258, "Attempt writing in no erased pages memory");
    Insert(2259, "Erroneous microprogram (bad hider CRC)");
    Insert(2260, "Attempt writing in active pages memory");
    Insert(2261, "Pages number is not exists");
    Insert(2262, "Attempt writing without process initialization");
    Insert(2263, "Write is impossible");
    Insert(2264, "Previous query not execute");
    Insert(2265, "Attempt erase active pages memory");
    Insert(2266, "Attempt activate empty pages memory");
    Insert(2267, "Microprogram images(*.b%02X)|*.b%02X||");
    Insert(2268, "Select Microprogram files");
    Insert(2269, "Page is busy");
    Insert(2270, "Active is impossible - other pases is busy");
    Insert(2271, "pag.%d");
    Insert(2272, "Empty");
    Insert(2273, "Status refreshing or job cancel");
    Insert(2274, "Flag activity loaders");
    Insert(2275, "Required loaders hardware");
    Insert(2276, "Required loaders software");
    Insert(2277, "Loaders activation");
    Insert(2278, " pages %d");
    Insert(2279, "Activity flags");
    Insert(2280, "Status or size");
    Insert(2281, "Required hardware");
    Insert(2282, "Required software");
    Insert(2283, "Descriptor");
    Insert(2284, "Button operations for pages %d");
    Insert(2285, "Cancel operations ?");
    Insert(2286, "Page is missing in devices");
    Insert(2287, "Lift unit no answer");
    Insert(2288, "Not lint with device");
    Insert(2289, "In LU busy all links, connection impossible");
    Insert(2290, "Connection");
    Insert(2291, "Error input data IAP service");
    Insert(2292, "Missing FLASH memory (for CM3)");
    Insert(2293, "The prohibition of erasing pages 1 of memory with data (for CM3)");
    Insert(2294, "000 Lift Unit");
    Insert(2295, "002 Voice Converter");
    Insert(2296, "cabin intercom");
    Insert(2297, "pit intercom");
    Insert(2298, "floor intercom");
    Insert(2299, "Firmware does not contain a descriptor, loading this firmware may damage device");
    Insert(2300, "Invalid IFD checksum of firmware descriptor");
    Insert(2301, "Incorrect localization (variant) of firmware, need %d, in file %d");
    Insert(2302, "No response to request of descriptor of device processors");
    Insert(2303, "Firmware for invalid variant of processor, need %d, in file %d");
    Insert(2304, "Firmware for invalid number of processor");
    Insert(2305, "Message with of descriptors of processors of device garbled");
    Insert(2306, "Message with of descriptors of processors of device received with an error");
    Insert(2307, "Page");
    Insert(2308, "Loader");
    Insert(2309, "File length");
    Insert(2310, "Hardware part");
    Insert(2311, "Software part");
    Insert(2312, "Descriptor");
    Insert(2313, "Refresh");
    Insert(2314, "&About Zandorix");
    Insert(2316, "Loading firmware into Lemdar LU ");
    Insert(2317, "Download firmware LU and the additional device - Connection");
    Insert(2318, "Connects method");
    Insert(2319, "by USB ports");
    Insert(2320, "by IP nets");
    Insert(2321, "through TAVRCloud buttons LU");
    Insert(2322, "through TAVRCloud key LU");
    Insert(2323, "Cod device");
    Insert(2324, "Connected");
    Insert(2325, "Connects parameters by USB ports");
    Insert(2326, "USB port");
    Insert(2327, "Connects parameters by IP nets");
    Insert(2328, "Identifier");
    Insert(2329, "IP address");
    Insert(2330, "IP port");
    Insert(2331, "Key");
    Insert(2332, "Invalid device code value (0-254)");
    Insert(2333, "Invalid IP port value (5000-65534)");
    Insert(2334, "Invalid IP address value");
    Insert(2335, "Invalid identifier value (1-16777214)");
    // Not in the original tables: an activation that the unit does not confirm.
    Insert(2336, "Page %d did not become current after activation");
    // Not in the original tables: an image built for another device.
    Insert(2337, "Firmware for another type or model of device, need %d.%d.%d, in file %d.%d.%d");
    Insert(2338, "Not a regular file (a pipe, device or folder): ");
    Insert(2339, "The length in the firmware descriptor (%d) is not the file's length (%d): ");
    Insert(2340, "firmware loaded and activated");
    Insert(2341, "load cancelled");
    Insert(2342, "load failed");
    Insert(2343, "firmware not loaded");
    Insert(2344, "not started");
    Insert(2345, "the device runs this version or a newer one");
    // Not in the original tables: who did not answer the connection, and what to check (the
    // words of the lift-unit configurator's own).
    Insert(2346, "the device on port %s did not answer");
    Insert(2347, "the LU %d (%s, port %d) did not answer: check the address, port and key");
}
