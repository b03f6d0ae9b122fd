// The address texts of the application object, apart from it: the pages' rules use them
// without a running application.
#include "shell/MerovaxApp.h"

#include "documents/ConfigDomain.h"

#include <arpa/inet.h>

bool CAppHost::isIPv4(const in6_addr& addr)
{
    return TAVRDomain::CPermissibleIP::IsMapped(addr);
}

std::string CAppHost::ToStr(const in6_addr& addr)
{
    // Zero-filled, so the result is an empty string if inet_ntop fails.
    char text[256] = {};
    // A mapped address (::ffff:a.b.c.d) keeps its IPv4 part in the last four bytes, hence the
    // offset 12.
    if (isIPv4(addr))
        ::inet_ntop(AF_INET, addr.s6_addr + 12, text, sizeof(text));
    else
        ::inet_ntop(AF_INET6, &addr, text, sizeof(text));
    return text;
}

wxString CAppHost::ToStr(int ip, int port)
{
    const auto u = static_cast<unsigned>(ip);
    return wxString::Format("%d.%d.%d.%d:%u ", u & 255, u >> 8 & 255, u >> 16 & 255, u >> 24 & 255,
                            static_cast<unsigned>(port));
}

wxString CAppHost::ToStr(int n, int ip, int port)
{
    const auto u = static_cast<unsigned>(ip);
    // n counts from zero but shows from one: 0 prints as " 1:".
    return wxString::Format(" %d:%d.%d.%d.%d:%u ", n + 1, u & 255, u >> 8 & 255, u >> 16 & 255, u >> 24 & 255,
                            static_cast<unsigned>(port));
}
