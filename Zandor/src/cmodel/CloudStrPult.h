// The console's own classes of the dispatch-network model. The shared loader creates every
// node through the virtual factories, so a structure loaded by the console is made of these
// classes from the root down. They add what only a console needs: the live icon and warning
// state of each lift, tree items, the current control room and lift, provider kinds, the
// journal query, the intercom conversation, and the commands sent to the server.
#pragma once

#include "base/DBGUID.h"
#include "base/DBTime.h"
#include "bus/EventA.h"
#include "bus/SostDev.h"
#include "cmodel/LiftOrder.h"
#include "cmodel/ModelHost.h"
#include "cmodel/SuppSrvB.h"
#include "model/Lift.h"
#include "model/Places.h"
#include "model/Root.h"
#include "model/Team.h"
#include "v7/IdentV7.h"
#include "v7/KeySys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CCloud;
class CTextFeed;
class CTeam;
class CPunct;
class CStreet;
class CHome;
class CLift;

// ---------------------------------------------------------------------------------------
// Journal query records

// One record of the server's journal with the lift it names and its 1-based position in
// the open query.
class LogEvent : public TAVRCloud::EventA
{
public:
    TAVRCloud::CLiftB* m_Lift = nullptr;  // not owned; null when unknown
    int m_NumRec = 0;

    LogEvent() = default;
    LogEvent(const LogEvent& o) : TAVRCloud::EventA() { *this = o; }
    LogEvent& operator=(const TAVRCloud::EventA& e);
    LogEvent& operator=(const LogEvent& o);

    // Decodes the state byte, then finds the lift by its id in the console's teams.
    void Unpack();
    // Source column: the operator, else the kind of the lift.
    DBString MesRec() const;
    // Lift column: address or ID of the lift, empty when unknown.
    DBString LiftID() const;

    static constexpr int32_t s_FlagOper = 1;
    static constexpr uint32_t s_FlagHidden = 0x80000000u;
};

// The Lift column of an event whose lift the structure does not hold: its code (empty for
// code 0, a record of no lift). The live journal and the server's journal tell it alike.
DBString UnknownLift(int codLift);

// Records fetched during the open query, by record number; owns its copies.
class CArrLogEvent
{
public:
    bool Get(LogEvent& rec) const;
    void Put(const LogEvent& rec);
    void Clear() { m_Map.clear(); }
    size_t Size() const { return m_Map.size(); }

private:
    std::map<int, LogEvent> m_Map;
};

// ---------------------------------------------------------------------------------------
// Model nodes

class CCloud : public TAVRCloud::CCloudB
{
public:
    CTeam* m_team = nullptr;  // the team the console works with: the first one loaded

    // The root whose teams journal records look their lifts up in (the console's model).
    static CCloud* s_Main;

    CCloud() = default;
    ~CCloud() override;

    void PutLog(const wchar_t* text, bool show) override;
    void PutLogErr(const wchar_t* text, int code, bool show) override;
    TAVRCloud::CTeamB* CreateTeam() override;

    CTeam* Team(size_t i) const;
    CLift* FindIdentLU(int node) const;
    CLift* FindLift(int id) const;
    bool IsEmpty() const { return m_Child.empty(); }

    // ---- structure documents
    // Loads "PULT" elements from UTF-8 text / a file into this root (ErrorXML 41083 when the
    // text does not parse; the ErrorXML of a node that cannot be loaded, with nothing kept).
    void XMLLoadDispStructStr(const std::string& text);
    // The same, letting go of the text as soon as it is parsed.
    void XMLLoadDispStructStr(std::string&& text);

