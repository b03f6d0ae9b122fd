#include "tree/EditTeam.h"

#include "base/ErrorXML.h"
#include "cmodel/CloudStrPult.h"
#include "cmodel/ModelHost.h"
#include "tree/EditRules.h"
#include "tree/TreeConv.h"
#include "tree/TreeDialogs.h"
#include "ui/MessageBox.h"
#include "ui/OnOffPassWD.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>
#include <wx/valgen.h>

using namespace editrules;

namespace {

constexpr int s_NumberWidth = 96;

}  // namespace

EditTeam::EditTeam(wxWindow* parent, CTeam* team) : CEditSheet(parent, _W_(30396)), m_pTeam(team)
{
    m_Name = ToWxString(team->m_Name);
    m_GUID = ToWxString(team->GUID.ToString());
    m_TimeDriv = team->TimeDriv;
    m_TimeGGS = team->TimeGGS;
    m_OnLift = team->OnLift != 0;
    m_LockOut = team->LockOut != 0;
    m_OnTimer = team->OnTimer != 0;
    // A team with no alarm stored (the alarm off: the document then keeps 00:00:00, which
    // loads as that time of 1 January 1990, not as 0) is offered the current time, as an
    // alarm time of 0 is.
    const bool noAlarm = team->Timer.GetTime() == 0 || team->OnTimer == 0;
    m_Timer = noAlarm ? wxDateTime::Now() : wxDateTime(static_cast<time_t>(team->Timer.GetTime()));
    m_AvtoOpenNewErr = team->AvtoOpenNewErr != 0;
    m_AvtoCloseNewErr = team->AvtoCloseNewErr != 0;
    m_AdrLift = team->AdrLift;
    m_DisGrad = team->DisGrad != 0;
    m_DisServKey = team->DisServKey != 0;
    m_EnablePushNotify = team->EnablePushNotify;
    m_EnableEmailNotify = team->EnableEmailNotify;
    m_EnablePOSTNotify = team->EnablePOSTNotify;
    m_EnableTelegrNotify = team->EnableTelegrNotify;
    m_IntervSTAT = team->IntervSTAT;
    m_DivIntSTAT = team->DivIntSTAT;
    m_FirstTestMove = team->FirstTestMove.GetHours();
    m_SecondTestMove = team->SecondTestMove.GetHours();
    m_DaySav = {team->DaySavCheck, team->DaySavEvents, team->DaySavVoice, team->DaySavStat};
    m_TypConnSIP = team->TypConnSIP;
    m_OnAfterConfSIP = team->OnAfterConfSIP;
    m_CodDTMF_SIP = team->CodDTMF_SIP;
    m_DialUpSecSIP = team->DialUpSecSIP;
    m_CallDurSecSIP = team->CallDurSecSIP;
    m_DTMFProlongSIP = team->DTMFProlongSIP;
    m_DomainSIP = ToWxString(team->DomainSIP);
    m_LoginSIP = ToWxString(team->LoginSIP);
    m_PassWDSIP = ToWxString(team->PassWDSIP);
    m_DelaySIP = team->DelaySIP;

    wxWindow* book = GetBookCtrl();
    for (int page : TeamPages(CModelHost::Get().IsAdmin(), CModelHost::Get().TypServer()))
    {
        switch (page)
        {
        case teamGeneral: AddPage(m_pTeamParam = new PanelTeamParam(book, this), teamGeneral); break;
        case teamNotify: AddPage(m_pNotify = new PanelNotify(book, this), teamNotify); break;
        case teamStat: AddPage(m_pStat = new PanelStat(book, this), teamStat); break;
        case teamSave: AddPage(m_pSave = new PanelSave(book, this), teamSave); break;
        default: AddPage(m_pTeamSIP = new PanelTeamSIP(book, this), teamSip); break;
        }
    }
    Bind(wxEVT_CLOSE_WINDOW, &EditTeam::OnClose, this);
    Finish();
    m_pTeamParam->SetActive();
}

void EditTeam::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto())
    {
        End(wxID_CANCEL);
        return;
    }
    if (!TestClose())
    {
        event.Veto();
        return;
    }
    if (!CloseAsksSave(*this, event, Modified()))
        return;
    getContr();
    m_pTeam->m_Modify = true;
    try
    {
        m_pTeam->XMLUpdateG();
    }
    catch (const ErrorXML& e)
    {
        CModelHost::Get().Put(e.m_Text, true);
        return;
    }
    End(wxID_OK);
}

