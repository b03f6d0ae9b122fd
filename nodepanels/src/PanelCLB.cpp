#include "PanelCLB.h"
#include "ui/MenuKeys.h"

#include "CellRules.h"
#include "NodeExchange.h"
#include "NodeHost.h"

#include "bus/Dev.h"
#include "bus/Pult.h"
#include "bus/Slot.h"
#include "text/StringTable.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

enum : unsigned short
{
    IDS_REFRESH = 25041,
    IDS_EXCLUDE = 25110,
    IDS_FIRMWARE = 25111,
    IDS_NVRAM = 25112,
    IDS_TOOL = 25113,
    IDS_TOOL_MCS = 25114,
    IDS_WRENLO = 25115,
    IDS_TITLE = 25116,
};

struct Program
{
    int id;
    const char* name;
    const char* option;
};

constexpr Program Programs[] = {
    {IDS_FIRMWARE, "Idrell", "-p"}, {IDS_NVRAM, "Sorvane", "-p"}, {IDS_TOOL, "Pellick", "-v"},
    {IDS_TOOL_MCS, "Vassen", "-v"}, {IDS_WRENLO, "Wrenlo", "-v"},
};

}  // namespace

CMngLB::CMngLB(wxWindow* parent, CSlot* slot, int address, int port, const std::string& peer, CNodeHost& host)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(64, 48), 0), m_pSlot(slot), m_Address(address),
      m_Port(port), m_Peer(peer), m_Host(host)
{
    Bind(wxEVT_PAINT, &CMngLB::OnPaint, this);
    Bind(wxEVT_RIGHT_DOWN, &CMngLB::OnRButtonDown, this);
    Bind(wxEVT_MENU, &CMngLB::OnMenu, this);
}

void CMngLB::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    OnDraw(dc);
}

void CMngLB::OnDraw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int w = size.x, h = size.y;
    const wxColour grey(192, 192, 192);
    dc.SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(grey));
    dc.DrawRoundedRectangle(0, 0, w, h, 5);
    dc.SetBackground(wxBrush(grey));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(wxString::Format("%d", m_Address), (w - 1) / 2, h / 2 - dc.GetCharHeight() / 2);
    const wxBrush off(wxColour(128, 128, 128)), red(wxColour(255, 0, 0)), green(wxColour(0, 255, 0));
    const int d = (w - 1) / 2 - 14;
    bool alarm = false, good = false;
    {
        std::lock_guard lock(m_Host.SlotLock());
        alarm = CCellRules::Alarm(*m_pSlot, m_Address);
        good = CCellRules::Good(*m_pSlot, m_Address);
    }
    dc.SetBrush(alarm ? red : off);
    dc.DrawEllipse(2, 2, d - 1, d - 1);
    dc.SetBrush(good ? green : off);
    dc.DrawEllipse(2, 2 + (h - 1) / 2 + 2, d - 1, d - 1);
}

std::vector<int> CMngLB::MenuItems() const
{
    bool present = false;
    {
        std::lock_guard lock(m_Host.SlotLock());
        present = CCellRules::Present(*m_pSlot, m_Address);
    }
    if (!present)
        return {};
    std::vector<int> items = {IDS_EXCLUDE};
    for (const Program& p : Programs)
        items.push_back(p.id);
    return items;
}

void CMngLB::OnRButtonDown(wxMouseEvent& event)
{
    const std::vector<int> items = MenuItems();
    if (items.empty())
        return;
    wxMenu menu;
    for (int id : items)
        menu.Append(id, _W_(static_cast<unsigned short>(id)));
    AssignMnemonics(&menu);
    PopupMenu(&menu, event.GetPosition());
}

void CMngLB::OnMenu(wxCommandEvent& event)
{
    Command(event.GetId());
}

void CMngLB::Command(int id)
{
    if (id == IDS_EXCLUDE)
    {
        OnRemoveLB();
        return;
    }
    for (const Program& p : Programs)
    {
        if (p.id != id)
            continue;
        CToolCmd cmd;
        {
            std::lock_guard lock(m_Host.SlotLock());
            if (m_pSlot->m_TabDev.FindDev(m_Address) == nullptr)
                continue;
            cmd = CCellRules::Tool(p.name, g_StringENU, *m_pSlot, m_Address, p.option, m_Port, m_Peer);
        }
        // A tool that cannot start is said in a box: outside the lock.
        m_Host.StartTool(cmd);
    }
}

