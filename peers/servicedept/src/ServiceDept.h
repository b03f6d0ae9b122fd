#pragma once
// Stand-in for the service department's web service, which receives the console's service
// requests and structure transfers: HTTP/1.1, plain or over TLS, on the loopback addresses
// (::1 and 127.0.0.1 on one port, so "localhost" reaches it whatever it resolves to).
//
// Each connection carries one request: the head up to its blank line and Content-Length
// bytes of body are read and recorded, then the answer of the current scenario goes out
// and the connection closes. Scenarios:
//   Ok          "HTTP/1.1 200 OK" with Content-Length 0
//   OkBare      "HTTP/1.1 200" (no reason phrase)
//   OkLower     "http/1.1 200 OK"
//   Created     "HTTP/1.1 201 Created"
//   TwoBlanks   "HTTP/1.1  200 OK" (two blanks before the status)
//   Refused     "HTTP/1.1 400 Bad Request"
//   Empty       the connection closed without an answer
//   Silence     no answer; the connection stays open until the client closes it
//   Split       "HTTP/1.1 200 OK" whose status line is split across two writes 200 ms apart

#include <atomic>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;

enum class SdScenario
{
    Ok,
    OkBare,
    OkLower,
    Created,
    TwoBlanks,
    Refused,
    Empty,
    Silence,
    Split,
};

struct CServiceDeptOptions
{
    int port = 0;          // 0: chosen by the system
    std::string certFile;  // certificate chain and key (PEM): both set means HTTPS
    std::string keyFile;
    std::string saveDir;   // when set, each request's body goes to <saveDir>/request-<n>.xml
};

// One request as it arrived.
struct CServiceRecord
{
    std::string method;
    std::string target;
    std::string head;  // the request line and fields, up to the blank line
    std::string body;
    // The value of a field of the head (name compared without case); empty when absent.
    std::string Field(const std::string& name) const;
};

class CServiceDept
{
public:
    explicit CServiceDept(CServiceDeptOptions options = {});
    ~CServiceDept();
    CServiceDept(const CServiceDept&) = delete;
    CServiceDept& operator=(const CServiceDept&) = delete;

    // Binds and starts listening; throws std::runtime_error.
    void Start();
    void Stop();
    int Port() const { return m_Port; }

    // The scenario of every following request.
    void SetScenario(SdScenario s) { m_Scenario = s; }
    static bool ParseScenario(const std::string& name, SdScenario& out);

    std::vector<CServiceRecord> Records();
    // Waits until at least n requests were recorded; false on time-out.
    bool WaitRecords(std::size_t n, int ms = 10000);
    // TLS handshakes the client broke off (it did not trust the certificate).
    int RefusedHandshakes() const { return m_Refused; }
    // Connections still being served (silences included).
    int OpenConnections();

private:
    struct Connection;
    void AcceptLoop();
    void Serve(Connection& c);

    CServiceDeptOptions m_Opt;
    SSL_CTX* m_Tls = nullptr;
    std::vector<int> m_Listen;
    int m_Port = 0;
    std::atomic<bool> m_Running{false};
    std::atomic<SdScenario> m_Scenario{SdScenario::Ok};
    std::atomic<int> m_Refused{0};
    std::thread m_Acceptor;

    std::mutex m_Lock;
    std::condition_variable m_Cond;
    std::list<std::unique_ptr<Connection>> m_Conns;
    std::vector<CServiceRecord> m_Records;
};
