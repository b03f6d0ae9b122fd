#include "SaveCheck.h"

#include "MerovaxLogs.h"
#include "MerovaxRes.h"

#include "ui/WxText.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

int CLostSave::s_PollMs = 1000;

CSaveFate CSaveSettle::Settle(Clock::time_point pendingUntil, int pollMs, const std::function<CHeld()>& read,
                              const std::function<bool()>& cancelled)
{
    for (;;)
    {
        if (cancelled())
            return CSaveFate::Unknown;
        // Decided before the reading begins: a reading that starts while the save may still
        // be pending proves nothing by not showing it.
        const bool afterBound = Clock::now() >= pendingUntil;
        const CHeld held = read();
        if (held == CHeld::Change)
            return CSaveFate::Taken;
        if (afterBound)
            return held == CHeld::Old ? CSaveFate::NotTaken : CSaveFate::Unknown;
        const auto next = std::min(Clock::now() + std::chrono::milliseconds(std::max(pollMs, 1)), pendingUntil);
        while (Clock::now() < next)
        {
            if (cancelled())
                return CSaveFate::Unknown;
            std::this_thread::sleep_for(std::min<Clock::duration>(next - Clock::now(), std::chrono::milliseconds(20)));
        }
    }
}

CSaveFate CLostSave::Settle(const CCfgTarget& target, const CCfgPort& lost, const char* getCommand,
                            const std::function<CHeld(const std::string&)>& holds, std::string* lastRead)
{
    using Clock = CSaveSettle::Clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point until = lost.SentAt() + std::chrono::milliseconds(target.totalMs);
    // The readings run where the waiting runs; they need no window of their own.
    CCfgTarget quiet = target;
    quiet.runner = nullptr;
    std::mutex lock;
    CCfgPort* current = nullptr;
    std::atomic<bool> cancelled{false};
    CSaveFate fate = CSaveFate::Unknown;
    std::string last;
    auto read = [&] {
        CCfgPort port(quiet);
        {
            std::lock_guard lk(lock);
            if (cancelled)
                return CHeld::Unread;
            current = &port;
        }
        std::string text;
        const bool ok = port.SendRequestGET(getCommand, text);
        {
            std::lock_guard lk(lock);
            current = nullptr;
        }
        if (!ok)
            return CHeld::Unread;
        last = text;
        return holds(text);
    };
    auto work = [&] { fate = CSaveSettle::Settle(until, s_PollMs, read, [&] { return cancelled.load(); }); };
    auto cancel = [&] {
        std::lock_guard lk(lock);
        cancelled = true;
        if (current != nullptr)
            current->Cancel();
    };
    // The bar runs out with the time the save may still be pending.
    auto done = [&] {
        const double whole = std::chrono::duration<double>(until - start).count();
        if (whole <= 0)
            return 1.0;
        return std::clamp(std::chrono::duration<double>(Clock::now() - start).count() / whole, 0.0, 1.0);
    };
    if (target.log != nullptr)
        target.log->PutUtf8(std::string(getCommand) + ": the answer to the save was lost; reading back");
    if (target.runner != nullptr)
        target.runner->Run(work, cancel, done, IDS_SAVE_CHECKING);
    else
        work();
    if (target.log != nullptr)
        target.log->PutUtf8(std::string(getCommand) + (fate == CSaveFate::Taken      ? ": the change was taken"
                                                       : fate == CSaveFate::NotTaken ? ": the change was not taken"
                                                                                     : ": whether the change was taken "
                                                                                       "is unknown"));
    if (lastRead != nullptr)
        *lastRead = std::move(last);
    return fate;
}

bool CLostSave::SendDocument(const CCfgTarget& target, const char* set, const char* get, const std::string& text,
                             const std::function<bool(const std::string&, const std::string&)>& same, wxString& why)
{
    why.clear();
    CCfgPort port(target);
    if (port.SendRequestPOST(set, text))
        return true;
    if (!port.AnswerLost())
    {
        if (const int cause = CCfgPort::CauseText(port.Cause()); cause != 0)
            why = _W_(cause);
        return false;
    }
    const CSaveFate fate = Settle(target, port, get, [&](const std::string& read) {
        try
        {
            return same(text, read) ? CHeld::Change : CHeld::Old;
        }
        catch (ErrorXML& e)
        {
            if (target.log != nullptr)
                target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
            return CHeld::Unread;
        }
    });
    why = _W_(fate == CSaveFate::Taken      ? IDS_SAVE_LOST_APPLIED
              : fate == CSaveFate::NotTaken ? IDS_SAVE_LOST_NOT_APPLIED
                                            : IDS_SAVE_LOST_UNKNOWN);
    return fate == CSaveFate::Taken;
}

namespace {

// The canonical text of a document; empty when it does not parse.
std::string Canonical(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_OLD10 | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
    if (doc == nullptr)
        return std::string();
    xmlChar* out = nullptr;
    const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    std::string canonical = n > 0 && out != nullptr ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(n))
                                                    : std::string();
    xmlFree(out);
    xmlFreeDoc(doc);
    return canonical;
}

}  // namespace

bool CLostSave::SameStructure(const std::string& a, const std::string& b)
{
    const std::string ca = Canonical(a);
    return !ca.empty() && ca == Canonical(b);
}
