#include "tables/LiftB.h"

#include "tables/PlaceB.h"

namespace TAVRCloud {

namespace {

constexpr int kText = 255;

// A 16-byte binary column preset to zero bytes without counting as a change.
void PresetZero16(SDBBinary& column)
{
    const unsigned char zero[16] = {};
    column.SetValue(zero, 16);
    column.ClearModified();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Lift

LiftB::LiftB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"Lift", connect, alias),
      m_CodLift(Alias(), L"CodLift", SQL_INTEGER, -1),
      m_CodHouse(Alias(), L"CodHouse"),
      m_Ident(Alias(), L"Ident"),
      m_Subnet(Alias(), L"Subnet"),
      m_Um(Alias(), L"Um"),
      m_Slot(Alias(), L"Slot"),
      m_Addr(Alias(), L"Addr"),
      m_IDPro(Alias(), L"IDPro"),
      m_KeyLU(Alias(), L"KeyLU", SQL_BINARY, 16),
      m_ID(Alias(), L"ID", SQL_BINARY, 16),
      m_Name(Alias(), L"Name", SQL_VARCHAR, kText),
      m_ShortName(Alias(), L"ShortName", SQL_VARCHAR, kText),
      m_Access(Alias(), L"Access"),
      m_Flags(Alias(), L"Flags"),
      m_TypLift(Alias(), L"TypLift"),
      m_TotLvlUnder(Alias(), L"TotLvlUnder"),
      m_Latitude(Alias(), L"Latitude", SQL_DOUBLE, 1, 8),
      m_Longitude(Alias(), L"Longitude", SQL_DOUBLE, 1, 8),
      m_NameLock(Alias(), L"NameLock", SQL_VARCHAR, kText),
      m_OwnerLift(Alias(), L"OwnerLift", SQL_VARCHAR, kText),
      m_ServBrig(Alias(), L"ServBrig", SQL_VARCHAR, kText),
      m_Mehan(Alias(), L"Mehan", SQL_VARCHAR, kText),
      m_RegNum(Alias(), L"RegNum", SQL_VARCHAR, kText),
      m_ModelLift(Alias(), L"ModelLift", SQL_VARCHAR, kText),
      m_WightLift(Alias(), L"WightLift", SQL_VARCHAR, kText),
      m_SpeedLift(Alias(), L"SpeedLift", SQL_VARCHAR, kText),
      m_TotlStop(Alias(), L"TotlStop", SQL_VARCHAR, kText),
      m_JobYear(Alias(), L"JobYear", SQL_VARCHAR, kText),
      m_DatTO(Alias(), L"DatTO", SQL_VARCHAR, kText),
      m_ManufLift(Alias(), L"ManufLift", SQL_VARCHAR, kText),
      m_Reduct(Alias(), L"Reduct", SQL_VARCHAR, kText),
      m_ElDriver(Alias(), L"ElDriver", SQL_VARCHAR, kText),
      m_Kanat(Alias(), L"Kanat", SQL_VARCHAR, kText),
      m_SkafManag(Alias(), L"SkafManag", SQL_VARCHAR, kText),
      m_NameFloor(Alias(), L"NameFloor", SQL_VARCHAR, kText),
      m_Comment(Alias(), L"Comment", SQL_VARCHAR, kText),
      m_VideoCmd(Alias(), L"VideoCmd", SQL_VARCHAR, kText),
      m_VideoPhone(Alias(), L"VideoPhone", SQL_VARCHAR, kText),
      m_SignalMan(Alias(), L"SignalMan", SQL_VARCHAR, kText),
      m_FactoryNumLU(Alias(), L"FactoryNumLU", SQL_VARCHAR, kText),
      m_SIPAddr(Alias(), L"SIPAddr", SQL_VARCHAR, kText),
      m_SIPLogin(Alias(), L"SIPLogin", SQL_VARCHAR, kText),
      m_SIPPasswd(Alias(), L"SIPPasswd", SQL_VARCHAR, kText)
{
    m_All = {&m_CodLift,   &m_CodHouse,  &m_Ident,     &m_Subnet,       &m_Um,        &m_Slot,      &m_Addr,
             &m_IDPro,     &m_KeyLU,     &m_ID,        &m_Name,         &m_ShortName, &m_Access,    &m_Flags,
             &m_TypLift,   &m_TotLvlUnder, &m_Latitude, &m_Longitude,   &m_NameLock,  &m_OwnerLift, &m_ServBrig,
             &m_Mehan,     &m_RegNum,    &m_ModelLift, &m_WightLift,    &m_SpeedLift, &m_TotlStop,  &m_JobYear,
             &m_DatTO,     &m_ManufLift, &m_Reduct,    &m_ElDriver,     &m_Kanat,     &m_SkafManag, &m_NameFloor,
             &m_Comment,   &m_VideoCmd,  &m_VideoPhone, &m_SignalMan,   &m_FactoryNumLU, &m_SIPAddr, &m_SIPLogin,
             &m_SIPPasswd};
    m_KeyLU.SetSecret();
    m_SIPPasswd.SetSecret();
    PresetZero16(m_KeyLU);
}

LiftB::~LiftB() = default;

void LiftB::Link()
{
    m_CodLift = CodLift;
    m_CodHouse = CodHouse;
    m_Ident = Ident.GetNode();
    m_Subnet = Subnet;
    m_Um = Um;
    m_Slot = Slot;
    m_Addr = Addr;
    m_IDPro = IDPro;
    m_KeyLU.SetValue(KeyLU.Data(), 16);
    m_ID.SetValue(ID.Bytes(), 16);
    m_Name = Name;
    m_ShortName = ShortName;
    m_Access = Access;
    m_Flags = Flags;
    m_TypLift = TypLift;
    m_TotLvlUnder = TotLvlUnder;
    m_Latitude = Latitude;
    m_Longitude = Longitude;
    m_NameLock = LiftA::NameLock;
    m_OwnerLift = OwnerLift;
    m_ServBrig = ServBrig;
    m_Mehan = Mehan;
    m_RegNum = RegNum;
    m_ModelLift = ModelLift;
    m_WightLift = WightLift;
    m_SpeedLift = SpeedLift;
    m_TotlStop = TotlStop;
    m_JobYear = JobYear;
    m_DatTO = DatTO;
    m_ManufLift = ManufLift;
    m_Reduct = Reduct;
    m_ElDriver = ElDriver;
    m_Kanat = Kanat;
    m_SkafManag = SkafManag;
    m_NameFloor = NameFloor;
    m_Comment = Comment;
    m_VideoCmd = VideoCmd;
    m_VideoPhone = VideoPhone;
    m_SignalMan = SignalMan;
    m_FactoryNumLU = FactoryNumLU;
    m_SIPAddr = SIPAddr;
    m_SIPLogin = SIPLogin;
    m_SIPPasswd = SIPPasswd;
}

void LiftB::unLink()
{
    CodLift = m_CodLift;
    CodHouse = m_CodHouse;
    Ident.SetNode(m_Ident);
    Subnet = m_Subnet;
    Um = m_Um;
    Slot = m_Slot;
    Addr = m_Addr;
    IDPro = m_IDPro;
    KeyLU.Set(static_cast<const unsigned char*>(m_KeyLU));
    ID = static_cast<const unsigned char*>(m_ID);
    m_Name.TextTo(Name);
    ShortName = m_ShortName;
    Access = m_Access;
    Flags = m_Flags;
    TypLift = m_TypLift;
    TotLvlUnder = m_TotLvlUnder;
    Latitude = m_Latitude;
    Longitude = m_Longitude;
    LiftA::NameLock = m_NameLock;
    OwnerLift = m_OwnerLift;
    ServBrig = m_ServBrig;
    Mehan = m_Mehan;
    RegNum = m_RegNum;
    ModelLift = m_ModelLift;
    WightLift = m_WightLift;
    SpeedLift = m_SpeedLift;
    TotlStop = m_TotlStop;
    JobYear = m_JobYear;
    DatTO = m_DatTO;
    ManufLift = m_ManufLift;
    Reduct = m_Reduct;
    ElDriver = m_ElDriver;
    Kanat = m_Kanat;
    SkafManag = m_SkafManag;
    NameFloor = m_NameFloor;
    Comment = m_Comment;
    VideoCmd = m_VideoCmd;
    VideoPhone = m_VideoPhone;
    SignalMan = m_SignalMan;
    FactoryNumLU = m_FactoryNumLU;
    SIPAddr = m_SIPAddr;
    SIPLogin = m_SIPLogin;
    SIPPasswd = m_SIPPasswd;
}

bool LiftB::AddIndex()
{
    return CreateIndex(m_CodHouse) && ForeignKeyTo<HouseB>(m_CodHouse, &HouseB::m_CodHouse);
}

bool LiftB::AddDrvAndPro()
{
    return AddColumns({&m_Subnet, &m_Um, &m_Slot, &m_Addr, &m_IDPro});
}

bool LiftB::AddFieldsCoord()
{
    if (isExistField(m_Latitude))
        return true;
    return AddColumns({&m_Latitude, &m_Longitude});
}

bool LiftB::AddFieldsSIP()
{
    if (isExistField(m_SIPAddr))
        return true;
    return AddColumns({&m_SIPAddr, &m_SIPLogin, &m_SIPPasswd});
}

bool LiftB::AddFieldsVideoPhone()
{
    if (isExistField(m_VideoPhone))
        return true;
    return AddColumn(m_VideoPhone);
}

// ---------------------------------------------------------------------------------------
// TermDev

TermDevB::TermDevB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"TermDev", connect, alias),
      m_CodTermDev(Alias(), L"CodTermDev", SQL_INTEGER, -1),
      m_CodLift(Alias(), L"CodLift"),
      m_Name(Alias(), L"Name", SQL_VARCHAR, kText),
      m_ShortName(Alias(), L"ShortName", SQL_VARCHAR, kText),
      m_Address(Alias(), L"Address"),
      m_TypTerm(Alias(), L"TypTerm"),
      m_VersSoft(Alias(), L"VersSoft")
{
    m_All = {&m_CodTermDev, &m_CodLift, &m_Name, &m_ShortName, &m_Address, &m_TypTerm, &m_VersSoft};
}

TermDevB::~TermDevB() = default;

void TermDevB::Link()
{
    m_CodTermDev = CodTermDev;
    m_CodLift = CodLift;
    m_Name = Name;
    m_ShortName = ShortName;
    m_Address = Address;
    m_TypTerm = TypTerm;
    m_VersSoft = VersSoft;
}

void TermDevB::unLink()
{
    CodTermDev = m_CodTermDev;
    CodLift = m_CodLift;
    m_Name.TextTo(Name);
    ShortName = m_ShortName;
    Address = m_Address;
    TypTerm = m_TypTerm;
    VersSoft = m_VersSoft;
}

bool TermDevB::AddIndex()
{
    return CreateIndex(m_CodLift) && ForeignKeyTo<LiftB>(m_CodLift, &LiftB::m_CodLift);
}

// ---------------------------------------------------------------------------------------
// LiftUnit

UnitB::UnitB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"LiftUnit", connect, alias),
      m_Ident(Alias(), L"Ident"),
      m_Flags(Alias(), L"Flags"),
      m_NumInterface(Alias(), L"NumInterface"),
      m_IPAddr(Alias(), L"IPAddr"),
      m_UDPPort(Alias(), L"UDPPort"),
      m_DataSet(Alias(), L"DataSet"),
      m_DataLast(Alias(), L"DataLast"),
      m_TypDev(Alias(), L"TypDev"),
      m_TypExt(Alias(), L"TypExt"),
      m_DataMake(Alias(), L"DataMake"),
      m_VersHard(Alias(), L"VersHard"),
      m_VersSoft(Alias(), L"VersSoft"),
      m_Sost(Alias(), L"Sost", SQL_BINARY, 10),
      m_CodServKey(Alias(), L"CodServKey"),
      m_NumTblErr(Alias(), L"NumTblErr"),
      m_PrefErr(Alias(), L"PrefErr"),
      m_SuffErr(Alias(), L"SuffErr"),
      m_SuppServ(Alias(), L"SuppServ"),
      m_KeyLU(Alias(), L"KeyLU", SQL_BINARY, 16),
      m_Note(Alias(), L"Note", SQL_VARCHAR, kText),
      m_IPv6(Alias(), L"IPv6")
{
    m_All = {&m_Ident,    &m_Flags,      &m_NumInterface, &m_IPAddr,  &m_UDPPort, &m_DataSet,  &m_DataLast,
             &m_TypDev,   &m_TypExt,     &m_DataMake,     &m_VersHard, &m_VersSoft, &m_Sost,    &m_CodServKey,
             &m_NumTblErr, &m_PrefErr,   &m_SuffErr,      &m_SuppServ, &m_KeyLU,   &m_Note,     &m_IPv6};
    m_KeyLU.SetSecret();
    PresetZero16(m_KeyLU);
}

