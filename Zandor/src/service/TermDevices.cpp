/*
 * Runs a modal dialog that opens its own link to one lift unit, asks the unit and its devices to
 * identify themselves, and lists the answers. Link threads decode packets, queue them and post
 * events; the window thread takes them out, updates the locked device set and rebuilds the rows
 * from it. A one-second timer bounds the wait for the unit, and refusals, a lost link and the
 * timeout all end in the same closing step, guarded by one ending flag. The list's menu starts
 * external tools for the chosen device. Callers either just run the dialog or read the set of
 * numbers that answered after it has closed.
 */
#include "service/TermDevices.h"
#include "ZandorPopup.h"
#include "ui/MenuKeys.h"

#include "ZandorLogs.h"
#include "base/ErrorXML.h"
#include "base/SysErrorText.h"
#include "base/Utils.h"
#include "bus/Dev.h"
#include "cmodel/CloudStrPult.h"
#include "lift/LiftLaunch.h"
#include "bus/EventA.h"
#include "service/ServiceEvents.h"
#include "service/ServiceHost.h"
#include "service/ServiceOpen.h"
#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WxText.h"
#include "users/ModalRun.h"

#include <wx/menu.h>
#include <wx/sizer.h>

#include <cstring>

wxDEFINE_EVENT(TAVR_START_DIALOG, wxCommandEvent);
wxDEFINE_EVENT(ORVEK_MNG_PACK, wxCommandEvent);
wxDEFINE_EVENT(ORVEK_NO_LINK, wxCommandEvent);

namespace {

// An error of the link's threads that the window thread shows.
wxDEFINE_EVENT(ORVEK_SHOW_ERROR, wxCommandEvent);

// Rights of the tools: changing firmware pages, the battery test.
constexpr int s_RightFirmware = 17;
constexpr int s_RightBattery = 15;

}  // namespace

