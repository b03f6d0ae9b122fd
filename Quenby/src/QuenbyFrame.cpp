/*
 * Builds the window's pages, ties most of their controls to members through validators, and copies
 * values both ways with TransferDataToWindow and TransferDataFromWindow. OnReceivePacket drains
 * the packet queue into Dispatch, which passes the adapter's answers to OnBlock, OnStatus and
 * OnStatistics; these fill the members and refresh the controls. A save runs from OnSaveBtnClicked
 * through ChangeNVRAM and StartSave, and ends in FinishSave or OnConfirmTimeout. Three timers
 * drive the keep-alive, the limit on a save and the watch for silence. The read and edit images,
 * the sender, the receiver and the log belong to the application object and are shared with the
 * link code.
 */
#include "QuenbyFrame.h"

#include "ConnectionDialog.h"
#include "CustomHeader.h"
#include "QuenbyApp.h"
#include "QuenbyRes.h"
#include "QuenbyValidators.h"

#include "DeviceSilence.h"

#include "link/ToolLink.h"
#include "text/StringTable.h"
#include "ui/WxText.h"
#include "ui/MessageBox.h"
#include "ui/ToolWindow.h"

#include <ctime>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/valgen.h>

// In milliseconds. StartSave reads it when it arms the timer, so a new value counts from the next
// save on.
int QuenbyFrame::s_ConfirmMs = 15000;

namespace {

QuenbyApp& App() { return wxGetApp(); }

const wxColour kGreen(46, 200, 147);
const wxColour kDark(33, 33, 33);
const wxColour kReleased(200, 200, 200);

wxStaticText* Heading(wxWindow* page, unsigned short text)
{
    return BoldText(page, text);
}

wxButton* GreenButton(wxWindow* page, unsigned short text)
{
    auto* b = new wxButton(page, wxID_ANY, _W_(text));
    b->SetFont(BoldFont(b));
    b->SetForegroundColour(*wxWHITE);
    b->SetBackgroundColour(kGreen);
    b->SetMinSize(wxSize(-1, 30));
    return b;
}

// The validator keeps the pointer, not a copy of the flag, so value must stay valid for as long as
// values are transferred. The callers pass members of the frame.
wxCheckBox* BoldBox(wxWindow* page, unsigned short text, bool* value)
{
    auto* c = new wxCheckBox(page, wxID_ANY, _W_(text));
    c->SetFont(BoldFont(c));
    // The toolkit measures the box in its former face: room for the bold label and the mark.
    c->SetInitialSize(wxSize(c->GetTextExtent(c->GetLabel()).x + 32, -1));
    c->SetValidator(wxGenericValidator(value));
    return c;
}

wxTextCtrl* Text(wxWindow* page, bool readOnly = false)
{
    return new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                          readOnly ? wxTE_READONLY : 0);
}

wxTextCtrl* V4Field(wxWindow* page, adapter::IPv4* value, bool readOnly = false)
{
    wxTextCtrl* t = Text(page, readOnly);
    t->SetValidator(entry::IPv4Validator(value));
    return t;
}

wxTextCtrl* V6Field(wxWindow* page, in6_addr* value, bool readOnly = false)
{
    wxTextCtrl* t = Text(page, readOnly);
    t->SetValidator(entry::IPv6Validator(value));
    return t;
}

// Read-only, because these strings are filled from the adapter's answers. TransferDataFromWindow
// copies the text back into the same string, which leaves it as it was shown.
wxTextCtrl* StringField(wxWindow* page, wxString* value)
{
    wxTextCtrl* t = Text(page, true);
    t->SetValidator(wxGenericValidator(value));
    return t;
}

// Columns of labelled fields side by side, each column a list of (label, control); a label
// 0 stands for an empty line above a control.
using Cell = std::pair<unsigned short, wxWindow*>;

// The sizers only arrange: each control must already have been created with this page as its
// parent. Proportion 1 for every column shares the spare width evenly among them.
wxBoxSizer* Columns(wxWindow* page, std::initializer_list<std::initializer_list<Cell>> columns)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (const auto& column : columns) {
        auto* c = new wxBoxSizer(wxVERTICAL);
        for (const Cell& cell : column) {
            // The empty label still takes up a line, which keeps rows level across columns. In the
            // IPv4 state block the Refresh button is the third cell of its column and so stands
            // level with the DNS field, the third cell of the first column.
            c->Add(new wxStaticText(page, wxID_ANY, cell.first ? _W_(cell.first) : wxString()), 0, wxTOP, 4);
            c->Add(cell.second, 0, wxEXPAND | wxTOP, 2);
        }
        row->Add(c, 1, wxLEFT | wxRIGHT, 6);
    }
    return row;
}

}  // namespace

