// One file fetched over HTTP or HTTPS with one GET and stored on disk through the one file
// writer: it takes the target's place only when complete, so an interrupted download never
// replaces a complete file (and leaves no part behind). The answer must be
// 200 with a Content-Length; exactly that many body bytes are written. Over HTTPS the
// server's certificate must verify against the trusted certificates and name the host.
// Progress, completion and every failure are reported through callbacks, on the calling
// thread.
#pragma once

#include "file/AtomicFile.h"
#include "http/HttpConnection.h"
#include "http/HttpTls.h"

#include <functional>
#include <mutex>
#include <string>

class FileDownloader
{
public:
    // Why the last download failed, for the text the operator is shown.
    enum class Failure
    {
        None,
        Connect,      // no name, no route, refused; a secure connection the server broke off
        Timeout,      // the server took the connection but did not answer it in time
        Certificate,  // the server's certificate did not verify (or names another host)
        Status,       // not 200
        NoLength,     // no Content-Length
        Interrupted,  // the connection ended or stalled before the whole body arrived
        Write,        // the file could not be written
        Other,
    };

    // Throws std::runtime_error("Failed to create SSL context") when TLS cannot be set up.
    FileDownloader();
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    bool Download(const std::string& url, const std::string& file);
    // Ends a running download from another thread, and every later one of this downloader
    // at once: a cancel that comes before the connection is made is not lost. A cancelled
    // download fails as interrupted with "Download cancelled", whatever the wait it ended.
    void Cancel();

    void ReportComplete();
    void ReportError(const std::string& text);
    void ReportProgress(unsigned long received, unsigned long total);

    // The parts of an address: "https" gives TLS and port 443 unless one is given; a host in
    // square brackets is an IPv6 address (kept with its brackets).
    void ParseURL(const std::string& url);
    std::string GenerateRequest() const;

    bool https = false;
    std::string host;
    std::string path;
    std::string port;
    Failure failure = Failure::None;

    std::function<void()> onComplete;
    std::function<void(const std::string&)> onError;
    std::function<void(unsigned long received, unsigned long total)> onProgress;

    int m_WaitMs = 5000;     // every wait for data
    int m_ConnectMs = 3000;  // the connection and the handshake

private:
    bool Fetch(CAtomicFile& out);
    bool Fail(Failure kind, const std::string& text);

    CHttpTlsContext sslContext;
    std::mutex m_Lock;
    CHttpConnection* m_Active = nullptr;
    bool m_Cancelled = false;  // guarded by m_Lock
};
