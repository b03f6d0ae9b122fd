#include "ParSlot.h"

#include "NodeExchange.h"
#include "SlotRules.h"
#include "SleepAndMsg.h"

#include "bus/Slot.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

namespace {

enum : unsigned short
{
    IDS_ETH_TITLE = 25006,
    IDS_SAVE = 25035,
    IDS_TITLE = 25061,
    IDS_TYPE = 25062,
    IDS_VER_PROG = 25063,
    IDS_READ_TYPE = 25064,
    IDS_VER_HRD = 25065,
    IDS_RESTART = 25066,
    IDS_ADM_UM = 25067,
    IDS_ADM_SLOT = 25068,
    IDS_NVRAM = 25069,
    IDS_READ_NVRAM = 25070,
    IDS_WORD = 25071,
    IDS_LOW = 25072,
    IDS_HIGH = 25073,
    IDS_WRITE_NVRAM = 25074,
    IDS_SPEED = 25075,
    IDS_BATTERY = 25076,
    IDS_ASK_RESTART = 25077,
    IDS_ASK_WORD = 25078,
    IDS_NOT_READ = 25079,
    IDS_WORD_RANGE = 25080,
    IDS_ASK_SPEED = 25081,
    IDS_SPEED_SAME = 25082,
    IDS_READ_FAILED = 25083,
    IDS_ASK_BATTERY_ON = 25084,
    IDS_ASK_BATTERY_OFF = 25085,
};

constexpr int WordSpeed = 13;
constexpr int WordBattery = 25;

wxStaticText* Label(wxWindow* parent, unsigned short id, int width, long align = wxALIGN_RIGHT)
{
    return new wxStaticText(parent, wxID_ANY, _W_(id), wxDefaultPosition, wxSize(width, -1),
                            align | wxST_NO_AUTORESIZE);
}

}  // namespace

CBinByte::CBinByte(wxWindow* parent) : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(128, 32))
{
    SetMaxLength(8);
    Bind(wxEVT_CHAR, &CBinByte::OnChar, this);
}

void CBinByte::OnChar(wxKeyEvent& event)
{
    if (CSlotRules::BinKey(event.GetKeyCode()))
        event.Skip();
}

CHexByte::CHexByte(wxWindow* parent) : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32))
{
    SetMaxLength(2);
    Bind(wxEVT_CHAR, &CHexByte::OnChar, this);
}

void CHexByte::OnChar(wxKeyEvent& event)
{
    if (CSlotRules::HexKey(event.GetKeyCode()))
        event.Skip();
}