namespace service {

// ------------------------------------------------------------------ devices

wxString CTermDev::VersionText(int version)
{
    // The low byte holds major x 10 + minor, the next byte the build: 1817 is 0x0719, so the low
    // byte 25 and the build 7 give "2.5.7".
    const int low = version & 0xFF;
    return wxString::Format("%d.%d.%d", low / 10, low % 10, (version >> 8) & 0xFF);
}

// The result tells the caller whether the rows need rebuilding. An identification pass sends three
// requests, so the same device may answer more than once; a repeat with equal kind and version
// returns false and leaves the list alone.
bool CTermDevArray::HandlingWho(int number, int kind, int version)
{
    std::lock_guard lk(m_Lock);
    auto it = m_Devs.find(number);
    if (it != m_Devs.end() && it->second.kind == kind && it->second.version == version)
        return false;
    m_Devs[number] = CTermDev{number, kind, version};
    return true;
}

bool CTermDevArray::Find(int number) const
{
    std::lock_guard lk(m_Lock);
    return m_Devs.count(number) != 0;
}

int CTermDevArray::Size() const
{
    std::lock_guard lk(m_Lock);
    return static_cast<int>(m_Devs.size());
}

void CTermDevArray::Clear()
{
    std::lock_guard lk(m_Lock);
    m_Devs.clear();
}

// Returns a copy made under the lock, so the caller can walk it while the set changes. The map's
// order gives the ascending numbers.
std::vector<CTermDev> CTermDevArray::Items() const
{
    std::lock_guard lk(m_Lock);
    std::vector<CTermDev> v;
    for (const auto& [n, d] : m_Devs)
        v.push_back(d);
    return v;
}

// ------------------------------------------------------------------ rules

CPackV7 CTermRules::WhoRequest(const CIdentV7& from, int node)
{
    // Device 255 addresses every device of the node. The ask kind 0 set on the next line is what
    // IsWhoAnswer looks for in the replies.
    CPackV7 p(from, CIdentV7(node, 255));
    p.SetAsk(CPackV7::typAskCmd, 0, CPackV7::dirToLU, nullptr, 0);
    return p;
}

int CTermRules::Refusal(const CPackV7& p)
{
    // The reason is byte 13, so at least 14 bytes must be present before it is read. A shorter
    // packet counts as no refusal.
    if (p.Class() != CPackV7::classLink || p.Type() != CPackV7::typLink5 || p.Len() < 14)
        return 0;
    const int reason = p.Data()[13];
    return reason == 1 || reason == 7 ? reason : 0;
}

bool CTermRules::IsWhoAnswer(const CPackV7& p)
{
    return p.Class() == CPackV7::classData && p.Type() == CPackV7::typAskCmd && p.Ask() == 0 &&
           p.Dir() == CPackV7::dirFromLU;
}

// Reads past the end give 0 instead of failing, so a short answer yields zeros in the title, kind
// and version.
static int Byte(const CPackV7& p, int i)
{
    return i < p.Len() ? p.Data()[i] : 0;
}

// Used for the answer of device 0, the unit itself: model in byte 14, its version in byte 15 and
// the firmware in bytes 26 to 28. In a terminal device's answer byte 15 is read as the kind
// instead, see Kind.
DBString CTermRules::UnitTitle(int node, const CPackV7& p, bool english)
{
    CDev unit(!english);
    unit.m_Typ = Byte(p, 14);
    unit.m_Vers = static_cast<unsigned short>(Byte(p, 15));
    DBString title = _S_(30239);
    DBString tail;
    tail.Format(L" %d ", node);
    title += tail + unit.TypLB();
    tail.Format(L" %d.%d.%d", Byte(p, 26), Byte(p, 27), Byte(p, 28));
    return title + tail;
}

int CTermRules::Kind(const CPackV7& p)
{
    return Byte(p, 15);
}

int CTermRules::Version(const CPackV7& p)
{
    // Packs the three bytes the way VersionText unpacks them: 2, 5 and 7 become 25 | 7 << 8 =
    // 1817, shown as "2.5.7".
    return (Byte(p, 26) * 10 + Byte(p, 27)) | Byte(p, 28) << 8;
}

// ------------------------------------------------------------------ link

CSendNet::~CSendNet()
{
    // StopLink acts only once m_Linked is set; a sender still running at this point is ended here.
    if (IsRunning())
        StopOnly();
}

void CTermSink::LogPutOf(typRec rec, const CIdentV7* node, const in6_addr& addr, int port, const unsigned char* data,
                         int length)
{
    // A packet may come without a link identity; its line then carries only the direction mark,
    // address and port.
    const DBString who = node != nullptr ? node->GetString() : DBString();
    const DBString text = DBString(rec == recSent ? L"> " : L"< ") + who + IPv6PortToStrW(addr, port);
    m_Dialog.Host().BadLog()->PutMes(text.c_str(), data, length);
}

// Called from the link's side, so it only posts; OnNoLink closes the dialog on the window thread.
void CSendNet::IsNoLink()
{
    m_Dialog.PostNoLink();
}

void CTermSink::BadPut(const wchar_t* text)
{
    m_Dialog.Host().BadLog()->Put(DBString(text), false);
}

// Writes the log line at once and posts the same text, with the system's description added, for
// the window thread to show. An error of 0 adds no number or description.
void CTermSink::BadPutErr(const wchar_t* text, int error)
{
    m_Dialog.Host().BadLog()->PutErr(text, error, false);
    DBString shown(text);
    if (error != 0)
    {
        char buf[256] = {};
        // The returned pointer is used rather than buf, because the GNU strerror_r may return a
        // static string and leave the buffer untouched.
        shown += DBString(L": ") + DBString(std::to_string(error)) + DBString(L" - ") +
                 DBString(strerror_r(error, buf, sizeof buf));
    }
    m_Dialog.PostError(shown);
}

// The log keeps the raw text and error number, while the person sees the wording built by
// SendRefusedShown from the address, port and error.
void CTermSink::BadPutSend(const wchar_t* text, int error, const in6_addr& to, int port)
{
    m_Dialog.Host().BadLog()->PutErr(text, error, false);
    m_Dialog.PostError(SendRefusedShown(to, port, error));
}

void CTermSink::BadPutMes(const wchar_t* text, const unsigned char* data, int length)
{
    m_Dialog.Host().BadLog()->PutMes(text, data, length);
}

CReceivV7* CSendNet::GetReceiv()
{
    return &m_Dialog.m_Receiv;
}

CReceivNet::~CReceivNet()
{
    if (IsRunning())
        Stop();
}

void CReceivNet::HandlingData(const CPackV7& pack, const CSendV7*)
{
    // Only the unit's packets to this link.
    if (!pack.Dst().FullEQ(m_Ident) || pack.Src().GetNode() != m_Dialog.m_Node)
        return;
    m_Dialog.QueuePacket(pack);
}

CSendV7* CReceivNet::GetSend(const CIdentV7& node)
{
    // Besides the unit's own node, an identity with node 0 and device 0 is also given this link.
    // Others get null, as the dialog holds a single sender.
    if (node.GetNode() == m_Dialog.m_Node || (node.GetNode() == 0 && node.GetDev() == 0))
        return &m_Dialog.m_Send;
    return nullptr;
}

bool CReceivNet::ConnReset(const wchar_t*, int error)
{
    Sink().BadPutErr(_S_(41094).c_str(), error);
    return true;
}

bool CReceivNet::ChanDecod(const unsigned char* data, int length, CPackV7& pack, CKeySys& key, bool& viaCloud)
{
    // Server type 2 means the cloud channel, the same test that sets m_Send.m_Cloud. There the key
    // comes out of the decoding itself and is handed back through key; otherwise the dialog's key
    // for the lift both decodes the packet and is returned. On failure key and viaCloud are left
    // unset.
    if (m_Dialog.m_Host.TypServer() == 2)
    {
        unsigned char k[16];
        if (!pack.ChanCloudProDecod(data, length, k))
            return false;
        key.Set(k);
        std::memset(k, 0, sizeof k);
        viaCloud = true;
        return true;
    }
    if (!pack.ChanDecod(data, length, m_Dialog.m_Key.Data()))
        return false;
    key = m_Dialog.m_Key;
    viaCloud = false;
    return true;
}

// ------------------------------------------------------------------ list

CListTerm::CListTerm(CDialListTerm* dialog)
    : wxListCtrl(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES),
      m_Dialog(dialog)
{
    // A report list can have child windows for its header and rows, and a mouse press goes to the
    // child under the pointer. The handler is therefore bound to those children as well as to the
    // control.
    std::vector<wxWindow*> windows{this};
    for (wxWindow* c : GetChildren())
        windows.push_back(c);
    for (wxWindow* w : windows)
        w->Bind(wxEVT_RIGHT_DOWN, &CListTerm::OnRButtonDown, this);
    for (int id : {s_Refresh, s_LoadIdrex, s_LoadBattery})
        Bind(wxEVT_MENU, &CListTerm::OnMenu, this, id);
}

void CListTerm::Init()
{
    InsertColumn(0, _W_(30244), wxLIST_FORMAT_LEFT, 64);
    InsertColumn(1, _W_(30245), wxLIST_FORMAT_LEFT, 288);
    InsertColumn(2, _W_(30246), wxLIST_FORMAT_LEFT, 96);
}

// Rebuilds from scratch, so any row selection is lost, but m_Chosen holds a device number and not
// a row and stays valid.
void CListTerm::FillRows()
{
    DeleteAllItems();
    long row = 0;
    for (const CTermDev& d : m_Dialog->Devices().Items())
    {
        InsertItem(row, wxString::Format("%d", d.number));
        // MenuForRow reads the device number back from here, so the row's position never has to
        // match the number.
        SetItemData(row, d.number);
        SetItem(row, 1, toWxString(CDev::TypTerm7(static_cast<CDev::typTerm7>(d.kind), nullptr)));
        SetItem(row, 2, CTermDev::VersionText(d.version));
        ++row;
    }
}

std::vector<int> CListTerm::MenuAt(const wxPoint& point)
{
    // Only a press on an item chooses a device. Elsewhere just the refresh is offered and m_Chosen
    // keeps its earlier value.
    int flags = 0;
    const long row = HitTest(point, flags);
    if (row < 0 || (flags & wxLIST_HITTEST_ONITEM) == 0)
        return {s_Refresh};
    return MenuForRow(row);
}

std::vector<int> CListTerm::MenuForRow(long row)
{
    if (row < 0 || row >= GetItemCount())
        return {s_Refresh};
    SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_Chosen = static_cast<int>(GetItemData(row));
    std::vector<int> ids{s_Refresh};
    // The tools are offered only with their rights on the lift.
    if (m_Dialog->Lift().EnableAccess(s_RightFirmware))
        ids.push_back(s_LoadIdrex);
    if (m_Dialog->Lift().EnableAccess(s_RightBattery))
        ids.push_back(s_LoadBattery);
    return ids;
}

void CListTerm::OnRButtonDown(wxMouseEvent& event)
{
    // This must come first: a press on a row sets m_Chosen here, which the test below relies on.
    // The tools then appear even when the user has neither right, but greyed.
    const std::vector<int> ids = MenuAt(event.GetPosition());
    wxMenu menu;
    menu.Append(s_Refresh, _W_(s_Refresh));
    if (ids.size() > 1 || m_Chosen >= 0)
    {
        int hit = 0;
        // The second hit test keeps the tools out of the menu on empty space while an earlier
        // device is still chosen.
        const long row = HitTest(event.GetPosition(), hit);
        if (row >= 0 && (hit & wxLIST_HITTEST_ONITEM) != 0)
        {
            menu.AppendSeparator();
            for (int id : {s_LoadIdrex, s_LoadBattery})
            {
                menu.Append(id, _W_(static_cast<unsigned short>(id)));
                menu.Enable(id, std::find(ids.begin(), ids.end(), id) != ids.end());
            }
        }
    }
    AssignMnemonics(&menu);
    // The position is relative to the window that got the press, which may be a child of the list,
    // so the menu is opened on that window.
    CZandorPopup::Popup(static_cast<wxWindow*>(event.GetEventObject()), menu, event.GetPosition());
}

void CListTerm::OnMenu(wxCommandEvent& event)
{
    Command(event.GetId());
}

// Unlike the battery command, this one also passes the server type and the cloud host.
CLaunchCmd CListTerm::IdrexCmd() const
{
    IServiceHost& h = m_Dialog->Host();
    CLaunchConsole c;
    c.english = g_StringENU;
    c.serverAddr = IPv6ToStr(h.ServerAddr());
    c.unitPort = h.UnitPort();
    c.typServer = h.TypServer();
    c.cloudHost = h.CloudHost();
    return CLaunchArgs::TermIdrexan(CLaunchLift::From(m_Dialog->Lift()), c, m_Chosen);
}

CLaunchCmd CListTerm::BatteryCmd() const
{
    IServiceHost& h = m_Dialog->Host();
    CLaunchConsole c;
    c.english = g_StringENU;
    c.serverAddr = IPv6ToStr(h.ServerAddr());
    c.unitPort = h.UnitPort();
    return CLaunchArgs::TermBattery(CLaunchLift::From(m_Dialog->Lift()), c, m_Chosen);
}

void CListTerm::StartTool(const CLaunchCmd& cmd, int right)
{
    if (m_Chosen < 0)
        return;
    // The right is checked again because Command is public and can be reached without the menu
    // that greys the item.
    if (!m_Dialog->Lift().EnableAccess(right))
    {
        DBString text;
        text.Format(_S_(40003).c_str(), TAVRCloud::RootA::nameTypAccess(static_cast<TAVRCloud::RootA::typAccess>(right)).c_str());
        TavrMessageBox(toWxString(text), wxT("Zandor"), wxOK | wxICON_WARNING, m_Dialog);
        return;
    }
    if (CLaunch::Start(cmd))
    {
        DBString text;
        text.Format(_S_(40005).c_str(), DBString(cmd.program).c_str(), m_Chosen);
        m_Dialog->Host().BadLog()->Put(text, false);
    }
}

void CListTerm::Command(int id)
{
    if (id == s_Refresh)
    {
        // Identify empties the device set but leaves the rows alone, so they are removed here.
        // They come back through OnMngPack as answers arrive.
        DeleteAllItems();
        m_Dialog->Identify();
    }
    else if (id == s_LoadIdrex)
        StartTool(IdrexCmd(), s_RightFirmware);
    else if (id == s_LoadBattery)
        StartTool(BatteryCmd(), s_RightBattery);
}

// ------------------------------------------------------------------ dialog

CDialListTerm::CDialListTerm(CLift& lift, wxWindow* parent, IServiceHost& host)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_Lift(lift),
      m_Host(host),
      m_Send(*this, host.Pool()),
      m_Receiv(*this, host.Pool()),
      m_Wait(this, s_WaitTimer),
      m_Node(lift.m_Ident.GetNode())
{
    DBString title = _S_(30239);
    DBString node;
    node.Format(L" %d", m_Node);
    SetTitle(toWxString(title + node));
    // The sinks are set before OnStartDialog starts either side of the link, so their first
    // reports already have somewhere to go.
    m_Send.SetSink(&m_Sink);
    m_Receiv.SetSink(&m_Sink);
    m_pList = new CListTerm(this);
    m_pList->Init();
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pList, 1, wxEXPAND);
    SetSizer(top);
    // The width is the sum of the three columns from Init plus 24: 64 + 288 + 96 + 24 = 472.
    SetClientSize(64 + 288 + 96 + 24, 240);
    Bind(TAVR_START_DIALOG, &CDialListTerm::OnStartDialog, this);
    Bind(ORVEK_MNG_PACK, &CDialListTerm::OnMngPack, this);
    Bind(ORVEK_NO_LINK, &CDialListTerm::OnNoLink, this);
    Bind(ORVEK_SHOW_ERROR, &CDialListTerm::OnShowError, this);
    Bind(wxEVT_TIMER, &CDialListTerm::OnWaitAnswerTimer, this, s_WaitTimer);
    Bind(wxEVT_CLOSE_WINDOW, &CDialListTerm::OnClose, this);
    // The link starts once the modal loop runs.
    wxQueueEvent(this, new wxCommandEvent(TAVR_START_DIALOG, -1));
    Centre();
}

