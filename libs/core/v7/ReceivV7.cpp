/*
 * Receives V7 datagrams, decodes them and decides what the sender's link does with each. The
 * receive loop passes a datagram from ReceiveOne to Handle, which decodes it, finds or makes the
 * link, checks route and key, gathers facts and lets Act carry out the step that V7LinkStep picks
 * from them. A link moves to a new address, or comes back after being lost, only once the device
 * has acknowledged there what a challenge sent to it. Refusals go through repeat filters, so a
 * flood of bad datagrams does not become a flood of log lines.
 */
#include "v7/ReceivV7.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"
#include "text/StringTable.h"
#include "v7/ClockV7.h"
#include "v7/SendV7.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

CReceivV7::CReceivV7(BasePoolThread* pool)
    : CUdpEndpoint(pool, "CReceivV7", "CReceivV7::WinSockProc", &CReceivV7::WinSockProc, this)
{
}

CReceivV7::~CReceivV7() = default;

// Null means that no link is made; LinkFor then treats the sender as unknown.
CSendV7* CReceivV7::NewSender(const CIdentV7&, const in6_addr&, int, const CKeySys&, const CReceivV7*)
{
    return nullptr;
}

// The answer tells ReportUnknown whether to go on: true writes the refusal with the packet's
// bytes, false ends it without that line.
bool CReceivV7::UnknownSender(const CIdentV7&, const in6_addr&, int, const CKeySys&)
{
    return true;
}

void CReceivV7::LogTaken(const CSendV7* link, const in6_addr& from, int port, const CPackV7& pack)
{
    // The length takes in the two check bytes, which lie behind Len() in the packet's buffer.
    Sink().LogPutOf(ILinkSink::recReceived, link != nullptr ? &link->m_Ident : nullptr, from, port, pack.Data(),
                    pack.Len() + 2);
}

void CReceivV7::IsChangIP(const CSendV7*) {}

bool CReceivV7::ConnReset(const wchar_t* text, int error)
{
    DBString t = DBString(text) + _S_(41094);
    Sink().BadPutErr(t.c_str(), error);
    // ReceiveOne returns this value to the receive loop, so true keeps the receiver running after
    // a reset.
    return true;
}

// The second decoding that Decode tries when the receiver's own key does not fit. Answering false
// leaves m_Key as the only way in.
bool CReceivV7::ChanDecod(const unsigned char*, int, CPackV7&, CKeySys&, bool&)
{
    return false;
}

DBString CReceivV7::NameApp()
{
    return DBString(L"CReceivV7");
}

bool CReceivV7::AcceptSender(const in6_addr&, int)
{
    return true;
}

// Both address and port must match, so another port on a known host is not a peer. The lock is
// released before Fault goes on to the notice.
bool CReceivV7::IsPeer(const in6_addr& from, int port)
{
    std::lock_guard lk(m_GoodMutex);
    for (int i = 0; i < m_GoodCount; ++i)
        if (m_Good[i].port == port && isEqIPv6(m_Good[i].addr, from))
            return true;
    return false;
}

void CReceivV7::GoodSender(const in6_addr& from, int port)
{
    m_Notice.Good();
    KnowSender(from);
    std::lock_guard lk(m_GoodMutex);
    // A sender already listed is not moved up. The list is a ring: once full, the entry written
    // longest ago is replaced, even if that sender has been heard since.
    for (int i = 0; i < m_GoodCount; ++i)
        if (m_Good[i].port == port && isEqIPv6(m_Good[i].addr, from))
            return;
    m_Good[m_GoodNext] = Sender{from, port};
    m_GoodNext = (m_GoodNext + 1) % s_GoodSenders;
    if (m_GoodCount < s_GoodSenders)
        ++m_GoodCount;
}

void CReceivV7::Fault(int reason, CInputDrops::typDrop kind, const in6_addr& from, int port, const DBString& text)
{
    // The order of the two tests matters: a fault from a stranger stops at IsPeer and never
    // reaches m_Notice, so only senders whose packets were taken can bring up a notice. Whatever
    // m_Notice turns down becomes an ordinary drop.
    if (IsPeer(from, port) && m_Notice.Fault(reason))
    {
        Sink().BadPutNotice(text.c_str());
        return;
    }
    Drop(kind, from, text, reason);
}

