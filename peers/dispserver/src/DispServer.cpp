#include "DispServer.h"

#include "base/ErrorXML.h"
#include "base/Utils.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// ---- command lines: a word, then key=value pairs; values may be quoted ("a \"b\"").

struct Command
{
    std::string m_Word;
    std::map<std::string, std::string> m_Args;

    bool Has(const char* key) const { return m_Args.count(key) != 0; }
    std::string Str(const char* key, const std::string& def = {}) const
    {
        auto it = m_Args.find(key);
        return it == m_Args.end() ? def : it->second;
    }
    DBString Text(const char* key) const { return DBString(Str(key)); }
    long long Num(const char* key, long long def = 0) const
    {
        auto it = m_Args.find(key);
        if (it == m_Args.end())
            return def;
        return std::stoll(it->second, nullptr, 0);
    }
    std::vector<int> List(const char* key) const
    {
        std::vector<int> out;
        std::string s = Str(key);
        std::stringstream ss(s);
        std::string item;
        while (std::getline(ss, item, ','))
            if (!item.empty())
                out.push_back(static_cast<int>(std::stoll(item, nullptr, 0)));
        return out;
    }
};

bool ParseCommand(const std::string& line, Command& cmd, std::string& error)
{
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
    };
    skip();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t')
        cmd.m_Word += line[i++];
    for (;;) {
        skip();
        if (i >= line.size())
            return true;
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ')
            key += line[i++];
        if (i >= line.size() || line[i] != '=') {
            error = "expected key=value at '" + key + "'";
            return false;
        }
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) {
                    char n = line[i++];
                    value += n == 'n' ? '\n' : n;
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                error = "unterminated quote for " + key;
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                value += line[i++];
        }
        cmd.m_Args[key] = value;
    }
}

std::vector<unsigned char> FromHex(const std::string& hex)
{
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string Narrow(const wchar_t* text)
{
    return DBString(text).ToStr();
}

}  // namespace

// ================================================================== session

CServerSession::CServerSession(CDispServer* server, BasePoolThread* pool, const in6_addr& addr, int port,
                               const DBString& login)
    : CSendDisp(pool, addr, port, 1, nullptr), m_Server(server), m_UserLogin(login)
{
}

CServerSession::~CServerSession()
{
    Shutdown();
}

void CServerSession::Shutdown()
{
    Stop();
    // A link the client closed was stopped without its window (StopSendOnly); the window's
    // procedure must leave the pool before the session goes.
    Window().Stop();
}

void CServerSession::LogSend(const in6_addr&, int, const CPackDisp& pack)
{
    m_Server->Log(pack.DumpString((L"send " + m_UserLogin + L":").c_str()).ToStr());
}

void CServerSession::LogReceive(const in6_addr&, int, const CPackDisp& pack)
{
    ++m_Received;
    long time = 0;
    DBGUID guid;
    if (pack.GetTimeAndGUID(time, guid))
        ++m_Stamped;
    m_Server->Log(pack.DumpString((L"recv " + m_UserLogin + L":").c_str()).ToStr());
}

void CServerSession::BadPut(const wchar_t* text)
{
    m_Server->Log("session " + m_UserLogin.ToStr() + ": " + Narrow(text));
}

void CServerSession::BadPutErr(const wchar_t* text, int error)
{
    m_Server->Log("session " + m_UserLogin.ToStr() + ": " + Narrow(text) + " errno " + std::to_string(error));
}

void CServerSession::BadPutMes(const wchar_t* text, const u8*, int length)
{
    m_Server->Log("session " + m_UserLogin.ToStr() + ": " + Narrow(text) + " (" + std::to_string(length) +
                  " bytes)");
}

int CServerSession::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    return m_Server->SendOut(data, length, addr, port);
}

void CServerSession::Disconnect(const in6_addr&, int)
{
    // The client went silent; its session ends and a new first datagram logs in again.
    m_Closed = true;
}

bool CServerSession::Check(const u8* data, int length)
{
    CPackDisp pack;
    std::lock_guard lk(m_CtxMutex);
    pack.Decoding(data, length, &m_Ctx);
    return pack.IsValid();
}

void CServerSession::HandlingData(CPackDisp& pack)
{
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes))
        HandleMessage(mes);
}

void CServerSession::Answer(const CMesDisp& mes)
{
    SendMes(mes);
}

