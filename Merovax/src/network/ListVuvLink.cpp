#include "network/ListVuvLink.h"

#include "network/DialLink.h"
#include "network/DialVUV.h"
#include "network/DispAdrEth.h"
#include "strings/DrvRes.h"
#include "network/DrvTools.h"
#include "host/AppHost.h"
#include "host/MerovaxEvents.h"
#include "panels/NodePanels.h"

#include "ui/WxText.h"
#include "ui/WindowFit.h"

#include <memory>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstdlib>

namespace {

const wxColour kMask(255, 0, 255);

// The state images: link present, no link, undetermined, exchange disallowed.
wxBitmap StateImage(int state)
{
    wxBitmap bmp(16, 16, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(wxBrush(kMask));
        dc.Clear();
        const wxColour colours[] = {wxColour(40, 170, 60), wxColour(210, 40, 40), wxColour(150, 150, 150),
                                    wxColour(90, 90, 90)};
        dc.SetPen(wxPen(colours[state], 2));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        switch (state)
        {
        case 0:
            dc.DrawRoundedRectangle(1, 5, 8, 6, 3);
            dc.DrawRoundedRectangle(7, 5, 8, 6, 3);
            break;
        case 1:
            dc.DrawRoundedRectangle(0, 5, 7, 6, 3);
            dc.DrawRoundedRectangle(9, 5, 7, 6, 3);
            dc.DrawLine(7, 3, 9, 13);
            break;
        case 2:
            dc.DrawCircle(8, 8, 6);
            dc.DrawPoint(8, 8);
            break;
        default:
            dc.DrawCircle(8, 8, 6);
            dc.DrawLine(3, 13, 13, 3);
            break;
        }
        dc.SelectObject(wxNullBitmap);
    }
    bmp.SetMask(new wxMask(bmp, kMask));
    return bmp;
}

CMParamVUV* Block(const CLinkVUV* link)
{
    return link != nullptr ? dynamic_cast<CMParamVUV*>(link->m_pParam.get()) : nullptr;
}

wxString Dotted(const CIpAddr& ip)
{
    return toWxString(ip.GetString());
}

}  // namespace

CListVuvLink::CListVuvLink(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES)
{
    Bind(wxEVT_LIST_COL_CLICK, &CListVuvLink::OnColClk, this);
    Bind(wxEVT_RIGHT_DOWN, &CListVuvLink::OnRButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CListVuvLink::OnLButtonDblClk, this);
    const std::pair<int, void (CListVuvLink::*)(wxCommandEvent&)> commands[] = {
        {IDM_VUV_INSERT, &CListVuvLink::OnInsertLink},   {IDM_VUV_DELETE, &CListVuvLink::OnDeleteLink},
        {IDM_VUV_UPDATE, &CListVuvLink::OnUpdateLink},   {IDM_PING0, &CListVuvLink::OnPing0},
        {IDM_PINGD, &CListVuvLink::OnPingD},             {IDM_PING1, &CListVuvLink::OnPing1},
        {IDM_PING2, &CListVuvLink::OnPing2},             {IDM_VUV_ADR_ETH, &CListVuvLink::OnLinkAdrEth},
        {IDM_RESTART, &CListVuvLink::OnRestart},         {IDD_FIRMWARE_DOWNLOAD, &CListVuvLink::OnLoadIdrex},
        {IDD_UPLOAD_NVRAM, &CListVuvLink::OnLoadNVRAM},  {IDM_BATTERY, &CListVuvLink::OnTestBattery},
        {IDM_VIEW_NVRAM, &CListVuvLink::OnViewAdrEth},   {IDM_DISABLE_LINKS, &CListVuvLink::OnDisableLinks},
        {IDM_ENABLE_LINKS, &CListVuvLink::OnEnableLinks}, {IDD_REFRESH, &CListVuvLink::OnRefresh},
    };
    for (const auto& [id, handler] : commands)
        Bind(wxEVT_MENU, handler, this, id);
}

CListVuvLink::~CListVuvLink() = default;

