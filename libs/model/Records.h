/*
 * Defines the in-memory form of the database rows and the helpers for their packed columns. Each
 * constructor runs Clear(), since the integer, double and array fields have no initialisers of
 * their own and would otherwise hold indeterminate values. Packed columns go in through
 * SetSizeLiftGrp(), UnpackFlags() or SetColumn(); GetSizeLiftGrp() and PackFlags() build the size
 * and flag columns again. Fields are public, so a direct assignment stores whatever it is given,
 * without a range check.
 */
#pragma once
// Plain records of the rows of the dispatch database. A record is a value: plain fields
// named after the columns, no virtual operations, no pointers between records (rows refer
// to each other by their Cod... key fields). A record is cleared before it is filled.

#include "bus/EventA.h"
#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "bus/SostDev.h"
#include "text/DBString.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <netinet/in.h>

#include <cstdint>

namespace TAVRCloud {

class TeamA : public RootA
{
public:
    // Language is a plain int32_t, so it can hold values outside this enumeration; a cleared team
    // starts with langRussian.
    enum language : int
    {
        langRussian = 20,
        langEnglish = 14,
    };

    int32_t CodTeam;
    DBString Name;
    int32_t TimeDriv;
    int32_t TimeGGS;
    DBTime Timer;
    int32_t IntervSTAT;
    DBString NameLock;
    int32_t Flags;
    DBGUID ID;
    DBString Note;
    DBTime Registr;
    DBString CellPhone;
    DBString AddPhone;
    DBString EMail;
    DBString CodConfirm;
    DBString PassWD;
    int32_t Language;
    // The last field that Copy() overwrites; those below, from DaySavCheck on, are left alone.
    int32_t Status;
    int32_t DaySavCheck;
    int32_t DaySavEvents;
    int32_t DaySavVoice;
    int32_t DaySavStat;
    int32_t HourFirstTestMove;
    int32_t HourSecondTestMove;
    DBTime LastModify;
    int32_t CodDTMF_SIP;
    int32_t DialUpSecSIP;
    int32_t CallDurSecSIP;
    int32_t DTMFProlongSIP;
    DBString DomainSIP;
    DBString LoginSIP;
    DBString PassWDSIP;
    int32_t DelaySIP;

    TeamA() { Clear(); }
    void Clear();
    // Copies CodTeam to Status; the retention and SIP fields keep their values.
    void Copy(const TeamA& o);
};

class PunctA : public RootA
{
public:
    int32_t CodPunct;
    int32_t CodTeam;
    DBString Name;
    int32_t SizeLiftGrpX;
    int32_t SizeLiftGrpY;
    int32_t FonGrp;
    int32_t TypViewLift;
    int32_t Flags;

    PunctA() { Clear(); }
    void Clear();
    // The database column "SizeLiftGrp": Y * 65536 + the low 16 bits of X.
    int32_t GetSizeLiftGrp() const;
    // Sets both sizes at once: 2097184 (32 * 65536 + 32) gives 32 and 32. Each result lies in
    // 0..65535, so a negative size does not survive a round trip.
    void SetSizeLiftGrp(int32_t column);
};

class StreetA : public RootA
{
public:
    int32_t CodStreet;
    int32_t CodPunct;
    DBString Name;
    int32_t FonStreet;
    int32_t Flags;

    StreetA() { Clear(); }
    void Clear();
};

class HouseA : public RootA
{
public:
    int32_t CodHouse;
    int32_t CodStreet;
    DBString Name;
    int32_t Flags;
    // Both coordinates start at 0.0, which cannot be told apart from a real position at zero.
    double Latitude;
    double Longitude;

