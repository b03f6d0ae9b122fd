// The console's first window: the modal connect sheet. Its pages choose a server entry
// and connect, edit the entry, test the sound devices and edit the console-wide options
// of the connection list. It ends with wxID_OK only when the connect page has connected;
// every other way out means that no connection exists.
#pragma once

#include <wx/bookctrl.h>
#include <wx/propdlg.h>

class CConnectEnv;
class ConnectPanel;
class ParamConnectPanel;
class TestVoicePanel;
class ParamGeneralPanel;

class ConnectSheet : public wxPropertySheetDialog
{
public:
    explicit ConnectSheet(CConnectEnv& env);
    ~ConnectSheet() override;

    // Leaves every page in turn (connect, server, sound, general) and stops at the first
    // that refuses; true when all accepted.
    bool SaveAll();

    ConnectPanel* CreatePanelConnect(wxWindow* parent);
    ParamConnectPanel* CreatePanelParamConnect(wxWindow* parent);
    TestVoicePanel* CreatePanelTestVoice(wxWindow* parent);
    ParamGeneralPanel* CreatePanelParamGeneral(wxWindow* parent);

    // Selects a page the way a click on its tab does (the page left may refuse).
    void SelectPage(int index);
    // The connect page has connected: the sheet ends with wxID_OK.
    void EndConnected();

    void OnClose(wxCloseEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);

    ConnectPanel* PanelConnect() const { return m_Connect; }
    ParamConnectPanel* PanelParamConnect() const { return m_ParamConnect; }
    TestVoicePanel* PanelTestVoice() const { return m_TestVoice; }
    ParamGeneralPanel* PanelParamGeneral() const { return m_ParamGeneral; }

private:
    // The page's leave check; false keeps the sheet on it.
    bool LeavePage(int index);
    void EnterPage(int index);

    CConnectEnv& m_Env;
    ConnectPanel* m_Connect = nullptr;
    ParamConnectPanel* m_ParamConnect = nullptr;
    TestVoicePanel* m_TestVoice = nullptr;
    ParamGeneralPanel* m_ParamGeneral = nullptr;
    bool m_Closing = false;  // the book control sends page events while it is taken down

    wxDECLARE_EVENT_TABLE();
};
