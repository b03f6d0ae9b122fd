#include "ui/ToolApp.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/ConfigFile.h"

#include <clocale>

#include <wx/app.h>

CToolAppCore::CToolAppCore(const Spec& spec) : m_Spec(spec) {}

CToolAppCore::~CToolAppCore() { Finish(); }

std::vector<std::string> CToolAppCore::Args(const wxApp& app)
{
    std::vector<std::string> args;
    for (int i = 0; i < app.argc; ++i)
        args.push_back(app.argv[i].ToStdString(wxConvUTF8));
    return args;
}

std::string CToolAppCore::PathLogs() const { return CAppStart::PathLogs(m_Spec.app); }

CAppArgs CToolAppCore::Begin(wxApp& app, const std::vector<std::string>& args)
{
    Finish();
    g_StringENU = false;
    const std::string lang = CAppStartUI::SetLocales();
    CAppStartUI::SetNames(app, m_Spec.app);
    CAppStartUI::EndOnSignals();
    CAppStart::SetDefLanguage();
    CAppStart::FillLibTables();
    m_Spec.rus();
    m_Spec.enu();

    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CAppArgs cmd(static_cast<int>(argv.size()), argv.data(), m_Spec.letters);
    if (cmd.Enu())
        g_StringENU = true;
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language

    // The unit's texts are Russian whatever LANG says; a system without the locale keeps
    // its own character type.
    std::setlocale(LC_CTYPE, "ru_RU.UTF-8");
    m_Bad = std::make_unique<CUnitToolBadLog>(PathLogs(), m_Spec.app, 3);
    m_Bad->Open("C", "log");
    // A settings store that cannot be written is told on this log too.
    CConfigFile::SetErrorLog(m_Bad.get());
    m_Bad->PutUtf8(std::string("Start ") + m_Spec.version + cmd.StartText(lang, m_Spec.secret));
    CAppStartUI::TellSettingsProblem(m_Spec.app, [this](const DBString& text) { m_Bad->Put(text, false); });
    m_Host.Reset();
    m_LinkError.reset();
    try {
        // Every job of these tools ends on its unit's silence, telling a refused send there.
        m_Link = std::make_unique<CToolLink>(m_Spec.pool, m_Host, *m_Bad, PathLogs(), "pro", true);
    } catch (ErrorXML& e) {
        m_LinkError = std::make_unique<ErrorXML>(e);
    }
    m_Started = true;
    return cmd;
}

DBString CToolAppCore::PrepareUnitTool(const CAppArgs& args, char passwordLetter, bool phrase,
                                       const std::array<unsigned short, 4>& ids)
{
    CToolOptions& o = Link()->m_Opt;
    o.Read(args, 'v', passwordLetter);
    if (o.IsV7()) {
        m_Link->PrepareV7(phrase ? CToolOptions::KeyHexOrPhrase(o.m_KeyText) : CToolOptions::KeyHex(o.m_KeyText));
        return o.SuffixV7();
    }
    DBString suffix = o.CheckRelay(CToolOptions::s_MissingV, ids);
    m_Link->PrepareRelay();
    return suffix;
}

CToolLink* CToolAppCore::Link()
{
    if (!m_Link && m_LinkError)
        throw ErrorXML(*m_LinkError);
    return m_Link.get();
}

void CToolAppCore::Refuse(const ErrorXML& e)
{
    if (m_Bad)
        m_Bad->PutErr(e.m_Text.c_str(), e.m_Code, true);
    Finish();
}

void CToolAppCore::Finish()
{
    if (!m_Started)
        return;
    m_Started = false;
    m_Link.reset();
    m_Bad->Put(L"Stop");
    CConfigFile::SetErrorLog(nullptr);
    m_Bad->Close();
}