void CReceivV7::DropPut(const wchar_t* text, const unsigned char* data, int length)
{
    if (data)
        Sink().BadPutMes(text, data, length);
    else
        Sink().BadPut(text);
}

int CReceivV7::Bind(DBString&)
{
    return BindSocket();
}

void CReceivV7::Start()
{
    StartEndpoint("CReceivV7::Bind()");
}

void CReceivV7::Stop()
{
    // Stopping comes first, so that drops counted while the endpoint winds down are still in the
    // final account.
    StopEndpoint();
    TellUntold(true);
}

int CReceivV7::Send(const unsigned char* data, int n, const in6_addr& to, int port)
{
    // A null address counts as sent in full: the caller gets n back and nothing goes out.
    if (isNulIPv6(to))
        return n;
    return SendDatagram(data, n, to, port);
}

namespace {
// Set while this thread sends to an address only claimed (SendQuiet): the failure is
// reported on the same thread, inside the send.
thread_local bool t_QuietSend = false;
}  // namespace

int CReceivV7::SendQuiet(const unsigned char* data, int n, const in6_addr& to, int port)
{
    // The flag belongs to this thread, so sends made by other threads at the same moment keep
    // their normal error reports. It has to be down again before the next ordinary send.
    t_QuietSend = true;
    const int r = Send(data, n, to, port);
    t_QuietSend = false;
    return r;
}

void CReceivV7::ReportSendError(int error, int, const in6_addr& to, int port)
{
    if (!t_QuietSend)
    {
        const DBString t = L"CReceivV7::Send sendto() to" + IPv6PortToUserStrW(to, port);
        Sink().BadPutSend(t.c_str(), error, to, port);
        return;
    }
    DBString t = L"CReceivV7::Send sendto() of a challenge to" + IPv6PortToUserStrW(to, port);
    t.AppendFormat(L"failed (error %d)", error);
    // A failed challenge goes through the repeat filter under the target's address, because that
    // address was only claimed by a datagram. An empty line means the filter held it back.
    const std::wstring line = m_Logged.DropLine(CInputDrops::dropRefused, IPv6ToUserStr(to), t, s_SendReason);
    if (!line.empty())
        Sink().BadPut(line.c_str());
}

// Reads one datagram and returns whether the loop is to go on. A dropped datagram returns true
// like a handled one; false comes from the end of receiving, or when ConnReset or Reopen answers
// so.
bool CReceivV7::ReceiveOne(unsigned char* buf)
{
    int n = 0;
    in6_addr addr{};
    int port = 0;
    bool truncated = false;
    int err = 0;
    switch (ReceiveDatagram(buf, s_BufSize, n, addr, port, truncated, err))
    {
    case typRecvEnd:
        return false;
    case typRecvAgain:
    case typRecvNone:
        return true;
    case typRecvReset:
    {
        DBString t = IPv6PortToUserStrW(addr, port) + L"- ";
        return ConnReset(t.c_str(), 104);
    }
    case typRecvError:
        Sink().BadPutErr(L"CReceivV7::WinSockProc recvfrom()", err);
        // After a receive error the result of Reopen decides whether the loop lives on.
        return Reopen();
    case typRecvData:
        break;
    }
    // Any datagram after a sender's quiet spell tells what that sender dropped untold.
    TellUntold(false);
    // Sender first, then size, then content: nobody outside can make the program report
    // (let alone show) anything per datagram.
    if (!AcceptSender(addr, port))
    {
        Drop(CInputDrops::dropForeign, addr,
             L"CReceivV7::WinSockProc: datagram from a sender not listened to, dropped:" +
                 IPv6PortToUserStrW(addr, port));
        return true;
    }
    if (truncated)
    {
        DBString t;
        t = L"CReceivV7::WinSockProc: datagram of " + CInputDrops::Bytes(n) + L" from";
        t += IPv6PortToUserStrW(addr, port) + L"longer than 1024 bytes, dropped";
        Drop(CInputDrops::dropLong, addr, t);
        return true;
    }
    if (n == 0)
    {
        Drop(CInputDrops::dropEmpty, addr,
             L"CReceivV7::WinSockProc: empty datagram dropped:" + IPv6PortToUserStrW(addr, port));
        return true;
    }
    Handle(buf, n, addr, port);
    return true;
}

