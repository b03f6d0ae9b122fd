// The console's display group: the model's group with its loaded background picture, and
// the carrying over of the groups the dispatcher made or moved locally when a fresh
// structure from the server replaces the cached one.
#pragma once

#include "model/DisplayGroups.h"
#include "model/Places.h"

#include <wx/bitmap.h>

class CGroup : public TAVRCloud::CGroupB
{
public:
    // Loads the picture file as a BMP picture; false when it cannot be loaded. Tests and
    // programs without a display replace it.
    using LoadPicture = bool (*)(const DBString& path, wxBitmap& bitmap);
    static LoadPicture s_LoadPicture;
    // The height of the bookmark strip above the drawing area (0 with one control room); the
    // status window installs it.
    using HighBookMark = int (*)();
    static HighBookMark s_HighBookMark;

    bool m_bMap = false;  // the background picture is loaded
    wxBitmap m_bmpMap;
    wxBitmap m_bmpDraw;   // shares m_bmpMap for drawing

    CGroup(TAVRCloud::CGroupB* parent, TAVRCloud::CPunctB* punct) : TAVRCloud::CGroupB(parent, punct) {}
    CGroup(const CGroup& other) : TAVRCloud::CGroupB(other) {}
    ~CGroup() override = default;

    TAVRCloud::CGroupB* CreateGroup() override;
    int BeginHigh() override;

    // Loads the background picture of this group and its sub-groups; a picture that cannot
    // be loaded is logged ("Error load BMP file " and the file) and the group drawn without it.
    void PrepareMap();
    static void PrepareMap(TAVRCloud::CPunctB* punct);

    // Copies the icons and sub-groups of `source` into `target` (icons whose lift does not
    // exist in the target's control room, or already stands in one of its groups, are dropped).
    static void Copy(TAVRCloud::CGroupB* target, const TAVRCloud::CGroupB* source);
    // Carries the local settings of the cached control room (and its groups) over into the
    // freshly loaded one.
    static void MoveSettings(TAVRCloud::CPunctB* fresh, const TAVRCloud::CPunctB* cached);
    static void MoveSettings(TAVRCloud::CGroupB* fresh, const TAVRCloud::CGroupB* cached);

private:
    // Appends a new group of `parent` with the settings of `cached` and copies its content.
    static void AddCopyOf(TAVRCloud::CGroupB* parent, TAVRCloud::CGroupB* created, const TAVRCloud::CGroupB* cached);
    static void TakeSettings(TAVRCloud::CGroupB* to, const TAVRCloud::CGroupB* from);
};
