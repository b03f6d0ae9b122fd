/*
 * Finds the lifts of a house or street that have no icon yet and appends icons for them in one
 * horizontal row. RowWidth and the two Place methods start from LiftsToPlace and count gaps alike,
 * so the width worked out beforehand matches the row that is made; a change of spacing on one side
 * needs the same change on the other.
 */
#include "layout/GroupPlace.h"

#include "model/Lift.h"

#include <memory>

using namespace TAVRCloud;

bool CGroupPlace::HasIcon(const CPunctB* punct, const CLiftB* lift)
{
    if (punct == nullptr || lift == nullptr)
        return false;
    return punct->m_RootGroup.SubGroups.FindLift(lift->m_GUID) != nullptr;
}

std::vector<CLiftB*> CGroupPlace::LiftsToPlace(const CHomeB* home)
{
    std::vector<CLiftB*> out;
    if (home == nullptr)
        return out;
    // A house without a street gives no room; HasIcon then answers false and each of its lifts is
    // listed.
    const CPunctB* punct = home->Street() ? home->Street()->PunctB() : nullptr;
    for (CNodeTreeB* n : home->m_Child)
    {
        auto* lift = static_cast<CLiftB*>(n);
        if (!HasIcon(punct, lift))
            out.push_back(lift);
    }
    return out;
}

int CGroupPlace::RowWidth(const CHomeB* home, int w)
{
    return static_cast<int>(LiftsToPlace(home).size()) * w;
}

int CGroupPlace::RowWidth(const CStreetB* street, int w)
{
    int width = 0;
    bool first = true;
    for (CNodeTreeB* h : street->m_Child)
    {
        const int n = static_cast<int>(LiftsToPlace(static_cast<CHomeB*>(h)).size());
        // Houses with nothing to place add neither width nor gap: 3, 0 and 2 lifts at w = 20 give
        // 60 + 8 + 40 = 108.
        if (n == 0)
            continue;
        if (!first)
            width += s_HomeGap;
        first = false;
        width += n * w;
    }
    return width;
}

void CGroupPlace::AddIcon(CGroupB* group, CLiftB* lift, int x, int y)
{
    std::unique_ptr<CLiftInGroup> icon(group->CreateLiftInGroup());
    icon->GUID = lift->m_GUID;
    icon->Lift = lift;
    icon->Point = TAVRCloud::CPoint{x, y};
    icon->m_Modify = true;
    CLiftInGroup* i = icon.get();
    // The list is left unsorted here; the callers sort once after the whole row.
    group->Icons.push_back(icon.release());
    i->XMLAddG();
}

int CGroupPlace::PlaceHome(CGroupB* group, TAVRCloud::CPoint origin, int w, const CHomeB* home,
                           std::vector<CLiftB*>* placed)
{
    if (group == nullptr || home == nullptr)
        return 0;
    int n = 0;
    // The lifts are taken before the first icon is made, so the row is the one the focus
    // rectangle showed.
    for (CLiftB* lift : LiftsToPlace(home))
    {
        AddIcon(group, lift, origin.x + n * w, origin.y);
        if (placed != nullptr)
            placed->push_back(lift);
        ++n;
    }
    if (n > 0)
        group->Icons.Sort();
    return n;
}

int CGroupPlace::PlaceStreet(CGroupB* group, TAVRCloud::CPoint origin, int w, const CStreetB* street,
                             std::vector<CLiftB*>* placed)
{
    if (group == nullptr || street == nullptr)
        return 0;
    int n = 0;
    int x = origin.x;
    for (CNodeTreeB* h : street->m_Child)
    {
        const std::vector<CLiftB*> lifts = LiftsToPlace(static_cast<CHomeB*>(h));
        if (lifts.empty())
            continue;
        // The gap comes before a house, not after it: from x = 10 with w = 20, houses of 3, 0 and
        // 2 lifts stand at 10, 30, 50, then 78 and 98.
        if (n > 0)
            x += s_HomeGap;
        for (CLiftB* lift : lifts)
        {
            AddIcon(group, lift, x, origin.y);
            if (placed != nullptr)
                placed->push_back(lift);
            x += w;
            ++n;
        }
    }
    if (n > 0)
        group->Icons.Sort();
    return n;
}
