// The toolkit for the report program's window tests: the application object is the
// program's own (QuillonApp) in a temporary HOME with the test keys, started once per
// process; only the connection dialog at start is left out. Suites pump its events.
#pragma once

#include "ui/QuillonApp.h"

#include <functional>
#include <string>

class wxButton;
class wxWindow;

namespace qgui {

// The running application object.
QuillonApp& App();
void PumpOnce();
void Pump();
bool Until(const std::function<bool()>& done, int ms);
// Saves a picture of a shown top-level window as <QUILLON_SHOT_DIR>/<name>.png; false
// when no folder is named.
bool Shot(wxWindow* window, const std::string& name);
bool ShotsWanted();
// The list file with one entry "Centre" for the stand-in at the port (transit, user oper), as
// the console keeps it.
void WriteList(int port, const std::string& addresses = "::1;");
// Every top-level window destroyed and the session with the server ended.
void CloseAll();
// The error log's files as they stand once its queued lines are written.
std::string ErrorLogText();
// A press of the button as its click sends it (the dialog's own handler runs at once).
void Click(wxButton* b);

}  // namespace qgui
