#include "SaveCheck.h"

#include "MerovaxLogs.h"
#include "MerovaxRes.h"

#include "ui/MessageBox.h"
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
                            const std::function<CHeld(const std::string&)>& holds, std::string* lastRead,
                            const char* getQuery)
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
        const bool ok = port.SendRequestGET(getCommand, text, getQuery);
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
    CChange change;
    change.set = set;
    change.body = text;
    change.get = get;
    change.holds = [&](const std::string& read) { return same(text, read); };
    const COutcome o = CServerChange::Send(target, change);
    why = o.why;
    return o.Held();
}

wxString CfgWhy(const CCfgPort& port)
{
    if (port.Cause() == CfgCause::Refused)
        return wxString::Format(_W_(IDS_CFG_REFUSED), port.Status());
    const int cause = CCfgPort::CauseText(port.Cause());
    return cause != 0 ? _W_(cause) : wxString();
}

COutcome CServerChange::Send(const CCfgTarget& target, const CChange& change)
{
    COutcome o;
    CCfgPort port(target);
    if (port.SendRequestPOST(change.set, change.body, change.query.empty() ? nullptr : change.query.c_str()))
    {
        o.fate = CChangeFate::Done;
        return o;
    }
    if (port.Cause() == CfgCause::Refused)
    {
        // The server answered: it did not do the request, or it held the change already.
        if (port.Status() == 409 && change.conflictIsDone)
        {
            o.fate = CChangeFate::Done;
            return o;
        }
        o.fate = CChangeFate::Refused;
        o.why = port.Status() == 409 && change.conflictText != 0 ? _W_(change.conflictText) : CfgWhy(port);
        return o;
    }
    if (!port.AnswerLost())
    {
        // It never reached the server whole.
        o.fate = CChangeFate::NotTaken;
        o.why = CfgWhy(port);
        return o;
    }
    o.lost = true;
    const CSaveFate fate = CLostSave::Settle(
        target, port, change.get,
        [&](const std::string& read) {
            try
            {
                return change.holds(read) ? CHeld::Change : CHeld::Old;
            }
            catch (ErrorXML& e)
            {
                if (target.log != nullptr)
                    target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
                return CHeld::Unread;
            }
        },
        &o.lastRead, change.getQuery.empty() ? nullptr : change.getQuery.c_str());
    switch (fate)
    {
    case CSaveFate::Taken:
        o.fate = CChangeFate::Taken;
        o.why = _W_(IDS_SAVE_LOST_APPLIED);
        break;
    case CSaveFate::NotTaken:
        o.fate = CChangeFate::NotTaken;
        o.why = _W_(IDS_SAVE_LOST_NOT_APPLIED);
        break;
    case CSaveFate::Unknown:
        o.fate = CChangeFate::Unknown;
        o.why = _W_(IDS_SAVE_LOST_UNKNOWN);
        break;
    }
    return o;
}

wxString COutcomeBox::Text(const COutcome& o, const COutcomeTexts& t)
{
    auto withWhy = [&o](const wxString& head) { return o.why.empty() ? head : head + "\n" + o.why; };
    switch (o.fate)
    {
    case CChangeFate::Done:
        return t.done;
    case CChangeFate::Taken:
        return (t.done.empty() ? wxString() : t.done + "\n") + t.what + ": " + o.why;
    case CChangeFate::NotTaken:
    case CChangeFate::Refused:
        return withWhy(t.failed);
    case CChangeFate::Unknown:
        return withWhy(wxString::Format(_W_(IDS_SAVE_UNKNOWN_HEAD), t.what));
    }
    return wxString();
}

long COutcomeBox::Icon(CChangeFate fate)
{
    switch (fate)
    {
    case CChangeFate::Done:
    case CChangeFate::Taken:
        return wxICON_INFORMATION;
    case CChangeFate::Unknown:
        return wxICON_WARNING;
    case CChangeFate::NotTaken:
    case CChangeFate::Refused:
        break;
    }
    return wxICON_ERROR;
}

void COutcomeBox::Show(const COutcome& o, const COutcomeTexts& t, CBadLog* log, wxWindow* parent)
{
    const wxString text = Text(o, t);
    if (text.empty())
        return;
    if (!o.Held() && log != nullptr)
        log->Put(toDBString(text).c_str(), false);
    TavrMessageBox(text, "Merovax", wxOK | Icon(o.fate), parent);
}

wxString COutcomeBox::PartsTaken(const std::vector<wxString>& parts)
{
    wxString list;
    for (const wxString& p : parts)
        list += (list.empty() ? "" : ", ") + p;
    return wxString::Format(_W_(IDS_SAVE_PARTS_TAKEN), list);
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

std::vector<std::string> CLostSave::TeamNames(const std::string& structure)
{
    xmlDoc* doc = xmlReadMemory(structure.data(), static_cast<int>(structure.size()), nullptr, nullptr,
                                XML_PARSE_OLD10 | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_HUGE);
    const xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    if (root == nullptr)
    {
        xmlFreeDoc(doc);
        throw ErrorXML(ERRXML_LOAD);
    }
    std::vector<std::string> names;
    for (const xmlNode* n = root->children; n != nullptr; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "PULT") == 0)
        {
            xmlChar* name = xmlGetProp(n, BAD_CAST "Name");
            names.emplace_back(name != nullptr ? reinterpret_cast<const char*>(name) : "");
            xmlFree(name);
        }
    xmlFreeDoc(doc);
    return names;
}

bool CLostSave::HoldsTeams(const std::string& sent, const std::string& read)
{
    const std::vector<std::string> have = TeamNames(read);
    for (const std::string& name : TeamNames(sent))
        if (std::find(have.begin(), have.end(), name) == have.end())
            return false;
    return true;
}
