#pragma once
// Everything the node tool keeps while it runs, without its windows: the logs, the pool, the
// input queue, one sender per bus slot, the serial port, the relay for the tools it starts,
// the one-subnet bus structure and the dispatcher of the node's packets. The application
// owns one and is its host: the core reaches windows only through the host's posts.
//
// One structure lock guards the bus structure and the sender map; the dispatcher (serial
// reader's thread), the relay thread and the window thread take it.

#include "BrannikLogs.h"
#include "DispTool.h"
#include "MMI.h"

#include "base/Idea.h"
#include "base/PoolProc.h"
#include "base/RelayTable.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "disp/UtilRelayServer.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class CBrannikCore;

// What the core needs of its program; called from any thread, never waits for a window.
class CBrannikHost
{
public:
    virtual ~CBrannikHost() = default;
    // Rebuild the device tree on the window thread.
    virtual void PostUpdateUI() = 0;
    // A relay link has closed: remove stopped links on the window thread.
    virtual void PostClrUtil() = 0;
    // Tell the registered node panel (`dialog`) that packets wait in the subnet's queue.
    virtual void PostMngPack(void* dialog, CPult* pult) = 0;
    // A node has stopped answering (`silent`, with the words that name it and what to check)
    // or is heard again: shown on the window thread.
    virtual void PostNodeSilence(int /*node*/, bool /*silent*/, const DBString& /*text*/) {}
};

// The reports of the port and of the slots' links: lines, an error shown as well; the
// port's frames to the port log, read (1) and written (2) as the log numbers them.
class CSlotSink final : public CErrorLogSink
{
public:
    CSlotSink(CToolErrorLog& log, LoggerCOM& frames)
        : CErrorLogSink(log, nullptr, {.err = true, .mes = false}), m_Frames(frames)
    {
    }
    void LogPut(typRec rec, const in6_addr&, int, const unsigned char* data, int length) override
    {
        m_Frames.Put(rec, data, length);
    }

private:
    LoggerCOM& m_Frames;
};

// The relay's and the tools' links: the socket's failures, which anyone on this computer
// can cause per datagram, are lines of the error log, never a box; the rest as any relay's.
class CRelaySocketSink final : public CErrorLogSink
{
public:
    explicit CRelaySocketSink(CToolErrorLog& log)
        : CErrorLogSink(log, nullptr, {.err = true, .mes = false}), m_Log(log)
    {
    }
    void BadPutErr(const wchar_t* text, int error) override { m_Log.PutErr(text, error, false); }

private:
    CToolErrorLog& m_Log;
};

class ReceiveSlot : public ReceivMMI
{
public:
    explicit ReceiveSlot(CBrannikCore& core);
    ~ReceiveSlot() override;
    SendMMI* GetSend(int address) override;

private:
    CBrannikCore& m_Core;
};

class SendSlot : public SendMMI
{
public:
    SendSlot(CBrannikCore& core, int slot);
    ~SendSlot() override;
    void IsNoLink() override {}
    ReceivMMI& GetReceiv() override;
    void HandlingData(CPackMes& packet) override;
    void OnSilence(bool silent, const DBString& text) override;

private:
    CBrannikCore& m_Core;
};

class CSendUtil;

// Binds ::1 on a port the system chooses (Start); false after the error log and a box.
class CReceivUtil : public CUtilRelayServer<CSendUtil>
{
public:
    explicit CReceivUtil(CBrannikCore& core);
};

class CSendUtil : public CUtilRelayLink
{
public:
    CSendUtil(CBrannikCore& core, const in6_addr& address, int port, const unsigned char key[16]);
    ~CSendUtil() override;
    void Disconnect(const in6_addr& address, int port) override;
    void HandlingData(CPackDisp& pack) override;

private:
    // One SendMsg of the tool: each bus message into its slot, from the tool's own address.
    void PutToSlots(int priority, const unsigned char* bytes, int n);
    CBrannikCore& m_Core;
};

class CListSendUtil : public CRelayTable<CSendUtil>
{
public:
    ~CListSendUtil() override;
    // One Msg with the value and the packet's bytes to every link, in port order.
    void MngPack(int value, const CPackMes& packet);
    // Silent: the relay's socket is closed and stopping a link sends nothing.
    void Silence(bool silent) { m_Silent = silent; }

protected:
    bool IsLinkRunning(CSendUtil& link) override { return link.IsStarted(); }
    void StopLink(CSendUtil& link) override;

private:
    std::atomic<bool> m_Silent{false};
};

class CBrannikCore
{
public:
    explicit CBrannikCore(CBrannikHost& host);
    ~CBrannikCore();
    CBrannikCore(const CBrannikCore&) = delete;
    CBrannikCore& operator=(const CBrannikCore&) = delete;

    // Opens the three logs (after the directories exist).
    void OpenLogs();
    // The subnet, its block and driver, the sender of slot 15, the relay receiver.
    void Build();
    // Stops the senders, the relay links, the relay receiver and the port.
    void Shutdown();

    // The sender of the slot, created and started when missing.
    SendSlot& GetSender(int slot);
    // Drains the input queue through the dispatcher; false once it is empty.
    bool PackV5Received();
    // One packet for the registered node panel; always true.
    bool MngPack(const CPackMes& packet);
    void SetMngPack(void* dialog);
    // The scan request: four configuration requests to unit 255, slot 15, without ident.
    void Scan();
    // Disconnect: the port closed, the units removed.
    void Disconnect();

    CPult* Pult() const { return m_pPult; }
    // The tool has begun to end (Shutdown): nothing more goes to the node or the tools.
    bool Stopping() const { return m_Stopping; }

    Logger m_Log;
    LoggerCOM m_ComLog;
    LoggerDisp m_DispLog;
    CSlotSink m_LinkSink{m_Log, m_ComLog};
    CRelaySocketSink m_RelaySink{m_Log};
    PoolThread m_Pool;
    InpMesQueue m_Input;
    std::map<int, std::unique_ptr<SendSlot>> m_Senders;
    ReceiveSlot m_Port;
    CReceivUtil m_Relay;
    CListSendUtil m_Links;
    CPult* m_pPult = nullptr;
    CDispTool m_Disp;
    std::atomic<bool> m_DataReceived{false};
    std::recursive_mutex m_StructLock;
    CBrannikHost& m_Host;

private:
    void Dispatch(const CMes& m);
    std::atomic<bool> m_Stopping{false};
    std::mutex m_MngLock;
    void* m_MngDialog = nullptr;
};
