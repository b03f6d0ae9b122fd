// Feeds outside bytes to the local-bus message: as received characters through every
// decoder, and as lengths and data for every builder. No reader may go outside the
// message or its output buffer, and no builder may pass 63 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bus/Mes.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckBuilt(const CMes& m)
{
    Check(m.m_Len >= 0 && m.m_Len <= CMes::MaxLen);
    for (int i = m.m_Len; i < CMes::MaxLen; ++i)
        Check(m.m_Mes[i] == 0);
}

void Decode(const CMes& m)
{
    int index = 0, count = 0;
    unsigned short value = 0, value2 = 0;
    bool word = false, second = false;
    (void)m.GetNVRAM(index, value);
    // Output buffers exactly as large as announced: ASan catches a write past them.
    for (int size : {0, 1, 5, 100})
    {
        auto* buf = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + 1));
        int r = m.GetNVRAM(index, count, size ? buf : nullptr, size);
        Check(r >= 0 && r <= 255);
        int iap = m.GetIAP(size ? buf : nullptr, size);
        Check(iap >= 0 && iap <= size);
        int alert = m.GetAlert(size ? buf : nullptr, size);
        Check(alert >= 0 && alert <= size);
        std::free(buf);
    }
    (void)m.GetLbNVRAM(index, value, word);
    (void)m.GetLbNVRAM(index, value, word, value2, second);
    int a = 0, b = 0, c = 0, d = 0;
    (void)m.GetSTAT(a, b, c, d);
    int lvl = m.LvlAsk10();
    Check(lvl >= -1 && lvl <= 2);
    for (int n = -1; n <= 26; ++n)
    {
        (void)m.TestAsk(n);
        (void)m.TestCmd(n);
        (void)m.TestBit(static_cast<CMes::bitExtended>(n));
    }
    (void)m.CurLvl();
    (void)m.Mode();
    (void)m.CodDmamge();
    (void)m.IsGood();
    for (int i = -3; i < 70; ++i)
        (void)m[i];
    unsigned char out[16];
    (void)m.Conv6To8(m.m_Len, -6, 0, out, 16);
    (void)m.Conv6To8(1000, 50, 0, out, 16);
    (void)m.Str(L"x");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As received characters.
    const int n = size > 1000 ? 1000 : static_cast<int>(size);
    CMes m(n, data);
    Check(size > 63 ? m.m_Len == 0 : m.m_Len == n);
    Decode(m);
    CMes copy(m);
    copy.IncHopCount();
    copy.SetDev(n * 7);
    (void)copy.SetByte(n % 70, 1);
    Decode(copy);

    // As builder arguments: the first bytes give counts, the rest the data (padded, as a
    // caller always owns as many bytes as it announces).
    if (size < 4)
        return 0;
    unsigned char p[256] = {};
    std::memcpy(p, data + 4, size - 4 > sizeof p ? sizeof p : size - 4);
    const int len = static_cast<int>(data[0]) - 32;  // -32..223, kept within p
    const int cnt = len < 0 ? len : (len > 200 ? 200 : len);
    const int extra = static_cast<int>(data[1]) * 2 - 100;
    const int dev = data[2];
    const auto ask = static_cast<CMes::askFromMain>(data[3] & 31);
    const auto typ = static_cast<CMes::typMes>(data[3] & 63);

    const CMes built[] = {
        CMes(1, 2, 3, 4, typ, p[0]),
        CMes(1, 2, 3, 4, typ, p, cnt),
        CMes(1, 2, 3, 4, dev, typ, ask, p, cnt, extra),
        CMes(1, 2, 3, 4, dev, typ, ask, nullptr, 0, extra),
        CMes(1, 2, 3, 4, static_cast<CMes::jobNVRAM>(data[1] & 1), dev * 16, cnt, p),
        CMes(1, 2, 3, 4, static_cast<CMes::rezNVRAM>(data[1] & 3), dev * 16, cnt, p),
        CMes(1, 2, 3, 4, static_cast<CMes::typService>(data[1] & 7), p, cnt),
        CMes(1, 2, 3, 4, static_cast<CMes::typPrefix>(data[1] & 63), p[0]),
        CMes(1, 2, 3, 4, static_cast<CMes::typPrefix>(data[1] & 63), p[0], ask, cnt, p),
        CMes(1, 2, 3, 4, dev, static_cast<CMes::subServ18>(data[1] & 63), p, cnt),
        CMes(1, 2, 3, 4, static_cast<CMes::typAlert>(dev * 0x01010101u), p, cnt),
    };
    for (const CMes& b : built)
    {
        CheckBuilt(b);
        Decode(b);
    }
    unsigned char packed[64];
    (void)CMes::Conv8To6(cnt, p, packed, data[1] % 65);
    unsigned char bytes[64];
    (void)CMes::Conv6To8(cnt, p, 0, bytes, data[1] % 65);
    return 0;
}
