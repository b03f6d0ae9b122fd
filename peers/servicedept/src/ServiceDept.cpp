/*
 * Runs a small HTTP/1.1 server that records each request it reads in full and answers with a
 * canned status line. Start opens two loopback listeners on one port and a thread running
 * AcceptLoop, which gives every accepted socket its own Connection and thread in Serve. m_Lock
 * guards the connection list and the records, while m_Running is the flag the waiting loops poll
 * about every 100 ms. Stop must therefore clear the flag first, join the acceptor, and only then
 * destroy the connections, whose destructors join their threads.
 */
#include <pthread.h>
#include <signal.h>
#include "ServiceDept.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

// One accepted socket together with the thread serving it. The list in m_Conns owns it, and the
// thread works through a raw pointer, so it must not be destroyed before that thread has ended.
struct CServiceDept::Connection
{
    int fd = -1;
    SSL* ssl = nullptr;
    std::thread thread;
    std::atomic<bool> done{false};

    // The join comes first because the thread still uses ssl and fd; freeing either earlier would
    // pull them away under a running Serve.
    ~Connection()
    {
        if (thread.joinable())
            thread.join();
        if (ssl != nullptr)
            SSL_free(ssl);
        if (fd >= 0)
            ::close(fd);
    }

    // At most n bytes; 0 when the peer closed or the stand-in stops.
    int Read(char* buf, int n, const std::atomic<bool>& running)
    {
        for (;;)
        {
            // Bytes OpenSSL has already decrypted no longer show up in poll on the socket, so
            // waiting there with data pending could stall although the rest of a record is at
            // hand.
            if (ssl == nullptr || SSL_pending(ssl) == 0)
            {
                pollfd p{fd, POLLIN, 0};
                // The 100 ms limit bounds how long a silent client can hide a cleared running flag
                // from this thread.
                int r = ::poll(&p, 1, 100);
                if (!running)
                    return 0;
                if (r <= 0)
                    continue;
            }
            int got = ssl != nullptr ? SSL_read(ssl, buf, n) : static_cast<int>(::recv(fd, buf, n, 0));
            if (got > 0)
                return got;
            // The socket was readable but held no complete application data, for instance only
            // part of a TLS record, so this is not the end of the connection.
            if (ssl != nullptr && SSL_get_error(ssl, got) == SSL_ERROR_WANT_READ)
                continue;
            ERR_clear_error();
            return 0;
        }
    }

    void Write(const std::string& s)
    {
        if (s.empty())
            return;
        // MSG_NOSIGNAL covers the plain socket only; SSL_write takes no such flag and relies on
        // SIGPIPE being blocked in the calling thread.
        if (ssl != nullptr)
            SSL_write(ssl, s.data(), static_cast<int>(s.size()));
        else
            ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    }
};

