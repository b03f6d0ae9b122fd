// Layout of the status view by providers: the lifts of a control room grouped by the
// channel through which the server reaches their units (a bus controller, the service
// support of the extended unit line, or a direct V7 connection), laid out in the grid of
// the status window with the same fitting as the street view.
#pragma once

#include "layout/LayoutGeom.h"
#include "model/DisplayGroups.h"
#include "model/Places.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct Provider
{
    enum typProvider : int
    {
        provCLB = 1,       // a bus controller
        provTAVRPro = 2,   // the service support of the extended unit line
        provDirect = 3,    // units reached directly by their V7 identifier
    };

    typProvider kind = provCLB;
    int SubNet = 0;
    int UM = 0;
    int Slot = 0;
    std::vector<TAVRCloud::CLiftB*> lifts;  // not owned
    std::vector<CRect> m_rectLifts;         // the cell of each lift, in the order of `lifts`
    CRect m_rectTitle;
    CRect m_rect;

    Provider(int subnet, int um, int slot) : kind(provCLB), SubNet(subnet), UM(um), Slot(slot) {}
    explicit Provider(typProvider k) : kind(k) {}

    static std::int64_t SortKey(typProvider kind, int subnet, int um, int slot);
    std::int64_t SortKey() const { return SortKey(kind, SubNet, UM, Slot); }
    DBString Title() const;
    // Bus controller: by the unit's address on the line; service support: by IDPro;
    // direct: by the address text.
    void SortLifts();
    // max(title cells, lifts) + 1: one empty column follows every provider.
    int TotalPlase() const;
};

class AllProvider : public CGridFit
{
public:
    using Map = std::map<std::int64_t, std::unique_ptr<Provider>>;

    // Rebuilds the providers of the control room; call again whenever its structure changed,
    // since the providers hold plain lift pointers.
    void Create(TAVRCloud::CPunctB* punct);
    void Clear() { m_map.clear(); }

    Provider* FindCLB(int subnet, int um, int slot) const;
    Provider* FindOrCreateCLB(int subnet, int um, int slot);
    Provider* FindOrCreateDirect();
    Provider* FindOrCreateTAVRPro();

    int TotalPlase() const override;
    int CalcRect(CSize size) override;
    bool RePlaseTab(int top, CSize size) { return Fit(top, size); }

    // Hit queries, null while no layout is placed; `rect` receives the rectangle hit.
    Provider* FindToolTipProviders(TAVRCloud::CPoint pt, CRect* rect) const;
    TAVRCloud::CLiftB* FindToolTipLift(TAVRCloud::CPoint pt, CRect* rect) const;
    // The cell of a lift, null when it is in no provider.
    const CRect* LiftRect(const TAVRCloud::CLiftB* lift) const;

    const Map& Providers() const { return m_map; }

protected:
    void ShiftTop(int dy) override;

private:
    Provider* FindOrCreate(std::unique_ptr<Provider> p);

    Map m_map;
};
