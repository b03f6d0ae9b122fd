// Starting the service programs, the dispatcher monitor and the camera command for one lift.
//
// A program is started by its bare name, found through PATH, with an argument list that
// no command interpreter reads: no character of a lift address or a floor name can change
// what runs. Only the camera command, which the administrator writes for the interpreter,
// goes through it (CCameraCmd). A detached thread waits for the program and discards its
// exit status; the console keeps no handle on it.
//
// Secrets never go on a command line, where every local user can read them in the process
// list: the unit's system key travels in the started program's environment as
// TAVR_UNIT_KEY (32 upper-case hexadecimal digits) instead of the "-k" option, and the
// program reads it from there. The console's own TAVR_UNIT_KEY and TAVR_PASSWORD are never
// passed on to a program that is not meant to get them.
#pragma once

#include "base/ToolStart.h"

#include <string>
#include <utility>
#include <vector>

class CLift;

// Environment variables through which started programs receive secrets.
inline constexpr const char* s_EnvUnitKey = CToolStart::s_EnvUnitKey;
inline constexpr const char* s_EnvPassword = CToolStart::s_EnvPassword;

// One program start (the bare program name, the arguments after it, the variables added to
// the console's environment) and the lift it serves through the utility relay.
struct CLaunchCmd : CToolCmd
{
    // The lift identifier the program names in its requests to the utility relay; 0 when
    // the program does not work through the relay.
    int relayLift = 0;
};

// The console's values that the command lines carry, read when a command is chosen.
struct CLaunchConsole
{
    bool english = false;    // "enu" right after the program name
    int relayPort = 0;
    std::string serverAddr;  // IPv6 text
    int unitPort = 0;
    int busUnitPort = 0;
    int typServer = 0;       // 0 none, 1 Disp, 2 Cloud, 3 Domain, 4 Server
    std::string cloudHost;
    bool multiLine = false;
    std::string structFile;

    // From the installed hosts and the string tables' language.
    static CLaunchConsole FromHost();
};

// The lift's values that the command lines carry.
struct CLaunchLift
{
    int idDB = 0;
    int node = 0;             // unit node of the lift's V7 identifier
    std::string key;          // 32 upper-case hex digits; 32 zeros without a key
    std::string address;      // street, house and lift names joined by commas (UTF-8)
    int levelsUnder = 0;
    std::string floorNames;
    std::string idText;
    unsigned rights = 0;      // bit k: the user holds right k on the lift
    bool batteryRight = false;  // the user may start a battery test (right 15)
    int subnet = 0, routingNode = 0, slot = 0, unitAddr = 0;

    bool HasKey() const;
    static CLaunchLift From(const CLift& lift);
};

// Command lines of the service programs and of the monitor, one per lift operation.
class CLaunchArgs
{
public:
    static CLaunchCmd NVRAM(const CLaunchLift& l, const CLaunchConsole& c);    // Sorvane
    static CLaunchCmd Term(const CLaunchLift& l, const CLaunchConsole& c);     // Pellick
    static CLaunchCmd Dovrin(const CLaunchLift& l, const CLaunchConsole& c);   // Vassen
    static CLaunchCmd Wrenlo(const CLaunchLift& l, const CLaunchConsole& c);   // Wrenlo
    static CLaunchCmd Battery(const CLaunchLift& l, const CLaunchConsole& c);  // Ambrel
    static CLaunchCmd Tessaral(const CLaunchLift& l, const CLaunchConsole& c); // Tessarine
    static CLaunchCmd Idrexan(const CLaunchLift& l, const CLaunchConsole& c);  // Idrellan
    // The tools of one terminal device of the unit, started from its terminal list: the
    // programmer (Idrellan -d<device>) and the battery test over the unit's V7 link (Ambrel
    // -e -h -g -t<device>, no cloud options).
    static CLaunchCmd TermIdrexan(const CLaunchLift& l, const CLaunchConsole& c, int device);
    static CLaunchCmd TermBattery(const CLaunchLift& l, const CLaunchConsole& c, int device);
    // Idrellan when the unit port, the node and the key are all set, else Idrell.
    static CLaunchCmd ProgIAP(const CLaunchLift& l, const CLaunchConsole& c);
    // Kordale: direct unit link (form 'A'), the server's bus port ('B') or through the
    // console's relay ('C'), then the common tail.
    static CLaunchCmd Monitor(const CLaunchLift& l, const CLaunchConsole& c);
    static char MonitorForm(const CLaunchLift& l, const CLaunchConsole& c);
};

// The camera command of a lift: a command line the administrator stored with the lift, run
// through the system's command interpreter (/bin/sh), so that pipes, "&" and variables work
// as the administrator wrote them. Every placeholder "%1" (a percent sign and the digit 1 not
// followed by a further digit) becomes the lift's address as one quoted word that the
// interpreter takes literally, whatever the address holds (quotes, backslashes, "$(...)",
// back-quotes, line breaks): in single quotes, closing and reopening the administrator's own
// quotes around it. The inserted address is never scanned again.
class CCameraCmd
{
public:
    enum typResult : int
    {
        resOk = 0,
        // A quote of the line is not closed (the interpreter would refuse the line).
        resUnclosed = 1,
        // A placeholder stands where a quoted word cannot keep the address literal: after a
        // backslash, or after a construct whose quoting this reading does not follow
        // ("$(", "${", "$'", a back-quote or a here-document).
        resUnsafe = 2,
    };

    // The command line with the placeholders replaced; out is empty unless the result is resOk.
    static typResult Expand(const std::string& line, const std::string& address, std::string& out);
    // One word in single quotes for the interpreter (each ' written as '\'').
    static std::string Quote(const std::string& text);
    // The interpreter's argument list that runs the line.
    static CLaunchCmd Shell(const std::string& line);
};

// Starting programs.
class CLaunch
{
public:
    // Starts the program without waiting for it; a detached thread reaps it. Returns 0, or
    // the system error number when it could not be started (nothing is then running).
    static int Spawn(const CLaunchCmd& cmd);
    // Spawn; on failure the operator is told in a message box, and the error log gets the
    // same text. Records the relay lift of a started program. True when it started.
    static bool Start(const CLaunchCmd& cmd);
    // The message for a program that could not be started.
    static std::string FailureText(const std::string& program, int error);

    // A program talking through the utility relay was started for the lift.
    static bool IsToolLift(int liftId);
    // Forgets the recorded lifts (tests).
    static void ClearToolLifts();
};

// The lift operations that start programs. Each reads the console and the lift now, starts
// and returns; a program that cannot be found is reported to the operator.
class CLiftTools
{
public:
    static int LoadNVRAM(CLift& lift);
    static int LoadTerm(CLift& lift);
    static int LoadDovrin(CLift& lift);
    static int LoadWrenlo(CLift& lift);
    static int LoadBattery(CLift& lift);
    static int LoadTessaral(CLift& lift);
    static int LoadIdrexan(CLift& lift);
    static int LoadProgIAP(CLift& lift);
    // Nothing to start for these two.
    static int LoadLoud(CLift&) { return 0; }
    static int LoadLumbrel(CLift&) { return 0; }
    // Runs the lift's camera command through the interpreter; nothing for an empty one, a
    // box for one that cannot run safely.
    static void LoadCam(CLift& lift);
    // Starts the dispatcher monitor for the lift.
    static int ViewDinamic(CLift& lift);
};
