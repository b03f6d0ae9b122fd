#include "bus/EventA.h"

#include "text/NumberText.h"
#include "text/StringTable.h"

#include <cstring>
#include <cwchar>

namespace TAVRCloud {

DBString RootA::nameTypAccess(typAccess t)
{
    if (t < AccessRead || t > AccessClear)
        return DBString(L"?");
    return _S_(static_cast<unsigned short>(42073 + t));
}


int RootA::ConvNum(CSostDev::bitLB b)
{
    int n = b;
    if (n >= 0 && n <= 23)
        return 0x80 + 16 * (n / 6) + n % 6;
    if (n >= 24 && n <= 39)
        return 0xE0 + (n - 24);
    if (n == 40)
        return 0xC0;
    if (n == 41)
        return 0xD4;
    if (n == 42)
        return 0xD5;
    if (n >= 43 && n <= 55)
        return 0xF0 + (n - 40);
    return 0;
}

// Four 6-bit values a, b, c, d form one group of three bytes, the bytes of
// W = a + 64 b + 4096 c + 262144 d from the lowest.
bool RootA::Conv6To8(int n, const unsigned char* src, int, unsigned char* dst, int len)
{
    if (len > 0)
        std::memset(dst, 0, static_cast<size_t>(len));
    if (n < 0)
        return false;
    int groups = (n + 3) / 4;
    for (int g = 0; g < groups; ++g)
    {
        if (3 * g + 3 > len)
            return false;
        const unsigned char* s = src + 4 * g;
        uint32_t w = (s[0] & 63u) | (s[1] & 63u) << 6 | (s[2] & 63u) << 12 | (s[3] & 63u) << 18;
        dst[3 * g] = static_cast<unsigned char>(w);
        dst[3 * g + 1] = static_cast<unsigned char>(w >> 8);
        dst[3 * g + 2] = static_cast<unsigned char>(w >> 16);
    }
    return true;
}

bool RootA::Conv8To6(int n, const unsigned char* src, unsigned char* dst, int len)
{
    if (len > 0)
        std::memset(dst, 0, static_cast<size_t>(len));
    if (n < 0)
        return false;
    int groups = (n + 2) / 3;
    for (int g = 0; g < groups; ++g)
    {
        if (4 * g + 4 > len)
            return false;
        const unsigned char* s = src + 3 * g;
        uint32_t w = s[0] | s[1] << 8 | s[2] << 16;
        for (int k = 0; k < 4; ++k)
            dst[4 * g + k] = static_cast<unsigned char>((w >> (6 * k)) & 63u);
    }
    return true;
}

void EventA::Clear()
{
    CodEvent = 0;
    CodLift = CodUser = 0;
    DataEvent = DBTime();
    Sost.Clear();
    Tbl = KeySrv = Flags = Num = Icon = 0;
    Name.clear();
    Extra = Mode = Floor = 0;
    BitSost = KeyState = Origin = ScanPos = 0;
}

void EventA::Unpack()
{
    if (Num & 0x80)
    {
        Flags |= 0x10;
        int low = Num & 0x0F, grp = (Num >> 4) & 7;
        int bit = 43;
        if ((Num & 0x40) == 0)
            bit = low + 6 * grp;
        else if (grp == 4)
            bit = low == 0 ? 40 : 43;
        else if (grp == 5)
            bit = low == 4 ? 41 : low == 5 ? 42 : 43;
        else if (grp == 6)
            bit = low + 24;
        else if (grp == 7)
            bit = low + 40;
        BitSost = bit;
    }
    KeyState = (Flags & 2) ? ((Flags >> 2) & 1) : 2;
    Origin = (Flags & 1) ? 1 : 2;
}

bool EventA::NextSost(DBString& name, CSostDev::bitLB& b)
{
    for (int n = ScanPos; n <= CSostDev::bitIdle; ++n)
    {
        if (Sost.tstBit(n))
        {
            b = static_cast<CSostDev::bitLB>(n);
            name = CSostDev::naimSost(b);
            ScanPos = n + 1;
            return true;
        }
    }
    ScanPos = CSostDev::bitIdle + 1;
    return false;
}

DBString EventA::naimSost(CSostDev::bitLB b, bool)
{
    return CSostDev::naimSost(b);
}

bool EventA::GetNetAddr(int& net, int& node, int& slot) const
{
    int colon = Name.Find(L':', 0);
    if (colon <= 0)
        return false;
    DBString head = Name.Left(colon);
    int blank = head.ReverseFind(L' ');
    if (blank <= 0)
        return false;
    // "subnet:unit:slot" up to the next blank, each read whole within its field (a unit past
    // a byte or a slot past four bits names no node, never another one).
    std::string tail = Name.SubStr(blank + 1, -1).ToStr();
    tail = tail.substr(0, tail.find(' '));
    int v[3] = {};
    size_t fields = 0;
    if (ReadNumbers(tail, ':', 0, 65535, v, 3, &fields) != 3 || fields != 3 || v[1] > 255 || v[2] > 15)
        return false;
    net = v[0];
    node = v[1];
    slot = v[2];
    return true;
}

void EventA::CalcMaskSost(const unsigned char* bits, int n, unsigned& m1, unsigned& m2, unsigned& m3)
{
    m1 = m2 = m3 = 0;
    CSostDev s;
    s.Clear();
    // The long form with a two-byte information part, so that every bit has its byte.
    s.m_Len = 8;
    s.m_Info.m_Len = 2;
    for (int i = 0; i < n; ++i)
        s.setBit(bits[i]);
    unsigned char d[10] = {};
    s.GetData(d, 10);
    m1 = static_cast<unsigned>(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3];
    m2 = static_cast<unsigned>(d[4]) << 24 | d[5] << 16 | d[6] << 8 | d[7];
    m3 = static_cast<unsigned>(d[8]) << 8 | d[9];
}

void EventA::CalcMaskErr(unsigned& m1, unsigned& m2, unsigned& m3)
{
    static const unsigned char bits[] = {2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14,
                                         15, 16, 17, 18, 19, 20, 40, 41, 42, 24, 37, 38};
    CalcMaskSost(bits, static_cast<int>(sizeof bits), m1, m2, m3);
}

}  // namespace TAVRCloud
