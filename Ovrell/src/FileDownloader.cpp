#include "FileDownloader.h"

#include "base/ErrorXML.h"
#include "http/HttpClient.h"
#include "http/HttpReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

std::string ConnectText(int code)
{
    switch (code) {
    case ENETUNREACH: return "Network unavailable";
    case ETIMEDOUT: return "Connection timeout";
    case ECONNREFUSED: return "Server refused connection";
    case EHOSTUNREACH: return "Host is not available";
    default: return "Cannot resolve host";
    }
}

// A parsed Content-Length: the number, or -1 when it holds none or overflows.
long long ParseLength(const std::string& v)
{
    size_t i = v.find_first_not_of(' ');
    if (i == std::string::npos || v[i] < '0' || v[i] > '9')
        return -1;
    unsigned long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + static_cast<unsigned>(v[i] - '0');
        if (n > (1ull << 62))
            return -1;
    }
    return static_cast<long long>(n);
}

}  // namespace

FileDownloader::FileDownloader()
{
    if (!sslContext.Create())
        throw std::runtime_error("Failed to create SSL context");
}

FileDownloader::~FileDownloader() = default;

void FileDownloader::ReportComplete()
{
    if (onComplete)
        onComplete();
}

void FileDownloader::ReportError(const std::string& text)
{
    if (onError)
        onError(text);
}

void FileDownloader::ReportProgress(unsigned long received, unsigned long total)
{
    if (onProgress)
        onProgress(received, total);
}

bool FileDownloader::Fail(Failure kind, const std::string& text)
{
    {
        std::lock_guard lk(m_Lock);
        if (m_Cancelled) {
            failure = Failure::Interrupted;
            ReportError("Download cancelled");
            return false;
        }
    }
    failure = kind;
    ReportError(text);
    return false;
}

void FileDownloader::ParseURL(const std::string& url)
{
    https = false;
    host.clear();
    path.clear();
    port.clear();
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return;
    https = url.compare(0, scheme, "https") == 0;
    const std::string rest = url.substr(scheme + 3);
    const size_t slash = rest.find('/');
    host = slash == std::string::npos ? rest : rest.substr(0, slash);
    path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (!host.empty() && host[0] == '[') {
        const size_t close = host.find(']');
        if (close != std::string::npos) {
            if (close + 1 < host.size() && host[close + 1] == ':')
                port = host.substr(close + 2);
            host = host.substr(0, close + 1);
        }
    } else if (const size_t colon = host.find(':'); colon != std::string::npos) {
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
    }
    if (port.empty())
        port = https ? "443" : "80";
}

std::string FileDownloader::GenerateRequest() const
{
    return "GET " + path + " HTTP/1.1\r\nHost: " + host +
           "\r\nConnection: keep-alive\r\nCache-Control: no-cache\r\n\r\n";
}

void FileDownloader::Cancel()
{
    std::lock_guard lk(m_Lock);
    m_Cancelled = true;
    if (m_Active != nullptr)
        m_Active->Cancel();
}

bool FileDownloader::Download(const std::string& url, const std::string& file)
{
    failure = Failure::None;
    try {
        CAtomicFile out(file, CAtomicFile::modePrivate);
        ParseURL(url);
        if (!Fetch(out))
            return false;
        if (!out.Commit())
            return Fail(Failure::Write, "Cannot write output file" + file + " - " + FileErrorReason(out.Error(), true));
        ReportComplete();
        return true;
    } catch (const std::exception& e) {
        return Fail(Failure::Other, std::string("Download failed: ") + e.what());
    } catch (...) {
        return Fail(Failure::Other, "Unknown error during download");
    }
}

