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

int CChallengeV7::Wait(int misses)
{
    return std::min(s_Life << std::min(misses, 6), s_MaxWait);
}

void CChallengeV7::Miss(Sender& s, time_t now)
{
    s.live = false;
    s.start.reset();
    if (s.misses < 6)
        ++s.misses;
    s.until = std::max(s.until, std::max(now, s.began) + Wait(s.misses));
}

void CChallengeV7::Expire(time_t now)
{
    for (Sender& s : m_Senders)
        if (s.live && now - s.began >= s_Life)
        {
            if (s.probe)
            {
                // Asked unasked: the peer's absence there is no fault of a sender.
                s.live = false;
                s.start.reset();
            }
            else
                Miss(s, s.began);
        }
}

CChallengeV7::Sender* CChallengeV7::Find(const in6_addr& addr, int port)
{
    for (Sender& s : m_Senders)
        if (s.used && s.port == port && isEqIPv6(s.addr, addr))
            return &s;
    return nullptr;
}

CChallengeV7::Sender* CChallengeV7::Live(const in6_addr& addr, int port, time_t now)
{
    Sender* s = Find(addr, port);
    return s && s->live && now - s->began < s_Life ? s : nullptr;
}

int CChallengeV7::LiveCount() const
{
    return static_cast<int>(std::count_if(m_Senders.begin(), m_Senders.end(), [](const Sender& s) { return s.live; }));
}

CChallengeV7::Sender& CChallengeV7::Place(const in6_addr& addr, int port, time_t now)
{
    if (Sender* s = Find(addr, port))
        return *s;
    // At most s_Live of the s_Senders wait, so a place not waiting is always there.
    Sender* place = nullptr;
    for (Sender& s : m_Senders)
    {
        if (!s.used)
        {
            place = &s;
            break;
        }
        if (!s.live && (!place || s.seen < place->seen))
            place = &s;
    }
    *place = Sender{};
    place->used = true;
    place->addr = addr;
    place->port = port;
    place->seen = now;
    return *place;
}

bool CChallengeV7::Free(const in6_addr& to, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    Expire(now);
    const Sender* s = Find(to, port);
    if (s && (s->live || now < s->until))
        return false;
    return LiveCount() < s_Live;
}

bool CChallengeV7::WaitsFor(const in6_addr& addr, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    return Live(addr, port, now) != nullptr;
}

bool CChallengeV7::Draw(const std::vector<int>& inFlight, time_t now)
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
        if (Reserved(i, now) || std::find(inFlight.begin(), inFlight.end(), i) != inFlight.end())
            continue;
        free.push_back(i);
    }
    if (static_cast<int>(free.size()) < s_Idents)
        return false;
    std::random_device rd;
    for (int k = 0; k < s_Idents; ++k)
    {
        std::uniform_int_distribution<std::size_t> pick(0, free.size() - 1);
        const std::size_t at = pick(rd);
        m_Pair[k] = free[at];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
        // Held in the place of an expired ident, or else of the one held longest.
        auto slot = std::min_element(m_Held.begin(), m_Held.end(),
                                     [](const Held& a, const Held& b) { return a.until < b.until; });
        *slot = Held{m_Pair[k], now + s_Keep};
    }
    m_PairDrawn = now;
    return true;
}

bool CChallengeV7::Begin(const in6_addr& to, int port, const std::vector<int>& inFlight, time_t now, Idents& idents,
                         const CPackV7* start, const CKeySys* key, bool probe)
{
    std::lock_guard lk(m_Mutex);
    Expire(now);
    Sender* known = Find(to, port);
    if ((known && (known->live || now < known->until)) || LiveCount() >= s_Live)
        return false;
    // The idents of the moment, unless they are older than a challenge's life, one of them
    // went in flight, or this sender had them last time.
    const bool fresh = now - m_PairDrawn < s_Life &&
                       std::none_of(m_Pair.begin(), m_Pair.end(),
                                    [&](int i) {
                                        return std::find(inFlight.begin(), inFlight.end(), i) != inFlight.end() ||
                                               (known && Has(known->idents, i));
                                    });
    if (!fresh && !Draw(inFlight, now))
        return false;
    Sender& s = Place(to, port, now);
    s.earlier = s.idents;
    s.idents = m_Pair;
    s.acked.fill(false);
    s.live = true;
    s.probe = probe;
    s.began = now;
    s.seen = now;
    s.until = now + Wait(s.misses);
    s.start.reset();
    if (start)
    {
        s.start = std::make_unique<CPackV7>(*start);
        s.key = key ? *key : CKeySys();
    }
    idents = m_Pair;
    return true;
}

CV7LinkFacts::typProof CChallengeV7::Classify(Sender* s, int repl, bool inFlight, time_t now) const
{
    if (!s || repl == 0)
        return CV7LinkFacts::proofNone;
    for (int k = 0; k < s_Idents; ++k)
        if (s->idents[k] == repl)
        {
            for (int j = 0; j < s_Idents; ++j)
                if (j != k && !s->acked[j])
                    return CV7LinkFacts::proofPart;
            return CV7LinkFacts::proofWhole;
        }
    // The window's packets and what was sent there before are ours: late, not wrong. An
    // ident held for another sender's challenge was never sent here: wrong.
    if (inFlight || (Has(s->earlier, repl) && Reserved(repl, now)))
        return CV7LinkFacts::proofNone;
    return CV7LinkFacts::proofWrong;
}

CV7LinkFacts::typProof CChallengeV7::Proof(const in6_addr& from, int port, int repl, bool inFlight, time_t now)
{
    std::lock_guard lk(m_Mutex);
    return Classify(Live(from, port, now), repl, inFlight, now);
}

CV7LinkFacts::typProof CChallengeV7::Acknowledge(const in6_addr& from, int port, int repl, time_t now)
{
    std::lock_guard lk(m_Mutex);
    Sender* s = Live(from, port, now);
    const CV7LinkFacts::typProof proof = Classify(s, repl, false, now);
    if (proof == CV7LinkFacts::proofPart || proof == CV7LinkFacts::proofWhole)
        for (int k = 0; k < s_Idents; ++k)
            if (s->idents[k] == repl)
                s->acked[k] = true;
    return proof;
}

bool CChallengeV7::Proven(const in6_addr& from, int port, time_t now, CPackV7& start, CKeySys& key)
{
    std::lock_guard lk(m_Mutex);
    Sender* s = Find(from, port);
    if (!s)
        return false;
    const bool handle = s->start && now - s->began <= s_Horizon;
    if (handle)
    {
        start = *s->start;
        key = s->key;
    }
    s->live = false;
    s->start.reset();
    s->misses = 0;
    s->until = 0;
    return handle;
}

void CChallengeV7::Failed(const in6_addr& from, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    if (Sender* s = Find(from, port))
        Miss(*s, now);
}

void CChallengeV7::Reset()
{
    std::lock_guard lk(m_Mutex);
    for (Sender& s : m_Senders)
        s = Sender{};
    m_PairDrawn = -1000000;
    m_Held.fill(Held{0, 0});
}
