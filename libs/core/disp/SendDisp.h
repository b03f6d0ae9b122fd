#pragma once
// The client end of one Disp link: a program's session with one dispatch server (or,
// for relays and driver channels, with one peer program). It holds the session's IDEA
// context, a send queue emptied by a pool procedure that merges queued packets, the send
// window, the list of received idents still to acknowledge, and the requests that wait
// for an answer.
//
// Abstract: each program derives its session and supplies logging, error reports, the
// sending of one datagram (normally through its CReceivDisp), the reaction to a lost
// link and the handling of data messages.

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "base/Idea.h"
#include "base/InputDrops.h"
#include "base/LinkSink.h"
#include "base/PoolThread.h"
#include "bus/SostDev.h"
#include "disp/DispWind.h"
#include "disp/IdentGaps.h"
#include "disp/MesDisp.h"
#include "disp/PackDisp.h"
#include "disp/TextFeed.h"
#include "text/DBString.h"

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace TAVRCloud {
class EventA;
}

// Where a session takes its time from: the calendar seconds of the request waits and of
// the TimeAndGUID stamp, and the timed waits of a request. Programs use the real clock;
// tests install their own so that the 15-second limit is checked without waiting for it.
class CDispClock
{
public:
    virtual ~CDispClock() = default;
    virtual time_t Time();
    // Waits on cv (lk held) until done() holds or ms milliseconds have passed.
    virtual void WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int ms,
                         const std::function<bool()>& done);
    static CDispClock& Real();
};

class CSendDisp : public std::list<CPackDisp>, public CLinkSinkRef
{
public:
    using u8 = std::uint8_t;

    static constexpr int s_MaxReply = 14;       // received idents remembered
    static constexpr int s_WaitSeconds = 15;    // limit of a request's wait
    static constexpr int s_WaitSlice = 500;     // ms of one slice of the wait
    static constexpr int s_PartChars = 241;     // characters per part of an uploaded text
    // Most parts a downloaded text may announce: what the 16-bit part count carries (a
    // structure of 50,000 lifts comes in about 47,000 parts when the bulk channel cannot
    // take it). A count outside it is refused rather than answered with re-requests.
    static constexpr int s_MaxParts = 0xFFFF;
    // The texts that name the limit: a download (the configuration, a profile) and an upload
    // (a structure, a profile) that needs more parts than s_MaxParts.
    static DBString OverLimitText(bool download);
    // Room a stamped session keeps free in merged packets for the TimeAndGUID message.
    static constexpr int s_StampLen = 24;

    enum typAsk : int
    {
        askNone = 0,
        askGetParCfg = 2,
        askGetConfig = 3,
        askGetGroupErr = 4,
        askNextSost = 5,
        askStateCar = 6,
        askOpenLog = 7,
        askEventLog = 8,
        askTypLU = 9,
        askOpenStatistic = 10,
        askGetStatistic = 11,
        askOpenCheckPoint = 12,
        askGetCheckPoint = 13,
        askParamStatistic = 14,
        askChangeUser = 15,
        askStatLUNode = 16,
        askReConnect = 17,
        askSaveProfile = 18,
        askGetProfile = 19,
        askSaveStruct = 20,
        askTCPData = 21,
    };

    // One part of a downloaded text; m_Part 0 while the part has not come.
    struct PartConfig
    {
        int m_Part = 0;
        DBString m_Text;
    };

    // One waiting request; lives on the requesting thread's stack.
    class Ask
    {
    public:
        Ask(typAsk kind, int value1, int value2, CSendDisp* session);
        virtual ~Ask();
        bool operator==(const Ask& other) const;
        // Wakes the waiter.
        void ExistAnsw();
        // Stores the answer and wakes the waiter.
        void SetAnswer(const CMesDisp& mes);
        // Ends the request without an answer (the session is stopping or cleared).
        void Close();

