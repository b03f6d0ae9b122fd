// The control-station keypad's window: the station's two display lines above its sixteen
// keys. Each key sends its code for the current shift state; the enter function asks for
// the operator password first.
#pragma once

#include "MecsRules.h"

#include "ui/KeypadFrame.h"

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

protected:
    void MngMsg(const CMes& mes) override;
    void OnLinkedTick() override;
    void OnOtherV7(const CPackV7& pack) override;

private:
    void Linked();
};
