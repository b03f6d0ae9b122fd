// A TCP server on the loopback address for targets whose readers take their bytes from a
// connection: each connection's request head is read whole, then the current input is sent
// as the answer and the sending side shut; the connection is closed once the client has
// closed it (or after 2 s), so that closing never resets it under the answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tavrfuzz {

class AnswerServer
{
public:
    AnswerServer()
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_Listen < 0 || ::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_Listen, 8) != 0 || ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        m_Port = ntohs(a.sin_port);
        std::thread([this] { Run(); }).detach();
    }
    int Port() const { return m_Port; }
    // The answer of the connections from now on.
    void Serve(const uint8_t* data, size_t size)
    {
        std::lock_guard lk(m_Lock);
        m_Answer.assign(reinterpret_cast<const char*>(data), size);
    }

private:
    void Run()
    {
        for (;;)
        {
            const int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos)
            {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, static_cast<size_t>(n));
            }
            std::string answer;
            {
                std::lock_guard lk(m_Lock);
                answer = m_Answer;
            }
            size_t sent = 0;
            while (sent < answer.size())
            {
                const ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
            pollfd p{fd, POLLIN, 0};
            while (::poll(&p, 1, 2000) > 0 && ::recv(fd, buf, sizeof buf, 0) > 0)
            {
            }
            ::close(fd);
        }
    }

    int m_Listen = -1;
    int m_Port = 0;
    std::mutex m_Lock;
    std::string m_Answer;
};

}  // namespace tavrfuzz
