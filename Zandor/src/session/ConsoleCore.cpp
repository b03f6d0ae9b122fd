#include "session/ConsoleCore.h"

#include "disp/ConnectCFG.h"
#include "ZandorPaths.h"
#include "disp/BulkTCP.h"
#include "lift/LiftDialogs.h"
#include "session/ConsoleFrame.h"
#include "session/ConsoleRelay.h"
#include "common/JournalMessages.h"
#include "common/HeapTrim.h"
#include "session/JournalHandOver.h"

#include "base/ErrorXML.h"
#include "base/Spawn.h"
#include "base/Utils.h"
#include "disp/TextFeed.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"

#include <openssl/ssl.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <string_view>

namespace {

// A failure reported as a plain text: logged, and the reconnect dialog opens (reason 1).
struct ConnectText
{
    DBString m_Text;
};

[[noreturn]] void FailSilent()
{
    ErrorXML e("");
    e.m_Text.clear();
    e.m_Code = 0;
    throw e;
}

// Work that runs on a thread of its own beside the connect's thread; Join hands its result
// or its exception to the connect's thread.
class CBeside
{
public:
    explicit CBeside(std::function<bool()> work)
        : m_Thread([this, work = std::move(work)] {
              try
              {
                  m_Done = work();
              }
              catch (...)
              {
                  m_Error = std::current_exception();
              }
          })
    {
    }
    ~CBeside()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }
    CBeside(const CBeside&) = delete;
    CBeside& operator=(const CBeside&) = delete;

    bool Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Error)
            std::rethrow_exception(std::exchange(m_Error, nullptr));
        return m_Done;
    }

private:
    bool m_Done = false;
    std::exception_ptr m_Error;
    std::thread m_Thread;
};

[[noreturn]] void FailText(const DBString& text)
{
    ErrorXML e("");
    e.m_Text = text;
    e.m_Code = 0;
    throw e;
}

// Minutes between the local clock and UTC as the message layer expects them, less the
// server's own bias.
int MessageBias(int serverBias)
{
    const time_t now = ::time(nullptr);
    struct tm utc{};
    ::gmtime_r(&now, &utc);
    utc.tm_isdst = -1;
    const time_t back = ::mktime(&utc);
    const long d = static_cast<long>(back - now) / 60;
    return static_cast<int>(d) - serverBias;
}

std::string Quoted(const DBString& value)
{
    return "\"" + value.ToStr() + "\"";
}

}  // namespace

CConsoleCore::CConsoleCore(CZandorCore& core, IConsoleEvents* events)
    : m_Core(core), m_Events(events), m_Model(std::make_unique<CCloud>())
{
    // The structure and status texts run to tens of megabytes.
    CHeapTrim::FixMapThreshold();
    m_Catalogue.Load();
    m_Journal.SetLimit(CJourFile::s_DefLimit);
    m_Session = std::make_unique<CSendRemoteDisp>(this, core.Pool.get());
    m_Receiver = std::make_unique<CReceivRemoteDisp>(m_Session.get(), core.Pool.get());
    m_Session->SetReceiver(m_Receiver.get());
    // "heard offset from:to from:to ..." (offset "?" when unknown): see
    // CSendRemoteDisp::ResumeAfter. Anything else is ignored.
    if (const char* given = ::getenv(s_HeardEnv))
    {
        std::time_t heard = 0;
        std::optional<std::time_t> offset;
        CSendRemoteDisp::LiveSpans live;
        if (ReadHeardHandOver(given, heard, offset, live))
            m_Session->ResumeAfter(heard, offset, live);
        ::unsetenv(s_HeardEnv);
    }
    // The rows the console before showed, as it showed them: what the server's journal
    // gives again of them is known as seen and leaves them as they are.
    if (const char* given = ::getenv(s_JournalEnv))
    {
        std::string text;
        std::vector<CJourFile::HandedKey> keys;
        if (CJournalHandOver::Take(given, text) && m_Journal.TakeHandOver(text, keys))
            for (const CJourFile::HandedKey& k : keys)
                m_Session->TakeSeen(k.m_Key, k.m_Time);
        ::unsetenv(s_JournalEnv);
    }
    m_Services.m_Report = [this](const DBString& text, int code) { PutErr(text, code, true); };
    m_Services.SetMode(core.Mode);
}

