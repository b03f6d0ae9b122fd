#pragma once
// The SIP test call's link and voice path. The link is a Disp link (UDP, kind 1, no login:
// the key is the installation's link mask with three empty texts) to the server's SIP test
// port; the server's notifications go to the SIP page as SIP_NOTIFICATION events, its voice
// frames to the voice path, which decodes them for the speakers and codes the microphone
// back (G.723.1, 97-byte frames).

#include "audio/CopyWave.h"
#include "audio/G7231.h"
#include "base/DBGUID.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "host/ErrLog.h"

#include <atomic>
#include <mutex>

class CReceivSIP;
class CSendSIP;
class SoftCodec;

// What the link and the voice path share with the page, on any thread.
struct CSipCall
{
    // The testing channel; written on the window thread before the link starts.
    int m_NumCanal = -1;
    // The server's first voice frame of the call has come (read by the capture side).
    std::atomic<bool> m_VoiceReceived{false};
    // The conversation, taken from every frame of the server, put into every frame sent.
    DBGUID Guid();
    void SetGuid(const DBGUID& guid);

private:
    std::mutex m_GuidLock;
    DBGUID m_Guid;
};

// The page that holds the test call, as its link and voice path reach it (from their threads).
class CSipHost
{
public:
    virtual CSipCall& Call() = 0;
    virtual CSendSIP* Sender() const = 0;
    virtual CReceivSIP* Receiver() const = 0;
    virtual SoftCodec* Codec() const = 0;
    // A notification of the server (typ, cod) for the page.
    virtual void Notify(int typ, int cod) = 0;

protected:
    ~CSipHost() = default;
};

// The call's reports: lines of the running configurator's error log, an error shown as well.
class CSipSink final : public CBadLogSink
{
private:
    CErrLog* Log() override { return MerovaxBadLog(); }
};

// The client end of the link.
class CSendSIP : public CSendDisp
{
public:
    CSendSIP(CSipHost* page, BasePoolThread* pool);
    ~CSendSIP() override;

    // Keys the link; ErrorXML when the installation's link mask cannot be read.
    void Key();
    // Stops the link whole, also a link whose sending side alone had stopped.
    void Close();

    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    // The server stopped acknowledging: the sending side stops, without CloseLink.
    void Disconnect(const in6_addr& addr, int port) override;
    // 27 and 8 become notifications to the page, 56 goes to the voice path.
    void HandlingData(CPackDisp& pack) override;

private:
    CSipHost* m_Page;
    CSipSink m_Sink;
};

// The UDP socket end: datagrams only from the server's SIP test port of the running call.
class CReceivSIP : public CReceivDisp
{
public:
    CReceivSIP(CSipHost* page, BasePoolThread* pool);
    ~CReceivSIP() override;

    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;

private:
    CSipHost* m_Page;
    CSipSink m_Sink;
};

// The voice path: the sound-card copy with the codec between it and the link.
class SoftCodec final : public CopyWave
{
public:
    // The direction byte of the last frame received (95 at every start); its low byte goes
    // out with every frame sent.
    static std::atomic<int> s_Direct;

    SoftCodec(CSipHost* page, BasePoolThread* pool, CErrLog* log);
    ~SoftCodec();

    // Fresh codec states, then the sound copy on the two ALSA devices; failures are raised
    // with their text.
    void Start(const char* play, const char* capture);
    void Stop();
    // The capture hook: one microphone pack coded and sent (only once the server's voice
    // has come).
    bool Read(const WavPack& pack) override;
    // One voice frame of the server decoded and queued for the speakers; false when it is
    // not 97 bytes or the copy is stopped.
    bool PutG723(int len, const unsigned char* data);

private:
    CSipHost* m_Page;
    std::mutex m_Lock;  // decoding against stopping
    CG723Coder m_Coder;
    CG723Decoder m_Decoder;
};
