#include "session/RemoteDisp.h"
#include "common/HeapTrim.h"
#include "relay/SocketFaults.h"

#include "ZandorLogs.h"
#include "cmodel/CloudStrPult.h"
#include "journal/JourFile.h"
#include "disp/BulkTCP.h"

#include "base/ErrorXML.h"
#include "base/Idea.h"
#include "base/Utils.h"
#include "text/StringTable.h"

#include <algorithm>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

std::atomic<void (*)()> CSendRemoteDisp::s_Dispatch{nullptr};

namespace {
using Moment = CStalePicture::Moment;

// The seconds of a moment of the monotonic clock, as the server's offset counts them.
std::time_t Count(Moment m)
{
    return static_cast<std::time_t>(m.time_since_epoch().count());
}

// The model's own lock for the time of one load.
struct ModelLock
{
    explicit ModelLock(CCloud& m) : m_Model(m) { m_Model.Lock(); }
    ~ModelLock() { m_Model.Unlock(); }
    CCloud& m_Model;
};
}  // namespace

CSendRemoteDisp::CSendRemoteDisp(ISessionHost* host, PoolThread* pool)
    : CSendDisp(pool, in6_addr{}, 0, s_ClientKind, nullptr), LastSend(Now().time_since_epoch().count()), m_Host(host), m_PoolZ(pool)
{
    SetSink(&m_Sink);
    m_RefreshThread = std::make_unique<Thread>(pool, "CSendRemoteDisp::Refresh", &CSendRemoteDisp::RefreshProc, this);
    m_StaleThread = std::make_unique<Thread>(pool, "CSendRemoteDisp::StaleProc", &CSendRemoteDisp::StaleProc, this);
    m_StatusThread = std::make_unique<Thread>(pool, "CSendRemoteDisp::Status", &CSendRemoteDisp::StatusProc, this);
}

CSendRemoteDisp::~CSendRemoteDisp()
{
    m_StaleThread->Stop();
    m_StatusThread->Stop();
    m_RefreshThread->Stop();
    CSendDisp::Stop();
    std::lock_guard lk(m_SelMutex);
    m_Selection.clear();
}

void CSendRemoteDisp::SetPeer(const in6_addr& addr, int port)
{
    m_Addr = addr;
    m_Port = port;
}

bool CSendRemoteDisp::Connect(const wchar_t* loginPrefix, const wchar_t* user, const wchar_t* password,
                              const wchar_t* profile)
{
    m_TransferAbort = false;
    if (loginPrefix == nullptr || *loginPrefix == 0)
        return CSendDisp::Connect(user, password, profile);
    const unsigned char* mask = Mask();  // may throw before anything changes
    std::lock_guard lk(m_CtxMutex);
    m_Login = user;
    m_Password = password;
    m_Text = profile;
    DBString first(loginPrefix);
    first += user;
    const DBString digest = DBString(password).Md5Hash();
    CIdeaKey k;
    if (m_Host->TypServer() == 2)
        k.SetUtf8(first.c_str(), profile, digest.c_str(), mask);
    else
        k.Set2(first.c_str(), profile, digest.c_str(), mask);
    m_Ctx.Key(k.m_Key);
    std::memset(k.m_Key, 0, sizeof(k.m_Key));
    return true;
}