void CServerSession::SendConfigParts()
{
    CDispScenario sc = m_Server->Scenario();
    std::vector<DBString> parts = CutParts(sc.m_Config);
    const int n = static_cast<int>(parts.size());
    std::vector<int> order = sc.m_ConfigOrder;
    if (order.empty())
        for (int i = 1; i <= n; ++i)
            order.push_back(i);
    for (int p : order) {
        CMesDisp m;
        if (p >= 1 && p <= n && m.Create_Config(p, n, parts[p - 1].c_str()))
            Answer(m);
    }
}

void CServerSession::HandleMessage(CMesDisp& mes)
{
    const int type = mes.TypMes();
    m_Server->Record(type);
    CDispScenario sc = m_Server->Scenario();
    if (std::find(sc.m_Silent.begin(), sc.m_Silent.end(), type) != sc.m_Silent.end())
        return;
    CMesDisp a;
    int x = 0, y = 0, z = 0;
    DBString s;
    DBTime t1, t2;
    auto bad = [&] {
        const char* name = CMesDisp::TypeName(type);
        m_Server->Log("bad message " + std::string(name ? name : "?") + " (" + std::to_string(type) + ", " +
                      std::to_string(mes.Len()) + " bytes) dropped");
    };
    switch (type) {
    case CMesDisp::mesGetParCfg:
        if (!mes.Parse_GetParCfgEx(s, x))
            return bad();
        a.Create_ParCfg(sc.m_Lifts, sc.m_Crc, sc.m_Flags, sc.m_Bias, static_cast<int>(sc.m_List.size()),
                        sc.m_List.data());
        return Answer(a);
    case CMesDisp::mesReConnect:
        a.Create_ParReConnect(sc.m_ReNumber, sc.m_ReNumber2, static_cast<int>(sc.m_ReList.size()),
                              sc.m_ReList.data());
        return Answer(a);
    case CMesDisp::mesGetGroupErr:
        if (!mes.Parse_GetGroupErr(x))
            return bad();
        a.Create_GroupErr(x, sc.m_GroupErr.count(x) ? sc.m_GroupErr[x] : 0);
        return Answer(a);
    case CMesDisp::mesOpenScanState:
        if (!mes.Parse_OpenScanState(x))
            return bad();
        m_ScanPos[x] = 0;
        return;
    case CMesDisp::mesGetNextState: {
        if (!mes.Parse_GetNextState(x))
            return bad();
        auto& list = sc.m_NextStates[x];
        size_t& pos = m_ScanPos[x];
        if (pos >= list.size()) {
            a.Create_NextState(x, 1, 0, 0, L"");
        } else {
            const auto& st = list[pos++];
            a.Create_NextState(x, pos >= list.size() ? 1 : 0, st.m_Bit, st.m_Group, st.m_Name.c_str());
        }
        return Answer(a);
    }
    case CMesDisp::mesGetStateCar:
        if (!mes.Parse_GetStateCar(x))
            return bad();
        a.Create_StateCar(x, sc.m_StateCar[x].c_str(), DBTime(2026, 1, 2, 3, 4, 5), DBTime());
        return Answer(a);
    case CMesDisp::mesGetTypLU:
        if (!mes.Parse_GetTypLU(x))
            return bad();
        a.Create_TypLU(x, sc.m_TypLU[x].c_str());
        return Answer(a);
    case CMesDisp::mesGetParamStatict:
        if (!mes.Parse_GetParamStatict(x))
            return bad();
        a.Create_ParamStatict(x, DBTime(2026, 1, 1, 0, 0, 0), sc.m_StatInterval.count(x) ? sc.m_StatInterval[x] : 60.0);
        return Answer(a);
    case CMesDisp::mesGetStatLUNode: {
        if (!mes.Parse_GetStatLUNode(x, y, z))
            return bad();
        std::vector<int> v = sc.m_StatLUNode[{x, y}];
        v.resize(7, 0);
        a.Create_StatLUNode(x, y, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        return Answer(a);
    }
    case CMesDisp::mesOpenLog: {
        DBString s2, s3;
        int n1 = 0, n2 = 0, sel = 0, val = 0, n3 = 0;
        if (!mes.Parse_OpenLog(t1, t2, x, n1, n2, sel, val, n3, s, s2, s3))
            return bad();
        a.Create_StateOpenLog(sc.m_LogResult, sc.m_LogCount);
        return Answer(a);
    }
    case CMesDisp::mesGetEventLog: {
        if (!mes.Parse_GetEventLog(x))
            return bad();
        CSostDev sost;
        DBString name;
        name.Format(L"Event %d", x);
        a.Create_Event(x, 1000ULL + static_cast<unsigned>(x), 100 + x, DBTime(2026, 3, 1, 12, 0, x % 60), 1, 6, 2,
                       3, 4, 5, sost, name.c_str());
        return Answer(a);
    }
    case CMesDisp::mesOpenStatist:
        if (!mes.Parse_OpenStatist(x, t1, t2))
            return bad();
        a.Create_StateOpenStatist(sc.m_StatResult, sc.m_StatCount);
        return Answer(a);
    case CMesDisp::mesGetStatist: {
        if (!mes.Parse_GetStatist(x, y))
            return bad();
        int from = x == 0 ? 1 : x, to = x == 0 ? sc.m_StatCount : x;
        for (int r = from; r <= to; ++r) {
            a.Create_Statist(r, y, 0, DBTime(2026, 2, 1, 0, 0, r % 60), 10 * r, 20 * r, 30 * r, 40 * r);
            Answer(a);
        }
        return;
    }
    case CMesDisp::mesOpenErr:
        if (!mes.Parse_OpenErr(x, t1, t2))
            return bad();
        a.Create_StateOpenErr(sc.m_ErrResult, sc.m_ErrCount);
        return Answer(a);
    case CMesDisp::mesGetErr: {
        if (!mes.Parse_GetErr(x, y))
            return bad();
        int from = x == 0 ? 1 : x, to = x == 0 ? sc.m_ErrCount : x;
        for (int r = from; r <= to; ++r) {
            unsigned char data[3] = {static_cast<unsigned char>(r), 0xAB, 0xCD};
            a.Create_Err(r, y, 7, 8, DBTime(2026, 2, 2, 0, 0, r % 60), 3, data);
            Answer(a);
        }
        return;
    }
    case CMesDisp::mesChangeUser: {
        unsigned char block[255];
        int n = 0;
        if (!mes.Parse_ChangeUser(n, block, sizeof(block)))
            return bad();
        // The proof is one enciphered block that deciphers, with the key of the new
        // credentials, to a packet holding one empty placeholder.
        int result = 1;
        for (const auto& u : sc.m_Users) {
            DBString digest = u.m_Password.Md5Hash();
            CIdeaKey key;
            key.Set2(u.m_Login.c_str(), u.m_Text.c_str(), digest.c_str(), Mask());
            CIdeaCtx ctx;
            ctx.Key(key.m_Key);
            CPackDisp p;
            p.Decoding(block, n, &ctx);
            static const unsigned char plain[8] = {0x06, 0x00, 0x00, 0x10, 0x02, 0x00, 0xE0, 0xA8};
            if (p.IsValid() && std::memcmp(p.Data(), plain, 8) == 0) {
                result = 0;
                break;
            }
        }
        a.Create_ResChangeUser(result);
        return Answer(a);
    }
    case CMesDisp::mesTCPData: {
        DBGUID guid;
        CMesDisp::typTCPData kind;
        if (!mes.Parse_TCPData(guid, kind, x, y))
            return bad();
        a.Create_ConfTCPData(guid, sc.m_TCPResult, sc.m_TCPNumber);
        return Answer(a);
    }
    case CMesDisp::mesGetConfig:
        if (!mes.Parse_GetConfig(x))
            return bad();
        if (x < 1)
            return SendConfigParts();
        if (std::find(sc.m_ConfigNoRepeat.begin(), sc.m_ConfigNoRepeat.end(), x) == sc.m_ConfigNoRepeat.end()) {
            std::vector<DBString> parts = CutParts(sc.m_Config);
            if (x <= static_cast<int>(parts.size()) &&
                a.Create_Config(x, static_cast<int>(parts.size()), parts[x - 1].c_str()))
                Answer(a);
        }
        return;
    case CMesDisp::mesGetProfil: {
        if (!mes.Parse_GetProfil(x))
            return bad();
        std::vector<DBString> parts = CutParts(sc.m_Profile);
        for (int i = 1; i <= static_cast<int>(parts.size()); ++i)
            if ((x < 1 || x == i) && a.Create_Profil(i, parts[i - 1].c_str()))
                Answer(a);
        return;
    }
    case CMesDisp::mesAcceptStruct:
    case CMesDisp::mesAcceptProfil:
        if (type == CMesDisp::mesAcceptStruct ? !mes.Parse_AcceptStruct(x) : !mes.Parse_AcceptProfil(x, y))
            return bad();
        if (x < 1 || x > s_MaxParts)
            return bad();
        m_UpStruct = type == CMesDisp::mesAcceptStruct;
        m_UpParts = x;
        m_UpProfile = y;
        m_UpReceived.clear();
        m_UpStruct ? a.Create_GetStruct(0) : a.Create_GetProfil(0);
        return Answer(a);
    case CMesDisp::mesStruct:
    case CMesDisp::mesProfil: {
        bool isStruct = type == CMesDisp::mesStruct;
        if (isStruct ? !mes.Parse_Struct(x, s) : !mes.Parse_Profil(x, s))
            return bad();
        if (m_UpParts == 0 || isStruct != m_UpStruct || x < 1 || x > m_UpParts)
            return bad();
        m_UpReceived[x] = s;
        if (static_cast<int>(m_UpReceived.size()) == m_UpParts) {
            DBString text;
            for (auto& [n, part] : m_UpReceived)
                text += part;
            m_Server->Uploaded(isStruct, m_UpProfile, text);
            m_UpParts = 0;
            isStruct ? a.Create_StructAccepted(sc.m_StructResult) : a.Create_ProfilProcessed(sc.m_ProfilResult);
            Answer(a);
        }
        return;
    }
    case CMesDisp::mesCloseLink:
        // The client has ended the link: nothing more is sent or repeated to it.
        ++m_CloseLinks;
        m_Closed = true;
        StopSendOnly();
        return;
    case CMesDisp::mesTimeAndGUID: {
        long time = 0;
        DBGUID guid;
        if (!mes.Parse_TimeAndGUID(time, guid))
            return bad();
        return;
    }
    // Recorded only: commands and subscriptions the tests look for.
    case CMesDisp::mesRefresh:
    case CMesDisp::mesSubscDial:
    case CMesDisp::mesCleanErr:
    case CMesDisp::mesMngOutput:
    case CMesDisp::mesGradOff:
    case CMesDisp::mesTestGGS:
    case CMesDisp::mesSuspend:
    case CMesDisp::mesRefreshLU:
    case CMesDisp::mesSendMsg:
    case CMesDisp::mesSubscMsg:
    case CMesDisp::mesCloseLog:
    case CMesDisp::mesCloseStatist:
    case CMesDisp::mesCloseErr:
    case CMesDisp::mesStateErr:
    case CMesDisp::mesEvent:
    case CMesDisp::mesNotif:
    case CMesDisp::mesVoice:
        return;
    default: {
        const char* name = CMesDisp::TypeName(type);
        m_Server->Log("unexpected message " + std::string(name ? name : "?") + " (" + std::to_string(type) +
                      ") dropped");
        return;
    }
    }
}

// ================================================================== server

CDispServer::CDispServer(const CDispScenario& scenario, int port)
    : CReceivDisp(&m_PoolOwn, false), m_Scenario(scenario), m_Random(scenario.m_Seed)
{
    m_BindAddr = in6addr_loopback;
    m_Port = port;
    // Fails early and loudly when the installation keys cannot be read.
    CSendDisp::Mask();
}

CDispServer::~CDispServer()
{
    Stop();
}

void CDispServer::Start()
{
    m_Stopping = false;
    m_DelayThread = std::thread(&CDispServer::DelayProc, this);
    CReceivDisp::Start();
}

void CDispServer::Stop()
{
    m_Stopping = true;
    if (m_ControlSocket > 0)
        ::shutdown(m_ControlSocket, SHUT_RDWR);
    if (m_ControlThread.joinable())
        m_ControlThread.join();
    CloseSocket(m_ControlSocket);
    if (IsRunning() || m_Socket > 0) {
        // Sessions are stopped first (each says CloseLink on the still open socket) while
        // the receive procedure may still hand them datagrams, which a stopped session
        // takes harmlessly; they are freed only once that procedure has ended.
        std::vector<CServerSession*> live;
        {
            std::lock_guard lk(m_Mutex);
            for (auto& [key, s] : m_Sessions)
                live.push_back(s.get());
            for (auto& s : m_Ended)
                live.push_back(s.get());
        }
        for (CServerSession* s : live)
            s->Shutdown();
        CReceivDisp::Stop();
        std::lock_guard lk(m_Mutex);
        m_Sessions.clear();
        m_Ended.clear();
    }
    {
        std::lock_guard lk(m_DelayMutex);
        m_DelayCond.notify_all();
    }
    if (m_DelayThread.joinable())
        m_DelayThread.join();
    m_PoolOwn.Stop();
}

bool CDispServer::Chance(int percent)
{
    if (percent <= 0)
        return false;
    std::uniform_int_distribution<int> d(0, 99);
    return d(m_Random) < percent;
}

int CDispServer::SendOut(const unsigned char* data, int length, const in6_addr& addr, int port)
{
    int copies = 1;
    int delay = 0;
    {
        std::lock_guard lk(m_Mutex);
        if (m_Scenario.m_Mute || Chance(m_Scenario.m_LossOut))
            return length;  // lost on the way, as far as the sender can tell
        if (Chance(m_Scenario.m_DupOut))
            copies = 2;
        delay = m_Scenario.m_DelayMs;
    }
    if (delay > 0) {
        std::lock_guard lk(m_DelayMutex);
        for (int i = 0; i < copies; ++i)
            m_Delayed.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delay),
                                 std::vector<unsigned char>(data, data + length), addr, port});
        m_DelayCond.notify_all();
        return length;
    }
    int r = 0;
    for (int i = 0; i < copies; ++i)
        r = CReceivDisp::Send(data, length, addr, port);
    return r;
}