bool EditTeam::getContr()
{
    CTeam& t = *m_pTeam;
    t.TimeDriv = m_TimeDriv;
    t.TimeGGS = m_TimeGGS;
    t.OnLift = m_OnLift ? 1 : 0;
    t.LockOut = m_LockOut ? 1 : 0;
    t.OnTimer = m_OnTimer ? 1 : 0;
    t.Timer = m_OnTimer ? DBTime(static_cast<std::time_t>(m_Timer.GetTicks())) : DBTime();
    t.AvtoOpenNewErr = m_AvtoOpenNewErr ? 1 : 0;
    t.AvtoCloseNewErr = m_AvtoCloseNewErr ? 1 : 0;
    t.AdrLift = m_AdrLift;
    t.DisGrad = m_DisGrad ? 1 : 0;
    t.DisServKey = m_DisServKey ? 1 : 0;
    t.EnablePushNotify = m_EnablePushNotify;
    t.EnableEmailNotify = m_EnableEmailNotify;
    t.EnablePOSTNotify = m_EnablePOSTNotify;
    t.EnableTelegrNotify = m_EnableTelegrNotify;
    t.IntervSTAT = m_IntervSTAT;
    t.DivIntSTAT = m_DivIntSTAT;
    // The model keeps the check times as the hour and half past.
    t.FirstTestMove = DBTimeSpan(0, m_FirstTestMove, 30, 0);
    t.SecondTestMove = DBTimeSpan(0, m_SecondTestMove, 30, 0);
    t.DaySavCheck = m_DaySav[0];
    t.DaySavEvents = m_DaySav[1];
    t.DaySavVoice = m_DaySav[2];
    t.DaySavStat = m_DaySav[3];
    t.TypConnSIP = m_TypConnSIP;
    t.OnAfterConfSIP = m_OnAfterConfSIP;
    t.CodDTMF_SIP = m_CodDTMF_SIP;
    t.DialUpSecSIP = m_DialUpSecSIP;
    t.CallDurSecSIP = m_CallDurSecSIP;
    t.DTMFProlongSIP = m_DTMFProlongSIP;
    t.DomainSIP = ToDBString(m_DomainSIP);
    t.LoginSIP = ToDBString(m_LoginSIP);
    t.PassWDSIP = ToDBString(m_PassWDSIP);
    t.DelaySIP = m_DelaySIP;
    return true;
}

// ---- General ------------------------------------------------------------------------------

PanelTeamParam::PanelTeamParam(wxWindow* parent, EditTeam* sheet) : CTeamPage(parent, sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const bool editable = TeamGeneralEditable(sheet->Mode());
    if (!editable)
    {
        m_pReadOnly = new wxStaticText(this, wxID_ANY, _W_(41500));
        column->Add(m_pReadOnly, 0, wxALL, 4);
    }
    const int width = std::max(192, LabelWidth({s_TimeDrivField.label, s_TimeGGSField.label}));
    m_pTimeDriv = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(s_NumberWidth, -1), 0,
                                 IntValidator(&sheet->m_TimeDriv, _W_(s_TimeDrivField.label), s_TimeDrivField.min,
                                              s_TimeDrivField.max));
    Row(column, _W_(s_TimeDrivField.label), m_pTimeDriv, width);
    m_pTimeGGS = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(s_NumberWidth, -1), 0,
                                IntValidator(&sheet->m_TimeGGS, _W_(s_TimeGGSField.label), s_TimeGGSField.min,
                                             s_TimeGGSField.max));
    Row(column, _W_(s_TimeGGSField.label), m_pTimeGGS, width);
    const struct
    {
        unsigned short text;
        bool* target;
    } checks[] = {{30387, &sheet->m_OnLift},         {30388, &sheet->m_LockOut}, {30389, &sheet->m_OnTimer},
                  {30390, &sheet->m_AvtoOpenNewErr}, {30391, &sheet->m_AvtoCloseNewErr},
                  {30392, &sheet->m_DisGrad},        {30393, &sheet->m_DisServKey}};
    for (size_t i = 0; i < m_pChecks.size(); ++i)
    {
        m_pChecks[i] = new wxCheckBox(this, wxID_ANY, _W_(checks[i].text), wxDefaultPosition, wxDefaultSize, 0,
                                      wxGenericValidator(checks[i].target));
        wxBoxSizer* row = Row(column, wxString(), m_pChecks[i]);
        if (i == 2)
        {
            // The alarm's time beside its switch; it stays enabled whatever the switch says.
            m_pTimer = new wxTimePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                            wxTP_DEFAULT, wxDefaultValidator, wxT("timectrl"));
            row->Add(m_pTimer, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
            m_pTimer->Bind(wxEVT_TIME_CHANGED, &PanelTeamParam::OnEnChange, this);
        }
    }
    const wxString ways[] = {_W_(30394), _W_(30395)};
    m_pAdrLift = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 2, ways, wxCB_READONLY,
                                CChoiceValidator(&sheet->m_AdrLift));
    Row(column, wxString(), m_pAdrLift, 0, 4);
    const int narrow = std::max(128, LabelWidth({30371}));
    auto* name = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(320, -1), wxTE_READONLY,
                                StringValidator(&sheet->m_Name, _W_(30371), 0));
    Row(column, _W_(30371), name, narrow);
    auto* guid = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(320, -1), wxTE_READONLY,
                                StringValidator(&sheet->m_GUID, wxT("GUID"), 0));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(wxT("GUID"), narrow), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(guid, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxALL | wxEXPAND, 2);
    // Outside administrator mode the page is shown, not changed.
    if (!editable)
        for (wxWindow* child : GetChildren())
            if (child != m_pReadOnly)
                child->Enable(false);
    SetSizerAndFit(column);
}

