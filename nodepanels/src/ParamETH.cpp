#include "ParamETH.h"

#include "AlterIP.h"
#include "NodeExchange.h"
#include "SleepAndMsg.h"

#include "bus/Pult.h"
#include "bus/Slot.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

enum : unsigned short
{
    IDS_TITLE = 25006,
    IDS_UM = 25007,
    IDS_SLOT = 25008,
    IDS_IP = 25009,
    IDS_MASK = 25010,
    IDS_GATEWAY = 25011,
    IDS_MAC = 25012,
    IDS_DATA_PORT = 25013,
    IDS_VOICE_PORT = 25014,
    IDS_OWN = 25015,
    IDS_LINK = 25016,
    IDS_CONNECTION = 25017,
    IDS_STATUS = 25018,
    IDS_EXCHANGE = 25019,
    IDS_RESTART_WAIT = 25027,
    IDS_NEIGHBOURS = 25028,
    IDS_REPEATS = 25029,
    IDS_ACK_WAIT = 25030,
    IDS_NO_ROUTING = 25031,
    IDS_INPUT = 25032,
    IDS_OUTPUT = 25033,
    IDS_PASSWORD = 25034,
    IDS_SAVE = 25035,
    IDS_READ = 25036,
    IDS_STANDARD = 25037,
    IDS_KEY = 25038,
    IDS_WRITE_RESTART = 25039,
    IDS_STATE = 25040,
    IDS_REFRESH = 25041,
    IDS_DHCP_ADDRESS = 25042,
    IDS_DNS_ADDRESS = 25043,
    IDS_DATA_SENT = 25044,
    IDS_DATA_RECEIVED = 25045,
    IDS_CLEAR = 25046,
    IDS_VOICE_SENT = 25047,
    IDS_VOICE_RECEIVED = 25048,
    IDS_CABLE_OFF = 25049,
    IDS_CABLE_ON = 25050,
    IDS_TEXT_TOO_LONG = 25122,
    IDS_PAGE_LINKS = 25127,
    IDS_PAGE_SETTINGS = 25128,
};

// Wide enough for 255.255.255.255.
constexpr int AddrWidth = 136;

// The image view's title suffix reads the same in both languages.
const char* const CopySuffix = " - Содержимое файла: ";

constexpr int ReadPriority = 32;
constexpr int StatusPriority = 8;

// A row of the records as the dialog shows it: its own record, or the link's number; the
// row's alternative addresses go under the same name.
wxString RowName(int n)
{
    return n == 0 ? _W_(IDS_OWN) : _W_(IDS_LINK) + wxString::Format("%d", n);
}

// The settings' words by the fields that show them.
wxString WordName(int word)
{
    switch (word)
    {
    case 11:
        return _W_(IDS_INPUT);
    case 12:
        return _W_(IDS_OUTPUT);
    case 19:
        return _W_(IDS_RESTART_WAIT);
    case 20:
        return _W_(IDS_ACK_WAIT);
    case 21:
        return _W_(IDS_REPEATS);
    case 22:
        return "AutoDog";
    case 23:
        return _W_(IDS_NO_ROUTING) + ", " + _W_(IDS_NEIGHBOURS);
    default:
        return wxString();
    }
}

wxStaticText* Heading(wxWindow* parent, const wxString& text)
{
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
}

wxTextCtrl* Field(wxWindow* parent, int width, int height = 24, long style = 0)
{
    return new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, height), style);
}

}  // namespace

