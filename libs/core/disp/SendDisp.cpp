#include "disp/SendDisp.h"

#include "base/ErrorXML.h"
#include "base/InstallKeys.h"
#include "base/Utils.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

// ------------------------------------------------------------------ clock

time_t CDispClock::Time()
{
    return ::time(nullptr);
}

void CDispClock::WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int ms,
                         const std::function<bool()>& done)
{
    cv.wait_until(lk, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), done);
}

CDispClock& CDispClock::Real()
{
    static CDispClock clock;
    return clock;
}

// ------------------------------------------------------------------ Ask

CSendDisp::Ask::Ask(typAsk kind, int value1, int value2, CSendDisp* session)
    : m_Kind(kind), m_Value1(value1), m_Value2(value2), m_Session(session)
{
}

CSendDisp::Ask::~Ask() = default;

bool CSendDisp::Ask::operator==(const Ask& other) const
{
    return m_Kind == other.m_Kind && m_Value1 == other.m_Value1 && m_Value2 == other.m_Value2;
}

void CSendDisp::Ask::ExistAnsw()
{
    // Taking the request's lock before waking it means a waiter between its check of the
    // marks and its wait cannot miss the wake-up.
    std::lock_guard lk(m_Mutex);
    m_Cond.notify_one();
}

void CSendDisp::Ask::SetAnswer(const CMesDisp& mes)
{
    m_Answer = mes;
    m_Answered = true;
    ExistAnsw();
}

void CSendDisp::Ask::Close()
{
    m_Kind = askNone;
    m_Value1 = 0;
    m_Value2 = 0;
    m_Answered = true;
    m_Closed = true;
    ExistAnsw();
}

CSendDisp::ListAsk::~ListAsk() = default;

bool CSendDisp::ListAsk::Insert(Ask* ask)
{
    std::lock_guard lk(m_Mutex);
    push_back(ask);
    return true;
}

void CSendDisp::ListAsk::Delete(Ask* ask)
{
    std::lock_guard lk(m_Mutex);
    auto it = std::find(begin(), end(), ask);
    if (it != end())
        erase(it);
}

void CSendDisp::ListAsk::Close()
{
    std::lock_guard lk(m_Mutex);
    for (Ask* a : *this)
        a->Close();
}

// ------------------------------------------------------------------ acknowledgements

CSendDisp::CReplyForSend::~CReplyForSend() = default;

bool CSendDisp::CReplyForSend::Live(const Entry& e, std::chrono::steady_clock::time_point now)
{
    return e.m_Used && (!e.m_Sent || now - e.m_Seen <= std::chrono::milliseconds(s_HorizonMs));
}

void CSendDisp::CReplyForSend::Owe(u8 ident)
{
    m_Owed[static_cast<size_t>((m_OwedHead + m_OwedCount) & 0xFF)] = ident;
    ++m_OwedCount;
}

bool CSendDisp::CReplyForSend::Add(int ident, std::uint64_t digest)
{
    std::lock_guard lk(m_Mutex);
    const auto now = m_Clock ? m_Clock() : std::chrono::steady_clock::now();
    const u8 id = static_cast<u8>(ident);
    Entry& e = m_Entries[id];
    if (Live(e, now)) {
        const bool wrapped = m_New - e.m_Order >= s_WrapAfter;
        if (!wrapped && (digest == 0 || e.m_Digest == 0 || e.m_Digest == digest)) {
            if (e.m_Sent) {
                e.m_Sent = false;
                Owe(id);
            }
            e.m_Seen = now;
            e.m_Order = m_New;
            if (e.m_Digest == 0)
                e.m_Digest = digest;
            return false;
        }
    }
    // A new packet, also under an ident used before (the idents wrapped: other messages, or
    // half the idents' range of new packets since its last copy): the old one is no longer in
    // flight at the peer (it reuses an ident only after it left its window). An
    // acknowledgement still owed under the ident answers the new packet as well.
    const bool owed = e.m_Used && !e.m_Sent;
    e = Entry{true, false, digest, now, m_New++};
    if (!owed)
        Owe(id);
    return true;
}