void CListVuvLink::Init(CDialVUV* dialog)
{
    m_pDial = dialog;
    const int widths[12] = {50, 50, 100, 100, 100, 80, 80, 160, 160, 80, 80, 130};
    for (int c = 0; c < 12; ++c)
        InsertColumn(c, _W_(static_cast<unsigned short>(IDS_COL_NM + c)), wxLIST_FORMAT_LEFT, widths[c]);
    auto* images = new wxImageList(16, 16, true, 4);
    for (int i = 0; i < 4; ++i)
        images->Add(StateImage(i));
    AssignImageList(images, wxIMAGE_LIST_SMALL);
    ReInit();
}

int CListVuvLink::Icon(const CLinkVUV* link)
{
    const CMParamVUV* b = Block(link);
    if (b == nullptr)
        return 2;
    if (b->Disable)
        return 3;
    return b->TypSost == 0 ? 0 : b->TypSost == 1 ? 1 : 2;
}

void CListVuvLink::FillRow(long row, CLinkVUV* l)
{
    const CMParamVUV* b = Block(l);
    SetItem(row, 1, wxString::Format("%d", l->m_Slot));
    SetItem(row, 2, Dotted(l->m_IP));
    SetItem(row, 3, Dotted(l->m_IPDop1));
    SetItem(row, 4, Dotted(l->m_IPDop2));
    SetItem(row, 5, wxString::Format("%d", static_cast<int>(l->m_DataPort)));
    SetItem(row, 6, wxString::Format("%u", l->m_VoicePort.GetValue()));
    if (b != nullptr)
    {
        SetItem(row, 7, b->IsDyn ? Dotted(b->DynIP) + wxString::Format(":%u", b->DynPort.GetValue()) : wxString());
        SetItem(row, 8, b->IsDyn ? wxString::Format("%d", b->NumRec + 1)
                                 : wxString::Format("%d - ", b->NumRec + 1) + Dotted(b->DynIP));
        SetItem(row, 9, wxString::Format("%d", b->MaxRetry));
        SetItem(row, 10, wxString::Format("%d", b->IntervalNext));
    }
    SetItem(row, 11, toWxString(l->m_Note));
}

void CListVuvLink::ReInit()
{
    DeleteAllItems();
    long counter = 0;
    if (m_pDial != nullptr && m_pDial->m_Config.m_pSlot != nullptr)
        for (auto& l : m_pDial->m_Config.m_pSlot->m_TabLinkVUV)
        {
            if (l->m_Number == 0)
                continue;
            const long row = InsertItem(counter, wxString::Format("%d", l->m_UM), Icon(l.get()));
            if (CMParamVUV* b = Block(l.get()))
                b->m_nItem = static_cast<int>(row);
            SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(l.get()));
            FillRow(row, l.get());
            ++counter;
        }
    Sort(m_nSort);
}

CLinkVUV* CListVuvLink::LinkOf(long row) const
{
    return row < 0 ? nullptr : reinterpret_cast<CLinkVUV*>(GetItemData(row));
}

