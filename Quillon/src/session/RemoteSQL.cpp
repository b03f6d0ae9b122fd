// The two SQL channels of the link: requests to the dispatch server, which runs them on the
// database, and the answers it sends back in fragments.
#include "session/Cloud.h"

#include "QuillonHost.h"
#include "QuillonStrings.h"

#include "text/StringTable.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kRoom = CMesDisp::MaxSQLFirst;  // 482: the payload room of an answer fragment

bool ValidChannel(int channel)
{
    return channel == 0 || channel == 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// AskSQL

void AskSQL::SetExecute()
{
    m_Ask.clear();
    m_Answ.clear();
    m_Executing = 1;
    m_Count = 0;
    m_Result = 0;
    m_Done = false;
}

bool AskSQL::Complete() const
{
    if (m_Count <= 0)
        return false;
    for (int k = 1; k <= m_Count; ++k)
        if (m_Answ.find(k) == m_Answ.end())
            return false;
    return true;
}

bool AskSQL::TakeAnswer(int channel, CMesDisp::typAnswSQL result, int parts, int count, const unsigned char* data)
{
    m_Count = parts;
    m_Result = result;
    CMesDisp first;
    first.Create_FragSQLAnsw(channel, 1, count, data);
    m_Answ[1] = first;
    if (parts <= 1 || Complete()) {
        m_Done = true;
        return false;
    }
    return true;
}

void AskSQL::TakeFragment(int part, const CMesDisp& mes)
{
    // Fragment 1 comes with the answer itself; a fragment before the answer, or numbered
    // beyond its count, belongs to an earlier request.
    if (part < 2 || m_Count == 0 || part > m_Count)
        return;
    m_Answ[part] = mes;
    // Done only with every fragment there: a row with a hole would be read shifted.
    if (!m_Done && Complete())
        m_Done = true;
}

void AskSQL::GiveUp(std::chrono::steady_clock::time_point now)
{
    if (m_Count == 0)
        ++m_Owed;
    else if (!Complete())
        m_Trickle = true;
    m_LastWord = now;
}

AskSQL::typReuse AskSQL::Reuse(int owed, bool trickle, std::chrono::steady_clock::time_point lastWord,
                               std::chrono::steady_clock::time_point now, std::chrono::milliseconds quiet)
{
    if (owed <= 0 && !trickle)
        return reuseNow;
    // The server's window gives a datagram up within 8.5 s of its first send, and a server
    // at work on a long query says so (ExecuteAsk): a whole wait of silence on the channel
    // after that means the answer is lost (or the request never reached the server).
    return now - lastWord >= quiet ? reuseWriteOff : reuseHold;
}

int AskSQL::Take(AskSQL (&channels)[2], CMesDisp& mes, std::chrono::steady_clock::time_point now,
                 std::vector<int>* missing)
{
    int channel = 0, part = 0, count = 0;
    unsigned char data[CMesDisp::MaxSQLFrag];
    if (mes.TypMes() == CMesDisp::mesAcceptSQLAnsw) {
        CMesDisp::typAnswSQL result = CMesDisp::answError;
        if (!mes.Parse_AcceptSQLAnsw(channel, result, part, count, data, kRoom) || !ValidChannel(channel))
            return -1;
        AskSQL& a = channels[channel];
        a.m_LastWord = now;
        if (!a.m_Executing) {
            // The answer of a request given up: nobody's. Its further fragments are not asked
            // for, so none of them comes either.
            if (a.m_Owed > 0)
                --a.m_Owed;
            return -1;
        }
        // A request has one answer: once it is whole, another first message (a repeat, or
        // not this request's) must not replace it before its caller has read it.
        if (a.m_Done)
            return -1;
        return a.TakeAnswer(channel, result, part, count, data) ? channel : -1;
    }
    if (mes.TypMes() == CMesDisp::mesFragSQLAnsw) {
        if (!mes.Parse_FragSQLAnsw(channel, part, count, data, kRoom) || !ValidChannel(channel))
            return -1;
        AskSQL& a = channels[channel];
        a.m_LastWord = now;
        if (a.m_Executing) {
            // The server sends the rest in order: its last fragment, the first time it comes,
            // is news of those before it that are still away.
            const bool lastNews = part >= 2 && part == a.m_Count && a.m_Answ.find(part) == a.m_Answ.end();
            a.TakeFragment(part, mes);
            if (lastNews && missing != nullptr)
                for (int k = 2; k < a.m_Count; ++k)
                    if (a.m_Answ.find(k) == a.m_Answ.end())
                        missing->push_back(k);
            if (missing != nullptr && !missing->empty())
                return channel;
            return -1;
        } else if (a.m_Trickle) {
            // The rest of an answer given up half-way, asked for before it was: once it is
            // whole nothing more of it comes.
            a.TakeFragment(part, mes);
            if (a.Complete())
                a.m_Trickle = false;
        }
    }
    return -1;
}

bool AskSQL::GetData(int& length, unsigned char* buffer, int capacity) const
{
    length = 0;
    unsigned char part[CMesDisp::MaxSQLFrag];
    for (const auto& [number, mes] : m_Answ) {
        if (number > m_Count)
            break;
        CMesDisp m = mes;
        int channel = 0, k = 0, count = 0;
        if (!m.Parse_FragSQLAnsw(channel, k, count, part, kRoom))
            return false;
        if (length + count > capacity)
            return false;
        std::memcpy(buffer + length, part, static_cast<size_t>(count));
        length += count;
    }
    return true;
}

DBString AskSQL::GetErrString() const
{
    std::u16string text;
    std::string bytes;
    unsigned char part[CMesDisp::MaxSQLFrag];
    for (const auto& [number, mes] : m_Answ) {
        CMesDisp m = mes;
        int channel = 0, k = 0, count = 0;
        if (!m.Parse_FragSQLAnsw(channel, k, count, part, kRoom) || bytes.size() + static_cast<size_t>(count) > 2048)
            break;
        bytes.append(reinterpret_cast<const char*>(part), static_cast<size_t>(count));
    }
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return DBString(text.c_str(), static_cast<int>(text.size()));
}

// ---------------------------------------------------------------------------------------
// Requests (the caller's thread)

void SendRemoteDisp::Wake()
{
    std::lock_guard lk(m_SQLMutex);
    m_SQLCond.notify_all();
}

void SendRemoteDisp::BreakRequests()
{
    std::lock_guard lk(m_SQLMutex);
    m_Broken = true;
    m_SQLCond.notify_all();
}

void SendRemoteDisp::ResumeRequests()
{
    m_Broken = false;
    std::lock_guard lk(m_SQLMutex);
    m_Pace.Begin();
    m_OverdueText.clear();
    m_MostInFlight = 0;
}

int SendRemoteDisp::MostInFlight()
{
    std::lock_guard lk(m_SQLMutex);
    return m_MostInFlight;
}

long long SendRemoteDisp::FetchedRows()
{
    std::lock_guard lk(m_SQLMutex);
    return m_Pace.Rows();
}

bool SendRemoteDisp::Held(int channel)
{
    std::lock_guard lk(m_SQLMutex);
    return ValidChannel(channel) && m_SQL[channel].Held();
}

void SendRemoteDisp::SetOverdue(int ms)
{
    std::lock_guard lk(m_SQLMutex);
    m_Pace.SetBound(FetchPace::ms(ms));
}

DBString SendRemoteDisp::OverdueText()
{
    std::lock_guard lk(m_SQLMutex);
    return m_OverdueText;
}

bool SendRemoteDisp::EndedPace(int channel)
{
    m_Pace.Ended(channel, SteadyNow());
    if (!m_OverdueText.empty() || !m_Pace.Overdue())
        return false;
    // The link as the person knows it (the entry's name) and as the log knows it.
    DBString place = ToStr();
    DBString link = m_Cloud.m_ServerName;
    link += L" (";
    link += place.Trim();
    link += L")";
    m_OverdueText = _S_(IDS_SQL_LINK_OVERDUE);
    m_OverdueText.Replace(L"%s", link.c_str());
    m_OverdueText.Replace(L"%d", DBString(std::to_string(
                                             std::chrono::duration_cast<std::chrono::seconds>(m_Pace.Late()).count()))
                                     .c_str());
    return true;
}

bool SendRemoteDisp::WaitExecution(int channel)
{
    if (!ValidChannel(channel))
        return false;
    AskSQL& a = m_SQL[channel];
    using clock = std::chrono::steady_clock;
    std::unique_lock lk(m_SQLMutex);
    const auto wait = std::chrono::milliseconds(m_SQLWaitMs);
    const auto own = clock::now() + wait;
    // The request's own wait, cut short when the server has owed answers and said nothing
    // for the wait already (looked at again whenever the server speaks).
    auto deadline = [&] {
        return m_OwedSince == clock::time_point{} ? own : std::min(own, m_OwedSince + wait);
    };
    size_t seen = a.m_Answ.size();
    auto quietUntil = clock::now() + std::chrono::milliseconds(s_RefetchMs);
    while (!a.m_Done && !m_Broken) {
        const auto until = std::min(deadline(), quietUntil);
        if (m_SQLCond.wait_until(lk, until, [&] { return a.m_Done.load() || m_Broken || a.m_Answ.size() != seen; })) {
            if (a.m_Done || m_Broken)
                break;
            // A fragment came: the answer is still moving.
            seen = a.m_Answ.size();
            quietUntil = clock::now() + std::chrono::milliseconds(s_RefetchMs);
            continue;
        }
        if (clock::now() >= deadline())
            break;
        // Announced fragments that stay away are asked for again, one by one (a fragment
        // merely overtaken by a later one is not asked for twice).
        quietUntil = clock::now() + std::chrono::milliseconds(s_RefetchMs);
        AskMissing(channel, lk);
    }
    return a.m_Done;
}

void SendRemoteDisp::AskMissing(int channel, std::unique_lock<std::mutex>& lk)
{
    const AskSQL& a = m_SQL[channel];
    std::vector<int> missing;
    for (int k = 2; k <= a.m_Count; ++k)
        if (a.m_Answ.find(k) == a.m_Answ.end())
            missing.push_back(k);
    if (missing.empty())
        return;
    lk.unlock();
    for (int k : missing) {
        CMesDisp get;
        get.Create_GetSQLAnsw(channel, k);
        SendNow(get);
    }
    lk.lock();
}

bool SendRemoteDisp::WaitReusable(int channel, std::unique_lock<std::mutex>& lk)
{
    AskSQL& a = m_SQL[channel];
    using clock = std::chrono::steady_clock;
    const auto wait = std::chrono::milliseconds(m_SQLWaitMs);
    const auto own = clock::now() + wait;
    // As the request's own wait: a server that has owed answers and said nothing for the
    // wait fails the request at once.
    auto deadline = [&] {
        return m_OwedSince == clock::time_point{} ? own : std::min(own, m_OwedSince + wait);
    };
    bool asked = false;
    for (;;) {
        if (m_Broken)
            return false;
        const auto now = clock::now();
        const AskSQL::typReuse reuse = AskSQL::Reuse(a.m_Owed, a.m_Trickle, a.m_LastWord, now, wait);
        if (reuse == AskSQL::reuseNow)
            return true;
        if (reuse == AskSQL::reuseWriteOff) {
            a.m_Owed = 0;
            a.m_Trickle = false;
            if (!Owing())
                m_OwedSince = {};
            QuillonHost::Get().MainLog().Put(DBString("SendRemoteDisp: channel ") + DBString(std::to_string(channel)) +
                                             DBString(": what was owed of a request given up never came"),
                                         false);
            return true;
        }
        if (a.m_Trickle && !asked) {
            // The rest of an answer given up half-way is asked for once more, so that it ends
            // now rather than after the whole silence.
            asked = true;
            AskMissing(channel, lk);
            continue;
        }
        if (now >= deadline())
            return false;
        m_SQLCond.wait_until(lk, std::min(deadline(), a.m_LastWord + wait));
    }
}

bool SendRemoteDisp::Begin(int channel, std::unique_lock<std::mutex>& lk)
{
    // The time held for an earlier request's answer is this request's time on the link.
    m_Pace.Sent(channel, SteadyNow());
    if (!WaitReusable(channel, lk))
        return false;
    m_SQL[channel].SetExecute();
    m_MostInFlight = std::max(m_MostInFlight, (m_SQL[0].m_Executing != 0 ? 1 : 0) + (m_SQL[1].m_Executing != 0 ? 1 : 0));
    Owed();
    return true;
}

bool SendRemoteDisp::Owing() const
{
    for (const AskSQL& a : m_SQL)
        if (a.m_Executing != 0 || a.Held())
            return true;
    return false;
}

void SendRemoteDisp::Owed()
{
    if (m_OwedSince == std::chrono::steady_clock::time_point{})
        m_OwedSince = std::chrono::steady_clock::now();
}

void SendRemoteDisp::Heard()
{
    // What is still owed is owed from now on.
    m_OwedSince = Owing() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
}

void SendRemoteDisp::SendNow(const CMesDisp& mes)
{
    // The requesting thread hands its request to the send window itself: through the
    // sender's queue it would wait for that thread to wake first, once for every row of a
    // select. (The receive procedure still queues what it sends: it must not wait for room
    // in the window.)
    if (!IsStarted())
        return;
    CPackDisp pack(mes);
    PutNow(pack);
}

void SendRemoteDisp::SQLFailure(const DBString& text, const DBString& shown, const unsigned char* data, int length)
{
    QuillonHost& core = QuillonHost::Get();
    if (data != nullptr)
        core.MainLog().PutMes(text.c_str(), data, length);
    else
        core.MainLog().Put(text, false);
    // The log names the request; the operator reads what happened.
    core.PostInfoMsg(shown, true, 4);
}

bool SendRemoteDisp::ExecuteSQL(int channel, CMesDisp::typAskSQL kind, const char* name)
{
    if (!ValidChannel(channel)) {
        SQLFailure(DBString("Bad NumConnect"), DBString("Bad NumConnect"), nullptr, 0);
        return false;
    }
    AskSQL& a = m_SQL[channel];
    CMesDisp mes;
    mes.Create_AcceptSQLAsk(channel, kind, 1, 0, nullptr);
    const bool overdue = !OverdueText().empty();
    if (m_Broken || overdue) {
        // Broken off, or the whole given up: the server is told to end the select, and nobody
        // waits for its word.
        if (kind == CMesDisp::askCancelSel) {
            {
                std::lock_guard lk(m_SQLMutex);
                ++a.m_Owed;
                a.m_LastWord = std::chrono::steady_clock::now();
            }
            SendNow(mes);
        }
        return m_Broken ? Broken(channel) : Overdue(channel);
    }
    const DBString failure(std::string("SendRemoteDisp::Disp::Exec") + name + " elements ");
    {
        std::unique_lock lk(m_SQLMutex);
        if (!Begin(channel, lk)) {
            lk.unlock();
            return Finish(channel, failure, nullptr, 0, false);
        }
    }
    SendNow(mes);
    return Finish(channel, failure, nullptr, 0);
}

bool SendRemoteDisp::Finish(int channel, const DBString& failure, const unsigned char* data, int length, bool sent)
{
    AskSQL& a = m_SQL[channel];
    if (sent)
        WaitExecution(channel);
    int result = 0;
    bool complete = false;
    DBString error;
    bool overdue = false;
    {
        std::lock_guard lk(m_SQLMutex);
        overdue = EndedPace(channel);
        // An answer that came as the wait ended is still this request's.
        complete = sent && a.m_Done;
        if (sent) {
            a.ClearExecute();
            if (!complete)
                a.GiveUp(std::chrono::steady_clock::now());
        }
        // A request the server answered (if only in part) with none other outstanding leaves
        // nothing owed; one left without a word keeps the server's silence counting for the
        // next requests.
        const bool spoke = sent && (complete || !a.m_Answ.empty());
        if (spoke && m_SQL[0].m_Executing == 0 && m_SQL[1].m_Executing == 0)
            m_OwedSince = {};
        result = a.m_Result;
        if (complete && result == 0)
            error = a.GetErrString();
    }
    if (overdue) {
        // Told once, in the error log; the run that stops on it shows it in its own box.
        QuillonHost::Get().ErrorLog().Put(OverdueText(), false);
    }
    if (!complete && m_Broken)
        return Broken(channel);
    if (!complete) {
        // No whole answer in time: the server is away, or the link to it.
        const DBString shown = _S_(IDS_SQL_NO_ANSWER);
        SetSQLError(channel, shown);
        SQLFailure(failure, shown, data, length);
        return false;
    }
    if (result == 0) {
        // The server refused: its text goes to the error log, and the request failed (a
        // select the server refused has not started).
        SetSQLError(channel, error);
        QuillonHost::Get().ErrorLog().Put(error.c_str(), false);
        return false;
    }
    SetSQLError(channel, DBString());
    return true;
}

bool SendRemoteDisp::Overdue(int channel)
{
    SetSQLError(channel, OverdueText());
    return false;
}

bool SendRemoteDisp::Broken(int channel)
{
    // The person's own act: the log has it, no window tells it back.
    SetSQLError(channel, _S_(IDS_SQL_BROKEN));
    QuillonHost::Get().MainLog().Put(DBString("SendRemoteDisp: request on channel ") + DBString(std::to_string(channel)) +
                                     DBString(" broken off"),
                                 false);
    return false;
}

void SendRemoteDisp::SetSQLError(int channel, const DBString& text)
{
    std::lock_guard lk(m_SQLMutex);
    m_SQLError[channel] = text;
}

DBString SendRemoteDisp::LastSQLError(int channel)
{
    if (!ValidChannel(channel))
        return DBString();
    std::lock_guard lk(m_SQLMutex);
    return m_SQLError[channel];
}

bool SendRemoteDisp::OpenSQLConn(int channel)
{
    return ExecuteSQL(channel, CMesDisp::askOpenSQLConn, "OpenSQLConn");
}

bool SendRemoteDisp::CancelSel(int channel)
{
    return ExecuteSQL(channel, CMesDisp::askCancelSel, "CancelSel");
}

bool SendRemoteDisp::GetSel(int channel, int& length, unsigned char* buffer, int capacity)
{
    length = 0;
    if (!ExecuteSQL(channel, CMesDisp::askGetSel, "GetSel"))
        return false;
    std::lock_guard lk(m_SQLMutex);
    if (!m_SQL[channel].GetData(length, buffer, capacity))
        return false;
    if (length > 0)
        m_Pace.Row();
    return true;
}

bool SendRemoteDisp::InitSel(int channel, int length, const unsigned char* data)
{
    if (!ValidChannel(channel) || length < 0) {
        SQLFailure(DBString("Bad NumConnect"), DBString("Bad NumConnect"), data, length);
        return false;
    }
    if (m_Broken)
        return Broken(channel);
    if (!OverdueText().empty())
        return Overdue(channel);
    AskSQL& a = m_SQL[channel];
    const int total = length + 1;
    const int full = total / s_FragSQL;
    const int rest = total % s_FragSQL;
    const int count = full + (rest > 0 ? 1 : 0);
    const DBString failure("CSendRemoteDisp::InitSel");
    CMesDisp first;
    {
        std::unique_lock lk(m_SQLMutex);
        if (!Begin(channel, lk)) {
            lk.unlock();
            return Finish(channel, failure, data, length, false);
        }
        if (count <= 1) {
            first.Create_AcceptSQLAsk(channel, CMesDisp::askSelect, 1, length, data);
        } else {
            first.Create_AcceptSQLAsk(channel, CMesDisp::askSelect, count, s_FirstSQL, data);
            int at = s_FirstSQL;
            for (int k = 2; k <= full; ++k, at += s_FragSQL) {
                CMesDisp f;
                f.Create_FragSQLAsk(channel, k, s_FragSQL, data + at);
                a.m_Ask[k] = f;
            }
            if (rest > 0) {
                CMesDisp f;
                f.Create_FragSQLAsk(channel, count, length - at, data + at);
                a.m_Ask[count] = f;
            }
        }
    }
    SendNow(first);
    return Finish(channel, failure, data, length);
}

// ---------------------------------------------------------------------------------------
// Answers (the receive procedure)

void SendRemoteDisp::OnSQLGetAsk(CMesDisp& mes)
{
    int channel = 0, part = 0;
    if (!mes.Parse_GetSQLAsk(channel, part) || !ValidChannel(channel))
        return;
    std::vector<CMesDisp> out;
    {
        std::lock_guard lk(m_SQLMutex);
        AskSQL& a = m_SQL[channel];
        a.m_LastWord = std::chrono::steady_clock::now();
        if (!a.m_Executing)
            return;
        Heard();
        if (part > 0) {
            auto it = a.m_Ask.find(part);
            if (it != a.m_Ask.end())
                out.push_back(it->second);
        } else {
            for (const auto& [k, m] : a.m_Ask)
                out.push_back(m);
        }
    }
    for (const CMesDisp& m : out)
        SendMes(m);
}

void SendRemoteDisp::OnSQLAnswer(CMesDisp& mes)
{
    int askRest = -1;
    std::vector<int> missing;
    {
        std::lock_guard lk(m_SQLMutex);
        askRest = AskSQL::Take(m_SQL, mes, std::chrono::steady_clock::now(), &missing);
        // The server answers (this request, or a late answer to an earlier one): it is not
        // stalled.
        Heard();
        m_SQLCond.notify_all();
    }
    if (askRest < 0)
        return;
    if (missing.empty()) {
        CMesDisp get;
        get.Create_GetSQLAnsw(askRest, 0);
        SendMes(get);
    }
    for (int k : missing) {
        CMesDisp get;
        get.Create_GetSQLAnsw(askRest, k);
        SendMes(get);
    }
}