        std::atomic<typAsk> m_Kind;
        std::mutex m_Mutex;
        std::condition_variable m_Cond;
        std::atomic<bool> m_Answered{false};
        std::atomic<bool> m_Closed{false};
        std::atomic<bool> m_Error{false};
        std::atomic<bool> m_Complete{false};
        // A part came numbered 0, or above its count, or with a count of 0: what a text of
        // more parts than the 16-bit count carries looks like (or the server's refusal of
        // one), so the request fails with the limit's text.
        std::atomic<bool> m_OverLimit{false};
        // The parts of a download, part n at position n - 1, in place as they come: a
        // structure comes in tens of thousands of parts, in whatever order, so they are
        // never sorted; m_PartsIn of them have come.
        std::vector<PartConfig> m_Parts;
        int m_PartsIn = 0;
        std::vector<DBString> m_PartsSend;   // parts to send (uploads)
        CMesDisp m_Answer;
        std::atomic<int> m_Value1;
        std::atomic<int> m_Value2;
        DBGUID m_Guid;
        CSendDisp* m_Session;
    };

    // The session's requests; it does not own them.
    class ListAsk : public std::list<Ask*>
    {
    public:
        virtual ~ListAsk();
        bool Insert(Ask* ask);
        void Delete(Ask* ask);
        void Close();
        std::mutex m_Mutex;
    };

    // Received idents and whether their acknowledgement has gone out. An ident is kept for
    // as long as the peer may still send its packet again (the resend horizon: five sends two
    // seconds apart, and what the network may hold them back), not for a fixed count of
    // idents: in a burst more than a dozen idents pass before a lost acknowledgement's repeat
    // comes. Idents run to 255 and wrap within the horizon on a busy link, so a packet is the
    // repeat of one remembered only when its messages are the same too.
    //
    // A packet comes under one ident and a new one under an ident replaces it, so there is at
    // most one entry an ident: a slot for each, whose age is looked at when its ident comes
    // again, and the owed acknowledgements in the order they fell due. Every operation costs
    // the same however many packets the horizon holds.
    class CReplyForSend
    {
    public:
        using Clock = std::function<std::chrono::steady_clock::time_point()>;
        // The resend horizon after the last copy of a packet was received.
        static constexpr int s_HorizonMs = 12000;

        virtual ~CReplyForSend();
        // False when a packet with this ident (and these messages, when a digest is given) was
        // received within the horizon: a packet received before.
        bool Add(int ident, std::uint64_t digest = 0);
        // Appends the pending idents to the packet, as many as it takes; room keeps that
        // many bytes free below the packet limit.
        void AddReplyToPack(CPackDisp& pack, int room = 0);
        bool ExistNoSendReply();
        // How many acknowledgements are owed.
        int Owed();
        void Clear();
        int Count();
        // Tests give their own clock, also while the link runs; the steady clock otherwise.
        void SetClock(Clock clock)
        {
            std::lock_guard lk(m_Mutex);
            m_Clock = std::move(clock);
        }

    private:
        // A busy link wraps its idents well within the horizon, and a poll repeats its
        // messages word for word: once half the idents' range of new packets came after the
        // last copy of one, its ident names a new packet even with the same messages. A true
        // repeat comes within one resend of the peer, far fewer packets later.
        static constexpr std::uint64_t s_WrapAfter = 128;

        struct Entry
        {
            bool m_Used = false;
            bool m_Sent = false;
            std::uint64_t m_Digest = 0;
            std::chrono::steady_clock::time_point m_Seen{};
            std::uint64_t m_Order = 0;  // how many new packets had come before its last copy
        };
        // Whether the entry still names a packet the peer may send again (lock held). An
        // entry whose acknowledgement is still owed stays until it has gone out.
        static bool Live(const Entry& e, std::chrono::steady_clock::time_point now);
        void Owe(u8 ident);  // lock held; the entry's sent flag was set
        std::mutex m_Mutex;
        std::array<Entry, 256> m_Entries{};
        // The idents owed, oldest first: a ring, each ident in it at most once (its entry's
        // sent flag clear).
        std::array<u8, 256> m_Owed{};
        int m_OwedHead = 0;
        int m_OwedCount = 0;
        std::uint64_t m_New = 0;  // new packets taken
        Clock m_Clock;
    };

