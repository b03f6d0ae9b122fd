#pragma once
// Profiles: a named, saved arrangement of the console's display, held as a copy of a team
// ("PULT" inside "PROFILES") whose control rooms name the structure's rooms by IdDB and
// whose display groups name lifts by GUID only.

#include "model/ProfileTab.h"
#include "model/Team.h"

namespace TAVRCloud {

class CPunctP;

class CProfilP : public CTeamB
{
public:
    explicit CProfilP(CTabProfilP* table) : CTeamB(table) {}

    CPunctB* CreatePunct() override;

    CPunctP* FindPunct(int idPunct) const;
    void RemoveLift(int idPunct, const DBGUID& guid);
    void RemovePunct(int idPunct);
};

class CPunctP : public CPunctB
{
public:
    static constexpr const char* s_IdPunct = "IdPunct";

    int IdPunct = 0;

    explicit CPunctP(CProfilP* profile) : CPunctB(profile) {}

    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    CGroupB* CreateGroup() override;
};

class CGroupP : public CGroupB
{
public:
    CGroupP(CGroupB* parent, CPunctB* punct) : CGroupB(parent, punct) {}
    CGroupP(const CGroupP& other) : CGroupB(other) {}

    int TypNode() const override { return nodeGroupP; }
    CGroupB* CreateGroup() override;
    CLiftInGroup* CreateLiftInGroup() override;
};

class CLiftInGroupP : public CLiftInGroup
{
public:
    explicit CLiftInGroupP(CGroupB* group) : CLiftInGroup(group) {}
    CLiftInGroupP(const CLiftInGroupP& other) : CLiftInGroup(other) {}
};

}  // namespace TAVRCloud
