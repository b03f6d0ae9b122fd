/*
 * Holds the one registered host in a file-wide pointer that Install, Withdraw and Installed share,
 * and builds folder and cache file names under the TAVR home.
 */
#include "QuillonHost.h"

#include "QuillonUtil.h"

#include <cwchar>

namespace {
QuillonHost* s_Host = nullptr;
}

void QuillonHost::Install(QuillonHost* host)
{
    s_Host = host;
}

void QuillonHost::Withdraw(QuillonHost* host)
{
    // A host that is no longer the registered one leaves the current registration alone.
    if (s_Host == host)
        s_Host = nullptr;
}

QuillonHost* QuillonHost::Installed()
{
    return s_Host;
}

std::string QuillonHost::HomePath(int kind)
{
    const std::string base = GetTAVRHomePath().generic_string() + "/";
    switch (kind) {
    case pathLogs: return base + "logs/Quillon/";
    case pathEtc: return base + "etc/";
    case pathConsoleEtc: return base + "etc/Zandor/";
    case pathWav: return base + "etc/Quillon/WAV/";
    default: return base;
    }
}

std::string QuillonHost::StructPath(const DBString& name)
{
    DBString s = name;
    // The search also matches the terminating zero, so a zero character inside the name becomes
    // "_" too; "a/b.c" gives "a_b_c.XML".
    for (wchar_t& c : s)
        if (std::wcschr(L"\\/.*:?\u00AB<>|\"'", c) != nullptr)
            c = L'_';
    return HomePath(pathConsoleEtc) + s.ToStr() + ".XML";
}
