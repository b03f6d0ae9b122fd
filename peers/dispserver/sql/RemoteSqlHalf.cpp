#include "RemoteSqlHalf.h"

#include "sql/SDBConnect.h"
#include "sql/SDBOper.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kPart = CMesDisp::MaxSQLFirst;  // 482 bytes a part, first and further alike
constexpr int kBuf = 4096;

// The name the stand-in's sessions carry on the database server: "dispserver" and the
// process, so that the sessions of one stand-in can be told from another's on a shared server.
std::wstring AppName()
{
    return L"dispserver " + std::to_wstring(getpid());
}

std::vector<unsigned char> Utf16(const DBString& text)
{
    std::vector<unsigned char> out;
    for (char16_t c : text.ToU16()) {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
    return out;
}

std::map<std::string, std::string> ReadEnvFile(const std::string& path)
{
    std::map<std::string, std::string> v;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto p = line.find('=');
        if (p != std::string::npos)
            v[line.substr(0, p)] = line.substr(p + 1);
    }
    return v;
}

}  // namespace

CRemoteSqlHalf::CRemoteSqlHalf(CDispServer& server) : m_Server(server)
{
    m_Worker = std::thread(&CRemoteSqlHalf::Run, this);
}

CRemoteSqlHalf::~CRemoteSqlHalf()
{
    Stop();
}

void CRemoteSqlHalf::Stop()
{
    {
        std::lock_guard lk(m_Mutex);
        if (m_Stopping && !m_Worker.joinable())
            return;
        m_Stopping = true;
        m_Cond.notify_all();
    }
    if (m_Worker.joinable())
        m_Worker.join();
    std::lock_guard lk(m_Mutex);
    m_Channels.clear();
}

void CRemoteSqlHalf::SetDatabase(const Database& db)
{
    std::lock_guard lk(m_Mutex);
    m_Db = db;
}

void CRemoteSqlHalf::SetFault(Fault fault, int kind, int ms, int every)
{
    std::lock_guard lk(m_Mutex);
    m_Fault = fault;
    m_FaultKind = kind;
    m_FaultMs = ms;
    m_FaultEvery = every;
}

void CRemoteSqlHalf::SetCanned(int bytes, int rows, bool numbered)
{
    std::lock_guard lk(m_Mutex);
    m_CannedBytes = bytes;
    m_CannedRows = rows;
    m_CannedNumbered = numbered;
}

std::vector<int> CRemoteSqlHalf::LastRequestParts()
{
    std::lock_guard lk(m_Mutex);
    return m_LastParts;
}

std::vector<unsigned char> CRemoteSqlHalf::LastRequest()
{
    std::lock_guard lk(m_Mutex);
    return m_LastRequest;
}

int CRemoteSqlHalf::Answered(int kind)
{
    std::lock_guard lk(m_Mutex);
    return m_Answered[kind];
}

int CRemoteSqlHalf::Received(int kind, int channel)
{
    std::lock_guard lk(m_Mutex);
    return m_Received[{kind, channel}];
}

bool CRemoteSqlHalf::SelectOpen(int channel)
{
    std::lock_guard lk(m_Mutex);
    return channel >= 0 && channel <= 1 && m_SelectOpen[channel];
}

