// Feeds the files of the import and export page to the configurator, as its handlers read
// them: a run of records (FuzzRecords.h), the kind's bit 0 naming the file its bytes go to
// (clear: the structure file, set: the users file); a file without a record is missing.
// Each file is read whole as its text goes to the server (up to its first zero byte). The
// team is loaded from both files as the team import and load do, and from the structure
// file alone as the console-file load does, with the keys the server does not know yet. A
// loaded team is renamed and sent: the document sent reads back as one team of that name.
// A file that cannot be read or parsed, or that holds no team or several, is refused with
// ErrorXML.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "documents/Cloud.h"
#include "documents/ConfigDomain.h"
#include "MerovaxFuzz.h"
#include "pages/PageRules.h"

#include "fuzz/FuzzRecords.h"
#include "model/Team.h"

namespace {

void ReadWhole(const std::string& path, size_t size)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!f)
        return;
    const std::string text = CMenuFiles::ReadText(f.get(), path);
    if (text.size() > size || text.find('\0') != std::string::npos)
        std::abort();
}

void SendTeam(CCloud& cloud)
{
    if (cloud.TeamCount() != 1)
        return;
    static const DBString name(L"Новая организация");
    const std::string text = CMenuFiles::TeamText(cloud, name);
    CCloud sent;
    sent.XMLLoadStr(text.c_str());
    if (sent.TeamCount() != 1 || sent.Team(0)->m_Name != name)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    merovaxfuzz::Setup();
    static const std::string structFile = tavrfuzz::OwnHome() + "/TAVRDispStruct.xml";
    static const std::string usersFile = tavrfuzz::OwnHome() + "/TAVRDispUsers.xml";
    std::remove(structFile.c_str());
    std::remove(usersFile.c_str());
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        if (!tavrfuzz::WriteInput(kind & 1 ? usersFile : structFile, bytes, n))
            std::abort();
    });
    try
    {
        ReadWhole(structFile, size);
        ReadWhole(usersFile, size);
    }
    catch (const ErrorXML&)
    {
        std::abort();
    }
    try
    {
        CCloud cloud;
        CMenuFiles::LoadTeam(cloud, structFile, usersFile);
        SendTeam(cloud);
    }
    catch (const ErrorXML&)
    {
    }
    try
    {
        CCloud cloud;
        CMenuFiles::LoadTeam(cloud, structFile, std::string());
        if (cloud.TeamCount() == 1)
        {
            static const TAVRDomain::CDomainCFG none;
            (void)CMenuFiles::NewKeys(cloud, none);
            SendTeam(cloud);
        }
    }
    catch (const ErrorXML&)
    {
    }
    return 0;
}
