#pragma once
// The server's driver channel in front of the bus subnets: every program that speaks to it
// (the loader and each bus programmer it starts) gets its own link without login (the link
// mask alone keys the cipher, link kind 1). A SendMsg of kind 8 carries one bus packet to
// the subnet named by its destination; the answers come back as Msg of that subnet.
//
// The devices answer as the loader and the programmer expect: a slot its configuration
// (type 8: device type, version major and minor) and its state (type 24 with the IAP bit),
// its IAP service (46 code 1, answered 14); a bus device its parameters in the long form
// with the firmware information (type 26 request 0), its version word (request 15) and
// its IAP service (request 17). Only loopback peers are served.

#include "DispToolLinks.h"
#include "FwInstall.h"

#include "base/PoolThread.h"
#include "bus/Mes.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFwBus final : public CDispToolHost
{
public:
    explicit CFwBus(CFwInstall& install);
    ~CFwBus();
    CFwBus(const CFwBus&) = delete;
    CFwBus& operator=(const CFwBus&) = delete;

    // Binds the loopback (::1 and 127.0.0.1, one port the system chooses); throws ErrorXML.
    void Start();
    void Stop();
    int Port() const;

    std::atomic<long> m_In{0}, m_Out{0};  // datagrams received and sent
    std::atomic<bool> m_Silent{false};

    // The long parameter answer of a bus device, as its payload characters after the
    // device address and request code (tests check the loader's reading with it).
    static std::vector<unsigned char> DeviceParams(int typeCode, CIapDevice& iap);

    void HandleSendMsg(CSendDisp& session, int subnet, const unsigned char* bytes, int n) override;
    std::vector<std::string> Log();
    void LogLine(const std::string& line) override;
    void Received() override { ++m_In; }
    void Sent() override { ++m_Out; }

private:
    void Answer(int subnet, const CMes& in, std::vector<CMes>& out);

    CFwInstall& m_Install;
    std::unique_ptr<BasePoolThread> m_Pool;
    std::unique_ptr<CDispToolLinks> m_Links;
    std::mutex m_Mutex;
    std::vector<std::string> m_Log;
};
