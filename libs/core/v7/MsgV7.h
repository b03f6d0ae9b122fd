#pragma once
// One sub-message of a V7 state report: [length, counting itself][type][fields], at most
// 255 bytes, multi-byte fields little-endian. The decoders check the type and that every
// mandatory field is present; they never read past the sub-message.

#include "bus/SostDev.h"
#include "bus/SostSens.h"

class CMsgV7
{
public:
    enum typMsgv7 : int
    {
        tmStatusLU = 0,
        tmStatusLift = 1,
        tmStatusClassic = 2,
        tmPointClassic = 3,
        tmCallCommand = 4,
        tmWorkStatistic = 5,
        tmTimeStamp = 6,
        tmLogDisp = 11,
    };
    static constexpr int s_MaxType = 11;

    CMsgV7() = default;
    explicit CMsgV7(const unsigned char* p) { Set(p); }

    void Clear();
    // Copies p[0] bytes (the length byte decides); null clears.
    void Set(const unsigned char* p);
    int TypMes() const { return m_Buf[0] < 2 ? -1 : m_Buf[1]; }
    bool IsValid() const { return m_Buf[0] >= 2 && m_Buf[1] <= s_MaxType; }
    int Len() const { return m_Buf[0]; }
    const unsigned char* Data() const { return m_Buf; }
    // Cursor after the type; the type, or -1 (cursor 1) when shorter than 2.
    int FrsParse();
    // n bytes at the cursor; false when fewer remain.
    bool Get(void* dst, int n);

    bool GetStatusLU(int& a, int b[3], int& c, int& d, int& e, int& f, int& g, int& h, int& i, int& j,
                     int& k);
    bool GetStatusLift(bool& flag, int& num, int& b3, int& b4, int& b5, int& b6, int& b7, int& b8,
                       int& b9, int& b10, int& b11, int& w12, int& b14, int& b15, int& b16);
    bool GetStatusRelay(CSostDev& sost);
    bool GetSensorRelay(CSostSens& sens, unsigned char& extra);
    bool GetCallCommand(long long& a, long long& b, long long& c, long long& d, long long& e);
    bool GetWorkStatistic(int& a, int& b, int& c, int& d);
    bool GetTimeStamp(long long& ms, int& b7);
    bool GetLogDisp(int& b2, int& b3, int& b4, int& b5, int& w6, int& b8, int& b9, int& b10, int& b11,
                    int& w12, int& b14, int& b15, CSostDev& sost, unsigned char extra[5]);

private:
    bool Check(int type, int minLen) const { return m_Buf[0] >= minLen && m_Buf[0] >= 2 && m_Buf[1] == type; }
    int B(int off) const { return m_Buf[off]; }
    int W(int off) const { return m_Buf[off] | (m_Buf[off + 1] << 8); }
    unsigned long long U(int off, int n) const;
    static bool SetLiftState(const unsigned char* five, CSostDev& sost);

    unsigned char m_Buf[256] = {};
    int m_Cursor = 0;
};
