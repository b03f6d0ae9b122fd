/*
 * Shows the configuration's subnets, units, slots and external links as a tree and runs the
 * editing commands on the selected node. Tree items hold plain pointers to nodes and the nodes'
 * blocks hold their item ids, so the tree and the structure must change together. An insert or
 * edit goes through a dialog, then CStructEdit, then a full rebuild by ReInsertTree; most
 * deletions remove the rows first and the nodes after. Changes gather under m_Modify until the
 * apply command saves the structure to the server. Panels and driver tools go through SavedSlot,
 * which turns away a slot not yet saved.
 */
#include "network/TreeDev.h"

#include "server/CfgPort.h"
#include "network/DialNetLink.h"
#include "network/DialSlot.h"
#include "network/DialSubNet.h"
#include "network/DialUM.h"
#include "network/DialVUV.h"
#include "strings/DrvRes.h"
#include "network/DrvTools.h"
#include "network/InnerBatchLinkVUV.h"
#include "network/InnerLinkVUV.h"
#include "host/AppHost.h"
#include "strings/MerovaxRes.h"
#include "panels/NodePanels.h"
#include "server/SaveCheck.h"
#include "ui/TreeIcons.h"
#include "network/TreeRules.h"

#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/imaglist.h>

#include <algorithm>
#include <cstdio>
#include <wx/menu.h>

CTreeDev::CTreeDev(wxWindow* parent, CTreeDevHost& host)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_HAS_BUTTONS | wxTR_SINGLE),
      m_Host(host)
{
    Bind(wxEVT_RIGHT_DOWN, &CTreeDev::OnRButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CTreeDev::OnLButtonDblClk, this);
    // Menu choices and double clicks both arrive as wxEVT_MENU on the tree itself, so a new
    // command needs its row here as well as its place in the menu rules.
    const std::pair<int, void (CTreeDev::*)(wxCommandEvent&)> commands[] = {
        {IDM_LINK_ADR_ETH, &CTreeDev::OnLinkAdrEth},
        {IDM_INSERT_PULT, &CTreeDev::OnInsertPult},
        {IDM_EDIT_PULT, &CTreeDev::OnEditPult},
        {IDM_DELETE_PULT, &CTreeDev::OnDeletePult},
        {IDM_INSERT_UM, &CTreeDev::OnInsertUM},
        {IDM_EDIT_UM, &CTreeDev::OnEditUM},
        {IDM_DELETE_UM, &CTreeDev::OnDeleteUM},
        {IDM_INSERT_SLOT, &CTreeDev::OnInsertSlot},
        {IDM_DELETE_SLOT, &CTreeDev::OnDeleteSlot},
        {IDM_INSERT_LINK, &CTreeDev::OnInsertLink},
        {IDM_DELETE_LINK, &CTreeDev::OnDeleteLink},
        {IDM_SET_SOFT, &CTreeDev::OnSetSoftDev},
        {IDM_CLR_SOFT, &CTreeDev::OnClrSoftDev},
        {IDM_PARAM_CLB, &CTreeDev::OnParamCLB},
        {IDM_PANEL_CLB, &CTreeDev::OnPanelCLB},
        {IDM_PARAM_CEU, &CTreeDev::OnParamCEU},
        {IDM_PAR_MOD, &CTreeDev::OnParMOD},
        {IDM_LINK_GSM, &CTreeDev::OnLinkGSM},
        {IDM_PAR_SLOT, &CTreeDev::OnParSlot},
        {IDM_LOAD_PROG_IAP, &CTreeDev::OnLoadProgIAP},
        {IDM_LOAD_NVRAM, &CTreeDev::OnLoadNVRAM},
        {IDM_LINK_SOFT_ETH, &CTreeDev::OnLinkSoftEth},
        {IDM_TEST_BATTERY, &CTreeDev::OnTestBattery},
        {IDM_INS_INNER, &CTreeDev::OnInsInnerLink},
        {IDM_UPD_INNER, &CTreeDev::OnUpdInnerLink},
        {IDM_INSUPD_INNER, &CTreeDev::OnInsOrUpdInnerLink},
        {IDM_DEL_INNER, &CTreeDev::OnDelInnerLink},
        {IDM_INS_INNERS, &CTreeDev::OnInsInnerLinks},
        {IDM_UPD_INNERS, &CTreeDev::OnUpdInnerLinks},
        {IDM_INSUPD_INNERS, &CTreeDev::OnInsOrUpdInnerLinks},
        {IDM_DEL_INNERS, &CTreeDev::OnDelInnerLinks},
        {IDM_APPLY, &CTreeDev::OnBnClickedApply},
    };
    for (const auto& [id, handler] : commands)
        Bind(wxEVT_MENU, handler, this, id);
}

