// Placing all lifts of a house or a street as one row of icons into a display group (the
// group view's placement commands of the structure tree). A lift stands in at most one
// group of its control room, so the row holds only the lifts that have no icon yet.
#pragma once

#include "model/DisplayGroups.h"
#include "model/Places.h"

#include <vector>

class CGroupPlace
{
public:
    // Gap in pixels between the runs of two houses of a street row.
    static constexpr int s_HomeGap = 8;

    // True when the lift has an icon in any group of its control room.
    static bool HasIcon(const TAVRCloud::CPunctB* punct, const TAVRCloud::CLiftB* lift);
    // The lifts of the house or street, in order, that have no icon in the control room.
    static std::vector<TAVRCloud::CLiftB*> LiftsToPlace(const TAVRCloud::CHomeB* home);
    // Width of the row of icons of width w that placing would make (the focus rectangle).
    static int RowWidth(const TAVRCloud::CHomeB* home, int w);
    static int RowWidth(const TAVRCloud::CStreetB* street, int w);

    // Gives every lift without an icon a new icon of `group` in one row starting at `origin`
    // (relative to the group), each w pixels right of the one before, with s_HomeGap more
    // between two houses of a street. Each icon is marked modified and its element created;
    // the group's icons are sorted by GUID again. The lifts placed are added to `placed`
    // (the caller updates their tree pictures). Returns how many were placed. Errors of the
    // document (ErrorXML) pass to the caller.
    static int PlaceHome(TAVRCloud::CGroupB* group, TAVRCloud::CPoint origin, int w, const TAVRCloud::CHomeB* home,
                         std::vector<TAVRCloud::CLiftB*>* placed = nullptr);
    static int PlaceStreet(TAVRCloud::CGroupB* group, TAVRCloud::CPoint origin, int w,
                           const TAVRCloud::CStreetB* street, std::vector<TAVRCloud::CLiftB*>* placed = nullptr);

private:
    static void AddIcon(TAVRCloud::CGroupB* group, TAVRCloud::CLiftB* lift, int x, int y);
};
