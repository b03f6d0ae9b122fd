#include "shell/MerovaxApp.h"

#include "pages/SaveQuestions.h"
#include "server/CfgWait.h"
#include "strings/DrvRes.h"
#include "strings/LURes.h"
#include "shell/MerovaxDialog.h"
#include "host/MerovaxEvents.h"
#include "strings/MerovaxRes.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "text/StringTable.h"
#include "ui/AppStartUI.h"

#include <arpa/inet.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

void foo(void* /*context*/, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    if (CErrLog* log = MerovaxBadLog())
        log->Put(text, false);
}

MerovaxApp::MerovaxApp()
{
    SetAppHost(this);
}

MerovaxApp::~MerovaxApp()
{
    ReleaseMembers();
    ClearAppHost(this);
}

std::string CAppHost::PathEtc()
{
    return CAppStart::PathEtc(App);
}

std::string CAppHost::PathLogs()
{
    return CAppStart::PathLogs(App);
}

void MerovaxApp::MakeMembers()
{
    ReleaseMembers();
    const std::string logs = PathLogs();
    m_BadLog = std::make_unique<CBadLog>(logs);
    m_Pool = std::make_unique<PoolThread>("MerovaxApp", m_BadLog.get());
    m_PortLog = std::make_unique<CPortLog>(logs);
    m_DispLog = std::make_unique<CDispLog>(logs);
    m_Domain = std::make_unique<CConfigDomain>();
    m_Cloud = std::make_unique<CCloud>();
    m_Units7 = std::make_unique<Unit7Array>();
    m_ServerDocs = std::make_unique<CServerDocs>();
    m_UnitsZevr = std::make_unique<UnitZevrArray>();
    m_SendV7 = std::make_unique<CSendNet>(*this, m_Pool.get());
    m_ReceivV7 = std::make_unique<CReceivNet>(*this, m_Pool.get());
    m_SendDrv = std::make_unique<CSendDrv>(*this, m_Pool.get());
    m_DispCfg = std::make_unique<CDispCfg>(m_SendDrv.get());
    m_ReceivDrv = std::make_unique<CReceivDrv>(*this, m_Pool.get());
    SetMerovaxBadLog(m_BadLog.get());
}

void MerovaxApp::ReleaseMembers()
{
    // Reverse order of making: the links stop before the pool they run on goes.
    m_ReceivDrv.reset();
    m_DispCfg.reset();
    m_SendDrv.reset();
    m_ReceivV7.reset();
    m_SendV7.reset();
    m_UnitsZevr.reset();
    m_ServerDocs.reset();
    m_Units7.reset();
    m_Cloud.reset();
    m_Domain.reset();
    m_DispLog.reset();
    m_PortLog.reset();
    m_Pool.reset();
    if (MerovaxBadLog() == m_BadLog.get())
        SetMerovaxBadLog(nullptr);
    m_BadLog.reset();
    CPackV7 drop;
    while (m_InpV7.Read(drop))
    {
    }
}