bool FileDownloader::Fetch(CAtomicFile& out)
{
    const std::string& part = out.Path();
    CHttpConnection conn;
    bool cancelled = false;
    {
        std::lock_guard lk(m_Lock);
        m_Active = &conn;
        cancelled = m_Cancelled;
    }
    struct Unregister
    {
        FileDownloader* self;
        ~Unregister()
        {
            std::lock_guard lk(self->m_Lock);
            self->m_Active = nullptr;
        }
    } unregister{this};
    if (cancelled)
        return Fail(Failure::Interrupted, "Download cancelled");

    std::string bare = host;
    if (bare.size() > 1 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    try {
        conn.Open(bare, port, https ? sslContext.Get() : nullptr, m_ConnectMs);
    } catch (ErrorXML& e) {
        const std::string what = e.m_Text.ToStr();
        if (what == "SSL_connect") {
            // Only a certificate the check refused is a certificate failure; a server that
            // stays silent or breaks the handshake off is a server not answering.
            const std::string text = "SSL connect failed:" + conn.TlsFailure().substr(0, 255);
            if (conn.TlsVerifyResult() != X509_V_OK)
                return Fail(Failure::Certificate, text);
            return Fail(conn.TlsTimedOut() ? Failure::Timeout : Failure::Connect, text);
        }
        if (what == "getaddrinfo()" || what == "paList == 0")
            return Fail(Failure::Connect, "Ошибка в getaddrinfo");
        if (what == "connect()")
            return Fail(e.m_Code == ETIMEDOUT ? Failure::Timeout : Failure::Connect, ConnectText(e.m_Code));
        if (what == "SSL_new")
            return Fail(Failure::Other, "Failed to create SSL object");
        return Fail(Failure::Connect, "Cannot resolve host");
    }
    const std::string request = GenerateRequest();
    try {
        conn.Send(request.data(), request.size());
    } catch (ErrorXML&) {
        return Fail(Failure::Connect, https ? "SSL_write failed" : "SendRequest failed");
    }

    CHttpReader reader(conn, m_WaitMs);
    std::string headText;
    try {
        headText = reader.ReadHead(16384);
    } catch (ErrorXML& e) {
        if (e.m_Text.ToStr() == "Not Answer") {
            ReportError("WaitForData::timeout end");
            return Fail(Failure::Interrupted, "Timeout waiting for header data");
        }
        return Fail(Failure::Interrupted, "Connection closed or error while receiving header");
    }
    // The status and the length are read from the head alone: a body that happens to
    // contain such text decides nothing.
    CHttpHead head;
    if (!head.Parse(headText) || head.status != 200)
        return Fail(Failure::Status, "HTTP error, status is not 200 OK");
    if (headText.find("Bad format HTTP GET: Unacceptable") != std::string::npos)
        return Fail(Failure::Status, "Received only header");
    const std::string* lengthField = head.Field("Content-Length");
    if (lengthField == nullptr || lengthField->empty())
        return Fail(Failure::NoLength, "Content-Length is empty");
    const long long total = ParseLength(*lengthField);
    if (total < 0)
        return Fail(Failure::NoLength, "Cannot determine file size");

    if (!out.Open())
        return Fail(Failure::Write, "Cannot open output file" + part + " - " + FileErrorReason(out.Error(), true));
    unsigned long long received = 0;
    const unsigned long long want = static_cast<unsigned long long>(total);
    while (received < want) {
        std::string block;
        try {
            block = reader.ReadBody(static_cast<std::size_t>(std::min<unsigned long long>(4096, want - received)));
        } catch (ErrorXML& e) {
            if (e.m_Text.ToStr() == "Not Answer") {
                ReportError("WaitForData::timeout end");
                return Fail(Failure::Interrupted, "Timeout waiting for file data:" + part);
            }
            return Fail(Failure::Interrupted, "Connection closed prematurely");
        }
        if (block.empty())
            return Fail(Failure::Interrupted, "Connection closed prematurely");
        if (!out.Write(block))
            return Fail(Failure::Write, "Cannot write output file" + part + " - " + FileErrorReason(out.Error(), true));
        received += block.size();
        ReportProgress(static_cast<unsigned long>(received), static_cast<unsigned long>(want));
    }
    return true;
}
