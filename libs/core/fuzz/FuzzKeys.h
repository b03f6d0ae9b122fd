// An installation file of fixed values in the fuzzing process's own HOME, for readers that
// need the installation's keys (dump cipher, cloud coding, guest account) and would refuse
// their input for want of them. Written once per process; the system file is never read.
#pragma once

#include "base/InstallKeys.h"
#include "fuzz/FuzzHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tavrfuzz {

inline void OwnKeys()
{
    static const bool made = [] {
        const std::string& home = OwnHome();
        CInstallKeys::SetSystemFile(home + "/no-system-keys/TAVRKeys.xml");
        struct Def
        {
            const char* name;
            int len;
        };
        static const Def defs[] = {
            {CInstallKeys::s_DispMask, 16}, {CInstallKeys::s_KeyNet, 16},   {CInstallKeys::s_ForKeySYS, 16},
            {CInstallKeys::s_DefaultKey, 16}, {CInstallKeys::s_CloudKey, 16}, {CInstallKeys::s_KeyPro, 16},
            {CInstallKeys::s_V7Table, 256}, {CInstallKeys::s_V7Init, 1},     {CInstallKeys::s_V7Chain, 16},
            {CInstallKeys::s_DumpKey, 32},  {CInstallKeys::s_DumpIV, 16},    {CInstallKeys::s_GuestKey, 16},
        };
        std::string xml = "<?xml version=\"1.0\"?>\n<TAVRKeys";
        for (const Def& d : defs)
        {
            xml += std::string(" ") + d.name + "=\"";
            for (int i = 0; i < d.len; ++i)
            {
                char b[3];
                std::snprintf(b, sizeof b, "%02X", (i * 167 + d.len * 7 + d.name[0]) & 0xFF);
                xml += b;
            }
            xml += "\"";
        }
        xml += "/>\n";
        const std::string path = home + CInstallKeys::s_FileTail;
        if (!WriteInput(path, reinterpret_cast<const uint8_t*>(xml.data()), xml.size()))
            std::abort();
        return true;
    }();
    (void)made;
}

}  // namespace tavrfuzz