std::string CRemoteSqlHalf::Command(const std::string& word, const std::map<std::string, std::string>& args)
{
    auto arg = [&args](const char* k, const std::string& def = {}) {
        auto it = args.find(k);
        return it == args.end() ? def : it->second;
    };
    if (word == "sqldb") {
        Database db;
        std::map<std::string, std::string> env;
        if (!arg("env").empty())
            env = ReadEnvFile(arg("env"));
        const std::string host = env.count("TAVR_PG_HOST") ? env["TAVR_PG_HOST"] + ":" + env["TAVR_PG_PORT"] : "";
        db.Server = DBString(arg("server", host));
        db.User = DBString(arg("user", env.count("TAVR_PG_USER") ? env["TAVR_PG_USER"] : ""));
        const char* pw = std::getenv("TAVR_DB_PASSWORD");
        db.Password = DBString(env.count("TAVR_PG_PASSWORD") ? env["TAVR_PG_PASSWORD"] : (pw ? pw : ""));
        db.Name = DBString(arg("database"));
        if (db.Name.empty() || db.Server.empty())
            return "ERR sqldb needs database= and a server (server= or env=)";
        SetDatabase(db);
        return "OK";
    }
    if (word == "sqlfault") {
        static const std::map<std::string, Fault> modes = {
            {"none", faultNone},         {"silent", faultSilent}, {"late", faultLate},     {"lostonce", faultLostOnce},
            {"lost", faultLost},         {"reverse", faultReverse}, {"refuse", faultRefuse}};
        auto it = modes.find(arg("mode", "none"));
        if (it == modes.end())
            return "ERR unknown mode";
        SetFault(it->second, std::atoi(arg("kind", "0").c_str()), std::atoi(arg("ms", "0").c_str()),
                 std::atoi(arg("every", "0").c_str()));
        return "OK";
    }
    if (word == "sqlcanned") {
        SetCanned(std::atoi(arg("bytes", "-1").c_str()), std::atoi(arg("rows", "0").c_str()), arg("numbered") == "1");
        return "OK";
    }
    if (word == "sqlstats") {
        std::lock_guard lk(m_Mutex);
        std::string r = "OK";
        for (const auto& [k, n] : m_Answered)
            r += " kind" + std::to_string(k) + "=" + std::to_string(n);
        return r;
    }
    return "ERR unknown command " + word;
}

void CRemoteSqlHalf::Enqueue(Job job)
{
    std::lock_guard lk(m_Mutex);
    m_Jobs.push_back(std::move(job));
    m_Cond.notify_all();
}

void CRemoteSqlHalf::Handle(CServerSession& s, CMesDisp& mes)
{
    unsigned char data[CMesDisp::MaxSQLFrag];
    switch (mes.TypMes()) {
    case CMesDisp::mesAcceptSQLAsk: {
        int channel = 0, parts = 0, count = 0;
        CMesDisp::typAskSQL kind = CMesDisp::askNone;
        if (!mes.Parse_AcceptSQLAsk(channel, kind, parts, count, data, CMesDisp::MaxSQLFirst) || channel > 1) {
            m_Server.Log("bad AcceptSQLAsk dropped");
            return;
        }
        {
            std::lock_guard lk(m_Mutex);
            ++m_Received[{static_cast<int>(kind), channel}];
            if (channel >= 0 && (kind == CMesDisp::askSelect || kind == CMesDisp::askCancelSel))
                m_SelectOpen[channel] = kind == CMesDisp::askSelect;
        }
        if (kind == CMesDisp::askSelect && parts > 1) {
            {
                std::lock_guard lk(m_Mutex);
                Channel& c = m_Channels[{&s, channel}];
                c.AskParts = parts;
                c.AskFrags.clear();
                c.AskFrags[1].assign(data, data + count);
            }
            CMesDisp get;
            get.Create_GetSQLAsk(channel, 0);
            s.SendMes(get);
            return;
        }
        if (kind == CMesDisp::askSelect) {
            std::lock_guard lk(m_Mutex);
            m_LastParts = {count};
        }
        if (kind == CMesDisp::askGetSel && AnswerAhead(s, channel))
            return;
        Enqueue({&s, channel, kind, std::vector<unsigned char>(data, data + count)});
        return;
    }
    case CMesDisp::mesFragSQLAsk: {
        int channel = 0, part = 0, count = 0;
        if (!mes.Parse_FragSQLAsk(channel, part, count, data, CMesDisp::MaxSQLFrag) || channel > 1)
            return;
        Job job;
        {
            std::lock_guard lk(m_Mutex);
            Channel& c = m_Channels[{&s, channel}];
            if (c.AskParts < 2 || part < 2 || part > c.AskParts)
                return;
            c.AskFrags[part].assign(data, data + count);
            if (static_cast<int>(c.AskFrags.size()) < c.AskParts)
                return;
            job = {&s, channel, CMesDisp::askSelect, {}};
            m_LastParts.clear();
            for (auto& [k, bytes] : c.AskFrags) {
                job.Data.insert(job.Data.end(), bytes.begin(), bytes.end());
                m_LastParts.push_back(static_cast<int>(bytes.size()));
            }
            c.AskParts = 0;
            c.AskFrags.clear();
        }
        Enqueue(std::move(job));
        return;
    }
    case CMesDisp::mesGetSQLAnsw: {
        int channel = 0, part = 0;
        if (!mes.Parse_GetSQLAnsw(channel, part) || channel > 1)
            return;
        SendStored(s, channel, part);
        return;
    }
    default:
        return;
    }
}