UnitB::~UnitB() = default;

void UnitB::Link()
{
    m_Ident = Ident.GetBigNode();
    m_Flags = Flags;
    m_NumInterface = NumInterface;
    m_IPAddr = IPAddr;
    m_UDPPort = UDPPort;
    m_DataSet = DataSet;
    m_DataLast = DataLast;
    m_TypDev = TypDev;
    m_TypExt = TypExt;
    m_DataMake = DataMake;
    m_VersHard = VersHard;
    m_VersSoft = VersSoft;
    unsigned char st[10] = {};
    const int n = Sost.GetData(st, 10);
    m_Sost.SetValue(st, n > 0 ? n : 0);
    m_CodServKey = CodServKey;
    m_NumTblErr = NumTblErr;
    m_PrefErr = PrefErr;
    m_SuffErr = SuffErr;
    m_SuppServ = SuppServ;
    m_KeyLU.SetValue(KeyLU.Data(), 16);
    m_Note = Note;
    m_IPv6 = IPv6;
}

void UnitB::unLink()
{
    Ident.SetBigNode(m_Ident);
    Flags = m_Flags;
    NumInterface = m_NumInterface;
    IPAddr = m_IPAddr;
    UDPPort = m_UDPPort;
    DataSet = m_DataSet;
    DataLast = m_DataLast;
    TypDev = m_TypDev;
    TypExt = m_TypExt;
    DataMake = m_DataMake;
    VersHard = m_VersHard;
    VersSoft = m_VersSoft;
    Sost.SetData(static_cast<const unsigned char*>(m_Sost), m_Sost.Count());
    CodServKey = m_CodServKey;
    NumTblErr = m_NumTblErr;
    PrefErr = m_PrefErr;
    SuffErr = m_SuffErr;
    SuppServ = m_SuppServ;
    KeyLU.Set(static_cast<const unsigned char*>(m_KeyLU));
    Note = m_Note;
    IPv6 = m_IPv6;
}