void CSendDisp::CReplyForSend::AddReplyToPack(CPackDisp& pack, int room)
{
    std::lock_guard lk(m_Mutex);
    const int n = std::min({m_OwedCount, CPackDisp::MaxReply - pack.GetReplyCount(),
                            CPackDisp::MaxLen - room - pack.Len()});
    if (n <= 0)
        return;
    u8 idents[CPackDisp::MaxReply];
    for (int i = 0; i < n; ++i)
        idents[i] = m_Owed[static_cast<size_t>((m_OwedHead + i) & 0xFF)];
    if (!pack.AddReply(idents, n))
        return;
    for (int i = 0; i < n; ++i)
        m_Entries[idents[i]].m_Sent = true;
    m_OwedHead = (m_OwedHead + n) & 0xFF;
    m_OwedCount -= n;
}

bool CSendDisp::CReplyForSend::ExistNoSendReply()
{
    return Owed() > 0;
}

int CSendDisp::CReplyForSend::Owed()
{
    std::lock_guard lk(m_Mutex);
    return m_OwedCount;
}

void CSendDisp::CReplyForSend::Clear()
{
    std::lock_guard lk(m_Mutex);
    m_Entries.fill(Entry{});
    m_OwedHead = 0;
    m_OwedCount = 0;
}

int CSendDisp::CReplyForSend::Count()
{
    std::lock_guard lk(m_Mutex);
    const auto now = m_Clock ? m_Clock() : std::chrono::steady_clock::now();
    return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                          [&](const Entry& e) { return Live(e, now); }));
}

// ------------------------------------------------------------------ session

CSendDisp::CSendDisp(BasePoolThread* pool, const in6_addr& addr, int port, int kind, const DBGUID* guid)
    : m_Addr(addr), m_Port(port), m_Kind(kind), m_Pool(pool), m_ProcArg(this), m_Clock(&CDispClock::Real()),
      m_Wind(pool, this)
{
    if (guid)
        m_Guid = *guid;
}

CSendDisp::~CSendDisp()
{
    // Neither procedure may outlive the session: the send window keeps ticking after
    // StopSendOnly, and an owner may destroy a session it never stopped.
    StopSendOnly();
    m_Wind.Halt();
    Clear();
}

void CSendDisp::FragConfig(int, int) {}
void CSendDisp::GivenUp(const CPackDispWind&) {}
void CSendDisp::PeerGap(std::chrono::milliseconds) {}
void CSendDisp::Alive() {}

void CSendDisp::CheckGaps()
{
    const auto now = SteadyNow();
    auto found = now;
    int overdue = 0;
    {
        std::lock_guard gk(m_GapMutex);
        overdue = m_Gaps.Overdue(now, &found);
    }
    if (overdue > 0)
        PeerGap(std::chrono::duration_cast<std::chrono::milliseconds>(now - found));
}

std::uint64_t CSendDisp::Digest(const CPackDisp& pack)
{
    // The messages are read where they stand in the packet, eight bytes a step: this runs for
    // every numbered packet received, a structure's tens of thousands of parts among them.
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](std::uint64_t k) {
        h ^= k * 0x9E3779B97F4A7C15ull;
        h = ((h << 31) | (h >> 33)) * 0xBF58476D1CE4E5B9ull;
    };
    int pos = CPackDisp::HeadLen;
    const u8* mes = nullptr;
    int len = 0;
    while (pack.NextMes(pos, mes, len)) {
        if (mes[2] == CMesDisp::mesTimeAndGUID)
            continue;
        int i = 0;
        for (; i + 8 <= len; i += 8) {
            std::uint64_t k;
            std::memcpy(&k, mes + i, 8);
            mix(k);
        }
        // The tail with its length, so that messages cut at other places hash apart.
        std::uint64_t k = static_cast<std::uint64_t>(len - i) << 56;
        std::memcpy(&k, mes + i, static_cast<size_t>(len - i));
        mix(k);
    }
    h ^= h >> 32;
    return h == 0 ? 1 : h;
}
void CSendDisp::PartNodeConfig(int, int, int, const wchar_t*, bool) {}
void CSendDisp::DispatchEventLoop() {}