void CRemoteSqlHalf::SendStored(CServerSession& s, int channel, int part)
{
    std::vector<CMesDisp> out;
    {
        std::lock_guard lk(m_Mutex);
        Channel& c = m_Channels[{&s, channel}];
        for (auto& [k, m] : c.Answer) {
            if (part != 0 && k != part)
                continue;
            if (k == 2 && m_Fault == faultLost)
                continue;
            if (k == 2 && m_Fault == faultLostOnce && !c.LostOnceDone) {
                c.LostOnceDone = true;
                continue;
            }
            out.push_back(m);
        }
        if (m_Fault == faultReverse)
            std::reverse(out.begin(), out.end());
    }
    for (const CMesDisp& m : out)
        s.SendMes(m);
}

void CRemoteSqlHalf::Answer(CServerSession& s, int channel, int kind, bool ok, const std::vector<unsigned char>& payload)
{
    const int len = static_cast<int>(payload.size());
    const int parts = len <= kPart ? 1 : (len + kPart - 1) / kPart;
    {
        std::lock_guard lk(m_Mutex);
        Channel& c = m_Channels[{&s, channel}];
        c.Answer.clear();
        c.LostOnceDone = false;
        for (int k = 2; k <= parts; ++k) {
            const int at = (k - 1) * kPart;
            CMesDisp f;
            f.Create_FragSQLAnsw(channel, k, std::min(kPart, len - at), payload.data() + at);
            c.Answer[k] = f;
        }
        ++m_Answered[kind];
    }
    CMesDisp first;
    first.Create_AcceptSQLAnsw(channel, ok ? CMesDisp::answData : CMesDisp::answError, parts, std::min(kPart, len),
                               payload.data());
    // Straight into the session's send window from this worker: through the session's
    // queue every answer would wait for its sender thread to wake first.
    if (!s.IsStarted())
        return;
    CPackDisp pack(first);
    s.PutNow(pack);
}

bool CRemoteSqlHalf::AnswerAhead(CServerSession& s, int channel)
{
    std::vector<unsigned char> row;
    bool refill = false;
    {
        std::lock_guard lk(m_Mutex);
        Channel& c = m_Channels[{&s, channel}];
        // Faults and canned rows take the worker's way, as does a fetch while the window
        // waits for acknowledgements (the receive thread must never wait for room in it).
        const bool plain = m_Fault == faultNone && m_CannedBytes < 0;
        if (!plain || s.Window().InFlight() > 0)
            return false;
        if (c.Rows.empty()) {
            if (!c.Reading)
                return false;
            c.Waiting = true;
            return true;
        }
        row = std::move(c.Rows.front());
        c.Rows.pop_front();
        refill = !c.Reading && !c.Ended && c.Rows.size() < s_Ahead / 2;
        if (refill)
            c.Reading = true;
    }
    Answer(s, channel, CMesDisp::askGetSel, true, row);
    if (refill)
        Enqueue({&s, channel, s_ReadAhead, {}});
    return true;
}

void CRemoteSqlHalf::StopAhead(const Job& job)
{
    std::lock_guard lk(m_Mutex);
    Channel& c = m_Channels[{job.Session, job.Chan}];
    c.Rows.clear();
    c.Reading = c.Ended = c.Failed = c.Waiting = false;
    ++c.Epoch;
}

