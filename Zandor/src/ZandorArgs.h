// The console's command line: options of a dash, a letter (or two) and a value glued to
// it, and the words "enu", "log" and "group". Kept apart from the application object so
// that the rules can be read and tested without a window.
#pragma once

#include "text/DBString.h"

#include <string>

// The host of the cloud server used for TAVRCloud entries unless "-c" names another.
// A build may give its own.
#ifndef ZANDOR_CLOUD_HOST
#define ZANDOR_CLOUD_HOST "cloud.tavr.local"
#endif

class CZandorArgs
{
public:
    DBString Password;     // -w
    DBString User;         // -u
    DBString Connection;   // -r (also -rc..., -rs...)
    DBString Profile;      // -f
    bool PasswordGiven = false;
    std::string CloudHost = ZANDOR_CLOUD_HOST;  // -c
    bool IsQuiet = false;            // -q
    bool AutoFocusWarn = false;      // -af
    bool NoSetMode = false;          // -s
    bool EnableProfileEdit = false;  // -p
    bool DirectGgs = false;          // -g
    bool ShowNewErrTree = false;     // -n
    bool MultiLineMonitor = false;   // -e
    bool TestGroup = false;          // group
    bool English = false;            // enu
    bool AllLog = false;             // log

    // The environment variable that hands the console its password (a launcher, a restart):
    // a password never goes on a command line, where every user of the machine can read it.
    static constexpr const char* s_PasswordEnv = "ZANDOR_PASSWORD";

    // Back to the state before any argument was read.
    void Clear() { *this = CZandorArgs(); }

    // Reads the arguments from the second on; each is tested against the rules in their
    // order and the first that matches decides; an argument that matches none is ignored.
    // A later occurrence of an option overrides an earlier one. The four texts lose the
    // double quotes a restart puts around them. A password in the environment variable
    // s_PasswordEnv counts as given unless "-w" gives one; the variable is removed either
    // way, so that programs the console starts do not inherit it.
    void Parse(int argc, const char* const* argv);

    // The tail of the start line: " " + LANG + " " + the program path, then " " + each
    // further argument; of a password option only "-w" is written.
    static std::string StartText(const std::string& lang, int argc, const char* const* argv);

private:
    void ParseOne(const char* arg);
};
