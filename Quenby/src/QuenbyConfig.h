// The configurator's settings file (config.ini in the installation's settings folder): the
// cloud service's host and the guest account's login, and the connection remembered from the
// last run. The file may be written by hand, so every value is read as the file gives it and
// a missing one takes its default; what the file's reader finds wrong in it (a line it cannot
// read) is collected for the program's log and never reaches the user as a box.
#pragma once

#include <netinet/in.h>

#include "text/DBString.h"

#include <string>
#include <vector>

#include <wx/string.h>

namespace quenby {

struct ConfigFile
{
    std::string cloudHost = "tavrcloud";
    wxString guestLogin = "Guest";
    long kind = 0;  // the page of the connection dialog
    in6_addr ipAddress{};
    int ipPort = 46000;
    unsigned int ipIdent = 0;
    DBString ipKey;  // never written; one found in clear (written by hand) is still taken
    int ipCode = 32;
    unsigned int buttonsIdent = 0;
    int buttonsCode = 32;
    unsigned int keyIdent = 0;
    DBString cloudKey;
    int keyCode = 32;
    std::vector<std::string> complaints;
};

// Reads the file (a missing file gives the defaults).
ConfigFile ReadConfigFile(const wxString& path);

}  // namespace quenby
