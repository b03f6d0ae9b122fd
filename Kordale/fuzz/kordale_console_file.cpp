// Feeds outside bytes to the monitor's reader of the console's structure file (its -w
// option): the file is loaded into the monitor's model, and every lift of its first team is
// looked up by its V7 node, its console code and its bus address as a launch looks it up,
// and its terminal devices and outputs are copied into a displayed lift. A file that does
// not parse is refused with ErrorXML; a lift is always found by its own keys.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ConsoleCloud.h"
#include "KordaleApp.h"
#include "TabLift.h"

#include "base/ErrorXML.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzStart.h"
#include "model/Lift.h"
#include "model/Team.h"

// The monitor's library refers to its application object; none is ever made here.
wxIMPLEMENT_APP_NO_MAIN(KordaleApp);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavrfuzz::StartReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = tavrfuzz::OwnHome() + "/struct.xml";
    if (!tavrfuzz::WriteInput(path, data, size))
        std::abort();
    CCloud cloud(nullptr);
    try
    {
        cloud.XMLLoadZandorFile(path);
    }
    catch (const ErrorXML&)
    {
        return 0;
    }
    if (cloud.m_Child.empty())
        return 0;
    for (TAVRCloud::CNodeTreeB* room : cloud.m_Child.front()->m_Child)
        for (TAVRCloud::CNodeTreeB* street : room->m_Child)
            for (TAVRCloud::CNodeTreeB* house : street->m_Child)
                for (TAVRCloud::CNodeTreeB* node : house->m_Child)
                {
                    const auto& lift = dynamic_cast<const TAVRCloud::CLiftB&>(*node);
                    const TAVRCloud::CLiftB* found[] = {
                        cloud.FindLiftIdent(lift.m_Ident.GetNode()),
                        cloud.FindLiftCod(lift.m_IdDB),
                        lift.m_Ident.GetNode() == 0 && lift.m_Ident.GetDev() == 0
                            ? cloud.FindLiftOb(lift.m_SubNet, lift.m_UM, lift.m_Slot, lift.m_Addr)
                            : &lift,
                    };
                    for (const TAVRCloud::CLiftB* f : found)
                    {
                        if (f == nullptr)
                            std::abort();
                        CLift shown;
                        CopyConsoleLift(*f, shown);
                        if (shown.Terminals.size() != f->TabDev().size())
                            std::abort();
                    }
                }
    return 0;
}