    // What tells one received packet from another with the same ident: its messages, less the
    // sender's time stamp (which a repeat carries anew).
    static std::uint64_t Digest(const CPackDisp& pack);

    CSendDisp(BasePoolThread* pool, const in6_addr& addr, int port, int kind, const DBGUID* guid);
    CSendDisp(const CSendDisp&) = delete;
    CSendDisp& operator=(const CSendDisp&) = delete;
    virtual ~CSendDisp();

    // ---- supplied by the derived session
    virtual void LogSend(const in6_addr& addr, int port, const CPackDisp& pack) = 0;
    virtual void LogReceive(const in6_addr& addr, int port, const CPackDisp& pack) = 0;
    virtual int Send(const u8* data, int length, const in6_addr& addr, int port) = 0;
    // Called by the window's own pool procedure when the link is lost: a derived session
    // must not Stop() here (that waits for this very procedure); it hands the event on to
    // another thread, or calls StopSendOnly.
    virtual void Disconnect(const in6_addr& addr, int port) = 0;
    virtual void HandlingData(CPackDisp& pack) = 0;
    virtual void FragConfig(int part, int parts);
    virtual void PartNodeConfig(int, int, int, const wchar_t*, bool);
    virtual void DispatchEventLoop();
    // The window gave a packet up unanswered (its pool procedure, window lock held: only note
    // it). Its messages may never have reached the peer, so whatever the session keeps of the
    // peer's picture may be stale.
    virtual void GivenUp(const CPackDispWind& pack);
    // The peer skipped idents that did not come within the resend horizon: packets it gave
    // up, whose messages never came (receiving thread). The skip was found `ago` before the
    // call; the missing packets were sent before that.
    virtual void PeerGap(std::chrono::milliseconds ago);
    // A valid packet came from the peer: a sign of life (receiving thread).
    virtual void Alive();
    // Looks for idents the peer skipped that are now past the horizon, for a peer that has
    // gone quiet since (PeerGap when there are); any thread.
    void CheckGaps();

    // ---- link
    // Keys the session from the user's texts and the installation's link mask (throws
    // ErrorXML when the installation keys cannot be read).
    bool Connect(const wchar_t* login, const wchar_t* password, const wchar_t* text);
    void GenIDConnect();
    void Start();
    void Stop();
    void StopSendOnly();
    void Clear();
    void ClearAsk();
    void Put(CPackDisp& pack);
    // The same, sent on the caller's thread without waking the send procedure: behind what is
    // queued and held, waiting here while the window is full. Never from the receiving thread.
    void PutNow(CPackDisp& pack);
    void SendMes(const CMesDisp& mes);
    bool Send();
    static bool PutProc(void* session);
    // For the window: the oldest queued packet with what merges into it, while the session
    // runs; false when nothing is queued.
    bool TakeQueued(CPackDisp& pack);
    // For the window: the send procedure looks at the queue again.
    void WakeSender();
    bool SendSocket(const CPackDisp& pack);
    int NextIdent();
    bool MngIdentInp(int ident);
    // An acknowledgement that answers only repeats the packet log left out is left out of
    // it too (the repeat filter decides for both).
    void SendReply();
    // While held, Handling leaves the acknowledgement of a numbered packet to the next
    // SendReply (the receiving end answers a burst at once). Receiving thread only.
    void HoldReply(bool hold) { m_HoldReply = hold; }
    void Handling(u8* data, int length);
    DBString ToStr() const;
    static unsigned CRC32(const DBString& text);

    // The installation's link mask, loaded on first use.
    static const unsigned char* Mask();
    // The session key of a user, as Connect computes it.
    static void MakeKey(const wchar_t* login, const wchar_t* password, const wchar_t* text, unsigned char key[16]);
    // Keys the cipher context directly (sessions without a user).
    void KeyContext(const unsigned char key[16]);

