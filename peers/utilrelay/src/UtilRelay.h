#pragma once
// Stand-in of a starter's utility relay: a Disp receiver on the loopback addresses, keyed
// with the relay key, that takes any tool of the relay kind. A tool's SendMsg (44) carries
// a local-bus packet for a lift (by lift code) or a subnet; the relay hands each message to
// the lift unit's model behind it and sends every answer back as one Msg (46) whose source
// is the SendMsg's destination. Messages the unit sends on its own (a keypad's display) go
// to the tool that spoke last, with the destination it used.
//
// Switches for tests: silence (nothing is taken or acknowledged, so the tool's window
// gives the relay up), a CloseLink to every tool, a Msg from another source.
//
// Voice (56, the monitor's intercom through the relay): every voice message of a tool is
// kept; each one of code 0 is answered, as the unit behind the relay talks back, with one
// voice message of code 0 carrying the same subnet, point and talk and the next payload of
// the reply script (cycled), or the tool's own payload again when there is no script.
// Tests send the end of a talk (code 1) themselves.

#include "UnitBusModel.h"

#include "base/DBGUID.h"
#include "base/PoolThread.h"
#include "disp/MesDisp.h"
#include "disp/ReceivDisp.h"
#include "disp/SendDisp.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CUtilRelay
{
public:
    struct Stats
    {
        int sendMsgs = 0;               // SendMsg messages taken
        int closes = 0;                 // CloseLink messages of tools
        int msgsOut = 0;                // Msg messages sent
        std::vector<int> destinations;  // of every SendMsg, in order
        std::vector<int> kinds;         // the kind byte of every SendMsg
    };

    explicit CUtilRelay(std::shared_ptr<CUnitBusModel> model);
    ~CUtilRelay();
    CUtilRelay(const CUtilRelay&) = delete;
    CUtilRelay& operator=(const CUtilRelay&) = delete;

    // Binds ::1 and 127.0.0.1 on a port the system chooses (or `port`) and starts; throws
    // ErrorXML.
    void Start(int port = 0);
    void Stop();
    int Port() const;

    void SetSilent(bool on) { m_Silent = on; }
    // A CloseLink to every tool.
    void CloseAll();
    // A Msg with the given source and local-bus packet bytes to every tool.
    void SendMsgFrom(int source, const std::vector<unsigned char>& packet);

    // One voice message of a tool.
    struct Voice
    {
        int subnet = 0, code = 0, point = 0;
        DBGUID talk;
        std::vector<unsigned char> bytes;
    };
    std::vector<Voice> Voices();
    bool WaitVoices(const std::function<bool(const std::vector<Voice>&)>& pred, int ms = 10000);
    // The payloads the unit answers with; empty: the tool's own payload back.
    void SetVoiceReply(std::vector<std::vector<unsigned char>> payloads);
    // Whether voice of code 0 is answered at all (on at start).
    void SetVoiceAnswer(bool on) { m_VoiceAnswer = on; }
    // A voice message to every tool (code 1 ends the talk).
    void SendVoice(int subnet, int code, const std::vector<unsigned char>& bytes, int point = 0,
                   const DBGUID& talk = DBGUID());

    Stats GetStats();
    int Tools();
    // Waits (at most `ms`) until pred holds on the statistics.
    bool WaitStats(const std::function<bool(const Stats&)>& pred, int ms = 10000);
    CUnitBusModel& Model() { return *m_Model; }

private:
    class Tool;
    class Receiver;
    friend class Tool;
    friend class Receiver;

    void OnSendMsg(Tool& tool, int destination, int kind, const unsigned char* data, int count);
    void OnVoice(CSendDisp& tool, CMesDisp& mes);
    // Under the relay's lock, each tool in turn.
    void EachTool(const std::function<void(CSendDisp&)>& f);
    void SendAnswer(Tool& tool, int source, const CMes& mes);
    void TickLoop();

    std::shared_ptr<CUnitBusModel> m_Model;
    BasePoolThread m_Pool{"UtilRelay"};
    std::unique_ptr<Receiver> m_Receiver;   // ::1
    std::unique_ptr<Receiver> m_Receiver4;  // 127.0.0.1
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::map<int, std::unique_ptr<Tool>> m_Tools;  // by port
    Tool* m_Last = nullptr;
    int m_LastDestination = 0;
    Stats m_Stats;
    std::vector<Voice> m_Voices;
    std::vector<std::vector<unsigned char>> m_VoiceReply;
    size_t m_VoiceNext = 0;
    std::atomic<bool> m_VoiceAnswer{true};
    std::atomic<bool> m_Silent{false};
    std::atomic<bool> m_Running{false};
    std::thread m_Tick;
    unsigned char m_Key[16] = {};
};
