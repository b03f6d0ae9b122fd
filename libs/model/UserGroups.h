#pragma once
// User groups of a team ("TabGroupDisp" > "Group"): the units in which access rights are
// handed out; group n is bit n-1 of every group mask.

#include "model/Node.h"
#include "model/Records.h"

namespace TAVRCloud {

class CGroupTeamTab;

class GroupUserA : public RootA
{
public:
    int32_t CodGroupUser;
    int32_t CodTeam;
    int32_t Number;
    DBString Name;
    DBString Comm;
    int32_t Flags;

    GroupUserA() { Clear(); }
    void Clear();
    void Copy(const GroupUserA& o) { *this = o; }
};

class CGroupTeam : public GroupUserA, public CNodeTreeB
{
public:
    static constexpr const char* s_Group = "Group";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_Comm = "Comm";
    static constexpr const char* s_Flags = "Flags";

    explicit CGroupTeam(CGroupTeamTab* table);

    int TypNode() const override { return nodeGroupTeam; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    void XMLAddG();
    CGroupTeamTab* Table() const;
};

struct LTpNumber
{
    bool operator()(const CNodeTreeB* a, const CNodeTreeB* b) const;
};

class CGroupTeamTab : public CNodeTreeB
{
public:
    static constexpr const char* s_TabGroupDisp = "TabGroupDisp";

    explicit CGroupTeamTab(CNodeB* team) : CNodeTreeB(team) {}

    int TypNode() const override { return nodeGroupTeamTab; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override {}

    size_t Count() const { return m_Child.size(); }
    CGroupTeam* Group(size_t i) const { return static_cast<CGroupTeam*>(m_Child[i]); }
    void XMLAddG();
    void XMLCreate();
    CGroupTeam* FindNumber(int n) const;
    void SortByNumber();
};

}  // namespace TAVRCloud