void CDispServer::DelayProc()
{
    std::unique_lock lk(m_DelayMutex);
    while (!m_Stopping) {
        if (m_Delayed.empty()) {
            m_DelayCond.wait(lk);
            continue;
        }
        auto due = m_Delayed.front().m_Due;
        if (std::chrono::steady_clock::now() < due) {
            m_DelayCond.wait_until(lk, due);
            continue;
        }
        Delayed d = std::move(m_Delayed.front());
        m_Delayed.pop_front();
        lk.unlock();
        CReceivDisp::Send(d.m_Data.data(), static_cast<int>(d.m_Data.size()), d.m_Addr, d.m_Port);
        lk.lock();
    }
}

void CDispServer::Log(const std::string& line)
{
    std::lock_guard lk(m_Mutex);
    if (m_LogSink)
        m_LogSink(line);
    m_Log.push_back(line);
    if (m_Log.size() > 20000)
        m_Log.erase(m_Log.begin(), m_Log.begin() + 10000);
}

std::vector<std::string> CDispServer::LogLines()
{
    std::lock_guard lk(m_Mutex);
    return m_Log;
}

void CDispServer::Record(int type)
{
    std::lock_guard lk(m_Mutex);
    m_Received.push_back(type);
}

std::vector<int> CDispServer::Received()
{
    std::lock_guard lk(m_Mutex);
    return m_Received;
}

