// The configurator's only top-level window: a property sheet whose notebook holds the
// connection page and, once the unit's image has been read, the parameter pages; a row of
// four buttons below (Save, Additional functions, Close, About).
//
// The frame runs the page protocol (SetActive when a page is shown, KillActive when it is
// left or before a save), adds and removes the page set, writes the changed blocks back
// and restarts the unit, sends the periodic link packet, handles the packets of the unit
// (FrameDispatch.cpp) and starts the service tools (FrameTools.cpp).
#pragma once

#include "image/SaveRules.h"
#include "pages/PageUtil.h"
#include "pages/TessarineEvents.h"

#include <wx/propdlg.h>
#include <wx/timer.h>

class CConnect;
class CSystem;
class CVoice;
class CLink;
class COwn;
class CDirect;
class CStatistic;
class CDescriptor;
class CWiFi;
class CRIN;
class CMQTT;
class CG4;
class CPackV7;
class PropertySheetPanel;
class wxBookCtrlEvent;

class TessarineFrame : public wxPropertySheetDialog, public page::IFrame
{
public:
    static constexpr int s_TimerLinkId = 5999;
    static constexpr int s_TimerSaveId = 5998;

    TessarineFrame();
    ~TessarineFrame() override;

    // After the frame is shown: the connection page becomes current.
    void Start();

    bool Connect() override;
    bool Disconnect() override;
    void StartLink() override;
    void StopLink() override;
    bool AddParam();
    bool RemoveParam() override;
    void RemovePage(PropertySheetPanel* page);
    bool Destroy() override;

    // The Save button follows a page's changes.
    void EnableSave() override;
    COwn* PageOwn() override { return m_PageOwn; }

    // Handlers (public so tests reach them as the toolkit does).
    void OnApply(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnMoreUtil(wxCommandEvent& event);
    void OnTool(wxCommandEvent& event);
    void OnWrenlo(wxCommandEvent& event);
    void OnNVRAM(wxCommandEvent& event);
    void OnDovrin(wxCommandEvent& event);
    void OnBattery(wxCommandEvent& event);
    void OnDisp(wxCommandEvent& event);
    void OnMngPack(wxCommandEvent& event);
    void OnNoLink(wxCommandEvent& event);
    void OnLinkBack(wxCommandEvent& event);
    void OnClrUtil(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnTimerSendLink(wxTimerEvent& event);
    void OnTimerSave(wxTimerEvent& event);

    // One packet of the unit (the dispatcher's body).
    void HandlePack(const CPackV7& pack);
    // One second of waiting for the unit's write confirmations.
    void SaveTick();
    // The popup menu of the additional-functions button (ids and texts).
    static const int s_ToolItems[6];

    PropertySheetPanel* CurrentPage();

    CConnect* m_PageConnect = nullptr;
    CSystem* m_PageSystem = nullptr;
    CVoice* m_PageVoice = nullptr;
    CLink* m_PageLink = nullptr;
    COwn* m_PageOwn = nullptr;
    CDirect* m_PageDirect = nullptr;
    CStatistic* m_PageStatistic = nullptr;
    CDescriptor* m_PageDescriptor = nullptr;
    CWiFi* m_PageWiFi = nullptr;
    CRIN* m_PageRIN = nullptr;
    CMQTT* m_PageMQTT = nullptr;
    CG4* m_PageG4 = nullptr;
    wxButton* m_BtnSave = nullptr;
    wxButton* m_BtnMore = nullptr;
    wxTimer m_TimerLink;
    wxTimer m_TimerSave;
    bool m_Closing = false;
    CSaveJob m_Save;

private:
    void AddPage(PropertySheetPanel* page, unsigned short text, bool select = false);
    void HandleWho(const CPackV7& pack);
    void HandleRead(const CPackV7& pack);
    void CompleteRead();
    void HandleWrite(const unsigned char* data, int n);
    void FinishSave(unsigned short failText, int code);
    void StartTool(int tool);

};