bool CReceivV7::WinSockProc(void* receiver)
{
    auto* self = static_cast<CReceivV7*>(receiver);
    // One buffer serves every datagram, so Handle must be finished with the bytes, or have copied
    // them, before the next read.
    unsigned char buf[s_BufSize];
    while (self->m_Running)
    {
        if (!self->ReceiveOne(buf))
            break;
    }
    // Also cleared when ReceiveOne ended the loop, so the flag does not claim a running receiver
    // after its thread has left.
    self->m_Running = false;
    return true;
}

void CReceivV7::ReportUnknown(const CPackV7& pack, const CIdentV7& src, const in6_addr& from, int port,
                              const CKeySys& key)
{
    // The sender has no link of its own, so the packet is logged under the link to the program's
    // own ident, if there is one.
    if (CSendV7* own = GetSend(m_Ident))
        LogRefused(own, pack, from, port, 41095);
    // A packet from the cloud node is a sign of life, not a stranger: its time is noted and no
    // refusal line is written.
    if (src.GetNode() == s_CloudNode)
    {
        m_LastCloud = CV7Clock::Get().Time();
        return;
    }
    if (!UnknownSender(src, from, port, key))
        return;
    DBString t;
    t.Format(_S_(41095).c_str(), src.GetString().c_str(), IPv6ToUserStrW(from).c_str());
    for (int i = 0; i < pack.Len(); ++i)
        t.AppendFormat(L" %02X", pack.Data()[i]);
    Drop(CInputDrops::dropRefused, from, t, 41095);
}

// Writes a refused packet to the packet log if the repeat filter allows it, and returns whether it
// did; Take uses the answer to log or hide the matching acknowledgement. With what given, it also
// tells how many were held back.
bool CReceivV7::LogRefused(const CSendV7* link, const CPackV7& pack, const in6_addr& from, int port, int reason,
                           const wchar_t* what)
{
    std::uint64_t since = 0;
    if (!m_Logged.Drop(CInputDrops::dropRefused, IPv6ToUserStr(from), since, reason))
        return false;
    LogTaken(link, from, port, pack);
    if (what != nullptr && since > 1)
    {
        DBString t;
        // The count includes the packet just logged, hence the minus one: 5 reports 4 that were
        // not written.
        t.Format(L"CReceivV7: %llu %ls", static_cast<unsigned long long>(since - 1), what);
        t += IPv6PortToUserStrW(from, port) + L"not written to the packet log";
        Sink().BadPut(t.c_str());
    }
    return true;
}

void CReceivV7::Handle(const unsigned char* data, int n, const in6_addr& from, int port)
{
    // Asked here too, so that Handle keeps the rule itself whoever calls it.
    if (!AcceptSender(from, port))
    {
        Drop(CInputDrops::dropForeign, from,
             L"CReceivV7: datagram from a sender not listened to, dropped:" + IPv6PortToUserStrW(from, port));
        return;
    }
    // 13 header bytes and the 2-byte packet check make 15 the shortest possible packet.
    if (n < 15)
    {
        // As every other refused datagram: a line of the log through the repeat filter, with
        // its sender, its size and its bytes.
        DBString t;
        t = L"CReceivV7: datagram of " + CInputDrops::Bytes(n) + L" from";
        t += IPv6PortToUserStrW(from, port) + L"too short for a packet, dropped";
        Drop(CInputDrops::dropShort, from, t, 0, data, n);
        return;
    }
    CPackV7 pack;
    // A copy, since decoding may replace it with the key that fitted this sender.
    CKeySys key = m_Key;
    bool viaCloud = false;
    if (!Decode(data, n, from, port, pack, key, viaCloud))
        return;
    CSendV7* link = LinkFor(pack, from, port, key, viaCloud);
    if (!link || !Admitted(*link, pack, key, viaCloud, from, port))
        return;
    // One reading of the clock serves both the facts and the step, so that no time limit can run
    // out between judging and acting.
    const time_t now = CV7Clock::Get().Time();
    Act(V7LinkStep(Facts(*link, pack, from, port, now)), *link, pack, key, from, port, now);
}

