// The user dialog: a user's name, password and note, and, for a user who is not an
// administrator, the right to change lifts' reference data and the notification channels
// with their days and hours. The stored password is never loaded: both password fields
// open with placeholders, and an existing user whose fields stay untouched keeps its
// password. Closing asks "Save ?"; Yes checks, writes the user and its element.
#pragma once

#include "users/UserRules.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/dateevt.h>
#include <wx/timectrl.h>

namespace users {

class CDialUser : public wxDialog
{
public:
    // `smsRow`: the console's server sends SMS (it is not a TAVRCloud server).
    CDialUser(CUserTeam* user, bool existing, wxWindow* parent, bool smsRow);
    ~CDialUser() override;

    bool getContr();
    wxString TypMessenger() const;

    // The controls a test drives (null when the dialog has no such row).
    wxTextCtrl* m_NameCtrl = nullptr;
    wxTextCtrl* m_PassCtrl = nullptr;
    wxTextCtrl* m_RepeatCtrl = nullptr;
    wxTextCtrl* m_NoteCtrl = nullptr;
    wxTextCtrl* m_PhoneCtrl = nullptr;
    wxTextCtrl* m_EmailCtrl = nullptr;
    wxTextCtrl* m_SipCtrl = nullptr;
    wxTextCtrl* m_PostCtrl = nullptr;
    wxTextCtrl* m_ChatCtrl = nullptr;
    wxCheckBox* m_Switch[8] = {};  // refs, sms, email, push, sip, post, chat, noService
    wxCheckBox* m_Day[7] = {};
    wxComboBox* m_Messenger = nullptr;
    wxStaticText* m_ChatLabel = nullptr;
    wxTimePickerCtrl* m_Begin = nullptr;
    wxTimePickerCtrl* m_End = nullptr;

    enum typSwitch : int
    {
        swRefs = 0,
        swSms,
        swEmail,
        swPush,
        swSip,
        swPost,
        swChat,
        swNoService,
    };

private:
    // The values of the user the fields start with, and the dialog's groups of controls:
    // the name, password and comment; the notifications (for a user who is no
    // administrator) with their hours and days.
    void TakeUser(const CUserTeam& user);
    void BuildIdentity(wxSizer* top);
    void BuildNotify(wxSizer* top);
    wxSizer* BuildNotifyTimes(wxWindow* box);
    void OnChange(wxCommandEvent& event);
    void OnChangeTypChatBot(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    CUserEdit Edit() const;

    CUserTeam* m_User;
    bool m_Existing;
    bool m_Admin;
    bool m_SmsRow;
    bool m_Modify = false;
    wxString m_Name, m_Pass, m_Repeat, m_Note, m_Phone, m_Email, m_Sip, m_Post, m_Chat;
    bool m_Bool[8] = {};
    bool m_Days[7] = {};
    int m_Kind = 0;
    wxDateTime m_BeginTime, m_EndTime;
};

}  // namespace users
