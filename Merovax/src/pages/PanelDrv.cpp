/*
 * Edits the driver's structure through a device tree, a port list and two level sliders, all
 * backed by the one CDispCfg held by the host. Activation fetches the document, and Take parses it
 * and spreads it over the controls. Saving runs the other way: validators fill the members,
 * getContr copies them into the structure, and what the server then holds is taken back into the
 * page. Two change marks, the tree's and the structure's, enable the Save button and decide
 * whether leaving asks. Init has to run first, since it creates the tree and the controls.
 */
#include "pages/PanelDrv.h"

#include "server/CfgPort.h"
#include "strings/DrvRes.h"
#include "host/AppHost.h"
#include "server/SaveCheck.h"
#include "layout/PageLayout.h"
#include "network/TreeDev.h"

#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>

wxIMPLEMENT_ABSTRACT_CLASS(PanelDrv, wxPanel);

wxBEGIN_EVENT_TABLE(PanelDrv, PropertySheetPanel)
    EVT_UPDATE_UI(IDD_SAVE, PanelDrv::OnUpdateSave)
wxEND_EVENT_TABLE()

namespace {

// The combo box shows the port among the server's devices (or none).
class PortValidator : public wxValidator
{
public:
    explicit PortValidator(wxString* port) : m_Port(port) {}
    // SetValidator keeps a clone, so the temporary given to it in Init may go; the clone still
    // points at the same string.
    wxObject* Clone() const override { return new PortValidator(m_Port); }
    // No choice at all is acceptable here; getContr is where a missing port is remarked on.
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override
    {
        auto* c = static_cast<wxComboBox*>(GetWindow());
        const int i = c->FindString(*m_Port);
        // When the port is not in the list, i is wxNOT_FOUND, which clears the selection; the text
        // is then blanked as well, so that no earlier port remains on show.
        c->SetSelection(i);
        if (i == wxNOT_FOUND)
            c->ChangeValue(wxEmptyString);
        return true;
    }
    bool TransferFromWindow() override
    {
        auto* c = static_cast<wxComboBox*>(GetWindow());
        // No selection is stored as an empty string, which getContr reads as no port chosen.
        const int i = c->GetSelection();
        *m_Port = i == wxNOT_FOUND ? wxString() : c->GetString(static_cast<unsigned>(i));
        return true;
    }

private:
    // Not owned: it points at the page's m_Port, through which the combo box and the page exchange
    // the value.
    wxString* m_Port;
};

}  // namespace

PanelDrv::PanelDrv(wxWindow* parent) : PropertySheetPanel(parent) {}