// Tries the receiver's key first and the overridable way second. When the first fits, key and
// viaCloud are not written, so the caller must have set them to m_Key and false.
bool CReceivV7::Decode(const unsigned char* data, int n, const in6_addr& from, int port, CPackV7& pack,
                       CKeySys& key, bool& viaCloud)
{
    if (pack.ChanDecod(data, n, m_Key.Data()))
        return true;
    // Decoded into a separate packet, so nothing left by the failed first try gets into the
    // result.
    CPackV7 other;
    key = m_Key;
    viaCloud = false;
    if (ChanDecod(data, n, other, key, viaCloud))
    {
        pack = other;
        return true;
    }
    // Anyone can send bytes that do not decode, with any sender's address: a line of the
    // log, never a box.
    DBString t;
    t.Format(_S_(43308).c_str(), IPv6PortToUserStrW(from, port).c_str());
    Drop(CInputDrops::dropUndecodable, from, t, 43308, data, n);
    return false;
}

// Returns the sender's existing link or tries to make one; null means the packet has been reported
// as unknown and goes no further.
CSendV7* CReceivV7::LinkFor(const CPackV7& pack, const in6_addr& from, int port, const CKeySys& key, bool viaCloud)
{
    const CIdentV7 src = pack.Src();
    if (CSendV7* link = GetSend(src))
        return link;
    const int node = src.GetNode();
    CSendV7* link = nullptr;
    // A packet that closes a link never creates one.
    if (!pack.IsCloseLink())
    {
        if (node >= CIdentV7::s_ProgBase)
            link = NewSender(src, from, port, key, this);
        else if (node <= CIdentV7::s_MaxLU && !viaCloud && src.GetDev() == 0 && pack.Dst() == m_Ident &&
                 !(pack.Class() == CPackV7::classLink && pack.Type() == CPackV7::typLink5))
            link = NewSender(src, from, port, key, this);
    }
    if (!link)
        ReportUnknown(pack, src, from, port, key);
    return link;
}

// Checks that the packet may use this link at all, before any address is considered. The order is
// disabled link, the program's own ident, route, then key; the first failure decides the reason.
// False means the refusal has already been logged.
bool CReceivV7::Admitted(CSendV7& link, const CPackV7& pack, const CKeySys& key, bool viaCloud, const in6_addr& from,
                         int port)
{
    const DBString src = pack.Src().GetString();
    const DBString peer = IPv6PortToUserStrW(from, port);
    if (link.m_Disable)
    {
        DBString t = L"Pack from disable link Ident " + src + L" -" + peer;
        Drop(CInputDrops::dropRefused, from, CBaseLog::CnvMes(t.c_str(), pack.Data(), pack.Len()), 1);
        return false;
    }
    // A packet the link takes is logged as it comes; one it refuses only as the repeat
    // filter lets it.
    DBString t;
    if (link.m_Ident == m_Ident)
    {
        // The program's own packets sent back to it: whoever sent them, not a peer.
        LogRefused(&link, pack, from, port, 43307);
        t.Format(_S_(43307).c_str(), (src + L"->" + pack.Dst().GetString()).c_str(), peer.c_str());
        Drop(CInputDrops::dropRefused, from, t, 43307, pack.Data(), pack.Len());
        return false;
    }
    int refused = 0;
    // Route and link must agree: a cloud link takes packets through the cloud only, any other link
    // takes direct ones only.
    if (link.m_Cloud && !viaCloud)
        refused = 43300;
    else if (!link.m_Cloud && viaCloud)
        refused = 43301;
    else if (!link.m_Cloud && link.m_Ident.IsLU())
    {
        const CKeySys own = link.Key();
        // A unit link without a key of its own expects the receiver's key; one with a key expects
        // exactly that. The reason tells the two apart, 43471 and 43472.
        if (own.IsEmpty() ? key != m_Key : key != own)
            refused = own.IsEmpty() ? 43471 : 43472;
    }
    if (refused == 0)
        return true;
    LogRefused(&link, pack, from, port, refused);
    // The two route texts take the sender and its address, the two key texts the sender alone. The
    // arguments must match the format strings, so a new reason has to be put in the right branch.
    if (refused == 43300 || refused == 43301)
        t.Format(_S_(refused).c_str(), src.c_str(), peer.c_str());
    else
        t.Format(_S_(refused).c_str(), src.c_str());
    Fault(refused, CInputDrops::dropRefused, from, port, t);
    return false;
}