void CSendRemoteDisp::StartRefresh()
{
    // The receiving thread (a server that opens the link anew), the connecting one and the
    // staleness check all start it.
    std::lock_guard lk(m_StartMutex);
    if (!m_StaleThread->IsStart())
    {
        // A connect: whatever came while the console was down or reconnecting is in the
        // server's journal, not in ours.
        const Moment now = Now();
        const Moment heardBefore = m_Stale.Reset(now);
        {
            // The connect before showed what came as it came until the server was last heard
            // (a restart hands that on): in the server's clock, learnt again below.
            std::lock_guard lv(m_LiveMutex);
            std::time_t offset = 0;
            if (m_LiveFrom != Moment{} && heardBefore >= m_LiveFrom && ServerOffset(offset))
                m_LiveOwn.emplace_back(Count(m_LiveFrom) + offset, Count(heardBefore) + offset);
            m_LiveFrom = now;
        }
        m_ConnectedAt = now;
        {
            // The server may have been changed or set meanwhile: its clock is learnt anew.
            std::lock_guard ok(m_OffsetMutex);
            m_OffsetKnown = false;
        }
        // A session lost to the link: away since its server was last heard, however long
        // that is.
        Moment from = now - std::chrono::seconds(s_AwaySeconds);
        if (heardBefore != Moment{})
            from = std::min(from, heardBefore - CStalePicture::s_AskMargin);
        // The first connect after a restart that followed a loss: the rows the console
        // before showed come again as they were, and the outage is doubted from where it
        // last heard the server.
        if (const Moment heard = m_HeardBefore.exchange(Moment{}); heard != Moment{} && heard < now)
        {
            from = std::min(from, heard - CStalePicture::s_AskMargin);
            m_Stale.Doubt(heard, now, CStalePicture::signSilence);
        }
        WantEvents(from, now);
        m_StaleThread->Start(1000, 1000);
    }
    m_RefreshThread->Start(0, 0);
}

std::time_t CSendRemoteDisp::WallLessMono()
{
    // The real clocks read exactly; a test's, as they tell their seconds.
    if (&Clock() == &CDispClock::Real() && !m_Steady)
        return m_Dating.WallLessMono(CWallDating::ReadReal());
    return m_Dating.WallLessMono(Clock().Time() - static_cast<std::time_t>(Now().time_since_epoch().count()));
}

std::time_t CSendRemoteDisp::DateOf(Moment m)
{
    return Count(m) + WallLessMono();
}

CSendRemoteDisp::Moment CSendRemoteDisp::MomentOf(std::time_t wall)
{
    return Moment(std::chrono::seconds(wall - WallLessMono()));
}

DBString CSendRemoteDisp::StaleText()
{
    const CStalePicture::Shown shown = m_Stale.GetShown();
    return CStalePicture::Text(shown, DateOf(shown.m_Since));
}

void CSendRemoteDisp::ResumeAfter(std::time_t heard, std::optional<std::time_t> offset, const LiveSpans& live)
{
    // Handed over in the wall clock, which the processes share; kept in the monotonic one.
    const std::time_t wallLessMono = WallLessMono();
    std::lock_guard lv(m_LiveMutex);
    m_HeardBefore = heard != 0 ? MomentOf(heard) : Moment{};
    m_HandedOffset = offset ? std::optional<std::time_t>(*offset + wallLessMono) : std::nullopt;
    m_LiveHanded = live;
}

bool CSendRemoteDisp::HeardUntil(std::time_t& heard, std::optional<std::time_t>& offsetKnown, LiveSpans& live)
{
    const std::time_t wallLessMono = WallLessMono();
    std::lock_guard lv(m_LiveMutex);
    live = m_LiveHanded;
    std::optional<std::time_t> offset = m_HandedOffset;
    const auto handOver = [&](Moment at) {
        heard = at != Moment{} ? Count(at) + wallLessMono : 0;
        offsetKnown = offset ? std::optional<std::time_t>(*offset - wallLessMono) : std::nullopt;
        return heard != 0;
    };
    // A console restarted in the silence that never came up itself (a silence over several
    // restarts) hands on what it was handed, whatever stray packet it heard in its try.
    if (m_LiveFrom == Moment{})
        return handOver(m_HeardBefore.load());
    live.insert(live.end(), m_LiveOwn.begin(), m_LiveOwn.end());
    Moment at = m_Stale.LastHeard();
    std::time_t own = 0;
    if (ServerOffset(own))
        offset = own;
    if (at >= m_LiveFrom && offset)
        live.emplace_back(Count(m_LiveFrom) + *offset, Count(at) + *offset);
    // A doubt not told yet (the silence, or one handed over and not over when the link was
    // lost again) is the outage's start.
    if (const Moment doubted = m_Stale.DoubtedFrom(); doubted != Moment{} && doubted < at)
        at = doubted;
    if (live.size() > s_LiveSpansKept)
        live.erase(live.begin(), live.end() - s_LiveSpansKept);
    return handOver(at);
}

void CSendRemoteDisp::Stop()
{
    AbortTransfers();
    m_StaleThread->Stop();
    m_StatusThread->Stop();
    m_RefreshThread->Stop();
    CSendDisp::Stop();
}

