// Stand-in bus behind a Disp relay. Options:
//   -n<number>  the lift code or subnet the tool names (0: whatever it names)
//   -u<unit> -s<slot> -a<address>  where the devices sit (default 0:7, unit address 1)
//   -k<kind>    device kind the slot reports (default 39)
//   -l          the unit answers its parameters in the long form
//   -i          ... with its firmware information (identification and processor)
//   -f<ms>      the time a device takes to write one fragment of firmware (0: at once)
// It takes the tools' links on ::1 and 127.0.0.1 (one port), prints "port <n>" and then
// reads commands from standard input:
//   ggs on|off, silent on|off, close, quit
//   pace <ms>                     the time a fragment takes to write
//   lose-last on|off              the last fragment of the next load never arrives
//   silent-after <n>              the bus falls silent after n more fragments
//   model <type> <sub> <model>    the unit's identification in its long answer
//   proc <number> <variant>       its processor
//   install <page> <file>         the page holds the image in the file (not current)
//   fail-write <code>             the next write request is refused with that IAP error code
//   pages                         prints "pages current=<n> writes=<n> <page>:<length>:<name>..."
// and, ending, prints what it took: "links N iap N restarts N" (the tools' links, the IAP
// requests it answered, the restarts it was asked for).
#include "BusRelay.h"

#include "base/ErrorXML.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <iomanip>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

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
        case 'i': relay.m_Lu.longForm = relay.m_Lu.firmwareInfo = true; break;
        case 'f': relay.m_FragMs = v; break;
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
        std::istringstream in(line);
        std::string cmd, arg;
        in >> cmd >> std::setbase(0);
        CIapDevice& iap = relay.m_Iap;
        if (line == "ggs on" || line == "ggs off")
            relay.Intercom(line == "ggs on");
        else if (line == "silent on" || line == "silent off")
            relay.m_Silent = line == "silent on";
        else if (line == "close")
            relay.CloseLink();
        else if (cmd == "pace") {
            int ms = 0;
            in >> ms;
            relay.m_FragMs = ms;
        } else if (cmd == "lose-last" || cmd == "silent-after" || cmd == "model" || cmd == "proc") {
            // The faults of a load into the unit.
            std::lock_guard lk(iap.m_Mutex);
            if (cmd == "lose-last") {
                in >> arg;
                iap.m_LoseLastFrag = arg == "on";
            } else if (cmd == "silent-after")
                in >> iap.m_SilentAfter;
            else if (cmd == "model")
                in >> iap.m_Type >> iap.m_SubType >> iap.m_Model;
            else
                in >> iap.m_NumProc >> iap.m_TypProc;
        } else if (cmd == "install") {
            // A page that holds an image put there before the tool came (another build, say).
            int page = 0;
            std::string file;
            in >> page >> file;
            std::ifstream f(file, std::ios::binary);
            const std::vector<unsigned char> image((std::istreambuf_iterator<char>(f)),
                                                   std::istreambuf_iterator<char>());
            std::lock_guard lk(iap.m_Mutex);
            if (!f.is_open() || image.empty() || page < 1 || page > static_cast<int>(iap.m_Pages.size()) ||
                page == iap.m_Current)
                std::fprintf(stderr, "install: page %d, file %s not taken\n", page, file.c_str());
            else
                iap.Install(page, image, false);
        } else if (cmd == "fail-write") {
            std::lock_guard lk(iap.m_Mutex);
            in >> iap.m_FailWrite;
        } else if (cmd == "pages") {
            std::lock_guard lk(iap.m_Mutex);
            std::printf("pages current=%d writes=%d", iap.m_Current, iap.m_Writes);
            for (size_t i = 0; i < iap.m_Pages.size(); ++i)
                std::printf(" %zu:%u:%s", i + 1, iap.m_Pages[i].length, iap.m_Pages[i].name.c_str());
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    std::printf("links %d iap %d restarts %d\n", relay.Links(), relay.IapAnswers(), relay.Restarts());
    std::fflush(stdout);
    relay.Stop();
    return 0;
}
