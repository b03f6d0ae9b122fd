// Stand-in lift unit. Options:
//   -n<node>  unit node (default 1234)
//   -k<key>   system key: 32 characters 0-9 and A-F, or a pass phrase turned into a key as
//             the programs do (default: the installation's default key)
//   -p<port>  UDP port on ::1 and 127.0.0.1 (0: chosen)
//   -t        pseudo-terminal instead of UDP
//   -r<ms>    subscription report period    -R<ms>      silence after a restart
//   -P        come back on a new port after a restart
//   -i        the hardware intercom unit (voice converter) on a pseudo-terminal instead
//   -m        the unit the dispatcher monitor follows: subscriptions offered, cabin moves
//             taken (the command "moves" prints the floors asked for), and the monitor's
//             bus requests answered
//   -d<n>:<kind>:<major>.<minor>.<build>  a terminal device answering identification
//             requests (repeatable; the unit answers them too)
//   -s        the keypad served is the control station's service device (MECS display)
//   -b        no battery test
//   -c[<buttons>:<key>]  the maker's cloud service in front of the unit as well, on ::1 and
//             127.0.0.1, ports 4998 (authorisation by the unit's buttons) and 4997 (the
//             channel that carries the unit's key) unless given
//   -f<ms>    the time the unit takes to write one 32-byte fragment of firmware (20, as a
//             real unit; 0: at once)
// The unit answers the service tools' local-bus messages (device parameters, parameter
// words, keypads, battery test), its memory and IAP asks, state requests and
// subscriptions, and acknowledges every packet that wants it.
// It prints "port <n>" or "pty <path>" (and "cloud <buttons> <key>") and then reads
// commands from standard input:
//   state <type> <hex fields>   change a sub-message (subscribers get a report)
//   report <type>...            send a state report
//   silent on|off, wrongkey on|off, noack on|off, newport, close, voice, quit,
//   buttons on|off, online on|off (the cloud service)
//   iap pace <ms>               the time a fragment of firmware takes to write
//   iap lose-last on|off        the last fragment of the next load is lost on the way
//   iap silent-after <n>        the unit falls silent after n more write requests
//   iap model <type> <sub> <model>   the identification its processor descriptors give
//   iap proc <number> <variant>      its processor
//   iap local <n>               its localisation
//   display <b0> ... <b5>       the RMEM keypad's six display bytes (decimal)
//   chart <letter> <hex word>   the keypad's bit image: a 32-bit state word under a
//                               qualifier letter, for the keypad tool's bit chart
//   iap pages                   prints "pages current=<n> writes=<n> <page>:<length>:<name>..."
// The key comes from the environment variable TAVR_UNIT_KEY before -k, so it need not
// appear on a command line.

#include "CloudSim.h"
#include "IntercomUnit.h"
#include "LiftUnit.h"
#include "MonitorBusModel.h"
#include "MonitorExt.h"
#include "TermDevExt.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/InstallKeys.h"
#include "base/Secrets.h"
#include "link/ToolOptions.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

// The faults of a load that a person or a test stages: "iap <what> <values>".
static void IapCommand(CIapDevice& iap, std::istringstream& in)
{
    std::string what, arg;
    in >> what >> std::setbase(0);  // numbers as written: 4097 or 0x1001
    std::lock_guard lk(iap.m_Mutex);
    if (what == "pace")
        in >> iap.m_FragMs;
    else if (what == "lose-last")
    {
        in >> arg;
        iap.m_LoseLastFrag = arg == "on";
    }
    else if (what == "silent-after")
        in >> iap.m_SilentAfter;
    else if (what == "model")
        in >> iap.m_Type >> iap.m_SubType >> iap.m_Model;
    else if (what == "proc")
        in >> iap.m_NumProc >> iap.m_TypProc;
    else if (what == "local")
        in >> iap.m_Local;
    else if (what == "pages")
    {
        std::printf("pages current=%d writes=%d", iap.m_Current, iap.m_Writes);
        for (size_t i = 0; i < iap.m_Pages.size(); ++i)
            std::printf(" %zu:%u:%s", i + 1, iap.m_Pages[i].length, iap.m_Pages[i].name.c_str());
        // What each page holds, as its descriptor marks it.
        std::printf(" marks=");
        for (size_t i = 0; i < iap.m_Pages.size(); ++i) {
            const unsigned char m = iap.m_Pages[i].marker;
            std::printf("%s%s", i == 0 ? "" : ",", m == 0x55 ? "erased" : m == 0xAA ? "program" : m == 0xBB ? "partial" : "other");
        }
        std::printf("\n");
    }
    else
        std::fprintf(stderr, "unknown iap command %s\n", what.c_str());
}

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

// What the command line asks for.
struct UnitOptions
{
    CLiftUnitOptions unit;
    bool intercom = false;
    bool monitor = false;
    CTermDevExt::Options terms;
    int fragMs = 20;
    CUnitBusOptions bus;
    bool cloud = false;
    CCloudSimOptions cloudSim;
};