CParSlot::CParSlot(wxWindow* parent, CSlot* slot, CNodeHost& host) : CNodeDialog(parent, slot, _W_(IDS_TITLE), host)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto row = [top](std::initializer_list<wxWindow*> controls) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        std::size_t i = 0;
        for (wxWindow* w : controls)
            r->Add(w, 0, (++i < controls.size() ? wxRIGHT : 0) | wxALIGN_CENTER_VERTICAL, 4);
        top->Add(r, 0, wxALL | wxEXPAND, 2);
    };
    auto text = [this](wxString* target, int width) {
        auto* t = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(width, 32), wxTE_READONLY);
        t->SetValidator(StringValidator(target, wxEmptyString, 0));
        return t;
    };
    auto number = [this](int* target) {
        auto* t = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32), wxTE_READONLY);
        t->SetValidator(IntValidator(target, wxEmptyString, -1, -1));
        return t;
    };
    auto button = [this](unsigned short id) {
        return new wxButton(this, wxID_ANY, _W_(id), wxDefaultPosition, wxSize(192, 32));
    };
    row({Label(this, IDS_TYPE, 224), text(&m_TypDev, 320)});
    m_ReadType = button(IDS_READ_TYPE);
    row({Label(this, IDS_VER_PROG, 224), text(&m_VerProg, 96), m_ReadType});
    m_RestartButton = button(IDS_RESTART);
    row({Label(this, IDS_VER_HRD, 224), text(&m_VerHRD, 96), m_RestartButton});
    row({Label(this, IDS_ADM_UM, 224), number(&m_AdmUM)});
    row({Label(this, IDS_ADM_SLOT, 224), number(&m_AdmSlot)});
    m_ReadAll = button(IDS_READ_NVRAM);
    row({Label(this, IDS_NVRAM, 224, wxALIGN_LEFT), m_ReadAll});
    m_Dump = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(580, 192),
                            wxTE_MULTILINE | wxTE_READONLY);
    m_Dump->SetFont(wxFont(14, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    m_Dump->SetValidator(StringValidator(&m_ContNVRAM, wxEmptyString, 0));
    row({m_Dump});
    m_NumWordText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(64, 32));
    m_NumWordText->SetValidator(StringValidator(&m_NumWord, wxEmptyString, 0));
    m_LowBin = new CBinByte(this);
    m_LowHex = new CHexByte(this);
    m_ReadWord = button(IDS_READ_NVRAM);
    row({Label(this, IDS_WORD, 128), m_NumWordText, Label(this, IDS_LOW, 64), m_LowBin, m_LowHex, m_ReadWord});
    m_HigBin = new CBinByte(this);
    m_HigHex = new CHexByte(this);
    m_WriteWord = button(IDS_WRITE_NVRAM);
    row({Label(this, IDS_HIGH, 264), m_HigBin, m_HigHex, m_WriteWord});
    const wxString speeds[] = {"9600", "19200", "38400"};
    m_ChoiceSpeed = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(196, 32), 3, speeds,
                                   wxCB_READONLY | wxCB_DROPDOWN);
    m_ChoiceSpeed->SetValidator(wxGenericValidator(&m_Speed));
    m_SaveSpeed = button(IDS_SAVE);
    row({Label(this, IDS_SPEED, 264), m_ChoiceSpeed, m_SaveSpeed});
    m_TestAccum = new wxCheckBox(this, wxID_ANY, _W_(IDS_BATTERY));
    row({m_TestAccum});
    SetSizerAndFit(top);

    // Until a word has been chosen and read, the byte fields offer nothing to write.
    for (wxTextCtrl* t : std::initializer_list<wxTextCtrl*>{m_LowBin, m_LowHex, m_HigBin, m_HigHex})
    {
        t->ChangeValue(t == m_LowBin || t == m_HigBin ? "????????" : "??");
        t->SetEditable(false);
    }

    Bind(wxEVT_INIT_DIALOG, &CParSlot::OnInitDialog, this);
    m_ReadType->Bind(wxEVT_BUTTON, &CParSlot::OnGetTypAll, this);
    m_RestartButton->Bind(wxEVT_BUTTON, &CParSlot::OnRestart, this);
    m_ReadAll->Bind(wxEVT_BUTTON, &CParSlot::OnGetNvramAll, this);
    m_NumWordText->Bind(wxEVT_TEXT, &CParSlot::OnChangeNumWord, this);
    m_LowBin->Bind(wxEVT_TEXT, &CParSlot::OnChangeLowBin, this);
    m_LowHex->Bind(wxEVT_TEXT, &CParSlot::OnChangeLowHex, this);
    m_HigBin->Bind(wxEVT_TEXT, &CParSlot::OnChangeHigBin, this);
    m_HigHex->Bind(wxEVT_TEXT, &CParSlot::OnChangeHigHex, this);
    m_ReadWord->Bind(wxEVT_BUTTON, &CParSlot::OnGetNvram, this);
    m_WriteWord->Bind(wxEVT_BUTTON, &CParSlot::OnSetNvram, this);
    m_SaveSpeed->Bind(wxEVT_BUTTON, &CParSlot::OnBnClickedSaveSpeed, this);
    m_TestAccum->Bind(wxEVT_CHECKBOX, &CParSlot::OnEnableTestAccum, this);
}

void CParSlot::OnInitDialog(wxInitDialogEvent&)
{
    Ask();
    TransferDataToWindow();
    m_TestAccum->Disable();
}

void CParSlot::Ask()
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(60, CMes::mesConfig, static_cast<unsigned char>(0));
    m_pSlot->AddMes(60, CMes::mesNVRAMAsk, static_cast<unsigned char>(WordSpeed));
    m_pSlot->AddMes(60, CMes::mesNVRAMAsk, static_cast<unsigned char>(WordBattery));
    m_pSlot->Put();
}

