#pragma once
// The firmware web server: HTTPS on loopback (::1 and 127.0.0.1, one port), one GET of
// /upload/firmware/firmware.zip answered with the archive and its Content-Length. Modes for
// tests: no length (the body chunked), a transfer that stops half-way (the connection
// closed), a refusal (404). The certificate decides whether a client trusts it.

#include <openssl/ssl.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CFwWeb
{
public:
    enum class Mode
    {
        Normal,
        NoLength,
        Interrupt,
        NotFound,
    };
    static constexpr const char* s_Path = "/upload/firmware/firmware.zip";

    CFwWeb(const std::string& certFile, const std::string& keyFile, const std::string& archive);
    ~CFwWeb();
    CFwWeb(const CFwWeb&) = delete;
    CFwWeb& operator=(const CFwWeb&) = delete;

    // Throws std::runtime_error.
    void Start();
    void Stop();
    int Port() const { return m_Port; }

    std::atomic<Mode> m_Mode{Mode::Normal};
    // Bytes per write of the body and the pause between writes (progress in tests).
    std::atomic<int> m_Block{16384};
    std::atomic<int> m_PauseMs{0};
    std::atomic<int> m_Requests{0};
    // Each request answered: its request line without the version ("GET /upload/..."), the
    // status and the bytes of the body sent. Set before Start.
    std::function<void(const std::string& request, int status, std::size_t bytes)> m_Served;

private:
    void Loop();
    void Serve(int fd);

    std::string m_Cert, m_Key, m_Archive;
    SSL_CTX* m_Ctx = nullptr;
    std::vector<int> m_Listen;
    int m_Port = 0;
    std::atomic<bool> m_Running{false};
    std::thread m_Thread;
};
