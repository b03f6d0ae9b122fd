#pragma once
// One frame of intercom voice between the dispatch side and a point of the bus.
//
// Bytes: 0..95 four 24-byte G.723.1 frames, 96 direction, 97 the constant 27,
// 98..101 origin unit, slot, device, point, 102..105 the destination quadruple,
// 106 hop count (0..15), 107..122 the conversation GUID, 123 frame type
// (254 an error frame), 124 the error code of an error frame (length 125).
// A frame taken from raw bytes may hold up to 256 bytes; all bytes past the
// length are 0.

#include "base/DBGUID.h"
#include "text/DBString.h"

class CPackVoice
{
public:
    static constexpr int MaxLen = 256;
    static constexpr int VoiceLen = 96;
    static constexpr int FrameLen = 124;

    // Frame types; the programs' voice code chooses the values other than 254.
    enum typPack : int
    {
        typVoice = 0,
        typError = 254,
    };

    // Error codes of an error frame; chosen by the programs' voice code.
    enum codError : int
    {
        errNone = 0,
    };

    int m_Len = FrameLen;
    unsigned char m_Buf[MaxLen] = {};
    int m_Tag = -1;  // kept in memory with the frame, never sent

    CPackVoice();
    // Raw bytes: n 0..256 copied; any other n gives length 0.
    CPackVoice(int n, const unsigned char* p);
    CPackVoice(const CPackVoice& other);
    CPackVoice& operator=(const CPackVoice& other);

    const unsigned char* GetVoice() const { return m_Buf; }
    // The 96 speech bytes and the direction byte p[96].
    void SetVoice(const unsigned char* p);
    int GetDirect() const { return m_Buf[96]; }
    void SetDirect(int v) { m_Buf[96] = static_cast<unsigned char>(v); }

    int GetOrigUM() const { return m_Buf[98]; }
    void SetOrigUM(int v) { m_Buf[98] = static_cast<unsigned char>(v); }
    int GetOrigSlot() const { return m_Buf[99]; }
    void SetOrigSlot(int v) { m_Buf[99] = static_cast<unsigned char>(v); }
    int GetOrigDev() const { return m_Buf[100]; }
    void SetOrigDev(int v) { m_Buf[100] = static_cast<unsigned char>(v); }
    int GetOrigPoint() const { return m_Buf[101]; }
    void SetOrigPoint(int v) { m_Buf[101] = static_cast<unsigned char>(v); }
    int GetDestUM() const { return m_Buf[102]; }
    void SetDestUM(int v) { m_Buf[102] = static_cast<unsigned char>(v); }
    int GetDestSlot() const { return m_Buf[103]; }
    void SetDestSlot(int v) { m_Buf[103] = static_cast<unsigned char>(v); }
    int GetDestDev() const { return m_Buf[104]; }
    void SetDestDev(int v) { m_Buf[104] = static_cast<unsigned char>(v); }
    int GetDestPoint() const { return m_Buf[105]; }
    void SetDestPoint(int v) { m_Buf[105] = static_cast<unsigned char>(v); }

    int GetHop() const { return m_Buf[106]; }
    void SetHop(int v) { m_Buf[106] = static_cast<unsigned char>(v); }
    // One more hop while the count is 14 or less; false at 15 and above.
    bool IncHop();

    DBGUID GetGUID() const;
    void SetGUID(const DBGUID& guid);
    int GetTyp() const { return m_Buf[123]; }
    void SetTyp(typPack t) { m_Buf[123] = static_cast<unsigned char>(t); }
    void SetError(codError e);
    int GetError() const;

    // This frame answers req: origin and destination swapped against req's, req's GUID
    // and tag taken.
    void SetAnswer(const CPackVoice& req);
    // Swaps this frame's origin and destination in place.
    void SetAnswer();

    DBString ToString(const wchar_t* prefix) const;
};
