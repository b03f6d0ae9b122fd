/*
 * Builds a settings page with a test call beside it, and moves values between controls, members, a
 * settings document and the server. On each showing the stored call parameters are read first,
 * then the document is fetched and one transfer fills both columns. Edits only raise a changed
 * flag until a save checks them, writes them into the document and sends it as a merge against the
 * last fetched base. The test call asks the server for a channel, starts receiver, sender and
 * sound in that order, and is ended through one shared path. Messages from the link's thread reach
 * the page as queued events, so controls are touched on the window thread only.
 */
#include "pages/PanelSIP.h"

#include "server/CfgPort.h"
#include "host/AppHost.h"
#include "strings/MerovaxRes.h"
#include "layout/PageLayout.h"
#include "pages/PageRules.h"
#include "server/SaveCheck.h"
#include "sip/SipSecret.h"

#include "host/MerovaxEvents.h"

#include "audio/Pcm.h"
#include "base/BaseLog.h"
#include "base/ErrorXML.h"
#include "ui/Validators.h"
#include "ui/WxText.h"

#include <chrono>
#include <thread>

#include <wx/config.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>

using namespace MerovaxPage;

// The index here is also the index into m_Keys[pad], so the two must stay in step. Laid out three
// to a row, '*', '0' and '#' form the bottom row, with '0' at index 10.
const char PanelSIP::s_Keys[12] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '0', '#'};

// The devices are asked for at each call of the function, not at program start, so a device
// plugged in later appears at the next showing.
std::function<std::vector<std::string>()> PanelSIP::s_DeviceNames = [] { return CPcm::DeviceNames(); };

namespace {

// Notification kinds of the test call: joining a channel, ending the test.
constexpr int kTypCall = 14;
constexpr int kCodJoin = 1;
constexpr int kTypHangup = 16;
// Counts as the end only together with kTypCall, on a notification that comes in. The page's own
// end goes out as kTypHangup with code 0.
constexpr int kCodEnd = 6;

// An absolute path, so SetPath reaches this group whatever path the shared configuration object
// was left at.
const char* const kGroup = "/ParamSIP";

}  // namespace

wxBEGIN_EVENT_TABLE(PanelSIP, PropertySheetPanel)
    EVT_COMMAND(wxID_ANY, SIP_NOTIFICATION, PanelSIP::OnSIPNotification)
wxEND_EVENT_TABLE()

PanelSIP::PanelSIP(wxWindow* parent) : PropertySheetPanel(parent) {}

PanelSIP::~PanelSIP()
{
    // A running test ends before its link goes; the voice path stops before the link it
    // sends through, the client end before the socket it sends from.
    if (IsCalling())
        EndCall();
    // Released in the destructor's body, the three still find the page's other members and its
    // CSipHost overrides in place while they close.
    m_Codec.reset();
    m_Send.reset();
    m_Receiv.reset();
}

void PanelSIP::Init()
{
    // The keypads and the test call sit in group boxes: their fields are grandchildren.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    auto* page = new wxBoxSizer(wxHORIZONTAL);
    auto* settings = new wxBoxSizer(wxVERTICAL);
    page->Add(settings, 0, wxEXPAND);
    BuildSettings(settings);
    auto* test = new wxBoxSizer(wxVERTICAL);
    page->Add(test, 1, wxEXPAND);
    BuildTest(test);
    SetSizer(page);
    page->Fit(this);
    CAppHost& app = AppHost();
    // Made once and kept for the life of the page; each test starts and stops them. IsCalling
    // copes with a null receiver before this point, but EndCall uses all three without asking, so
    // Init must come before any showing.
    m_Receiv = std::make_unique<CReceivSIP>(this, app.Pool());
    m_Send = std::make_unique<CSendSIP>(this, app.Pool());
    m_Codec = std::make_unique<SoftCodec>(this, app.Pool(), app.BadLog());
}

