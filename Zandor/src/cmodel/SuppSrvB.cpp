/*
 * Keeps a lift unit's service flags in packed bytes: Set replaces the whole set, and the bit
 * methods find their place through Place, so a number out of range reads as false and changes
 * nothing.
 */
#include "cmodel/SuppSrvB.h"

#include <cstring>

namespace {

// Byte and bit of service s; false for a number outside 0..10.
bool Place(int s, int& byte, int& bit)
{
    if (s < 0 || s > CSuppSrvB::srvMax)
        return false;
    // Service 0 lands in byte 0, bit 2; service 10 gives 12, so byte 2, bit 0, still inside
    // m_Data.
    byte = (s + 2) / 6;
    bit = (s + 2) % 6;
    return true;
}

}  // namespace

void CSuppSrvB::Clear()
{
    m_Len = 0;
    std::memset(m_Data, 0, sizeof m_Data);
}

bool CSuppSrvB::Set(const unsigned char* bytes, int count)
{
    Clear();
    if (bytes == nullptr || count < 0 || count > 4)
        return false;
    m_Len = count;
    std::memcpy(m_Data, bytes, static_cast<size_t>(count));
    return true;
}

bool CSuppSrvB::tstBit(int s) const
{
    int byte = 0, bit = 0;
    return Place(s, byte, bit) && (m_Data[byte] >> bit & 1) != 0;
}

void CSuppSrvB::setBit(int s)
{
    int byte = 0, bit = 0;
    if (Place(s, byte, bit))
        m_Data[byte] = static_cast<unsigned char>(m_Data[byte] | 1u << bit);
}

void CSuppSrvB::clrBit(int s)
{
    int byte = 0, bit = 0;
    if (Place(s, byte, bit))
        m_Data[byte] = static_cast<unsigned char>(m_Data[byte] & ~(1u << bit));
}
