#pragma once
// The one window of the server configurator: a property sheet that first shows only the
// connect page and, once the server's documents are in, the settings pages the server's
// state allows. Save checks every page, sends every changed document (SetConfig, SetStruct,
// SetUnit, in this order) and ends the program; Close asks what to do with unsaved changes.

#include "host/AppHost.h"
#include "server/SaveCheck.h"
#include "server/SaveRules.h"

#include "ui/SheetDialog.h"

#include <string>
#include <vector>

class wxButton;
class PanelAlert;
class PanelConnect;
class PanelDrv;
class PanelConnects;
class PanelDebug;
class PanelIP;
class PanelKey;
class PanelLU;
class PanelMenu;
class PanelNET;
class PanelOPC;
class PanelZevrLU;
class PanelSIP;
class PanelSQL;
class PanelTeam;
class PropertySheetPanel;

class MerovaxDialog : public CSheetDialog, public CMainHost
{
public:
    MerovaxDialog();
    ~MerovaxDialog() override;

    // ID_CONNECT: the documents are in; the pages are added and the connect page leaves.
    void OnConnect(wxCommandEvent& event);
    // Every settings page stores itself; false at the first that refuses.
    bool SaveAll();
    void OnOK(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    void EnableSave(bool enable);
    bool IsSaveEnabled() const;
    // The change marks of the application, the structure and the unit list.
    CSaveMarks Marks() const;

    PanelConnect* Connect() const { return m_Connect; }
    PanelMenu* Menu() const { return m_Menu; }
    PanelDrv* Drv() const { return m_Drv; }
    PanelLU* LU() const { return m_LU; }
    PanelZevrLU* ZevrLU() const { return m_ZevrLU; }
    PanelSQL* SQL() const { return m_SQL; }
    PanelNET* NET() const { return m_NET; }
    PanelKey* Key() const { return m_Key; }
    PanelTeam* Team() const { return m_Team; }
    PanelAlert* Alert() const { return m_Alert; }
    PanelSIP* SIP() const { return m_SIP; }
    PanelOPC* OPC() const { return m_OPC; }
    PanelConnects* Connects() const { return m_Connects; }
    PanelDebug* Debug() const { return m_Debug; }
    PanelIP* IP() const { return m_IP; }
    wxButton* SaveButton() const { return m_Save; }
    // The pages in the order SaveAll asks them.
    const std::vector<PropertySheetPanel*>& SavePages() const { return m_SaveOrder; }

    // After a save of the settings or of the structure, whatever became of it (taken, not
    // taken, merged over another writer's change): the pages show what the server holds, with
    // the changes made here that it did not take still over it, and the next save changes
    // only what is changed here.
    void TakeServersSettings(const COutcome& o) override;
    wxWindow* Window() override { return this; }
    void RefreshIP() override;
    void TakeServersStructure(const COutcome& o);

private:
    void LogPage(const wxString& line) override;
    // The page on show loads itself again from the documents.
    void ShowAgain();

    PanelConnect* m_Connect = nullptr;
    PanelKey* m_Key = nullptr;
    PanelLU* m_LU = nullptr;
    PanelSQL* m_SQL = nullptr;
    PanelNET* m_NET = nullptr;
    PanelMenu* m_Menu = nullptr;
    PanelTeam* m_Team = nullptr;
    PanelAlert* m_Alert = nullptr;
    PanelSIP* m_SIP = nullptr;
    PanelOPC* m_OPC = nullptr;
    PanelConnects* m_Connects = nullptr;
    PanelDebug* m_Debug = nullptr;
    PanelIP* m_IP = nullptr;
    PanelZevrLU* m_ZevrLU = nullptr;
    PanelDrv* m_Drv = nullptr;
    wxButton* m_Save = nullptr;
    std::vector<PropertySheetPanel*> m_SaveOrder;

    wxDECLARE_EVENT_TABLE();
};