// Leaves the frame built but hidden; OnBlock shows it once the whole image has been read. Until
// then the controls hold the defaults of m_Set.
QuenbyFrame::QuenbyFrame()
    : wxFrame(nullptr, wxID_ANY, QuenbyApp::App, wxDefaultPosition, wxSize(800, 800), wxBORDER_NONE),
      m_link(this, s_IdLink),
      m_confirm(this, s_IdConfirm),
      m_watch(devsilence::s_WindowGiveUpMs, devsilence::s_HorizonMs),
      m_watchTimer(this, s_IdWatch)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxBitmapButton* close = BuildTitleStrip(this, sizer);

    auto* content = new wxPanel(this, wxID_ANY);
    auto* cs = new wxBoxSizer(wxVERTICAL);
    cs->Add(Heading(content, IDS_CONNECT_TO), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Each page builder makes its panel a child of m_book, so the notebook has to exist before the
    // first AddPage call.
    m_book = new wxNotebook(content, wxID_ANY);

    // The pages: Modbus TCP, IPv4, IPv6 and the statistics.
    m_book->AddPage(BuildModbusPage(), "ModBusTCP");
    m_book->AddPage(BuildV4Page(), "IPv4");
    m_book->AddPage(BuildV6Page(), "IPv6");
    m_book->AddPage(BuildStatisticsPage(), _W_(IDS_STATISTICS));
    m_book->SetSelection(0);
    cs->Add(m_book, 1, wxEXPAND | wxALL, 5);
    content->SetSizer(cs);
    sizer->Add(content, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    // Shown while the adapter is silent: a picture of the adapter that stopped answering is
    // no picture of the adapter now.
    m_lost = new wxStaticText(this, wxID_ANY, wxString());
    m_lost->SetForegroundColour(*wxRED);
    // A hidden window takes no room in its sizer, which is why Layout follows each later Show or
    // Hide of this line.
    m_lost->Hide();
    sizer->Add(m_lost, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    m_save = new wxButton(this, wxID_ANY, _W_(IDS_SAVE));
    m_save->SetFont(BoldFont(m_save));
    m_save->SetForegroundColour(*wxWHITE);
    m_save->SetBackgroundColour(kDark);
    m_save->SetMinSize(wxSize(-1, 30));
    sizer->Add(m_save, 0, wxEXPAND | wxALL, 10);
    SetSizer(sizer);

    // Uses the buttons and boxes through their pointers, so it can only run after all four pages
    // and the Save button have been created.
    BindEvents(close);

    SelectMode(tcDHCP);
    m_port->Enable(m_Set.modbus);
    m_ipv6Manual->Enable(m_Set.ipv6);
    m_dnsManual->Enable(m_Set.ipv6);
    // UpdateIPv6Controls and UpdateDNSControls look at the boxes and not at m_Set, so the values
    // have to reach the boxes before those two calls.
    TransferDataToWindow();
    UpdateIPv6Controls();
    UpdateDNSControls();

    ApplySystemThemeToStandardControls(this);
    Layout();
    Centre(wxBOTH);
}
wxWindow* QuenbyFrame::BuildModbusPage()
{
    auto* modbus = new wxPanel(m_book);
    auto* ms = new wxBoxSizer(wxVERTICAL);
    m_modbusBox = BoldBox(modbus, IDS_ALLOW_MODBUS, &m_Set.modbus);
    ms->Add(m_modbusBox, 0, wxALL, 8);
    // The range is that of a 16-bit port number. 502, the usual Modbus TCP port, stands only until
    // the first transfer puts m_Set.port in its place.
    m_port = new wxSpinCtrl(modbus, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                            65535, 502);
    m_port->SetValidator(wxGenericValidator(&m_Set.port));
    ms->Add(Columns(modbus, {{{IDS_HOST, StringField(modbus, &m_Host)}}, {{IDS_MODBUS_PORT, m_port}}}), 0,
            wxEXPAND | wxALL, 4);
    modbus->SetSizer(ms);
    return modbus;
}

wxWindow* QuenbyFrame::BuildV4Page()
{
    auto* v4 = new wxPanel(m_book);
    auto* v4s = new wxBoxSizer(wxVERTICAL);
    v4s->Add(Heading(v4, IDS_TYP_CONNECTIONS), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);
    auto* toggles = new wxBoxSizer(wxHORIZONTAL);
    // The toolkit does not link the two toggles; SelectMode makes them act as a pair. They have no
    // validator either, so UpdateValues and ChangeNVRAM carry the mode by hand.
    m_dhcp = new wxToggleButton(v4, wxID_ANY, _W_(IDS_DHCP));
    m_static = new wxToggleButton(v4, wxID_ANY, _W_(IDS_STATIC));
    toggles->Add(m_dhcp, 1, wxALL, 4);
    toggles->Add(m_static, 1, wxALL, 4);
    v4s->Add(toggles, 0, wxEXPAND | wxLEFT | wxRIGHT, 80);
    v4s->Add(Heading(v4, IDS_IPV4_SETTINGS), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 10);
    // The array order is address, mask, gateway, DNS, while the layout below puts DNS (index 3)
    // under the address (index 0). Code that uses m_v4 depends on the array order, not on the
    // places on the page.
    m_v4 = {V4Field(v4, &m_Set.address), V4Field(v4, &m_Set.mask), V4Field(v4, &m_Set.gateway),
            V4Field(v4, &m_Set.dns)};
    v4s->Add(Columns(v4, {{{IDS_IP_ADDRESS, m_v4[0]}, {IDS_DNS, m_v4[3]}}, {{IDS_MASK, m_v4[1]}},
                          {{IDS_GATEWAY, m_v4[2]}}}),
             0, wxEXPAND | wxALL, 4);
    v4s->Add(Heading(v4, IDS_IPV4_STATE), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 10);
    m_refresh[0] = GreenButton(v4, IDS_REFRESH);
    // The indices into m_StateV4 follow the list that OnStatus assigns: 0 address, 1 mask, 2
    // gateway, 3 DHCP, 4 DNS. A change of order there has to be made here too.
    v4s->Add(Columns(v4, {{{IDS_MAC, StringField(v4, &m_Mac)},
                           {IDS_MASK, V4Field(v4, &m_StateV4[1], true)},
                           {IDS_IP_DNS, V4Field(v4, &m_StateV4[4], true)}},
                          {{IDS_TYP_CONNECTIONS, StringField(v4, &m_ModeText)},
                           {IDS_GATEWAY, V4Field(v4, &m_StateV4[2], true)}},
                          {{IDS_IP_ADDRESS, V4Field(v4, &m_StateV4[0], true)},
                           {IDS_IP_DHCP, V4Field(v4, &m_StateV4[3], true)},
                           {0, m_refresh[0]}}}),
             0, wxEXPAND | wxALL, 4);
    v4->SetSizer(v4s);
    return v4;
}

wxWindow* QuenbyFrame::BuildV6Page()
{
    auto* v6 = new wxPanel(m_book);
    auto* v6s = new wxBoxSizer(wxVERTICAL);
    m_ipv6Box = BoldBox(v6, IDS_ALLOW_IPV6, &m_Set.ipv6);
    m_ipv6Manual = BoldBox(v6, IDS_IPV6_MANUAL, &m_Set.ipv6Manual);
    v6s->Add(m_ipv6Box, 0, wxLEFT | wxTOP, 8);
    v6s->Add(m_ipv6Manual, 0, wxLEFT | wxTOP, 8);
    auto* prefix = Text(v6);
    // An IPv6 address has 128 bits, so a prefix length above 128 has no meaning although the
    // std::uint8_t behind it could hold up to 255.
    prefix->SetValidator(entry::RangeValidator<std::uint8_t>(&m_Set.prefix, 0, 128, _W_(IDS_PREFIX)));
    // UpdateIPv6Controls switches indices 0 to 2 and UpdateDNSControls indices 3 and 4, so a field
    // added or moved here changes what the two manual boxes unlock.
    m_v6 = {V6Field(v6, &m_Set.v6[0]), prefix, V6Field(v6, &m_Set.v6[1]), V6Field(v6, &m_Set.v6[2]),
            V6Field(v6, &m_Set.v6[3])};
    v6s->Add(Columns(v6, {{{IDS_IP_ADDRESS, m_v6[0]}}, {{IDS_PREFIX, m_v6[1]}}, {{IDS_GATEWAY, m_v6[2]}}}), 0,
             wxEXPAND | wxALL, 4);
    m_dnsManual = BoldBox(v6, IDS_DNS_MANUAL, &m_Set.dnsManual);
    v6s->Add(m_dnsManual, 0, wxLEFT | wxTOP, 8);
    v6s->Add(Columns(v6, {{{IDS_DNS1, m_v6[3]}}, {{IDS_DNS2, m_v6[4]}}}), 0, wxEXPAND | wxALL, 4);
    v6s->Add(Heading(v6, IDS_IPV6_STATE), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 10);
    m_refresh[1] = GreenButton(v6, IDS_REFRESH);
    v6s->Add(Columns(v6, {{{IDS_LOCAL_IP, V6Field(v6, &m_StateV6[0], true)},
                           {IDS_DNS1, V6Field(v6, &m_StateV6[3], true)}},
                          {{IDS_GLOBAL_IP, V6Field(v6, &m_StateV6[1], true)},
                           {IDS_DNS2, V6Field(v6, &m_StateV6[4], true)}},
                          {{IDS_GATEWAY, V6Field(v6, &m_StateV6[2], true)}, {0, m_refresh[1]}}}),
             0, wxEXPAND | wxALL, 4);
    v6->SetSizer(v6s);
    return v6;
}

wxWindow* QuenbyFrame::BuildStatisticsPage()
{
    auto* st = new wxPanel(m_book);
    auto* sts = new wxBoxSizer(wxVERTICAL);
    sts->Add(Columns(st, {{{IDS_RESTART_CODES, StringField(st, &m_RestartCodes)}}}), 0, wxEXPAND | wxALL, 4);
    sts->Add(Heading(st, IDS_EXCHANGE), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 10);
    // The upper limit is the largest std::uint32_t, so no value a counter can take falls out of
    // range.
    auto counter = [st](std::uint32_t* value) {
        wxTextCtrl* t = Text(st, true);
        t->SetValidator(entry::RangeValidator<std::uint32_t>(value, 0, 4294967295u, wxString(), false));
        return t;
    };
    sts->Add(Columns(st, {{{IDS_ACCEPTED, counter(&m_Accepted)}}, {{IDS_TRANSFERRED, counter(&m_Transferred)}}}), 0,
             wxEXPAND | wxALL, 4);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_clear = GreenButton(st, IDS_CLEAR);
    m_refresh[2] = GreenButton(st, IDS_REFRESH);
    buttons->Add(m_clear, 0, wxALL, 5);
    buttons->Add(m_refresh[2], 0, wxALL, 5);
    sts->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 8);
    st->SetSizer(sts);
    return st;
}

void QuenbyFrame::BindEvents(wxBitmapButton* close)
{
    Bind(MNG_PACK, &QuenbyFrame::OnReceivePacket, this);
    // The cloud ended the link, or the link gave the unit up: the confirmation's timeout and
    // the user's own disconnection deal with it; it is only recorded, with its cause.
    Bind(NO_LINK, [](wxCommandEvent& e) { App().Bad().Put(DBString(e.GetString().wc_str()), false); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    // The three timers share the frame as their owner, so the id alone tells their ticks apart. A
    // handler bound without an id would receive the ticks of all three.
    Bind(wxEVT_TIMER, &QuenbyFrame::OnLink, this, s_IdLink);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnConfirmTimeout(); }, s_IdConfirm);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { WatchSilence(std::chrono::steady_clock::now()); }, s_IdWatch);
    m_save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveBtnClicked(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); });
    m_dhcp->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { SelectMode(tcDHCP); });
    m_static->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { SelectMode(tcStatic); });
    // Changes only whether the port can be edited. m_Set.modbus follows later, when the save
    // transfers the values from the window.
    m_modbusBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { m_port->Enable(e.IsChecked()); });
    m_ipv6Box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAllowIPv6(); });
    m_ipv6Manual->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnIPv6Manual(); });
    m_dnsManual->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnDNSManual(); });
    // The IPv4 and IPv6 pages send the same ask, because one status answer fills the state fields
    // of both.
    m_refresh[0]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendStatus(); });
    m_refresh[1]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendStatus(); });
    m_refresh[2]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendStatistics(0); });
    m_clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendStatistics(1); });
}

