// Command-line helpers of the service tools. Secret options (a key, a password) are taken
// through the core's CSecretArgs::Pick, which overwrites them where the system shows the
// command line.
#pragma once

// The close-link pair with which a tool leaves a unit (SendCloseLinks) is the core's.
#include "v7/CloseLinks.h"

#include "base/AppStart.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <initializer_list>

#include <string>
#include <vector>

class CToolArgs
{
public:
    // " " LANG " " program path, then " " and each further argument; the values of the
    // masked letters are written as "****".
    static std::string StartText(const std::vector<std::string>& args, const std::string& lang, const char* masked);
    // The option letter of an argument ("-x..." in either case), or 0.
    static char Letter(const std::string& arg);
    // The rest of the argument after "-x", read as a number of `range` (CArgRange::Read):
    // the number, or `fallback` when it is none; the first argument refused is kept in
    // `refusal`, and the program refuses to start with it rather than use another number.
    static int Number(const std::string& arg, const CArgRange& range, int fallback, CArgRefusal& refusal);
    // The rest of the argument after "-x" as an address (ReadArgAddress: IPv6, IPv4 held
    // mapped, or a host name resolved once): the address, or `fallback` when it is none;
    // the first argument refused is kept in `refusal`, as Number does.
    static in6_addr Addr(const std::string& arg, const in6_addr& fallback, CArgRefusal& refusal);
};
