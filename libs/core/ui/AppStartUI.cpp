#include "ui/AppStartUI.h"
#include "ui/ConfigFile.h"
#include "ui/ModalWindows.h"
#include "ui/StartDisplay.h"
#include "ui/MessageBox.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include "base/AppStart.h"
#include "base/ClientCFG.h"
#include "base/Secrets.h"
#include "text/StringTable.h"
#include "file/AtomicFile.h"

#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glib.h>

#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/log.h>
#include <wx/toplevel.h>

int CAppStartUI::Main(int argc, char** argv)
{
    // Without a display the toolkit would end with its own English words and status 255.
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const CDisplayProbe display;
    if (!display.Refusal(argv0, false).empty()) {
        const bool english = ArgsEnglish(argc, argv) || CClientCFG::IsEnglishFile();
        std::fprintf(stderr, "%s\n", display.Refusal(argv0, english).c_str());
        return g_NoDisplayExit;
    }
    // The toolkit drops an argument it cannot read as UTF-8 with a warning of its own, and
    // the program would start without it (on unit 0, with every right). It is kept here
    // as the refusal the program's start begins with (CAppArgs::ProcessRefusal), told as a
    // number out of its range is told; the toolkit is given the other arguments only.
    CAppArgs::KeepTextRefusal(argc, argv);
    static std::vector<char*> s_Text;
    s_Text.clear();
    for (int i = 0; i < argc; ++i)
        if (i == 0 || argv[i] == nullptr || g_utf8_validate(argv[i], -1, nullptr))
            s_Text.push_back(argv[i]);
    int textCount = static_cast<int>(s_Text.size());
    s_Text.push_back(nullptr);
    // A write past the file size limit ends a process by SIGXFSZ; the libraries beneath
    // (the sound server's client sizing its shared memory) meet it too. Ignored, the write
    // fails with EFBIG, which every writer of ours tells.
    std::signal(SIGXFSZ, SIG_IGN);
    // The memory the system shows as the command line: a secret option is wiped there
    // once the program has read it (CAppArgs::Secret).
    CSecretArgs::KeepProcessArgs(argc, argv);
    CSecretArgs::KeepOutOfCoreDumps();
    wxSetAssertHandler(nullptr);
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(textCount, s_Text.data());
}

namespace {

// The toolkit locale of the program's language; replaced when the language changes.
std::unique_ptr<wxLocale> s_Locale;
int s_Language = -1;  // -1 none yet, 0 Russian, 1 English

}  // namespace

std::string CAppStartUI::SetLocales()
{
    const std::string lang = CAppStart::SetLangLocale();
    SetLanguage(ProgramEnglish());
    return lang;
}

bool CAppStartUI::ProgramEnglish()
{
    if (wxTheApp)
        for (int i = 1; i < wxTheApp->argc; ++i)
            if (wxTheApp->argv[i].StartsWith("enu"))
                return true;
    return CClientCFG::IsEnglishFile();
}

void CAppStartUI::SetLanguage(bool english)
{
    if (s_Language == (english ? 1 : 0))
        return;
    s_Language = english ? 1 : 0;
    // A system without the language's locale or the toolkit's catalogues is no reason to
    // pester the user with a box about it: our own labels still speak the language.
    wxLogNull quiet;
    s_Locale.reset();  // gives the previous locale and translations back first
    // The desktop toolkit translates through gettext, which reads LANGUAGE before the
    // process locale: a desktop set to another language must not win.
    setenv("LANGUAGE", english ? "en" : "ru", 1);
    if (english) {
        // Untranslated toolkit texts are English; C.UTF-8 keeps the characters.
        if (!std::setlocale(LC_ALL, "C.UTF-8"))
            std::setlocale(LC_ALL, "C");
        auto* translations = new wxTranslations();
        translations->SetLanguage(wxLANGUAGE_ENGLISH_US);
        wxTranslations::Set(translations);
    } else {
        s_Locale = std::make_unique<wxLocale>();
        if (!s_Locale->Init(wxLANGUAGE_RUSSIAN, wxLOCALE_LOAD_DEFAULT)) {
            // The system lacks ru_RU: the catalogues may still be there.
            if (!std::setlocale(LC_ALL, "ru_RU.UTF-8") && !std::setlocale(LC_ALL, "C.UTF-8"))
                std::setlocale(LC_ALL, "C");
        }
    }
    CAppStart::SetNumericLocale();
}

