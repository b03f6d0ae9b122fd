#pragma once
// Stand-in V7 lift unit for tests and the demo. It speaks the unit protocol from the same
// byte layouts the programs use and is strict: a datagram it cannot decode or that is not
// addressed to it is logged and dropped.
//
// What it does:
//  - acknowledges every tracked packet once (one acknowledgement per packet, a repeat
//    within 60 s is acknowledged again and not acted on again);
//  - answers a state request with a chain of sub-messages from its model;
//  - keeps subscriptions and reports the subscribed sub-messages periodically and on
//    every change of the model;
//  - restart: acknowledges, goes silent, comes back (optionally on a new port) with a
//    state report;
//  - intercom on/off, tunnelled bus messages answered from a table, voice to and from
//    the unit, close link in both directions;
//  - its own tracked packets are sent again every 2 s, at most 5 times, until acknowledged.
// Switches for tests: wrong key, silence, no acknowledgements, port change, another
// destination. Transport: UDP on loopback, or a pseudo-terminal with the serial framing
// (0xFF, 16-bit big-endian length, the coded packet), where nothing is acknowledged.

#include "LiftUnitExt.h"
#include "UnitIap.h"
#include "UnitMemory.h"

#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CLiftUnitOptions
{
    int node = 1234;
    CKeySys key;                       // empty: the installation's default key
    in6_addr bindAddr = in6addr_loopback;
    int port = 0;                      // 0: chosen by the system (on ::1 and 127.0.0.1 alike)
    bool pty = false;                  // serial framing on a pseudo-terminal instead of UDP
    int reportMs = 1000;               // period of subscription reports
    int restartMs = 3000;              // silence after a restart request
    bool newPortOnRestart = false;
    int resendMs = 2000;
    int maxSend = 5;
};

class CLiftUnit
{
public:
    struct Subscription
    {
        CIdentV7 subscriber;
        int p1 = 0, p2 = 0, p3 = 0;
        std::vector<int> types;
    };

    explicit CLiftUnit(const CLiftUnitOptions& opt);
    ~CLiftUnit();
    CLiftUnit(const CLiftUnit&) = delete;
    CLiftUnit& operator=(const CLiftUnit&) = delete;

    // Opens the socket or pseudo-terminal and starts the threads; throws std::runtime_error.
    void Start();
    void Stop();

    int Port() const { return m_BoundPort; }
    const std::string& PtyName() const { return m_PtyName; }
    CIdentV7 Ident() const { return CIdentV7(m_Opt.node, 0); }

    // The program it talks to (otherwise learned from the first packet addressed to it).
    void SetProgram(const in6_addr& addr, int port, const CIdentV7& ident);

    // Model.
    void SetSubMessage(int type, const std::vector<unsigned char>& fields);  // reports on change
    std::vector<unsigned char> SubMessage(int type);
    void SetBusAnswer(const CMes& request, const CMes& answer);

    // Actions towards the program.
    bool SendReport(const std::vector<int>& types);
    bool SendVoice(const unsigned char* voice96);
    static constexpr unsigned char s_VoiceListen = 80;
    bool SendCloseLink();
    bool SendPacket(CPackV7 pack);  // as it stands, addressed and numbered as the unit does
    // Sends coded bytes as they are (tests build odd datagrams with it).
    bool SendRaw(const std::vector<unsigned char>& bytes);

    // Further behaviour (LiftUnitExt.h), consulted before the unit's own rules.
    void SetExt(std::shared_ptr<CLiftUnitExt> ext);

    // Switches.
    void SetWrongKey(bool on) { m_WrongKey = on; }
    void SetSilent(bool on) { m_Silent = on; }
    void SetNoAck(bool on) { m_NoAck = on; }
    void SetDestination(const CIdentV7& dst);  // node 0: the program
    int ChangePort();                          // rebinds on a new port; returns it

    // Observations.
    struct Stats
    {
        int received = 0, handled = 0, repeats = 0, acks = 0, undecoded = 0, misaddressed = 0;
        int restarts = 0, closed = 0, voiceIn = 0, ggsOn = 0, ggsOff = 0, busIn = 0, stateAsks = 0;
        int resends = 0;
        int reports = 0;      // state reports sent (answers, subscriptions, changes)
        int voiceListen = 0;  // voice packets of a listening monitor (direction 80)
        int voiceDev = -1;    // the device the last voice packet was addressed to
    };
    Stats GetStats();
    std::vector<Subscription> Subscriptions();
    std::vector<std::string> Log();
    bool IsGgs() const { return m_Ggs; }
    // Own tracked packets not yet acknowledged.
    int Unacked();
    // The port of the program it talks to (that of the last packet addressed to it).
    int ProgramPort();
    // Waits (at most `ms`) until pred holds on the statistics.
    bool WaitStats(const std::function<bool(const Stats&)>& pred, int ms = 10000);

    // A ready state report with the given sub-messages (used by tests and the demo).
    static std::vector<unsigned char> BuildSub(int type, const std::vector<unsigned char>& fields);

