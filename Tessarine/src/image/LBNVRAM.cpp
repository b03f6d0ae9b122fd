#include "image/LBNVRAM.h"

#include "strings/TessarineRes.h"

#include "base/BaseLog.h"
#include "base/FileSave.h"
#include "text/StringTable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool CLBNVRAM::IsKnovDescr(unsigned unitKind, bool cm3OrV7) const
{
    // Tying the area to the unit's kind alone would wait for bytes never asked for: a V7
    // unit of kind 1 has its descriptors read at 384, a unit of kind 2 that is neither CM3
    // nor V7 at 256.
    if (unitKind == 0)
        return false;
    return cm3OrV7 ? AllKnown(384, 479) : AllKnown(256, 351);
}

bool CLBNVRAM::Save(const std::string& path, DBString& error) const
{
    // Whole or not at all: an older image of that name stays on any failure.
    const int code = CAtomicFile::WriteWhole(path, std::string_view(reinterpret_cast<const char*>(Data()), s_Size),
                                             CAtomicFile::modePrivate);
    if (code != 0)
    {
        error = SaveFailureText(path, code, IDS_ERR_OUTPUT_FILE);
        return false;
    }
    return true;
}
