/*
 * Connects database tests to a running PostgreSQL cluster whose address, password and driver list
 * come from its pg.env file. Administrative statements go through a spawned psql, where an SQL
 * error shows up only in the returned text, while the layer under test connects over ODBC. On top
 * of that sit databases made for one test or shared between processes, a relay that can delay
 * logins, and an in-process server half for remote selects. The settings are loaded once by
 * PgServer::Get, which the rest calls when it needs the cluster.
 */
#include "dbtest/DbTestSupport.h"

#include "sql/SDBOper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The driver manager and psqlODBC keep a few process-wide allocations until exit; they are
// theirs, not the layer's.
namespace {

// The test cluster's folder (TAVR_PG_DIR, else pg-test's default).
std::string PgDir()
{
    const char* d = std::getenv("TAVR_PG_DIR");
    return d && *d ? d : "/tmp/tavr-pg";
}

// The driver list of the test cluster (pg-test's odbcinst.ini: its driver, its logs off),
// taken before the first call of the driver manager: unixODBC keeps the folder it found on
// its first call for the life of the process, so a list named later is never read, and the
// system's (whose psqlODBC section may switch the driver's communication log on) is used.
// Read at load, before main and any thread; a cluster that is not running is told by
// PgServer::Get when a test asks for it.
const bool g_DriverListEarly = [] {
    // When the file is missing the loop simply runs zero times; nothing may throw here, because an
    // exception before main would end the program.
    std::ifstream in(PgDir() + "/pg.env");
    std::string line;
    while (std::getline(in, line)) {
        static const std::string key = "TAVR_PG_ODBCSYSINI=";
        if (line.compare(0, key.size(), key) == 0 && line.size() > key.size())
            setenv("ODBCSYSINI", line.c_str() + key.size(), 1);
    }
    return true;
}();

}  // namespace

// LeakSanitizer looks this function up by its exact C name, hence the extern "C". Each line of the
// text suppresses leaks whose stack passes through that library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libodbc.so\nleak:libodbcinst.so\nleak:psqlodbcw.so\nleak:libpq.so\nleak:libltdl.so\n"
           "leak:libcrypto.so\nleak:libgssapi_krb5.so\nleak:libk5crypto.so\nleak:libkrb5.so\n";
}

namespace dbtest {

// The fraction counts nanoseconds, so it needs all nine digits: 500000000 prints as .500000000,
// and 5 as .000000005.
std::string StampText(const SQL_TIMESTAMP_STRUCT& t)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "%d-%02u-%02u %02u:%02u:%02u.%09u", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, static_cast<unsigned>(t.fraction));
    return buf;
}

void LogApp::PutLog(const DBString& text, bool)
{
    std::lock_guard lk(m_Mutex);
    m_Lines.push_back(text);
}

