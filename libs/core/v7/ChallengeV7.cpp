#include "v7/ChallengeV7.h"

#include "base/Utils.h"
#include "v7/ClockV7.h"

#include <algorithm>
#include <random>

namespace {

constexpr int kIdents = 127;

// The ident `d` places after `from` (negative: before), 1 to 127 and round again.
int Step(int from, int d)
{
    return ((from - 1 + d) % kIdents + kIdents) % kIdents + 1;
}

bool Has(const CChallengeV7::Idents& idents, int ident)
{
    return std::find(idents.begin(), idents.end(), ident) != idents.end();
}

}  // namespace

CChallengeV7::CChallengeV7()
{
    m_Digests.assign(s_Digests, 0);
}

void CChallengeV7::SetSource(std::function<std::uint32_t()> source)
{
    std::lock_guard lk(m_Mutex);
    m_Source = std::move(source);
}

bool CChallengeV7::Reserved(int ident, time_t now) const
{
    for (const Held& h : m_Held)
        if (h.ident == ident && h.until > now)
            return true;
    return false;
}

int CChallengeV7::NextIdent()
{
    std::lock_guard lk(m_Mutex);
    const time_t now = CV7Clock::Get().Time();
    // At most s_MaxReserved idents are held, so this ends within that many steps.
    do
        m_Current = Step(m_Current, 1);
    while (Reserved(m_Current, now));
    return m_Current;
}

int CChallengeV7::CurrentIdent()
{
    std::lock_guard lk(m_Mutex);
    return m_Current;
}

std::uint64_t CChallengeV7::Digest(const CPackV7& pack)
{
    // FNV-1a over the decoded packet as it came: a copy is the same bytes.
    std::uint64_t h = 1469598103934665603ull;
    const int n = std::min(pack.Len() + 2, static_cast<int>(CPackV7::s_MaxPack));
    for (int i = 0; i < n; ++i)
    {
        h ^= pack.Data()[i];
        h *= 1099511628211ull;
    }
    return h == 0 ? 1 : h;
}

void CChallengeV7::Took(const CPackV7& pack)
{
    const std::uint64_t d = Digest(pack);
    std::lock_guard lk(m_Mutex);
    const int ident = pack.Ident();
    if (ident >= 1 && ident <= kIdents)
        m_PeerIdent = ident;
    if (std::find(m_Digests.begin(), m_Digests.end(), d) != m_Digests.end())
        return;
    m_Digests[m_DigestNext] = d;
    m_DigestNext = (m_DigestNext + 1) % m_Digests.size();
}

namespace {

// Whether `ident` is among the s_PeerAhead idents after `latest` (0: none given).
bool Ahead(int ident, int latest)
{
    const int ahead = (ident - latest + kIdents) % kIdents;
    return ident >= 1 && ident <= kIdents && latest != 0 && ahead >= 1 && ahead <= CChallengeV7::s_PeerAhead;
}

}  // namespace

const CChallengeV7::Origin* CChallengeV7::FindOrigin(std::uint64_t digest) const
{
    for (const Origin& o : m_Origins)
        if (o.digest == digest)
            return &o;
    return nullptr;
}

bool CChallengeV7::NewToLink(const CPackV7& pack, std::uint64_t digest, const in6_addr* from, int port) const
{
    // An acknowledgement alone is the same bytes for whoever has seen one of the unit's:
    // nobody's own word.
    if (pack.Ident() == 0 && pack.PayloadLen() == 0)
        return false;
    if (std::find(m_Digests.begin(), m_Digests.end(), digest) == m_Digests.end())
        return true;
    // The same bytes under an ident the peer gives next: the peer's own, its idents gone
    // round since (a copy comes from what it gave, behind its latest).
    const int ident = pack.Ident();
    if (Ahead(ident, m_PeerIdent))
        return true;
    if (!from)
        return false;
    // A unit held at its new place goes on from what it sent there last, past the link's
    // latest by as many idents as it is held.
    const Origin* latest = nullptr;
    for (const Origin& o : m_Origins)
        if (o.digest != 0 && o.fresh && o.port == port && isEqIPv6(o.addr, *from) && (!latest || o.order > latest->order))
            latest = &o;
    return latest && Ahead(ident, latest->ident);
}

