#pragma once
// One HTTP/1.1 request to a loopback address, plain or over TLS, read to the close: what a
// stand-in answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <string>

namespace cfgtest {

struct HttpAnswer
{
    std::string head;  // the status line and fields, without the blank line
    std::string body;
    int Status() const { return head.size() > 12 ? std::atoi(head.substr(9, 3).c_str()) : 0; }
};

inline HttpAnswer HttpRequest(const std::string& address, int port, const std::string& request)
{
    HttpAnswer a;
    const bool v4 = address.find(':') == std::string::npos;
    const int fd = ::socket(v4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int rc = -1;
    if (v4)
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    else
    {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET6, address.c_str(), &sa.sin6_addr);
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    std::string all;
    if (rc == 0 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()))
    {
        char buf[4096];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 5000) > 0)
        {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            all.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const std::size_t end = all.find("\r\n\r\n");
    a.head = all.substr(0, end);
    if (end != std::string::npos)
        a.body = all.substr(end + 4);
    return a;
}

inline HttpAnswer HttpGet(const std::string& address, int port, const std::string& target)
{
    return HttpRequest(address, port,
                       "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
}

// The whole answer to one request over TLS, the certificate checked against the CA for
// "localhost"; empty when the handshake or the check fails.
inline std::string TlsRequest(const std::string& address, int port, const std::string& ca, const std::string& request)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, ca.c_str(), nullptr);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, address == "127.0.0.1" ? "::ffff:127.0.0.1" : address.c_str(), &sa.sin6_addr);
    sa.sin6_port = htons(static_cast<uint16_t>(port));
    std::string all;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0)
    {
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        SSL_set_tlsext_host_name(ssl, "localhost");
        SSL_set1_host(ssl, "localhost");
        if (SSL_connect(ssl) == 1)
        {
            SSL_write(ssl, request.data(), static_cast<int>(request.size()));
            char buf[16384];
            int n;
            while ((n = SSL_read(ssl, buf, sizeof buf)) > 0)
                all.append(buf, static_cast<std::size_t>(n));
        }
        SSL_free(ssl);
    }
    ::close(fd);
    SSL_CTX_free(ctx);
    return all;
}

}  // namespace cfgtest
