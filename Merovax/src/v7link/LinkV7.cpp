#include "v7link/LinkV7.h"

#include "host/AppHost.h"
#include "host/MerovaxEvents.h"

CErrLog* CAppLinkSink::Log()
{
    return m_App.BadLog();
}

void CAppLinkSink::LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length)
{
    m_App.LogV7(rec == recSent, addr, port, data, length);
}

CSendNet::CSendNet(CAppHost& app, BasePoolThread* pool) : CSendV7(pool), m_App(app)
{
    SetSink(&m_Sink);
}

CSendNet::~CSendNet()
{
    Stop();
}

void CSendNet::IsNoLink()
{
    if (wxDialog* dialog = m_App.DialogV7())
        QueueCommand(dialog->GetEventHandler(), NO_LINK);
}

CReceivV7* CSendNet::GetReceiv()
{
    return m_App.ReceivV7();
}

CReceivNet::CReceivNet(CAppHost& app, BasePoolThread* pool) : CReceivV7(pool), m_App(app)
{
    SetSink(&m_Sink);
}

CReceivNet::~CReceivNet()
{
    if (IsRunning())
        Stop();
}

void CReceivNet::HandlingData(const CPackV7& pack, const CSendV7*)
{
    // The packet must come from the linked unit and be meant for this program.
    if (!pack.Dst().FullEQ(m_Ident) || !pack.Src().FullEQ(m_App.SendV7()->m_Ident))
        return;
    m_App.QueueV7(pack);
}

CSendV7* CReceivNet::GetSend(const CIdentV7& node)
{
    const CIdentV7& unit = m_App.SendV7()->m_Ident;
    if (node.GetNode() == unit.GetNode() || (node.GetNode() == 0 && node.GetDev() == 0))
        return m_App.SendV7();
    return nullptr;
}
