// The modal dialog between connecting and the editor frame: it reads the unit's device
// parameters and its 32 parameter words with their defaults, shows the progress, and ends
// with wxID_OK (5100) when every word is in. Any other end makes start-up give up.
#pragma once

#include "WordExchange.h"

#include "link/PellmarPult.h"

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/timer.h>

class LoadingDialog : public wxDialog
{
public:
    // The load gave up and said why (in a box): nothing more is to be shown of it.
    bool Told() const { return m_Told; }
    static constexpr int s_IdTimer = 500;
    // The period of the repeat timer; tests shorten it.
    static int s_TickMs;

    LoadingDialog(wxWindow* parent, const wxString& caption, CPellmarPult& pult, words::WordMap& values,
                  words::WordMap& defaults);

    // The steps; the timer and the link's events call them, tests may too.
    void OnStartLoading();
    void OnTimerTick();
    void DrainBus();
    void DrainV7();
    void NoLink();
    void MngMsg(const CMes& mes);

    int Gauge() const { return m_gauge->GetValue(); }

private:
    void Apply(const words::CWordLoader::Step& step);
    void SendRequest(int ask);
    // Gives up: the links stopped when asked, the text in a box (and the error log), the
    // dialog ended without OK.
    void GiveUp(unsigned short text, bool stopLink, bool log);

    CPellmarPult& m_Pult;
    words::CWordLoader m_Loader;
    wxGauge* m_gauge = nullptr;
    wxTimer m_timer;
    bool m_Ended = false;
    bool m_Told = false;  // the failure has been shown to the person
};
