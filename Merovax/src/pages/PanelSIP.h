#pragma once
// The SIP page: what the server does with a lift call it forwards to a SIP phone (the
// server's SIP forwarding document, fetched on every showing and saved at once with the
// page's own Save), and beside it the test call through the server to a SIP phone.

#include "documents/SIPCFG.h"
#include "sip/SipTest.h"

#include "ui/PropertySheetPanel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;
class wxBoxSizer;

class PanelSIP : public PropertySheetPanel, public CSipHost
{
public:
    explicit PanelSIP(wxWindow* parent);
    ~PanelSIP() override;
    void Init();
    void SetActive() override;
    bool KillActive() override;

    bool getData();
    void OnBnClickedSave(wxCommandEvent& event);
    void OnEnChange(wxCommandEvent& event);
    void OnEnClickedConfDTMF(wxCommandEvent& event);
    void OnEnClickedProlongDTMF(wxCommandEvent& event);
    void EnableDTMF();
    void EnableProlongDTMF();

    // The key of a keypad by its character ('1'..'9', '*', '0', '#'); null for another.
    wxRadioButton* Key(int pad, int character) const;
    wxChoice* ClearList() const { return m_ClearList; }
    wxTextCtrl* WaitField() const { return m_WaitField; }
    wxTextCtrl* DurationField() const { return m_DurField; }
    wxCheckBox* ConfBox() const { return m_ConfBox; }
    wxCheckBox* ProlongBox() const { return m_ProlongBox; }
    wxButton* SaveButton() const { return m_Save; }
    bool IsModify() const { return m_Modify; }
    // The document was fetched from the server at the last showing.
    bool IsFetched() const { return m_Fetched; }
    const CSIPCFG& Document() const { return m_SIP; }

    // The characters of the twelve keys in their grid order.
    static const char s_Keys[12];

    // ---- the test call ----
    void OnBnClickedCall(wxCommandEvent& event);
    void OnBnClickedHangup0(wxCommandEvent& event);
    void OnSIPNotification(wxCommandEvent& event);
    void OnCbnSelchangeTypSipConnect(wxCommandEvent& event);
    // Appends the text and CR LF to the test's log field.
    void Log(const wchar_t* text);
    // From the link's thread: a SIP_NOTIFICATION for the page (typ, the channel, cod).
    void Notify(int typ, int cod) override;

    CSipCall& Call() override { return m_Call; }
    CSendSIP* Sender() const override { return m_Send.get(); }
    CReceivSIP* Receiver() const override { return m_Receiv.get(); }
    SoftCodec* Codec() const override { return m_Codec.get(); }
    bool IsCalling() const { return m_Receiv && m_Receiv->IsRunning(); }

    wxChoice* MicList() const { return m_MicList; }
    wxChoice* SpeakerList() const { return m_SpkList; }
    wxTextCtrl* DstField() const { return m_DstField; }
    wxChoice* WayList() const { return m_WayList; }
    wxButton* CallButton() const { return m_CallBtn; }
    wxTextCtrl* SrcField() const { return m_SrcField; }
    wxTextCtrl* AccountField() const { return m_AccountField; }
    wxButton* HangupButton() const { return m_HangupBtn; }
    wxTextCtrl* PassField() const { return m_PassField; }
    wxTextCtrl* LogField() const { return m_LogField; }

    // The sound devices offered (tests put theirs here): ALSA's hinted "default" and
    // "pulse" devices.
    static std::function<std::vector<std::string>()> s_DeviceNames;

private:
    void BuildSettings(wxBoxSizer* column);
    void BuildTest(wxBoxSizer* column);
    // Device lists and the stored test parameters.
    void PrepareTest();
    void ReadParams();
    void WriteParams();
    // One line in the log field when the password is kept for this run only.
    void NoteSecretStore();
    void EnableByWay();
    void EnableIdle();
    // Steps 1 to 3 of ending a call (the notification, the wait, the link and sound stopped).
    void EndCall();
    void Load();
    // The fields from the document held.
    void Fill();
    bool Save();
    // The server's document after a save becomes the page's; `base` (empty: the document) is
    // what the next save counts the page's changes from.
    void TakeServers(const std::string& text, const std::string& base = std::string());
    // The settings document in the form the page writes it.
    static std::string AsWritten(const std::string& text);
    // The ticked key's character, 0 when none is ticked.
    int Ticked(int pad) const;
    void Tick(int pad, int character);

    CSIPCFG m_SIP;
    int m_Clear = 0;
    int m_Wait = 0;
    bool m_Conf = false;
    int m_Duration = 0;
    bool m_Prolong = false;
    bool m_Modify = false;
    bool m_Fetched = false;

    wxChoice* m_ClearList = nullptr;
    wxTextCtrl* m_WaitField = nullptr;
    wxTextCtrl* m_DurField = nullptr;
    wxCheckBox* m_ConfBox = nullptr;
    wxCheckBox* m_ProlongBox = nullptr;
    wxRadioButton* m_Keys[2][12] = {};
    wxButton* m_Save = nullptr;

    CSipCall m_Call;
    std::unique_ptr<CReceivSIP> m_Receiv;
    std::unique_ptr<CSendSIP> m_Send;
    std::unique_ptr<SoftCodec> m_Codec;
    wxString m_Mic;
    wxString m_Spk;
    wxString m_Dst;
    int m_Way = 0;
    wxString m_Src;
    wxString m_Account;
    wxString m_Password;
    wxChoice* m_MicList = nullptr;
    wxChoice* m_SpkList = nullptr;
    wxTextCtrl* m_DstField = nullptr;
    wxChoice* m_WayList = nullptr;
    wxButton* m_CallBtn = nullptr;
    wxTextCtrl* m_SrcField = nullptr;
    wxTextCtrl* m_AccountField = nullptr;
    wxButton* m_HangupBtn = nullptr;
    wxTextCtrl* m_PassField = nullptr;
    wxTextCtrl* m_LogField = nullptr;

    wxDECLARE_EVENT_TABLE();
};