void CRemoteSqlHalf::ReadAhead(const Job& job, SDBOper* oper)
{
    unsigned epoch = 0;
    {
        std::lock_guard lk(m_Mutex);
        Channel& c = m_Channels[{job.Session, job.Chan}];
        if (c.Ended) {
            c.Reading = false;
            return;
        }
        c.Reading = true;
        epoch = c.Epoch;
    }
    for (;;) {
        std::vector<unsigned char> row(kBuf);
        const int n = oper->GetRemoteSel(row.data(), kBuf);
        bool answer = false;
        {
            std::lock_guard lk(m_Mutex);
            Channel& c = m_Channels[{job.Session, job.Chan}];
            if (c.Epoch != epoch)
                return;
            if (n <= 0) {
                c.Ended = true;
                c.Reading = false;
            }
            if (n < 0) {
                // Told when the client asks for the row.
                c.Failed = !c.Waiting;
            } else {
                row.resize(static_cast<size_t>(n));
                if (!c.Waiting)
                    c.Rows.push_back(std::move(row));
            }
            answer = c.Waiting;
            c.Waiting = false;
            if (!answer && n > 0 && c.Rows.size() >= s_Ahead)
                c.Reading = false;
            if (!answer && !c.Reading)
                return;
        }
        if (answer) {
            if (n < 0) {
                const DBString t = oper->GetConnect() != nullptr ? oper->GetConnect()->LastError() : DBString();
                Answer(*job.Session, job.Chan, CMesDisp::askGetSel, false,
                       Utf16(t.empty() ? DBString(L"the row could not be read") : t));
            } else {
                Answer(*job.Session, job.Chan, CMesDisp::askGetSel, true, row);
            }
            if (n <= 0)
                return;
        }
    }
}

void CRemoteSqlHalf::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lk(m_Mutex);
            m_Cond.wait(lk, [this] { return m_Stopping || !m_Jobs.empty(); });
            if (m_Stopping)
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        Execute(job);
    }
}

void CRemoteSqlHalf::Execute(const Job& job)
{
    if (job.Kind == s_ReadAhead) {
        // No request of the client's: nothing is answered, no fault applies.
        SDBOper* oper = nullptr;
        {
            std::lock_guard lk(m_Mutex);
            oper = m_Channels[{job.Session, job.Chan}].Oper.get();
        }
        if (oper != nullptr)
            ReadAhead(job, oper);
        return;
    }
    Database db;
    if (!SurviveFault(job, db))
        return;
    if (job.Kind == CMesDisp::askSelect) {
        std::lock_guard lk(m_Mutex);
        m_LastRequest = job.Data;
    }
    if (AnswerCanned(job))
        return;
    SDBConnect* conn = nullptr;
    SDBOper* oper = nullptr;
    {
        std::lock_guard lk(m_Mutex);
        Channel& c = m_Channels[{job.Session, job.Chan}];
        if (!c.Conn) {
            c.Conn = std::make_unique<SDBConnect>(20 + job.Chan);
            c.Oper = std::make_unique<SDBOper>(L"", c.Conn.get());
        }
        conn = c.Conn.get();
        oper = c.Oper.get();
    }
    AnswerFromDatabase(job, db, *conn, *oper);
}

bool CRemoteSqlHalf::SurviveFault(const Job& job, Database& db)
{
    Fault fault;
    int ms, every;
    {
        std::lock_guard lk(m_Mutex);
        const bool applies = m_FaultKind == 0 || m_FaultKind == job.Kind;
        fault = applies ? m_Fault : faultNone;
        ms = m_FaultMs;
        every = m_FaultEvery;
        db = m_Db;
    }
    if (fault == faultSilent)
        return false;
    if (fault == faultLate) {
        // Still working: ExecuteAsk now and then until the answer is due.
        const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < due) {
            {
                std::unique_lock lk(m_Mutex);
                m_Cond.wait_for(lk, std::chrono::milliseconds(every > 0 ? every : ms), [this] { return m_Stopping; });
                if (m_Stopping)
                    return false;
            }
            if (every > 0) {
                CMesDisp ex;
                ex.Create_ExecuteAsk(job.Chan);
                job.Session->SendMes(ex);
            }
        }
    }
    if (fault == faultRefuse) {
        Answer(*job.Session, job.Chan, job.Kind, false, Utf16(DBString("refused by the stand-in (sqlfault)")));
        return false;
    }
    return true;
}