// The application is told to forget the frame only if it still points to this one; Refused has
// already done so on its path. wxTheApp is tested first because App() dereferences the application
// object, which may be gone at exit.
QuenbyFrame::~QuenbyFrame()
{
    m_link.Stop();
    m_confirm.Stop();
    m_watchTimer.Stop();
    if (wxTheApp && App().Frame() == this)
        App().ForgetFrame();
}

// Only a static setup lets the user edit the four IPv4 fields. With DHCP they keep their contents
// but are greyed out.
void QuenbyFrame::SwitchTypeConnection(TypeConnection type)
{
    for (wxTextCtrl* t : m_v4)
        t->Enable(type == tcStatic);
}

// Sets both toggles each time, because a click on the one already pressed would release it and
// leave neither down. Clicking DHCP twice therefore keeps DHCP pressed. SetValue raises no toggle
// event, so this does not call itself again.
void QuenbyFrame::SelectMode(TypeConnection type)
{
    wxToggleButton* on = type == tcStatic ? m_static : m_dhcp;
    wxToggleButton* off = type == tcStatic ? m_dhcp : m_static;
    on->SetValue(true);
    on->SetForegroundColour(*wxWHITE);
    on->SetBackgroundColour(kGreen);
    off->SetValue(false);
    off->SetForegroundColour(kDark);
    off->SetBackgroundColour(kReleased);
    SwitchTypeConnection(type);
}