void PanelTeamParam::SetActive()
{
    TransferDataToWindow();
    m_pTimer->SetValue(m_pTeamSheet->m_Timer);
    m_Changed = false;
}

bool PanelTeamParam::Check()
{
    m_pTeamSheet->m_Timer = m_pTimer->GetValue();
    return true;
}

// ---- Notifications ------------------------------------------------------------------------

PanelNotify::PanelNotify(wxWindow* parent, EditTeam* sheet) : CTeamPage(parent, sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    bool* targets[] = {&sheet->m_EnablePushNotify, &sheet->m_EnableEmailNotify, &sheet->m_EnablePOSTNotify,
                       &sheet->m_EnableTelegrNotify};
    for (size_t i = 0; i < m_pChecks.size(); ++i)
    {
        m_pChecks[i] = new wxCheckBox(this, wxID_ANY, _W_(static_cast<unsigned short>(30398 + i)), wxDefaultPosition,
                                      wxDefaultSize, 0, wxGenericValidator(targets[i]));
        Row(column, wxString(), m_pChecks[i], 0, 4);
    }
    SetSizerAndFit(column);
}

// ---- Statistics ---------------------------------------------------------------------------

PanelStat::PanelStat(wxWindow* parent, EditTeam* sheet) : CTeamPage(parent, sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int width = std::max(352, LabelWidth({30403, 30415, 30416}));
    wxArrayString texts;
    for (const CInterval& i : s_Intervals)
        texts.Add(_W_(i.text));
    m_pInterval = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, texts, wxCB_READONLY,
                                 CChoiceValidator(&m_Index));
    Row(column, _W_(30403), m_pInterval, width);
    m_pFirst = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(64, -1), 0,
                              IntValidator(&sheet->m_FirstTestMove, _W_(s_FirstHourField.label), s_FirstHourField.min,
                                           s_FirstHourField.max));
    Row(column, _W_(s_FirstHourField.label), m_pFirst, width);
    // The second check's earliest hour follows the first hour the sheet opened with.
    m_pSecond = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(64, -1), 0,
                               IntValidator(&sheet->m_SecondTestMove, _W_(30416),
                                            sheet->m_FirstTestMove + s_SecondHourGap, s_SecondHourMax));
    Row(column, _W_(30416), m_pSecond, width);
    SetSizerAndFit(column);
}

void PanelStat::SetActive()
{
    m_Index = IntervalIndex(m_pTeamSheet->m_IntervSTAT, m_pTeamSheet->m_DivIntSTAT, m_Index);
    CTeamPage::SetActive();
}

bool PanelStat::Check()
{
    // An edited first hour moves the second one's earliest hour too: the pair never comes
    // closer than two hours.
    const int earliest = m_pTeamSheet->m_FirstTestMove + s_SecondHourGap;
    if (m_pTeamSheet->m_SecondTestMove < earliest)
    {
        m_pSecond->SetFocus();
        return Refuse(_W_(30416) + wxT(": ") + m_pSecond->GetValue() + wxT(" - ") + _W_(25002) +
                      wxString::Format(" %d...%d", earliest, s_SecondHourMax));
    }
    ApplyInterval(m_Index, m_pTeamSheet->m_IntervSTAT, m_pTeamSheet->m_DivIntSTAT);
    return true;
}

// ---- Storage ------------------------------------------------------------------------------

