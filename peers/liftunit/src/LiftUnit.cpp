/*
 * Plays the unit's side of the protocol with two threads that share the model, the subscriptions
 * and the queue of unacknowledged packets under m_Mutex. The receive thread takes datagrams, or
 * frames gathered by FeedSerial, to HandleDatagram, which decodes and checks them before
 * HandlePacket picks the action. Replies, reports and voice go through SendOwnLocked, which
 * addresses and numbers a packet, and then TransmitLocked, which codes and sends it. The tick
 * thread resends, reports periodically and ends a restart. Methods named Locked, as well as
 * LogLine, Acknowledge and HandlePacket, expect the caller to hold m_Mutex, which is not
 * recursive, so they must not call the public methods that take it.
 */
#include "LiftUnit.h"
#include "LoopbackUdp.h"
#include "PtyMaster.h"

#include <algorithm>

#include "base/Utils.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Shortest record of each sub-message type the unit reports.
int MinLen(int type)
{
    // The lengths include the length byte and the type byte, so type 0 with 16 has 14 bytes of
    // fields. The default of 2 is a record with no fields.
    switch (type)
    {
    case 0: return 16;
    case 1: return 17;
    case 2: return 7;
    case 3: return 7;
    case 4: return 42;
    case 5: return 18;
    case 6: return 8;
    case 11: return 26;
    default: return 2;
    }
}

std::string Hex(const unsigned char* p, int n)
{
    // Each byte becomes a space and two digits, three characters that fill b together with the
    // terminating zero.
    std::string s;
    char b[4];
    for (int i = 0; i < n; ++i)
    {
        std::snprintf(b, sizeof b, " %02X", p[i]);
        s += b;
    }
    return s;
}

}  // namespace

CLiftUnit::CLiftUnit(const CLiftUnitOptions& opt) : m_Opt(opt)
{
    // The model keeps only the fields; BuildSub puts the two leading bytes back. Each of these
    // types starts as zeros at its shortest length, so a state request can be answered before a
    // test sets anything.
    for (int t : {0, 1, 2, 3, 4, 5, 6, 11})
        m_Model[t] = std::vector<unsigned char>(static_cast<size_t>(MinLen(t) - 2), 0);
}

CLiftUnit::~CLiftUnit()
{
    // The threads must be joined before their std::thread members are destroyed, or the process
    // would terminate. After an earlier Stop this call does nothing.
    Stop();
}

std::vector<unsigned char> CLiftUnit::BuildSub(int type, const std::vector<unsigned char>& fields)
{
    // The length byte counts itself and the type, so 253 field bytes give 255, the most it can
    // hold; further fields are dropped. With 14 field bytes b[0] is 16.
    const size_t n = std::min<size_t>(fields.size(), 253);
    std::vector<unsigned char> b(n + 2);
    b[0] = static_cast<unsigned char>(n + 2);
    b[1] = static_cast<unsigned char>(type);
    for (size_t i = 0; i < n; ++i)
        b[2 + i] = fields[i];
    return b;
}

// Key for outgoing packets only. HandleDatagram picks its key by itself, so with the wrong-key
// switch on the unit still understands what it receives while its own packets are coded with a key
// that differs in every byte.
CKeySys CLiftUnit::CodingKey() const
{
    CKeySys k = m_Opt.key;
    if (k.IsEmpty())
        k.SetDefault();
    if (m_WrongKey)
    {
        unsigned char b[16];
        std::memcpy(b, k.Data(), 16);
        for (auto& x : b)
            x ^= 0xA5;
        k.Set(b);
    }
    return k;
}

// Needs m_Mutex once the threads run, because m_Retired is shared with the receive thread; Start
// may call it without the lock since no thread exists yet. Port 0 lets the system choose, and the
// port really bound ends up in m_BoundPort.
void CLiftUnit::OpenUdp(int port)
{
    int s6 = -1, s4 = -1, bound = 0;
    if (std::memcmp(&m_Opt.bindAddr, &in6addr_loopback, sizeof(in6_addr)) == 0)
    {
        // On the loopback the unit answers on 127.0.0.1 as well as on ::1.
        const peerudp::Pair p = peerudp::BindPair(port, "liftunit");
        s6 = p.fd6;
        s4 = p.fd4;
        bound = p.port;
    }
    else
        s6 = peerudp::Bind(m_Opt.bindAddr, port, bound, "liftunit");
    // The receive thread may be waiting on the old sockets: it closes them itself once it
    // has moved to the new ones (a number closed under it could be reused meanwhile).
    for (int old : {m_Fd.exchange(s6), m_Fd4.exchange(s4)})
        if (old >= 0)
            m_Retired.push_back(old);
    m_BoundPort = bound;
}

