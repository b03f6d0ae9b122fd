// Stand-in lift unit. Options:
//   -n<node>  unit node (default 1234)      -k<32 hex>  system key (default: installation's)
//   -p<port>  UDP port on ::1 (0: chosen)   -t          pseudo-terminal instead of UDP
//   -r<ms>    subscription report period    -R<ms>      silence after a restart
//   -P        come back on a new port after a restart
//   -i        the hardware intercom unit (voice converter) on a pseudo-terminal instead
//   -m        the unit the dispatcher monitor follows: subscriptions offered, cabin moves
//             taken (the command "moves" prints the floors asked for), and the monitor's
//             bus requests answered
//   -d<n>:<kind>:<major>.<minor>.<build>  a terminal device answering identification
//             requests (repeatable; the unit answers them too)
// It prints "port <n>" or "pty <path>" and then reads commands from standard input:
//   state <type> <hex fields>   change a sub-message (subscribers get a report)
//   report <type>...            send a state report
//   silent on|off, wrongkey on|off, noack on|off, newport, close, voice, quit
// The key comes from the environment variable TAVR_UNIT_KEY before -k, so it need not
// appear on a command line.

#include "IntercomUnit.h"
#include "LiftUnit.h"
#include "MonitorBusModel.h"
#include "MonitorExt.h"
#include "TermDevExt.h"

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "base/Secrets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

static std::vector<unsigned char> ParseHex(const std::string& s)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::strtoul(s.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

// The intercom unit: prints "pty <path>", runs until "quit" or the end of standard input.
static int RunIntercom()
{
    CIntercomUnit unit;
    try
    {
        unit.Start();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("pty %s\n", unit.PtyName().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit")
    {
    }
    unit.Stop();
    return 0;
}

int main(int argc, char** argv)
{
    CLiftUnitOptions opt;
    bool intercom = false;
    bool monitor = false;
    CTermDevExt::Options terms;
    // The key is wiped from the process's environment and command line once read.
    std::string key;
    if (CSecretArgs::Take(CSecretArgs::s_EnvUnitKey, {"-k"}, argc, argv, key))
        opt.key.Set(DBString(key).c_str());
    CSecretArgs::Clear(key);
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        if (a[0] != '-' || !a[1])
            continue;
        const char* v = a + 2;
        switch (a[1])
        {
        case 'n': opt.node = std::atoi(v); break;
        case 'k': break;  // taken above
        case 'p': opt.port = std::atoi(v); break;
        case 't': opt.pty = true; break;
        case 'r': opt.reportMs = std::atoi(v); break;
        case 'R': opt.restartMs = std::atoi(v); break;
        case 'P': opt.newPortOnRestart = true; break;
        case 'i': intercom = true; break;
        case 'm': monitor = true; break;
        case 'd':
        {
            CTermDevExt::Device d;
            if (std::sscanf(v, "%d:%d:%d.%d.%d", &d.number, &d.kind, &d.firmware[0], &d.firmware[1],
                            &d.firmware[2]) < 2)
            {
                std::fprintf(stderr, "bad terminal device %s\n", a);
                return 2;
            }
            terms.devices.push_back(d);
            break;
        }
        default: std::fprintf(stderr, "unknown option %s\n", a); return 2;
        }
    }
    try
    {
        // The coder's tables and the default key come from the installation file; without
        // them the unit could not speak to anyone.
        CInstallKeys::Get(CInstallKeys::s_V7Table, 256);
        CInstallKeys::Get(CInstallKeys::s_V7Init, 1);
        CInstallKeys::Get(CInstallKeys::s_DefaultKey, 16);
    }
    catch (const ErrorXML& e)
    {
        std::fprintf(stderr, "%s\n", e.m_Text.ToStr().c_str());
        return 1;
    }
    if (intercom)
        return RunIntercom();
    CLiftUnit unit(opt);
    std::shared_ptr<CMonitorExt> monitorExt;
    if (monitor)
    {
        monitorExt = std::make_shared<CMonitorExt>(std::make_shared<CMonitorBusModel>());
        unit.SetExt(monitorExt);
    }
    else if (!terms.devices.empty())
    {
        auto ext = std::make_shared<CTermDevExt>();
        ext->SetOptions(terms);
        unit.SetExt(ext);
    }
    try
    {
        unit.Start();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (opt.pty)
        std::printf("pty %s\n", unit.PtyName().c_str());
    else
        std::printf("port %d\n", unit.Port());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line))
    {
        std::istringstream in(line);
        std::string cmd, arg;
        in >> cmd;
        if (cmd == "quit")
            break;
        if (cmd == "moves")
        {
            std::printf("moves");
            if (monitorExt)
                for (int floor : monitorExt->Moves())
                    std::printf(" %d", floor);
            std::printf("\n");
            std::fflush(stdout);
            continue;
        }
        if (cmd == "state")
        {
            int type = 0;
            in >> type >> arg;
            unit.SetSubMessage(type, ParseHex(arg));
        }
        else if (cmd == "report")
        {
            std::vector<int> types;
            int t;
            while (in >> t)
                types.push_back(t);
            unit.SendReport(types);
        }
        else if (cmd == "silent" || cmd == "wrongkey" || cmd == "noack")
        {
            in >> arg;
            bool on = arg == "on";
            if (cmd == "silent")
                unit.SetSilent(on);
            else if (cmd == "wrongkey")
                unit.SetWrongKey(on);
            else
                unit.SetNoAck(on);
        }
        else if (cmd == "newport")
            std::printf("port %d\n", unit.ChangePort());
        else if (cmd == "close")
            unit.SendCloseLink();
        else if (cmd == "voice")
        {
            unsigned char v[96] = {};
            unit.SendVoice(v);
        }
        std::fflush(stdout);
    }
    unit.Stop();
    for (auto& l : unit.Log())
        std::fprintf(stderr, "%s\n", l.c_str());
    return 0;
}
