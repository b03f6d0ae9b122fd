#pragma once
// The server end of the SIP test call: the Disp link over UDP (the server's "UDPTestSIP"
// port) through which the configurator joins a testing channel and exchanges voice with
// the called SIP phone. No login: both ends key their cipher with the installation's link
// mask alone, link kind 1. One session per peer address and port.
//
// When a peer joins (notification typ 14, cod 1, the channel in its data byte) the peer
// answers with the call's progress (14/2 ringing, 14/3 answered) and then streams the
// phone's voice: a voice message every 120 ms (channel, 97 bytes of four G.723.1 frames and
// a direction byte, a fixed conversation identifier), canned frames of a two-tone chime. It
// counts the voice the configurator sends back and records every notification. The
// administrator's hang-up (16/0) stops the stream; the test can end the call itself with
// 14/6 or by closing the link (27).

#include "CfgLink.h"

#include "base/DBGUID.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CCfgSipPeer : public CCfgLinkPeer
{
public:
    struct Notif
    {
        int typ = 0;
        int cod = 0;
        std::vector<std::uint8_t> data;
    };

    // The conversation identifier of the phone's voice.
    static DBGUID Conversation();

    explicit CCfgSipPeer(BasePoolThread* pool);
    ~CCfgSipPeer() override;

    // Binds ::1 and 127.0.0.1 on one port (chosen by the system) and starts receiving;
    // throws ErrorXML.
    void Start();
    void Stop();

    // What the configurator sent: notifications in order, the voice messages of 97 bytes
    // (with the conversation identifier they carried), the close of its link.
    std::vector<Notif> Notifs();
    int VoicesReceived();
    std::vector<DBGUID> VoiceGuids();
    // The direction byte of the last voice received (-1 before any).
    int LastDirect();
    // The direction byte of the phone's voice.
    static constexpr int s_Direct = 80;
    bool Closed();
    // Waits until the condition on the peer holds (false on time-out).
    bool WaitFor(const std::function<bool()>& done, int ms = 10000);

    // To the last peer: a notification, the close of the link.
    bool SendNotif(int typ, int cod, int canal);
    bool SendClose();
    // Voice messages sent after a join before the stream stops by itself (0: until hang-up).
    std::atomic<int> m_MaxVoices{0};

    // From the sessions.
    void Took(const Notif& n);
    void TookVoice(const DBGUID& guid, int direct);
    void TookClose();
    void Joined(int canal);
    void Hangup();

protected:
    std::unique_ptr<CCfgLinkSession> MakeSession(const in6_addr& addr, int port) override;

private:
    void Stream();

    std::vector<Notif> m_Notifs;
    std::vector<DBGUID> m_VoiceGuids;
    int m_VoicesSent = 0;
    int m_LastDirect = -1;
    bool m_Closed = false;
    int m_Canal = -1;
    bool m_Streaming = false;
    int m_Frame = 0;
    bool m_Stopping = false;
    std::thread m_Streamer;
};
