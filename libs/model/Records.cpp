/*
 * Gives each record its start values and converts packed database columns to fields and back.
 * Clear() sets the fields one by one, and the constructors rely on it, so a field added to a
 * record must be added to its Clear() as well. Sizes travel as two 16-bit halves of one integer,
 * switches as single bits of a flags column. Packing is a separate step: changing a switch leaves
 * Flags as it was until the caller stores the result of PackFlags().
 */
#include "model/Records.h"

#include "text/StringTable.h"

#include <cstring>

namespace TAVRCloud {

namespace {

// Start value for the team's dates; the other records here start their times from a default DBTime
// instead.
DBTime T1990()
{
    return DBTime(1990, 1, 1, 0, 0, 0);
}

int32_t SizeColumn(int32_t x, int32_t y)
{
    // Unsigned arithmetic keeps a large or negative Y from overflowing a signed integer. For 32 by
    // 32 the result is 32 * 65536 + 32 = 2097184; an X of 65537 is stored as 1.
    return static_cast<int32_t>(static_cast<uint32_t>(y) * 65536u + (static_cast<uint32_t>(x) & 0xFFFFu));
}

void SplitSize(int32_t column, int32_t& x, int32_t& y)
{
    // Both halves come back as 0..65535, without a sign: a Y of -1 packed above returns as 65535.
    x = static_cast<int32_t>(static_cast<uint32_t>(column) & 0xFFFFu);
    y = static_cast<int32_t>((static_cast<uint32_t>(column) >> 16) & 0xFFFFu);
}

}  // namespace

void TeamA::Clear()
{
    CodTeam = 0;
    Name.clear();
    TimeDriv = 180;
    TimeGGS = 180;
    Timer = T1990();
    IntervSTAT = 1;
    NameLock.clear();
    Flags = 48;
    ID = DBGUID();
    Note.clear();
    Registr = T1990();
    CellPhone.clear();
    AddPhone.clear();
    EMail.clear();
    CodConfirm.clear();
    PassWD.clear();
    Language = langRussian;
    Status = 0;
    DaySavCheck = DaySavEvents = DaySavVoice = DaySavStat = 366;
    HourFirstTestMove = 8;
    HourSecondTestMove = 18;
    LastModify = T1990();
    CodDTMF_SIP = DialUpSecSIP = CallDurSecSIP = DTMFProlongSIP = 0;
    DomainSIP.clear();
    LoginSIP.clear();
    PassWDSIP.clear();
    DelaySIP = 0;
}

// HourFirstTestMove, HourSecondTestMove and LastModify are not copied either, so a freshly built
// target keeps 8, 18 and the 1990 date.
void TeamA::Copy(const TeamA& o)
{
    CodTeam = o.CodTeam;
    Name = o.Name;
    TimeDriv = o.TimeDriv;
    TimeGGS = o.TimeGGS;
    Timer = o.Timer;
    IntervSTAT = o.IntervSTAT;
    NameLock = o.NameLock;
    Flags = o.Flags;
    ID = o.ID;
    Note = o.Note;
    Registr = o.Registr;
    CellPhone = o.CellPhone;
    AddPhone = o.AddPhone;
    EMail = o.EMail;
    CodConfirm = o.CodConfirm;
    PassWD = o.PassWD;
    Language = o.Language;
    Status = o.Status;
}

void PunctA::Clear()
{
    CodPunct = CodTeam = 0;
    Name.clear();
    // The size, colour and view defaults match those of CPunctB, where 2 is viewDefault.
    SizeLiftGrpX = SizeLiftGrpY = 32;
    FonGrp = 0xFFFFFF;
    TypViewLift = 2;
    Flags = 8;
}

int32_t PunctA::GetSizeLiftGrp() const
{
    return SizeColumn(SizeLiftGrpX, SizeLiftGrpY);
}

void PunctA::SetSizeLiftGrp(int32_t column)
{
    SplitSize(column, SizeLiftGrpX, SizeLiftGrpY);
}

void StreetA::Clear()
{
    CodStreet = CodPunct = 0;
    Name.clear();
    FonStreet = 0xFFFFFF;
    Flags = 0;
}

void HouseA::Clear()
{
    CodHouse = CodStreet = 0;
    Name.clear();
    Flags = 0;
    Latitude = Longitude = 0.0;
}

void LiftA::Clear()
{
    CodLift = CodHouse = 0;
    Ident.Clear();
    Subnet = Um = Slot = Addr = IDPro = 0;
    KeyLU.Clear();
    ID = DBGUID();
    Name.clear();
    ShortName.clear();
    Access = Flags = TypLift = TotLvlUnder = 0;
    Latitude = Longitude = 0.0;
    for (DBString* s : {&NameLock, &OwnerLift, &ServBrig, &Mehan, &RegNum, &ModelLift, &WightLift, &SpeedLift,
                        &TotlStop, &JobYear, &DatTO, &ManufLift, &Reduct, &ElDriver, &Kanat, &SkafManag,
                        &NameFloor, &Comment, &VideoCmd, &VideoPhone, &SignalMan, &FactoryNumLU, &SIPAddr,
                        &SIPLogin, &SIPPasswd})
        s->clear();
}

void TermDevA::Clear()
{
    CodTermDev = CodLift = 0;
    Name.clear();
    ShortName.clear();
    Address = 0;
    TypTerm = -1;
    VersSoft = 0;
}

void UnitA::Clear()
{
    Ident.Clear();
    Flags = NumInterface = IPAddr = UDPPort = 0;
    DataSet = DataLast = DataMake = DBTime();
    TypDev = TypExt = VersHard = VersSoft = 0;
    Sost.Clear();
    CodServKey = NumTblErr = PrefErr = SuffErr = SuppServ = 0;
    KeyLU.Clear();
    Note.clear();
    std::memset(&IPv6, 0, sizeof IPv6);
}

void ProA::Clear()
{
    Ident.Clear();
    Flags = NumInterface = IPAddr = UDPPort = 0;
    DataSet = DataLast = DBTime();
    KeySoft.Clear();
    std::memset(&IPv6, 0, sizeof IPv6);
}

void SrvKeyA::Clear()
{
    CodKey = CodTeam = Level = Prefix = Number = 0;
    Owner.clear();
    Comm.clear();
}

void StatDrivA::Clear()
{
    CodRec = CodLift = 0;
    DataRec = DBTime();
    NumOnMain = TimOnMain = NumOnDoor = TimOnDoor = 0;
}

void CheckPointA::Clear()
{
    CodRec = CodLift = 0;
    DataRec = DBTime();
    DataLen = 0;
    std::memset(ChckPoint, 0, sizeof ChckPoint);
    Flags = 0;
}

void CheckPointA::SetColumn(const unsigned char* bytes, int length)
{
    // A null pointer or a negative length gives an empty column. A length of 300 is cut to 255, so
    // the last byte of the 256-byte buffer stays zero.
    if (bytes == nullptr || length < 0)
        length = 0;
    DataLen = length > 255 ? 255 : length;
    // Wiping first removes the tail of a longer earlier value, and it means that bytes must not
    // point into ChckPoint itself.
    std::memset(ChckPoint, 0, sizeof ChckPoint);
    // memcpy must not be given a null pointer, even for zero bytes.
    if (DataLen > 0)
        std::memcpy(ChckPoint, bytes, static_cast<size_t>(DataLen));
}

void CustomInpA::Clear()
{
    CodInp = CodTeam = CodLift = Number = 0;
    ShortName.clear();
    MesForLog.clear();
    GroupSost = Flags = 0;
    Switch1 = Switch2 = Switch3 = 0;
}

int32_t CustomInpA::PackFlags() const
{
    // Built from the switches alone: a non-zero switch of any value counts as one bit, and other
    // bits held in Flags are not carried over. Switch1 and Switch3 set give 1 + 4 = 5.
    return (Switch1 ? 1 : 0) | (Switch2 ? 2 : 0) | (Switch3 ? 4 : 0);
}

void CustomInpA::UnpackFlags(int32_t c)
{
    // Flags keeps the whole column, including bits without a switch: 13 leaves Flags at 13 and
    // sets Switch1 and Switch3, and PackFlags() then returns 5.
    Flags = c;
    Switch1 = c & 1 ? 1 : 0;
    Switch2 = c & 2 ? 1 : 0;
    Switch3 = c & 4 ? 1 : 0;
}

void CustomOutA::Clear()
{
    CodOut = CodTeam = CodLift = Number = 0;
    ShortOn.clear();
    LongOn.clear();
    ShortOff.clear();
    LongOff.clear();
    Flags = Switch2 = Switch1 = 0;
}

int32_t CustomOutA::PackFlags() const
{
    return (Switch1 ? 1 : 0) | (Switch2 ? 2 : 0);
}

// Only the two low bits have switches here: 6 sets Switch2, clears Switch1 and packs back to 2.
void CustomOutA::UnpackFlags(int32_t c)
{
    Flags = c;
    Switch1 = c & 1 ? 1 : 0;
    Switch2 = c & 2 ? 1 : 0;
}

void GroupA::Clear()
{
    CodGroup = CodOwnGroup = CodPunct = Number = 0;
    Name.clear();
    RectLeft = RectTop = RectRight = RectBottom = 0;
    Fon = 0;
    FileMap.clear();
    Flags = Switch1 = Switch2 = Switch3 = Switch4 = 0;
}

int32_t GroupA::PackFlags() const
{
    return (Switch1 ? 1 : 0) | (Switch2 ? 2 : 0) | (Switch3 ? 4 : 0) | (Switch4 ? 8 : 0);
}

void GroupA::UnpackFlags(int32_t c)
{
    Flags = c;
    Switch1 = c & 1 ? 1 : 0;
    Switch2 = c & 2 ? 1 : 0;
    Switch3 = c & 4 ? 1 : 0;
    Switch4 = c & 8 ? 1 : 0;
}

void LiftInGroupA::Clear()
{
    CodLiftInGroup = CodGroup = CodLift = X = Y = Flags = 0;
}

void HdrVoiceA::Clear()
{
    CodHdrVoice = CodLift = CodUser = 0;
    DatBeg = DBTime();
    TotFrame = 0;
}

void FrameVoiceA::Clear()
{
    CodHdrVoice = NumFrame = 0;
    std::memset(Frame, 0, sizeof Frame);
    Direct = 95;
}

void ProfileA::Clear()
{
    CodProfile = 0;
    Name.clear();
    CodTeam = CodUser = 0;
    Win.clear();
    Tree.clear();
    Log.clear();
    Stat.clear();
    LogCol.clear();
    Flags = 0;
}

void ProfilePunctA::Clear()
{
    CodProfilePunct = CodProfile = CodPunct = 0;
    // The same start values as in PunctA, so a cleared profile room and a cleared room agree.
    SizeLiftGrpX = SizeLiftGrpY = 32;
    FonGrp = 0xFFFFFF;
    TypViewLift = 2;
    Flags = 8;
}

int32_t ProfilePunctA::GetSizeLiftGrp() const
{
    return SizeColumn(SizeLiftGrpX, SizeLiftGrpY);
}

void ProfilePunctA::SetSizeLiftGrp(int32_t column)
{
    SplitSize(column, SizeLiftGrpX, SizeLiftGrpY);
}

void ConnUserA::Clear()
{
    CodConnUser = CodUser = Flags = 0;
    Token.clear();
    TypCliGCM = 0;
    Profil.clear();
    NumInterface = IPAddr = UDPPort = 0;
    IdConnect = DBGUID();
    std::memset(IdKey, 0, sizeof IdKey);
    std::memset(&IPv6, 0, sizeof IPv6);
}

}  // namespace TAVRCloud
