#pragma once
// Stand-in of the cloud service between a configurator and a lift unit, on the loopback
// addresses (the program's side on ::1 and 127.0.0.1, one port). Two services, one per object:
//  - by buttons: datagrams coded with the guest key pass through unchanged in both
//    directions; the first datagram of a program gets a packet from the authorisation node
//    (9999998), so the program knows the cloud is there;
//  - by key: the program's packets arrive in the cloud coding, carrying the unit's key; they
//    go on to the unit coded with that key, and the unit's answers come back in the cloud
//    coding; the first datagram of a program gets a close-link packet from the cloud node
//    (9999997).
// Switch for tests: the unit is not reached (nothing is passed on).

#include "LoopbackUdp.h"

#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <netinet/in.h>

#include <atomic>
#include <mutex>
#include <thread>

class CCloudRelay
{
public:
    enum Mode
    {
        byButtons,
        byKey,
    };
    struct Options
    {
        Mode mode = byButtons;
        int unitPort = 0;  // the stand-in unit's UDP port on ::1
        // By buttons: the guest key both sides use. By key: the unit's key, which decodes
        // the unit's answers.
        CKeySys key;
    };
    struct Stats
    {
        int fromProgram = 0, toProgram = 0, toUnit = 0, undecoded = 0;
    };

    explicit CCloudRelay(const Options& opt);
    ~CCloudRelay();
    CCloudRelay(const CCloudRelay&) = delete;
    CCloudRelay& operator=(const CCloudRelay&) = delete;

    // Binds the program's side on ::1 and 127.0.0.1 (`port`, 0: chosen) and the unit's side
    // on ::1, and starts; throws std::runtime_error.
    void Start(int port = 0);
    void Stop();
    int Port() const { return m_Port; }
    void SetForward(bool on) { m_Forward = on; }
    Stats GetStats();

private:
    void Loop();
    void FromProgram(const unsigned char* data, int n, const sockaddr_in6& from);
    void FromUnit(const unsigned char* data, int n);
    void ToProgram(const unsigned char* data, int n);

    Options m_Opt;
    peerudp::Pair m_ProgFds;
    int m_UnitFd = -1;
    std::atomic<int> m_Port{0};
    std::atomic<bool> m_Running{false}, m_Forward{true};
    std::thread m_Thread;
    std::mutex m_Mutex;
    sockaddr_in6 m_Prog{};
    bool m_HaveProg = false;
    CIdentV7 m_ProgIdent;
    unsigned char m_ProgKey[16] = {};
    Stats m_Stats;
};
