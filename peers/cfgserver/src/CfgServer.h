#pragma once
// Stand-in for the configuration interface of the dispatch server: HTTP/1.1, plain or over
// TLS, commands in the path under "/cfg/", XML bodies.
//
// What it does:
//  - one request per connection: it reads the head and Content-Length bytes of body,
//    records the request (method, command, query, body, peer), answers and closes;
//  - the answer's head and body go out in one write ("HTTP/1.1 200 OK", then
//    "Content-Type: text/xml; charset=utf-8" and "Content-Length: N"), as the client reads
//    the head in one go;
//  - the documents live in memory under their names ("Config", "Struct", "Unit",
//    "UnitZevr", "ConfigSIP", "Connection", "ConfigDrv"); the Get commands serve them and
//    the Set commands change them: SetConfig, SetStruct, SetConfigSIP and SetConfigDrv
//    replace theirs, SetUnit applies the edit states of the units sent (1 delete, 2 change,
//    3 add; the states are not kept), DelConnection drops the client whose CodConn is Cod,
//    ImportUnits and ImportStruct fill an empty server (ImportStruct refuses a server that
//    has teams), AddTeam appends the team of its body (refused when a team of that name
//    exists), TestSIP answers with the next testing channel in its "NumCanal" header
//    (from 3 on; the call itself is the SIP test peer's, CfgSip.h);
//  - faults scripted per request or per command: an interim 102 answer before the final
//    one (a while later, or in the same write), HTTP/1.0, text/html, text/xml without its
//    parameter, a head longer than 2047 bytes, a head in two writes, status 500 (the request
//    not done), an empty
//    answer of length 0, closing without an answer, silence until the client gives up; a
//    request lost unread (closed, never done), and a request done late: held and then done
//    and answered (a client that gave up meanwhile misses the answer), or closed at once and
//    done a while later, so that a read-back in between still finds the old state, or held
//    until the test has it done; and another writer's change just before a reading;
//  - optionally it refuses peers outside the settings document's allowed addresses
//    (CfgIP) with 403, as the server does;
//  - a malformed request is answered 400, an unknown command 404, a refusal 409.

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

struct CCfgServerOptions
{
    // "loopback": ::1 and 127.0.0.1 on one port (so "localhost" reaches it whatever it
    // resolves to); else one address ("::" listens on every address, IPv4 mapped).
    std::string bindAddr = "loopback";
    int port = 0;                  // 0: chosen by the system
    std::string certFile;          // certificate chain and key (PEM): both set means HTTPS
    std::string keyFile;
    bool checkAllowed = false;     // refuse peers outside the CfgIP list
};

enum class CfgFault
{
    None,
    Interim,          // "HTTP/1.1 102 Processing" alone, the final answer 300 ms later
    InterimSameRead,  // the interim and the final answer in one write
    Http10,           // status line "HTTP/1.0 200 OK"
    TextHtml,         // Content-Type: text/html, an HTML body
    XmlNoParameter,   // Content-Type: text/xml
    OversizeHead,     // a head of more than 2047 bytes
    SplitHead,        // the head in two writes 200 ms apart
    Status500,        // "HTTP/1.1 500 Internal Server Error", the request not done
    EmptyAnswer,      // 200, Content-Length: 0, no body
    Close,            // the connection closed without an answer
    Silence,          // no answer; the connection stays open until the client closes it
    Drop,             // the connection closed without an answer and the request not done
    LateAnswer,       // the request held for the late delay, then done and answered
    LateApply,        // the connection closed without an answer; the request done after the delay
    Held,             // the connection closed without an answer; the request kept until ApplyHeld
};

// One request as it arrived.
struct CCfgRecord
{
    std::string method;
    std::string command;
    std::string query;  // without "?"; empty when there was none
    std::string body;
    std::string head;
    in6_addr peer{};
    std::string Summary() const;  // "METHOD command?query"
};

class CCfgServer
{
public:
    explicit CCfgServer(CCfgServerOptions options = {});
    ~CCfgServer();
    CCfgServer(const CCfgServer&) = delete;
    CCfgServer& operator=(const CCfgServer&) = delete;

    // Binds and starts listening; throws std::runtime_error.
    void Start();
    void Stop();
    int Port() const { return m_Port; }
    bool IsTls() const { return m_Tls != nullptr; }

    // Documents by name ("Config" for GetConfig and SetConfig, and so on).
    void SetDocument(const std::string& name, const std::string& xml);
    std::string Document(const std::string& name);
    // Loads <dir>/<name>.xml for every document name present there.
    void LoadDocuments(const std::string& dir);
    // The configuration of a software slot (GetConfigSlot / SetConfigSlot with the query
    // "net=&um=&slot="); a slot without one is served an empty "TabLinkVUV". CloneConfigSlot
    // copies one slot's to another.
    void SetSlotDocument(int net, int um, int slot, const std::string& xml);
    std::string SlotDocument(int net, int um, int slot);