void PanelSIP::BuildTest(wxBoxSizer* column)
{
    constexpr int label = 120;
    constexpr int field = 208;
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _W_(10055));
    column->Add(box, 1, wxEXPAND | wxALL, 4);
    wxWindow* group = box->GetStaticBox();
    // Adds one labelled line to the box. Text 0 gives an empty label of the same width, which
    // keeps an unlabelled field aligned with the others.
    auto row = [&](unsigned short text) {
        auto* r = new wxBoxSizer(wxHORIZONTAL);
        box->Add(r, 0, wxEXPAND | wxALL, 2);
        r->Add(Label(group, text ? _W_(text) : wxString(), label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        return r;
    };
    // The validator ties the field to its member, so the page's transfer calls move the text and
    // no handler has to copy it.
    auto text = [&](wxBoxSizer* r, wxString* member, long style = 0) {
        wxTextCtrl* f = MerovaxPage::Field(group, field, 0, style);
        f->SetValidator(StringValidator(member, wxEmptyString, 0));
        r->Add(f, 0, wxALIGN_CENTER_VERTICAL);
        return f;
    };
    wxBoxSizer* r = row(10056);
    m_MicList = new wxChoice(group, wxID_ANY, wxDefaultPosition, wxSize(field, -1));
    r->Add(m_MicList, 0, wxALIGN_CENTER_VERTICAL);
    r = row(10057);
    m_SpkList = new wxChoice(group, wxID_ANY, wxDefaultPosition, wxSize(field, -1));
    r->Add(m_SpkList, 0, wxALIGN_CENTER_VERTICAL);
    r = row(10058);
    m_DstField = text(r, &m_Dst);
    r = row(0);
    const wxString ways[] = {_W_(10059), _W_(10060), _W_(10061)};
    // The validator stores the index of the choice in m_Way, so the order of the three texts fixes
    // what 0, 1 and 2 mean in EnableByWay, in the checks and in the stored configuration.
    m_WayList = new wxChoice(group, wxID_ANY, wxDefaultPosition, wxSize(field, -1), 3, ways, 0,
                             wxGenericValidator(&m_Way));
    r->Add(m_WayList, 0, wxALIGN_CENTER_VERTICAL);
    m_CallBtn = new wxButton(group, wxID_ANY, _W_(10062));
    r->Add(m_CallBtn, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    r = row(10063);
    m_SrcField = text(r, &m_Src);
    r = row(10064);
    m_AccountField = text(r, &m_Account);
    m_HangupBtn = new wxButton(group, wxID_ANY, _W_(10065));
    r->Add(m_HangupBtn, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    r = row(10066);
    m_PassField = MerovaxPage::PasswordField(group, r, field);
    m_PassField->SetValidator(StringValidator(&m_Password, wxEmptyString, 0));
    m_LogField = new wxTextCtrl(group, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 96),
                                wxTE_MULTILINE | wxTE_READONLY);
    box->Add(m_LogField, 1, wxEXPAND | wxALL, 2);
    m_CallBtn->Bind(wxEVT_BUTTON, &PanelSIP::OnBnClickedCall, this);
    m_HangupBtn->Bind(wxEVT_BUTTON, &PanelSIP::OnBnClickedHangup0, this);
    m_WayList->Bind(wxEVT_CHOICE, &PanelSIP::OnCbnSelchangeTypSipConnect, this);
    m_HangupBtn->Disable();
}

// ---- the test call ---------------------------------------------------------------------------

void PanelSIP::PrepareTest()
{
    // The devices chosen earlier in this run, before the lists are refilled.
    if (m_MicList->GetSelection() != wxNOT_FOUND)
        m_Mic = m_MicList->GetStringSelection();
    if (m_SpkList->GetSelection() != wxNOT_FOUND)
        m_Spk = m_SpkList->GetStringSelection();
    // The lists are emptied because this runs at every showing; otherwise each device would appear
    // once more every time.
    m_MicList->Clear();
    m_SpkList->Clear();
    for (const std::string& name : s_DeviceNames())
    {
        m_SpkList->Append(wxString::FromUTF8(name));
        m_MicList->Append(wxString::FromUTF8(name));
    }
    // Selects the device chosen earlier if it is still offered, else the first. With "default" and
    // "pulse" listed, an earlier "pulse" gives index 1; once that device is gone, FindString gives
    // wxNOT_FOUND and index 0 is taken. An empty list keeps no selection.
    for (auto [list, chosen] : {std::pair{m_SpkList, &m_Spk}, std::pair{m_MicList, &m_Mic}})
        if (list->GetCount() > 0)
        {
            const int at = chosen->empty() ? wxNOT_FOUND : list->FindString(*chosen, true);
            list->SetSelection(at == wxNOT_FOUND ? 0 : at);
        }
    m_CallBtn->Enable(m_SpkList->GetCount() > 0 && m_MicList->GetCount() > 0 && !IsCalling());
    // Only the members are filled here. The fields show them when Fill transfers the whole page,
    // but EnableByWay needs m_Way at once, so the parameters are read before it.
    ReadParams();
    EnableByWay();
    NoteSecretStore();
}

void PanelSIP::NoteSecretStore()
{
    // Once in the log, however often the page is shown.
    const wxString note = _W_(IDS_SIP_NO_SECRET_STORE);
    // The log's own text serves as the mark that the note was given. A new call clears the log,
    // and so the note is written again there.
    if (!CSipSecret::StoreAnswered() && !m_LogField->GetValue().Contains(note))
        Log(note.wc_str());
}

void PanelSIP::ReadParams()
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath(kGroup);
    m_Dst = config->Read("URL0", wxString());
    // The stored number may be anything, and it is used as an index of the way list: a stored 5 or
    // -1 becomes 0.
    m_Way = static_cast<int>(config->ReadLong("RegServer0", 0));
    if (m_Way < 0 || m_Way > 2)
        m_Way = 0;
    m_Src = config->Read("OwmSIPURL0", wxString());
    m_Account = config->Read("Account0", wxString());
    // The password is the one parameter not read through the configuration object here: TakeOver
    // is given the group's Password0 entry first, and only then is the value fetched with Get.
    CSipSecret::TakeOver(kGroup, "Password0");
    m_Password = CSipSecret::Get();
}

void PanelSIP::WriteParams()
{
    wxConfigBase* config = wxConfigBase::Get();
    config->SetPath(kGroup);
    config->Write("URL0", m_Dst);
    config->Write("RegServer0", static_cast<long>(m_Way));
    config->Write("OwmSIPURL0", m_Src);
    config->Write("Account0", m_Account);
    // Goes to CSipSecret and not into the group with the other parameters, matching the way
    // ReadParams fetches it.
    CSipSecret::Set(m_Password);
}

// Works from m_Way and not from the list, so m_Way must be current before the call. Way 0 opens
// none of the three fields, way 1 all of them, way 2 only the source; during a test all stay
// closed.
void PanelSIP::EnableByWay()
{
    const bool calling = IsCalling();
    m_SrcField->Enable(!calling && (m_Way == 1 || m_Way == 2));
    m_AccountField->Enable(!calling && m_Way == 1);
    m_PassField->Enable(!calling && m_Way == 1);
}

void PanelSIP::OnCbnSelchangeTypSipConnect(wxCommandEvent& /*event*/)
{
    // Without this, wxNOT_FOUND (-1) would get into m_Way, which has to stay within 0 to 2.
    if (m_WayList->GetSelection() == wxNOT_FOUND)
        return;
    m_Way = m_WayList->GetSelection();
    EnableByWay();
}

void PanelSIP::Log(const wchar_t* text)
{
    // ChangeValue replaces the text without raising a text event, which SetValue would do. A null
    // text adds an empty line.
    m_LogField->ChangeValue(m_LogField->GetValue() + wxString(text ? text : L"") + "\r\n");
}

void PanelSIP::Notify(int typ, int cod)
{
    // Created on the heap because QueueEvent takes ownership and the window thread deletes it
    // after handling. QueueEvent may be called from another thread; the controls may not be
    // touched from here.
    auto* event = new wxCommandEvent(SIP_NOTIFICATION);
    // Three bytes in one int: typ lowest, then the channel, then cod. Typ 14, channel 3 and cod 6
    // give 0x06030E. The masks keep a negative value from spilling into its neighbours; a channel
    // of -1 travels as 255.
    event->SetInt((typ & 0xFF) | (m_Call.m_NumCanal & 0xFF) << 8 | (cod & 0xFF) << 16);
    GetEventHandler()->QueueEvent(event);
}

// Runs in two halves. Until the server has given a channel, a failure is only logged and the page
// stays ready. After that a call exists on the server, so every failure has to go through
// OnBnClickedHangup0, which ends the call and opens the fields again.
void PanelSIP::OnBnClickedCall(wxCommandEvent& /*event*/)
{
    // 1 to 3.
    m_Call.m_VoiceReceived = false;
    // -1 stands for no channel until the server names one.
    m_Call.m_NumCanal = -1;
    TransferDataFromWindow();
    // The device lists carry no validator, so the transfer above passes them by and they are read
    // by hand.
    if (m_MicList->GetSelection() != wxNOT_FOUND)
        m_Mic = m_MicList->GetStringSelection();
    if (m_SpkList->GetSelection() != wxNOT_FOUND)
        m_Spk = m_SpkList->GetStringSelection();
    // Stored before the checks, so that input which is refused is still there at the next showing.
    WriteParams();
    m_LogField->ChangeValue(wxEmptyString);
    NoteSecretStore();
    CAppHost& app = AppHost();
    // 4. The checks.
    if (unsigned short text =
            CTestSIPRules::Check(m_Modify, app.Domain()->UDPTestSIP, m_Way, m_Dst, m_Src, m_Account, m_Password))
    {
        // Check gives the number of the text to show, and 0 when everything is in order.
        Log(_W_(text).wc_str());
        return;
    }
    try
    {
        // 5, 6. The server takes a testing channel and places the call.
        const std::string request = CTestSIPRules::Request(m_Dst, m_Src, m_Account, m_Password);
        CCfgPort port(app.CfgTarget());
        if (!port.SendRequestPOST("TestSIP", request))
            throw ErrorXML(10441);
        // The request can succeed and still bring no channel; a negative number is treated as a
        // failure of its own.
        if (port.m_NumCanal < 0)
            throw ErrorXML(10442);
        // 7. The calling state.
        m_Call.m_NumCanal = port.m_NumCanal;
        // The controls are closed by hand here because IsCalling follows the receiver, which is
        // started only further down; EnableByWay would still take the page for idle.
        m_CallBtn->Disable();
        m_HangupBtn->Enable();
        for (wxWindow* w : std::initializer_list<wxWindow*>{m_MicList, m_SpkList, m_DstField, m_WayList, m_SrcField,
                                                            m_AccountField, m_PassField})
            w->Disable();
    }
    catch (ErrorXML& e)
    {
        Log(CBaseLog::CnvErr(e.m_Text.c_str(), e.m_Code).c_str());
        return;
    }
    // 8 to 10. The link to the server's test port and the sound. The server has placed the
    // call by now: a test that cannot run is ended at once, so that the call is dropped and
    // the page is ready again.
    try
    {
        // The receiver comes first because the sender uses its socket. The address and port must
        // be set before the sender starts.
        m_Receiv->Start();
        m_Send->Key();
        m_Send->m_Addr = app.Server().m_AddrServer;
        m_Send->m_Port = app.Domain()->UDPTestSIP;
        m_Send->Start();
    }
    catch (ErrorXML& e)
    {
        Log(CBaseLog::CnvErr(e.m_Text.c_str(), e.m_Code).c_str());
        // An empty event is enough, since the handler does not look at it. Ending a half started
        // link works because EndCall asks whether the sender and the receiver are running.
        wxCommandEvent end;
        OnBnClickedHangup0(end);
        return;
    }
    try
    {
        m_Codec->Start(m_Spk.mb_str(), m_Mic.mb_str());
    }
    catch (ErrorXML& e)
    {
        // The sound system's own words follow the program's.
        wxString why = toWxString(e.m_Text);
        // StartsWith writes the rest of the text back into the same string, and only on a match:
        // "CopyWave::Start no device" becomes "no device", any other text stays whole.
        why.StartsWith("CopyWave::Start ", &why);
        Log(wxString::Format(_W_(IDS_SIP_NO_SOUND), why).wc_str());
        wxCommandEvent end;
        OnBnClickedHangup0(end);
        return;
    }
    // 11. Joining the channel.
    const unsigned char canal = static_cast<unsigned char>(m_Call.m_NumCanal);
    // The joining message is sent last, when link and sound are both up. It carries the channel as
    // a single byte.
    CMesDisp join;
    if (join.Create_Notif(kTypCall, kCodJoin, 1, &canal))
        m_Send->SendMes(join);
}


// Runs on the window thread and takes apart what Notify packed: 0x06030E gives typ 14, channel 3,
// cod 6. Every notification is logged, but only typ 14 with cod 6 ends the test.
void PanelSIP::OnSIPNotification(wxCommandEvent& event)
{
    const int typ = event.GetInt() & 0xFF;
    const int canal = event.GetInt() >> 8 & 0xFF;
    const int cod = event.GetInt() >> 16 & 0xFF;
    Log(wxString::Format("Notification Typ%d Cod=%d NumCanal=%d", typ, cod, canal).wc_str());
    if (typ == kTypCall && cod == kCodEnd)
    {
        wxCommandEvent hangup;
        OnBnClickedHangup0(hangup);
    }
}

// Needs the objects made in Init and holds up the window thread for a second. Afterwards IsCalling
// is false, which EnableIdle depends on. The buttons are left alone, so the destructor can use it
// too.
void PanelSIP::EndCall()
{
    const unsigned char canal = static_cast<unsigned char>(m_Call.m_NumCanal);
    CMesDisp end;
    // The end can only be sent while the sender is started; a test that failed earlier skips it
    // and goes on to the closing steps.
    if (end.Create_Notif(kTypHangup, 0, 1, &canal) && m_Send->IsStarted())
        m_Send->SendMes(end);
    // The server gets a moment to take the end before the link closes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The sender closes before the receiver, whose socket it sends from.
    m_Send->Close();
    if (m_Receiv->IsRunning())
        m_Receiv->Stop();
    m_Codec->Stop();
}

// Call it after EndCall: EnableByWay asks IsCalling and would keep its three fields closed while
// the receiver runs. Those fields are missing from the list below because they depend on the
// chosen way.
void PanelSIP::EnableIdle()
{
    m_CallBtn->Enable(m_SpkList->GetCount() > 0 && m_MicList->GetCount() > 0);
    m_HangupBtn->Disable();
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_MicList, m_SpkList, m_DstField, m_WayList})
        w->Enable();
    EnableByWay();
}