void CSendRemoteDisp::AbortTransfers()
{
    m_TransferAbort = true;
    ClearAsk();
    std::lock_guard lk(m_TransferMutex);
    for (int s : m_Transfers)
        ::shutdown(s, SHUT_RDWR);
}

void CSendRemoteDisp::RegisterTransfer(int socket)
{
    std::lock_guard lk(m_TransferMutex);
    m_Transfers.insert(socket);
}

void CSendRemoteDisp::UnregisterTransfer(int socket)
{
    std::lock_guard lk(m_TransferMutex);
    m_Transfers.erase(socket);
}

void CSendRemoteDisp::EncryptBlocks(unsigned char* data, int blocks)
{
    std::lock_guard lk(m_CtxMutex);
    m_Ctx.Encrypt(data, data, blocks);
}

void CSendRemoteDisp::DecryptBlocks(unsigned char* data, int blocks)
{
    std::lock_guard lk(m_CtxMutex);
    m_Ctx.Decrypt(data, data, blocks);
}

bool CSendRemoteDisp::SendData(const unsigned char* data, size_t length, int kind, int id)
{
    try
    {
        CSendData::SendData(*this, m_Host->PortData(), data, static_cast<int>(length), kind, id);
        return true;
    }
    catch (const ErrorXML& e)
    {
        if (CBadLog* log = m_Host->BadLog())
            log->PutErr(e.m_Text.c_str(), e.m_Code, false);
        return false;
    }
}

// ------------------------------------------------------------------ refresh

bool CSendRemoteDisp::RefreshProc(void* session)
{
    static_cast<CSendRemoteDisp*>(session)->Refresh();
    return true;
}

void CSendRemoteDisp::Refresh()
{
    const unsigned long long token = m_Stale.Begin();
    bool came = true;
    if (m_Host->PortData() > 0)
        came = FetchStatus();
    m_Host->ReNewSubscMsg();
    CMesDisp m;
    m.Create_Refresh();
    CSendDisp::SendMes(m);
    // Spans asked for while this ran are fetched too.
    for (;;)
    {
        Moment from{}, to{};
        {
            std::lock_guard lk(m_WantMutex);
            std::swap(from, m_WantFrom);
            std::swap(to, m_WantTo);
        }
        if (to == Moment{} || !IsStarted() || m_Host->IsClosing())
            break;
        if (!FetchEvents(from, to))
        {
            // Asked again by the picture after a while, not at once: the server may still be
            // away.
            WantEvents(from, to);
            came = false;
            break;
        }
    }
    if (came && IsStarted() && !m_Host->IsClosing())
        m_Stale.Came(token);
    else
        m_Stale.Failed(token, Now());
}

// ------------------------------------------------------------------ a stale picture

void CSendRemoteDisp::GivenUp(const CPackDispWind& pack)
{
    // Lost from its first send, however late the window's procedure gave it up.
    const Moment now = Now();
    Moment sent = now;
    if (pack.m_FirstSent != std::chrono::steady_clock::time_point{})
        sent = std::min(now, CStalePicture::At(pack.m_FirstSent));
    m_Stale.GivenUp(sent, now);
}

void CSendRemoteDisp::PeerGap(std::chrono::milliseconds ago)
{
    // The skip was found `ago`, by a packet that may itself have come on its last repetition:
    // the missing ones were first sent before that. The picture takes the span back to where
    // the server was last heard before.
    const Moment now = Now();
    m_Stale.Doubt(std::min(now, CStalePicture::At(SteadyNow() - ago)) - CStalePicture::s_GivenUp, now,
                  CStalePicture::signGap);
}

void CSendRemoteDisp::Alive()
{
    m_Stale.Heard(Now());
}

void CSendRemoteDisp::ServerRestarted()
{
    // Its first events after the start went out before it knew of the console, at most a
    // keep-alive's silence before it was heard again; the picture takes the span back to
    // where the server was last heard before that.
    const Moment now = Now();
    if (CBadLog* log = m_Host->BadLog())
        log->Put(DBString(L"The server numbers its events anew: it was restarted"), false);
    // What the lifts showed of its run before is older than whatever comes of this one.
    ++m_Run;
    m_Stale.Doubt(now - CStalePicture::s_Silence, now, CStalePicture::signRestart);
}

