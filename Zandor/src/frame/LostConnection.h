// What the console shows when its link to the server is lost: one reconnect dialog however
// many loss reasons arrive (the session's window, the keep-alive and the server's close may
// all report the same loss). The connection core decides whether this loss is the first.
#pragma once

class CConsoleCore;
class CSoundThread;
class wxWindow;

// Runs the reconnect dialog modally over parent when this loss is the first; true when it
// was shown. sound rings the bell (none when null).
bool ShowLostConnection(CConsoleCore& console, int reason, wxWindow* parent, CSoundThread* sound = nullptr);
