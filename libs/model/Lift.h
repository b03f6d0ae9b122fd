#pragma once
// A lift (escalator, travelator, hoist) of a house: element "LIFT" under "HOME". The lift is
// at the same time a bus device (CDev): its state bits, state time and bus address live there.

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "bus/Dev.h"
#include "model/Tables.h"
#include "text/DBRareString.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

namespace TAVRCloud {

class CHomeB;
class CStreetB;
class CPunctB;
class CTeamB;

class CLiftB : public CNodeTreeB, public CDev
{
public:
    static constexpr const char* s_Lift = "LIFT";
    static constexpr const char* s_ID = "ID";
    static constexpr const char* s_GUID = "GUID";
    static constexpr const char* s_Key = "Key";
    static constexpr const char* s_InsContr = "InsContr";
    static constexpr const char* s_NameLock = "NameLock";
    static constexpr const char* s_Owner = "Owner";
    static constexpr const char* s_ServBrig = "ServBrig";
    static constexpr const char* s_Mehan = "Mehan";
    static constexpr const char* s_RegNum = "RegNum";
    static constexpr const char* s_Model = "Model";
    static constexpr const char* s_Wight = "Wight";
    static constexpr const char* s_Speed = "Speed";
    static constexpr const char* s_TotlStop = "TotlStop";
    static constexpr const char* s_JobYear = "JobYear";
    static constexpr const char* s_DatTO = "DatTO";
    static constexpr const char* s_Manuf = "Manuf";
    static constexpr const char* s_Reduct = "Reduct";
    static constexpr const char* s_ElDriver = "ElDriver";
    static constexpr const char* s_Kanat = "Kanat";
    static constexpr const char* s_SkafManag = "SkafManag";
    static constexpr const char* s_SignalMan = "SignalMan";
    static constexpr const char* s_FactoryNumLU = "FactoryNumLU";
    static constexpr const char* s_Typ = "Typ";
    static constexpr const char* s_TotLvlUnder = "TotLvlUnder";
    static constexpr const char* s_NameFloor = "NameFloor";
    static constexpr const char* s_Access = "Access";
    static constexpr const char* s_Comment = "Comment";
    static constexpr const char* s_VideoCmd = "VideoCmd";
    static constexpr const char* s_VideoPhone = "VideoPhone";
    static constexpr const char* s_SIPAddr = "SIPAddr";
    static constexpr const char* s_SIPLogin = "SIPLogin";
    static constexpr const char* s_SIPPasswd = "SIPPasswd";
    static constexpr const char* s_Ident = "Ident";
    static constexpr const char* s_IDPro = "IDPro";
    static constexpr const char* s_SubNet = "SubNet";
    static constexpr const char* s_UM = "UM";
    static constexpr const char* s_Slot = "Slot";
    static constexpr const char* s_Addr = "Addr";
    static constexpr const char* s_Lat = "Lat";
    static constexpr const char* s_Long = "Long";
    static constexpr const char* s_ExclStat = "ExclStat";

    enum typLift : int
    {
        typLiftLift = 0,
        typEscalator = 1,
        typTravelator = 2,
        typHoist = 3,
    };

    // Icon numbers of lift states for the programs' journal and sounds (0 none, 1 a call;
    // the programs give the others their meaning).
    enum numIcon : int
    {
        iconNone = 0,
        iconCall = 1,
        iconError = 2,
        iconMax = 13,
    };

    DBString m_ID;
    DBGUID m_GUID;
    CKeySys m_Key;
    // InsContr is CDev::m_InsContr.
    // The passport texts, the note, the video and SIP settings are set for few lifts: they
    // take one pointer each and allocate nothing while empty.
    DBRareString m_NameLock;
    DBRareString m_Owner;
    DBRareString m_ServBrig;
    DBRareString m_Mehan;
    DBRareString m_RegNum;
    DBRareString m_Model;
    DBRareString m_Wight;
    DBRareString m_Speed;
    DBRareString m_TotlStop;
    DBRareString m_JobYear;
    DBRareString m_DatTO;
    DBRareString m_Manuf;
    DBRareString m_Reduct;
    DBRareString m_ElDriver;
    DBRareString m_Kanat;
    DBRareString m_SkafManag;
    DBRareString m_SignalMan;
    DBRareString m_FactoryNumLU;
    typLift m_TypLift = typLiftLift;
    int m_TotLvlUnder = 0;
    DBRareString m_NameFloor;
    int m_Access = 0;
    DBRareString m_Comment;
    DBRareString m_VideoCmd;
    DBRareString m_VideoPhone;
    DBRareString m_SIPAddr;
    DBRareString m_SIPLogin;
    DBRareString m_SIPPasswd;
    CIdentV7 m_Ident;
    int m_IDPro = 0;
    int m_SubNet = 0;
    int m_UM = 0;
    int m_Slot = 0;
    // Addr is CDev::m_Addr.
    double m_Lat = 0.0;
    double m_Long = 0.0;
    bool m_ExclStat = false;

