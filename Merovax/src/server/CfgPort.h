#pragma once
// The client of the dispatch server's configuration interface: HTTP/1.1, plain or over
// TLS, commands in the path under "/cfg/", XML bodies.
//
// One object per operation; every request opens its own connection, sends its head (and
// body), lets a reader on the application's pool read the answer while the calling thread
// waits (10 s per wait cycle; an interim answer "102" begins another cycle, and the whole
// request, interim answers included, is bounded), and closes the connection. A body shorter
// than its Content-Length is a failure. A request gives false on every failure and never
// raises; the cause goes to the error log and is kept for the caller to name to the user.
// Every request, body and answer head is logged with the values of password and key
// attributes masked.
//
// With a runner (the program's window), a request made on the window thread runs on a
// worker while the runner keeps the window alive and offers a Cancel.

#include "http/HttpConnection.h"
#include "http/HttpReader.h"

#include "base/ErrorXML.h"
#include "base/PoolProc.h"

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class CErrLog;
class CSaveQuestions;
class CServerDocs;

// Runs a request's work off the window thread while the window stays responsive; `cancel`
// (called on the window thread) makes the work end early; `done` (any thread) tells how much
// of the answer's body has come, from 0 to 1, or a negative value while that is not known.
// Returns when the work has ended. `text` is the string-table id of what the wait window says
// (0: waiting for the server's answer).
class CCfgRunner
{
public:
    virtual ~CCfgRunner() = default;
    virtual void Run(const std::function<void()>& work, const std::function<void()>& cancel,
                     const std::function<double()>& done, int text = 0) = 0;
};

// Why the last request failed, as the user is told.
enum class CfgCause
{
    None,
    Cancelled,     // the user cancelled it
    NoServer,      // the host cannot be resolved or refuses the connection
    TlsUntrusted,  // a self-signed certificate or one of an unknown authority
    TlsHostName,   // a certificate for another host name
    TlsExpired,    // a certificate out of its validity period
    TlsOther,      // any other failure of the secure connection
    NoAnswer,      // no answer within the wait or the whole request's bound (a secure
                   // connection whose handshake the server never finished included)
    Closed,        // the connection broke before the answer
    ShortBody,     // fewer body bytes than Content-Length announced
    BadAnswer,     // no usable head, not XML
    Refused,       // a final answer with another status than 200: the server said no
};

// Where the interface is and what a request uses: the application's fields (host, port,
// TLS, TLS context), its pool and its error log.
struct CCfgTarget
{
    std::string host = "localhost";
    std::string port = "40080";
    bool useSSL = false;
    SSL_CTX* ctx = nullptr;
    BasePoolThread* pool = nullptr;
    CErrLog* log = nullptr;
    int waitMs = 10000;   // one wait cycle
    int totalMs = 60000;  // the whole request, every interim answer included
    CCfgRunner* runner = nullptr;
    // Where every document read is kept (none: nowhere).
    CServerDocs* docs = nullptr;
    // Who answers a save's questions (the page layer's boxes). None: a save that meets a
    // question sends nothing.
    CSaveQuestions* questions = nullptr;
};

class CCfgPort
{
public:
    // The first read takes at most this much, and a head must fit into it.
    static constexpr std::size_t s_MaxHead = 2047;
    // The largest body accepted (a structure of many thousands of lifts fits easily).
    static constexpr long long s_MaxBody = 256LL * 1024 * 1024;

    explicit CCfgPort(const CCfgTarget& target);
    ~CCfgPort();
    CCfgPort(const CCfgPort&) = delete;
    CCfgPort& operator=(const CCfgPort&) = delete;

    // True when a final answer with XML content arrived; `body` then holds it. `body` is
    // emptied once the head has gone out; after a final answer that is not XML it holds
    // that answer although the result is false. query may be null.
    bool SendRequestGET(const char* command, std::string& body, const char* query = nullptr);
    // True when a final answer arrived, whatever its content type.
    bool SendRequestPOST(const char* command, const std::string& body, const char* query = nullptr);

    // Ends a running request early (any thread); the request gives false with the cause
    // Cancelled. Later requests of the object run again.
    void Cancel();

    // The channel number of the last answer that carried one; -1 when none.
    int m_NumCanal = -1;

    // Why the last request failed (None after a success).
    CfgCause Cause() const { return m_Cause; }
    // The status of the last final answer (200, or the status of a refusal); 0 when none came.
    int Status() const { return m_Status; }
    // The last request went out whole and no answer came back: the server may have done it.
    bool AnswerLost() const { return m_AnswerLost; }
    // When the last request had gone out whole.
    std::chrono::steady_clock::time_point SentAt() const { return m_SentAt; }
    // The user's text of a cause (string-table id; 0 for None).
    static int CauseText(CfgCause cause);
    // The cause of a refused certificate from the certificate check's result.
    static CfgCause TlsCause(long verifyResult);

    // The text with the values of the attributes PassWD, PassWDMail, PassWDSIP,
    // PassWDOPCKey, PassWd, Passwd, Hash, Key and KeyNet replaced by "***".
    static std::string MaskSecrets(const std::string& text);
    // The request head of the four templates.
    static std::string Head(const char* method, const char* command, const char* query, const std::string& host,
                            std::size_t length);

private:
    // A POST sends *post; a GET fills *get.
    bool Request(const char* command, const char* query, const std::string* post, std::string* get);
    bool RequestHere(const char* command, const char* query, const std::string* post, std::string* get);
    CfgCause CauseOf(const ErrorXML& e) const;
    void Open();
    void Send(const char* data, std::size_t length);
    bool Wait(int ms);
    void Close();
    void Receive();
    void ParseHead(const std::string& head, long long& length);
    void Log(const std::string& utf8);
    static bool ReceiveAnsw(void* object);

    CCfgTarget m_Target;
    std::unique_ptr<CHttpConnection> m_Conn;
    std::unique_ptr<CHttpReader> m_Reader;
    bool m_Interim = false;
    bool m_Final = false;
    int m_Status = 0;
    bool m_Xml = false;
    std::string m_Answer;
    std::mutex m_Lock;
    std::condition_variable m_Cond;
    bool m_Ready = false;
    std::optional<ErrorXML> m_ReadError;
    bool m_Cancelled = false;  // under m_Lock
    bool m_Sent = false;       // the request went out whole
    std::chrono::steady_clock::time_point m_SentAt{};
    long m_TlsVerify = 0;      // of the last failed handshake
    bool m_TlsTimedOut = false;  // the last handshake ran out of time
    CfgCause m_Cause = CfgCause::None;
    bool m_AnswerLost = false;
    // The body of the answer being read: bytes so far and bytes announced (-1: no body yet).
    std::atomic<long long> m_BodyGot{0};
    std::atomic<long long> m_BodyWanted{-1};
    Thread m_Thread;
};