CConsoleCore::~CConsoleCore()
{
    m_Closing = true;
    StopSession();
    m_Pending.Clear();
    m_Journal.SetTeam(nullptr);
    if (CCloud::s_Main == m_Model.get())
        CCloud::s_Main = nullptr;
    if (&CModelHost::Get() == this)
        CModelHost::Set(nullptr);
}

// ------------------------------------------------------------------ connector

void CConsoleCore::SetConnectRequest(const ConnectRequest& request)
{
    m_Request = request;
    m_Cancel = false;
}

void CConsoleCore::CancelConnect()
{
    // Never waits for the worker: it may itself be waiting for this thread (a question).
    m_Cancel = true;
    m_Session->AbortTransfers();
}

DBString CConsoleCore::ServerAddressText() const
{
    std::lock_guard lk(m_Mutex);
    return m_AddressText;
}

std::string CConsoleCore::NameFileStruct() const
{
    return ZandorPaths::NameFileStruct(m_Request.Server != nullptr, m_Request.ConnectionName, m_Request.User,
                                       m_Core.Args.Profile);
}

int CConsoleCore::AskOperator(unsigned short textId)
{
    struct Slot
    {
        std::mutex m;
        std::condition_variable c;
        int answer = 0;
    };
    // Shared with the answer, which may come after this worker has given up waiting.
    auto slot = std::make_shared<Slot>();
    TavrMessageBoxAsync(wxString(_S_(textId).c_str()), "Zandor", wxYES_NO | wxCANCEL | wxICON_QUESTION,
                        [slot](int answer) {
                            std::lock_guard lk(slot->m);
                            slot->answer = answer;
                            slot->c.notify_all();
                        });
    std::unique_lock lk(slot->m);
    while (slot->answer == 0 && !m_Cancel)
        slot->c.wait_for(lk, std::chrono::milliseconds(100));
    return slot->answer == 0 ? wxCANCEL : slot->answer;
}

void CConsoleCore::StopSession()
{
    m_Session->Stop();
    m_Receiver->Stop();
}

DBString CConsoleCore::FailureText() const
{
    DBString text = _S_(m_Core.Args.Profile.empty() ? 34123 : 34124);
    if (m_Request.TypServer == typServerCloud)
        text += _S_(34125);
    else
    {
        text += _S_(34126);
        if (m_Request.Server != nullptr)
        {
            bool first = true;
            for (const in6_addr& a : m_Request.Server->Addresses)
            {
                if (!first)
                    text += L", ";
                first = false;
                text += IPv6ToStrW(a);
            }
        }
    }
    return text;
}

bool CConsoleCore::Connect(IConnectObserver* observer)
{
    // The folder of the caches and lists is its owner's alone.
    MakePrivateDir(ZandorPaths::PathEtc());
    std::vector<in6_addr> addresses;
    if (m_Request.Server != nullptr)
        addresses = m_Request.Server->Addresses;
    // A connect that fails again (a restart while the server is still away, another try
    // from the sheet) opens the reconnect dialog again.
    m_ReconnectShown = false;
    {
        std::lock_guard lk(m_Mutex);
        m_ConnectCause.clear();
    }
    for (size_t i = 0; i < addresses.size() && !m_Cancel && !m_Connected; ++i)
    {
        const DBString text = IPv6ToStrW(addresses[i]);
        {
            std::lock_guard lk(m_Mutex);
            m_AddressText = text;
        }
        if (observer != nullptr)
            observer->PostTitle(text);
        try
        {
            TryAddress(addresses[i], i + 1 == addresses.size());
        }
        catch (const ErrorXML& e)
        {
            StopSession();
            if (!e.m_Text.empty())
                m_Core.BadLog->PutErr(e.m_Text.c_str(), e.m_Code, true);
        }
        catch (const ConnectText& t)
        {
            StopSession();
            m_Core.BadLog->Put(t.m_Text, false);
            {
                std::lock_guard lk(m_Mutex);
                m_ConnectCause = t.m_Text;
            }
            PostClrConnect(1);
        }
        catch (const std::exception& e)
        {
            // A structure the model cannot take (a bad user record, say) fails this try.
            StopSession();
            DBString msg(L"Connect: ");
            msg += DBString(e.what());
            m_Core.BadLog->Put(msg, true);
        }
    }
    if (observer != nullptr)
        observer->PostTitle(DBString(L"Zandor"));
    m_Cancel = false;
    // Loading a structure leaves the heap full of freed pieces (the fetched text, the parse,
    // a replaced model): they go back to the system instead of staying resident.
    CHeapTrim::Now();
    return m_Connected;
}

