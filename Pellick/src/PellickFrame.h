// The lift-unit keypad's window: the unit's display above its sixteen keys. It turns each
// key into a key message, asks for the operator password before the protected functions,
// and shows what the unit's RMEM display messages say (text or the bit chart).
#pragma once

#include "RmemRules.h"

#include "ui/KeypadFrame.h"

class PellickFrame : public CKeypadFrame
{
public:
    // The window, its keys and menu; it starts the link once the event loop runs.
    PellickFrame(const wxString& title, CToolLink& link, CToolFrameHost& host);

    // A key as the operator presses it.
    void Press(rmem::typKey key);
    // Toggles the shift state and repaints the two-function keys.
    void Shift();
    void TickScroll();
    void About();

    bool IsShift() const { return m_Shift; }
    bool IsChart() const { return m_Chart; }
    std::uint32_t ChartWord() const { return m_ChartWord; }
    int UnitKind() const { return m_Kind; }
    CTwoFunc* TwoFunc(rmem::typKey key) const;
    wxWindow* KeyWindow(rmem::typKey key) const { return m_Keys[key]; }

protected:
    void MngMsg(const CMes& mes) override;
    void OnLinkedTick() override;
    // The chart of a lost unit is not pushed on as if it were live.
    void OnLost() override { m_Chart = false; }

private:
    void SendPair(const rmem::Pair& pair);
    // The kind-16 second-function labels of five keys.
    void RetitleKind16();

    bool m_Chart = false;
    std::uint32_t m_ChartWord = 0;
    int m_Kind = 0;
};