    // ---- requests (each throws ErrorXML with its fixed text on failure)
    void GetParCfg(int& lifts, unsigned& crc, int& flags, int clientKind, int& bias, int& count, int* list,
                   int capacity);
    void ReConnect(int& number, int& number2, int& count, int* list, int capacity);
    void GetGroupErr(int group, int& state);
    bool NextSost(int lift, int& group, DBString& name, CSostDev::bitLB& bit);
    void StateCar(int lift, DBString& text, DBTime& first, DBTime& second);
    void OpenLog(int& count, DBTime start, DBTime end, int lift, int selector, int value, int number2, int number,
                 int flags, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3);
    void EventLog(long record, TAVRCloud::EventA& event);
    void TypLU(int lift, DBString& type);
    void ParamStatistic(int lift, DBTime& first, double& interval);
    void OpenStatistic(int& count, int lift, DBTime start, DBTime end);
    void GetStatistic(int record, int& lift, int& value, DBTime& time, int& numOnMain, int& timOnMain,
                      int& numOnDoor, int& timOnDoor);
    void OpenCheckPoint(int& count, int lift, DBTime start, DBTime end);
    void GetCheckPoint(int record, int& lift, int& value, int& value2, DBTime& time, int& count, u8* data,
                       int capacity);
    void ChangeUser(const wchar_t* prefix, const wchar_t* login, const wchar_t* text, const wchar_t* password,
                    int& result);
    void StatLUNode(int node, int selector, int& v1, int& v2, int& v3, int& v4, int& v5, int& v6, int& v7);
    void TCPData(DBGUID guid, CMesDisp::typTCPData kind, int size, int& result, int& value);
    // The proof block of ChangeUser (8..11 bytes); returns its length.
    static int MakeChangeUserProof(const wchar_t* prefix, const wchar_t* login, const wchar_t* text,
                                   const wchar_t* password, u8* block);

    // ---- text transfers
    void GetConfig(DBString& text);
    // The same, as UTF-8 (the bytes of the text's ToStr), joined without a wide copy of the
    // whole: for a large structure that is four bytes a character less at its peak.
    void GetConfig(std::string& utf8);
    // The same, handed on into `feed` as UTF-8, in order, while the parts come (a reader may
    // load it meanwhile); the feed ends whole, replaced (the text is what GetConfig gives in
    // UTF-8 and not what came) or broken (the download failed: this throws as GetConfig).
    void GetConfig(CTextFeed& feed);
    void GetProfile(int parts, DBString& text);
    void SaveStruct(const wchar_t* text, int& result);
    void SaveProfile(int profile, const wchar_t* text, int& result);
    // Cuts a text into its parts of 241 characters (an empty text gives one empty part).
    static std::vector<DBString> CutParts(const DBString& text);
    // How many parts CutParts makes of a text of `length` characters, and part `part` (from
    // 1) of it alone.
    static int CountParts(size_t length);
    static DBString Part(const DBString& text, int part);

    // `poll`, when given, runs between the slices of the wait (a download hands on what has
    // come).
    bool WaitExecution(Ask& ask, const std::function<void()>& poll = nullptr);

    bool IsStarted() const { return m_Started; }
    int Kind() const { return m_Kind; }
    // A test's clock may be set while the session's threads run: they read it atomically.
    void SetClock(CDispClock* clock) { m_Clock.store(clock ? clock : &CDispClock::Real()); }
    CDispClock& Clock() { return *m_Clock.load(); }
    CDispWind& Window() { return m_Wind; }
    CReplyForSend& Replies() { return m_Reply; }
    // The repeat filter of repeated packets (tests replace its clock).
    CInputDrops& Repeats() { return m_Repeats; }
    // Tests give the resend horizon's clock (repeats and gaps), also while the session's
    // threads run; the steady clock otherwise.
    void SetSteadyClock(CReplyForSend::Clock clock)
    {
        m_Reply.SetClock(clock);
        std::lock_guard lk(m_SteadyLock);
        m_Steady = std::move(clock);
        m_HasSteady.store(static_cast<bool>(m_Steady), std::memory_order_release);
    }
    // Now on the resend horizon's clock: when a packet went, when a skip was found.
    std::chrono::steady_clock::time_point SteadyNow() const
    {
        if (!m_HasSteady.load(std::memory_order_acquire))
            return std::chrono::steady_clock::now();
        std::lock_guard lk(m_SteadyLock);
        return m_Steady ? m_Steady() : std::chrono::steady_clock::now();
    }
    const DBGUID& ConnectGuid() const { return m_Guid; }
    int QueueSize();