CDispCfg& CTreeDev::Disp() const
{
    // The configuration is fetched from the host at each call and not kept, and it must exist
    // before the tree is used.
    return *AppHost().DispCfg();
}

void CTreeDev::Init()
{
    // AssignImageList hands the list over to the control, which deletes it; SetImageList would
    // leave that to the caller.
    AssignImageList(MakeTreeImages());
}

// ---- building -----------------------------------------------------------------------------------

namespace {

// Items are appended already in the order the tree's default comparison of their texts gives
// (code point by code point), which sorting the children afterwards would also give.
template <class Node>
struct Entry
{
    // The label is made once per node and serves both the sorting and the item that is added
    // afterwards.
    CTreeLabel label;
    Node* node;
};

template <class Node>
void SortByText(std::vector<Entry<Node>>& v)
{
    std::sort(v.begin(), v.end(), [](const Entry<Node>& a, const Entry<Node>& b) {
        return a.label.text.compare(b.label.text) < 0;
    });
}

}  // namespace

// Adds a slot's row and, for an Ethernet slot, a row for each of its external links in table
// order, unsorted. The control owns the item data; the node it points at stays with the structure.
void CTreeDev::AppendSlot(const wxTreeItemId& parent, CSlot* slot, const CTreeLabel& l, const CTreeTexts& texts)
{
    const wxTreeItemId item = AppendItem(parent, l.text, l.icon, l.icon, new TreeItemDataNodeB(slot));
    // The item id is kept in the node's block, which gives the way back from a node to its row.
    // Each rebuild must renew it, because DeleteAllItems makes the old ids invalid.
    if (CMParSlot* b = CDispCfg::Par(slot))
        b->m_Item = item;
    if (!slot->IsEther())
        return;
    for (auto& link : slot->m_TabLinkNet)
    {
        const CTreeLabel ll = CTreeRules::Label(*link, texts);
        const wxTreeItemId li = AppendItem(item, ll.text, ll.icon, ll.icon, new TreeItemDataNodeB(link.get()));
        if (CMParLink* b = CDispCfg::Par(link.get()))
            b->m_Item = li;
    }
}

// Rebuilds all rows from the structure. The pointer of the selected node is taken before the items
// go, since it is read from them, and is then used to find that node's new row. A node passed in
// select is selected last and so has the final word. Freeze and Thaw must stay paired around the
// whole rebuild.
bool CTreeDev::ReInsertTree(void* select)
{
    Freeze();
    void* current = nullptr;
    GetFocus(current);
    DeleteAllItems();
    const CTreeTexts texts;
    // The hidden root carries a null node, and GetPointer gives null for it; SetSelect and
    // OnDeleteUM rely on that to recognise it.
    const wxTreeItemId root = AddRoot(wxEmptyString, -1, -1, new TreeItemDataNodeB(nullptr));
    std::vector<Entry<CPult>> pults;
    for (auto& p : Disp().m_TabPult)
        pults.push_back({CTreeRules::Label(*p), p.get()});
    SortByText(pults);
    std::vector<Entry<CUM>> units;
    std::vector<Entry<CSlot>> slots;
    for (const auto& pe : pults)
    {
        CPult* p = pe.node;
        const wxTreeItemId pi = AppendItem(root, pe.label.text, pe.label.icon, pe.label.icon, new TreeItemDataNodeB(p));
        if (CMParPult* b = CDispCfg::Par(p))
            b->m_Item = pi;
        // Found once per subnet, because the labels of all its units are made with regard to it.
        const CUM* console = CTreeRules::ConsoleUnit(*p);
        units.clear();
        for (auto& u : p->m_TabUM)
            units.push_back({CTreeRules::Label(*u, console, texts), u.get()});
        SortByText(units);
        for (const auto& ue : units)
        {
            const wxTreeItemId ui =
                AppendItem(pi, ue.label.text, ue.label.icon, ue.label.icon, new TreeItemDataNodeB(ue.node));
            if (CMParUM* b = CDispCfg::Par(ue.node))
                b->m_Item = ui;
            slots.clear();
            for (auto& s : ue.node->m_TabSlot)
                slots.push_back({CTreeRules::Label(*s, texts), s.get()});
            SortByText(slots);
            for (const auto& se : slots)
                AppendSlot(ui, se.node, se.label, texts);
        }
    }
    // The previous node may have left the structure, so its row is looked up again and nothing is
    // focused when there is none.
    if (current != nullptr)
        if (const wxTreeItemId again = Disp().FindItem(current); again.IsOk())
            SetFocusedItem(again);
    if (select != nullptr)
        SetSelect(select);
    Thaw();
    return true;
}

