// The serving end of a local Disp relay: a program that holds the link to a device (the
// bus-controller tool, the lift-unit configurator) lets the service tools it starts reach
// that device through it. Each tool gets a link of its own, keyed by its UDP port; the
// program derives the link for what a tool's messages mean to it.
#pragma once

#include "base/Idea.h"
#include "base/LinkSink.h"
#include "base/RelayTable.h"
#include "base/ToolLogs.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <functional>
#include <memory>

// One tool's link: logs to the program's logs and sends through the relay's socket.
class CUtilRelayLink : public CSendDisp
{
public:
    CUtilRelayLink(BasePoolThread* pool, CReceivDisp& relay, CToolErrorLog& log, CToolPacketLog& dispLog,
                   bool boxOnDump, const in6_addr& address, int port, int kind, const unsigned char key[16]);

    void LogSend(const in6_addr& address, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& address, int port, const CPackDisp& pack) override;
    int Send(const u8* data, int length, const in6_addr& address, int port) override;

protected:
    CReceivDisp& m_Relay;
    CToolErrorLog& m_Log;
    CToolPacketLog& m_DispLog;
    // Failures to the error log, an error also in its box, a dump there when asked.
    CErrorLogSink m_Sink;
};

// The relay's socket on ::1 and the first packet of a tool, for any link kind.
class CUtilRelayServerB : public CReceivDisp
{
public:
    CUtilRelayServerB(BasePoolThread* pool, CToolErrorLog& log, bool boxOnDump);
    ~CUtilRelayServerB() override;

    // Binds ::1 on a port the system chooses and keys the relay. A failure is logged and
    // shown; the relay stays closed (false).
    bool Start();
    int Port() const { return BoundPort(); }

    CSendDisp* GetSendRemote(const in6_addr& address, int port) override;
    CSendDisp* Connect(const in6_addr& address, int port, const unsigned char* data, int length) override;

protected:
    // The link of a tool's port, or null.
    virtual CSendDisp* FindLink(int port) = 0;
    // Makes, starts and files the link of a new tool; null when the port has one already.
    virtual CSendDisp* AddLink(const in6_addr& address, int port, const unsigned char key[16]) = 0;

    CToolErrorLog& m_Log;

private:
    CErrorLogSink m_Sink;  // as the links'; no packets: the links log them
    unsigned char m_Key[16] = {};
    CIdeaCtx m_Ctx;
};

// The relay with its table of links of one kind, made by `make`.
template <class Link>
class CUtilRelayServer : public CUtilRelayServerB
{
public:
    using Factory = std::function<std::unique_ptr<Link>(const in6_addr& address, int port, const unsigned char key[16])>;

    CUtilRelayServer(BasePoolThread* pool, CToolErrorLog& log, bool boxOnDump, CRelayTable<Link>& links, Factory make)
        : CUtilRelayServerB(pool, log, boxOnDump), m_Links(links), m_Make(std::move(make))
    {
    }

protected:
    CSendDisp* FindLink(int port) override { return m_Links.FindReceive(port); }
    CSendDisp* AddLink(const in6_addr& address, int port, const unsigned char key[16]) override
    {
        std::unique_ptr<Link> link = m_Make(address, port, key);
        Link* p = link.get();
        p->Start();
        if (!m_Links.InsertReceive(port, link))
        {
            p->Stop();
            return nullptr;
        }
        return p;
    }

private:
    CRelayTable<Link>& m_Links;
    Factory m_Make;
};
