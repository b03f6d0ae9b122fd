/*
 * Decodes one V7 sub-message held in a fixed buffer whose first byte is its length and second its
 * type. Set fills the buffer, and a Get… decoder then tests type and least length through Check
 * before it reads at fixed offsets with B, W and U. A failed decoder leaves its outputs untouched.
 * FrsParse and Get form a second way in, a sequential read that shares m_Cursor; the fixed
 * decoders neither use nor move it.
 */
#include "v7/MsgV7.h"

#include "bus/Mes.h"

#include <cstring>

void CMsgV7::Clear()
{
    std::memset(m_Buf, 0, sizeof m_Buf);
    m_Cursor = 0;
}

void CMsgV7::Set(const unsigned char* p)
{
    // Clearing first zeroes the bytes beyond the new length and resets the cursor. p must not
    // point into this object's own buffer, which is wiped before the copy. A length byte of 255
    // still fits the 256-byte buffer.
    Clear();
    if (p)
        std::memcpy(m_Buf, p, p[0]);
}

int CMsgV7::FrsParse()
{
    if (m_Buf[0] < 2)
    {
        m_Cursor = 1;
        return -1;
    }
    m_Cursor = 2;
    return m_Buf[1];
}

bool CMsgV7::Get(void* dst, int n)
{
    // A refused read leaves the cursor where it was, so a shorter read can follow. With length 6
    // and cursor 4, n = 2 passes and n = 3 fails.
    if (n < 0 || m_Cursor < 0 || m_Cursor + n > m_Buf[0])
        return false;
    if (n)
        std::memcpy(dst, m_Buf + m_Cursor, static_cast<size_t>(n));
    m_Cursor += n;
    return true;
}

unsigned long long CMsgV7::U(int off, int n) const
{
    unsigned long long v = 0;
    // Runs from the highest offset down, so the last byte lands on top: bytes 34 12 (hex) give
    // 0x1234. Ranges are not tested here; callers run Check first.
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | m_Buf[off + i];
    return v;
}

bool CMsgV7::SetLiftState(const unsigned char* five, CSostDev& sost)
{
    // Five state bytes taken as a 6-byte group, spread over six-bit characters.
    unsigned char group[6] = {five[0], five[1], five[2], five[3], five[4], 0};
    unsigned char chars[10] = {};
    CMes::Conv8To6(6, group, chars, 10);
    return sost.SetData(chars, 10);
}

bool CMsgV7::GetStatusLU(int& a, int b[3], int& c, int& d, int& e, int& f, int& g, int& h, int& i, int& j,
                         int& k)
{
    if (!Check(tmStatusLU, 16))
        return false;
    a = W(2);
    b[0] = B(4);
    b[1] = B(5);
    b[2] = B(6);
    c = B(7);
    d = B(8);
    // 0xFFFF is passed on as 0, so callers can't tell it from a real zero.
    e = W(9) == 0xFFFF ? 0 : W(9);
    f = B(11);
    g = B(12);
    h = B(13);
    i = B(14);
    j = B(15);
    k = 0;  // the eleventh output has no field in the record; kept for callers
    return true;
}

bool CMsgV7::GetStatusLift(bool& flag, int& num, int& b3, int& b4, int& b5, int& b6, int& b7, int& b8,
                           int& b9, int& b10, int& b11, int& w12, int& b14, int& b15, int& b16)
{
    if (!Check(tmStatusLift, 17))
        return false;
    // One byte holds two values: 0x85 gives flag true and num 5.
    flag = (B(2) & 0x80) != 0;
    num = B(2) & 0x7F;
    b3 = B(3);
    b4 = B(4);
    b5 = B(5);
    b6 = B(6);
    b7 = B(7);
    b8 = B(8);
    b9 = B(9);
    b10 = B(10);
    b11 = B(11);
    w12 = W(12);
    b14 = B(14);
    b15 = B(15);
    b16 = B(16);
    return true;
}

bool CMsgV7::GetStatusRelay(CSostDev& sost)
{
    if (!Check(tmStatusClassic, 7))
        return false;
    SetLiftState(m_Buf + 2, sost);
    return true;
}

bool CMsgV7::GetSensorRelay(CSostSens& sens, unsigned char& extra)
{
    if (!Check(tmPointClassic, 5))
        return false;
    unsigned char chars[8] = {};
    CMes::Conv8To6(3, m_Buf + 2, chars, 8);
    sens.SetData(chars, 8);
    // The extra byte is optional: offset 6 exists only from length 7 on. In a shorter record the
    // caller's value stays as it was.
    if (m_Buf[0] >= 7)
        extra = m_Buf[6];
    return true;
}

bool CMsgV7::GetCallCommand(long long& a, long long& b, long long& c, long long& d, long long& e)
{
    if (!Check(tmCallCommand, 42))
        return false;
    a = static_cast<long long>(U(2, 8));
    b = static_cast<long long>(U(10, 8));
    c = static_cast<long long>(U(18, 8));
    d = static_cast<long long>(U(26, 8));
    e = static_cast<long long>(U(34, 8));
    return true;
}

bool CMsgV7::GetWorkStatistic(int& a, int& b, int& c, int& d)
{
    if (!Check(tmWorkStatistic, 18))
        return false;
    a = static_cast<int>(U(2, 4));
    b = static_cast<int>(U(6, 4));
    c = static_cast<int>(U(10, 4));
    d = static_cast<int>(U(14, 4));
    return true;
}

bool CMsgV7::GetTimeStamp(long long& ms, int& b7)
{
    if (!Check(tmTimeStamp, 8))
        return false;
    // Four bytes of seconds and one of hundredths: 5 and 25 give 5 * 1000 + 25 * 10 = 5250 ms.
    ms = static_cast<long long>(U(2, 4)) * 1000 + B(6) * 10;
    b7 = B(7);
    return true;
}

bool CMsgV7::GetLogDisp(int& b2, int& b3, int& b4, int& b5, int& w6, int& b8, int& b9, int& b10, int& b11,
                        int& w12, int& b14, int& b15, CSostDev& sost, unsigned char extra[5])
{
    if (!Check(tmLogDisp, 21))
        return false;
    b2 = B(2);
    b3 = B(3);
    b4 = B(4);
    b5 = B(5);
    w6 = W(6);
    b8 = B(8);
    b9 = B(9);
    b10 = B(10);
    b11 = B(11);
    w12 = W(12) == 0xFFFF ? 0 : W(12);
    b14 = B(14);
    b15 = B(15);
    SetLiftState(m_Buf + 16, sost);
    if (extra)
    {
        // The five trailing bytes are present only from length 26 (21 + 5); otherwise the caller
        // gets zeros, not old contents.
        std::memset(extra, 0, 5);
        if (m_Buf[0] >= 26)
            std::memcpy(extra, m_Buf + 21, 5);
    }
    return true;
}