const unsigned char* CSendDisp::Mask()
{
    // Read on every call: CInstallKeys keeps the file's values itself (and forgets them when
    // a test points HOME elsewhere), so no copy of the mask is kept here.
    thread_local unsigned char mask[16];
    CInstallKeys::Get(CInstallKeys::s_DispMask, mask, sizeof(mask));
    return mask;
}

void CSendDisp::MakeKey(const wchar_t* login, const wchar_t* password, const wchar_t* text, unsigned char key[16])
{
    DBString first(login);
    first += text;
    DBString digest = DBString(password).Md5Hash();
    CIdeaKey k;
    k.Set(first.c_str(), digest.c_str(), Mask());
    std::memcpy(key, k.m_Key, 16);
    std::memset(k.m_Key, 0, sizeof(k.m_Key));
}

bool CSendDisp::Connect(const wchar_t* login, const wchar_t* password, const wchar_t* text)
{
    std::lock_guard lk(m_CtxMutex);
    m_Login = login;
    m_Text = text;
    m_Password = password;
    unsigned char key[16];
    MakeKey(login, password, text, key);
    m_Ctx.Key(key);
    std::memset(key, 0, sizeof(key));
    return true;
}

void CSendDisp::KeyContext(const unsigned char key[16])
{
    std::lock_guard lk(m_CtxMutex);
    m_Ctx.Key(key);
}

void CSendDisp::GenIDConnect()
{
    m_Guid.Generate();
}

void CSendDisp::Start()
{
    if (m_Started)
        return;
    m_Started = true;
    m_LastIdentInp = 0;
    m_Reply.Clear();
    {
        std::lock_guard gk(m_GapMutex);
        m_Gaps.Reset();
    }
    m_Handle = m_Pool->StartProc(m_ProcName, m_Proc, m_ProcArg, 0, 0);
    m_Wind.Start();
}

void CSendDisp::Stop()
{
    if (!m_Started)
        return;
    m_Started = false;
    Clear();
    {
        std::lock_guard lk(m_QueueMutex);
        m_QueueCond.notify_all();
    }
    if (m_Pool)
        m_Pool->StopProc(m_Handle, m_Proc, m_ProcArg);
    m_Wind.Stop();
    m_Reply.Clear();
}

void CSendDisp::StopSendOnly()
{
    if (!m_Started)
        return;
    m_Started = false;
    Clear();
    {
        std::lock_guard lk(m_QueueMutex);
        m_QueueCond.notify_all();
    }
    if (m_Pool)
        m_Pool->StopProc(m_Handle, m_Proc, m_ProcArg);
    m_Reply.Clear();
}

void CSendDisp::Clear()
{
    ClearAsk();
    m_Wind.Clear();
    m_Reply.Clear();
    std::lock_guard lk(m_QueueMutex);
    clear();
}

void CSendDisp::ClearAsk()
{
    m_ListAsk.Close();
}

int CSendDisp::QueueSize()
{
    std::lock_guard lk(m_QueueMutex);
    return static_cast<int>(size());
}

void CSendDisp::Put(CPackDisp& pack)
{
    if (!m_Started)
        return;
    if (!pack.HasMessages() || pack.IsVoice()) {
        pack.DelIdent();
        SendSocket(pack);
        return;
    }
    std::lock_guard lk(m_QueueMutex);
    push_back(pack);
    // A held packet means the window is full: the next place freed sends this one too.
    if (!m_Wind.Holding())
        m_QueueCond.notify_one();
}

void CSendDisp::PutNow(CPackDisp& pack)
{
    // The window lets a packet without messages (or a voice packet) straight through, as Put
    // does; every other one leaves in its turn behind the queue.
    if (m_Started)
        m_Wind.Put(pack);
}

void CSendDisp::SendMes(const CMesDisp& mes)
{
    CPackDisp pack(mes);
    Put(pack);
}

