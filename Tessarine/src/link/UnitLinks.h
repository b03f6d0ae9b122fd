// The configurator's links to the lift unit: over UDP (directly, through the dispatch
// server, or through the maker's cloud service) and over the USB serial line.
//
// The UDP link is a sender (CSendNet) and a receiver (CReceivNet) owned by the application;
// the base classes do the protocol work. These classes fix what is particular to this
// program: the only peer is the unit, cloud datagrams are decoded with the key they carry,
// received packets for the configurator go to the window thread, packets for a tool started
// from the configurator go to that tool's relay link, and closing tells the unit.
//
// The serial link (CPortNVRAM) addresses every packet 0.1 -> 0.0 and hands received
// packets to the window thread.
#pragma once

#include "base/InputDrops.h"
#include "port/PortV7.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <mutex>

class CTessarineCore;

class CSendNet : public CSendV7
{
public:
    explicit CSendNet(CTessarineCore& core);
    ~CSendNet() override;

    // A packet of the unit for a tool: to that tool's relay link, at once.
    bool Retransmission(CReceivV7* receiver, CPackV7& pack, const in6_addr& from, int port) override;
    // The tools that hold a place on the V7 relay (each proved itself to the relay): a unit
    // that moved while only they talk to it is followed from its packets to them too.
    bool Carries(const CIdentV7& node) override;
    // The send window counts the unit as lost: the window thread is told (the link stays up).
    void IsNoLink() override;
    // The unit heard again after the loss: the page takes the loss back.
    void IsLinkBack() override;
    CReceivV7* GetReceiv() override;

    // Closes the link: over IP and the cloud by key the unit is told first (twice).
    void Stop();

private:
    CTessarineCore& m_Core;
};

class CReceivNet : public CReceivV7
{
public:
    static constexpr int s_NodeCloudButtons = 9999998;

    explicit CReceivNet(CTessarineCore& core);
    ~CReceivNet() override;

    CSendV7* NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                       const CReceivV7* self) override;
    bool UnknownSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key) override;
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    CSendV7* GetSend(const CIdentV7& node) override;
    bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud) override;

    // Forgets when the cloud service last answered.
    void ResetCloudTime() { m_LastCloud = 0; }

    // The key the unit has confirmed in its memory and takes when it restarts (window
    // thread). The first datagram of the unit that does not decode with the link's key but
    // does with this one moves the link to it, for both ways; until then the old key stays.
    void ExpectKey(const CKeySys& key);
    // A new connection, the sender's addresses set (window thread, before Start): no key is
    // expected, the link codes with the receiver's key, and the unit (or the cloud service)
    // at the address the person gave is the peer whose faults may be shown.
    void NewConnection();
    // Only the unit's address as given, not every sender whose packets were taken: a unit
    // followed to another address, or a copy of its traffic sent from elsewhere, is written
    // to the log but never shown.
    bool IsPeer(const in6_addr& from, int port) override;

private:
    // Decodes with the expected key; on success the link takes it (receive procedure).
    bool TakeExpectedKey(const unsigned char* data, int length, CPackV7& pack, CKeySys& key);
    void AdoptKey(const CKeySys& key);

    CTessarineCore& m_Core;
    std::mutex m_Mutex;
    CKeySys m_NextKey;
    bool m_HasNextKey = false;
    in6_addr m_PeerAddr{};
    int m_PeerPort = 0;
};

class CPortNVRAM : public CPortV7
{
public:
    explicit CPortNVRAM(CTessarineCore& core);
    ~CPortNVRAM();

    void PutLog(const std::string& text) override;
    void PutErr(const wchar_t* text, int code) override;
    void PutLogInp(const unsigned char* bytes, int length) override;
    void PutLogOut(const unsigned char* bytes, int length) override;
    void MngPack(CPackV7& packet) override;

    // Sends one packet to the unit, addressed 0.1 -> 0.0; the next Put waits for its answer.
    bool Put(CPackV7& packet);

private:
    CTessarineCore& m_Core;
    CFaultNotice m_Notice;
};

// The identification answer (class 4, type 3, ask 0, answer direction).
bool IsWhoAnswer(const CPackV7& pack);