    HouseA() { Clear(); }
    void Clear();
};

class LiftA : public RootA
{
public:
    int32_t CodLift;
    int32_t CodHouse;
    CIdentV7 Ident;
    int32_t Subnet;
    int32_t Um;
    int32_t Slot;
    int32_t Addr;
    int32_t IDPro;
    CKeySys KeyLU;
    DBGUID ID;
    DBString Name;
    DBString ShortName;
    int32_t Access;
    int32_t Flags;
    int32_t TypLift;
    int32_t TotLvlUnder;
    double Latitude;
    double Longitude;
    // LiftA::Clear() names each of these strings in a list; a new one has to be entered there too,
    // or a reused record keeps its old text.
    DBString NameLock, OwnerLift, ServBrig, Mehan, RegNum, ModelLift, WightLift, SpeedLift, TotlStop, JobYear,
        DatTO, ManufLift, Reduct, ElDriver, Kanat, SkafManag, NameFloor, Comment, VideoCmd, VideoPhone, SignalMan,
        FactoryNumLU, SIPAddr, SIPLogin, SIPPasswd;

    LiftA() { Clear(); }
    void Clear();
};

class TermDevA : public RootA
{
public:
    int32_t CodTermDev;
    int32_t CodLift;
    DBString Name;
    DBString ShortName;
    int32_t Address;
    // Starts at -1 rather than 0, so a cleared record differs from one whose type is 0.
    int32_t TypTerm;
    int32_t VersSoft;

    TermDevA() { Clear(); }
    void Clear();
};

class UnitA : public RootA
{
public:
    CIdentV7 Ident;
    int32_t Flags;
    int32_t NumInterface;
    int32_t IPAddr;
    int32_t UDPPort;
    DBTime DataSet;
    DBTime DataLast;
    int32_t TypDev;
    int32_t TypExt;
    DBTime DataMake;
    int32_t VersHard;
    int32_t VersSoft;
    CSostDev Sost;
    int32_t CodServKey;
    int32_t NumTblErr;
    int32_t PrefErr;
    int32_t SuffErr;
    int32_t SuppServ;
    CKeySys KeyLU;
    DBString Note;
    // A C structure with no constructor; Clear() fills it with zero bytes, which is the
    // unspecified address "::".
    in6_addr IPv6;

    UnitA() { Clear(); }
    // A declared destructor, even a defaulted one, suppresses the implicit move operations, so
    // moving a UnitA copies it, strings included.
    ~UnitA() = default;
    void Clear();
};

class ProA : public RootA
{
public:
    CIdentV7 Ident;
    int32_t Flags;
    int32_t NumInterface;
    int32_t IPAddr;
    int32_t UDPPort;
    DBTime DataSet;
    DBTime DataLast;
    CKeySys KeySoft;
    in6_addr IPv6;

    ProA() { Clear(); }
    void Clear();
};

class SrvKeyA : public RootA
{
public:
    int32_t CodKey;
    int32_t CodTeam;
    int32_t Level;
    int32_t Prefix;
    int32_t Number;
    DBString Owner;
    DBString Comm;

    SrvKeyA() { Clear(); }
    void Clear();
};

class StatDrivA : public RootA
{
public:
    int32_t CodRec;
    int32_t CodLift;
    DBTime DataRec;
    int32_t NumOnMain;
    int32_t TimOnMain;
    int32_t NumOnDoor;
    int32_t TimOnDoor;

    StatDrivA() { Clear(); }
    void Clear();
};

class CheckPointA : public RootA
{
public:
    int32_t CodRec;
    int32_t CodLift;
    DBTime DataRec;
    int32_t DataLen;  // valid bytes of ChckPoint, 0..255
    // One byte larger than the greatest DataLen. After SetColumn() the bytes past DataLen are
    // zero.
    unsigned char ChckPoint[256];
    int32_t Flags;

    CheckPointA() { Clear(); }
    void Clear();
    // The column holds the first DataLen bytes (at most 255).
    void SetColumn(const unsigned char* bytes, int length);
};

class CustomInpA : public RootA
{
public:
    int32_t CodInp;
    int32_t CodTeam;
    int32_t CodLift;
    int32_t Number;
    DBString ShortName;
    DBString MesForLog;
    int32_t GroupSost;
    // The column as last given to UnpackFlags(). Changing a switch does not update it; the caller
    // stores PackFlags() for that.
    int32_t Flags;
    int32_t Switch1, Switch2, Switch3;

