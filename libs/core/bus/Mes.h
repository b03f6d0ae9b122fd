#pragma once
// One message of the V6 local bus: at most 63 six-bit characters (two bus addresses,
// a hop count, a type and a payload whose layout depends on the type). The characters
// are kept exactly as they travel; beside them the header and payload fields decoded
// from them, so handlers read a field instead of unpacking characters.
//
// Character layout: 0-1 origin unit:slot, 2-3 destination unit:slot, 4 hop count,
// 5 type, 6.. payload. Characters past the length are always 0, so the decoders may
// look at a fixed character without a length test and read 0 for a short message.
//
// Builders never write past the 63 characters: a builder whose result would not fit
// leaves the message empty (length 0). Readers never read outside the message.

#include <cstdint>

#include "bus/SostDev.h"
#include "text/DBString.h"

class CMes
{
public:
    static constexpr int MaxLen = 63;

    // Message types. A type and the same type plus 32 are decoded alike; the types the
    // dispatch side sends have bit 5 set.
    enum typMes : int
    {
        mesConfigReply = 8,   // reply to the configuration request 40
        mesNVRAMWord = 10,    // one unit-memory word
        mesNVRAMRez = 13,     // unit-memory job result
        mesServiceReply = 14, // service message from a slot
        mesStateCLB = 24,     // bus-controller state
        mesState = 25,        // state reply
        mesDevReply = 26,     // device reply
        mesSensor = 28,       // sensor and relay state
        mesPrefix29 = 29,
        mesPrefix30 = 30,
        mesAlert = 31,
        mesRestart = 39,
        mesConfig = 40,       // configuration request
        mesNVRAMAsk = 42,     // read or write one unit-memory word
        mesNVRAMJob = 45,     // unit-memory job
        mesService = 46,      // service message to a slot
        mesGgs = 48,          // intercom control
        mesExclude = 49,
        mesStatePoll = 56,
        mesDevState = 57,
        mesDevAsk = 58,       // device request
        mesPrefix61 = 61,
        mesPrefix62 = 62,
    };

    // Request codes 0..31 of device-addressed messages.
    enum askFromMain : int
    {
        askPar = 0,       // device parameters
        askFloor = 5,     // floor data
        askExtSost = 10,  // extended state
        askServ18 = 18,   // service-18 request
    };

    // Service codes; 1..5 are sent. Code 2 carries an address in characters 7-8.
    enum typService : int
    {
        serv1 = 1,
        serv2 = 2,
        serv3 = 3,
        serv4 = 4,
        serv5 = 5,
    };

    enum subServ18 : int
    {
        serv18Sub11 = 11,
        serv18Sub63 = 63,
    };

    enum jobNVRAM : int
    {
        jobRead = 0,
        jobWrite = 1,
    };

    // 0 success, any other value an error code of the unit.
    enum rezNVRAM : int
    {
        rezOK = 0,
    };

    enum typPrefix : int
    {
        preNone = 0,
    };

    // The 32-bit value of an alert message with code 1.
    enum typAlert : std::uint32_t
    {
        alertNone = 0,
    };

    // Extended bits 0..7 of the extended state reply.
    enum bitExtended : int
    {
        bitExt0 = 0,
        bitExt7 = 7,
    };

    // Lift mode, a 4-bit value.
    enum modeLift : int
    {
        modeNone = 0,
    };

    int m_Len = 0;                         // characters in use, 0..63
    unsigned char m_Mes[MaxLen] = {};      // the characters as they travel
    std::uint32_t m_Time = 0;              // stamp of the link packet the message came in
    int m_Prior = 255;                     // packet priority; 255 when none
    int m_OrigUM = 0, m_OrigSlot = 0;      // decoded from characters 0-1
    int m_DestUM = 0, m_DestSlot = 0;      // decoded from characters 2-3
    int m_HopCount = 0;                    // character 4
    int m_Dev = 0;                         // device address, or the value byte of a prefix message
    int m_Typ = 0;                         // character 5 as it stands
    int m_Prefix = 0;
    int m_Ask = 0;                         // request code
    int m_AlertCod = 0;                    // character 6 of an alert
    std::uint32_t m_AlertVal = 0;          // value of an alert with code 1
    CSostDev m_Sost;                       // lift state of a state reply