void PanelDrv::Init()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The page is passed twice, as the parent window and as the host.
    m_Tree = new CTreeDev(this, *this);
    row->Add(m_Tree, 1, wxEXPAND);
    m_Tree->Init();
    // The settings stay narrow, so that the tree keeps the room for its slots' texts: the
    // long texts wrap.
    constexpr int kColumn = 320;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* port = new wxBoxSizer(wxVERTICAL);
    auto* portLabel = new wxStaticText(this, wxID_ANY, wxEmptyString);
    // The label is created empty and filled afterwards because Wrapped needs the control itself to
    // fit the text to the width.
    portLabel->SetLabel(MerovaxPage::Wrapped(portLabel, _W_(IDS_VOICE_PORT), kColumn));
    port->Add(portLabel, 0, wxBOTTOM | wxEXPAND, 4);
    m_PortList = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kColumn, 32), 0, nullptr,
                                wxCB_DROPDOWN | wxCB_READONLY);
    m_PortList->SetValidator(PortValidator(&m_Port));
    port->Add(m_PortList, 0, wxEXPAND);
    column->Add(port, 0, wxALL | wxEXPAND, 4);
    // Builds one labelled slider row and hands the slider back through the reference. The widths
    // add up to the column: a label of 320 - 164 = 156, a gap of 4 and a slider of 160 make 320.
    auto level = [&](unsigned short label, int* value, wxSlider*& slider) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(MerovaxPage::Label(this, _W_(label), kColumn - 164), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        slider = new wxSlider(this, wxID_ANY, 7, 0, 15, wxDefaultPosition, wxSize(160, 32), wxSL_HORIZONTAL);
        // The validator keeps the pointer to the level member, so the transfer calls move the
        // value between slider and page without further code.
        slider->SetValidator(wxGenericValidator(value));
        r->Add(slider, 0, wxALIGN_CENTER_VERTICAL);
        column->Add(r, 0, wxALL | wxEXPAND, 4);
    };
    level(IDS_INPUT_SENS, &m_VolumIn, m_InSlider);
    level(IDS_OUTPUT_LEVEL, &m_VolumOut, m_OutSlider);
    m_Save = new wxButton(this, IDD_SAVE, _W_(IDD_SAVE), wxDefaultPosition, wxSize(-1, 32));
    // At least two thirds of the column, 320 * 2 / 3 = 213, and wider when the caption needs it.
    m_Save->SetMinSize(wxSize(std::max(m_Save->GetBestSize().x, kColumn * 2 / 3), 32));
    column->Add(m_Save, 0, wxALL | wxALIGN_CENTER, 4);
    row->Add(column, 0, wxALL | wxEXPAND, 4);
    SetSizerAndFit(row);

    // Filling the list or setting its selection from code raises no wxEVT_COMBOBOX, so showing a
    // fresh document does not count as a change.
    m_PortList->Bind(wxEVT_COMBOBOX, &PanelDrv::OnChanged, this);
    // Every change of a level counts (keyboard and track clicks too), so none is lost.
    for (wxSlider* s : {m_InSlider, m_OutSlider})
    {
        s->Bind(wxEVT_SCROLL_THUMBTRACK, &PanelDrv::OnSliderScroll, this);
        s->Bind(wxEVT_SLIDER, &PanelDrv::OnChanged, this);
    }
    m_Save->Bind(wxEVT_BUTTON, &PanelDrv::OnBnClickedSave, this);
}

void PanelDrv::SetActive()
{
    CAppHost& app = AppHost();
    try
    {
        std::string answer;
        {
            CCfgPort port(app.CfgTarget());
            // The reason for a failure is read from the port, so the error has to be built while
            // the port still exists, inside this block.
            if (!port.SendRequestGET("GetConfigDrv", answer))
                throw ErrorText(toDBString(WithCfgWhy(_W_(IDD_ERR_GET_DRV), port)));
        }
        Take(answer);
        wxConfigBase* config = wxConfigBase::Get();
        // The configuration object and its current path are shared by the whole program, so the
        // path is set before each use and not assumed.
        config->SetPath(wxString("/") + s_Group);
        // Restored after Take, because the position can be applied only to a tree that has been
        // rebuilt. A failed fetch or parse skips this.
        m_Tree->SetFocusStr(config->Read(s_FocusItem, wxString()));
        m_Tree->SetFirstStr(config->Read(s_FirstItem, wxString()));
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
    }
}

void PanelDrv::Take(const std::string& text, const std::string& base)
{
    CAppHost& app = AppHost();
    CDispCfg& d = *app.DispCfg();
    // The document held so far goes only once the new one has parsed: a text that does not
    // parse leaves the structure and the tree as they were.
    d.LoadServers(text);
    // After a plain fetch `base` is empty and the text itself becomes the base; after a save the
    // caller can pass a different one.
    app.ServerDocs()->SetBase("GetConfigDrv", base.empty() ? text : base);
    m_Tree->ReInsertTree(nullptr);
    m_Tree->m_Modify = false;
    // From here on KillActive has something to save and a tree position worth keeping.
    m_Loaded = true;
    m_Port = toWxString(d.Port);
    m_VolumIn = d.VolumIn;
    m_VolumOut = d.VolumOut;
    m_PortList->Clear();
    std::vector<DBString> pieces;
    // The devices come as one text: "A;B" gives two entries to choose from.
    d.DevSerial.Parse(L";", pieces);
    for (const DBString& p : pieces)
        m_PortList->Append(toWxString(p));
    // Has to come after the list is filled, since PortValidator looks m_Port up among its entries.
    TransferDataToWindow();
}

