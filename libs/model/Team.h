#pragma once
// A team (organisation) of the dispatch network: element "PULT" under "TAVRCLOUD", with its
// control rooms, member tables and a list of all its lifts sorted by IdDB.

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "model/Places.h"
#include "model/ProfileTab.h"
#include "model/Tables.h"
#include "model/UserGroups.h"
#include "model/Users.h"

namespace TAVRCloud {

class CTeamB : public CNodeTreeB
{
public:
    static constexpr const char* s_Pult = "PULT";
    static constexpr const char* s_TimeAsk = "TimeAsk";
    static constexpr const char* s_TimeDriv = "TimeDriv";
    static constexpr const char* s_TimeGGS = "TimeGGS";
    static constexpr const char* s_OnLift = "OnLift";
    static constexpr const char* s_LockOut = "LockOut";
    static constexpr const char* s_OnTimer = "OnTimer";
    static constexpr const char* s_Timer = "Timer";
    static constexpr const char* s_MaxVisibleRec = "MaxVisibleRec";
    static constexpr const char* s_GUID = "GUID";
    static constexpr const char* s_IntervSTAT = "IntervSTAT";
    static constexpr const char* s_DivIntSTAT = "DivIntSTAT";
    static constexpr const char* s_NameLock = "NameLock";
    static constexpr const char* s_CRC = "CRC";
    static constexpr const char* s_AvtoOpenNewErr = "AvtoOpenNewErr";
    static constexpr const char* s_AvtoCloseNewErr = "AvtoCloseNewErr";
    static constexpr const char* s_AdrLift = "AdrLift";
    static constexpr const char* s_DisGrad = "DisGrad";
    static constexpr const char* s_DisServKey = "DisServKey";
    static constexpr const char* s_EnableGCM = "EnableGCM";
    static constexpr const char* s_EnablePushNotify = "EnablePushNotify";
    static constexpr const char* s_EnableEmailNotify = "EnableEmailNotify";
    static constexpr const char* s_EnablePOSTNotify = "EnablePOSTNotify";
    static constexpr const char* s_EnableTelegrNotify = "EnableTelegrNotify";
    static constexpr const char* s_Language = "Language";
    static constexpr const char* s_TreePos = "TreePos";
    static constexpr const char* s_TabPos = "TabPos";
    static constexpr const char* s_LogPos = "LogPos";
    static constexpr const char* s_ColLog = "ColLog";
    static constexpr const char* s_WindowPos = "WindowPos";
    static constexpr const char* s_AlarmAdmin = "AlarmAdmin";
    static constexpr const char* s_TypProfil = "TypProfil";
    static constexpr const char* s_DaySavCheck = "DaySavCheck";
    static constexpr const char* s_DaySavEvents = "DaySavEvents";
    static constexpr const char* s_DaySavVoice = "DaySavVoice";
    static constexpr const char* s_DaySavStat = "DaySavStat";
    static constexpr const char* s_Providers = "Providers";
    static constexpr const char* s_FirstTestMove = "FirstTestMove";
    static constexpr const char* s_SecondTestMove = "SecondTestMove";
    static constexpr const char* s_TypConnSIP = "TypConnSIP";
    static constexpr const char* s_OnAfterConfSIP = "OnAfterConfSIP";
    static constexpr const char* s_CodDTMF_SIP = "CodDTMF_SIP";
    static constexpr const char* s_DialUpSecSIP = "DialUpSecSIP";
    static constexpr const char* s_CallDurSecSIP = "CallDurSecSIP";
    static constexpr const char* s_DTMFProlongSIP = "DTMFProlongSIP";
    static constexpr const char* s_DomainSIP = "DomainSIP";
    static constexpr const char* s_LoginSIP = "LoginSIP";
    static constexpr const char* s_PassWDSIP = "PassWDSIP";
    static constexpr const char* s_DelaySIP = "DelaySIP";