    // Run-time members.
    DBTime m_TimeErr;               // when a state holding a fault last arrived
    bool m_SostChanged1 = false;    // set by every reported state change; the programs clear them
    bool m_SostChanged2 = false;
    int m_NumKeyServ = 0;           // number of the service key the lift unit reported
    DBTime m_RunTime1;              // time stamps of the programs' derived lifts
    DBTime m_RunTime2;
    DBTime m_RunTime3;

    explicit CLiftB(CHomeB* house);
    CLiftB(const CLiftB& other);
    CLiftB& operator=(const CLiftB&) = delete;
    ~CLiftB() override;

    int TypNode() const override { return nodeLift; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    bool IsModify() override;
    void ClearModify() override;
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;
    virtual CStateB* CreateState(int number);
    virtual COutB* CreateOut(int number);

    void XMLAddG();
    void XMLCreate();
    void CreateGUID() { m_GUID.Generate(); }

    // The lift's own tables of inputs, outputs and terminal devices. Most lifts have none: a
    // lift has one only once it is loaded from its element, made or given an entry. Until
    // then the table reads as an empty one and nothing is allocated for it.
    const CTabStateB& TabState() const { return m_TabState.Get(); }
    const CTabOutB& TabOut() const { return m_TabOut.Get(); }
    const CTabTermDevB& TabDev() const { return m_TabDev.Get(); }
    // The table to change, made empty on first use.
    CTabStateB& EditTabState() { return m_TabState.Make(this); }
    CTabOutB& EditTabOut() { return m_TabOut.Make(this); }
    CTabTermDevB& EditTabDev() { return m_TabDev.Make(this); }
    // The table when the lift has one, else null.
    CTabStateB* FindTabState() const { return m_TabState.Find(); }
    CTabOutB* FindTabOut() const { return m_TabOut.Find(); }
    CTabTermDevB* FindTabDev() const { return m_TabDev.Find(); }
    // Whether the lift holds any of its rarely set texts or any table of its own.
    bool HasRareData() const;

    CHomeB* Home() const;
    CStreetB* Street() const;
    CTeamB* Team() const;
    CPunctB* Punct() const;

    DBString FullAdr() const;
    DBString AdrNoID() const;
    DBString RAdr() const;
    DBString Adr() const;
    bool IsEscal() const { return m_TypLift == typEscalator || m_TypLift == typTravelator; }
    int IndxPic() const { return IsEscal() ? 1 : 0; }
    static DBString nameTypDev(typLift t);
    DBString NameFloor(int level) const;
    int RealLevel(int level) const;
    DBString StringResource(unsigned id) const;

    // State (see LiftState.cpp).
    bool SetSost(CSostDev& sost);
    bool SostEQ(const CSostDev& sost) const;
    bool NewErrorSost(const CSostDev& before, const CSostDev& after) const;
    bool tstBit(CSostDev::bitLB bit) const;
    CStateB* FindUserState(CSostDev::bitLB bit) const;
    COutB* FindUserOut(int number) const;
    bool IsKnovSost() const;
    bool IsKeyServ() const;

    // 1990-01-01 00:00:00 local: the state time of a lift that has received no state.
    static DBTime NoStateTime();

private:
    void StoreSost(const CSostDev& sost);

    CLazyTab<CTabStateB> m_TabState;
    CLazyTab<CTabOutB> m_TabOut;
    CLazyTab<CTabTermDevB> m_TabDev;
};

}  // namespace TAVRCloud
