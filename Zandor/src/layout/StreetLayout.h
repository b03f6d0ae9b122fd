// Layout of the status view by streets: every street with lifts gets a title strip and, in
// the grid row below it, a header cell per house followed by that house's lift cells. The
// layout keeps the rectangles of every street, house and lift of one control room; the
// status window draws them and asks the layout what lies under the mouse.
#pragma once

#include "layout/LayoutGeom.h"
#include "model/DisplayGroups.h"
#include "model/Places.h"

#include <vector>

class CTreeOrder;

class CStreetLayout : public CGridFit
{
public:
    struct LiftCell
    {
        TAVRCloud::CLiftB* lift = nullptr;
        CRect rect;
    };
    struct HomeCell
    {
        TAVRCloud::CHomeB* home = nullptr;
        CRect rect;  // the header cell
        std::vector<LiftCell> lifts;
    };
    struct StreetCell
    {
        TAVRCloud::CStreetB* street = nullptr;
        DBString shortName;
        CRect rectTitle;
        CRect rect;  // the whole street block
        int lifts = 0;  // s: the lifts plus one header per house with lifts
        int title = 0;  // t: the cells the title needs
        std::vector<HomeCell> homes;  // only the houses with lifts

        int Need() const { return lifts > title ? lifts : title; }
        int Gap() const { return lifts >= title ? 1 : 0; }
    };

    bool m_bTwoColBusy = false;  // the two-column layout runs its half-width pass

    // Takes the streets, houses and lifts of the control room in model order, with the short
    // names of `names` (null: all empty). Call again after the structure or the order changed.
    void Attach(TAVRCloud::CPunctB* punct, const CTreeOrder* names);

    // Lays out for a client area of `size` whose drawing space starts `top` pixels below the
    // window's top. Uses the two-column form when the control room's "TwoCol" is set.
    bool RePlaseTab(int top, CSize size);
    int CalcRect(CSize size) override;
    int TotalPlase() const override;
    // Moves the streets that reach below size.cy / 2 by size.cx to the right and up so that
    // the first of them starts 4 pixels below the top.
    bool MoveTo2Screen(CSize size);

    // Cells a street needs and whether its lifts fill its title; 0 and false without lifts.
    static int TotalPlase(const TAVRCloud::CStreetB* street, const DBString& shortName, bool& full);
    // Title cells of a name of `length` characters.
    static int TitleCells(size_t length);

    // Hit queries, null while no layout is placed; `rect` receives the rectangle hit.
    TAVRCloud::CNodeB* FindToolTip(TAVRCloud::CPoint pt, CRect* rect) const;
    TAVRCloud::CLiftB* FindToolTipLift(TAVRCloud::CPoint pt, CRect* rect) const;
    TAVRCloud::CStreetB* FindStreet(TAVRCloud::CPoint pt) const;
    // Common "Fon" of the placed streets; 0xFFFFFF when none is placed or two differ.
    int StreetColor() const;

    const std::vector<StreetCell>& Streets() const { return m_streets; }
    const StreetCell* FindCell(const TAVRCloud::CStreetB* street) const;
    const HomeCell* FindCell(const TAVRCloud::CHomeB* home) const;
    const LiftCell* FindCell(const TAVRCloud::CLiftB* lift) const;
    TAVRCloud::CPunctB* Punct() const { return m_punct; }

protected:
    void ShiftTop(int dy) override;

private:
    static void MoveStreet(StreetCell& s, int dx, int dy);

    TAVRCloud::CPunctB* m_punct = nullptr;
    std::vector<StreetCell> m_streets;  // every street of the room, in model order
};
