#include "server/SaveCheck.h"

#include "documents/Cloud.h"
#include "documents/ConfigDomain.h"
#include "DocMerge.h"
#include "server/FieldLabels.h"
#include "host/ErrLog.h"
#include "strings/MerovaxRes.h"

#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

int CLostSave::s_PollMs = 1000;

CSaveFate CSaveSettle::Settle(Clock::time_point pendingUntil, int pollMs, const std::function<CHeld()>& read,
                              const std::function<bool()>& cancelled)
{
    for (;;)
    {
        if (cancelled())
            return CSaveFate::Cancelled;
        // Decided before the reading begins: a reading that starts while the save may still
        // be pending proves nothing by not showing it.
        const bool afterBound = Clock::now() >= pendingUntil;
        const CHeld held = read();
        if (held == CHeld::Change)
            return CSaveFate::Taken;
        // A reading cut short by the Cancel says nothing of the server.
        if (cancelled())
            return CSaveFate::Cancelled;
        if (afterBound)
            return held == CHeld::Old     ? CSaveFate::NotTaken
                   : held == CHeld::Other ? CSaveFate::Other
                                          : CSaveFate::Unknown;
        const auto next = std::min(Clock::now() + std::chrono::milliseconds(std::max(pollMs, 1)), pendingUntil);
        while (Clock::now() < next)
        {
            if (cancelled())
                return CSaveFate::Cancelled;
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
        target.log->PutUtf8(std::string(getCommand) +
                            (fate == CSaveFate::Taken      ? ": the change was taken"
                             : fate == CSaveFate::NotTaken ? ": the change was not taken"
                             : fate == CSaveFate::Other    ? ": the server holds another change"
                             : fate == CSaveFate::Cancelled
                                 ? ": the check was cancelled; whether the change was taken is unknown"
                                 : ": whether the change was taken is unknown"));
    if (lastRead != nullptr)
        *lastRead = std::move(last);
    return fate;
}

wxString CfgWhy(const CCfgPort& port)
{
    if (port.Cause() == CfgCause::Refused)
        return wxString::Format(_W_(IDS_CFG_REFUSED), port.Status());
    const int cause = CCfgPort::CauseText(port.Cause());
    return cause != 0 ? _W_(cause) : wxString();
}

wxString WithCfgWhy(const wxString& text, const CCfgPort& port)
{
    const wxString why = CfgWhy(port);
    return why.empty() ? text : text + "\n" + why;
}

CChange CChange::Replacing(const char* set, const char* get, std::string body, const wxString& what)
{
    CChange change;
    change.set = set;
    change.get = get;
    change.body = std::move(body);
    change.kind = Kind::Replace;
    change.what = what;
    return change;
}

CChange SettingsChange(std::string body, const wxString& what)
{
    CChange change = CChange::Replacing("SetConfig", "GetConfig", std::move(body), what);
    // Both sides as the configurator writes them: the settings it fills in where the server
    // leaves them out, and the server's own hints, do not count as changed.
    change.normal = &CConfigDomain::Normal;
    change.merges = true;
    change.written = &CConfigDomain::AsWritten;
    return change;
}

CChange StructureChange(std::string body, const wxString& what)
{
    CChange change = CChange::Replacing("SetStruct", "GetStruct", std::move(body), what);
    change.merges = true;
    change.written = [](const std::string& text) {
        CCloud cloud;
        cloud.XMLLoadStr(text.c_str());
        std::string out;
        cloud.XMLStr(out);
        return out;
    };
    return change;
}

wxString CServerChange::ClashText(const wxString& what, const std::vector<CMergeClash>& clashes)
{
    // A question longer than a screen helps nobody: the first lines, and how many more.
    constexpr std::size_t shown = 12;
    auto value = [](const std::string& v, bool gone) {
        return gone ? _W_(IDS_CLASH_GONE) : "\"" + wxString::FromUTF8(v) + "\"";
    };
    // Two elements that ended with one name look alike: each is told by what it was.
    auto which = [](const CMergeClash& c, const std::string& was, const std::string& number) {
        if (c.mineWas.empty() && c.theirsWas.empty() && c.mineNumber.empty() && c.theirsNumber.empty())
            return wxString();
        wxString parts;
        if (!was.empty())
            parts = wxString::Format(_W_(IDS_CLASH_WAS), wxString::FromUTF8(was));
        if (!number.empty())
            parts += (parts.empty() ? "" : ", ") + wxString::Format(_W_(IDS_CLASH_NUMBER), wxString::FromUTF8(number));
        return " (" + (parts.empty() ? _W_(IDS_CLASH_NEW) : parts) + ")";
    };
    // A field is named as its page shows it, behind the element that holds it.
    auto place = [](const CMergeClash& c) {
        if (c.attr.empty())
            return wxString::FromUTF8(c.where);
        const wxString field = CFieldLabels::Of(c.tag, c.attr);
        return c.element.empty() ? field : wxString::FromUTF8(c.element) + " / " + field;
    };
    wxString lines;
    for (std::size_t i = 0; i < clashes.size() && i < shown; ++i)
    {
        const CMergeClash& c = clashes[i];
        lines += (lines.empty() ? "" : "\n") + wxString::Format(_W_(IDS_CLASH_LINE), place(c),
                                                                 value(c.mine, c.mineGone) +
                                                                     which(c, c.mineWas, c.mineNumber),
                                                                 value(c.theirs, c.theirsGone) +
                                                                     which(c, c.theirsWas, c.theirsNumber));
        if (!c.keptAs.empty())
            lines += wxString::Format(_W_(IDS_CLASH_KEPT), wxString::FromUTF8(c.keptAs));
    }
    if (clashes.size() > shown)
        lines += "\n" + wxString::Format(_W_(IDS_CLASH_MORE), static_cast<int>(clashes.size() - shown));
    return wxString::Format(_W_(IDS_SAVE_CLASH), what, lines);
}

bool CServerChange::AllShown(const std::vector<CMergeClash>& met, const std::vector<CMergeClash>& shown)
{
    return std::all_of(met.begin(), met.end(), [&shown](const CMergeClash& c) {
        return std::find(shown.begin(), shown.end(), c) != shown.end();
    });
}

std::optional<CSaveAnswer> CServerChange::AskUntilSettled(
    CSaveQuestions* questions, const wxString& what, std::vector<CMergeClash> clashes,
    const std::function<bool(CDocMerge::Side, std::vector<CMergeClash>&)>& merge)
{
    for (;;)
    {
        const CSaveAnswer answer = questions != nullptr ? questions->AskClashes(what, clashes) : CSaveAnswer::Nothing;
        if (answer != CSaveAnswer::Mine && answer != CSaveAnswer::Theirs)
            return CSaveAnswer::Nothing;
        std::vector<CMergeClash> met;
        if (!merge(answer == CSaveAnswer::Mine ? CDocMerge::Side::Mine : CDocMerge::Side::Theirs, met))
            return std::nullopt;
        // The answer holds for what the user was shown, and for nothing else.
        if (AllShown(met, clashes))
            return answer;
        clashes = std::move(met);
    }
}

CDocFields::Fields CServerChange::FieldsOf(const CChange& change, const std::string& text)
{
    return CDocFields::Of(change.normal ? change.normal(text) : text);
}

std::string CServerChange::ReadBack(const CCfgTarget& target, const CChange& change, const std::string& sent)
{
    // The merge was made over a reading, and another writer may have saved between that
    // reading and the request's arrival: what the page shows, and the next save is made
    // from, is what the server holds now, not what went.
    CCfgPort reader(target);
    std::string text;
    if (reader.SendRequestGET(change.get, text, change.getQuery.empty() ? nullptr : change.getQuery.c_str()))
    {
        try
        {
            CDocFields::Of(text);
            return text;
        }
        catch (ErrorXML& e)
        {
            if (target.log != nullptr)
                target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
        }
    }
    // The save itself was answered: the document as it went is the best known.
    if (target.log != nullptr)
        target.log->PutUtf8(std::string(change.get) + ": the save was taken, reading it back failed; "
                                                      "the page keeps the document as it went");
    return sent;
}

namespace {

// Not done, but the server was read: the page shows what it holds, with the configurator's own
// changes (what `change` has against `base`) still laid over it; where both changed the same,
// the configurator's stays, and the next save asks. Their base is that reading with the
// configurator's changes undone.
void StillPending(const CCfgTarget& target, const CChange& change, const std::string& base, COutcome& o)
{
    if (o.lastRead.empty())
        return;
    try
    {
        auto form = [&change](const std::string& text) { return change.written ? change.written(text) : text; };
        const std::string b = form(base), mine = form(change.body), read = form(o.lastRead);
        o.serverCopy = CDocMerge::Merge(b, mine, read, CDocMerge::Side::Mine, nullptr);
        o.serverBase = CDocMerge::Merge(mine, b, read, CDocMerge::Side::Mine, nullptr);
    }
    catch (ErrorXML& e)
    {
        // The page keeps what it has.
        if (target.log != nullptr)
            target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
        o.serverCopy.clear();
        o.serverBase.clear();
    }
}

}  // namespace

CServerSave::CServerSave(const CCfgTarget& target, const CChange& change)
    : m_Target(target), m_Change(change), m_Key(CServerDocs::Key(change.get, change.getQuery)), m_Body(change.body)
{
    m_State.merges = change.merges && target.docs != nullptr && target.docs->Base(m_Key, m_Base);
    m_State.askOverwrite = !m_State.merges && target.docs != nullptr && change.kind != CChange::Kind::Own &&
                           target.docs->IsOther(m_Key);
}

CServerSave::~CServerSave() = default;

std::string CServerSave::Form(const std::string& text) const
{
    return m_Change.written ? m_Change.written(text) : text;
}

const CSaveQuestion* CServerSave::Run()
{
    for (;;)
    {
        const CSaveStep step = CSavePlan::Next(m_State);
        CStepGot got = CStepGot::Ok;
        switch (step)
        {
        case CSaveStep::Start:
        case CSaveStep::End:
            return nullptr;
        case CSaveStep::ReadNow:
            got = ReadNow();
            break;
        case CSaveStep::Merge:
            got = Merge();
            break;
        case CSaveStep::AskClashes:
            m_Question = {CSaveQuestion::Kind::Clashes, m_Change.what, m_Shown};
            m_State.last = step;
            return &m_Question;
        case CSaveStep::AskOverwrite:
            m_Question = {CSaveQuestion::Kind::Overwrite, m_Change.what, {}};
            m_State.last = step;
            return &m_Question;
        case CSaveStep::Write:
            got = Write();
            break;
        case CSaveStep::ReadBack:
            ReadBackStep();
            break;
        case CSaveStep::Settle:
            SettleStep();
            break;
        }
        m_State.last = step;
        m_State.got = got;
    }
}

void CServerSave::Answer(CSaveAnswer answer)
{
    if (m_State.last == CSaveStep::AskClashes && (answer == CSaveAnswer::Mine || answer == CSaveAnswer::Theirs))
    {
        m_Side = answer == CSaveAnswer::Mine ? CDocMerge::Side::Mine : CDocMerge::Side::Theirs;
        m_State.got = CStepGot::Ok;
        return;
    }
    if (m_State.last == CSaveStep::AskOverwrite && answer == CSaveAnswer::Send)
    {
        // Asked once: the next save of the document goes without the question.
        m_Target.docs->ClearOther(m_Key);
        m_State.got = CStepGot::Ok;
        return;
    }
    m_O.declined = true;
    m_State.got = CStepGot::Declined;
}

CStepGot CServerSave::ReadNow()
{
    // What the server holds now, with the changes made here laid over it: whatever another
    // writer changed meanwhile stays. The window left is the time between the last reading
    // and the request's arrival: the interface has no version to refuse a stale document with.
    if (!m_Reader)
        m_Reader = std::make_unique<CCfgPort>(m_Target);
    m_Now.clear();
    if (m_Reader->SendRequestGET(m_Change.get, m_Now, m_Change.getQuery.empty() ? nullptr : m_Change.getQuery.c_str()))
        return CStepGot::Ok;
    m_O.fate = CChangeFate::NotTaken;
    m_O.why = _W_(IDS_SAVE_READ_NOW_FAILED);
    if (const wxString cause = CfgWhy(*m_Reader); !cause.empty())
        m_O.why += "\n" + cause;
    return CStepGot::Failed;
}

CStepGot CServerSave::Merge()
{
    // A structure of tens of thousands of lifts takes seconds to merge: the window keeps
    // painting, and after a moment says what it is waiting for. Cancel there saves nothing;
    // the merge itself runs to its end unseen.
    std::optional<ErrorXML> failed;
    std::atomic<bool> stopped{false};
    std::vector<CMergeClash> met;
    auto work = [&] {
        try
        {
            m_Body = CDocMerge::Merge(Form(m_Base), m_Change.body, Form(m_Now), m_Side, &met);
        }
        catch (ErrorXML& e)
        {
            failed = e;
        }
    };
    if (m_Target.runner != nullptr)
        m_Target.runner->Run(work, [&stopped] { stopped = true; }, [] { return -1.0; }, IDS_SAVE_MERGING);
    else
        work();
    if (failed)
    {
        // A document that cannot be read is not sent.
        if (m_Target.log != nullptr)
            m_Target.log->PutErr(failed->m_Text.c_str(), failed->m_Code, false);
        m_O.fate = CChangeFate::NotTaken;
        m_O.why = wxString::Format(_W_(IDS_DOC_UNREADABLE), m_Change.what);
        return CStepGot::Failed;
    }
    if (stopped)
    {
        m_O.declined = true;
        return CStepGot::Failed;
    }
    if (CServerChange::AllShown(met, m_Shown))
        return CStepGot::Ok;
    m_Shown = std::move(met);
    return CStepGot::Clashes;
}

CStepGot CServerSave::Write()
{
    if (m_Change.sending)
    {
        try
        {
            m_Body = m_Change.sending(m_Body);
        }
        catch (ErrorXML& e)
        {
            if (m_Target.log != nullptr)
                m_Target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
            m_O.fate = CChangeFate::NotTaken;
            m_O.why = wxString::Format(_W_(IDS_DOC_UNREADABLE), m_Change.what);
            return CStepGot::NotSent;
        }
    }
    // What the server was known to hold before the request: a lost answer is settled by
    // what differs between that and what went.
    m_Known = m_Target.docs != nullptr && m_Target.docs->Held(m_Key, m_KnownText);
    m_Port = std::make_unique<CCfgPort>(m_Target);
    CCfgPort& port = *m_Port;
    if (port.SendRequestPOST(m_Change.set, m_Body, m_Change.query.empty() ? nullptr : m_Change.query.c_str()))
    {
        m_O.fate = CChangeFate::Done;
        if (!m_State.merges && m_Target.docs != nullptr && m_Change.kind == CChange::Kind::Replace)
            m_Target.docs->Read(m_Key, m_Body);
        return CStepGot::Done;
    }
    if (port.Cause() == CfgCause::Refused)
    {
        // The server answered: it did not do the request, or it held the change already.
        if (port.Status() == 409 && m_Change.conflictIsDone)
        {
            m_O.fate = CChangeFate::Done;
            return CStepGot::AlreadySo;
        }
        m_O.fate = CChangeFate::Refused;
        m_O.why = port.Status() == 409 && m_Change.conflictText != 0 ? _W_(m_Change.conflictText) : CfgWhy(port);
        return CStepGot::Refused;
    }
    if (!port.AnswerLost())
    {
        // It never reached the server whole.
        m_O.fate = CChangeFate::NotTaken;
        m_O.why = CfgWhy(port);
        return CStepGot::NotSent;
    }
    m_O.lost = true;
    return CStepGot::Lost;
}

void CServerSave::ReadBackStep()
{
    std::string held = CServerChange::ReadBack(m_Target, m_Change, m_Body);
    if (m_Target.docs != nullptr && m_Change.kind == CChange::Kind::Replace)
        m_Target.docs->Read(m_Key, held);
    m_O.serverCopy = std::move(held);
}

void CServerSave::SettleStep()
{
    // What the change changes: the fields in which the document the server held before it
    // differs from the document it holds once it is done.
    CDocFields::Fields before, after;
    if (m_Change.kind != CChange::Kind::Own)
    {
        if (m_Known)
        {
            try
            {
                before = CServerChange::FieldsOf(m_Change, m_KnownText);
            }
            catch (ErrorXML&)
            {
                before.clear();
            }
        }
        CDocFields::Fields sent;
        try
        {
            sent = CServerChange::FieldsOf(m_Change, m_Body);
        }
        catch (ErrorXML& e)
        {
            // What went cannot be compared with what is read: nothing tells what became of it.
            if (m_Target.log != nullptr)
                m_Target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
            m_O.fate = CChangeFate::Unknown;
            m_O.why = _W_(IDS_SAVE_LOST_UNKNOWN);
            return;
        }
        after = m_Change.kind == CChange::Kind::Add ? CDocFields::Over(before, sent) : sent;
    }
    auto held = [&](const std::string& read) {
        if (m_Change.kind == CChange::Kind::Own)
            return m_Change.holds(read) ? CHeld::Change : CHeld::Old;
        return CDocFields::Held(before, after, CServerChange::FieldsOf(m_Change, read));
    };
    const CSaveFate fate = CLostSave::Settle(
        m_Target, *m_Port, m_Change.get,
        [&](const std::string& read) {
            try
            {
                return held(read);
            }
            catch (ErrorXML& e)
            {
                if (m_Target.log != nullptr)
                    m_Target.log->PutErr(e.m_Text.c_str(), e.m_Code, false);
                return CHeld::Unread;
            }
        },
        &m_O.lastRead, m_Change.getQuery.empty() ? nullptr : m_Change.getQuery.c_str());
    const bool merges = m_State.merges;
    COutcome& o = m_O;
    switch (fate)
    {
    case CSaveFate::Taken:
        o.fate = CChangeFate::Taken;
        o.why = _W_(IDS_SAVE_LOST_APPLIED);
        // The reading that settled it is what the server holds.
        if (merges)
            o.serverCopy = o.lastRead.empty() ? m_Body : o.lastRead;
        break;
    case CSaveFate::NotTaken:
        o.fate = CChangeFate::NotTaken;
        o.why = _W_(IDS_SAVE_LOST_NOT_APPLIED);
        if (merges)
            StillPending(m_Target, m_Change, m_Base, o);
        break;
    case CSaveFate::Other:
        o.fate = CChangeFate::Other;
        o.why = _W_(IDS_SAVE_LOST_OTHER);
        if (merges)
            StillPending(m_Target, m_Change, m_Base, o);
        // Sent again, a whole document would go over that change: not without a question
        // (a merged one asks where the changes meet).
        if (m_Target.docs != nullptr && m_Change.kind == CChange::Kind::Replace)
        {
            if (!merges)
                m_Target.docs->MarkOther(m_Key);
            o.why += "\n" + _W_(IDS_SAVE_NEXT_ASKS);
        }
        break;
    case CSaveFate::Unknown:
        o.fate = CChangeFate::Unknown;
        o.why = _W_(IDS_SAVE_LOST_UNKNOWN);
        break;
    case CSaveFate::Cancelled:
        // Not a failure: the person stopped the check, and says so to nobody else.
        o.fate = CChangeFate::Unknown;
        o.why = _W_(IDS_SAVE_LOST_CANCELLED);
        break;
    }
}

COutcome CServerChange::Send(const CCfgTarget& target, const CChange& change)
{
    CServerSave save(target, change);
    while (const CSaveQuestion* q = save.Run())
    {
        CSaveAnswer answer = CSaveAnswer::Nothing;
        if (target.questions == nullptr)
        {
            // Nobody to ask: a question never answers itself, so nothing goes.
            if (target.log != nullptr)
                target.log->PutUtf8(std::string(change.set) + ": the save has a question and nobody to ask; not sent");
        }
        else if (q->kind == CSaveQuestion::Kind::Clashes)
            answer = target.questions->AskClashes(q->what, q->clashes);
        else
            answer = target.questions->AskOverwrite(q->what);
        save.Answer(answer);
    }
    return save.Outcome();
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
    case CChangeFate::Other:
        return withWhy(wxString::Format(_W_(IDS_SAVE_OTHER_HEAD), t.what));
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
    case CChangeFate::Other:
    case CChangeFate::Unknown:
        return wxICON_WARNING;
    case CChangeFate::NotTaken:
    case CChangeFate::Refused:
        break;
    }
    return wxICON_ERROR;
}

void COutcomeBox::Show(const COutcome& o, const COutcomeTexts& t, CErrLog* log, wxWindow* parent)
{
    const wxString text = Text(o, t);
    if (text.empty() || o.declined)
        return;
    if (!o.Held() && log != nullptr)
        log->Put(toDBString(text).c_str(), false);
    TavrMessageBox(text, "Merovax", wxOK | Icon(o.fate), parent);
}

wxString COutcomeBox::PartsTaken(const std::vector<wxString>& parts, int text)
{
    wxString list;
    for (const wxString& p : parts)
        list += (list.empty() ? "" : ", ") + p;
    return wxString::Format(_W_(text != 0 ? text : IDS_SAVE_PARTS_TAKEN), list);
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

// ---- documents as fields ---------------------------------------------------------------------

namespace {

void Collect(const xmlNode* n, const std::string& path, CDocFields::Fields& out)
{
    out[path] = std::string();
    for (const xmlAttr* a = n->properties; a != nullptr; a = a->next)
        if (!CDocMerge::ServersOwn(a->name))
            out[path + "@" + reinterpret_cast<const char*>(a->name)] = CDocMerge::Prop(n, reinterpret_cast<const char*>(a->name));
    std::map<std::string, int> seen;
    std::string text;
    for (const xmlNode* c = n->children; c != nullptr; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            Collect(c, path + "/" + CDocMerge::NameOf(c, seen), out);
        else if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content != nullptr)
            text += reinterpret_cast<const char*>(c->content);
    if (text.find_first_not_of(" \t\r\n") != std::string::npos)
        out[path + "#text"] = text;
}

}  // namespace

CDocFields::Fields CDocFields::Of(const std::string& xml)
{
    xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_OLD10 | XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                    XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    const xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    if (root == nullptr)
    {
        xmlFreeDoc(doc);
        throw ErrorXML(ERRXML_LOAD);
    }
    Fields out;
    std::map<std::string, int> seen;
    Collect(root, CDocMerge::NameOf(root, seen), out);
    xmlFreeDoc(doc);
    return out;
}

CDocFields::Fields CDocFields::Over(const Fields& base, const Fields& added)
{
    Fields out = base;
    for (const auto& [k, v] : added)
        out[k] = v;
    return out;
}

CHeld CDocFields::Held(const Fields& before, const Fields& after, const Fields& read)
{
    auto value = [](const Fields& f, const std::string& k) -> const std::string* {
        auto it = f.find(k);
        return it == f.end() ? nullptr : &it->second;
    };
    auto same = [](const std::string* a, const std::string* b) {
        return a == nullptr ? b == nullptr : b != nullptr && *a == *b;
    };
    bool change = true, old = true;
    auto look = [&](const std::string& k) {
        const std::string* b = value(before, k);
        const std::string* a = value(after, k);
        if (same(b, a))
            return;
        const std::string* r = value(read, k);
        change = change && same(r, a);
        old = old && same(r, b);
    };
    for (const auto& [k, v] : after)
        look(k);
    for (const auto& [k, v] : before)
        if (after.count(k) == 0)
            look(k);
    if (change)
        return CHeld::Change;
    return old ? CHeld::Old : CHeld::Other;
}

// ---- what the server holds --------------------------------------------------------------------

std::string CServerDocs::Key(const char* get, const std::string& query)
{
    return std::string(get != nullptr ? get : "") + (query.empty() ? "" : "?" + query);
}

void CServerDocs::Read(const std::string& key, const std::string& text)
{
    std::lock_guard lk(m_Lock);
    m_Texts[key] = text;
}

bool CServerDocs::Find(const std::map<std::string, std::string>& texts, const std::string& key,
                       std::string& text) const
{
    std::lock_guard lk(m_Lock);
    auto it = texts.find(key);
    if (it == texts.end())
        return false;
    text = it->second;
    return true;
}

bool CServerDocs::Held(const std::string& key, std::string& text) const
{
    return Find(m_Texts, key, text);
}

void CServerDocs::SetBase(const std::string& key, const std::string& text)
{
    std::lock_guard lk(m_Lock);
    m_Bases[key] = text;
}

bool CServerDocs::Base(const std::string& key, std::string& text) const
{
    return Find(m_Bases, key, text);
}

void CServerDocs::MarkOther(const std::string& key)
{
    std::lock_guard lk(m_Lock);
    m_Other.insert(key);
}

bool CServerDocs::IsOther(const std::string& key) const
{
    std::lock_guard lk(m_Lock);
    return m_Other.count(key) != 0;
}

void CServerDocs::ClearOther(const std::string& key)
{
    std::lock_guard lk(m_Lock);
    m_Other.erase(key);
}