    // Public state, as other parts of the programs read it.
    in6_addr m_Addr{};
    int m_Port = 0;
    std::atomic<int> m_Loss{0};

protected:
    // A request: enter, send, wait, remove; false when the wait failed.
    bool Request(Ask& ask, const CMesDisp& mes, const std::function<void()>& poll = nullptr);
    [[noreturn]] static void Fail(const char* text);
    // Offers one received message to the waiting requests.
    void OfferAnswer(CMesDisp& mes);
    // Whether `mes` (of type `type`) is the answer `ask` waits for.
    static bool Answers(const Ask& ask, const CMesDisp& mes, int type);
    // A part of a download or the server's request for one of an upload, taken into `ask`:
    // false when `mes` is none of these for it.
    bool TakePart(Ask& ask, const CMesDisp& mes, int type);
    void ReceivePart(Ask& ask, int part, int parts, DBString&& text, bool isConfig);
    // A part of a download has come (read or not): the request's closed mark.
    static void PartCame(Ask& ask);
    // Whether every part has come; the missing numbers are asked for when askAgain is set.
    bool CheckParts(Ask& ask, int parts, bool askAgain, bool isConfig);
    // Throws the upload limit's text when the parts to send are more than the count carries.
    static void RefuseOverLimit(const Ask& ask);
    void AnswerPartRequest(Ask& ask, int part, bool isStruct);
    bool Download(Ask& ask, const CMesDisp& first, DBString& text, const char* failure);
    bool Download(Ask& ask, const CMesDisp& first, std::string& utf8, const char* failure);
    bool Download(Ask& ask, const CMesDisp& first, CTextFeed& feed, const char* failure);
    void Upload(Ask& ask, const CMesDisp& first, const char* failure);
    // Moves the messages of other into into while into stays within limit bytes.
    static bool LinkLimited(CPackDisp& into, CPackDisp& other, int limit);
    // A repeat of a packet handled before (the peer lost the acknowledgement, or someone
    // replays what it caught): acknowledged again, but in the packet log only as the repeat
    // filter lets it, with the number left out since. True when it was written.
    bool LogRepeat(const CPackDisp& pack);
    bool SendSocket(const CPackDisp& pack, bool log);

    std::mutex m_SocketMutex;
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueCond;
    int m_LastIdentInp = 0;
    bool m_HoldReply = false;
    int m_Kind;
    BasePoolThread* m_Pool;
    std::string m_ProcName = "CSendDisp::PutProc";
    BasePoolThread::ThreadProc m_Proc = &CSendDisp::PutProc;
    void* m_ProcArg;
    std::atomic<BasePoolThread::Thread*> m_Handle{nullptr};
    std::mutex m_CtxMutex;
    ListAsk m_ListAsk;
    DBGUID m_Guid;
    std::atomic<bool> m_Started{false};
    CReplyForSend m_Reply;
    int m_LastIdentOut = 0;
    CIdeaCtx m_Ctx;
    DBString m_Login;
    DBString m_Text;
    DBString m_Password;
    std::atomic<CDispClock*> m_Clock;
    CDispWind m_Wind;
    CInputDrops m_Repeats;  // the repeat filter of repeated packets (receiving thread)
    std::mutex m_GapMutex;
    CIdentGaps m_Gaps;      // idents the peer skipped, under m_GapMutex
    CReplyForSend::Clock m_Steady;
    mutable std::mutex m_SteadyLock;
    std::atomic<bool> m_HasSteady{false};
    // What the owed acknowledgement answers (receiving thread): any packet, and one that
    // was handled or written to the packet log.
    bool m_OwedAny = false;
    bool m_OwedLogged = false;
};
