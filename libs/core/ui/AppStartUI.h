// Start-up pieces of the window programs that need the toolkit (the rest is in
// base/AppStart.h).
//
// The program's app/ file holds only the application object's implementation and the
// process entry:
//
//   wxIMPLEMENT_APP_NO_MAIN(ProgApp);
//   int main(int argc, char** argv) { return CAppStartUI::Main(argc, argv); }
#pragma once

#include <functional>
#include <string>

#include "text/DBString.h"

class wxApp;

class CAppStartUI
{
public:
    // The process entry of every window program: toolkit assertion reports off, the
    // toolkit's log level to information, then the toolkit runs the application object
    // that wxIMPLEMENT_APP_NO_MAIN registered. Returns the toolkit's exit status. Without a
    // display to open its windows on, the program says so on the standard error in its
    // language (in English when an argument starts with "enu" or the client settings say
    // so) and ends with g_NoDisplayExit (ui/StartDisplay.h), before the toolkit starts.
    static int Main(int argc, char** argv);

    // The locales, in the order that leaves numbers with a decimal point: the locale of
    // LANG for the standard library, then the toolkit's language and the process locale
    // from the program's own language (SetLanguage with ProgramEnglish()), then C numbers.
    // Returns the value of LANG.
    static std::string SetLocales();

    // The program's language as its start-up will choose it: English when the client
    // settings file says so or an argument of the application object starts with "enu".
    static bool ProgramEnglish();

    // Puts the toolkit in the program's language, whatever the system locale: its stock
    // labels, standard dialogs and translations (the toolkit's own catalogues where the
    // system has them), the process locale for dates and the desktop toolkit's texts
    // (Russian: ru_RU.UTF-8; English: C.UTF-8), with numbers kept in C. Called again with
    // the other language it switches; the same language again changes nothing.
    static void SetLanguage(bool english);
    // The language SetLanguage set last: true for English.
    static bool LanguageEnglish();

    // Names the application (vendor "TAVR", SetWindowClass) and installs its settings
    // store, the file HOME/.<application> (never the system-wide one), as the toolkit's
    // settings store. It also fits every window the program shows to the screen
    // (InstallWindowFit).
    static void SetNames(wxApp& app, const char* application);

    // The names the desktop knows the program's windows by, so that a task bar links a
    // running window to its menu entry and icon: the application's name (the toolkit
    // gives it to every window as its class, WM_CLASS "Zandor", which the entry names as
    // its StartupWMClass) and the program name, the entry's own name ("tavr-zandor"), which
    // the windows carry as their instance under X and as their application id under
    // Wayland. Called before the first window is made.
    static void SetWindowClass(wxApp& app, const char* application);
    // The entry's name: "tavr-zandor" for "Zandor".
    static std::string WindowClass(const char* application);

    // What the start could not read of the client settings file (CAppStart::SettingsProblem)
    // and of the program's settings store (CConfigFile::ReadProblem), told once: to `log` (the program's error log) and in one box titled `application`,
    // which the start does not wait for (null `application`: the toolkit's name of the
    // program). Nothing when the file was read or is missing.
    static void TellSettingsProblem(const char* application, const std::function<void(const DBString&)>& log);

    // An argument that is not UTF-8 text (CAppArgs::ProcessRefusal), for a program whose
    // start has no refusal of a number option to begin with it: told on the standard error,
    // to `log` (the program's error log) and in a box titled `application` (null: the
    // toolkit's name of the program) that the start waits for. True when there was one:
    // the start ends there (OnInit returns false, the status is 255).
    static bool RefuseArgs(const char* application, const std::function<void(const DBString&)>& log);

    // Writes the settings store to its file; it is created first when nothing has used
    // it yet.
    static void FlushConfig();
    // Asked to end by the session or a service manager (SIGTERM, SIGINT, SIGHUP), the program
    // ends as a close of its top window ends it, in whatever state its work is: the modal
    // loops open now end first (as Cancel or their close button), then the top window is
    // asked to close (none: the main loop ends). Window thread, once the application object
    // is up; the default action of the signal killed the process in the middle of its work.
    // A program whose end has steps of its own names them as `handler`, run in place of the
    // close of the top window (the saves' watch still goes in first).
    static void EndOnSignals(void (*handler)(int) = nullptr);
    // Ends the program by the steps a signal's end takes (the handler given above, with 0 for
    // the signal), for a command of the person's that ends it from inside a modal loop (the
    // console's Cancel in its reconnect dialog): every end of the program is one path, its
    // last log line included. EndSignalled stays false: the person is there to be asked.
    static void EndProgram();
    // True once a signal has asked the program to end: a close that would ask the person
    // (save the changes? end anyway?) takes the answer that ends without one, since nobody
    // is there to give it and the session waits for the end.
    static bool EndSignalled();
    // The log line of a close that a signal asked for and that left changes unsaved (a close
    // would have asked whether to save them).
    static DBString EndUnsavedText();
};