    int TimeAsk = 1;
    int TimeDriv = 180;
    int TimeGGS = 180;
    int OnLift = 0;
    int LockOut = 0;
    int OnTimer = 0;
    DBTime Timer;
    int MaxVisibleRec = 5000;
    DBGUID GUID;
    int IntervSTAT = 1;
    int DivIntSTAT = 0;
    DBString NameLock;
    int CRC = 0;
    int AvtoOpenNewErr = 0;
    int AvtoCloseNewErr = 1;
    int AdrLift = 1;
    int DisGrad = 0;
    int DisServKey = 0;
    bool EnableGCM = false;
    bool EnablePushNotify = false;
    bool EnableEmailNotify = false;
    bool EnablePOSTNotify = false;
    bool EnableTelegrNotify = false;
    int Language = 20;
    CTabStateB m_TabState;
    CTabOutB m_TabOut;
    CTabKeyB m_TabKey;
    CUserTeamTab m_TabUser;
    CGroupTeamTab m_TabGroup;
    DBString TreePos;
    DBString TabPos;
    DBString LogPos;
    DBString ColLog;
    DBString WindowPos;
    int AlarmAdmin = 0;
    int TypProfil = 0;
    int DaySavCheck = 366;
    int DaySavEvents = 366;
    int DaySavVoice = 366;
    int DaySavStat = 366;
    int Providers = 0;
    DBTimeSpan FirstTestMove{0, 8, 30, 0};
    DBTimeSpan SecondTestMove{0, 18, 30, 0};
    int TypConnSIP = 0;
    bool OnAfterConfSIP = false;
    int CodDTMF_SIP = 0;
    int DialUpSecSIP = 0;
    int CallDurSecSIP = 0;
    int DTMFProlongSIP = 0;
    DBString DomainSIP;
    DBString LoginSIP;
    DBString PassWDSIP;
    int DelaySIP = 0;
    CTabProfilP m_TabProfil;  // common profiles
    CSortIDArray m_LiftList;  // every lift of the team in ascending IdDB order (SetStruct)
    bool m_Destroying = false;

    explicit CTeamB(CNodeB* parent);
    ~CTeamB() override;

    int TypNode() const override { return nodeTeam; }
    // Loads the element whole: its attributes (XMLLoadHeadG), each child element
    // (XMLLoadChildG), then what comes last (XMLLoadTailG). A loader that reads the
    // structure as a stream calls the three itself, the element's children given one by one.
    void XMLLoadG(xmlNode* element) override;
    virtual void XMLLoadHeadG(xmlNode* element);
    void XMLLoadChildG(xmlNode* child);
    virtual void XMLLoadTailG(xmlNode* element);
    // Calls f for every node of the team's tables (states, outputs, keys, users, groups,
    // profiles), the nodes XMLLoadChildG loads besides control rooms.
    void XMLForEachTable(const std::function<void(CNodeB&)>& f);
    void XMLUpdateG() override;
    bool IsModify() override;
    void ClearModify() override;
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;
    virtual CPunctB* CreatePunct();
    virtual CStateB* CreateState(int number);
    virtual COutB* CreateOut(int number);
    virtual CKeyB* CreateKey();
    virtual DBString StringResource(unsigned id) const;

    CPunctB* Punct(size_t i) const { return static_cast<CPunctB*>(m_Child[i]); }
    void XMLAddG();
    void XMLAddOneG();
    void XMLCreate();
    void SetStruct();
    CLiftB* FindLift(int id) const { return m_LiftList.FindLift(id); }
    CLiftB* FindLift(const DBGUID& guid) const;
    CPunctB* FindPunct(int id) const;
    CStreetB* FindStreet(int id) const;
    CHomeB* FindHome(int id) const;
    bool TestMoveLift() const;
    bool AskLift() const;
    int TotalLift() const;
    CLiftB* IsExistNoGrp() const;
    void RemovePunct(int id);
    void ClearTable();
    void Clear();

    // The element name used in error texts and the element a team is written as.
    static constexpr const char* ElementName() { return s_Pult; }

private:
    // A number of the element within its field's range; one that is none is told in the
    // root's log, read as `def`, and left in the element as written by the next update.
    int LoadRanged(xmlNode* e, const char* attribute, int lo, int hi, int def);
    TAVRCloud::CUnreadAttrs m_Unread;
    // The control rooms' names while the team's element is loaded (from XMLLoadHeadG to
    // XMLLoadTailG), for the repeated-name check of each new room.
    CNodeNames m_RoomNames{m_Child};
};

}  // namespace TAVRCloud
