#include "v7link/LinkV7.h"

#include "shell/MerovaxApp.h"
#include "shell/MerovaxEvents.h"

CSendNet::CSendNet(MerovaxApp& app, BasePoolThread* pool) : CSendV7(pool), m_App(app) {}

CSendNet::~CSendNet()
{
    Stop();
}

void CSendNet::LogPut(const CIdentV7&, const in6_addr& to, int port, const unsigned char* packet, int length)
{
    if (m_App.m_PortLog)
        m_App.m_PortLog->Put(typRecSend, to, port, packet, length);
}

void CSendNet::IsNoLink()
{
    if (wxDialog* dialog = m_App.DialogV7())
        QueueCommand(dialog->GetEventHandler(), NO_LINK);
}

void CSendNet::BadPut(const wchar_t* text)
{
    if (CBadLog* log = m_App.BadLog())
        log->Put(text, false);
}

void CSendNet::BadPutErr(const wchar_t* text, int error)
{
    if (CBadLog* log = m_App.BadLog())
        log->PutErr(text, error, true);
}

void CSendNet::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    if (CBadLog* log = m_App.BadLog())
        log->PutMes(text, data, length);
}

CReceivV7* CSendNet::GetReceiv()
{
    return m_App.m_ReceivV7.get();
}

CReceivNet::CReceivNet(MerovaxApp& app, BasePoolThread* pool) : CReceivV7(pool), m_App(app) {}

CReceivNet::~CReceivNet()
{
    if (IsRunning())
        Stop();
}

void CReceivNet::LogPut(const CSendV7*, const in6_addr& from, int port, const unsigned char* packet, int length)
{
    if (m_App.m_PortLog)
        m_App.m_PortLog->Put(typRecReceive, from, port, packet, length);
}

void CReceivNet::BadPut(const wchar_t* text, bool)
{
    if (CBadLog* log = m_App.BadLog())
        log->Put(text, false);
}

void CReceivNet::BadPutErr(const wchar_t* text, int error)
{
    if (CBadLog* log = m_App.BadLog())
        log->PutErr(text, error, true);
}

void CReceivNet::BadPutMes(const wchar_t* text, const unsigned char* data, int length, bool)
{
    if (CBadLog* log = m_App.BadLog())
        log->PutMes(text, data, length);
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