    // What a load as a stream does for the team the console works with (the first one) once
    // its element's attributes are read: `fix` changes the team (the server's checksum, the
    // settings carried over from the cache), after which the element takes the team's values
    // when the document is next used; `cacheFd`, when not negative, receives the structure
    // cache file's bytes for the team as the load goes.
    struct CStreamFirst
    {
        std::function<void(CTeam&)> fix;
        int cacheFd = -1;
        enum typCache : int
        {
            cacheNone = 0,     // nothing was written (no descriptor, no fix, or no team)
            cacheWritten = 1,  // the descriptor holds the whole cache file
            cacheLater = 2,    // the team's element is not written this way: save it from the document
            cacheFailed = 3,   // writing failed
        };
        typCache cache = cacheNone;
    };
    // Loads the server's structure text as a stream: one child of a team's element at a time
    // is read into a document and loaded, and the text itself becomes the parked document, so
    // that a large structure's whole document is never in memory at connection time. False,
    // with nothing loaded, when the text is not loaded this way (it does not read as XML, has
    // a document type declaration, or a node cannot be loaded): XMLLoadDispStructStr then
    // loads it whole and reports why.
    bool XMLLoadDispStream(std::string& text, CStreamFirst& first);
    // The same from a text that may still be coming: the load follows it as it grows, and
    // fails (nothing loaded) when it ends broken.
    bool XMLLoadDispStream(CTextFeed& feed, CStreamFirst& first);
    void XMLLoadDispStructFile(const std::string& path);
    void XMLLoadDisp();
    // A full model document with a "TAVRCLOUD" root element.
    void XMLLoadFile(const std::string& path);
    void XMLLoadDispUserFile(const std::string& path);
    void XMLSaveDispStructStr(std::string& out);
    // Saves the team as a file readable by its owner only; false when it could not be written.
    bool XMLSaveDispStructFile(const std::string& path);
    long XMLSaveFileNoUsers(const std::string& path);
    void InitEmpty();
    void GetKeys(std::map<CKeySys, int>& keys) const;

protected:
    void XMLWoken() override;

private:
    enum class typStream
    {
        loaded,
        notXml,   // the text did not read as a document
        refused,  // not loaded this way
    };
    struct CStreamRead;
    struct CFeedSource;
    typStream XMLLoadStreamOnce(const CFeedSource& source, CStreamFirst& first);
    // Deletes the teams from the index `before` on (a load given up); the working team is
    // the first one left.
    void DropTeams(size_t before);
    // After a load of teams from the index `before` on: the working team, and a control
    // room for a team that has none.
    void XMLLoadDispDone(size_t before);
    // Lines logged while a load as a stream may still be given up (then they would be logged
    // again by the load that follows).
    struct CHeldLine
    {
        DBString text;
        int code = 0;
        bool err = false;
        bool show = false;
    };
    std::vector<CHeldLine>* m_heldLog = nullptr;
    // The team's element has yet to take the team's values (see CStreamFirst).
    bool m_teamUpdateAtWake = false;

    // Parses text (or the file at path when text is null) as the held document. Text with
    // several top-level elements is held under one "TAVRCLOUD" element (m_wrapped).
    void ParseDocument(const char* text, size_t length, const std::string& path);
    // The first of the elements the structure's "PULT" elements are found among: the
    // document's own top level, or the children of the wrapping element.
    xmlNode* TopLevel() const;
    bool m_wrapped = false;
};

// The structure cache at connection time: whether the cached file can stand in for the
// server's structure.
class CStructCache
{
public:
    enum typCache : int
    {
        cacheAbsent = 0,        // no cache file, or one that cannot be read (reported)
        cacheEqual = 1,         // same number of lifts and same checksum
        cacheCountDiffers = 2,  // the number of lifts changed (question 34127)
        cacheCrcDiffers = 3,    // only the checksum changed (question 34129)
    };

    // Loads the cache file into `cached` (a fresh root) and compares it with the server's
    // lift count and checksum. A damaged file is reported through the host's error log and
    // counts as absent; `cached` is then empty.
    static typCache Compare(const std::string& path, int lifts, unsigned crc, CCloud& cached);
    // Whether the cache's count of lifts is the one the server's parameters tell. The count
    // travels in 16 bits: a team above 65,535 lifts reads as its low 16 bits (or as 65,535
    // from a server that stops there), and then the structure version decides.
    static bool SameLiftCount(int cachedLifts, int told);

    // Loads the structure text fetched from the server into root, stores the server's
    // checksum, carries the cached team's local settings over (not for an administrator's
    // session, and only for teams whose profile type is at most 1) and saves the cache
    // file. Throws the ErrorXML of a structure that cannot be loaded.
    // The same from a text that may still be coming (read as it grows): false, with nothing
    // loaded and the cache file as it was, when the text ends broken.
    static bool LoadFetched(CCloud& root, CTextFeed& text, unsigned crc, const CCloud* cached, bool admin,
                            const std::string& path);
    static void LoadFetched(CCloud& root, std::string text, unsigned crc, const CCloud* cached, bool admin,
                            const std::string& path);
};