void CSendRemoteDisp::DoubtState()
{
    m_Stale.DoubtState(Now());
}

void CSendRemoteDisp::Probe()
{
    CMesDisp stamp;
    stamp.Create_TimeAndGUID(static_cast<long>(Clock().Time()), ConnectGuid());
    CSendDisp::SendMes(stamp);
}

bool CSendRemoteDisp::ServerOffset(std::time_t& offset)
{
    std::lock_guard lk(m_OffsetMutex);
    offset = m_Offset;
    return m_OffsetKnown;
}

bool CSendRemoteDisp::StaleProc(void* session)
{
    static_cast<CSendRemoteDisp*>(session)->CheckStale();
    return true;
}

void CSendRemoteDisp::WantEvents(Moment from, Moment to)
{
    std::lock_guard lk(m_WantMutex);
    if (m_WantTo == Moment{})
    {
        m_WantFrom = from;
        m_WantTo = to;
        return;
    }
    m_WantFrom = std::min(m_WantFrom, from);
    m_WantTo = std::max(m_WantTo, to);
}

void CSendRemoteDisp::RefreshAgain()
{
    std::lock_guard lk(m_StartMutex);
    if (!m_RefreshThread->IsStart())
        m_RefreshThread->Start(0, 0);
}

void CSendRemoteDisp::CheckStale()
{
    if (!IsStarted() || m_Host->IsClosing())
        return;
    CheckGaps();
    const Moment now = Now();
    // A packet of the console's own long unanswered: what goes either way is lost or held
    // back. Once for each packet: the window gives it up or the server answers soon enough.
    if (const auto oldest = Window().OldestSent(); oldest != std::chrono::steady_clock::time_point{})
    {
        const Moment sent = CStalePicture::At(oldest);
        if (CStalePicture::Backlogged(sent, now) && sent != m_BacklogDoubted.load())
        {
            m_BacklogDoubted = sent;
            m_Stale.Doubt(sent, now, CStalePicture::signBacklog);
        }
    }
    const CStalePicture::Action a = m_Stale.Tick(now);
    if (a.m_Probe)
        Probe();
    // (A date and time as the journal writes it ends in a blank.)
    const auto date = [this](Moment m) {
        DBString text = DBTime(DateOf(m)).DatTimString();
        text.Trim();
        return text;
    };
    if (a.m_Mark)
        if (CBadLog* log = m_Host->BadLog())
            log->Put(DBString().Format(_S_(36790).c_str(), date(a.m_From).c_str()), false);
    if (a.m_Ask)
        WantEvents(a.m_AskFrom, a.m_AskTo);
    if (a.m_Tell != CStalePicture::tellNone)
    {
        int text = 36800;
        switch (a.m_Tell)
        {
        case CStalePicture::tellShown: text = 36791; break;
        case CStalePicture::tellFailed: text = 36833; break;
        case CStalePicture::tellPending: text = 36834; break;
        default: break;
        }
        Tell(DBString().Format(_S_(text).c_str(), date(a.m_From).c_str(), date(a.m_To).c_str()));
    }
    // A lift whose state could not be ordered: the status document again, one at a time (a
    // refresh's own document settled what was asked before it began; one that failed is
    // asked again after a while).
    if (m_StatusDropped->exchange(false))
        m_StatusAsked = true;
    if (m_StatusAsked && !m_Stale.StateInDoubt())
        m_StatusAsked = false;
    if (m_StatusAsked && now >= m_StatusRetryAt.load() && !m_StatusThread->IsStart() && !m_RefreshThread->IsStart() &&
        m_Host->PortData() > 0)
    {
        m_StatusAsked = false;
        m_StatusThread->Start(0, 0);
    }
    if (a.m_Refresh)
        RefreshAgain();
}

void CSendRemoteDisp::Tell(const DBString& text)
{
    if (CBadLog* log = m_Host->BadLog())
        log->Put(text, false);
    EventPult rec;
    rec.Event.Clear();
    // In the server's time, to stand among its records where it happened.
    std::time_t offset = 0;
    rec.Event.DataEvent = DBTime(ServerOffset(offset) ? Count(Now()) + offset : Clock().Time());
    rec.Event.Name = text;
    rec.Own = true;
    m_Host->Queue().Put(rec);
}

