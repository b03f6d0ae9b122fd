// The optional services a lift unit supports, as the server reports them: up to four bytes
// in which service s sits at position s + 2 of a stream of 6-bit groups (byte (s+2)/6,
// bit (s+2)%6); the two high bits of every byte and the first two positions carry nothing.
#pragma once

class CSuppSrvB
{
public:
    enum suppSrv : int
    {
        srvMax = 10,  // services are numbered 0..10
    };

    int m_Len = 0;                      // bytes received, 0..4
    unsigned char m_Data[4] = {0, 0, 0, 0};

    void Clear();
    // Stores count bytes (0..4); false, leaving the set empty, for a null pointer or a bad count.
    bool Set(const unsigned char* bytes, int count);
    bool tstBit(int s) const;
    void setBit(int s);
    void clrBit(int s);
};