    // The memory image and the asks of the extended line (UnitMemory.h).
    CUnitMemory& Memory() { return m_Memory; }
    // The firmware pages and their IAP asks (UnitIap.h).
    CIapDevice& Iap() { return m_Iap.m_Iap; }

private:
    // Where a packet goes: the program it talks to, by its address, port and identifier.
    // Several programs may talk to the unit at once; each packet goes back to the one it is
    // for, resends and answers that come later too.
    struct Peer
    {
        in6_addr addr{};
        int port = 0;
        CIdentV7 ident;
    };
    struct Own
    {
        CPackV7 pack;
        int sends = 0;
        std::chrono::steady_clock::time_point next;
        Peer to;
    };

    void OpenUdp(int port);
    void OpenPty();
    void RecvLoop();
    void TickLoop();
    void FeedSerial(const unsigned char* b, int n);
    void HandleDatagram(const unsigned char* data, int n, const in6_addr& from, int port);
    void HandlePacket(const CPackV7& p);
    // A packet that wants an acknowledgement and came before (acknowledged again) is true;
    // else false, the packet remembered and its ident owed an acknowledgement (locked).
    bool SeenBeforeLocked(const CPackV7& p, int& ackIdent);
    // The answer to a state request: the sub-messages asked for that the unit holds (locked).
    void AnswerStateLocked(const CPackV7& p, int& ackIdent);
    // A subscription's records take the place of the subscriber's earlier ones (locked).
    void TakeSubscriptionsLocked(const CPackV7& p);
    // A local-bus message: answered from the bus table where it names one (locked).
    void AnswerBusMesLocked(const CPackV7& p, int& ackIdent);
    // Sends an own packet (locked); ackIdent: the program's ident owed an acknowledgement.
    bool SendOwnLocked(CPackV7 pack, int& ackIdent);
    bool TransmitLocked(CPackV7& pack);  // to the program of the packet in hand
    bool TransmitLocked(CPackV7& pack, const Peer& to);
    Peer ProgramLocked() const { return {m_ProgAddr, m_ProgPort, m_Prog}; }
    // The packet in hand is from `p`'s program (locked).
    void SetProgramLocked(const Peer& p);
    // Drops what the unit still owes the program with this node (it ended the link).
    void ForgetLocked(int node);
    void ReportLocked(const CIdentV7& to, const std::vector<int>& types);
    // The sub-messages of `types` the unit holds, one after another, no more than `most`
    // bytes of them (locked).
    std::vector<unsigned char> ChainLocked(const std::vector<int>& types, size_t most) const;
    // Sends the acknowledgement still owed alone (locked).
    void Acknowledge(int& ackIdent);
    // The socket that reaches the address (IPv4-mapped: the 127.0.0.1 one).
    int SocketFor(const in6_addr& to) const;
    // The asks of the memory side; false when the packet is none of them (locked).
    bool HandleMemoryLocked(const CPackV7& p, int& ackIdent);
    // The IAP asks; false when the packet is none of them (locked).
    bool HandleIapLocked(const CPackV7& p, int& ackIdent);
    // Sends the answers whose time has come (locked).
    void SendLaterLocked(std::chrono::steady_clock::time_point now);
    void LogLine(const std::string& line);
    bool HandleExtLocked(const CPackV7& p, int& ackIdent);
    void TickExtLocked();
    CKeySys CodingKey() const;
    // Closes the sockets a port change left behind (on the receive thread, or after it).
    void CloseRetired();

    CLiftUnitOptions m_Opt;
    // Memory writes already looked at by a restart (a written key takes effect then).
    std::size_t m_WritesAtRestart = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::atomic<bool> m_Running{false};
    std::atomic<int> m_Fd{-1};   // ::1 (or the bind address), or the pseudo-terminal
    std::atomic<int> m_Fd4{-1};  // 127.0.0.1 beside ::1
    std::vector<int> m_Retired;  // sockets replaced by a port change, still to close
    std::atomic<int> m_BoundPort{0};
    std::string m_PtyName;
    std::thread m_RecvThread, m_TickThread;

    in6_addr m_ProgAddr{};
    int m_ProgPort = 0;
    CIdentV7 m_Prog;
    CIdentV7 m_Dst;
    int m_CurIdent = 0;
    std::list<Own> m_Own;
    // Answers of requests that take their time (a paced write), each sent when it is due.
    struct Later
    {
        std::chrono::steady_clock::time_point due;
        CPackV7 pack;
        Peer to;
    };
    std::list<Later> m_Later;
    // Packet idents seen, per sender (its node in the high bits).
    std::map<long long, std::chrono::steady_clock::time_point> m_Seen;
    std::map<int, std::vector<unsigned char>> m_Model;
    std::map<std::vector<unsigned char>, CMes> m_BusTable;
    std::vector<Subscription> m_Subs;
    std::chrono::steady_clock::time_point m_NextReport;
    std::chrono::steady_clock::time_point m_SilentUntil;
    bool m_Restarting = false;
    Stats m_Stats;
    std::vector<std::string> m_Log;
    std::vector<unsigned char> m_Frame;  // serial frame being collected
    std::shared_ptr<CLiftUnitExt> m_Ext;

    std::atomic<bool> m_WrongKey{false}, m_Silent{false}, m_NoAck{false}, m_Ggs{false};
    CUnitMemory m_Memory;
    CUnitIap m_Iap;
};