void CConsoleCore::TryAddress(const in6_addr& addr, bool last)
{
    CServerCFG& server = *m_Request.Server;
    const int port = m_Request.TypServer == typServerCloud ? s_CloudPort : server.PortServ;
    m_Session->SetPeer(addr, port);
    m_Receiver->Start();
    DBString password = m_Request.PasswordPrefix;
    password += m_Request.Password;
    const bool keyed = m_Session->Connect(m_Request.LoginPrefix.c_str(), m_Request.User.c_str(), password.c_str(),
                                          m_Core.Args.Profile.c_str());
    std::fill(password.begin(), password.end(), L'\0');
    if (!keyed)
        FailSilent();
    m_Session->GenIDConnect();
    m_Session->Start();

    int lifts = 0, flags = 0, bias = 0, count = 0;
    unsigned crc = 0;
    int list[CSendRemoteDisp::s_ParamCount] = {};
    try
    {
        m_Session->GetParCfg(lifts, crc, flags, CSendRemoteDisp::s_ClientKind, bias, count, list,
                             CSendRemoteDisp::s_ParamCount);
    }
    catch (const ErrorXML& e)
    {
        DBString line = ServerAddressText();
        line += L" - ";
        line += e.m_Text;
        m_Core.BadLog->Put(line, false);
        if (m_Cancel || !last)
            FailSilent();
        const DBString text = FailureText();
        if (m_Core.Args.PasswordGiven && m_Core.Connects && m_Core.Connects->Reconnect > 0)
            throw ConnectText{text};
        FailText(text);
    }
    SetServerParams(list, count);
    if (m_Cancel)
        FailSilent();

    if (flags & 1)
    {
        m_Rights = 2;
        m_Core.Mode = 3;
        m_Services.SetMode(3);
    }
    else if (flags & 4)
        m_Rights = 4;
    // The administrator's console runs no event pump: nothing would ever take what the
    // server sends it.
    m_Queue.SetUnread(IsAdmin());
    CMesDisp::s_ConvertToUTC = (flags & 2) != 0;
    if (CMesDisp::s_ConvertToUTC)
        CMesDisp::s_Bias = MessageBias(bias);

    auto model = StructureFor(lifts, crc);

    DBString line(L"Connect ");
    line += m_Request.LoginPrefix;
    line += L".";
    line += m_Request.User;
    line += m_Session->ToStr();
    line += m_Session->ConnectGuid().ToString();
    m_Core.BadLog->Put(line, false);

    // The new model takes over; nothing may point into the old one.
    m_Pending.Clear();
    m_Journal.SetTeam(nullptr);
    {
        CCloud* old = m_Model.get();
        old->Lock();
        std::swap(m_Model, model);
        old->Unlock();
    }
    CCloud::s_Main = m_Model.get();
    m_Model->SortByName();
    m_Journal.SetTeam(m_Model->m_team);
    m_Services.SetTeam(m_Model->m_team);

    m_Connected = true;
    m_Core.Connected = true;
    DBString start(m_Catalogue.Message(CTabMessageB::mesStart));
    start += L" - ";
    start += m_Request.User;
    PutLogMes(3, 0, 0, 1, start, CSostDev());
    m_Session->StartRefresh();
}

