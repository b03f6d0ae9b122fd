#pragma once
// Shared helpers of the layout tests: a model root whose control rooms make console display
// groups, fixture loading, a tree that mirrors or scripts the structure tree, and rectangle
// printing for readable failures.

#include "layout/Group.h"
#include "layout/TreeOrder.h"
#include "model/Lift.h"
#include "model/Root.h"
#include "model/Team.h"

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

inline bool operator==(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream& operator<<(std::ostream& os, const CRect& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace layouttest {

class LPunct : public TAVRCloud::CPunctB
{
public:
    using TAVRCloud::CPunctB::CPunctB;
    TAVRCloud::CGroupB* CreateGroup() override { return new CGroup(&m_RootGroup, this); }
};

class LTeam : public TAVRCloud::CTeamB
{
public:
    using TAVRCloud::CTeamB::CTeamB;
    TAVRCloud::CPunctB* CreatePunct() override { return new LPunct(this); }
};

class Cloud : public TAVRCloud::CCloudB
{
public:
    std::vector<std::wstring> m_Log;

    ~Cloud() override { Clear(); }
    TAVRCloud::CTeamB* CreateTeam() override { return new LTeam(this); }
    void PutLog(const wchar_t* text, bool) override { m_Log.emplace_back(text); }
    void PutLogErr(const wchar_t* text, int, bool) override { m_Log.emplace_back(text); }

    void LoadFixture(const std::string& name)
    {
        std::ifstream f(std::string(TAVR_TEST_DATA) + "/layout/" + name, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        XMLLoadStr(ss.str().c_str());
    }
    TAVRCloud::CPunctB* Room(size_t i) const { return Team(0)->Punct(i); }
    using TAVRCloud::CCloudB::Team;
};

// The structure tree in the model's own order.
class MirrorTree : public CTreeSource
{
public:
    std::vector<TAVRCloud::CNodeB*> Children(const TAVRCloud::CNodeB* node) const override
    {
        std::vector<TAVRCloud::CNodeB*> out;
        for (TAVRCloud::CNodeTreeB* c : static_cast<const TAVRCloud::CNodeTreeB*>(node)->m_Child)
            out.push_back(c);
        return out;
    }
};

// A tree whose children are given per node; nodes not scripted mirror the model.
class ScriptTree : public MirrorTree
{
public:
    std::map<const TAVRCloud::CNodeB*, std::vector<TAVRCloud::CNodeB*>> m_script;

    std::vector<TAVRCloud::CNodeB*> Children(const TAVRCloud::CNodeB* node) const override
    {
        auto it = m_script.find(node);
        return it == m_script.end() ? MirrorTree::Children(node) : it->second;
    }
};

inline TAVRCloud::CNodeTreeB* Child(const TAVRCloud::CNodeTreeB* n, size_t i)
{
    return n->m_Child.at(i);
}

inline TAVRCloud::CLiftB* LiftAt(const TAVRCloud::CPunctB* room, size_t s, size_t h, size_t l)
{
    return static_cast<TAVRCloud::CLiftB*>(Child(Child(Child(room, s), h), l));
}

}  // namespace layouttest
