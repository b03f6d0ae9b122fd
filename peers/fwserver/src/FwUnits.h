#pragma once
// The server's unit port in front of the V7 lift units and their terminal devices: one UDP
// socket that reads each datagram with the keys of the units it knows, and answers for the
// node and device the packet is addressed to, coded with that unit's key:
//   ask 0  Who: a unit its model (14), variant and version; a terminal its type (13) and
//          its terminal kind;
//   ask 3  IAP: the pages' requests, and sub-request 7 (the processors' firmware);
//   ask 31 the terminal list: 271 bytes, the kind of each terminal device, 0xFF for none.
// Every tracked packet is acknowledged in the answer (or alone); a repeated one (the same
// sender, unit, device, ident and bytes, within a minute) is answered again with the same
// answer. A sender's idents come round after 255 packets: a new request under an old ident
// is a new request. It listens on ::1 and 127.0.0.1 (one port) only.
//
// A device can be staged to fall silent in the middle of a load: after a number of fragment
// writes it answers nothing, for a time or for good.

#include "FwInstall.h"
#include "LoopbackUdp.h"

#include "v7/PackV7.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

class CFwUnits
{
public:
    explicit CFwUnits(CFwInstall& install);
    ~CFwUnits();
    CFwUnits(const CFwUnits&) = delete;
    CFwUnits& operator=(const CFwUnits&) = delete;

    // Binds ::1 and 127.0.0.1 on a port the system chooses; throws std::runtime_error.
    void Start();
    void Stop();
    int Port() const { return m_Port; }

    std::atomic<long> m_In{0}, m_Out{0};
    std::atomic<bool> m_Silent{false};
    std::vector<std::string> Log();

    // The answers to one request packet (for the unit and device it is addressed to).
    std::vector<CPackV7> Answer(const CPackV7& request);

    // The device (node, dev) falls silent when it takes its `writes`-th fragment write from
    // now: it answers nothing, that write included, for `seconds` (0: for good).
    void StageSilent(int node, int dev, int writes, int seconds);
    // True while the device answers nothing.
    bool IsSilent(int node, int dev);

private:
    void Loop();
    void Handle(const unsigned char* data, int n, const in6_addr& from, int port);
    void SendTo(CPackV7& pack, const CKeySys& key, const in6_addr& to, int port);
    void LogLine(const std::string& line);

    CFwInstall& m_Install;
    peerudp::Pair m_Fds;
    int m_Port = 0;
    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<std::string> m_Log;
    // The answers to the last requests of each sender, sent again for a repeat.
    struct Answered
    {
        std::vector<unsigned char> request;  // what the request asks (its bytes after the header)
        std::vector<CPackV7> answers;
        std::chrono::steady_clock::time_point at;
    };
    // Staged silences: how long each lasts (seconds, 0 for good), and until when it lasts
    // once it has begun.
    std::map<std::pair<int, int>, int> m_SilentFor;
    std::map<std::pair<int, int>, std::chrono::steady_clock::time_point> m_SilentUntil;
    // Key: sender node and device, unit node, device, ident.
    std::map<std::tuple<int, int, int, int, int>, Answered> m_Answered;
};
