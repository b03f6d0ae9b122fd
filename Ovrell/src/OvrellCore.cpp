#include "OvrellCore.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "ui/ConfigFile.h"

#include <arpa/inet.h>

#include <cstring>
#include <stdexcept>

wxDEFINE_EVENT(PACKV5_RECEIVED, wxCommandEvent);
wxDEFINE_EVENT(PACKV7_RECEIVED, wxCommandEvent);

namespace {

COvrellCore* g_Core = nullptr;

}  // namespace

COvrellCore& Core()
{
    if (g_Core == nullptr)
        throw std::logic_error("no loader core");
    return *g_Core;
}

std::string TAVRPath::GetPath(Path kind)
{
    const std::string root = CAppStart::Home() + "/TAVR/";
    switch (kind) {
    case Logs: return root + "logs/Ovrell/";
    case Etc: return root + "etc/Ovrell/";
    default: return root;
    }
}

COvrellCore::COvrellCore()
    : pool("ApplicationThreadPool", &badLog),
      badLog(TAVRPath::GetPath(TAVRPath::Logs) + "bad", App, 5),
      packLog(TAVRPath::GetPath(TAVRPath::Logs) + "lu", CToolPacketLog::lineV7, 5),
      dispLog(TAVRPath::GetPath(TAVRPath::Logs) + "drv", CToolPacketLog::lineAddrFirst, 5),
      senderV5(&pool),
      receiverV5(&pool),
      receiverV7(&pool)
{
    g_Core = this;
    receiverV7.m_Ident.SetUnique();
    receiverV7.m_Key.SetDefault();
}

COvrellCore::~COvrellCore()
{
    Shutdown();
    pool.Stop();
    CloseLogs();
    g_Core = nullptr;
}

void COvrellCore::OpenLogs()
{
    const std::string dir = TAVRPath::GetPath(TAVRPath::Logs);
    badLog.SetDir(dir + "bad");
    packLog.SetDir(dir + "lu");
    dispLog.SetDir(dir + "drv");
    badLog.Open("C", "log");
    packLog.Open("C", "log");
    dispLog.Open("C", "log");
    // A settings store that cannot be written is told on the error log too.
    CConfigFile::SetErrorLog(&badLog);
}

void COvrellCore::CloseLogs()
{
    CConfigFile::SetErrorLog(nullptr);
    badLog.Close();
    packLog.Close();
    dispLog.Close();
}

void COvrellCore::Shutdown()
{
    SetFrame(nullptr);
    devV5.Clear();
    devV7.Clear();
    if (senderV5.IsStarted())
        senderV5.Stop();
    if (receiverV5.IsRunning())
        receiverV5.Stop();
    if (receiverV7.IsRunning())
        receiverV7.Stop();
}

void COvrellCore::StartLinks()
{
    unsigned char key[16];
    SenderV5::LinkKey(key);
    senderV5.KeyContext(key);
    std::memset(key, 0, sizeof key);
    receiverV5.Start();
    senderV5.Start();
    receiverV7.Start();
}

std::string COvrellCore::AddrText(const in6_addr& a)
{
    char buf[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&a))
        ::inet_ntop(AF_INET, a.s6_addr + 12, buf, sizeof buf);
    else
        ::inet_ntop(AF_INET6, &a, buf, sizeof buf);
    return buf;
}

void COvrellCore::SetFrame(wxEvtHandler* frame)
{
    std::lock_guard lk(m_FrameLock);
    m_Frame = frame;
}

void COvrellCore::NotifyPacket(bool v7)
{
    std::lock_guard lk(m_FrameLock);
    if (m_Frame != nullptr)
        m_Frame->QueueEvent(new wxCommandEvent(v7 ? PACKV7_RECEIVED : PACKV5_RECEIVED, wxID_ANY));
}
