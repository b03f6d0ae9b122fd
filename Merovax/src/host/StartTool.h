// Starting the configurator's tools: the service tools on a node or a unit, the firmware
// loaders and a terminal. Each runs from an argument list, without a shell; the editors, the
// node panels, the dialogs and the pages all start theirs here.
#pragma once

struct CToolCmd;

// Starts the program (the unit's key in its environment, never on its command line); one
// that cannot be started is said so in the error log and a box.
void StartToolCmd(const CToolCmd& cmd);