void PanelDrv::TakeServers(const std::string& text, const std::string& base, bool pending)
{
    // The server's structure after the save, another writer's changes among them: the page
    // shows what the server holds, and the next save changes only what is changed after this.
    // The tree keeps its place.
    if (text.empty())
        return;
    // Read before Take, which rebuilds the tree and with it loses the focused and first visible
    // items.
    const wxString focus = m_Tree->GetFocusStr(), first = m_Tree->GetFirstStr();
    try
    {
        Take(text, base);
    }
    catch (ErrorXML& e)
    {
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, false);
        return;
    }
    // Not taken: the structure carries the changes made here still, for the next save.
    m_Tree->m_Modify = pending;
    m_Tree->SetFocusStr(focus);
    m_Tree->SetFirstStr(first);
}

bool PanelDrv::getContr()
{
    // Moves the controls' values into m_Port, m_VolumIn and m_VolumOut, which the rest of the
    // method relies on.
    if (!TransferDataFromWindow())
        return false;
    CDispCfg& d = *AppHost().DispCfg();
    // Only a warning: the method goes on and stores the empty port.
    if (m_Port.empty() && d.ExistIMI())
        TavrMessageBox(_W_(IDE_NO_VOICE_PORT), "Merovax", wxOK);
    d.Port = toDBString(m_Port);
    d.VolumIn = m_VolumIn;
    d.VolumOut = m_VolumOut;
    try
    {
        // Brings the document in line with the fields just set. If it throws, false stops Save
        // before anything is sent.
        d.XMLUpdate();
    }
    catch (ErrorXML& e)
    {
        AppHost().BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    return true;
}

bool PanelDrv::Save()
{
    CDispCfg& d = *AppHost().DispCfg();
    std::string held, base;
    if (!getContr())
        return false;
    const bool saved = d.Save(AppHost().CfgTarget(), &held, &base);
    if (saved)
    {
        // Cleared here and not left to TakeServers, which returns early when the server's text is
        // empty and would leave a saved page marked as changed.
        m_Tree->m_Modify = false;
        d.ClearModify();
    }
    // Whatever became of it, the page shows what the server holds after it.
    TakeServers(held, base, !saved);
    return saved;
}

bool PanelDrv::AskAndSave()
{
    // Declining gives the same false as a failed save, so KillActive refuses to leave in both
    // cases.
    if (TavrMessageBox(_W_(IDQ_SAVE_STRUCT), "Merovax", wxYES_NO | wxICON_QUESTION) != wxYES)
        return false;
    return Save();
}

void PanelDrv::OnChanged(wxCommandEvent&)
{
    AppHost().DispCfg()->m_bModify = true;
}

void PanelDrv::OnSliderScroll(wxScrollEvent&)
{
    AppHost().DispCfg()->m_bModify = true;
}

void PanelDrv::OnUpdateSave(wxUpdateUIEvent& event)
{
    // The event can arrive before Init has created the tree, hence the null test.
    event.Enable(m_Tree != nullptr && (m_Tree->m_Modify || AppHost().DispCfg()->IsModify()));
}

void PanelDrv::OnBnClickedSave(wxCommandEvent&)
{
    AskAndSave();
}

bool PanelDrv::KillActive()
{
    // Until a document has been shown there is nothing to save, and writing the position would
    // replace the remembered one with that of an unfilled tree.
    if (!m_Loaded)
        return true;
    if (m_Tree->m_Modify || AppHost().DispCfg()->IsModify())
        if (!AskAndSave())
            return false;
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath(wxString("/") + s_Group);
    // Written under the same group and names that SetActive reads, and only once no unsaved change
    // stands in the way of leaving.
    config->Write(s_FocusItem, m_Tree->GetFocusStr());
    config->Write(s_FirstItem, m_Tree->GetFirstStr());
    config->Flush();
    return true;
}
