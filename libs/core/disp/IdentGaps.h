#pragma once
// The idents a peer skipped. A Disp sender numbers every packet it tracks 1..255 in turn,
// so an ident that never comes while later ones do is a packet the peer gave up: its sender
// hears nothing of it, and neither would we. Late and repeated packets fill their place;
// what is still missing after the resend horizon is a gap in what the peer sent.

#include <chrono>
#include <map>

class CIdentGaps
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // How long a skipped ident may still come (five sends two seconds apart and what the
    // network holds back).
    static constexpr int s_HorizonMs = 12000;
    // A jump this far ahead is not a few packets overtaken: the peer's numbering began
    // anew, or packets were lost in such number that the jump is a gap at once.
    static constexpr int s_MaxAhead = 64;

    // A numbered packet came; true when it reveals a gap at once (a jump past s_MaxAhead).
    bool Received(int ident, TimePoint now);
    // The skipped idents older than the horizon, forgotten; 0 when nothing is overdue.
    // `found`, when given, is set to when the earliest of them was found skipped: what is
    // missing was sent before that, however late the horizon is looked at.
    int Overdue(TimePoint now, TimePoint* found = nullptr);
    // The peer starts its numbering again (a new link).
    void Reset();
    int Missing() const { return static_cast<int>(m_Missing.size()); }

private:
    int m_High = 0;  // the ident furthest ahead, 0 before the first
    std::map<int, TimePoint> m_Missing;
};