PanelSave::PanelSave(wxWindow* parent, EditTeam* sheet) : CTeamPage(parent, sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _W_(30418));
    wxWindow* box = group->GetStaticBox();
    int width = 352;
    for (const CIntField& f : s_StorageFields)
        width = std::max(width, LabelWidth({f.label}));
    for (size_t i = 0; i < m_pDays.size(); ++i)
    {
        const CIntField& f = s_StorageFields[i];
        m_pDays[i] = new wxTextCtrl(box, wxID_ANY, wxString(), wxDefaultPosition, wxSize(s_NumberWidth, -1), 0,
                                    IntValidator(&sheet->m_DaySav[i], _W_(f.label), f.min, f.max));
        Row(group, _W_(f.label), m_pDays[i], width);
    }
    column->Add(group, 0, wxALL | wxEXPAND, 4);
    SetSizerAndFit(column);
}

// ---- SIP ----------------------------------------------------------------------------------

PanelTeamSIP::PanelTeamSIP(wxWindow* parent, EditTeam* sheet) : CTeamPage(parent, sheet)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int width = std::max(288, LabelWidth({30441, 30427, 30428, 30429, 30430}));
    wxArrayString kinds;
    for (unsigned short id : s_SipConnTexts)
        kinds.Add(_W_(id));
    m_pTyp = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, kinds, wxCB_READONLY,
                            CChoiceValidator(&m_TypIndex));
    Row(column, _W_(30441), m_pTyp, width, 4);
    m_pTyp->Bind(wxEVT_COMBOBOX, &PanelTeamSIP::OnCbnSelchangeTypSipConnect, this);
    m_pServer = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(256, -1), 0,
                               StringValidator(&sheet->m_DomainSIP, _W_(30427), 0));
    Row(column, _W_(30427), m_pServer, width, 4);
    m_pLogin = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1), 0,
                              StringValidator(&sheet->m_LoginSIP, _W_(30428), 0));
    Row(column, _W_(30428), m_pLogin, width, 4);
    m_pPass = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(160, -1), wxTE_PASSWORD,
                             StringValidator(&sheet->m_PassWDSIP, _W_(30429), 0));
    wxBoxSizer* passRow = Row(column, _W_(30429), m_pPass, width, 4);
    passRow->Add(new COnOffPassWD(this, m_pPass), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
    m_pDelay = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(64, -1), 0,
                              IntValidator(&sheet->m_DelaySIP, _W_(s_DelaySipField.label), s_DelaySipField.min,
                                           s_DelaySipField.max));
    Row(column, _W_(s_DelaySipField.label), m_pDelay, width, 4);
    wxArrayString drops;
    for (unsigned short id : s_SipDropTexts)
        drops.Add(_W_(id));
    m_pDrop = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, drops, wxCB_READONLY,
                             CChoiceValidator(&m_DropIndex));
    Row(column, wxString(), m_pDrop, 0, 4);

    // The two waits name their field when they refuse a text that is no number.
    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(KeySet(30433, m_pWait, IntValidator(&m_Wait, _W_(30433), -1, -1), 30434, 30435, m_pConf, &m_ConfDTMF,
                      m_pConfKeys),
               1, wxALL | wxEXPAND, 4);
    lower->Add(KeySet(30436, m_pDuration, IntValidator(&m_Duration, _W_(30436), -1, -1), 30437, 30438, m_pProlong,
                      &m_ProlongDTMF, m_pProlongKeys),
               1, wxALL | wxEXPAND, 4);
    column->Add(lower, 0, wxALL | wxEXPAND, 4);
    m_pConf->Bind(wxEVT_CHECKBOX, &PanelTeamSIP::OnEnClickedConfDTMF, this);
    m_pProlong->Bind(wxEVT_CHECKBOX, &PanelTeamSIP::OnEnClickedProlongDTMF, this);
    SetSizerAndFit(column);
}

