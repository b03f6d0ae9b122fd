#pragma once
// The Ethernet and link parameter dialog of a node: its own record and the 16 link records
// with their alternative addresses, the link timing and sound levels, the network key, the
// address mode with the PPPoE login and password, the live Ethernet status and the byte
// counters of the links. Everything is read from the node's memory (EthRules.h) as the
// answers arrive; saving checks the values, writes the memory back, waits until the node
// has confirmed every write, and restarts it. With a file name it shows a saved memory
// image, answered by the slot's structure, and cannot save.

#include "EthRules.h"
#include "NodeDialog.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

class CToAlterIP;
class wxButton;
class wxCheckBox;
class wxNotebook;
class wxRadioButton;
class wxSlider;
class wxTextCtrl;

class CParamETH : public CNodeDialog
{
public:
    CParamETH(wxWindow* parent, CSlot* slot, const std::string& fileName, CNodeHost& host);

    void AskList();
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    void EnablDisabl(int i);
    void AlterIp(int n);
    void ReDrawAlter();
    void SendLink(CLinkVUV* link, bool inUse);

    void OnEthAsk(wxCommandEvent&);
    void OnEthSave(wxCommandEvent&);
    void OnDefVal(wxCommandEvent&);
    void OnSliderScroll(wxScrollEvent&);
    void SetVol();
    void OnEnChangeKeyNet(wxCommandEvent&);
    void OnBnClickedDhcp(wxCommandEvent&);
    void OnBnClickedStaticIp(wxCommandEvent&);
    void OnBnClickedPppoe(wxCommandEvent&);
    void OnBnClickedOwnRefresh(wxCommandEvent&);
    void OnBnClickedRefreshStatIo(wxCommandEvent&);
    void OnBnClickedClearStatIo(wxCommandEvent&);

    static constexpr int Links = CEthRules::Links;

    std::string m_FileName;
    wxString m_TitleBase;
    std::array<CEthRules::Row, Links + 1> m_Rows;  // 0 the own record, 1..16 the links
    CEthRules::Settings m_Set;
    int m_AddrMode = 0;
    wxString m_Login, m_Password, m_KeyText;
    int m_KeyRaw = 0;
    bool m_KeyChanged = false;
    bool m_StatusSeen = false;
    bool m_PppoeAllowed = false;
    bool m_StatAsked = false;
    bool m_TitleSet = false;
    // The memory reads asked and not yet answered, by address: Save waits for all of them.
    std::set<int> m_Unread;
    // A reading is being asked (its waits handle events, a click among them): another one
    // begun meanwhile would bring a second set of answers after Save is offered, over what
    // the user typed.
    bool m_Asking = false;
    bool m_AskAgain = false;
    std::array<std::array<std::uint32_t, 4>, Links> m_Stat{};  // per link: data out, in, voice out, in

    // The controls of each row, in the order UM, slot, IP, mask, gateway, MAC, data port,
    // voice port; the marker and the check box (links only) beside.
    struct RowCtrls
    {
        wxCheckBox* on = nullptr;
        wxTextCtrl* um = nullptr;
        wxTextCtrl* slot = nullptr;
        wxTextCtrl* ip = nullptr;
        CToAlterIP* alt = nullptr;
        wxTextCtrl* mask = nullptr;
        wxTextCtrl* gateway = nullptr;
        wxTextCtrl* mac = nullptr;
        wxTextCtrl* dataPort = nullptr;
        wxTextCtrl* voicePort = nullptr;
    };
    std::array<RowCtrls, Links + 1> m_Ctrl;
    std::array<wxTextCtrl*, 5> m_SetFields{};  // AutoDog, restart wait, neighbours, repeats, ack wait
    wxCheckBox* m_NoRouting = nullptr;
    wxTextCtrl* m_InputText = nullptr;
    wxTextCtrl* m_OutputText = nullptr;
    wxSlider* m_InputSlider = nullptr;
    wxSlider* m_OutputSlider = nullptr;
    // The two pages: the records; the settings with the mode, status and statistics.
    wxNotebook* m_Book = nullptr;
    wxButton* m_Save = nullptr;
    wxButton* m_Read = nullptr;
    wxButton* m_Standard = nullptr;
    wxTextCtrl* m_Key = nullptr;
    wxRadioButton* m_Dhcp = nullptr;
    wxRadioButton* m_Static = nullptr;
    wxRadioButton* m_Pppoe = nullptr;
    wxTextCtrl* m_LoginText = nullptr;
    wxTextCtrl* m_PasswordText = nullptr;
    std::array<wxTextCtrl*, 11> m_StatusFields{};  // cable, MAC, type, state, ports, addresses
    wxButton* m_StatusRefresh = nullptr;
    std::array<wxTextCtrl*, 4> m_StatFields{};
    wxButton* m_StatRefresh = nullptr;
    wxButton* m_StatClear = nullptr;

protected:
    void Handle(const CMes& m) override;

private:
    // The dialog's groups of controls: the links page's rows, the settings' numbers, levels
    // and key, the address mode, the status and the exchange statistics, the buttons.
    void BuildLinksPage(wxWindow* page, const std::array<CLinkVUV*, Links + 1>& links);
    wxSizer* BuildSettings(wxWindow* page);
    wxSizer* BuildAddressMode(wxWindow* page);
    wxSizer* BuildStatusAndExchange(wxWindow* page);
    wxSizer* BuildButtons();
    void TakeJob(int address, const unsigned char* data, int count);
    void TakeValue(int address, const unsigned char* data, int count);
    void TakeRecord(int n, const unsigned char* data);
    void TakeStatus(const std::array<unsigned char, 33>& s);
    void EnableByMode();
    // Save and the settings by the reading's progress (everything asked has come).
    void EnableByReading();
    void AskStat(int code);
    void ShowStat();
    CMes Job(int address, int count, const unsigned char* data) const;
    void AddRead(int address, int count);
};