bool CRemoteSqlHalf::AnswerCanned(const Job& job)
{
    int canned = -1;
    {
        std::lock_guard lk(m_Mutex);
        canned = m_CannedBytes;
        if (canned >= 0 && job.Kind == CMesDisp::askSelect)
            m_Channels[{job.Session, job.Chan}].CannedLeft = m_CannedRows;
    }
    if (canned < 0)
        return false;
    std::vector<unsigned char> row;
    if (job.Kind == CMesDisp::askGetSel) {
        std::lock_guard lk(m_Mutex);
        // Each channel's select has its own rows: two selects read at once number theirs
        // each from 1.
        int& left = m_Channels[{job.Session, job.Chan}].CannedLeft;
        if (left > 0) {
            --left;
            for (int i = 0; i < canned; ++i)
                row.push_back(static_cast<unsigned char>(i % 251));
            const unsigned number = static_cast<unsigned>(m_CannedRows - left);
            for (size_t i = 0; m_CannedNumbered && i < 4 && i < row.size(); ++i)
                row[i] = static_cast<unsigned char>(number >> (8 * i));
        }
    }
    Answer(*job.Session, job.Chan, job.Kind, true, row);
    return true;
}

void CRemoteSqlHalf::AnswerFromDatabase(const Job& job, const Database& db, SDBConnect& conn, SDBOper& oper)
{
    auto error = [&](const DBString& fallback) {
        const DBString t = conn.LastError().empty() ? fallback : conn.LastError();
        Answer(*job.Session, job.Chan, job.Kind, false, Utf16(t));
    };
    switch (job.Kind) {
    case CMesDisp::askOpenSQLConn:
        if (!conn.IsOpen() && (db.Name.empty() || !conn.Open(db.Server.c_str(), db.User.c_str(), db.Password.c_str(),
                                                             AppName().c_str(), L"dispserver", db.Name.c_str(),
                                                             L"PostgreSQL Unicode")))
            return error(L"the stand-in has no database");
        return Answer(*job.Session, job.Chan, job.Kind, true, {});
    case CMesDisp::askSelect:
        StopAhead(job);
        // A session that could not be reopened when it was lost is tried again now.
        if (!conn.IsOpen() && !db.Name.empty())
            conn.Open();
        if (!conn.IsOpen())
            return error(L"the channel is not open");
        if (!oper.InitRemoteSel(job.Data.data(), static_cast<int>(job.Data.size())))
            return error(L"the select was refused");
        Answer(*job.Session, job.Chan, job.Kind, true, {});
        return ReadAhead(job, &oper);
    case CMesDisp::askGetSel:
        if (!AnswerNextRow(job, oper))
            return error(L"the row could not be read");
        return;
    case CMesDisp::askCancelSel:
        StopAhead(job);
        oper.Cancel();
        return Answer(*job.Session, job.Chan, job.Kind, true, {});
    default:
        return error(L"unknown request");
    }
}

bool CRemoteSqlHalf::AnswerNextRow(const Job& job, SDBOper& oper)
{
    // A row read ahead when there is one (it came after the receive thread looked),
    // else the next row now; then reading ahead goes on.
    std::vector<unsigned char> row;
    int n = 0;
    bool ahead = false;
    {
        std::lock_guard lk(m_Mutex);
        Channel& c = m_Channels[{job.Session, job.Chan}];
        if (!c.Rows.empty()) {
            row = std::move(c.Rows.front());
            c.Rows.pop_front();
            n = static_cast<int>(row.size());
            ahead = true;
        } else if (c.Failed) {
            c.Failed = false;
            return false;
        } else if (c.Ended) {
            ahead = true;  // nothing after the end
        }
    }
    if (!ahead) {
        row.resize(kBuf);
        n = oper.GetRemoteSel(row.data(), kBuf);
        if (n < 0)
            return false;
        row.resize(static_cast<size_t>(n));
    }
    Answer(*job.Session, job.Chan, job.Kind, true, row);
    if (n > 0)
        ReadAhead(job, &oper);
    return true;
}
