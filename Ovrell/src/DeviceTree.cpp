#include "DeviceTree.h"

#include "DeviceContainers.h"
#include "OvrellArt.h"
#include "OvrellCore.h"
#include "OvrellRes.h"

#include "bus/Dev.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/dataview.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include <algorithm>

#include <cwctype>

namespace {

wxString SlotName(const CSlot* s)
{
    return s->m_TypDev == -1 ? _W_(IDS_OV_UNKNOWN_DEV) : toWxString(CSlot::nameTypDev(s->m_TypDev));
}

wxString DevName(const CDev* d)
{
    return d->m_Typ == 0 && d->m_SubTyp == 0 ? _W_(IDS_OV_UNKNOWN_DEV) : toWxString(d->TypLB());
}

std::wstring LowerText(const wxString& s)
{
    std::wstring w = s.ToStdWstring();
    for (wchar_t& c : w)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return w;
}

}  // namespace

wxString GetTitle(const std::shared_ptr<BaseDevice>& dev)
{
    if (!dev)
        return wxString();
    const int type = dev->typeCode, version = dev->versionCode;
    if (type == 0 && version == 0)
        return _W_(IDS_OV_UNKNOWN_DEV);
    CDev temp(!g_StringENU);
    temp.m_Typ = type;
    temp.m_SubTyp = version;
    if (dev->ident.GetDev() != 0)
        temp.m_TermCode = version;
    return toWxString(temp.TypLB());
}

DeviceTree::DeviceTree(wxWindow* parent)
    : wxTreeListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTL_CHECKBOX | wxTL_SINGLE)
{
    imageList = new wxImageList(16, 16, true, 7);
    for (int s = 0; s < 7; ++s)
        imageList->Add(OvrellStateIcon(s));
    AssignImageList(imageList);
    const int flags = wxCOL_RESIZABLE;
    colTitle = AppendColumn(_W_(IDS_OV_COL_TITLE), wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, flags);
    colAddress = AppendColumn(_W_(IDS_OV_COL_ADDRESS), wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, flags);
    colCPU1 = AppendColumn("CPU1", wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, flags);
    colCPU2 = AppendColumn("CPU2", wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, flags);
    colCPU3 = AppendColumn("CPU3", wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, flags);
    colState = AppendColumn(_W_(IDS_OV_COL_STATE), wxCOL_WIDTH_AUTOSIZE, wxALIGN_LEFT, flags);
    for (unsigned c = 0; c < GetColumnCount(); ++c)
        SetColumnWidth(c, wxCOL_WIDTH_AUTOSIZE);
    // A name longer than its column (see FitColumnWidths) ends in an ellipsis.
    if (wxDataViewColumn* title = GetDataView()->GetColumn(colTitle))
        title->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
    ResetNeeds();
    Bind(wxEVT_TREELIST_ITEM_CHECKED, &DeviceTree::OnChecked, this);
    // The columns follow the tree's own width: the frame's size event comes before its
    // sizer has given the tree its new size.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        FitColumns(event.GetSize().GetWidth());
        event.Skip();
    });
}

DeviceTree::~DeviceTree() = default;

void DeviceTree::OnChecked(wxTreeListEvent& event)
{
    const wxTreeListItem item = event.GetItem();
    CheckItemRecursively(item, GetCheckedState(item));
}

void DeviceTree::CheckAll()
{
    for (wxTreeListItem i = GetFirstChild(GetRootItem()); i.IsOk(); i = GetNextSibling(i))
        CheckItemRecursively(i, wxCHK_CHECKED);
}

bool DeviceTree::Pass(bool group, const wxString& name, int state) const
{
    if (!group)
        return false;
    if (filter.state != 7 && filter.state != state)
        return false;
    if (state == NotSupported)
        return false;
    if (filter.title.empty())
        return true;
    return LowerText(name).find(LowerText(filter.title)) != std::wstring::npos;
}

bool DeviceTree::PassFilter(CSlot* slot) const
{
    const ParamCSlot* p = SlotParam(slot);
    if (p == nullptr || !slot->IsDevice() || slot->IsProgram())
        return false;
    return Pass(filter.showNet, toWxString(CSlot::nameTypDev(slot->m_TypDev)), p->state);
}

bool DeviceTree::PassFilter(CDev* dev) const
{
    const ParamCDev* p = DevParam(dev);
    return p != nullptr && Pass(filter.showLU, toWxString(dev->TypLB()), p->state);
}

bool DeviceTree::PassFilter(const std::shared_ptr<BaseDevice>& dev) const
{
    return dev && Pass(filter.showV7, GetTitle(dev), dev->state);
}

