#pragma once
// The import and export page: the server's structure and V7 unit list to files and back,
// and teams taken from another dispatch server or from a console's downloaded file. A
// successful import or load ends the configurator (the server restarts with the change).

#include "server/SaveCheck.h"

#include "ui/PropertySheetPanel.h"

#include <wx/dialog.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class wxButton;
class CCloud;

class PanelMenu : public PropertySheetPanel
{
public:
    static constexpr const char* m_FileStruct = "TAVRServerStruct.xml";
    static constexpr const char* m_FileUnits = "TAVRServerUnits.xml";

    explicit PanelMenu(wxWindow* parent);
    // A reading left after a Cancel ends first.
    ~PanelMenu() override;
    void Init();
    // With teams on the server the three imports are disabled, else the export and the
    // two loads; a button disabled once stays disabled.
    void SetActive() override;
    bool KillActive() override { return true; }

    void OnExportAllServer(wxCommandEvent& event);
    void OnImportAllServer(wxCommandEvent& event);
    void OnImportAllDomain(wxCommandEvent& event);
    void OnImportAllDisp(wxCommandEvent& event);
    void OnLoadDisp(wxCommandEvent& event);
    void OnLoadHubrik(wxCommandEvent& event);

    wxButton* Button(int index) const { return m_Buttons[index]; }

    // The file dialog of the console-file load (tests put their answer here): true when a
    // file was chosen, its path in `path`.
    static std::function<bool(wxWindow* parent, wxString& path)> s_ChooseFile;

private:
    // Runs one handler: an ErrorXML goes to the error log and an error box (an empty text
    // ends the handler silently); `prefix` comes before the error's text.
    template <class F>
    void Guard(const wxString& prefix, F steps);
    void ImportAll(const char* structFile, const char* unitsFile);
    // The success box (with the notes of answers lost and found taken), then the
    // configurator ends.
    void Finish(unsigned short text, const wxString& notes = wxString());
    // Sends one request of an import or a load. When the server does not hold it, the box
    // tells what became of it (with `held`, the requests of the same import it took) and an
    // empty ErrorXML ends the handler; a lost answer found taken adds its line to `notes`.
    void Send(const CChange& change, const COutcomeTexts& texts, const std::vector<wxString>& held, wxString& notes,
              CChangeFate* fate = nullptr);
    // The team name dialog; false when it was not confirmed.
    bool AskName(wxString& name);
    // Checks that the two console files can be opened (ErrorXML with path and errno).
    void CheckDispFiles();
    // Loads a team's two files into a separate structure, names it, sends it with AddTeam.
    void SendTeam(CCloud& team, const wxString& name, const char* command);

    // The unit list that an earlier whole import of this run got onto the server while its
    // structure did not get there: the next import sends only the structure.
    std::string m_UnitsTaken;
    // The unit list of an earlier whole import whose fate stayed unknown: before it goes
    // again, the server's list is read to see whether it holds it.
    std::string m_UnitsUnsure;
    // Reads a console's team file (and its users file, unless empty) into a structure of its
    // own, off the window thread, with the wait window and its Cancel. The reading's errors
    // are raised here; after Cancel an empty ErrorXML ends the handler silently, and the
    // reading, which cannot be stopped half way, ends by itself and is dropped.
    std::unique_ptr<CCloud> LoadTeamFiles(const std::string& structFile, const std::string& usersFile);

    wxButton* m_Buttons[6] = {};
    std::thread m_Loader;
};

// The name of a team being loaded: a text of at most 32 characters, not empty.
class CDialAddTeam : public wxDialog
{
public:
    CDialAddTeam(const wchar_t* name, wxWindow* parent);
    ~CDialAddTeam() override;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnBnClickedCreate(wxCommandEvent& event);
    void OnBnClickedCancel(wxCommandEvent& event);

    wxString m_Name;
    wxTextCtrl* NameField() const { return m_Field; }

private:
    wxTextCtrl* m_Field = nullptr;

    wxDECLARE_EVENT_TABLE();
};
