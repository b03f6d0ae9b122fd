#include "tables/PlaceB.h"

namespace TAVRCloud {

namespace {
constexpr int kText = 255;
}

// ---------------------------------------------------------------------------------------
// Team

TeamB::TeamB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"Team", connect, alias),
      m_CodTeam(Alias(), L"CodTeam", SQL_INTEGER, -1),
      m_Name(Alias(), L"Name", SQL_VARCHAR, kText),
      m_Sort(Alias(), L"Sort", SQL_VARCHAR, kText),
      m_TimeDriv(Alias(), L"TimeDriv"),
      m_TimeGGS(Alias(), L"TimeGGS"),
      m_Timer(Alias(), L"Timer"),
      m_IntervSTAT(Alias(), L"IntervSTAT"),
      m_NameLock(Alias(), L"NameLock", SQL_VARCHAR, kText),
      m_Flags(Alias(), L"Flags"),
      m_ID(Alias(), L"ID", SQL_BINARY, 16),
      m_Note(Alias(), L"Note", SQL_VARCHAR, kText),
      m_Registr(Alias(), L"Registr"),
      m_CellPhone(Alias(), L"CellPhone", SQL_VARCHAR, kText),
      m_AddPhone(Alias(), L"AddPhone", SQL_VARCHAR, kText),
      m_EMail(Alias(), L"EMail", SQL_VARCHAR, kText),
      m_CodConfirm(Alias(), L"CodConfirm", SQL_VARCHAR, kText),
      m_PassWD(Alias(), L"PassWD", SQL_VARCHAR, 32),
      m_Language(Alias(), L"Language"),
      m_Status(Alias(), L"Status"),
      m_DaySavCheck(Alias(), L"DaySavCheck"),
      m_DaySavEvents(Alias(), L"DaySavEvents"),
      m_DaySavVoice(Alias(), L"DaySavVoice"),
      m_DaySavStat(Alias(), L"DaySavStat"),
      m_HourFirstTestMove(Alias(), L"HourFirstTestMove"),
      m_HourSecondTestMove(Alias(), L"HourSecondTestMove"),
      m_LastModify(Alias(), L"LastModify"),
      m_CodDTMF_SIP(Alias(), L"CodDTMF_SIP"),
      m_DialUpSecSIP(Alias(), L"DialUpSecSIP"),
      m_CallDurSecSIP(Alias(), L"CallDurSecSIP"),
      m_DTMFProlongSIP(Alias(), L"DTMFProlongSIP"),
      m_DomainSIP(Alias(), L"DomainSIP", SQL_VARCHAR, kText),
      m_LoginSIP(Alias(), L"LoginSIP", SQL_VARCHAR, kText),
      m_PassWDSIP(Alias(), L"PassWDSIP", SQL_VARCHAR, kText),
      m_DelaySIP(Alias(), L"DelaySIP")
{
    m_All = {&m_CodTeam,       &m_Name,          &m_Sort,           &m_Flags,
             &m_TimeDriv,      &m_TimeGGS,       &m_Timer,          &m_IntervSTAT,
             &m_NameLock,      &m_ID,            &m_Note,           &m_Registr,
             &m_CellPhone,     &m_AddPhone,      &m_EMail,          &m_CodConfirm,
             &m_PassWD,        &m_Language,      &m_Status,         &m_DaySavCheck,
             &m_DaySavEvents,  &m_DaySavVoice,   &m_DaySavStat,     &m_HourFirstTestMove,
             &m_HourSecondTestMove, &m_LastModify, &m_CodDTMF_SIP,  &m_DialUpSecSIP,
             &m_CallDurSecSIP, &m_DTMFProlongSIP, &m_DomainSIP,     &m_LoginSIP,
             &m_PassWDSIP,     &m_DelaySIP};
    m_PassWD.SetSecret();
    m_PassWDSIP.SetSecret();
    const unsigned char zero[16] = {};
    m_ID.SetValue(zero, 16);
    m_ID.ClearModified();
}

TeamB::~TeamB() = default;