// ---- focus ----------------------------------------------------------------------------------------

void* CTreeDev::GetPointer(const wxTreeItemId& item) const
{
    if (!item.IsOk())
        return nullptr;
    auto* data = static_cast<TreeItemDataNodeB*>(GetItemData(item));
    return data != nullptr ? data->m_pNode : nullptr;
}

// Gives both the node and its kind, and the kind tells which type the untyped pointer may be cast
// to. Callers must check it first. On an empty tree the item is invalid and the node null.
int CTreeDev::GetFocus(void*& node)
{
    const wxTreeItemId item = GetCount() > 0 ? GetSelection() : wxTreeItemId();
    node = GetPointer(item);
    return Disp().FindHT(item);
}

// Returns false, with the selection unchanged, when the node has no row or the row has no parent.
bool CTreeDev::SetSelect(void* node)
{
    const wxTreeItemId item = Disp().FindItem(node);
    if (!item.IsOk())
        return false;
    const wxTreeItemId parent = GetItemParent(item);
    if (!parent.IsOk())
        return false;
    // The parent of a subnet is the hidden root, which wxWidgets does not allow to be expanded;
    // its null node keeps it out here.
    if (GetPointer(parent) != nullptr)
        Expand(parent);
    SelectItem(item);
    return true;
}

bool CTreeDev::SetFirst(void* node)
{
    if (node == nullptr)
        return false;
    const wxTreeItemId item = Disp().FindItem(node);
    if (!item.IsOk())
        return false;
    SetFocusedItem(item);
    return true;
}

// The position as a path rather than a pointer: SetFocusStr and SetFirstStr look the path up in
// the present structure, so it can be used after the nodes have been replaced.
wxString CTreeDev::GetFocusStr()
{
    void* node = nullptr;
    const int kind = GetFocus(node);
    return CTreeRules::Path(kind, node);
}

void CTreeDev::SetFocusStr(const wxString& path)
{
    SetSelect(CTreeRules::Find(Disp(), path));
}

void CTreeDev::SetFirstStr(const wxString& path)
{
    SetFirst(CTreeRules::Find(Disp(), path));
}

// ---- menus --------------------------------------------------------------------------------------

bool CTreeDev::Modified() const
{
    // Changes are noted in two places: m_Modify by the tree's own commands and the configuration's
    // flag by the configuration. Apply clears both after a successful save.
    return m_Modify || Disp().IsModify();
}

std::vector<int> CTreeDev::MenuOfFocus()
{
    void* node = nullptr;
    switch (GetFocus(node))
    {
    case CDispCfg::nodePult:
        return CTreeRules::MenuPult(Modified());
    case CDispCfg::nodeUM: {
        // A unit without a parameter block gets the menu of an ordinary unit, not that of a
        // monoblock.
        const CMParUM* b = CDispCfg::Par(static_cast<CUM*>(node));
        return CTreeRules::MenuUM(b != nullptr && b->Mono);
    }
    case CDispCfg::nodeSlot:
        return CTreeRules::MenuSlot(CTreeRules::Facts(*static_cast<CSlot*>(node), AppHost().EditLinks()));
    case CDispCfg::nodeLink:
        return CTreeRules::MenuLink();
    default:
        return {};
    }
}