    CMes();
    CMes(const CMes& other) = default;
    CMes& operator=(const CMes& other) = default;
    // Received characters; n outside 0..63 leaves the message empty.
    CMes(int n, const unsigned char* chars);
    // Type t with one payload character v.
    CMes(int du, int ds, int ou, int os, typMes t, unsigned char v);
    // Type t with n payload characters (at most 57).
    CMes(int du, int ds, int ou, int os, typMes t, const unsigned char* p, int n);
    // Device-addressed: device and request, then n data characters, then an optional
    // extra byte (0..255) in two characters.
    CMes(int du, int ds, int ou, int os, int dev, typMes t, askFromMain r, const unsigned char* p = nullptr,
         int n = 0, int extra = -1);
    // Unit-memory job (type 45): 12-bit word index, count, job; write data packed.
    CMes(int du, int ds, int ou, int os, jobNVRAM j, int index, int count, const unsigned char* data);
    // Unit-memory job result (type 13); data packed only for result 0.
    CMes(int du, int ds, int ou, int os, rezNVRAM res, int index, int count, const unsigned char* data);
    // Service message (type 46): code s, then n characters (at most 56).
    CMes(int du, int ds, int ou, int os, typService s, const unsigned char* p, int n);
    // Prefix message (type 61).
    CMes(int du, int ds, int ou, int os, typPrefix pre, unsigned char v);
    // Prefix message with request and data (type 62), n at most 54.
    CMes(int du, int ds, int ou, int os, typPrefix pre, unsigned char v, askFromMain r, int n,
         const unsigned char* p);
    // Service-18 request (type 58, request 18): the byte s and n bytes of p packed (n at most 38).
    CMes(int du, int ds, int ou, int os, int dev, subServ18 s, const unsigned char* p, int n);
    // Alert (type 31, code 1) with value v and optional data (at most 36 bytes).
    CMes(int du, int ds, int ou, int os, typAlert v, const unsigned char* data, int n);

    void Clear();
    bool SetDann(int n, const unsigned char* chars);
    void UnPack();
    void SetOrig(int unit, int slot);
    void SetDest(int unit, int slot);
    void SetDev(int dev);
    void SetTypMes(typMes t);
    void IncHopCount();
    bool IsGood() const;
    // Payload character i (character 6 + i); 0 outside the message.
    int operator[](int i) const;
    bool SetByte(int i, unsigned char v);

    bool GetNVRAM(int& index, unsigned short& value) const;
    int GetNVRAM(int& index, int& count, unsigned char* buf, int size) const;
    // A memory job's result that carries the bytes read. A write's confirmation names the
    // same address and count but carries none, and must not be taken for what the unit holds.
    bool HasNVRAMData() const { return m_Typ == mesNVRAMRez && m_Len > 10; }
    bool GetLbNVRAM(int& addr, unsigned short& value, bool& word) const;
    bool GetLbNVRAM(int& addr, unsigned short& value, bool& word, unsigned short& value2, bool& second) const;
    int GetIAP(unsigned char* buf, int size) const;
    // Alert data from character 13; returns the number of bytes unpacked (at most size).
    int GetAlert(void* buf, int size) const;
    bool GetSTAT(int& a, int& b, int& c, int& d) const;

    // Extended state reply (type 26, request 10).
    int LvlAsk10() const;
    bool TestBit(bitExtended n) const;
    int CurLvl() const;
    int Mode() const;
    int CodDmamge() const;
    bool TestAsk(int n) const;
    bool TestCmd(int n) const;

    static DBString nameMode(modeLift mode);

    // Bus address in two characters.
    static void SetAdr(unsigned char* p, int unit, int slot);
    static void GetAdr(const unsigned char* p, int& unit, int& slot);
    // Device and request code in two characters (flag for request 16..31).
    static void SetDevAsk(unsigned char* p, int dev, int ask);
    // The 16-bit unit-memory word of types 10 and 42 in three characters (writer form).
    static void SetWordChars(unsigned char* p, unsigned short w);
    static unsigned short GetWordChars(const unsigned char* p);

    // 3 bytes in 4 characters, least significant bits first.
    static bool Conv8To6(int count, const unsigned char* data, unsigned char* out, int outLen);
    static bool Conv6To8(int nChars, const unsigned char* chars, int unused, unsigned char* out, int outLen);
    bool Conv6To8(int nChars, int from, int unused, unsigned char* out, int outLen) const;

    DBString Str(const wchar_t* prefix) const;

private:
    void Header(int du, int ds, int ou, int os, int typ);
    bool IsExt10() const;
    int Ch(int i) const { return (i >= 0 && i < m_Len) ? m_Mes[i] : 0; }
};
