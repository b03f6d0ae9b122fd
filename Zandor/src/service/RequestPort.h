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
    std::mutex m_Lock;
    CHttpConnection* m_Active = nullptr;
    std::atomic<bool> m_Busy{false};
};