bool CParSlot::TransferDataToWindow()
{
    int typ = 0, major = 0, minor = 0, hardMajor = 0, hardMinor = 0;
    {
        const auto lock = LockSlot();
        typ = m_pSlot->m_TypDev;
        major = m_pSlot->m_VersMajor;
        minor = m_pSlot->m_VersMinor;
        hardMajor = m_pSlot->m_ParDev[0];
        hardMinor = m_pSlot->m_ParDev[1];
        m_ContNVRAM = CSlotRules::Dump(m_pSlot->m_NvRam);
    }
    const CSlotRules::SpeedRule rule = CSlotRules::Rule(typ, major, minor);
    m_ChoiceSpeed->Enable(rule.speed);
    m_SaveSpeed->Enable(rule.speed);
    if (rule.twoRates && m_ChoiceSpeed->GetCount() != 2)
    {
        m_ChoiceSpeed->Clear();
        m_ChoiceSpeed->Append("9600");
        m_ChoiceSpeed->Append("19200");
    }
    if (rule.battery)
        m_TestAccum->Enable();
    m_TypDev = toWxString(CSlot::nameTypDev(typ));
    m_VerProg = wxString::Format("V %02d.%02d", major, minor);
    m_VerHRD = wxString::Format("V %02d.%02d", hardMajor, hardMinor);
    // A stored code the list does not offer selects nothing; saving then writes nothing.
    if (m_Speed >= static_cast<int>(m_ChoiceSpeed->GetCount()))
    {
        const int keep = m_Speed;
        m_Speed = -1;
        const bool r = wxDialog::TransferDataToWindow();
        m_Speed = keep;
        return r;
    }
    return wxDialog::TransferDataToWindow();
}

void CParSlot::Handle(const CMes& m)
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
        if (word == WordSpeed)
            m_Speed = value & 255;
        else if (word == WordBattery && m_TestAccum->IsEnabled())
            m_TestAccum->SetValue((value & 1) == 0);
        TransferDataToWindow();
    }
    else if (m.m_Typ == CMes::mesConfigReply)
    {
        unsigned char a[2] = {static_cast<unsigned char>(m[0]), static_cast<unsigned char>(m[1])};
        CMes::GetAdr(a, m_AdmUM, m_AdmSlot);
        TransferDataToWindow();
    }
    else if (IsRestartAlert(m))
    {
        TransferDataToWindow();
        Ask();
    }
}

void CParSlot::OnGetTypAll(wxCommandEvent&)
{
    const auto lock = LockSlot();
    m_pSlot->AddMes(60, CMes::mesConfig, static_cast<unsigned char>(0));
    m_pSlot->Put();
}

