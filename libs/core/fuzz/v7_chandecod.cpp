// Outside datagrams through the V7 scramblers. The first byte picks the path: even feeds
// the rest to the decoders as a received datagram; odd takes the rest as a plain packet,
// codes it and checks that it decodes back to itself.
#include "v7/PackV7.h"

#include "v7_keys.inc"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    V7FuzzKeys();
    return 0;
}

static const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int n = static_cast<int>(size - 1 > 4096 ? 4096 : size - 1);
    const unsigned char* in = data + 1;
    if ((data[0] & 1) == 0)
    {
        CPackV7 p;
        if (p.ChanDecod(in, n, kKey))
        {
            CMsgV7 m;
            p.BegGet();
            while (p.GetMes(m))
            {
            }
        }
        CPackV7 c;
        c.ChanCloudDecod(in, n);
        return 0;
    }
    CPackV7 plain(n, in);
    if (plain.Len() < 13 || plain.Len() > CPackV7::s_MaxCoded || !CPackV7::IsValidClass(plain.Data()[0]))
        return 0;
    unsigned char out[1024];
    int k = plain.ChanCodSalt(out, sizeof out, kKey, data[0]);
    CPackV7 back;
    if (k != plain.Len() + 3 || !back.ChanDecod(out, k, kKey) || back.Len() != plain.Len() ||
        std::memcmp(back.Data(), plain.Data(), static_cast<size_t>(plain.Len())) != 0)
        std::abort();
    k = plain.ChanCloudCodSalt(out, sizeof out, data[0]);
    if (k != plain.Len() + 3 || !back.ChanCloudDecod(out, k) ||
        std::memcmp(back.Data(), plain.Data(), static_cast<size_t>(plain.Len())) != 0)
        std::abort();
    return 0;
}