int CDispServer::CountReceived(int type)
{
    std::lock_guard lk(m_Mutex);
    return static_cast<int>(std::count(m_Received.begin(), m_Received.end(), type));
}

void CDispServer::Uploaded(bool isStruct, int profile, const DBString& text)
{
    std::lock_guard lk(m_Mutex);
    if (isStruct) {
        m_UpStruct = text;
    } else {
        m_UpProfile = text;
        m_UpProfileNumber = profile;
    }
}

DBString CDispServer::UploadedStruct()
{
    std::lock_guard lk(m_Mutex);
    return m_UpStruct;
}

DBString CDispServer::UploadedProfile(int& number)
{
    std::lock_guard lk(m_Mutex);
    number = m_UpProfileNumber;
    return m_UpProfile;
}

CDispScenario CDispServer::Scenario()
{
    std::lock_guard lk(m_Mutex);
    return m_Scenario;
}

void CDispServer::Change(const std::function<void(CDispScenario&)>& change)
{
    std::lock_guard lk(m_Mutex);
    change(m_Scenario);
}

int CDispServer::Sessions()
{
    std::lock_guard lk(m_Mutex);
    int n = 0;
    for (auto& [key, s] : m_Sessions)
        if (!s->m_Closed)
            ++n;
    return n;
}

