// Feeds the server's three structure files to the loader's device containers, as the
// discovery reads them: a run of records (FuzzRecords.h), the kind (modulo 3) naming the
// file its bytes go to: 0 the bus structure (ConfigDrv.xml), 1 the bus-network unit list
// (UnitZevr.xml), 2 the V7 unit list (Unit.xml); a file without a record is missing. The
// bus structure that does not parse is refused with ErrorXML; every slot and bus device
// then has its parameter object, and every V7 unit is one the loader can reach. Nothing is
// sent: the links never start. The containers are emptied after every run.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DeviceContainers.h"
#include "OvrellCore.h"

#include "base/ErrorXML.h"
#include "bus/Slot.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzStart.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tavrfuzz::StartReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static COvrellCore core;
    static const std::string dir = tavrfuzz::OwnHome() + "/";
    static const std::string files[3] = {dir + "ConfigDrv.xml", dir + "UnitZevr.xml", dir + "Unit.xml"};
    for (const std::string& f : files)
        std::remove(f.c_str());
    tavrfuzz::ForEachRecord(data, size, [&](int kind, const uint8_t* bytes, size_t n) {
        if (!tavrfuzz::WriteInput(files[kind % 3], bytes, n))
            std::abort();
    });
    try
    {
        core.devV5.XMLLoadCfgDrv(files[0]);
        core.devV5.XMLLoadUnitZevr(files[1]);
        for (const auto& unit : DeviceV7Container::ReadUnits(files[2]))
            if (unit->ident.GetNode() > 9000000 || !unit->terms.empty())
                std::abort();
        core.devV5.m_TabPult.ReOrder();
        core.devV5.ForEachSlot([](CSlot* s) {
            if (SlotParam(s) == nullptr)
                std::abort();
            for (auto& d : s->m_TabDev)
                if (DevParam(d.get()) == nullptr || DevParam(d.get())->dev != d.get())
                    std::abort();
        });
    }
    catch (const ErrorXML&)
    {
    }
    core.Shutdown();
    return 0;
}
