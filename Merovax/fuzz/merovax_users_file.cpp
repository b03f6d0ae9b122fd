// Feeds a console's users file, as the team import reads it, to the configurator: the
// team's users, user groups and profiles are loaded into the one team of a small structure
// file loaded first. A file that does not parse is refused with ErrorXML.
#include "documents/Cloud.h"
#include "MerovaxFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    static const std::string structure = [] {
        static const char team[] =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<PULT Name=\"Imported Team\" TimeDriv=\"120\" Language=\"14\" IdDB=\"10\">"
            "<DISP Name=\"Room A\" IdDB=\"100\"><STREET Name=\"Main\" IdDB=\"200\"><HOME Name=\"5\" IdDB=\"300\">"
            "<LIFT Name=\"A\" ID=\"17\" GUID=\"00000001000000000000000000000001\" Ident=\"1234\""
            " Key=\"00112233445566778899AABBCCDDEEFF\" IdDB=\"400\"/>"
            "</HOME></STREET></DISP></PULT>";
        const std::string p = tavrfuzz::OwnHome() + "/TAVRDispStruct.xml";
        if (!tavrfuzz::WriteInput(p, reinterpret_cast<const uint8_t*>(team), sizeof team - 1))
            std::abort();
        return p;
    }();
    static const std::string path = tavrfuzz::OwnHome() + "/TAVRDispUsers.xml";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    CCloud cloud;
    cloud.XMLLoadDispStructFile(structure.c_str());
    if (cloud.TeamCount() != 1)
        std::abort();
    try
    {
        cloud.XMLLoadDispUserFile(path.c_str());
    }
    catch (const ErrorXML&)
    {
    }
    return 0;
}
