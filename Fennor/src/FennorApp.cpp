#include "FennorApp.h"

#include "FennorDialog.h"
#include "FennorRes.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"

#include <cstdarg>

void foo(void* /*context*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    if (wxTheApp)
        if (CBadLog* log = wxGetApp().BadLog())
            log->Put(text, false);
}

FennorApp::FennorApp() : m_Settings(std::make_unique<FennorSettings>()) {}

FennorApp::~FennorApp()
{
    if (m_BadLog)
        m_BadLog->Close();
}

std::string FennorApp::PathLogs() { return CAppStart::PathLogs(App); }

std::string FennorApp::PathEtc() { return CAppStart::PathEtc(); }

bool FennorApp::OnInit()
{
    // Texts stay Russian until the settings file has been read.
    g_StringENU = false;
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(*this, App);
    // Asked to end by the session (SIGTERM, SIGINT, SIGHUP), the program ends as its close
    // ends it, from its start-up box on, with the logs' stop line written.
    CAppStartUI::EndOnSignals();
    CAppStart::InitXml(foo);

    m_Settings = std::make_unique<FennorSettings>();
    m_Dialog = nullptr;

    CAppStart::FillLibTables();
    Fennor_rc();
    FennorENU_rc();

    // The program takes no options: its arguments only go into the start line, and
    // the language comes from the settings file alone.
    const CAppArgs args(argc, argv);
    const std::string startText = args.StartText(lang);

    CAppStart::MakeDirs(PathEtc());
    if (m_BadLog)
        m_BadLog->Close();
    m_BadLog = std::make_unique<CBadLog>(PathLogs());
    m_BadLog->Open("C", "log");
    m_BadLog->PutUtf8(std::string("Start ") + Version + startText);

    try {
        m_Settings->Load();
    } catch (ErrorXML& e) {
        m_BadLog->PutErr(e.m_Text.c_str(), e.m_Code, false);
        m_BadLog->Put(L"Stop");
        m_BadLog->Close();
        return false;
    }
    if (m_Settings->IsEnglish())
        g_StringENU = true;
    // The language is the settings file's alone (an "enu" argument changes nothing).
    CAppStartUI::SetLanguage(g_StringENU);
    if (CAppStartUI::RefuseArgs(App, [this](const DBString& text) { m_BadLog->Put(text, false); })) {
        m_BadLog->Put(L"Stop");
        m_BadLog->Close();
        return false;
    }
    // A settings file that could not be read is told once, in the log and on screen; the
    // program goes on with the default settings.
    const DBString unread = m_Settings->ReadProblem();
    if (!unread.empty())
        m_BadLog->Put(unread, true);

    auto* dialog = new FennorDialog();  // a top-level window: it destroys itself
    m_Dialog = dialog;
    dialog->Show();
    return true;
}

int FennorApp::OnExit()
{
    if (m_BadLog) {
        m_BadLog->Put(L"Stop");
        m_BadLog->Close();
    }
    CAppStartUI::FlushConfig();
    return wxApp::OnExit();
}

void FennorApp::SetModified(bool modified)
{
    if (FennorDialog* dialog = Dialog())
        dialog->EnableSave(modified);
}

bool FennorApp::IsModified() const
{
    FennorDialog* dialog = Dialog();
    return dialog && dialog->IsSaveEnabled();
}