void CSendRemoteDisp::HoldJournal(bool hold)
{
    std::unique_lock lk(m_JournalMutex);
    m_JournalHeld = hold;
    if (!hold)
        return;
    // A fetch under way gives the query up before its next record (and is asked again
    // later): the window waits for the record in flight at most, bounded by its request's
    // own wait.
    m_JournalCond.wait_for(lk, std::chrono::milliseconds(s_JournalWaitMs), [this] { return !m_Fetching; });
}

bool CSendRemoteDisp::FetchEvents(Moment fromAt, Moment toAt)
{
    // A window's query holds the server's one journal query of the session: this fetch
    // would replace it under the window's feet. Asked again at the next look.
    {
        std::lock_guard lk(m_JournalMutex);
        if (m_JournalHeld)
            return false;
        m_Fetching = true;
    }
    const auto held = [this] {
        std::lock_guard lk(m_JournalMutex);
        return m_JournalHeld;
    };
    struct Done
    {
        CSendRemoteDisp& s;
        ~Done()
        {
            std::lock_guard lk(s.m_JournalMutex);
            s.m_Fetching = false;
            s.m_JournalCond.notify_all();
        }
    } done{*this};
    // The server keys its journal by its own clock.
    std::time_t offset = 0;
    std::time_t from = 0, to = 0, awayUntil = 0;
    // Already in the server's clock: what the consoles before a restart showed as it came.
    LiveSpans shownLive;
    {
        std::lock_guard lv(m_LiveMutex);
        shownLive = m_LiveHanded;
    }
    if (ServerOffset(offset))
    {
        from = Count(fromAt) + offset;
        to = Count(toAt) + offset;
        awayUntil = Count(m_ConnectedAt.load()) + offset;
    }
    else
    {
        from = DateOf(fromAt) - s_ClockMargin;
        to = DateOf(toAt) + s_ClockMargin;
        awayUntil = DateOf(m_ConnectedAt.load()) + s_ClockMargin;
    }
    try
    {
        int count = 0;
        CSendDisp::OpenLog(count, DBTime(from), DBTime(to), 0, -1, 0, 0, 0, 0, L"", L"", L"");
        count = std::min(count, s_MaxFetch);
        for (int n = 1; n <= count && IsStarted() && !m_Host->IsClosing(); ++n)
        {
            // A window's query takes the server's one query over: the span is asked again
            // whole (what came of it is known and not taken twice), and the window's query is
            // not closed under it.
            if (held())
                return false;
            TAVRCloud::EventA ev;
            CSendDisp::EventLog(n, ev);
            // Only what the span holds, as the server keys it: a server that answers
            // something else (or no journal at all) adds nothing.
            const std::time_t t = ev.DataEvent.GetTime();
            if (ev.CodEvent == 0 || t < from || t > to || (ev.Flags & 1) != 0)
                continue;
            const CSeenEvents::typSeen seen = m_Seen.Offer(static_cast<unsigned long long>(ev.CodEvent), t);
            if (seen == CSeenEvents::seenRepeat)
                continue;
            if (seen == CSeenEvents::seenRestart)
                ServerRestarted();
            EventPult rec;
            rec.Event = ev;
            // History, not the present: the status document fetched with it tells the lift's
            // state now, which an old state event must not overwrite (and its order against
            // that document is not known while the server's clock is not).
            rec.Event.Flags &= ~0x10;
            rec.Run = m_Run;
            // What the consoles before a restart showed as it came they showed unmarked; up to
            // the connect the console was away; after it the link held the event back.
            const bool shown = std::any_of(shownLive.begin(), shownLive.end(),
                                           [t](const LiveSpan& l) { return t >= l.first && t <= l.second; });
            rec.Away = shown ? CJour::awayNone : t < awayUntil ? CJour::awayGone : CJour::awayLate;
            // Shown marked, whether the rest of the span comes or not.
            if (rec.Away != CJour::awayNone)
                m_Stale.Missed(1);
            m_Host->Queue().Put(rec);
        }
        CMesDisp close;
        close.Create_CloseLog();
        CSendDisp::SendMes(close);
        return true;
    }
    catch (const ErrorXML& e)
    {
        // The live events still come; the span is asked for again.
        if (CBadLog* log = m_Host->BadLog())
            log->PutErr(e.m_Text.c_str(), e.m_Code, false);
        return false;
    }
}