void DeviceTree::ClearHT(const DeviceV5Container& v5, const DeviceV7Container& v7)
{
    itemLU = itemV7 = itemNet = wxTreeListItem();
    v5.ForEachSlot([](CSlot* s) {
        if (ParamCSlot* p = SlotParam(s))
            p->treeItem = wxTreeListItem();
        for (auto& d : s->m_TabDev)
            if (ParamCDev* p = DevParam(d.get()))
                p->treeItem = wxTreeListItem();
    });
    for (auto& u : v7.Units()) {
        u->treeItem = wxTreeListItem();
        for (auto& [n, t] : u->terms)
            t->treeItem = wxTreeListItem();
    }
}

void DeviceTree::UpdateTree(const DeviceV5Container& v5, const DeviceV7Container& v7)
{
    Freeze();
    DeleteAllItems();
    ResetNeeds();
    ClearHT(v5, v7);
    const bool hasNet = !v5.m_TabPult.empty();
    if (filter.showNet && hasNet) {
        itemNet = Row(GetRootItem(), _W_(IDS_OV_GROUP_NET));
        v5.ForEachSlot([&](CSlot* s) {
            if (!s->IsProgram() && s->IsDevice() && PassFilter(s))
                AppendSlot(s);
        });
    }
    if (filter.showLU && hasNet) {
        itemLU = Row(GetRootItem(), _W_(IDS_OV_GROUP_LU));
        v5.ForEachSlot([&](CSlot* s) {
            for (auto& d : s->m_TabDev)
                if (PassFilter(d.get()))
                    AppendDevV5(d.get());
        });
    }
    const auto units = v7.Units();
    if (filter.showV7 && !units.empty()) {
        itemV7 = Row(GetRootItem(), _W_(IDS_OV_GROUP_V7));
        for (auto& u : units) {
            std::shared_ptr<BaseDevice> ub = u;
            if (PassFilter(ub)) {
                AppendDevV7(u);
                for (auto& [n, t] : u->terms)
                    if (PassFilter(t))
                        AppendTerm(t, u->treeItem);
            } else {
                for (auto& [n, t] : u->terms)
                    if (PassFilter(t))
                        AppendTerm(t, itemV7);
            }
        }
    }
    Thaw();
}

void DeviceTree::Versions(const wxTreeListItem& item, const DeviceInfo& info)
{
    const unsigned cols[] = {colCPU1, colCPU2, colCPU3};
    for (int n = 1; n <= 3; ++n) {
        auto it = info.cpus.find(n);
        if (it != info.cpus.end())
            Cell(item, cols[n - 1], VersionText(it->second));
    }
}

void DeviceTree::AppendSlot(CSlot* slot)
{
    ParamCSlot* p = SlotParam(slot);
    p->treeItem = Row(itemNet, SlotName(slot));
    UpdateDevice(slot);
}

void DeviceTree::AppendDevV5(CDev* dev)
{
    ParamCDev* p = DevParam(dev);
    p->treeItem = Row(itemLU, DevName(dev));
    UpdateDevice(dev);
}

void DeviceTree::AppendDevV7(const std::shared_ptr<Device>& unit)
{
    std::shared_ptr<BaseDevice> b = unit;
    unit->treeItem = Row(itemV7, GetTitle(b));
    Cell(unit->treeItem, colAddress, AddressText(*unit));
    Cell(unit->treeItem, colState, unit->GetStateStr());
    Versions(unit->treeItem, unit->info);
    UpdateDevice(b);
}

void DeviceTree::AppendTerm(const std::shared_ptr<BaseDevice>& term, const wxTreeListItem& parent)
{
    bool known = false;
    const DBString kind = CDev::TypTerm7(static_cast<CDev::typTerm7>(term->versionCode.load()), &known);
    term->treeItem = Row(parent, known ? toWxString(kind) : _W_(IDS_OV_UNKNOWN_DEV));
    Cell(term->treeItem, colAddress, AddressText(*term));
    Versions(term->treeItem, term->info);
    Cell(term->treeItem, colState, term->GetStateStr());
    const int s = term->state;
    SetItemImage(term->treeItem, s, s);
}

void DeviceTree::UpdateDevice(CSlot* slot)
{
    ParamCSlot* p = SlotParam(slot);
    if (p == nullptr || !PassFilter(slot) || !p->treeItem.IsOk())
        return;
    const wxTreeListItem& item = p->treeItem;
    Cell(item, colTitle, SlotName(slot));
    Cell(item, colAddress, AddressText(slot));
    Cell(item, colCPU1, SlotCpu1Text(slot, p->info));
    Cell(item, colState, p->GetStateStr());
    const int s = p->state;
    SetItemImage(item, s, s);
}

