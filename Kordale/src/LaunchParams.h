// The lift a launch of the monitor names, and the options it is read from.
#pragma once

#include "base/AppStart.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <string>

// Every launch parameter with its default. The lift table copies them into every lift
// it creates; the shared block carries all but KeyPhrase, RowMode and CloudPort.
struct KordaleParams
{
    int SubNet = -1;
    int UM = 0;
    int Slot = -1;
    int Addr = 0;
    int CodLift = 0;
    int PortDisp = 0;
    in6_addr AddrDisp{};
    int Ident = 0;
    in6_addr AddrV7{};
    int PortV7 = 0;
    DBString Key;        // 32 hexadecimal digits or a phrase
    DBString KeyPhrase;  // makes Key when Key is empty
    DBString NameLift;
    DBString TextLift;
    DBString Floors;
    std::string CloudHost;
    bool Cloud = false;
    int Mask = 16777215;  // right k in bit k
    int CloudPort = 4997;
    int Bottom = 0;
    std::string StructFile;
    bool RowMode = false;

    // Text capacities of the shared block, terminator excluded: longer values are cut.
    static constexpr size_t KeyChars = 32;
    static constexpr size_t CloudHostBytes = 64;
    static constexpr size_t NameChars = 128;
    static constexpr size_t TextChars = 16;
    static constexpr size_t FloorsChars = 401;
    static constexpr size_t StructFileBytes = 255;

    // Cuts every text to its capacity and brings the numbers the layout and the bus
    // address use into their ranges (a value outside becomes its default).
    void Bound();
};

// The deployment's cloud host, used when -c is not given.
extern const char* const g_DefaultCloudHost;
// The environment variables a starter hands the unit key and its pass phrase in.
extern const char* const g_EnvKeyPhrase;


// Reads the options of the command line into `params` (the letters of the monitor, case
// free, values glued to them; numbers as decimal, addresses IPv4 or IPv6, texts UTF-8).
// The key and the phrase come from the environment first (TAVR_UNIT_KEY,
// TAVR_UNIT_PHRASE), else from -k and -p, which are then wiped from the process's
// command line. Texts are cut to their block fields. Returns the first number option whose
// value is not a number of its field (empty when there is none): the launch is refused
// with it, and that value is never used, wrapped or replaced.
CArgRefusal ReadLaunchParams(CAppArgs& args, KordaleParams& params);

// What keeps the parameters from naming a lift the monitor can reach: 0 when nothing
// does; IDS_NO_LIFT when they name neither a relay port nor a unit's node (a launch
// without options); IDS_BAD_PEER when the unit's or the relay's address or port is one no
// datagram can go to (no port, the null unit address, a multicast or broadcast address).
// A unit reached through the cloud service has its host checked when it connects.
int LaunchProblem(const KordaleParams& params);
// The peer the problem is about, as text ("[address]:port").
DBString LaunchPeerText(const KordaleParams& params);

// The option letters of the monitor, in the order they are tried.
extern const char* const g_KordaleLetters;