// The clicked row is selected before the menu is made, because MenuOfFocus and the commands
// themselves work on the selection. A click beside the rows gets the menu for empty space instead.
void CTreeDev::OnRButtonDown(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    std::vector<int> items;
    if (!item.IsOk())
        items = CTreeRules::MenuEmpty(Modified());
    else
    {
        SelectItem(item);
        items = MenuOfFocus();
    }
    // A slot of a monoblock's console unit offers nothing: no empty menu pops up.
    if (items.empty())
        return;
    PopupItems(this, items, event.GetPosition());
}

void CTreeDev::OnLButtonDblClk(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId item = HitTest(event.GetPosition(), flags);
    if (!item.IsOk())
        return;
    SelectItem(item);
    // Only slots react. DoubleClick picks a command id from the slot's facts, and 0 means there is
    // nothing to run.
    if (CSlot* s = FocusSlot())
        if (const int id = CTreeRules::DoubleClick(CTreeRules::Facts(*s, AppHost().EditLinks())))
            RunCommand(id);
}

// Sends the command through the same bindings as a menu choice and returns after its handler has
// finished, including any modal dialog it opens.
void CTreeDev::RunCommand(int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(this);
    ProcessWindowEvent(e);
}

// ---- helpers --------------------------------------------------------------------------------------

int CTreeDev::Ask(const wxString& text)
{
    return TavrMessageBox(text, "Merovax", wxYES_NO | wxICON_QUESTION);
}

void CTreeDev::Error(const wxString& text)
{
    TavrMessageBox(text, "Merovax", wxOK | wxICON_ERROR);
}

void CTreeDev::Report(ErrorXML& e)
{
    if (CErrLog* log = AppHost().BadLog())
        log->PutErr(e.m_Text.c_str(), e.m_Code, true);
}

CSlot* CTreeDev::FocusSlot()
{
    void* node = nullptr;
    return GetFocus(node) == CDispCfg::nodeSlot ? static_cast<CSlot*>(node) : nullptr;
}

// The slot for commands that need it on the server. One added since the last save still has
// m_NewSlot set: the user is told to save first and the caller gets null. Apply clears the mark
// through ClearNewSlot.
CSlot* CTreeDev::SavedSlot()
{
    CSlot* s = FocusSlot();
    if (s == nullptr)
        return nullptr;
    if (const CMParSlot* b = CDispCfg::Par(s); b != nullptr && b->m_NewSlot)
    {
        Error(_W_(IDE_SAVE_FIRST));
        return nullptr;
    }
    return s;
}

// ---- node dialogs, panels, tools ---------------------------------------------------------------

void CTreeDev::Panel(unsigned short titleId, bool)
{
    CSlot* s = SavedSlot();
    if (s == nullptr)
        return;
    OpenNodePanel(this, titleId, s);
}

void CTreeDev::OnLinkAdrEth(wxCommandEvent&)
{
    Panel(IDD_PANEL_ETH, true);
}

void CTreeDev::OnParSlot(wxCommandEvent&)
{
    Panel(IDD_PANEL_SLOT, true);
}

void CTreeDev::OnParamCLB(wxCommandEvent&)
{
    Panel(IDD_PANEL_CLB, true);
}

void CTreeDev::OnPanelCLB(wxCommandEvent&)
{
    Panel(IDD_PANEL_CLB_FRONT, true);
}

void CTreeDev::OnParamCEU(wxCommandEvent&)
{
    Panel(IDD_PANEL_CEU, true);
}

void CTreeDev::OnParMOD(wxCommandEvent&)
{
    // The check runs even though only a notice follows, so an unsaved slot gets the request to
    // save instead of the notice.
    if (SavedSlot() != nullptr)
        TavrMessageBox(_W_(IDD_NOT_IMPLEMENTED), wxMessageBoxCaptionStr, wxOK);
}

