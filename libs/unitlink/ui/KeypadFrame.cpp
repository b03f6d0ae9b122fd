#include "ui/KeypadFrame.h"
#include "ui/MenuKeys.h"

#include "DeviceSilence.h"
#include "ToolPeerText.h"

#include "text/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ModalWindows.h"

#include <utility>
#include "ui/PasswordEntry.h"
#include "ui/WxText.h"

#include <wx/menu.h>
#include <wx/sizer.h>

namespace {
CPasswordScript* g_PasswordScript = nullptr;
}

CPasswordScript::CPasswordScript() { g_PasswordScript = this; }

CPasswordScript::~CPasswordScript()
{
    if (g_PasswordScript == this)
        g_PasswordScript = nullptr;
}

std::optional<wxString> CPasswordScript::Take()
{
    ++m_Asked;
    if (m_Answers.empty())
        return std::nullopt;
    std::optional<wxString> a = m_Answers.front();
    m_Answers.pop_front();
    return a;
}

CKeypadFrame::CKeypadFrame(const wxString& title, CToolLink& link, CToolFrameHost& host, const Texts& texts,
                           typKeypad variant)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      m_Link(link), m_Host(host), m_Texts(texts), m_Pult(link), m_TimerInit(this, s_IdStart),
      m_TimerReSubscrib(this, s_IdReSubscrib), m_TimerClock(this, s_IdClock), m_TimerScroll(this, s_IdScroll),
      m_Watch(devsilence::s_WindowGiveUpMs, devsilence::s_HorizonMs), m_TimerWatch(this, s_IdWatch)
{
    m_Display = new CDisplay(this, variant);
    Bind(wxEVT_CLOSE_WINDOW, &CKeypadFrame::OnClose, this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickStart(); }, s_IdStart);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickReSubscrib(); }, s_IdReSubscrib);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { TickClock(); }, s_IdClock);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { WatchSilence(std::chrono::steady_clock::now()); }, s_IdWatch);
    Bind(ID_EXISTS_PACK, [this](wxCommandEvent&) { DrainBus(); });
    Bind(MNG_PACK, [this](wxCommandEvent&) { DrainV7(); });
    Bind(NO_LINK, [this](wxCommandEvent&) { NoLink(); });
    Bind(ID_START_PELLICK, [this](wxCommandEvent&) { OnStart(); });
    host.SetFrame(this);
}

CKeypadFrame::~CKeypadFrame()
{
    StopTimers();
    m_Host.ClearFrame();
}

wxTimer& CKeypadFrame::Timer(int id)
{
    switch (id) {
    case s_IdStart: return m_TimerInit;
    case s_IdReSubscrib: return m_TimerReSubscrib;
    case s_IdClock: return m_TimerClock;
    case s_IdWatch: return m_TimerWatch;
    default: return m_TimerScroll;
    }
}

void CKeypadFrame::AddMenu(int closeId, int aboutId, unsigned short aboutText)
{
    auto* menu = new wxMenu;
    menu->Append(closeId, _W_(25005) + "\tCtrl+Q");
    menu->Append(aboutId, _W_(aboutText));
    auto* bar = new wxMenuBar;
    bar->Append(menu, _W_(25004));
    AssignMnemonics(bar);
    SetMenuBar(bar);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Destroy(); }, closeId);
}

void CKeypadFrame::BuildKeypad(const std::function<wxWindow*(int, wxEventType)>& make,
                               const std::function<void(int)>& press)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_Display, 0, wxALL, 1);
    for (int r = 0; r < 4; ++r) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (int k = 4 * r; k < 4 * r + 4; ++k) {
            const wxEventType type = wxNewEventType();
            m_Keys[k] = make(k, type);
            Bind(wxEventTypeTag<wxCommandEvent>(type), [press, k](wxCommandEvent&) { press(k); });
            line->Add(m_Keys[k], 0, wxALL, 1);
        }
        column->Add(line, 0, 0, 0);
    }
    m_LostLine = new wxStaticText(this, wxID_ANY, wxString());
    m_LostLine->Hide();
    column->Add(m_LostLine, 0, wxALL, 4);
    SetSizerAndFit(column);
    SetMinSize(GetSize());
    GetEventHandler()->QueueEvent(new wxCommandEvent(ID_START_PELLICK, wxID_ANY));
}

void CKeypadFrame::ToggleShift()
{
    m_Shift = !m_Shift;
    for (wxWindow* w : m_Keys)
        if (auto* two = dynamic_cast<CTwoFunc*>(w))
            two->SetShift(m_Shift);
}

void CKeypadFrame::ShowAbout(const char* name, const char* version, unsigned short description)
{
    ToolAboutBox(this, name, version, description);
}

void CKeypadFrame::StopTimers()
{
    m_TimerInit.Stop();
    m_TimerReSubscrib.Stop();
    m_TimerClock.Stop();
    m_TimerScroll.Stop();
    m_TimerWatch.Stop();
}

