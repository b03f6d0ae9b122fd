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
// Links follow their peer to a new address or port, but only on a packet that is news to
// the link (CSendV7::IsNewPack): a copy of a packet already taken, sent again from another
// address or port or however long after, is dropped unhandled and leaves the link where it
// is; and a link whose window gave the peer up is brought back by such a packet, or by the
// peer's acknowledgement of a packet the link has in flight (CSendV7::AcknowledgesInFlight):
// a quiet peer repeats its packets byte for byte once their idents have gone round.

#include "base/InputDrops.h"
#include "base/PoolThread.h"
#include "base/UdpEndpoint.h"
#include "text/DBString.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"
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
    virtual void LogPut(const CSendV7* link, const in6_addr& from, int port, const unsigned char* packet,
                        int length);
    virtual void BadPut(const wchar_t* text, bool flag) = 0;
    void BadPutErr(const wchar_t* text, int error) override = 0;
    virtual void BadPutMes(const wchar_t* text, const unsigned char* data, int length, bool flag) = 0;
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

    // What was dropped, by kind; the notice latch of the peers' faults; the repeat filter of
    // the packet log's lines of refused and repeated packets.
    CInputDrops& Drops() { return m_Drops; }
    CFaultNotice& Notice() { return m_Notice; }
    CInputDrops& LoggedRefusals() { return m_Logged; }

    // Binds and starts the receive procedure; throws ErrorXML (system error as code).
    void Start();
    // 0 or the system error number (reported).
    int Bind(DBString& scratch);
    void Stop();
    // One datagram; the all-zero address sends nothing and returns n; -1 on failure.
    int Send(const unsigned char* data, int n, const in6_addr& to, int port);
    // Returns once no received datagram is being handled. A link leaves the receiver in
    // two steps: its owner takes it out of what GetSend finds, then calls this before it
    // stops and destroys the link, so that no receive step still holds it. May be called
    // from the receive procedure itself (from HandlingData, say).
    void WaitHandling();

    static bool WinSockProc(void* receiver);

    time_t LastCloudTime() const { return m_LastCloud; }

    // Set before Start, with m_BindAddr and m_Port.
    CIdentV7 m_Ident;
    CKeySys m_Key;

protected:
    // One received datagram (tests feed datagrams through it as the procedure does).
    void Handle(const unsigned char* data, int n, const in6_addr& from, int port);
    bool ReceiveOne(unsigned char* buf);
    // A refused datagram: counted, and a line through BadPut when the filter lets it.
    void Drop(CInputDrops::typDrop kind, const in6_addr& from, int port, const DBString& text, int reason = 0);
    // A fault of a peer the person may be told of: the report once as a notice for a peer
    // (see above), else Log. The notice is the text alone, through BadPut: the bytes of a
    // datagram (`data` non-null), which anyone may have forged, reach the log only, through
    // BadPutMes without the show flag.
    void Fault(int reason, CInputDrops::typDrop kind, const in6_addr& from, int port, const DBString& text,
               const unsigned char* data = nullptr, int length = 0);
    // A refused datagram's line through the repeat filter, never shown; with `data`,
    // through BadPutMes with the bytes.
    void Log(int reason, CInputDrops::typDrop kind, const in6_addr& from, const DBString& text,
             const unsigned char* data = nullptr, int length = 0);

    std::atomic<time_t> m_LastCloud{0};

private:
    // Held by the receive step from the lookup of the sender's link to its last use.
    std::recursive_mutex m_HandleMutex;
    void GoodSender(const in6_addr& from, int port);
    CInputDrops m_Drops;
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
    // A packet refused after decoding, or one handled before: in the packet log only as the
    // repeat filter lets it, one line per reason and host and interval, so that a flood of
    // them (replays with a peer's address) cannot turn the log over. With a text, how many
    // were left out since goes to BadPut with the next line.
    // True when the line was written.
    bool LogRefused(const CSendV7* link, const CPackV7& pack, const in6_addr& from, int port, int reason,
                    const wchar_t* what = nullptr);
    CInputDrops m_Logged;
    // The reason the filter of the packet log knows repeated packets by (not a text id).
    static constexpr int s_RepeatReason = 1;
    // And copies of taken packets from another address or port.
    static constexpr int s_CopyReason = 2;
};