void CTreeDev::OnLinkGSM(wxCommandEvent& event)
{
    OnParMOD(event);
}

void CTreeDev::OnLinkSoftEth(wxCommandEvent&)
{
    CSlot* s = SavedSlot();
    if (s == nullptr)
        return;
    // Making the dialog can throw ErrorXML, and only that step is inside the try. The pointer lets
    // the dialog outlive the block and be shown after it.
    std::unique_ptr<CDialVUV> dialog;
    try
    {
        dialog = std::make_unique<CDialVUV>(s, this);
    }
    catch (ErrorXML& e)
    {
        Report(e);
        return;
    }
    dialog->ShowModal();
}

void CTreeDev::Inner(int mode)
{
    // FocusSlot and not SavedSlot: the inner link commands, single and batch, also open for a slot
    // that has not been saved yet.
    CSlot* s = FocusSlot();
    if (s == nullptr)
        return;
    CAppHost& app = AppHost();
    InnerLinkVUV dialog(this, s, mode, false, false);
    // The host holds a pointer to this local dialog while it is open. It must be cleared before
    // the function returns, or it would point at a destroyed object.
    app.SetMngPack(&dialog);
    dialog.ShowModal();
    app.SetMngPack(nullptr);
}

void CTreeDev::Batch(int mode)
{
    CSlot* s = FocusSlot();
    if (s == nullptr)
        return;
    InnerBatchLinkVUV dialog(this, s, mode);
    dialog.ShowModal();
}

void CTreeDev::OnInsInnerLink(wxCommandEvent&)
{
    Inner(InnerLinkVUV::modeIns);
}

void CTreeDev::OnUpdInnerLink(wxCommandEvent&)
{
    Inner(InnerLinkVUV::modeUpd);
}

void CTreeDev::OnInsOrUpdInnerLink(wxCommandEvent&)
{
    Inner(InnerLinkVUV::modeInsOrUpd);
}

void CTreeDev::OnDelInnerLink(wxCommandEvent&)
{
    Inner(InnerLinkVUV::modeDel);
}

void CTreeDev::OnInsInnerLinks(wxCommandEvent&)
{
    Batch(InnerLinkVUV::modeIns);
}

void CTreeDev::OnUpdInnerLinks(wxCommandEvent&)
{
    Batch(InnerLinkVUV::modeUpd);
}

void CTreeDev::OnInsOrUpdInnerLinks(wxCommandEvent&)
{
    Batch(InnerLinkVUV::modeInsOrUpd);
}

void CTreeDev::OnDelInnerLinks(wxCommandEvent&)
{
    Batch(InnerLinkVUV::modeDel);
}

// Starts a driver tool for the selected slot, addressed by its subnet, unit and slot numbers.
// portFirst only decides which check comes first, and so which obstacle the user hears of: with a
// new slot and no usable port, true stops at the port and false at the unsaved slot.
void CTreeDev::Tool(const char* program, bool portFirst)
{
    if (portFirst)
    {
        if (!DrvPortOrReport())
            return;
        CSlot* s = SavedSlot();
        if (s != nullptr)
            StartDrvTool(program, s->Pult()->m_Number, s->m_pUM->m_Number, s->m_Number);
        return;
    }
    CSlot* s = SavedSlot();
    // The port is not tried when the slot has already been turned away, so only one obstacle is
    // reported.
    if (s == nullptr || !DrvPortOrReport())
        return;
    StartDrvTool(program, s->Pult()->m_Number, s->m_pUM->m_Number, s->m_Number);
}

void CTreeDev::OnLoadProgIAP(wxCommandEvent&)
{
    Tool("Idrell", false);
}

void CTreeDev::OnLoadNVRAM(wxCommandEvent&)
{
    Tool("Sorvane", false);
}

void CTreeDev::OnTestBattery(wxCommandEvent&)
{
    Tool("Ambrel", true);
}

