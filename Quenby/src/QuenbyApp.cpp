#include "QuenbyApp.h"

#include "DeviceSilence.h"

#include "ConnectionDialog.h"
#include "QuenbyConfig.h"
#include "QuenbyFrame.h"
#include "QuenbyRes.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/InstallKeys.h"
#include "base/Secrets.h"
#include "base/Utils.h"
#include "link/ToolOptions.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <wx/evtloop.h>

QuenbyApp::QuenbyApp() = default;

QuenbyApp::~QuenbyApp() { Finish(); }

std::string QuenbyApp::PathLogs() { return CAppStart::PathLogs(App); }

void QuenbyApp::Workers::PutLog(const std::string& text)
{
    if (m_App.m_Bad)
        m_App.m_Bad->PutUtf8(text);
}

bool QuenbyApp::OnInit()
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i].ToStdString(wxConvUTF8));
    return Start(args);
}

bool QuenbyApp::Start(const std::vector<std::string>& args)
{
    Finish();
    g_StringENU = false;
    CAppStartUI::SetNames(*this, App);
    CAppStartUI::EndOnSignals();
    CAppStart::SetDefLanguage();
    CAppStart::FillLibTables();
    Quenby_rc();
    QuenbyENU_rc();
    devsilence::Tables_rc();
    const std::string lang = CAppStartUI::SetLocales();

    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    CAppArgs cmd(static_cast<int>(argv.size()), argv.data(), "gdehkca");
    if (cmd.Enu())
        g_StringENU = true;
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language
    // Each number read once, within its field: the unit's V7 node, the adapter's device
    // codes on the unit's bus (32 to 63), a port.
    CArgRefusal refusal = CAppArgs::ProcessRefusal();
    m_CmdIdent = cmd.Number(CArgRange::Node('g'), 0, refusal);
    m_DevCode = cmd.Number({'d', 32, 63}, -1, refusal);
    m_CmdAddr = cmd.Address('e', in6_addr{}, refusal);
    m_CmdPort = cmd.Number(CArgRange::Port('h'), 0, refusal);
    // The environment first, as every tool takes its key; a typed -k is wiped where the
    // system shows the command line.
    std::string key = cmd.Secret('k', CSecretArgs::s_EnvUnitKey);
    m_CmdKey = DBString(key.c_str());
    CSecretArgs::Clear(key);
    m_CmdLine = cmd.Has('a');

    // The cloud service's host and the guest account's login are settings of the
    // installation's configuration file; -c replaces the host.
    const std::string etc = CAppStart::PathEtc(App);
    CAppStart::MakeDirs(etc);
    const std::vector<quenby::ConfigProblem> configProblems = ReadConfig(etc);
    if (cmd.Has('c'))
        m_CloudHost = cmd.Value('c');

    CAppStart::MakeDirs(PathLogs());
    m_PortLog = std::make_unique<CProLog>(PathLogs(), "dat", 100);
    m_Bad = std::make_unique<CUnitToolBadLog>(PathLogs(), App, 100, false);
    m_PortLog->Open("C", "log");
    m_Bad->Open("C", "log");
    m_Bad->PutUtf8(std::string("Start ") + Version + cmd.StartText(lang));
    CAppStartUI::TellSettingsProblem(App, [this](const DBString& text) { m_Bad->Put(text, false); });
    // A number outside its field is refused, never used wrapped or cut to its end.
    if (!refusal.empty()) {
        // This program's error log shows no boxes: the refusal is told to whoever started
        // it and in the start-up box, before the program ends.
        const DBString text = refusal.Say();
        m_Bad->PutErr(text.c_str(), 0, false);
        m_PortLog->Close();
        m_Bad->Put(L"Stop");
        m_Bad->Close();
        TavrMessageBox(toWxString(text), wxString::FromUTF8(App), wxOK | wxICON_ERROR);
        return false;
    }
    // The record of the settings file's errors; the connection dialog tells them to the
    // person when it takes up the remembered values.
    for (const quenby::ConfigProblem& p : configProblems)
        m_Bad->PutUtf8("config.ini: " + quenby::ConfigProblemText(p).utf8_string());
    StartLinks();

    OpenWindows();
    return true;
}

