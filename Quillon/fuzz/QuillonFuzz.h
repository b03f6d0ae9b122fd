// What the report program's fuzz targets share: the program's core without windows (its
// posts to the window side dropped), quiet XML messages, the installation's keys and the
// string tables, in a HOME of the process's own, set up once. The logs are never opened,
// so nothing is written or shown.
#pragma once

#include "core/QuillonCore.h"
#include "QuillonStrings.h"

#include "fuzz/FuzzHome.h"
#include "fuzz/FuzzStart.h"
#include "text/StringTable.h"

namespace quillonfuzz {

class FuzzCore : public QuillonCore
{
public:
    void PostClrConnect() override {}
    void PostInfoMsg(const DBString&, bool, int) override {}
};

inline FuzzCore& Setup()
{
    static FuzzCore* core = [] {
        tavrfuzz::OwnHome();
        tavrfuzz::StartReaders();
        Quillon_rc();
        QuillonENU_rc();
        QuillonMore_rc();
        QuillonMoreENU_rc();
        g_StringENU = true;
        // Lives as long as the process: the session's threads end with it.
        return new FuzzCore();
    }();
    return *core;
}

}  // namespace quillonfuzz
