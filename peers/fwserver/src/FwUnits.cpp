/*
 * One thread receives datagrams from two loopback sockets and answers each with the key that
 * decoded it. Loop filters and hands over to Handle, which deals with silence, repeats and
 * acknowledgements and asks Answer for the content; SendTo encodes and sends. Where locks nest,
 * the order is the installation's mutex, then the device's, then m_Mutex, so the installation's
 * mutex must not be requested while m_Mutex is held.
 */
#include "FwUnits.h"

#include "bus/IapCodec.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace {

bool IsLoopback(const in6_addr& a)
{
    // An IPv4 peer appears as a mapped address whose byte 12 is the first IPv4 number, so all of
    // 127.x.x.x is accepted.
    return IN6_IS_ADDR_LOOPBACK(&a) || (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
}

constexpr int kWho = 0;
constexpr int kIap = 3;
constexpr int kTerms = 31;

}  // namespace

CFwUnits::CFwUnits(CFwInstall& install) : m_Install(install) {}

CFwUnits::~CFwUnits() { Stop(); }

void CFwUnits::Start()
{
    m_Fds = peerudp::BindPair(0, "unit port");
    // Asks for 4194304 bytes each way. The results are ignored, so a refusal leaves the socket
    // with its previous buffer size.
    int big = 4 << 20;
    for (int fd : {m_Fds.fd6, m_Fds.fd4}) {
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    }
    m_Port = m_Fds.port;
    // Must be set before the thread starts, or Loop could see false and end at once.
    m_Running = true;
    m_Thread = std::thread([this] { Loop(); });
}

