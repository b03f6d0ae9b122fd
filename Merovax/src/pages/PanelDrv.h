#pragma once
// The driver page of the main dialog: the bus network of the server's driver as a device
// tree, and beside it the driver's voice converter (its USB port, input sensitivity and
// output level). Each activation fetches the structure (GetConfigDrv) and rebuilds the tree;
// leaving with changes asks to save them, and saving sends the structure (SetConfigDrv).
// The tree's position is kept between activations.

#include "network/TreeDev.h"
#include "ui/PropertySheetPanel.h"

#include <wx/string.h>

#include <string>

class wxButton;
class wxComboBox;
class wxScrollEvent;
class wxSlider;
class wxUpdateUIEvent;

class PanelDrv : public PropertySheetPanel, public CTreeDevHost
{
public:
    static constexpr const char* s_Group = "ParamDrv";
    static constexpr const char* s_FocusItem = "FocusItem";
    static constexpr const char* s_FirstItem = "FirstItem";

    explicit PanelDrv(wxWindow* parent);
    void Init();
    void SetActive() override;
    bool KillActive() override;
    bool getContr();

    void OnChanged(wxCommandEvent& event);
    void OnSliderScroll(wxScrollEvent& event);
    void OnUpdateSave(wxUpdateUIEvent& event);
    void OnBnClickedSave(wxCommandEvent& event);

    // Shows the structure's document as the server sends it; ErrorXML when it does not parse.
    // `base` (empty: `text`) is what the next save counts the page's changes from.
    void Take(const std::string& text, const std::string& base = std::string());
    // After a save laid over the server's document: shows what the server holds after it
    // (`text`; empty: the page stays as it is), with the changes made here still over it
    // when it did not take them (`pending`).
    void TakeServers(const std::string& text, const std::string& base = std::string(), bool pending = false) override;

    CTreeDev* Tree() const { return m_Tree; }
    wxComboBox* PortList() const { return m_PortList; }
    wxSlider* InSlider() const { return m_InSlider; }
    wxSlider* OutSlider() const { return m_OutSlider; }
    wxButton* SaveButton() const { return m_Save; }

    CTreeDev* m_Tree = nullptr;
    wxComboBox* m_PortList = nullptr;
    wxString m_Port;
    int m_VolumIn = 7;
    int m_VolumOut = 7;

private:
    // Asks to save and saves; true when saved.
    bool AskAndSave();
    bool Save();

    bool m_Loaded = false;  // activated at least once: the tree shows the server's structure
    wxSlider* m_InSlider = nullptr;
    wxSlider* m_OutSlider = nullptr;
    wxButton* m_Save = nullptr;

    wxDECLARE_ABSTRACT_CLASS(PanelDrv);
    wxDECLARE_EVENT_TABLE();
};