bool CSendDisp::LinkLimited(CPackDisp& into, CPackDisp& other, int limit)
{
    if (into.IsVoice() || other.IsVoice())
        return false;
    if (limit >= CPackDisp::MaxLen)
        return into.Link(other);
    // The same merge as CPackDisp::Link, stopping at a lower limit.
    CPackDisp rest;
    bool moved = false;
    bool full = false;
    CMesDisp m;
    other.BegGet();
    while (other.GetMes(m)) {
        if (!full && into.Len() + m.Len() <= limit && into.AddMes(m)) {
            moved = true;
            continue;
        }
        full = true;
        rest.AddMes(m);
    }
    if (!moved)
        return false;
    other = rest;
    return true;
}

bool CSendDisp::TakeQueued(CPackDisp& pack)
{
    std::lock_guard lk(m_QueueMutex);
    if (!m_Started || empty())
        return false;
    pack = front();
    pop_front();
    // A stamped session keeps room for its TimeAndGUID in every merged datagram.
    const int limit = m_Kind == 2 ? CPackDisp::MaxLen - s_StampLen : CPackDisp::MaxLen;
    while (!empty()) {
        CPackDisp& next = front();
        if (!LinkLimited(pack, next, limit))
            break;
        if (next.HasMessages())
            break;
        pop_front();
    }
    return true;
}

void CSendDisp::WakeSender()
{
    std::lock_guard lk(m_QueueMutex);
    m_QueueCond.notify_one();
}

bool CSendDisp::Send()
{
    {
        std::unique_lock lk(m_QueueMutex);
        // While the window holds a packet, what queues behind it leaves with it when a place
        // frees, on the thread that frees it; until then there is nothing to do here.
        m_QueueCond.wait(lk, [this] { return !m_Started || (!empty() && !m_Wind.Holding()); });
        if (!m_Started)
            return false;
    }
    m_Wind.SendQueued();
    return m_Started;
}

bool CSendDisp::PutProc(void* session)
{
    auto* self = static_cast<CSendDisp*>(session);
    while (self->m_Started)
        self->Send();
    return true;
}

bool CSendDisp::SendSocket(const CPackDisp& pack)
{
    return SendSocket(pack, true);
}

bool CSendDisp::SendSocket(const CPackDisp& pack, bool log)
{
    CPackDisp copy(pack);
    std::lock_guard lk(m_SocketMutex);
    if (m_Kind == 2) {
        // The stamp goes in before the acknowledgements take the remaining room, so that a
        // packet merged within its limit always carries it. AddMes keeps reply idents at
        // the end, so the layout is the same either way.
        if (copy.GetIdent() != 0 || copy.HasMessages() || m_Reply.ExistNoSendReply()) {
            CMesDisp stamp;
            stamp.Create_TimeAndGUID(static_cast<long>(Clock().Time()), m_Guid);
            copy.AddMes(stamp);
        }
    }
    m_Reply.AddReplyToPack(copy);
    if (copy.GetIdent() == 0 && !copy.HasMessages() && copy.GetReplyCount() == 0)
        return true;
    u8 buf[CPackDisp::ImageSize];
    int size;
    {
        std::lock_guard ck(m_CtxMutex);
        size = copy.Encoding(buf, sizeof(buf), &m_Ctx);
    }
    if (log)
        LogSend(m_Addr, m_Port, copy);
    int sent = size > 0 ? Send(buf, size, m_Addr, m_Port) : -1;
    int err = size > 0 ? errno : EMSGSIZE;
    if (sent == -1) {
        Sink().BadPutErr(L"CSendDisp::SendSocket: Send()", err);
        return false;
    }
    return true;
}

int CSendDisp::NextIdent()
{
    m_LastIdentOut = (m_LastIdentOut + 1) % 256;
    if (m_LastIdentOut == 0)
        m_LastIdentOut = 1;
    return m_LastIdentOut;
}

bool CSendDisp::MngIdentInp(int ident)
{
    return m_Reply.Add(ident);
}

