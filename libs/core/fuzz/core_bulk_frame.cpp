// Feeds outside bytes to the framing of the bulk TCP download as the server's side of the
// connection would send them: the 4-byte length, then enciphered blocks. A length that is
// refused, or data that ends early, gives no text; a whole document is deciphered and read
// as UTF-16 without reading past what arrived.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/Idea.h"
#include "base/PoolThread.h"
#include "disp/BulkTCP.h"
#include "disp/SendDisp.h"

namespace {

// A session that sends nothing: the framing only reports through it.
class IdleSession : public CSendDisp
{
public:
    explicit IdleSession(BasePoolThread* pool) : CSendDisp(pool, in6addr_loopback, 0, 1, nullptr) { SetSink(&m_Quiet); }
    void LogSend(const in6_addr&, int, const CPackDisp&) override {}
    void LogReceive(const in6_addr&, int, const CPackDisp&) override {}
    int Send(const u8*, int length, const in6_addr&, int) override { return length; }
    void Disconnect(const in6_addr&, int) override {}
    void HandlingData(CPackDisp&) override {}

private:
    CNullLinkSink m_Quiet;
};

// The transfer's view of a session, keyed with zeros.
class Link : public CBulkLink
{
public:
    Link()
    {
        unsigned char key[16] = {};
        m_Ctx.Key(key);
    }
    CSendDisp& BulkSession() override { return m_Session; }
    BasePoolThread* BulkPool() const override { return const_cast<BasePoolThread*>(&m_Pool); }
    void EncryptBlocks(unsigned char* data, int blocks) override { m_Ctx.Encrypt(data, data, blocks); }
    void DecryptBlocks(unsigned char* data, int blocks) override { m_Ctx.Decrypt(data, data, blocks); }
    bool TransfersAborted() const override { return false; }
    void RegisterTransfer(int) override {}
    void UnregisterTransfer(int) override {}

private:
    BasePoolThread m_Pool{"fuzz"};
    IdleSession m_Session{&m_Pool};
    CIdeaCtx m_Ctx;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Link* link = new Link;  // lives until the process ends
    // The first byte picks the announced length: none (0), the one in the data, or another.
    int announced = 0;
    if (size > 0)
    {
        const uint8_t pick = data[0] % 3;
        ++data;
        --size;
        if (pick == 1 && size >= 4)
            std::memcpy(&announced, data, 4);
        else if (pick == 2)
            announced = 17;
    }
    size_t at = 0;
    const DBString text = CReceiveData::ReadDocument(*link, announced, [&](unsigned char* to, size_t n) -> long {
        // The connection delivers what the data holds, in pieces of at most 7 bytes.
        const size_t k = std::min({n, size - at, static_cast<size_t>(7)});
        std::memcpy(to, data + at, k);
        at += k;
        return static_cast<long>(k);
    });
    if (text.size() > size)
        std::abort();
    return 0;
}