void CLiftUnit::OpenPty()
{
    m_Fd = liftunit::OpenPtyMaster(m_PtyName, "liftunit");
}

// The descriptors, m_Running and m_NextReport are set before the threads are created, because both
// loops read them from their first pass and leave at once while m_Running is false.
void CLiftUnit::Start()
{
    if (m_Opt.pty)
        OpenPty();
    else
        OpenUdp(m_Opt.port);
    m_Running = true;
    m_NextReport = Clock::now() + std::chrono::milliseconds(m_Opt.reportMs);
    m_RecvThread = std::thread([this] { RecvLoop(); });
    m_TickThread = std::thread([this] { TickLoop(); });
}

void CLiftUnit::Stop()
{
    // The exchange lets one caller do the shutdown; a second call, or one without a Start, returns
    // here.
    if (!m_Running.exchange(false))
        return;
    // Wakes the tick thread early; if the wake-up is missed, its 50 ms wait ends anyway, as does
    // the poll of the receive thread. m_Mutex must not be held here, since the tick thread needs
    // it to come out of its wait.
    m_Cond.notify_all();
    if (m_RecvThread.joinable())
        m_RecvThread.join();
    if (m_TickThread.joinable())
        m_TickThread.join();
    // Either thread may send or receive on these descriptors, so they are closed only after both
    // joins.
    for (int fd : {m_Fd.exchange(-1), m_Fd4.exchange(-1)})
        if (fd >= 0)
            ::close(fd);
    CloseRetired();
}

void CLiftUnit::CloseRetired()
{
    // The list is swapped out under the lock and closed outside it, so senders don't wait for the
    // system calls.
    std::vector<int> retired;
    {
        std::lock_guard lk(m_Mutex);
        retired.swap(m_Retired);
    }
    for (int fd : retired)
        ::close(fd);
}

// Lets the unit speak first. Over UDP the next datagram that decodes and is addressed to the unit
// replaces all three values.
void CLiftUnit::SetProgram(const in6_addr& addr, int port, const CIdentV7& ident)
{
    std::lock_guard lk(m_Mutex);
    m_ProgAddr = addr;
    m_ProgPort = port;
    m_Prog = ident;
}

// Changes only the destination written in the packet header; the datagram still goes to the
// address and port of the current program.
void CLiftUnit::SetDestination(const CIdentV7& dst)
{
    std::lock_guard lk(m_Mutex);
    m_Dst = dst;
}

int CLiftUnit::ChangePort()
{
    std::lock_guard lk(m_Mutex);
    OpenUdp(0);
    return m_BoundPort;
}

void CLiftUnit::LogLine(const std::string& line)
{
    // Takes no lock itself: callers already hold m_Mutex, and locking it again would deadlock.
    m_Log.push_back(line);
}

std::vector<std::string> CLiftUnit::Log()
{
    std::lock_guard lk(m_Mutex);
    return m_Log;
}

CLiftUnit::Stats CLiftUnit::GetStats()
{
    std::lock_guard lk(m_Mutex);
    return m_Stats;
}

bool CLiftUnit::WaitStats(const std::function<bool(const Stats&)>& pred, int ms)
{
    // pred runs with m_Mutex held, so it must look only at the statistics passed to it and not
    // call GetStats or other locking methods. HandleDatagram does the waking; resends and periodic
    // reports don't notify by themselves, so they are noticed at the next wake-up or at the
    // timeout, when pred is tested a last time.
    std::unique_lock lk(m_Mutex);
    return m_Cond.wait_for(lk, std::chrono::milliseconds(ms), [&] { return pred(m_Stats); });
}