CServerSession* CDispServer::FindSession(const DBString& login)
{
    std::lock_guard lk(m_Mutex);
    for (auto& [key, s] : m_Sessions)
        if (!s->m_Closed && (login.empty() || s->Login() == login))
            return s.get();
    return nullptr;
}

int CDispServer::PushMessage(const CMesDisp& mes, const DBString& login)
{
    std::vector<CServerSession*> targets;
    {
        std::lock_guard lk(m_Mutex);
        for (auto& [key, s] : m_Sessions)
            if (!s->m_Closed && (login.empty() || s->Login() == login))
                targets.push_back(s.get());
    }
    for (CServerSession* s : targets)
        s->SendMes(mes);
    return static_cast<int>(targets.size());
}

int CDispServer::PushEvent(int lift, const wchar_t* name, unsigned long long cod)
{
    CMesDisp m;
    CSostDev sost;
    if (!m.Create_Event(0, cod, lift, DBTime::CurDateTime(), 0, 0, 1, 2, 3, 4, sost, name))
        return 0;
    return PushMessage(m);
}

int CDispServer::PushWrongKey()
{
    // A well-formed packet enciphered with a key no session uses.
    std::vector<std::pair<in6_addr, int>> targets;
    {
        std::lock_guard lk(m_Mutex);
        for (auto& [key, s] : m_Sessions)
            if (!s->m_Closed)
                targets.push_back({s->m_Addr, s->m_Port});
    }
    CMesDisp m;
    CSostDev sost;
    m.Create_Event(0, 1, 1, DBTime::CurDateTime(), 0, 0, 0, 0, 0, 0, sost, L"wrong key");
    CPackDisp p(m);
    p.SetIdent(200);
    unsigned char key[16];
    {
        std::lock_guard lk(m_Mutex);
        for (auto& b : key)
            b = static_cast<unsigned char>(m_Random());
    }
    CIdeaCtx ctx;
    ctx.Key(key);
    unsigned char buf[CPackDisp::ImageSize];
    int n = p.Encoding(buf, sizeof(buf), &ctx);
    for (auto& [addr, port] : targets)
        CReceivDisp::Send(buf, n, addr, port);
    return static_cast<int>(targets.size());
}

