#pragma once
// The configuration dialog of a software bus controller: the server's configuration of the
// slot (GetConfigSlot), its own addresses (link 0: the main network interface, two additional
// ones that can be switched on, the data and voice ports), its network key, and the list of
// its internal links to other controllers. Apply, or agreeing to save on closing, sends it
// back (SetConfigSlot).

#include "network/ListVuvLink.h"

#include "base/ErrorXML.h"
#include "network/StructVUV.h"

#include <wx/dialog.h>

#include <string>

class wxButton;
class wxCheckBox;
class wxTextCtrl;

class CDialVUV : public wxDialog
{
public:
    // Fetches the configuration; ErrorXML when it cannot be fetched or read.
    CDialVUV(CSlot* slot, wxWindow* parent);
    ~CDialVUV() override;

    void Load();
    // Shows the configuration's document as the server sends it; ErrorXML when it does not
    // parse. `base` is what the next save counts the changes made here from (empty: `text`).
    void Take(const std::string& text, const std::string& base = std::string());
    // The configuration of unit `um`, slot `slot` in the form Save writes it: its key with a
    // fresh half, or without one (to compare).
    static std::string AsWritten(int um, int slot, const std::string& text, bool freshHalf);
    // Checks the fields and sends the configuration; ErrorXML (with an empty text when a
    // message has already been shown).
    void Save();
    bool IsModify() const { return m_Modify; }
    void ClearModify();
    void OnEnChange(wxCommandEvent& event);
    void OnSetModify(wxCommandEvent& event) { OnEnChange(event); }
    void OnEnChangeKeyNet(wxCommandEvent& event);
    void OnEnableIP1(wxCommandEvent& event);
    void OnEnableIP2(wxCommandEvent& event);
    void OnBnClickedApply(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnRefresh(wxCommandEvent& event);
    // The closing protocol: 5100 or 16 when the dialog ends, 0 when it stays.
    int Confirm();
    std::string Query() const;

    CDispLLC m_Driver;
    CPultVUV m_Config{&m_Driver};
    CLinkVUV* m_pLink0 = nullptr;
    CSlot* m_pSlot;
    CListVuvLink* m_pList = nullptr;
    int m_IP = 0;
    int m_IPDop1 = 0;
    bool m_Enable1 = false;
    int m_IPDop2 = 0;
    bool m_Enable2 = false;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    wxString m_Key;
    bool m_KeyChanged = false;
    bool m_Modify = false;
    wxCheckBox* m_Check1 = nullptr;
    wxCheckBox* m_Check2 = nullptr;
    wxTextCtrl* m_Field1 = nullptr;
    wxTextCtrl* m_Field2 = nullptr;
    wxTextCtrl* m_KeyField = nullptr;
    wxButton* m_Apply = nullptr;

private:
    void ShowInterfaces();
    static void Report(ErrorXML& e);
};
