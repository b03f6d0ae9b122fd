#pragma once
// One V7 link: the outbound queue to one peer (a lift unit or another program instance),
// the send procedure that feeds it into the send window, and the list of the peer's
// idents still to be acknowledged. Every packet is coded for the channel and sent through
// the socket of the receiver the link belongs to.
//
// Abstract: a program derives its link class, supplies the receiver, the reaction to a
// lost link and the reporting of failures, and sets identifier, key, addresses and flags
// before Start.

#include "base/LinkSink.h"
#include "base/PoolThread.h"
#include "v7/ChallengeV7.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/PackV7.h"
#include "v7/WindV7.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <list>
#include <mutex>
#include <string>
#include <vector>

class CReceivV7;

class CSendV7 : public std::list<CPackV7>, public CLinkSinkRef
{
public:
    static constexpr int s_MaxQueue = 1000;
    static constexpr int s_DatagramSize = 1024;

    // Peer idents to acknowledge: at most 10, each remembered for 60 s so that a repeated
    // packet is acknowledged again but handled once.
    class CReplyForSend
    {
    public:
        static constexpr int s_Max = 10;
        static constexpr int s_Keep = 60;

        virtual ~CReplyForSend() = default;
        // True for a new ident, false for a repeat (which is marked to be acknowledged again).
        bool Add(int ident);
        // Puts the first ident not yet acknowledged into the packet.
        void AddReplyToPack(CPackV7& pack);
        bool ExistNoSendReply();
        void Clear();
        int Count();

    private:
        struct Entry
        {
            unsigned char ident;
            bool sent;
            time_t arrival;
        };
        std::mutex m_Mutex;
        std::list<Entry> m_List;
    };

    explicit CSendV7(BasePoolThread* pool);
    CSendV7(const CSendV7&) = delete;
    CSendV7& operator=(const CSendV7&) = delete;
    virtual ~CSendV7();

    // Forwards a packet meant for another node; false: not forwarded.
    virtual bool Retransmission(CReceivV7* receiver, CPackV7& pack, const in6_addr& from, int port);
    // Whether the link carries the peer's packets to this node (a relay's unit link, for a
    // tool that proved itself to the relay): what the peer sends it may ask for the link's
    // challenge (see V7LinkStep). The base carries for nobody.
    virtual bool Carries(const CIdentV7& node);
    virtual void IsNoLink() = 0;
    virtual CReceivV7* GetReceiv() = 0;
    virtual void MngReply(int replyIdent);
    virtual bool Put(CPackV7& pack);
    virtual bool Send();

    void Start();
    void StopOnly();
    void Stop();
    bool SendMes(const CMes& mes);
    bool SendSocket(CPackV7& pack);
    // A packet of another node, sent on as it is, outside the window (a relay carries a
    // tool's packets so). The window never sees it, so the link watches it instead: when
    // it wants the peer's acknowledgement and nothing is taken from the peer for the
    // horizon in which the window gives a packet up, the peer counts as lost, as the
    // window would count it (IsNoLink), and the link asks where its peer was proven.
    bool SendCarried(CPackV7& pack);
    // The watch of the carried packets; called by the window's clock.
    void WatchCarried();
    bool SendSocketTranzit(CPackV7& pack, const unsigned char* key16);
    // 1 to 127 and round again, passing over the idents a recent challenge holds.
    int NextIdent();
    bool MngIdentInp(unsigned char ident) { return m_Reply.Add(ident); }
    // The window has given the peer up and the peer has not proven since that it is there
    // (CReceivV7 decides). The loss is told (IsNoLink) only once the probes of the places the
    // peer was proven at, which go out when the link gives it up, have had their time.
    bool IsLost() const { return m_Lost; }
    // A link given up and taken back (its unit proven where it sends, or at a new place) says
    // so once (IsLinkBack) where it had told the loss; one taken back before that tells
    // nothing at all.
    void SetLost(bool lost);
    // The unit given up is heard again: nothing by default (a window that showed the loss
    // takes it back). Called on the receiver's thread.
    virtual void IsLinkBack() {}
    // How long a given-up link waits before it tells its loss: a challenge's life, the time
    // each probe of a proven place has to be answered (a neighbour that relayed the unit's
    // datagrams stopped, and the unit answers at its own place within a moment).
    static constexpr time_t s_TellLossAfter = CChallengeV7::s_Life;
    // The rule: whether a link given up at `lostAt` (monotonic seconds) tells its loss at
    // `now`; `told`: this loss has been told already.
    static bool TellLoss(bool lost, bool told, time_t lostAt, time_t now);
    // The window's clock: tells a loss that is due (IsNoLink), once.
    void TellLossDue();
    // The loss of the link given up now has been told.
    bool LossTold() const { return m_LossTold; }
    // Whoever relies on the link found its peer silent by a watch of its own (a keypad's
    // subscription went unanswered): the link asks each place its peer was proven at now,
    // and ProbesOut says whether those probes are still to have their time.
    void ProbePlacesNow();
    // The link's probes of its proven places are out and have not had their time (a given-up
    // link's whose loss is not told yet, or those ProbePlacesNow sent): a loss waits for them.
    bool ProbesOut();
    // The proof the link asks of its peer before it follows it elsewhere or takes it back.
    CChallengeV7& Challenge() { return m_Challenge; }
    // Sends the challenge's packets to the address and port (a cloud link: to the cloud
    // server), outside the window; no acknowledgement owed rides on them. A failed send is
    // a line of the log, never a report that may be shown: the address is only claimed.
    // False when nothing could be sent.
    bool SendChallenge(const in6_addr& to, int port, const CChallengeV7::Idents& idents);
    // Whom the challenge's packets come from: the program's own identifier; a relay's link
    // to a tool, the unit the relay stands for (the tool acknowledges only its unit's packets).
    virtual CIdentV7 ChallengeSource(const CReceivV7& receiver);
    // `log`: whether the acknowledgement goes to the packet log (one answering a copy goes
    // there only as the receiver's repeat filter lets the copy's line through).
    void SendReply(bool log = true);
    void ClearReplyForSend() { m_Reply.Clear(); }