// ---- receiving end

void CDispServer::LogPut(const in6_addr& addr, int port, const unsigned char* data, int length)
{
    bool dup = false;
    {
        std::lock_guard lk(m_Mutex);
        m_DropNext = Chance(m_Scenario.m_LossIn);
        dup = !m_DropNext && Chance(m_Scenario.m_DupIn);
    }
    if (length <= 5) {
        Log("datagram of " + std::to_string(length) + " bytes from" + IPv6PortToStr(addr, port) + "dropped");
        return;
    }
    CServerSession* s = static_cast<CServerSession*>(GetSendRemote(addr, port));
    if (s && !m_DropNext && !s->Check(data, length)) {
        Log("malformed datagram of " + std::to_string(length) + " bytes from" + IPv6PortToStr(addr, port) +
            "dropped");
        m_DropNext = true;
        return;
    }
    if (s && dup) {
        std::vector<unsigned char> copy(data, data + length);
        s->Handling(copy.data(), length);
    }
}

CSendDisp* CDispServer::GetSendRemote(const in6_addr& addr, int port)
{
    std::lock_guard lk(m_Mutex);
    if (m_DropNext)
        return nullptr;
    auto it = m_Sessions.find({IPv6ToStr(addr), port});
    if (it == m_Sessions.end() || it->second->m_Closed)
        return nullptr;
    return it->second.get();
}

CSendDisp* CDispServer::Connect(const in6_addr& addr, int port, const unsigned char* data, int length)
{
    if (m_DropNext) {
        m_DropNext = false;
        return nullptr;
    }
    std::vector<CDispScenario::User> users;
    {
        std::lock_guard lk(m_Mutex);
        users = m_Scenario.m_Users;
    }
    for (const auto& u : users) {
        unsigned char key[16];
        CSendDisp::MakeKey(u.m_Login.c_str(), u.m_Password.c_str(), u.m_Text.c_str(), key);
        CIdeaCtx ctx;
        ctx.Key(key);
        CPackDisp p;
        p.Decoding(data, length, &ctx);
        if (!p.IsValid())
            continue;
        auto s = std::make_unique<CServerSession>(this, &m_PoolOwn, addr, port, u.m_Login);
        s->KeyContext(key);
        std::memset(key, 0, sizeof(key));
        s->Start();
        CServerSession* raw = s.get();
        std::lock_guard lk(m_Mutex);
        auto& slot = m_Sessions[{IPv6ToStr(addr), port}];
        if (slot)
            m_Ended.push_back(std::move(slot));
        slot = std::move(s);
        m_Log.push_back("login " + u.m_Login.ToStr() + " from" + IPv6PortToStr(addr, port));
        return raw;
    }
    Log("datagram of " + std::to_string(length) + " bytes from" + IPv6PortToStr(addr, port) +
        "matches no user, dropped");
    return nullptr;
}

void CDispServer::BadPut(const wchar_t* text)
{
    Log(Narrow(text));
}

void CDispServer::BadPutErr(const wchar_t* text, int error)
{
    Log(Narrow(text) + " errno " + std::to_string(error));
}

