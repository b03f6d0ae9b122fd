// Feeds a console's team structure file, as the key import and the team import read it,
// to the configurator: the team is loaded, its keys collected and added to a settings
// document the way the key import adds them. A file that does not parse, or that holds no
// team or several, is refused with ErrorXML.
#include <ctime>
#include <map>

#include "documents/Cloud.h"
#include "documents/ConfigDomain.h"
#include "MerovaxFuzz.h"
#include "pages/PageRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    static const std::string path = tavrfuzz::OwnHome() + "/TAVRDispStruct.xml";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    CCloud cloud;
    try
    {
        cloud.XMLLoadDispStructFile(path.c_str());
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    if (cloud.TeamCount() != 1)
        return 0;
    std::map<CKeySys, int> keys;
    cloud.GetKeys(keys);
    TAVRDomain::CDomainCFG doc;
    doc.XMLLoadStr("<TAVRDOMAIN/>");
    std::tm local{};
    local.tm_year = 126;
    local.tm_mday = 1;
    const CKeyImport::Result r = CKeyImport::Add(doc, keys, CKeyImport::Prefix(local));
    if (r.count < 0 || static_cast<size_t>(r.count) > keys.size())
        std::abort();
    return 0;
}
