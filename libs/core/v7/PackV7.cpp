/*
 * Builds and reads V7 packets, keeping the raw bytes in m_Buf in step with the decoded header
 * fields. Builders set the fields, let Pack write the 13 header bytes, then add the payload and
 * set m_Len; UnPack goes the other way for received bytes. State reports are read one sub-message
 * at a time through a cursor that const readers also move. The queue at the end passes whole
 * packets between threads under a mutex.
 */
#include "v7/PackV7.h"

#include <algorithm>
#include <cstring>

void CPackV7::Clear()
{
    std::memset(m_Buf, 0, sizeof m_Buf);
    m_Len = 0;
    m_Cursor = 0;
    m_Class = m_Type = 0;
    // -1 says that no ask byte has been set or read, since a real kind is 0 to 127.
    m_Ask = -1;
    m_Dir = 1;
    m_Ident = m_Repl = 0;
    m_Src.Clear();
    m_Dst.Clear();
    m_Flags = 0;
    m_Valid = true;
    m_Requeue = false;
}

CPackV7::CPackV7(const CIdentV7& src, const CIdentV7& dst)
{
    Clear();
    m_Class = classData;
    m_Src = src;
    m_Dst = dst;
    Pack();
}

CPackV7::CPackV7(const CMes& mes)
{
    Clear();
    SetMes(mes);
}

// Keeps at most 1024 bytes of the input and ignores the rest. A null pointer, a negative count or
// fewer than 13 bytes give an invalid packet, not an exception, so callers must look at IsValid.
CPackV7::CPackV7(int n, const unsigned char* raw)
{
    Clear();
    if (!raw || n < 0)
        n = 0;
    int t = std::min(n, s_MaxPack);
    if (t > 0)
        std::memcpy(m_Buf, raw, static_cast<size_t>(t));
    m_Len = t;
    if (t > 12)
        UnPack();
    else
        m_Valid = false;
}

CPackV7::CPackV7(int n, const CMsgV7::typMsgv7* types)
{
    Clear();
    n = std::clamp(n, 0, 32);
    if (!types)
        n = 0;
    unsigned char b[32];
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(types[i]);
    SetAsk(typState, askState, dirToLU, b, n);
}

CPackV7::CPackV7(const CIdentV7& node, int p2, int p3, int n, const CMsgV7::typMsgv7* types)
{
    Clear();
    n = std::clamp(n, 0, 15);
    if (!types)
        n = 0;
    // The leading 0x80 takes one of the record's 16 data bytes, which is why at most 15 types are
    // let in.
    unsigned char match[16] = {0x80};
    for (int i = 0; i < n; ++i)
        match[1 + i] = static_cast<unsigned char>(types[i]);
    AddSubscription(node, 2, p2, p3, classData, typState, n + 1, match);
}

// Writes the header only and sets the length back to 13. Any payload is thereby cut off, so
// builders call this before they copy their data and set the final length.
void CPackV7::Pack()
{
    m_Buf[0] = static_cast<unsigned char>(m_Class);
    m_Buf[1] = static_cast<unsigned char>(m_Ident);
    m_Buf[2] = static_cast<unsigned char>(m_Repl);
    m_Src.GetValue(m_Buf + 3);
    m_Dst.GetValue(m_Buf + 7);
    m_Buf[11] = static_cast<unsigned char>(m_Flags);
    m_Buf[12] = static_cast<unsigned char>(m_Type);
    m_Len = s_Header;
}

void CPackV7::UnPack()
{
    if (m_Len <= 12)
    {
        m_Valid = false;
        return;
    }
    m_Class = m_Buf[0];
    m_Ident = m_Buf[1];
    m_Repl = m_Buf[2];
    m_Src.SetValue(m_Buf + 3);
    m_Dst.SetValue(m_Buf + 7);
    m_Flags = m_Buf[11];
    // The top bit of the type byte is masked off here but stays in m_Buf.
    m_Type = m_Buf[12] & 0x7F;
    m_Valid = true;
    if (m_Class == classData)
    {
        // A tunnelled message needs at least 18 bytes in all, that is, five of payload with its
        // length byte.
        if (m_Type == typMes && m_Len <= 17)
            m_Valid = false;
        // These types begin their payload with an ask byte: bit 7 is the direction, the low seven
        // bits the kind. 0xC1 gives direction 1 and kind 65, askGgsOn. For other types m_Dir and
        // m_Ask keep their previous values.
        if ((m_Type == 3 || m_Type == 4 || m_Type == 7 || m_Type == 10) && m_Len > s_Header)
        {
            m_Dir = (m_Buf[13] >> 7) & 1;
            m_Ask = m_Buf[13] & 0x7F;
        }
    }
    // Points past the ask byte, at the first sub-message of a state report.
    m_Cursor = s_Header + 1;
}

