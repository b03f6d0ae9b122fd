// Outside datagrams through the cloud channel of the extended unit line; odd first bytes
// take the rest as a plain packet and check that it codes and decodes back to itself.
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int n = static_cast<int>(size - 1 > 4096 ? 4096 : size - 1);
    const unsigned char* in = data + 1;
    unsigned char key[16];
    if ((data[0] & 1) == 0)
    {
        CPackV7 p;
        p.ChanCloudProDecod(in, n, key);
        return 0;
    }
    CPackV7 plain(n, in);
    if (plain.Len() < 13 || plain.Len() > 1004 || !CPackV7::IsValidClass(plain.Data()[0]))
        return 0;
    const unsigned char unitKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    unsigned char out[1100];
    int k = plain.ChanCloudProCod(out, sizeof out, unitKey);
    CPackV7 back;
    if (k <= 0 || !back.ChanCloudProDecod(out, k, key) || back.Len() != plain.Len() ||
        std::memcmp(back.Data(), plain.Data(), static_cast<size_t>(plain.Len())) != 0 ||
        std::memcmp(key, unitKey, 16) != 0)
        std::abort();
    return 0;
}