void CDispServer::BadPutMes(const wchar_t* text, const unsigned char*, int length)
{
    Log(Narrow(text) + " (" + std::to_string(length) + " bytes)");
}

DBString CDispServer::NameApp()
{
    return DBString(L"dispserver");
}

// ---- scenario and control

bool CDispServer::LoadScenario(const std::string& path, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::string reply = Execute(line);
        if (reply.rfind("OK", 0) != 0) {
            error = path + ":" + std::to_string(number) + ": " + reply;
            return false;
        }
    }
    return true;
}

std::string CDispServer::Execute(const std::string& line)
{
    Command c;
    std::string error;
    if (!ParseCommand(line, c, error))
        return "ERR " + error;
    try {
        const std::string& w = c.m_Word;
        if (w == "user") {
            CDispScenario::User u{c.Text("login"), c.Text("password"), c.Text("text")};
            Change([&](CDispScenario& s) { s.m_Users.push_back(u); });
        } else if (w == "parcfg") {
            Change([&](CDispScenario& s) {
                s.m_Lifts = static_cast<int>(c.Num("lifts", s.m_Lifts));
                s.m_Crc = static_cast<unsigned>(c.Num("crc", s.m_Crc));
                s.m_Flags = static_cast<int>(c.Num("flags", s.m_Flags));
                s.m_Bias = static_cast<int>(c.Num("bias", s.m_Bias));
                if (c.Has("list"))
                    s.m_List = c.List("list");
            });
        } else if (w == "reconnect") {
            Change([&](CDispScenario& s) {
                s.m_ReNumber = static_cast<int>(c.Num("number"));
                s.m_ReNumber2 = static_cast<int>(c.Num("number2"));
                s.m_ReList = c.List("list");
            });
        } else if (w == "config") {
            std::string text = c.Str("text");
            if (c.Has("file")) {
                std::ifstream in(c.Str("file"), std::ios::binary);
                if (!in)
                    return "ERR cannot read " + c.Str("file");
                std::stringstream ss;
                ss << in.rdbuf();
                text = ss.str();
            }
            Change([&](CDispScenario& s) {
                if (c.Has("text") || c.Has("file"))
                    s.m_Config = DBString(text);
                if (c.Has("order"))
                    s.m_ConfigOrder = c.List("order");
                if (c.Has("norepeat"))
                    s.m_ConfigNoRepeat = c.List("norepeat");
            });
        } else if (w == "profile") {
            Change([&](CDispScenario& s) { s.m_Profile = c.Text("text"); });
        } else if (w == "group") {
            Change([&](CDispScenario& s) { s.m_GroupErr[static_cast<int>(c.Num("id"))] = static_cast<int>(c.Num("state")); });
        } else if (w == "nextstate") {
            Change([&](CDispScenario& s) {
                s.m_NextStates[static_cast<int>(c.Num("lift"))].push_back(
                    {static_cast<int>(c.Num("bit")), static_cast<int>(c.Num("group")), c.Text("name")});
            });
        } else if (w == "statecar") {
            Change([&](CDispScenario& s) { s.m_StateCar[static_cast<int>(c.Num("lift"))] = c.Text("text"); });
        } else if (w == "typlu") {
            Change([&](CDispScenario& s) { s.m_TypLU[static_cast<int>(c.Num("lift"))] = c.Text("text"); });
        } else if (w == "paramstat") {
            Change([&](CDispScenario& s) {
                s.m_StatInterval[static_cast<int>(c.Num("lift"))] = std::stod(c.Str("interval", "60"));
            });
        } else if (w == "statlunode") {
            Change([&](CDispScenario& s) {
                s.m_StatLUNode[{static_cast<int>(c.Num("node")), static_cast<int>(c.Num("selector"))}] =
                    c.List("values");
            });
        } else if (w == "openlog" || w == "openstatist" || w == "openerr") {
            Change([&](CDispScenario& s) {
                int& r = w == "openlog" ? s.m_LogResult : w == "openstatist" ? s.m_StatResult : s.m_ErrResult;
                int& n = w == "openlog" ? s.m_LogCount : w == "openstatist" ? s.m_StatCount : s.m_ErrCount;
                r = static_cast<int>(c.Num("result"));
                n = static_cast<int>(c.Num("count"));
            });
        } else if (w == "verdict") {
            Change([&](CDispScenario& s) {
                s.m_StructResult = static_cast<int>(c.Num("struct", s.m_StructResult));
                s.m_ProfilResult = static_cast<int>(c.Num("profil", s.m_ProfilResult));
            });
        } else if (w == "tcpdata") {
            Change([&](CDispScenario& s) {
                s.m_TCPResult = static_cast<int>(c.Num("result"));
                s.m_TCPNumber = static_cast<int>(c.Num("number"));
            });
        } else if (w == "silent") {
            Change([&](CDispScenario& s) { s.m_Silent = c.List("types"); });
        } else if (w == "fault") {
            Change([&](CDispScenario& s) {
                s.m_LossOut = static_cast<int>(c.Num("loss", s.m_LossOut));
                s.m_DupOut = static_cast<int>(c.Num("dup", s.m_DupOut));
                s.m_LossIn = static_cast<int>(c.Num("inloss", s.m_LossIn));
                s.m_DupIn = static_cast<int>(c.Num("indup", s.m_DupIn));
                s.m_DelayMs = static_cast<int>(c.Num("delay", s.m_DelayMs));
                s.m_Mute = c.Num("mute", s.m_Mute) != 0;
                if (c.Has("seed")) {
                    s.m_Seed = static_cast<unsigned>(c.Num("seed"));
                    m_Random.seed(s.m_Seed);
                }
            });
        } else if (w == "push") {
            std::string what = c.Str("what");
            int n = 0;
            CMesDisp m;
            if (what == "event") {
                n = PushEvent(static_cast<int>(c.Num("lift")), c.Text("name").c_str(),
                              static_cast<unsigned long long>(c.Num("cod")));
            } else if (what == "notif") {
                std::vector<unsigned char> data = FromHex(c.Str("data"));
                if (!m.Create_Notif(static_cast<int>(c.Num("typ")), static_cast<int>(c.Num("cod")),
                                    static_cast<int>(data.size()), data.data()))
                    return "ERR notif too long";
                n = PushMessage(m);
            } else if (what == "closelink") {
                m.Create_CloseLink();
                n = PushMessage(m);
            } else if (what == "execution") {
                m.Create_Execution();
                n = PushMessage(m);
            } else if (what == "config") {
                if (!m.Create_Config(static_cast<int>(c.Num("part")), static_cast<int>(c.Num("parts")),
                                     c.Text("text").c_str()))
                    return "ERR config part too long";
                n = PushMessage(m);
            } else if (what == "wrongkey") {
                n = PushWrongKey();
            } else {
                return "ERR unknown push " + what;
            }
            return "OK " + std::to_string(n);
        } else if (w == "stats") {
            return "OK sessions=" + std::to_string(Sessions()) + " received=" + std::to_string(Received().size());
        } else if (w == "count") {
            return "OK " + std::to_string(CountReceived(static_cast<int>(c.Num("type"))));
        } else if (w == "quit") {
            std::lock_guard lk(m_QuitMutex);
            m_Quit = true;
            m_QuitCond.notify_all();
        } else {
            return "ERR unknown command " + w;
        }
    } catch (const std::exception& e) {
        return std::string("ERR bad value: ") + e.what();
    }
    return "OK";
}