// The thread is joined before the sockets are closed, so Loop cannot poll a descriptor that is
// closed or already reused. Setting them to -1 lets the destructor call this again after an
// explicit Stop.
void CFwUnits::Stop()
{
    m_Running = false;
    if (m_Thread.joinable())
        m_Thread.join();
    for (int* fd : {&m_Fds.fd6, &m_Fds.fd4})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void CFwUnits::StageSilent(int node, int dev, int writes, int seconds)
{
    {
        // The duration is stored before the device is armed, so the write that triggers the
        // silence finds it. Erasing the end time also lifts a silence already running.
        std::lock_guard lk(m_Mutex);
        m_SilentFor[{node, dev}] = seconds;
        m_SilentUntil.erase({node, dev});
    }
    std::lock_guard lk(m_Install.mutex);
    if (CIapDevice* iap = m_Install.FindV7(node, dev)) {
        std::lock_guard il(iap->m_Mutex);
        iap->m_SilentAfter = writes < 1 ? 1 : writes;
    }
}

bool CFwUnits::IsSilent(int node, int dev)
{
    std::lock_guard lk(m_Mutex);
    auto it = m_SilentUntil.find({node, dev});
    if (it == m_SilentUntil.end())
        return false;
    // A silence for good ends at time_point::max, which the clock does not reach; a timed one is
    // removed by the first query after it expires.
    if (std::chrono::steady_clock::now() < it->second)
        return true;
    m_SilentUntil.erase(it);
    return false;
}

void CFwUnits::LogLine(const std::string& line)
{
    std::lock_guard lk(m_Mutex);
    // Once 10000 lines are stored, later ones are dropped, so the log keeps the beginning of a
    // run.
    if (m_Log.size() < 10000)
        m_Log.push_back(line);
}

std::vector<std::string> CFwUnits::Log()
{
    std::lock_guard lk(m_Mutex);
    return m_Log;
}

void CFwUnits::Loop()
{
    unsigned char buf[2048];
    while (m_Running) {
        pollfd p[2] = {{m_Fds.fd6, POLLIN, 0}, {m_Fds.fd4, POLLIN, 0}};
        // The 50 ms limit bounds how long an idle loop takes to notice that Stop cleared
        // m_Running.
        if (::poll(p, 2, 50) <= 0)
            continue;
        for (const pollfd& q : p) {
            if (!(q.revents & POLLIN))
                continue;
            sockaddr_in6 from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(q.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            ++m_In;
            if (!IsLoopback(from.sin6_addr) || m_Silent)
                continue;
            Handle(buf, static_cast<int>(n), from.sin6_addr, ntohs(from.sin6_port));
        }
    }
}

void CFwUnits::SendTo(CPackV7& pack, const CKeySys& key, const in6_addr& to, int port)
{
    unsigned char out[1100];
    const int n = pack.ChanCod(out, sizeof out, key.Data());
    if (n <= 0)
        return;
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = to;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    if (::sendto(peerudp::For(m_Fds, to), out, static_cast<size_t>(n), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == n)
        ++m_Out;
}

void CFwUnits::Handle(const unsigned char* data, int n, const in6_addr& from, int port)
{
    // The key is found by trying every unit's.
    CPackV7 p;
    CKeySys key;
    bool decoded = false;
    {
        std::lock_guard lk(m_Install.mutex);
        for (const auto& u : m_Install.v7)
            if (p.ChanDecod(data, n, u.key.Data())) {
                // Copied because the replies are encoded after the installation's lock is
                // released.
                key = u.key;
                decoded = true;
                break;
            }
    }
    if (!decoded) {
        LogLine("undecodable datagram of " + std::to_string(n) + " bytes");
        return;
    }
    if (p.Class() == CPackV7::classLink || (p.Class() == CPackV7::classData && p.Type() == 0))
        return;  // a closed link or an acknowledgement
    if (IsSilent(p.Dst().GetNode(), p.Dst().GetDev()))
        return;
    // Ident 0 stands for an untracked packet, which is neither checked for repeats nor
    // acknowledged.
    const int ident = p.IsInIdent() ? p.Ident() : 0;
    const auto seen = std::make_tuple(p.Src().GetNode(), p.Src().GetDev(), p.Dst().GetNode(), p.Dst().GetDev(), ident);
    // The header's acknowledgement field may differ in a retransmission; what is asked may not.
    const std::vector<unsigned char> bytes(p.Data() + CPackV7::s_Header, p.Data() + p.Len());
    std::vector<CPackV7> answers;
    bool repeat = false;
    const auto now = std::chrono::steady_clock::now();
    if (ident != 0) {
        std::lock_guard lk(m_Mutex);
        for (auto it = m_Answered.begin(); it != m_Answered.end();)
            it = now - it->second.at > std::chrono::seconds(60) ? m_Answered.erase(it) : std::next(it);
        auto it = m_Answered.find(seen);
        // The same ident with other bytes is a new request: it is answered afresh and replaces the
        // stored entry. A true repeat gets the stored answers, so a resent fragment write is not
        // applied, or counted towards a staged silence, a second time.
        if (it != m_Answered.end() && it->second.request == bytes) {
            answers = it->second.answers;
            it->second.at = now;
            repeat = true;
        }
    }
    if (!repeat) {
        answers = Answer(p);
        if (ident != 0) {
            std::lock_guard lk(m_Mutex);
            if (m_Answered.size() > 100000)
                m_Answered.clear();
            m_Answered[seen] = Answered{bytes, answers, now};
        }
    }
    const CIdentV7 self(p.Dst().GetNode(), p.Dst().GetDev());
    // The write that silenced the device goes unanswered too.
    if (IsSilent(p.Dst().GetNode(), p.Dst().GetDev()))
        return;
    // A tracked request without an answer still gets a bare acknowledgement, including one that
    // Answer does not handle.
    if (answers.empty() && ident != 0) {
        CPackV7 ack;
        ack.SetID(self, p.Src());
        ack.AddRepl(static_cast<unsigned char>(ident));
        SendTo(ack, key, from, port);
        return;
    }
    for (size_t i = 0; i < answers.size(); ++i) {
        CPackV7 a = answers[i];
        a.SetID(self, p.Src());
        // Only the first packet carries the acknowledgement; any further answers go out without
        // it.
        if (i == 0 && ident != 0)
            a.AddRepl(static_cast<unsigned char>(ident));
        SendTo(a, key, from, port);
    }
}

// Returns an empty list for anything but an ask in direction 1 to a known device. It locks the
// installation itself, so the caller must not hold that mutex.
std::vector<CPackV7> CFwUnits::Answer(const CPackV7& p)
{
    std::vector<CPackV7> out;
    if (p.Class() != CPackV7::classData || p.Type() != CPackV7::typAskCmd || p.Dir() != 1)
        return out;
    std::lock_guard lk(m_Install.mutex);
    CFwV7Unit* unit = m_Install.FindUnit(p.Dst().GetNode());
    const int dev = p.Dst().GetDev();
    CIapDevice* iap = m_Install.FindV7(p.Dst().GetNode(), dev);
    if (unit == nullptr || iap == nullptr)
        return out;
    const CFwTerminal* term = nullptr;
    for (const auto& t : unit->terms)
        if (t.dev == dev)
            term = &t;
    // Skips the header and the one byte after it, so `n` is 0 for a request without parameters.
    const unsigned char* d = p.Data() + CPackV7::s_Header + 1;
    const int n = p.Len() - CPackV7::s_Header - 1;
    CPackV7 ans;
    switch (p.Ask()) {
    case kWho: {
        unsigned char who[17] = {};
        std::lock_guard il(iap->m_Mutex);
        who[0] = static_cast<unsigned char>(term != nullptr ? term->typeCode : 14);
        who[1] = static_cast<unsigned char>(term != nullptr ? term->kind : 1);
        who[10] = 1;
        // The version fills bytes 12 to 14: 1.5.0 is stored as 1, 5, 0.
        for (int i = 0; i < 3; ++i)
            who[12 + i] = static_cast<unsigned char>(iap->m_Version[i]);
        ans.SetAsk(CPackV7::typAskCmd, kWho, CPackV7::dirFromLU, who, sizeof who);
        out.push_back(ans);
        break;
    }
    case kTerms: {
        unsigned char table[257];
        table[0] = n > 0 ? d[0] : 3;
        std::memset(table + 1, 0xFF, 256);
        // Device t sits at index 1 + t, after the leading byte, so terminal 1 is table[2]. A
        // terminal that is asked itself returns a table of 0xFF only.
        if (dev == 0)
            for (const auto& t : unit->terms)
                table[1 + t.dev] = static_cast<unsigned char>(t.kind);
        ans.SetAsk(CPackV7::typAskCmd, kTerms, CPackV7::dirFromLU, table, sizeof table);
        out.push_back(ans);
        break;
    }
    case kIap: {
        if (n < 1)
            break;
        const int sub = d[0] & 0x7F;
        const int page = n > 1 ? d[1] : 0;
        CIapDevice::Answer a;
        std::lock_guard il(iap->m_Mutex);
        switch (sub) {
        case iap::iapParam: a = iap->Param(); break;
        case iap::iapDescr: a = iap->Descr(page); break;
        case iap::iapClear: a = iap->Clear(page); break;
        case iap::iapWrite:
            // A write carries sub-request, page and a two-byte offset, low byte first, before its
            // data: d[2] = 0x00 and d[3] = 0x02 mean offset 512. Fewer than four bytes are refused
            // with error 10.
            if (n < 4)
                a.error = 10;
            else
                a = iap->Write(page, d[2] | (d[3] << 8), d + 4, n - 4, (d[0] & 0x80) == 0, true);
            if (a.silent) {
                const auto key = std::make_pair(p.Dst().GetNode(), dev);
                {
                    std::lock_guard sl(m_Mutex);
                    // A device with no stored duration gets 0 here, which means silent for good.
                    // The empty result alone would still be acknowledged; Handle's second IsSilent
                    // check prevents that.
                    const int seconds = m_SilentFor[key];
                    m_SilentUntil[key] = seconds > 0
                                             ? std::chrono::steady_clock::now() + std::chrono::seconds(seconds)
                                             : std::chrono::steady_clock::time_point::max();
                }
                LogLine("device " + std::to_string(key.first) + "." + std::to_string(dev) +
                        " silent in the middle of a load");
                return out;
            }
            break;
        case iap::iapActiv: a = iap->Activ(page); break;
        case iap::iapState: a = iap->State(); break;
        case iap::iapProc: a = iap->Proc(); break;
        default: a.error = 10; break;
        }
        unsigned char buf[1100];
        // `sub` goes back without its top bit, and any nonzero error marks the answer as failed.
        const int k = iap::AnswerV7Bytes(buf, sizeof buf, sub, a.error != 0, page, a.value, a.error, a.data.data(),
                                         static_cast<int>(a.data.size()));
        ans.SetAsk(CPackV7::typAskCmd, kIap, CPackV7::dirFromLU, buf, k);
        out.push_back(ans);
        break;
    }
    default: break;
    }
    return out;
}