void CParSlot::OnRestart(wxCommandEvent&)
{
    if (TavrMessageBox(_W_(IDS_ASK_RESTART), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    const auto lock = LockSlot();
    m_pSlot->AddMes(0, CMes::mesRestart, static_cast<unsigned char>(0));
    m_pSlot->PutNoIdent();
}

void CParSlot::OnGetNvramAll(wxCommandEvent&)
{
    {
        const auto lock = LockSlot();
        m_pSlot->GetNvRamAll();
    }
    TransferDataToWindow();
}

void CParSlot::WriteAndRestart(int word, unsigned short value)
{
    m_Check.Clear();
    m_Check.ExpectWord(word, value);
    {
        const auto lock = LockSlot();
        m_pSlot->AddMesSetNVRAM(32, word, value);
    }
    if (!SendAndConfirm(true))
        return;
    Restart();
    SleepAndMsg(3000);
    EndModal(wxID_OK);
}

void CParSlot::OnBnClickedSaveSpeed(wxCommandEvent&)
{
    if (!m_ChoiceSpeed->IsEnabled() || !TransferDataFromWindow())
        return;
    unsigned short w = 0;
    bool read = false;
    {
        const auto lock = LockSlot();
        read = m_pSlot->m_NvRam.GetWord(WordSpeed, w);
    }
    if (!read)
    {
        TavrMessageBox(_W_(IDS_READ_FAILED), GetTitle(), wxOK | wxCENTRE, this);
        return;
    }
    if (m_Speed < 0)
        return;
    if ((w & 255) == m_Speed)
    {
        TavrMessageBox(_W_(IDS_SPEED_SAME), GetTitle(), wxOK | wxCENTRE, this);
        return;
    }
    if (TavrMessageBox(_W_(IDS_ASK_SPEED), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    WriteAndRestart(WordSpeed, CSlotRules::SpeedWord(w, m_Speed));
}

void CParSlot::OnEnableTestAccum(wxCommandEvent&)
{
    const bool on = m_TestAccum->GetValue();
    if (TavrMessageBox(_W_(on ? IDS_ASK_BATTERY_ON : IDS_ASK_BATTERY_OFF), GetTitle(), wxYES_NO | wxICON_QUESTION,
                       this) != wxYES)
    {
        m_TestAccum->SetValue(!on);
        return;
    }
    unsigned short w = 0;
    bool read = false;
    {
        const auto lock = LockSlot();
        read = m_pSlot->m_NvRam.GetWord(WordBattery, w);
    }
    if (!read)
    {
        // Nothing was written: the box goes back to what the node holds.
        m_TestAccum->SetValue(!on);
        TavrMessageBox(_W_(IDS_READ_FAILED), GetTitle(), wxOK | wxCENTRE, this);
        return;
    }
    WriteAndRestart(WordBattery, CSlotRules::BatteryWord(w, on));
}

void CParSlot::ShowWord()
{
    const int i = CSlotRules::WordIndex(m_NumWord);
    unsigned char low = 0, high = 0;
    bool hasLow = false, hasHigh = false;
    {
        const auto lock = LockSlot();
        hasLow = m_pSlot->m_NvRam.GetLowByte(i, low);
        hasHigh = m_pSlot->m_NvRam.GetHigByte(i, high);
    }
    m_ShownWord = hasLow && hasHigh ? i : -1;
    auto put = [](CBinByte* bin, CHexByte* hex, bool has, unsigned char b) {
        bin->ChangeValue(has ? CSlotRules::BinText(b) : wxString("????????"));
        hex->ChangeValue(has ? wxString::Format("%02X", b) : wxString("??"));
        bin->SetEditable(has);
        hex->SetEditable(has);
    };
    put(m_HigBin, m_HigHex, hasHigh, high);
    put(m_LowBin, m_LowHex, hasLow, low);
}

void CParSlot::OnChangeNumWord(wxCommandEvent&)
{
    if (TransferDataFromWindow())
        ShowWord();
}

void CParSlot::OnGetNvram(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    const int i = CSlotRules::WordIndex(m_NumWord);
    if (i < 0 || i > 63)
    {
        TavrMessageBox(_W_(IDS_WORD_RANGE), _W_(IDS_ETH_TITLE), wxOK | wxCENTRE, this);
        return;
    }
    {
        const auto lock = LockSlot();
        m_pSlot->AddMes(0, CMes::mesNVRAMAsk, static_cast<unsigned char>(i));
        m_pSlot->Put();
    }
    ShowWord();
}

void CParSlot::OnSetNvram(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    const int i = CSlotRules::WordIndex(m_NumWord);
    if (i < 0 || i > 63)
    {
        TavrMessageBox(_W_(IDS_WORD_RANGE), _W_(IDS_ETH_TITLE), wxOK | wxCENTRE, this);
        return;
    }
    // Only the word whose bytes the fields show, as read from the node, may be written.
    if (!m_HigHex->IsEditable() || m_ShownWord != i)
    {
        TavrMessageBox(_W_(IDS_NOT_READ), _W_(IDS_ETH_TITLE), wxOK | wxCENTRE, this);
        return;
    }
    if (TavrMessageBox(_W_(IDS_ASK_WORD), GetTitle(), wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    const int low = CSlotRules::HexValue(m_LowHex->GetValue());
    const int high = CSlotRules::HexValue(m_HigHex->GetValue());
    const auto c = CSlotRules::WordWrite(i, high, low);
    m_Check.Clear();
    m_Check.ExpectWord(i, static_cast<unsigned short>((high & 255) << 8 | (low & 255)));
    {
        const auto lock = LockSlot();
        m_pSlot->AddMes(0, CMes::mesNVRAMAsk, c.data(), 4);
    }
    SendAndConfirm(false);
}

void CParSlot::SyncPair(wxTextCtrl* bin, wxTextCtrl* hex, bool fromHex)
{
    if (!(fromHex ? hex : bin)->IsEditable() || !TransferDataFromWindow())
        return;
    const int b = CSlotRules::BinValue(bin->GetValue());
    const int h = CSlotRules::HexValue(hex->GetValue());
    if (b == h)
        return;
    if (fromHex)
        bin->ChangeValue(CSlotRules::BinText(h));
    else
        hex->ChangeValue(wxString::Format("%02X", b));
}

void CParSlot::OnChangeLowBin(wxCommandEvent&)
{
    SyncPair(m_LowBin, m_LowHex, false);
}

void CParSlot::OnChangeLowHex(wxCommandEvent&)
{
    SyncPair(m_LowBin, m_LowHex, true);
}

void CParSlot::OnChangeHigBin(wxCommandEvent&)
{
    SyncPair(m_HigBin, m_HigHex, false);
}

void CParSlot::OnChangeHigHex(wxCommandEvent&)
{
    SyncPair(m_HigBin, m_HigHex, true);
}
