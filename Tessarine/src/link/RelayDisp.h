// The configurator's local Disp relay: the parameter editor started from the configurator
// speaks the Disp protocol to a port on the loopback address, and the configurator forwards
// every bus message it sends to the unit over its own link, and every bus message of the
// unit to every connected tool.
#pragma once

#include "base/RelayTable.h"
#include "disp/UtilRelayServer.h"

class CTessarineCore;
class CPackMes;

class CSendUtil;

// Binds ::1 on a port the system chooses (Start); a failure is logged and shown.
class CReceivUtil : public CUtilRelayServer<CSendUtil>
{
public:
    explicit CReceivUtil(CTessarineCore& core);
};

class CSendUtil : public CUtilRelayLink
{
public:
    static constexpr int s_Kind = 1;
    // Every answer names this lift code.
    static constexpr int s_LiftCode = 1;

    CSendUtil(CTessarineCore& core, const in6_addr& address, int port, const unsigned char key[16]);
    ~CSendUtil() override;

    void Disconnect(const in6_addr& address, int port) override;
    void HandlingData(CPackDisp& pack) override;

private:
    CTessarineCore& m_Core;
};

class CListSendUtil : public CRelayTable<CSendUtil>
{
public:
    ~CListSendUtil() override;
    // A bus packet of the unit: a Msg with lift code 1 to every tool.
    void MngPack(const CPackMes& packet);

protected:
    bool IsLinkRunning(CSendUtil& link) override { return link.IsStarted(); }
    void StopLink(CSendUtil& link) override;
};
