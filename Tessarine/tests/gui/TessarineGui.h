// The toolkit and one run of the configurator for the window tests. Every test runs in a
// process of its own (CTest starts each case alone): the application object and its pool
// live once per process, so a run is started once and ended once.
#pragma once

#include "shell/TessarineApp.h"
#include "shell/TessarineFrame.h"

#include "support/TestHome.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tessgui {

// The process's temporary home (made before the toolkit starts, keys written).
tavrtest::ScopedHome& Home();
// The folder the serial port list is read from.
std::string SerialDir();

void PumpOnce();
void Pump();
// Pumps the window thread until pred holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& pred, int ms = 15000);

// Writes settings of the group "/Param" into the settings store before the run starts.
void WriteSettings(const std::map<std::string, long>& values);
// Starts the program with these words after its name.
void StartApp(const std::vector<std::string>& args = {});
// Ends the run: the frame goes, then the application's shutdown.
void StopApp();

TessarineApp& App();
TessarineFrame* Frame();
// The error log while the program runs: its lines come a moment after they are put
// (tavrtest::FileComesToHold waits for one).
std::string ErrorLogPath();
std::string ErrorLog();
// The text of the settings store.
std::string SettingsText();

// Selects notebook page `page` as a click on its tab would.
void SelectPage(wxWindow* page);
// Sets a text field as typing would (with its change event).
void Type(wxTextCtrl* field, const wxString& text);
// Clicks a button or check box of a page.
void Click(wxWindow* control);
// The window as the screen shows it, into a PNG file.
bool Shot(wxWindow* window, const std::string& file);

}  // namespace tessgui