    static bool PutProc(void* send);

    int QueueCount();
    bool IsRunning() const { return m_Running; }
    CWindV7& Wind() { return m_Wind; }
    // Packets that could not be coded for the channel (nothing was sent).
    int CodFailures() const { return m_CodFail; }

    // The unit's address and port, as the receiver last saw them. Once the link runs, the
    // receiver changes them while senders read them: both go through these, under the
    // link's send lock.
    void SetAddrLU(const in6_addr& addr, int port);
    void GetAddrLU(in6_addr& addr, int& port);
    // Whether a datagram from this address and port is the peer's: the cloud server's on a
    // cloud link, else the unit's as last seen.
    bool IsPeerAddress(const in6_addr& from, int port);
    // Whether a datagram from there may be the peer's, for a receiver that looks at nothing
    // else: the cloud server's address and port on a cloud link, the unit's address on any
    // port where the address was fixed (m_FixIP), else any address and port of either
    // family (a unit that moved is followed once it proves it is there; the receiver
    // decides).
    bool MayBePeer(const in6_addr& from, int port);
    // Where the peer was proven to be, the latest first; the address the link was started
    // with always among them. A given-up link challenges each of them (the peer may have
    // been there all along, behind a relay that went away).
    static constexpr int s_Proven = 4;
    struct Place
    {
        in6_addr addr;
        int port;
    };
    std::vector<Place> ProvenPlaces();
    bool IsProvenPlace(const in6_addr& addr, int port);
    void NoteProven(const in6_addr& addr, int port);
    // A datagram of the peer was taken (CReceivV7): the link is not silent.
    void Heard();
    // Whether nothing was taken from the peer for the horizon in which the window gives a
    // packet up (its sends times its resend interval): a peer that only pushes, whose
    // pushes stopped, is not answering there.
    bool IsSilent();
    // A given-up link asks each place its peer was proven at whether it is there; a silent
    // one that moved asks where it sends, and each earlier place only once it stays silent
    // there past the window's horizon though asked; each place at most once per
    // s_ProbeEvery seconds. Called by the window's clock and after each send of the link,
    // never under the window's lock.
    void ProbeProven();
    // The link's own key likewise (the receiver takes a program instance's key from its
    // datagrams).
    void SetKey(const CKeySys& key);
    CKeySys Key();

    // Set by the derived class before Start (the receiver may later change the address).
    std::atomic<time_t> m_LastChangIP{0};
    in6_addr m_AddrLU{};
    int m_PortLU = 0;
    in6_addr m_AddrCloud{};
    int m_PortCloud = 0;
    CIdentV7 m_Ident;
    CKeySys m_Key;
    int m_MaxSend = 5;
    int m_TimeRepeat = 2000;
    bool m_FixIP = false;
    bool m_Disable = false;
    bool m_Cloud = false;

protected:
    BasePoolThread* m_Pool;
    std::string m_ProcName = "CSendV7::PutProc";
    BasePoolThread::ThreadProc m_Proc = &CSendV7::PutProc;
    void* m_ProcArg;
    std::atomic<BasePoolThread::Thread*> m_Handle{nullptr};
    std::mutex m_SendMutex;
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueCond;
    std::atomic<bool> m_Running{false};
    CReplyForSend m_Reply;
    CWindV7 m_Wind;
    std::atomic<int> m_CodFail{0};
    std::atomic<bool> m_Lost{false};
    // When the link last gave its peer up, and whether that loss has been told.
    std::atomic<time_t> m_LostAt{0};
    std::atomic<bool> m_LossTold{false};
    std::atomic<time_t> m_ProbedNowAt{0};  // the last ProbePlacesNow; 0: none
    // The window gave the peer up (or the carried packets' watch did): the loss is noted, its
    // probes go out at the next tick, and it is told when due (TellLossDue).
    void GiveUp();
    std::atomic<time_t> m_Heard{0};
    std::atomic<time_t> m_SilentAfter{10};
    // When the oldest carried packet that wants an acknowledgement went with nothing of
    // the peer's taken since; 0: none.
    std::atomic<time_t> m_CarriedSince{0};
    // Also gives the window its idents (NextIdent), passing over those a challenge holds.
    CChallengeV7 m_Challenge;

private:
    bool SendSocket(CPackV7& pack, bool log);
    // After every datagram sent: to the sink's packet log, as a packet of this link's node.
    void LogSent(const in6_addr& to, int port, const CPackV7& pack);
    static constexpr int s_ProbeEvery = 2 * CChallengeV7::s_Life;
    Place m_Started{};            // under m_SendMutex, as the proven places
    std::vector<Place> m_Proven;  // the latest first, without the start's
    struct Probe
    {
        Place place;
        time_t at;
    };
    std::vector<Probe> m_Probed;  // under m_ProbeMutex
    time_t m_HereAsked = 0;       // when a silent link last asked where it sends; under m_ProbeMutex
    std::mutex m_ProbeMutex;
    // Challenges the place unasked, at most once per s_ProbeEvery; under m_ProbeMutex.
    bool AskPlace(const Place& p, time_t now);
    // Codes a packet with the link's channel; 0 when it cannot be coded whole.
    int Code(CPackV7& pack, const unsigned char* key16, unsigned char* out, const in6_addr*& to, int& port);
};
