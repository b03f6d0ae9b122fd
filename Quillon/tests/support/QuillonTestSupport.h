// Test support of the report program.
//
// TestCore: the program's core without windows, in a temporary HOME with the test keys; its
//   posts to the window side are recorded.
// StandIn: the stand-in dispatch server in the test's process, with a user, a generated
//   structure, the data channel on the UDP port's number, and a server half of remote SQL
//   (on a database when one is given, else one that only opens channels).
// Entry: adds a server entry for the stand-in to the core's connection list.
// Language: the program's language for a scope, the one before put back however the scope ends.
#pragma once

#include "core/QuillonCore.h"

#include "DispServer.h"
#include "RemoteSqlHalf.h"
#include "support/TestHome.h"
#include "text/StringTable.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qtest {

struct Language
{
    explicit Language(bool english) : m_Old(g_StringENU) { g_StringENU = english; }
    ~Language() { g_StringENU = m_Old; }
    bool m_Old;
};

class TestCore : public QuillonCore
{
public:
    TestCore();
    ~TestCore() override;
    void PostClrConnect() override { ++m_ClrConnect; }
    void PostInfoMsg(const DBString& text, bool alarm, int seconds) override;

    std::vector<DBString> InfoTexts();
    // Lines of a log of this run (main "good", packets "remote", errors "bad"), after it
    // has written what was queued.
    std::string LogText(const char* sub);

    std::atomic<int> m_ClrConnect{0};

private:
    std::mutex m_Mutex;
    std::vector<DBString> m_Info;
};

// The HOME of a test with the keys the stand-in reads too.
struct KeysHome
{
    KeysHome();
    tavrtest::ScopedHome Home;
};

class StandIn
{
public:
    // login/password of the one user; lifts of the generated structure.
    StandIn(const std::string& login = "oper", const std::string& password = "secret-7", int lifts = 12);
    ~StandIn();
    CDispServer& Server() { return *m_Server; }
    int Port() const { return m_Server->BoundPort(); }
    std::string Exec(const std::string& line);
    // The server half of remote SQL: canned rows until a database is given.
    CRemoteSqlHalf& Sql() { return *m_Sql; }

private:
    std::unique_ptr<CDispServer> m_Server;
    std::unique_ptr<CRemoteSqlHalf> m_Sql;
};

// A server entry named `name` for addresses at `port` (kind 4, transit unless told).
CServerCFG* Entry(QuillonCore& core, const std::string& name, const std::vector<std::string>& addresses, int port,
                  bool transit = true);

// Waits in real time (at most ms) until cond holds.
bool WaitFor(const std::function<bool()>& cond, int ms = 20000);

// Every timed wait of a Disp request passes its whole time after a short real pause.
class FastClock : public CDispClock
{
public:
    time_t Time() override { return 1700000000 + m_Ms.load() / 1000; }
    void WaitFor(std::unique_lock<std::mutex>& lk, std::condition_variable& cv, int ms,
                 const std::function<bool()>& done) override;
    std::atomic<long long> m_Ms{0};
};

}  // namespace qtest
