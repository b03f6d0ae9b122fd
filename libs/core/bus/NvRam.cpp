#include "bus/NvRam.h"

#include <cstring>

const unsigned char CNvRam::s_Tab[NumWords] = {
    0,  8,  16, 1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
};

void CNvRam::Clear()
{
    m_Index = 0;
    std::memset(m_Words, 0, sizeof m_Words);
    m_Mask[0] = m_Mask[1] = 0;
}

int CNvRam::NextIndex()
{
    if (m_Index < 0 || m_Index >= NumWords)
        m_Index = 0;
    int w = s_Tab[m_Index];
    if (++m_Index >= NumWords)
        m_Index = 0;
    return w;
}

void CNvRam::SetMask(int i)
{
    if (i >= 0 && i < NumWords)
        m_Mask[i / 32] |= 1u << (i % 32);
}

void CNvRam::ClrMask(int i)
{
    if (i >= 0 && i < NumWords)
        m_Mask[i / 32] &= ~(1u << (i % 32));
}

bool CNvRam::GetMask(int i) const
{
    return i >= 0 && i < NumWords && ((m_Mask[i / 32] >> (i % 32)) & 1u);
}

bool CNvRam::GetWord(int i, unsigned short& w) const
{
    w = 0;
    if (i < 0 || i >= NumWords)
        return false;
    w = m_Words[i];
    return GetMask(i);
}

bool CNvRam::SetWord(int i, unsigned short w)
{
    if (i < 0 || i >= NumWords)
        return false;
    m_Words[i] = w;
    SetMask(i);
    return true;
}

bool CNvRam::GetLowByte(int i, unsigned char& b) const
{
    if (i < 0 || i >= NumWords)
        return false;
    b = static_cast<unsigned char>(m_Words[i] & 0xFF);
    return GetMask(i);
}

bool CNvRam::GetHigByte(int i, unsigned char& b) const
{
    if (i < 0 || i >= NumWords)
        return false;
    b = static_cast<unsigned char>(m_Words[i] >> 8);
    return GetMask(i);
}

bool CNvRam::ExistDev(int a, int& present) const
{
    if (a < 0 || a > 255)
        return false;
    int w = NumWordLB(a);
    if (!GetMask(w))
        return false;
    present = (m_Words[w] >> (a % 16)) & 1;
    return true;
}

CNvRam& CNvRam::operator=(const unsigned char* p)
{
    if (p != nullptr)
        for (int i = 0; i < NumWords; ++i)
            m_Words[i] = static_cast<unsigned short>(p[2 * i] | (p[2 * i + 1] << 8));
    return *this;
}

bool CNvRam::operator==(const CNvRam& other) const
{
    return std::memcmp(m_Words, other.m_Words, sizeof m_Words) == 0;
}
