#include "v7link/LinkV7.h"

#include "shell/MerovaxApp.h"
#include "shell/MerovaxEvents.h"

CBadLog* CAppLinkSink::Log()
{
    return m_App.BadLog();
}

void CAppLinkSink::LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length)
{
    if (m_App.m_PortLog)
        m_App.m_PortLog->Put(rec == recSent ? typRecSend : typRecReceive, addr, port, data, length);
}

CSendNet::CSendNet(MerovaxApp& app, BasePoolThread* pool) : CSendV7(pool), m_App(app)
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
    return m_App.m_ReceivV7.get();
}

CReceivNet::CReceivNet(MerovaxApp& app, BasePoolThread* pool) : CReceivV7(pool), m_App(app)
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
    if (!pack.Dst().FullEQ(m_Ident) || !pack.Src().FullEQ(m_App.m_SendV7->m_Ident))
        return;
    m_App.QueueV7(pack);
}

CSendV7* CReceivNet::GetSend(const CIdentV7& node)
{
    const CIdentV7& unit = m_App.m_SendV7->m_Ident;
    if (node.GetNode() == unit.GetNode() || (node.GetNode() == 0 && node.GetDev() == 0))
        return m_App.m_SendV7.get();
    return nullptr;
}