void CChallengeV7::Arrived(const CPackV7& pack, const in6_addr& from, int port)
{
    const std::uint64_t d = Digest(pack);
    std::lock_guard lk(m_Mutex);
    if (FindOrigin(d))
        return;
    // A free place, or else the one remembered longest.
    Origin* place = &m_Origins[0];
    for (Origin& o : m_Origins)
    {
        if (o.digest == 0)
        {
            place = &o;
            break;
        }
        if (o.order < place->order)
            place = &o;
    }
    const bool fresh = NewToLink(pack, d, &from, port);
    *place = Origin{d, from, port, pack.Ident(), fresh, ++m_OriginOrder};
}

CChallengeV7::typKind CChallengeV7::KindOf(const CPackV7& pack, const in6_addr& from, int port, bool provenPlace)
{
    if (provenPlace)
        return kindProven;
    const std::uint64_t d = Digest(pack);
    std::lock_guard lk(m_Mutex);
    // Whoever sends what another sent first copies it.
    if (const Origin* o = FindOrigin(d))
        return o->fresh && o->port == port && isEqIPv6(o->addr, from) ? kindFresh : kindCopy;
    return NewToLink(pack, d, &from, port) ? kindFresh : kindCopy;
}

CChallengeV7::typKind CChallengeV7::KindOf(const CPackV7& pack, bool provenPlace)
{
    if (provenPlace)
        return kindProven;
    const std::uint64_t d = Digest(pack);
    std::lock_guard lk(m_Mutex);
    return NewToLink(pack, d, nullptr, 0) ? kindFresh : kindCopy;
}

int CChallengeV7::Wait(int misses, typKind kind, bool failed)
{
    const int wait = std::min(s_Life << std::min(misses, 6), s_MaxWait);
    return kind == kindProven && !failed ? std::min(wait, s_ProvenMaxWait) : wait;
}

CChallengeV7::Live* CChallengeV7::Find(const in6_addr& addr, int port, time_t now)
{
    for (Live& c : m_Live)
        if (c.used && !c.proven && now - c.began < s_Life && c.port == port && isEqIPv6(c.addr, addr))
            return &c;
    return nullptr;
}

const CChallengeV7::Live* CChallengeV7::FindLive(const in6_addr& addr, int port, time_t now) const
{
    for (const Live& c : m_Live)
        if (c.used && !c.proven && !c.failed && now - c.began < s_Life && c.port == port && isEqIPv6(c.addr, addr))
            return &c;
    return nullptr;
}

CChallengeV7::Sender* CChallengeV7::FindSender(const in6_addr& addr, int port, typKind kind)
{
    for (Sender& s : m_Senders)
        if (s.used && s.kind == kind && s.port == port && isEqIPv6(s.addr, addr))
            return &s;
    return nullptr;
}

const CChallengeV7::Sender* CChallengeV7::FindSender(const in6_addr& addr, int port, typKind kind) const
{
    for (const Sender& s : m_Senders)
        if (s.used && s.kind == kind && s.port == port && isEqIPv6(s.addr, addr))
            return &s;
    return nullptr;
}

CChallengeV7::Sender& CChallengeV7::PlaceSender(const in6_addr& addr, int port, typKind kind, time_t now)
{
    if (Sender* s = FindSender(addr, port, kind))
        return *s;
    // A free place, or else the one whose wait is over and which was heard from longest
    // ago; failing that, the one heard from longest ago (its wait is forgotten: the kind's
    // wait still bounds what a guesser with many senders can try).
    Sender* place = nullptr;
    for (Sender& s : m_Senders)
    {
        if (!s.used)
        {
            place = &s;
            break;
        }
        const bool over = s.until <= now;
        const bool placeOver = place && place->until <= now;
        if (!place || (over && !placeOver) || (over == placeOver && s.seen < place->seen))
            place = &s;
    }
    *place = Sender{};
    place->used = true;
    place->addr = addr;
    place->port = port;
    place->kind = kind;
    place->seen = now;
    return *place;
}

int CChallengeV7::LiveCount(typKind kind, time_t now) const
{
    return static_cast<int>(std::count_if(m_Live.begin(), m_Live.end(), [&](const Live& c) {
        return c.used && !c.proven && c.kind == kind && now - c.began < s_Life;
    }));
}

bool CChallengeV7::SenderFree(const in6_addr& to, int port, typKind kind, time_t now) const
{
    for (const Live& c : m_Live)
        if (c.used && !c.proven && now - c.began < s_Life && c.port == port && isEqIPv6(c.addr, to))
            return false;
    const Sender* s = FindSender(to, port, kind);
    return !s || now >= s->until;
}