std::vector<CLiftUnit::Subscription> CLiftUnit::Subscriptions()
{
    std::lock_guard lk(m_Mutex);
    return m_Subs;
}

int CLiftUnit::Unacked()
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(m_Own.size());
}

int CLiftUnit::ProgramPort()
{
    std::lock_guard lk(m_Mutex);
    return m_ProgPort;
}

std::vector<unsigned char> CLiftUnit::SubMessage(int type)
{
    std::lock_guard lk(m_Mutex);
    return m_Model[type];
}

void CLiftUnit::SetSubMessage(int type, const std::vector<unsigned char>& fields)
{
    std::lock_guard lk(m_Mutex);
    // Setting the same bytes again sends nothing, so a caller may refresh the model freely.
    if (m_Model[type] == fields)
        return;
    m_Model[type] = fields;
    for (auto& s : m_Subs)
        for (int t : s.types)
            if (t == type)
            {
                // The report carries the whole set of the subscription, not just the changed type.
                // The break stops a type listed twice from causing two reports.
                ReportLocked(s.subscriber, s.types);
                break;
            }
}

void CLiftUnit::SetBusAnswer(const CMes& request, const CMes& answer)
{
    std::lock_guard lk(m_Mutex);
    // The key is the exact byte string of the request, so a message differing in one byte has no
    // answer, and setting the same request again replaces the earlier answer.
    m_BusTable[std::vector<unsigned char>(request.m_Mes, request.m_Mes + request.m_Len)] = answer;
}

bool CLiftUnit::TransmitLocked(CPackV7& pack) { return TransmitLocked(pack, ProgramLocked()); }

void CLiftUnit::SetProgramLocked(const Peer& p)
{
    m_ProgAddr = p.addr;
    m_ProgPort = p.port;
    m_Prog = p.ident;
}

void CLiftUnit::ForgetLocked(int node)
{
    {
        // Here the IAP mutex is taken while m_Mutex is held. Code that holds the IAP mutex must
        // therefore not wait for m_Mutex, or the two could deadlock.
        std::lock_guard lk(m_Iap.m_Iap.m_Mutex);
        m_Iap.m_Iap.Forget(static_cast<std::uintptr_t>(node));
    }
    // Only the node is compared, so packets for any device of that node go. Without this, TickLoop
    // would keep resending to a program that has left.
    m_Own.remove_if([&](const Own& o) { return o.to.ident.GetNode() == node; });
    m_Later.remove_if([&](const Later& l) { return l.to.ident.GetNode() == node; });
    m_Subs.erase(std::remove_if(m_Subs.begin(), m_Subs.end(),
                                [&](const Subscription& s) { return s.subscriber.GetNode() == node; }),
                 m_Subs.end());
}

bool CLiftUnit::TransmitLocked(CPackV7& pack, const Peer& to)
{
    // Silence counts as success, so callers behave as usual and a tracked packet stays queued for
    // later.
    if (m_Silent || m_Restarting)
        return true;
    const int fd = m_Opt.pty ? m_Fd.load() : SocketFor(to.addr);
    if (fd < 0)
        return false;
    // The three spare bytes in front hold the serial header, so the coded packet lies at out + 3
    // for both transports and a pseudo-terminal frame goes out in one write.
    unsigned char out[1024 + 3];
    CKeySys key = CodingKey();
    int n = pack.ChanCod(out + 3, 1024, key.Data());
    // Coding adds three bytes; any other result means the packet was not coded and must not be
    // sent.
    if (n != pack.Len() + 3)
    {
        LogLine("cannot code a packet of " + std::to_string(pack.Len()) + " bytes");
        return false;
    }
    if (m_Opt.pty)
    {
        // A 13-byte packet is coded to 16 bytes and framed as FF 00 10 followed by those 16;
        // FeedSerial expects the same layout.
        out[0] = 0xFF;
        out[1] = static_cast<unsigned char>(n >> 8);
        out[2] = static_cast<unsigned char>(n & 0xFF);
        return ::write(fd, out, static_cast<size_t>(n + 3)) == n + 3;
    }
    // Port 0 means that no program is known yet.
    if (to.port == 0)
        return false;
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = to.addr;
    sa.sin6_port = htons(static_cast<uint16_t>(to.port));
    return ::sendto(fd, out + 3, static_cast<size_t>(n), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa),
                    sizeof sa) == n;
}

