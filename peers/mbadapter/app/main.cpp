// Stand-in Modbus TCP adapter behind a stand-in lift unit. Options:
//   -n<node>  unit node (default 1234)     -d<code>  the adapter's device code (default 32)
//   -p<port>  UDP port on ::1 and 127.0.0.1 (0: chosen)
//   -t        pseudo-terminal instead of UDP (node 0)
//   -b<port>  also the cloud service by buttons on that port (the guest key from
//             TAVR_GUEST_KEY, 32 hex digits)
//   -c<port>  also the cloud service by key on that port
// (the cloud service's port is on ::1 and 127.0.0.1 too; 0: chosen)
// The unit's key comes from the environment variable TAVR_UNIT_KEY, so it need not appear on
// a command line: 32 characters 0-9/A-F are the key itself, anything else a pass phrase, as
// the tools take it. It prints "port <n>" or "pty <path>" (and "cloud <port>") and runs until
// its standard input ends; then it prints what the adapter took in
// ("reads <n> writes <n> restarts <n>").
#include "AdapterModel.h"
#include "CloudRelay.h"
#include "LiftUnit.h"

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "base/Secrets.h"
#include "link/ToolOptions.h"
#include "text/DBString.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    CLiftUnitOptions opt;
    int code = 32, buttons = -1, key = -1;
    // Secrets are wiped from the process's environment once read.
    std::string unitKey, guestKey;
    if (CSecretArgs::TakeEnv(CSecretArgs::s_EnvUnitKey, unitKey))
        opt.key = CToolOptions::KeyHexOrPhrase(DBString(unitKey));
    CSecretArgs::Clear(unitKey);
    const bool guest = CSecretArgs::TakeEnv("TAVR_GUEST_KEY", guestKey);
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] != '-' || !a[1])
            continue;
        const char* v = a + 2;
        switch (a[1]) {
        case 'n': opt.node = std::atoi(v); break;
        case 'd': code = std::atoi(v); break;
        case 'p': opt.port = std::atoi(v); break;
        case 't': opt.pty = true; opt.node = 0; break;
        case 'b': buttons = std::atoi(v); break;
        case 'c': key = std::atoi(v); break;
        default: std::fprintf(stderr, "unknown option %s\n", a); return 2;
        }
    }
    try {
        CInstallKeys::Get(CInstallKeys::s_V7Table, 256);
        std::unique_ptr<CCloudRelay> cloud;
        if (guest && buttons >= 0)
            opt.key.Set(DBString(guestKey).c_str());
        CLiftUnit unit(opt);
        const auto adapter = std::make_shared<CAdapterExt>(code);
        unit.SetExt(adapter);
        unit.Start();
        if (opt.pty)
            std::printf("pty %s\n", unit.PtyName().c_str());
        else
            std::printf("port %d\n", unit.Port());
        if (buttons >= 0 || key >= 0) {
            CCloudRelay::Options c;
            c.mode = buttons >= 0 ? CCloudRelay::byButtons : CCloudRelay::byKey;
            c.key = opt.key;
            c.unitPort = unit.Port();
            cloud = std::make_unique<CCloudRelay>(c);
            cloud->Start(buttons >= 0 ? buttons : key);
            std::printf("cloud %d\n", cloud->Port());
        }
        std::fflush(stdout);
        std::string line;
        while (std::getline(std::cin, line)) {
        }
        if (cloud)
            cloud->Stop();
        unit.Stop();
        const CAdapterExt::Stats s = adapter->GetStats();
        std::printf("reads %d writes %zu restarts %d\n", s.reads, s.writes.size(), s.restarts);
        std::fflush(stdout);
    } catch (const ErrorXML& e) {
        std::fprintf(stderr, "mbadapter: %ls\n", e.m_Text.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mbadapter: %s\n", e.what());
        return 1;
    }
    return 0;
}