// Goes by the box, not by m_Set.ipv6Manual, so a caller that changes the flag must bring the box
// up to date first.
void QuenbyFrame::UpdateIPv6Controls()
{
    for (int i = 0; i < 3; ++i)
        m_v6[i]->Enable(m_ipv6Manual->GetValue());
}

void QuenbyFrame::UpdateDNSControls()
{
    m_v6[3]->Enable(m_dnsManual->GetValue());
    m_v6[4]->Enable(m_dnsManual->GetValue());
}

// The order matters: ReadSettings fills m_Set, the transfer copies it to the controls, and only
// then are the controls enabled or greyed from the new values. What the controls held before is
// replaced.
void QuenbyFrame::UpdateValues()
{
    const QuenbyApp& app = App();
    adapter::ReadSettings(app.m_Read, m_Set);
    m_RestartCodes = wxString::FromUTF8(m_Set.restartCodes);
    TransferDataToWindow();
    m_port->Enable(m_Set.modbus);
    SelectMode(m_Set.staticMode ? tcStatic : tcDHCP);
    m_ipv6Manual->Enable(m_Set.ipv6);
    m_dnsManual->Enable(m_Set.ipv6);
    UpdateIPv6Controls();
    UpdateDNSControls();
}

// The mode is taken from the toggle here, since the transfer from the window does not cover it.
// The other values must already be in m_Set.
void QuenbyFrame::ChangeNVRAM()
{
    m_Set.staticMode = m_static->GetValue();
    adapter::WriteSettings(App().m_Edit, m_Set);
}

