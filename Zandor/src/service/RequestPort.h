// The client that carries one document to the service department: a POST over TCP, or
// over TLS for an https address, on a connection of its own, the answer's status judged.
//
// Built on the shared HTTP(S) library: connect and handshake are bounded in time, the
// server's certificate chain and name are checked against the trusted certificates of the
// console's TLS context, and the head of the answer is read whole however the server
// splits it into writes. Only status 200 counts as success.
//
// One request at a time, from a worker thread. Break (window thread) ends the exchange in
// progress; the worker's SendRequest then returns false. Nothing here shows a box: the
// caller gets the operator's text of a failure and shows it on the window thread.
#pragma once

#include "text/DBString.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
class CHttpConnection;
class ErrorXML;

class CRequestPort
{
public:
    // The parts of an address; false (with the log text of the failure) when it cannot be
    // used: a scheme other than http and https, or a part too long.
    struct Address
    {
        bool tls = false;
        std::string host;  // without brackets
        std::string port;  // 80 or 443 when the address names none
        std::string path;  // "/" when the address names none
    };
    static bool SplitAddress(const std::string& url, Address& out, std::string& failure);

    // The request as it goes on the wire: the head the service department has always
    // been sent (the host alone, without a port; keep-alive), then the body.
    static std::string Request(const Address& address, const std::string& body);

    // The status judgement of an answer: the first line must begin with "http" (letter
    // case aside), and its second blank-separated piece must be exactly "200".
    static bool IsAccepted(const std::string& answer);

    // What an error of the exchange is to the operator: the TLS handshake refused, the TLS
    // write failed, no answer in time, a host that cannot be resolved, an answer that is no
    // 200 (a connection closed before it, or a head that never ended), or the error's own text.
    enum typFault
    {
        faultTlsConnect,
        faultTlsWrite,
        faultNoAnswer,
        faultAddress,
        faultNot200,
        faultOther,
    };
    static typFault FaultOf(const std::string& error, int code);

    // What the port writes: lines to the console's error log; TLS failures to the TLS
    // error log.
    std::function<void(const DBString& text)> m_Log;
    std::function<void(const DBString& text)> m_LogSSL;

    // The limit of the wait for the answer, and of connect and handshake each.
    int m_AnswerMs = 30000;

    // Posts the body (UTF-8 XML) to the address with the TLS context (null: https is
    // refused). True only for status 200. On failure `failure` holds the operator's text
    // (empty after Break).
    bool SendRequest(const std::string& url, SSL_CTX* tls, const std::string& body, DBString& failure);
    // Ends the exchange in progress, from any thread; nothing when none runs.
    void Break();
    bool IsBusy() const { return m_Busy; }

private:
    // Opens, sends and reads the head of the final answer (interim answers skipped); throws
    // the connection's ErrorXML.
    std::string Exchange(CHttpConnection& conn, const Address& a, SSL_CTX* tls, const std::string& wire);
    // The operator's text of an exchange that failed, and its log lines.
    void Failed(const ErrorXML& e, const std::string& url, CHttpConnection& conn, DBString& failure);
    void Log(const DBString& text);

    std::mutex m_Lock;
    CHttpConnection* m_Active = nullptr;
    std::atomic<bool> m_Busy{false};
};
