// mminode: a stand-in bus node on an MMI line for the demo and manual runs.
//   mminode <folder> <name> [unit:slot:code[:b] ...]
// makes <folder>/<name> a pseudo-terminal the node tool can open as an adapter, with the
// given slots (device-type codes; ":b" a slot with the battery test) behind it, and runs
// until interrupted. Then it prints what it received:
//   packets <n> messages <n> battery <n>
// (packets taken, messages in them, battery test commands and asks of the slots).
#include "MmiNode.h"

#include <csignal>
#include <cstddef>
#include <mutex>
#include <cstdio>
#include <string>
#include <unistd.h>

static volatile std::sig_atomic_t s_Stop = 0;

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: mminode <folder> <name> [unit:slot:code[:b] ...]\n");
        return 2;
    }
    std::signal(SIGINT, [](int) { s_Stop = 1; });
    std::signal(SIGTERM, [](int) { s_Stop = 1; });
    CMmiNode node(argv[1], argv[2]);
    for (int i = 3; i < argc; ++i)
    {
        int unit = 0, slot = 0, code = 1;
        char battery = 0;
        if (std::sscanf(argv[i], "%d:%d:%d:%c", &unit, &slot, &code, &battery) >= 2)
        {
            CBusNode::Slot& s = node.m_Node.AddSlot(unit, slot);
            s.m_TypDev = code;
            s.m_HasBattery = battery == 'b';
        }
    }
    node.Start();
    std::printf("%s\n", node.Path().c_str());
    std::fflush(stdout);
    while (!s_Stop)
        ::pause();
    node.Stop();
    std::size_t battery = 0;
    {
        std::lock_guard lk(node.m_Mutex);
        for (int u = 0; u < 256; ++u)
            for (int s = 0; s < 16; ++s)
                if (const CBusNode::Slot* slot = node.m_Node.FindSlot(u, s))
                    battery += slot->m_BatteryCommands.size();
        std::printf("packets %d messages %zu battery %zu\n", node.m_Node.m_Packets, node.m_Node.m_Received.size(),
                    battery);
    }
    std::fflush(stdout);
    return 0;
}
