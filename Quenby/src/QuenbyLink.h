// The adapter configurator's links: the serial port (V7 frames over a USB serial line),
// and the UDP sender and receiver (directly, or through the cloud service). Every packet
// that arrives goes into the application's input queue, announced to the main frame; the
// identification answer also wakes the connection's wait for it.
#pragma once

#include "port/PortV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

class QuenbyApp;

class ComPort final : public CPortV7
{
public:
    explicit ComPort(QuenbyApp& app);
    ~ComPort();

    void PutLog(const std::string& line) override;
    void PutErr(const wchar_t* text, int code) override;
    void PutLogInp(const unsigned char* bytes, int length) override;
    void PutLogOut(const unsigned char* bytes, int length) override;
    void MngPack(CPackV7& packet) override;
    // Every request leaves from device 1 of node 0 to the adapter's device code of node 0.
    bool Put(CPackV7& packet);

    int m_DevCode = 32;

private:
    QuenbyApp& m_App;
};

namespace quenby {

// Where both links report: lines of the error log, the packets to the port log. A packet
// the receiver logs was deciphered with the unit's key and came from where the link looks
// for the unit: the unit is heard.
class CUnitSink final : public CErrorLogSink
{
public:
    CUnitSink(QuenbyApp& app, CToolErrorLog& log, CToolPacketLog* packets)
        : CErrorLogSink(log, packets, Boxes{}), m_App(app)
    {
    }
    void LogPut(typRec rec, const in6_addr& addr, int port, const unsigned char* data, int length) override;

private:
    QuenbyApp& m_App;
};

class CSendNet : public CSendV7
{
public:
    explicit CSendNet(QuenbyApp& app);
    ~CSendNet() override;

    // The program relays nothing for other destinations.
    bool Retransmission(CReceivV7* receiver, CPackV7& pack, const in6_addr& from, int port) override;
    void IsNoLink() override;
    CReceivV7* GetReceiv() override;
    // For the IP and cloud-by-key connections the unit is told first that the link ends:
    // a close-link packet to it carrying this program's identifier, and one to 0.0
    // carrying the unit's.
    void StopLink();

private:
    QuenbyApp& m_App;
};

class CReceivNet : public CReceivV7
{
public:
    explicit CReceivNet(QuenbyApp& app);
    ~CReceivNet() override;

    CSendV7* NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                       const CReceivV7* self) override;
    bool UnknownSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key) override;
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;
    // Datagrams from any address and port (the cloud server's address and port through the
    // cloud, a stranger's dropped before anything else is looked at). A unit answering from
    // another port or address is followed once it proves it is there (the receiver's rule);
    // its faults are told when they come from where the link sends.
    bool AcceptSender(const in6_addr& from, int port) override;
    bool IsPeer(const in6_addr& from, int port) override;
    // Through the cloud: the cloud decoding, which yields the unit's key.
    bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud) override;

    // Forgets the last close-link answer of the cloud service.
    void ResetCloudTime() { m_LastCloud = 0; }

    // Node numbers of the cloud service.
    static constexpr int s_CloudButtons = 9999998;

private:
    QuenbyApp& m_App;
};

// Whether nothing listens at the UDP port: an empty datagram from a socket of its own,
// connected to the address, is refused by the system there within `ms` (a listening
// program, or a network that drops the refusal, gives no answer). The unit drops an empty
// datagram unread.
bool NothingListens(const in6_addr& address, int port, int ms);

}  // namespace quenby