void CSendDisp::SendReply()
{
    const bool log = !m_OwedAny || m_OwedLogged;
    m_OwedAny = m_OwedLogged = false;
    if (m_Reply.ExistNoSendReply()) {
        CPackDisp empty;
        SendSocket(empty, log);
    }
}

void CSendDisp::Handling(u8* data, int length)
{
    CPackDisp pack;
    {
        std::lock_guard lk(m_CtxMutex);
        pack.Decoding(data, length, &m_Ctx);
    }
    if (!pack.IsValid())
        return;
    m_Loss = 0;
    Alive();
    int count = 0;
    const u8* replies = pack.GetReply(count);
    if (replies && count > 0)
        m_Wind.MngReply(count, replies);

    // A packet is logged as it comes, before anything it brings about is sent; only whether
    // it repeats one handled before decides how.
    bool logged = false;
    auto logNew = [&] {
        if (!logged)
            LogReceive(m_Addr, m_Port, pack);
        logged = true;
    };
    const int d = pack.GetIdent();
    bool handle = true;
    if (d != 0) {
        m_LastIdentInp = d;
        if (d == 1) {
            CMesDisp m;
            pack.BegGet();
            while (pack.GetMes(m))
                if (m.TypMes() == CMesDisp::mesOpenLinkEx) {
                    // Idents of the link before, held back for a burst, are answered
                    // first, as they would have been one by one.
                    logNew();
                    if (m_HoldReply)
                        SendReply();
                    m_Reply.Clear();
                    std::lock_guard gk(m_GapMutex);
                    m_Gaps.Reset();
                    break;
                }
        }
        // The same ident with the same messages within the resend horizon: a repeat, whether
        // it follows its first copy at once or a burst later.
        if (d > 0 && !m_Reply.Add(d, Digest(pack)))
            handle = false;
        const auto now = SteadyNow();
        // A jump far ahead is a gap found now.
        auto found = now;
        bool gap = false;
        {
            std::lock_guard gk(m_GapMutex);
            gap = m_Gaps.Received(d, now);
            gap = m_Gaps.Overdue(now, &found) > 0 || gap;
        }
        if (gap)
            PeerGap(std::chrono::duration_cast<std::chrono::milliseconds>(now - found));
    }
    // The acknowledgement of a repeat reaches the packet log as the repeat does.
    bool logAck = true;
    if (handle)
        logNew();
    else
        logAck = LogRepeat(pack);
    if (handle) {
        CMesDisp m;
        pack.BegGet();
        while (pack.GetMes(m))
            OfferAnswer(m);
        pack.BegGet();
        HandlingData(pack);
    }
    if (d != 0) {
        m_OwedAny = true;
        m_OwedLogged = m_OwedLogged || handle || logAck;
    }
    if (d != 0 && !m_HoldReply)
        SendReply();
}

bool CSendDisp::LogRepeat(const CPackDisp& pack)
{
    std::uint64_t since = 0;
    if (!m_Repeats.Drop(CInputDrops::dropRefused, IPv6ToStr(m_Addr), since))
        return false;
    LogReceive(m_Addr, m_Port, pack);
    if (since > 1) {
        DBString line;
        line.Format(L"CSendDisp::Handling: %llu repeated packets of", static_cast<unsigned long long>(since - 1));
        line += IPv6PortToStrW(m_Addr, m_Port);
        line += L"acknowledged again, not written to the packet log";
        Sink().BadPut(line.c_str());
    }
    return true;
}

DBString CSendDisp::ToStr() const
{
    return IPv6PortToUserStrW(m_Addr, m_Port);
}

unsigned CSendDisp::CRC32(const DBString& text)
{
    // A byte a step through the table: the server's structure text is megabytes long.
    static constexpr auto table = [] {
        std::array<unsigned, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    if (text.empty())
        return 0;
    unsigned crc = 0xFFFFFFFFu;
    for (wchar_t ch : text) {
        const unsigned u = static_cast<unsigned>(ch) & 0xFFFF;
        crc = table[(crc ^ u) & 0xFF] ^ (crc >> 8);
        crc = table[(crc ^ (u >> 8)) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}