void CTreeDev::OnBnClickedApply(wxCommandEvent&)
{
    if (Ask(_W_(IDQ_SAVE_STRUCT)) != wxYES)
        return;
    CDispCfg& d = Disp();
    std::string held, base;
    // Save fills held and base, which go to the host below whether or not it succeeded.
    const bool saved = d.Save(AppHost().CfgTarget(), &held, &base);
    if (saved)
    {
        // Only a successful save clears the marks. After a failed one the new slots stay barred
        // from the panels and the structure still counts as modified.
        d.ClearNewSlot();
        m_Modify = false;
        d.ClearModify();
    }
    // Whatever became of it, the tree shows what the server holds after it.
    m_Host.TakeServers(held, base, !saved);
}

// ---- structure editing ----------------------------------------------------------------------------

void CTreeDev::SendClones(const std::vector<CStructEdit::Clone>& clones)
{
    const CCfgTarget target = AppHost().CfgTarget();
    for (const CStructEdit::Clone& c : clones)
    {
        char from[96];
        char to[96];
        std::snprintf(from, sizeof from, "net=%d&um=%d&slot=%d", c.netOrig, c.umOrig, c.slotOrig);
        std::snprintf(to, sizeof to, "net=%d&um=%d&slot=%d", c.netDest, c.umDest, c.slotDest);
        CChange change;
        change.set = "CloneConfigSlot";
        change.query = c.Query();
        change.get = "GetConfigSlot";
        change.getQuery = to;
        // The copy is taken when the slot holds what its origin holds; the origin is read
        // once, with the first reading of the copy.
        std::string origin;
        // The check compares what was read at the destination with the origin. It holds origin and
        // from by reference, so it may be called only within this pass of the loop; target is held
        // by value.
        change.holds = [&origin, &from, target](const std::string& read) {
            if (origin.empty())
            {
                CCfgTarget quiet = target;
                // The origin is read through a copy of the target without its runner, leaving the
                // target used for the sending as it is.
                quiet.runner = nullptr;
                CCfgPort port(quiet);
                if (!port.SendRequestGET("GetConfigSlot", origin, from))
                {
                    // A partial answer is dropped, so that a later call reads the origin again
                    // instead of comparing with a fragment.
                    origin.clear();
                    throw ErrorXML("GetConfigSlot");
                }
            }
            return CLostSave::SameStructure(origin, read);
        };
        const COutcome o = CServerChange::Send(target, change);
        COutcomeBox::Show(o, {_W_(IDS_DOC_CLONE), _W_(IDD_ERR_CLONE), wxString()}, AppHost().BadLog(), nullptr);
    }
}