// Works on its own copy of the packet: the source node becomes the unit's while the device given
// by the caller stays, and a destination set by SetDestination wins over the current program. An
// acknowledgement still owed rides along, and ackIdent is then cleared to tell the caller that
// none needs sending separately.
bool CLiftUnit::SendOwnLocked(CPackV7 pack, int& ackIdent)
{
    CIdentV7 dst = m_Dst.GetNode() != 0 ? m_Dst : m_Prog;
    pack.SetID(CIdentV7(m_Opt.node, pack.Src().GetDev()), dst);
    if (ackIdent != 0 && !m_NoAck && !m_Opt.pty)
    {
        pack.AddRepl(static_cast<unsigned char>(ackIdent));
        ++m_Stats.acks;
        ackIdent = 0;
    }
    if (pack.IsInIdent() && !m_Opt.pty)
    {
        // Runs 1 to 127 and then back to 1: 126 % 127 + 1 is 127, and 127 % 127 + 1 is 1. It never
        // gives 0, which HandlePacket reads as no ident.
        m_CurIdent = m_CurIdent % 127 + 1;
        pack.SetIdent(m_CurIdent);
        Own o;
        o.pack = pack;
        o.sends = 1;
        o.next = Clock::now() + std::chrono::milliseconds(m_Opt.resendMs);
        // The target is stored with the packet, because another program may be the current one
        // when TickLoop resends. Queueing comes before the first transmission, so a failed send is
        // tried again too.
        o.to = ProgramLocked();
        m_Own.push_back(o);
    }
    return TransmitLocked(pack);
}

void CLiftUnit::Acknowledge(int& ackIdent)
{
    // A packet of its own that carries nothing but the acknowledgement: the 13-byte header
    // of an empty data packet (class 4, type 0), so it is coded and checked like any other.
    CPackV7 ack(Ident(), m_Prog);
    SendOwnLocked(ack, ackIdent);
}

std::vector<unsigned char> CLiftUnit::ChainLocked(const std::vector<int>& types, size_t most) const
{
    std::vector<unsigned char> chain;
    for (int t : types)
    {
        auto it = m_Model.find(t);
        if (it == m_Model.end())
            continue;
        auto sub = BuildSub(t, it->second);
        // Records are never cut: the first that doesn't fit ends the chain, even if a later,
        // shorter one would fit. Types missing from the model are skipped without a trace in the
        // answer.
        if (chain.size() + sub.size() > most)
            break;
        chain.insert(chain.end(), sub.begin(), sub.end());
    }
    return chain;
}

void CLiftUnit::ReportLocked(const CIdentV7& to, const std::vector<int>& types)
{
    const std::vector<unsigned char> chain = ChainLocked(types, CPackV7::s_MaxDataPayload - 13);
    CPackV7 rep;
    rep.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, chain.data(),
               static_cast<int>(chain.size()));
    // m_Dst is borrowed to put the subscriber in the header, since SendOwnLocked reads it from
    // there, and is restored afterwards. A destination set for a test is left in force.
    CIdentV7 saved = m_Dst;
    if (to.GetNode() != 0 && m_Dst.GetNode() == 0)
        m_Dst = to;
    int none = 0;
    SendOwnLocked(rep, none);
    m_Dst = saved;
    ++m_Stats.reports;
}

bool CLiftUnit::SendReport(const std::vector<int>& types)
{
    std::lock_guard lk(m_Mutex);
    ReportLocked(CIdentV7(), types);
    return true;
}

bool CLiftUnit::SendVoice(const unsigned char* voice96)
{
    // Voice from the unit: four intercom frames of 24 bytes, class 7 type 1, no marker.
    CPackV7 p;
    if (!p.SetVoice(CPackV7::typMes, voice96, 96))
        return false;
    std::lock_guard lk(m_Mutex);
    int none = 0;
    return SendOwnLocked(p, none);
}

bool CLiftUnit::SendCloseLink()
{
    unsigned char who[4];
    Ident().GetValue(who);
    CPackV7 p;
    p.SetLink(CPackV7::typCloseLink, who, 4);
    std::lock_guard lk(m_Mutex);
    int none = 0;
    return SendOwnLocked(p, none);
}

