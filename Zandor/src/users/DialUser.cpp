#include "users/DialUser.h"

#include "base/ErrorXML.h"
#include "cmodel/ModelHost.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"
#include "users/ModalRun.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

#include <algorithm>

namespace users {

namespace {

wxDateTime TimeOf(const DBTime& t)
{
    return t.GetTime() != 0 ? wxDateTime(static_cast<time_t>(t.GetTime())) : wxDateTime::Now();
}

void Wipe(wxString& s)
{
    std::fill(s.begin(), s.end(), wxT('\0'));
    s.clear();
}

// Labels stand in a column 160 pixels wide; a longer one wraps instead of being cut.
wxStaticText* Label(wxWindow* parent, int id, int width = 160, int height = -1)
{
    auto* l = new wxStaticText(parent, wxID_ANY, _W_(static_cast<unsigned short>(id)), wxDefaultPosition,
                               wxSize(width, height), wxALIGN_RIGHT);
    l->Wrap(width);
    l->SetMinSize(wxSize(width, std::max(height, l->GetBestSize().GetHeight())));
    return l;
}

wxBoxSizer* Row(wxSizer* sizer)
{
    auto* r = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(r, 0, wxEXPAND | wxALL, 1);
    return r;
}

// The fields take their texts without a text event: only the operator's edits count.
wxTextCtrl* Text(wxWindow* parent, wxString* target, int width, long style = 0)
{
    return new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(width, -1), style,
                          StringValidator(target, wxString(), 0));
}

wxCheckBox* Check(wxWindow* parent, int id, bool* target, int width = -1)
{
    return new wxCheckBox(parent, wxID_ANY, _W_(static_cast<unsigned short>(id)), wxDefaultPosition,
                          wxSize(width, -1), 0, wxGenericValidator(target));
}

}  // namespace

CDialUser::CDialUser(CUserTeam* user, bool existing, wxWindow* parent, bool smsRow)
    : wxDialog(parent, wxID_ANY, _W_(30560)),
      m_User(user),
      m_Existing(existing),
      m_Admin((user->Flags & s_FlagAdmin) != 0),
      m_SmsRow(smsRow)
{
    TakeUser(*user);

    auto* top = new wxBoxSizer(wxVERTICAL);
    BuildIdentity(top);
    if (!m_Admin)
        BuildNotify(top);
    SetSizerAndFit(top);
    TransferDataToWindow();
    if (m_ChatLabel != nullptr)
    {
        m_ChatLabel->SetLabel(wxT("ID ") + TypMessenger());
        m_ChatLabel->Wrap(160);
    }
    if (m_Begin != nullptr)
    {
        m_Begin->SetValue(m_BeginTime);
        m_End->SetValue(m_EndTime);
    }
    // Edits count from here on: the values put in above are not the operator's.
    for (wxTextCtrl* t : {m_NameCtrl, m_PassCtrl, m_RepeatCtrl, m_NoteCtrl, m_PhoneCtrl, m_EmailCtrl, m_SipCtrl,
                          m_PostCtrl, m_ChatCtrl})
        if (t != nullptr)
            t->Bind(wxEVT_TEXT, &CDialUser::OnChange, this);
    for (wxCheckBox* c : m_Switch)
        if (c != nullptr)
            c->Bind(wxEVT_CHECKBOX, &CDialUser::OnChange, this);
    for (wxCheckBox* c : m_Day)
        if (c != nullptr)
            c->Bind(wxEVT_CHECKBOX, &CDialUser::OnChange, this);
    if (m_Begin != nullptr)
    {
        m_Begin->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { m_Modify = true; });
        m_End->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { m_Modify = true; });
    }
    if (m_Messenger != nullptr)
        m_Messenger->Bind(wxEVT_COMBOBOX, &CDialUser::OnChangeTypChatBot, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDialUser::OnClose, this);
    m_Modify = false;
}

void CDialUser::TakeUser(const CUserTeam& user)
{
    m_Name = toWxString(user.Name);
    m_Pass = s_PasswordShown;
    m_Repeat = s_RepeatShown;
    m_Note = toWxString(user.Comment);
    m_Phone = toWxString(user.Phone);
    m_Email = toWxString(user.EMail);
    m_Sip = toWxString(user.SIPURL);
    m_Post = toWxString(user.POSTURL);
    if (user.IDTelegram != 0)
        m_Chat = wxString::Format("%lld", static_cast<long long>(user.IDTelegram));
    m_BeginTime = TimeOf(user.BegNotify);
    m_EndTime = TimeOf(user.EndNotify);
    const CUserFlags f = CUserFlags::Unpack(user.Flags);
    m_Bool[swRefs] = f.refs;
    m_Bool[swSms] = f.sms;
    m_Bool[swEmail] = f.email;
    m_Bool[swPush] = f.push;
    m_Bool[swSip] = f.sip;
    m_Bool[swPost] = f.post;
    m_Bool[swChat] = f.chat;
    m_Bool[swNoService] = f.noService;
    for (int i = 0; i < 7; ++i)
        m_Days[i] = f.day[i];
    m_Kind = f.messenger;
}