namespace {

// Returns a listening socket on the loopback address of the family, or -1 with nothing left open.
// bound is set only on success.
int ListenOn(int family, int port, int& bound)
{
    int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    if (family == AF_INET6)
    {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = in6addr_loopback;
        sa.sin6_port = htons(static_cast<uint16_t>(port));
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    else
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(static_cast<uint16_t>(port));
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    if (rc != 0 || ::listen(fd, 16) != 0)
    {
        ::close(fd);
        return -1;
    }
    // Asking the socket for its address gives the real number when port was 0 and the system
    // picked one.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    bound = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    return fd;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The search starts after the first line break, so the request line can never match. The colon is
// part of the compared text: "Content-Length" finds "content-length: 12" and gives "12", but does
// not match a longer field name. The first matching field wins.
std::string CServiceRecord::Field(const std::string& name) const
{
    const std::string want = Lower(name) + ":";
    std::size_t pos = head.find("\r\n");
    while (pos != std::string::npos)
    {
        const std::size_t begin = pos + 2;
        pos = head.find("\r\n", begin);
        const std::string line = head.substr(begin, pos == std::string::npos ? std::string::npos : pos - begin);
        if (Lower(line.substr(0, want.size())) == want)
        {
            std::string v = line.substr(want.size());
            while (!v.empty() && v.front() == ' ')
                v.erase(0, 1);
            return v;
        }
    }
    return std::string();
}

CServiceDept::CServiceDept(CServiceDeptOptions options) : m_Opt(std::move(options)) {}

CServiceDept::~CServiceDept()
{
    Stop();
}

// The match is exact and case-sensitive; out keeps its old value when the name is unknown.
bool CServiceDept::ParseScenario(const std::string& name, SdScenario& out)
{
    static const std::pair<const char*, SdScenario> names[] = {
        {"ok", SdScenario::Ok},           {"okbare", SdScenario::OkBare},   {"oklower", SdScenario::OkLower},
        {"created", SdScenario::Created}, {"twoblanks", SdScenario::TwoBlanks}, {"refused", SdScenario::Refused},
        {"empty", SdScenario::Empty},     {"silence", SdScenario::Silence}, {"split", SdScenario::Split}};
    for (const auto& [n, s] : names)
        if (name == n)
        {
            out = s;
            return true;
        }
    return false;
}

void CServiceDept::Start()
{
    if (!m_Opt.certFile.empty() && !m_Opt.keyFile.empty())
    {
        m_Tls = SSL_CTX_new(TLS_server_method());
        if (m_Tls == nullptr || SSL_CTX_use_certificate_chain_file(m_Tls, m_Opt.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_Tls, m_Opt.keyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        {
            ERR_clear_error();
            throw std::runtime_error("servicedept: cannot load the certificate " + m_Opt.certFile);
        }
    }
    // The same port on both loopback addresses; a port taken on the second one is tried
    // again with another.
    for (int attempt = 0; attempt < 20 && m_Listen.empty(); ++attempt)
    {
        int port = 0;
        int fd6 = ListenOn(AF_INET6, m_Opt.port, port);
        if (fd6 < 0)
            throw std::runtime_error(std::string("servicedept: bind: ") + std::strerror(errno));
        int unused = 0;
        int fd4 = ListenOn(AF_INET, port, unused);
        if (fd4 < 0)
        {
            ::close(fd6);
            if (m_Opt.port != 0)
                throw std::runtime_error(std::string("servicedept: bind: ") + std::strerror(errno));
            continue;
        }
        m_Port = port;
        m_Listen = {fd6, fd4};
    }
    if (m_Listen.empty())
        throw std::runtime_error("servicedept: no port free on both loopback addresses");
    // Set before the thread starts, since AcceptLoop would otherwise see false and end
    // immediately.
    m_Running = true;
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

void CServiceDept::Stop()
{
    // The exchange lets one caller do the work: a second Stop, the destructor after an explicit
    // Stop, or a Stop without a successful Start returns here.
    if (!m_Running.exchange(false))
        return;
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    for (int fd : m_Listen)
        ::close(fd);
    m_Listen.clear();
    // The connections are moved out and destroyed without m_Lock. Their destructors wait for
    // Serve, which takes that lock to record a request, so joining under it could deadlock.
    std::list<std::unique_ptr<Connection>> conns;
    {
        std::lock_guard lk(m_Lock);
        conns.swap(m_Conns);
    }
    conns.clear();
    if (m_Tls != nullptr)
        SSL_CTX_free(m_Tls);
    m_Tls = nullptr;
}

// Relies on m_Listen holding exactly two sockets, which Start stores before this thread exists and
// Stop closes only after joining it.
void CServiceDept::AcceptLoop()
{
    while (m_Running)
    {
        pollfd p[2];
        for (int i = 0; i < 2; ++i)
            p[i] = pollfd{m_Listen[static_cast<size_t>(i)], POLLIN, 0};
        if (::poll(p, 2, 100) <= 0)
            continue;
        for (const pollfd& l : p)
        {
            if ((l.revents & POLLIN) == 0)
                continue;
            int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            // The unique_ptr moves into the list but the object stays where it is, so raw remains
            // valid for the thread.
            Connection* raw = c.get();
            std::lock_guard lk(m_Lock);
            // Connections that ended are freed here, so a long run does not keep them all.
            m_Conns.remove_if([](const std::unique_ptr<Connection>& x) { return x->done.load(); });
            m_Conns.push_back(std::move(c));
            raw->thread = std::thread([this, raw] {
                // A client that has gone turns the next TLS write into SIGPIPE: held back on
                // this thread, it never reaches the process the stand-in runs in.
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
                Serve(*raw);
                // Must stay the last step: once it is true, the next accept may destroy the
                // Connection, and the join there then waits only for a thread that is about to
                // return.
                raw->done = true;
            });
        }
    }
}

// Ended connections remain in the list until the next accept or Stop, so they are told apart by
// their done flag rather than by the list's size.
int CServiceDept::OpenConnections()
{
    std::lock_guard lk(m_Lock);
    int n = 0;
    for (const auto& c : m_Conns)
        n += c->done ? 0 : 1;
    return n;
}

std::vector<CServiceRecord> CServiceDept::Records()
{
    std::lock_guard lk(m_Lock);
    return m_Records;
}

// n counts all records since construction, not new ones: with two recorded, waiting for the next
// means passing 3. If enough are there already, it returns true without waiting.
bool CServiceDept::WaitRecords(std::size_t n, int ms)
{
    std::unique_lock lk(m_Lock);
    return m_Cond.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_Records.size() >= n; });
}

// Runs on the connection's own thread. A client that leaves before the blank line is not recorded;
// one that leaves during the body is recorded with what arrived.
void CServiceDept::Serve(Connection& c)
{
    if (m_Tls != nullptr)
    {
        c.ssl = SSL_new(m_Tls);
        SSL_set_fd(c.ssl, c.fd);
        if (SSL_accept(c.ssl) != 1)
        {
            ++m_Refused;
            ERR_clear_error();
            return;
        }
    }
    // The head, then Content-Length bytes of body.
    std::string in;
    char buf[4096];
    std::size_t end = std::string::npos;
    while ((end = in.find("\r\n\r\n")) == std::string::npos)
    {
        int n = c.Read(buf, sizeof buf, m_Running);
        if (n <= 0)
            return;
        in.append(buf, static_cast<size_t>(n));
    }
    CServiceRecord rec;
    rec.head = in.substr(0, end);
    const std::string line = rec.head.substr(0, rec.head.find("\r\n"));
    rec.method = line.substr(0, line.find(' '));
    const std::size_t t = line.find(' ');
    // In "POST /service/request HTTP/1.1" the blanks are at 4 and 21, so 21 - 4 - 1 = 16
    // characters are taken from position 5.
    if (t != std::string::npos)
        rec.target = line.substr(t + 1, line.rfind(' ') - t - 1);
    // A missing field gives an empty string, which strtoul turns into 0, so such a request is
    // complete at its blank line.
    const std::size_t length = static_cast<std::size_t>(std::strtoul(rec.Field("Content-Length").c_str(), nullptr, 10));
    // The last read may have brought body bytes along with the head; they are kept here, past the
    // four characters of the blank line.
    rec.body = in.substr(end + 4);
    while (rec.body.size() < length)
    {
        int n = c.Read(buf, sizeof buf, m_Running);
        if (n <= 0)
            break;
        rec.body.append(buf, static_cast<size_t>(n));
    }
    {
        std::lock_guard lk(m_Lock);
        m_Records.push_back(rec);
        // Written under the lock, so the numbers follow the order of arrival.
        if (!m_Opt.saveDir.empty())
        {
            std::ofstream f(m_Opt.saveDir + "/request-" + std::to_string(m_Records.size()) + ".xml",
                            std::ios::binary | std::ios::trunc);
            f << rec.body;
        }
    }
    // Waiters are woken before the answer is written, so a client holding its answer can count on
    // the record and the saved body being there.
    m_Cond.notify_all();

    const std::string tail = "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    switch (m_Scenario.load())
    {
    case SdScenario::Ok: c.Write("HTTP/1.1 200 OK" + tail); break;
    case SdScenario::OkBare: c.Write("HTTP/1.1 200" + tail); break;
    case SdScenario::OkLower: c.Write("http/1.1 200 OK" + tail); break;
    case SdScenario::Created: c.Write("HTTP/1.1 201 Created" + tail); break;
    case SdScenario::TwoBlanks: c.Write("HTTP/1.1  200 OK" + tail); break;
    case SdScenario::Refused: c.Write("HTTP/1.1 400 Bad Request" + tail); break;
    case SdScenario::Empty: break;
    case SdScenario::Silence:
        // Until the client gives up (or the stand-in stops).
        while (c.Read(buf, sizeof buf, m_Running) > 0)
        {
        }
        break;
    // Twenty sleeps of 10 ms make the 200 ms gap, cut into short steps so that Stop does not have
    // to wait for all of it.
    case SdScenario::Split:
        c.Write("HTTP/1.");
        for (int i = 0; i < 20 && m_Running; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        c.Write("1 200 OK" + tail);
        break;
    }
    // The descriptor itself is closed only by the destructor, possibly much later, so the shutdown
    // here is what lets the client see the end of the connection now.
    if (c.ssl != nullptr)
    {
        SSL_shutdown(c.ssl);
        ERR_clear_error();
    }
    ::shutdown(c.fd, SHUT_RDWR);
}