// Patches fields and bytes in place. Going through Pack instead would reset the length and lose
// the payload.
void CPackV7::SetID(const CIdentV7& src, const CIdentV7& dst)
{
    m_Src = src;
    m_Dst = dst;
    src.GetValue(m_Buf + 3);
    dst.GetValue(m_Buf + 7);
}

void CPackV7::SetIdent(int ident)
{
    m_Ident = ident;
    m_Buf[1] = static_cast<unsigned char>(ident);
}

void CPackV7::DelIdent()
{
    SetIdent(0);
}

bool CPackV7::AddRepl(unsigned char r)
{
    // The first nonzero reply ident stays; a second one is refused so that it can't replace an
    // acknowledgement already in the packet.
    if (m_Repl != 0)
        return false;
    m_Repl = r;
    m_Buf[2] = r;
    return true;
}

bool CPackV7::SetPayload(int cls, int type, const unsigned char* data, int n, int max)
{
    // Tested before anything changes, so a refused call leaves the packet as it was.
    if (n < 0 || n > max || (n > 0 && !data))
        return false;
    m_Class = cls;
    m_Type = type;
    Pack();
    if (n > 0)
        std::memcpy(m_Buf + s_Header, data, static_cast<size_t>(n));
    m_Len = s_Header + n;
    return true;
}

bool CPackV7::SetLink(int type, const unsigned char* data, int n)
{
    return SetPayload(classLink, type, data, n, s_MaxLinkPayload);
}

bool CPackV7::SetVoice(int type, const unsigned char* data, int n)
{
    return SetPayload(classVoice, type, data, n, s_MaxLinkPayload);
}

bool CPackV7::SetData(int type, const unsigned char* data, int n)
{
    return SetPayload(classData, type, data, n, s_MaxDataPayload);
}

// The ask byte comes on top of the data: 13 + 1 + 1008 = 1022 bytes at most, which leaves two for
// the packet check within 1024.
bool CPackV7::SetAsk(int type, int kind, int dir, const unsigned char* data, int n)
{
    if (!data)
        n = 0;
    if (n < 0 || n > s_MaxDataPayload)
        return false;
    m_Class = classData;
    m_Type = type;
    m_Ask = kind & 0x7F;
    m_Dir = dir ? 1 : 0;
    Pack();
    m_Buf[s_Header] = static_cast<unsigned char>((m_Ask & 0x7F) | (dir ? 0x80 : 0));
    if (n > 0)
        std::memcpy(m_Buf + s_Header + 1, data, static_cast<size_t>(n));
    m_Len = s_Header + 1 + n;
    return true;
}

// Replaces only what follows the ask byte and sets the length; the header and the ask byte must
// already be there from SetAsk. Null data or n <= 0 leaves just the ask byte.
bool CPackV7::SetAskData(const unsigned char* data, int n)
{
    if (n > s_MaxDataPayload)
        return false;
    if (n <= 0 || !data)
    {
        m_Len = s_Header + 1;
        return true;
    }
    std::memcpy(m_Buf + s_Header + 1, data, static_cast<size_t>(n));
    m_Len = s_Header + 1 + n;
    return true;
}

bool CPackV7::SetMes(const CMes& mes)
{
    if (mes.m_Len < 0 || mes.m_Len > CMes::MaxLen)
        return false;
    unsigned char b[CMes::MaxLen + 1];
    // The length byte counts itself: a 5-byte message is stored as 6 and its data, giving a packet
    // of 13 + 6 = 19 bytes. GetMes demands exactly this sum.
    b[0] = static_cast<unsigned char>(mes.m_Len + 1);
    std::memcpy(b + 1, mes.m_Mes, static_cast<size_t>(mes.m_Len));
    return SetData(typMes, b, mes.m_Len + 1);
}

bool CPackV7::SetVoiceToLU(const unsigned char* voice96)
{
    if (!voice96)
        return false;
    unsigned char b[97];
    std::memcpy(b, voice96, 96);
    b[96] = s_VoiceToLU;
    return SetVoice(typMes, b, 97);
}

bool CPackV7::GetMes(CMes& mes) const
{
    mes.Clear();
    if (m_Len < s_Header + 1 || m_Len != s_Header + m_Buf[s_Header])
        return false;
    return mes.SetDann(m_Buf[s_Header] - 1, m_Buf + s_Header + 1);
}