void PanelSIP::OnBnClickedHangup0(wxCommandEvent& /*event*/)
{
    EndCall();
    // The channel number is still held after the end and is reset only by the next call, so it can
    // be logged here.
    Log(wxString::Format("Hangup: NumCanal=%d", m_Call.m_NumCanal).wc_str());
    EnableIdle();
}

void PanelSIP::BuildSettings(wxBoxSizer* column)
{
    // Labels wrap at this width so that the test call's column fits beside this one.
    constexpr int label = 220;
    const wxString clear[] = {_W_(10046), _W_(10047)};
    // Index 0 or 1 of this list stands for false or true of OnAfterConf; Fill and getData convert
    // between them.
    m_ClearList = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, clear, 0,
                               wxGenericValidator(&m_Clear));
    column->Add(m_ClearList, 0, wxEXPAND | wxALL, 4);

    // Adds a labelled number field. Its text event goes to OnEnChange, which is why Fill clears
    // the changed flag only after it has filled the fields. The permitted range is checked later,
    // in getData.
    auto number = [&](unsigned short text, int* member) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        column->Add(row, 0, wxEXPAND | wxALL, 4);
        row->Add(Label(this, text == 0 ? wxString() : _W_(text), label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        wxTextCtrl* field = MerovaxPage::Field(this, 56, 3);
        field->SetValidator(IntValidator(member, wxEmptyString, -1, -1));
        field->Bind(wxEVT_TEXT, &PanelSIP::OnEnChange, this);
        row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
        return field;
    };
    // Builds keypad p and stores its keys in m_Keys[p]. The tick box is tied to its member by a
    // validator; the keys are not, and go through Tick and Ticked instead.
    auto pad = [&](int p, unsigned short group, unsigned short check, bool* member) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, this, _W_(group));
        column->Add(box, 0, wxEXPAND | wxALL, 4);
        auto* tick = new wxCheckBox(box->GetStaticBox(), wxID_ANY, _W_(check), wxDefaultPosition, wxDefaultSize, 0,
                                    wxGenericValidator(member));
        box->Add(tick, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
        // Three columns with gaps of 4, so the twelve keys fall into four rows.
        auto* grid = new wxGridSizer(3, 4, 4);
        box->Add(grid, 0, wxALL, 4);
        for (int i = 0; i < 12; ++i)
        {
            // wxRB_GROUP on the first key starts a new group. Without it the second keypad could
            // join the first, and ticking a key on one would clear the other.
            m_Keys[p][i] = new wxRadioButton(box->GetStaticBox(), wxID_ANY, wxString(s_Keys[i]), wxDefaultPosition,
                                             wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
            m_Keys[p][i]->Bind(wxEVT_RADIOBUTTON, &PanelSIP::OnEnChange, this);
            grid->Add(m_Keys[p][i]);
        }
        return tick;
    };
    m_WaitField = number(10048, &m_Wait);
    m_ConfBox = pad(0, 10049, 10050, &m_Conf);
    m_DurField = number(10051, &m_Duration);
    m_ProlongBox = pad(1, 10052, 10053, &m_Prolong);
    m_Save = new wxButton(this, wxID_ANY, _W_(10054));
    column->Add(m_Save, 0, wxALL, 4);

    m_ClearList->Bind(wxEVT_CHOICE, &PanelSIP::OnEnChange, this);
    m_ConfBox->Bind(wxEVT_CHECKBOX, &PanelSIP::OnEnClickedConfDTMF, this);
    m_ProlongBox->Bind(wxEVT_CHECKBOX, &PanelSIP::OnEnClickedProlongDTMF, this);
    m_Save->Bind(wxEVT_BUTTON, &PanelSIP::OnBnClickedSave, this);
}

