/*
 * Runs a small HTTPS server on one background thread. Start loads the certificate and key, opens
 * the loopback listeners and launches Loop, which polls them and hands one accepted connection at
 * a time to Serve. Serve does the TLS handshake, reads a request head, answers by the current mode
 * and reports the outcome through m_Served. The mode, pacing and running flags are atomics, so
 * other threads may change them meanwhile; the listener list and TLS context are plain members,
 * which Stop releases after joining the thread.
 */
#include "FwWeb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Returns a listening socket, or -1 with nothing left open. Port 0 lets the kernel choose, so
// getsockname reads the real port back into bound; the result of bind is checked after that,
// together with listen.
int ListenOn(int family, const char* addr, int port, int& bound)
{
    const int fd = ::socket(family, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    // V6ONLY keeps this socket off IPv4, so a second socket can take the same port number there.
    if (family == AF_INET6) {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET6, addr, &sa.sin6_addr);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        bound = ntohs(sa.sin6_port);
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, addr, &sa.sin_addr);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        bound = ntohs(sa.sin_port);
    }
    if (rc != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// SSL_write takes an int and may accept less than asked, so this advances until n reaches zero.
// False means the connection failed, possibly after part of the data went out.
bool WriteAll(SSL* ssl, const char* p, size_t n)
{
    while (n > 0) {
        const int w = SSL_write(ssl, p, static_cast<int>(n));
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

CFwWeb::CFwWeb(const std::string& certFile, const std::string& keyFile, const std::string& archive)
    : m_Cert(certFile), m_Key(keyFile), m_Archive(archive)
{
}

CFwWeb::~CFwWeb() { Stop(); }

void CFwWeb::Start()
{
    m_Ctx = SSL_CTX_new(TLS_server_method());
    if (m_Ctx == nullptr || SSL_CTX_use_certificate_chain_file(m_Ctx, m_Cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_Ctx, m_Key.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("firmware web server: certificate " + m_Cert);
    // The IPv6 listener picks the port and must succeed. IPv4 then asks for that same number; if
    // it is taken, the server runs on IPv6 alone.
    int port = 0;
    const int v6 = ListenOn(AF_INET6, "::1", 0, port);
    if (v6 < 0)
        throw std::runtime_error("firmware web server: listen");
    m_Listen.push_back(v6);
    int same = 0;
    const int v4 = ListenOn(AF_INET, "127.0.0.1", port, same);
    if (v4 >= 0)
        m_Listen.push_back(v4);
    m_Port = port;
    // Set before the thread exists, since Loop would otherwise see false and return at once.
    m_Running = true;
    m_Thread = std::thread([this] {
        // A client that has gone (a download cut short) turns the next TLS write into SIGPIPE:
        // held back on this thread, it never reaches the process the stand-in runs in.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        Loop();
    });
}

void CFwWeb::Stop()
{
    // The order matters: the thread polls the listeners and uses the context, so both are released
    // after the join. A second call finds nothing left to do, which lets the destructor follow an
    // explicit Stop.
    m_Running = false;
    if (m_Thread.joinable())
        m_Thread.join();
    for (int fd : m_Listen)
        ::close(fd);
    m_Listen.clear();
    if (m_Ctx != nullptr)
        SSL_CTX_free(m_Ctx);
    m_Ctx = nullptr;
}

void CFwWeb::Loop()
{
    while (m_Running) {
        std::vector<pollfd> fds;
        for (int fd : m_Listen)
            fds.push_back({fd, POLLIN, 0});
        // The 50 ms timeout lets an idle loop notice that m_Running was cleared.
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        for (const pollfd& p : fds)
            if (p.revents & POLLIN) {
                const int c = ::accept(p.fd, nullptr, nullptr);
                if (c >= 0) {
                    // One client at a time is all the loader ever is.
                    Serve(c);
                    ::close(c);
                }
            }
    }
}

void CFwWeb::Serve(int fd)
{
    // A silent client would otherwise hold up the only serving thread; the timeout covers
    // handshake reads too.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(m_Ctx);
    SSL_set_fd(ssl, fd);
    // A failed handshake, such as a client rejecting the certificate, is neither counted nor
    // reported.
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        const int r = SSL_read(ssl, buf, sizeof buf);
        if (r <= 0)
            break;
        head.append(buf, static_cast<size_t>(r));
    }
    ++m_Requests;
    std::ifstream f(m_Archive, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Read once, so a mode change mid-request takes effect from the next one.
    const Mode mode = m_Mode;
    // Matches at position 0 only; the trailing space makes a longer path or a query string a 404.
    const bool found = head.rfind(std::string("GET ") + s_Path + " ", 0) == 0;
    std::string request = head.substr(0, std::min(head.find("\r\n"), head.find(" HTTP/")));
    int status = 200;
    std::size_t sent = 0;
    if (!found || mode == Mode::NotFound) {
        status = 404;
        const std::string page = "<html><body>Not found</body></html>";
        const std::string all = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(page.size()) + "\r\n\r\n" + page;
        WriteAll(ssl, all.data(), all.size());
    } else if (mode == Mode::NoLength) {
        const std::string h = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nTransfer-Encoding: chunked\r\n\r\n";
        WriteAll(ssl, h.data(), h.size());
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", body.size());
        const std::string chunk = size + body + "\r\n0\r\n\r\n";
        if (WriteAll(ssl, chunk.data(), chunk.size()))
            sent = body.size();
    } else {
        const std::string h = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n";
        WriteAll(ssl, h.data(), h.size());
        // Interrupt still announces the full length: of 1001 bytes it sends 500.
        const size_t end = mode == Mode::Interrupt ? body.size() / 2 : body.size();
        // A block of zero would never advance, so non-positive values fall back to 16384; 40000
        // bytes then go as 16384, 16384 and 7232.
        const size_t block = static_cast<size_t>(m_Block.load() > 0 ? m_Block.load() : 16384);
        for (size_t at = 0; at < end && m_Running;) {
            const size_t n = std::min(block, end - at);
            if (!WriteAll(ssl, body.data() + at, n))
                break;
            at += n;
            sent = at;
            if (m_PauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_PauseMs.load()));
        }
    }
    // Without the TLS closing alert, the client sees a cut connection.
    if (mode != Mode::Interrupt)
        SSL_shutdown(ssl);
    SSL_free(ssl);
    if (m_Served)
        m_Served(request, status, sent);
}
