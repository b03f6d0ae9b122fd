#pragma once
// The packed state of one lift or lift unit: up to 48 state bits carried in 6-bit groups
// (bit n in byte n/6 at position n%6, the two top bits of each byte unused), plus the
// bus controller's information bits that say whether the state is current at all.
//
// Bits 40, 41 and 42 of a state are not taken from the state bytes: every operation on
// them goes to information bits 0 (idle for an hour), 10 (no information) and 11 (no link).

#include "text/DBString.h"

class CInfoCLB
{
public:
    int m_Len = 0;                 // information bytes in use: 0, 1 or 2
    unsigned char m_Data[2] = {};  // bits 0..5 in byte 0, bits 6..11 in byte 1

    enum : int
    {
        bitIdle = 0,     // idle for an hour
        bitNoInfo = 10,  // no information
        bitNoLink = 11,  // no link
    };

    void Clear();
    bool IsEmpty() const;
    bool tstBit(int b) const;
    void setBit(int b);
    void clrBit(int b);
    CInfoCLB() = default;
    CInfoCLB(const CInfoCLB& other) = default;
    CInfoCLB& operator=(const CInfoCLB& other) = default;
    int operator[](int i) const;
    void SetMove();
    bool SetData(const unsigned char* p, int n);
    int GetData(unsigned char* buf, int size) const;
    DBString BinStr() const;
    DBString HexStr() const;
    // True when `other` shows no information or no link that this one does not.
    bool NewError(const CInfoCLB& other) const;
    // True when the no-information and no-link bits agree; other bits are ignored.
    bool EQ(const CInfoCLB& other) const;
    bool operator==(const CInfoCLB& other) const;
};

class CSostDev
{
public:
    // State-bit numbers; the names follow the texts of the core string table.
    enum bitLB : int
    {
        bitKeyServ = 0,
        bitRestart = 1,
        bitMultiRevers = 2,
        bitMachRoom = 3,
        bitNoPower = 4,
        bitStopClamped = 5,
        bitCabinDoor = 6,
        bitSafetyChain = 7,
        bitDoorNotClosed = 8,
        bitChainShort = 9,
        bitCall = 10,
        bitUnauthMove = 11,
        bitMainDrive = 12,
        bitDoorDrive = 13,
        bitShaft = 14,
        bitSafetyDevice = 15,
        bitOutOfService = 16,
        bitMachRoomOpen = 17,
        bitBetweenFloors = 18,
        bitDoorSensor = 19,
        bitNoSerial = 20,
        bitMainDriveOn = 21,
        bitReserved1 = 22,
        bitChainBegin = 23,
        bitMoveChainOpen = 24,
        bitCallFromMR = 25,
        bitVoiceRoute = 26,
        bitStatLow = 27,
        bitStatHigh = 28,
        bitPassenger = 29,
        bitReserved30 = 30,
        bitReserved31 = 31,
        bitUser1 = 32,
        bitUser2 = 33,
        bitUser3 = 34,
        bitUser4 = 35,
        bitNoMains = 36,
        bitChainAC = 37,
        bitFire = 38,
        bitBattery = 39,
        bitIdle = 40,
        bitNoInfo = 41,
        bitNoLink = 42,
        bitLast = 47,
    };

    int m_Len = 0;                 // state bytes in use: 0, 4 or 8
    unsigned char m_Data[8] = {};  // 6 bits per byte
    CInfoCLB m_Info;

    void Clear();
    bool IsEmpty() const;
    bool tstBitDirect(int n) const;
    bool tstBit(int n) const;
    void setBit(int n);
    void clrBit(int n);
    CSostDev& operator=(const CSostDev& src);
    int operator[](int i) const;
    bool operator==(const CSostDev& other) const;
    // Equality as the network model sees it (bits 21 and 22 and the idle bit ignored).
    bool EQ(const CSostDev& other) const;
    DBString BinStr() const;
    DBString HexStr() const;
    void Normaliz();
    int GetCodErrHF() const;
    bool SetData(const unsigned char* p, int n);
    int GetData(unsigned char* buf, int size) const;
    bool IsError() const;
    static bool IsError(bitLB n);
    static bool IsNoValBit(bitLB n);
    int GetStatDriv() const;
    static unsigned short naimSostRes(bitLB n);
    static DBString naimSost(bitLB n);

    CSostDev() = default;
    CSostDev(const CSostDev& other) = default;

private:
    bool IsOff() const;
};
