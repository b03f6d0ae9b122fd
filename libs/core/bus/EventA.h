#pragma once
// The base of the database-row records and the event record (one row of the server's
// journal) with the one-byte state codes by which events, notification rules and database
// filters name a single state bit. They sit in the core library because the Disp session
// fills event records; the other records are in the model.

#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "text/DBString.h"

#include <cstdint>

namespace TAVRCloud {

class RootA
{
public:
    // The access rights; a user holds each as a mask of user-group numbers.
    enum typAccess : int
    {
        AccessRead = 0,
        AccessModif,
        AccessAdm,
        AccessVoice,
        AccessOUT1,
        AccessOUT2,
        AccessOff,
        AccessIn,
        AccessDovrinR,
        AccessDovrinU,
        AccessToolR,
        AccessToolU,
        AccessTstVoiceR,
        AccessTstVoiceU,
        AccessTstBattR,
        AccessTstBattU,
        AccessProgR,
        AccessProgU,
        AccessNVRAMR,
        AccessNVRAMU,
        AccessPoint,
        AccessSaveVoice,
        AccessClear,
        TotAccess  // 23
    };

    // The one-byte state code (bit 7 set) of a state bit 0..55.
    static int ConvNum(CSostDev::bitLB b);
    // Packs n 6-bit values of src into 3 bytes per 4 values; see EventCodes.cpp.
    static bool Conv6To8(int n, const unsigned char* src, int unused, unsigned char* dst, int len);
    static bool Conv8To6(int n, const unsigned char* src, unsigned char* dst, int len);
    // The right's text in the current language; "?" outside 0..22.
    static DBString nameTypAccess(typAccess t);
};

class EventA : public RootA
{
public:
    int64_t CodEvent;
    int32_t CodLift;
    int32_t CodUser;
    DBTime DataEvent;
    CSostDev Sost;
    int32_t Tbl;
    int32_t KeySrv;
    int32_t Flags;  // bit 0 operator, bit 1 key state told, bit 2 key inserted, bit 4 state event
    int32_t Num;
    int32_t Icon;
    DBString Name;
    int32_t Extra;     // the extra value of the server's event message, carried unchanged
    int32_t Mode;
    int32_t Floor;
    int32_t BitSost;   // Unpack: the state bit Num names
    int32_t KeyState;  // Unpack: 1 key inserted, 0 not inserted, 2 not told
    int32_t Origin;    // Unpack: 1 operator, 2 lift or unit
    int32_t ScanPos;   // next bit NextSost examines

    EventA() { Clear(); }
    void Clear();
    static int ConvNum(CSostDev::bitLB b) { return RootA::ConvNum(b); }
    void Unpack();
    void OpenScan() { ScanPos = 0; }
    bool NextSost(DBString& name, CSostDev::bitLB& b);
    bool tstBit(CSostDev::bitLB b) const { return Sost.tstBit(b); }
    static DBString naimSost(CSostDev::bitLB b, bool unused);
    bool GetNetAddr(int& net, int& node, int& slot) const;
    static void CalcMaskSost(const unsigned char* bits, int n, unsigned& m1, unsigned& m2, unsigned& m3);
    static void CalcMaskErr(unsigned& m1, unsigned& m2, unsigned& m3);
};

}  // namespace TAVRCloud
