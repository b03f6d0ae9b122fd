// What the configurator's fuzz targets share: quiet XML messages, the installation's keys
// and the string tables in a HOME of the process's own, set up once. No error log is
// installed, so nothing is written or shown.
#pragma once

#include "strings/DrvRes.h"
#include "strings/LURes.h"
#include "strings/MerovaxRes.h"

#include "base/ErrorXML.h"
#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzStart.h"
#include "text/StringTable.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace merovaxfuzz {

inline void Setup()
{
    static const bool done = [] {
        tavrfuzz::StartReaders();
        Merovax_rc();
        MerovaxENU_rc();
        MerovaxExtra_rc();
        MerovaxDrv_rc();
        MerovaxLU_rc();
        g_StringENU = true;
        return true;
    }();
    (void)done;
}

inline std::string Text(const uint8_t* data, size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A settings document as the configurator takes it from the server: a text that does not
// parse is refused with ErrorXML; a loaded document (of its own root) is written out, read
// back, and written again to the same text.
template <class Doc>
void RoundTrip(const std::string& text)
{
    Doc doc;
    try
    {
        doc.XMLLoadStr(text.c_str());
    }
    catch (const ErrorXML&)
    {
        return;
    }
    std::string saved;
    try
    {
        doc.XMLSaveStr(saved);
    }
    catch (const ErrorXML&)
    {
        // A document of another root is not written.
        return;
    }
    Doc again;
    again.XMLLoadStr(saved.c_str());
    std::string twice;
    again.XMLSaveStr(twice);
    if (twice != saved)
        std::abort();
}

// A unit list as the configurator takes it from the server; ErrorXML (or false) for a text
// that does not parse.
template <class List>
void LoadList(const uint8_t* data, size_t size)
{
    Setup();
    List list;
    try
    {
        list.XMLLoadUnit(Text(data, size));
    }
    catch (const ErrorXML&)
    {
    }
}

}  // namespace merovaxfuzz
