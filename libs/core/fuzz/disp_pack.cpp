// Feeds received datagrams to CPackDisp::Decoding, plain and enciphered, then uses the
// packet the way a session does: reply idents, messages, lookups, dumps and merging.
#include "disp/PackDisp.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using u8 = std::uint8_t;

void Use(CPackDisp& p)
{
    int count = 0;
    const u8* r = p.GetReply(count);
    if (count < 0 || count > CPackDisp::MaxReply)
        std::abort();
    if (count > 0)
    {
        // The idents lie inside the packet, after its header.
        if (r < p.Data() + CPackDisp::HeadLen || r + count > p.Data() + p.Len())
            std::abort();
        volatile u8 sink = 0;
        for (int i = 0; i < count; ++i)
            sink = static_cast<u8>(sink ^ r[i]);
    }
    if (p.IsValid() && !p.TestCRC())
        std::abort();

    CMesDisp m;
    p.BegGet();
    while (p.GetMes(m))
        if (!m.IsValid() || m.Len() > CMesDisp::MaxLen)
            std::abort();
    p.IsExistClose();
    long t;
    DBGUID g;
    p.GetTimeAndGUID(t, g);
    (void)p.ToString(L">");
    (void)p.DumpString(L">");

    // Merging a received packet into a fresh one never passes the size limit.
    CPackDisp into;
    CPackDisp other = p;
    into.Link(other);
    if (into.Len() > CPackDisp::MaxLen || other.Len() > CPackDisp::MaxRecvLen)
        std::abort();
    if (into.HasMessages())
    {
        CPackDisp again;
        u8 plain[CPackDisp::ImageSize];
        const int n = into.Encoding(plain, sizeof plain, nullptr);
        again.Decoding(plain, n, nullptr);
        if (!again.IsValid())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2 * CPackDisp::ImageSize)
        return 0;
    const int n = static_cast<int>(size);

    CPackDisp plain;
    plain.Decoding(data, n, nullptr);
    Use(plain);

    static CIdeaCtx ctx = [] {
        CIdeaCtx c;
        const u8 key[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                            0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        c.Key(key);
        return c;
    }();
    CPackDisp ciphered;
    ciphered.Decoding(data, n, &ctx);
    Use(ciphered);

    // Enciphering what deciphered gives it back.
    if (ciphered.IsValid())
    {
        u8 wire[CPackDisp::MaxDatagram];
        const int w = ciphered.Encoding(wire, sizeof wire, &ctx);
        CPackDisp back;
        back.Decoding(wire, w, &ctx);
        if (!back.IsValid() || back.Len() != ciphered.Len() ||
            std::memcmp(back.Data(), ciphered.Data(), static_cast<size_t>(back.Len() + 2)) != 0)
            std::abort();
    }
    return 0;
}
