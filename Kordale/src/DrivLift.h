// The lift control dialog: talks with the lift's cabin, machine room, pit or one of its
// terminal devices over the monitor's intercom and switches the lift's outputs. While a
// talk runs the left Control key held down speaks, released listens (looked at every
// 100 ms). The dialog is shown modally and follows its lift by serial, so a lift removed
// meanwhile is never touched.
#pragma once

#include "DrivRules.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>

class wxButton;
class wxComboBox;
class wxStaticBitmap;
class wxStaticText;

class DrivLift : public wxDialog
{
public:
    DrivLift(wxWindow* parent, unsigned serial);
    ~DrivLift() override;

    unsigned Serial() const { return m_Serial; }
    // The talk controls: 1 cabin, 0 machine room, 253 pit; a chooser item by its index.
    void OnTalk(int point);
    void OnChooser(int item);
    // "End talk".
    void OnOffGgs();
    // Ends a talk that is still active (the owner calls it after the modal loop).
    void Stop();
    // The other side ended the talk and the sound has stopped: the dialog goes idle and
    // its hint says why.
    void TalkEnded();
    // The lift reported: outputs and talk controls follow it.
    void OnUpdateDate();
    // Asks, then switches output `out` (see CDrivRules).
    void OnOutput(int out);
    bool Talking() const { return m_Talking; }
    bool Closing() const { return m_Closing; }
    // One look at the push-to-talk key (the timer's tick; tests call it).
    void PollKey();
    // The hint and the "End talk" label as shown.
    wxString Hint() const;
    wxString EndLabel() const;
    wxButton* TalkButton(int n) const { return m_Talk[n]; }
    wxComboBox* Chooser() const { return m_Chooser; }
    wxButton* OutButton(int out) const { return m_OutBtn[out]; }

    // Whether the left Control key is down on the display (tests replace it).
    static bool (*s_CtrlDown)();
    // The wait before a talk's audio stops (ms).
    static int s_OffWaitMs;

private:
    CLift* Lift() const;
    void OnGgs();
    void OffGgs();
    void EnableGGS();
    void EnableButton(bool on);
    void DisplayOut();
    void StatusOut();
    void CloseOnce();
    bool UnitV7() const;

    unsigned m_Serial;
    int m_Mask = 0;
    bool m_Enabled = false, m_Talking = false, m_Closing = false;
    std::array<bool, CDrivRules::Outputs> m_Out{};
    wxTimer m_Timer;
    wxBitmap m_OutOn, m_OutOff;
    wxButton* m_Talk[3] = {};
    wxComboBox* m_Chooser = nullptr;
    wxStaticText* m_Hint = nullptr;
    wxButton* m_End = nullptr;
    std::array<wxButton*, CDrivRules::Outputs> m_OutBtn{};
    std::array<wxStaticBitmap*, CDrivRules::Outputs> m_OutImg{};
};
