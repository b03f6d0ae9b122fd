#pragma once
// The MMI serial line of a bus node: the port (ReceivMMI), one sender per bus address
// (SendMMI) with the idents it owes acknowledgements for (CReplyForSend), and the send
// window of each sender (WindMMI) that resends an acknowledged packet until the address
// confirms it.
//
// Frame on the line: 0xFF, the bus packet (CPackMes wire form, at most 62 bytes), its check
// byte (CRC-8 poly 0x43 & 0x7F), 0xFF, 0x00. Nothing is escaped: no packet byte is 0xFF. A
// received frame is every run from one 0xFF to the next; more than 100 bytes is dropped.
//
// Lock order: the window's lock, then the sender's send lock, then the reply list's lock
// (released before the port's output lock is taken).

#include "base/LinkSink.h"
#include "bus/Mes.h"
#include "bus/PackMes.h"
#include "text/DBString.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>

class BasePoolThread;
class SendMMI;

// A bus packet with the way it must travel: withIdent 1 goes through the send window with
// an ident and is resent until acknowledged; 0 goes out once without ident.
struct PackMMI : public CPackMes
{
    unsigned char withIdent = 0;

    PackMMI() = default;
    PackMMI(const CPackMes& pack, bool ident) : CPackMes(pack), withIdent(ident ? 1 : 0) {}
};

// The modem lines of the adapter. A pseudo-terminal has none, so tests replace them.
class CMMILines
{
public:
    virtual ~CMMILines() = default;
    virtual void ClrDTR(int fd);
    virtual void SetDTR(int fd);
    virtual bool IsDSR(int fd);
};

class ReceivMMI : public CLinkSinkRef
{
public:
    static constexpr int s_MaxFrame = 100;   // a received frame, start marker included
    static constexpr int s_ReadBuf = 101;
    static constexpr int s_OwnAddress = 8;
    static constexpr int s_WaitLineMs = 512;
    static constexpr int s_LineTries = 10;
    // A write that the adapter never takes ends after this long (it would hold the line).
    static constexpr int s_WriteDeadlineMs = 3000;

    explicit ReceivMMI(BasePoolThread& pool);
    ReceivMMI(const ReceivMMI&) = delete;
    ReceivMMI& operator=(const ReceivMMI&) = delete;
    virtual ~ReceivMMI();

    // The port's reports and frames go to its sink: a frame read as a packet received, one
    // written as a packet sent, with no address.
    virtual void SendAlert(CMes::typAlert alert);
    virtual SendMMI* GetSend(int address) = 0;

    bool Open(const std::string& name, int speedIndex);
    bool Start();
    void Close();
    void Stop();
    bool Put(const CPackMes& packet);
    bool IsNoWaitDSR() const;
    bool IsRunning() const { return running; }
    int SpeedIndex() const { return speedIndex; }
    std::string PortName() const;
    int OwnAddress() const { return ownAddress; }

    void ClrDTR();
    void SetDTR();
    bool isDSR();
    static void Wait(int us);
    void EnableOut();

    // The folder of the adapters: $TAVR_SERIAL_DIR when set, else /dev/serial/by-id/.
    static std::string SerialDir();
    // Per-byte line time of a speed index, in microseconds.
    static int ByteDelayUs(int speedIndex);

    // The byte-level frame reader (the reader procedure feeds it; tests may too).
    void Feed(const unsigned char* bytes, int n);
    // 100 ms without input.
    void Idle();

    // Replaced by tests; owned.
    std::unique_ptr<CMMILines> m_Lines;
    // The random wait between two tries for the line, in microseconds (tests shorten it).
    std::function<int()> m_BackoffUs;

private:
    static bool CommInpProc(void* arg);
    void InpLoop();
    // The report of an adapter that went away, naming it.
    DBString LostText() const;
    void Frame(const unsigned char* frame, int count);
    bool WriteAll(const unsigned char* frame, int len);

    BasePoolThread& pool;
    std::atomic<bool> running{false};
    std::atomic<int> speedIndex{0};
    std::atomic<int> fd{-1};
    int byteDelayUs = 1100;
    mutable std::mutex nameLock;
    std::string portName;
    std::mutex outputLock;
    std::atomic<bool> outputEnabled{false};
    std::mutex condLock;
    std::condition_variable outputCond;
    const int ownAddress = s_OwnAddress;
    int wakeFd = -1;

    // Reader state, touched by the reader only (or a test feeding it).
    unsigned char m_Frame[s_MaxFrame + 1] = {};
    int m_Count = 0;
};

// The idents received from one address, at most two, each forgotten after 60 s.
class CReplyForSend
{
public:
    static constexpr int s_KeepSeconds = 60;
    static constexpr int s_MaxEntries = 2;