// Writes bytes to path whole or not at all (the one file writer), readable and writable by
// its owner alone, in a folder created (when missing) accessible by its owner alone;
// `error` receives the reason of a failure.
bool WritePrivateFile(const std::string& path, const std::string& bytes, int* error = nullptr);
// The same with the bytes written by `write` into the temporary file's descriptor (false:
// the file is not kept); `written`, when given, runs once the bytes are written, before
// they are flushed to the disk.
bool WritePrivateFileWith(const std::string& path, const std::function<bool(int fd)>& write,
                          const std::function<void()>& written = {}, int* error = nullptr);
// Creates the folder and any missing parents with mode 0700 and sets the folder itself to 0700.
bool MakePrivateDir(const std::string& dir);
// The element and its subtree as an indented UTF-8 document (the structure cache's bytes).
std::string DumpElement(xmlNode* element);

class CTeam : public TAVRCloud::CTeamB
{
public:
    enum typProviders : int
    {
        provNone = 0,
        provCLB = 1,     // bus controller
        provPro = 2,     // service of the extended line
        provDirect = 3,  // units reached directly
    };

    CPunct* m_curPunct = nullptr;
    int m_pointGGS = 0;       // intercom point: 0 machine room, 1 cabin, 253 pit, or a device
    DBGUID m_guidGGS;         // intercom-session identifier; all zero when none is open
    int m_countProviders = 0;
    typProviders m_typProviders[9] = {};
    CArrLogEvent m_logEvents;
    int m_countRec = 0;       // records of the query open on the server; 0 when none
    CIdentV7 m_ident;

    static constexpr const char* s_Status = "Status";
    static constexpr const char* s_StatusLift = "Lift";
    static constexpr const char* s_StID = "ID";
    static constexpr const char* s_StSost = "Sost";
    static constexpr const char* s_StPic = "Pic";
    static constexpr const char* s_StTyp = "Typ";
    static constexpr const char* s_StSrv = "Srv";
    static constexpr const char* s_StKey = "Key";
    static constexpr const char* s_OnlyCall = "OnlyCall";
    static constexpr const char* s_IsSelected = "IsSelected";
    static constexpr const char* s_IsOtl = "IsOtl";

    explicit CTeam(TAVRCloud::CNodeB* parent);
    ~CTeam() override;

    void XMLLoadTailG(xmlNode* element) override;
    TAVRCloud::CPunctB* CreatePunct() override;
    virtual void PutLog(const wchar_t* text, bool show);
    virtual void PutLogErr(const wchar_t* text, int code, bool show);

    CPunct* Punct(size_t i) const;
    using TAVRCloud::CTeamB::FindLift;
    using TAVRCloud::CTeamB::TotalLift;

    // ---- navigation
    CPunct* CurPult() const { return m_curPunct; }
    CLift* CurLift() const;
    void SetCurLift(CLift* lift);
    void SetCurPult();
    void SetCurPult(CPunct* punct);
    bool SetStruct();
    // Loads the background pictures of every control room's display groups (at start-up,
    // once the structure is loaded).
    void PrepareMap();

    // ---- finders
    void* FindItem(const TAVRCloud::CNodeB* node) const;
    int FindHT(const void* item) const;
    CLift* FindLiftIdent(const CIdentV7& ident) const;
    CLift* FindLiftZevr(int subnet, int node, int slot, int address) const;
    bool IsInCurPult(const CLift* lift) const;
    int FindIndexProvider(int kind) const;
    int GetMaxID() const;
    bool UseServPro() const;
    bool IsExistNoPro() const;
    void ClearFlagInRpt(unsigned bits);
    int TotalLift(int* calls, int* faults, int* controlled) const;

    // ---- structure documents and files
    static DBString SafeKey(const DBString& server, const DBString& login, const DBString& profile);
    static std::string PathEtc();
    std::string NameFileStruct() const;
    std::string NameFileStatus() const;
    bool XMLLoad(const std::string& path);
    bool XMLSaveFile(const std::string& path);
    bool XMLSave();
    void XMLUpdateAll();
    void MoveSettings(const CTeam& cached);

