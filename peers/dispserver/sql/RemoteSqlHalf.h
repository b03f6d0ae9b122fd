// The stand-in server's half of remote SQL: the two SQL channels of every session, run on
// the report database layer (each channel its own ODBC connection to the configured
// database). A select request arrives whole or in fragments the server pulls; it is run as
// one read-only select (the layer refuses anything else); rows go back one record per fetch,
// in fragments of 482 bytes that the client pulls. The worker reads a select's rows ahead,
// so that the receive thread answers most fetches itself, at once. Faults for the tests: silence, a late
// answer with ExecuteAsk meanwhile, a fragment lost once or for good, fragments out of
// order, a refusal (result 0).
//
// Commands (control channel or scenario):
//   sqldb database=<name> [env=<pg.env>] [server=<host:port>] [user=<user>]
//         the database; the password from the env file or TAVR_DB_PASSWORD
//   sqlfault mode=none|silent|late|lostonce|lost|reverse|refuse [kind=1..4] [ms=] [every=]
//   sqlcanned bytes=<n> rows=<r> [numbered=1]   without a database: selects are taken as
//         they come and every fetch gives a row of n bytes, r rows a select (for tests of the
//         transport); numbered rows carry their number in the select (from 1, 32 bits, low
//         byte first) in their first four bytes, so that a row can be told from another
//   sqlstats   requests answered, by kind
#pragma once

#include "DispServer.h"

#include "text/DBString.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SDBConnect;
class SDBOper;

class CRemoteSqlHalf : public CSqlHalf
{
public:
    struct Database
    {
        DBString Server;  // host:port
        DBString User;
        DBString Password;
        DBString Name;
    };
    enum Fault
    {
        faultNone,
        faultSilent,    // no answer at all
        faultLate,      // the answer after ms, ExecuteAsk every `every` ms meanwhile
        faultLostOnce,  // answer fragment 2 left out the first time it is sent
        faultLost,      // answer fragment 2 never sent
        faultReverse,   // answer fragments sent last first
        faultRefuse,    // result 0 with an error text
    };

    explicit CRemoteSqlHalf(CDispServer& server);
    ~CRemoteSqlHalf() override;

    void SetDatabase(const Database& db);
    // The fault for requests of one kind (0: every kind).
    void SetFault(Fault fault, int kind = 0, int ms = 0, int every = 0);
    // Without a database: rows of `bytes` bytes (a counting pattern), `rows` of them per
    // select, numbered or not.
    void SetCanned(int bytes, int rows, bool numbered = false);
    int Answered(int kind);
    // The requests of a kind that arrived on a channel, answered or not (a cancel the client
    // sends without waiting for its answer).
    int Received(int kind, int channel);
    // Whether the last select that arrived on a channel has had no cancel after it.
    bool SelectOpen(int channel);
    // The sizes of the parts the last select request arrived in (first part first).
    std::vector<int> LastRequestParts();
    std::vector<unsigned char> LastRequest();

    void Handle(CServerSession& session, CMesDisp& mes) override;
    std::string Command(const std::string& word, const std::map<std::string, std::string>& args) override;
    void Stop() override;

private:
    struct Channel
    {
        std::unique_ptr<SDBConnect> Conn;
        std::unique_ptr<SDBOper> Oper;
        // A select arriving in fragments.
        int AskParts = 0;
        std::map<int, std::vector<unsigned char>> AskFrags;
        // The fragments 2..n of the last answer, for the client's pulls.
        std::map<int, CMesDisp> Answer;
        bool LostOnceDone = false;
        // The select's next row records, read ahead by the worker while the client works on
        // the last one, so that the receive thread answers a fetch at once (its acknowledgement
        // riding in the answer) and the worker wakes once for many rows. An empty record is
        // the end of the rows.
        std::deque<std::vector<unsigned char>> Rows;
        bool Reading = false;  // the worker reads ahead (a job queued or under way)
        bool Ended = false;    // the end of the rows, or a failed fetch, is reached
        bool Failed = false;   // ... a failed fetch, not yet told to the client
        bool Waiting = false;  // a fetch came while none was read: the reader answers it
        unsigned Epoch = 0;    // a new select or a cancel: what is read ahead is nobody's
        int CannedLeft = 0;    // the canned rows this channel's select still gives
    };
    struct Job
    {
        CServerSession* Session = nullptr;
        int Chan = 0;
        int Kind = 0;
        std::vector<unsigned char> Data;
    };
    // The worker's own job of reading a select's next rows ahead, and how many it reads.
    static constexpr int s_ReadAhead = -1;
    static constexpr size_t s_Ahead = 64;
    using Key = std::pair<CServerSession*, int>;

    void Run();
    void Execute(const Job& job);
    // Plays the fault set for the job's kind; false when the job ends there (silent, refused,
    // or the server stopped while it was late). Takes the database's settings.
    bool SurviveFault(const Job& job, Database& db);
    // Answers with the canned rows when they are set; false when they are not.
    bool AnswerCanned(const Job& job);
    void AnswerFromDatabase(const Job& job, const Database& db, SDBConnect& conn, SDBOper& oper);
    // A fetch: a row read ahead or read now; false when it could not be read.
    bool AnswerNextRow(const Job& job, SDBOper& oper);
    // Answers a fetch from the rows read ahead, or leaves it to the reader under way; false
    // when the worker is to answer it (the receive thread).
    bool AnswerAhead(CServerSession& s, int channel);
    // Reads the channel's next rows ahead, answering a fetch that waits for one (the worker).
    void ReadAhead(const Job& job, SDBOper* oper);
    void StopAhead(const Job& job);
    // Sends the answer: the first part now, the rest stored for the client's pulls.
    void Answer(CServerSession& s, int channel, int kind, bool ok, const std::vector<unsigned char>& payload);
    void SendStored(CServerSession& s, int channel, int part);
    void Enqueue(Job job);

    CDispServer& m_Server;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::deque<Job> m_Jobs;
    std::map<Key, Channel> m_Channels;
    Database m_Db;
    Fault m_Fault = faultNone;
    int m_FaultKind = 0;
    int m_FaultMs = 0;
    int m_FaultEvery = 0;
    std::map<int, int> m_Answered;
    std::map<std::pair<int, int>, int> m_Received;  // by kind and channel
    bool m_SelectOpen[2] = {false, false};
    int m_CannedBytes = -1;  // -1: no canned rows, the database answers
    int m_CannedRows = 0;
    bool m_CannedNumbered = false;
    std::vector<int> m_LastParts;
    std::vector<unsigned char> m_LastRequest;
    bool m_Stopping = false;
    std::thread m_Worker;
};
