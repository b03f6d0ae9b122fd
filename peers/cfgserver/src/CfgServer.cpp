/*
 * Runs a small HTTP server, over TLS when a certificate or key file is named, that answers /cfg/
 * commands from XML documents kept in memory and can be scripted to fail in chosen ways. Start
 * binds the sockets and starts the accept thread; Accept gives a client its own thread, where
 * Serve reads one request, picks a fault, works out the answer and sends it before the connection
 * closes. AnswerFor chooses between a refusal, a scripted answer and Handle, while SendAnswer
 * applies the faults that show on the wire. m_DocLock guards the documents, m_Lock the script and
 * the records, m_ConnLock the connections. Stop clears m_Running, which the waiting loops poll,
 * and joins the threads, so a scripted step must not call it.
 */
#include "CfgServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

using namespace std::chrono_literals;

namespace {

// Each name makes a Get and a Set command in Handle, is the key in m_Docs, and is the file name,
// less ".xml", that LoadDocuments looks for.
const char* const kDocNames[] = {"Config", "Struct", "Unit", "UnitZevr", "ConfigSIP", "Connection", "ConfigDrv"};

// The head of a request may be long (a query), but not without bound.
constexpr std::size_t kMaxHead = 65536;
// 268435456 bytes, tested against the declared Content-Length before the rest of the body is read.
constexpr std::size_t kMaxBody = 256u * 1024u * 1024u;

// CommandAnswer can script any status, so one outside this list, such as 503, still gets a phrase:
// "Status".
std::string Reason(int status)
{
    switch (status)
    {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// A parsed document, freed with the object.
struct Doc
{
    // Stays null when the text is empty or the parser gives no tree; Root() then returns null,
    // which IsElem takes as "no match".
    xmlDoc* d = nullptr;
    // XML_PARSE_NOBLANKS leaves out the text nodes that are only indentation, and XML_PARSE_NONET
    // keeps the parser from fetching anything over the network.
    explicit Doc(const std::string& text)
    {
        if (!text.empty())
            d = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              XML_PARSE_OLD10 | XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    }
    ~Doc()
    {
        if (d)
            xmlFreeDoc(d);
    }
    // The destructor frees the tree, so a copy would free it a second time.
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    xmlNode* Root() const { return d ? xmlDocGetRootElement(d) : nullptr; }
    // Writes the tree as UTF-8 without added indentation. libxml2 allocates the buffer, so it is
    // copied into the string and given back with xmlFree; no buffer gives an empty string.
    std::string Text() const
    {
        xmlChar* mem = nullptr;
        int size = 0;
        xmlDocDumpFormatMemoryEnc(d, &mem, &size, "utf-8", 0);
        std::string s(mem ? reinterpret_cast<char*>(mem) : "", mem ? static_cast<std::size_t>(size) : 0);
        xmlFree(mem);
        return s;
    }
};

// Accepts null, so callers can pass Root() or a sibling pointer without testing it first.
bool IsElem(const xmlNode* n, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// A missing attribute and an empty one both read as an empty string; SetUnits asks xmlHasProp
// where the difference matters.
std::string Attr(xmlNode* n, const char* name)
{
    xmlChar* v = xmlGetProp(n, BAD_CAST name);
    std::string s = v ? reinterpret_cast<char*>(v) : "";
    xmlFree(v);
    return s;
}

// A missing attribute or one that is not a number reads as 0.
int IntAttr(xmlNode* n, const char* name)
{
    return std::atoi(Attr(n, name).c_str());
}

}  // namespace

// One accepted client. m_Conns owns it, but its own thread uses the socket and the TLS state;
// other threads look at done, and join the thread before the object is destroyed.
struct CCfgServer::Connection
{
    int fd = -1;
    SSL* ssl = nullptr;
    in6_addr peer{};
    std::thread thread;
    std::atomic<bool> done{false};
    std::string pending;  // bytes read beyond the request

    // Reads at most n bytes, waiting while the server runs; 0 when closed or stopping.
    int Read(char* buf, int n, const std::atomic<bool>& running)
    {
        for (;;)
        {
            // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll could
            // wait for data that is in hand. When some are pending, the poll is skipped.
            if (!(ssl && SSL_pending(ssl) > 0))
            {
                pollfd p{fd, POLLIN, 0};
                int r = ::poll(&p, 1, 100);
                if (r == 0)
                {
                    // The 100 ms timeout is what lets an idle connection notice that the server is
                    // stopping.
                    if (!running)
                        return 0;
                    continue;
                }
                if (r < 0 && errno == EINTR)
                    continue;
            }
            if (ssl)
            {
                int r = SSL_read(ssl, buf, n);
                if (r <= 0)
                {
                    int e = SSL_get_error(ssl, r);
                    ERR_clear_error();
                    // No whole TLS record has come yet, for instance because the socket's receive
                    // timeout ran out, so the wait starts again.
                    if (e == SSL_ERROR_WANT_READ)
                        continue;
                    return 0;
                }
                return r;
            }
            ssize_t r = ::recv(fd, buf, n, 0);
            if (r < 0 && errno == EINTR)
                continue;
            return r < 0 ? 0 : static_cast<int>(r);
        }
    }
    // Goes on after a partial write until all is sent. A failure ends it silently: the client has
    // gone and there is nobody to tell. MSG_NOSIGNAL covers plain sockets; the TLS path relies on
    // SIGPIPE being blocked in the connection's thread.
    void Write(const std::string& s)
    {
        std::size_t done = 0;
        while (done < s.size())
        {
            int n;
            if (ssl)
            {
                n = SSL_write(ssl, s.data() + done, static_cast<int>(s.size() - done));
                ERR_clear_error();
            }
            else
                n = static_cast<int>(::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL));
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }
    // May be called twice, as happens for LateApply, where Serve closes early and the thread
    // closes again at its end; the reset ssl and fd make the second call do nothing. The TLS
    // shutdown comes first because it still needs the open socket.
    void Close()
    {
        if (ssl)
        {
            SSL_shutdown(ssl);
            ERR_clear_error();
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (fd >= 0)
        {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
        fd = -1;
    }
};

// For example "GET GetConfigSlot?net=1&um=2&slot=3"; the question mark appears only with a query.
std::string CCfgRecord::Summary() const
{
    return method + " " + command + (query.empty() ? "" : "?" + query);
}

CCfgServer::CCfgServer(CCfgServerOptions options) : m_Opt(std::move(options)) {}

CCfgServer::~CCfgServer()
{
    Stop();
}

// Called from the accept thread's clients in parallel and without a lock here, so the sink must
// bear concurrent calls.
void CCfgServer::Log(const std::string& line)
{
    if (m_LogSink)
        m_LogSink(line);
}

// Does nothing when already running, and throws std::runtime_error when the certificate, the
// address or the port cannot be used.
void CCfgServer::Start()
{
    if (m_Running)
        return;
    // Naming either file asks for TLS, and then both must load and match.
    if (!m_Opt.certFile.empty() || !m_Opt.keyFile.empty())
    {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        m_Tls = SSL_CTX_new(TLS_server_method());
        if (m_Tls == nullptr || SSL_CTX_use_certificate_chain_file(m_Tls, m_Opt.certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_Tls, m_Opt.keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(m_Tls) != 1)
        {
            if (m_Tls)
                SSL_CTX_free(m_Tls);
            m_Tls = nullptr;
            ERR_clear_error();
            throw std::runtime_error("cfgserver: cannot load the certificate " + m_Opt.certFile + " and key " +
                                     m_Opt.keyFile);
        }
    }
    if (m_Opt.bindAddr != "loopback")
    {
        int fd = Listen(m_Opt.bindAddr, m_Opt.port, m_Port);
        if (fd < 0)
            throw std::runtime_error(std::string("cfgserver: bind: ") + std::strerror(errno));
        m_Listen.push_back(fd);
    }
    else
    {
        // The same port on both loopback addresses; a port taken on one of them is tried
        // again with another.
        for (int attempt = 0; attempt < 20 && m_Listen.empty(); ++attempt)
        {
            // With port 0 the system picks a port here and Listen puts it in m_Port; the IPv4
            // socket below then asks for that same number.
            int fd6 = Listen("::1", m_Opt.port, m_Port);
            if (fd6 < 0)
                throw std::runtime_error(std::string("cfgserver: bind: ") + std::strerror(errno));
            int unused = 0;
            int fd4 = Listen("::ffff:127.0.0.1", m_Port, unused);
            if (fd4 < 0)
            {
                ::close(fd6);
                // A port set by the options cannot be exchanged for another, so a clash ends the
                // start at once; only a system-chosen port gets the up to 20 tries.
                if (m_Opt.port != 0)
                    throw std::runtime_error(std::string("cfgserver: bind: ") + std::strerror(errno));
                continue;
            }
            m_Listen = {fd6, fd4};
        }
        if (m_Listen.empty())
            throw std::runtime_error("cfgserver: no port free on both loopback addresses");
    }
    // Set before the thread starts, since AcceptLoop would otherwise find it false and end at
    // once.
    m_Running = true;
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

void CCfgServer::Stop()
{
    // The exchange lets one caller through; a second Stop, such as the destructor's, returns here.
    if (!m_Running.exchange(false))
        return;
    // The accept thread goes first, so that nothing polls the sockets closed below or adds a
    // connection to the list taken after them.
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    for (int fd : m_Listen)
        ::close(fd);
    m_Listen.clear();
    // The list is swapped out so that the joins run without m_ConnLock; a thread still finishing a
    // step may call OpenConnections, which needs that lock.
    std::list<std::unique_ptr<Connection>> conns;
    {
        std::lock_guard lk(m_ConnLock);
        conns.swap(m_Conns);
    }
    for (auto& c : conns)
        if (c->thread.joinable())
            c->thread.join();
    // Freed only after the joins, because Serve makes its TLS session from this context.
    if (m_Tls)
        SSL_CTX_free(m_Tls);
    m_Tls = nullptr;
}

void CCfgServer::AcceptLoop()
{
    while (m_Running)
    {
        // Two places are enough: Start leaves one socket in m_Listen for a given address, or two
        // for loopback.
        pollfd p[2];
        nfds_t n = 0;
        for (int fd : m_Listen)
            p[n++] = pollfd{fd, POLLIN, 0};
        // The timeout bounds how long Stop waits for this thread to see m_Running cleared.
        if (::poll(p, n, 100) <= 0)
            continue;
        for (nfds_t i = 0; i < n; ++i)
            if (p[i].revents & POLLIN)
                Accept(p[i].fd);
    }
}

void CCfgServer::Accept(int listen)
{
    sockaddr_in6 from{};
    socklen_t len = sizeof(from);
    int fd = ::accept4(listen, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (m_Tls)
    {
        // A client that never completes its handshake must not hold the stand-in.
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->peer = from.sin6_addr;
    // The object lives on the heap, so this pointer stays good when its unique_ptr moves into
    // m_Conns.
    Connection* raw = c.get();
    std::lock_guard lk(m_ConnLock);
    // Reap the connections that have ended.
    for (auto it = m_Conns.begin(); it != m_Conns.end();)
    {
        // done is the last thing a connection's thread sets, so this join is short. Ended
        // connections stay in the list until the next accept or Stop.
        if ((*it)->done)
        {
            (*it)->thread.join();
            it = m_Conns.erase(it);
        }
        else
            ++it;
    }
    raw->thread = std::thread([this, raw] {
        // A client that has gone turns the stand-in's last TLS write into SIGPIPE: held back
        // on this thread, it never reaches the test process.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        Serve(*raw);
        raw->Close();
        // Set after Close, because from here on Accept may join the thread and destroy the object.
        raw->done = true;
    });
    m_Conns.push_back(std::move(c));
}

int CCfgServer::Listen(const std::string& addr, int port, int& bound)
{
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET6, addr.c_str(), &sa.sin6_addr) != 1)
        throw std::runtime_error("cfgserver: bad bind address " + addr);
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    // Turning IPV6_V6ONLY off is what allows an IPv6 socket to bind a mapped IPv4 address.
    int zero = 0;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof(zero));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || ::listen(fd, 64) != 0)
    {
        // close may change errno, and Start builds its message from the value bind or listen left.
        int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    socklen_t len = sizeof(sa);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    bound = ntohs(sa.sin6_port);
    return fd;
}

// Skips connections that have ended but are not yet reaped, so the size of the list alone would be
// too high.
int CCfgServer::OpenConnections()
{
    std::lock_guard lk(m_ConnLock);
    int n = 0;
    for (auto& c : m_Conns)
        n += c->done ? 0 : 1;
    return n;
}

// Fills rec from one request; false when the client closes early, the server stops or a limit is
// passed. "GET /cfg/GetConfigSlot?net=1&um=2&slot=3 HTTP/1.1" gives method GET, command
// GetConfigSlot and query "net=1&um=2&slot=3".
bool CCfgServer::ReadRequest(Connection& c, CCfgRecord& rec)
{
    std::string buf;
    std::size_t end;
    char tmp[16384];
    while ((end = buf.find("\r\n\r\n")) == std::string::npos)
    {
        // Tested before a read, so the buffer can pass the limit by one read: at most 65536 +
        // 16384 bytes.
        if (buf.size() > kMaxHead)
            return false;
        int n = c.Read(tmp, sizeof(tmp), m_Running);
        if (n <= 0)
            return false;
        buf.append(tmp, n);
    }
    // The 4 keeps the blank line with the head; whatever the same reads brought beyond it is the
    // start of the body.
    rec.head = buf.substr(0, end + 4);
    std::string body = buf.substr(end + 4);
    std::istringstream first(rec.head.substr(0, rec.head.find("\r\n")));
    std::string target, version;
    first >> rec.method >> target >> version;
    // A target outside /cfg/ leaves the command empty, which AnswerFor turns into 404.
    if (target.compare(0, 5, "/cfg/") != 0)
        rec.command.clear();
    else
    {
        std::string path = target.substr(5);
        std::size_t q = path.find('?');
        rec.command = path.substr(0, q);
        rec.query = q == std::string::npos ? std::string() : path.substr(q + 1);
    }
    // Without a Content-Length line the body is taken as empty.
    std::size_t length = 0;
    std::istringstream lines(rec.head);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 15, "Content-Length:") == 0)
            length = std::strtoull(line.c_str() + 15, nullptr, 10);
    if (length > kMaxBody)
        return false;
    while (body.size() < length)
    {
        int n = c.Read(tmp, sizeof(tmp), m_Running);
        if (n <= 0)
            return false;
        body.append(tmp, n);
    }
    // Bytes beyond the declared length are dropped.
    rec.body = body.substr(0, length);
    rec.peer = c.peer;
    return true;
}

// The common queue comes first and is used up by whatever command arrives, then the command's own
// one-time queue, then its standing fault. With Drop pushed and Close standing for GetUnit, the
// first GetUnit is dropped and the next ones are closed.
CfgFault CCfgServer::TakeFault(const std::string& command)
{
    std::lock_guard lk(m_Lock);
    if (!m_Faults.empty())
    {
        CfgFault f = m_Faults.front();
        m_Faults.pop_front();
        return f;
    }
    if (auto once = m_CommandOnce.find(command); once != m_CommandOnce.end() && !once->second.empty())
    {
        CfgFault f = once->second.front();
        once->second.pop_front();
        return f;
    }
    auto it = m_CommandFaults.find(command);
    return it == m_CommandFaults.end() ? CfgFault::None : it->second;
}

// Only some faults have a name here. An unknown name returns false and leaves fault as it was.
bool CCfgServer::FaultByName(const std::string& name, CfgFault& fault)
{
    static const std::pair<const char*, CfgFault> names[] = {
        {"interim", CfgFault::Interim},       {"status500", CfgFault::Status500},
        {"close", CfgFault::Close},           {"silence", CfgFault::Silence},
        {"drop", CfgFault::Drop},             {"late-answer", CfgFault::LateAnswer},
        {"late-apply", CfgFault::LateApply},
    };
    for (const auto& [n, f] : names)
        if (name == n)
        {
            fault = f;
            return true;
        }
    return false;
}

void CCfgServer::Serve(Connection& c)
{
    if (m_Tls)
    {
        c.ssl = SSL_new(m_Tls);
        SSL_set_fd(c.ssl, c.fd);
        // The receive timeout set in Accept ends a handshake in which the client falls silent.
        if (SSL_accept(c.ssl) != 1)
        {
            Log("TLS handshake refused by the client");
            ERR_clear_error();
            return;
        }
    }
    CCfgRecord rec;
    if (!ReadRequest(c, rec))
    {
        Log("incomplete request");
        return;
    }
    Log("< " + rec.Summary() + " " + std::to_string(rec.body.size()) + " bytes");
    // Runs before the fault is taken, so a step can still push the fault that this very request
    // will meet.
    if (auto step = TakeStep(m_BeforeRead, rec))
        step(*this);

    CfgFault fault = TakeFault(rec.command);
    if (fault == CfgFault::Held)
    {
        // Recorded but not done; the copy in m_Held waits for ApplyHeld.
        Record(rec);
        Log("> closed without an answer, held");
        {
            std::lock_guard lk(m_Lock);
            m_Held.push_back(rec);
        }
        return;
    }
    if (fault == CfgFault::Drop)
    {
        // The request is lost unread: never done, never answered.
        Record(rec);
        Log("> dropped, not done");
        return;
    }
    if (fault == CfgFault::LateApply)
    {
        Log("> closed without an answer, to be done later");
        // The client sees the connection end now, while the request is carried out only after the
        // wait below.
        c.Close();
    }
    const bool late = fault == CfgFault::LateApply || fault == CfgFault::LateAnswer;
    if (late)
    {
        // Recorded as it arrived, then held as a busy server holds it; the client may ask
        // again meanwhile.
        Record(rec);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_LateMs.load());
        // Sleeps in 10 ms pieces so that Stop need not wait for the whole delay; a request cut
        // short this way is never done.
        while (m_Running && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
        if (!m_Running)
            return;
    }
    const bool allowed = PeerAllowed(rec);
    const Answer a = AnswerFor(rec, fault, allowed);
    // Recorded after the work, so a caller woken by WaitRecords finds the request's effect on the
    // documents in place. Late requests are already recorded above, before their work.
    if (!late)
        Record(rec);
    // The answer is already fixed, so a step that changes a document here affects later requests
    // but not this one.
    if (auto step = TakeStep(m_AfterRead, rec))
        step(*this);
    if (m_ServedSink)
        m_ServedSink(rec.Summary(), a.status, a.status == 200 ? a.body.size() : 0);
    if (fault == CfgFault::LateApply)
    {
        Log("> done late: " + rec.Summary());
        return;
    }
    // A refused peer gets its plain 403; the fault is taken from the queue but not played.
    SendAnswer(c, a, allowed ? fault : CfgFault::None);
}

// Judges the peer by the address given to SetPeerAs, if there is one, while the record keeps the
// real address. m_Lock is released before Document takes m_DocLock, so the two are not held
// together.
bool CCfgServer::PeerAllowed(const CCfgRecord& rec)
{
    if (!m_Opt.checkAllowed)
        return true;
    in6_addr peer = rec.peer;
    {
        std::lock_guard lk(m_Lock);
        if (m_PeerAsSet)
            peer = m_PeerAs;
    }
    return IsAllowed(Document("Config"), peer);
}

// The order decides which answer wins: refusal, Status500, malformed request, scripted answer,
// then real handling. Only the last can change a document.
CCfgServer::Answer CCfgServer::AnswerFor(const CCfgRecord& rec, CfgFault fault, bool allowed)
{
    if (!allowed)
        return Answer{403, "text/xml; charset=utf-8", "", {}};
    if (fault == CfgFault::Status500)
        // The server fails the request: it does nothing of it.
        return Answer{500, "text/xml; charset=utf-8", "", {}};
    if (rec.method.empty() || rec.command.empty())
        return Answer{rec.method.empty() ? 400 : 404, "text/xml; charset=utf-8", "", {}};
    Answer a;
    bool fixed = false;
    {
        std::lock_guard lk(m_Lock);
        auto it = m_CommandAnswers.find(rec.command);
        // A scripted answer stands in for the handling, so a Set command answered this way stores
        // nothing.
        if (it != m_CommandAnswers.end())
        {
            a.status = it->second.first;
            a.body = it->second.second;
            fixed = true;
        }
        auto h = m_CommandHeaders.find(rec.command);
        if (h != m_CommandHeaders.end())
            a.extra = h->second;
    }
    if (!fixed)
    {
        // Scripted header lines take the place of the command's own (NumCanal).
        std::vector<std::string> extra = a.extra;
        // This overwrites the whole of a, which is why the scripted lines were copied out first.
        a = HandleSafely(rec);
        if (!extra.empty())
            a.extra = extra;
    }
    return a;
}

void CCfgServer::Record(const CCfgRecord& rec)
{
    {
        std::lock_guard lk(m_Lock);
        m_Records.push_back(rec);
    }
    // Wakes WaitRecords; the lock is already released, so the waiter can go on at once.
    m_Cond.notify_all();
}

// Most faults change only the bytes sent, as the request has been handled by now. Content-Length
// is worked out after the body is chosen, so it matches the body in each case.
void CCfgServer::SendAnswer(Connection& c, const Answer& a, CfgFault fault)
{
    if (fault == CfgFault::Close)
    {
        Log("> closed without an answer");
        return;
    }
    if (fault == CfgFault::Silence)
    {
        Log("> silence");
        char tmp[256];
        // Discards what the client sends until it closes or the server stops; Read returns 0 for
        // both.
        while (c.Read(tmp, sizeof(tmp), m_Running) > 0)
        {
        }
        return;
    }
    int status = fault == CfgFault::Status500 ? 500 : a.status;
    // Only a 200 carries the answer's body; a 409 scripted with a text goes out empty.
    std::string body = status == 200 ? a.body : std::string();
    std::string type = a.contentType;
    if (fault == CfgFault::TextHtml)
    {
        type = "text/html; charset=utf-8";
        body = "<html><body>Service busy</body></html>";
    }
    else if (fault == CfgFault::XmlNoParameter)
        type = "text/xml";
    if (fault == CfgFault::EmptyAnswer)
        body.clear();
    std::string head = std::string(fault == CfgFault::Http10 ? "HTTP/1.0 " : "HTTP/1.1 ") + std::to_string(status) +
                       " " + Reason(status) + "\r\n";
    head += "Content-Type: " + type + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const std::string& line : a.extra)
        head += line + "\r\n";
    // Makes one header line of 2111 characters: 11 for the name, colon and space, and 2100 of
    // padding.
    if (fault == CfgFault::OversizeHead)
        head += "X-Padding: " + std::string(2100, 'x') + "\r\n";
    head += "\r\n";
    const std::string interim = "HTTP/1.1 102 Processing\r\n\r\n";
    if (fault == CfgFault::Interim)
    {
        // The final answer is held back 300 ms per interim, so 3 of them delay it by about 900 ms.
        for (int i = 0; i < m_Interims; ++i)
        {
            c.Write(interim);
            std::this_thread::sleep_for(300ms);
        }
    }
    if (fault == CfgFault::InterimSameRead)
        head = interim + head;
    // The pause makes it likely that the client gets the head in two reads; the body goes with the
    // second half.
    if (fault == CfgFault::SplitHead)
    {
        std::size_t half = head.size() / 2;
        c.Write(head.substr(0, half));
        std::this_thread::sleep_for(200ms);
        c.Write(head.substr(half) + body);
    }
    else
        c.Write(head + body);
    Log("> " + std::to_string(status) + " " + std::to_string(body.size()) + " bytes");
}

// Serves both the connection threads and ApplyHeld. An exception that left a thread's function
// would call std::terminate.
CCfgServer::Answer CCfgServer::HandleSafely(const CCfgRecord& rec)
{
    // A request the stand-in cannot handle is refused as the server refuses what fails it;
    // it never ends the stand-in.
    try
    {
        return Handle(rec);
    }
    catch (const std::exception& e)
    {
        Log(std::string("> failed: ") + rec.Summary() + ": " + e.what());
    }
    return Answer{500, "text/xml; charset=utf-8", "", {}};
}

CCfgServer::Answer CCfgServer::Handle(const CCfgRecord& rec)
{
    const std::string& cmd = rec.command;
    Answer a;
    // Maps "GetUnit" and "SetUnit" both to "Unit"; a command not built from a known name gives an
    // empty string.
    auto docOf = [](const std::string& command) -> std::string {
        for (const char* n : kDocNames)
            if (command == std::string("Get") + n || command == std::string("Set") + n)
                return n;
        return std::string();
    };
    // Taken first because SlotCommand checks the method itself, differently for each command.
    if (cmd == "GetConfigSlot" || cmd == "SetConfigSlot" || cmd == "CloneConfigSlot")
        return SlotCommand(rec);
    std::string doc = docOf(cmd);
    if (!doc.empty() && cmd.compare(0, 3, "Get") == 0 && rec.method == "GET")
    {
        a.body = Document(doc);
        return a;
    }
    if (rec.method != "POST")
        return Answer{400, a.contentType, "", {}};
    // "SetUnit" also names a document, so it must be caught before the general store further down,
    // which would replace all units instead of merging the ones sent.
    if (cmd == "SetUnit")
        return SetUnits(rec.body);
    if (cmd == "ImportUnits")
        return ImportUnits(rec.body);
    if (cmd == "ImportStruct")
        return ImportStruct(rec.body);
    if (cmd == "AddTeam")
        return AddTeam(rec.body);
    if (cmd == "DelConnection")
        return DelConnection(rec.body);
    if (cmd == "TestSIP")
        return TestSIP(rec.body);
    if (!doc.empty())
    {
        Doc d(rec.body);
        if (d.Root() == nullptr)
            return Answer{400, a.contentType, "", {}};
        // Stored as it was received; the parse above only proves that it has a root element.
        SetDocument(doc, rec.body);
        return a;
    }
    return Answer{404, a.contentType, "", {}};
}

namespace {

// Slot documents share m_Docs with the named ones. The slashes, as in "ConfigSlot/1/2/3", keep
// their keys apart from those in kDocNames.
std::string SlotName(int net, int um, int slot)
{
    return "ConfigSlot/" + std::to_string(net) + "/" + std::to_string(um) + "/" + std::to_string(slot);
}

}  // namespace

void CCfgServer::SetSlotDocument(int net, int um, int slot, const std::string& xml)
{
    SetDocument(SlotName(net, um, slot), xml);
}

std::string CCfgServer::SlotDocument(int net, int um, int slot)
{
    return Document(SlotName(net, um, slot));
}

// The query must hold its fields in exactly this order.
CCfgServer::Answer CCfgServer::SlotCommand(const CCfgRecord& rec)
{
    Answer a;
    int v[6] = {};
    // Catches anything after the last number: "net=1&um=2&slot=3" converts 3 items, but
    // "net=1&um=2&slot=3&x=1" converts 4 and is refused.
    char tail = 0;
    if (rec.command == "CloneConfigSlot")
    {
        if (rec.method != "POST" ||
            std::sscanf(rec.query.c_str(), "net_orig=%d&um_orig=%d&slot_orig=%d&net_dest=%d&um_dest=%d&slot_dest=%d%c",
                        &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
            return Answer{400, a.contentType, "", {}};
        const std::string from = SlotDocument(v[0], v[1], v[2]);
        // Cloning an empty slot succeeds and leaves the destination as it was.
        if (!from.empty())
            SetSlotDocument(v[3], v[4], v[5], from);
        return a;
    }
    if (std::sscanf(rec.query.c_str(), "net=%d&um=%d&slot=%d%c", &v[0], &v[1], &v[2], &tail) != 3)
        return Answer{400, a.contentType, "", {}};
    if (rec.command == "GetConfigSlot")
    {
        if (rec.method != "GET")
            return Answer{400, a.contentType, "", {}};
        a.body = SlotDocument(v[0], v[1], v[2]);
        // A slot never set reads as an empty table, so the client always gets a document with the
        // expected root.
        if (a.body.empty())
            a.body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TabLinkVUV/>\n";
        return a;
    }
    if (rec.method != "POST")
        return Answer{400, a.contentType, "", {}};
    Doc d(rec.body);
    if (d.Root() == nullptr || std::strcmp(reinterpret_cast<const char*>(d.Root()->name), "TabLinkVUV") != 0)
        return Answer{400, a.contentType, "", {}};
    SetSlotDocument(v[0], v[1], v[2], rec.body);
    return a;
}

void CCfgServer::SetDocument(const std::string& name, const std::string& xml)
{
    std::lock_guard lk(m_DocLock);
    m_Docs[name] = xml;
}

// Returns a copy, so the caller can parse it without the lock; an unknown name gives an empty
// string.
std::string CCfgServer::Document(const std::string& name)
{
    std::lock_guard lk(m_DocLock);
    auto it = m_Docs.find(name);
    return it == m_Docs.end() ? std::string() : it->second;
}

void CCfgServer::LoadDocuments(const std::string& dir)
{
    for (const char* n : kDocNames)
    {
        std::ifstream f(dir + "/" + n + ".xml", std::ios::binary);
        // A missing file leaves the document of that name as it was.
        if (!f)
            continue;
        std::ostringstream s;
        s << f.rdbuf();
        SetDocument(n, s.str());
    }
}

// Merges the sent units into the stored ones by Ident. A unit's Status says what to do: 1 removes
// it, 2 or 3 changes it or adds it when unknown, and other values are passed over.
CCfgServer::Answer CCfgServer::SetUnits(const std::string& body)
{
    Doc sent(body);
    if (!IsElem(sent.Root(), "Status"))
        return Answer{400, "text/xml; charset=utf-8", "", {}};
    // Held from the read to the store, so that two merges cannot lose each other's changes. m_Docs
    // is used directly because Document and SetDocument take this lock themselves.
    std::lock_guard lk(m_DocLock);
    std::string current = m_Docs["Unit"];
    Doc have(current.empty() ? std::string("<?xml version=\"1.0\"?><Status/>") : current);
    xmlNode* root = have.Root();
    if (!IsElem(root, "Status"))
        return Answer{500, "text/xml; charset=utf-8", "", {}};
    // Searches the tree as it now stands, so units added earlier in the same request are found:
    // with Ident 7 sent twice, the second changes the one the first added.
    auto find = [&](int ident) -> xmlNode* {
        for (xmlNode* u = root->children; u; u = u->next)
            if (IsElem(u, "Unit") && IntAttr(u, "Ident") == ident)
                return u;
        return nullptr;
    };
    for (xmlNode* u = sent.Root()->children; u; u = u->next)
    {
        if (!IsElem(u, "Unit"))
            continue;
        int ident = IntAttr(u, "Ident");
        int status = IntAttr(u, "Status");
        xmlNode* old = find(ident);
        if (status == 1 && old)
        {
            // xmlFreeNode does not take the node out of its tree, so it must be unlinked first.
            xmlUnlinkNode(old);
            xmlFreeNode(old);
        }
        else if (status == 2 || status == 3)
        {
            xmlNode* target = old;
            if (target == nullptr)
                target = xmlNewChild(root, nullptr, BAD_CAST "Unit", nullptr);
            // The attributes the configurator sends replace the server's; the rest stays.
            for (const char* name : {"Flags", "IP", "IPv6", "Port", "Key", "Note", "InstalPlace"})
            {
                std::string v = Attr(u, name);
                // Note="" is stored as an empty attribute, while a unit sent without Note loses
                // the stored one.
                if (v.empty() && xmlHasProp(u, BAD_CAST name) == nullptr)
                    xmlUnsetProp(target, BAD_CAST name);
                else
                    xmlSetProp(target, BAD_CAST name, BAD_CAST v.c_str());
            }
            xmlSetProp(target, BAD_CAST "Ident", BAD_CAST std::to_string(ident).c_str());
            // Status is an instruction for this merge, not part of the stored unit.
            xmlUnsetProp(target, BAD_CAST "Status");
        }
    }
    m_Docs["Unit"] = have.Text();
    return Answer{};
}

// Replaces the whole Unit document, unlike SetUnits, and strips Status from the units so that the
// stored form is the same.
CCfgServer::Answer CCfgServer::ImportUnits(const std::string& body)
{
    Doc sent(body);
    if (!IsElem(sent.Root(), "Status"))
        return Answer{400, "text/xml; charset=utf-8", "", {}};
    for (xmlNode* u = sent.Root()->children; u; u = u->next)
        if (IsElem(u, "Unit"))
            xmlUnsetProp(u, BAD_CAST "Status");
    std::lock_guard lk(m_DocLock);
    m_Docs["Unit"] = sent.Text();
    return Answer{};
}

namespace {

// Counts the PULT elements directly under the root; text without a root gives 0. named is only
// ever set to true, so the caller must start it at false.
int TeamCount(const std::string& structText, const std::string& name = std::string(), bool* named = nullptr)
{
    Doc d(structText);
    int n = 0;
    if (xmlNode* r = d.Root())
        for (xmlNode* t = r->children; t; t = t->next)
            if (IsElem(t, "PULT"))
            {
                ++n;
                if (named && Attr(t, "Name") == name)
                    *named = true;
            }
    return n;
}

}  // namespace

CCfgServer::Answer CCfgServer::ImportStruct(const std::string& body)
{
    Doc sent(body);
    if (!IsElem(sent.Root(), "TAVRCLOUD"))
        return Answer{400, "text/xml; charset=utf-8", "", {}};
    std::lock_guard lk(m_DocLock);
    // An import is accepted only while no team is stored; otherwise it is refused with 409 and
    // nothing changes.
    if (TeamCount(m_Docs["Struct"]) > 0)
        return Answer{409, "text/xml; charset=utf-8", "", {}};
    m_Docs["Struct"] = body;
    return Answer{};
}

// Adds the sent teams all or none: the work is done on a private tree, so a name already stored
// returns 409 with m_Docs["Struct"] untouched, even if earlier teams were copied.
CCfgServer::Answer CCfgServer::AddTeam(const std::string& body)
{
    Doc sent(body);
    xmlNode* root = sent.Root();
    if (!IsElem(root, "TAVRCLOUD"))
        return Answer{400, "text/xml; charset=utf-8", "", {}};
    std::lock_guard lk(m_DocLock);
    std::string current = m_Docs["Struct"];
    Doc have(current.empty() ? std::string("<?xml version=\"1.0\"?><TAVRCLOUD/>") : current);
    if (!IsElem(have.Root(), "TAVRCLOUD"))
        return Answer{500, "text/xml; charset=utf-8", "", {}};
    for (xmlNode* t = root->children; t; t = t->next)
    {
        if (!IsElem(t, "PULT"))
            continue;
        bool named = false;
        TeamCount(current, Attr(t, "Name"), &named);
        if (named)
            return Answer{409, "text/xml; charset=utf-8", "", {}};
        // Copied rather than moved, since the sent tree is freed on return; the 1 asks for a deep
        // copy with attributes and children.
        xmlAddChild(have.Root(), xmlDocCopyNode(t, have.d, 1));
    }
    m_Docs["Struct"] = have.Text();
    return Answer{};
}

CCfgServer::Answer CCfgServer::DelConnection(const std::string& body)
{
    Doc sent(body);
    if (!IsElem(sent.Root(), "DelConnection"))
        return Answer{400, "text/xml; charset=utf-8", "", {}};
    std::string cod = Attr(sent.Root(), "Cod");
    std::lock_guard lk(m_DocLock);
    Doc have(m_Docs["Connection"]);
    bool found = false;
    if (xmlNode* r = have.Root())
        for (xmlNode* c = r->children; c; c = c->next)
            if (IsElem(c, "Cli") && Attr(c, "CodConn") == cod)
            {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
                found = true;
                // The loop must end here: its next step would read c->next from the freed node.
                // Only the first match is removed.
                break;
            }
    // Also reached when no Connection document is stored, as the empty text has no root.
    if (!found)
        return Answer{409, "text/xml; charset=utf-8", "", {}};
    m_Docs["Connection"] = have.Text();
    return Answer{};
}

CCfgServer::Answer CCfgServer::TestSIP(const std::string& body)
{
    Doc sent(body);
    if (!IsElem(sent.Root(), "TestSIP"))
        return Answer{400, "text/xml; charset=utf-8", "", {}};
    // The server takes the next testing channel and says which in the answer's head.
    const int canal = m_NextCanal++;
    // If m_NextCanal was 5, the head carries "NumCanal: 5" and the next test gets 6. A line set by
    // CommandHeader replaces this one in AnswerFor.
    return Answer{200, "text/xml; charset=utf-8", "", {"NumCanal: " + std::to_string(canal)}};
}

// Carries out the requests closed with the Held fault, in order of arrival and once each. They go
// straight to HandleSafely, so the peer check and scripted answers do not apply, and the result
// goes only to the log.
void CCfgServer::ApplyHeld()
{
    std::vector<CCfgRecord> held;
    {
        std::lock_guard lk(m_Lock);
        // Taken out under the lock and handled without it, so requests arriving meanwhile are not
        // blocked.
        held.swap(m_Held);
    }
    for (const CCfgRecord& rec : held)
    {
        const Answer a = HandleSafely(rec);
        Log("> done, held: " + rec.Summary() + " " + std::to_string(a.status));
    }
}

// Queues a step for one later GET of the command; several steps for a command run one per request,
// in the order given, on the thread of the connection.
void CCfgServer::BeforeRead(const std::string& command, std::function<void(CCfgServer&)> step)
{
    std::lock_guard lk(m_Lock);
    m_BeforeRead[command].push_back(std::move(step));
}

void CCfgServer::AfterRead(const std::string& command, std::function<void(CCfgServer&)> step)
{
    std::lock_guard lk(m_Lock);
    m_AfterRead[command].push_back(std::move(step));
}

// Gives an empty function when there is nothing to run. The caller runs the step after m_Lock is
// released, so a step may itself call PushFault, Records and the like.
std::function<void(CCfgServer&)> CCfgServer::TakeStep(
    std::map<std::string, std::deque<std::function<void(CCfgServer&)>>>& steps, const CCfgRecord& rec)
{
    std::function<void(CCfgServer&)> step;
    // Other methods leave the queued steps in place.
    if (rec.method != "GET")
        return step;
    std::lock_guard lk(m_Lock);
    auto it = steps.find(rec.command);
    if (it != steps.end() && !it->second.empty())
    {
        step = std::move(it->second.front());
        it->second.pop_front();
    }
    return step;
}

// Hits the next request whatever its command. Pushing None makes that request pass without a
// fault, even if its command has a standing one.
void CCfgServer::PushFault(CfgFault fault)
{
    std::lock_guard lk(m_Lock);
    m_Faults.push_back(fault);
}

// Stays in force for every request of the command until None is set, though the queued faults go
// before it.
void CCfgServer::CommandFault(const std::string& command, CfgFault fault)
{
    std::lock_guard lk(m_Lock);
    if (fault == CfgFault::None)
        m_CommandFaults.erase(command);
    else
        m_CommandFaults[command] = fault;
}

void CCfgServer::CommandFaultOnce(const std::string& command, CfgFault fault)
{
    std::lock_guard lk(m_Lock);
    m_CommandOnce[command].push_back(fault);
}

// Lines add up and are sent as given with a line end after each, so they must not bring their own.
void CCfgServer::CommandHeader(const std::string& command, const std::string& line)
{
    std::lock_guard lk(m_Lock);
    m_CommandHeaders[command].push_back(line);
}

// A later call replaces the earlier answer. The body reaches the client only with status 200.
void CCfgServer::CommandAnswer(const std::string& command, int status, const std::string& body)
{
    std::lock_guard lk(m_Lock);
    m_CommandAnswers[command] = {status, body};
}

void CCfgServer::SetPeerAs(const in6_addr& addr)
{
    std::lock_guard lk(m_Lock);
    m_PeerAs = addr;
    m_PeerAsSet = true;
}

std::vector<CCfgRecord> CCfgServer::Records()
{
    std::lock_guard lk(m_Lock);
    return m_Records;
}

void CCfgServer::ClearRecords()
{
    std::lock_guard lk(m_Lock);
    m_Records.clear();
}

// Waits until n records are held in all since the last ClearRecords, not n new ones; returns at
// once if they are there already, and false when the time runs out first.
bool CCfgServer::WaitRecords(std::size_t n, int ms)
{
    std::unique_lock lk(m_Lock);
    return m_Cond.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_Records.size() >= n; });
}

bool CCfgServer::IsAllowed(const std::string& configXml, const in6_addr& peer)
{
    Doc d(configXml);
    xmlNode* root = d.Root();
    std::vector<xmlNode*> entries;
    if (root)
        for (xmlNode* c = root->children; c; c = c->next)
            if (IsElem(c, "CfgIP"))
                entries.push_back(c);
    // No CfgIP entry means no restriction.
    if (entries.empty())
        return true;
    static const unsigned char mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 127, 0, 0, 1};
    if (IN6_IS_ADDR_LOOPBACK(&peer) || std::memcmp(peer.s6_addr, mapped, 16) == 0)
        return true;
    for (xmlNode* e : entries)
    {
        in6_addr a{};
        if (::inet_pton(AF_INET6, Attr(e, "IPv6").c_str(), &a) != 1)
            a = in6_addr{};
        // Kept within 0 to 128, so that the comparisons below stay inside the 16 bytes of an
        // address.
        int n = std::min(IntAttr(e, "Pref"), 128);
        if (n < 0)
            n = 0;
        if (std::memcmp(peer.s6_addr, a.s6_addr, n / 8) != 0)
            continue;
        // Compares the bits left after the whole bytes. Pref 20 compares 2 bytes, then the top 4
        // bits of the third with mask 0xF0; Pref 128 compares all 16 bytes and skips this, so byte
        // 16 is never read.
        if (n % 8 != 0)
        {
            unsigned char m = static_cast<unsigned char>(0xFF << (8 - n % 8));
            if ((peer.s6_addr[n / 8] & m) != (a.s6_addr[n / 8] & m))
                continue;
        }
        return true;
    }
    return false;
}