    virtual ~CReplyForSend() = default;
    // True when the ident is new; a repeated ident is to be acknowledged again.
    bool Add(int ident);
    // Attaches every acknowledgement still owed, oldest first, while they fit.
    void AddReplyToPack(CPackMes& packet);
    void Clear();
    bool ExistNoSendReply();

    // The clock of the list, in seconds (tests replace it).
    std::function<std::time_t()> m_Now = [] { return std::time(nullptr); };

private:
    struct Entry
    {
        unsigned char ident;
        bool sent;
        std::time_t time;
    };
    std::mutex m_Lock;
    std::list<Entry> m_Entries;
};

// The packets of one address in flight: at most one that needs acknowledgement.
class WindMMI
{
public:
    static constexpr int s_TickMs = 200;
    static constexpr int s_ReportDrops = 10;

    WindMMI(BasePoolThread& pool, SendMMI& owner);
    virtual ~WindMMI();

    bool Put(PackMMI& packet);
    void MngReply(const unsigned char* idents, int count);
    bool IsNoLink();
    void Start();
    void Stop();
    void Clear();
    // One 200 ms step of the timer (the pool calls it; tests call it directly).
    void Tick();

    int InFlight();
    // Nothing in flight, none being put: read without the window's lock, which a Put holds
    // for as long as the line takes (a watch on the window thread must not wait for it).
    bool Idle() const { return !putting && held == 0; }
    int FailCount() const { return failCount; }
    // Set before Start: no timer in the pool, the owner calls Tick (tests).
    bool m_ManualTick = false;
    bool LinkUp() const { return linkUp; }
    // When the address was last heard (a packet from it of any kind), on the monotonic
    // clock; the epoch when never.
    std::chrono::steady_clock::time_point HeardAt() const { return std::chrono::steady_clock::time_point(heardAt.load()); }
    // A watch of the address's silence while nothing is in flight found it lost: told as the
    // window's own losses are, once, until the address is heard again.
    void LoseByWatch();

private:
    struct PackWindMMI
    {
        CPackMes packet;
        unsigned char withIdent = 1;
        int sendCount = 0;
        int timeLeftMs = 0;
    };
    static bool TimerProc(void* arg);

    std::mutex windowLock;
    std::condition_variable windowCond;
    std::list<std::unique_ptr<PackWindMMI>> m_List;
    // m_List's size, set under the window's lock wherever the list changes.
    std::atomic<int> held{0};
    std::atomic<bool> putting{false};
    bool running = false;
    BasePoolThread& pool;
    std::atomic<int> failCount{0};
    int dropCount = 0;
    std::atomic<bool> linkUp{false};
    // The loss of contact has been told and the address not heard since.
    std::atomic<bool> silent{false};
    std::atomic<std::chrono::steady_clock::duration> heardAt{std::chrono::steady_clock::duration::zero()};
    SendMMI& owner;
};

class SendMMI : private std::list<PackMMI>, public CLinkSinkRef
{
public:
    SendMMI(BasePoolThread& pool, int address);
    SendMMI(const SendMMI&) = delete;
    SendMMI& operator=(const SendMMI&) = delete;
    virtual ~SendMMI();

    virtual void IsNoLink() = 0;
    virtual ReceivMMI& GetReceiv() = 0;
    virtual void HandlingData(CPackMes& packet) = 0;
    // The address has stopped answering (`silent`) or is heard again; `text` names it and
    // what to check. Called once per change, from the window's timer or the reader.
    virtual void OnSilence(bool /*silent*/, const DBString& /*text*/) {}
    // Logs a loss once and tells OnSilence.
    void Silence(bool silent);

    bool Put(const PackMMI& packet);
    void Start();
    void Stop() { StopOnly(); }
    void StopOnly();
    bool SendToMMI(PackMMI& packet);
    void SendReply();
    unsigned char NextIdent();
    void MngReply(const unsigned char* idents, int count);
    bool MngIdentInp(unsigned char ident);
    void ClearReplyForSend();

    bool IsRunning() const { return running; }
    int Address() const { return destAddress; }
    int Queued();
    // A packet for the address: nothing waits in the queue and the window is idle, so the
    // packet goes out through the sender's own procedure at once. False (nothing queued)
    // when the address is being asked already or the sender is stopped; never waits for the
    // line.
    bool PutWhenIdle(const PackMMI& packet);

    const int maxSends = 5;
    const int resendMs = 2000;
    CReplyForSend replies;
    WindMMI window;

private:
    static bool PutProc(void* arg);
    // One packet of the queue through the window; false when the sender stops.
    bool Send();

    int lastIdent = 0;
    BasePoolThread& pool;
    std::mutex sendLock;
    std::mutex queueLock;
    std::condition_variable queueCond;
    std::atomic<bool> running{false};
    std::atomic<bool> inPool{false};
    // A packet taken from the queue and not yet through the window (set under queueLock).
    std::atomic<bool> taken{false};
    const int destAddress;
};
