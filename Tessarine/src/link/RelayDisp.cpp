/*
 * Carries bus messages between the local tools that speak Disp and the unit. The server makes one
 * link per tool; a link unpacks what its tool sends and puts each bus message to the core, while
 * the link table wraps a bus packet of the unit once and sends it to the started links. A link
 * that ends is stopped here and evClrUtil is posted to the core.
 */
#include "link/RelayDisp.h"

#include "link/TessarineCore.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "bus/PackMes.h"
#include "disp/UtilRelay.h"

#include <cstring>

// ================================================================== CReceivUtil

CReceivUtil::CReceivUtil(CTessarineCore& core)
    : CUtilRelayServer<CSendUtil>(&core.m_Pool, core.m_BadLog, true, core.m_RelayDispLinks,
                                  [&core](const in6_addr& address, int port, const unsigned char key[16]) {
                                      // The factory holds the core by reference, so the core must
                                      // outlive this server.
                                      return std::make_unique<CSendUtil>(core, address, port, key);
                                  })
{
}

// ================================================================== CSendUtil

CSendUtil::CSendUtil(CTessarineCore& core, const in6_addr& address, int port, const unsigned char key[16])
    : CUtilRelayLink(&core.m_Pool, core.m_RelayDisp, core.m_BadLog, core.m_DispLog, true, address, port, s_Kind, key),
      m_Core(core)
{
}

CSendUtil::~CSendUtil() = default;

void CSendUtil::Disconnect(const in6_addr&, int)
{
    // On the send window's own procedure: Stop() would wait for it.
    StopSendOnly();
    m_Core.PostFrame(CTessarineCore::evClrUtil);
}

// The payload of a SendMsg is itself a packet of bus messages: it is taken apart, and each message
// goes to the core in a CPackV7 of its own.
void CSendUtil::HandlingData(CPackDisp& pack)
{
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes))
    {
        switch (mes.TypMes())
        {
        case CMesDisp::mesSendMsg:
        {
            int destination = 0;
            u8 priority = 0;
            int n = 0;
            u8 data[255];
            // Leaves the switch only: a message that does not parse is dropped and the next one in
            // the pack is still handled.
            if (!mes.Parse_SendMsg(destination, priority, n, data, static_cast<int>(sizeof data)))
                break;
            CPackMes bus(n, data, priority);
            bus.BegGet();
            CMes m;
            while (bus.GetMes(m))
            {
                CPackV7 p(m);
                m_Core.Put(p);
            }
            break;
        }
        case CMesDisp::mesCloseLink:
        {
            m_Core.m_BadLog.Put(DBString().Format(L"Util disconnect Port=%d", m_Port), false);
            {
                // The link stops under the table's mutex; the inner block releases it before the
                // event is posted.
                std::lock_guard lk(m_Core.m_RelayDispLinks.Mutex());
                Stop();
            }
            m_Core.PostFrame(CTessarineCore::evClrUtil);
            break;
        }
        default:
            break;
        }
    }
}

// ================================================================== CListSendUtil

CListSendUtil::~CListSendUtil()
{
    // Done here, while the StopLink override still applies: in the base destructor virtual calls
    // no longer reach this class.
    Clear();
}

void CListSendUtil::StopLink(CSendUtil& link)
{
    link.Stop();
    // A window that gave up on its tool has ended its procedure but may not be stopped.
    link.Window().Stop();
}

void CListSendUtil::MngPack(const CPackMes& packet)
{
    CMesDisp mes;
    if (!mes.Create_Msg(CSendUtil::s_LiftCode, packet.m_Len, packet.m_Buf))
        return;
    ForEach([&](int, CSendUtil& link) {
        // A link that has stopped may still be in the table, so it is passed over.
        if (link.IsStarted())
            link.SendMes(mes);
    });
}