wxSizer* PanelTeamSIP::KeySet(unsigned short waitLabel, wxTextCtrl*& wait, const wxValidator& waitValidator,
                              unsigned short boxTitle, unsigned short checkLabel, wxCheckBox*& check,
                              bool* checkTarget, std::array<wxRadioButton*, 12>& keys)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    wait = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(48, -1), 0, waitValidator);
    wait->SetMaxLength(3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Long texts wrap over two lines beside their field instead of being cut.
    auto* label = new wxStaticText(this, wxID_ANY, _W_(waitLabel), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    label->Wrap(320);
    row->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(wait, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxALL | wxEXPAND, 2);
    Watch(wait);
    auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this, _W_(boxTitle));
    wxWindow* box = group->GetStaticBox();
    check = new wxCheckBox(box, wxID_ANY, _W_(checkLabel), wxDefaultPosition, wxDefaultSize, 0,
                           wxGenericValidator(checkTarget));
    group->Add(check, 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    auto* grid = new wxFlexGridSizer(3, 4, 4);
    for (int i = 0; i < s_DtmfKeyCount; ++i)
    {
        keys[static_cast<size_t>(i)] =
            new wxRadioButton(box, wxID_ANY, wxString(s_DtmfKeys[static_cast<size_t>(i)]), wxDefaultPosition,
                              wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        grid->Add(keys[static_cast<size_t>(i)]);
        Watch(keys[static_cast<size_t>(i)]);
    }
    group->Add(grid, 0, wxALL, 4);
    column->Add(group, 0, wxALL | wxEXPAND, 2);
    return column;
}

void PanelTeamSIP::EnableFields()
{
    m_pServer->Enable(SipServerUsed(m_TypIndex));
    m_pLogin->Enable(SipAuthUsed(m_TypIndex));
    m_pPass->Enable(SipAuthUsed(m_TypIndex));
}

void PanelTeamSIP::EnableDTMF()
{
    for (wxRadioButton* key : m_pConfKeys)
        key->Enable(m_ConfDTMF);
}

void PanelTeamSIP::EnableProlongDTMF()
{
    for (wxRadioButton* key : m_pProlongKeys)
        key->Enable(m_ProlongDTMF);
}

void PanelTeamSIP::OnCbnSelchangeTypSipConnect(wxCommandEvent&)
{
    const int chosen = m_pTyp->GetSelection();
    if (chosen == wxNOT_FOUND)
        return;
    m_Changed = true;
    m_TypIndex = chosen;
    EnableFields();
}

void PanelTeamSIP::OnEnClickedConfDTMF(wxCommandEvent&)
{
    m_Changed = true;
    m_ConfDTMF = m_pConf->GetValue();
    EnableDTMF();
}

void PanelTeamSIP::OnEnClickedProlongDTMF(wxCommandEvent&)
{
    m_Changed = true;
    m_ProlongDTMF = m_pProlong->GetValue();
    EnableProlongDTMF();
}

void PanelTeamSIP::SetActive()
{
    const EditTeam& s = *m_pTeamSheet;
    // A TAVRCloud server forwards through a SIP server with authorization by name.
    m_TypIndex = CModelHost::Get().TypServer() == 2 ? 1 : s.m_TypConnSIP;
    m_DropIndex = s.m_OnAfterConfSIP ? 1 : 0;
    m_ConfDTMF = s.m_CodDTMF_SIP != 0;
    m_ProlongDTMF = s.m_DTMFProlongSIP != 0;
    m_Wait = s.m_DialUpSecSIP;
    m_Duration = s.m_CallDurSecSIP;
    EnableFields();
    if (const int b = DtmfButton(s.m_CodDTMF_SIP); b >= 0)
        m_pConfKeys[static_cast<size_t>(b)]->SetValue(true);
    if (const int b = DtmfButton(s.m_DTMFProlongSIP); b >= 0)
        m_pProlongKeys[static_cast<size_t>(b)]->SetValue(true);
    TransferDataToWindow();
    EnableDTMF();
    EnableProlongDTMF();
    m_Changed = false;
}

int PanelTeamSIP::SelectedCode(const std::array<wxRadioButton*, 12>& keys, int current)
{
    int code = current;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i]->GetValue())
            code = DtmfCode(static_cast<int>(i));
    return code;
}

bool PanelTeamSIP::Check()
{
    if (!ConfirmWaitValid(m_Wait))
    {
        TavrMessageBox(wxString::Format(_W_(30439), s_ConfirmMin, s_ConfirmMax), wxT("Zandor"), wxOK | wxCENTRE, this);
        return false;
    }
    if (!DurationValid(m_Duration))
    {
        TavrMessageBox(wxString::Format(_W_(30440), s_DurationMin, s_DurationMax), wxT("Zandor"), wxOK | wxCENTRE,
                       this);
        return false;
    }
    EditTeam& s = *m_pTeamSheet;
    s.m_CodDTMF_SIP = m_ConfDTMF ? SelectedCode(m_pConfKeys, s.m_CodDTMF_SIP) : 0;
    s.m_TypConnSIP = m_TypIndex;
    s.m_DialUpSecSIP = m_Wait;
    s.m_CallDurSecSIP = m_Duration;
    s.m_OnAfterConfSIP = m_DropIndex != 0;
    s.m_DTMFProlongSIP = m_ProlongDTMF ? SelectedCode(m_pProlongKeys, s.m_DTMFProlongSIP) : 0;
    return true;
}

// ---- the main frame's opener ----------------------------------------------------------------

int OpenEditTeam(wxWindow* parent, CTeam* team)
{
    if (team == nullptr)
        return wxID_CANCEL;
    EditTeam sheet(parent, team);
    return RunDialog(sheet);
}