CParamETH::CParamETH(wxWindow* parent, CSlot* slot, const std::string& fileName, CNodeHost& host)
    : CNodeDialog(parent, slot, _W_(IDS_TITLE), host), m_FileName(fileName), m_TitleBase(_W_(IDS_TITLE))
{
    m_Rows[0] = CEthRules::Row();
    for (int n = 1; n <= Links; ++n)
        m_Rows[static_cast<std::size_t>(n)] = CEthRules::Row();
    std::array<CLinkVUV*, Links + 1> links{};
    int typDev = -1;
    {
        const auto lock = LockSlot();
        CLinkVUVTab& tab = slot->m_TabLinkVUV;
        for (int n = 0; n <= Links; ++n)
        {
            links[static_cast<std::size_t>(n)] = tab.GetItem(n);
            links[static_cast<std::size_t>(n)]->m_Received = false;
        }
        typDev = slot->m_TypDev;
    }
    // The title names the node from the start when its device is known ("Links parameters
    // of" alone says nothing); the node's own status answer names it again.
    if (typDev >= 0)
        SetTitle(m_TitleBase + " " + toWxString(CSlot::nameTypDev(typDev)));

    // Two pages, so that the dialog fits a small screen: the records of the node and its links;
    // the settings with the address mode, the status and the statistics. The buttons that act
    // on the whole reading stand below both.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = m_Book = new wxNotebook(this, wxID_ANY);
    auto* linksPage = new wxPanel(book);
    auto* setPage = new wxPanel(book);
    linksPage->SetExtraStyle(linksPage->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    setPage->SetExtraStyle(setPage->GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    BuildLinksPage(linksPage, links);

    // The settings: five numbers, routing, sound levels and the network key, and the address
    // mode below them; beside them the status and the statistics.
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    wxSizer* left = BuildSettings(setPage);
    left->Add(BuildAddressMode(setPage), 0, wxEXPAND);
    columns->Add(left, 0, wxALL, 4);
    columns->Add(BuildStatusAndExchange(setPage), 0, wxALL, 4);
    setPage->SetSizer(columns);

    book->AddPage(linksPage, _W_(IDS_PAGE_LINKS), true);
    book->AddPage(setPage, _W_(IDS_PAGE_SETTINGS), false);
    top->Add(book, 1, wxEXPAND | wxALL, 4);
    top->Add(BuildButtons(), 0, wxALL, 4);
    SetSizerAndFit(top);

    m_Save->Bind(wxEVT_BUTTON, &CParamETH::OnEthSave, this);
    m_Read->Bind(wxEVT_BUTTON, &CParamETH::OnEthAsk, this);
    m_Standard->Bind(wxEVT_BUTTON, &CParamETH::OnDefVal, this);
    m_Key->Bind(wxEVT_TEXT, &CParamETH::OnEnChangeKeyNet, this);
    m_Dhcp->Bind(wxEVT_RADIOBUTTON, &CParamETH::OnBnClickedDhcp, this);
    m_Static->Bind(wxEVT_RADIOBUTTON, &CParamETH::OnBnClickedStaticIp, this);
    m_Pppoe->Bind(wxEVT_RADIOBUTTON, &CParamETH::OnBnClickedPppoe, this);
    m_StatusRefresh->Bind(wxEVT_BUTTON, &CParamETH::OnBnClickedOwnRefresh, this);
    m_StatRefresh->Bind(wxEVT_BUTTON, &CParamETH::OnBnClickedRefreshStatIo, this);
    m_StatClear->Bind(wxEVT_BUTTON, &CParamETH::OnBnClickedClearStatIo, this);
    // A live node is read as the dialog opens, as the bus controller's dialog is: the rows show
    // the node's records, not the empty ones the dialog starts with. The reading waits between
    // its groups, so it begins once the dialog is up.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        if (m_FileName.empty())
            CallAfter([this] { AskList(); });
    });

    // Until the answers come, only the rows' own fields follow their check boxes.
    m_Ctrl[0].um->Disable();
    m_Ctrl[0].slot->Disable();
    for (int n = 1; n <= Links; ++n)
    {
        const RowCtrls& c = m_Ctrl[static_cast<std::size_t>(n)];
        c.mask->Disable();
        c.gateway->Disable();
        c.mac->Disable();
        EnablDisabl(n - 1);
    }
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_Key, m_Dhcp, m_Static, m_Pppoe, m_LoginText, m_PasswordText,
                                                        m_StatusRefresh, m_StatRefresh, m_StatClear})
        w->Disable();
    for (wxTextCtrl* f : m_SetFields)
        f->Disable();
    TransferDataToWindow();
    if (!m_FileName.empty())
    {
        AskList();
        m_Save->Disable();
        m_Read->Disable();
        SetTitle(m_TitleBase + wxString::FromUTF8(CopySuffix) + wxString::FromUTF8(m_FileName));
    }
}

