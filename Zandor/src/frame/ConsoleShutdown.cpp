#include "frame/ConsoleShutdown.h"

#include "frame/ConsoleWindows.h"
#include "session/ConsoleCore.h"
#include "session/ConsoleRelay.h"

void StopConsoleParts(CConsoleWindows* windows, CConsoleRelay* relay, CConsoleCore& console)
{
    if (windows != nullptr)
        windows->Stop();
    if (relay != nullptr)
    {
        console.SetRelay(nullptr);
        relay->Stop();
    }
}
