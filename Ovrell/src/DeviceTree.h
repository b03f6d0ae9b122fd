// The device list of the main frame: a tree list with a check box on every row, three
// groups (bus slots, bus devices, V7 units with their terminal devices), each row with its
// address, the firmware versions of up to three processors and its firmware state as text
// and icon. It is rebuilt from the containers through the filter and refreshed row by row.
#pragma once

#include "DeviceFilter.h"
#include "OvrellModel.h"

#include <wx/treelist.h>

#include <memory>
#include <vector>

class CDev;
class CSlot;
class DeviceV5Container;
class DeviceV7Container;
class wxImageList;

// The title of a V7 unit or terminal device from its Who answer.
wxString GetTitle(const std::shared_ptr<BaseDevice>& dev);

// Column widths for a tree `width` pixels wide: the first column takes half and the others
// share the other half evenly, while every column's texts fit their share. When they do
// not, every column after the first gets the width its texts need (`needed`, one entry per
// column) and the first column whatever room is left (`reserve` pixels are kept for the
// frame and a scroll bar): the states and versions stay whole inside the tree and the
// longest names give way. The first column keeps at least a third of the width (or its
// need, when less); a tree too narrow even for that scrolls sideways.
std::vector<int> FitColumnWidths(int width, const std::vector<int>& needed, int reserve);

class DeviceTree : public wxTreeListCtrl
{
public:
    explicit DeviceTree(wxWindow* parent);
    ~DeviceTree() override;

    void UpdateTree(const DeviceV5Container& v5, const DeviceV7Container& v7);
    void UpdateDevice(CSlot* slot);
    void UpdateDevice(CDev* dev);
    void UpdateDevice(const std::shared_ptr<BaseDevice>& dev);
    void ClearHT(const DeviceV5Container& v5, const DeviceV7Container& v7);

    bool PassFilter(CSlot* slot) const;
    bool PassFilter(CDev* dev) const;
    bool PassFilter(const std::shared_ptr<BaseDevice>& dev) const;

    void AppendSlot(CSlot* slot);
    void AppendDevV5(CDev* dev);
    void AppendDevV7(const std::shared_ptr<Device>& unit);
    void AppendTerm(const std::shared_ptr<BaseDevice>& term, const wxTreeListItem& parent);

    // Sets the column widths for the tree's outer width (see FitColumnWidths); the widths
    // follow the texts put in later, as long as no new width is given.
    void FitColumns(int width);

    // Ticks every row (group rows and what lies under them).
    void CheckAll();
    bool IsChecked(const wxTreeListItem& item) const { return GetCheckedState(item) == wxCHK_CHECKED; }

    unsigned colTitle = 0, colAddress = 0, colCPU1 = 0, colCPU2 = 0, colCPU3 = 0, colState = 0;
    wxTreeListItem itemLU, itemV7, itemNet;
    DeviceFilter filter;

private:
    void OnChecked(wxTreeListEvent& event);
    void Versions(const wxTreeListItem& item, const DeviceInfo& info);
    bool Pass(bool group, const wxString& name, int state) const;
    // Adding a row and setting a cell, noting how wide the column must be for its text.
    wxTreeListItem Row(const wxTreeListItem& parent, const wxString& text);
    void Cell(const wxTreeListItem& item, unsigned col, const wxString& text);
    void Note(const wxTreeListItem& item, unsigned col, const wxString& text);
    void Need(unsigned col, int width);
    void ResetNeeds();

    std::vector<int> m_Needed;
    std::vector<int> m_Assigned;
    int m_Width = 0;

    wxImageList* imageList = nullptr;
};
