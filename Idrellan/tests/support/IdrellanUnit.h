// The stand-in lift unit the programmer's window tests start it against: node 4321 with the
// given key, identifying itself as version 1.2.2 of kind 1, with an image of version 1.2.2
// on page 1 and page 2 empty.
#pragma once

#include "LiftUnit.h"
#include "testsupport/FirmwareImage.h"

#include <memory>
#include <mutex>

namespace idrellantest {

inline std::unique_ptr<CLiftUnit> StartUnit(const char* key)
{
    CLiftUnitOptions o;
    o.node = 4321;
    o.restartMs = 100;
    o.key.Set(DBString(key).c_str());
    auto unit = std::make_unique<CLiftUnit>(o);
    tooltest::ImageSpec old;
    old.version[3] = 2;
    {
        std::lock_guard lk(unit->Iap().m_Mutex);
        unit->Iap().Install(1, tooltest::MakeImage(old), true);
        unit->Iap().m_NumProc = 1;
        unit->Iap().m_TypProc = 2;
    }
    CUnitMemory::Identity id;
    id.version[0] = 1;
    id.version[1] = 2;
    id.version[2] = 2;
    id.kind = 1;
    unit->Memory().SetIdentity(id);
    unit->Start();
    return unit;
}

}  // namespace idrellantest