CDialListTerm::~CDialListTerm()
{
    // Covers a dialog destroyed without OnClose; after a normal close both calls find nothing left
    // to do.
    m_Wait.Stop();
    StopLink();
}

void CDialListTerm::OnStartDialog(wxCommandEvent&)
{
    // The start event is queued by the constructor, so the dialog may already be ending when it
    // arrives.
    if (m_Ending)
        return;
    const int port = m_Host.UnitPort();
    if (port == 0)
    {
        // The server entry names no port for the units: nothing is sent.
        TavrMessageBox(_W_(30249), wxT("Zandor"), wxOK | wxICON_ERROR, this);
        Close(true);
        return;
    }
    m_Key = m_Lift.m_key;
    if (m_Key.IsEmpty())
        m_Key.SetDefault();
    try
    {
        m_Receiv.m_Key = m_Key;
        // This identity is the return address of the requests, and HandlingData drops packets
        // whose destination differs from it. Port 0 below lets the system pick a free local port.
        m_Receiv.m_Ident.SetUnique();
        m_Receiv.m_BindAddr = in6addr_any;
        m_Receiv.m_Port = 0;
        const in6_addr server = m_Host.ServerAddr();
        m_Send.m_AddrLU = server;
        m_Send.m_PortLU = port;
        m_Send.m_AddrCloud = server;
        m_Send.m_PortCloud = port;
        m_Send.m_Ident = CIdentV7(m_Node, 255);
        m_Send.m_Key = m_Key;
        m_Send.m_Cloud = m_Host.TypServer() == 2;
        m_Send.m_TimeRepeat = s_Timing.resendMs;
        // GetReceiv gives the sender this receiver, so the receiver is started first. Identify
        // does nothing until m_Linked is set, which is why it comes last.
        m_Receiv.Start();
        m_Send.Start();
        m_Linked = true;
        // Never cleared again, unlike m_Linked, so AskTermDevices can still tell after the close
        // whether the link had come up.
        m_WasLinked = true;
        Identify();
    }
    catch (ErrorXML& e)
    {
        // The dialog stays open with an empty list and no timer running.
        m_Host.BadLog()->PutErr(e.m_Text.c_str(), e.m_Code, false);
        StopLink();
        DBString text = e.m_Text;
        if (e.m_Code != 0)
        {
            char buf[256] = {};
            text += DBString(L": ") + DBString(std::to_string(e.m_Code)) + DBString(L" - ") +
                    DBString(strerror_r(e.m_Code, buf, sizeof buf));
        }
        TavrMessageBox(toWxString(text), wxT("Zandor"), wxOK | wxICON_ERROR, this);
    }
}

