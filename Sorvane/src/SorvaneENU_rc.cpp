// English texts of the memory image tool.
#include "SorvaneRes.h"

#include "text/StringTable.h"

namespace {
void Insert(int id, const char* text) { InsertStringENU(id, text); }
}  // namespace

void SorvaneENU_rc()
{
    Insert(3101, "&About Sorvix...");
    Insert(3102, "Not defined parameter -s<LU_slot_numbers>");
    Insert(3103, "Unloading NVRAM from lift units to binary file");
    Insert(3104, "Loading NVRAM to lift units from binary file");
    Insert(3105, "Unloading NVRAM from line controller to binary file");
    Insert(3106, "Loading NVRAM to line controller from binary file");
    Insert(3107, "Reading parametrs...");
    Insert(3108, "Device not support read/write NVRAM or not reply ");
    Insert(3109, "Not answer for query words 0");
    Insert(3110, "Not answer for query words 8");
    Insert(3111, "Device does not reply or is not a line controller");
    Insert(3112, "Unloading...");
    Insert(3113, "Error open file ");
    Insert(3114, "%d - unloading NVRAM to file %s");
    Insert(3115, "%d:%d:%d:%d - unloading NVRAM to file %s");
    Insert(3116, " BEGINNING");
    Insert(3117, "Unloading %d/%d");
    Insert(3118, "Not answer for query words %d");
    Insert(3119, "Error writting to file ");
    Insert(3120, "%d:%d:%d - unloading NVRAM to file %s");
    Insert(3121, " ENDING");
    Insert(3122, "Loading...");
    Insert(3123, "Error during size file determination ");
    Insert(3124, "Error reading file ");
    Insert(3125, "Differing microprogram versions in file and in device, load ?");
    Insert(3126, "Image NVRAM in file not activated, load ?");
    Insert(3127, "%d - loading NVRAM from file  %s");
    Insert(3128, "%d:%d:%d:%d - loading NVRAM from file %s");
    Insert(3129, "Loading %d/%d");
    Insert(3130, "Not answer for write byte %d");
    Insert(3131, "Loading 17");
    Insert(3132, "Not answer for write byte 17");
    Insert(3133, "%d:%d:%d - loading NVRAM from file %s");
    Insert(3134, " CANCEL");
    Insert(3135, "Unload NVRAM to file");
    Insert(3136, "Load NVRAM from file");
    Insert(3137, "Device NVRAM is not activated, unload ?");
    Insert(3138, "Images");
    Insert(3139, "File selection for unload NVRAM");
    Insert(3140, "Cancel");
    Insert(3141, "File selection for load NVRAM");
    Insert(3142, "The current MAC address of %s does not match the MAC address %s of the uploaded file, keep current MAC address ?");
    Insert(3143, "Unload NVRAM in file");
    Insert(3144, "Load NVRAM from file");
    Insert(3145, "&About Sorvane");
    Insert(3147, "Sorvane");
    Insert(3148, "In LU busy all links, connection impossible");
    Insert(3149, "Not lint with device");
    Insert(3150, "The file %s is %d bytes long, the device memory is %d bytes; the file was not loaded");
}