// Expects a character code, not a digit's value: '5' finds index 4, while the number 5 matches no
// key and gives null.
wxRadioButton* PanelSIP::Key(int pad, int character) const
{
    for (int i = 0; i < 12; ++i)
        if (s_Keys[i] == character)
            return m_Keys[pad][i];
    return nullptr;
}

// The 0 for no ticked key cannot be confused with the key '0', whose character code is 48. Callers
// use it directly as a condition.
int PanelSIP::Ticked(int pad) const
{
    for (int i = 0; i < 12; ++i)
        if (m_Keys[pad][i]->GetValue())
            return s_Keys[i];
    return 0;
}

void PanelSIP::Tick(int pad, int character)
{
    // A character of no key leaves the keypad as it is.
    if (wxRadioButton* key = Key(pad, character))
        key->SetValue(true);
}

void PanelSIP::SetActive()
{
    // The stored call parameters must be in the members before Load, because its Fill transfers
    // the whole page and shows them along with the settings.
    PrepareTest();
    Load();
}

void PanelSIP::Load()
{
    CAppHost& app = AppHost();
    // Stays false unless the request and the reading of the document both succeed; Save and
    // OnEnChange rely on it to keep unread settings from being sent.
    m_Fetched = false;
    try
    {
        CCfgPort port(app.CfgTarget());
        m_SIP.XMLRelease();
        std::string text;
        if (!port.SendRequestGET("GetConfigSIP", text))
            throw ErrorXML(MerovaxPage::Failed("SIP", IDS_READ_SIP_FAILED, port).utf8_str().data());
        // Secrets are masked before the answer goes to the log.
        app.BadLog()->PutUtf8("GetConfigSIP:" + CCfgPort::MaskSecrets(text));
        m_SIP.XMLLoadStr(text.c_str());
        m_Fetched = true;
        // The text as received becomes the base from which the next save counts the page's
        // changes.
        app.ServerDocs()->SetBase("GetConfigSIP", text);
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        // A document for the values held, so that the page still has one; it is not sent
        // (see Save): it lacks what the server keeps beyond these fields.
        try
        {
            m_SIP.XMLCreate();
        }
        catch (ErrorXML& again)
        {
            app.BadLog()->PutErr(again.m_Text.c_str(), again.m_Code, true);
        }
    }
    // Reached after a failure too, so the page shows the values held and its changed flag is
    // cleared.
    Fill();
    m_HangupBtn->Disable();
}

