// Feeds outside bytes to the link packet as a received frame: reading its messages,
// checking it, acknowledging, adding idents and joining it with a second packet made
// of the rest of the input. The 64-byte buffer bounds every step.
#include <cstdint>
#include <cstdlib>

#include "bus/PackMes.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckPacket(const CPackMes& p)
{
    Check(p.m_Len >= 0 && p.m_Len <= CPackMes::MaxLen);
    Check(p.m_NumRepl >= 0 && p.m_NumRepl <= CPackMes::MaxLen);
}

int ReadAll(CPackMes& p)
{
    p.BegGet();
    (void)p.IsValid();
    CMes m;
    int count = 0;
    while (p.GetMes(m))
    {
        Check(m.m_Len >= 5 && m.m_Len <= 58);
        ++count;
        Check(count <= 12);
    }
    Check(m.m_Len == 0);
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int n = size > 1000 ? 1000 : static_cast<int>(size);
    CPackMes p(n, data, 255);
    CheckPacket(p);
    Check(p.m_Len <= n);
    ReadAll(p);
    (void)p.Str(L"p");
    (void)p.GetOrig();
    (void)p.GetDest();

    CPackMes copy;
    copy = p;
    copy.SetOrigMes(201, 7);
    CheckPacket(copy);
    copy.CalcCrc();
    const int id = size > 0 ? data[0] : 0;
    copy.SetIdent(id);
    CheckPacket(copy);
    copy.AddIdent(id + 1);
    CheckPacket(copy);
    copy.AddRepl(static_cast<unsigned char>(id));
    CheckPacket(copy);
    copy.UnPack();
    CheckPacket(copy);
    copy.DelIdent();
    CheckPacket(copy);
    ReadAll(copy);

    // Join with a packet made of the second half.
    const size_t half = size / 2;
    CPackMes a(static_cast<int>(half > 63 ? 63 : half), data, 1);
    CPackMes b(static_cast<int>(size - half > 63 ? 63 : size - half), data + half, 2);
    (void)a.Link(b);
    CheckPacket(a);
    CheckPacket(b);
    ReadAll(a);
    ReadAll(b);

    // Messages taken out go back into a fresh packet while they fit.
    CPackMes fresh(1, 2, 255);
    p.BegGet();
    CMes m;
    while (p.GetMes(m))
        if (!fresh.AddMes(m))
            break;
    CheckPacket(fresh);
    fresh.BegGet();
    Check(fresh.IsValid());
    return 0;
}
