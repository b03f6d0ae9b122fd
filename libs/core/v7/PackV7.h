#pragma once
// One packet of the V7 unit protocol: a 13-byte header (class, ident, reply ident, source,
// destination, flags, type) and a payload. The raw bytes are kept together with the
// header fields decoded from them. Builders and readers return false and never throw.
//
// Channel coding (the 16-bit packet check, the system-key scrambler, the cloud scrambler
// and the cloud channel of the extended unit line) lives in ChanV7.cpp; its fixed values
// come from the installation file (CInstallKeys), never from the code.

#include "bus/Mes.h"
#include "v7/IdentV7.h"
#include "v7/MsgV7.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

class CPackV7
{
public:
    enum classPack : int
    {
        classLink = 3,
        classData = 4,
        classVoice = 7,
        classOther = 8,  // accepted as valid by the checks
    };
    enum typPack : int
    {
        typEmpty = 0,
        typMes = 1,       // class 4: tunnelled bus message; class 7: voice to / from the unit
        typAskCmd = 3,    // class 4: command (restart, intercom on/off)
        typCloseLink = 4, // class 3: the sender ends the link
        typLink5 = 5,     // class 3: carried unread
        typSubscr = 7,    // class 4: subscription
        typState = 10,    // class 4: sub-message request and state report
    };
    enum typAsk : int
    {
        askState = 0,
        askSubscr = 1,
        askRestart = 2,
        askGgsOn = 65,
        askGgsOff = 66,
    };
    enum typDirAsk : int
    {
        dirFromLU = 0,
        dirToLU = 1,
    };

    static constexpr int s_Header = 13;
    static constexpr int s_MaxPack = 1024;         // packet and its check
    static constexpr int s_MaxLinkPayload = 1009;  // 13 + 1009 + 2 = 1024
    static constexpr int s_MaxDataPayload = 1008;
    // The longest packet whose coded form still fits a 1024-byte datagram.
    static constexpr int s_MaxCoded = 1021;
    static constexpr int s_SubscrRecord = 28;
    static constexpr int s_MaxSubscr = 8;
    static constexpr int CloudPort = 4999;
    static constexpr unsigned char s_VoiceToLU = 0x5F;

    CPackV7() { Clear(); }
    CPackV7(const CIdentV7& src, const CIdentV7& dst);
    explicit CPackV7(const CMes& mes);
    CPackV7(int n, const unsigned char* raw);
    CPackV7(int n, const CMsgV7::typMsgv7* types);
    CPackV7(const CIdentV7& node, int p2, int p3, int n, const CMsgV7::typMsgv7* types);
    CPackV7(const CPackV7&) = default;
    CPackV7& operator=(const CPackV7&) = default;

    void Clear();
    void Pack();
    void UnPack();
    void SetID(const CIdentV7& src, const CIdentV7& dst);
    void SetIdent(int ident);
    void DelIdent();
    bool AddRepl(unsigned char r);
    bool SetLink(int type, const unsigned char* data, int n);
    bool SetVoice(int type, const unsigned char* data, int n);
    bool SetData(int type, const unsigned char* data, int n);
    bool SetAsk(int type, int kind, int dir, const unsigned char* data, int n);
    bool SetAskData(const unsigned char* data, int n);
    bool SetMes(const CMes& mes);
    bool SetVoiceToLU(const unsigned char* voice96);
    bool GetMes(CMes& mes) const;
    void BegGet() const { m_Cursor = s_Header + 1; }
    bool GetMes(CMsgV7& msg) const;
    bool AddSubscription(const CIdentV7& node, int p1, int p2, int p3, int cls, int type, int n,
                         const unsigned char* data);

    bool IsOnOffGGS() const;
    bool IsInIdent() const { return m_Class == classData && m_Type != 0; }
    bool IsCloseLink() const { return m_Class == classLink && m_Type == typCloseLink; }
    bool IsCloseLink(CIdentV7& who) const;
    bool IsRestart() const
    {
        return m_Class == classData && m_Type == typAskCmd && m_Ask == askRestart && m_Dir == 1;
    }
    bool IsEQ(const CPackV7& o) const;

    // Checks.
    void CalcCrc();
    bool TestCRC() const;
    static unsigned short CalcCrc16(const unsigned char* p, int n);
    static unsigned char CalcCrc(const unsigned char* p, int n);
    static bool IsValidClass(int cls) { return cls == 3 || cls == 4 || cls == 7 || cls == 8; }

    // Channel coding; coders return the bytes written (0 on failure), decoders true when
    // the packet check matches and the class is valid.
    int ChanCod(unsigned char* out, int outSize, const unsigned char* key16);
    bool ChanDecod(const unsigned char* in, int n, const unsigned char* key16);
    int ChanCloudCod(unsigned char* out, int outSize);
    bool ChanCloudDecod(const unsigned char* in, int n);
    int ChanCloudProCod(unsigned char* out, int outSize, const unsigned char* key16);
    bool ChanCloudProDecod(const unsigned char* in, int n, unsigned char* key16out);
    // The same coders with a given salt (tests check the wire bytes with it).
    int ChanCodSalt(unsigned char* out, int outSize, const unsigned char* key16, unsigned char salt);
    int ChanCloudCodSalt(unsigned char* out, int outSize, unsigned char salt);

    // Installation values (TAVRKeys.xml); each throws ErrorXML when missing.
    static std::array<unsigned char, 16> ForKeySYS();
    static std::array<unsigned char, 16> DefaultKey();
    static std::array<unsigned char, 16> CloudKey();
    static std::array<unsigned char, 16> KeyPro();

    // Accessors.
    int Len() const { return m_Len; }
    const unsigned char* Data() const { return m_Buf; }
    unsigned char* Buf() { return m_Buf; }
    int Class() const { return m_Class; }
    int Type() const { return m_Type; }
    int Ask() const { return m_Ask; }
    int Dir() const { return m_Dir; }
    int Ident() const { return m_Ident; }
    int Repl() const { return m_Repl; }
    const CIdentV7& Src() const { return m_Src; }
    const CIdentV7& Dst() const { return m_Dst; }
    int Flags() const { return m_Flags; }
    bool IsValid() const { return m_Valid; }
    // Payload (after the header) and its length.
    const unsigned char* Payload() const { return m_Buf + s_Header; }
    int PayloadLen() const { return m_Len > s_Header ? m_Len - s_Header : 0; }

    bool m_Requeue = false;

private:
    bool SetPayload(int cls, int type, const unsigned char* data, int n, int max);
    int Scramble(unsigned char* out, int outSize, const unsigned char* key16, unsigned char salt);
    int CloudScramble(unsigned char* out, int outSize, unsigned char salt);

    // The bytes: 1024 of packet and check, and two more so the check of a packet read
    // whole from 1024 raw bytes still has room.
    unsigned char m_Buf[s_MaxPack + 2];
    int m_Len;
    mutable int m_Cursor;
    int m_Class, m_Type;
    int m_Ask, m_Dir;
    int m_Ident, m_Repl;
    CIdentV7 m_Src, m_Dst;
    int m_Flags;
    bool m_Valid;
};

// Packets handed from a receive procedure to the program's window thread.
class InpQueuePackV7
{
public:
    bool Put(const CPackV7& pack);
    bool Read(CPackV7& pack);
    size_t Count();

private:
    std::mutex m_Mutex;
    std::deque<CPackV7> m_Queue;
};
