#pragma once
// The UDP socket of a program's V7 side. Its receive procedure decodes each datagram,
// finds the link of the source node, checks key and address, follows address changes of
// units, passes acknowledgements to the link's window and hands every new packet to the
// program. Every link of the program sends through Send().
//
// Abstract: a program derives its receiver, keeps its links, decides about unknown peers
// and reports failures.
//
// Every datagram is checked sender first (AcceptSender), then size, then content. What is
// refused is dropped and counted (Drops()); a line about it reaches BadPut, never with the
// show flag, only through the repeat filter. A report a program may show (show flag set)
// is asked only for a fault of a known peer (IsPeer), once until a good packet from a
// peer came in between or the kind of fault changed (Notice()); every other time the
// same report is a filtered line without the flag. So no datagram, whoever sends it, can
// make a program show one box per datagram. Nor is any box ever shown with a datagram's
// bytes: those reach the log only.
//
// Where a link sends, and whether a given-up link is back, is decided for every datagram
// of a link's peer in one place (V7LinkStep, over facts gathered here): a datagram from
// another address or port never moves a link by itself, nor does anything bring a given-up
// link back but the peer's acknowledgement, from there, of a challenge sent there
// (CChallengeV7). Any address of either family may be the peer's once proven, unless the
// link's address is fixed. A flood of such datagrams costs at most CChallengeV7::s_Live
// challenges per link at a time, one a second of each kind of sender, and per sender one
// every few seconds, longer for each it failed; what is not taken is counted and logged
// through the repeat filter, never shown.

#include "base/InputDrops.h"
#include "base/PoolThread.h"
#include "base/UdpEndpoint.h"
#include "text/DBString.h"
#include "v7/ChallengeV7.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"
#include "v7/LinkRuleV7.h"
#include "v7/PackV7.h"

#include <netinet/in.h>

#include <atomic>
#include <ctime>
#include <mutex>

class CSendV7;

class CReceivV7 : public CUdpEndpoint
{
public:
    static constexpr int s_BufSize = 1024;
    static constexpr int s_CloudNode = 9999997;
    static constexpr int s_ChangIPDamping = 2;  // seconds

    explicit CReceivV7(BasePoolThread* pool);
    CReceivV7(const CReceivV7&) = delete;
    CReceivV7& operator=(const CReceivV7&) = delete;
    ~CReceivV7() override;

    virtual CSendV7* NewSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key,
                               const CReceivV7* self);
    virtual bool UnknownSender(const CIdentV7& src, const in6_addr& from, int port, const CKeySys& key);
    virtual void HandlingData(const CPackV7& pack, const CSendV7* link) = 0;
    virtual CSendV7* GetSend(const CIdentV7& node) = 0;
    virtual void IsChangIP(const CSendV7* link);
    virtual bool ConnReset(const wchar_t* text, int error);
    virtual bool ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud);
    virtual DBString NameApp();
    // Whether a datagram of this sender is looked at at all; false drops it unread (a
    // local relay takes loopback senders only).
    virtual bool AcceptSender(const in6_addr& from, int port);
    // Whether a sender is the program's own peer, whose faults may be shown to the person.
    // The base: one of the last s_GoodSenders senders whose packets reached the program.
    virtual bool IsPeer(const in6_addr& from, int port);
    static constexpr int s_GoodSenders = 16;
    // Whether a packet to `dst` is meant for the program, so that its acknowledgements may
    // prove its sender: the program's own identifier; a relay that stands for a unit also
    // takes the unit's. A packet to a node the link carries for (CSendV7::Carries) may ask
    // for a challenge, but its acknowledgement proves nothing.
    virtual bool ForProgram(const CIdentV7& dst) const { return dst == m_Ident; }

    // The notice latch of the peers' faults; the repeat filter of the packet log's lines of
    // refused and repeated packets (what was dropped: Drops()).
    CFaultNotice& Notice() { return m_Notice; }
    CInputDrops& LoggedRefusals() { return m_Logged; }

    // Binds and starts the receive procedure; throws ErrorXML (system error as code).
    void Start();
    // 0 or the system error number (reported).
    int Bind(DBString& scratch);
    // Stops the receive procedure; what was dropped and not told yet is told then.
    void Stop();
    // One datagram; the all-zero address sends nothing and returns n; -1 on failure.
    int Send(const unsigned char* data, int n, const in6_addr& to, int port);
    // The same to an address only claimed by a datagram (a challenge): a failure is a
    // line of the log through the repeat filter, never a report that may be shown.
    int SendQuiet(const unsigned char* data, int n, const in6_addr& to, int port);
    static bool WinSockProc(void* receiver);

    time_t LastCloudTime() const { return m_LastCloud; }

    // Set before Start, with m_BindAddr and m_Port.
    CIdentV7 m_Ident;
    CKeySys m_Key;

