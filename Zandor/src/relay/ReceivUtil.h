// The console's utility relay: a UDP receiver on the loopback address, on a port the
// system chooses, through which the service tools started for a lift talk the Disp
// protocol with the console. Each tool gets its own CSendUtil, found by its UDP port in
// the table CListSendUtil.
//
// The relay key is the one every tool of the installation derives from three empty texts
// and the installation's link mask. Since any local process can derive it, the relay only
// takes datagrams from loopback senders, keeps at most s_MaxTools tools, and its senders
// forward only what the logged-in user may do (see CSendUtil).
#pragma once

#include "base/Idea.h"
#include "disp/ReceivDisp.h"
#include "disp/UtilRelay.h"
#include "relay/RelaySink.h"

class CListSendUtil;
class CRelayHost;

class CReceivUtil : public CReceivDisp
{
public:
    // Tools connected at one time; a further tool is refused until one closes.
    static constexpr int s_MaxTools = 32;
    // Heads the relay's socket failures in the error log.
    static constexpr const wchar_t* s_Where = L"Tools' relay";

    CReceivUtil(BasePoolThread* pool, CRelayHost& host, CListSendUtil& table);
    ~CReceivUtil() override;

    CSendDisp* Connect(const in6_addr& address, int port, const unsigned char* data, int length) override;
    CSendDisp* GetSendRemote(const in6_addr& address, int port) override;

    // Binds the loopback address on a port chosen by the system, keys the relay and starts
    // receiving. A failure is logged and shown; the relay then stays closed (false).
    bool Start();

    CRelayHost& Host() { return m_Host; }
    CListSendUtil& Table() { return m_Table; }
    BasePoolThread* Pool() { return m_Pool; }

private:
    CRelayHost& m_Host;
    CRelaySink m_Sink{m_Host};
    CListSendUtil& m_Table;
    unsigned char m_Key[16] = {};
    CIdeaCtx m_Ctx;
};

// One line of the error log: the text, then " %02X" for every byte.
DBString UtilBytesText(const wchar_t* text, const unsigned char* data, int length);