std::unique_ptr<CCloud> CConsoleCore::StructureFor(int lifts, unsigned crc)
{
    const bool admin = IsAdmin();
    const std::string path = NameFileStruct();
    auto model = std::make_unique<CCloud>();
    std::unique_ptr<CCloud> cached;
    bool fetch = true;
    bool compared = false;
    if (!admin)
    {
        cached = std::make_unique<CCloud>();
        CStructCache::typCache state = CStructCache::cacheAbsent;
        try
        {
            state = CStructCache::Compare(path, lifts, crc, *cached);
        }
        catch (const std::exception& e)
        {
            // A cache the model cannot take is no cache: the structure is fetched.
            DBString msg(L"Invalid files structure ");
            msg += DBString(path);
            msg += L" ";
            msg += DBString(e.what());
            m_Core.BadLog->Put(msg, false);
            state = CStructCache::cacheAbsent;
        }
        if (state == CStructCache::cacheAbsent)
            cached.reset();
        else if (state == CStructCache::cacheEqual)
        {
            model = std::move(cached);
            fetch = false;
        }
        else
        {
            compared = true;
            if (!(m_Core.Args.PasswordGiven && m_Core.Connects && m_Core.Connects->ReLoad))
            {
                const int id = state == CStructCache::cacheCountDiffers ? 34127 : 34129;
                const int answer = AskOperator(static_cast<unsigned short>(id));
                if (answer == wxCANCEL)
                    FailText(_S_(34128));
                if (answer == wxNO)
                {
                    model = std::move(cached);
                    fetch = false;
                }
            }
        }
    }

    if (fetch)
        FetchStructure(*model, crc, compared ? cached.get() : nullptr, admin, admin ? std::string() : path);
    if (model->m_team == nullptr)
        FailText(DBString(L"Invalid files structure"));
    return model;
}

void CConsoleCore::FetchStructure(CCloud& model, unsigned crc, const CCloud* carried, bool admin,
                                  const std::string& cachePath)
{
    DBString text;
    if (m_Request.PortData > 0)
    {
        try
        {
            CReceiveData data(*m_Session, m_Request.PortData);
            data.SetWait(m_FetchWait);
            text = data.GetData(CMesDisp::tcpStruct);
        }
        catch (const ErrorXML& e)
        {
            // The messages of the session still carry the document.
            m_Core.BadLog->PutErr(e.m_Text.c_str(), e.m_Code, false);
        }
        if (m_Cancel)
            FailSilent();
    }
    if (text.empty())
        LoadInParts(model, crc, carried, admin, cachePath);
    else
    {
        std::string utf8 = text.ToStr();
        DBString().swap(text);  // four bytes a character: gone before the parse needs its own
        if (m_Cancel)
            FailSilent();
        CStructCache::LoadFetched(model, std::move(utf8), crc, carried, admin, cachePath);
    }
    if (m_Cancel)
        FailSilent();
}

void CConsoleCore::LoadInParts(CCloud& model, unsigned crc, const CCloud* carried, bool admin,
                               const std::string& cachePath)
{
    // The model is loaded from the text as its parts come, and the parts are downloaded
    // beside it. The load stays on the connect's own thread, where it runs when the
    // structure comes whole over the bulk channel: the model's tens of megabytes come from
    // that thread's heap either way, and a thread started for the load would grow a heap
    // of its own a page at a time, a system call for every few lifts.
    CTextFeed feed;
    CBeside download([&] {
        try
        {
            m_Session->GetConfig(feed);
        }
        catch (...)
        {
            feed.End(false);
            throw;
        }
        return true;
    });
    std::exception_ptr loadError;
    bool loaded = false;
    try
    {
        loaded = CStructCache::LoadFetched(model, feed, crc, carried, admin, cachePath);
    }
    catch (...)
    {
        loadError = std::current_exception();
    }
    // A download that fails leaves nothing loaded, and its error stands.
    download.Join();
    if (loadError)
        std::rethrow_exception(loadError);
    if (!loaded)
        throw ErrorXML("Not receive configuration");
}

// ------------------------------------------------------------------ after the connect

