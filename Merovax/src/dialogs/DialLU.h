#pragma once
// The dialog of one V7 lift unit of the server's list: its identifier (only while the unit
// is new), whether the server reaches it through the cloud service or through another
// server (that server's address and port), whether its data go to the OPC server, its key
// among the server's keys and a note. It has no buttons: the close box asks whether to save,
// and the unit is written only when every check passes.

#include "documents/ConfigDomain.h"
#include "documents/Units.h"

#include <netinet/in.h>

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// The checks and the writing, without the window.
struct CDialLUData
{
    int m_Node = 0;
    bool m_ViaCloud = false;
    bool m_OtherServer = false;
    bool m_OPC = false;
    in6_addr m_Other{};
    int m_Port = 0;
    wxString m_KeyName;
    wxString m_Note;

    // The working copies of a unit.
    static CDialLUData From(const Unit7& unit, const TAVRDomain::CDomainCFG& domain);
    // The checks in order: 0 when they pass (and the unit is written), else the warning's
    // text id. `units` is the application's list (the unit itself does not count).
    int Contr(Unit7& unit, const Unit7Array& units, const TAVRDomain::CDomainCFG& domain) const;
};

class CDialLU : public wxDialog
{
public:
    CDialLU(Unit7* unit, bool existing, wxWindow* parent);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnBnClickedLinkOverCloud(wxCommandEvent& event);
    void OnBnClickedLinkOverServer(wxCommandEvent& event);
    void OnCbnSelchangeLuKey(wxCommandEvent& event);
    void OnEnChange(wxCommandEvent& event);
    // Checks and writes; true when the unit was written.
    bool getContr();

    wxTextCtrl* NodeField() const { return m_NodeField; }
    wxCheckBox* CloudBox() const { return m_CloudBox; }
    wxCheckBox* ServerBox() const { return m_ServerBox; }
    wxTextCtrl* AddressField() const { return m_AddressField; }
    wxTextCtrl* PortField() const { return m_PortField; }
    wxCheckBox* OpcBox() const { return m_OpcBox; }
    wxChoice* KeyChoice() const { return m_KeyChoice; }
    wxTextCtrl* NoteField() const { return m_NoteField; }
    bool IsChanged() const { return m_Modify; }

private:
    // The server box, address and port follow the two link flags.
    void EnableLinks();
    // Warnings 10390 and 10391 for a key name (the cloud rule only with `cloud`).
    void CheckKey(const wxString& name, bool cloud);

    Unit7* m_Unit;
    bool m_Existing;
    CDialLUData m_Data;
    bool m_Modify = false;
    wxTextCtrl* m_NodeField = nullptr;
    wxCheckBox* m_CloudBox = nullptr;
    wxCheckBox* m_ServerBox = nullptr;
    wxTextCtrl* m_AddressField = nullptr;
    wxTextCtrl* m_PortField = nullptr;
    wxCheckBox* m_OpcBox = nullptr;
    wxChoice* m_KeyChoice = nullptr;
    wxTextCtrl* m_NoteField = nullptr;
};
