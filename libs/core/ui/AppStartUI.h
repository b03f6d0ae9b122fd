// Start-up pieces of the window programs that need the toolkit (the rest is in
// base/AppStart.h).
//
// The program's app/ file holds only the application object's implementation and the
// process entry:
//
//   wxIMPLEMENT_APP_NO_MAIN(ProgApp);
//   int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }
#pragma once

#include <string>

class wxApp;

class CAppStartUI
{
public:
    // The process entry of every window program: toolkit assertion reports off, the
    // toolkit's log level to information, then the toolkit runs the application object
    // that wxIMPLEMENT_APP_NO_MAIN registered. Returns the toolkit's exit status.
    static int Main(int argc, char** argv);

    // The locales, in the order that leaves numbers with a decimal point: the locale of
    // LANG for the standard library and the process, one toolkit locale for the system's
    // default language (made once, kept until the process ends), then C numbers.
    // Returns the value of LANG.
    static std::string SetLocales();

    // Names the application (vendor "TAVR") and installs its settings store, the file
    // HOME/.<application> (never the system-wide one), as the toolkit's settings store.
    static void SetNames(wxApp& app, const char* application);

    // Writes the settings store to its file; it is created first when nothing has used
    // it yet.
    static void FlushConfig();
};