// Copies the document into members and controls. The keys are ticked directly, everything else
// goes through the validators, and the enabling follows last because it reads m_Conf and
// m_Prolong.
void PanelSIP::Fill()
{
    m_Conf = m_SIP.UseConf;
    Tick(0, m_SIP.CodDTMF);
    m_Clear = m_SIP.OnAfterConf ? 1 : 0;
    m_Wait = m_SIP.DialUpSec;
    m_Duration = m_SIP.CallDurSec;
    m_Prolong = m_SIP.CallProlong;
    Tick(1, m_SIP.DTMFProlong);
    TransferDataToWindow();
    EnableDTMF();
    EnableProlongDTMF();
    // Must come after the transfer: filling a field can raise the same events as typing, and
    // OnEnChange would leave the page marked as changed.
    m_Modify = false;
    m_Save->Disable();
}

void PanelSIP::EnableDTMF()
{
    for (wxRadioButton* key : m_Keys[0])
        key->Enable(m_Conf);
}

void PanelSIP::EnableProlongDTMF()
{
    for (wxRadioButton* key : m_Keys[1])
        key->Enable(m_Prolong);
}

void PanelSIP::OnEnChange(wxCommandEvent& /*event*/)
{
    // Set even when nothing was fetched, so that KillActive can tell the user that the changes
    // cannot be saved.
    m_Modify = true;
    // Settings that were not read from the server are not sent over the server's own.
    m_Save->Enable(m_Fetched);
}

