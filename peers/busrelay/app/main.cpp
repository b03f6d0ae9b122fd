// Stand-in bus behind a Disp relay. Options:
//   -n<number>  the lift code or subnet the tool names (0: whatever it names)
//   -u<unit> -s<slot> -a<address>  where the devices sit (default 0:7, unit address 1)
//   -k<kind>    device kind the slot reports (default 39)
//   -l          the unit answers its parameters in the long form
// It takes the tools' links on ::1 and 127.0.0.1 (one port), prints "port <n>" and then
// reads commands from standard input:
//   ggs on|off, silent on|off, close, quit
// and, ending, prints what it took: "links N iap N restarts N" (the tools' links, the IAP
// requests it answered, the restarts it was asked for).
#include "BusRelay.h"

#include "base/ErrorXML.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    CBusRelay relay;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || !a[1])
            continue;
        const int v = std::atoi(a + 2);
        switch (a[1]) {
        case 'n': relay.m_Number = v; break;
        case 'a': relay.m_Lu.addr = v; break;
        case 'k': relay.m_Node.AddSlot(relay.m_Unit, relay.m_Slot).m_TypDev = v; break;
        case 'l': relay.m_Lu.longForm = true; break;
        default: std::fprintf(stderr, "unknown option %s\n", a); return 2;
        }
    }
    try {
        relay.Start();
    } catch (const ErrorXML& e) {
        std::fprintf(stderr, "%s\n", e.m_Text.ToStr().c_str());
        return 1;
    }
    std::printf("port %d\n", relay.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit")
            break;
        if (line == "ggs on" || line == "ggs off")
            relay.Intercom(line == "ggs on");
        else if (line == "silent on" || line == "silent off")
            relay.m_Silent = line == "silent on";
        else if (line == "close")
            relay.CloseLink();
    }
    std::printf("links %d iap %d restarts %d\n", relay.Links(), relay.IapAnswers(), relay.Restarts());
    std::fflush(stdout);
    relay.Stop();
    return 0;
}