bool MerovaxApp::OnInit()
{
    // 1. Locales; texts stay Russian until the settings file or the command line says else.
    g_StringENU = false;
    const std::string lang = CAppStartUI::SetLocales();
    // 2. The settings store of the connect page and the window size.
    CAppStartUI::SetNames(*this, App);
    // Asked to end by the session (SIGTERM, SIGINT, SIGHUP), the configurator ends as its
    // close ends it, from its start-up box on: the links stopped, the logs' stop line written.
    CAppStartUI::EndOnSignals();
    // 3. libxml2, its messages into the error log.
    CAppStart::InitXml(foo);
    // 4. Defaults.
    m_IPServer = "localhost";
    m_PortServer = "40080";
    m_UseSSL = m_ModifyDomain = m_ModifyLog = m_ModifyKeys = m_EditLinks = false;
    m_StrAddrServer.clear();
    m_AddrServer = in6_addr{};
    m_pDialog = nullptr;
    {
        std::scoped_lock lk(m_MutexV7, m_MutexMng);
        m_pDialogV7 = m_pDialogMng = nullptr;
    }
    MakeMembers();
    // 5. The language of the client settings file; 6. the string tables.
    DBString settingsError;
    const bool settingsRead = CAppStart::SetDefLanguage(&settingsError);
    CAppStart::FillLibTables();
    Merovax_rc();
    MerovaxENU_rc();
    MerovaxExtra_rc();
    MerovaxDrv_rc();
    MerovaxLU_rc();
    // 7, 8. The command line: "-u" host, "-p" port, "-s" TLS, "-e" link editing, "enu".
    std::string tail = " " + lang + " " + (argc > 0 ? std::string(argv[0].utf8_str()) : std::string());
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.emplace_back(argv[i].utf8_str());
    std::vector<const char*> ptrs;
    for (const std::string& w : words)
        ptrs.push_back(w.c_str());
    const CAppArgs args(static_cast<int>(ptrs.size()), ptrs.data(), "upse");
    for (size_t i = 1; i < words.size(); ++i)
        tail += " " + words[i];
    m_HostGiven = args.Has('u');
    m_PortGiven = args.Has('p');
    if (m_HostGiven)
        m_IPServer = args.Value('u');
    // The port is checked here, once: a port that is no port refuses the start rather
    // than leave the connect page on another one without a word.
    CArgRefusal refusal = CAppArgs::ProcessRefusal();
    if (m_PortGiven)
        m_PortServer = std::to_string(args.Number(CArgRange::Port('p'), 40080, refusal));
    m_UseSSL = args.Has('s');
    m_EditLinks = args.Has('e');
    if (args.Enu())
        g_StringENU = true;
    CAppStartUI::SetLanguage(g_StringENU);  // the toolkit speaks the program's language
    // 9, 10. Directories and logs.
    CAppStart::MakeDirs(PathEtc());
    m_BadLog->Open("C", "log");
    m_PortLog->Open("C", "log");
    m_DispLog->Open("C", "log");
    // 11. The start line.
    m_BadLog->PutUtf8(std::string("Start ") + Version + tail);
    if (!settingsRead)
        m_BadLog->Put(settingsError, false);
    CAppStartUI::TellSettingsProblem("Merovax", [this](const DBString& text) { m_BadLog->Put(text, false); });
    // A start that ends here closes what it opened.
    auto stop = [this] {
        m_PortLog->Close();
        m_DispLog->Close();
        m_BadLog->Put(L"Stop", false);
        m_BadLog->Close();
        ReleaseMembers();
        return false;
    };
    if (!refusal.empty())
    {
        m_BadLog->Put(refusal.Say(), true);
        return stop();
    }
    // 12. The TLS client context: the server's chain and name are verified.
    if (!m_TLS.Create())
    {
        m_BadLog->Put(L"SSL_CTX_new (SSLv23_method()) == 0", true);
        const std::string why = CHttpTlsContext::TakeErrors();
        if (!why.empty())
            m_BadLog->PutUtf8(why);
        return stop();
    }
    // 13. The main dialog, modeless; a top-level window destroys itself.
    auto* dialog = new MerovaxDialog();
    m_pDialog = dialog;
    dialog->Show();
    return true;
}

int MerovaxApp::OnExit()
{
    m_TLS.Free();
    // Whatever link still runs stops before the logs and the pool go.
    if (m_SendV7)
        StopV7();
    if (m_SendDrv)
    {
        {
            std::lock_guard lk(m_MutexMng);
            m_pDialogMng = nullptr;
        }
        m_SendDrv->Close();
        if (m_ReceivDrv->IsRunning())
            m_ReceivDrv->Stop();
    }
    if (m_PortLog)
        m_PortLog->Close();
    if (m_DispLog)
        m_DispLog->Close();
    if (m_BadLog)
    {
        m_BadLog->Put(L"Stop", false);
        m_BadLog->Close();
    }
    if (m_Pool)
        m_Pool->Stop();
    CAppStartUI::FlushConfig();
    ReleaseMembers();
    return wxApp::OnExit();
}

CMainHost* MerovaxApp::Main()
{
    return Dialog();
}

void MerovaxApp::SetModified(bool modified)
{
    if (MerovaxDialog* d = Dialog())
        d->EnableSave(modified);
}

bool MerovaxApp::IsModified() const
{
    MerovaxDialog* d = Dialog();
    return d != nullptr && d->IsSaveEnabled();
}

int MerovaxApp::s_CfgWaitMs = 10000;
int MerovaxApp::s_CfgTotalMs = 60000;

CCfgTarget MerovaxApp::CfgTarget()
{
    CCfgTarget t;
    t.waitMs = s_CfgWaitMs;
    t.totalMs = s_CfgTotalMs;
    t.host = m_IPServer;
    t.port = m_PortServer;
    t.useSSL = m_UseSSL;
    t.ctx = m_TLS.Get();
    t.pool = m_Pool.get();
    t.log = m_BadLog.get();
    t.runner = CfgWindowRunner();
    t.docs = m_ServerDocs.get();
    t.questions = &CSaveBoxes::Program();
    return t;
}