    // ---- lift status file and status documents
    bool SaveLiftsStatus();
    void LoadLiftsStatus();
    // A status document of the server. With `order` (when it was asked for, see CLiftOrder)
    // a lift takes its state and icon only when the document is newer than what it shows;
    // returns the lifts for which that could not be told (the server is asked again).
    int XMLLoadStatusStr(const std::string& text, const CLiftOrder* order = nullptr);
    // Decodes hex pairs (an odd last digit alone) into at most capacity bytes; the count.
    static int ConvertStrToByte(const DBString& text, unsigned char* out, int capacity);

    // ---- texts
    DBString TitleProfil() const;
    DBString TitlePanel(const DBString& text) const;

    // ---- journal query
    bool OpenLog(int& count, const DBTime& from, const DBTime& to, int a1, int a2, int a3, int a4, int a5, int a6,
                 const DBString& t1, const DBString& t2, const DBString& t3);
    bool EventLog(int n, LogEvent& rec);
    bool CloseLog();

    // ---- commands to the server
    bool SubscripDial(int lift, bool on);
    bool OpenScan(int lift);
    bool CleanErr(int lift);
    bool MngOutput(int lift, bool on, int len, const unsigned char* data);
    bool GradOff(int lift);
    bool TestGGS(int lift);
    bool Suspend(int lift);
    bool RefreshLU(int lift);
    bool SendMsg(int lift, unsigned char cmd, int len, const unsigned char* data);
    bool SubscMsg(int lift, int mode);
    bool SetFlagsCheckPoint(int a, int b, int c);
    bool CloseStatDriv();
    bool CloseCheckPoint();
    bool PutLogMes(const TAVRCloud::EventA& rec);
    bool GetStatusGroup(int lift, int& state);
    bool NextSost(int lift, int& group, DBString& text, CSostDev::bitLB& bit);
    bool StateCar(int lift, DBString& text, DBTime& begin, DBTime& end);
    bool ParamStatDriv(int lift, DBTime& first, double& interval);
    bool OpenStatDriv(int& count, int lift, DBTime from, DBTime to);
    bool GetStatDriv(int n, int& lift, int& value, DBTime& time, int& v1, int& v2, int& v3, int& v4);
    bool OpenCheckPoint(int& count, int lift, DBTime from, DBTime to);
    bool GetCheckPoint(int n, int& lift, int& value, int& value2, DBTime& time, int& count, unsigned char* data,
                       unsigned long len);
    bool ChangeUser(const wchar_t* a, const wchar_t* b, const wchar_t* c, int& result);
    bool SaveProfile(int kind, const std::string& xml);
    bool SaveAll();
    bool OnGGS(const CLift* lift, int point);
    bool OffGGS(const CLift* lift);
    // The conversation's point and identifier, as any thread may read them.
    void GetGGS(int& point, DBGUID& guid) const;
    void GradOffLift() {}
    bool ReNewConfig() { return true; }

private:
    bool Send(const CMesDisp& mes);
    void LogFailure(const class ErrorXML& e);
    // Runs one request that waits for the server; a failure goes to the error log and is
    // reported as false.
    template <class F>
    bool Checked(F&& request);
    // Sends a document: bulk TCP when announced (falling back to Disp), else Disp pieces.
    bool SendDocument(const std::string& xml, bool structure, int kind, int& code);
};

class CPunct : public TAVRCloud::CPunctB
{
public:
    void* m_treeItem = nullptr;
    CLift* m_curLift = nullptr;

    explicit CPunct(TAVRCloud::CTeamB* team);
    ~CPunct() override;

    DBString NameTyp() override;
    TAVRCloud::CStreetB* CreateStreet() override;
    // The console's groups carry their background picture and sit below the bookmark strip.
    TAVRCloud::CGroupB* CreateGroup() override;
    // Loads the background pictures of this control room's display groups.
    void PrepareMap();

