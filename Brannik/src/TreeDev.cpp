#include "TreeDev.h"
#include "ui/MenuKeys.h"

#include "BrannikApp.h"
#include "BrannikRes.h"
#include "TreeRules.h"

#include "PanelCLB.h"
#include "ParSlot.h"
#include "ParamCEU.h"
#include "ParamCLB.h"
#include "ParamETH.h"

#include "base/ToolStart.h"
#include "bus/Slot.h"
#include "bus/UM.h"
#include "ui/MessageBox.h"
#include "ui/TreeIcons.h"
#include "ui/WxText.h"

#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>

CTreeDev::CTreeDev(wxWindow* parent)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT | wxTR_SINGLE)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    Bind(wxEVT_RIGHT_DOWN, &CTreeDev::OnRButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CTreeDev::OnLButtonDblClk, this);
    Bind(wxEVT_MENU, &CTreeDev::OnMenu, this);
}

void CTreeDev::Init()
{
    AssignImageList(MakeTreeImages());
}

wxTreeItemId CTreeDev::Append(const wxTreeItemId& parent, const wxString& text, int image, void* node)
{
    return AppendItem(parent, text, image, image, new NodeData(node));
}

bool CTreeDev::ReInsertTree(void* select)
{
    Freeze();
    void* current = nullptr;
    GetFocus(&current);
    DeleteAllItems();
    CBrannikCore& core = wxGetApp().Core();
    core.m_Disp.ForgetItems();
    if (CPult* pult = core.Pult())
    {
        const CBranLabel rl = CBranTreeRules::Label(*pult);
        wxTreeItemId root = AddRoot(rl.text, rl.image, rl.image, new NodeData(pult));
        if (auto* b = dynamic_cast<CMParPult*>(pult->m_pParam.get()))
            b->m_Item = root.GetID();
        for (auto& um : pult->m_TabUM)
        {
            auto* ub = dynamic_cast<CMParUM*>(um->m_pParam.get());
            const CBranLabel ul = CBranTreeRules::Label(*um, ub && ub->m_Mono);
            wxTreeItemId ui = Append(root, ul.text, ul.image, um.get());
            if (ub)
                ub->m_Item = ui.GetID();
            for (auto& slot : um->m_TabSlot)
            {
                const CBranLabel sl = CBranTreeRules::Label(*slot);
                if (!sl.shown)
                    continue;
                wxTreeItemId si = Append(ui, sl.text, sl.image, slot.get());
                if (auto* sb = dynamic_cast<CMParSlot*>(slot->m_pParam.get()))
                    sb->m_Item = si.GetID();
            }
            SortChildren(ui);
        }
        SortChildren(root);
    }
    if (current)
        if (void* item = core.m_Disp.FindItem(current))
            SelectItem(wxTreeItemId(item));
    if (select)
        SetSelect(select);
    Thaw();
    return true;
}

int CTreeDev::GetFocus(void** node)
{
    *node = nullptr;
    wxTreeItemId item = GetSelection();
    if (!item.IsOk())
        return 0;
    return wxGetApp().Core().m_Disp.FindHT(item.GetID(), node);
}

bool CTreeDev::SetSelect(void* node)
{
    void* item = wxGetApp().Core().m_Disp.FindItem(node);
    if (!item)
        return false;
    wxTreeItemId id(item);
    wxTreeItemId parent = GetItemParent(id);
    if (!parent.IsOk())
        return false;
    if (GetItemData(parent))
        Expand(parent);
    SelectItem(id);
    return true;
}

bool CTreeDev::SetFirst(void* node)
{
    void* item = node ? wxGetApp().Core().m_Disp.FindItem(node) : nullptr;
    if (!item)
        return false;
    SelectItem(wxTreeItemId(item));
    return true;
}

CSlot* CTreeDev::CurrentSlot()
{
    void* node = nullptr;
    std::lock_guard lk(wxGetApp().Core().m_StructLock);
    return GetFocus(&node) == 3 ? static_cast<CSlot*>(node) : nullptr;
}