void CConsoleCore::AfterConnect()
{
    const CServerCFG* entry = m_Request.Server;
    if (entry == nullptr)
        return;
    // An entry only ever switches these on; the command line's choice stays.
    if (entry->TestGroup)
        m_Core.Args.TestGroup = true;
    if (entry->MultiLineKordial)
        m_Core.Args.MultiLineMonitor = true;
    if (!entry->EnableServiceRequest || m_SslContext)
        return;
    OPENSSL_init_ssl(0, nullptr);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr || SSL_CTX_set_default_verify_paths(ctx) != 1)
    {
        m_Services.PutErrSSL(DBString(L"SSL_CTX_new"));
        if (ctx != nullptr)
            SSL_CTX_free(ctx);
        return;
    }
    // The service department's server must prove itself against the system's trusted
    // certificates.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    m_SslContext = std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)>(ctx, &SSL_CTX_free);
}

// ------------------------------------------------------------------ the main frame

void CConsoleCore::SetFrameLink(std::function<IConsoleFrame*()> frame, std::function<void()> createFrame)
{
    m_Frame = std::move(frame);
    m_CreateFrame = std::move(createFrame);
}

IConsoleFrame* CConsoleCore::Frame() const
{
    return m_Frame ? m_Frame() : nullptr;
}

void CConsoleCore::SetModelPost(std::function<void(std::function<void()>)> post)
{
    std::lock_guard lk(m_PostMutex);
    m_ModelPost = std::move(post);
}

void CConsoleCore::TakeStatus(std::string text, const CLiftOrder& order, std::function<void(int)> loaded)
{
    // The session asks again for the lifts the document could not order against what came
    // meanwhile, and counts the doubts it settled once it is in the model.
    // Work posted to the window thread goes with its windows if they close first: the
    // session is then told the document was dropped, so that its doubt is asked again
    // rather than kept marked until the next one.
    struct PostedLoad
    {
        CConsoleCore* core = nullptr;
        std::string text;
        CLiftOrder order;
        std::function<void(int)> loaded;
        bool ran = false;
        void Run()
        {
            ran = true;
            const int doubtful = CSendRemoteDisp::LoadStatus(*core, text, order);
            if (loaded)
                loaded(doubtful);
        }
        ~PostedLoad()
        {
            if (!ran && loaded)
                loaded(ISessionHost::s_StatusDropped);
        }
    };
    auto posted = std::make_shared<PostedLoad>();
    posted->core = this;
    posted->text = std::move(text);
    posted->order = order;
    posted->loaded = std::move(loaded);
    {
        std::lock_guard lk(m_PostMutex);
        if (m_ModelPost)
        {
            m_ModelPost([posted] { posted->Run(); });
            return;
        }
    }
    posted->Run();
}

void CConsoleCore::DialDrivLift(CLift* lift)
{
    if (lift == nullptr || !m_Services.BeginDrivLift(lift))
        return;
    m_Warn.Remove(lift, false);
    const int result = CLiftDialogs::Get().DrivLift(Frame() != nullptr ? Frame()->Window() : nullptr, *lift);
    m_Services.EndDrivLift();
    const bool deferred = result == s_DialDeferred;
    m_Warn.Remove(lift, deferred);
    if (deferred)
        lift->m_sostIcon = CLift::sostDeferred;
    ReSetIcon(lift);
}

void CConsoleCore::ReSetIcon(CLift* lift)
{
    if (IConsoleFrame* f = Frame())
        f->ReSetIcon(lift);
}

void CConsoleCore::DrawBookMark(bool flag)
{
    if (IConsoleFrame* f = Frame())
        f->DrawBookMark(flag);
}

bool CConsoleCore::IsCanNewError(CLift* lift)
{
    return CanNewError(lift, m_Model ? m_Model->m_team : nullptr);
}

void CConsoleCore::QueueCreateFrame()
{
    if (m_CreateFrame)
        m_CreateFrame();
}

void CConsoleCore::StatusSetTitle()
{
    if (IConsoleFrame* f = Frame())
        f->StatusSetTitle();
}

void CConsoleCore::ExpandTree(void* item)
{
    if (IConsoleFrame* f = Frame())
        f->ExpandTree(wxTreeItemId(item));
}

void CConsoleCore::CollapseTree(void* item)
{
    if (IConsoleFrame* f = Frame())
        f->CollapseTree(wxTreeItemId(item));
}

// ------------------------------------------------------------------ loss, keep-alive

