// The configurator's settings file (config.ini in the installation's settings folder): the
// cloud service's host and the guest account's login, and the connection remembered from the
// last run. The file may be written by hand, so every value is checked as it is read: a
// value the dialog's field could not hold as it stands (a number out of its range, a text
// that is no number or no address) is not wrapped or clamped into another one; it takes its
// default and is kept as a problem (its line, key and value) for the program to tell, as is
// a line that cannot be read at all. The toolkit's own complaints never reach the user.
#pragma once

#include <netinet/in.h>

#include "text/DBString.h"

#include <string>
#include <vector>

#include <wx/string.h>

namespace quenby {

// One value of the file that was not taken, or one line that could not be read.
struct ConfigProblem
{
    enum typProblem
    {
        Range,    // a number out of its range, or no number
        Address,  // no IP address
        Line,     // a line that is neither a group, a key with its value nor a comment
        File,     // something in the file's place that is no file to read (`error` says why)
    };
    typProblem kind = Range;
    int line = 0;       // from 1; 0 when the file's line was not found
    std::string key;    // as written in the file ("Port"); empty for a line
    std::string value;  // as written; empty for a line (it may hold a key text)
    long min = 0, max = 0;
    int error = 0;      // File: the opener's error (file/ReadFile.h)
};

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
    std::vector<ConfigProblem> problems;  // in the order of the file's lines
};

// Reads the file (a missing file gives the defaults).
ConfigFile ReadConfigFile(const wxString& path);

// One problem in the program's language: "line 4: Port=999999 - allowed values 0...65535".
wxString ConfigProblemText(const ConfigProblem& problem);
// The whole report of a file's problems, for a box; empty when there are none.
wxString ConfigProblemsText(const wxString& path, const std::vector<ConfigProblem>& problems);

}  // namespace quenby
