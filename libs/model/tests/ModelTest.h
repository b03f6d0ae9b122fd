#pragma once
// Shared helpers of the model tests: a root that records its log lines, fixture reading
// and element/attribute probes.

#include "model/Lift.h"
#include "model/Profiles.h"
#include "model/Root.h"
#include "model/Team.h"

#include <libxml/tree.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace modeltest {

class TestCloud : public TAVRCloud::CCloudB
{
public:
    std::vector<std::wstring> m_Log;

    ~TestCloud() override { Clear(); }
    void PutLog(const wchar_t* text, bool) override { m_Log.emplace_back(text); }
    void PutLogErr(const wchar_t* text, int, bool) override { m_Log.emplace_back(text); }
};

inline std::string ReadFixture(const std::string& name)
{
    std::ifstream f(std::string(TAVR_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The node's element and its subtree as text (XMLStr).
inline std::string Serialise(TAVRCloud::CNodeB& n)
{
    std::string s;
    n.XMLStr(s);
    return s;
}

// The attribute's value, or "<absent>".
inline std::string Attr(xmlNode* e, const char* name)
{
    if (e == nullptr)
        return "<unbound>";
    xmlChar* v = xmlGetProp(e, BAD_CAST name);
    if (v == nullptr)
        return "<absent>";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

// A fresh document holding one element `name` with the given attributes text, e.g.
// MakeElement("PULT", "Name=\"x\"").
class Fragment
{
public:
    explicit Fragment(const std::string& xml)
    {
        m_Doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, 0);
    }
    ~Fragment() { xmlFreeDoc(m_Doc); }
    Fragment(const Fragment&) = delete;
    Fragment& operator=(const Fragment&) = delete;
    xmlNode* Root() const { return xmlDocGetRootElement(m_Doc); }
    xmlDoc* Doc() const { return m_Doc; }

private:
    xmlDoc* m_Doc = nullptr;
};

// Builds a team > room > street > house chain without a document.
struct Chain
{
    TestCloud cloud;
    TAVRCloud::CTeamB* team;
    TAVRCloud::CPunctB* room;
    TAVRCloud::CStreetB* street;
    TAVRCloud::CHomeB* house;

    Chain()
    {
        team = cloud.CreateTeam();
        cloud.m_Child.push_back(team);
        room = team->CreatePunct();
        team->m_Child.push_back(room);
        street = room->CreateStreet();
        room->m_Child.push_back(street);
        house = street->CreateHome();
        street->m_Child.push_back(house);
    }
    TAVRCloud::CLiftB* AddLift(int id, const wchar_t* name = L"L")
    {
        auto* l = house->CreateLift();
        l->m_IdDB = id;
        l->m_Name = name;
        house->m_Child.push_back(l);
        return l;
    }
};

}  // namespace modeltest