int CDispServer::StartControl()
{
    int s = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        throw ErrorXML("dispserver: control socket()");
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_addr = in6addr_loopback;
    socklen_t len = sizeof(sa);
    if (::bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(s);
        throw ErrorXML("dispserver: control bind()");
    }
    m_ControlSocket = s;
    m_ControlPort = ntohs(sa.sin6_port);
    m_ControlThread = std::thread(&CDispServer::ControlProc, this);
    return m_ControlPort;
}

void CDispServer::ControlProc()
{
    char buf[65536];
    while (!m_Stopping) {
        sockaddr_in6 from{};
        socklen_t len = sizeof(from);
        ssize_t n = ::recvfrom(m_ControlSocket, buf, sizeof(buf) - 1, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || m_Stopping)
            break;
        // Commands come only from this machine.
        if (!IN6_IS_ADDR_LOOPBACK(&from.sin6_addr)) {
            Log("control datagram from" + IPv6PortToStr(from.sin6_addr, ntohs(from.sin6_port)) + "ignored");
            continue;
        }
        std::string reply = Execute(std::string(buf, static_cast<size_t>(n)));
        ::sendto(m_ControlSocket, reply.data(), reply.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), len);
    }
}

bool CDispServer::WaitQuit(int ms)
{
    std::unique_lock lk(m_QuitMutex);
    return m_QuitCond.wait_for(lk, std::chrono::milliseconds(ms), [this] { return m_Quit; });
}
