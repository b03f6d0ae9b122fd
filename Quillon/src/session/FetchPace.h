#pragma once
// How late the remote requests of one fetch (a report's run, a connect) have come in all.
//
// A request over the server session carries one row at a time and waits for its answer
// before the next may go: on a link that loses datagrams every lost request or answer
// waits for the send window's repeat (the first one 1.5 to 2 s after the send), so a
// report of a few thousand requests that takes a second on a clean link takes an hour and
// more, each request within its own wait. What is bounded here is the whole: the time the
// requests have waited beyond what a working link takes, added up over the fetch. Once it
// passes the bound the fetch is refused and the link named, instead of the person looking
// at a bar that does not move. A clean link adds nothing, whatever the size of the report.
// The two channels carry requests at once: a span in which both wait is late once, as the
// whole is late by it once.
//
// Plain and clocked from outside: the session gives the times (its steady clock), tests
// give their own.

#include <chrono>
#include <utility>
#include <vector>

class FetchPace
{
public:
    using clock = std::chrono::steady_clock;
    using ms = std::chrono::milliseconds;

    // An answer within a second came at the pace of the link: the loopback answers in well
    // under a millisecond and a distant server over a mobile link in a few hundred. One that
    // takes longer has waited for a repeat of the window (or crossed a link that delays
    // by seconds), and what it took beyond the second is lateness.
    static constexpr ms s_OnTime{1000};
    // A fetch whose requests have come a minute later in all than on time is refused. At 30%
    // loss each way about every other request waits for a repeat of 2 s, so the bound is met
    // some 100 requests (a minute or two) into the fetch, where appendix 1 of 36 lifts for a
    // month needs about 4,200 requests and would take an hour and a half; with answers
    // delayed by 2 s it is met after some 40 requests. Short outages (a request or two
    // waiting its whole 16 s) stay within it.
    static constexpr ms s_Overdue{60000};

    explicit FetchPace(ms overdue = s_Overdue) : m_Overdue(overdue) {}

    // A new whole: nothing late, no rows.
    void Begin();
    // The request of a channel (0 or 1) went out at `at`.
    void Sent(int channel, clock::time_point at);
    // The server said at `at` that it is working on the request: the time it works is the
    // database's, not the link's, and the request is counted no further.
    void Working(int channel, clock::time_point at);
    // The request ended at `at` (answered, or not in its wait); its lateness is added.
    void Ended(int channel, clock::time_point at);
    // A row came.
    void Row() { ++m_Rows; }

    // Lateness in all, and whether it has passed the bound.
    ms Late() const { return m_Late; }
    bool Overdue() const { return m_Late > m_Overdue; }
    long long Rows() const { return m_Rows; }
    ms Bound() const { return m_Overdue; }
    void SetBound(ms overdue) { m_Overdue = overdue; }

private:
    ms m_Overdue;
    ms m_Late{0};
    long long m_Rows = 0;
    clock::time_point m_Since[2]{};
    // The late spans counted that a request still under way may overlap, oldest first.
    std::vector<std::pair<clock::time_point, clock::time_point>> m_Counted;
};
