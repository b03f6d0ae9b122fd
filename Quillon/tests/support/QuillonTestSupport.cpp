/*
 * Sets up a report core and a dispatch server in one process, so that a test can join them and
 * look at the result. A test makes the server, passes its port to Entry to add it to the core's
 * connection list, then polls with WaitFor until the link's work shows. Posted messages are kept
 * under a mutex, and logs are read back from their files.
 */
#include "support/QuillonTestSupport.h"

#include "QuillonStrings.h"

#include "base/AppStart.h"
#include "base/ErrorXML.h"
#include "text/StringTable.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace qtest {

namespace {

void FillTablesOnce()
{
    // The filled tables serve the whole process, so a second TestCore finds the flag set and skips
    // the filling.
    static std::once_flag once;
    std::call_once(once, [] {
        CAppStart::FillLibTables();
        Quillon_rc();
        QuillonENU_rc();
        QuillonMore_rc();
        QuillonMoreENU_rc();
    });
}

}  // namespace

TestCore::TestCore()
{
    FillTablesOnce();
    CAppStart::InitXml(&QuillonCore::foo);
    // Resets the language for the whole process, so a Language scope has to begin after the core
    // is built.
    g_StringENU = false;
    m_Log.Open("C", "log");
    m_ErrorLog.Open("C", "log");
    m_Connects.m_ReportSQL = true;
    m_Connects.XMLCreate();
}

TestCore::~TestCore()
{
    // As the program's own: the link's threads end before the core begins to go.
    m_Cloud.Disconnect();
}

void TestCore::PostInfoMsg(const DBString& text, bool, int)
{
    std::lock_guard lk(m_Mutex);
    m_Info.push_back(text);
}

std::vector<DBString> TestCore::InfoTexts()
{
    std::lock_guard lk(m_Mutex);
    return m_Info;
}

std::string TestCore::LogText(const char* sub)
{
    QuillonLog& log = std::string(sub) == "good" ? static_cast<QuillonLog&>(m_Log)
                      : std::string(sub) == "bad" ? static_cast<QuillonLog&>(m_ErrorLog)
                                                  : static_cast<QuillonLog&>(m_RemoteLog);
    // A log that was already closed is read just the same and stays closed.
    const bool open = log.is_open();
    log.Close();
    std::ifstream in(PathLogs() + sub + "/C0000001.log");
    std::ostringstream all;
    all << in.rdbuf();
    if (open)
        log.Open("C", "log");
    return all.str();
}

KeysHome::KeysHome()
{
    tavrtest::WriteTestKeys(Home.Path());
}

StandIn::StandIn(const std::string& login, const std::string& password, int lifts)
{
    // The data channel takes the UDP port's number; when another program holds that TCP
    // port, the server starts again on another number.
    for (int attempt = 0;; ++attempt) {
        m_Server = std::make_unique<CDispServer>(CDispScenario{}, 0, -1);
        m_Sql = std::make_unique<CRemoteSqlHalf>(*m_Server);
        m_Sql->SetCanned(0, 0);
        m_Server->m_SqlHalf = m_Sql.get();
        Exec("user login=" + login + " password=" + password);
        Exec("gen teams=1 rooms=2 streets=4 houses=6 lifts=" + std::to_string(lifts));
        try {
            m_Server->Start();
            return;
        } catch (const ErrorXML&) {
            m_Server->Stop();
            // The server's raw pointer is cleared before the half it points to is destroyed; the
            // half, built on the server, goes before it.
            m_Server->m_SqlHalf = nullptr;
            m_Sql.reset();
            m_Server.reset();
            // Attempts count from 0, so the sixth failure is rethrown.
            if (attempt >= 5)
                throw;
        }
    }
}

StandIn::~StandIn()
{
    m_Server->Stop();
    m_Server->m_SqlHalf = nullptr;
    m_Sql.reset();
}

std::string StandIn::Exec(const std::string& line)
{
    return m_Server->Execute(line);
}

CServerCFG* Entry(QuillonCore& core, const std::string& name, const std::vector<std::string>& addresses, int port,
                  bool transit)
{
    CServerCFG* e = core.m_Connects.AddServer();
    e->Name = DBString(name);
    e->TypServer = typServerServer;
    for (const std::string& a : addresses)
        e->IPorDNS.push_back(DBString(a));
    e->PortData = port;
    e->SQLIsTransit = transit;
    // Transit is also set on the core itself, so with several entries the last call decides it.
    core.m_Transit = transit;
    core.m_PostgreSQL = true;
    e->XMLUpdate();
    return e;
}

bool WaitFor(const std::function<bool()>& cond, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last check after the deadline: with ms = 0 the condition is still tested once.
    return cond();
}

void FastClock::WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int ms,
                        const std::function<bool()>& done)
{
    // Waits 20 ms at most, yet the clock gains all of ms even if done holds early: 5000 moves
    // Time() on by 5 seconds.
    cv.wait_for(lk, std::chrono::milliseconds(20), done);
    m_Ms += ms;
}

}  // namespace qtest
