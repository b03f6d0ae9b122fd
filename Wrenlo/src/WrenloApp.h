// The application object of the parameter editor: the command line, the logs, the link of
// the chosen mode, the loading of the unit's words, the editor frame, and the end.
#pragma once

#include "ParamWords.h"

#include "link/PellmarPult.h"
#include "ui/ToolApp.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/weakref.h>

class WrenloFrame;

class WrenloApp : public wxApp
{
public:
    static constexpr const char* App = "Wrenlo";
    static constexpr const char* Version = "v1.1.2";

    WrenloApp();
    ~WrenloApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;

    // The start-up with a command line (argument 0 the program), as OnInit runs it. True
    // when the editor's window is up.
    bool Start(const std::vector<std::string>& args);
    // The last Start ended with the load: it gave up and its box said why, or the starter
    // ended the link. Not a refused start: the program ends with 0, as when its window closes.
    bool LoadEnded() const { return m_LoadEnded; }

    CToolAppCore& Core() { return m_Core; }
    WrenloFrame* Frame() const { return m_Frame.get(); }
    const words::WordMap& LastSaved() const { return m_lastSavedWords; }
    const words::WordMap& Defaults() const { return m_defaultWords; }
    CPellmarPult* Pult() { return m_Pult.get(); }

private:
    CToolAppCore m_Core;
    std::unique_ptr<CPellmarPult> m_Pult;
    words::WordMap m_lastSavedWords;
    words::WordMap m_defaultWords;
    wxWeakRef<WrenloFrame> m_Frame;
    bool m_LoadEnded = false;
};

wxDECLARE_APP(WrenloApp);