void TeamB::Link()
{
    m_CodTeam = CodTeam;
    m_Name = Name;
    m_Sort = Name.ForFind();
    m_TimeDriv = TimeDriv;
    m_TimeGGS = TimeGGS;
    m_Timer = Timer;
    m_IntervSTAT = IntervSTAT;
    m_NameLock = TeamA::NameLock;
    m_Flags = Flags;
    m_ID.SetValue(ID.Bytes(), 16);
    m_Note = Note;
    m_Registr = Registr;
    m_CellPhone = CellPhone;
    m_AddPhone = AddPhone;
    m_EMail = EMail;
    m_CodConfirm = CodConfirm;
    m_PassWD = PassWD;
    m_Language = Language;
    m_Status = Status;
    m_DaySavCheck = DaySavCheck;
    m_DaySavEvents = DaySavEvents;
    m_DaySavVoice = DaySavVoice;
    m_DaySavStat = DaySavStat;
    m_HourFirstTestMove = HourFirstTestMove;
    m_HourSecondTestMove = HourSecondTestMove;
    m_LastModify = LastModify;
    m_CodDTMF_SIP = CodDTMF_SIP;
    m_DialUpSecSIP = DialUpSecSIP;
    m_CallDurSecSIP = CallDurSecSIP;
    m_DTMFProlongSIP = DTMFProlongSIP;
    m_DomainSIP = DomainSIP;
    m_LoginSIP = LoginSIP;
    m_PassWDSIP = PassWDSIP;
    m_DelaySIP = DelaySIP;
}

void TeamB::unLink()
{
    CodTeam = m_CodTeam;
    m_Name.TextTo(Name);
    TimeDriv = m_TimeDriv;
    TimeGGS = m_TimeGGS;
    Timer = m_Timer;
    IntervSTAT = m_IntervSTAT;
    TeamA::NameLock = m_NameLock;
    Flags = m_Flags;
    ID = static_cast<const unsigned char*>(m_ID);
    Note = m_Note;
    Registr = m_Registr;
    CellPhone = m_CellPhone;
    AddPhone = m_AddPhone;
    EMail = m_EMail;
    CodConfirm = m_CodConfirm;
    PassWD = m_PassWD;
    Language = m_Language;
    Status = m_Status;
    DaySavCheck = m_DaySavCheck;
    DaySavEvents = m_DaySavEvents;
    DaySavVoice = m_DaySavVoice;
    DaySavStat = m_DaySavStat;
    HourFirstTestMove = m_HourFirstTestMove;
    HourSecondTestMove = m_HourSecondTestMove;
    LastModify = m_LastModify;
    CodDTMF_SIP = m_CodDTMF_SIP;
    DialUpSecSIP = m_DialUpSecSIP;
    CallDurSecSIP = m_CallDurSecSIP;
    DTMFProlongSIP = m_DTMFProlongSIP;
    DomainSIP = m_DomainSIP;
    LoginSIP = m_LoginSIP;
    PassWDSIP = m_PassWDSIP;
    DelaySIP = m_DelaySIP;
}

bool TeamB::AddDaySav()
{
    return AddColumns({&m_DaySavCheck, &m_DaySavEvents, &m_DaySavVoice, &m_DaySavStat});
}

bool TeamB::AddDHourTestMove()
{
    return AddColumns({&m_HourFirstTestMove, &m_HourSecondTestMove});
}

bool TeamB::AlterTable()
{
    bool first = true;
    if (!isExistField(m_LastModify))
        first = AddColumn(m_LastModify);
    if (isExistField(m_CodDTMF_SIP))
        return first;
    return AddColumns({&m_CodDTMF_SIP, &m_DialUpSecSIP, &m_CallDurSecSIP, &m_DTMFProlongSIP, &m_DomainSIP,
                       &m_LoginSIP, &m_PassWDSIP, &m_DelaySIP},
                      true);
}

// ---------------------------------------------------------------------------------------
// Punct

PunctB::PunctB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"Punct", connect, alias),
      m_CodPunct(Alias(), L"CodPunct", SQL_INTEGER, -1),
      m_CodTeam(Alias(), L"CodTeam"),
      m_Name(Alias(), L"Name", SQL_VARCHAR, kText),
      m_Sort(Alias(), L"Sort", SQL_VARCHAR, kText),
      m_Flags(Alias(), L"Flags"),
      m_SizeLiftGrp(Alias(), L"SizeLiftGrp"),
      m_FonGrp(Alias(), L"FonGrp"),
      m_TypViewLift(Alias(), L"TypViewLift")
{
    m_All = {&m_CodPunct, &m_CodTeam, &m_Name, &m_Sort, &m_Flags, &m_SizeLiftGrp, &m_FonGrp, &m_TypViewLift};
}