    CTeam* TeamZ() const;
    CStreet* Street(size_t i) const;
    using TAVRCloud::CPunctB::FindLift;
    bool SetStruct() { return true; }
    CLift* FindLift(int subnet, int node, int slot, int address) const;
    CSlot* FindSlot(int subnet, int node, int slot) const;
    int GetMaxID() const;
    void ClearFlagInRpt(unsigned bits);
    int TotalLift(int* calls, int* faults, int* controlled) const;
    bool ShowNewError() const { return SpeakGDP != 0; }
    void SetShowNewError();
    void ClrShowNewError();
    unsigned AndLiftAccess() const;
    unsigned OrLiftAccess() const;

    // Calls f for every lift of the room in stored order; stops when f returns true.
    template <class F>
    CLift* ForLifts(F f) const;
};

class CStreet : public TAVRCloud::CStreetB
{
public:
    void* m_treeItem = nullptr;

    explicit CStreet(TAVRCloud::CPunctB* punct) : TAVRCloud::CStreetB(punct) {}
    ~CStreet() override = default;

    DBString NameTyp() override;
    DBString Pref() override;
    TAVRCloud::CHomeB* CreateHome() override;

    CPunct* PunctZ() const { return static_cast<CPunct*>(m_Parent); }
    CHome* Home(size_t i) const;
    DBString Adr() const;
    unsigned AndLiftAccess() const;
    unsigned OrLiftAccess() const;
    bool ExistInGroup() const;
};

class CHome : public TAVRCloud::CHomeB
{
public:
    void* m_treeItem = nullptr;

    explicit CHome(TAVRCloud::CStreetB* street) : TAVRCloud::CHomeB(street) {}
    ~CHome() override = default;

    DBString NameTyp() override;
    DBString Pref() override;
    TAVRCloud::CLiftB* CreateLift() override;

    CStreet* StreetZ() const { return static_cast<CStreet*>(m_Parent); }
    CLift* Lift(size_t i) const;
    DBString Adr() const;
    unsigned AndLiftAccess() const;
    unsigned OrLiftAccess() const;
    unsigned LiftAccess() const;
    bool ExistInGroup() const;
    bool IsExistNetZevr() const;
    double Lat() const;
    double Long() const;
};

class CLift : public TAVRCloud::CLiftB
{
public:
    enum sostIcon : int
    {
        sostTransparent = 0,
        sostRed = 1,
        sostDeferred = 2,
    };
    enum flagInRpt : unsigned
    {
        flagNone = 0,
    };

    void* m_treeItem = nullptr;
    int m_sostIcon = sostTransparent;
    bool m_newWarn = false;        // raised for the first-warning sound; read by minIconFirst
    int m_numAux = 0;
    CSuppSrvB m_suppSrv;
    bool m_lvlReceived = false;
    int m_lvl1 = 0;
    int m_lvl2 = 0;
    int m_lvl3 = 0;
    bool m_callMP = false;         // the current call comes from the machine room
    bool m_watched = false;
    bool m_watched2 = false;
    int m_numIcon = 0;             // icon number from the server (CLiftB::numIcon)
    int m_iconGood = 6;            // motion picture index
    int m_maxLevel = 1;
    int m_afterMaxLevel = 0;
    int m_curLevel = 1;
    bool m_suppReq = false;
    int m_sensCode1 = 4;
    int m_sensCode2 = 4;
    int m_sensCode3 = 0;
    int m_sensMark = 0;
    int m_cabinPic = 2;
    int m_cabinAux = 0;
    int m_damage = 0;
    bool m_damageFlag = false;
    int m_beforeFlagInRpt = 0;
    unsigned m_flagInRpt = 0;
    int m_minus1a = -1;
    int m_minus1b = -1;
    int m_count = 0;
    // Where the state and icon shown stand in the server's order (see LiftOrder.h).
    CLiftOrder m_Order;
    unsigned char m_block[20] = {};
    unsigned short m_versLB = 0;   // low byte major*10+minor, high byte the build
    CSostDev m_sostOtl;
    CKeySys m_key;
    bool m_isSelected = false;
    bool m_onlyCall = false;       // call-only mark (not in the structure document)
    bool m_dialogOpen = false;     // the lift control dialog has this lift open
    bool m_focusFlash = false;
    bool m_selInGroup = false;

    explicit CLift(TAVRCloud::CHomeB* house);
    CLift(const CLift& o);
    ~CLift() override;

