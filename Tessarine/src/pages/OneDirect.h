// The editor of one static link record: neighbour identifier, data and voice ports, the
// basic link (address or domain) and the optional alternative link.
#pragma once

#include "pages/PageData.h"

#include <cstdint>
#include <functional>

#include <wx/dialog.h>

class CListDirect;
class wxCheckBox;
class wxTextCtrl;

class COneDirect : public wxDialog
{
public:
    COneDirect(CListDirect* list, int index, wxWindow* parent);

    void OnInitDialog(wxInitDialogEvent& event);
    void SetEnable();
    void OnEnChangeDomain(wxCommandEvent& event);
    void OnBnClickedExistAlter(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    // The closing steps of a refusable close request: true when the dialog ended.
    bool TryClose();
    // Ends the dialog with a code (modal or not).
    void Finish(int code);

    // How the link list runs the editor: modally, unless a test runs it its own way.
    static std::function<int(COneDirect&)> s_Run;

    int m_Ident = 0;
    int m_DataPort = 0;
    int m_VoicePort = 0;
    int m_Kind = 1;
    std::uint32_t m_IP = 0;
    int m_Return = 0;
    std::uint32_t m_AltIP = 0;
    bool m_ExistAlter = false;
    int m_Index;
    wxString m_Domain;
    CListDirect* m_pList;
    wxTextCtrl* m_pEditIP = nullptr;
    wxTextCtrl* m_pEditDomain = nullptr;
    wxCheckBox* m_pCheckAlter = nullptr;
    wxTextCtrl* m_pEditReturn = nullptr;
    wxTextCtrl* m_pEditAltIP = nullptr;
    wxTextCtrl* m_pEditIdent = nullptr;
    wxTextCtrl* m_pEditData = nullptr;
    wxTextCtrl* m_pEditVoice = nullptr;

};
