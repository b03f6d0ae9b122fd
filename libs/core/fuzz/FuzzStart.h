// What a target of the readers of documents and files sets up once per process: XML
// messages kept quiet, the installation's keys in the process's own HOME (readers that
// need them would refuse their input otherwise) and the library's string tables (the
// readers' error texts come from them).
#pragma once

#include "base/AppStart.h"
#include "fuzz/FuzzKeys.h"
#include "fuzz/FuzzXml.h"

namespace tavrfuzz {

inline void StartReaders()
{
    QuietXml();
    OwnKeys();
    CAppStart::FillLibTables();
}

}  // namespace tavrfuzz
