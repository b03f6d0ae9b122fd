// The loader's two links to its devices, both through the dispatch server: the Disp link
// to the server's driver channel (bus packets of the driver network) and the V7 link to
// the server's unit port (one sender per lift unit, one receiver with the known unit
// keys). Received packets go into the core's queues, and the main frame is told with one
// event per packet.
//
// Only the server is listened to: datagrams from any other address or port are dropped,
// so that no host of the network can inject answers that change firmware states or end
// the driver link.
#pragma once

#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"
#include "v7/ReceivV7.h"
#include "v7/SendV7.h"

#include <mutex>
#include <vector>

class SenderV5 : public CSendDisp
{
public:
    explicit SenderV5(BasePoolThread* pool);
    ~SenderV5() override;

    void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) override;
    void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) override;
    int Send(const u8* data, int length, const in6_addr& addr, int port) override;
    void Disconnect(const in6_addr& addr, int port) override;
    void HandlingData(CPackDisp& pack) override;

    // The link cipher: three empty texts and the installation's link mask.
    static void LinkKey(unsigned char key[16]);
};

class ReceiverV5 : public CReceivDisp
{
public:
    explicit ReceiverV5(BasePoolThread* pool);
    ~ReceiverV5() override;

    // The one Disp link, for datagrams from the server's driver port only.
    CSendDisp* GetSendRemote(const in6_addr& addr, int port) override;
};

class SenderV7 : public CSendV7
{
public:
    explicit SenderV7(BasePoolThread* pool);
    ~SenderV7() override;

    void IsNoLink() override {}
    CReceivV7* GetReceiv() override;
    // The close-link packets to the unit and to 0.0, then the base's stop.
    void Stop();
};

class ReceiverV7 : public CReceivV7
{
public:
    explicit ReceiverV7(BasePoolThread* pool);
    ~ReceiverV7() override;

    // Appends the key unless an equal one is known.
    void AddKey(const CKeySys& key);
    std::vector<CKeySys> Keys();

    bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud) override;
    CSendV7* GetSend(const CIdentV7& node) override;
    void HandlingData(const CPackV7& pack, const CSendV7* link) override;
    bool AcceptSender(const in6_addr& from, int port) override;

private:
    std::mutex m_KeyLock;
    std::vector<CKeySys> m_Keys;
};
