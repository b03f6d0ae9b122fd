#pragma once
// Stand-in bus behind a Disp relay (see CMakeLists.txt). Strict like every stand-in: a
// datagram that does not decode, a SendMsg of another kind, or a bus packet that fails its
// check is logged and dropped.
//
// Devices at unit:slot (default 0:7) of the subnet:
//  - the slot, a scripted bus node (configuration, state, memory jobs; restart is logged);
//  - the lift unit at its address on the slot's line: device parameters (short form, or
//    the long form with version, date and the user-memory bit), its 64-byte memory read as
//    words and written byte by byte, and IAP requests (type 58 code 17);
//  - the IAP service of the slot itself (service 46 code 1), announced by the IAP bit of
//    the slot's state (bit 0 of byte 3).
// Switches: intercom begin/end alerts, silence, CloseLink.

#include "BusNode.h"
#include "DispToolLinks.h"
#include "IapDevice.h"

#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBusRelay;

// The answer of a device's IAP service to one request of 6-bit IAP characters: the answer
// characters written to `ans` (at most `max`), 0 when there is none.
int IapAnswerV5(CIapDevice& dev, const unsigned char* req, int n, unsigned char* ans, int max);

struct CBusUnit
{
    int addr = 1;
    int typ = 7, subTyp = 0;
    bool nvramOpt = true, iapFlag = true;
    bool longForm = false;
    bool userNvram = false;
    int day = 1, mon = 1, year = 2024;  // firmware date in the long form
    unsigned char mem[64] = {};
    std::vector<int> byteWrites;         // addresses in the order written
};

class CBusRelay : public CDispToolHost
{
public:
    CBusRelay();
    ~CBusRelay();
    CBusRelay(const CBusRelay&) = delete;
    CBusRelay& operator=(const CBusRelay&) = delete;

    // Binds ::1 and 127.0.0.1 on one port the system chooses; throws ErrorXML.
    void Start();
    void Stop();
    int Port() const;

    // The number the tool uses as SendMsg destination and the relay as Msg source; 0 takes
    // whatever the first SendMsg names.
    int m_Number = 0;
    int m_Unit = 0, m_Slot = 7;
    CBusNode m_Node;
    CBusUnit m_Lu;
    CIapDevice m_Iap{3};      // the unit's IAP service
    CIapDevice m_SlotIap{3};  // the slot's own IAP service
    std::atomic<bool> m_Silent{false};

    // Unsolicited messages to the tool.
    void Intercom(bool on);
    void CloseLink();

    // Observations.
    std::vector<std::string> Log();
    int Restarts();
    int Links();
    int IapAnswers();  // IAP requests answered, the unit's and the slot's
    std::vector<int> Types();  // types of the bus messages received, in order

    // Used by the relay's session.
    void HandleSendMsg(CSendDisp& session, int dest, const unsigned char* bytes, int n) override;
    void LogLine(const std::string& line) override;
    std::mutex m_Mutex;

private:
    void Answer(const CMes& in, std::vector<CMes>& out);
    void AnswerUnit(const CMes& in, std::vector<CMes>& out);
    void SendPacket(CSendDisp& session, int number, CPackMes& pack);
    CSendDisp* Session();

    std::unique_ptr<BasePoolThread> m_Pool;
    std::unique_ptr<CDispToolLinks> m_Links;
    std::vector<std::string> m_Log;
    std::vector<int> m_Types;
    int m_Restarts = 0;
    int m_IapAnswers = 0;
};