    DBString NameTyp() override;
    DBString Pref() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;

    CHome* HomeZ() const { return static_cast<CHome*>(Home()); }
    CPunct* PunctZ() const;
    CTeam* TeamZ() const;

    // ---- icon, state word, rights
    bool IsSlotLift() const;
    // The lift shows a call now (the status bar counts it among the calls).
    bool ShowsCall() const { return !IsSlotLift() && m_numIcon == 1; }
    bool SlotFault() const;
    int Icon() const;
    int IconGood() const { return m_iconGood; }
    DBString Sost() const;
    bool IsNoLog(int bit, const CLift* lift) const;
    bool EnableAccess(int right) const;
    unsigned BitAccess() const;
    bool ShowNewError() const;
    bool IsNetZevr() const;
    bool IsProOrIdent() const;
    int ProOrIdent() const;
    // Takes an icon notification (at least two bytes); false when it carried fewer.
    bool SetIconFromServer(const unsigned char* bytes, int count);

    // Pictures: the name of the picture at entry icon * 3 + variant of a set (0 lifts and
    // hoists, 1 escalators and travelators); out-of-range arguments give the first of set 0.
    static const char* GetIcon(int kind, int icon, int variant);
    static const char* GetIconGood(int index);
    static constexpr int s_TotIcon = 39;
    static constexpr int s_TotIconGood = 7;
    static constexpr int s_TotStatusCabin = 33;
    static const char* const s_NameStatusCabin[s_TotStatusCabin];
    static const char* const s_NameDirectVoice[3];

    // ---- texts
    DBString RAdr() const;
    DBString Adr() const;
    DBString AdrAndCodDB() const;
    DBString NetAddr() const;
    DBString AdrTree() const;
    DBString AddrToolTip() const;
    DBString NetIdentif() const;
    DBString TypLBAndVers() const;
    double Lat() const;
    double Long() const;

    // ---- commands
    bool DirectAccessPossible() const;
    void SetOtl();
    void OnGgslift(int point);
    void OnGgsmp() { OnGgslift(0); }
    void OffGgs();
    bool OpenScan();
    bool NextSost(int& group, DBString& text, CSostDev::bitLB& bit);
    bool StateCar(DBString& text, DBTime& begin, DBTime& end);
    bool CleanErr();
    bool MngOutput(bool on, int len, const unsigned char* data);
    bool GradOff();
    bool TestGGS();
    void MngSelect();
    bool IsSuppREQ() const;
    bool Start();
    bool Stop();

private:
    // The network address (subnet, node, slot) of the lift's bus slot; false without a slot.
    bool SlotAddress(int& subnet, int& node, int& slot) const;
    DBString NoHouseAddr() const;
};

// ---------------------------------------------------------------------------------------
// Warning list

// The lifts that need the dispatcher's attention, by IdDB. Window thread only.
class CLiftWarn
{
public:
    using Map = std::map<int, CLift*>;
    using iterator = Map::iterator;

    Map m_Map;
    int m_Phase = 1;

    void Insert(CLift* lift);
    // The new entry, or end() when the lift was listed already.
    iterator InsertOnly(CLift* lift);
    bool Remove(CLift* lift, bool force);
    iterator Remove(iterator it);
    void Remove(CPunct* punct);
    void Clear();
    iterator Find(const CLift* lift);
    bool IsExist(const CLift* lift) const;
    void Blik();
    void ClearOldInfo();
    int minIcon() const;
    int minIconFirst();
    size_t Size() const { return m_Map.size(); }
    iterator begin() { return m_Map.begin(); }
    iterator end() { return m_Map.end(); }

private:
    bool OnlyCall(const CLift* lift) const;
    // Takes the entry out: unviewed-faults window, variant 1, bookmarks; the next position.
    iterator TakeOut(iterator it, bool redrawIcon);
};

template <class F>
CLift* CPunct::ForLifts(F f) const
{
    for (TAVRCloud::CNodeTreeB* s : m_Child)
        for (TAVRCloud::CNodeTreeB* h : s->m_Child)
            for (TAVRCloud::CNodeTreeB* l : h->m_Child)
            {
                CLift* lift = static_cast<CLift*>(l);
                if (f(lift))
                    return lift;
            }
    return nullptr;
}
