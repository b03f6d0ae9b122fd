#pragma once

#include <string>
// CPackDisp: one UDP datagram of the client-server (Disp) protocol.
//
// Plain datagram, little-endian:
//   0      u16  L: bytes before the CRC (header, messages, reply idents)
//   2      u8   ident: 1..255 when the sender's window tracks the packet, 0 otherwise
//   3      u8   0x10 | n, n = number of reply idents (0..15)
//   4      ...  messages back to back (empty placeholders 02 00 may stand among them)
//   L - n  n    reply idents: the packets this one acknowledges
//   L      u16  CRC-16/XMODEM of bytes 0..L-1
// On the wire the plain datagram plus 0..7 random filler bytes is enciphered with IDEA
// in whole 8-byte blocks (1..65 of them), followed by 0..3 random bytes in the clear.
//
// Every change to the image recomputes the CRC, so a built packet is always ready to
// encode. A packet is plain data without locks.

#include <cstdint>

#include "base/DBGUID.h"
#include "base/Idea.h"
#include "disp/MesDisp.h"
#include "text/DBString.h"

class CPackDisp
{
public:
    using u8 = std::uint8_t;

    static constexpr int HeadLen = 4;         // length, ident, reply byte
    static constexpr int MaxLen = 511;        // longest L we build
    static constexpr int MaxRecvLen = 514;    // longest L we accept
    static constexpr int MaxReply = 15;       // reply idents in one packet
    static constexpr int MaxBlocks = 65;      // enciphered blocks in one datagram
    static constexpr int MaxDatagram = 523;   // 65 blocks and a 3-byte tail
    static constexpr int ImageSize = 524;     // also the receive buffer size

    CPackDisp();
    // A packet holding `m` as its only message (an untyped message becomes a placeholder).
    explicit CPackDisp(const CMesDisp& m);
    CPackDisp(const CPackDisp& other);
    CPackDisp& operator=(const CPackDisp& other);  // the copy's read position is 4

    void Clear();  // the empty packet: 04 00 00 10 and its CRC

    // Appends a message; false (packet unchanged) past 511 bytes or for a Voice message
    // into a packet that already holds something.
    bool AddMes(const CMesDisp& m);
    void BegGet();
    // The next typed message, skipping placeholders; false at the end or at a damaged length.
    bool GetMes(CMesDisp& m) const;
    // The same walk in place, from `pos` (4 for the first message): the next typed message's
    // bytes and length, pos moved past it; for readers that need no copy of each message.
    bool NextMes(int& pos, const u8*& mes, int& len) const;

    void SetIdent(int ident);
    void DelIdent();
    int GetIdent() const { return m_Ident; }

    // Appends reply idents; false (unchanged) past 511 bytes or 15 idents.
    bool AddReply(const u8* idents, int count);
    // The reply idents at the end of the packet and their number (null when there are none).
    const u8* GetReply(int& count) const;

    void CalcCrc();
    void CalcCrc(u8& low, u8& high) const;
    bool TestCRC() const;
    // CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
    static std::uint16_t Crc16(const u8* data, int n);

    // The datagram to send into dst (at most maxlen bytes), its size as the result; 0 when
    // nothing fits. With a context: whole enciphered blocks and a short random tail, the
    // tail cut to what dst holds; without: the plain datagram, cut to maxlen.
    int Encoding(u8* dst, int maxlen, CIdeaCtx* ctx);
    // Fills the packet from a received datagram of n bytes and sets the valid flag.
    void Decoding(const u8* src, int n, CIdeaCtx* ctx);
    // The checks of decoding applied to the present image; sets and returns the valid flag.
    bool UnPack();

    // Moves the messages of `other` that fit into this packet (see the session's merge).
    bool Link(CPackDisp& other);

    bool IsExistClose() const;                        // a CloseLink stands in the packet
    bool GetTimeAndGUID(long& time, DBGUID& guid) const;  // the first TimeAndGUID message

    // prefix, then " %02X" for every byte 0..L-1.
    DBString ToString(const wchar_t* prefix) const;
    // The same for logs: messages that carry a document, a profile, a password proof or
    // SQL (CMesDisp::IsSecret) show as " {<type name> <type>, <length> bytes}" in place of
    // their bytes; a part that cannot be walked as messages shows as " {<n> bytes}".
    DBString DumpString(const wchar_t* prefix) const;
    // The same as UTF-8 (the bytes of DumpString's ToStr), made without the wide text: a
    // peer that logs every datagram of a long transfer writes it at the pace of the wire.
    std::string DumpUtf8(const std::string& prefix) const;
    // Whether DumpString hides anything, that is, differs from ToString: a message it
    // hides, a part it cannot walk, or an image too long for it.
    bool DumpHides() const;

    int Len() const;                     // L
    int GetReplyCount() const { return m_Reply; }
    bool IsValid() const { return m_Valid; }
    bool IsVoice() const { return m_Voice; }
    bool HasMessages() const { return Len() - m_Reply > HeadLen; }
    const u8* Data() const { return m_Data; }

private:
    template <class Text>
    void DumpInto(Text& s) const;
    void SetLen(int n);
    // Appends the bytes of one message in front of the reply idents, without a CRC.
    void Append(const u8* mes, int n);
    bool Walk(int end) const;  // every message from 4 ends within `end`

    u8 m_Data[ImageSize];
    mutable int m_Pos = HeadLen;
    bool m_Voice = false;
    bool m_Valid = true;
    int m_Ident = 0;
    int m_Reply = 0;
    int m_Avail = ImageSize;  // bytes of the image that came from the datagram
};
