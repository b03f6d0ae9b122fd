// What the console shows when its link to the server is lost: one box however many loss
// reasons arrive (the session's window, the keep-alive and the server's close may all
// report the same loss). The connection core decides whether this loss is the first.
#pragma once

class CConsoleCore;
class wxWindow;

// True when the box was shown for this reason.
bool ShowLostConnection(CConsoleCore& console, int reason, wxWindow* parent);
