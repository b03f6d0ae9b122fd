/*
 * Follows idents around a 1..255 cycle and remembers the skipped ones. Received records or fills
 * places as packets come, and Overdue removes and counts those missing too long. No lock is taken
 * here, so callers must serialise the calls.
 */
#include "disp/IdentGaps.h"

namespace {
// Steps from `from` forward to `to` on the cycle 1..255.
int Ahead(int from, int to)
{
    // Adding 255 keeps a wrapped distance positive: from 254 to 2 gives -252, then 3.
    return ((to - from) % 255 + 255) % 255;
}
int Next(int ident)
{
    return ident % 255 + 1;
}
}  // namespace

bool CIdentGaps::Received(int ident, TimePoint now)
{
    if (ident < 1 || ident > 255)
        return false;
    if (m_High == 0) {
        m_High = ident;
        return false;
    }
    const int ahead = Ahead(m_High, ident);
    if (ahead == 0)
        return false;
    // Half the cycle decides the direction: after 10, ident 5 is 250 ahead, so it counts as late.
    if (ahead > 127) {
        // Behind the furthest: a packet repeated or overtaken, filling its place.
        m_Missing.erase(ident);
        return false;
    }
    bool jump = false;
    if (ahead > s_MaxAhead) {
        m_Missing.clear();
        jump = true;
    } else
        for (int id = Next(m_High); id != ident; id = Next(id))
            m_Missing.emplace(id, now);
    m_Missing.erase(ident);
    m_High = ident;
    return jump;
}

int CIdentGaps::Overdue(TimePoint now, TimePoint* found)
{
    int n = 0;
    for (auto it = m_Missing.begin(); it != m_Missing.end();) {
        if (now - it->second > std::chrono::milliseconds(s_HorizonMs)) {
            if (found != nullptr && (n == 0 || it->second < *found))
                *found = it->second;
            it = m_Missing.erase(it);
            ++n;
        } else
            ++it;
    }
    return n;
}

void CIdentGaps::Reset()
{
    m_High = 0;
    m_Missing.clear();
}
