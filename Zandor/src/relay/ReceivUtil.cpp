#include "relay/ReceivUtil.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "relay/RelayHost.h"
#include "relay/SendUtil.h"
#include "relay/SocketFaults.h"

#include <cstring>

CReceivUtil::CReceivUtil(BasePoolThread* pool, CRelayHost& host, CListSendUtil& table)
    : CReceivDisp(pool, false), m_Host(host), m_Table(table)
{
    SetSink(&m_Sink);
}

CReceivUtil::~CReceivUtil()
{
    // The receive procedure calls this object's operations: it must end first.
    Stop();
    std::memset(m_Key, 0, sizeof(m_Key));
}

bool CReceivUtil::Start()
{
    try {
        m_BindAddr = in6addr_loopback;
        m_Port = 0;
        MakeUtilRelayKey(m_Key);
        m_Ctx.Key(m_Key);
        CReceivDisp::Start();
        return true;
    } catch (const ErrorXML& e) {
        m_Host.PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
}

CSendDisp* CReceivUtil::GetSendRemote(const in6_addr& address, int port)
{
    if (!IsLoopbackIPv6(address))
        return nullptr;
    return m_Table.FindReceive(address, port);
}

CSendDisp* CReceivUtil::Connect(const in6_addr& address, int port, const unsigned char* data, int length)
{
    // The socket is bound to ::1, so this only happens if someone widens the binding; tools
    // of other hosts must never reach the dispatcher's session. The receiver writes the
    // dropped datagram's line through its drop filter.
    if (!IsLoopbackIPv6(address))
        return nullptr;
    CPackDisp pack;
    pack.Decoding(data, length, &m_Ctx);
    // A closing tool opens nothing; nor does a packet of acknowledgements only, which can
    // only be a late answer of a tool whose link has just been removed.
    if (!pack.IsValid() || pack.IsExistClose() || !pack.HasMessages())
        return nullptr;
    if (m_Table.Find(port) != nullptr)
        return nullptr;  // the port is another address's tool
    // Closed links wait for the window thread to remove them; when they fill the table,
    // remove them here (no datagram is in hand now, so none is being handled).
    if (m_Table.Count() >= s_MaxTools)
        m_Table.DeleteClose();
    if (m_Table.Count() >= s_MaxTools) {
        Sink().BadPut(DBString().Format(L"Util refused Port=%d: %d tools connected", port, s_MaxTools).c_str());
        return nullptr;
    }
    auto sender = std::make_unique<CSendUtil>(*this, address, port, m_Key);
    CSendUtil* p = sender.get();
    Sink().BadPut(DBString().Format(L"Util connect Port=%d", port).c_str());
    p->Start();
    if (!m_Table.InsertReceive(port, sender)) {
        p->Stop();
        return nullptr;
    }
    return p;
}

void CRelaySink::BadPut(const wchar_t* text)
{
    m_Host.Put(DBString(text), false);
}

void CRelaySink::BadPutErr(const wchar_t* text, int error)
{
    m_Host.Put(ConsoleSocketFaults::Line(CReceivUtil::s_Where, text, error), false);
}

void CRelaySink::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    m_Host.Put(UtilBytesText(text, data, length), false);
}

DBString UtilBytesText(const wchar_t* text, const unsigned char* data, int length)
{
    DBString s(text);
    for (int i = 0; data != nullptr && i < length; ++i)
        s.AppendFormat(L" %02X", data[i]);
    return s;
}