// The options past the key (taken before): false, told on standard error, for one it does
// not take.
static bool ReadOptions(int argc, char** argv, UnitOptions& o)
{
    o.cloudSim.portButtons = 4998;
    o.cloudSim.portKey = 4997;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        if (a[0] != '-' || !a[1])
            continue;
        const char* v = a + 2;
        switch (a[1])
        {
        case 'n': o.unit.node = std::atoi(v); break;
        case 'k': break;  // taken before
        case 'p': o.unit.port = std::atoi(v); break;
        case 't': o.unit.pty = true; break;
        case 'r': o.unit.reportMs = std::atoi(v); break;
        case 'R': o.unit.restartMs = std::atoi(v); break;
        case 'P': o.unit.newPortOnRestart = true; break;
        case 'i': o.intercom = true; break;
        case 'm': o.monitor = true; break;
        case 's': o.bus.mecsKeypad = true; break;
        case 'b': o.bus.battery = false; break;
        case 'f': o.fragMs = std::atoi(v); break;
        case 'c':
            o.cloud = true;
            if (*v && std::sscanf(v, "%d:%d", &o.cloudSim.portButtons, &o.cloudSim.portKey) != 2)
            {
                std::fprintf(stderr, "bad cloud ports %s\n", a);
                return false;
            }
            break;
        case 'd':
        {
            CTermDevExt::Device d;
            if (std::sscanf(v, "%d:%d:%d.%d.%d", &d.number, &d.kind, &d.firmware[0], &d.firmware[1],
                            &d.firmware[2]) < 2)
            {
                std::fprintf(stderr, "bad terminal device %s\n", a);
                return false;
            }
            o.terms.devices.push_back(d);
            break;
        }
        default: std::fprintf(stderr, "unknown option %s\n", a); return false;
        }
    }
    return true;
}

// The coder's tables and the default key come from the installation file; without them the
// unit could not speak to anyone. False, told on standard error, when they are not there.
static bool ReadInstallation(UnitOptions& o)
{
    try
    {
        CInstallKeys::Get(CInstallKeys::s_V7Table, 256);
        CInstallKeys::Get(CInstallKeys::s_V7Init, 1);
        CInstallKeys::Get(CInstallKeys::s_DefaultKey, 16);
        if (o.cloud)
        {
            // The cloud's guest account, whose key the programs make the same way.
            unsigned char base[16];
            CInstallKeys::Get(CInstallKeys::s_GuestKey, base, sizeof base);
            CIdeaKey guest;
            guest.Set2(L"", L"Guest", DBString(L"").Md5Hash().c_str(), base);
            o.cloudSim.guestKey.Set(guest.Get());
        }
    }
    catch (const ErrorXML& e)
    {
        std::fprintf(stderr, "%s\n", e.m_Text.ToStr().c_str());
        return false;
    }
    return true;
}

// The unit as it runs: its memory, what answers on its bus, and the cloud service in front of
// it when asked for.
struct RunningUnit
{
    CLiftUnit& unit;
    std::shared_ptr<CMonitorExt> monitorExt;
    std::shared_ptr<CUnitBusModel> busModel;  // the service tools' side, for the keypad's display
    std::unique_ptr<CCloudSim> cloudSim;
};

// The unit's memory, the side that answers on its bus (the monitor's, or the service tools'
// with its terminal devices) and the program it runs out of the box.
static void SetUpUnit(RunningUnit& r, const UnitOptions& o)
{
    CLiftUnit& unit = r.unit;
    unit.Memory().SetImage(CUnitMemory::ReadyImage());
    // The image holds the key the unit codes with, so a save that rewrites its block keeps it.
    unit.Memory().SetBytes(1035, std::vector<unsigned char>(o.unit.key.Data(), o.unit.key.Data() + 16));
    if (o.monitor)
    {
        r.monitorExt = std::make_shared<CMonitorExt>(std::make_shared<CMonitorBusModel>(o.bus));
        unit.SetExt(r.monitorExt);
    }
    else
    {
        // The unit identifies itself from its memory side (model, version, features); the
        // bus side answers the tools' local-bus messages and the battery test.
        r.busModel = std::make_shared<CUnitBusModel>(o.bus);
        auto busExt = std::make_shared<CUnitBusExt>(r.busModel);
        busExt->SetInfoAnswered(false);
        CUnitMemory::Identity id = unit.Memory().GetIdentity();
        if (o.bus.battery)
            id.features1 |= CUnitBusExt::s_CapBattery;
        else
            id.features1 &= ~CUnitBusExt::s_CapBattery;
        unit.Memory().SetIdentity(id);
        std::shared_ptr<CLiftUnitExt> ext = busExt;
        if (!o.terms.devices.empty())
        {
            auto termExt = std::make_shared<CTermDevExt>(busExt);
            CTermDevExt::Options terms = o.terms;
            for (int i = 0; i < 3; ++i)
                terms.firmware[i] = id.version[i];
            termExt->SetOptions(terms);
            ext = termExt;
        }
        unit.SetExt(ext);
    }
    // A unit out of the box runs a program from page 1: the version it identifies with.
    CIapDevice& iap = unit.Iap();
    const CUnitMemory::Identity id = unit.Memory().GetIdentity();
    std::lock_guard lk(iap.m_Mutex);
    iap.m_FragMs = o.fragMs;
    iap.InstallFactory(id.version, "LB7");
}