// Hands out the next sub-message per call and moves the cursor past it; BegGet starts again. A
// malformed length or a type above s_MaxType ends the reading without moving the cursor, so later
// calls fail too and what follows is not reached. The cursor is shared by all readers of the
// packet.
bool CPackV7::GetMes(CMsgV7& msg) const
{
    msg.Clear();
    if (m_Class != classData || m_Type != typState || m_Ask != askState || m_Dir != 0)
        return false;
    if (m_Cursor < s_Header + 1 || m_Cursor >= m_Len)
        return false;
    int l = m_Buf[m_Cursor];
    if (l < 2 || m_Cursor + l > m_Len || m_Buf[m_Cursor + 1] > CMsgV7::s_MaxType)
        return false;
    msg.Set(m_Buf + m_Cursor);
    m_Cursor += l;
    return true;
}

bool CPackV7::AddSubscription(const CIdentV7& node, int p1, int p2, int p3, int cls, int type, int n,
                              const unsigned char* data)
{
    n = std::clamp(n, 0, 16);
    if (!data)
        n = 0;
    unsigned char rec[s_SubscrRecord] = {0xFF, 0xFF};
    rec[2] = static_cast<unsigned char>(p1);
    rec[3] = static_cast<unsigned char>(p2);
    rec[4] = static_cast<unsigned char>(p3);
    node.GetValue(rec + 5);
    rec[9] = static_cast<unsigned char>(cls);
    rec[10] = static_cast<unsigned char>(type);
    rec[11] = static_cast<unsigned char>(n);
    if (n > 0)
        std::memcpy(rec + 12, data, static_cast<size_t>(n));
    // On a packet with no payload the first record creates the request, with a count byte of 1: 14
    // + 1 + 28 = 43 bytes. Source and destination set earlier are kept.
    if (m_Len <= s_Header)
    {
        unsigned char body[1 + s_SubscrRecord];
        body[0] = 1;
        std::memcpy(body + 1, rec, sizeof rec);
        return SetAsk(typSubscr, askSubscr, dirToLU, body, sizeof body);
    }
    if (m_Class != classData || m_Type != typSubscr || m_Len < s_Header + 2)
        return false;
    int count = m_Buf[s_Header + 1];
    if (count >= s_MaxSubscr || m_Len + s_SubscrRecord > s_MaxPack - 2)
        return false;
    std::memcpy(m_Buf + m_Len, rec, sizeof rec);
    m_Buf[s_Header + 1] = static_cast<unsigned char>(count + 1);
    m_Len += s_SubscrRecord;
    return true;
}

bool CPackV7::IsOnOffGGS() const
{
    if (m_Class != classData)
        return false;
    if (m_Type == typMes)
    {
        CMes m;
        return GetMes(m) && m.m_Typ == CMes::mesGgs;
    }
    return m_Type == typAskCmd && m_Dir == 1 && (m_Ask == askGgsOn || m_Ask == askGgsOff);
}

bool CPackV7::IsCloseLink(CIdentV7& who) const
{
    if (!IsCloseLink())
        return false;
    // The payload may name the node; without four bytes for it, who is cleared and the answer is
    // still true.
    if (m_Len >= s_Header + 4)
        who.SetValue(m_Buf + s_Header);
    else
        who.Clear();
    return true;
}

// Compares class, source, destination, type and payload, but skips ident, reply ident and flags
// (bytes 1, 2 and 11). The same content sent under another ident therefore counts as equal. A
// packet without payload equals nothing, itself included.
bool CPackV7::IsEQ(const CPackV7& o) const
{
    if (m_Len != o.m_Len || m_Len <= s_Header)
        return false;
    if (m_Buf[0] != o.m_Buf[0] || std::memcmp(m_Buf + 3, o.m_Buf + 3, 8) != 0)
        return false;
    return std::memcmp(m_Buf + 12, o.m_Buf + 12, static_cast<size_t>(m_Len - 12)) == 0;
}

bool InpQueuePackV7::Put(const CPackV7& pack)
{
    std::lock_guard lk(m_Mutex);
    m_Queue.push_back(pack);
    return true;
}

// Returns at once with false when the queue is empty; it does not wait for a packet.
bool InpQueuePackV7::Read(CPackV7& pack)
{
    std::lock_guard lk(m_Mutex);
    if (m_Queue.empty())
        return false;
    pack = m_Queue.front();
    m_Queue.pop_front();
    return true;
}

size_t InpQueuePackV7::Count()
{
    std::lock_guard lk(m_Mutex);
    return m_Queue.size();
}