// Collects everything V7LinkStep needs, without taking the packet or moving the link. Own and
// carried destinations exclude each other, and a packet for neither leaves both false.
CV7LinkFacts CReceivV7::Facts(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port, time_t now)
{
    CV7LinkFacts f;
    in6_addr addr{};
    int linkPort = 0;
    link.GetAddrLU(addr, linkPort);
    f.toOwn = ForProgram(pack.Dst());
    f.toCarried = !f.toOwn && link.Carries(pack.Dst());
    f.fromLink = link.IsPeerAddress(from, port);
    // For a direct link the host alone is compared: with the link on port 4000, a packet from port
    // 4001 of the same host still counts as from its host. A cloud link has to match as fromLink
    // does.
    f.fromLinkHost = link.m_Cloud ? f.fromLink : isEqIPv6(from, addr);
    f.fixedAddress = link.m_FixIP;
    f.cloud = link.m_Cloud;
    f.lost = link.IsLost();
    f.closes = f.toOwn && pack.IsCloseLink();
    CChallengeV7& challenge = link.Challenge();
    const int repl = pack.Repl();
    // A carried node's acknowledgement is of that node's packets: none of the link's.
    if (f.toOwn)
        f.proof = challenge.Proof(from, port, repl, repl != 0 && link.Wind().IsInFlight(repl), now);
    f.challenged = challenge.WaitsFor(from, port, now);
    // Two limits at once: the link's challenge must be free for this kind of packet, and the
    // sender must not have been challenged lately by way of any link of this receiver.
    f.mayChallenge = challenge.Free(from, port, KindOf(link, pack, from, port), now) && MayChallenge(from, port, now);
    const time_t last = link.m_LastChangIP;
    // 0 means the link has not moved yet. With an interval of 10, a move at second 100 damps
    // further moves up to and including second 110.
    f.damped = last != 0 && now - last <= s_ChangIPDamping;
    return f;
}

// Carries out the chosen step. Only stepTake, stepMove and stepRevive let the packet through to
// Take; the others end in a refusal, and stepChallenge may first send a challenge.
void CReceivV7::Act(typV7Step step, CSendV7& link, CPackV7& pack, const CKeySys& key, const in6_addr& from, int port,
                    time_t now)
{
    const DBString src = pack.Src().GetString();
    const DBString peer = IPv6PortToUserStrW(from, port);
    in6_addr addr{};
    int linkPort = 0;
    link.GetAddrLU(addr, linkPort);
    const DBString linkIP = IPv6ToUserStrW(addr);
    const unsigned linkPortU = static_cast<unsigned>(linkPort);
    DBString t;
    // Of what may ask for a challenge, who sent these bytes first: the unit, not whoever
    // copies it (a copy comes after what it copies).
    if (step != stepTake && step != stepForeignDst && step != stepFixedHost && step != stepCloudOther)
        link.Challenge().Arrived(pack, from, port);
    switch (step)
    {
    case stepTake:
        Take(link, pack, key, from, port);
        return;
    case stepMove:
    case stepRevive:
    {
        // The acknowledgement is the challenge's only in a step that takes the proof.
        if (link.Challenge().Acknowledge(from, port, pack.Repl(), now) != CV7LinkFacts::proofWhole)
            return;
        const std::vector<CChallengeV7::Kept> kept = link.Challenge().Proven(from, port, now);
        // The link is moved or revived before any packet is taken, so that the acknowledgements
        // sent from Take find it in its new state.
        if (step == stepMove)
            Move(link, pack, from, port, now);
        else
        {
            link.SetLost(false);
            link.NoteProven(from, port);
            t.Format(L"CReceivV7: device %ls acknowledged from %ls what was sent to it now: linked again",
                     src.c_str(), peer.c_str());
            Sink().BadPut(t.c_str());
        }
        // The datagram that asked for the proof came first, and the unit may never send it
        // again; the answers before this one are the unit's too: taken now, each is
        // acknowledged now (the unit would send it again otherwise), and a copy of one that
        // comes later is a repeat.
        for (const CChallengeV7::Kept& k : kept)
        {
            // Take may rewrite the packet it gets, so it works on a copy. Each kept packet goes in
            // with the key it came with, and the current packet follows last.
            CPackV7 earlier = k.pack;
            Take(link, earlier, k.key, from, port);
        }
        Take(link, pack, key, from, port);
        return;
    }
    case stepChallenge:
        Challenge(link, pack, key, from, port, now);
        return;
    case stepProving:
        // A part of the proof has come in. The packet and its key go along with it; the packet is
        // not taken yet.
        if (ForProgram(pack.Dst()))
            link.Challenge().Acknowledge(from, port, pack.Repl(), now, &pack, &key);
        [[fallthrough]];
    case stepHold:
        // stepProving falls through to here, and for it the acknowledgement has already been
        // recorded; only a held packet is noted as wanted.
        if (step == stepHold)
            link.Challenge().Wanted(from, port, KindOf(link, pack, from, port), now);
        t.Format(L"CReceivV7: packet of device %ls from %ls not taken: the device is to acknowledge there what the "
                 L"link sent there first; it stays at %ls|%u",
                 src.c_str(), peer.c_str(), linkIP.c_str(), linkPortU);
        NotTaken(link, pack, from, port, s_ProvingReason, t);
        return;
    case stepWrong:
        // An acknowledgement of something never sent to that place counts against the challenge
        // there, and the link keeps its address.
        link.Challenge().Failed(from, port, now);
        t.Format(L"CReceivV7: device %ls at %ls acknowledges what was never sent there: not the device; it stays at "
                 L"%ls|%u",
                 src.c_str(), peer.c_str(), linkIP.c_str(), linkPortU);
        NotTaken(link, pack, from, port, s_WrongReason, t);
        return;
    case stepDamped:
        t.Format(_S_(43303).c_str(), src.c_str(), peer.c_str(), linkIP.c_str(), linkPortU);
        NotTaken(link, pack, from, port, 43303, t);
        return;
    case stepForeignDst:
        t.Format(_S_(43305).c_str(), src.c_str(), peer.c_str(), linkIP.c_str(), linkPortU,
                 pack.Dst().GetString().c_str());
        NotTaken(link, pack, from, port, 43305, t);
        return;
    case stepFixedHost:
        t.Format(_S_(43302).c_str(), src.c_str(), IPv6ToUserStrW(from).c_str());
        t += linkIP;
        NotTaken(link, pack, from, port, 43302, t);
        return;
    case stepCloudOther:
        t.Format(L"CReceivV7: packet of device %ls from %ls, whose link goes through the cloud service: not taken",
                 src.c_str(), peer.c_str());
        NotTaken(link, pack, from, port, s_CloudReason, t);
        return;
    }
}

