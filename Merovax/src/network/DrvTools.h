#pragma once
// Programs the bus-network editor starts: the service tools on a node (Idrell, Sorvane,
// Ambrel) and a terminal pinging an address. Each runs from an argument list, without a
// shell, on a detached thread that waits for it; a program that cannot be started is said so.

#include <string>
#include <vector>

#include <wx/gdicmn.h>

class wxWindow;


// Pops up a menu of command ids (0 a separator), each with the text of its id.
void PopupItems(wxWindow* window, const std::vector<int>& items, const wxPoint& at);

// The bus-network port of the server's settings; 0 is reported (text 10116) and gives false.
bool DrvPortOrReport();
// The tool on subnet:unit:slot, through the server (its bus-network port and address).
void StartDrvTool(const char* program, int subnet, int unit, int slot);
// xterm -hold -e ping <address>
void StartPing(const std::string& address);
