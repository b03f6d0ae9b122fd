#include "core/QuillonCore.h"
#include "ui/AppStartUI.h"

#include "QuillonStrings.h"
#include "report/RepStrmW.h"

#include "base/AppStart.h"
#include "sql/SDBOper.h"
#include "tables/RootB.h"
#include "text/StringTable.h"
#include "ui/ConfigFile.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>

QuillonCore* QuillonCore::s_Core = nullptr;

void QuillonConnects::BadPut(const DBString& text)
{
    QuillonCore::Get().m_ErrorLog.Put(text.c_str(), false);
}

void QuillonConnects::BadPutErr(const DBString& text, int code)
{
    QuillonCore::Get().m_ErrorLog.PutErr(text.c_str(), code, true);
}

QuillonCore::QuillonCore()
{
    s_Core = this;
    Install(this);
    m_Messages.Load();
}

QuillonCore::~QuillonCore()
{
    // The link goes first: its procedures write to the logs.
    m_Cloud.Disconnect();
    m_Log.Put(DBString(m_ClosedByServer ? "Stop (from server)" : "Stop"), false);
    m_Log.Close();
    CConfigFile::SetErrorLog(nullptr);
    m_ErrorLog.Close();
    m_RemoteLog.Close();
    m_Connects.XMLRelease();
    m_Pool.Stop();
    // The report connections close here, once no worker can use them, and in order (the
    // statement, the session, the environment) while the driver is wholly there: a session
    // left to the members' end is finished by the driver after its own logging has gone.
    CloseDB();
    Withdraw(this);
    if (s_Core == this)
        s_Core = nullptr;
}

QuillonCore& QuillonCore::Get()
{
    return *s_Core;
}

bool QuillonCore::Exists()
{
    return s_Core != nullptr;
}

std::string QuillonCore::GetPath(int kind)
{
    if (kind != pathBlank)
        return HomePath(kind);
    std::string dir = RepStrmW::BlankDir();
    dir.pop_back();
    return dir;
}

void QuillonCore::ReadOptions(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a == nullptr || a[0] != '-' || a[1] == 0)
            continue;
        const char c = a[1];
        if (c == 'l' || c == 'L') {
            m_SQLDebug = 1;
            m_PacketLog = true;
        } else if (c == 'r' || c == 'R') {
            m_PacketLog = true;
        }
    }
}

std::string QuillonCore::SetLocales()
{
    const std::string lang = CAppStart::SetLangLocale();
    CAppStart::SetNumericLocale();
    return lang;
}

void QuillonCore::foo(void*, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const DBString text = CAppStart::XmlMessage(format, args);
    va_end(args);
    if (s_Core != nullptr)
        s_Core->m_ErrorLog.Put(text.c_str(), false);
}

std::string QuillonCore::StartUp(int argc, const char* const* argv)
{
    CAppStart::InitXml(&QuillonCore::foo);
    g_StringENU = false;
    CAppStart::SetDefLanguage();
    CAppStart::FillLibTables();
    Quillon_rc();
    QuillonENU_rc();
    QuillonMore_rc();
    QuillonMoreENU_rc();
    const std::string lang = SetLocales();
    std::error_code ec;
    std::filesystem::create_directories(GetPath(pathEtc), ec);
    std::filesystem::create_directories(GetPath(pathLogs), ec);
    m_Log.Open("C", "log");
    m_ErrorLog.Open("C", "log");
    // A settings store that cannot be written is told on the error log too.
    CConfigFile::SetErrorLog(&m_ErrorLog);
    std::string args = " ";
    for (int i = 1; i < argc; ++i) {
        args += " ";
        args += argv[i] != nullptr ? argv[i] : "";
    }
    ReadOptions(argc, argv);
    m_Log.Put(DBString("Start" + args), false);
    CAppStartUI::TellSettingsProblem(nullptr, [this](const DBString& text) { m_ErrorLog.Put(text, false); });
    if (m_PacketLog)
        m_RemoteLog.Open("C", "log");
    m_Connects.m_ReportSQL = true;
    // The viewer reads the start parameters beside the blanks and removes its files at exit.
    RepStrmW::s_BegBlankField = "ParDisp.Dat";
    RepStrmW::s_bFlagDelete = true;
    return lang;
}