bool CConsoleCore::OnClrConnect(int reason, DBString& text)
{
    if (IsAdmin() && reason == 3)
        return false;
    text = _S_(34187);
    text += _S_(reason == 3 ? 34189 : 34188);
    text += DBString().Format(L" (%d)", reason);
    m_Core.BadLog->Put(text, false);
    // A connect that failed says why under the loss (the log has it already).
    if (!m_Connected)
    {
        std::lock_guard lk(m_Mutex);
        if (!m_ConnectCause.empty())
        {
            text += L"\n";
            text += m_ConnectCause;
        }
    }
    // Several reasons may follow one another (the window gives up, the keep-alive finds
    // the server silent, the server closes): one dialog serves them all.
    if (m_ReconnectShown.exchange(true))
        return false;
    if (m_Connected)
        m_Core.Args.IsQuiet = false;
    return true;
}

bool CConsoleCore::KeepAlive()
{
    if (m_KeepAliveStopped)
        return true;
    const int lost = m_Session->m_Loss;
    if (lost > 2)
    {
        m_KeepAliveStopped = true;
        PostClrConnect(1);
        m_Core.BadLog->Put(DBString(L"TAVR_CLR_CONNECT 1"), false);
        return true;
    }
    if (lost > 0 || m_Session->SecondsSinceSend() >= 8)
        m_Session->SendMes(CMesDisp());
    return false;
}

// ------------------------------------------------------------------ restart, exit

RestartPlan CConsoleCore::RestartArgs(const std::vector<std::string>& argv, const DBString& password,
                                      const DBString& user, const DBString& connection, const DBString& profile,
                                      bool isQuiet)
{
    RestartPlan plan;
    bool hasU = false, hasR = false, hasF = false, hasQ = false;
    std::string givenPassword;
    bool hasW = false;
    for (size_t i = 0; i < argv.size(); ++i)
    {
        const std::string& a = argv[i];
        if (a.empty())
            continue;
        if (i > 0 && a.compare(0, 2, "-w") == 0)
        {
            // A password never goes on a command line: it moves to the environment.
            hasW = true;
            givenPassword = a.substr(2);
            if (givenPassword.size() >= 2 && givenPassword.front() == '"' && givenPassword.back() == '"')
                givenPassword = givenPassword.substr(1, givenPassword.size() - 2);
            continue;
        }
        if (i > 0 && a.compare(0, 2, "-q") == 0)
        {
            hasQ = true;
            if (!isQuiet)
                continue;
        }
        if (i > 0)
        {
            hasU = hasU || a.compare(0, 2, "-u") == 0;
            hasR = hasR || a.compare(0, 2, "-r") == 0;
            hasF = hasF || a.compare(0, 2, "-f") == 0;
        }
        if (static_cast<int>(plan.Args.size()) < s_MaxArgs)
            plan.Args.push_back(a);
    }
    plan.Password = hasW ? givenPassword : password.ToStr();
    auto add = [&plan](const std::string& a) {
        if (static_cast<int>(plan.Args.size()) < s_MaxArgs)
            plan.Args.push_back(a);
    };
    if (!hasU && !user.empty())
        add("-u" + Quoted(user));
    if (!hasR && !connection.empty())
        add("-r" + Quoted(connection));
    if (!hasF && !profile.empty())
        add("-f" + Quoted(profile));
    if (!hasQ && isQuiet)
        add("-q");
    return plan;
}

std::string CConsoleCore::JournalHandOver()
{
    return CJournalHandOver::Give(m_Journal.HandOverText());
}

std::string CConsoleCore::HeardHandOver()
{
    std::time_t heard = 0;
    std::optional<std::time_t> offset;
    CSendRemoteDisp::LiveSpans live;
    if (!m_Session->HeardUntil(heard, offset, live))
        return std::string();
    std::string text = std::to_string(static_cast<long long>(heard)) + " " +
                       (offset ? std::to_string(static_cast<long long>(*offset)) : std::string("?"));
    for (const auto& [from, to] : live)
        text += " " + std::to_string(static_cast<long long>(from)) + ":" + std::to_string(static_cast<long long>(to));
    return text;
}