bool CKeypadFrame::Destroy()
{
    if (m_Destroying)
        return true;
    // The send window dropped a silent relay, or the relay closed the link: the keypad
    // cannot ask on, and says why before it goes. Under a failure's open box (the unit's
    // close comes while the person reads it) the keypad waits for the box.
    const CToolLink::typRelayEnd end = m_Link.TakeRelayEnd();
    const DBString told = end == CToolLink::typRelayEnd::none
                              ? DBString()
                              : devsilence::RelayEnded(_S_(m_Texts.noLink), m_Link.m_Opt,
                                                       end == CToolLink::typRelayEnd::closed);
    // The box is the keypad's own, shown here before the window can go: the error log's box
    // comes on its own thread's time, and on a loaded machine the window was gone first.
    if (!m_Refusal.MayEnd(
            end != CToolLink::typRelayEnd::none, [&] { FailV7(told); }, [&] { m_Link.Bad().Put(told, false); }))
        return true;
    m_Destroying = true;
    StopTimers();
    if (m_Subscribed) {
        SendEnd();
        m_Link.Flush(500);
    }
    m_Pult.Disconnect();
    m_Host.ClearFrame();
    // The end often comes while a box stands over the keypad (its password question when
    // the unit or the relay closes the link): the box is ended and returns first.
    TavrModalWindows::DestroyWhenFree(this, true);
    return true;
}

void CKeypadFrame::OnClose(wxCloseEvent&) { Destroy(); }

// ---- messages -----------------------------------------------------------------------------

void CKeypadFrame::SendStart()
{
    if (CDev* dev = m_Pult.Dev()) {
        dev->AddMes(8, CMes::mesDevAsk, CMes::askPar, nullptr, 0, -1);
        dev->Put();
    }
}

void CKeypadFrame::SendSubscription()
{
    if (CDev* dev = m_Pult.Dev()) {
        dev->AddMes(8, CMes::mesDevAsk, static_cast<CMes::askFromMain>(14), nullptr, 0, 65);
        dev->Put();
    }
}

void CKeypadFrame::SendKeyChars(const unsigned char chars[4])
{
    if (CDev* dev = m_Pult.Dev()) {
        dev->AddMes(8, CMes::mesDevAsk, static_cast<CMes::askFromMain>(14), chars, 4, 65);
        dev->Put();
    }
}

void CKeypadFrame::SendEnd()
{
    static const unsigned char end[4] = {47, 3, 0, 0};
    if (CDev* dev = m_Pult.Dev()) {
        dev->AddMes(8, CMes::mesDevAsk, static_cast<CMes::askFromMain>(14), end, 4, 0);
        dev->Put();
    }
}

// ---- exchange -----------------------------------------------------------------------------

void CKeypadFrame::OnStart()
{
    if (!m_Pult.Connect()) {
        Destroy();
        return;
    }
    SendStart();
    m_TimerInit.Start(5000);
    m_TimerClock.Start(1000);
    m_TimerWatch.Start(1000);
}

void CKeypadFrame::TickStart() { SendStart(); }

void CKeypadFrame::TickReSubscrib()
{
    // A lost unit is asked by the watch alone, no oftener than its horizon.
    if (!m_Watch.IsLost())
        SendSubscription();
}

void CKeypadFrame::TickClock()
{
    if (m_Destroying)
        return;
    if (m_Linked) {
        m_TimerInit.Stop();
        m_TimerClock.Stop();
        m_TimerReSubscrib.Start(20000);
        OnLinkedTick();
        return;
    }
    if (m_Ticks > s_MaxTicks) {
        Fail(Silent(m_Texts.notReady));
        return;
    }
    ++m_Ticks;
    m_Display->SetTextLine1(_W_(m_Texts.connecting));
    m_Display->SetTextLine2(wxString('.', static_cast<size_t>(m_Ticks)));
}

DBString CKeypadFrame::Silent(unsigned short text) const
{
    return devsilence::Told(_S_(text), m_Link);
}

void CKeypadFrame::WatchSilence(std::chrono::steady_clock::time_point now)
{
    if (m_Destroying || !m_Linked)
        return;
    switch (m_Watch.Tick(now)) {
    case CUnitWatch::stepLost:
        // The link asks the unit's proven places, and the loss waits for its probes (told
        // when they go unanswered; nothing when the unit answers at one of them).
        m_Link.ProbePlaces();
        if (m_Link.LossPending()) {
            m_LossHeld = true;
            m_HeldSince = now;
            SendSubscription();
            return;
        }
        ShowLost();
        SendSubscription();
        return;
    case CUnitWatch::stepProbe:
        SendSubscription();
        break;
    case CUnitWatch::stepNone:
        break;
    }
    if (m_LossHeld && (now - m_HeldSince >= std::chrono::seconds(CSendV7::s_TellLossAfter) || !m_Link.LossPending())) {
        // The link's probes have had their time: told by the link, or the unit is back.
        m_LossHeld = false;
        if (m_Watch.IsLost())
            ShowLost();
    }
    // The relay may have given its packets up only since the unit was shown lost.
    if (m_Watch.IsLost() && !m_LossHeld)
        TellLost(Silent(m_Texts.noLink));
}

