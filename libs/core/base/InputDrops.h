// What a receiving socket does with outside input it will not take, and how a fault of its
// own peer reaches the person.
//
// Anyone who can reach a port can send it anything, as fast as they like. A datagram that
// is refused (a foreign sender, empty, too long, too short, undecodable, a replay of an
// unwanted packet) is dropped and counted here; a line about it is written only through
// the repeat filter: the first of its kind from a host, then at most once per interval,
// with how many that sender had dropped meanwhile. The filter remembers a bounded number of
// hosts, so neither the memory nor the log grows with the number of datagrams or senders.
// What a sender dropped after its last line is told as well when nothing else would tell
// it (Untold): once that sender has been quiet for s_QuietSeconds, and whatever is left
// when the socket stops, one line per sender.
//
// A fault of the configured peer that persists (its data cannot be deciphered, say) is a
// notice for the person, not a box per datagram: CFaultNotice lets it through once, and
// again only once a good packet came in between or the kind of fault changed, and never
// the same kind twice within the repeat interval.
#pragma once

#include "base/BaseLog.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CInputDrops
{
public:
    enum typDrop
    {
        dropForeign,      // a sender the socket does not listen to
        dropEmpty,        // a datagram without bytes
        dropLong,         // longer than the receive buffer
        dropShort,        // too short to be a packet
        dropUndecodable,  // cannot be deciphered or fails its check
        dropRefused,      // decoded, but refused by the link (a replay, the wrong way, ...)
        reportAddress,    // not dropped: a report of a peer's new address, filtered the same way
        dropCount
    };

    // Lines the filter holds with their host (one per kind and reason of a host); more fall
    // together under their kind alone. A host keeps its own line for as long as the filter
    // holds it, so no sender has a first line of its own and then its kind's. The hosts
    // the program's own peers spoke from (Know) are always told apart: a crowd of strangers
    // must not hide what the unit itself sent.
    static constexpr std::size_t s_MaxHosts = 256;
    static constexpr std::size_t s_KnownHosts = 16;
    // A sender that dropped nothing for this long has ended its run: what it dropped since
    // its last line is told (Untold).
    static constexpr int s_QuietSeconds = 60;

    // `minutes`: the interval of the repeat filter.
    explicit CInputDrops(int minutes = 5);
    CInputDrops(const CInputDrops&) = delete;
    CInputDrops& operator=(const CInputDrops&) = delete;

    // Counts one dropped datagram of `host` (any text that names the sender, usually its
    // address); `reason` tells reports of one kind apart (a text id, say). True when a line
    // is to be written now; `since` is then the number this host dropped for this kind and
    // reason since its last line (this one included), and `others` how many of senders the
    // filter no longer tells apart were dropped for them since (see FoldForgotten).
    bool Drop(typDrop kind, const std::string& host, std::uint64_t& since, int reason = 0);
    bool Drop(typDrop kind, const std::string& host, std::uint64_t& since, std::uint64_t& others, int reason);
    // The same with the line made here: empty when nothing is to be written, else `text`
    // (without the blanks it may end in),
    // followed by how many like it the sender had dropped since its last line when there
    // were more, and by the others' count when there is one.
    std::wstring DropLine(typDrop kind, const std::string& host, const std::wstring& text, int reason = 0);

    // The lines that tell what was dropped and not told yet, one per sender (the senders no
    // longer told apart as one): with `all`, of every sender (the socket stops); else of
    // those quiet for s_QuietSeconds, looked at no more than once a second, so a caller
    // may ask at every datagram. "N more datagrams dropped from <sender> since <time>",
    // with the count of each kind. What is told here is not told again.
    std::vector<std::wstring> Untold(bool all);

    // A host a good packet came from (the latest s_KnownHosts are kept): its drops are
    // always told apart from the others', however many senders the filter has met.
    void Know(const std::string& host);
    // Grows with every change Know makes to the hosts known: a caller that remembers the
    // raw address it named last may skip naming it again while this stays.
    std::uint64_t KnownChanges() const { return m_KnownChanges.load(std::memory_order_acquire); }

    std::uint64_t Count(typDrop kind) const { return m_Count[kind].load(); }
    // Every datagram dropped (address reports left out).
    std::uint64_t Total() const;
    static const wchar_t* Name(typDrop kind);
    // A datagram's size as its line tells it: "1 byte", "40 bytes".
    static std::wstring Bytes(int n);

    // The repeat filter (tests replace its clock).
    CBaseLog::DelayMsg& Filter() { return m_Filter; }

private:
    // The counts of forgotten senders go to their kind and reason (under the lock).
    void FoldForgotten();

    // What was dropped under one key and not told yet.
    struct Pending
    {
        std::uint64_t count = 0;
        std::int64_t first = 0;  // the filter's time of the first of them
        std::int64_t last = 0;   // and of the latest
        int kind = 0;
        std::string host;  // empty for senders no longer told apart
        void Add(const Pending& other);
    };

    std::array<std::atomic<std::uint64_t>, dropCount> m_Count{};
    // By the filter's key (kind, reason and host): what was dropped since the key's last
    // line; at most twice the filter's bound.
    std::map<std::string, Pending> m_Since;
    // (kind, reason): what forgotten senders dropped since their last lines.
    std::map<std::pair<int, int>, Pending> m_Others;
    std::int64_t m_LastLook = 0;  // the last look for quiet senders (Untold)
    std::mutex m_Mutex;
    std::vector<std::string> m_Known;  // the latest first
    std::atomic<std::uint64_t> m_KnownChanges{0};
    CBaseLog::DelayMsg m_Filter;
};

// One notice per persistent fault of a peer.
class CFaultNotice
{
public:
    // `minutes`: a kind of fault told is not told again within this interval, whatever
    // came in between (a peer whose packets are now good, now not, would otherwise be one
    // box per packet).
    explicit CFaultNotice(int minutes = 5) : m_Filter(minutes) {}
    CFaultNotice(const CFaultNotice&) = delete;
    CFaultNotice& operator=(const CFaultNotice&) = delete;

    // A fault of `kind` (any number other than 0). True when the person is to be told now:
    // the first fault, or the first after a good packet, or one of another kind than the
    // last; and its kind was not told within the interval.
    bool Fault(int kind);
    // A good packet came: the next fault is news again.
    void Good() { m_Last = 0; }
    int Last() const { return m_Last; }
    // Faults told (tests and the figures of a flood).
    std::uint64_t Told() const { return m_Told; }

    // The interval's filter (tests replace its clock).
    CBaseLog::DelayMsg& Filter() { return m_Filter; }

private:
    std::atomic<int> m_Last{0};
    std::atomic<std::uint64_t> m_Told{0};
    CBaseLog::DelayMsg m_Filter;
};