bool UnitB::Modify()
{
    if (isExistField(m_IPv6))
        return true;
    return AddColumn(m_IPv6);
}

// ---------------------------------------------------------------------------------------
// SoftUnit

ProB::ProB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"SoftUnit", connect, alias),
      m_Ident(Alias(), L"Ident"),
      m_Flags(Alias(), L"Flags"),
      m_NumInterface(Alias(), L"NumInterface"),
      m_IPAddr(Alias(), L"IPAddr"),
      m_UDPPort(Alias(), L"UDPPort"),
      m_DataSet(Alias(), L"DataSet"),
      m_DataLast(Alias(), L"DataLast"),
      m_KeySoft(Alias(), L"KeySoft", SQL_BINARY, 16),
      m_IPv6(Alias(), L"IPv6")
{
    m_All = {&m_Ident, &m_Flags, &m_NumInterface, &m_IPAddr, &m_UDPPort, &m_DataSet, &m_DataLast, &m_KeySoft, &m_IPv6};
    m_KeySoft.SetSecret();
    PresetZero16(m_KeySoft);
}

ProB::~ProB() = default;

void ProB::Link()
{
    m_Ident = Ident.GetNode();
    m_Flags = Flags;
    m_NumInterface = NumInterface;
    m_IPAddr = IPAddr;
    m_UDPPort = UDPPort;
    m_DataSet = DataSet;
    m_DataLast = DataLast;
    m_KeySoft.SetValue(KeySoft.Data(), 16);
    m_IPv6 = IPv6;
}

