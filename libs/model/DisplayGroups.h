#pragma once
// Display groups: rectangles on the plan of a control room that hold lift icons and
// nest to any depth ("GROUP" elements under "DISP" or "GROUP"; an icon is a "LIFT" element
// inside a "GROUP" that names its lift by GUID).

#include "base/CRect.h"
#include "base/DBGUID.h"
#include "model/Node.h"

#include <vector>

namespace TAVRCloud {

class CPunctB;
class CLiftB;
class CGroupB;

// A point of the plan (x, y).
struct CPoint
{
    int x = 0;
    int y = 0;
};

// Byte-wise order of two GUIDs as held in memory.
int CompareGUID(const DBGUID& a, const DBGUID& b);
inline bool EqualGUID(const DBGUID& a, const DBGUID& b)
{
    return CompareGUID(a, b) == 0;
}

class CLiftInGroup : public CNodeTreeB
{
public:
    static constexpr const char* s_Lift = "LIFT";
    static constexpr const char* s_GUID = "GUID";
    static constexpr const char* s_Point = "Point";

    DBGUID GUID;
    CPoint Point;
    CLiftB* Lift = nullptr;  // not owned; null for an icon whose lift is not resolved
    bool Select = false;
    bool Moved = false;
    CPoint SavedPoint;

    explicit CLiftInGroup(CGroupB* group);
    CLiftInGroup(const CLiftInGroup& other);

    int TypNode() const override { return nodeLiftInGroup; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;

    void XMLAddG();
    CGroupB* Group() const;
    CPoint GetPoint() const;
    CNodeB* Root();
    void Clear();
    bool operator==(const CLiftInGroup& o) const { return Lift == o.Lift; }
};

// Ordering of icons by the bytes of their GUIDs.
struct LTpLiftiInGroup
{
    bool operator()(const CLiftInGroup* a, const CLiftInGroup* b) const;
};

class CLiftInGroupArray : public std::vector<CLiftInGroup*>
{
public:
    CLiftInGroupArray() = default;
    CLiftInGroupArray(const CLiftInGroupArray&) = delete;
    CLiftInGroupArray& operator=(const CLiftInGroupArray&) = delete;
    virtual ~CLiftInGroupArray();

    CLiftInGroup* FindLift(const DBGUID& guid) const;
    void Sort();
    void XMLCreate();
    void Clear();
};

class CGroupArray : public std::vector<CGroupB*>
{
public:
    CGroupArray() = default;
    CGroupArray(const CGroupArray&) = delete;
    CGroupArray& operator=(const CGroupArray&) = delete;
    virtual ~CGroupArray();

    void Clear();
    CLiftInGroup* FindLift(const DBGUID& guid) const;
    void Remove(const CLiftB* lift);
    void RemoveLift(const DBGUID& guid);
    // Removes that group, searched at any depth; true when found.
    bool Remove(const CGroupB* group);
    CGroupB* FindNumber(int n) const;
    CGroupB* FindName(const wchar_t* text) const;
    int MaxNumGroup() const;
    CGroupB* FindGroup(const CPoint& point, CRect* rect) const;
    void XMLCreate();
};

class CGroupB : public CNodeTreeB
{
public:
    static constexpr const char* s_Group = "GROUP";
    static constexpr const char* s_Number = "Number";
    static constexpr const char* s_Rect = "Rect";
    static constexpr const char* s_Color = "Color";
    static constexpr const char* s_NoNewError = "NoNewError";
    static constexpr const char* s_Trasparent = "Trasparent";
    static constexpr const char* s_NoBorder = "NoBorder";
    static constexpr const char* s_Decor = "Decor";
    static constexpr const char* s_FileMap = "FileMap";
    static constexpr unsigned s_DefColor = 0x00F0FBFFu;

    int Number = 0;
    int NoNewError = 0;
    int Trasparent = 0;
    int NoBorder = 0;
    int Decor = 0;
    CRect Rect;
    unsigned Color = s_DefColor;
    DBString FileMap;
    CPunctB* m_Punct = nullptr;  // the control room that owns the group; not owned
    CLiftInGroupArray Icons;
    CGroupArray SubGroups;

    CGroupB(CGroupB* parent, CPunctB* punct);
    CGroupB(const CGroupB& other);
    ~CGroupB() override;

    int TypNode() const override { return nodeGroup; }
    void XMLRemoveG() override;
    void XMLLoadG(xmlNode* element) override;
    void XMLUpdateG() override;
    bool IsModify() override;
    void ClearModify() override;
    void XMLForEach(const std::function<void(CNodeB&)>& f) override;
    virtual CGroupB* CreateGroup();
    virtual CLiftInGroup* CreateLiftInGroup();
    virtual int BeginHigh() { return 0; }

    CGroupB* ParentGroup() const { return static_cast<CGroupB*>(m_Parent); }
    void XMLAddG();
    void XMLCreate();
    void Clear();
    CNodeB* Root();
    CRect CalcRect() const;
    CRect CalcRectSel() const;
    CRect RealRect();
    CLiftInGroup* FindLift(const DBGUID& guid) const;
    CGroupB* FindSubGroup(int id) const;
    bool ClrGroupSel();
    int SetGroupSel(const CRect& rect);
    int TotGroupSel() const;
    int MaxBottomSel() const;
    int MinLeftSel() const;
    void SetBottomSel(int y);
    void SetLeftSel(int x);
    void MoveSel(int dx, int dy);
    void SavePosLift();
    bool UpdoPosLift();
    void DistrHoriz();
    void DistrVert();
    bool isExistLifts() const;
    bool operator==(const CGroupB& o) const { return Number == o.Number; }

    // Size of a lift icon on the plan: the control room's icon size.
    int IconWidth() const;
    int IconHeight() const;
    // Sum of the left and top of every enclosing group (this one excluded).
    void OuterOffset(int& dx, int& dy) const;

private:
    void Distr(bool horiz);
    void MoveIcon(CLiftInGroup* icon, int x, int y);
};

}  // namespace TAVRCloud