void CParamETH::BuildLinksPage(wxWindow* lp, const std::array<CLinkVUV*, Links + 1>& links)
{
    auto* grid = new wxFlexGridSizer(10, 2, 2);
    grid->Add(Heading(lp, wxEmptyString));
    for (unsigned short id : {IDS_UM, IDS_SLOT, IDS_IP})
        grid->Add(Heading(lp, _W_(id)), 0, wxALIGN_CENTRE_HORIZONTAL);
    grid->Add(Heading(lp, wxEmptyString));
    for (unsigned short id : {IDS_MASK, IDS_GATEWAY, IDS_MAC, IDS_DATA_PORT, IDS_VOICE_PORT})
        grid->Add(Heading(lp, _W_(id)), 0, wxALIGN_CENTRE_HORIZONTAL);
    for (int n = 0; n <= Links; ++n)
    {
        CEthRules::Row& row = m_Rows[static_cast<std::size_t>(n)];
        RowCtrls& c = m_Ctrl[static_cast<std::size_t>(n)];
        if (n == 0)
            grid->Add(new wxStaticText(lp, wxID_ANY, _W_(IDS_OWN)), 0, wxALIGN_CENTER_VERTICAL);
        else
        {
            c.on = new wxCheckBox(lp, wxID_ANY, _W_(IDS_LINK) + wxString::Format("%2d", n));
            c.on->SetValidator(wxGenericValidator(&row.On));
            c.on->Bind(wxEVT_CHECKBOX, [this, n](wxCommandEvent&) {
                m_Rows[static_cast<std::size_t>(n)].On = m_Ctrl[static_cast<std::size_t>(n)].on->GetValue();
                EnablDisabl(n - 1);
            });
            grid->Add(c.on, 0, wxALIGN_CENTER_VERTICAL);
        }
        c.um = Field(lp, 48);
        c.um->SetMaxLength(3);
        c.um->SetValidator(IntValidator(&row.UM, _W_(IDS_UM), 0, 254));
        c.slot = Field(lp, 48);
        c.slot->SetMaxLength(2);
        c.slot->SetValidator(IntValidator(&row.Slot, _W_(IDS_SLOT), 0, 14));
        c.ip = Field(lp, AddrWidth);
        c.ip->SetValue("0.0.0.0");
        c.ip->SetValidator(IPv4Validator(&row.IP, _W_(IDS_IP)));
        c.alt = new CToAlterIP(lp, links[static_cast<std::size_t>(n)]);
        c.alt->Bind(wxEVT_LEFT_DOWN, [this, n](wxMouseEvent&) { AlterIp(n); });
        c.mask = Field(lp, AddrWidth);
        c.mask->SetValidator(IPv4Validator(&row.Mask, _W_(IDS_MASK)));
        c.gateway = Field(lp, AddrWidth);
        c.gateway->SetValidator(IPv4Validator(&row.Gateway, _W_(IDS_GATEWAY)));
        c.mac = Field(lp, 128);
        c.mac->SetMaxLength(12);
        c.mac->SetValidator(StringValidator(&row.MAC, _W_(IDS_MAC), 0));
        c.dataPort = Field(lp, 64);
        c.dataPort->SetMaxLength(5);
        c.dataPort->SetValidator(IntValidator(&row.DataPort, _W_(IDS_DATA_PORT), 5001, 64000));
        c.voicePort = Field(lp, 64);
        c.voicePort->SetMaxLength(5);
        c.voicePort->SetValidator(IntValidator(&row.VoicePort, _W_(IDS_VOICE_PORT), 5001, 64000));
        for (wxWindow* w : std::initializer_list<wxWindow*>{c.um, c.slot, c.ip, c.alt, c.mask, c.gateway, c.mac,
                                                            c.dataPort, c.voicePort})
            grid->Add(w, 0, wxALIGN_CENTER_VERTICAL);
    }
    auto* linksSizer = new wxBoxSizer(wxVERTICAL);
    linksSizer->Add(grid, 0, wxALL, 4);
    lp->SetSizer(linksSizer);
}

