#pragma once
// Test support of the report database layer.
//
// LogApp: the application base with both log hooks recorded, the dialect chosen.
// PgServer: the throw-away PostgreSQL that scripts/pg-test started (its pg.env); the tests
//   connect over TCP with password authentication, through the psqlODBC named in the
//   cluster's own odbcinst.ini.
// TestDatabase: a fresh database for one test, dropped at the end.
// HeldServer: a "database server" on a loopback port that takes each connection and keeps
//   it silent (a login that waits), until it lets them through to the pg-test server.
// TestHost: the report program's side of the report queries: two connections, and the
//   transit mode through an in-process server half (the layer's InitRemoteSel and
//   GetRemoteSel on connections of its own), with the remote requests recorded.

#include "ask/ReDirectDB.h"
#include "sql/SDBApp.h"
#include "sql/SDBConnect.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dbtest {

class LogApp : public SDBApp
{
public:
    explicit LogApp(bool postgres = true) { SetPostgreSQL(postgres); }
    void PutLog(const DBString& text, bool display) override;
    void PutLogErr(const DBString& text, int code, bool display) override;

    std::vector<DBString> Lines();
    std::vector<DBString> Errors();
    void ClearLines();
    // Whether any line (log or error) contains the text.
    bool Saw(const wchar_t* text);
    // Whether the log, its lines joined, contains the text (statements come in pieces).
    bool SawJoined(const wchar_t* text);

private:
    std::mutex m_Mutex;
    std::vector<DBString> m_Lines;
    std::vector<DBString> m_Errors;
};

// The parts of a timestamp as one text ("2024-01-01 10:00:00.500000000"), to compare and print.
std::string StampText(const SQL_TIMESTAMP_STRUCT& t);

struct PgServer
{
    std::string host, port, user, password, socket, log, bin, odbcsysini, dir;

    // The server of pg-test (TAVR_PG_DIR, else /tmp/tavr-pg); fails the test with a clear
    // message when it is not running. Points ODBCSYSINI at the cluster's driver list.
    static const PgServer& Get();
    // A server text for SDBConnect::Open.
    DBString Server() const;
    // Runs one statement with psql as the superuser on a database; returns its output (rows
    // unaligned, fields separated by "|").
    std::string Psql(const std::string& database, const std::string& sql) const;
};

// Opens a connection to a database as the pg-test superuser.
bool OpenConnect(SDBConnect& c, const std::string& database, const wchar_t* app = L"Quillon");

// Takes connections on 127.0.0.1 and says nothing: a driver that connects there waits for
// the server's first word. After Release each connection it holds (and each one after) is
// relayed to the pg-test server, so a login held that long comes through late.
class HeldServer
{
public:
    HeldServer();
    ~HeldServer();
    HeldServer(const HeldServer&) = delete;
    HeldServer& operator=(const HeldServer&) = delete;

    // A server text for SDBConnect::Open.
    DBString Server() const;
    void Release();
    // The connections taken from now on are held again (those relayed stay so).
    void Hold();
    // Connections taken so far, and the relayed ones that have ended since (a session kept
    // open by the program never ends).
    int Taken() const { return m_Taken; }
    int Ended() const { return m_Ended; }

private:
    void Accept();
    void Hold(int fd);

    int m_Listen = -1;
    int m_Port = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    bool m_Released = false;
    bool m_Stop = false;
    std::atomic<int> m_Taken{0};
    std::atomic<int> m_Ended{0};
    std::vector<int> m_Fds;
    std::vector<std::thread> m_Threads;
    std::thread m_Acceptor;
};

// Opens the connections to the database through the held server (let through), then holds
// it and ends their sessions at the server: the next statement on each finds its session lost
// and its reopen waits for the held server (for up to `loginTimeout` seconds). The number of
// sessions ended.
int HoldReopens(HeldServer& held, const std::vector<SDBConnect*>& connections, const std::string& database,
                int loginTimeout = 600);

class TestDatabase
{
public:
    // A new empty database named after the test (a unique suffix added).
    TestDatabase();
    ~TestDatabase();
    const std::string& Name() const { return m_Name; }
    DBString WName() const { return DBString(m_Name); }

private:
    std::string m_Name;
};

// The server half of transit mode inside the test: one connection per channel, running the
// requests as the dispatch server would.
class TestHost : public TAVRCloud::ReportHost
{
public:
    explicit TestHost(const std::string& database);
    ~TestHost() override;

    SDBConnect* ReportConnect(int number) override { return number == 1 ? &m_Conn1 : &m_Conn0; }
    bool IsTransit() override { return m_Transit; }
    int32_t TeamCode() override { return m_Team; }
    int32_t UserTeamCode() override { return m_UserTeam; }
    bool RemoteInitSel(int channel, int length, const unsigned char* request) override;
    bool RemoteGetSel(int channel, int& length, unsigned char* buffer, int size) override;
    bool RemoteCancelSel(int channel) override;

    bool m_Transit = false;
    int32_t m_Team = 1;
    int32_t m_UserTeam = 1;
    int m_RemoteRequests = 0;
    std::vector<std::vector<unsigned char>> m_Requests;
    SDBConnect m_Conn0{0};
    SDBConnect m_Conn1{1};

private:
    std::unique_ptr<SDBConnect> m_Server[2];
    std::unique_ptr<SDBOper> m_ServerOper[2];
    std::string m_Database;
};

}  // namespace dbtest

#include "seed/Seed.h"

namespace dbtest {

// A database filled from a seed preset, built once and shared by the tests of every
// process (a file lock orders them; a finished database is marked and kept). The rows come
// with it, generated again in memory from the same seed, for the tests to compute their
// expectations from.
class SeededDatabase
{
public:
    static const SeededDatabase& Get(const std::string& preset);
    std::string m_Name;
    TAVRCloud::SeedOptions m_Options;
    TAVRCloud::SeedData m_Data;
};

}  // namespace dbtest