const CChallengeV7::Waiter* CChallengeV7::FindWaiter(const in6_addr& addr, int port, typKind kind, time_t now) const
{
    for (const Waiter& w : m_Line[kind])
        if (w.since != 0 && now - w.seen <= s_Horizon && w.port == port && isEqIPv6(w.addr, addr))
            return &w;
    return nullptr;
}

const CChallengeV7::Waiter* CChallengeV7::Head(typKind kind, time_t now) const
{
    // Only a sender that asks again, and may be challenged itself, holds the opening: one
    // that asked once and went (a new port each time, say) would hold it for nobody.
    const Waiter* head = nullptr;
    for (const Waiter& w : m_Line[kind])
        if (w.since != 0 && w.again && now - w.seen <= s_Horizon && (!head || w.since < head->since) &&
            SenderFree(w.addr, w.port, kind, now))
            head = &w;
    return head;
}

bool CChallengeV7::MayBegin(const in6_addr& to, int port, typKind kind, time_t now, bool probe) const
{
    if (!SenderFree(to, port, kind, now))
        return false;
    const Kind& k = m_Kinds[kind];
    if (kind != kindProven && now < k.until)
        return false;
    if (!probe)
    {
        const Waiter* head = Head(kind, now);
        if (head && !(head->port == port && isEqIPv6(head->addr, to)))
        {
            // Who joined the line as early as the head goes too.
            const Waiter* self = FindWaiter(to, port, kind, now);
            if (!self || !self->again || self->since > head->since)
                return false;
        }
    }
    // Unasked probes go at their own pace (a few places, each once per several seconds).
    return (probe || k.begun != now) && LiveCount(kind, now) < s_PerKind;
}

bool CChallengeV7::Free(const in6_addr& to, int port, typKind kind, time_t now)
{
    std::lock_guard lk(m_Mutex);
    return MayBegin(to, port, kind, now, false);
}

bool CChallengeV7::WaitsFor(const in6_addr& addr, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    return FindLive(addr, port, now) != nullptr;
}

bool CChallengeV7::Asked(const in6_addr& from, int port, int ident, time_t now)
{
    std::lock_guard lk(m_Mutex);
    for (const Live& c : m_Live)
    {
        if (!c.used || now - c.began >= s_Life || c.port != port || !isEqIPv6(c.addr, from))
            continue;
        for (int k = 0; k < s_Idents; ++k)
            if (c.idents[k] == ident && !c.carried[k])
                return true;
    }
    return false;
}

void CChallengeV7::SourceGave(int ident)
{
    if (ident < 1 || ident > kIdents)
        return;
    std::lock_guard lk(m_Mutex);
    m_SourceIdent = ident;
}

void CChallengeV7::Carried(int ident)
{
    if (ident < 1 || ident > kIdents)
        return;
    SourceGave(ident);
    std::lock_guard lk(m_Mutex);
    for (Live& c : m_Live)
        for (int k = 0; k < s_Idents; ++k)
            if (c.used && c.idents[k] == ident)
                c.carried[k] = true;
}

time_t CChallengeV7::KindUntil(typKind kind)
{
    std::lock_guard lk(m_Mutex);
    return m_Kinds[kind].until;
}

bool CChallengeV7::Draw(const std::vector<int>& inFlight, time_t now, Idents& idents)
{
    std::vector<int> free;
    free.reserve(kIdents);
    for (int i = 1; i <= kIdents; ++i)
    {
        const int behind = (m_Current - i + kIdents) % kIdents;  // i is this far behind the last
        const int ahead = (i - m_Current + kIdents) % kIdents;   // and this far ahead
        if (m_Current != 0 && (behind < s_Behind || (ahead > 0 && ahead <= s_Ahead)))
            continue;
        if (m_Current == 0 && i <= s_Ahead)
            continue;
        if (m_SourceIdent != 0 && ((m_SourceIdent - i + kIdents) % kIdents < s_Behind ||
                                   (i - m_SourceIdent + kIdents) % kIdents <= s_SourceAhead))
            continue;
        if (Reserved(i, now) || std::find(inFlight.begin(), inFlight.end(), i) != inFlight.end())
            continue;
        free.push_back(i);
    }
    if (static_cast<int>(free.size()) < s_Idents)
        return false;
    if (!m_Source)
    {
        auto device = std::make_shared<std::random_device>();
        m_Source = [device] { return static_cast<std::uint32_t>((*device)()); };
    }
    for (int k = 0; k < s_Idents; ++k)
    {
        // Each draw on its own: nothing of one challenge's idents follows from another's.
        const std::size_t at = static_cast<std::size_t>(m_Source() % free.size());
        idents[k] = free[at];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
        // Held in the place of an expired ident, or else of the one held longest (at most
        // s_Live challenges live, and the table holds twice their idents).
        auto slot = std::min_element(m_Held.begin(), m_Held.end(),
                                     [](const Held& a, const Held& b) { return a.until < b.until; });
        *slot = Held{idents[k], now + s_Life + s_Keep};
    }
    return true;
}