void CTreeDev::OnRButtonDown(wxMouseEvent& event)
{
    int flags = 0;
    wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk())
        return;
    SelectItem(item);
    std::vector<int> ids;
    {
        CBrannikCore& core = wxGetApp().Core();
        std::lock_guard lk(core.m_StructLock);
        void* node = nullptr;
        if (GetFocus(&node) != 3)
            return;
        auto* slot = static_cast<CSlot*>(node);
        auto* ub = slot->m_pUM ? dynamic_cast<CMParUM*>(slot->m_pUM->m_pParam.get()) : nullptr;
        if ((ub && ub->m_Mono) || slot->m_Program)
            return;
        ids = CBranTreeRules::Menu(slot->m_TypDev);
    }
    wxMenu menu;
    for (int id : ids)
        menu.Append(id, _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    PopupMenu(&menu, event.GetPosition());
}

void CTreeDev::OnLButtonDblClk(wxMouseEvent& event)
{
    int flags = 0;
    wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk())
        return;
    SelectItem(item);
    int id = 0;
    CSlot* slot = nullptr;
    {
        CBrannikCore& core = wxGetApp().Core();
        std::lock_guard lk(core.m_StructLock);
        void* node = nullptr;
        if (GetFocus(&node) != 3)
            return;
        slot = static_cast<CSlot*>(node);
        id = CBranTreeRules::DoubleClick(slot->m_TypSlot);
    }
    if (id)
        Command(id, slot);
}

void CTreeDev::OnMenu(wxCommandEvent& event)
{
    if (CSlot* slot = CurrentSlot())
        Command(event.GetId(), slot);
}

CToolCmd CTreeDev::ToolFor(const char* program, const CSlot& slot, int relayPort, bool english)
{
    const int subnet = slot.m_pUM && slot.m_pUM->m_pPult ? slot.m_pUM->m_pPult->m_Number : 0;
    const int unit = slot.m_pUM ? slot.m_pUM->m_Number : 0;
    return CToolStart::NodeTool(program, subnet, unit, slot.m_Number, relayPort, "::1", english);
}

void CTreeDev::Command(int id, CSlot* slot)
{
    Application& app = wxGetApp();
    const char* program = nullptr;
    switch (id)
    {
    case IDS_LOAD_IAP:
        program = "Idrell";
        break;
    case IDS_TEST_BATTERY:
        program = "Ambrel";
        break;
    case IDS_LOAD_NVRAM:
        program = "Sorvane";
        break;
    case IDS_LINK_GSM:
    case IDS_PAR_MOD:
        TavrMessageBox(_W_(IDS_NOT_IMPLEMENTED), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    default:
        OpenPanel(id, slot);
        return;
    }
    CToolCmd cmd;
    {
        std::lock_guard lk(app.Core().m_StructLock);
        cmd = ToolFor(program, *slot, app.Core().m_Relay.Port(), g_StringENU);
    }
    app.StartTool(cmd);
}

void CTreeDev::OpenPanel(int id, CSlot* slot)
{
    Application& app = wxGetApp();
    std::unique_ptr<wxDialog> panel;
    switch (id)
    {
    case IDS_PAR_SLOT:
        panel = std::make_unique<CParSlot>(this, slot, app);
        break;
    case IDS_PARAM_CLB:
        panel = std::make_unique<CParamCLB>(slot, this, app);
        break;
    case IDS_PANEL_CLB:
        // Tools started from the front panel's cells reach the node through our relay.
        panel = std::make_unique<CPanelCLB>(slot, this, app.Core().m_Relay.Port(), "::1", app);
        break;
    case IDS_PARAM_CEU:
        panel = std::make_unique<CParamCEU>(slot, this, app);
        break;
    case IDS_LINK_ADR:
        panel = std::make_unique<CParamETH>(this, slot, std::string(), app);
        break;
    default:
        return;
    }
    ShowNodePanel(app, *panel);
}