wxSizer* CParamETH::BuildSettings(wxWindow* sp)
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* numbers = new wxFlexGridSizer(2, 2, 4);
    const struct
    {
        wxString label;
        int* target;
        int min, max;
    } fields[] = {
        {"AutoDog", &m_Set.AutoDog, 1, 255},
        {_W_(IDS_RESTART_WAIT), &m_Set.RestartWait, 0, 127},
        {_W_(IDS_NEIGHBOURS), &m_Set.NeighbourInterval, 20, 180},
        {_W_(IDS_REPEATS), &m_Set.Repeats, 1, 20},
        {_W_(IDS_ACK_WAIT), &m_Set.AckWait, 1, 20},
    };
    for (std::size_t i = 0; i < m_SetFields.size(); ++i)
    {
        numbers->Add(new wxStaticText(sp, wxID_ANY, fields[i].label), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        m_SetFields[i] = Field(sp, 48, 28);
        m_SetFields[i]->SetValidator(IntValidator(fields[i].target, fields[i].label, fields[i].min, fields[i].max));
        numbers->Add(m_SetFields[i]);
    }
    left->Add(numbers, 0, wxBOTTOM, 8);
    m_NoRouting = new wxCheckBox(sp, wxID_ANY, _W_(IDS_NO_ROUTING));
    m_NoRouting->SetValidator(wxGenericValidator(&m_Set.NoRouting));
    left->Add(m_NoRouting, 0, wxBOTTOM, 4);
    auto* levels = new wxFlexGridSizer(3, 4, 4);
    auto level = [&](unsigned short id, int* target, wxTextCtrl*& text, wxSlider*& slider) {
        levels->Add(new wxStaticText(sp, wxID_ANY, _W_(id)), 0, wxALIGN_CENTER_VERTICAL);
        // The number comes before the slider: taking the values leaves the slider's position.
        text = Field(sp, 40, 28, wxTE_READONLY);
        text->SetValidator(IntValidator(target, _W_(id), -1, -1));
        slider = new wxSlider(sp, wxID_ANY, 1, 1, 16, wxDefaultPosition, wxSize(160, -1));
        slider->SetValidator(wxGenericValidator(target));
        slider->Bind(wxEVT_SCROLL_THUMBTRACK, &CParamETH::OnSliderScroll, this);
        levels->Add(text, 0, wxALIGN_CENTER_VERTICAL);
        levels->Add(slider, 0, wxALIGN_CENTER_VERTICAL);
    };
    level(IDS_INPUT, &m_Set.InputLevel, m_InputText, m_InputSlider);
    level(IDS_OUTPUT, &m_Set.OutputLevel, m_OutputText, m_OutputSlider);
    left->Add(levels, 0, wxBOTTOM, 4);
    auto* key = new wxBoxSizer(wxHORIZONTAL);
    key->Add(new wxStaticText(sp, wxID_ANY, _W_(IDS_KEY)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_Key = Field(sp, 160);
    m_Key->SetValidator(StringValidator(&m_KeyText, _W_(IDS_KEY), 0));
    key->Add(m_Key);
    left->Add(key, 0, wxBOTTOM, 8);
    return left;
}

wxSizer* CParamETH::BuildAddressMode(wxWindow* sp)
{
    auto* mode = new wxStaticBoxSizer(wxVERTICAL, sp, _W_(IDS_CONNECTION));
    wxWindow* mb = mode->GetStaticBox();
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_Dhcp = new wxRadioButton(mb, wxID_ANY, "DHCP", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_Static = new wxRadioButton(mb, wxID_ANY, "static");
    m_Pppoe = new wxRadioButton(mb, wxID_ANY, "PPPoE");
    for (wxRadioButton* r : {m_Dhcp, m_Static, m_Pppoe})
        radios->Add(r, 0, wxRIGHT, 8);
    mode->Add(radios, 0, wxALL, 4);
    auto* texts = new wxFlexGridSizer(2, 2, 4);
    texts->Add(new wxStaticText(mb, wxID_ANY, "Login"), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    m_LoginText = Field(mb, 128);
    m_LoginText->SetMaxLength(CEthRules::TextMax);
    m_LoginText->SetValidator(StringValidator(&m_Login, "Login", 0));
    texts->Add(m_LoginText);
    texts->Add(new wxStaticText(mb, wxID_ANY, _W_(IDS_PASSWORD)), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    m_PasswordText = Field(mb, 128, 24, wxTE_PASSWORD);
    m_PasswordText->SetMaxLength(CEthRules::TextMax);
    m_PasswordText->SetValidator(StringValidator(&m_Password, _W_(IDS_PASSWORD), 0));
    texts->Add(m_PasswordText);
    mode->Add(texts, 0, wxALL, 4);
    return mode;
}

wxSizer* CParamETH::BuildStatusAndExchange(wxWindow* sp)
{
    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* status = new wxStaticBoxSizer(wxVERTICAL, sp, _W_(IDS_STATUS));
    wxWindow* sb = status->GetStaticBox();
    auto* sg = new wxFlexGridSizer(3, 2, 4);
    const unsigned short statusLabels[] = {0,           IDS_MAC,     IDS_CONNECTION, IDS_STATE,
                                           IDS_DATA_PORT, IDS_VOICE_PORT, IDS_IP,   IDS_MASK,
                                           IDS_GATEWAY, IDS_DHCP_ADDRESS, IDS_DNS_ADDRESS};
    for (std::size_t i = 0; i < m_StatusFields.size(); ++i)
    {
        sg->Add(new wxStaticText(sb, wxID_ANY, statusLabels[i] != 0 ? _W_(statusLabels[i]) : wxString()), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        m_StatusFields[i] = Field(sb, 180, 24, wxTE_READONLY);
        sg->Add(m_StatusFields[i]);
        if (i == 4)
        {
            m_StatusRefresh = new wxButton(sb, wxID_ANY, _W_(IDS_REFRESH));
            sg->Add(m_StatusRefresh);
        }
        else
            sg->AddSpacer(0);
    }
    status->Add(sg, 0, wxALL, 4);
    side->Add(status, 0, wxBOTTOM | wxEXPAND, 8);

    auto* stat = new wxStaticBoxSizer(wxVERTICAL, sp, _W_(IDS_EXCHANGE));
    wxWindow* tb = stat->GetStaticBox();
    auto* tg = new wxFlexGridSizer(3, 2, 4);
    const unsigned short statLabels[] = {IDS_DATA_SENT, IDS_DATA_RECEIVED, IDS_VOICE_SENT, IDS_VOICE_RECEIVED};
    for (std::size_t i = 0; i < m_StatFields.size(); ++i)
    {
        tg->Add(new wxStaticText(tb, wxID_ANY, _W_(statLabels[i])), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        m_StatFields[i] = Field(tb, 120, 24, wxTE_READONLY);
        m_StatFields[i]->ChangeValue("0");
        tg->Add(m_StatFields[i]);
        if (i == 0)
        {
            m_StatRefresh = new wxButton(tb, wxID_ANY, _W_(IDS_REFRESH));
            tg->Add(m_StatRefresh);
        }
        else if (i == 1)
        {
            m_StatClear = new wxButton(tb, wxID_ANY, _W_(IDS_CLEAR));
            tg->Add(m_StatClear);
        }
        else
            tg->AddSpacer(0);
    }
    stat->Add(tg, 0, wxALL, 4);
    side->Add(stat, 0, wxEXPAND);
    return side;
}

wxSizer* CParamETH::BuildButtons()
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_Save = new wxButton(this, wxID_ANY, _W_(IDS_SAVE));
    m_Read = new wxButton(this, wxID_ANY, _W_(IDS_READ));
    m_Standard = new wxButton(this, wxID_ANY, _W_(IDS_STANDARD));
    buttons->Add(m_Save, 0, wxRIGHT, 4);
    buttons->Add(m_Read, 0, wxRIGHT, 4);
    buttons->Add(m_Standard);
    return buttons;
}

CMes CParamETH::Job(int address, int count, const unsigned char* data) const
{
    const auto lock = LockSlot();
    const CPult* p = m_pSlot->Pult();
    return CMes(m_pSlot->m_pUM->m_Number, m_pSlot->m_Number, p != nullptr ? p->m_UM : 0, p != nullptr ? p->m_Slot : 0,
                data != nullptr ? CMes::jobWrite : CMes::jobRead, address, count, data);
}

void CParamETH::AddRead(int address, int count)
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(ReadPriority, Job(address, count, nullptr));
}

void CParamETH::AskList()
{
    if (m_Asking)
        return;
    m_Asking = true;
    if (m_FileName.empty())
        m_Read->Disable();
    // The reads of the list, in the order they are asked: the sound, the timing, the records
    // (own first, then the links), the alternative addresses, the mode, login and password.
    std::vector<std::pair<int, int>> reads = {{CEthRules::AddrSound, 4}, {CEthRules::AddrTiming, 10}};
    const std::size_t firstRecord = reads.size();
    for (int i = 0; i <= Links; ++i)
        reads.emplace_back(CEthRules::RecordAddress(i), CLinkVUV::RecordLen);
    const std::size_t lastRecord = reads.size() - 1;
    reads.emplace_back(CEthRules::AddrAlt0, CLinkVUV::AltLen);
    for (int a = CEthRules::AddrAltLinks; a <= CEthRules::AddrAltLast; a += 32)
        reads.emplace_back(a, 32);
    reads.emplace_back(CEthRules::AddrMode, 1);
    reads.emplace_back(CEthRules::AddrLogin, 32);
    reads.emplace_back(CEthRules::AddrPassword, 32);
    // Every answer is awaited from the start: the first groups are answered while the later
    // ones are still to be asked, and Save must not be offered between them.
    for (const auto& r : reads)
        m_Unread.insert(r.first);
    {
        const auto lock = LockSlot();
        // The slot asks for the key itself.
        if (m_pSlot->Pult() != nullptr)
            m_Unread.insert(CEthRules::AddrKey);
    }
    EnableByReading();
    {
        const auto lock = LockSlot();
        m_pSlot->AddMes(ReadPriority, CMes::mesConfig, static_cast<unsigned char>(0));
        m_pSlot->LoadKeyNet();
    }
    for (std::size_t k = 0; k < reads.size(); ++k)
    {
        AddRead(reads[k].first, reads[k].second);
        // After every fourth link's record the group goes out; the node answers each group
        // before the next is asked.
        if (k >= firstRecord + 4 && k <= lastRecord && (k - firstRecord) % 4 == 0)
        {
            {
                const auto lock = LockSlot();
                m_pSlot->Put();
            }
            if (m_FileName.empty())
                SleepAndMsg(1000);
        }
    }
    {
        const auto lock = LockSlot();
        m_pSlot->AddMes(StatusPriority, CMes::serv5, nullptr, 0);
        m_pSlot->Put();
    }
    if (m_FileName.empty())
        m_Read->Enable();
    m_Asking = false;
    // The node restarted meanwhile and forgot what it was asked: everything again.
    if (m_AskAgain)
    {
        m_AskAgain = false;
        AskList();
    }
}

void CParamETH::OnEthAsk(wxCommandEvent&)
{
    AskList();
}

void CParamETH::EnablDisabl(int i)
{
    if (i < 0 || i >= Links)
        return;
    const RowCtrls& c = m_Ctrl[static_cast<std::size_t>(i + 1)];
    const bool on = m_Rows[static_cast<std::size_t>(i + 1)].On;
    for (wxWindow* w : std::initializer_list<wxWindow*>{c.um, c.slot, c.ip, c.alt, c.dataPort, c.voicePort})
    {
        w->Enable(on);
        w->Refresh();
    }
}

void CParamETH::AlterIp(int n)
{
    if (n < 0 || n > Links)
        return;
    if (!m_Ctrl[static_cast<std::size_t>(n)].alt->IsEnabled())
        return;
    CLinkVUV* link = nullptr;
    {
        const auto lock = LockSlot();
        link = m_pSlot->m_TabLinkVUV.GetItem(n);
    }
    CAlterIP dialog(link, this);
    dialog.ShowModal();
    ReDrawAlter();
}

void CParamETH::ReDrawAlter()
{
    for (const RowCtrls& c : m_Ctrl)
        c.alt->Refresh();
}

bool CParamETH::TransferDataToWindow()
{
    EnableByReading();
    return wxDialog::TransferDataToWindow();
}

void CParamETH::EnableByReading()
{
    // Everything asked must have come: a value that is still on its way would be written back
    // as the empty one the dialog started with, or replace what is being saved. A reading
    // asked again (Read) holds Save back until it is whole once more.
    bool allRead = m_Unread.empty();
    std::array<bool, Links + 1> received{};
    {
        const auto lock = LockSlot();
        CLinkVUVTab& tab = m_pSlot->m_TabLinkVUV;
        for (int n = 0; n <= Links; ++n)
            received[static_cast<std::size_t>(n)] = tab.GetItem(n)->m_Received;
    }
    for (int n = 0; n <= Links; ++n)
    {
        const bool read = received[static_cast<std::size_t>(n)];
        allRead = allRead && read;
        if (n > 0)
        {
            m_Ctrl[static_cast<std::size_t>(n)].on->Enable(read);
            EnablDisabl(n - 1);
        }
    }
    if (m_FileName.empty())
        m_Save->Enable(allRead);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_Standard, m_Key, m_StatRefresh, m_StatClear, m_InputSlider,
                                                        m_OutputSlider})
        w->Enable(allRead);
    for (wxTextCtrl* f : m_SetFields)
        f->Enable(allRead);
    if (allRead && !m_StatAsked)
    {
        m_StatAsked = true;
        AskStat(1);
    }
}

void CParamETH::Handle(const CMes& m)
{
    if (m.HasNVRAMData())
    {
        // The confirmations of a save's writes (no bytes) are the write check's alone.
        int address = 0, count = 0;
        unsigned char data[100];
        if (m.GetNVRAM(address, count, data, sizeof data) != 0)
            return;
        TakeJob(address, data, count);
    }
    else if (IsRestartAlert(m))
    {
        {
            const auto lock = LockSlot();
            for (auto& l : m_pSlot->m_TabLinkVUV)
                l->ResetRecord();
        }
        for (int n = 1; n <= Links; ++n)
        {
            m_Rows[static_cast<std::size_t>(n)] = CEthRules::EmptyLink();
            EnablDisabl(n - 1);
        }
        TransferDataToWindow();
        if (m_Asking)
            m_AskAgain = true;
        else
            AskList();
    }
    else if (m.m_Typ == CMes::mesServiceReply)
    {
        std::array<unsigned char, 33> s{};
        CEthRules::Stat stat;
        if (CEthRules::StatusOf(m, s))
            TakeStatus(s);
        else if (CEthRules::StatOf(m, stat))
        {
            if (!m_TitleSet)
            {
                m_TitleSet = true;
                SetTitle(m_TitleBase + " " + toWxString(CSlot::nameTypDev(stat.typDev)));
            }
            auto& c = m_Stat[static_cast<std::size_t>(stat.link - 1)];
            for (std::size_t i = 0; i < 4; ++i)
                c[i] = stat.counters[i];
            ShowStat();
        }
    }
}

void CParamETH::TakeJob(int a, const unsigned char* d, int n)
{
    TakeValue(a, d, n);
    // The last answer awaited offers Save (and the rest that waits for a whole reading).
    if (m_Unread.erase(a) != 0 && m_Unread.empty())
        TransferDataToWindow();
}

void CParamETH::TakeValue(int a, const unsigned char* d, int n)
{
    if (a == CEthRules::AddrKey)
    {
        if (n < 4)
            return;
        m_KeyRaw = static_cast<int>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<unsigned>(d[3]) << 24);
        m_KeyText = d[0] >= 1 && d[0] <= 254 ? "********" : "";
        m_Key->ChangeValue(m_KeyText);
        return;
    }
    if (a == CEthRules::AddrSound && n >= 4)
    {
        CEthRules::TakeSound(m_Set, d);
        return;
    }
    if (a == CEthRules::AddrTiming && n >= 10)
    {
        CEthRules::TakeTiming(m_Set, d);
        return;
    }
    if (a >= CEthRules::AddrAlt0 && a < CEthRules::AddrAlt0 + CLinkVUV::AltLen)
    {
        const auto lock = LockSlot();
        for (int i = 0; i < n && a + i < CEthRules::AddrAlt0 + CLinkVUV::AltLen; ++i)
            m_pSlot->m_TabLinkVUV.GetItem(0)->SetAltByte(a + i - CEthRules::AddrAlt0, d[i]);
        return;
    }
    if (a >= CEthRules::AddrAltLinks && a <= CEthRules::AddrAltLast)
    {
        {
            const auto lock = LockSlot();
            for (int i = 0; i < n && a + i <= CEthRules::AddrAltLast; ++i)
            {
                const int m = a + i - CEthRules::AddrAltLinks;
                m_pSlot->m_TabLinkVUV.GetItem(m / CLinkVUV::AltLen + 1)->SetAltByte(m % CLinkVUV::AltLen, d[i]);
            }
        }
        ReDrawAlter();
        return;
    }
    if (a == CEthRules::AddrMode && n >= 1)
    {
        m_AddrMode = CEthRules::AddrModeOf(d[0]);
        return;
    }
    if (a == CEthRules::AddrLogin)
    {
        m_Login = CEthRules::TextOf(d, n);
        return;
    }
    if (a == CEthRules::AddrPassword)
    {
        m_Password = CEthRules::TextOf(d, n);
        TransferDataToWindow();
        return;
    }
    const int offset = a - CEthRules::AddrRecords;
    if (n >= CLinkVUV::RecordLen && offset >= 0 && offset <= 543)
        TakeRecord(offset / CLinkVUV::RecordLen, d);
}

void CParamETH::TakeRecord(int n, const unsigned char* d)
{
    bool inUse = false;
    {
        const auto lock = LockSlot();
        CLinkVUV* l = m_pSlot->m_TabLinkVUV.GetItem(n);
        if (l == nullptr)
            return;
        l->SetRecord(d);
        m_Rows[static_cast<std::size_t>(n)] = CEthRules::RowOf(*l, n);
        inUse = l->RecordInUse();
    }
    if (n > 0)
    {
        if (!inUse)
            m_Stat[static_cast<std::size_t>(n - 1)] = {};
        EnablDisabl(n - 1);
    }
    TransferDataToWindow();
}

void CParamETH::TakeStatus(const std::array<unsigned char, 33>& s)
{
    const CEthRules::StatusTexts t = CEthRules::Texts(s);
    const wxString values[] = {_W_(t.cable ? IDS_CABLE_ON : IDS_CABLE_OFF),
                               t.mac,
                               t.type,
                               t.state,
                               t.dataPort,
                               t.voicePort,
                               t.ip,
                               t.mask,
                               t.gateway,
                               t.dhcp,
                               t.dns};
    for (std::size_t i = 0; i < m_StatusFields.size(); ++i)
        m_StatusFields[i]->ChangeValue(values[i]);
    if (m_StatusSeen)
        return;
    m_StatusSeen = true;
    m_PppoeAllowed = t.pppoe;
    if (!m_PppoeAllowed && m_AddrMode == 2)
        m_AddrMode = 1;
    EnableByMode();
    m_Dhcp->Enable();
    m_Static->Enable();
    m_StatusRefresh->Enable();
    m_Pppoe->Enable(m_PppoeAllowed);
    m_Dhcp->SetValue(m_AddrMode == 0);
    m_Static->SetValue(m_AddrMode == 1);
    m_Pppoe->SetValue(m_AddrMode == 2);
}

void CParamETH::EnableByMode()
{
    const RowCtrls& own = m_Ctrl[0];
    for (wxWindow* w : std::initializer_list<wxWindow*>{own.ip, own.alt, own.mask, own.gateway})
    {
        w->Enable(m_AddrMode == 1);
        w->Refresh();
    }
    m_LoginText->Enable(m_AddrMode == 2 && m_PppoeAllowed);
    m_PasswordText->Enable(m_AddrMode == 2 && m_PppoeAllowed);
}

void CParamETH::OnBnClickedDhcp(wxCommandEvent&)
{
    m_AddrMode = 0;
    EnableByMode();
}

void CParamETH::OnBnClickedStaticIp(wxCommandEvent&)
{
    m_AddrMode = 1;
    EnableByMode();
}

void CParamETH::OnBnClickedPppoe(wxCommandEvent&)
{
    m_AddrMode = 2;
    EnableByMode();
}

void CParamETH::OnBnClickedOwnRefresh(wxCommandEvent&)
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(StatusPriority, CMes::serv5, nullptr, 0);
    m_pSlot->Put();
}

void CParamETH::AskStat(int code)
{
    const auto lock = LockSlot();
    for (int n = 1; n <= Links; ++n)
        if (m_Rows[static_cast<std::size_t>(n)].On)
        {
            const unsigned char data[2] = {static_cast<unsigned char>(code), static_cast<unsigned char>(n)};
            m_pSlot->AddMes(StatusPriority, CMes::serv3, data, 2);
        }
    m_pSlot->Put();
}

void CParamETH::OnBnClickedRefreshStatIo(wxCommandEvent&)
{
    AskStat(1);
}

void CParamETH::OnBnClickedClearStatIo(wxCommandEvent&)
{
    AskStat(2);
}

void CParamETH::ShowStat()
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        std::uint32_t sum = 0;
        for (const auto& c : m_Stat)
            sum += c[i];
        m_StatFields[i]->ChangeValue(wxString::Format("%u", sum));
    }
}

