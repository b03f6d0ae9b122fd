// What the two keypad frames share: the display above sixteen keys, the start of the link
// once the event loop runs, the start message repeated until the device answers, the
// connection clock that gives up after 13 ticks, the subscription renewed every 20 s, the
// draining of the link's queues, the V7 link's refusal and loss, and the end message when
// the window goes. Each keypad adds its keys and what the device's answers mean.
#pragma once

#include "link/PellmarPult.h"
#include "UnitWatch.h"
#include "ui/KeypadWidgets.h"
#include "ui/RefusalOnce.h"
#include "ui/ToolWindow.h"

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/timer.h>

// Test hook for the password question: while one exists no dialog is shown; each question
// takes the next queued answer (none: the dialog was cancelled).
class CPasswordScript
{
public:
    CPasswordScript();
    ~CPasswordScript();
    CPasswordScript(const CPasswordScript&) = delete;
    CPasswordScript& operator=(const CPasswordScript&) = delete;
    void Answer(std::optional<wxString> answer) { m_Answers.push_back(std::move(answer)); }
    int Asked() const { return m_Asked; }
    std::optional<wxString> Take();

private:
    std::deque<std::optional<wxString>> m_Answers;
    int m_Asked = 0;
};

class CKeypadFrame : public wxFrame
{
public:
    // Text ids of the fixed points of the exchange.
    struct Texts
    {
        unsigned short connecting;  // display line 1 while the clock counts
        unsigned short notReady;    // no answer (the unit named after it), or a start answer with the error flag
        unsigned short busy;        // the unit's links are all busy
        unsigned short noLink;      // the V7 link is lost
    };

    static constexpr int s_IdStart = 5999;
    static constexpr int s_IdReSubscrib = 6000;
    static constexpr int s_IdClock = 6001;
    static constexpr int s_IdScroll = 6002;
    static constexpr int s_IdWatch = 6003;
    static constexpr int s_MaxTicks = 12;  // the clock gives up at the tick after this count

    CKeypadFrame(const wxString& title, CToolLink& link, CToolFrameHost& host, const Texts& texts,
                 typKeypad variant);
    ~CKeypadFrame() override;

    // Sends the end message when subscribed, stops the link, leaves the host and goes.
    bool Destroy() override;

    // The steps of the exchange; the timers and events call them, tests may too.
    void OnStart();
    void TickStart();
    void TickClock();
    void TickReSubscrib();
    void DrainBus();
    void DrainV7();
    // The V7 link gave the unit's packets up: before the unit answered, the end; once
    // linked, the unit is shown lost (the keypad stays and asks on).
    void NoLink();
    // Once linked, the unit's silence is watched: a subscription goes when it has said
    // nothing for the window's give-up, and past the horizon the display no longer shows
    // its last picture but that the link is lost, with a line under the keys that names who
    // is silent (the unit, or the starter's relay) and what to check; the unit's next word
    // brings it back. A 1 s timer calls it; tests too.
    void WatchSilence(std::chrono::steady_clock::time_point now);
    bool ShowsLost() const { return m_Watch.IsLost() && !m_LossHeld; }
    // The line under the keys while the unit is lost (empty otherwise).
    wxString LostLine() const;

    // Messages to the unit: type 58, priority 8, sent at once.
    void SendStart();
    void SendSubscription();
    void SendKeyChars(const unsigned char chars[4]);
    void SendEnd();

    bool IsLinked() const { return m_Linked; }
    bool IsSubscribed() const { return m_Subscribed; }
    int Ticks() const { return m_Ticks; }
    CDisplay* Display() const { return m_Display; }
    CPellmarPult& Pult() { return m_Pult; }
    CToolLink& Link() { return m_Link; }
    wxTimer& Timer(int id);

    // Asks for the operator password; true when the text typed equals `password`. A wrong
    // one is reported with `wrongText` in a box; a cancelled dialog says nothing.
    bool CheckPassword(const wxString& password, unsigned short askText, unsigned short wrongText);

protected:
    // A type-26 message from the unit.
    virtual void MngMsg(const CMes& mes) = 0;
    // The clock's tick after the unit answered, once the start and clock timers stopped
    // and the re-subscription timer started.
    virtual void OnLinkedTick() = 0;
    // A V7 packet the common rules do not take; the base ignores it.
    virtual void OnOtherV7(const CPackV7& pack);
    // The unit has just been shown lost: what the keypad keeps of its picture goes too.
    virtual void OnLost() {}

    // Gives up: timers stopped, the text in the error log and a box, the window goes.
    // Once: a report of either kind while the box is open does nothing.
    void Fail(unsigned short text);
    void Fail(const DBString& text);
    // The V7 link stopped, the text in a box, the window goes.
    void FailV7(unsigned short text);
    void FailV7(const DBString& text);
    // A unit that fell silent: `text`, then who the unit is and what to check, in the words
    // every device tool uses.
    DBString Silent(unsigned short text) const;
    void StopTimers();
    // Creates the sixteen keys with `make` (key index, its event type), binds each key's
    // command to `press` (key index), lays the display and four rows of four keys out,
    // fits the frame and queues the start.
    void BuildKeypad(const std::function<wxWindow*(int, wxEventType)>& make, const std::function<void(int)>& press);
    void AddMenu(int closeId, int aboutId, unsigned short aboutText);
    // Flips the shift state and shows it on every two-function key.
    void ToggleShift();
    // The toolkit's About box: name, version, description text, the maker's site and name.
    void ShowAbout(const char* name, const char* version, unsigned short description);

    std::array<wxWindow*, 16> m_Keys{};

    CDisplay* m_Display = nullptr;
    bool m_Shift = false;
    bool m_Linked = false;
    bool m_Subscribed = false;
    // The watch found the unit silent while the link's probes of its places were out: the
    // loss waits for them.
    bool m_LossHeld = false;
    std::chrono::steady_clock::time_point m_HeldSince{};

private:
    void OnClose(wxCloseEvent& event);
    // Something came from the unit (or, in relay mode, from the relay for the unit).
    void Heard();
    void ShowLost();
    // The lost line, with the name of who is silent as the link knows it now.
    void TellLost(const DBString& text);
    // The frame's size follows the lost line showing or going.
    void Refit();

    CToolLink& m_Link;
    CToolFrameHost& m_Host;
    Texts m_Texts;
    CPellmarPult m_Pult;
    wxTimer m_TimerInit, m_TimerReSubscrib, m_TimerClock, m_TimerScroll;
    int m_Ticks = 0;
    bool m_Destroying = false;
    CRefusalOnce m_Refusal;
    CUnitWatch m_Watch;
    wxTimer m_TimerWatch;
    wxStaticText* m_LostLine = nullptr;
    wxString m_LostText;  // the lost line before it was wrapped to the keys' width
};