// Whether the place has been proven before goes into the kind, so the challenge can tell a known
// place from a new one.
CChallengeV7::typKind CReceivV7::KindOf(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port)
{
    return link.Challenge().KindOf(pack, from, port, link.IsProvenPlace(from, port));
}

// Takes a packet the link has accepted: handles it if it is for this program, or else offers it
// for forwarding. Callers must have passed Admitted and the address step first, because neither is
// checked again here.
void CReceivV7::Take(CSendV7& link, CPackV7& pack, const CKeySys& key, const in6_addr& from, int port)
{
    // What the link took: a copy of it later is known as one, and the link has heard its peer.
    link.Challenge().Took(pack);
    link.Heard();
    if (pack.Src().GetNode() > 9999999)
        link.SetKey(key);
    if (pack.Dst() == m_Ident)
    {
        GoodSender(from, port);
        // The acknowledgement carried by the packet is settled before its content is handled, and
        // for repeats as well.
        link.MngReply(pack.Repl());
        // A packet handled before is acknowledged again, not handled again.
        if (pack.Ident() == 0 || link.MngIdentInp(static_cast<unsigned char>(pack.Ident())))
        {
            LogTaken(&link, from, port, pack);
            HandlingData(pack, &link);
            link.SendReply();
        }
        else
        {
            // The acknowledgement of a repeat reaches the packet log as the repeat does.
            const bool logged = LogRefused(&link, pack, from, port, s_RepeatReason, L"repeated packets of");
            // A repeat can mean that the first acknowledgement was lost; without another one the
            // sender would go on repeating.
            link.SendReply(logged);
        }
        return;
    }
    // A packet for another node: logged as it came once the link has taken it on (which may
    // rewrite it) or refused it; a refusal is a line of the log.
    const CPackV7 received = pack;
    if (link.Retransmission(this, pack, from, port))
    {
        LogTaken(&link, from, port, received);
        return;
    }
    LogRefused(&link, received, from, port, 43306);
    DBString t;
    t.Format(_S_(43306).c_str(), received.Src().GetString().c_str(), received.Dst().GetString().c_str(),
             IPv6ToUserStrW(from).c_str());
    Drop(CInputDrops::dropRefused, from, t, 43306, received.Data(), received.Len());
}