DBString QuillonCore::MakeWorkstation()
{
    DBString ws;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        ws = DBString(host);
    ws += L"\\";
    const char* user = std::getenv("USER");
    if (user == nullptr || *user == 0)
        user = std::getenv("USERNAME");
    if (user != nullptr)
        ws += DBString(user);
    return ws;
}

bool QuillonCore::OpenDB()
{
    const wchar_t* upper = L"TAVRDOMAIN";
    const wchar_t* lower = L"tavrdomain";
    if (m_Cloud.m_TypServer == typServerCloud) {
        upper = L"TAVRCLOUD";
        lower = L"tavrcloud";
    } else if (m_bServer) {
        upper = L"TAVRSERVER";
        lower = L"tavrserver";
    }
    TAVRCloud::RootB::s_Base = upper;
    if (m_PostgreSQL)
        SetPostgreSQL(true);
    SDBOper::Init(m_SQLDebug);
    if (m_Transit)
        return m_Cloud.m_Sender.OpenSQLConn(0) && m_Cloud.m_Sender.OpenSQLConn(1);
    m_Workstation = MakeWorkstation();
    if (!IsPostgreSQL())
        return false;
    const wchar_t* driver = L"PostgreSQL Unicode";
    return m_SQL0.Open(m_SQLServer.c_str(), m_SQLUser.c_str(), m_SQLPassword.c_str(), L"Quillon",
                       m_Workstation.c_str(), lower, driver) &&
           m_SQL1.Open(m_SQLServer.c_str(), m_SQLUser.c_str(), m_SQLPassword.c_str(), L"Quillon",
                       m_Workstation.c_str(), lower, driver);
}

DBString QuillonCore::OpenDBCause()
{
    for (int n : {0, 1}) {
        const DBString cause = m_Transit ? RemoteError(n) : ReportConnect(n)->LastError();
        if (!cause.empty())
            return cause;
    }
    return DBString();
}

void QuillonCore::BreakRequests()
{
    m_Cloud.m_Sender.BreakRequests();
    m_SQL0.BreakStatements();
    m_SQL1.BreakStatements();
}

void QuillonCore::ResumeRequests()
{
    m_Cloud.m_Sender.ResumeRequests();
    m_SQL0.ResumeStatements();
    m_SQL1.ResumeStatements();
}

void QuillonCore::CloseDB()
{
    m_SQL0.Close(false);
    m_SQL1.Close(false);
}

void QuillonCore::PutLog(const DBString& text, bool show)
{
    m_Log.Put(text, show);
}

void QuillonCore::PutLogErr(const DBString& text, int code, bool)
{
    // The database layer's lines are the error log's: one request may log several (a lost
    // session, its reopen, the statement run again) and still end well. Whoever made the
    // request tells the operator its outcome once, with the cause when it failed.
    m_ErrorLog.PutErr(text.c_str(), code, false);
}

void QuillonCore::SetStandAloneServer(bool standAlone)
{
    // A stand-alone dispatch server keeps its reports in PostgreSQL; a domain server's
    // database kind stays as the settings have it.
    m_bServer = standAlone;
    if (standAlone)
        m_PostgreSQL = true;
}

int32_t QuillonCore::TeamCode()
{
    return m_Cloud.m_Team != nullptr ? m_Cloud.m_Team->m_IdDB : 0;
}

bool QuillonCore::RemoteInitSel(int channel, int length, const unsigned char* request)
{
    return m_Cloud.m_Sender.InitSel(channel, length, request);
}

bool QuillonCore::RemoteGetSel(int channel, int& length, unsigned char* buffer, int size)
{
    return m_Cloud.m_Sender.GetSel(channel, length, buffer, size);
}

bool QuillonCore::RemoteCancelSel(int channel)
{
    return m_Cloud.m_Sender.CancelSel(channel);
}

DBString QuillonCore::RemoteError(int channel)
{
    return m_Cloud.m_Sender.LastSQLError(channel);
}
