#pragma once
// One TCP connection to an HTTP(S) server, plain or over TLS.
//
// Open resolves the host (any address family), connects to the first address that accepts
// and, with a TLS context, runs the handshake with the server's name checked: a DNS name
// against the certificate's names (and sent as the server name), an address literal against
// its address entries. Every failure throws ErrorXML with the system's text of the failing
// call and a code, so that callers log it as the system does:
//   "getaddrinfo()" (the resolver's result), "paList == 0" (0), "connect()" (errno of the
//   last address tried), "SSL_new" (0), "SSL_connect" (0: a failed handshake or a
//   certificate that does not verify), "SSL_write" (0) / "send()" (errno),
//   "SSL_read" / "recv" (errno), "Not Answer" (0: nothing arrived in time).
//
// Cancel may be called from any thread: it shuts the socket down so that a Receive blocked
// on another thread returns; the descriptor stays valid until Close. A cancelled connection
// stays cancelled: use one object per request.

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

class CHttpConnection
{
public:
    CHttpConnection() = default;
    ~CHttpConnection() { Close(); }
    CHttpConnection(const CHttpConnection&) = delete;
    CHttpConnection& operator=(const CHttpConnection&) = delete;

    // tls null: a plain connection. timeoutMs bounds each connect, the handshake and every
    // wait of a later Send for the server to take bytes (a negative value: no bound).
    void Open(const std::string& host, const std::string& port, SSL_CTX* tls, int timeoutMs);
    // Takes over a socket that is already connected (plain; the tests read through
    // socket pairs with it).
    void Adopt(int socket);
    // Writes the whole block (a closed peer never raises SIGPIPE).
    void Send(const char* data, std::size_t length);
    // Reads at most `length` bytes; 0 when the server closed the connection. Waits at most
    // timeoutMs (negative: for ever); then throws "Not Answer".
    std::size_t Receive(char* buffer, std::size_t length, int timeoutMs);
    void Cancel();
    // Shuts TLS and the socket down and frees both; safe to call again.
    void Close();

    bool IsOpen() const { return m_Socket >= 0; }
    bool IsTls() const { return m_Ssl != nullptr; }
    bool IsCancelled() const { return m_Cancelled; }
    // The reason of the last failed handshake (certificate check or protocol), for logs.
    const std::string& TlsFailure() const { return m_TlsFailure; }
    // The certificate check's result of the last failed handshake (X509_V_OK when the
    // certificate was not what failed), so that callers can name the cause to the user.
    long TlsVerifyResult() const { return m_TlsVerify; }
    // The last handshake failed because the server sent nothing more within the time: it
    // did not answer, which is not a refusal of the secure connection.
    bool TlsTimedOut() const { return m_TlsTimedOut; }

    // The text of a failed read: "SSL_read" over TLS, else "recv".
    const char* ReadText() const { return m_Ssl ? "SSL_read" : "recv"; }

    // True when the text is an IPv4 or IPv6 address literal.
    static bool IsAddressLiteral(const std::string& host);

private:
    void Handshake(const std::string& host, SSL_CTX* tls, int timeoutMs);

    std::mutex m_Lock;  // guards the descriptor against Cancel from another thread
    int m_Socket = -1;
    SSL* m_Ssl = nullptr;
    std::atomic<bool> m_Cancelled{false};
    std::string m_TlsFailure;
    long m_TlsVerify = 0;
    bool m_TlsTimedOut = false;
};
