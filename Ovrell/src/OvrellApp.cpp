#include "OvrellApp.h"

#include "ConnectionDialog.h"
#include "OvrellArt.h"
#include "OvrellRes.h"

#include "DeviceSilence.h"

#include "base/AppStart.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/ConfigFile.h"
#include "ui/WindowFit.h"
#include "ui/WxText.h"

#include <wx/aboutdlg.h>
#include <wx/fileconf.h>

#include <fstream>

void Ovrell_rc();
void OvrellENU_rc();

namespace {

void XmlMessages(void*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    try {
        Core().badLog.Put(text, false);
    } catch (...) {
    }
}

// Where the package puts its licence text.
constexpr const char* kLicence = "/usr/share/doc/tavr/LICENSE";

}  // namespace

Application::Application() = default;

Application::~Application()
{
    if (core)
        core->CloseLogs();
    core.reset();
}

std::string Application::ArgText(const std::vector<std::string>& args)
{
    std::string t = " ";
    for (size_t i = 1; i < args.size(); ++i)
        t += " " + args[i];
    return t;
}

bool Application::ChoosesEnglish(const std::vector<std::string>& args)
{
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].compare(0, 3, "enu") == 0)
            return true;
    return false;
}

bool Application::OnInit()
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    if (!Start(args))
        return false;
    auto* dialog = new ConnectionDialog();
    dialog->Show();
    return true;
}

bool Application::Start(const std::vector<std::string>& args)
{
    // Asked to end by the session (SIGTERM, SIGINT, SIGHUP), the loader ends as its close
    // ends it, from its start-up box on: mid-update, no programmer is started any more and
    // those writing a device finish first.
    CAppStartUI::EndOnSignals();
    g_StringENU = false;
    CAppStart::SetDefLanguage();
    CAppStart::FillLibTables();
    Ovrell_rc();
    OvrellENU_rc();
    devsilence::Tables_rc();
    CAppStartUI::SetLocales();
    if (CAppStart::Home().empty()) {
        std::fprintf(stderr, "Ovrell: HOME is not set; the loader keeps its files there\n");
        return false;
    }
    CAppStart::InitXml(XmlMessages);
    for (auto kind : {TAVRPath::Root, TAVRPath::Logs, TAVRPath::Etc})
        CAppStart::MakeDirs(TAVRPath::GetPath(kind));
    CAppStartUI::SetWindowClass(*this, COvrellCore::App);
    SetVendorName("TAVR");
    auto* config = new CConfigFile(COvrellCore::App, "TAVR",
                                   wxString::FromUTF8(TAVRPath::GetPath(TAVRPath::Etc) + "config.ini"),
                                   wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE);
    delete wxConfigBase::Set(config);
    core = std::make_unique<COvrellCore>();
    core->OpenLogs();
    if (ChoosesEnglish(args))
        g_StringENU = true;
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language
    // Every window the loader shows fits the screen's work area.
    InstallWindowFit();
    core->badLog.PutUtf8(std::string("Start") + COvrellCore::Version + ArgText(args));
    CAppStartUI::TellSettingsProblem(nullptr, [this](const DBString& text) { core->badLog.Put(text, false); });
    if (CAppStartUI::RefuseArgs(nullptr, [this](const DBString& text) { core->badLog.Put(text, false); })) {
        core->badLog.PutUtf8("Stop");
        return false;
    }
    return true;
}

int Application::OnExit()
{
    if (core) {
        core->Shutdown();
        // The log's last line says the loader ended by its own way out, not by a kill.
        core->badLog.PutUtf8("Stop");
    }
    if (wxConfigBase* c = wxConfigBase::Get(false))
        c->Flush();
    return 0;
}

void Application::RunAboutDialog(wxWindow* parent)
{
    wxAboutDialogInfo info;
    wxIcon icon;
    icon.CopyFromBitmap(OvrellLogo());
    info.SetIcon(icon);
    info.SetName(COvrellCore::App);
    info.SetVersion(COvrellCore::Version);
    info.SetDescription(wxString::Format("ID %s:%d\n%s", _W_(IDS_OV_ABOUT_ID), Core().receiverV7.m_Ident.GetNode(),
                                         _W_(IDS_OV_ABOUT_TEXT)));
    std::ifstream f(kLicence);
    if (f) {
        std::string text, line;
        while (std::getline(f, line))
            text += line + "\n";
        info.SetLicence(wxString::FromUTF8(text));
    }
    ShowAboutBox(info, parent);
}