void DeviceTree::UpdateDevice(CDev* dev)
{
    ParamCDev* p = DevParam(dev);
    if (p == nullptr || !PassFilter(dev) || !p->treeItem.IsOk())
        return;
    const wxTreeListItem& item = p->treeItem;
    Cell(item, colTitle, DevName(dev));
    Cell(item, colAddress, AddressText(dev));
    Versions(item, p->info);
    Cell(item, colState, p->GetStateStr());
    const int s = p->state;
    SetItemImage(item, s, s);
}

void DeviceTree::UpdateDevice(const std::shared_ptr<BaseDevice>& dev)
{
    if (!dev || !PassFilter(dev) || !dev->treeItem.IsOk())
        return;
    const wxTreeListItem& item = dev->treeItem;
    Cell(item, colTitle, GetTitle(dev));
    Versions(item, dev->info);
    Cell(item, colState, dev->GetStateStr());
    if (dev->ident.GetDev() == 0) {
        // A unit's closed icon sums up its terminals: an error first, then outdated.
        int closed = dev->state;
        if (auto* unit = dynamic_cast<Device*>(dev.get())) {
            bool error = false, outdated = false;
            for (auto& [n, t] : unit->terms) {
                error = error || t->state == Error;
                outdated = outdated || t->state == Outdated;
            }
            closed = error ? Error : outdated ? Outdated : closed;
        }
        SetItemImage(item, closed, dev->state);
    } else {
        const int s = dev->state;
        SetItemImage(item, s, s);
        if (std::shared_ptr<Device> unit = Core().devV7.FindLU(dev->ident))
            UpdateDevice(std::shared_ptr<BaseDevice>(unit));
    }
}

std::vector<int> FitColumnWidths(int width, const std::vector<int>& needed, int reserve)
{
    const int n = static_cast<int>(needed.size());
    std::vector<int> widths(needed.size(), 0);
    if (n == 0)
        return widths;
    const int h = width / 2;
    widths[0] = h;
    for (int c = 1; c < n; ++c)
        widths[c] = h / (n - 1);
    bool fits = true;
    for (int c = 0; c < n; ++c)
        fits = fits && needed[c] <= widths[c];
    if (fits)
        return widths;
    int rest = width - reserve;
    for (int c = 1; c < n; ++c) {
        widths[c] = needed[c];
        rest -= needed[c];
    }
    widths[0] = std::max(rest, std::min(needed[0], width / 3));
    return widths;
}

void DeviceTree::FitColumns(int width)
{
    m_Width = width;
    const int reserve = 4 + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    m_Assigned = FitColumnWidths(width, m_Needed, reserve);
    for (unsigned c = 0; c < m_Assigned.size() && c < GetColumnCount(); ++c)
        SetColumnWidth(c, m_Assigned[c]);
}

void DeviceTree::ResetNeeds()
{
    m_Needed.assign(GetColumnCount(), 0);
    for (unsigned c = 0; c < GetColumnCount(); ++c)
        m_Needed[c] = GetDataView()->GetTextExtent(GetDataView()->GetColumn(c)->GetTitle()).x + 24;
}

void DeviceTree::Need(unsigned col, int width)
{
    if (col >= m_Needed.size() || width <= m_Needed[col])
        return;
    m_Needed[col] = width;
    // The widths given last, not the control's own: those lag while the tree is frozen.
    if (m_Width > 0 && (col >= m_Assigned.size() || width > m_Assigned[col]))
        FitColumns(m_Width);
}

wxTreeListItem DeviceTree::Row(const wxTreeListItem& parent, const wxString& text)
{
    wxTreeListItem item = AppendItem(parent, text);
    Note(item, colTitle, text);
    return item;
}

void DeviceTree::Cell(const wxTreeListItem& item, unsigned col, const wxString& text)
{
    SetItemText(item, col, text);
    Note(item, col, text);
}

void DeviceTree::Note(const wxTreeListItem& item, unsigned col, const wxString& text)
{
    int lead = 0;
    if (col == colTitle) {
        // The expander, check box and icon before the text, one indent per level.
        int depth = 0;
        for (wxTreeListItem p = GetItemParent(item); p.IsOk() && p != GetRootItem(); p = GetItemParent(p))
            ++depth;
        lead = depth == 0 ? 40 : 86 + 26 * (depth - 1);
    }
    Need(col, lead + GetDataView()->GetTextExtent(text).x + 16);
}