bool CAppStartUI::LanguageEnglish() { return s_Language == 1; }

void CAppStartUI::SetNames(wxApp& app, const char* application)
{
    app.SetVendorName("TAVR");
    SetWindowClass(app, application);
    // The toolkit would also find the home directory by itself; naming the file here
    // keeps it in HOME (which tests replace) and keeps the system-wide file out.
    const wxString file = wxString::FromUTF8(CAppStart::Home() + "/." + application);
    delete wxConfigBase::Set(new CConfigFile(application, "TAVR", file));
    // Every window the program shows fits the screen's work area.
    InstallWindowFit();
}

std::string CAppStartUI::WindowClass(const char* application)
{
    std::string name = "tavr-";
    for (const char* c = application; *c != '\0'; ++c)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

void CAppStartUI::SetWindowClass(wxApp& app, const char* application)
{
    // The toolkit gives each top-level window the application's (display) name as its
    // class and GLib's program name as its instance.
    app.SetAppName(wxString::FromUTF8(application));
    g_set_prgname(WindowClass(application).c_str());
}

void CAppStartUI::FlushConfig()
{
    if (wxConfigBase* config = wxConfigBase::Get(true))
        config->Flush();
}

namespace {

// The title of a start-up box: the program's name.
wxString Caption(const char* application)
{
    return application != nullptr ? wxString::FromUTF8(application)
           : wxTheApp != nullptr  ? wxTheApp->GetAppName()
                                  : wxString();
}

// Set and read on the window thread: the toolkit runs our handlers from its loop.
bool s_EndSignalled = false;

void EndAsked(int)
{
    TavrModalWindows::EndAllThen([] {
        if (wxTheApp == nullptr)
            return;
        // Every window the person sees is closed as the window manager's close would (a
        // connection dialog in front of a frame not shown yet, say); with none shown, the top
        // window; with none at all, the main loop ends.
        std::vector<wxTopLevelWindow*> shown;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* t = wxDynamicCast(w, wxTopLevelWindow); t != nullptr && t->IsShown() && !t->IsBeingDeleted())
                shown.push_back(t);
        if (shown.empty()) {
            if (wxWindow* top = wxTheApp->GetTopWindow())
                shown.push_back(wxDynamicCast(top, wxTopLevelWindow));
        }
        if (shown.empty() || shown.front() == nullptr) {
            wxTheApp->ExitMainLoop();
            return;
        }
        for (wxTopLevelWindow* t : shown)
            if (t != nullptr)
                t->Close(true);
    });
}

void (*s_EndHandler)(int) = EndAsked;

}  // namespace

bool CAppStartUI::EndSignalled() { return s_EndSignalled; }

DBString CAppStartUI::EndUnsavedText() { return _S_(41427); }

void CAppStartUI::EndOnSignals(void (*handler)(int))
{
    if (wxTheApp == nullptr)
        return;
    s_EndSignalled = false;
    s_EndHandler = handler != nullptr ? handler : EndAsked;
    // The saves' watch goes in first and our handlers over it: a first save on another
    // thread would otherwise put it over ours, chained to the default action.
    CAtomicFile::WatchEndSignals();
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        wxTheApp->SetSignalHandler(sig, [](int signal) {
            s_EndSignalled = true;
            s_EndHandler(signal);
        });
}

void CAppStartUI::EndProgram()
{
    if (wxTheApp != nullptr)
        s_EndHandler(0);
}

bool CAppStartUI::RefuseArgs(const char* application, const std::function<void(const DBString&)>& log)
{
    const CArgRefusal refusal = CAppArgs::ProcessRefusal();
    if (refusal.empty())
        return false;
    const DBString text = refusal.Say();
    if (log)
        log(text);
    TavrMessageBox(toWxString(text), Caption(application), wxOK | wxICON_ERROR);
    return true;
}

void CAppStartUI::TellSettingsProblem(const char* application, const std::function<void(const DBString&)>& log)
{
    DBString text = CAppStart::SettingsProblem();
    // The program's own settings store, read at its start too.
    if (const auto* store = dynamic_cast<const CConfigFile*>(wxConfigBase::Get(false))) {
        const DBString unread = store->ReadProblem();
        if (!unread.empty())
            text += (text.empty() ? L"" : L"\n") + unread;
    }
    if (text.empty())
        return;
    if (log)
        log(text);
    TavrMessageBoxAsync(toWxString(text), Caption(application), wxOK | wxICON_WARNING, [](int) {});
}
