// Stand-in utility relay with a lift unit behind it. Options:
//   -p<port>   UDP port on ::1 and 127.0.0.1 (0: chosen)
//   -t<type>   the unit's device type (14)
//   -c<code>   the unit's controller code (5)
//   -m         the keypad served is the control station's (MECS display)
//   -b         no battery test                  -r         no RMEM
// It prints "port <n>" and then reads commands from standard input:
//   close, silent on|off (the relay), unitsilent on|off (the unit behind it answers nothing,
//   the relay still acknowledges), notready on|off, writefault on|off, quit,
//   voice on|off (a monitor's voice answered with its own payload), voicestop (the end of
//   a monitor's talk)
// and on quit prints what it received. The unit's parameter words are those of a unit set up
// as in service.

#include "UtilRelay.h"

#include "base/ErrorXML.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    CUnitBusOptions opt;
    opt.subType = 5;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || !a[1])
            continue;
        const char* v = a + 2;
        switch (a[1]) {
        case 'p': port = std::atoi(v); break;
        case 't': opt.type = std::atoi(v); break;
        case 'c': opt.subType = std::atoi(v); break;
        case 'm': opt.mecsKeypad = true; break;
        case 'b': opt.battery = false; break;
        case 'r': opt.rmem = false; break;
        default: std::fprintf(stderr, "unknown option %s\n", a); return 2;
        }
    }
    auto model = std::make_shared<CUnitBusModel>(opt);
    const CUnitBusModel::WordSet words = CUnitBusModel::ConfiguredWords();
    model->SetWords(words.words, words.defaults);
    // The relay's key is made from the installation's link mask as it is built, so a keys
    // file that cannot give it must end here with its text (the file and what to do), not
    // as an exception nobody catches.
    std::unique_ptr<CUtilRelay> owned;
    try {
        owned = std::make_unique<CUtilRelay>(model);
        owned->Start(port);
    } catch (const ErrorXML& e) {
        std::fprintf(stderr, "%s\n", e.m_Text.ToStr().c_str());
        return 1;
    }
    CUtilRelay& relay = *owned;
    std::printf("port %d\n", relay.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string cmd, arg;
        in >> cmd >> arg;
        const bool on = arg == "on";
        if (cmd == "quit")
            break;
        if (cmd == "close")
            relay.CloseAll();
        else if (cmd == "silent")
            relay.SetSilent(on);
        else if (cmd == "unitsilent")
            model->SetSilent(on);
        else if (cmd == "notready")
            model->SetNotReady(on);
        else if (cmd == "writefault")
            model->SetWriteFault(on);
        else if (cmd == "voice")
            relay.SetVoiceAnswer(on);
        else if (cmd == "voicestop")
            relay.SendVoice(0, 1, std::vector<unsigned char>(97, 0));
    }
    const CUtilRelay::Stats s = relay.GetStats();
    std::printf("sendmsg %d close %d msg %d keys %zu writes %zu restarts %d voice %zu battery %zu\n", s.sendMsgs,
                s.closes, s.msgsOut, model->Keys().size(), model->Writes().size(), model->Restarts(),
                relay.Voices().size(), model->BatteryCommands().size());
    relay.Stop();
    return 0;
}