void CDialListTerm::Identify()
{
    if (!m_Linked)
        return;
    m_Devices.Clear();
    // The pauses block the window thread for 2 x 200 = 400 ms with the default timing. Answers
    // that arrive meanwhile stay in the queue, as OnMngPack runs on this same thread.
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
            wxMilliSleep(static_cast<unsigned long>(s_Timing.repeatMs));
        CPackV7 who = CTermRules::WhoRequest(m_Receiv.m_Ident, m_Node);
        m_Send.Put(who);
    }
    m_Count = 0;
    m_Wait.Start(s_Timing.tickMs);
}

void CDialListTerm::QueuePacket(const CPackV7& pack)
{
    {
        std::lock_guard lk(m_QueueLock);
        m_Queue.push_back(pack);
    }
    // Posted after the packet is queued and the lock released, so the handler finds the packet and
    // does not wait on this thread.
    wxQueueEvent(this, new wxCommandEvent(ORVEK_MNG_PACK, -1));
}

void CDialListTerm::PostNoLink()
{
    wxQueueEvent(this, new wxCommandEvent(ORVEK_NO_LINK, -1));
}

void CDialListTerm::PostError(const DBString& text)
{
    // wxQueueEvent takes ownership of the event, so it is not deleted here.
    auto* e = new wxCommandEvent(ORVEK_SHOW_ERROR, -1);
    e->SetString(toWxString(text));
    wxQueueEvent(this, e);
}