wxString CKeypadFrame::LostLine() const
{
    return m_LostText;
}

void CKeypadFrame::Heard()
{
    // A loss held for the link's probes was never shown: nothing to take back on screen.
    const bool held = std::exchange(m_LossHeld, false);
    if (!m_Watch.Heard(std::chrono::steady_clock::now()) || m_Destroying)
        return;
    if (held) {
        if (m_Subscribed)
            SendSubscription();
        return;
    }
    m_LostText.clear();
    m_LostLine->SetLabel(wxString());
    m_LostLine->Hide();
    Refit();
    // The unit may have forgotten the subscription meanwhile: its display is asked at once.
    if (m_Subscribed)
        SendSubscription();
}

void CKeypadFrame::ShowLost()
{
    // What the display showed is the picture of a unit that no longer answers.
    m_Display->SetGrafic(false);
    const std::array<std::wstring, 2> lines = SplitTwoLines(_S_(m_Texts.noLink).c_str());
    m_Display->SetTextLine1(wxString(lines[0]));
    m_Display->SetTextLine2(wxString(lines[1]));
    OnLost();
    TellLost(Silent(m_Texts.noLink));
}

void CKeypadFrame::TellLost(const DBString& text)
{
    const wxString line = toWxString(text);
    if (line == m_LostText)
        return;
    m_Link.Bad().Put(text, false);
    m_LostText = line;
    m_LostLine->SetLabel(line);
    m_LostLine->Wrap(m_Display->GetSize().GetWidth());
    m_LostLine->Show();
    Refit();
}

void CKeypadFrame::Refit()
{
    SetMinSize(wxDefaultSize);
    Layout();
    Fit();
    SetMinSize(GetSize());
}

void CKeypadFrame::Fail(unsigned short text) { Fail(_S_(text)); }

void CKeypadFrame::Fail(const DBString& text)
{
    m_Refusal.Run(
        [&] {
            StopTimers();
            m_Link.Bad().Put(text, true);
        },
        [&] { Destroy(); });
}

void CKeypadFrame::FailV7(unsigned short text) { FailV7(_S_(text)); }

void CKeypadFrame::FailV7(const DBString& text)
{
    m_Refusal.Run(
        [&] {
            StopTimers();
            m_Link.Stop();
            m_Link.Bad().Put(text, false);
            TavrMessageBox(toWxString(text), wxString::FromUTF8(m_Link.Bad().App().c_str()), wxOK | wxICON_ERROR);
        },
        [&] { Destroy(); });
}

void CKeypadFrame::DrainBus()
{
    m_Link.DrainBus([this](const CMes& mes) {
        Heard();
        MngMsg(mes);
        return !m_Destroying;
    });
}

void CKeypadFrame::DrainV7()
{
    m_Link.DrainV7([this](CToolLink::typV7 kind, const CPackV7& pack, const CMes& mes) {
        Heard();
        switch (kind) {
        case CToolLink::v7Mes: MngMsg(mes); break;
        case CToolLink::v7Close:
            // The unit ended the link: a line of the log (the starter's relay's own close is
            // the link's relay end, told by Destroy).
            m_Link.Bad().Put(devsilence::Closed(m_Link.m_Opt), false);
            Destroy();
            break;
        case CToolLink::v7Busy: FailV7(m_Texts.busy); break;
        case CToolLink::v7RelayFull: FailV7(devsilence::RelayFull(m_Link.m_Opt, m_Linked)); break;
        case CToolLink::v7Other: OnOtherV7(pack); break;
        }
        return !m_Destroying;
    });
}

void CKeypadFrame::OnOtherV7(const CPackV7&) {}

void CKeypadFrame::NoLink()
{
    if (m_Destroying)
        return;
    if (m_Linked) {
        const bool held = std::exchange(m_LossHeld, false);
        if (m_Watch.Lose(std::chrono::steady_clock::now()) || held)
            ShowLost();
        return;
    }
    FailV7(Silent(m_Texts.noLink));
}

bool CKeypadFrame::CheckPassword(const wxString& password, unsigned short askText, unsigned short wrongText)
{
    std::optional<wxString> typed;
    if (g_PasswordScript) {
        typed = g_PasswordScript->Take();
    } else {
        if (wxString value; AskPasswordEntry(this, _W_(askText), _W_(askText), 0, value))
            typed = value;
    }
    if (!typed)
        return false;
    if (*typed == password)
        return true;
    TavrMessageBox(_W_(wrongText), wxString::FromUTF8(m_Link.Bad().App().c_str()), wxOK | wxCENTRE, this);
    return false;
}