// Takes the link over to the address the device has just proven. The old address is read first
// because the report names it, and IsChangIP comes last so that it sees the link already moved.
void CReceivV7::Move(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port, time_t now)
{
    in6_addr addr{};
    int linkPort = 0;
    link.GetAddrLU(addr, linkPort);
    // Starts the damping interval that Facts tests.
    link.m_LastChangIP = now;
    // Every move is proven by the device, at most one per damping interval: each is told.
    DBString t;
    t.Format(_S_(43304).c_str(), pack.Src().GetString().c_str(), IPv6PortToUserStrW(from, port).c_str(),
             IPv6ToUserStrW(addr).c_str(), static_cast<unsigned>(linkPort));
    Sink().BadPut(t.c_str());
    link.SetAddrLU(from, port);
    link.NoteProven(from, port);
    link.SetLost(false);
    IsChangIP(&link);
}

// Asks the device to prove that it is at this address. The packet is not taken now, but it is
// handed to Begin with its key, so that Act can take it once the proof is whole.
void CReceivV7::Challenge(CSendV7& link, const CPackV7& pack, const CKeySys& key, const in6_addr& from, int port,
                          time_t now)
{
    in6_addr addr{};
    int linkPort = 0;
    link.GetAddrLU(addr, linkPort);
    const DBString src = pack.Src().GetString();
    const DBString peer = IPv6PortToUserStrW(from, port);
    DBString t;
    CChallengeV7::Idents idents{};
    // The idents in flight are passed in to keep the challenge's own idents apart from them;
    // otherwise an acknowledgement of an ordinary packet could pass for the proof.
    if (!link.Challenge().Begin(from, port, KindOf(link, pack, from, port), link.Wind().IdentsInFlight(), now, idents,
                                &pack, &key))
    {
        t.Format(L"CReceivV7: device %ls at %ls cannot be challenged now (no idents free); not taken", src.c_str(),
                 peer.c_str());
        NotTaken(link, pack, from, port, s_ProvingReason, t);
        return;
    }
    // Noted only after Begin has succeeded, so a challenge that could not start does not use up
    // the sender's turn.
    NoteChallenged(from, port, now);
    link.SendChallenge(from, port, idents);
    // Same address means a lost link that is to be revived; another address means a possible move,
    // and the text then also tells where the link stays.
    if (link.IsPeerAddress(from, port))
        t.Format(L"CReceivV7: device %ls, given up, is heard from %ls: asked to acknowledge what is sent to it now "
                 L"before it counts; not taken",
                 src.c_str(), peer.c_str());
    else
        t.Format(L"CReceivV7: device %ls is heard from %ls: asked to acknowledge there what is sent there before the "
                 L"link follows it; it stays at %ls|%u; not taken",
                 src.c_str(), peer.c_str(), IPv6ToUserStrW(addr).c_str(), static_cast<unsigned>(linkPort));
    NotTaken(link, pack, from, port, s_ChallengeReason, t);
}

// The packet and the explaining line pass separate calls of the filters, so one may be written
// while the other is held back.
void CReceivV7::NotTaken(CSendV7& link, const CPackV7& pack, const in6_addr& from, int port, int reason,
                         const DBString& text)
{
    LogRefused(&link, pack, from, port, reason);
    Drop(CInputDrops::dropRefused, from, text, reason);
}

// Allows a sender one challenge per s_Life, whichever link it names. If s_Life were 30, a
// challenge at second 100 would block until 129 and 130 would be free again. The limit lasts as
// long as the sender's entry does: NoteChallenged can overwrite it for another sender.
bool CReceivV7::MayChallenge(const in6_addr& addr, int port, time_t now) const
{
    for (const ChallengedSender& c : m_Challenged)
        if (c.port == port && isEqIPv6(c.addr, addr) && now - c.at < CChallengeV7::s_Life)
            return false;
    return true;
}

void CReceivV7::NoteChallenged(const in6_addr& addr, int port, time_t now)
{
    // The sender's own entry, or else the one challenged longest ago.
    ChallengedSender* slot = &m_Challenged[0];
    for (ChallengedSender& c : m_Challenged)
    {
        // A match ends the search, so a sender renews its own entry and does not push out
        // another's.
        if (c.port == port && isEqIPv6(c.addr, addr))
        {
            slot = &c;
            break;
        }
        if (c.at < slot->at)
            slot = &c;
    }
    *slot = ChallengedSender{addr, port, now};
}