void CParamETH::OnDefVal(wxCommandEvent&)
{
    CEthRules::Standard(m_Set);
    const int values[] = {m_Set.AutoDog, m_Set.RestartWait, m_Set.NeighbourInterval, m_Set.Repeats, m_Set.AckWait};
    for (std::size_t i = 0; i < m_SetFields.size(); ++i)
        m_SetFields[i]->ChangeValue(wxString::Format("%d", values[i]));
}

void CParamETH::SetVol()
{
    m_InputText->ChangeValue(wxString::Format("%d", m_InputSlider->GetValue()));
    m_OutputText->ChangeValue(wxString::Format("%d", m_OutputSlider->GetValue()));
}

void CParamETH::OnSliderScroll(wxScrollEvent&)
{
    SetVol();
}

void CParamETH::OnEnChangeKeyNet(wxCommandEvent&)
{
    m_KeyChanged = true;
}

bool CParamETH::TransferDataFromWindow()
{
    if (!wxDialog::TransferDataFromWindow())
        return false;
    m_Rows[0].MAC.MakeUpper();
    m_Ctrl[0].mac->ChangeValue(m_Rows[0].MAC);
    CEthRules::Refusal r;
    {
        const auto lock = LockSlot();
        r = CEthRules::Check(m_Rows, m_pSlot->m_TabLinkVUV, m_pSlot->IsProgram());
    }
    if (r.id != 0)
    {
        TavrMessageBox(r.text, _W_(IDS_TITLE), wxOK, this);
        const RowCtrls& c = m_Ctrl[static_cast<std::size_t>(r.row)];
        wxTextCtrl* focus = r.focus == CEthRules::fieldMAC       ? c.mac
                            : r.focus == CEthRules::fieldDataPort ? c.dataPort
                            : r.focus == CEthRules::fieldSlot     ? c.slot
                            : r.focus == CEthRules::fieldUM       ? c.um
                                                                  : c.ip;
        focus->SetFocus();
        return false;
    }
    // The login and the password each have 31 bytes and a zero in the node.
    for (wxTextCtrl* t : {m_LoginText, m_PasswordText})
        if (!CEthRules::TextFits(t->GetValue()))
        {
            TavrMessageBox(_W_(IDS_TEXT_TOO_LONG), _W_(IDS_TITLE), wxOK, this);
            t->SetFocus();
            return false;
        }
    return true;
}