protected:
    // One received datagram (tests feed datagrams through it as the procedure does).
    void Handle(const unsigned char* data, int n, const in6_addr& from, int port);
    bool ReceiveOne(unsigned char* buf);
    // A fault of a peer the person may be told of (the unit's key or way does not match
    // the link's): the report once as a notice for a peer (see above), else a line through
    // the repeat filter (Drop). The notice is the text alone, through BadPutNotice; the bytes of
    // a datagram, which anyone may have forged, reach the log only.
    void Fault(int reason, CInputDrops::typDrop kind, const in6_addr& from, int port, const DBString& text);
    // The lines of refused datagrams: BadPut, or BadPutMes with the bytes, never a notice.
    void DropPut(const wchar_t* text, const unsigned char* data, int length) override;

    std::atomic<time_t> m_LastCloud{0};

private:
    void GoodSender(const in6_addr& from, int port);
    CFaultNotice m_Notice;
    std::mutex m_GoodMutex;
    struct Sender
    {
        in6_addr addr;
        int port;
    };
    Sender m_Good[s_GoodSenders]{};
    int m_GoodCount = 0;
    int m_GoodNext = 0;
    void ReportSendError(int error, int length, const in6_addr& to, int port) override;
    void ReportUnknown(const CPackV7& pack, const CIdentV7& src, const in6_addr& from, int port,
                       const CKeySys& key);
    // The steps of Handle: the packet decoded (with the key and way that decoded it); the
    // link of its source, made for it or none (reported); whether the link looks at it at
    // all (disabled, own identifier, the wrong way or key); the facts the rule of the
    // link's step takes; and what each step does.
    bool Decode(const unsigned char* data, int n, const in6_addr& from, int port, CPackV7& pack, CKeySys& key,
                bool& viaCloud);
    CSendV7* LinkFor(const CPackV7& pack, const in6_addr& from, int port, const CKeySys& key, bool viaCloud);
    bool Admitted(CSendV7& link, const CPackV7& pack, const CKeySys& key, bool viaCloud, const in6_addr& from,
                  int port);
    CV7LinkFacts Facts(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port, time_t now);
    void Act(typV7Step step, CSendV7& link, CPackV7& pack, const CKeySys& key, const in6_addr& from, int port,
             time_t now);
    // The kind of challenge a datagram of the link's peer from there would be (see CChallengeV7).
    static CChallengeV7::typKind KindOf(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port);
    void Take(CSendV7& link, CPackV7& pack, const CKeySys& key, const in6_addr& from, int port);
    void Move(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port, time_t now);
    void Challenge(CSendV7& link, const CPackV7& pack, const CKeySys& key, const in6_addr& from, int port,
                   time_t now);
    // A datagram of a link's peer not taken: counted, its line and its packet through the
    // repeat filters.
    void NotTaken(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port, int reason,
                  const DBString& text);
    // A packet refused after decoding, or one handled before: in the packet log only as the
    // repeat filter lets it, one line per reason and host and interval, so that a flood of
    // them (replays with a peer's address) cannot turn the log over. With a text, how many
    // were left out since goes to BadPut with the next line.
    // True when the line was written.
    bool LogRefused(const CSendV7* link, const CPackV7& pack, const in6_addr& from, int port, int reason,
                    const wchar_t* what = nullptr);
    // A datagram taken (or refused with a line) to the sink's packet log, as a packet of the
    // link's node when it has a link.
    void LogTaken(const CSendV7* link, const in6_addr& from, int port, const CPackV7& pack);
    CInputDrops m_Logged;
    // The reason the filter of the packet log knows repeated packets by (not a text id).
    static constexpr int s_RepeatReason = 1;
    // Reasons of datagrams of a link's peer not taken by the link's step (not text ids).
    static constexpr int s_ChallengeReason = 2;  // its sender is challenged
    static constexpr int s_ProvingReason = 3;    // the proof is not whole, or none may be asked now
    static constexpr int s_WrongReason = 4;      // a wrong acknowledgement
    static constexpr int s_CloudReason = 5;      // from anywhere but the cloud server
    static constexpr int s_SendReason = 6;       // a challenge could not be sent

    // When each of the last senders challenged was challenged: a sender is challenged at
    // most once per CChallengeV7::s_Life seconds, whichever link it names (a forged source
    // gets its victim no more than that).
    static constexpr int s_Challenged = 256;
    struct ChallengedSender
    {
        in6_addr addr;
        int port;
        time_t at;
    };
    ChallengedSender m_Challenged[s_Challenged]{};
    bool MayChallenge(const in6_addr& addr, int port, time_t now) const;
    void NoteChallenged(const in6_addr& addr, int port, time_t now);
};