void CDialListTerm::OnMngPack(wxCommandEvent&)
{
    // One event drains the whole queue; events left over from the same burst find it empty and
    // return. The lock covers only taking a packet out, because the handling may open a message
    // box and the link's threads must still be able to queue.
    for (;;)
    {
        CPackV7 p;
        {
            std::lock_guard lk(m_QueueLock);
            if (m_Queue.empty() || m_Ending)
                return;
            p = m_Queue.front();
            m_Queue.pop_front();
        }
        if (const int reason = CTermRules::Refusal(p); reason != 0)
        {
            // The link is stopped before the message box, so it does not stay up until the person
            // answers.
            StopLink();
            EndWith(reason == 1 ? 30240 : 30241);
            return;
        }
        if (!CTermRules::IsWhoAnswer(p))
            continue;
        const int dev = p.Src().GetDev();
        if (dev == 0)
        {
            // Only the unit's own answer ends the wait.
            m_Wait.Stop();
            SetTitle(toWxString(CTermRules::UnitTitle(m_Node, p, g_StringENU)));
        }
        else if (m_Devices.HandlingWho(dev, CTermRules::Kind(p), CTermRules::Version(p)))
            m_pList->FillRows();
    }
}

void CDialListTerm::OnWaitAnswerTimer(wxTimerEvent&)
{
    // Requests that all ran out of repeats in one tick of the send window leave no later
    // send to report the lost link: the wait asks the window itself, so a silent unit is
    // not taken for one without terminal devices.
    if (m_Linked && m_Send.Wind().IsNoLink())
    {
        m_Wait.Stop();
        EndWith(30242);
        return;
    }
    // With the default second per tick, ticks 1 to 11 each add a dot to the title and the 12th
    // ends the dialog, about 12 seconds after the last Identify.
    ++m_Count;
    if (m_Count < s_MaxTicks)
    {
        SetTitle(GetTitle() + wxT(" ."));
        return;
    }
    m_Wait.Stop();
    EndWith(30243);
}

