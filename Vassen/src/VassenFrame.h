// The control-station keypad's window: the station's two display lines above its sixteen
// keys. Each key sends its code for the current shift state; the enter function asks for
// the operator password first.
#pragma once

#include "MecsRules.h"

#include "ui/KeypadFrame.h"

#include <wx/timer.h>

#include <chrono>

class VassenFrame : public CKeypadFrame
{
public:
    VassenFrame(const wxString& title, CToolLink& link, CToolFrameHost& host);

    void Press(mecs::typKey key);
    // Sends the key message of a code while subscribed.
    void PutKey(int code);
    void About();

    bool IsShift() const { return m_Shift; }
    wxWindow* KeyWindow(mecs::typKey key) const { return m_Keys[key]; }

    // The unit answers every subscription (each 20 s) with its display: once nothing has
    // come from it for longer than that and the answer's margin, the display is no longer
    // the unit's and says the link is lost, without waiting for a key to be pressed. The
    // next message of the unit shows its display again. A 1 s timer calls it; tests too.
    static constexpr int s_SilenceSeconds = 25;
    static constexpr int s_IdSilence = s_IdScroll + 1;
    void WatchSilence(std::chrono::steady_clock::time_point now);
    bool ShowsLost() const { return m_ShownLost; }

protected:
    void MngMsg(const CMes& mes) override;
    void OnLinkedTick() override;
    void OnOtherV7(const CPackV7& pack) override;

private:
    void Linked();

    std::chrono::steady_clock::time_point m_LastHeard{};
    bool m_ShownLost = false;
    wxTimer m_TimerSilence;
};