void ProB::unLink()
{
    Ident.SetNode(m_Ident);
    Flags = m_Flags;
    NumInterface = m_NumInterface;
    IPAddr = m_IPAddr;
    UDPPort = m_UDPPort;
    DataSet = m_DataSet;
    DataLast = m_DataLast;
    KeySoft.Set(static_cast<const unsigned char*>(m_KeySoft));
    IPv6 = m_IPv6;
}

bool ProB::CreateOrModify()
{
    if (!isExistTable())
        return Create();
    if (isExistField(m_IPv6))
        return true;
    return AddColumn(m_IPv6);
}

// ---------------------------------------------------------------------------------------
// SrvKey

SrvKeyB::SrvKeyB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"SrvKey", connect, alias),
      m_CodKey(Alias(), L"CodKey", SQL_INTEGER, -1),
      m_CodTeam(Alias(), L"CodTeam"),
      m_Level(Alias(), L"Level"),
      m_Prefix(Alias(), L"Prefix"),
      m_Number(Alias(), L"Number"),
      m_Owner(Alias(), L"Owner", SQL_VARCHAR, kText),
      m_Comm(Alias(), L"Comm", SQL_VARCHAR, kText)
{
    m_All = {&m_CodKey, &m_CodTeam, &m_Level, &m_Prefix, &m_Number, &m_Owner, &m_Comm};
}

SrvKeyB::~SrvKeyB() = default;

void SrvKeyB::Link()
{
    m_CodKey = CodKey;
    m_CodTeam = CodTeam;
    m_Level = Level;
    m_Prefix = Prefix;
    m_Number = Number;
    m_Owner = Owner;
    m_Comm = Comm;
}

void SrvKeyB::unLink()
{
    CodKey = m_CodKey;
    CodTeam = m_CodTeam;
    Level = m_Level;
    Prefix = m_Prefix;
    Number = m_Number;
    Owner = m_Owner;
    Comm = m_Comm;
}

bool SrvKeyB::AddIndex()
{
    return CreateIndex(m_CodTeam) && ForeignKeyTo<TeamB>(m_CodTeam, &TeamB::m_CodTeam);
}

}  // namespace TAVRCloud
