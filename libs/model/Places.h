#pragma once
// Control rooms ("DISP"), streets ("STREET") and houses ("HOME") of a team.

#include "model/DisplayGroups.h"
#include "model/Node.h"

#include <memory>

namespace TAVRCloud {

class CTeamB;
class CStreetB;
class CHomeB;
class CLiftB;

class CPunctB : public CNodeTreeB
{
public:
    static constexpr const char* s_Disp = "DISP";
    static constexpr const char* s_TypViewLift = "TypViewLift";
    static constexpr const char* s_TestMoveLift = "TestMoveLift";
    static constexpr const char* s_NameLock = "NameLock";
    static constexpr const char* s_AskLift = "AskLift";
    static constexpr const char* s_SpeakGDP = "SpeakGDP";
    static constexpr const char* s_SizeLiftGrp = "SizeLiftGrp";
    static constexpr const char* s_FonGrp = "FonGrp";
    static constexpr const char* s_AvtoGGS = "AvtoGGS";
    static constexpr const char* s_DisGrad = "DisGrad";
    static constexpr const char* s_2ColStreet = "TwoCol";

    enum typViewLift : int
    {
        viewDefault = 2,
        viewGroups = 5,
        viewStreets = 6,
        viewProviders = 7,
    };

    typViewLift m_TypViewLift = viewDefault;
    int TestMoveLift = 0;
    DBString NameLock;
    int AskLift = 0;
    int SpeakGDP = 1;
    int SizeLiftGrpX = 32;
    int SizeLiftGrpY = 32;
    unsigned FonGrp = 0xFFFFFF;
    int AvtoGGS = 1;
    int DisGrad = 0;
    bool TwoCol = false;
    CGroupB m_RootGroup;      // its SubGroups are the room's top-level display groups
    CSortIDArray m_LiftList;  // the room's lifts in ascending IdDB order (CTeamB::SetStruct)
    bool m_Destroying = false;

    explicit CPunctB(CTeamB* team);
    ~CPunctB() override;

    int TypNode() const override { return nodePunct; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    bool IsModify() override;
    void ClearModify() override;
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;
    virtual CStreetB* CreateStreet();
    virtual CGroupB* CreateGroup();

    typViewLift GetTypViewLift() const { return m_TypViewLift; }
    void SetTypViewLift(typViewLift t) { m_TypViewLift = t; }
    CTeamB* Team() const;
    CStreetB* Street(size_t i) const;
    CLiftB* FindLift(int id) const { return m_LiftList.FindLift(id); }
    CLiftB* FindLift(const DBGUID& guid) const;
    // The icon of that lift in the room's top-level display groups (the first group in
    // order, its own icons before its sub-groups'); null when no group holds it.
    CLiftInGroup* FindIcon(const DBGUID& guid) const;
    CLiftB* IsExistNoGrp() const;
    void XMLAddG();
    void XMLCreate();

    // Colour as text: red, green and blue of the low three bytes joined by commas.
    static DBString ColorText(unsigned color);
    // The colour in the attribute (black when it is absent).
    static unsigned XMLLoadColor(xmlNode* element, const char* elementName, const char* attribute);

private:
    // While XMLLoadG runs, the room's lifts and the icons of the groups loaded so far are
    // looked up by GUID in hash tables built once, so that a load grows with the lifts of
    // the room rather than with their square.
    struct LoadIndex;
    std::unique_ptr<LoadIndex> m_Loading;
};

class CStreetB : public CNodeTreeB
{
public:
    static constexpr const char* s_Street = "STREET";
    static constexpr const char* s_Fon = "Fon";

    unsigned Fon = 0xFFFFFF;

    explicit CStreetB(CPunctB* punct) : CNodeTreeB(punct) {}
    ~CStreetB() override;

    int TypNode() const override { return nodeStreet; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    virtual CHomeB* CreateHome();

    CPunctB* PunctB() const { return static_cast<CPunctB*>(m_Parent); }
    CHomeB* Home(size_t i) const;
    void XMLAddG();
    void XMLCreate();
};

class CHomeB : public CNodeTreeB
{
public:
    static constexpr const char* s_Home = "HOME";
    static constexpr const char* s_Lat = "Lat";
    static constexpr const char* s_Long = "Long";

    double Lat = 0.0;
    double Long = 0.0;

    explicit CHomeB(CStreetB* street) : CNodeTreeB(street) {}
    ~CHomeB() override;

    int TypNode() const override { return nodeHome; }
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    virtual CLiftB* CreateLift();

    CStreetB* Street() const { return static_cast<CStreetB*>(m_Parent); }
    CLiftB* Lift(size_t i) const;
    void XMLAddG();
    void XMLCreate();
};

}  // namespace TAVRCloud
