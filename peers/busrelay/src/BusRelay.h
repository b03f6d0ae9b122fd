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
// Switches: intercom begin/end alerts, silence, CloseLink; the time a fragment takes to
// write, a last fragment lost on the way, a unit that falls silent in the middle of a load.

#include "BusNode.h"
#include "DispToolLinks.h"
#include "IapDevice.h"

#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CBusRelay;

// What an IAP request did besides its answer.
struct CIapV5Events
{
    bool write = false;   // a fragment was written
    bool silent = false;  // the device took it and fell silent
};

// The answer of a device's IAP service to one request of 6-bit IAP characters: the answer
// characters written to `ans` (at most `max`), 0 when there is none. `who`: the program's
// link, for a device that works on one program's load (CIapDevice::Refuses).
int IapAnswerV5(CIapDevice& dev, const unsigned char* req, int n, unsigned char* ans, int max,
                CIapV5Events* events = nullptr, std::uintptr_t who = 0);

struct CBusUnit
{
    int addr = 1;
    int typ = 7, subTyp = 0;
    bool nvramOpt = true, iapFlag = true;
    bool longForm = false;
    // The long form carries the firmware information: the unit's identification and
    // processor (from its IAP pages).
    bool firmwareInfo = false;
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
    // Milliseconds a device takes to write one fragment: its answer comes that much later.
    std::atomic<int> m_FragMs{0};

    // Unsolicited messages to the tool.
    void Intercom(bool on);
    void CloseLink();

    // Observations.
    std::vector<std::string> Log();
    int Restarts();
    int Links();
    int IapAnswers();  // IAP requests answered, the unit's and the slot's
    // Bus messages the silent bus took in (of the message type given; -1: all).
    int Unanswered(int type = -1);
    std::vector<int> Types();  // types of the bus messages received, in order

    // Used by the relay's session.
    void HandleSendMsg(CSendDisp& session, int dest, const unsigned char* bytes, int n) override;
    void LogLine(const std::string& line) override;
    std::mutex m_Mutex;

private:
    // `who`: the link the message came on.
    void Answer(const CMes& in, std::vector<CMes>& out, std::uintptr_t who);
    // Counts a write and lets the bus fall silent; false when the request is not answered.
    bool TakeEvents(const CIapV5Events& ev);
    int m_Writes = 0;  // fragments written by the packet being answered
    void AnswerUnit(const CMes& in, std::vector<CMes>& out, std::uintptr_t who);
    void SendPacket(CSendDisp& session, int number, CPackMes& pack);
    CSendDisp* Session();
    // Answers whose time has not come: sent by their own thread, the link going on, on the
    // link the request came on (the links live until the relay stops).
    struct Later
    {
        std::chrono::steady_clock::time_point due;
        CSendDisp* session = nullptr;
        int number = 0;
        CPackMes pack;
    };
    void SendLater(CSendDisp& session, int number, const CPackMes& pack, int ms);
    void LaterLoop();
    std::mutex m_LaterMutex;
    std::condition_variable m_LaterCond;
    std::deque<Later> m_Later;
    bool m_LaterRun = false;
    std::thread m_LaterThread;

    std::unique_ptr<BasePoolThread> m_Pool;
    std::unique_ptr<CDispToolLinks> m_Links;
    std::vector<std::string> m_Log;
    std::vector<int> m_Types;
    int m_Restarts = 0;
    int m_IapAnswers = 0;
    std::vector<int> m_UnansweredTypes;
};