// The new subnet stays outside the structure while its dialog is open. If the dialog is not
// confirmed, the unique_ptr destroys it and nothing has changed. The other inserts work in the
// same way.
void CTreeDev::OnInsertPult(wxCommandEvent&)
{
    CStructEdit edit(Disp());
    auto pult = edit.NewPult();
    // The default subnet is noted before the dialog, and AddPult gets it together with the
    // confirmed node.
    CPult* oldDefault = Disp().FindDefault();
    CDialSubNet dialog(pult.get(), false, this);
    if (dialog.ShowModal() != CNetNodeDialog::ResultSaved)
        return;
    try
    {
        CPult* added = edit.AddPult(std::move(pult), oldDefault);
        ReInsertTree(added);
        m_Modify = true;
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

void CTreeDev::OnEditPult(wxCommandEvent&)
{
    void* node = nullptr;
    if (GetFocus(node) != CDispCfg::nodePult)
        return;
    auto* p = static_cast<CPult*>(node);
    // The dialog edits the live node, so the old number and the old default must be read before it
    // opens; afterwards they could not be recovered from the structure.
    CPult* oldDefault = Disp().FindDefault();
    const int old = p->m_Number;
    CDialSubNet dialog(p, true, this);
    if (dialog.ShowModal() != CNetNodeDialog::ResultSaved)
        return;
    try
    {
        CStructEdit edit(Disp());
        // EditedPult brings the structure up to date and returns the copies the new number calls
        // for; the tree is rebuilt after they have been sent.
        SendClones(edit.EditedPult(p, old, oldDefault));
        ReInsertTree(p);
        m_Modify = true;
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

void CTreeDev::OnDeletePult(wxCommandEvent&)
{
    void* node = nullptr;
    if (GetFocus(node) != CDispCfg::nodePult)
        return;
    auto* p = static_cast<CPult*>(node);
    if (Ask(wxString::Format(_W_(IDQ_DELETE_PULT), p->m_Number)) != wxYES)
        return;
    m_Modify = true;
    // The row goes first, while the subnet and the item id in its block still exist. Deleting it
    // takes the rows of its units and slots along.
    Delete(CDispCfg::Par(p)->m_Item);
    CStructEdit(Disp()).DeletePult(p);
}

void CTreeDev::OnInsertUM(wxCommandEvent&)
{
    void* node = nullptr;
    const int kind = GetFocus(node);
    // With a unit selected the new one joins the same subnet. Any other kind of node gives null,
    // and the command does nothing.
    CPult* p = kind == CDispCfg::nodePult ? static_cast<CPult*>(node)
               : kind == CDispCfg::nodeUM ? static_cast<CUM*>(node)->m_pPult
                                          : nullptr;
    if (p == nullptr)
        return;
    CStructEdit edit(Disp());
    auto um = edit.NewUM(p);
    CDialUM dialog(um.get(), false, this);
    if (dialog.ShowModal() != CNetNodeDialog::ResultSaved)
        return;
    try
    {
        // Whether the unit is a monoblock, and of which kind, is known only to the dialog, so both
        // answers are passed on beside the node.
        CUM* added = edit.AddUM(std::move(um), dialog.m_Mono, dialog.m_TypMono);
        ReInsertTree(added);
        m_Modify = true;
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

void CTreeDev::OnEditUM(wxCommandEvent&)
{
    void* node = nullptr;
    if (GetFocus(node) != CDispCfg::nodeUM)
        return;
    auto* u = static_cast<CUM*>(node);
    // Kept from before the dialog, which may renumber the unit in place; EditedUM needs the old
    // number to find what to copy.
    const int old = u->m_Number;
    CDialUM dialog(u, true, this);
    if (dialog.ShowModal() != CNetNodeDialog::ResultSaved)
        return;
    try
    {
        SendClones(CStructEdit(Disp()).EditedUM(u, old));
        ReInsertTree(u);
        m_Modify = true;
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

void CTreeDev::OnDeleteUM(wxCommandEvent&)
{
    void* node = nullptr;
    if (GetFocus(node) != CDispCfg::nodeUM)
        return;
    auto* u = static_cast<CUM*>(node);
    // The refusal comes before the question, so the user is not asked to confirm a deletion that
    // cannot be done. The value is the id of the text to show.
    if (const int refusal = CStructEdit::CanDeleteUM(u))
    {
        Error(_W_(static_cast<unsigned short>(refusal)));
        return;
    }
    if (Ask(wxString::Format(_W_(IDQ_DELETE_UM), u->m_Number)) != wxYES)
        return;
    const wxTreeItemId item = CDispCfg::Par(u)->m_Item;
    // Chooses the node to select afterwards while the rows still exist: the next unit, else the
    // previous one, else the subnet. With units 1, 2 and 3 shown in that order, deleting 2 selects
    // 3 and deleting 3 selects 2.
    void* next = GetPointer(GetNextSibling(item));
    if (next == nullptr)
        next = GetPointer(GetPrevSibling(item));
    if (next == nullptr)
        next = u->m_pPult;
    // The unit leaves the structure but is kept alive through the rebuild, because until then the
    // old rows still point at it. It is destroyed right after.
    std::unique_ptr<CUM> gone = CStructEdit(Disp()).DeleteUM(u);
    ReInsertTree(next);
    gone.reset();
    m_Modify = true;
}

void CTreeDev::OnInsertSlot(wxCommandEvent&)
{
    void* node = nullptr;
    const int kind = GetFocus(node);
    // With a slot selected the new one goes into the same unit.
    CUM* u = kind == CDispCfg::nodeUM     ? static_cast<CUM*>(node)
             : kind == CDispCfg::nodeSlot ? static_cast<CSlot*>(node)->m_pUM
                                          : nullptr;
    if (u == nullptr)
        return;
    CStructEdit edit(Disp());
    auto slot = edit.NewSlot(u);
    CDialSlot dialog(slot.get(), false, this);
    if (dialog.ShowModal() != CNetNodeDialog::ResultSaved)
        return;
    try
    {
        CSlot* added = nullptr;
        // On a refusal the slot is not in the structure: the local pointer still owns it and
        // destroys it on return, and the tree needs no rebuild.
        if (edit.AddSlot(slot, added) != 0)
        {
            const CPult* p = u->m_pPult;
            Error(_W_(IDD_IN_SUBNET) + toWxString(p->m_Name) + wxString::Format(" (%d)", p->m_Number) +
                  _W_(IDE_COMPUTER_EXISTS));
            return;
        }
        ReInsertTree(added);
        m_Modify = true;
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

void CTreeDev::OnDeleteSlot(wxCommandEvent&)
{
    CSlot* s = FocusSlot();
    if (s == nullptr)
        return;
    if (const int refusal = CStructEdit::CanDeleteSlot(s))
    {
        Error(_W_(static_cast<unsigned short>(refusal)));
        return;
    }
    if (Ask(wxString::Format(_W_(IDQ_DELETE_SLOT), s->m_Number)) != wxYES)
        return;
    // DeleteSlot also destroys the partner of a line slot, so the partner's row has to go as well,
    // or it would point at a destroyed node.
    if (s->IsLine() && s->m_pPartner != nullptr)
        if (const wxTreeItemId pi = Disp().FindItem(s->m_pPartner); pi.IsOk())
            Delete(pi);
    m_Modify = true;
    // The rows are looked up and removed while the slots still exist; DeleteSlot comes last
    // because s is invalid after it.
    if (const wxTreeItemId item = Disp().FindItem(s); item.IsOk())
        Delete(item);
    CStructEdit(Disp()).DeleteSlot(s);
}

void CTreeDev::OnInsertLink(wxCommandEvent&)
{
    void* node = nullptr;
    const int kind = GetFocus(node);
    // With a link selected the new one joins the table of the same slot, reached through the
    // link's table.
    CSlot* owner = kind == CDispCfg::nodeSlot   ? static_cast<CSlot*>(node)
                   : kind == CDispCfg::nodeLink ? static_cast<CLinkNet*>(node)->m_pTab->m_pSlot
                                                : nullptr;
    if (owner == nullptr)
        return;
    CStructEdit edit(Disp());
    auto link = edit.NewLink(owner);
    CDialNetLink dialog(link.get(), this);
    if (dialog.ShowModal() != CNetNodeDialog::ResultSaved)
        return;
    try
    {
        CLinkNet* added = edit.AddLink(std::move(link));
        ReInsertTree(added);
        m_Modify = true;
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

void CTreeDev::OnDeleteLink(wxCommandEvent&)
{
    void* node = nullptr;
    if (GetFocus(node) != CDispCfg::nodeLink)
        return;
    auto* l = static_cast<CLinkNet*>(node);
    if (Ask(wxString::Format(_W_(IDQ_DELETE_LINK), l->m_UM)) != wxYES)
        return;
    // The incoming slot fed by this link is destroyed with it in DeleteLink, so its row is removed
    // too, while m_pRemote can still be read.
    if (l->m_pRemote != nullptr)
        if (const wxTreeItemId ri = Disp().FindItem(l->m_pRemote); ri.IsOk())
            Delete(ri);
    if (const wxTreeItemId item = Disp().FindItem(l); item.IsOk())
        Delete(item);
    // Last use of the link: it is destroyed here, after both rows are gone.
    CStructEdit(Disp()).DeleteLink(l);
    m_Modify = true;
}

// Sets the software mark without asking. The tree is then rebuilt so that the slot's row is made
// anew, and the same slot is selected again.
void CTreeDev::OnSetSoftDev(wxCommandEvent&)
{
    if (CSlot* s = FocusSlot())
    {
        CStructEdit(Disp()).SetSoft(s, true);
        ReInsertTree(s);
    }
}

void CTreeDev::OnClrSoftDev(wxCommandEvent&)
{
    if (CSlot* s = FocusSlot())
    {
        CStructEdit(Disp()).SetSoft(s, false);
        ReInsertTree(s);
    }
}