void PanelSIP::OnEnClickedConfDTMF(wxCommandEvent& event)
{
    OnEnChange(event);
    // Read straight from the box, since the validator fills m_Conf only at a transfer and
    // EnableDTMF needs the new state now.
    m_Conf = m_ConfBox->GetValue();
    EnableDTMF();
}

void PanelSIP::OnEnClickedProlongDTMF(wxCommandEvent& event)
{
    OnEnChange(event);
    m_Prolong = m_ProlongBox->GetValue();
    EnableProlongDTMF();
}

// Takes the fields into the document. When the transfer or the range check fails it gives false
// and leaves m_SIP as it was, though the page's own members may already hold the new input.
bool PanelSIP::getData()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    const CPageCheck c = CSipRules::Check(m_Wait, m_Duration);
    if (!c.Passed())
    {
        MerovaxPage::Box(wxString::Format(_W_(c.text), c.low, c.high), wxOK, this);
        return false;
    }
    m_SIP.UseConf = m_Conf;
    // With no key ticked the document keeps the character it had, so 0 is never written as a key.
    if (int key = Ticked(0))
        m_SIP.CodDTMF = key;
    m_SIP.OnAfterConf = m_Clear != 0;
    m_SIP.DialUpSec = m_Wait;
    m_SIP.CallDurSec = m_Duration;
    m_SIP.CallProlong = m_Prolong;
    if (int key = Ticked(1))
        m_SIP.DTMFProlong = key;
    // Carries the values into the XML held by the document; Save writes its text from there.
    m_SIP.XMLUpdate();
    return true;
}

