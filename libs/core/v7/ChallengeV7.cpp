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

int CChallengeV7::Wait() const
{
    return std::min(s_Life << std::min(m_Wrong, 6), s_MaxWait);
}

bool CChallengeV7::Free(time_t now)
{
    std::lock_guard lk(m_Mutex);
    if (m_Waiting && now - m_Began >= s_Life)
        m_Waiting = false;
    return !m_Waiting && now >= m_Until;
}

bool CChallengeV7::WaitsFor(const in6_addr& addr, int port, time_t now)
{
    std::lock_guard lk(m_Mutex);
    return m_Waiting && now - m_Began < s_Life && port == m_Port && isEqIPv6(addr, m_To);
}

bool CChallengeV7::Begin(const in6_addr& to, int port, const std::vector<int>& inFlight, time_t now, Idents& idents)
{
    std::lock_guard lk(m_Mutex);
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
        idents[k] = free[at];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(at));
        // Held in the place of an expired ident, or else of the one held longest.
        auto slot = std::min_element(m_Held.begin(), m_Held.end(),
                                     [](const Held& a, const Held& b) { return a.until < b.until; });
        *slot = Held{idents[k], now + s_Keep};
    }
    m_Waiting = true;
    m_To = to;
    m_Port = port;
    m_Idents = idents;
    m_Acked.fill(false);
    m_Began = now;
    m_Until = now + Wait();
    return true;
}

CV7LinkFacts::typProof CChallengeV7::Proof(const in6_addr& from, int port, int repl, bool inFlight, time_t now)
{
    std::lock_guard lk(m_Mutex);
    if (!m_Waiting || now - m_Began >= s_Life || port != m_Port || !isEqIPv6(from, m_To) || repl == 0)
        return CV7LinkFacts::proofNone;
    for (int k = 0; k < s_Idents; ++k)
        if (m_Idents[k] == repl)
        {
            m_Acked[k] = true;
            const bool whole = std::all_of(m_Acked.begin(), m_Acked.end(), [](bool a) { return a; });
            return whole ? CV7LinkFacts::proofWhole : CV7LinkFacts::proofPart;
        }
    // The window's packets and those of earlier challenges are ours: late, not wrong.
    if (inFlight || Reserved(repl, now))
        return CV7LinkFacts::proofNone;
    return CV7LinkFacts::proofWrong;
}

void CChallengeV7::Proven()
{
    std::lock_guard lk(m_Mutex);
    m_Waiting = false;
    m_Wrong = 0;
    m_Until = 0;
}

void CChallengeV7::Failed(time_t now)
{
    std::lock_guard lk(m_Mutex);
    m_Waiting = false;
    if (m_Wrong < 6)
        ++m_Wrong;
    m_Until = std::max(m_Until, std::max(now, m_Began) + Wait());
}

void CChallengeV7::Reset()
{
    std::lock_guard lk(m_Mutex);
    m_Waiting = false;
    m_Wrong = 0;
    m_Until = 0;
    m_Held.fill(Held{0, 0});
}
