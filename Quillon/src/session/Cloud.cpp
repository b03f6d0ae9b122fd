#include "session/Cloud.h"

#include "QuillonHost.h"
#include "QuillonStrings.h"
#include "QuillonUtil.h"
#include "session/BulkData.h"

#include "base/ErrorXML.h"
#include "base/FileSave.h"
#include "base/Idea.h"
#include "base/NodeXML.h"
#include "disp/ConnectCFG.h"
#include "file/ReadFile.h"
#include "text/StringTable.h"

#include <libxml/parser.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

using namespace TAVRCloud;

namespace {

constexpr int kParseOptions = XML_PARSE_HUGE | XML_PARSE_NONET;

QuillonHost& Core()
{
    return QuillonHost::Get();
}

// The text without a leading XML declaration (to hold side-by-side elements under one root).
std::string WithoutDeclaration(const std::string& text)
{
    if (text.compare(0, 5, "<?xml") != 0)
        return text;
    const size_t end = text.find("?>");
    return end == std::string::npos ? text : text.substr(end + 2);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The session's two ends

namespace {
// The reports of the server session and of its socket: lines of the error log, an error
// shown as well. The socket's datagrams are not logged raw: the session logs its packets.
class SessionSink final : public ILinkSink
{
public:
    void BadPut(const wchar_t* text) override { Core().ErrorLog().Put(text, false); }
    void BadPutErr(const wchar_t* text, int error) override { Core().ErrorLog().PutErr(text, error, true); }
    void BadPutMes(const wchar_t* text, const unsigned char* data, int length) override
    {
        Core().ErrorLog().PutMes(text, data, length);
    }
    void LogPut(typRec, const in6_addr&, int, const unsigned char*, int) override {}
};

ILinkSink& TheSessionSink()
{
    static SessionSink sink;
    return sink;
}
}  // namespace

SendRemoteDisp::SendRemoteDisp(Cloud& cloud, BasePoolThread* pool)
    : CSendDisp(pool, in6_addr{}, 0, 2, nullptr), m_LastSend(std::time(nullptr)), m_Cloud(cloud), m_PoolQ(pool)
{
    SetSink(&TheSessionSink());
}

SendRemoteDisp::~SendRemoteDisp()
{
    CSendDisp::Stop();
}

bool SendRemoteDisp::Connect(const wchar_t* organization, const wchar_t* login, const wchar_t* password)
{
    {
        // A new session owes nothing of the last one's silence.
        std::lock_guard lk(m_SQLMutex);
        Heard();
    }
    try {
        if (organization == nullptr || *organization == 0)
            return CSendDisp::Connect(login, password, L"");
        const unsigned char* mask = Mask();
        std::lock_guard lk(m_CtxMutex);
        m_Login = login;
        m_Password = password;
        DBString first(organization);
        first += login;
        const DBString digest = DBString(password).Md5Hash();
        CIdeaKey k;
        k.Set2(first.c_str(), m_Text.c_str(), digest.c_str(), mask);
        m_Ctx.Key(k.m_Key);
        std::memset(k.m_Key, 0, sizeof k.m_Key);
        return true;
    } catch (const ErrorXML& e) {
        if (e.m_Code != 0)
            Sink().BadPutErr(e.m_Text.c_str(), e.m_Code);
        else
            Sink().BadPut(e.m_Text.c_str());
        return false;
    }
}

void SendRemoteDisp::LogSend(const in6_addr& addr, int port, const CPackDisp& pack)
{
    if (QuillonHost::Exists() && Core().LogsPackets())
        Core().PacketLogger().Put(recSent, addr, port, pack);
}

void SendRemoteDisp::LogReceive(const in6_addr& addr, int port, const CPackDisp& pack)
{
    if (QuillonHost::Exists() && Core().LogsPackets())
        Core().PacketLogger().Put(recReceived, addr, port, pack);
}

int SendRemoteDisp::Send(const u8* data, int length, const in6_addr& addr, int port)
{
    m_LastSend = std::time(nullptr);
    return m_Cloud.m_Receiver.Send(data, length, addr, port);
}

void SendRemoteDisp::EncryptBlocks(unsigned char* data, int blocks)
{
    std::lock_guard lk(m_CtxMutex);
    m_Ctx.Encrypt(data, data, blocks);
}

void SendRemoteDisp::DecryptBlocks(unsigned char* data, int blocks)
{
    std::lock_guard lk(m_CtxMutex);
    m_Ctx.Decrypt(data, data, blocks);
}

void SendRemoteDisp::HandlingData(CPackDisp& pack)
{
    if (m_Cloud.m_Closing)
        return;
    CMesDisp mes;
    pack.BegGet();
    while (pack.GetMes(mes)) {
        switch (mes.TypMes()) {
        case CMesDisp::mesCloseLink:
            Core().SetClosedByServer();
            Core().ErrorLog().Put(_S_(3191), false);
            Core().PostClrConnect();
            break;
        case CMesDisp::mesOpenLinkEx: {
            unsigned values[3 + s_ParamRoom] = {};
            int count = 0, w = 0;
            unsigned x = 0;
            if (mes.Parse_OpenLinkEx(count, values, 3 + s_ParamRoom, w, x) && count >= 3 + s_ParamRoom - 1)
                Core().SetJournalParam(static_cast<int32_t>(values[3 + 22]));
            break;
        }
        case CMesDisp::mesGetSQLAsk:
            OnSQLGetAsk(mes);
            break;
        case CMesDisp::mesAcceptSQLAnsw:
        case CMesDisp::mesFragSQLAnsw:
            OnSQLAnswer(mes);
            break;
        case CMesDisp::mesExecuteAsk: {
            // The server is at work: not stalled, and what it takes now is not the link's.
            {
                int channel = -1;
                std::lock_guard lk(m_SQLMutex);
                Heard();
                if (mes.Parse_ExecuteAsk(channel)) {
                    m_Pace.Working(channel, SteadyNow());
                    // Still at work on a request given up: its answer is still to come.
                    if (channel == 0 || channel == 1)
                        m_SQL[channel].m_LastWord = std::chrono::steady_clock::now();
                }
            }
            Wake();
            break;
        }
        default:
            break;
        }
    }
}

ReceiveRemoteDisp::ReceiveRemoteDisp(Cloud& cloud, BasePoolThread* pool) : CReceivDisp(pool, false), m_Cloud(cloud)
{
    SetSink(&TheSessionSink());
}

CSendDisp* ReceiveRemoteDisp::GetSendRemote(const in6_addr& addr, int port)
{
    SendRemoteDisp& s = m_Cloud.m_Sender;
    // Only the server speaks for the server.
    // Anyone else's datagram is dropped; the receiver writes its line through its drop filter.
    if (port != s.m_Port || std::memcmp(&addr, &s.m_Addr, sizeof addr) != 0)
        return nullptr;
    return &s;
}

// ---------------------------------------------------------------------------------------
// The root

Cloud::Cloud(BasePoolThread* pool) : m_Sender(*this, pool), m_Receiver(*this, pool), m_HasLink(pool != nullptr) {}

Cloud::~Cloud()
{
    StopLink();
}

CTeamB* Cloud::CreateTeam()
{
    auto* t = new ::Team(this);
    t->GUID.Generate();
    return t;
}

void Cloud::PutLog(const wchar_t* text, bool)
{
    Core().MainLog().Put(DBString(text), false);
}

void Cloud::PutLogErr(const wchar_t* text, int code, bool)
{
    Core().MainLog().PutErr(text, code);
}

std::string Cloud::GetStructPath() const
{
    DBString name = m_ServerName;
    name += L"_";
    name += m_Login;
    name += L"_Quillon";
    return QuillonHost::StructPath(name);
}

void Cloud::Parse(const char* text, size_t length, const char* path)
{
    XMLRelease();
    m_Wrapped = false;
    std::string content;
    if (text == nullptr) {
        // Through the one reader of our files: a pipe or a folder in the file's place is
        // refused at once instead of holding the connect or being read as nothing.
        CFileRead file = ReadSettingsFile(path);
        if (!file.Read())
            throw ErrorXML(ERRXML_LOAD);
        content = std::move(file.text);
        text = content.data();
        length = content.size();
    }
    xmlDoc* doc = length <= INT32_MAX ? xmlReadMemory(text, static_cast<int>(length), path, nullptr, kParseOptions)
                                      : nullptr;
    if (doc == nullptr && length > 0 && length <= INT32_MAX / 2) {
        // The server sends one "PULT" element per team side by side, which is not a
        // well-formed document on its own: hold them under one root element.
        const std::string wrapped =
            std::string("<") + s_Cloud + ">" + WithoutDeclaration(std::string(text, length)) + "</" + s_Cloud + ">";
        doc = xmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8", kParseOptions);
        m_Wrapped = doc != nullptr;
    }
    if (doc == nullptr)
        throw ErrorXML(ERRXML_LOAD);
    XMLSetDoc(doc);
}

void Cloud::XMLLoadDisp()
{
    xmlNode* top = XMLDoc() == nullptr ? nullptr
                   : m_Wrapped          ? xmlDocGetRootElement(XMLDoc())->children
                                        : XMLDoc()->children;
    const size_t before = m_Child.size();
    try {
        for (xmlNode* e = top; e != nullptr; e = e->next) {
            if (!CNodeXML::IsElem(e, CTeamB::s_Pult))
                continue;
            std::unique_ptr<CTeamB> team(CreateTeam());
            team->XMLLoadG(e);
            team->SetStruct();
            m_Child.push_back(team.release());
            m_IdDB = XMLLoadInteger(e, CTeamB::s_Pult, s_IdDB, 0);
        }
    } catch (...) {
        while (m_Child.size() > before) {
            delete m_Child.back();
            m_Child.pop_back();
        }
        m_Team = m_Child.empty() ? nullptr : static_cast<::Team*>(m_Child.front());
        throw;
    }
    m_Team = m_Child.empty() ? nullptr : static_cast<::Team*>(m_Child.front());
    if (m_Team != nullptr)
        m_Team->SetCurrentPult();
}

void Cloud::XMLLoadDispStructStr(const char* text)
{
    Parse(text, text != nullptr ? std::strlen(text) : 0, nullptr);
    XMLLoadDisp();
}

void Cloud::XMLLoadDispStructFile(const char* path)
{
    Parse(nullptr, 0, path);
    XMLLoadDisp();
}

void Cloud::XMLSaveDispStructStr(std::string& out)
{
    if (m_Team != nullptr)
        m_Team->XMLStr(out);
}

void Cloud::XMLSaveDispStructFile(const char* path)
{
    if (m_Team != nullptr)
        m_Team->XMLFile(path);
}

void Cloud::WriteCache(const std::string& path)
{
    // The structure holds unit keys and passwords: the file is its owner's alone.
    std::string text;
    m_Team->XMLStr(text);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The connect is refused then (the next one would fetch the whole structure again, and
    // a disk that takes no cache takes no report either), saying why and what to check.
    if (const int error = CAtomicFile::WriteWhole(path, text, CAtomicFile::modePrivate))
        throw ErrorXML(CacheNotSavedText(path, error).ToStr().c_str());
}

DBString CacheNotSavedText(const std::string& path, int error)
{
    return SaveFailureText(path, error, IDS_CACHE_NOT_SAVED) + L". " + _S_(IDS_CACHE_NOT_SAVED_CHECK);
}

std::string SetCacheAside(const std::string& path)
{
    // Beside the cache, under a name of its own that takes no earlier copy's place: the
    // rename refuses a name that is taken, so a name another user planted is passed by.
    const std::filesystem::path p(path);
    const std::string dir = p.parent_path().string();
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const std::string name = p.filename().string();
    std::string result;
    for (int n = 0; n < 100 && result.empty(); ++n) {
        const std::string aside = name + ".damaged" + (n == 0 ? std::string() : "-" + std::to_string(n));
        if (::renameat2(fd, name.c_str(), fd, aside.c_str(), RENAME_NOREPLACE) == 0)
            result = (p.parent_path() / aside).string();
        else if (errno != EEXIST)
            break;
    }
    ::close(fd);
    return result;
}

// False when it could not be set aside: then nothing may be written in its place.
static bool SetAsideUnreadCache(const std::string& path, const DBString& cause, int code)
{
    // Whatever it is (damaged text, no XML at all, a pipe or a folder in its place), it is set
    // aside, the structure is fetched as if there were none, and the user is told once (the
    // next attempt finds no cache). Kept where it was, it would refuse every later connection
    // of this user or be written over; deleted, the administrator could not see what it was.
    QuillonHost& core = Core();
    const DBString line = cause + L" - " + DBString(path);
    if (code != 0)
        core.ErrorLog().PutErr(line.c_str(), code, false);
    else
        core.ErrorLog().Put(line, false);
    const std::string aside = SetCacheAside(path);
    if (aside.empty()) {
        core.ErrorLog().Put(L"The damaged structure cache could not be set aside: " + DBString(path), false);
        return false;
    }
    DBString told = _S_(IDS_CACHE_SET_ASIDE);
    told.Replace(L"%s", DBString(aside).c_str());
    core.ErrorLog().Put(told, true);
    return true;
}

void Cloud::XMLLoadFile(const char* path)
{
    Parse(nullptr, 0, path);
    if (m_Wrapped)
        return;
    for (xmlNode* e = XMLDoc()->children; e != nullptr; e = e->next)
        if (CNodeXML::IsElem(e, s_Cloud)) {
            XMLLoadG(e);
            break;
        }
    for (CNodeTreeB* t : m_Child)
        static_cast<CTeamB*>(t)->SetStruct();
    m_Team = m_Child.empty() ? nullptr : static_cast<::Team*>(m_Child.front());
}

void Cloud::StopLink()
{
    if (!m_HasLink)
        return;
    m_Sender.CSendDisp::Stop();
    m_Receiver.Stop();
}

void Cloud::Disconnect()
{
    StopLink();
    if (QuillonHost::Exists())
        Core().PacketLogger().Close();
}

void Cloud::Clear()
{
    m_Team = nullptr;
    CCloudB::Clear();
}

bool Cloud::Connect(int addressIndex, const DBString& login, const DBString& password, const DBString& serverName)
{
    bool ok = false;
    try {
        ok = ConnectInner(addressIndex, login, password, serverName);
    } catch (const ErrorXML& e) {
        StopLink();
        XMLRelease();
        Clear();
        if (!e.m_Text.empty())
            Core().ErrorLog().PutErr(e.m_Text.c_str(), e.m_Code, !m_ConnectExpired);
    }
    // A connection made ends a run of failures: the next one is news again.
    if (ok)
        Core().ErrorLog().m_Boxes.Good();
    m_ConnectStep = stepNone;
    if (!Core().IsTransit())
        Disconnect();
    return ok;
}

Cloud::CCacheRead Cloud::ReadCache(const std::string& path) const
{
    // The cache, read into a model of its own.
    Cloud cached(nullptr);
    cached.m_Login = m_Login;
    cached.m_ServerName = m_ServerName;
    CCacheRead out;
    CFileRead file = ReadSettingsFile(path);
    DBString cause;  // why what stands there is no cache of ours; empty: taken, or none there
    int code = 0;
    if (file.Read()) {
        try {
            cached.Parse(file.text.data(), file.text.size(), path.c_str());
            cached.XMLLoadDisp();
            // Text that is no XML at all parses once held under the root; a cache we
            // wrote always holds its team.
            if (cached.m_Team == nullptr) {
                cause = _S_(IDS_CACHE_NO_TEAM);
            } else {
                out.loaded = true;
                out.lifts = cached.m_Team->TotalLift();
                out.crc = static_cast<unsigned>(cached.m_Team->CRC);
                out.text = std::move(file.text);
            }
        } catch (const ErrorXML& e) {
            cause = e.m_Text;
            code = e.m_Code;
        }
    } else if (file.Unread()) {
        cause = DBString(FileReadReason(file.error, g_StringENU));
    }
    if (!cause.empty())
        out.writable = SetAsideUnreadCache(path, cause, code);
    return out;
}

CServerCFG& Cloud::TakeServer(const DBString& serverName)
{
    CServerCFG* server = Core().Connects().FindServer(serverName);
    if (server == nullptr)
        throw ErrorXML((_S_(3193) + serverName).ToStr().c_str());
    m_TypServer = server->TypServer;
    m_Organization = server->Team;
    if (m_TypServer == typServerCloud)
        CMesDisp::s_ConvertToUTC = true;
    m_TCPPort = m_TypServer == typServerCloud ? 4996 : server->PortData;
    if (!server->ConvertToIP())
        throw ErrorXML("Connection failed: pServer->ConvertToIP");
    return *server;
}

Cloud::CServerParams Cloud::LogIn(const CServerCFG& server, int addressIndex)
{
    // One name may stand for several addresses and two names for one: an attempt whose
    // index lies beyond the resolved addresses fails as an unanswered one, and the attempt
    // the dialog makes last is the one that reports.
    const bool inRange = addressIndex >= 0 && addressIndex < static_cast<int>(server.Addresses.size());
    const bool lastAttempt =
        m_TypServer == typServerCloud || addressIndex >= static_cast<int>(server.IPorDNS.size()) - 1;
    if (inRange) {
        m_Sender.m_Addr = server.Addresses[static_cast<size_t>(addressIndex)];
        m_Sender.m_Port = m_TCPPort;
        m_Receiver.Start();
        if (!m_Sender.Connect(m_Organization.c_str(), m_Login.c_str(), m_Password.c_str()))
            throw ErrorXML("");
        m_Sender.GenIDConnect();
        m_Sender.Start();
    }
    CServerParams p;
    try {
        if (!inRange)
            throw ErrorXML("");
        m_ConnectStep = stepParams;
        m_Sender.GetParCfg(p.lifts, p.crc, p.flags, 7, p.bias, p.count, p.params, SendRemoteDisp::s_ParamRoom);
        if (p.flags & 1)
            throw ErrorXML("Подключение из-под администратора запрещено");
    } catch (const ErrorXML&) {
        if (!lastAttempt)
            throw ErrorXML("");
        DBString text = _S_(3194);
        if (m_TypServer == typServerCloud) {
            text += _S_(3207);
        } else {
            text += _S_(3208);
            for (int i = 0; i <= addressIndex && i < static_cast<int>(server.IPorDNS.size()); ++i) {
                if (i > 0)
                    text += L", ";
                text += server.IPorDNS[static_cast<size_t>(i)];
            }
        }
        throw ErrorXML(text.ToStr().c_str());
    }
    return p;
}

void Cloud::TakeServerParams(const CServerParams& p)
{
    QuillonHost& core = Core();
    if (p.count > 0)
        core.SetJournalParam(p.params[0]);
    CMesDisp::s_ConvertToUTC = (p.flags & 2) != 0;
    core.SetStandAloneServer((p.flags & 8) != 0);
    if (CMesDisp::s_ConvertToUTC) {
        const std::time_t now = std::time(nullptr);
        std::tm g{};
        gmtime_r(&now, &g);
        g.tm_isdst = -1;
        CMesDisp::s_Bias = static_cast<int>((std::mktime(&g) - now) / 60) - p.bias;
    }
}

void Cloud::LoadStructure(const CCacheRead& cache, const CServerParams& p, const std::string& cachePath)
{
    // The use of the cache parses the very text that was read and taken, not whatever
    // stands at the name by then.
    if (cache.loaded && cache.lifts == p.lifts && cache.crc == p.crc) {
        Parse(cache.text.data(), cache.text.size(), cachePath.c_str());
        XMLLoadDisp();
        return;
    }
    m_ConnectStep = stepStructure;
    DBString text;
    if (m_TCPPort != 0) {
        ReceiveData bulk(*this);
        text = bulk.Get(CMesDisp::tcpStruct);
    }
    // A transfer ended by the connect's own time limit is not tried again over Disp.
    if (text.empty() && m_ConnectExpired)
        throw ErrorXML("");
    if (text.empty())
        m_Sender.GetConfig(text);
    XMLLoadDispStructStr(text.ToStr().c_str());
    if (m_Team != nullptr) {
        m_Team->CRC = static_cast<int>(p.crc);
        if (cache.writable)
            WriteCache(cachePath);
    }
}

bool Cloud::ConnectInner(int addressIndex, const DBString& login, const DBString& password,
                         const DBString& serverName)
{
    QuillonHost& core = Core();
    // A fresh start: whatever an earlier attempt left is gone.
    StopLink();
    XMLRelease();
    Clear();
    m_Login = login;
    m_Password = password;
    m_ServerName = serverName;

    const std::string cachePath = GetStructPath();
    const CCacheRead cache = ReadCache(cachePath);
    const CServerCFG& server = TakeServer(serverName);
    const CServerParams params = LogIn(server, addressIndex);
    TakeServerParams(params);
    LoadStructure(cache, params, cachePath);
    if (m_Team == nullptr)
        throw ErrorXML(_S_(IDS_NO_TEAM).ToStr().c_str());
    core.SetUserTeam(m_Team->m_IdDB);
    SortByName();
    m_ConnectStep = stepDatabase;
    if (!core.OpenDB())
        throw ErrorXML((_S_(3198) + L"\n" + DbCauseText(core.OpenDBCause(), IDS_DBC_OTHER)).ToStr().c_str());
    std::error_code ec;
    std::filesystem::create_directories(QuillonHost::HomePath(QuillonHost::pathWav), ec);
    return true;
}