bool CLiftUnit::SendPacket(CPackV7 pack)
{
    std::lock_guard lk(m_Mutex);
    int none = 0;
    return SendOwnLocked(pack, none);
}

// Bypasses coding, numbering and resending, and does not look at the silent or restarting state,
// so the bytes go out even while the unit is otherwise quiet.
bool CLiftUnit::SendRaw(const std::vector<unsigned char>& bytes)
{
    std::lock_guard lk(m_Mutex);
    const int fd = SocketFor(m_ProgAddr);
    if (fd < 0 || m_ProgPort == 0)
        return false;
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = m_ProgAddr;
    sa.sin6_port = htons(static_cast<uint16_t>(m_ProgPort));
    return ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa) ==
           static_cast<ssize_t>(bytes.size());
}

int CLiftUnit::SocketFor(const in6_addr& to) const
{
    // Read once, so the test and the returned value agree even if a port change swaps the
    // descriptor in between.
    const int fd4 = m_Fd4;
    return peerudp::IsV4Mapped(to) && fd4 >= 0 ? fd4 : m_Fd.load();
}

void CLiftUnit::RecvLoop()
{
    unsigned char buf[2048];
    while (m_Running)
    {
        // At this point the thread uses no descriptor from the last pass and loads the current
        // ones just below, so the replaced sockets can be closed. The 50 ms poll limits how long
        // they stay open.
        CloseRetired();
        pollfd p[2] = {{m_Fd, POLLIN, 0}, {m_Fd4, POLLIN, 0}};
        const nfds_t count = p[1].fd >= 0 ? 2 : 1;
        if (p[0].fd < 0 || ::poll(p, count, 50) <= 0)
            continue;
        for (nfds_t i = 0; i < count; ++i)
        {
            if (!(p[i].revents & POLLIN))
            {
                // A pseudo-terminal with no one on the other end can report a hang-up at once on
                // every poll; the pause keeps the loop from spinning. The failed read below pauses
                // for the same reason.
                if (p[i].revents & (POLLHUP | POLLERR))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            if (m_Opt.pty)
            {
                ssize_t n = ::read(p[i].fd, buf, sizeof buf);
                if (n > 0)
                    FeedSerial(buf, static_cast<int>(n));
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            sockaddr_in6 from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(p[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            HandleDatagram(buf, static_cast<int>(n), from.sin6_addr, ntohs(from.sin6_port));
        }
    }
}

// A frame may be spread over several reads, so the bytes gather in m_Frame between calls. Only the
// receive thread touches it, hence no lock.
void CLiftUnit::FeedSerial(const unsigned char* b, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // Outside a frame, bytes are skipped until the 0xFF mark, which is how the reader finds
        // its place again after noise.
        if (m_Frame.empty() && b[i] != 0xFF)
            continue;
        m_Frame.push_back(b[i]);
        if (m_Frame.size() < 3)
            continue;
        // Length bytes 01 2C give 300, so the frame is complete at 303 bytes. A length above 1024
        // drops the three bytes held, and the search for a mark goes on with the next byte.
        int len = (m_Frame[1] << 8) | m_Frame[2];
        if (len > 1024)
        {
            m_Frame.clear();
            continue;
        }
        if (static_cast<int>(m_Frame.size()) == 3 + len)
        {
            HandleDatagram(m_Frame.data() + 3, len, in6addr_any, 0);
            m_Frame.clear();
        }
    }
}

void CLiftUnit::HandleDatagram(const unsigned char* data, int n, const in6_addr& from, int port)
{
    CPackV7 p;
    // Held until the packet is fully handled, so the current program can't change between a
    // request and its answer.
    std::lock_guard lk(m_Mutex);
    CKeySys key = m_Opt.key;
    if (key.IsEmpty())
        key.SetDefault();
    ++m_Stats.received;
    if (m_Silent || m_Restarting)
        return;
    if (!p.ChanDecod(data, n, key.Data()))
    {
        ++m_Stats.undecoded;
        LogLine("undecodable datagram of " + std::to_string(n) + " bytes from" + IPv6PortToStr(from, port));
        m_Cond.notify_all();
        return;
    }
    // On the serial line programs address the unit as node 0.
    if (p.Dst() != Ident() && !(m_Opt.pty && p.Dst().GetNode() == 0))
    {
        ++m_Stats.misaddressed;
        LogLine("packet for " + p.Dst().GetString().ToStr() + " dropped:" + Hex(p.Data(), p.Len()));
        m_Cond.notify_all();
        return;
    }
    if (!m_Opt.pty)
    {
        // Set only after the packet has decoded and proved to be for this unit, so a stray
        // datagram can't divert the replies. It must precede HandlePacket, whose answers go to the
        // current program.
        m_ProgAddr = from;
        m_ProgPort = port;
    }
    m_Prog = p.Src().GetNodeIdent();
    HandlePacket(p);
    m_Cond.notify_all();
}

bool CLiftUnit::SeenBeforeLocked(const CPackV7& p, int& ackIdent)
{
    auto now = Clock::now();
    for (auto it = m_Seen.begin(); it != m_Seen.end();)
        it = now - it->second > std::chrono::seconds(60) ? m_Seen.erase(it) : std::next(it);
    // The node sits above the low eight bits that hold the ident, so equal idents of two programs
    // stay apart: node 2 with ident 5 gives 517.
    const long long key = (static_cast<long long>(p.Src().GetNode()) << 8) | p.Ident();
    auto seen = m_Seen.find(key);
    ackIdent = p.Ident();
    if (seen != m_Seen.end())
    {
        // The repeat renews the time, so a packet that keeps coming is not taken for new after 60
        // seconds. It is acknowledged again because the first acknowledgement may have been lost.
        seen->second = now;
        ++m_Stats.repeats;
        Acknowledge(ackIdent);
        return true;
    }
    m_Seen[key] = now;
    // Like the protocol's reply list, a unit knows only the last ten idents of a sender:
    // idents come round again after 255 packets, well within a minute of programming.
    auto mine = [&](const auto& e) { return (e.first >> 8) == p.Src().GetNode(); };
    while (std::count_if(m_Seen.begin(), m_Seen.end(), mine) > 10)
    {
        auto oldest = m_Seen.end();
        for (auto it = m_Seen.begin(); it != m_Seen.end(); ++it)
            if (mine(*it) && (oldest == m_Seen.end() || it->second < oldest->second))
                oldest = it;
        // More than ten entries match, so one has been found. The packet just added carries the
        // newest time and stays.
        m_Seen.erase(oldest);
    }
    return false;
}

void CLiftUnit::AnswerStateLocked(const CPackV7& p, int& ackIdent)
{
    ++m_Stats.stateAsks;
    std::vector<int> types;
    // The types asked for are single bytes from index 14 on: a packet of 17 bytes asks for three.
    // No more than 32 are taken.
    for (int i = 14; i < p.Len() && types.size() < 32; ++i)
        types.push_back(p.Data()[i]);
    const std::vector<unsigned char> chain = ChainLocked(types, 900);
    CPackV7 rep;
    rep.SetAsk(CPackV7::typState, CPackV7::askState, CPackV7::dirFromLU, chain.data(),
               static_cast<int>(chain.size()));
    SendOwnLocked(rep, ackIdent);
}

void CLiftUnit::TakeSubscriptionsLocked(const CPackV7& p)
{
    const int count = p.Len() > 14 ? p.Data()[14] : 0;
    std::vector<Subscription> subs;
    // Byte 14 gives the count and records of 28 bytes follow from byte 15. A record is read only
    // if it lies wholly in the packet: with 71 bytes two are read, even if the count says three.
    for (int i = 0; i < count && 15 + 28 * (i + 1) <= p.Len(); ++i)
    {
        const unsigned char* r = p.Data() + 15 + 28 * i;
        if (r[0] != 0xFF || r[1] != 0xFF)
        {
            LogLine("subscription record without its mark refused");
            continue;
        }
        Subscription s;
        s.subscriber = p.Src().GetNodeIdent();
        s.p1 = r[2];
        s.p2 = r[3];
        s.p3 = r[4];
        // r[11] counts the 0x80 byte and the types after it, so 4 means three types at r[13] to
        // r[15]. The limit of 16 makes r[27], the last byte of the record, the furthest one read.
        // A record of another form is kept without types, and its reports are then empty.
        int n = std::min<int>(r[11], 16);
        if (r[9] == 4 && r[10] == 10 && n >= 1 && r[12] == 0x80)
            for (int k = 1; k < n; ++k)
                s.types.push_back(r[12 + k]);
        subs.push_back(s);
    }
    std::erase_if(m_Subs, [&](const Subscription& s) { return s.subscriber == p.Src(); });
    m_Subs.insert(m_Subs.end(), subs.begin(), subs.end());
}

void CLiftUnit::AnswerBusMesLocked(const CPackV7& p, int& ackIdent)
{
    ++m_Stats.busIn;
    CMes m;
    if (!p.GetMes(m))
    {
        LogLine("bus message packet with a wrong length refused:" + Hex(p.Data(), p.Len()));
        return;
    }
    if (m.m_Typ == CMes::mesGgs)
    {
        m_Ggs = m[0] != 0;
        ++(m_Ggs ? m_Stats.ggsOn : m_Stats.ggsOff);
    }
    // An intercom message is looked up here as well after switching the state. Without an entry
    // nothing is sent, and HandlePacket acknowledges the packet alone.
    auto it = m_BusTable.find(std::vector<unsigned char>(m.m_Mes, m.m_Mes + m.m_Len));
    if (it != m_BusTable.end())
    {
        CPackV7 ans(it->second);
        SendOwnLocked(ans, ackIdent);
    }
}

void CLiftUnit::HandlePacket(const CPackV7& p)
{
    // Done before the repeat check and the early returns, so a repeated packet or a bare
    // acknowledgement also settles the unit's own packet and stops its resending.
    if (p.Repl() != 0)
        for (auto it = m_Own.begin(); it != m_Own.end(); ++it)
            if (it->pack.Ident() == p.Repl())
            {
                m_Own.erase(it);
                break;
            }
    if (p.IsCloseLink())
    {
        ++m_Stats.closed;
        // A close returns before the ident is recorded, so it is not acknowledged.
        ForgetLocked(p.Src().GetNode());
        LogLine("link closed by " + p.Src().GetString().ToStr());
        return;
    }
    int ackIdent = 0;
    // ackIdent stays 0 for an untracked packet; for a new tracked one it holds the ident owed
    // until some answer carries it.
    if (p.IsInIdent() && p.Ident() != 0 && SeenBeforeLocked(p, ackIdent))
        return;
    // Answering a bare acknowledgement with another could set both sides acknowledging without
    // end.
    if (p.Class() == CPackV7::classData && p.Type() == 0)
        return;  // an acknowledgement and nothing else
    ++m_Stats.handled;

    // A packet taken by the extension skips the unit's own rules through the empty branch but
    // still reaches the acknowledgement at the end.
    if (HandleExtLocked(p, ackIdent))
    {
    }
    else if (p.Class() == CPackV7::classVoice && p.Type() == CPackV7::typMes)
    {
        // The direction byte: 0x5F the dispatcher speaks; 80 a monitor that listens.
        if (p.Len() == 110 && (p.Data()[109] == CPackV7::s_VoiceToLU || p.Data()[109] == s_VoiceListen))
        {
            ++m_Stats.voiceIn;
            m_Stats.voiceListen += p.Data()[109] == s_VoiceListen;
            m_Stats.voiceDev = p.Dst().GetDev();
        }
        else
            LogLine("voice packet of " + std::to_string(p.Len()) + " bytes refused");
    }
    else if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typState && p.Ask() == 0 && p.Dir() == 1)
        AnswerStateLocked(p, ackIdent);
    else if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typSubscr && p.Ask() == 1)
        TakeSubscriptionsLocked(p);
    else if (p.IsRestart())
    {
        ++m_Stats.restarts;
        // Must come before m_Restarting is set, since TransmitLocked sends nothing from then on.
        // The queues are emptied so that nothing from before the restart is sent after it.
        Acknowledge(ackIdent);
        m_Own.clear();
        m_Later.clear();
        m_Restarting = true;
        m_SilentUntil = Clock::now() + std::chrono::milliseconds(m_Opt.restartMs);
    }
    else if (p.IsOnOffGGS() && p.Type() == CPackV7::typAskCmd)
    {
        m_Ggs = p.Ask() == CPackV7::askGgsOn;
        ++(m_Ggs ? m_Stats.ggsOn : m_Stats.ggsOff);
    }
    else if (p.Class() == CPackV7::classData && p.Type() == CPackV7::typMes)
        AnswerBusMesLocked(p, ackIdent);
    else if (!HandleMemoryLocked(p, ackIdent) && !HandleIapLocked(p, ackIdent))
        LogLine("packet of class " + std::to_string(p.Class()) + " type " + std::to_string(p.Type()) +
                " not understood:" + Hex(p.Data(), p.Len()));

    // Reached with an ident still owed when no answer carried it, also for a packet that was not
    // understood; otherwise the program would go on repeating it.
    if (ackIdent != 0 && !m_NoAck && !m_Opt.pty)
    {
        Acknowledge(ackIdent);
    }
}

void CLiftUnit::TickLoop()
{
    std::unique_lock lk(m_Mutex);
    while (m_Running)
    {
        // The lock is free only during this wait. Waking early does no harm, as each step below
        // checks its own due time.
        m_Cond.wait_for(lk, std::chrono::milliseconds(50));
        if (!m_Running)
            break;
        auto now = Clock::now();
        if (m_Restarting && now >= m_SilentUntil)
        {
            m_Restarting = false;
            // A key written into the memory image since the last restart takes effect with
            // this one, as on a real unit: from now on the unit codes and decodes with it.
            const std::vector<CUnitMemory::Write> writes = m_Memory.Writes();
            bool keyWritten = false;
            // The key fills bytes 1035 to 1050, and a single write must cover them all: offset
            // 1024 with 32 bytes ends at 1056 and counts, offset 1035 with 8 bytes does not.
            // Starting at m_WritesAtRestart leaves out writes already judged at an earlier
            // restart.
            for (std::size_t i = m_WritesAtRestart; i < writes.size(); ++i)
                keyWritten |= writes[i].offset <= 1035 && writes[i].offset + writes[i].count >= 1051;
            m_WritesAtRestart = writes.size();
            const std::vector<unsigned char> image = m_Memory.Image();
            if (keyWritten && image.size() >= 1051)
                m_Opt.key.Set(image.data() + 1035);
            if (m_Opt.newPortOnRestart && !m_Opt.pty)
                OpenUdp(0);
            LogLine("back after restart on port " + std::to_string(m_BoundPort));
            // Follows the key and port changes, so the report is coded with the new key and leaves
            // from the new port. m_Restarting is already false, or TransmitLocked would drop it.
            if (m_ProgPort != 0)
                ReportLocked(CIdentV7(), {0, 1, 2});
        }
        // Resends wait during silence without using up their attempts; those overdue go out on the
        // first pass afterwards.
        if (m_Silent || m_Restarting)
            continue;
        SendLaterLocked(now);
        TickExtLocked();
        for (auto it = m_Own.begin(); it != m_Own.end();)
        {
            if (it->next > now)
            {
                ++it;
                continue;
            }
            // The first transmission counts. With 5 sends and 2000 ms a packet goes out at about
            // 0, 2, 4, 6 and 8 seconds and is given up at 10.
            if (it->sends >= m_Opt.maxSend)
            {
                LogLine("packet " + std::to_string(it->pack.Ident()) + " given up");
                it = m_Own.erase(it);
                continue;
            }
            // The ident stays the same, so the receiver can recognise the repeat, and the packet
            // is coded again with the key now in force.
            TransmitLocked(it->pack, it->to);
            ++it->sends;
            ++m_Stats.resends;
            it->next = now + std::chrono::milliseconds(m_Opt.resendMs);
            ++it;
        }
        if (!m_Subs.empty() && now >= m_NextReport)
        {
            for (auto& s : std::vector<Subscription>(m_Subs))
                ReportLocked(s.subscriber, s.types);
            // Counted from now rather than from the missed time, so a long silence is followed by
            // one round of reports and not a burst.
            m_NextReport = now + std::chrono::milliseconds(m_Opt.reportMs);
        }
    }
}