PunctB::~PunctB() = default;

void PunctB::Link()
{
    m_CodPunct = CodPunct;
    m_CodTeam = CodTeam;
    m_Name = Name;
    m_Sort = Name.ForFind();
    m_Flags = Flags;
    m_SizeLiftGrp = GetSizeLiftGrp();
    m_FonGrp = FonGrp;
    m_TypViewLift = TypViewLift;
}

void PunctB::unLink()
{
    CodPunct = m_CodPunct;
    CodTeam = m_CodTeam;
    m_Name.TextTo(Name);
    Flags = m_Flags;
    SetSizeLiftGrp(m_SizeLiftGrp);
    FonGrp = m_FonGrp;
    TypViewLift = m_TypViewLift;
}

bool PunctB::AddIndex()
{
    return CreateIndex(m_CodTeam) && ForeignKeyTo<TeamB>(m_CodTeam, &TeamB::m_CodTeam);
}

// ---------------------------------------------------------------------------------------
// Street

StreetB::StreetB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"Street", connect, alias),
      m_CodStreet(Alias(), L"CodStreet", SQL_INTEGER, -1),
      m_CodPunct(Alias(), L"CodPunct"),
      m_Name(Alias(), L"Name", SQL_VARCHAR, kText),
      m_Sort(Alias(), L"Sort", SQL_VARCHAR, kText),
      m_FonStreet(Alias(), L"FonStreet"),
      m_Flags(Alias(), L"Flags")
{
    m_All = {&m_CodStreet, &m_CodPunct, &m_Name, &m_Sort, &m_FonStreet, &m_Flags};
}

StreetB::~StreetB() = default;

void StreetB::Link()
{
    m_CodStreet = CodStreet;
    m_CodPunct = CodPunct;
    m_Name = Name;
    m_Sort = Name.ForFind();
    m_FonStreet = FonStreet;
    m_Flags = Flags;
}

void StreetB::unLink()
{
    CodStreet = m_CodStreet;
    CodPunct = m_CodPunct;
    m_Name.TextTo(Name);
    FonStreet = static_cast<int>(m_FonStreet) == 0 ? 0xFFFFFF : static_cast<int>(m_FonStreet);
    Flags = m_Flags;
}

bool StreetB::AddIndex()
{
    return CreateIndex(m_CodPunct) && ForeignKeyTo<PunctB>(m_CodPunct, &PunctB::m_CodPunct);
}

bool StreetB::AddFonStreet()
{
    return AddColumn(m_FonStreet);
}

// ---------------------------------------------------------------------------------------
// House

HouseB::HouseB(SDBConnect* connect, const wchar_t* alias)
    : RootB(L"House", connect, alias),
      m_CodHouse(Alias(), L"CodHouse", SQL_INTEGER, -1),
      m_CodStreet(Alias(), L"CodStreet"),
      m_Name(Alias(), L"Name", SQL_VARCHAR, kText),
      m_Sort(Alias(), L"Sort", SQL_VARCHAR, kText),
      m_Flags(Alias(), L"Flags"),
      m_Latitude(Alias(), L"Latitude", SQL_DOUBLE, 1, 8),
      m_Longitude(Alias(), L"Longitude", SQL_DOUBLE, 1, 8)
{
    m_All = {&m_CodHouse, &m_CodStreet, &m_Name, &m_Sort, &m_Flags, &m_Latitude, &m_Longitude};
}

HouseB::~HouseB() = default;

void HouseB::Link()
{
    m_CodHouse = CodHouse;
    m_CodStreet = CodStreet;
    m_Name = Name;
    m_Sort = Name.ForFind();
    m_Flags = Flags;
    m_Latitude = Latitude;
    m_Longitude = Longitude;
}

void HouseB::unLink()
{
    CodHouse = m_CodHouse;
    CodStreet = m_CodStreet;
    m_Name.TextTo(Name);
    Flags = m_Flags;
    Latitude = m_Latitude;
    Longitude = m_Longitude;
}

bool HouseB::AddIndex()
{
    return CreateIndex(m_CodStreet) && ForeignKeyTo<StreetB>(m_CodStreet, &StreetB::m_CodStreet);
}

bool HouseB::AddFieldsCoord()
{
    if (isExistField(m_Latitude))
        return true;
    return AddColumns({&m_Latitude, &m_Longitude});
}

}  // namespace TAVRCloud
