#pragma once
// Users of a team ("TabUserDisp" > "User") with their access masks, heir links, personal
// profiles and notification rules.

#include "model/Notifications.h"
#include "model/ProfileTab.h"
#include "model/Records.h"

#include <ctime>
#include <map>
#include <set>

namespace TAVRCloud {

class CUserTeamTab;

class UserA : public RootA
{
public:
    enum typCliGCM : int
    {
        cliHubrikA_GCM = 0,
        cliHubrikI_GCM,
        cliHubrik,
        cliHubrikW,
        cliHubrikA_FCM,
        cliHubrikI_FCM,
        cliHubrikAPlus,
        cliLumiq,
        cliHubrikX,
        cliZandor,
        cliQuillon,
    };
    enum : int32_t
    {
        flagLocked = 0x1,
        flagAdmin = 0x2,
    };

    int32_t CodUser;
    int32_t CodUserSrc;
    int32_t CodTeam;
    DBString Name;
    DBString PassWd;
    DBString Comment;
    DBString Profil;
    int32_t Flags;
    uint32_t Access[TotAccess];
    DBString Token;
    int32_t TypCliGCM;
    DBTime BegNotify;
    DBTime EndNotify;
    DBString Phone;
    DBString EMail;
    DBString SIPURL;
    DBString POSTURL;
    int64_t IDTelegram;
    DBTime LastConnect;

    UserA() { Clear(); }
    void Clear();
    void Copy(const UserA& o);
    void SetTypAccess(typAccess t, int n);
    void ClrTypAccess(typAccess t, int n);
    static DBString TypCliGCMName(typCliGCM k);
};

class CUserTeam : public UserA, public CNodeTreeB
{
public:
    static constexpr const char* s_User = "User";
    static constexpr const char* s_IdDBSrc = "IdDBSrc";
    static constexpr const char* s_PassWd = "PassWd";
    static constexpr const char* s_Comment = "Comment";
    static constexpr const char* s_Profil = "Profil";
    static constexpr const char* s_Token = "Token";
    static constexpr const char* s_TypCliGCM = "TypCliGCM";
    static constexpr const char* s_Flags = "Flags";
    static constexpr const char* s_Access = "Access";
    static constexpr const char* s_BegNotify = "BegNotify";
    static constexpr const char* s_EndNotify = "EndNotify";
    static constexpr const char* s_Phone = "Phone";
    static constexpr const char* s_EMail = "EMail";
    static constexpr const char* s_SIPURL = "SIPURL";
    static constexpr const char* s_POSTURL = "POSTURL";
    static constexpr const char* s_IDTelegram = "IDTelegram";

    std::map<DBString, std::time_t> m_Repeat;  // repeat suppression of notifications
    CUserTeam* m_Src = nullptr;                // the source user; not owned
    CTabProfilP m_TabProfil;                   // personal profiles
    CTabAlertMsg m_TabAlert;                   // notification rules
    bool m_Select = false;
    // Attributes of the last load that held no value of their field (told in the log);
    // their texts stay in the element while the field keeps the default it got instead.
    std::set<std::string> m_Unread;

    explicit CUserTeam(CUserTeamTab* table);
    ~CUserTeam() override;

    int TypNode() const override { return nodeUser; }
    // Throws ErrorXML naming the user when "Access" is absent or not a list of numbers.
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    bool IsModify() override;
    void ClearModify() override;
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;

    CUserTeamTab* Table() const;
    void XMLAddG();
    void XMLCreate();
    void Clear();

    // Walks over the sources stop after as many steps as the table has users (or a fixed
    // bound without a table), so a damaged chain can never make them loop.
    int LevelInherit() const;
    bool IsInherit(const CUserTeam* u) const { return ExistSrc(u); }
    bool ExistSrc(const CUserTeam* u) const;
    DBString PathName() const;
    DBString FullName() const;
    DBString SortName() const;
    void OrAccess(int masks[TotAccess]) const;
    void CopyAccessFromSrc();
    bool ExistAccess(typAccess t, int n) const;
    bool NoAccess() const;
    bool NoHeir() const;
    bool IsExistAlert() const;
    CProfilP* FindProfil(const wchar_t* name) const;
    bool IsMsgNoDelay(const wchar_t* key, int minutes);

    // The most source links any walk follows.
    int MaxChain() const;
};

class CUserTeamTab : public CNodeTreeB
{
public:
    static constexpr const char* s_TabUserDisp = "TabUserDisp";

    explicit CUserTeamTab(CNodeB* team) : CNodeTreeB(team) {}

    int TypNode() const override { return nodeUserTab; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}

    size_t Count() const { return m_Child.size(); }
    CUserTeam* User(size_t i) const { return static_cast<CUserTeam*>(m_Child[i]); }
    void XMLAddG();
    void XMLCreate();
    // Links every user to its source; a link that would close a circle is cut and logged.
    void SetSrc();
    CUserTeam* Find(const wchar_t* name) const;
    CUserTeam* Find(int cod) const;
    bool Delete(const wchar_t* name);
    DBTime LastConnect() const;
    void CopyAccessFromSrc();
    void RemovePunct(int idPunct);
    CNodeB* FindIDTyp(int id, typNode t);
};

}  // namespace TAVRCloud