void CDialUser::BuildIdentity(wxSizer* top)
{
    wxBoxSizer* r = Row(top);
    r->Add(Label(this, 30371), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_NameCtrl = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(192, -1), 0,
                                StringValidator(&m_Name, _W_(30371), 1));
    m_NameCtrl->SetMaxLength(32);
    r->Add(m_NameCtrl, 1);
    r = Row(top);
    r->Add(Label(this, 30429), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_PassCtrl = Text(this, &m_Pass, 192, wxTE_PASSWORD);
    m_PassCtrl->SetMaxLength(32);
    r->Add(m_PassCtrl, 1);
    r = Row(top);
    r->Add(Label(this, 30561), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_RepeatCtrl = Text(this, &m_Repeat, 192, wxTE_PASSWORD);
    m_RepeatCtrl->SetMaxLength(32);
    r->Add(m_RepeatCtrl, 1);
    r = Row(top);
    r->Add(Label(this, 30367), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_NoteCtrl = Text(this, &m_Note, 288);
    r->Add(m_NoteCtrl, 1);
}

void CDialUser::BuildNotify(wxSizer* top)
{
    wxBoxSizer* r = nullptr;
    m_Switch[swRefs] = Check(this, 30590, &m_Bool[swRefs]);
    top->Add(m_Switch[swRefs], 0, wxEXPAND | wxALL, 1);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(30520));
    wxWindow* b = box->GetStaticBox();
    if (m_SmsRow)
    {
        r = Row(box);
        r->Add(Label(b, 30562), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        m_PhoneCtrl = Text(b, &m_Phone, 192);
        r->Add(m_PhoneCtrl);
        m_Switch[swSms] = Check(b, 30563, &m_Bool[swSms]);
        r->Add(m_Switch[swSms], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    }
    r = Row(box);
    r->Add(new wxStaticText(b, wxID_ANY, wxT("email"), wxDefaultPosition, wxSize(160, -1), wxALIGN_RIGHT), 0,
           wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_EmailCtrl = Text(b, &m_Email, 192);
    r->Add(m_EmailCtrl);
    m_Switch[swEmail] = Check(b, 30399, &m_Bool[swEmail]);
    r->Add(m_Switch[swEmail], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    m_Switch[swPush] = Check(b, 30398, &m_Bool[swPush]);
    box->Add(m_Switch[swPush], 0, wxEXPAND | wxALL, 1);

    r = Row(box);
    r->Add(Label(b, 30564), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_SipCtrl = Text(b, &m_Sip, 192);
    r->Add(m_SipCtrl);
    m_Switch[swSip] = Check(b, 30565, &m_Bool[swSip]);
    r->Add(m_Switch[swSip], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    r = Row(box);
    r->Add(Label(b, 30566), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_PostCtrl = Text(b, &m_Post, 192);
    r->Add(m_PostCtrl);
    m_Switch[swPost] = Check(b, 30400, &m_Bool[swPost]);
    r->Add(m_Switch[swPost], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    r = Row(box);
    m_ChatLabel = Label(b, 30567, 160, 48);
    r->Add(m_ChatLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_ChatCtrl = Text(b, &m_Chat, 192);
    r->Add(m_ChatCtrl, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_Switch[swChat] = Check(b, 30401, &m_Bool[swChat]);
    column->Add(m_Switch[swChat]);
    wxArrayString kinds;
    for (int k = 0; k < 3; ++k)
        kinds.Add(toWxString(users::TypMessenger(k)));
    m_Messenger = new wxComboBox(b, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, kinds,
                                 wxCB_READONLY | wxCB_DROPDOWN, wxGenericValidator(&m_Kind));
    column->Add(m_Messenger, 0, wxEXPAND | wxTOP, 2);
    r->Add(column, 0, wxLEFT, 4);

    m_Switch[swNoService] = Check(b, 30568, &m_Bool[swNoService]);
    box->Add(m_Switch[swNoService], 0, wxEXPAND | wxALL, 1);

    box->Add(BuildNotifyTimes(b), 0, wxEXPAND | wxALL, 1);
    top->Add(box, 0, wxEXPAND | wxALL, 1);
}

wxSizer* CDialUser::BuildNotifyTimes(wxWindow* b)
{
    auto* when = new wxStaticBoxSizer(wxVERTICAL, b, _W_(30569));
    wxWindow* w = when->GetStaticBox();
    wxBoxSizer* r = Row(when);
    r->Add(new wxStaticText(w, wxID_ANY, _W_(30570)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_Begin = new wxTimePickerCtrl(w, wxID_ANY, m_BeginTime);
    r->Add(m_Begin, 0, wxRIGHT, 8);
    r->Add(new wxStaticText(w, wxID_ANY, _W_(30571)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_End = new wxTimePickerCtrl(w, wxID_ANY, m_EndTime);
    r->Add(m_End);
    // Monday and Saturday, Tuesday and Sunday, then Wednesday to Friday.
    const int order[5][2] = {{0, 5}, {1, 6}, {2, -1}, {3, -1}, {4, -1}};
    for (const auto& pair : order)
    {
        r = Row(when);
        for (int k = 0; k < 2; ++k)
        {
            const int day = pair[k];
            if (day < 0)
                continue;
            m_Day[day] = Check(w, 30572 + day, &m_Days[day], day <= 1 ? 160 : -1);
            r->Add(m_Day[day]);
        }
    }
    return when;
}

CDialUser::~CDialUser()
{
    // The typed password leaves no copy behind in the dialog.
    Wipe(m_Pass);
    Wipe(m_Repeat);
    for (wxTextCtrl* t : {m_PassCtrl, m_RepeatCtrl})
        if (t != nullptr)
            t->ChangeValue(wxString());
}

wxString CDialUser::TypMessenger() const
{
    return toWxString(users::TypMessenger(m_Kind));
}

void CDialUser::OnChange(wxCommandEvent&)
{
    m_Modify = true;
}

void CDialUser::OnChangeTypChatBot(wxCommandEvent&)
{
    m_Modify = true;
    m_Kind = m_Messenger->GetSelection();
    m_ChatLabel->SetLabel(wxT("ID ") + TypMessenger());
    m_ChatLabel->Wrap(160);
}

CUserEdit CDialUser::Edit() const
{
    CUserEdit e;
    e.name = toDBString(m_Name);
    e.password = toDBString(m_Pass);
    e.repeat = toDBString(m_Repeat);
    e.note = toDBString(m_Note);
    e.phone = toDBString(m_Phone);
    e.email = toDBString(m_Email);
    e.sipUrl = toDBString(m_Sip);
    e.postUrl = toDBString(m_Post);
    e.chatId = toDBString(m_Chat);
    e.begin = m_BeginTime.IsValid() ? static_cast<std::time_t>(m_BeginTime.GetTicks()) : -1;
    e.end = m_EndTime.IsValid() ? static_cast<std::time_t>(m_EndTime.GetTicks()) : -1;
    CUserFlags f = CUserFlags::Unpack(m_User->Flags);
    if (!m_Admin)
    {
        f.refs = m_Bool[swRefs];
        if (m_SmsRow)
            f.sms = m_Bool[swSms];
        f.email = m_Bool[swEmail];
        f.push = m_Bool[swPush];
        f.sip = m_Bool[swSip];
        f.post = m_Bool[swPost];
        f.chat = m_Bool[swChat];
        f.noService = m_Bool[swNoService];
        for (int i = 0; i < 7; ++i)
            f.day[i] = m_Days[i];
        f.messenger = m_Kind;
    }
    e.flags = f;
    return e;
}

bool CDialUser::getContr()
{
    const CUserEdit e = Edit();
    const CUserCheck check = CheckUser(e, m_Existing, m_SmsRow, m_Admin);
    if (check.text != 0)
    {
        TavrMessageBox(toWxString(check.message), wxT("Zandor"), wxOK | wxICON_ERROR, this);
        return false;
    }
    ApplyUser(e, m_Existing, m_Admin, *m_User);
    return true;
}

void CDialUser::OnClose(wxCloseEvent& event)
{
    if (CloseEditor(*this, event, !m_Existing || m_Modify, s_IdCancel) != saveYes)
        return;
    if (!Validate() || !TransferDataFromWindow())
    {
        event.Veto();
        return;
    }
    if (m_Begin != nullptr)
    {
        // Only the time of day counts; the day is the one the model keeps.
        const wxDateTime b = m_Begin->GetValue(), e = m_End->GetValue();
        m_BeginTime = wxDateTime(1, wxDateTime::Jan, 2000, b.GetHour(), b.GetMinute(), b.GetSecond());
        m_EndTime = wxDateTime(1, wxDateTime::Jan, 2000, e.GetHour(), e.GetMinute(), e.GetSecond());
    }
    const DBString name = toDBString(m_Name);
    if (!name.empty() && (!m_Existing || name != m_User->Name))
    {
        TAVRCloud::CUserTeamTab* table = m_User->Table();
        CUserTeam* other = table != nullptr ? table->Find(name.c_str()) : nullptr;
        if (other != nullptr && other != m_User)
        {
            TavrMessageBox(_W_(30579), wxT("Zandor"), wxOK | wxICON_ERROR, this);
            event.Veto();
            return;
        }
    }
    if (!getContr())
    {
        event.Veto();
        return;
    }
    if (!WriteNode(*m_User, m_Existing))
    {
        event.Veto();
        return;
    }
    EndModal(s_IdOk);
}

}  // namespace users