void QuenbyFrame::OnAllowIPv6()
{
    m_Set.ipv6 = m_ipv6Box->GetValue();
    m_ipv6Manual->Enable(m_Set.ipv6);
    m_dnsManual->Enable(m_Set.ipv6);
    // Manual addresses and manual DNS make sense only with IPv6 allowed, so both go with it.
    // SetValue sends no checkbox event, hence the flags are cleared by hand. With both boxes
    // ticked, clearing IPv6 unticks and greys both and greys all five fields.
    if (!m_Set.ipv6) {
        m_ipv6Manual->SetValue(false);
        m_dnsManual->SetValue(false);
        m_Set.ipv6Manual = false;
        m_Set.dnsManual = false;
    }
    UpdateIPv6Controls();
    UpdateDNSControls();
}

void QuenbyFrame::OnIPv6Manual()
{
    m_Set.ipv6Manual = m_ipv6Manual->GetValue();
    // A tick without IPv6 allowed is taken back. The fields need no update then, as the box is
    // clear again, just as it was before the click.
    if (!m_ipv6Box->GetValue() && m_Set.ipv6Manual) {
        m_ipv6Manual->SetValue(false);
        m_Set.ipv6Manual = false;
        return;
    }
    UpdateIPv6Controls();
}

void QuenbyFrame::OnDNSManual()
{
    m_Set.dnsManual = m_dnsManual->GetValue();
    if (!m_ipv6Box->GetValue() && m_Set.dnsManual) {
        m_dnsManual->SetValue(false);
        m_Set.dnsManual = false;
        return;
    }
    UpdateDNSControls();
}

// The timer repeats every 20000 ms, that is three keep-alives a minute, until StopLink or Refused
// stops it or the frame is destroyed.
void QuenbyFrame::StartLink() { m_link.Start(s_LinkMs); }

void QuenbyFrame::StopLink() { m_link.Stop(); }

void QuenbyFrame::OnLink(wxTimerEvent&) { SendKeepAlive(); }

void QuenbyFrame::SendKeepAlive()
{
    // With the sender stopped, the tick passes without a packet but the timer goes on. The
    // keep-alive goes straight to the sender's socket call, while the asks go through the
    // application's Put.
    QuenbyApp& app = App();
    if (!app.Sender().IsRunning())
        return;
    CPackV7 keep = adapter::KeepAlive(app.Receiver().m_Ident, app.Sender().m_Ident, std::time(nullptr));
    app.Sender().SendSocket(keep);
}