void CParamETH::SendLink(CLinkVUV* link, bool inUse)
{
    const auto lock = LockSlot();
    unsigned char record[CLinkVUV::RecordLen];
    link->GetRecord(record, inUse);
    const int a = CEthRules::RecordAddress(link->m_Number);
    m_pSlot->AddMes(32, Job(a, CLinkVUV::RecordLen, record));
    m_Check.ExpectJob(a, CLinkVUV::RecordLen, RowName(link->m_Number));
    unsigned char alt[CLinkVUV::AltLen];
    link->GetAltRecord(alt, inUse);
    const int b = CEthRules::AltAddress(link->m_Number);
    m_pSlot->AddMes(32, Job(b, CLinkVUV::AltLen, alt));
    m_Check.ExpectJob(b, CLinkVUV::AltLen, RowName(link->m_Number));
}

void CParamETH::OnEthSave(wxCommandEvent&)
{
    if (!Validate() || !TransferDataFromWindow())
    {
        // The field a refusal named has the focus: its page is shown.
        for (wxWindow* w = FindFocus(); w != nullptr && w != this; w = w->GetParent())
            if (w->GetParent() == m_Book)
            {
                m_Book->SetSelection(static_cast<size_t>(m_Book->FindPage(w)));
                break;
            }
        return;
    }
    if (TavrMessageBox(_W_(IDS_WRITE_RESTART), _W_(IDS_TITLE), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    m_Check.Clear();
    {
        // Everything that goes into the slot's packet, in one go.
        const auto lock = LockSlot();
        for (const auto& [word, value] : CEthRules::Words(m_Set))
        {
            m_pSlot->AddMesSetNVRAM(32, word, value);
            m_Check.ExpectWord(word, static_cast<unsigned short>(value), WordName(word));
        }
        CLinkVUVTab& tab = m_pSlot->m_TabLinkVUV;
        for (int n = 0; n <= Links; ++n)
        {
            CLinkVUV* l = tab.GetItem(n);
            l->m_Received = false;
            const bool inUse = CEthRules::TakeRow(m_Rows[static_cast<std::size_t>(n)], n, *l);
            SendLink(l, inUse);
        }
        if (m_KeyChanged)
        {
            const wxScopedCharBuffer phrase = m_KeyText.mb_str();
            m_pSlot->SaveKeyNet(phrase.data() != nullptr ? phrase.data() : "");
            m_Check.ExpectJob(CEthRules::AddrKey, 4, _W_(IDS_KEY));
        }
        if (m_StatusSeen)
        {
            const unsigned char mode = static_cast<unsigned char>(m_AddrMode);
            m_pSlot->AddMes(32, Job(CEthRules::AddrMode, 1, &mode));
            m_Check.ExpectJob(CEthRules::AddrMode, 1, _W_(IDS_CONNECTION));
            for (const auto& [address, text, name] :
                 {std::tuple{CEthRules::AddrLogin, m_Login, wxString("Login")},
                  std::tuple{CEthRules::AddrPassword, m_Password, _W_(IDS_PASSWORD)}})
            {
                const std::vector<unsigned char> bytes = CEthRules::TextBytes(text);
                m_pSlot->AddMes(32, Job(address, static_cast<int>(bytes.size()), bytes.data()));
                m_Check.ExpectJob(address, static_cast<int>(bytes.size()), name);
            }
        }
    }
    // A write cut short leaves the node holding part of it: the box offers the Read, which
    // shows what the node holds now.
    if (SendAndConfirm(true, [this] { AskList(); }))
        Restart();
}