bool CConsoleCore::ReadHeardHandOver(const char* text, std::time_t& heard, std::optional<std::time_t>& offset,
                                     CSendRemoteDisp::LiveSpans& live)
{
    // Whole seconds, all digits, after 1970.
    const auto number = [](const char*& p, long long& n) {
        const char* start = p;
        n = 0;
        while (*p >= '0' && *p <= '9' && p - start < 12)
            n = n * 10 + (*p++ - '0');
        return p != start && n > 0;
    };
    const char* p = text;
    long long h = 0;
    if (!number(p, h) || h > static_cast<long long>(::time(nullptr)) || *p++ != ' ')
        return false;
    // The clocks' difference: "?" when unknown, else whole seconds, signed, under a year.
    std::optional<std::time_t> clock;
    if (*p == '?')
        ++p;
    else
    {
        const bool negative = *p == '-';
        p += negative ? 1 : 0;
        const char* start = p;
        long long d = 0;
        while (*p >= '0' && *p <= '9' && p - start < 9)
            d = d * 10 + (*p++ - '0');
        if (p == start || d > 366LL * 24 * 3600 || (*p >= '0' && *p <= '9'))
            return false;
        clock = static_cast<std::time_t>(negative ? -d : d);
    }
    CSendRemoteDisp::LiveSpans spans;
    while (*p == ' ')
    {
        ++p;
        long long from = 0, to = 0;
        if (!number(p, from) || *p++ != ':' || !number(p, to) || from > to ||
            spans.size() >= CSendRemoteDisp::s_LiveSpansKept)
            return false;
        spans.emplace_back(static_cast<std::time_t>(from), static_cast<std::time_t>(to));
    }
    if (*p != 0)
        return false;
    heard = static_cast<std::time_t>(h);
    offset = clock;
    live = std::move(spans);
    return true;
}

void CConsoleCore::ReStart()
{
    std::vector<std::string> argv;
    {
        std::string self;
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        if (n > 0)
            self.assign(buf, static_cast<size_t>(n));
        // A console whose file was replaced while it runs (an upgrade, a rebuild) reads
        // "PATH (deleted)": the new process is still named by its path.
        static constexpr std::string_view s_Deleted = " (deleted)";
        if (self.size() > s_Deleted.size() && self.ends_with(s_Deleted))
            self.resize(self.size() - s_Deleted.size());
        argv = m_CommandLine;
        if (argv.empty())
            argv.push_back(self);
        else if (!self.empty())
            argv[0] = self;
    }
    DBString connection = m_Core.Args.Connection.empty() ? m_Request.ConnectionName : m_Core.Args.Connection;
    RestartPlan plan = RestartArgs(argv, m_Request.Password, m_Request.User, connection, m_Core.Args.Profile,
                                   m_Core.Args.IsQuiet);
    for (const std::string& a : plan.Args)
        m_Core.BadLog->PutUtf8(a);
    // The new process starts before this one's logs would be closed by an orderly stop:
    // what is queued goes out now.
    m_Core.BadLog->Close();
    ::setenv(s_PasswordEnv, plan.Password.c_str(), 1);
    // What the console showed until then it shows again as it was.
    const std::string heard = HeardHandOver();
    if (!heard.empty())
        ::setenv(s_HeardEnv, heard.c_str(), 1);
    std::vector<char*> ptrs;
    for (std::string& a : plan.Args)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    // The new console opens its own logs and sockets; it inherits none of these.
    CSpawnActions::CloseOnExecAll();
    // Made after the others were closed on exec: this one the new console inherits.
    const std::string journal = JournalHandOver();
    if (!journal.empty())
        ::setenv(s_JournalEnv, journal.c_str(), 1);
    // The kernel's own link to the image this console runs: it starts it again even when
    // its file is gone from its path. The path is the fallback (a system without /proc).
    ::execv("/proc/self/exe", ptrs.data());
    ::execv(ptrs[0], ptrs.data());
    const int err = errno;
    ::unsetenv(s_PasswordEnv);
    ::unsetenv(s_HeardEnv);
    ::unsetenv(s_JournalEnv);
    m_Core.BadLog->Open("C", "log");
    m_Core.BadLog->PutErr(L"execv", err, true);
    m_Core.BadLog->Close();
    ::_exit(1);
}