    // Faults: PushFault applies to the next request (in order, one each); CommandFault to
    // every request of that command until cleared with CfgFault::None.
    void PushFault(CfgFault fault);
    void CommandFault(const std::string& command, CfgFault fault);
    // The next request of that command alone (queued, one each), before CommandFault's.
    void CommandFaultOnce(const std::string& command, CfgFault fault);
    // Does every request held under CfgFault::Held now, in the order they came.
    void ApplyHeld();
    // Another writer: `step` runs once, just before the next GET of the command is answered
    // (queued, one each), so that a test can change what the server holds between two
    // readings.
    void BeforeRead(const std::string& command, std::function<void(CCfgServer&)> step);
    // Another writer inside the client's window: `step` runs once, right after the next GET
    // of the command has its answer made and before that answer goes out (queued, one
    // each), so the client reads the document as it was and whatever it sends next meets
    // the change.
    void AfterRead(const std::string& command, std::function<void(CCfgServer&)> step);
    // A fault by its name on the program's command line ("drop", "late-apply", ...);
    // false for an unknown name.
    static bool FaultByName(const std::string& name, CfgFault& fault);
    // The number of interim answers before each final one under CfgFault::Interim.
    void SetInterims(int n) { m_Interims = n; }
    // How long LateAnswer and LateApply hold their request before doing it.
    void SetLateMs(int ms) { m_LateMs = ms; }
    // Extra header lines of every answer of a command ("NumCanal: 3").
    void CommandHeader(const std::string& command, const std::string& line);
    // Answers a command with a fixed status and body instead of handling it.
    void CommandAnswer(const std::string& command, int status, const std::string& body);

    // Test seam: every peer counts as this address in the allowed-address check.
    void SetPeerAs(const in6_addr& addr);

    std::vector<CCfgRecord> Records();
    void ClearRecords();
    // Waits until at least n requests were recorded (before they are answered); false on
    // time-out.
    bool WaitRecords(std::size_t n, int ms = 10000);
    // Connections whose handling has not ended (silences included).
    int OpenConnections();

    std::function<void(const std::string&)> m_LogSink;
    // Each request answered: its summary ("GET GetConfig"), the status and the length
    // of the document answered.
    std::function<void(const std::string& request, int status, std::size_t bytes)> m_ServedSink;

    // The allowed-address test of the server: an empty list allows everything, loopback is
    // always allowed, else the first entry whose Pref leading bits (IPv6 form) match.
    static bool IsAllowed(const std::string& configXml, const in6_addr& peer);

private:
    struct Connection;
    struct Answer
    {
        int status = 200;
        std::string contentType = "text/xml; charset=utf-8";
        std::string body;
        std::vector<std::string> extra;
    };

    void AcceptLoop();
    void Accept(int listen);
    // A listening socket on the address and port; -1 (errno kept) when it cannot bind.
    static int Listen(const std::string& addr, int port, int& bound);
    void Serve(Connection& c);
    // Whether the request's peer (or the address a test stands it in for) is one the
    // settings document allows, where the server checks it.
    bool PeerAllowed(const CCfgRecord& rec);
    // The answer to a request read whole, as its fault and the peer's leave it to be made.
    Answer AnswerFor(const CCfgRecord& rec, CfgFault fault, bool allowed);
    bool ReadRequest(Connection& c, CCfgRecord& rec);
    Answer Handle(const CCfgRecord& rec);
    Answer HandleSafely(const CCfgRecord& rec);
    void SendAnswer(Connection& c, const Answer& a, CfgFault fault);
    CfgFault TakeFault(const std::string& command);
    void Record(const CCfgRecord& rec);
    void Log(const std::string& line);

    // The next step queued for a GET of the command in `steps` (none: empty).
    std::function<void(CCfgServer&)> TakeStep(std::map<std::string, std::deque<std::function<void(CCfgServer&)>>>& steps,
                                              const CCfgRecord& rec);

    // Document operations (under m_DocLock).
    Answer SetUnits(const std::string& body);
    Answer ImportUnits(const std::string& body);
    Answer ImportStruct(const std::string& body);
    Answer AddTeam(const std::string& body);
    Answer DelConnection(const std::string& body);
    Answer SlotCommand(const CCfgRecord& rec);
    Answer TestSIP(const std::string& body);

    CCfgServerOptions m_Opt;
    SSL_CTX* m_Tls = nullptr;
    std::vector<int> m_Listen;
    int m_Port = 0;
    std::atomic<bool> m_Running{false};
    std::thread m_Acceptor;

    std::mutex m_ConnLock;
    std::list<std::unique_ptr<Connection>> m_Conns;

    std::mutex m_DocLock;
    std::map<std::string, std::string> m_Docs;

    std::mutex m_Lock;  // faults, records, seams
    std::condition_variable m_Cond;
    std::deque<CfgFault> m_Faults;
    std::map<std::string, CfgFault> m_CommandFaults;
    std::map<std::string, std::deque<CfgFault>> m_CommandOnce;
    std::map<std::string, std::vector<std::string>> m_CommandHeaders;
    std::map<std::string, std::pair<int, std::string>> m_CommandAnswers;
    std::vector<CCfgRecord> m_Records;
    std::vector<CCfgRecord> m_Held;
    std::map<std::string, std::deque<std::function<void(CCfgServer&)>>> m_BeforeRead;
    std::map<std::string, std::deque<std::function<void(CCfgServer&)>>> m_AfterRead;
    std::atomic<int> m_Interims{1};
    std::atomic<int> m_LateMs{1000};
    std::atomic<int> m_NextCanal{3};
    bool m_PeerAsSet = false;
    in6_addr m_PeerAs{};
};