bool CChallengeV7::Begin(const in6_addr& to, int port, typKind kind, const std::vector<int>& inFlight, time_t now,
                         Idents& idents, const CPackV7* start, const CKeySys* key, bool probe)
{
    std::lock_guard lk(m_Mutex);
    if (!MayBegin(to, port, kind, now, probe))
        return false;
    Idents drawn{};
    if (!Draw(inFlight, now, drawn))
        return false;
    // The room of a challenge whose life is over (at most s_PerKind of each kind live).
    auto room = std::find_if(m_Live.begin(), m_Live.end(),
                             [&](const Live& c) { return !c.used || c.proven || now - c.began >= s_Life; });
    if (room == m_Live.end())
        return false;
    Live& c = *room;
    c = Live{};
    c.used = true;
    c.addr = to;
    c.port = port;
    c.kind = kind;
    c.probe = probe;
    c.idents = drawn;
    c.began = now;
    if (start)
    {
        c.start = std::make_unique<CPackV7>(*start);
        c.key = key ? *key : CKeySys();
    }
    Sender& s = PlaceSender(to, port, kind, now);
    s.earlier = s.last;
    s.last = drawn;
    s.seen = now;
    // Counted as missed until its proof comes (an unasked probe is no one's miss).
    if (!probe)
    {
        if (s.misses < 6)
            ++s.misses;
        s.until = std::max(s.until, now + Wait(s.misses, kind));
    }
    else
        s.until = std::max(s.until, now + s_Life);
    Kind& k = m_Kinds[kind];
    if (k.misses > 0 && now - k.failedAt >= s_Forget)
        k.misses = 0;
    if (!probe)
    {
        k.begun = now;
        // It has its challenge: out of the line.
        for (auto& line : m_Line)
            for (Waiter& w : line)
                if (w.since != 0 && w.port == port && isEqIPv6(w.addr, to))
                    w = Waiter{};
    }
    // A kind that failed begins one challenge per wait.
    if (kind != kindProven && k.misses > 0)
        k.until = std::max(k.until, now + Wait(k.misses, kind));
    idents = drawn;
    return true;
}

CV7LinkFacts::typProof CChallengeV7::Classify(const Live* c, int repl, bool inFlight, time_t now) const
{
    if (!c || repl == 0)
        return CV7LinkFacts::proofNone;
    for (int k = 0; k < s_Idents; ++k)
        if (c->idents[k] == repl)
        {
            for (int j = 0; j < s_Idents; ++j)
                if (j != k && !c->acked[j])
                    return CV7LinkFacts::proofPart;
            return CV7LinkFacts::proofWhole;
        }
    // The window's packets and what was sent there before are ours: late, not wrong. An
    // ident held for another challenge was never sent here: wrong.
    if (inFlight)
        return CV7LinkFacts::proofNone;
    for (const Sender& s : m_Senders)
        if (s.used && s.port == c->port && isEqIPv6(s.addr, c->addr) && (Has(s.last, repl) || Has(s.earlier, repl)) &&
            Reserved(repl, now))
            return CV7LinkFacts::proofNone;
    return CV7LinkFacts::proofWrong;
}

CV7LinkFacts::typProof CChallengeV7::Proof(const in6_addr& from, int port, int repl, bool inFlight, time_t now)
{
    std::lock_guard lk(m_Mutex);
    return Classify(FindLive(from, port, now), repl, inFlight, now);
}

