// Loads arbitrary bytes as a structure document and exercises what a program does next:
// build the lift lists, walk users and groups, serialise, and load the result again.

#include "base/ErrorXML.h"
#include "model/Profiles.h"
#include "model/Root.h"
#include "model/Team.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class FuzzCloud : public TAVRCloud::CCloudB
{
public:
    ~FuzzCloud() override { Clear(); }
    void PutLog(const wchar_t*, bool) override {}
    void PutLogErr(const wchar_t*, int, bool) override {}
};

void Walk(FuzzCloud& cloud)
{
    for (size_t t = 0; t < cloud.TeamCount(); ++t)
    {
        TAVRCloud::CTeamB* team = cloud.Team(t);
        team->SetStruct();
        team->IsExistNoGrp();
        for (size_t u = 0; u < team->m_TabUser.Count(); ++u)
        {
            TAVRCloud::CUserTeam* user = team->m_TabUser.User(u);
            user->PathName();
            user->ExistAccess(TAVRCloud::RootA::AccessRead, 1);
            user->FindProfil(L"x");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    FuzzCloud cloud;
    try
    {
        cloud.XMLLoadStr(text.c_str());
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    Walk(cloud);
    std::string out;
    cloud.XMLStr(out);
    cloud.Clear();
    try
    {
        cloud.XMLLoadStr(out.c_str());
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    Walk(cloud);
    return 0;
}