    CustomInpA() { Clear(); }
    void Clear();
    int32_t PackFlags() const;
    // Sets each switch to exactly 0 or 1 from the bits worth 1, 2 and 4: a column of 5 gives 1, 0,
    // 1.
    void UnpackFlags(int32_t column);
};

class CustomOutA : public RootA
{
public:
    int32_t CodOut;
    int32_t CodTeam;
    int32_t CodLift;
    int32_t Number;
    DBString ShortOn, LongOn, ShortOff, LongOff;
    int32_t Flags;
    // Declared in reverse order, yet the bit worth 1 still belongs to Switch1 and the bit worth 2
    // to Switch2.
    int32_t Switch2, Switch1;

    CustomOutA() { Clear(); }
    void Clear();
    int32_t PackFlags() const;
    void UnpackFlags(int32_t column);
};

class GroupA : public RootA
{
public:
    int32_t CodGroup;
    int32_t CodOwnGroup;
    int32_t CodPunct;
    int32_t Number;
    DBString Name;
    int32_t RectLeft, RectTop, RectRight, RectBottom;
    // Starts at 0, which is black, while rooms and streets start white.
    int32_t Fon;
    DBString FileMap;
    int32_t Flags;
    int32_t Switch1, Switch2, Switch3, Switch4;

    GroupA() { Clear(); }
    void Clear();
    // Gives 0..15, one bit per switch: Switch2 and Switch4 set make 2 + 8 = 10.
    int32_t PackFlags() const;
    void UnpackFlags(int32_t column);
};

class LiftInGroupA : public RootA
{
public:
    int32_t CodLiftInGroup, CodGroup, CodLift, X, Y, Flags;

    LiftInGroupA() { Clear(); }
    void Clear();
};

class HdrVoiceA : public RootA
{
public:
    int32_t CodHdrVoice, CodLift, CodUser;
    DBTime DatBeg;
    int32_t TotFrame;

    HdrVoiceA() { Clear(); }
    void Clear();
};

class FrameVoiceA : public RootA
{
public:
    int32_t CodHdrVoice;
    int32_t NumFrame;
    // Fixed size with no length field beside it, so a shorter frame padded with zeros cannot be
    // told from a full one that ends in zeros.
    unsigned char Frame[96];
    unsigned char Direct;  // direction byte that ends the voice message (95 talk, 80 listen)

    FrameVoiceA() { Clear(); }
    void Clear();
};

class ProfileA : public RootA
{
public:
    int32_t CodProfile;
    DBString Name;
    int32_t CodTeam;
    int32_t CodUser;
    DBString Win, Tree, Log, Stat, LogCol;
    int32_t Flags;

    ProfileA() { Clear(); }
    void Clear();
};

class ProfilePunctA : public RootA
{
public:
    int32_t CodProfilePunct;
    int32_t CodProfile;
    int32_t CodPunct;
    int32_t SizeLiftGrpX;
    int32_t SizeLiftGrpY;
    int32_t FonGrp;
    int32_t TypViewLift;
    int32_t Flags;

    ProfilePunctA() { Clear(); }
    void Clear();
    // Same packing as in PunctA, with Y in the upper half: X 40 and Y 32 give 32 * 65536 + 40 =
    // 2097192.
    int32_t GetSizeLiftGrp() const;
    void SetSizeLiftGrp(int32_t column);
};

class ConnUserA : public RootA
{
public:
    int32_t CodConnUser;
    int32_t CodUser;
    int32_t Flags;
    DBString Token;
    int32_t TypCliGCM;
    DBString Profil;
    int32_t NumInterface;
    int32_t IPAddr;
    int32_t UDPPort;
    DBGUID IdConnect;
    unsigned char IdKey[16];
    in6_addr IPv6;

    ConnUserA() { Clear(); }
    void Clear();
    // Copies every field, the IdKey array and IPv6 included, unlike TeamA::Copy(), which leaves
    // some fields as they were.
    void Copy(const ConnUserA& o) { *this = o; }
};

}  // namespace TAVRCloud