CV7LinkFacts::typProof CChallengeV7::Acknowledge(const in6_addr& from, int port, int repl, time_t now,
                                                 const CPackV7* answer, const CKeySys* key)
{
    std::lock_guard lk(m_Mutex);
    Live* c = Find(from, port, now);
    if (c && c->failed)
        c = nullptr;
    const CV7LinkFacts::typProof proof = Classify(c, repl, false, now);
    if (proof == CV7LinkFacts::proofPart || proof == CV7LinkFacts::proofWhole)
        for (int k = 0; k < s_Idents; ++k)
            if (c->idents[k] == repl)
                c->acked[k] = true;
    // An answer sent again (its acknowledgement lost) is kept once.
    if (proof == CV7LinkFacts::proofPart && answer &&
        std::none_of(c->answers.begin(), c->answers.end(), [&](const Kept& a) { return a.pack.Repl() == repl; }) &&
        static_cast<int>(c->answers.size()) < s_Idents - 1)
        c->answers.push_back(Kept{*answer, key ? *key : CKeySys()});
    return proof;
}

std::vector<CChallengeV7::Kept> CChallengeV7::Proven(const in6_addr& from, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    Live* c = Find(from, port, now);
    std::vector<Kept> handle;
    if (!c || c->failed)
        return handle;
    if (c->start && now - c->began <= s_Horizon)
        handle.push_back(Kept{*c->start, c->key});
    for (Kept& a : c->answers)
        handle.push_back(std::move(a));
    c->answers.clear();
    if (Sender* s = FindSender(from, port, c->kind))
    {
        s->misses = 0;
        s->until = 0;
    }
    Kind& k = m_Kinds[c->kind];
    k.misses = 0;
    k.until = 0;
    // Its room is free again; its idents stay held for their keep (a late copy of the
    // acknowledgement is never taken for a packet of the window), and for its life it is
    // known what it asked (Asked).
    c->proven = true;
    c->start.reset();
    return handle;
}

void CChallengeV7::Failed(const in6_addr& from, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    Live* c = Find(from, port, now);
    if (!c || c->failed)
        return;
    c->failed = true;
    c->start.reset();
    c->answers.clear();
    if (Sender* s = FindSender(from, port, c->kind))
        s->until = std::max(s->until, now + Wait(s->misses, c->kind, true));
    if (c->kind == kindProven)
        return;
    Kind& k = m_Kinds[c->kind];
    if (k.misses < 6)
        ++k.misses;
    k.failedAt = now;
    k.until = std::max(k.until, now + Wait(k.misses, c->kind));
}

int CChallengeV7::LineOf(const in6_addr& addr, int port, time_t now) const
{
    for (int k = 0; k < s_Kinds; ++k)
        if (FindWaiter(addr, port, static_cast<typKind>(k), now))
            return k;
    return -1;
}

void CChallengeV7::Wanted(const in6_addr& from, int port, typKind kind, time_t now)
{
    std::lock_guard lk(m_Mutex);
    // A sender held by its own wait (or whose challenge waits) is not waiting for the kind.
    if (!SenderFree(from, port, kind, now))
        return;
    Waiter joining{from, port, now, now, false};
    const int in = LineOf(from, port, now);
    if (in >= 0)
    {
        Waiter* w = const_cast<Waiter*>(FindWaiter(from, port, static_cast<typKind>(in), now));
        w->again = w->again || now > w->seen;
        w->seen = now;
        if (in == kind)
            return;
        // Its datagrams changed kind (a held quiet unit's idents went on past the link's
        // latest, say): it keeps its place.
        joining = *w;
        *w = Waiter{};
    }
    // A free place, or one that stopped asking; else the latest to join gives its place up
    // (a crowd of newcomers takes no earlier sender's place).
    auto& line = m_Line[kind];
    Waiter* place = nullptr;
    for (Waiter& w : line)
        if (w.since == 0 || now - w.seen > s_Horizon)
        {
            place = &w;
            break;
        }
    if (!place)
        place = &*std::max_element(line.begin(), line.end(),
                                   [](const Waiter& a, const Waiter& b) { return a.since < b.since; });
    *place = joining;
}

void CChallengeV7::Reset()
{
    std::lock_guard lk(m_Mutex);
    for (auto& line : m_Line)
        line.fill(Waiter{});
    for (Live& c : m_Live)
        c = Live{};
    for (Sender& s : m_Senders)
        s = Sender{};
    m_Kinds.fill(Kind{});
    m_Held.fill(Held{0, 0});
    m_Digests.assign(s_Digests, 0);
    m_DigestNext = 0;
    m_PeerIdent = 0;
    m_Origins.fill(Origin{});
    m_OriginOrder = 0;
}
