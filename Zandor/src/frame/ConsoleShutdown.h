// The first part of the console's orderly end, shared by the application and its tests:
// the windows stop (no talk, no dialog, no frame link), then the tools' relay (no link to a
// tool, nothing posted to the window thread), before the session and the logs that both
// use (CConsoleCore::Exit). Nothing in it waits for a person or for a peer: a tool that
// died or a server that went silent does not hold the exit up.
#pragma once

class CConsoleCore;
class CConsoleRelay;
class CConsoleWindows;

// Any of windows and relay may be null (the console ends before its frame was made).
void StopConsoleParts(CConsoleWindows* windows, CConsoleRelay* relay, CConsoleCore& console);
