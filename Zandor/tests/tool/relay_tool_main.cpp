// A service tool for the console's exit tests, started by the console's own launcher: it
// talks to the console's relay as the relay tests' tool does, names its lift with one bus
// message, writes its process id to the file it is given and then waits to be killed.
//   zandor_relay_tool -p<relay port> -i<lift> <pid file>
#include "net/test_relay_tool.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    int port = 0, lift = 0;
    const char* pidFile = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "-p", 2) == 0)
            port = std::atoi(argv[i] + 2);
        else if (std::strncmp(argv[i], "-i", 2) == 0)
            lift = std::atoi(argv[i] + 2);
        else
            pidFile = argv[i];
    }
    if (port <= 0 || lift <= 0 || pidFile == nullptr)
    {
        std::fprintf(stderr, "usage: zandor_relay_tool -p<port> -i<lift> <pid file>\n");
        return 2;
    }
    BasePoolThread pool("tool");
    relaytest::FakeTool tool(&pool, port);
    tool.SendMsg(lift, 7, {0x10, 0x20});
    {
        // Written through a temporary name, so the test never reads half a number.
        const std::string part = std::string(pidFile) + ".part";
        std::ofstream(part) << ::getpid() << "\n";
        std::rename(part.c_str(), pidFile);
    }
    for (;;)
        ::pause();
}