void LogApp::PutLogErr(const DBString& text, int, bool)
{
    std::lock_guard lk(m_Mutex);
    m_Errors.push_back(text);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<DBString> LogApp::Lines()
{
    std::lock_guard lk(m_Mutex);
    return m_Lines;
}

std::vector<DBString> LogApp::Errors()
{
    std::lock_guard lk(m_Mutex);
    return m_Errors;
}

void LogApp::ClearLines()
{
    std::lock_guard lk(m_Mutex);
    m_Lines.clear();
    m_Errors.clear();
}

bool LogApp::Saw(const wchar_t* text)
{
    std::lock_guard lk(m_Mutex);
    for (const auto& l : m_Lines)
        if (l.find(text) != std::wstring::npos)
            return true;
    for (const auto& l : m_Errors)
        if (l.find(text) != std::wstring::npos)
            return true;
    return false;
}

// The pieces are joined with nothing between them, so "select " followed by "1" matches "select
// 1". Errors are not searched, and a match may span two neighbouring statements.
bool LogApp::SawJoined(const wchar_t* text)
{
    std::lock_guard lk(m_Mutex);
    DBString all;
    for (const auto& l : m_Lines)
        all += l;
    return all.find(text) != std::wstring::npos;
}

namespace {

// Runs a program and returns its standard output and error output mixed in one text. The exit
// status is collected but not passed on; only a failure to start throws.
std::string RunCapture(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    int out[2];
    // Close-on-exec: a psql started meanwhile by another thread would hold this pipe open, and
    // the read below would wait for that psql to end.
    if (pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps 1 and 2 while the
    // original pipe ends close by themselves.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e)
        envs.emplace_back(*e);
    for (const auto& e : extraEnv)
        envs.push_back(e);
    // The pointers are taken only once envs is complete: a push_back that reallocates would move
    // the strings and leave earlier pointers dangling.
    std::vector<char*> envp;
    for (auto& e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The parent's write end has to go before the read loop, or the pipe would never report end of
    // file.
    close(out[1]);
    std::string text;
    char buf[4096];
    ssize_t n;
    // The output is drained before waitpid, since a child that fills the pipe would block on its
    // write and never exit.
    while ((n = read(out[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    // Thrown only here so that both pipe ends are already closed. With a failed start there is no
    // child to wait for.
    if (rc != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

}  // namespace

const PgServer& PgServer::Get()
{
    static PgServer s;
    // Set as the last step of a successful load, so a call that throws leaves it false and the
    // next call tries again.
    static bool loaded = false;
    if (loaded)
        return s;
    (void)g_DriverListEarly;
    s.dir = PgDir();
    std::ifstream in(s.dir + "/pg.env");
    if (!in)
        throw std::runtime_error("The test PostgreSQL is not running (no " + s.dir +
                                 "/pg.env): start it with scripts/pg-test start");
    std::map<std::string, std::string> v;
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so a value may contain more of them: A=b=c gives key A
        // and value b=c. Lines without one are skipped, and a key that is absent reads as an empty
        // string below.
        const auto p = line.find('=');
        if (p != std::string::npos)
            v[line.substr(0, p)] = line.substr(p + 1);
    }
    s.host = v["TAVR_PG_HOST"];
    s.port = v["TAVR_PG_PORT"];
    s.user = v["TAVR_PG_USER"];
    s.password = v["TAVR_PG_PASSWORD"];
    s.socket = v["TAVR_PG_SOCKET"];
    s.log = v["TAVR_PG_LOG"];
    s.bin = v["TAVR_PG_BIN"];
    s.odbcsysini = v["TAVR_PG_ODBCSYSINI"];
    setenv("ODBCSYSINI", s.odbcsysini.c_str(), 1);
    loaded = true;
    return s;
}

DBString PgServer::Server() const
{
    return DBString(host + ":" + port);
}

// The options skip the user's psqlrc and strip headers and notices, so a statement like create
// database returns an empty text on success, which TestDatabase relies on. Each row ends in a
// newline. The password travels in the environment and so stays out of the argument list.
std::string PgServer::Psql(const std::string& database, const std::string& sql) const
{
    return RunCapture({bin + "/psql", "-X", "-q", "-A", "-t", "-F", "|", "-h", socket, "-p", port, "-U", user, "-d",
                       database, "-v", "ON_ERROR_STOP=1", "-c", sql},
                      {"PGPASSWORD=" + password});
}

HeldServer::HeldServer()
{
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which lets the kernel pick a free one; getsockname then reads back
    // which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(m_Listen, 16) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("the held server cannot listen");
    m_Port = ntohs(a.sin_port);
    // Started last, when the port and the listening socket are ready for the thread to use.
    m_Acceptor = std::thread([this] { Accept(); });
}

// The order matters: the stop flag and the shutdowns wake every thread, whether it waits for
// release, in poll or in accept. The joins follow with the lock free, because the threads take it
// on their way out.
HeldServer::~HeldServer()
{
    {
        std::lock_guard lk(m_Mutex);
        m_Stop = true;
        // Every connection ends: the driver waiting on one learns the server is gone.
        for (int fd : m_Fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_Cond.notify_all();
    ::shutdown(m_Listen, SHUT_RDWR);
    // Joined before the relay threads, since the acceptor is what adds to m_Threads and m_Fds.
    m_Acceptor.join();
    for (std::thread& t : m_Threads)
        t.join();
    // Closed only after the joins, so that no thread can still use a descriptor number the system
    // has given to something else.
    for (int fd : m_Fds)
        ::close(fd);
    ::close(m_Listen);
}

DBString HeldServer::Server() const
{
    return DBString("127.0.0.1:" + std::to_string(m_Port));
}

void HeldServer::Release()
{
    {
        std::lock_guard lk(m_Mutex);
        m_Released = true;
    }
    m_Cond.notify_all();
}

void HeldServer::Hold()
{
    std::lock_guard lk(m_Mutex);
    m_Released = false;
}

void HeldServer::Accept()
{
    for (;;) {
        const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        std::lock_guard lk(m_Mutex);
        // A connection that arrives while the server stops is closed here, as the destructor has
        // already gone through m_Fds.
        if (fd < 0 || m_Stop) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        ++m_Taken;
        m_Fds.push_back(fd);
        m_Threads.emplace_back([this, fd] { Hold(fd); });
    }
}

// Serves one taken connection on its own thread: waits for release, then copies bytes both ways
// between the driver and the real server until either side ends.
void HeldServer::Hold(int fd)
{
    {
        std::unique_lock lk(m_Mutex);
        // The condition is tested again on waking, so a connection whose thread has not run before
        // Hold() resets the flag stays held.
        m_Cond.wait(lk, [this] { return m_Released || m_Stop; });
        if (m_Stop)
            return;
    }
    const PgServer& pg = PgServer::Get();
    const int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(pg.port)));
    ::inet_pton(AF_INET, pg.host.c_str(), &a.sin_addr);
    if (up >= 0 && ::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        char buf[16384];
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {up, POLLIN, 0}};
            if (::poll(p, 2, -1) < 0)
                break;
            // Any event counts, not just readable data: a hang-up or an error leads to a recv that
            // returns zero or less and so ends the relay.
            if (p[0].revents != 0) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE
                // would kill the whole test process.
                if (n <= 0 || ::send(up, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    break;
            }
            if (p[1].revents != 0) {
                const ssize_t n = ::recv(up, buf, sizeof buf, 0);
                if (n <= 0 || ::send(fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    break;
            }
        }
    }
    if (up >= 0)
        ::close(up);
    // Shut down but not closed, because the destructor owns the descriptors in m_Fds. The driver
    // still sees its connection end.
    std::lock_guard lk(m_Mutex);
    ::shutdown(fd, SHUT_RDWR);
    if (!m_Stop)
        ++m_Ended;
}

int HoldReopens(HeldServer& held, const std::vector<SDBConnect*>& connections, const std::string& database,
                int loginTimeout)
{
    const PgServer& pg = PgServer::Get();
    held.Release();
    std::string names;
    for (SDBConnect* c : connections) {
        c->Close();
        if (!c->Open(held.Server().c_str(), DBString(pg.user).c_str(), DBString(pg.password).c_str(), L"Quillon",
                     L"test\\tester", DBString(database).c_str(), L"PostgreSQL Unicode"))
            return 0;
        // Set after the open, so it governs the later reopen and not the login just made.
        c->SetLoginTimeout(loginTimeout);
        // Builds a quoted list such as 'Quillon: a', 'Quillon: b', which must equal the
        // application names the sessions carry at the server.
        names += (names.empty() ? "'Quillon: " : ", 'Quillon: ") + c->Ident().ToString().ToStr() + "'";
    }
    // Holding has to come before the sessions are ended, otherwise a quick reopen would be relayed
    // at once.
    held.Hold();
    const std::string n = pg.Psql(database, "select count(pg_terminate_backend(pid)) from pg_stat_activity where "
                                            "application_name in (" + names + ")");
    // The output "2" with its newline becomes 2, while an error message starts with no digit and
    // becomes 0.
    return std::atoi(n.c_str());
}

bool OpenConnect(SDBConnect& c, const std::string& database, const wchar_t* app)
{
    const PgServer& pg = PgServer::Get();
    return c.Open(pg.Server().c_str(), DBString(pg.user).c_str(), DBString(pg.password).c_str(), app, L"test\\tester",
                  DBString(database).c_str(), L"PostgreSQL Unicode");
}

TestDatabase::TestDatabase()
{
    static std::atomic<int> counter{0};
    std::random_device rd;
    // Null when no test is running, for instance in a static initializer; the name then starts
    // from "db".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string base = info ? std::string(info->name()) : std::string("db");
    std::string clean;
    // Lower case matters because the name is used unquoted and PostgreSQL folds such names.
    for (char ch : base)
        clean += std::isalnum(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch)) : '_';
    // Cutting the test's name to 30 characters keeps the whole within PostgreSQL's 63-byte limit
    // for names. The process id separates parallel runs and the counter separates databases within
    // one.
    m_Name = "t_" + clean.substr(0, 30) + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
             std::to_string(rd() % 100000);
    const std::string out = PgServer::Get().Psql("postgres", "create database " + m_Name);
    if (!out.empty())
        throw std::runtime_error("create database: " + out);
}

TestDatabase::~TestDatabase()
{
    // A destructor must not let an exception out, so a failed drop is ignored. The force option
    // ends sessions that are still connected.
    try {
        PgServer::Get().Psql("postgres", "drop database if exists " + m_Name + " with (force)");
    } catch (...) {
    }
}

TestHost::TestHost(const std::string& database) : m_Database(database)
{
    if (!OpenConnect(m_Conn0, database) || !OpenConnect(m_Conn1, database))
        throw std::runtime_error("cannot open the report connections");
}

TestHost::~TestHost() = default;

bool TestHost::RemoteInitSel(int channel, int length, const unsigned char* request)
{
    if (channel < 0 || channel > 1)
        return false;
    // Counted and recorded before the connection is opened, so a request whose open fails shows up
    // too.
    ++m_RemoteRequests;
    m_Requests.emplace_back(request, request + length);
    if (!m_Server[channel]) {
        // Channels 0 and 1 get idents 10 and 11, apart from the 0 and 1 of the report connections.
        m_Server[channel] = std::make_unique<SDBConnect>(10 + channel);
        if (!OpenConnect(*m_Server[channel], m_Database, L"Dispatch server"))
            return false;
        // Keeps a plain pointer to the connection. m_ServerOper is declared after m_Server and is
        // therefore destroyed first.
        m_ServerOper[channel] = std::make_unique<SDBOper>(L"", m_Server[channel].get());
    }
    return m_ServerOper[channel]->InitRemoteSel(request, length);
}

bool TestHost::RemoteGetSel(int channel, int& length, unsigned char* buffer, int size)
{
    length = 0;
    if (channel < 0 || channel > 1 || !m_ServerOper[channel])
        return false;
    // A negative count means failure; zero is a success that carries no bytes.
    const int n = m_ServerOper[channel]->GetRemoteSel(buffer, size);
    if (n < 0)
        return false;
    length = n;
    return true;
}

bool TestHost::RemoteCancelSel(int channel)
{
    if (channel < 0 || channel > 1 || !m_ServerOper[channel])
        return false;
    m_ServerOper[channel]->Cancel();
    return true;
}

}  // namespace dbtest

#include <fcntl.h>
#include <sys/file.h>

namespace dbtest {

namespace {

// Bumped whenever the generator's rows change, so that no stale database is reused.
const char* const kSeedVersion = "v2";

// Hashes byte by byte, with unsigned overflow wrapping modulo 2^64. The result is the same in
// every process, which std::hash does not promise and the shared database name needs.
uint64_t Fnv(const std::string& s)
{
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

const SeededDatabase& SeededDatabase::Get(const std::string& preset)
{
    static std::map<std::string, std::unique_ptr<SeededDatabase>> cache;
    // Creates an empty slot on first use. It is filled only at the very end, so a failed build is
    // tried again by the next call.
    auto& slot = cache[preset];
    if (slot)
        return *slot;
    auto db = std::make_unique<SeededDatabase>();
    db->m_Options = TAVRCloud::SeedOptions::Preset(preset);
    db->m_Data = TAVRCloud::GenerateSeed(db->m_Options);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(Fnv(db->m_Options.Key() + kSeedVersion)));
    // Changed options or a new seed version change the hash and so the name, which leads to a
    // fresh database.
    db->m_Name = "tavr_seed_" + preset + "_" + hex;
    const PgServer& pg = PgServer::Get();
    const std::string lockPath = pg.dir + "/" + db->m_Name + ".lock";
    const int fd = open(lockPath.c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open " + lockPath);
    // Blocks until any other process building this database is done. The completion mark is read
    // only afterwards, so the waiter finds the finished database and does not build it twice.
    flock(fd, LOCK_EX);
    const std::string done = pg.Psql("postgres", "select shobj_description(oid, 'pg_database') from pg_database "
                                                 "where datname='" + db->m_Name + "'");
    // No database gives an empty text and an unmarked one a bare newline; both count as
    // unfinished, and whatever exists is dropped and rebuilt.
    if (done != "complete\n") {
        pg.Psql("postgres", "drop database if exists " + db->m_Name + " with (force)");
        pg.Psql("postgres", "create database " + db->m_Name);
        SDBConnect c(0);
        const bool ok = OpenConnect(c, db->m_Name, L"seed") && TAVRCloud::WriteSeed(db->m_Data, &c);
        c.Close();
        if (!ok) {
            flock(fd, LOCK_UN);
            close(fd);
            throw std::runtime_error("cannot fill the seeded database " + db->m_Name);
        }
        // Written last: a process killed during the fill leaves the database unmarked, and the
        // next one starts over.
        pg.Psql("postgres", "comment on database " + db->m_Name + " is 'complete'");
    }
    flock(fd, LOCK_UN);
    close(fd);
    slot = std::move(db);
    return *slot;
}

}  // namespace dbtest
