/*
 * Edits one slot's configuration: the server's XML document is read into m_Config, copied to plain
 * members and, through validators, to the controls, and Save takes the same way back. Take sets
 * members only, so TransferDataToWindow and ShowInterfaces have to follow it before the window
 * shows the new values. After a save the copy returned by the server goes through Take again and
 * becomes the state that is edited next. Failures travel as ErrorXML: the event handlers catch and
 * report them, while one thrown in the constructor leaves the constructor. An ErrorText without
 * text means that the user has already been told.
 */
#include "network/DialVUV.h"

#include "server/CfgPort.h"
#include "strings/DrvRes.h"
#include "host/AppHost.h"
#include "network/DispCfg.h"
#include "host/MerovaxEvents.h"
#include "strings/MerovaxRes.h"
#include "server/SaveCheck.h"

#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

wxString Title(const CSlot* slot)
{
    // The numbers are console, unit and slot, as in " 3:12:5"; a slot without a console gets a
    // title that ends after the dash.
    const CPult* p = slot->Pult();
    wxString t = _W_(IDD_VUV) + " - ";
    if (p != nullptr)
        t += toWxString(p->m_Name) + wxString::Format(" %d:%d:%d", p->m_Number, slot->m_pUM->m_Number, slot->m_Number);
    return t;
}


// The network key goes out enciphered with a fresh random half, so the same key reads
// differently at every writing: a document is compared with its key enciphered without one,
// so that only a key someone set counts as changed, and the document laid over the server's
// gets a fresh half again before it goes.
std::string WithKey(const std::string& text, const std::string& key)
{
    // The parser is told to print nothing, so a failure shows only as a null document or a missing
    // root. xmlFreeDoc accepts null, which lets one branch serve both cases.
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                XML_PARSE_OLD10 | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNode* root = doc != nullptr ? xmlDocGetRootElement(doc) : nullptr;
    if (root == nullptr)
    {
        xmlFreeDoc(doc);
        throw ErrorXML(ERRXML_LOAD);
    }
    // An empty key leaves the KeyNet attribute as the text has it; otherwise xmlSetProp replaces
    // the existing value and adds no second attribute.
    if (!key.empty())
        xmlSetProp(root, BAD_CAST "KeyNet", BAD_CAST key.c_str());
    xmlChar* out = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &out, &size, "utf-8");
    // The buffer belongs to libxml2, so it is copied before xmlFree. If the dump gives no buffer,
    // the result is an empty string.
    std::string result = out != nullptr ? std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(size))
                                        : std::string();
    xmlFree(out);
    xmlFreeDoc(doc);
    return result;
}

}  // namespace

