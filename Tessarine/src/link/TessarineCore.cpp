#include "link/TessarineCore.h"

#include "base/AppStart.h"
#include "base/InstallKeys.h"
#include "base/Secrets.h"
#include "text/StringTable.h"
#include "base/ToolStart.h"
#include "base/Utils.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

CTessarineCore::CTessarineCore()
    : m_BadLog(PathLogs(), [this](const DBString& text, std::function<void()> closed) {
          ShowErrorBox(text, std::move(closed));
      }),
      m_PortLog(PathLogs()),
      m_DispLog(PathLogs()),
      m_Pool("TessarineApp", &m_BadLog),
      m_Net(*this),
      m_Receiv(*this),
      m_UnitSink(m_BadLog, &m_PortLog, {.err = true, .mes = true, .notice = &m_Receiv.Notice()}),
      m_UnitRecvSink(m_BadLog, &m_PortLog, {.err = true, .mes = false, .notice = &m_Receiv.Notice()}),
      m_RelayDisp(*this),
      m_RelayV7(*this),
      m_Serial(*this)
{
}

CTessarineCore::~CTessarineCore()
{
    CloseLinks();
    m_Pool.Stop();
}

void CTessarineCore::CloseRelays()
{
    // Tools are told first (the links send through the relays' sockets), the receivers
    // stop, and only then do the links go: none is in use any more.
    m_RelayDispLinks.StopAll();
    m_RelayDisp.Stop();
    m_RelayDispLinks.Clear();
    m_RelayV7Links.StopAll();
    m_RelayV7.Stop();
    m_RelayV7Links.Clear();
}

void CTessarineCore::CloseLinks()
{
    CloseRelays();
    m_Serial.Close();
    m_Net.Stop();
    m_Receiv.Stop();
}

std::string CTessarineCore::PathLogs()
{
    return CAppStart::PathLogs(App);
}

std::string CTessarineCore::ReadArgs(int argc, const char* const* argv, const std::string& lang)
{
    std::string text = std::string(argc > 0 && argv[0] ? argv[0] : "") + " " + lang + " ";
    std::string typedKey;
    m_ArgRefusal = CAppArgs::ProcessRefusal();
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i] ? argv[i] : "";
        const std::string v = a.size() > 2 ? a.substr(2) : std::string();
        const std::string two = a.substr(0, 2);
        // The key typed after -k never goes into the start line.
        text += " " + (two == "-k" || two == "-K" ? two : a);
        // -i is a unit's node number, -h a port: each read once, within its field.
        if (two == "-i" || two == "-I")
            m_Node = CArgRange::Node('i').Read(two, v, m_Node, m_ArgRefusal);
        else if (two == "-l" || two == "-L")
            m_ServerAddr = ReadArgAddress(two, v, m_ServerAddr, m_ArgRefusal);
        else if (two == "-h" || two == "-H")
            m_ServerPort = CArgRange::Port('h').Read(two, v, m_ServerPort, m_ArgRefusal);
        else if (two == "-k" || two == "-K")
            typedKey = v;
        else if (two == "-c" || two == "-C")
            m_CloudHost = v;
        else if (two == "-u" || two == "-U")
            m_Cloud = true;
        else if (a.compare(0, 3, "enu") == 0)
            g_StringENU = true;
    }
    // A starting program passes the unit's key in the environment, never on the command
    // line; a person starting the program by hand may still type -k, which is then
    // overwritten where the system shows the command line.
    m_KeyText = DBString(CSecretArgs::Pick(CToolStart::s_EnvUnitKey, typedKey, {"-k", "-K"}));
    CSecretArgs::Clear(typedKey);
    return text;
}

void CTessarineCore::MakeGuest(const DBString& account)
{
    unsigned char base[16];
    CInstallKeys::Get(CInstallKeys::s_GuestKey, base, sizeof base);
    const DBString password = DBString(L"").Md5Hash();
    m_Guest.Set2(L"", account.c_str(), password.c_str(), base);
    std::memset(base, 0, sizeof base);
}

void CTessarineCore::OpenLogs()
{
    CAppStart::MakeDirs(PathLogs());
    m_PortLog.Open("C", "log");
    m_DispLog.Open("C", "log");
    m_BadLog.Open("C", "log");
}

void CTessarineCore::CloseLogs()
{
    m_PortLog.Close();
    m_DispLog.Close();
    m_BadLog.Put(DBString(L"Stop"), false);
    m_BadLog.Close();
}

bool CTessarineCore::IsImageComplete() const
{
    return m_Image.IsKnovEth() && m_Image.IsKnovDescr(m_UnitKind, IsCM3OrV7()) && (!m_HasDNS || m_Image.IsKnovDNS());
}

void CTessarineCore::SetEventWaitWho()
{
    m_WaitWho = true;
    std::lock_guard lk(m_WhoMutex);
    m_WhoCond.notify_one();
}

void CTessarineCore::ResetEventWaitWho()
{
    m_WaitWho.exchange(false);
}

bool CTessarineCore::WaitEventWaitWho(int seconds)
{
    const time_t start = m_Clock->Now();
    for (;;)
    {
        if (m_Clock->Now() - start >= seconds)
            return false;
        PumpEvents();
        std::unique_lock lk(m_WhoMutex);
        if (m_WhoCond.wait_for(lk, std::chrono::milliseconds(500), [this] { return m_WaitWho.load(); }))
            return true;
    }
}

bool CTessarineCore::Put(CPackV7& pack)
{
    if (m_KindConnect == 0)
        return m_Serial.Put(pack);
    return m_Net.Put(pack);
}

bool CTessarineCore::PutAsk(int kind, const unsigned char* data, int n)
{
    CPackV7 p = NewPack();
    p.SetAsk(CPackV7::typAskCmd, kind, CPackV7::dirToLU, data, n);
    return Put(p);
}