void CMngLB::OnRemoveLB()
{
    const unsigned char zero = 0;
    std::lock_guard lock(m_Host.SlotLock());
    m_pSlot->AddMes(0, CMes::mesExclude, CMes::askFromMain(0), m_Address, &zero, 1, -1);
    m_pSlot->Put();
    m_pSlot->AddMes(0, CMes::mesNVRAMAsk, static_cast<unsigned char>(CNvRam::NumWordLB(m_Address)));
    m_pSlot->AddMes(0, CMes::mesDevState, CMes::askFromMain(2), m_Address, nullptr, 0, -1);
    m_pSlot->Put();
}

CPanelCLB::CPanelCLB(CSlot* slot, wxWindow* parent, int port, const std::string& host, CNodeHost& nodeHost)
    : CNodeDialog(parent, slot, wxString(), nodeHost)
{
    int subnet = 0, unit = 0, number = 0;
    {
        const auto lock = LockSlot();
        const CPult* p = slot->Pult();
        subnet = p != nullptr ? p->m_Number : 0;
        unit = slot->m_pUM != nullptr ? slot->m_pUM->m_Number : 0;
        number = slot->m_Number;
    }
    SetTitle(wxString::Format(_W_(IDS_TITLE), subnet, unit, number));
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int r = 0; r < 4; ++r)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int a = r * 8 + 1; a <= std::min(r * 8 + 8, 31); ++a)
        {
            auto* cell = new CMngLB(this, slot, a, port, host, nodeHost);
            m_Cells[static_cast<std::size_t>(a - 1)] = cell;
            row->Add(cell, 0, wxRIGHT, 8);
        }
        if (r == 3)
        {
            m_Refresh = new wxButton(this, wxID_ANY, _W_(IDS_REFRESH), wxDefaultPosition, wxSize(96, 32));
            row->Add(m_Refresh);
        }
        top->Add(row, 0, wxALL | wxEXPAND, 4);
    }
    SetSizerAndFit(top);
    m_Refresh->Bind(wxEVT_BUTTON, &CPanelCLB::OnBnClickedRefresh, this);
    Bind(wxEVT_INIT_DIALOG, &CPanelCLB::OnInitDialog, this);
}

void CPanelCLB::OnInitDialog(wxInitDialogEvent&)
{
    {
        // Every address gets a device, so that the states its unit reports have a place.
        const auto lock = LockSlot();
        for (int a = 1; a <= 31; ++a)
            if (m_pSlot->m_TabDev.FindDev(a) == nullptr)
            {
                auto dev = std::make_unique<CDev>(a, m_pSlot, CDev::typDev(0), nullptr);
                m_pSlot->m_TabDev.Insert(dev);
            }
    }
    Ask();
}

void CPanelCLB::Ask()
{
    const auto lock = LockSlot();
    for (int word = 32; word <= 35; ++word)
        m_pSlot->AddMes(0, CMes::mesNVRAMAsk, static_cast<unsigned char>(word));
    m_pSlot->Put();
}

void CPanelCLB::OnBnClickedRefresh(wxCommandEvent&)
{
    Ask();
}

void CPanelCLB::Handle(const CMes& m)
{
    if (m.m_Typ == CMes::mesNVRAMWord)
    {
        int word = 0;
        unsigned short value = 0;
        if (!m.GetNVRAM(word, value))
            return;
        {
            const auto lock = LockSlot();
            m_pSlot->m_NvRam.SetWord(word, value);
        }
        Refresh(true);
    }
    else if (m.m_Typ == CMes::mesState)
    {
        {
            const auto lock = LockSlot();
            CDev* d = m_pSlot->m_TabDev.FindDev(m.m_Dev);
            if (d == nullptr)
                return;
            d->m_Sost = m.m_Sost;
            d->m_Sost.Normaliz();
        }
        if (m.m_Dev >= 1 && m.m_Dev <= 31)
            m_Cells[static_cast<std::size_t>(m.m_Dev - 1)]->Refresh(false);
    }
    else if (IsRestartAlert(m))
        Ask();
}