void MerovaxApp::LogV7(bool sent, const in6_addr& addr, int port, const unsigned char* bytes, int length)
{
    if (m_PortLog)
        m_PortLog->Put(sent ? typRecSend : typRecReceive, addr, port, bytes, length);
}

void MerovaxApp::LogDrv(bool sent, const in6_addr& addr, int port, const unsigned char* bytes, int length)
{
    if (m_DispLog)
        m_DispLog->Put(sent ? typRecSend : typRecReceive, addr, port, bytes, length);
}

// ---- the V7 link ---------------------------------------------------------------------------

bool MerovaxApp::StartV7(const CIdentV7& unit, const CKeySys& key, wxDialog* dialog)
{
    {
        std::lock_guard lk(m_MutexV7);
        m_pDialogV7 = dialog;
    }
    m_ReceivV7->m_Key = key;
    m_SendV7->m_Ident = unit;
    try
    {
        m_ReceivV7->Start();
    }
    catch (ErrorXML&)
    {
        // The bind failure was reported by the socket itself.
        std::lock_guard lk(m_MutexV7);
        m_pDialogV7 = nullptr;
        return false;
    }
    m_SendV7->Start();
    return true;
}

void MerovaxApp::StopV7()
{
    {
        std::lock_guard lk(m_MutexV7);
        m_pDialogV7 = nullptr;
    }
    m_SendV7->Stop();
    if (m_ReceivV7->IsRunning())
        m_ReceivV7->Stop();
}

wxDialog* MerovaxApp::DialogV7()
{
    std::lock_guard lk(m_MutexV7);
    return m_pDialogV7;
}

void MerovaxApp::QueueV7(const CPackV7& pack)
{
    // Under the lock: once StopV7 has cleared the dialog nothing more is posted to it.
    std::lock_guard lk(m_MutexV7);
    if (m_pDialogV7 == nullptr)
        return;
    m_InpV7.Put(pack);
    QueueCommand(m_pDialogV7->GetEventHandler(), MNG_PACK);
}

bool MerovaxApp::GetPackV7(CPackV7& pack)
{
    return m_InpV7.Read(pack);
}

bool MerovaxApp::SendSocketV7(CPackV7& pack)
{
    pack.SetID(m_ReceivV7->m_Ident, m_SendV7->m_Ident);
    return m_SendV7->SendSocket(pack);
}

// ---- the driver channel ----------------------------------------------------------------------

bool MerovaxApp::SetMngPack(wxDialog* dialog)
{
    if (m_Domain->UDPDrv == 0)
    {
        m_BadLog->Put(_S_(IDS_NO_DRV_PORT), true);
        return false;
    }
    {
        std::lock_guard lk(m_MutexMng);
        m_pDialogMng = dialog;
    }
    // The channel starts and stops outside the registration lock: a packet being handed
    // over on the channel's thread takes that lock, and stopping waits for that thread.
    if (dialog == nullptr)
    {
        // What a dialog sent last (a restart, typically) leaves before the link stops.
        if (m_SendDrv->IsStarted() && !m_SendDrv->WaitSent(s_FlushMs))
            m_BadLog->Put(_S_(IDD_RESTART_UNSENT), true);
        m_SendDrv->Close();
        if (m_ReceivDrv->IsRunning())
            m_ReceivDrv->Stop();
        return true;
    }
    try
    {
        m_SendDrv->Key();
        if (!m_ReceivDrv->IsRunning())
            m_ReceivDrv->Start();
    }
    catch (ErrorXML& e)
    {
        m_BadLog->PutErr(e.m_Text.c_str(), e.m_Code, true);
        std::lock_guard lk(m_MutexMng);
        m_pDialogMng = nullptr;
        return false;
    }
    m_SendDrv->m_Addr = m_AddrServer;
    m_SendDrv->m_Port = m_Domain->UDPDrv;
    m_SendDrv->Start();
    return true;
}

void MerovaxApp::MngPack(CPult* subnet)
{
    std::lock_guard lk(m_MutexMng);
    if (m_pDialogMng != nullptr)
        QueueCommand(m_pDialogMng->GetEventHandler(), TAVR_ID_MNG_PACK, subnet);
}

// ---- text helpers --------------------------------------------------------------------------

int CAppHost::LanguageToListIndx(int language)
{
    return language == 20 ? 0 : language == 14 ? 1 : -1;
}

int CAppHost::ListIndxToLanguage(int index)
{
    return index == 0 ? 20 : index == 1 ? 14 : 0;
}

std::string CAppHost::ListIndxToName(int index)
{
    return index == 0 ? "RU" : index == 1 ? "EN" : "";
}