std::vector<quenby::ConfigProblem> QuenbyApp::ReadConfig(const std::string& etc)
{
    const quenby::ConfigFile config = quenby::ReadConfigFile(wxString::FromUTF8(etc + "config.ini"));
    m_CloudHost = config.cloudHost;
    const wxString& login = config.guestLogin;
    std::memset(m_Guest, 0, sizeof m_Guest);
    m_GuestError.clear();
    try {
        unsigned char base[16];
        CInstallKeys::Get(CInstallKeys::s_GuestKey, base, 16);
        CIdeaKey key;
        key.Set2(L"", login.wc_str(), DBString(L"").Md5Hash().c_str(), base);
        std::memcpy(m_Guest, key.m_Key, 16);
        std::memset(key.m_Key, 0, sizeof key.m_Key);
        std::memset(base, 0, sizeof base);
    } catch (ErrorXML& e) {
        // Reported when a connection by buttons needs it.
        m_GuestError = e.m_Text.ToStr();
    }
    return config.problems;
}

void QuenbyApp::StartLinks()
{
    // A stopped pool takes no procedures: every start has its own.
    m_Pool = std::make_unique<Workers>(*this);
    m_Port = std::make_unique<ComPort>(*this);
    m_LinkSink = std::make_unique<quenby::CUnitSink>(*this, *m_Bad, m_PortLog.get());
    m_Send = std::make_unique<quenby::CSendNet>(*this);
    m_Send->SetSink(m_LinkSink.get());
    m_Recv = std::make_unique<quenby::CReceivNet>(*this);
    m_Recv->SetSink(m_LinkSink.get());
    m_Read.Clear();
    m_Edit.Clear();
    m_Kind = 0;
    m_CloudAnswered = false;
    m_LinkConfirmed = false;
    m_Own.SetUnique();
    m_Started = true;
}

void QuenbyApp::OpenWindows()
{
    auto* frame = new QuenbyFrame();
    m_Frame = frame;
    m_HasFrame = true;
    auto* dialog = new ConnectionDialog();
    m_Dialog = dialog;
    dialog->Prepare();
    // Centred before it is shown: shown, it claims its place among the other programs'
    // windows, and a move afterwards would take it off that place.
    dialog->Centre(wxBOTH);
    dialog->Show();
}

void QuenbyApp::ForgetFrame()
{
    m_HasFrame = false;
    m_Frame = nullptr;
}

void QuenbyApp::Finish()
{
    if (!m_Started)
        return;
    m_Started = false;
    ForgetFrame();
    try {
        m_Port->Close();
        m_Send->StopLink();
        m_Recv->Stop();
    } catch (ErrorXML& e) {
        m_Bad->PutErr(e.m_Text.c_str(), e.m_Code, false);
    }
    m_PortLog->Close();
    m_Bad->Put(L"Stop");
    m_Bad->Close();
    m_Pool->Stop();
    m_Send.reset();
    m_Recv.reset();
    m_Port.reset();
}

int QuenbyApp::OnExit()
{
    Finish();
    CAppStartUI::FlushConfig();
    return wxApp::OnExit();
}

bool QuenbyApp::Put(CPackV7& packet)
{
    if (m_Kind == 0)
        return m_Port->Put(packet);
    return m_Send->Put(packet);
}

void QuenbyApp::SetEventWaitWho()
{
    m_Who = true;
    std::lock_guard lk(m_WhoMutex);
    m_WhoCond.notify_one();
}

void QuenbyApp::ResetEventWaitWho() { m_Who = false; }

void QuenbyApp::CancelWaitWho()
{
    m_WhoCancel = true;
    std::lock_guard lk(m_WhoMutex);
    m_WhoCond.notify_one();
}

bool QuenbyApp::WaitEventWaitWho(int seconds)
{
    m_WhoCancel = false;
    const std::time_t start = std::time(nullptr);
    while (std::time(nullptr) - start < seconds && !m_WhoCancel) {
        // The windows stay alive: repaint, the connection timer and the packet handler.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending())
                loop->Dispatch();
        }
        ProcessPendingEvents();
        std::unique_lock lk(m_WhoMutex);
        if (m_WhoCond.wait_for(lk, std::chrono::milliseconds(500), [this] { return m_Who || m_WhoCancel; }))
            return m_Who;
    }
    return m_Who;
}

void QuenbyApp::Deliver(const CPackV7& packet)
{
    m_Inp.Put(packet);
    CallAfter([this] {
        if (QuenbyFrame* f = m_Frame.get()) {
            wxCommandEvent event(MNG_PACK, wxID_ANY);
            f->GetEventHandler()->ProcessEvent(event);
        }
    });
}

void QuenbyApp::PostNoLink(const wchar_t* cause)
{
    const wxString text(cause);
    CallAfter([this, text] {
        if (QuenbyFrame* f = m_Frame.get()) {
            wxCommandEvent event(NO_LINK, wxID_ANY);
            event.SetString(text);
            f->GetEventHandler()->ProcessEvent(event);
        }
    });
}