void CConsoleCore::Exit()
{
    m_Closing = true;
    StopSession();
    m_Core.PortLog->Close();
    m_Core.UserLog->Close();
    m_Core.BadLog->PutUtf8("Stop exit");
    m_Core.BadLog->Close();
}

// ------------------------------------------------------------------ journal record

bool CConsoleCore::PutLogMes(int flags, int icon, int lift, int numMes, const DBString& text, const CSostDev& state)
{
    CTeam* team = m_Model ? m_Model->m_team : nullptr;
    if (team == nullptr)
        return false;
    TAVRCloud::EventA rec;
    rec.Clear();
    rec.DataEvent = DBTime::CurDateTime();
    rec.Flags = flags;
    rec.Icon = icon;
    rec.CodLift = lift;
    rec.Num = numMes;
    rec.Name = text;
    rec.Sost = state;
    if (!team->PutLogMes(rec))
        return false;
    // The server keeps the record with the console's login but sends it to no console: the
    // dispatcher's own journal holds a talk by its copy, who and when.
    if (IsTalkRecord(numMes) && lift != 0)
    {
        EventPult own;
        own.Event = rec;
        own.Event.Name = text + DBString(L" - ") + m_Request.User;
        m_Queue.Put(own);
    }
    return true;
}

bool CConsoleCore::IsTalkRecord(int numMes)
{
    return numMes == CJournalMes::mesGgsLift || numMes == CJournalMes::mesGgsMP ||
           numMes == CJournalMes::mesGgsOff;
}

bool CConsoleCore::PutLogMes(int flags, int icon, int lift, int numMes, const CSostDev& state)
{
    const wchar_t* text = m_Catalogue.Message(static_cast<CTabMessageB::numMes>(numMes));
    return PutLogMes(flags, icon, lift, numMes, DBString(text != nullptr ? text : L""), state);
}

// ------------------------------------------------------------------ hosts

void CConsoleCore::SetServerParams(const int* values, int count)
{
    std::lock_guard lk(m_Mutex);
    m_ServerParams.assign(CSendRemoteDisp::s_ParamCount, 0);
    for (int i = 0; values != nullptr && i < count && i < CSendRemoteDisp::s_ParamCount; ++i)
        m_ServerParams[static_cast<size_t>(i)] = values[i];
}

std::vector<int> CConsoleCore::ServerParams()
{
    std::lock_guard lk(m_Mutex);
    return m_ServerParams;
}

unsigned CConsoleCore::Rights(int right)
{
    std::lock_guard lk(m_Mutex);
    if (right < 0 || right >= static_cast<int>(m_ServerParams.size()))
        return 0;
    return static_cast<unsigned>(m_ServerParams[static_cast<size_t>(right)]);
}

void CConsoleCore::PostClrConnect(int reason)
{
    if (m_Events != nullptr)
        m_Events->PostClrConnect(reason);
}

void CConsoleCore::PostRedraw()
{
    if (m_Events != nullptr)
        m_Events->PostRedraw();
}

void CConsoleCore::PostProgress(void* dialog, long long extra)
{
    if (m_Events != nullptr)
        m_Events->PostProgress(dialog, extra);
}

void CConsoleCore::Refused(const DBString& text)
{
    m_Core.BadLog->Put(text, false);
    TavrMessageBox(wxString(text.c_str()), "Zandor", wxOK | wxICON_ERROR);
    ActiveConnectPanel::PostRefused();
}

void CConsoleCore::RelayMsg(int lift, const unsigned char* data, int length)
{
    if (CConsoleRelay* relay = m_Relay)
        relay->RelayMsg(lift, data, length);
}

void CConsoleCore::ReNewSubscMsg()
{
    if (CConsoleRelay* relay = m_Relay)
        relay->ReNewSubscMsg();
}

void CConsoleCore::Put(const DBString& text, bool show)
{
    m_Core.BadLog->Put(text, show);
}

void CConsoleCore::PutErr(const DBString& text, int code, bool show)
{
    m_Core.BadLog->PutErr(text.c_str(), code, show);
}