void ISessionHost::TakeStatus(std::string text, const CLiftOrder& order, std::function<void(int)> loaded)
{
    const int doubtful = CSendRemoteDisp::LoadStatus(*this, text, order);
    if (loaded)
        loaded(doubtful);
}

int CSendRemoteDisp::LoadStatus(ISessionHost& host, const std::string& text, const CLiftOrder& order)
{
    int doubtful = 0;
    if (CCloud* model = host.Model())
    {
        ModelLock lk(*model);
        if (model->m_team != nullptr)
            doubtful = model->m_team->XMLLoadStatusStr(text, &order);
    }
    // The parsed document's pieces lay between the model's; the redraw that follows frees
    // its own working lists.
    CHeapTrim::Now();
    CHeapTrim::Request();
    host.PostRedraw();
    return doubtful;
}

// ------------------------------------------------------------------ selections

std::map<int, CMesDisp> CSendRemoteDisp::Selection()
{
    std::lock_guard lk(m_SelMutex);
    return m_Selection;
}

bool CSendRemoteDisp::WaitExecution()
{
    time_t start = Clock().Time();
    for (;;)
    {
        // A wall clock stepped back under the wait would stretch it by the step.
        const time_t now = Clock().Time();
        start = std::min(start, now);
        if (now - start > m_SelLimit)
            break;
        DispatchEventLoop();
        std::unique_lock lk(m_SelMutex);
        if (m_SelDone)
            return true;
        if (m_SelCancel)
            return false;
        if (!m_SelReply)
        {
            Clock().WaitFor(lk, m_SelCond, 500, [this] { return m_SelDone || m_SelReply || m_SelCancel; });
            if (m_SelDone)
                return true;
        }
        else
        {
            // After the first reply the wait keeps the window alive between short naps.
            lk.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return false;
}

void CSendRemoteDisp::CancelSelect()
{
    std::lock_guard lk(m_SelMutex);
    m_SelCancel = true;
    m_SelCond.notify_all();
}

void CSendRemoteDisp::StopExecution()
{
    std::lock_guard lk(m_SelMutex);
    m_SelCond.notify_all();
}

void CSendRemoteDisp::Select(typSel kind, int query, int total, void* dialog, const CMesDisp& request)
{
    {
        std::lock_guard lk(m_SelMutex);
        m_SelQuery = query;
        m_SelTotal = total;
        m_SelDialog = dialog;
        m_Selection.clear();
        m_SelKind = kind;
        m_SelRefill = false;
        m_SelDone = false;
        m_SelReply = false;
        m_SelCancel = false;
    }
    CSendDisp::SendMes(request);
    bool ok = WaitExecution();
    {
        std::lock_guard lk(m_SelMutex);
        m_SelKind = selNone;
    }
    if (!ok)
    {
        ErrorXML e(kind == selVoice ? 34118 : 34117);
        e.m_Code = 0;
        throw e;
    }
}

void CSendRemoteDisp::GetStaticticSelect(int query, int total, void* dialog)
{
    CMesDisp m;
    m.Create_GetStatist(0, query);
    Select(selStatist, query, total, dialog, m);
}

bool CSendRemoteDisp::GetErrSelect(int query, int total, void* dialog)
{
    CMesDisp m;
    m.Create_GetErr(0, query);
    Select(selErr, query, total, dialog, m);
    return true;
}

void CSendRemoteDisp::GetVoiceSelect(DBTime from, DBTime to, int lift, int kind, void* dialog)
{
    CMesDisp m;
    m.Create_SelSaveVoice(from, to, lift, kind);
    Select(selVoice, lift, 0, dialog, m);
}

// Receive thread, under no lock: one reply of the open selection.
void CSendRemoteDisp::SelectionReply(int kind, int record, int query, const CMesDisp& mes)
{
    void* dialog = nullptr;
    long long extra = 0;
    {
        std::lock_guard lk(m_SelMutex);
        if (m_SelKind != kind)
            return;
        if (kind == selVoice)
        {
            if (record == 0)
            {
                m_SelRefill = true;
                m_SelDone = true;
            }
            else
                m_Selection[record] = mes;
            m_SelReply = true;
            m_SelCond.notify_all();
            return;
        }
        if (query != m_SelQuery)
            return;
        m_Selection[record] = mes;
        if (kind == selStatist)
        {
            dialog = m_SelDialog;
            extra = static_cast<long long>(static_cast<unsigned>(m_SelTotal)) |
                    (static_cast<long long>(record) << 32);
        }
        CheckComplete(record);
        m_SelReply = true;
        m_SelCond.notify_all();
    }
    if (kind == selStatist)
        m_Host->PostProgress(dialog, extra);
}

// Under m_SelMutex.
void CSendRemoteDisp::CheckComplete(int record)
{
    auto complete = [this] {
        int expect = 1;
        for (const auto& [n, mes] : m_Selection)
        {
            (void)mes;
            if (n != expect)
                return false;
            ++expect;
        }
        return true;
    };
    if (m_SelRefill)
    {
        if (complete())
            m_SelDone = true;
        return;
    }
    if (record != m_SelTotal)
        return;
    m_SelRefill = true;
    bool missing = false;
    int expect = 1;
    for (const auto& [n, mes] : m_Selection)
    {
        (void)mes;
        for (; expect < n; ++expect)
        {
            missing = true;
            CMesDisp again;
            if (m_SelKind == selStatist)
                again.Create_GetStatist(expect, m_SelQuery);
            else
                again.Create_GetErr(expect, m_SelQuery);
            CSendDisp::SendMes(again);
        }
        expect = n + 1;
    }
    if (!missing)
        m_SelDone = true;
}

// ------------------------------------------------------------------ hooks

void CSendRemoteDisp::LogSend(const in6_addr& addr, int port, const CPackDisp& pack)
{
    if (CUserLog* log = m_Host->UserLog())
        log->Put(typRecSend, addr, port, pack);
}

void CSendRemoteDisp::LogReceive(const in6_addr& addr, int port, const CPackDisp& pack)
{
    if (CUserLog* log = m_Host->UserLog())
        log->Put(typRecReceive, addr, port, pack);
}

void CSessionSink::BadPut(const wchar_t* text)
{
    if (CBadLog* log = m_Host->BadLog())
        log->Put(DBString(text), false);
}

void CSessionSink::BadPutErr(const wchar_t* text, int error)
{
    ConsoleSocketFaults::Report(m_Host->BadLog(), L"Server session", text, error);
}

void CSessionSink::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    if (CBadLog* log = m_Host->BadLog())
        log->PutMes(text, data, length);
}

int CSendRemoteDisp::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    LastSend = Now().time_since_epoch().count();
    if (m_Host->IsCancelConnect())
        return length;
    if (m_Receiver == nullptr)
        return -1;
    return m_Receiver->Send(data, length, addr, port);
}

void CSendRemoteDisp::Disconnect(const in6_addr&, int)
{
    // The window's own procedure calls this: the stop is left to the window thread.
    m_Host->PostClrConnect(2);
    if (CBadLog* log = m_Host->BadLog())
        log->Put(DBString(L"TAVR_CLR_CONNECT 2"), false);
}

void CSendRemoteDisp::DispatchEventLoop()
{
    if (void (*dispatch)() = s_Dispatch.load())
        dispatch();
}

// ------------------------------------------------------------------ receiver

CReceivRemoteDisp::CReceivRemoteDisp(CSendRemoteDisp* session, PoolThread* pool)
    : CReceivDisp(pool, false), m_Session(session)
{
    SetSink(&session->Sink());
}

CSendDisp* CReceivRemoteDisp::GetSendRemote(const in6_addr& addr, int port)
{
    if (port == m_Session->m_Port && isEqIPv6(addr, m_Session->m_Addr))
        return m_Session;
    // Counted only: the receiver writes the dropped datagram's line through its drop filter.
    ++m_Foreign;
    return nullptr;
}