void CDialListTerm::OnNoLink(wxCommandEvent&)
{
    // The link may report the loss after the dialog has begun to end for another reason; the first
    // reason's text is the one shown.
    if (m_Ending)
        return;
    m_Wait.Stop();
    EndWith(30242);
}

void CDialListTerm::OnShowError(wxCommandEvent& event)
{
    if (!m_Ending)
        TavrMessageBox(event.GetString(), wxT("Zandor"), wxOK | wxICON_ERROR, this);
}

void CDialListTerm::EndWith(int textId)
{
    if (m_Ending)
        return;
    // Set before the box opens, because its modal loop keeps delivering events. Without it a
    // second loss report or refusal could open another box on top.
    m_Ending = true;
    m_Wait.Stop();
    TavrMessageBox(_W_(static_cast<unsigned short>(textId)), wxT("Zandor"), wxOK | wxICON_WARNING, this);
    Close(true);
}

void CDialListTerm::StopLink()
{
    if (!m_Linked)
        return;
    // Cleared first, so a later call from OnClose or the destructor returns at once, and Identify
    // sends nothing on a stopped link.
    m_Linked = false;
    // The sender says goodbye to the unit first.
    m_Send.Stop();
    m_Receiv.Stop();
}

void CDialListTerm::OnClose(wxCloseEvent&)
{
    // Makes the handlers of events still queued by the link's threads return without showing
    // anything.
    m_Ending = true;
    m_Wait.Stop();
    StopLink();
    // EndModal is valid only while the modal loop runs; otherwise the window is just hidden.
    if (IsModal())
        EndModal(5101);
    else
        Hide();
}

// ------------------------------------------------------------------ opener

int RunTermDevices(CLift& lift, wxWindow* parent)
{
    IServiceHost* host = IServiceHost::Get();
    // Without a service host the result is the code OnClose gives, so the caller sees an ordinary
    // close.
    if (host == nullptr)
        return 5101;
    CDialListTerm dialog(lift, parent, *host);
    return users::RunModal(dialog);
}

std::optional<std::set<int>> AskTermDevices(CLift& lift, wxWindow* parent)
{
    IServiceHost* host = IServiceHost::Get();
    if (host == nullptr)
        return std::nullopt;
    CDialListTerm dialog(lift, parent, *host);
    users::RunModal(dialog);
    // No value means the link never came up, so nothing is known about the devices; an empty set
    // means it did and none answered. The set reflects the latest pass, since Identify clears it.
    if (!dialog.WasLinked())
        return std::nullopt;
    std::set<int> answered;
    for (const CTermDev& d : dialog.Devices().Items())
        answered.insert(d.number);
    return answered;
}

}  // namespace service