// The keypad's display bytes b0 to b5 (pushed to a subscribed keypad) of "display b0 ... b5",
// or of "chart <letter> <hex word>": the bit image of a 32-bit word under a qualifier letter,
// b0 the letter with bit 7 set, b1 to b4 the word, lowest byte first.
static std::array<int, 6> DisplayBytes(const std::string& cmd, std::istringstream& in)
{
    std::array<int, 6> b{};
    if (cmd == "display")
    {
        for (int& v : b)
            in >> v;
        return b;
    }
    std::string letter;
    std::string word;
    in >> letter >> word;
    const std::uint32_t w = static_cast<std::uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
    b[0] = (letter.empty() ? 'B' : letter[0]) | 0x80;
    for (int i = 0; i < 4; ++i)
        b[1 + i] = static_cast<int>((w >> (8 * i)) & 0xFF);
    return b;
}

// One line of standard input, a command to the running unit; false for "quit".
static bool Command(RunningUnit& r, const std::string& line)
{
    CLiftUnit& unit = r.unit;
    std::istringstream in(line);
    std::string cmd, arg;
    in >> cmd;
    if (cmd == "quit")
        return false;
    if (cmd == "moves")
    {
        std::printf("moves");
        if (r.monitorExt)
            for (int floor : r.monitorExt->Moves())
                std::printf(" %d", floor);
        std::printf("\n");
    }
    else if (cmd == "iap")
        IapCommand(unit.Iap(), in);
    else if (cmd == "state")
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
    else if (cmd == "writes")
    {
        // What becomes of the memory writes asked from now: "lost" done, their answers lost
        // on the way back; "silent" taken and never done nor answered; "answered" as usual.
        // "count" prints how many were received.
        in >> arg;
        if (arg == "count")
            std::printf("writes %zu\n", unit.Memory().Writes().size());
        else
        {
            unit.Memory().SetWriteAnswerLost(arg == "lost");
            unit.Memory().SetWriteSilent(arg == "silent");
        }
    }
    else if ((cmd == "buttons" || cmd == "online") && r.cloudSim)
    {
        in >> arg;
        if (cmd == "buttons")
            r.cloudSim->SetButtonsPressed(arg == "on");
        else
            r.cloudSim->SetUnitOnline(arg == "on");
    }
    else if ((cmd == "display" || cmd == "chart") && r.busModel)
        r.busModel->SetRmemDisplay(DisplayBytes(cmd, in));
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
    return true;
}

int main(int argc, char** argv)
{
    UnitOptions o;
    // The key is wiped from the process's environment and command line once read.
    std::string key;
    // 32 characters 0-9/A-F are a key as it stands, anything else a pass phrase: the tools'
    // rule for their -k.
    if (CSecretArgs::Take(CSecretArgs::s_EnvUnitKey, {"-k"}, argc, argv, key))
        o.unit.key = CToolOptions::KeyHexOrPhrase(DBString(key));
    CSecretArgs::Clear(key);
    if (!ReadOptions(argc, argv, o))
        return 2;
    if (!ReadInstallation(o))
        return 1;
    if (o.intercom)
        return RunIntercom();
    CLiftUnit unit(o.unit);
    RunningUnit r{unit, nullptr, nullptr, nullptr};
    SetUpUnit(r, o);
    try
    {
        unit.Start();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (o.unit.pty)
        std::printf("pty %s\n", unit.PtyName().c_str());
    else
        std::printf("port %d\n", unit.Port());
    if (o.cloud && !o.unit.pty)
    {
        o.cloudSim.unitNode = o.unit.node;
        o.cloudSim.unitPort = unit.Port();
        o.cloudSim.unitKey = o.unit.key;
        r.cloudSim = std::make_unique<CCloudSim>(o.cloudSim);
        try
        {
            r.cloudSim->Start();
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "%s\n", e.what());
            unit.Stop();
            return 1;
        }
        std::printf("cloud %d %d\n", r.cloudSim->PortButtons(), r.cloudSim->PortKey());
    }
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line) && Command(r, line))
    {
    }
    if (r.cloudSim)
        r.cloudSim->Stop();
    unit.Stop();
    for (auto& l : unit.Log())
        std::fprintf(stderr, "%s\n", l.c_str());
    return 0;
}