// True only when the server holds the settings afterwards. KillActive uses false to keep the page
// open.
bool PanelSIP::Save()
{
    if (!m_Fetched)
    {
        MerovaxPage::Box(_W_(IDS_SIP_NOT_FETCHED), wxOK | wxICON_WARNING, this);
        return false;
    }
    if (!getData())
        return false;
    CAppHost& app = AppHost();
    std::string body;
    try
    {
        m_SIP.XMLSaveStr(body);
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, true);
        return false;
    }
    CChange change = CChange::Replacing("SetConfigSIP", "GetConfigSIP", std::move(body), _W_(IDS_DOC_SIP));
    // Both sides as the page writes them, so that the settings it fills in do not count as
    // changed where the server leaves them out; laid over what the server holds when it goes.
    change.normal = &PanelSIP::AsWritten;
    change.merges = true;
    change.written = &PanelSIP::AsWritten;
    const COutcome o = CServerChange::Send(app.CfgTarget(), change);
    COutcomeBox::Show(o, {_W_(IDS_DOC_SIP), MerovaxPage::Failed("SIP", IDS_SAVE_SIP_FAILED), wxString()},
                      app.BadLog(), this);
    // Whatever became of it, the page shows what the server holds after it; not taken, with
    // the changes made here still over it, to send again.
    if (!o.serverCopy.empty())
        TakeServers(o.serverCopy, o.serverBase);
    if (!o.Held())
    {
        if (!o.serverCopy.empty())
        {
            // Fill, called through TakeServers, has just cleared the flag and closed the button,
            // but the changes shown are not on the server yet. Both are set again so that they can
            // be sent once more.
            m_Modify = true;
            m_Save->Enable();
        }
        return false;
    }
    m_Modify = false;
    m_Save->Disable();
    return true;
}

