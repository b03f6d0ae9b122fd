// The two links of the dump tool to a unit, both run on the program's pool: the V7 serial
// line over a USB serial adapter (ComPort) and the V7 link over UDP (ReceiveNet and SendNet);
// the program's pool and its two logs.
//
// Both links hand every received packet to the read/write controller through a
// TransportCallbacks value. The callbacks are replaced on the window thread while the
// receiving procedure may be calling them: a lock of the link covers both.
#pragma once

#include "ToolLogs.h"

#include "base/LinkSink.h"
#include "base/PoolProc.h"
#include "port/PortV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <functional>
#include <mutex>
#include <string>

struct TransportCallbacks
{
    // A who answer (class 4, type 3, ask byte 0).
    std::function<void()> onWhoAnswer;
    // Every delivered packet, after onWhoAnswer when both apply.
    std::function<void(const CPackV7&)> onPacket;
};

// A who answer: class 4, type 3, ask kind 0, direction 0.
bool IsWhoAnswer(const CPackV7& pack);

class ErrorLogger : public CToolBadLog
{
public:
    // dir: the log's directory without a trailing slash.
    explicit ErrorLogger(const std::string& dir) : CToolBadLog(dir, "Hollisk", 3) {}
};

class ComPortLogger : public CToolPacketLog
{
public:
    enum TypeRecord : int { recInput = 1, recOutput = 2 };
    explicit ComPortLogger(const std::string& dir) : CToolPacketLog(dir, lineV7, 5) {}
};

// Calls the callbacks of a link under the link's lock.
class CallbackHolder
{
public:
    void Set(TransportCallbacks callbacks);
    void Deliver(const CPackV7& pack);

private:
    std::mutex m_Mutex;
    TransportCallbacks m_Callbacks;
};

class ComPort final : public CPortV7
{
public:
    ComPort(BasePoolThread& pool, ErrorLogger& bad, ComPortLogger& dat, TransportCallbacks callbacks = {});
    ~ComPort();

    void SetCallbacks(TransportCallbacks callbacks) { m_Callbacks.Set(std::move(callbacks)); }
    // Frames and writes the packet.
    bool Put(CPackV7& pack) { return PutPort(pack); }

    void PutLog(const std::string& text) override;
    void PutErr(const wchar_t* text, int code) override;
    void PutLogInp(const unsigned char* bytes, int length) override;
    void PutLogOut(const unsigned char* bytes, int length) override;
    void MngPack(CPackV7& pack) override;

private:
    ErrorLogger& m_Bad;
    ComPortLogger& m_Dat;
    CallbackHolder m_Callbacks;
};

class SendNet;

class ReceiveNet : public CReceivV7
{
public:
    ReceiveNet(BasePoolThread& pool, ErrorLogger& bad, ComPortLogger& dat);
    ~ReceiveNet() override;

    void SetSender(SendNet& sender) { m_Sender = &sender; }
    // The reports of the UDP link and its socket, as every unit tool's: lines of the error
    // log, refused datagrams with their bytes; a failure shown once while it lasts (a good
    // packet of the unit makes the next one news again); the packets to the packet log.
    CUnitLinkSinks& Sinks() { return m_Sinks; }
    void SetCallbacks(TransportCallbacks callbacks) { m_Callbacks.Set(std::move(callbacks)); }

    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;

    // Feeds one received datagram as the receive procedure does (tests).
    void Feed(const unsigned char* data, int n, const in6_addr& from, int port) { Handle(data, n, from, port); }

private:
    ErrorLogger& m_Bad;
    ComPortLogger& m_Dat;
    // The job ends on the unit's silence and tells a refused send there.
    CUnitLinkSinks m_Sinks{m_Bad, &m_Dat, true};
    SendNet* m_Sender = nullptr;
    CallbackHolder m_Callbacks;
};

class SendNet : public CSendV7
{
public:
    SendNet(BasePoolThread& pool, ErrorLogger& bad, ComPortLogger& dat);
    ~SendNet() override;

    // Before the link starts: the sender reports through the receiver's sinks.
    void SetReceiver(ReceiveNet& receiver)
    {
        m_Receiver = &receiver;
        SetSink(&receiver.Sinks().send);
    }

    void IsNoLink() override;
    CReceivV7* GetReceiv() override;

    // Tells the unit (twice) and identifier 0 that the link closes, then stops.
    void Stop();

private:
    ErrorLogger& m_Bad;
    ComPortLogger& m_Dat;
    ReceiveNet* m_Receiver = nullptr;
};