std::vector<long> CListVuvLink::Selected() const
{
    std::vector<long> rows;
    for (long r = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); r != -1;
         r = GetNextItem(r, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(r);
    return rows;
}

int wxCALLBACK CListVuvLink::wxListCompareProc(wxIntPtr item1, wxIntPtr item2, wxIntPtr code)
{
    const auto* a = reinterpret_cast<const CLinkVUV*>(item1);
    const auto* b = reinterpret_cast<const CLinkVUV*>(item2);
    auto cmp = [](auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; };
    const CMParamVUV* pa = Block(a);
    const CMParamVUV* pb = Block(b);
    switch (code)
    {
    case 0:
        return cmp(a->m_UM, b->m_UM);
    case 1:
        return cmp(a->m_Slot, b->m_Slot);
    case 2:
        return cmp(a->m_IP.GetValueW(), b->m_IP.GetValueW());
    case 3:
        return cmp(a->m_IPDop1.GetValueW(), b->m_IPDop1.GetValueW());
    case 4:
        return cmp(a->m_IPDop2.GetValueW(), b->m_IPDop2.GetValueW());
    case 5:
        return cmp(static_cast<unsigned>(a->m_DataPort), static_cast<unsigned>(b->m_DataPort));
    case 6:
        return cmp(a->m_VoicePort.GetValue(), b->m_VoicePort.GetValue());
    case 7:
        return pa && pb ? cmp(pa->DynIP.GetValueW(), pb->DynIP.GetValueW()) : 0;
    case 8:
        return pa && pb ? cmp(pa->NumRec, pb->NumRec) : 0;
    case 9:
        return pa && pb ? cmp(pa->MaxRetry, pb->MaxRetry) : 0;
    case 10:
        return pa && pb ? cmp(pa->IntervalNext, pb->IntervalNext) : 0;
    case 11:
        return toWxString(a->m_Note).compare(toWxString(b->m_Note));
    case SortState: {
        const int s = cmp(Icon(a), Icon(b));
        return s != 0 ? s : cmp(a->m_UM, b->m_UM);
    }
    default:
        return 0;
    }
}

void CListVuvLink::Sort(int code)
{
    m_nSort = code;
    if (code == 0)
    {
        bool ascending = true;
        for (long r = 0; r + 1 < GetItemCount(); ++r)
            if (LinkOf(r)->m_UM > LinkOf(r + 1)->m_UM)
                ascending = false;
        if (ascending)
            m_nSort = SortState;
    }
    const std::vector<long> sel = Selected();
    CLinkVUV* remembered = sel.empty() ? nullptr : LinkOf(sel.front());
    SortItems(&CListVuvLink::wxListCompareProc, m_nSort);
    for (long r = 0; r < GetItemCount(); ++r)
    {
        CLinkVUV* l = LinkOf(r);
        if (CMParamVUV* b = Block(l))
            b->m_nItem = static_cast<int>(r);
        if (remembered != nullptr && l == remembered)
            SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

void CListVuvLink::OnColClk(wxListEvent& event)
{
    if (event.GetColumn() == -1)
        return;
    Sort(event.GetColumn());
}

std::vector<int> CListVuvLink::MenuItems()
{
    const std::vector<long> sel = Selected();
    const bool fresh = m_pDial == nullptr || !m_pDial->IsModify();
    std::vector<int> items;
    if (sel.empty())
    {
        items.push_back(IDM_VUV_INSERT);
        if (fresh)
            items.insert(items.end(), {0, IDD_REFRESH});
        return items;
    }
    if (sel.size() > 1)
        return {IDM_DISABLE_LINKS, IDM_ENABLE_LINKS};
    m_pLink = LinkOf(sel.front());
    if (m_pLink == nullptr)
        return items;
    const CMParamVUV* b = Block(m_pLink);
    items = {IDM_VUV_INSERT, IDM_VUV_UPDATE, IDM_VUV_DELETE};
    if (m_pLink->m_IP.IsValid())
        items.push_back(IDM_PING0);
    if (b != nullptr && b->IsDyn)
        items.push_back(IDM_PINGD);
    if (m_pLink->m_IPDop1.IsValid())
        items.push_back(IDM_PING1);
    if (m_pLink->m_IPDop2.IsValid())
        items.push_back(IDM_PING2);
    items.insert(items.end(), {IDM_VUV_ADR_ETH, IDM_RESTART, IDM_VIEW_NVRAM, IDD_FIRMWARE_DOWNLOAD, IDD_UPLOAD_NVRAM,
                               IDM_BATTERY, 0, IDM_DISABLE_LINKS + (b != nullptr && b->Disable ? 1 : 0)});
    if (fresh)
        items.insert(items.end(), {0, IDD_REFRESH});
    return items;
}

void CListVuvLink::OnRButtonDown(wxMouseEvent& event)
{
    const std::vector<int> items = MenuItems();
    if (items.empty())
        return;
    PopupItems(this, items, event.GetPosition());
}

void CListVuvLink::OnLButtonDblClk(wxMouseEvent&)
{
    const std::vector<long> sel = Selected();
    if (sel.empty())
        return;
    m_pLink = LinkOf(sel.front());
    if (m_pLink != nullptr)
    {
        wxCommandEvent none;
        OnUpdateLink(none);
    }
}

void CListVuvLink::PostToDialog(wxEventType type)
{
    if (m_pDial != nullptr)
        QueueCommand(m_pDial->GetEventHandler(), type);
}

CLinkVUV* CListVuvLink::Peer() const
{
    return m_pLink != nullptr && m_pLink->m_Number >= 1 ? m_pLink : nullptr;
}

void CListVuvLink::OnInsertLink(wxCommandEvent&)
{
    if (m_pDial == nullptr || m_pDial->m_Config.m_pSlot == nullptr)
        return;
    CLinkVUVTab& tab = m_pDial->m_Config.m_pSlot->m_TabLinkVUV;
    auto link = std::make_unique<CLinkVUV>(1, &tab);
    link->m_pParam = std::make_unique<CMParamVUV>(link.get());
    CDialLink dialog(link.get(), false, this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CLinkVUV* l = link.get();
    tab.push_back(std::move(link));
    try
    {
        l->XMLAdd();
        tab.ReNumber();
    }
    catch (ErrorXML& e)
    {
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
    ReInit();
    wxCommandEvent none;
    m_pDial->OnEnChange(none);
}

void CListVuvLink::OnUpdateLink(wxCommandEvent&)
{
    if (m_pLink == nullptr)
        return;
    CDialLink dialog(m_pLink, true, this);
    if (dialog.ShowModal() == wxID_OK)
    {
        try
        {
            m_pLink->XMLUpdate();
        }
        catch (ErrorXML& e)
        {
            AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        }
        ReInit();
        wxCommandEvent none;
        m_pDial->OnEnChange(none);
    }
    m_pLink = nullptr;
}

void CListVuvLink::OnDeleteLink(wxCommandEvent&)
{
    if (m_pLink == nullptr || m_pDial == nullptr)
        return;
    CLinkVUVTab& tab = m_pDial->m_Config.m_pSlot->m_TabLinkVUV;
    tab.m_bModify = true;
    m_pLink->XMLRemove();
    tab.Delete(m_pLink->m_Number);
    m_pLink = nullptr;
    try
    {
        tab.ReNumber();
    }
    catch (ErrorXML& e)
    {
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
    ReInit();
    PostToDialog(TAVR_SET_MODIFY);
}

void CListVuvLink::Ping(const CIpAddr& ip)
{
    if (Peer() == nullptr)
        return;
    StartPing(ip.GetString().ToStr());
}

void CListVuvLink::OnPing0(wxCommandEvent&)
{
    if (Peer())
        Ping(m_pLink->m_IP);
}

void CListVuvLink::OnPing1(wxCommandEvent&)
{
    if (Peer())
        Ping(m_pLink->m_IPDop1);
}

void CListVuvLink::OnPing2(wxCommandEvent&)
{
    if (Peer())
        Ping(m_pLink->m_IPDop2);
}

void CListVuvLink::OnPingD(wxCommandEvent&)
{
    if (const CMParamVUV* b = Block(Peer()))
        Ping(b->DynIP);
}

void CListVuvLink::OnRestart(wxCommandEvent&)
{
    CLinkVUV* l = Peer();
    if (l == nullptr || m_pDial == nullptr)
        return;
    CAppHost& app = AppHost();
    app.SetMngPack(m_pDial);
    CSlot* local = m_pDial->m_pSlot;
    CPult* console = local->Pult();
    if (console != nullptr && console->m_pDisp != nullptr)
    {
        CPackMes pack;
        pack.AddMes(CMes(l->m_UM, l->m_Slot, console->m_UM, console->m_Slot, CMes::mesRestart,
                         static_cast<unsigned char>(0)));
        pack.SetDest(local->m_Number & 15);
        pack.CalcCrc();
        console->m_pDisp->PutDirect(console, pack);
    }
    // Stopping the channel first lets the packet leave and be acknowledged.
    app.SetMngPack(nullptr);
}

void CListVuvLink::Tool(const char* program)
{
    CLinkVUV* l = Peer();
    if (l == nullptr || m_pDial == nullptr || !DrvPortOrReport())
        return;
    const CPult* p = m_pDial->m_pSlot->Pult();
    StartDrvTool(program, p != nullptr ? p->m_Number : 0, l->m_UM, l->m_Slot);
}

void CListVuvLink::OnLoadIdrex(wxCommandEvent&)
{
    Tool("Idrell");
}

void CListVuvLink::OnLoadNVRAM(wxCommandEvent&)
{
    Tool("Sorvane");
}

void CListVuvLink::OnTestBattery(wxCommandEvent&)
{
    Tool("Ambrel");
}

void CListVuvLink::OnDisableLinks(wxCommandEvent&)
{
    for (long r : Selected())
    {
        CLinkVUV* l = LinkOf(r);
        CMParamVUV* b = Block(l);
        if (b == nullptr || b->Disable)
            continue;
        b->Disable = true;
        SetItemImage(b->m_nItem, 3);
        l->XMLUpdate();
        PostToDialog(TAVR_SET_MODIFY);
    }
}

void CListVuvLink::OnEnableLinks(wxCommandEvent&)
{
    for (long r : Selected())
    {
        CLinkVUV* l = LinkOf(r);
        CMParamVUV* b = Block(l);
        if (b == nullptr || !b->Disable)
            continue;
        b->Disable = false;
        SetItemImage(b->m_nItem, Icon(l));
        l->XMLUpdate();
        PostToDialog(TAVR_SET_MODIFY);
    }
}

void CListVuvLink::OnRefresh(wxCommandEvent&)
{
    PostToDialog(TAVR_REFRESH);
}

// ---- the far controller's link addresses -------------------------------------------------------

void CListVuvLink::OnLinkAdrEth(wxCommandEvent&)
{
    CLinkVUV* l = Peer();
    if (l == nullptr || m_pDial == nullptr)
        return;
    CDispAdrEth driver(m_pDial->m_pSlot, l);
    OpenNodePanel(this, IDD_PANEL_ETH, driver.FarSlot());
}

void CListVuvLink::OnViewAdrEth(wxCommandEvent&)
{
    CLinkVUV* l = Peer();
    if (l == nullptr || m_pDial == nullptr)
        return;
    const char* home = std::getenv("HOME");
    const wxString folder = wxString::FromUTF8(std::string(home != nullptr ? home : "") + "/TAVR/NVRAM/");
    wxFileDialog open(this, _W_(IDS_NVRAM_VIEW), folder, wxEmptyString, "*.*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    StandardDialogFit openFit(this);
    if (open.ShowModal() != wxID_OK)
        return;
    const std::string path = open.GetPath().utf8_string();
    CDispAdrEthNVRAM driver(&m_pDial->m_Config, m_pDial->m_pSlot, l);
    driver.m_FileName = path;
    if (!driver.m_NVRAM.Load(path))
        return;
    const int type = NvramFileType(path);
    driver.FarSlot()->m_TypDev = type;
    if (type != 39 && type != 50 && type != 56 && type != 59)
    {
        m_pDial->m_Driver.PutLog(_S_(IDE_FILE_TYPE).c_str(), true);
        return;
    }
    driver.m_Store = [folder](CDispAdrEthNVRAM& d) {
        const wxString wildcard = wxString::Format("NVRAM(*.N%02d)|*.N%02d||", d.FarSlot()->m_TypDev,
                                                   d.FarSlot()->m_TypDev);
        wxFileDialog save(nullptr, _W_(IDS_NVRAM_SAVE), folder, wxString::FromUTF8(d.m_FileName), wildcard,
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        StandardDialogFit fit(nullptr);
        if (save.ShowModal() == wxID_OK)
            d.m_NVRAM.Save(save.GetPath().utf8_string());
    };
    std::unique_ptr<wxDialog> panel(MakeNodePanel(this, IDD_PANEL_ETH, driver.FarSlot(), path));
    driver.SetDialog(panel.get());
    panel->ShowModal();
    driver.SetDialog(nullptr);
}