// Works on a document of its own, so the page's m_SIP is not touched. Text that cannot be read
// raises an ErrorXML to the caller.
std::string PanelSIP::AsWritten(const std::string& text)
{
    CSIPCFG d;
    d.XMLLoadStr(text.c_str());
    d.XMLUpdate();
    std::string out;
    d.XMLSaveStr(out);
    return out;
}

void PanelSIP::TakeServers(const std::string& text, const std::string& base)
{
    // The server's document after the save, another writer's settings among them: the page
    // shows what the server holds, and the next save changes only what is changed after this.
    CAppHost& app = AppHost();
    try
    {
        m_SIP.XMLLoadStr(text.c_str());
        // Set only after the text was read, so base and shown document change together. After a
        // save that was not taken, `text` has the page's changes laid over it and `base` does not,
        // so the next save still counts them as changes.
        app.ServerDocs()->SetBase("GetConfigSIP", base.empty() ? text : base);
    }
    catch (ErrorXML& e)
    {
        app.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, false);
        // The fields stay as they were, and so does the base.
        return;
    }
    Fill();
}

void PanelSIP::OnBnClickedSave(wxCommandEvent& /*event*/)
{
    Save();
}

// Keeps the page only when the user wants to save and the save fails. Answering no drops the
// changes, as the next showing fetches the document again.
bool PanelSIP::KillActive()
{
    if (m_Modify)
    {
        if (!m_Fetched)
            // Nothing of the page can be saved: say so, and let the page go.
            MerovaxPage::Box(_W_(IDS_SIP_NOT_FETCHED), wxOK | wxICON_WARNING, this);
        else if (MerovaxPage::Box(_W_(10069), wxYES_NO | wxICON_QUESTION, this) == wxYES && !Save())
            return false;
    }
    TransferDataFromWindow();
    // A running test ends with the page; the sound stops in any case.
    if (IsCalling())
    {
        EndCall();
        // After EndCall, so that IsCalling is already false when the fields are opened.
        EnableIdle();
    }
    m_Codec->Stop();
    return true;
}