CDialVUV::CDialVUV(CSlot* slot, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, Title(slot), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_pSlot(slot)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    const wxSize label(256, 32);
    auto text = [&](unsigned short id) {
        return new wxStaticText(this, wxID_ANY, _W_(id), wxDefaultPosition, label, wxALIGN_RIGHT);
    };
    // A maxLen of 0 sets no limit; the address fields use it and leave the check to their
    // validator.
    auto field = [&](const wxSize& size, int maxLen, long style = 0) {
        auto* t = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, size, style);
        if (maxLen > 0)
            t->SetMaxLength(maxLen);
        return t;
    };
    // 1: the main address and Apply.
    auto* r1 = new wxBoxSizer(wxHORIZONTAL);
    r1->Add(text(IDS_VUV_IP), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
    wxTextCtrl* ip = field(wxSize(160, 32), 0);
    ip->SetValidator(IPv4Validator(&m_IP, _W_(IDS_VUV_IP)));
    r1->Add(ip, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 2);
    m_Apply = new wxButton(this, wxID_ANY, _W_(IDS_VUV_APPLY), wxDefaultPosition, wxSize(92, 32));
    m_Apply->SetDefault();
    r1->Add(m_Apply, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(r1, 0, wxALL | wxEXPAND, 4);
    // 2, 3: the additional interfaces.
    auto extra = [&](unsigned short checkId, unsigned short nameId, bool* enable, int* value, wxCheckBox*& check,
                     wxTextCtrl*& f, int border) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        check = new wxCheckBox(this, wxID_ANY, _W_(checkId), wxDefaultPosition, label, wxALIGN_RIGHT);
        // The validator keeps the address of the member, not its value. TransferDataToWindow and
        // TransferDataFromWindow then move the data both ways.
        check->SetValidator(wxGenericValidator(enable));
        r->Add(check, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        f = field(wxSize(160, 32), 0);
        f->SetValidator(IPv4Validator(value, _W_(nameId)));
        r->Add(f, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(r, 0, wxALL | wxEXPAND, border);
    };
    extra(IDS_VUV_IP1, IDS_VUV_IP1_NAME, &m_Enable1, &m_IPDop1, m_Check1, m_Field1, 4);
    extra(IDS_VUV_IP2, IDS_VUV_IP2_NAME, &m_Enable2, &m_IPDop2, m_Check2, m_Field2, 2);
    // 4 to 6: ports and key.
    auto row = [&](unsigned short id, wxTextCtrl* f) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        r->Add(text(id), 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 4);
        r->Add(f, 0, wxALIGN_CENTER_VERTICAL);
        top->Add(r, 0, wxALL | wxEXPAND, 2);
    };
    // Five characters are enough for the highest accepted port, 65534; the lower bound of 5000 is
    // checked by the validator, not while typing.
    wxTextCtrl* data = field(wxSize(64, 32), 5);
    data->SetValidator(IntValidator(&m_DataPort, _W_(IDS_DATA_PORT), 5000, 65534));
    row(IDS_DATA_PORT, data);
    wxTextCtrl* voice = field(wxSize(64, 32), 5);
    voice->SetValidator(IntValidator(&m_VoicePort, _W_(IDS_VOICE_PORT_UDP), 5000, 65534));
    row(IDS_VOICE_PORT_UDP, voice);
    m_KeyField = field(wxSize(96, 32), 8, wxTE_PASSWORD);
    m_KeyField->SetValidator(StringValidator(&m_Key, wxString(), 0));
    row(IDS_KEY_NET, m_KeyField);

    for (wxTextCtrl* f : {ip, m_Field1, m_Field2, data, voice})
        f->Bind(wxEVT_TEXT, &CDialVUV::OnEnChange, this);
    m_KeyField->Bind(wxEVT_TEXT, &CDialVUV::OnEnChangeKeyNet, this);
    m_Check1->Bind(wxEVT_CHECKBOX, &CDialVUV::OnEnableIP1, this);
    m_Check2->Bind(wxEVT_CHECKBOX, &CDialVUV::OnEnableIP2, this);
    m_Apply->Bind(wxEVT_BUTTON, &CDialVUV::OnBnClickedApply, this);
    Bind(wxEVT_CLOSE_WINDOW, &CDialVUV::OnClose, this);
    Bind(TAVR_SET_MODIFY, &CDialVUV::OnSetModify, this);
    Bind(TAVR_REFRESH, &CDialVUV::OnRefresh, this);

    m_pList = new CListVuvLink(this);
    // When the configuration cannot be fetched or parsed, this throws and no dialog comes into
    // being. m_Apply already exists here, because Take may call OnEnChange.
    Load();
    m_pList->Init(this);
    top->Add(m_pList, 1, wxALL | wxEXPAND, 2);
    SetSizerAndFit(top);
    // The fitted size is only raised, to at least 1000 by 560: a fitted 1100 by 400 becomes 1100
    // by 560.
    SetSize(wxSize(std::max(GetSize().x, 1000), std::max(GetSize().y, 560)));
    TransferDataToWindow();
    ShowInterfaces();
    m_Apply->Enable(true);
}

CDialVUV::~CDialVUV() = default;

// Gives for example "net=2&um=5&slot=7", with net=0 for a slot without a console. The same string
// fetches the document, sends it and forms the key under which its base is kept, so the three uses
// have to stay alike.
std::string CDialVUV::Query() const
{
    const CPult* p = m_pSlot->Pult();
    char q[96];
    std::snprintf(q, sizeof q, "net=%d&um=%d&slot=%d", p != nullptr ? p->m_Number : 0, m_pSlot->m_pUM->m_Number,
                  m_pSlot->m_Number);
    return q;
}

void CDialVUV::Report(ErrorXML& e)
{
    if (CErrLog* log = AppHost().BadLog())
        log->PutErr(e.m_Text.c_str(), e.m_Code, true);
}

void CDialVUV::Load()
{
    CAppHost& app = AppHost();
    std::string answer;
    {
        // The block ends the port's life before the answer is used. The error text takes its
        // reason from the port and so has to be built inside the block.
        CCfgPort port(app.CfgTarget());
        if (!port.SendRequestGET("GetConfigSlot", answer, Query().c_str()))
            throw ErrorText(toDBString(WithCfgWhy(_W_(IDD_ERR_GET_SLOT), port)));
    }
    app.BadLog()->Put(L"GetConfigSlot:", false);
    // The network key travels enciphered only under the installation's base key.
    app.BadLog()->PutUtf8(CCfgPort::MaskSecrets(answer));
    Take(answer);
}

void CDialVUV::Take(const std::string& text, const std::string& base)
{
    // Parsing comes first: if it throws, the stored base and the dialog's fields are still those
    // from before.
    m_Config.Load(m_pSlot->m_pUM->m_Number, m_pSlot->m_Number, text.c_str());
    // After a save the text shown and the base can differ: the next save's changes are counted
    // from the base, not from what is displayed.
    AppHost().ServerDocs()->SetBase(CServerDocs::Key("GetConfigSlot", Query()), base.empty() ? text : base);
    CLinkVUVTab& tab = m_Config.m_pSlot->m_TabLinkVUV;
    // The link belongs to the table inside m_Config, so this pointer has to be looked up again
    // after each load.
    m_pLink0 = tab.Find(0);
    if (m_pLink0 == nullptr)
    {
        // A configuration without link 0 gets one with this unit and slot. The raw pointer is
        // taken before the move empties l0, and the dialog is marked changed because its document
        // now holds a link that the server's lacks.
        auto l0 = std::make_unique<CLinkVUV>(0, &tab);
        l0->m_UM = m_pSlot->m_pUM->m_Number;
        l0->m_Slot = m_pSlot->m_Number;
        m_pLink0 = l0.get();
        tab.push_back(std::move(l0));
        m_pLink0->XMLAdd();
        wxCommandEvent none;
        OnEnChange(none);
    }
    // The fields are int: an address with its top bit set turns negative here, and Save's cast to
    // unsigned restores the same 32 bits.
    m_IP = static_cast<int>(m_pLink0->m_IP.m_Value);
    m_IPDop1 = static_cast<int>(m_pLink0->m_IPDop1.m_Value);
    m_IPDop2 = static_cast<int>(m_pLink0->m_IPDop2.m_Value);
    m_DataPort = m_pLink0->m_DataPort;
    m_VoicePort = static_cast<int>(m_pLink0->m_VoicePort.GetValue());
    // The stars only tell that a key is set. While m_KeyChanged is false, Save leaves
    // m_Config.KeyNet as it was loaded.
    m_Key = m_Config.IsKeySet() ? "********" : "";
    m_KeyChanged = false;
    // TotInterf counts the main interface too: 1 switches both additional ones off, 2 switches on
    // the first, 3 both.
    m_Enable1 = m_Config.TotInterf >= 2;
    m_Enable2 = m_Config.TotInterf == 3;
}

// Works from the members, not the controls, so they must be current. The second box can be used
// only while the first interface is on.
void CDialVUV::ShowInterfaces()
{
    m_Check2->Enable(m_Enable1);
    m_Field1->Enable(m_Enable1);
    m_Field2->Enable(m_Enable2);
}

void CDialVUV::Save()
{
    // The transfer copies the controls into the members, and everything below reads only those.
    if (!Validate() || !TransferDataFromWindow())
        throw ErrorText(DBString());
    // Both boxes give 3, the first alone 2, none 1. OnEnableIP1 clears the second box along with
    // the first, so the second is not on by itself.
    m_Config.TotInterf = m_Enable2 ? 3 : 1 + (m_Enable1 ? 1 : 0);
    // Does not return: it shows the message and throws. Link 0 is therefore still untouched when
    // any of the checks below fails.
    auto refuse = [](unsigned short id) {
        TavrMessageBox(_W_(id), "Merovax", wxOK);
        throw ErrorText(DBString());
    };
    if (m_DataPort == m_VoicePort)
        refuse(IDE_SAME_PORTS);
    // Only interfaces in use are checked, so a single main address may be 0. With two, m_IPDop2
    // takes no part in the comparison but is still stored below.
    if (m_Config.TotInterf == 3)
    {
        if (m_IP == 0 || m_IPDop1 == 0 || m_IPDop2 == 0)
            refuse(IDE_THREE_ZERO);
        if (m_IP == m_IPDop1 || m_IP == m_IPDop2 || m_IPDop1 == m_IPDop2)
            refuse(IDE_SAME_IP);
    }
    else if (m_Config.TotInterf == 2)
    {
        if (m_IP == 0 || m_IPDop1 == 0)
            refuse(IDE_TWO_ZERO);
        if (m_IP == m_IPDop1)
            refuse(IDE_SAME_IP);
    }
    m_pLink0->m_IP.m_Value = static_cast<unsigned>(m_IP);
    m_pLink0->m_IPDop1.m_Value = static_cast<unsigned>(m_IPDop1);
    m_pLink0->m_IPDop2.m_Value = static_cast<unsigned>(m_IPDop2);
    m_pLink0->m_DataPort = static_cast<std::uint16_t>(m_DataPort);
    m_pLink0->m_VoicePort.SetValue(static_cast<unsigned>(m_VoicePort));
    m_pLink0->XMLUpdate();
    if (m_KeyChanged)
    {
        // The phrase as the C library's multibyte text; one that cannot be converted gives no key.
        const std::wstring wide = toDBString(m_Key);
        // Room for the longest encoding of each character and the terminator: with MB_CUR_MAX at
        // 6, eight characters reserve 49 bytes. The failure value has to be tested before
        // resizing, since as a size it would be the largest possible.
        std::string phrase(wide.size() * MB_CUR_MAX + 1, '\0');
        const std::size_t n = std::wcstombs(phrase.data(), wide.c_str(), phrase.size());
        phrase.resize(n == static_cast<std::size_t>(-1) ? 0 : n);
        CSlot::GenKeyNet(phrase.c_str(), m_Config.KeyNet);
    }
    m_Config.m_pSlot->m_TabLinkVUV.XMLUpdate();
    std::string body;
    m_Config.Save(body);
    // From here the body is in the comparing form, the same one that AsWritten gives with
    // freshHalf false.
    body = WithKey(body, m_Config.KeyText(false));
    CChange change = CChange::Replacing("SetConfigSlot", "GetConfigSlot", std::move(body), _W_(IDS_DOC_SLOT));
    change.query = Query();
    change.getQuery = change.query;
    change.merges = true;
    const int um = m_pSlot->m_pUM->m_Number, slot = m_pSlot->m_Number;
    // The numbers are captured by value and AsWritten is static, so neither function depends on
    // the dialog or its current m_Config.
    change.written = [um, slot](const std::string& text) { return AsWritten(um, slot, text, false); };
    change.sending = [um, slot](const std::string& text) { return AsWritten(um, slot, text, true); };
    const COutcome o = CServerChange::Send(AppHost().CfgTarget(), change);
    COutcomeBox::Show(o, {_W_(IDS_DOC_SLOT), _W_(IDD_ERR_SET_SLOT), wxString()}, AppHost().BadLog(), this);
    if (!o.serverCopy.empty())
    {
        // The server's configuration after the save, another writer's links among them: the
        // dialog shows what the server holds, and the next save changes only what is changed
        // after this. Not taken, the changes made here are still over it (a key among them
        // only enciphered, and shown as stars), and Apply sends them again.
        try
        {
            Take(o.serverCopy, o.Base());
            m_pList->ReInit();
            TransferDataToWindow();
            ShowInterfaces();
            m_pList->Sort(m_pList->m_nSort);
        }
        catch (ErrorXML& e)
        {
            // A returned copy that cannot be read is reported, but does not decide the save: only
            // o.Held() does, below.
            Report(e);
        }
    }
    if (!o.Held())
        throw ErrorText(DBString());  // the box has told it
}

std::string CDialVUV::AsWritten(int um, int slot, const std::string& text, bool freshHalf)
{
    // A separate structure keeps the open configuration untouched. The driver is declared first
    // because config holds its address and must be destroyed before it.
    CDispVUV driver;
    CPultVUV config(&driver);
    config.Load(um, slot, text.c_str());
    // The controller's own link written as Save always writes it: the writer leaves out a
    // number of 0, so link 0 read with Number="0" and written without it would count as one
    // link removed and another added, and laid over another writer's change of it, the
    // server would hold the link twice. The other links stay as read.
    CLinkVUVTab& tab = config.m_pSlot->m_TabLinkVUV;
    if (CLinkVUV* own = tab.Find(0))
        own->XMLUpdate();
    tab.XMLUpdate();
    std::string out;
    config.Save(out);
    // The text from config.Save already carries a fresh half; for comparing, its key is replaced
    // by the form without one.
    return freshHalf ? out : WithKey(out, config.KeyText(false));
}

// Has to run after Save, not before it: Take, called inside Save, can mark the dialog changed
// again through OnEnChange.
void CDialVUV::ClearModify()
{
    m_Modify = false;
    m_Apply->Enable(false);
}

void CDialVUV::OnEnChange(wxCommandEvent&)
{
    m_Modify = true;
    if (m_Apply != nullptr)
        m_Apply->Enable(true);
}

void CDialVUV::OnEnChangeKeyNet(wxCommandEvent& event)
{
    // Any edit of the field counts as a new key, which Save then makes from the field's text at
    // that time.
    m_KeyChanged = true;
    OnEnChange(event);
}

void CDialVUV::OnEnableIP1(wxCommandEvent& event)
{
    OnEnChange(event);
    // Read from the control, because m_Enable1 is brought up to date only when Save transfers the
    // window.
    const bool on = m_Check1->GetValue();
    m_Check2->Enable(on);
    m_Field1->Enable(on);
    if (!on)
    {
        // SetValue on a check box sends no event, so OnEnableIP2 does not run and the second field
        // has to be disabled here.
        m_Check2->SetValue(false);
        m_Field2->Enable(false);
    }
}

void CDialVUV::OnEnableIP2(wxCommandEvent& event)
{
    OnEnChange(event);
    m_Field2->Enable(m_Check2->GetValue());
}

void CDialVUV::OnBnClickedApply(wxCommandEvent&)
{
    try
    {
        Save();
        // Skipped when Save throws, so the dialog still counts as changed and closing it asks
        // again.
        ClearModify();
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
}

int CDialVUV::Confirm()
{
    // With nothing changed the dialog closes without a question, under the same code 16 as an
    // answer of No.
    if (!m_Modify)
        return 16;
    switch (TavrMessageBox(_W_(IDQ_VUV_SAVE), "Merovax", wxYES_NO | wxCANCEL | wxICON_QUESTION))
    {
    case wxYES:
        try
        {
            Save();
        }
        catch (ErrorXML& e)
        {
            Report(e);
            // A failed save answers like Cancel, so the dialog stays open with the changes in it.
            return 0;
        }
        m_Driver.XMLRelease();
        return wxID_OK;
    case wxNO:
        return 16;
    default:
        return 0;
    }
}

void CDialVUV::OnClose(wxCloseEvent& event)
{
    const int code = Confirm();
    // A close that cannot be vetoed goes on even after Cancel or a failed save, and then ends with
    // 16, as if the changes had been declined.
    if (code == 0 && event.CanVeto())
    {
        event.Veto();
        return;
    }
    // EndModal is allowed only for a dialog shown modally; otherwise just the code is recorded.
    if (IsModal())
        EndModal(code == 0 ? 16 : code);
    else
        SetReturnCode(code == 0 ? 16 : code);
}

void CDialVUV::OnRefresh(wxCommandEvent&)
{
    try
    {
        Load();
    }
    catch (ErrorXML& e)
    {
        Report(e);
    }
    // The list and the controls are redrawn after a failed load too, from whatever the members
    // hold. Sorting comes last, so that the chosen order applies to the renewed list.
    m_pList->ReInit();
    TransferDataToWindow();
    ShowInterfaces();
    m_pList->Sort(m_pList->m_nSort);
}