void QuenbyFrame::SendAsk(CPackV7 pack) { App().Put(pack); }

void QuenbyFrame::SendStatus() { SendAsk(adapter::Status(App().Receiver().m_Ident, App().Sender().m_Ident)); }

// The Refresh button passes 0 and the Clear button 1. The answer to either comes back through
// OnStatistics.
void QuenbyFrame::SendStatistics(int operation)
{
    SendAsk(adapter::Statistics(App().Receiver().m_Ident, App().Sender().m_Ident, operation));
}

// ---- the save ------------------------------------------------------------------------------

void QuenbyFrame::OnSaveBtnClicked()
{
    // There is a single tracker, so a second save must not begin while the first still waits for
    // its confirmations.
    if (m_saveTracker.Active())
        return;
    // Validate comes first so that m_Set takes nothing from the window while a field is invalid.
    // If the user then answers No, m_Set holds the new values but the edit image is untouched.
    if (!Validate() || !TransferDataFromWindow())
        return;
    if (TavrMessageBox(_W_(IDS_SAVE_QUESTION), _W_(IDS_TITLE), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    ChangeNVRAM();
    StartSave();
}

void QuenbyFrame::StartSave()
{
    QuenbyApp& app = App();
    const CIdentV7 own = app.Receiver().m_Ident, unit = app.Sender().m_Ident;
    // The edit image is refilled from the read image by every block reply; the tracker
    // keeps what this save sends.
    const std::vector<int> blocks = m_saveTracker.Begin(app.m_Edit, app.m_Read);
    // What comes from the unit during the save tells, if the adapter does not confirm,
    // whether the unit or the adapter behind it fell silent.
    app.m_UnitHeard = false;
    // Each number is both the address sent to the adapter and the offset of the block in the edit
    // image. The unit-heard flag is cleared before the first write; clearing it afterwards could
    // erase the trace of a quick answer.
    for (int a : blocks)
        SendAsk(adapter::BlockWrite(own, unit, a, app.m_Edit.Image() + a));
    // With nothing left to confirm no reply would ever complete the save, so it is finished at
    // once, restart included.
    if (!m_saveTracker.Pending()) {
        FinishSave();
        return;
    }
    // The adapter restarts only once it has confirmed every block written.
    m_save->Disable();
    // One shot for the whole save: confirmed blocks do not extend it. At 15000 ms all blocks
    // together have 15 seconds.
    m_confirm.StartOnce(s_ConfirmMs);
}

void QuenbyFrame::FinishSave()
{
    // The timer and the tracker are ended before the message box opens, because the box runs its
    // own event loop, in which timer ticks and packets are still handled.
    m_confirm.Stop();
    m_saveTracker.End();
    m_save->Enable();
    QuenbyApp& app = App();
    SendAsk(adapter::Restart(app.Receiver().m_Ident, app.Sender().m_Ident));
    // The adapter has confirmed these values, so they become the read image that the next save
    // hands to the tracker beside the edit image.
    app.m_Read = app.m_Edit;
    TavrMessageBox(_W_(IDS_SAVED), _W_(IDS_TITLE), wxOK | wxICON_INFORMATION, this);
}

namespace {

// A serial port as the person picked it: its name in the serial folder.
std::string SerialName(const std::string& path)
{
    // Cuts the folder only where the path begins with it. If the folder were /dev/, then
    // /dev/ttyUSB0 would give ttyUSB0, and a path elsewhere would come back whole.
    const std::string dir = CPortV7::SerialDir();
    return path.compare(0, dir.size(), dir) == 0 ? path.substr(dir.size()) : path;
}

}  // namespace

void QuenbyFrame::OnConfirmTimeout()
{
    // A tick that was already queued when FinishSave stopped the timer finds no active save and is
    // dropped.
    if (!m_saveTracker.Active())
        return;
    App().Bad().Put(DBString(L"Save: blocks not confirmed: ") + std::to_wstring(m_saveTracker.Left()).c_str(),
                    false);
    // The number of blocks left was logged above, while the tracker still held the save. No
    // restart is sent on this path, and Save can be pressed again.
    m_saveTracker.End();
    m_save->Enable();
    QuenbyApp& app = App();
    wxString text = _W_(IDS_NOT_CONFIRMED);
    // The order of the tests decides the blame. A unit that was heard clears itself first; next
    // come sends the system refused, whose text replaces the general one; what remains is silence.
    // Kind 0, the serial port, fails the first two tests and ends at SilentPeer.
    int refusedPort = 0, error = 0;
    // Who fell silent, and what to check: the adapter on its CAN bus while the unit still
    // answered; else the unit at the address the datagrams went to (its own, or the cloud's
    // it is reached through), or whatever is on the serial port.
    if (app.m_Kind != 0 && app.m_UnitHeard)
        text += wxS(": ") + _W_(IDS_CODE_NO_RESPONSE);
    else if (in6_addr refusedTo{}; app.m_Kind != 0 && app.Receiver().LastSendRefused(refusedTo, refusedPort, error))
        text = toWxString(devsilence::SendsRefusedAlone(refusedTo, refusedPort, error));
    else
        text += wxS(": ") + SilentPeer();
    TavrMessageBox(text, _W_(IDS_TITLE), wxOK | wxICON_ERROR, this);
}

wxString QuenbyFrame::SilentPeer() const
{
    QuenbyApp& app = App();
    if (app.m_Kind == 0)
        return toWxString(devsilence::Port(SerialName(app.Port().GetPath())));
    const quenby::CSendNet& to = app.Sender();
    return toWxString(to.m_Cloud ? devsilence::Unit(to.m_Ident.GetNode(), to.m_AddrCloud, to.m_PortCloud)
                                 : devsilence::Unit(to.m_Ident.GetNode(), to.m_AddrLU, to.m_PortLU));
}

void QuenbyFrame::Heard()
{
    // The watch is told first, so the time is noted even when the line is hidden; the second
    // condition only decides whether there is anything to take off the screen.
    if (!m_watch.Heard(std::chrono::steady_clock::now()) || !m_lost->IsShown())
        return;
    m_lost->Hide();
    Layout();
}

bool QuenbyFrame::ShowsLost() const { return m_lost->IsShown(); }

wxString QuenbyFrame::LostText() const { return m_lost->GetLabel(); }

void QuenbyFrame::WatchSilence(std::chrono::steady_clock::time_point now)
{
    // Each tick yields one step. A probe only asks. The lost step asks as well, so that an adapter
    // which comes back has something to answer; that answer reaches Heard through Dispatch and
    // hides the line.
    switch (m_watch.Tick(now)) {
    case CUnitWatch::stepProbe:
        // The adapter answers an ask of its state, whatever else it has to say.
        SendStatus();
        break;
    case CUnitWatch::stepLost:
        SendStatus();
        m_lost->SetLabel(_W_(IDS_NO_RESPONSE) + wxS(": ") + SilentPeer());
        m_lost->Show();
        Layout();
        App().Bad().Put(toDBString(m_lost->GetLabel()), false);
        break;
    case CUnitWatch::stepNone:
        break;
    }
}

// ---- the dispatcher ------------------------------------------------------------------------

void QuenbyFrame::OnReceivePacket(wxCommandEvent&)
{
    // The event carries no packet, it only says that the queue has some. One call may take
    // several, and a later event may then find the queue empty. A false from Dispatch ends the
    // loop at once, because the frame is on its way out.
    CPackV7 pack;
    while (App().m_Inp.Read(pack))
        if (!Dispatch(pack))
            return;
}

bool QuenbyFrame::Dispatch(const CPackV7& pack)
{
    QuenbyApp& app = App();
    // Any packet counts as a sign of life, whatever its class and even if it is ignored further
    // down.
    Heard();
    if (pack.Class() == CPackV7::classLink) {
        if (pack.Type() == 0) {
            app.m_LinkConfirmed = true;
        } else if (pack.Type() == CPackV7::typLink5 && pack.PayloadLen() >= 1) {
            const int reason = pack.Payload()[0];
            // A long busy notice names the program and the unit it concerns: this program and
            // the unit it talks to (the command line's unit, or the one chosen in the dialog).
            if (reason == 1 && BusyNoticeApplies(pack, app.Receiver().m_Ident, app.Sender().m_Ident.GetNode())) {
                Refused(IDS_BUSY);
                return false;
            }
            if (reason == 7) {
                Refused(IDS_INVALID_LU);
                return false;
            }
        }
        return true;
    }
    // Anything but a command packet with direction 0 is ignored; true still lets the rest of the
    // queue be handled.
    if (pack.Class() != CPackV7::classData || pack.Type() != CPackV7::typAskCmd || pack.Dir() != 0)
        return true;
    switch (pack.Ask()) {
    case 0:
        app.SetEventWaitWho();
        break;
    case 1:
        OnBlock(pack);
        break;
    case 4:
        OnStatus(pack);
        break;
    case 7:
        OnStatistics(pack);
        break;
    default:
        break;
    }
    return true;
}

void QuenbyFrame::Refused(unsigned short text)
{
    QuenbyApp& app = App();
    m_refusal.Run(
        [&] {
            // The message box keeps handling events, so the keep-alive timer and both link ends
            // are stopped before it opens.
            m_link.Stop();
            app.Sender().Stop();
            app.Receiver().Stop();
            TavrMessageBox(_W_(text), QuenbyApp::App, wxOK | wxICON_ERROR);
        },
        [&] {
            // Destroy deletes a frame later, not at once. Forgetting it first keeps the
            // application from handing out a window that is about to go.
            app.ForgetFrame();
            Destroy();
            // Without its main window the connection dialog has nothing left to connect.
            if (ConnectionDialog* dialog = app.Dialog())
                dialog->CloseAll();
        });
}

void QuenbyFrame::OnBlock(const CPackV7& pack)
{
    QuenbyApp& app = App();
    if (ConnectionDialog* dialog = app.Dialog())
        dialog->NotifyConnectionActivity();
    int offset = 0;
    std::vector<std::uint8_t> data;
    if (!adapter::ReadBlock(pack, offset, data))
        return;
    // The first reading collects its blocks here until the image is complete. After that every
    // block reply takes the branch below again and refreshes the edit image and the controls.
    app.m_Read.Set(offset, data.data(), static_cast<int>(data.size()));
    // The result is only kept here and used at the end, once both images are up to date, since
    // FinishSave copies one to the other and opens a message box.
    const bool confirmed = m_saveTracker.Confirm(offset, data);
    if (app.m_Read.IsAllRead()) {
        app.m_Edit = app.m_Read;
        if (ConnectionDialog* dialog = app.Dialog())
            dialog->Finished();
        // Centred before it is shown, where it then claims its place.
        Centre(wxBOTH);
        Show();
        UpdateValues();
        // From here on the frame shows the adapter: a silence is news.
        if (!m_watchTimer.IsRunning()) {
            m_watch.Heard(std::chrono::steady_clock::now());
            // One tick a second, so a silence is noticed about a second late at most. The timer is
            // started only once, however many blocks follow.
            m_watchTimer.Start(1000);
        }
    }
    // Both conditions are needed: outside a save nothing is pending either, and without the first
    // one an ordinary block reply could send the adapter a restart.
    if (confirmed && !m_saveTracker.Pending())
        FinishSave();
}

void QuenbyFrame::OnStatus(const CPackV7& pack)
{
    if (ConnectionDialog* dialog = App().Dialog())
        dialog->NotifyConnectionActivity();
    adapter::StatusRecord s;
    if (!adapter::ReadStatus(pack, s))
        return;
    m_Mac = wxString::FromUTF8(s.mac);
    m_Host = wxString::FromUTF8(s.host);
    m_StateV4 = {s.address, s.mask, s.gateway, s.dhcp, s.dns};
    // Another mode value leaves the mode text and the toggles as they were.
    if (s.mode == 0) {
        m_ModeText = _W_(IDS_DHCP);
        QueueToggle(m_dhcp);
    } else if (s.mode == 1) {
        m_ModeText = _W_(IDS_STATIC);
        QueueToggle(m_static);
    }
    m_Set.ipv6 = s.ipv6;
    m_Set.ipv6Manual = s.ipv6Manual;
    m_Set.dnsManual = s.dnsManual;
    // An address not marked valid is skipped, so its field goes on showing the value it had.
    for (int i = 0; i < 5; ++i)
        if (s.v6Valid[i])
            m_StateV6[i] = s.v6[i];
    TransferDataToWindow();
    m_ipv6Manual->Enable(m_Set.ipv6);
    m_dnsManual->Enable(m_Set.ipv6);
    UpdateIPv6Controls();
    UpdateDNSControls();
}

// Takes the same path as a click, but only after the current handler has returned: mode 1 queues
// an event for m_static, whose handler calls SelectMode(tcStatic) and unlocks the IPv4 fields.
// QueueEvent takes ownership of the event, so it must be on the heap and is not deleted here.
void QuenbyFrame::QueueToggle(wxToggleButton* button)
{
    auto* event = new wxCommandEvent(wxEVT_TOGGLEBUTTON, button->GetId());
    event->SetEventObject(button);
    event->SetInt(1);
    button->GetEventHandler()->QueueEvent(event);
}

void QuenbyFrame::OnStatistics(const CPackV7& pack)
{
    if (ConnectionDialog* dialog = App().Dialog())
        dialog->NotifyConnectionActivity();
    adapter::ReadStatistics(pack, m_Accepted, m_Transferred);
    TransferDataToWindow();
}
